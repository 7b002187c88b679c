// Our GDI's regions (sets of rectangles kept in canonical bands) and the clipping of DCs.
#include <algorithm>

#include "platform/gdi/GdiInternal.h"

using namespace tkx::gdi::detail;

namespace tkx::gdi::detail {

namespace {
bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }
}  // namespace

// The edges of the input cut the plane into horizontal bands, and each band gets its sorted,
// merged spans; equal bands that touch are joined. So the same area gives the same list however it
// was cut up, on which EqualRgn relies. {0,0,10,10} with {5,5,15,15} gives {0,0,10,5}, {0,5,15,10}
// and {5,10,15,15}.
std::vector<RECT> CanonicalRects(const std::vector<RECT>& input)
{
    std::vector<RECT> rects;
    for (const RECT& r : input)
        if (!Empty(r))
            rects.push_back(r);
    std::vector<LONG> ys;
    for (const RECT& r : rects) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<RECT> out;
    std::vector<std::pair<LONG, LONG>> previous;
    size_t previousStart = 0;
    LONG previousBottom = 0;
    // Written as k + 1 < size so that an empty ys, whose size minus one would wrap, runs no band.
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        LONG y0 = ys[k], y1 = ys[k + 1];
        std::vector<std::pair<LONG, LONG>> spans;
        for (const RECT& r : rects)
            if (r.top <= y0 && r.bottom >= y1)
                spans.emplace_back(r.left, r.right);
        std::sort(spans.begin(), spans.end());
        std::vector<std::pair<LONG, LONG>> merged;
        for (auto& s : spans) {
            // The <= also joins spans that only touch: 0 to 5 and 5 to 10 become 0 to 10. It needs
            // the sort by left edge above.
            if (!merged.empty() && s.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, s.second);
            else
                merged.push_back(s);
        }
        if (merged.empty()) {
            previous.clear();
            continue;
        }
        // Same spans directly below: the rectangles from previousStart on, which are those of the
        // last band, grow down to y1 and no new ones are added.
        if (merged == previous && previousBottom == y0) {
            for (size_t i = previousStart; i < out.size(); ++i)
                out[i].bottom = y1;
        } else {
            previousStart = out.size();
            for (auto& s : merged)
                out.push_back(RECT{s.first, y0, s.second, y1});
            previous = merged;
        }
        previousBottom = y1;
    }
    return out;
}

namespace {
// The parts of r outside cut.
void Subtract(const RECT& r, const RECT& cut, std::vector<RECT>& out)
{
    RECT c{std::max(r.left, cut.left), std::max(r.top, cut.top), std::min(r.right, cut.right),
           std::min(r.bottom, cut.bottom)};
    if (Empty(c)) {
        out.push_back(r);
        return;
    }
    // The strips above and below take the full width of r, those left and right only the height of
    // c, so the pieces never overlap. Cutting {3,3,6,6} out of {0,0,10,10} leaves {0,0,10,3},
    // {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
    if (r.top < c.top)
        out.push_back(RECT{r.left, r.top, r.right, c.top});
    if (c.bottom < r.bottom)
        out.push_back(RECT{r.left, c.bottom, r.right, r.bottom});
    if (r.left < c.left)
        out.push_back(RECT{r.left, c.top, c.left, c.bottom});
    if (c.right < r.right)
        out.push_back(RECT{c.right, c.top, r.right, c.bottom});
}

std::vector<RECT> Minus(const std::vector<RECT>& a, const std::vector<RECT>& b)
{
    // Each cut works on what the earlier cuts left, so the result lies outside all of b.
    std::vector<RECT> pieces = a;
    for (const RECT& cut : b) {
        std::vector<RECT> next;
        for (const RECT& r : pieces)
            Subtract(r, cut, next);
        pieces.swap(next);
    }
    return pieces;
}
}  // namespace

std::vector<RECT> CombineRects(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode)
{
    std::vector<RECT> out;
    switch (mode) {
    case RGN_AND:
        // Every pair is intersected; pieces that overlap or repeat are merged by CanonicalRects at
        // the end.
        for (const RECT& r : a)
            for (const RECT& s : b) {
                RECT c{std::max(r.left, s.left), std::max(r.top, s.top), std::min(r.right, s.right),
                       std::min(r.bottom, s.bottom)};
                if (!Empty(c))
                    out.push_back(c);
            }
        break;
    case RGN_OR:
        out = a;
        out.insert(out.end(), b.begin(), b.end());
        break;
    case RGN_DIFF:
        out = Minus(a, b);
        break;
    case RGN_XOR: {
        out = Minus(a, b);
        std::vector<RECT> other = Minus(b, a);
        out.insert(out.end(), other.begin(), other.end());
        break;
    }
    default:
        out = a;
        break;
    }
    return CanonicalRects(out);
}

RECT BoundsOf(const std::vector<RECT>& rects)
{
    if (rects.empty())
        return RECT{0, 0, 0, 0};
    // Starting from a real rectangle, not from zeros, keeps the origin out of the box when the
    // region lies away from it.
    RECT b = rects.front();
    for (const RECT& r : rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

}  // namespace tkx::gdi::detail

namespace {
HRGN AsHandle(Region* r) { return reinterpret_cast<HRGN>(r); }

RECT Ordered(int left, int top, int right, int bottom)
{
    return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

int ComplexityOf(const std::vector<RECT>& rects)
{
    return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The current clip of a DC, the surface when it has none.
std::vector<RECT> ClipOf(DC& dc)
{
    if (dc.s.clip)
        return *dc.s.clip;
    Bitmap* t = dc.Target();
    return t ? std::vector<RECT>{RECT{0, 0, t->width, t->height}} : std::vector<RECT>{};
}
}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    TKX_GDI_LOCK;
    auto* r = new Region;
    // Corners may come in either order. Equal left and right give an empty region, not a failure.
    r->rects = CanonicalRects({Ordered(left, top, right, bottom)});
    Register(r);
    return AsHandle(r);
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect)
        return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    TKX_GDI_LOCK;
    Region* r = FindRegion(region);
    if (!r)
        return FALSE;
    r->rects = CanonicalRects({Ordered(left, top, right, bottom)});
    return TRUE;
}

int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode)
{
    TKX_GDI_LOCK;
    Region* d = FindRegion(dst);
    Region* ra = FindRegion(a);
    // RGN_COPY does not look at b, so b may be null; ra stands in to pass the check below.
    Region* rb = mode == RGN_COPY ? ra : FindRegion(b);
    if (!d || !ra || !rb || mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    // The result is built before d->rects is replaced, so dst may be the same region as a or b.
    d->rects = mode == RGN_COPY ? ra->rects : CombineRects(ra->rects, rb->rects, mode);
    return d->Complexity();
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    TKX_GDI_LOCK;
    Region* r = FindRegion(region);
    if (!r)
        return ERROR;
    // Moving all rectangles by the same amount keeps bands and order, so no new CanonicalRects is
    // needed.
    for (RECT& rc : r->rects) {
        rc.left += dx;
        rc.right += dx;
        rc.top += dy;
        rc.bottom += dy;
    }
    return r->Complexity();
}

int GetRgnBox(HRGN region, LPRECT box)
{
    TKX_GDI_LOCK;
    Region* r = FindRegion(region);
    if (!r || !box)
        return ERROR;
    *box = BoundsOf(r->rects);
    return r->Complexity();
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    TKX_GDI_LOCK;
    Region* r = FindRegion(region);
    if (!r)
        return FALSE;
    // Right and bottom edges lie outside: in {0,0,10,10} the point (9,9) is inside and (10,9) is
    // not.
    for (const RECT& rc : r->rects)
        if (x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom)
            return TRUE;
    return FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect)
{
    TKX_GDI_LOCK;
    Region* r = FindRegion(region);
    if (!r || !rect)
        return FALSE;
    RECT q = Ordered(rect->left, rect->top, rect->right, rect->bottom);
    // A rectangle that only touches the region, or has no area, leaves nothing and gives FALSE.
    return CombineRects(r->rects, {q}, RGN_AND).empty() ? FALSE : TRUE;
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    TKX_GDI_LOCK;
    Region* ra = FindRegion(a);
    Region* rb = FindRegion(b);
    if (!ra || !rb || ra->rects.size() != rb->rects.size())
        return FALSE;
    // The comparison goes position by position, which is enough only while both lists are in
    // canonical form.
    for (size_t i = 0; i < ra->rects.size(); ++i) {
        const RECT &p = ra->rects[i], &q = rb->rects[i];
        if (p.left != q.left || p.top != q.top || p.right != q.right || p.bottom != q.bottom)
            return FALSE;
    }
    return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH hbrush)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    Region* r = FindRegion(region);
    Brush* brush = FindBrush(hbrush);
    if (!dc || !r || !brush)
        return FALSE;
    for (const RECT& rc : r->rects)
        FillDevice(*dc, dc->ToDevice(rc), PATCOPY, brush);
    return TRUE;
}

int SelectClipRgn(HDC hdc, HRGN region)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return ERROR;
    // A null handle is tested before FindRegion because it means no clip, while an unknown handle
    // is an error that leaves the clip as it was.
    if (!region) {
        dc->s.clip.reset();
        return SIMPLEREGION;
    }
    Region* r = FindRegion(region);
    if (!r)
        return ERROR;
    // Region coordinates count from the DC's origin (a window DC's client area).
    std::vector<RECT> rects = r->rects;
    for (RECT& rc : rects)
        rc = RECT{rc.left + dc->origin.x, rc.top + dc->origin.y, rc.right + dc->origin.x, rc.bottom + dc->origin.y};
    // The DC keeps a moved copy, so later changes to the region do not reach it. With origin
    // (4,20), {0,0,10,10} is stored as {4,20,14,30}.
    dc->s.clip = rects;
    return r->Complexity();
}

int GetClipRgn(HDC hdc, HRGN region)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    Region* r = FindRegion(region);
    if (!dc || !r)
        return -1;
    // 0 means there is no clip, and the caller's region is left as it was; 1 means it now holds
    // the clip, moved back by the origin.
    if (!dc->s.clip)
        return 0;
    r->rects = *dc->s.clip;
    for (RECT& rc : r->rects)
        rc = RECT{rc.left - dc->origin.x, rc.top - dc->origin.y, rc.right - dc->origin.x, rc.bottom - dc->origin.y};
    return 1;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return ERROR;
    RECT r = dc->ToDevice(Ordered(left, top, right, bottom));
    // Without a clip the start is the whole surface, and from here on the DC has one. On a 100 by
    // 50 bitmap, a device rectangle {10,10,200,20} gives {10,10,100,20}.
    dc->s.clip = CombineRects(ClipOf(*dc), {r}, RGN_AND);
    return ComplexityOf(*dc->s.clip);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return ERROR;
    RECT r = dc->ToDevice(Ordered(left, top, right, bottom));
    // Cutting {10,10,20,20} from a 100 by 50 surface gives four rectangles in three bands, hence
    // COMPLEXREGION.
    dc->s.clip = CombineRects(ClipOf(*dc), {r}, RGN_DIFF);
    return ComplexityOf(*dc->s.clip);
}

int GetClipBox(HDC hdc, LPRECT box)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || !box)
        return ERROR;
    std::vector<RECT> visible = dc->Visible();
    RECT b = BoundsOf(visible);
    // Logical coordinates.
    POINT o = dc->ToDevice(0, 0);
    // An empty box stays {0,0,0,0} rather than being shifted by the origin.
    if (!visible.empty()) {
        b.left -= o.x;
        b.right -= o.x;
        b.top -= o.y;
        b.bottom -= o.y;
    }
    *box = b;
    return ComplexityOf(visible);
}
