// ZD3DDevice: the base of the forms that show a retained-mode scene in their rectangle, on the
// world's DirectDraw surface or on a private one composed over what lies beneath.
#pragma once

#include "framework/forms/ZIForm.h"
#include "platform/directx/D3DRM.h"

class ZSurfaceDD;

class ZD3DDevice : public ZIForm {
    DECLARE_DYNAMIC(ZD3DDevice)
public:
    ZD3DDevice();
    // Releases the scene (and a private surface).
    ~ZD3DDevice() override;

    // Surface, device and render options; FALSE when any of them cannot be had.
    virtual BOOL InitDirect3D();
    // Scene, model frame, camera and viewport; FALSE at the first failing call (what was made
    // stays held until ReleaseScene).
    virtual BOOL InitBaseScene();
    // What the scene shows.
    virtual BOOL InitScene() = 0;
    // Releases model frame, scene, camera, viewport and device, then deletes a private surface.
    virtual void ReleaseScene();
    // Buffer count, quality, shades, texture colours and dither by the display's depth.
    virtual void SetRenderOptions();

    // The scene moves a step, the whole form becomes dirty and the viewport is cleared.
    void Tick() override;
    // The form's stop, then the scene is released.
    void Stop() override;
    // The form's start, then InitDirect3D, InitBaseScene and InitScene; the first that fails
    // logs its failure line and throws CMemoryException (the caller runs the stop phases).
    void Start() override;
    ZIForm* HitTest(const POINT* point) override;
    // Renders the scene; a private surface first takes what lies under the bounds and is then
    // copied back over it.
    void DrawSelf(ZSurface* surface, const RECT* clip) override;
    void MoveTo(LONG x, LONG y) override;
    // The move, then the rectangle becomes the bounds (the form takes its size on moves).
    void MoveToRect(const RECT* rect) override;
    void Offset(LONG dx, LONG dy) override;
    ZCustomizeForm* CreateCustomization() override;
    void SaveCustomization(ZCustomizeForm* customization) override;
    void ApplyCustomization(ZCustomizeForm* customization) override;
    // The form's record, the version word, the Z-buffer flag and the world-surface flag.
    void Serialize(CArchive& ar) override;

    ZSurfaceDD* GetSurface() const { return m_pSurface; }
    BOOL OwnsSurface() const { return m_bOwnsSurface; }
    IDirect3DRMFrame* GetScene() const { return m_pScene; }
    IDirect3DRMFrame* GetCamera() const { return m_pCamera; }
    IDirect3DRMFrame* GetModelFrame() const { return m_pModelFrame; }
    IDirect3DRMViewport* GetViewport() const { return m_pViewport; }
    IDirect3DRMDevice* GetDevice() const { return m_pDevice; }
    int GetDisplayBits() const { return m_nDisplayBits; }

    LONG m_bUseWorldSurface = 0;  // render straight into the world's DirectDraw surface
    LONG m_bZBuffer = 0;          // give a borrowed surface a 16-bit Z-buffer when it has none

protected:
    ZSurfaceDD* m_pSurface = nullptr;
    BOOL m_bOwnsSurface = FALSE;
    IDirect3DRMFrame* m_pScene = nullptr;
    IDirect3DRMViewport* m_pViewport = nullptr;
    IDirect3DRMDevice* m_pDevice = nullptr;
    IDirect3DRMFrame* m_pCamera = nullptr;
    IDirect3DRMFrame* m_pModelFrame = nullptr;
    int m_nDisplayBits = 0;
};
