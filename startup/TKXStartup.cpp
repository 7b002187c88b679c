// Library start-up and shutdown over the subsystems: the force-link table and the release of
// the singletons in their fixed order.
#include "startup/TKXStartup.h"

#include "foundation/dll/ZLoadDLL.h"
#include "foundation/log/TKXLog.h"
#include "framework/actors/ZActor.h"
#include "framework/actors/ZActorButton.h"
#include "framework/actors/ZAnimationSeq.h"
#include "framework/actors/ZBehavior.h"
#include "framework/actors/ZImageBank.h"
#include "framework/automata/ZAutomaton.h"
#include "framework/automata/ZCollaborator.h"
#include "framework/d3d/ZD3D.h"
#include "framework/d3d/ZD3DDevice.h"
#include "framework/d3d/ZD3DMesh.h"
#include "framework/d3d/ZAnimatedD3DMesh.h"
#include "framework/d3d/ZD3DBehaviors.h"
#include "framework/forms/ZCustomizeForm.h"
#include "framework/forms/ZFormLoader.h"
#include "framework/forms/ZIForm.h"
#include "framework/forms/ZObjectLink.h"
#include "framework/items/ZCmdItem.h"
#include "framework/items/ZSymbolItem.h"
#include "framework/worlds/ZArrangeWorld.h"
#include "framework/worlds/ZIHostForm.h"
#include "framework/widgets/ZIFloatingForm.h"
#include "framework/widgets/ZIFrameForm.h"
#include "framework/widgets/ZIMenuForm.h"
#include "framework/widgets/ZITabPageForm.h"
#include "framework/widgets/ZITextForm.h"
#include "framework/worlds/ZIWorld.h"
#include "framework/wndforms/ZWndCtrlForm.h"
#include "framework/wndforms/ZWorldDialog.h"
#include "imaging/blit/ZBlitFX.h"
#include "imaging/blit/ZBlitTable.h"
#include "imaging/blit/ZTableAlpha16.h"
#include "imaging/cels/ZCelDIB.h"
#include "imaging/cels/ZCelFactory.h"
#include "imaging/cels/ZCelPic.h"
#include "imaging/cels/ZCelSpec.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/directx/ZDDraw.h"
#include "imaging/palette/ZPalette.h"
#include "imaging/pictures/ZPicBMP.h"
#include "imaging/pictures/ZPicJPEG.h"
#include "platform/afx/Object.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The classes stored data may name. The table grows as the subsystems add them, in this
// order: ZActor, ZActorButton, ZIForm, ZAnimatedActorButton, ZAnimationAtom, ZAnimationSeq,
// ZArrangeWorld, ZAutomaton, ZBehavior, ZBlitFX, ZCel, ZCelDIB, ZCelJPEG, ZCelPic, ZCelSpec,
// ZCmdItem, ZCollaborator, ZD3DDevice, ZD3DMesh, ZDIB, ZEditForm, ZImageBank, ZImageBankGIF,
// ZCustomizeForm, ZIHostForm, ZObjectLink, ZFormLink, ZPalette, ZPicBMP, ZPicJPEG,
// ZWndCtrlForm, ZWndListForm, ZWndForm, ZCustomizeWndForm, ZIFloatingForm, ZIMenuForm,
// ZITextForm, ZAnimatedD3DMeshButton, ZBhvMeshLights, ZBhvD3DFrameAnim, ZD3DFrameAnimKey,
// ZBhvMeshRotate, ZITabPageForm, ZWorldDialog; after them the stored classes that list leaves
// out (ZIWorld, ZSymbolItem, ZAnimatedD3DMesh and the customizations of the form kinds).
const CRuntimeClass* const kLinkedClasses[] = {
    RUNTIME_CLASS(ZIForm),
    RUNTIME_CLASS(ZArrangeWorld),
    RUNTIME_CLASS(ZActor),
    RUNTIME_CLASS(ZActorButton),
    RUNTIME_CLASS(ZAnimatedActor),
    RUNTIME_CLASS(ZAnimatedActorButton),
    RUNTIME_CLASS(ZAnimationAtom),
    RUNTIME_CLASS(ZAnimationSeq),
    RUNTIME_CLASS(ZBehavior),
    RUNTIME_CLASS(ZAutomaton),
    RUNTIME_CLASS(ZBlitFX),
    RUNTIME_CLASS(ZCel),
    RUNTIME_CLASS(ZCelDIB),
    RUNTIME_CLASS(ZCelJPEG),
    RUNTIME_CLASS(ZCelPic),
    RUNTIME_CLASS(ZCelSpec),
    RUNTIME_CLASS(ZCmdItem),
    RUNTIME_CLASS(ZCollaborator),
    RUNTIME_CLASS(ZD3DDevice),
    RUNTIME_CLASS(ZD3DMesh),
    RUNTIME_CLASS(ZDIB),
    RUNTIME_CLASS(ZEditForm),
    RUNTIME_CLASS(ZImageBank),
    RUNTIME_CLASS(ZImageBankGIF),
    RUNTIME_CLASS(ZCustomizeForm),
    RUNTIME_CLASS(ZIHostForm),
    RUNTIME_CLASS(ZIFloatingForm),
    RUNTIME_CLASS(ZIFrameForm),
    RUNTIME_CLASS(ZIMenuForm),
    RUNTIME_CLASS(ZITabPageForm),
    RUNTIME_CLASS(ZITextForm),
    RUNTIME_CLASS(ZObjectLink),
    RUNTIME_CLASS(ZFormLink),
    RUNTIME_CLASS(ZPalette),
    RUNTIME_CLASS(ZPicBMP),
    RUNTIME_CLASS(ZPicJPEG),
    RUNTIME_CLASS(ZWndCtrlForm),
    RUNTIME_CLASS(ZWndListForm),
    RUNTIME_CLASS(ZWndForm),
    RUNTIME_CLASS(ZCustomizeWndForm),
    RUNTIME_CLASS(ZWorldDialog),
    RUNTIME_CLASS(ZAnimatedD3DMeshButton),
    RUNTIME_CLASS(ZBhvMeshLights),
    RUNTIME_CLASS(ZBhvD3DFrameAnim),
    RUNTIME_CLASS(ZD3DFrameAnimKey),
    RUNTIME_CLASS(ZBhvMeshRotate),
    RUNTIME_CLASS(ZIWorld),
    RUNTIME_CLASS(ZSymbolItem),
    RUNTIME_CLASS(ZAnimatedD3DMesh),
    RUNTIME_CLASS(ZCustomizeFrameForm),
    RUNTIME_CLASS(ZCustomizeTextForm),
    RUNTIME_CLASS(ZCustomizeWndCtrlForm),
    RUNTIME_CLASS(ZCustomizeActorButton),
    RUNTIME_CLASS(ZCustomizeAnimatedActorButton),
    RUNTIME_CLASS(ZCustomizeD3DDevice),
    RUNTIME_CLASS(ZCustomizeD3DMesh),
    nullptr,  // end of the table
};

}  // namespace

void TKX_ForceLinkClasses()
{
    // Reading the table through a volatile pointer keeps it, and every class it names, alive.
    const CRuntimeClass* const* volatile table = kLinkedClasses;
    (void)table;
}

void TKX_KeepPictureMemory()
{
#ifdef __GLIBC__
    // Bitmaps and libjpeg's whole-image buffers are a few megabytes each and come and go with
    // every picture. By default the allocator maps such blocks afresh, or hands the freed heap
    // back, each time, and every decode pays again for faulting in zeroed pages (a third of a
    // progressive JPEG's decode). Blocks up to 16 MB come from the heap, and up to 64 MB of freed
    // heap stays for the next picture.
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

int TKX_LibInit()
{
    TKX_ForceLinkClasses();
    TKX_KeepPictureMemory();
    TKX_LogInit();
    return 0;
}

void TKX_LibTerm()
{
    // Each release deletes its singleton when it exists and clears it, in this order.
    ZTableAlpha16::ReleaseInstance();  // the alpha-blend table
    ZCelFactory::ReleaseInstance();  // the cel factory and its cache
    ZFormLoader::Release();  // the form loader
    ZD3D::Release();  // Direct3D retained mode, which unloads D3DRM.DLL
    ZDDraw::ReleaseInstance();  // the DirectDraw object
    ZLoadDDraw::ReleaseInstance();  // the DirectDraw loader, which frees its module
    ZBlitTable::ReleaseInstance();  // the blit routine table
    TKX_LogTerm();
}
