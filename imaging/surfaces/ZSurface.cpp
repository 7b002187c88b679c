// ZSurface: drawing sections, palette selection and the point and whole-source forms of DrawOn.
#include "imaging/surfaces/ZSurface.h"

#include "foundation/log/TKXLog.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/palette/ZPalette.h"

// Drawing takes place in nested sections counted by m_nNesting. The outermost BeginDraw gets a DC
// from the derived class, selects and realizes the palette and moves the origin; the matching last
// EndDraw undoes this and gives the DC back. Inner sections share that DC and only change the
// count. The DrawOn forms here work out the missing rectangles and hand over to the derived
// class's forms that take both.
IMPLEMENT_DYNAMIC(ZSurface, CObject)

namespace {

// The palette's animation opens drawing sections on the surface it is given.
void PaletteBegin(ZSurface* surface) { surface->BeginDraw(); }
void PaletteEnd(ZSurface* surface) { surface->EndDraw(); }

// The constructor of the static object below installs the hooks during static initialisation, so
// palette code can open sections through plain function pointers.
struct InstallPaletteSections {
    InstallPaletteSections()
    {
        ZPaletteDrawSection::begin = PaletteBegin;
        ZPaletteDrawSection::end = PaletteEnd;
    }
} installPaletteSections;

}  // namespace

BOOL ZSurface::SetRealizePalette(BOOL realize)
{
    BOOL previous = m_bRealizePalette;
    m_bRealizePalette = realize;
    return previous;
}

void ZSurface::DrawOn(int x, int y, ZSurface* source, ZBlitFX* fx)
{
    if (!source)
        return;
    const RECT& b = source->GetBounds();
    // The size comes from differences, since bounds need not start at zero: bounds (0, 0, 20, 10)
    // drawn at (5, 5) fill (5, 5, 25, 15).
    RECT destination = {x, y, x + (b.right - b.left), y + (b.bottom - b.top)};
    DrawOn(&destination, source, &b, fx);
}

void ZSurface::DrawOn(const RECT* destination, ZSurface* source, ZBlitFX* fx)
{
    if (!source)
        return;
    RECT b = source->GetBounds();
    DrawOn(destination, source, &b, fx);
}

void ZSurface::DrawOn(int x, int y, ZDIB* dib, ZBlitFX* fx)
{
    if (!dib)
        return;
    RECT source = {0, 0, dib->GetWidth(), dib->GetHeight()};
    RECT destination = {x, y, x + source.right, y + source.bottom};
    DrawOn(&destination, dib, &source, fx);
}

void ZSurface::DrawOn(const RECT* destination, ZDIB* dib, ZBlitFX* fx)
{
    if (!dib)
        return;
    RECT source = {0, 0, dib->GetWidth(), dib->GetHeight()};
    DrawOn(destination, dib, &source, fx);
}

DWORD ZSurface::BeginDraw()
{
    if (!IsDrawing()) {
        GetTemporaryDC();
        // Without a DC there is no section to open; the matching EndDraw is then ignored.
        if (!m_hDC) {
            m_nNesting = 0;
            return 0;
        }
        RealizePalette();
        // With bounds starting at 10 the origin becomes -10, and surface coordinate 10 lands on
        // device coordinate 0.
        SetViewportOrgEx(m_hDC, -m_rcBounds.left, -m_rcBounds.top, nullptr);
    }
    return ++m_nNesting;
}

DWORD ZSurface::EndDraw()
{
    // The count is unsigned, so a close without an open section would wrap it round.
    if (m_nNesting == 0)
        return 0;
    if (--m_nNesting == 0) {
        if (m_hDC)
            SetViewportOrgEx(m_hDC, 0, 0, nullptr);
        // GDI may batch its calls; flushing completes them before the pixels are read directly.
        GdiFlush();
        ReleaseTemporaryDC();
    }
    return m_nNesting;
}

void ZSurface::GetTemporaryDC()
{
    // The DC is stored first because SelectPalette works on m_hDC. Releasing runs in the opposite
    // order, with the palette restored while the DC is still held.
    SetDC(XGetTemporaryDC());
    SelectPalette();
}

void ZSurface::ReleaseTemporaryDC()
{
    RestorePalette();
    XReleaseTemporaryDC(m_hDC);
    SetDC(nullptr);
}

void ZSurface::SelectPalette()
{
    if (m_hDC && m_pPalette && m_pPalette->GetHandle())
        m_hSavedPalette = ::SelectPalette(m_hDC, m_pPalette->GetHandle(), FALSE);
}

void ZSurface::RestorePalette()
{
    // A null saved palette means that nothing was selected, so there is nothing to put back.
    if (m_hDC && m_pPalette && m_hSavedPalette) {
        ::SelectPalette(m_hDC, m_hSavedPalette, TRUE);
        m_hSavedPalette = nullptr;
    }
}

void ZSurface::RealizePalette()
{
    if (m_bRealizePalette && m_hDC)
        ::RealizePalette(m_hDC);
}

ZSurfaceDrawGuard::ZSurfaceDrawGuard(ZSurface* surface) : m_pSurface(surface)
{
    if (m_pSurface)
        m_pSurface->BeginDraw();
}

ZSurfaceDrawGuard::~ZSurfaceDrawGuard()
{
    // This is also right when BeginDraw got no DC: the count is then zero and EndDraw does
    // nothing.
    if (m_pSurface)
        m_pSurface->EndDraw();
}

HDC ZSurfaceDrawGuard::GetDC() const { return m_pSurface ? m_pSurface->GetDC() : nullptr; }

void TKX_LogSurfaceFallback(DWORD& counter, const char* message)
{
    if (counter % 20 == 0)
        TKX_LogBoldColor3(2, &TKX_LOG_TKX, "%s", message);
    ++counter;
}
