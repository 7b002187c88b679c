// ZCmdTargetBase: the abstract shared command target and the holders' reference rule.
#include "foundation/core/ZCmdTargetBase.h"

ZCmdTargetBase::~ZCmdTargetBase() = default;

void TKX_HoldCmdTarget(ZCmdTargetBase* target)
{
    if (target)
        ++target->m_nRefCount;
}

bool TKX_ReleaseCmdTarget(ZCmdTargetBase* target)
{
    if (!target)
        return false;
    if (--target->m_nRefCount == 0 && target->m_bAutoDelete) {
        delete target;
        return true;
    }
    return false;
}
