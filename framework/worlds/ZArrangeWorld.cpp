// The arrange world: its forms shown at start and dragged by a left press.
#include "framework/worlds/ZArrangeWorld.h"

#include "framework/forms/ZIMaster.h"
#include "framework/forms/ZTracker.h"

IMPLEMENT_DYNCREATE(ZArrangeWorld, ZIWorld)
// Listed so that a class-override name can create it; with no serial schema, no archive reads it.
static AFX_CLASSINIT s_initArrangeWorld(RUNTIME_CLASS(ZArrangeWorld));

void ZArrangeWorld::Start()
{
    for (int i = 0; i < GetChildCount(); ++i) {
        ZIForm* child = GetChild(i);
        child->Show();
        for (int j = 0; j < child->GetChildCount(); ++j)
            child->GetChild(j)->Show();
    }
}

ZIForm* ZArrangeWorld::MouseTargetFromPoint(UINT, UINT, const POINT*) { return this; }

BOOL ZArrangeWorld::OnLButtonDown(UINT, const POINT* point)
{
    ZIForm* form = ChildFromPoint(point);
    if (!form || !GetMaster())
        return FALSE;
    ZDragTracker tracker(form);
    GetMaster()->TrackMouse(&tracker, point, nullptr, nullptr);
    return TRUE;
}
