// ZSurface: something to draw on (a device context, a DIB section, a DirectDraw surface) behind
// one interface: drawing sections that take a DC, palette selection, and DrawOn from a source.
#pragma once

#include "platform/afx/Object.h"
#include "platform/gdi/WinGdi.h"

class ZBlitFX;
class ZDIB;
class ZPalette;

class ZSurface : public CObject {
    DECLARE_DYNAMIC(ZSurface)
public:
    ~ZSurface() override = default;

    // Text colour black and background white on the current DC.
    virtual void SetDefaultColors() = 0;
    // Whether a drawing section realizes the palette; the previous setting.
    virtual BOOL SetRealizePalette(BOOL realize);
    virtual BOOL GetRealizePalette() const { return m_bRealizePalette; }
    // The palette selected into the DC of every drawing section (not owned; may be null).
    virtual void SetPalette(ZPalette* palette) = 0;
    virtual ZPalette* GetPalette() const { return m_pPalette; }
    virtual DWORD GetMemorySize() { return 4; }

    // Draws the source's whole bounds with its top-left corner at (x, y).
    virtual void DrawOn(int x, int y, ZSurface* source, ZBlitFX* fx);
    // Draws the source's whole bounds into the rectangle.
    virtual void DrawOn(const RECT* destination, ZSurface* source, ZBlitFX* fx);
    // Draws the whole bitmap with its top-left corner at (x, y).
    virtual void DrawOn(int x, int y, ZDIB* dib, ZBlitFX* fx);
    // Draws the whole bitmap into the rectangle.
    virtual void DrawOn(const RECT* destination, ZDIB* dib, ZBlitFX* fx);
    // Draws a rectangle of the source into a rectangle of this surface (null: the bounds).
    virtual void DrawOn(const RECT* destination, ZSurface* source, const RECT* sourceRect, ZBlitFX* fx) = 0;
    virtual void DrawOn(const RECT* destination, ZDIB* dib, const RECT* sourceRect, ZBlitFX* fx) = 0;
    // Draws a rectangle of this surface into a rectangle of the destination.
    virtual void DrawTo(ZSurface* destination, const RECT* destinationRect, const RECT* sourceRect, ZBlitFX* fx) = 0;
    // Fills the rectangle (null: the bounds) with a raster operation of the current brush.
    // S_OK when it was filled, a failure code otherwise.
    virtual HRESULT FillRect(const RECT* rect, DWORD rop) = 0;

    // The DC of the current drawing section (null outside one).
    virtual HDC GetDC() const { return m_hDC; }
    virtual void SetDC(HDC dc) { m_hDC = dc; }
    // Opens a drawing section: the outermost one takes the DC, realizes the palette and moves
    // the viewport origin to the bounds origin. The new nesting; a surface that cannot give a
    // DC stays outside (0).
    virtual DWORD BeginDraw();
    // Closes a drawing section: the last one restores the origin, flushes and lets the DC go.
    // The new nesting; a close without an open section is ignored.
    virtual DWORD EndDraw();
    virtual BOOL IsDrawing() const { return m_hDC != nullptr && m_nNesting > 0; }
    virtual BOOL HasDC() const { return m_hDC != nullptr; }
    // The surface's own way of getting and giving back a DC for one drawing section.
    virtual HDC XGetTemporaryDC() = 0;
    virtual void XReleaseTemporaryDC(HDC dc) = 0;
    virtual void GetTemporaryDC();
    virtual void ReleaseTemporaryDC();
    virtual void SelectPalette();
    virtual void RestorePalette();
    virtual void RealizePalette();

    // (0, 0, width, height) for every surface the system makes.
    const RECT& GetBounds() const { return m_rcBounds; }
    SHORT GetDepth() const { return m_nDepth; }
    DWORD GetNesting() const { return m_nNesting; }

protected:
    ZSurface() = default;

    ZPalette* m_pPalette = nullptr;
    RECT m_rcBounds = {0, 0, 0, 0};
    SHORT m_nDepth = 0;
    BOOL m_bRealizePalette = FALSE;
    HDC m_hDC = nullptr;
    HPALETTE m_hSavedPalette = nullptr;
    DWORD m_nNesting = 0;
};

// Opens a drawing section of the surface (may be null) for its own lifetime.
class ZSurfaceDrawGuard {
public:
    explicit ZSurfaceDrawGuard(ZSurface* surface);
    ~ZSurfaceDrawGuard();
    ZSurfaceDrawGuard(const ZSurfaceDrawGuard&) = delete;
    ZSurfaceDrawGuard& operator=(const ZSurfaceDrawGuard&) = delete;

    // The surface's current DC, or null without a surface.
    HDC GetDC() const;

private:
    ZSurface* m_pSurface;
    DWORD m_dwReserved = 0;
};

// The fallback line of one call site that has no software blit: logged on the 1st, 21st,
// 41st ... time (each counter counts its own call site).
void TKX_LogSurfaceFallback(DWORD& counter, const char* message);
// Sets every fallback counter back to its start, as in a fresh process (for tests that look
// for the first line).
void TKX_ResetSurfaceFallbackCounts();
