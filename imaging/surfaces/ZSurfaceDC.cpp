// ZSurfaceDC: GDI drawing onto a device context inside drawing sections. Rectangles are in the
// surface's coordinates; the section's viewport origin maps them onto the DC.
#include "imaging/surfaces/ZSurfaceDC.h"

#include "imaging/dib/ZDIB.h"

// Each drawing call opens a section on this surface, draws through the section's DC and closes it
// again through the guard. Transfers between surfaces all go through StretchBetween, which needs a
// section on both; bitmaps draw themselves onto the DC. Missing rectangles are replaced by whole
// bounds first. The effects argument is not used.
IMPLEMENT_DYNAMIC(ZSurfaceDC, ZSurface)
IMPLEMENT_DYNAMIC(ZSurfaceWindow, ZSurfaceDC)

namespace {

bool IsZeroRect(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// StretchBlt between the DCs of two surfaces, each in a drawing section; nothing when either
// rectangle is (0, 0, 0, 0).
void StretchBetween(ZSurface* to, const RECT& d, ZSurface* from, const RECT& s)
{
    // Checked before the guards, so no section is opened for nothing. An empty rectangle
    // elsewhere, such as (5, 5, 5, 5), is not caught here.
    if (IsZeroRect(d) || IsZeroRect(s))
        return;
    // Sections nest, so source and target may be the same surface: the second guard raises the
    // count and shares the DC.
    ZSurfaceDrawGuard toGuard(to);
    ZSurfaceDrawGuard fromGuard(from);
    if (!toGuard.GetDC() || !fromGuard.GetDC())
        return;
    StretchBlt(toGuard.GetDC(), d.left, d.top, d.right - d.left, d.bottom - d.top, fromGuard.GetDC(), s.left, s.top,
               s.right - s.left, s.bottom - s.top, SRCCOPY);
}

}  // namespace

ZSurfaceDC::ZSurfaceDC() { m_bRealizePalette = TRUE; }

// The given DC is kept apart from m_hDC, which stays null until a section opens.
ZSurfaceDC::ZSurfaceDC(HDC dc, ZPalette* palette) : m_hOwnDC(dc)
{
    m_bRealizePalette = TRUE;
    m_pPalette = palette;
    // Preset to zero, so a failed query leaves empty bounds.
    SIZE extent = {0, 0};
    GetWindowExtEx(dc, &extent);
    m_rcBounds = RECT{0, 0, extent.cx, extent.cy};
    m_nDepth = static_cast<SHORT>(GetDeviceCaps(dc, BITSPIXEL));
}

void ZSurfaceDC::SetDefaultColors()
{
    // No section is opened here; the colours go to the current DC, so the caller must already be
    // in one.
    SetTextColor(m_hDC, RGB(0, 0, 0));
    SetBkColor(m_hDC, RGB(255, 255, 255));
}

void ZSurfaceDC::DrawOn(int x, int y, ZDIB* dib, ZBlitFX*)
{
    if (!dib)
        return;
    // Replaces the base class's form, which would build rectangles; the bitmap is placed by its
    // corner alone.
    ZSurfaceDrawGuard guard(this);
    if (guard.GetDC())
        dib->DrawAt(guard.GetDC(), x, y);
}

void ZSurfaceDC::DrawOn(const RECT* destination, ZSurface* source, const RECT* sourceRect, ZBlitFX*)
{
    DrawOnGDI(destination, source, sourceRect);
}

void ZSurfaceDC::DrawOn(const RECT* destination, ZDIB* dib, const RECT* sourceRect, ZBlitFX*)
{
    DrawOnGDI(destination, dib, sourceRect);
}

void ZSurfaceDC::DrawTo(ZSurface* destination, const RECT* destinationRect, const RECT* sourceRect, ZBlitFX*)
{
    if (!destination)
        return;
    // A null rectangle means the bounds of the surface it belongs to: the destination's here, this
    // surface's for the source.
    RECT d = destinationRect ? *destinationRect : destination->GetBounds();
    StretchBetween(destination, d, this, sourceRect ? *sourceRect : m_rcBounds);
}

HRESULT ZSurfaceDC::FillRect(const RECT* rect, DWORD rop)
{
    RECT r = rect ? *rect : m_rcBounds;
    ZSurfaceDrawGuard guard(this);
    // Without a DC nothing was filled, and the caller has to learn that from the result.
    if (!guard.GetDC())
        return E_FAIL;
    return PatBlt(guard.GetDC(), r.left, r.top, r.right - r.left, r.bottom - r.top, rop) ? S_OK : E_FAIL;
}

void ZSurfaceDC::DrawOnGDI(const RECT* destination, ZSurface* source, const RECT* sourceRect)
{
    if (!source)
        return;
    RECT d = destination ? *destination : m_rcBounds;
    StretchBetween(this, d, source, sourceRect ? *sourceRect : source->GetBounds());
}

void ZSurfaceDC::DrawOnGDI(const RECT* destination, ZDIB* dib, const RECT* sourceRect)
{
    if (!dib)
        return;
    RECT d = destination ? *destination : m_rcBounds;
    RECT s = sourceRect ? *sourceRect : RECT{0, 0, dib->GetWidth(), dib->GetHeight()};
    // One guard is enough, since the bitmap needs no DC of its own here.
    ZSurfaceDrawGuard guard(this);
    if (guard.GetDC())
        dib->Draw(guard.GetDC(), &d, &s);
}
