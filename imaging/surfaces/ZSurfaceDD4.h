// ZSurfaceDD4: a drawing surface on a DirectDraw surface of interface version 4. Drawing onto
// it prefers DirectDraw's blit, then the software blitter on its locked pixels, then GDI.
#pragma once

#include "imaging/surfaces/ZSurfaceDirect.h"
#include "platform/directx/DDraw.h"

class ZPixiDD4;
class ZSurfaceDIB;

class ZSurfaceDD4 : public ZSurfaceDirect {
    DECLARE_DYNAMIC(ZSurfaceDD4)
public:
    ZSurfaceDD4() = default;
    ~ZSurfaceDD4() override;

    // Keeps the surface (one reference) and describes it: depth and bounds (0, 0, w, h).
    void Attach(IDirectDrawSurface4* surface);
    BOOL IsLost();

    // ((width x bits + 31) / 32) x 4 x height + 4.
    DWORD GetMemorySize() override;
    using ZSurfaceDirect::DrawOn;
    // Through the software blitter, as the rectangle form.
    void DrawOn(int x, int y, ZDIB* dib, ZBlitFX* fx) override;
    // DirectDraw and DIB surface sources go to their own forms; others through GDI.
    void DrawOn(const RECT* destination, ZSurface* source, const RECT* sourceRect, ZBlitFX* fx) override;
    void DrawOn(const RECT* destination, ZDIB* dib, const RECT* sourceRect, ZBlitFX* fx) override;
    virtual void DrawOn(const RECT* destination, ZSurfaceDIB* source, const RECT* sourceRect, ZBlitFX* fx);
    // A DirectDraw source: DirectDraw's blit for effects it can do (key, mirroring), the
    // software blitter for alpha and z tests, GDI when neither can.
    virtual void DrawOn(const RECT* destination, ZSurfaceDirect* source, IDirectDrawSurface4* sourceSurface,
                        const RECT* sourceRect, ZBlitFX* fx);
    HRESULT FillRect(const RECT* rect, DWORD rop) override;
    // The DC through the retrying wrapper; a failure is logged and thrown.
    HDC XGetTemporaryDC() override;
    void XReleaseTemporaryDC(HDC dc) override;
    // Locks nest: only the outermost lock and unlock reach DirectDraw.
    void* LockPixels() override;
    void UnlockPixels() override;
    ZPixi* GetPixi() override;

    IDirectDrawSurface4* GetSurface() const { return m_pSurface; }

protected:
    // A rectangle of this surface in pixel coordinates (null: the whole surface).
    RECT ToPixels(const RECT* rect) const;
    void LostLine(const char* context);

    ZPixiDD4* m_pPixi = nullptr;
    IDirectDrawSurface4* m_pSurface = nullptr;
    void* m_pLocked = nullptr;
    int m_nLocks = 0;
};

void TKX_ResetDD4SurfaceFallbackCounts();
