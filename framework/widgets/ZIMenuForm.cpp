// Menu forms: capture while running, parking, outside presses and button messages.
#include "framework/widgets/ZIMenuForm.h"

#include <algorithm>

#include "foundation/core/TKXRuntime.h"
#include "framework/actors/ZActorButton.h"
#include "framework/forms/ZIMaster.h"
#include "platform/afx/Archive.h"

// Runs a pop-up menu by moving it in and out of the world instead of hiding it. Start takes the
// mouse capture, a captured press that misses the menu parks it, and a button's message may park
// it too before going to the parent. m_bClosed guards ParkMenu so that the saved position is not
// overwritten while the menu is parked.
IMPLEMENT_SERIAL(ZIMenuForm, ZIFloatingForm, VERSIONABLE_SCHEMA | 0)

void ZIMenuForm::Start()
{
    ZIForm::Start();
    CaptureMouse();
}

void ZIMenuForm::Stop()
{
    ZIForm::Stop();
    ReleaseMouse();
}

void ZIMenuForm::ParkMenu(BOOL flag)
{
    if (flag == m_bClosed)
        return;
    if (flag) {
        // Saved before the move, since reopening returns to exactly this rectangle.
        m_rcBeforeClosing = GetBounds();
        const RECT& b = GetBounds();
        // The usual offset, but always far enough that the right edge ends 20 pixels left of
        // the world: a menu already partly left of it would otherwise stay inside.
        ZIForm* world = GetMaster() ? GetMaster()->GetWorld() : nullptr;
        const LONG worldLeft = world ? world->GetBounds().left : 0;
        // With the world at 0, a menu from 100 to 300 moves by -420, while one from -50 to 150
        // takes the second value, -170, and ends at -20.
        const LONG dx = std::min(-20 - b.right - b.left, worldLeft - 20 - b.right);
        Offset(dx, 0);
        ReleaseMouse();
        m_bClosed = flag;
    } else {
        MoveToRect(&m_rcBeforeClosing);
        CaptureMouse();
        m_bClosed = 0;
    }
}

BOOL ZIMenuForm::OnCapturedMouse(UINT message, UINT, const POINT* point)
{
    switch (message) {
    case 0x201:
    case 0x203:
    case 0x204:
    case 0x206:
        // HitTest asks the current cel, so a press inside the bounds that the cel rejects also
        // closes the menu.
        if (!HitTest(point))
            ParkMenu(TRUE);
        break;
    default:
        break;
    }
    return FALSE;
}

BOOL ZIMenuForm::Route(ZAutomatonMessage* message)
{
    if (!IsRunning())
        return FALSE;
    CCmdTarget* sender = message->pSender;
    const bool fromButton = sender && (sender->IsKindOf(RUNTIME_CLASS(ZActorButton)) ||
                                       sender->IsKindOf(RUNTIME_CLASS(ZAnimatedActorButton)));
    if (!fromButton)
        return FALSE;
    if (m_bCloseAfterChoice) {
        ParkMenu(TRUE);
        TellMaster([](ZIMaster* m) { m->Redraw(nullptr, 1); });
    }
    ZIForm* parent = GetParent();
    if (!parent)
        return FALSE;
    // The parent sees the menu as the sender; the button is put back afterwards so the caller gets
    // its message unchanged.
    message->pSender = this;
    const BOOL result = parent->Route(message);
    message->pSender = sender;
    return result;
}

void ZIMenuForm::Serialize(CArchive& ar)
{
    ZIFloatingForm::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring())
        ar << m_bCloseAfterChoice;
    else
        ar >> m_bCloseAfterChoice;
}
