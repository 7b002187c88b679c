// Our GDI's brushes, pens and shape drawing: filled and framed rectangles, lines.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/GdiInternal.h"

using namespace tkx::gdi::detail;

namespace {

// The ternary operation that applies a pen's binary operation with the pen as pattern.
DWORD RopFromRop2(int rop2)
{
    // The mode less one is a truth table over pen and destination. R2_COPYPEN is 13, so the table
    // is 1100 in binary: set exactly where the pen bit is 1.
    int table = (rop2 - 1) & 0xF;  // bit (P << 1 | D)
    DWORD code = 0;
    for (int i = 0; i < 8; ++i) {
        // Bit 1 of the index is the source bit and is ignored, so the result does not depend on a
        // source. R2_COPYPEN becomes 0xF0 and R2_XORPEN becomes 0x5A.
        int p = (i >> 2) & 1, d = i & 1;
        if ((table >> ((p << 1) | d)) & 1)
            code |= 1u << i;
    }
    // The operation byte sits in bits 16 to 23, as in the named codes such as PATCOPY.
    return code << 16;
}

// A brush of the pen's colour, for drawing pen pixels as fills.
Brush PenBrush(const Pen& pen)
{
    // This brush is a local value without a registered handle, good only for the drawing call it
    // is passed to.
    Brush b;
    b.style = BS_SOLID;
    b.color = pen.color;
    return b;
}

Brush* BrushFrom(HBRUSH handle)
{
    // Real handles are tried first; only a value that is no registered brush is read as a colour
    // number.
    if (Brush* b = FindBrush(handle))
        return b;
    // A system colour index plus one stands for that colour's brush.
    auto value = reinterpret_cast<uintptr_t>(handle);
    // Values 1 to 25 map to indexes 0 to 24, so COLOR_WINDOW + 1, which is 6, finds the brush for
    // index 5. Zero stays a null handle.
    if (value >= 1 && value <= 25)
        return FindBrush(GetSysColorBrush(static_cast<int>(value - 1)));
    return nullptr;
}

// Pen pixels go through the DC's binary mode here, for lines and outlines alike. Empty rectangles
// are dropped, so callers may pass strips that have shrunk to nothing.
void FillPenRect(DC& dc, const RECT& r, Brush& penBrush)
{
    if (r.left < r.right && r.top < r.bottom)
        FillDevice(dc, r, RopFromRop2(dc.s.rop2), &penBrush);
}

}  // namespace

HBRUSH CreateSolidBrush(COLORREF colour)
{
    LOGBRUSH lb{BS_SOLID, colour, 0};
    return CreateBrushIndirect(&lb);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush)
        return nullptr;
    TKX_GDI_LOCK;
    auto* b = new Brush;
    // Every style other than BS_NULL is stored as solid in the given colour, so the drawing code
    // has two cases to handle.
    b->style = brush->lbStyle == BS_NULL ? BS_NULL : BS_SOLID;
    b->color = brush->lbColor;
    Register(b);
    return reinterpret_cast<HBRUSH>(b);
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    TKX_GDI_LOCK;
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        return nullptr;
    auto* p = new Pen;
    p->style = style;
    // A width of zero or less becomes one pixel, so the drawing code can rely on at least 1.
    p->width = std::max(1, width);
    p->color = colour;
    Register(p);
    return reinterpret_cast<HPEN>(p);
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    if (!pen)
        return nullptr;
    // Only the x part of the width is used.
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH hbrush)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    Brush* brush = BrushFrom(hbrush);
    if (!dc || !rect || !brush)
        return 0;
    RECT r = dc->ToDevice(*rect);
    // An empty or reversed rectangle draws nothing but still counts as success; 0 is kept for bad
    // arguments.
    if (r.left < r.right && r.top < r.bottom)
        FillDevice(*dc, r, PATCOPY, brush);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH hbrush)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    Brush* brush = BrushFrom(hbrush);
    if (!dc || !rect || !brush)
        return 0;
    RECT r = dc->ToDevice(*rect);
    if (r.left >= r.right || r.top >= r.bottom)
        return 1;
    // The four edges lie inside the rectangle and are one pixel thick. Corners are painted twice,
    // which does no harm because PATCOPY overwrites.
    FillDevice(*dc, RECT{r.left, r.top, r.right, r.top + 1}, PATCOPY, brush);
    FillDevice(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, PATCOPY, brush);
    FillDevice(*dc, RECT{r.left, r.top, r.left + 1, r.bottom}, PATCOPY, brush);
    FillDevice(*dc, RECT{r.right - 1, r.top, r.right, r.bottom}, PATCOPY, brush);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || !rect)
        return FALSE;
    RECT r = dc->ToDevice(*rect);
    // DSTINVERT reads only the destination, so no brush is needed, and a second call on the same
    // area restores it.
    if (r.left < r.right && r.top < r.bottom)
        FillDevice(*dc, r, DSTINVERT, nullptr);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return FALSE;
    // The corners may come in any order; sorting them keeps a reversed rectangle from counting as
    // empty.
    RECT r = dc->ToDevice(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                               std::max(top, bottom)});
    Pen* pen = dc->s.pen;
    Brush* brush = dc->s.brush;
    if (!pen || pen->style == PS_NULL) {
        // Without an outline the filled area is one pixel smaller each way.
        RECT inner{r.left, r.top, r.right - 1, r.bottom - 1};
        if (brush && brush->style != BS_NULL && inner.left < inner.right && inner.top < inner.bottom)
            FillDevice(*dc, inner, PATCOPY, brush);
        return TRUE;
    }
    int w = pen->width;
    // The fill stops where the outline begins, so a pen mode that reads the destination sees the
    // old pixels and not the brush. A 10 by 10 box with a pen of 2 fills from 2 to 8.
    RECT inner{r.left + w, r.top + w, r.right - w, r.bottom - w};
    if (brush && brush->style != BS_NULL && inner.left < inner.right && inner.top < inner.bottom)
        FillDevice(*dc, inner, PATCOPY, brush);
    Brush pb = PenBrush(*pen);
    int tw = std::min(w, r.bottom - r.top), lw = std::min(w, r.right - r.left);
    FillPenRect(*dc, RECT{r.left, r.top, r.right, r.top + tw}, pb);
    if (r.bottom - tw > r.top + tw)
        FillPenRect(*dc, RECT{r.left, r.bottom - tw, r.right, r.bottom}, pb);
    // The side strips lie between the top and bottom ones, so corners are not drawn twice. With an
    // inverting pen a second pass would undo the first.
    FillPenRect(*dc, RECT{r.left, r.top + tw, r.left + lw, r.bottom - tw}, pb);
    if (r.right - lw > r.left + lw)
        FillPenRect(*dc, RECT{r.right - lw, r.top + tw, r.right, r.bottom - tw}, pb);
    return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->s.position;
    // The position is kept in logical coordinates, so changing an origin before LineTo moves the
    // start of the line as well.
    dc->s.position = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT position)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || !position)
        return FALSE;
    *position = dc->s.position;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return FALSE;
    POINT a = dc->ToDevice(dc->s.position.x, dc->s.position.y), b = dc->ToDevice(x, y);
    // The position moves even when the pen is null and nothing is drawn. The start point has to be
    // read before this.
    dc->s.position = POINT{x, y};
    Pen* pen = dc->s.pen;
    if (!pen || pen->style == PS_NULL)
        return TRUE;
    Brush pb = PenBrush(*pen);
    // A pen of 3 reaches one pixel to both sides of the path; a pen of 2 has half 0 and grows only
    // right and down.
    int w = pen->width, half = (w - 1) / 2;
    // Bresenham from a to b, the end point left out.
    int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    // From (0, 0) to (4, 2), dx is 4, dy is -2 and err starts at 2; the loop visits (0, 0), (1,
    // 1), (2, 1) and (3, 2).
    int err = dx + dy;
    int px = a.x, py = a.y;
    // A line of no length draws nothing. Leaving out the end lets the next LineTo begin with that
    // pixel, so a thin inverting pen does not cancel itself at the joint.
    while (px != b.x || py != b.y) {
        FillPenRect(*dc, RECT{px - half, py - half, px - half + w, py - half + w}, pb);
        // Both tests need the error from before this step, and the first one changes err, so the
        // doubled value is kept aside.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += sx;
        }
        if (e2 <= dx) {
            err += dx;
            py += sy;
        }
    }
    return TRUE;
}
