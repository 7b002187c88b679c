// ZSurfaceDIB: a surface over a DIB section selected into its own memory DC; the software
// blitter draws into its pixels, GDI where the blitter has no routine.
#pragma once

#include "imaging/surfaces/ZSurfaceDirect.h"

class ZPixiDIB;

class ZSurfaceDIB : public ZSurfaceDirect {
    DECLARE_DYNAMIC(ZSurfaceDIB)
public:
    ZSurfaceDIB() = default;
    ~ZSurfaceDIB() override;

    // A bottom-up DIB section of the bounds' size and the depth. With a palette and a format
    // that has a colour table, the palette's colours fill the table and the palette is kept
    // for selection. Throws CMemoryException when the descriptor, the section or its pixel
    // memory cannot be made (the surface is then empty).
    void Create(const RECT* bounds, SHORT bits, ZPalette* palette);

    using ZSurfaceDirect::DrawOn;
    // The software blitter honours the effects here, as in the rectangle form.
    void DrawOn(int x, int y, ZDIB* dib, ZBlitFX* fx) override;
    // A DIB surface source goes to the software form; any other through GDI.
    void DrawOn(const RECT* destination, ZSurface* source, const RECT* sourceRect, ZBlitFX* fx) override;
    // The software blitter; GDI when it has no routine for the formats and effects.
    void DrawOn(const RECT* destination, ZDIB* dib, const RECT* sourceRect, ZBlitFX* fx) override;
    virtual void DrawOn(const RECT* destination, ZSurfaceDIB* source, const RECT* sourceRect, ZBlitFX* fx);

    HDC XGetTemporaryDC() override { return m_hMemoryDC; }
    void* LockPixels() override { return m_pBits; }
    void UnlockPixels() override {}
    ZPixi* GetPixi() override;

    HBITMAP GetSection() const { return m_hSection; }
    BYTE* GetBits() const { return static_cast<BYTE*>(m_pBits); }

private:
    void Destroy();
    // A rectangle of this surface in pixel coordinates (null: the whole surface).
    RECT ToPixels(const RECT* rect) const;

    HDC m_hMemoryDC = nullptr;
    HBITMAP m_hSection = nullptr;
    HGDIOBJ m_hPreviousBitmap = nullptr;
    BOOL m_bOwnsSection = FALSE;
    void* m_pBits = nullptr;
    ZPixiDIB* m_pPixi = nullptr;
};
