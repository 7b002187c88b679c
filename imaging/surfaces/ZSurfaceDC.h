// ZSurfaceDC: a surface over a GDI device context; every drawing goes through GDI inside a
// drawing section, effects ignored. ZSurfaceWindow: its named window kind, never created.
#pragma once

#include "imaging/surfaces/ZSurface.h"

class ZSurfaceDC : public ZSurface {
    DECLARE_DYNAMIC(ZSurfaceDC)
public:
    ZSurfaceDC();
    // A surface on the caller's DC: bounds (0, 0) and the DC's window extent, the display's
    // depth. The DC stays the caller's.
    ZSurfaceDC(HDC dc, ZPalette* palette);
    ~ZSurfaceDC() override = default;

    using ZSurface::DrawOn;
    void SetDefaultColors() override;
    void SetPalette(ZPalette* palette) override { m_pPalette = palette; }
    // The bitmap through GDI with its top-left corner at (x, y).
    void DrawOn(int x, int y, ZDIB* dib, ZBlitFX* fx) override;
    // StretchBlt from the source's DC; nothing when either rectangle is (0, 0, 0, 0).
    void DrawOn(const RECT* destination, ZSurface* source, const RECT* sourceRect, ZBlitFX* fx) override;
    // StretchDIBits of the bitmap's rectangle.
    void DrawOn(const RECT* destination, ZDIB* dib, const RECT* sourceRect, ZBlitFX* fx) override;
    void DrawTo(ZSurface* destination, const RECT* destinationRect, const RECT* sourceRect, ZBlitFX* fx) override;
    // PatBlt with the DC's current brush.
    HRESULT FillRect(const RECT* rect, DWORD rop) override;
    HDC XGetTemporaryDC() override { return m_hOwnDC; }
    void XReleaseTemporaryDC(HDC) override {}

    HDC GetOwnDC() const { return m_hOwnDC; }

protected:
    // The GDI forms, which the surfaces with faster paths fall back to.
    void DrawOnGDI(const RECT* destination, ZSurface* source, const RECT* sourceRect);
    void DrawOnGDI(const RECT* destination, ZDIB* dib, const RECT* sourceRect);

    HDC m_hOwnDC = nullptr;
};

class ZSurfaceWindow : public ZSurfaceDC {
    DECLARE_DYNAMIC(ZSurfaceWindow)
protected:
    ZSurfaceWindow() = default;
};
