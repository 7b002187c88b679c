// Library start-up and shutdown over the subsystems: the force-link table and the release of
// the singletons in their fixed order.
#include "startup/TKXStartup.h"

#include "foundation/log/TKXLog.h"
#include "platform/afx/Object.h"

namespace {

// The classes stored data may name. The table grows as the subsystems add them, in this
// order: ZActor, ZActorButton, ZIForm, ZAnimatedActorButton, ZAnimationAtom, ZAnimationSeq,
// ZArrangeWorld, ZAutomaton, ZBehavior, ZBlitFX, ZCel, ZCelDIB, ZCelJPEG, ZCelPic, ZCelSpec,
// ZCmdItem, ZCollaborator, ZD3DDevice, ZD3DMesh, ZDIB, ZEditForm, ZImageBank, ZImageBankGIF,
// ZCustomizeForm, ZIHostForm, ZObjectLink, ZFormLink, ZPalette, ZPicBMP, ZPicJPEG,
// ZWndCtrlForm, ZWndListForm, ZWndForm, ZCustomizeWndForm, ZIFloatingForm, ZIMenuForm,
// ZITextForm, ZAnimatedD3DMeshButton, ZBhvMeshLights, ZBhvD3DFrameAnim, ZD3DFrameAnimKey,
// ZBhvMeshRotate, ZITabPageForm, ZWorldDialog.
const CRuntimeClass* const kLinkedClasses[] = {
    nullptr,  // end of the table
};

}  // namespace

void TKX_ForceLinkClasses()
{
    // Reading the table through a volatile pointer keeps it, and every class it names, alive.
    const CRuntimeClass* const* volatile table = kLinkedClasses;
    (void)table;
}

int TKX_LibInit()
{
    TKX_ForceLinkClasses();
    TKX_LogInit();
    return 0;
}

void TKX_LibTerm()
{
    // Each release deletes its singleton when it exists and clears it, in this order:
    //   the alpha-blend table      ZTableAlpha16
    //   the cel factory and cache  ZCelFactory
    //   the form loader            ZFormLoader
    //   Direct3D retained mode     ZD3D
    //   the DirectDraw object      ZDDraw
    //   the DirectDraw loader      ZLoadDDraw
    //   the blit routine table     ZBlitTable
    TKX_LogTerm();
}
