// ZSurfaceDIB: the DIB section and its memory DC, and drawing through the software blitter
// with the GDI fallback and its every-twentieth log lines.
#include "imaging/surfaces/ZSurfaceDIB.h"

#include "foundation/gdi/TKXGdi.h"
#include "imaging/blit/TKXBlit.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/palette/ZPalette.h"
#include "imaging/pixels/ZPixiDIB.h"
#include "imaging/surfaces/ZSurfaceDD.h"
#include "imaging/surfaces/ZSurfaceDD4.h"
#include "platform/afx/Exceptions.h"

// A DIB section is selected into a private memory DC, so the same pixels can be reached by GDI
// through the DC and by the software blitter through m_pBits. Create builds the descriptor, the DC
// and the section in that order, and Destroy takes them apart, also when Create fails halfway.
// Draws from DIBs and other DIB surfaces try TKX_Blit first and use GDI when it returns false;
// other sources go straight to GDI. Locking needs no work here, as the section's memory stays
// mapped.
IMPLEMENT_DYNAMIC(ZSurfaceDIB, ZSurfaceDirect)

namespace {

DWORD fallbackFromDIB = 0;
DWORD fallbackFromSurface = 0;
DWORD fallbackFromDIBSurface = 0;

}  // namespace

void TKX_ResetSurfaceFallbackCounts()
{
    // Clears the counters of all three surface kinds, so one call is enough before counting log
    // lines.
    fallbackFromDIB = fallbackFromSurface = fallbackFromDIBSurface = 0;
    TKX_ResetDDSurfaceFallbackCounts();
    TKX_ResetDD4SurfaceFallbackCounts();
}

namespace {

RECT Shifted(const RECT& r, const RECT& bounds)
{
    return RECT{r.left - bounds.left, r.top - bounds.top, r.right - bounds.left, r.bottom - bounds.top};
}

}  // namespace

ZSurfaceDIB::~ZSurfaceDIB() { Destroy(); }

void ZSurfaceDIB::Destroy()
{
    // GDI does not delete a bitmap that is selected into a DC. The earlier bitmap is put back
    // first, then the section can go, and the DC last.
    if (m_hMemoryDC && m_hPreviousBitmap)
        SelectObject(m_hMemoryDC, m_hPreviousBitmap);
    if (m_hSection && m_bOwnsSection)
        DeleteObject(m_hSection);
    delete m_pPixi;
    if (m_hMemoryDC)
        DeleteDC(m_hMemoryDC);
    // Everything is cleared, so a second call, as from the destructor after a failed Create, finds
    // nothing to free twice.
    m_hMemoryDC = nullptr;
    m_hSection = nullptr;
    m_hPreviousBitmap = nullptr;
    m_bOwnsSection = FALSE;
    m_pBits = nullptr;
    m_pPixi = nullptr;
}

void ZSurfaceDIB::Create(const RECT* bounds, SHORT bits, ZPalette* palette)
{
    // Calling Create again is allowed: the earlier section and DC are freed before new ones are
    // made.
    Destroy();
    m_rcBounds = bounds ? *bounds : RECT{0, 0, 0, 0};
    m_nDepth = bits;
    m_pPalette = nullptr;

    ZPixiDIB* pixi = new ZPixiDIB(bits, m_rcBounds.right - m_rcBounds.left, m_rcBounds.bottom - m_rcBounds.top);
    // The descriptor is not in m_pPixi yet, so Destroy would not find it and it is deleted here.
    if (!pixi->GetInfo()) {
        delete pixi;
        AfxThrowMemoryException();
    }
    m_pPixi = pixi;
    // The colour table must be filled before CreateDIBSection, which copies the colours from this
    // header. Formats without a table keep no palette.
    if (palette && palette->GetHandle() && m_pPixi->GetNumColorsInTable() > 0) {
        m_pPalette = palette;
        m_pPixi->SetColorTable(palette->GetHandle());
    }
    m_hMemoryDC = TKX_CreateWindowCompatibleDC(nullptr);
    void* pixels = nullptr;
    HBITMAP section = m_hMemoryDC ? CreateDIBSection(m_hMemoryDC, m_pPixi->GetInfo(), DIB_RGB_COLORS, &pixels, nullptr, 0)
                                  : nullptr;
    // Both the handle and the pixel address are needed. The section is not in m_hSection yet, so
    // it is deleted here, and Destroy frees the DC and the descriptor.
    if (!section || !pixels) {
        if (section)
            DeleteObject(section);
        Destroy();
        AfxThrowMemoryException();
    }
    m_hSection = section;
    m_bOwnsSection = TRUE;
    m_pBits = pixels;
    m_hPreviousBitmap = SelectObject(m_hMemoryDC, m_hSection);
    // The descriptor could be made before the memory existed; from here on the blitter can write
    // through it.
    m_pPixi->SetBits(pixels);
}

ZPixi* ZSurfaceDIB::GetPixi() { return m_pPixi; }

RECT ZSurfaceDIB::ToPixels(const RECT* rect) const { return Shifted(rect ? *rect : m_rcBounds, m_rcBounds); }

void ZSurfaceDIB::DrawOn(int x, int y, ZDIB* dib, ZBlitFX* fx) { ZSurface::DrawOn(x, y, dib, fx); }

void ZSurfaceDIB::DrawOn(const RECT* destination, ZDIB* dib, const RECT* sourceRect, ZBlitFX* fx)
{
    if (!dib || !dib->GetPixi())
        return;
    RECT d = ToPixels(destination);
    RECT s = sourceRect ? *sourceRect : RECT{0, 0, dib->GetWidth(), dib->GetHeight()};
    if (m_pPixi && TKX_Blit(m_pPixi, &d, dib->GetPixi(), &s, fx))
        return;
    // GDI gets the caller's destination, since d was shifted to a zero origin for the blitter.
    DrawOnGDI(destination, dib, &s);
    TKX_LogSurfaceFallback(fallbackFromDIB,
                           "ZSurfaceDIB(...ZDIB...)::DrawOn: No custom blitter, slow system blitter used.\n");
}

void ZSurfaceDIB::DrawOn(const RECT* destination, ZSurface* source, const RECT* sourceRect, ZBlitFX* fx)
{
    if (!source)
        return;
    if (source->IsKindOf(RUNTIME_CLASS(ZSurfaceDIB))) {
        DrawOn(destination, static_cast<ZSurfaceDIB*>(source), sourceRect, fx);
        return;
    }
    DrawOnGDI(destination, source, sourceRect);
    TKX_LogSurfaceFallback(fallbackFromSurface,
                           "ZSurfaceDIB(...ZSurface...)::DrawOn: No custom blitter, slow system blitter used.\n");
}

void ZSurfaceDIB::DrawOn(const RECT* destination, ZSurfaceDIB* source, const RECT* sourceRect, ZBlitFX* fx)
{
    if (!source)
        return;
    {
        // The guard also covers the early return below, and its scope ends before GDI reads from
        // the source.
        ZSurfaceLockGuard lock(source);
        ZPixi* pixi = lock.GetPixi();
        RECT d = ToPixels(destination);
        RECT s = source->ToPixels(sourceRect);
        if (pixi && m_pPixi && TKX_Blit(m_pPixi, &d, pixi, &s, fx))
            return;
    }
    DrawOnGDI(destination, static_cast<ZSurface*>(source), sourceRect);
    TKX_LogSurfaceFallback(fallbackFromDIBSurface,
                           "ZSurfaceDIB::DrawOn(...ZSurfaceDIB...): No custom blitter, slow system blitter used.\n");
}
