// CCmdTarget: the base of objects that receive commands. Routing through message maps comes
// with the window system; for now a target handles nothing.
#pragma once

#include "platform/afx/Object.h"

struct AFX_CMDHANDLERINFO;

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Offers a command (id, notification code) to the target; TRUE when it was handled.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);
};
