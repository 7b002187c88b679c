// Test helper: runs code that should throw a framework exception and gives back its cause.
#pragma once

#include <functional>

#include "platform/afx/Exceptions.h"

namespace tkx::test {

// The m_cause of the exception of class E that `f` throws (the exception is deleted);
// -1 when nothing is thrown, -2 when an exception of another class is.
template <class E>
int CauseOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (CException* e) {
        E* typed = dynamic_cast<E*>(e);
        int cause = typed ? typed->m_cause : -2;
        e->Delete();
        return cause;
    }
    return -1;
}

}  // namespace tkx::test
