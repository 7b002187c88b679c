// ZSurfaceDD: a surface over an offscreen DirectDraw surface of the DirectDraw object; blits
// between such surfaces go through DirectDraw, everything else through GDI on its DC.
#pragma once

#include "imaging/surfaces/ZSurfaceDirect.h"
#include "platform/directx/DDraw.h"

class ZPixiDD;

class ZSurfaceDD : public ZSurfaceDirect {
    DECLARE_DYNAMIC(ZSurfaceDD)
public:
    ZSurfaceDD() = default;
    ~ZSurfaceDD() override;

    // An offscreen surface of the rectangle's size from the DirectDraw object; E_FAIL when
    // there is none (no program has made it), DirectDraw's error when it fails.
    HRESULT Create(const RECT* rect, BOOL videoMemory, BOOL for3D);

    using ZSurfaceDirect::DrawOn;
    // A DirectDraw surface source is blitted by DirectDraw (rectangles clipped as the software
    // blitter clips them); any other through GDI.
    void DrawOn(const RECT* destination, ZSurface* source, const RECT* sourceRect, ZBlitFX* fx) override;
    // Always GDI.
    void DrawOn(const RECT* destination, ZDIB* dib, const RECT* sourceRect, ZBlitFX* fx) override;
    // A DirectDraw blit of the raster operation.
    HRESULT FillRect(const RECT* rect, DWORD rop) override;
    HDC XGetTemporaryDC() override;
    void XReleaseTemporaryDC(HDC dc) override;
    void* LockPixels() override;
    void UnlockPixels() override;
    ZPixi* GetPixi() override;

    IDirectDrawSurface* GetSurface() const { return m_pSurface; }

protected:
    ZPixiDD* m_pPixi = nullptr;
    IDirectDrawSurface* m_pSurface = nullptr;
    void* m_pLocked = nullptr;
};

// Fallback counters of the DirectDraw surfaces, set back as in a fresh process.
void TKX_ResetDDSurfaceFallbackCounts();
