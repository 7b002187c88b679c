// Test helper: what an archive step fails with.
#pragma once

#include <functional>

#include "platform/afx/Exceptions.h"

namespace tkx::test {

inline constexpr int kNothingThrown = -2;
inline constexpr int kNotAnArchiveException = -1;

// The cause of the CArchiveException that `step` throws (deleted here), kNothingThrown when it
// returns, kNotAnArchiveException for another exception of the framework.
inline int ArchiveCauseOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (CException* e) {
        auto* ae = dynamic_cast<CArchiveException*>(e);
        const int cause = ae ? ae->m_cause : kNotAnArchiveException;
        e->Delete();
        return cause;
    }
    return kNothingThrown;
}

}  // namespace tkx::test
