// ZCel: placement by hot spot and scale, hit test by bounds, flipping the hot spot, the shared
// drawing of DIB images and the cel record every cel begins with.
#include "imaging/cels/ZCel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/core/TKXRuntime.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/surfaces/ZSurface.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Rect.h"

// Serial but abstract; its record names CObject as the base.
TKX_IMPLEMENT_RUNTIMECLASS(ZCel, CObject, VERSIONABLE_SCHEMA | 0, nullptr)

namespace {

// Placement works on stored bounds and hot spots in 64 bits and keeps the results in the 32-bit
// range, so that no record makes it overflow.
LONG Clamp(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

RECT Moved(const RECT& r, int64_t dx, int64_t dy)
{
    return RECT{Clamp(r.left + dx), Clamp(r.top + dy), Clamp(r.right + dx), Clamp(r.bottom + dy)};
}

// A length times the scale, truncated towards zero (0 when the product is not a number).
int64_t Scaled(int64_t v, double scale)
{
    double s = std::trunc(static_cast<double>(v) * scale);
    if (std::isnan(s))
        return 0;
    return static_cast<int64_t>(std::clamp(s, -4294967296.0, 4294967296.0));
}

}  // namespace

void ZCel::SetCached(BOOL cached) { m_bCached = (m_bCached & ~0xFF) | (cached & 0xFF); }

void ZCel::DrawAt(ZSurface* surface, int x, int y, ZBlitFX* fx)
{
    RECT destination = Moved(m_rcBounds, int64_t{x} - m_ptHotSpot.x, int64_t{y} - m_ptHotSpot.y);
    Draw(surface, &destination, nullptr, fx);
}

void ZCel::Draw(ZSurface*, const RECT*, const RECT*, ZBlitFX*) {}

RECT* ZCel::GetDrawRect(RECT* out, int x, int y, double scale)
{
    if (scale == 1.0) {
        *out = Moved(m_rcBounds, int64_t{x} - m_ptHotSpot.x, int64_t{y} - m_ptHotSpot.y);
        return out;
    }
    const int64_t hx = Scaled(m_ptHotSpot.x, scale), hy = Scaled(m_ptHotSpot.y, scale);
    const int64_t w = Scaled(int64_t{m_rcBounds.right} - m_rcBounds.left, scale);
    const int64_t h = Scaled(int64_t{m_rcBounds.bottom} - m_rcBounds.top, scale);
    *out = RECT{Clamp(x - hx), Clamp(y - hy), Clamp(x - hx + w), Clamp(y - hy + h)};
    return out;
}

BOOL ZCel::HitTest(int x, int y) { return PtInRect(&m_rcBounds, POINT{x, y}); }

void ZCel::Flip(SHORT) {}

BOOL ZCel::FlipFields(SHORT mode)
{
    BOOL horizontal = mode == 1 || mode == 3;
    BOOL vertical = mode == 2 || mode == 3;
    if (horizontal) {
        m_dwMirrored = !m_dwMirrored;
        m_ptHotSpot.x = Clamp(int64_t{m_rcBounds.right} - m_ptHotSpot.x);
    }
    if (vertical) {
        m_dwFlipped = !m_dwFlipped;
        m_ptHotSpot.y = Clamp(int64_t{m_rcBounds.bottom} - m_ptHotSpot.y);
    }
    return horizontal;
}

void ZCel::DrawImage(ZSurface* surface, ZDIB* image, const RECT* destination, const RECT* source, ZBlitFX* fx)
{
    if (!surface || !image)
        return;
    RECT from = source ? *source : m_rcBounds;
    if (fx) {
        ZBlitFX merged(m_fx);
        merged = *fx;
        surface->DrawOn(destination, image, &from, &merged);
        return;
    }
    surface->DrawOn(destination, image, &from, m_fx.m_flags ? &m_fx : nullptr);
}

void ZCel::TakeEffects(const ZBlitFX* fx, ZDIB* image, ZDIB* mask)
{
    if (!fx)
        return;
    m_fx.Replace(*fx);
    if (!(m_fx.m_flags & DDBLT_ALPHASRCSURFACEOVERRIDE))
        return;
    bool usable = mask && mask->GetPixi() && mask->GetBitCount() == 8 &&
                  (!image || (mask->GetWidth() >= image->GetWidth() && mask->GetHeight() >= image->GetHeight()));
    if (usable) {
        m_fx.m_alphaSurface = mask->GetPixi();
    } else {
        m_fx.m_flags &= ~(DDBLT_ALPHASRCSURFACEOVERRIDE | DDBLT_ALPHASRCCONSTOVERRIDE);
        m_fx.m_alphaSurface = nullptr;
    }
}

void ZCel::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar.Flush();
    if (ar.IsStoring()) {
        ar << m_strName;
        ar << m_rcBounds.left << m_rcBounds.top << m_rcBounds.right << m_rcBounds.bottom;
        ar << m_ptHotSpot.x << m_ptHotSpot.y << m_ptSecond.x << m_ptSecond.y;
        ar << m_dwMirrored << m_dwFlipped;
        return;
    }
    ar >> m_strName;
    ar >> m_rcBounds.left >> m_rcBounds.top >> m_rcBounds.right >> m_rcBounds.bottom;
    ar >> m_ptHotSpot.x >> m_ptHotSpot.y >> m_ptSecond.x >> m_ptSecond.y;
    ar >> m_dwMirrored >> m_dwFlipped;
}
