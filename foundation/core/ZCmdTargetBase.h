// ZCmdTargetBase: a command target that several holders share, with a reference count and an
// auto-delete flag; the base of collaborators, automata, forms, customizations and cels.
#pragma once

#include "platform/afx/CmdTarget.h"

class ZCmdTargetBase : public CCmdTarget {
public:
    ZCmdTargetBase() = default;
    ~ZCmdTargetBase() override = 0;

    // Holders count themselves here; when the last one lets go and the flag is set, the
    // object is deleted (TKX_ReleaseCmdTarget).
    LONG m_nRefCount = 0;
    DWORD m_bAutoDelete = 0;
};

// The holders' rule in one place: a holder that keeps the object adds one reference ...
void TKX_HoldCmdTarget(ZCmdTargetBase* target);
// ... and one that lets go removes it; the object is deleted when that was the last reference
// and its auto-delete flag is set. True when the object was deleted.
bool TKX_ReleaseCmdTarget(ZCmdTargetBase* target);
