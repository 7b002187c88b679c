// The Win32 rectangle functions and the CRect operations built on them.
#include "platform/afx/Rect.h"

#include <algorithm>

// Implements the Win32 rectangle functions on plain RECT fields, plus the CRect members that move
// sides or put them in order. The free functions return FALSE for a null pointer they need.
// IntersectRect and UnionRect finish reading their inputs before they write dest, so dest may also
// be one of the inputs; CRect's &= and |= depend on that.
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT dest, const RECT* src)
{
    if (!dest || !src)
        return FALSE;
    *dest = *src;
    return TRUE;
}

// Reversed sides count as empty too: 10,0,5,20 is empty because 5 <= 10.
BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(const RECT* rect, POINT pt)
{
    return rect && pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top && pt.y < rect->bottom;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    // A negative dx or dy shrinks. Shrinking too far reverses the sides: 0,0,4,4 by -3 gives
    // 3,3,1,1, which IsRectEmpty reports as empty.
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b)
{
    if (!dest)
        return FALSE;
    if (!a || !b) {
        SetRectEmpty(dest);
        return FALSE;
    }
    // 0,0,10,10 with 5,5,20,20 gives 5,5,10,10. With 10,0,20,10 it gives left = right = 10, so
    // rectangles that only touch have no common part.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dest);
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b)
{
    if (!dest)
        return FALSE;
    // Null counts as empty here, so neither pointer is dereferenced below unless it is set.
    bool aEmpty = IsRectEmpty(a), bEmpty = IsRectEmpty(b);
    if (aEmpty && bEmpty) {
        SetRectEmpty(dest);
        return FALSE;
    }
    if (aEmpty) {
        *dest = *b;
        return TRUE;
    }
    if (bEmpty) {
        *dest = *a;
        return TRUE;
    }
    RECT r{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
           std::max(a->bottom, b->bottom)};
    *dest = r;
    return TRUE;
}

void CRect::InflateRect(const RECT* r)
{
    if (r)
        InflateRect(r->left, r->top, r->right, r->bottom);
}

void CRect::InflateRect(int l, int t, int r, int b)
{
    left -= l;
    top -= t;
    right += r;
    bottom += b;
}

void CRect::DeflateRect(const RECT* r)
{
    if (r)
        DeflateRect(r->left, r->top, r->right, r->bottom);
}

void CRect::DeflateRect(int l, int t, int r, int b)
{
    left += l;
    top += t;
    right -= r;
    bottom -= b;
}

void CRect::NormalizeRect()
{
    // Each axis is ordered separately: 10,0,5,20 becomes 5,0,10,20.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}
