// ZD3DDevice: setting up the surface, device and base scene on start, releasing them on stop,
// the tick, the drawing pass with its composition, moves, record and customization.
#include "framework/d3d/ZD3DDevice.h"

#include <new>

#include "foundation/core/TKXRuntime.h"
#include "foundation/gdi/TKXGdi.h"
#include "foundation/log/TKXLog.h"
#include "framework/d3d/ZD3D.h"
#include "framework/forms/ZCustomizeForm.h"
#include "framework/forms/ZIMaster.h"
#include "imaging/directx/ZDDraw.h"
#include "imaging/surfaces/ZSurfaceDD.h"
#include "platform/afx/Archive.h"

// Stored as a base of other forms' records, never made by name.
TKX_IMPLEMENT_RUNTIMECLASS(ZD3DDevice, ZIForm, VERSIONABLE_SCHEMA | 1, nullptr)
static AFX_CLASSINIT _init_ZD3DDevice(RUNTIME_CLASS(ZD3DDevice));

namespace {

// Releases a held COM pointer and sets it to null, so releasing the same member twice does nothing
// the second time.
template <class T>
void ReleaseHeld(T*& pointer)
{
    if (pointer)
        pointer->Release();
    pointer = nullptr;
}

}  // namespace

ZD3DDevice::ZD3DDevice() { m_bTakesSizeOnMove = 1; }

// The qualified name fixes which ReleaseScene runs: derived parts are already gone here, so a
// derived class must drop its own objects in its own destructor.
ZD3DDevice::~ZD3DDevice() { ZD3DDevice::ReleaseScene(); }

// Picks the surface first, then a Z-buffer if one is wanted, then the device on top. A failure
// part way leaves what was made in the members, where ReleaseScene finds it.
BOOL ZD3DDevice::InitDirect3D()
{
    ZDDraw* ddraw = ZDDraw::GetInstance(nullptr);
    ZD3D* d3d = ddraw ? ZD3D::Instance() : nullptr;
    if (!ddraw || !d3d)
        return FALSE;
    ZSurface* world = m_bUseWorldSurface ? AskMaster<ZSurface*>(nullptr, [](ZIMaster* m) { return m->GetDrawSurface(); })
                                         : nullptr;
    // Only a DirectDraw surface can carry the device, so a world surface of another kind is used
    // just for its bounds further down.
    if (world && world->IsKindOf(RUNTIME_CLASS(ZSurfaceDD))) {
        m_pSurface = static_cast<ZSurfaceDD*>(world);
        // A borrowed surface is marked as not owned, which keeps ReleaseScene from deleting it.
        m_bOwnsSurface = FALSE;
        m_rcBounds = m_pSurface->GetBounds();
    }
    // Reached when the world surface was not wanted, is not there or is of another kind. The form
    // then renders into a surface of its own, the size of its bounds.
    if (!m_pSurface) {
        m_pSurface = new ZSurfaceDD;
        // Set before Create, so that a surface whose creation fails is still deleted by
        // ReleaseScene.
        m_bOwnsSurface = TRUE;
        if (world)
            m_rcBounds = world->GetBounds();
        if (m_pSurface->Create(&m_rcBounds, d3d->IsHardware(), TRUE) != S_OK)
            TKX_CheckAlloc(nullptr);
    }
    // SetRenderOptions passes this depth on, so it has to be read before that call.
    m_nDisplayBits = ddraw->GetDisplayBits();

    // A private surface skips this step; only a borrowed one is checked for a Z-buffer.
    if (m_bZBuffer && !m_bOwnsSurface) {
        IDirectDrawSurface* target = m_pSurface->GetSurface();
        if (!target)
            return FALSE;
        DDSCAPS caps = {DDSCAPS_ZBUFFER};
        IDirectDrawSurface* zbuffer = nullptr;
        // A Z-buffer already attached is kept. A new one is made only when the query finds none,
        // with the size of the whole surface and not just of this form.
        if (target->GetAttachedSurface(&caps, &zbuffer) != DD_OK || !zbuffer) {
            zbuffer = nullptr;
            const RECT rect = m_pSurface->GetBounds();
            HRESULT hr = ddraw->CreateZBuffer(&zbuffer, &rect, 16, d3d->IsHardware());
            TKX_DX_CheckResult(hr);
            if (hr != 0 || !zbuffer)
                return FALSE;
            hr = target->AddAttachedSurface(zbuffer);
            zbuffer->Release();  // the surface holds it now
            TKX_DX_CheckResult(hr);
            if (hr != 0)
                return FALSE;
        } else {
            zbuffer->Release();  // the reference the query gave
        }
    }

    if (d3d->CreateDeviceFromSurface(&m_pDevice, m_pSurface->GetSurface()) != 0)
        return FALSE;
    SetRenderOptions();
    return TRUE;
}

void ZD3DDevice::SetRenderOptions()
{
    if (ZD3D* d3d = ZD3D::Instance())
        d3d->ApplyRenderOptions(m_pDevice, m_nDisplayBits);
}

// Needs the device from InitDirect3D, since the viewport is created on it and takes its width and
// height.
BOOL ZD3DDevice::InitBaseScene()
{
    ZD3D* d3d = ZD3D::Instance();
    IDirect3DRM* rm = d3d ? d3d->GetRetainedMode() : nullptr;
    if (!rm || !m_pDevice)
        return FALSE;
    if (rm->CreateFrame(nullptr, &m_pScene) != 0)
        return FALSE;
    // The model frame sits at the scene's origin, facing along +z with +y up.
    if (rm->CreateFrame(m_pScene, &m_pModelFrame) != 0 || m_pModelFrame->SetPosition(m_pScene, 0, 0, 0) != 0 ||
        m_pModelFrame->SetOrientation(m_pScene, 0, 0, 1, 0, 1, 0) != 0)
        return FALSE;
    // The camera stands 20 units back on the z axis with the same orientation, so it looks
    // straight at the model frame: from z = -20 towards z = 0.
    if (rm->CreateFrame(m_pScene, &m_pCamera) != 0 || m_pCamera->SetPosition(m_pScene, 0, 0, -20) != 0 ||
        m_pCamera->SetOrientation(m_pScene, 0, 0, 1, 0, 1, 0) != 0)
        return FALSE;
    return rm->CreateViewport(m_pDevice, m_pCamera, 0, 0, m_pDevice->GetWidth(), m_pDevice->GetHeight(),
                              &m_pViewport) == 0;
}

// Serves Stop, the destructor and derived classes alike. Since each pointer becomes null, it can
// run on a scene that is half built or already released.
void ZD3DDevice::ReleaseScene()
{
    ReleaseHeld(m_pModelFrame);
    ReleaseHeld(m_pScene);
    ReleaseHeld(m_pCamera);
    ReleaseHeld(m_pViewport);
    ReleaseHeld(m_pDevice);
    // The surface goes last because the device renders into it.
    if (m_bOwnsSurface)
        delete m_pSurface;
    m_pSurface = nullptr;
    m_bOwnsSurface = FALSE;
}

// The order matters: InitBaseScene needs the device and InitScene may rely on the scene and model
// frame. Nothing is released here on failure; the objects stay held until ReleaseScene.
void ZD3DDevice::Start()
{
    ZIForm::Start();
    if (!InitDirect3D()) {
        TKX_Log("InitDirect3D failed\n");
        TKX_CheckAlloc(nullptr);
    }
    TKX_Log("InitDirect3D succeeded.");
    if (!InitBaseScene()) {
        TKX_Log("InitBaseScene failed\n");
        TKX_CheckAlloc(nullptr);
    }
    TKX_Log("InitBaseScene succeeded.\n");
    if (!InitScene()) {
        TKX_Log("InitScene failed\n");
        TKX_CheckAlloc(nullptr);
    }
    TKX_Log("InitScene succeeded.\n");
}

void ZD3DDevice::Stop()
{
    ZIForm::Stop();
    ReleaseScene();
}

void ZD3DDevice::Tick()
{
    ZIForm::Tick();  // running children tick as under any form
    // Applies one step of the rotations and velocities set on the frames, so movement depends on
    // the number of ticks and not on elapsed time.
    if (m_pScene)
        m_pScene->Move(1.0f);
    Invalidate(nullptr);
    if (m_pViewport)
        m_pViewport->Clear();
}

// Every point in the bounds hits the form itself, whatever the scene shows there. PtInRect leaves
// out the right and bottom edges.
ZIForm* ZD3DDevice::HitTest(const POINT* point) { return ::PtInRect(&m_rcBounds, *point) ? this : nullptr; }

void ZD3DDevice::DrawSelf(ZSurface* target, const RECT* clip)
{
    // Before a start and after a stop there is no device, so the form draws its debug information
    // instead.
    if (!m_pDevice || !m_pSurface) {
        DrawDebugInfo(target, clip);
        return;
    }
    const RECT own = m_pSurface->GetBounds();
    // When the target is the device's own surface the scene is rendered in place and both copies
    // are skipped.
    const bool composed = target != m_pSurface;
    // Copying the background in first lets it show wherever the scene draws nothing.
    if (composed)
        m_pSurface->DrawOn(&own, target, &m_rcBounds, nullptr);
    if (m_pViewport)
        m_pViewport->Render(m_pScene);
    // Update brings the rendered image to the surface, so it must come before the copy back to the
    // target.
    m_pDevice->Update();
    if (composed)
        target->DrawOn(&m_rcBounds, m_pSurface, &own, nullptr);
}

// Turns the absolute position into a distance from the present origin: from (10, 20), MoveTo(15,
// 18) becomes Offset(5, -2).
void ZD3DDevice::MoveTo(LONG x, LONG y) { Offset(x - m_ptOrigin.x, y - m_ptOrigin.y); }

void ZD3DDevice::MoveToRect(const RECT* rect)
{
    ZIForm::MoveToRect(rect);
    // The whole rectangle is taken over, so the size can change as well as the position. The
    // constructor turns this on.
    if (m_bTakesSizeOnMove)
        m_rcBounds = *rect;
}

void ZD3DDevice::Offset(LONG dx, LONG dy)
{
    ZIForm::Offset(dx, dy);
    // Worked out once and used on both sides of the move, so that the old place and the new one
    // are both redrawn. A form without a parent or not visible marks nothing.
    const BOOL shown = GetParent() && IsVisibleInTree();
    if (shown)
        Invalidate(&m_rcBounds);
    ::OffsetRect(&m_rcBounds, dx, dy);
    m_ptOrigin.x += dx;
    m_ptOrigin.y += dy;
    if (shown)
        Invalidate(&m_rcBounds);
}

// Gives null when memory runs out instead of throwing.
ZCustomizeForm* ZD3DDevice::CreateCustomization() { return new (std::nothrow) ZCustomizeD3DDevice; }

void ZD3DDevice::SaveCustomization(ZCustomizeForm* c)
{
    ZIForm::SaveCustomization(c);
    // A null or a customization of another kind gets only the base form's part.
    if (c && c->IsKindOf(RUNTIME_CLASS(ZCustomizeD3DDevice))) {
        auto* d = static_cast<ZCustomizeD3DDevice*>(c);
        d->m_dwWord1 = static_cast<DWORD>(m_bUseWorldSurface);
        d->m_dwWord2 = static_cast<DWORD>(m_bZBuffer);
    }
}

void ZD3DDevice::ApplyCustomization(ZCustomizeForm* c)
{
    ZIForm::ApplyCustomization(c);
    if (c && c->IsKindOf(RUNTIME_CLASS(ZCustomizeD3DDevice))) {
        auto* d = static_cast<ZCustomizeD3DDevice*>(c);
        // Both flags are read in InitDirect3D, so a change to a running form shows at its next
        // start.
        m_bUseWorldSurface = static_cast<LONG>(d->m_dwWord1);
        m_bZBuffer = static_cast<LONG>(d->m_dwWord2);
    }
}

void ZD3DDevice::Serialize(CArchive& ar)
{
    // Loading must read in the order of storing: base record, version, then the Z-buffer flag
    // before the world-surface flag.
    ZIForm::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar.Flush();
    if (ar.IsStoring())
        ar << m_bZBuffer << m_bUseWorldSurface;
    else
        ar >> m_bZBuffer >> m_bUseWorldSurface;
}
