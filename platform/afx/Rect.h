// CPoint, CSize and CRect over POINT/SIZE/RECT, and the Win32 rectangle functions.
// Rectangles are left, top, right, bottom with right and bottom exclusive.
#pragma once

#include "platform/base/WinTypes.h"

// Declares the rectangle functions and wraps POINT, SIZE and RECT in classes that add operators
// but no fields. CRect members such as OffsetRect pass this to the free function of the same name;
// the leading :: is needed because the member would otherwise hide it. The operators build on
// those members and functions, and their meaning depends on the operand: a point or size moves a
// rectangle, while a RECT pointer grows or shrinks it side by side.
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dest, const RECT* src);
BOOL IsRectEmpty(const RECT* rect);  // TRUE when it has no area (or is null)
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT pt);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL InflateRect(LPRECT rect, int dx, int dy);
// The common part; when there is none the result is 0,0,0,0 and FALSE.
BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
// The smallest rectangle holding both; empty inputs are left out. FALSE when both are empty.
BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b);

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx_, int cy_) : SIZE{cx_, cy_} {}
    CSize(SIZE s) : SIZE(s) {}
    // Explicit, so a point does not silently become a size and pick the wrong overload, such as
    // Offset or operator+.
    explicit CSize(POINT pt) : SIZE{pt.x, pt.y} {}

    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    void operator+=(SIZE s) { cx += s.cx; cy += s.cy; }
    void operator-=(SIZE s) { cx -= s.cx; cy -= s.cy; }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
};

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x_, int y_) : POINT{x_, y_} {}
    CPoint(POINT pt) : POINT(pt) {}
    explicit CPoint(SIZE s) : POINT{s.cx, s.cy} {}

    void Offset(int dx, int dy) { x += dx; y += dy; }
    void Offset(POINT pt) { Offset(pt.x, pt.y); }
    void Offset(SIZE s) { Offset(s.cx, s.cy); }
    bool operator==(POINT pt) const { return x == pt.x && y == pt.y; }
    bool operator!=(POINT pt) const { return !(*this == pt); }
    void operator+=(SIZE s) { Offset(s); }
    void operator-=(SIZE s) { Offset(-s.cx, -s.cy); }
    void operator+=(POINT pt) { Offset(pt); }
    void operator-=(POINT pt) { Offset(-pt.x, -pt.y); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(POINT pt) const { return CPoint(x + pt.x, y + pt.y); }
    // The distance between two points is a size, whereas subtracting a size from a point gives
    // another point.
    CSize operator-(POINT pt) const { return CSize(x - pt.x, y - pt.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // A null pointer gives 0,0,0,0 instead of being dereferenced.
    CRect(const RECT* r) : RECT(r ? *r : RECT{0, 0, 0, 0}) {}
    // The size is added to the corner to get the exclusive sides: point 10,20 with size 30,40
    // gives 10,20,40,60, so Width() returns 30 again.
    CRect(POINT pt, SIZE s) : RECT{pt.x, pt.y, pt.x + s.cx, pt.y + s.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // Negative while left > right; call NormalizeRect first where a length is needed.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the half towards zero: sides 1 and 4 give 2, and sides -3 and 0 give
    // -1.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // These two conversions let a CRect be passed directly where a RECT pointer is expected; a
    // const CRect can only yield the const pointer.
    operator LPRECT() { return this; }
    operator const RECT*() const { return this; }

    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // Stricter than IsRectEmpty: 5,5,5,5 is empty but not null, since all four fields must be
    // zero.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT pt) const { return ::PtInRect(this, pt); }
    BOOL EqualRect(const RECT* r) const { return ::EqualRect(this, r); }

    void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
    void SetRect(POINT topLeft, POINT bottomRight) { ::SetRect(this, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    void CopyRect(const RECT* src) { ::CopyRect(this, src); }

    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    void InflateRect(const RECT* r);  // each side outwards by the matching field of r
    void InflateRect(int l, int t, int r, int b);
    // Shrinking is inflating by the negated amounts, so left and top rise while right and bottom
    // fall.
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    void DeflateRect(SIZE s) { DeflateRect(s.cx, s.cy); }
    void DeflateRect(const RECT* r);
    void DeflateRect(int l, int t, int r, int b);
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT pt) { OffsetRect(pt.x, pt.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // Swaps the sides where left > right or top > bottom.
    void NormalizeRect();

    // The result replaces this rectangle, even on FALSE, when it becomes 0,0,0,0. Either argument
    // may point to this rectangle.
    BOOL IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b); }

    CRect& operator=(const RECT& r) { ::CopyRect(this, &r); return *this; }
    bool operator==(const RECT& r) const { return ::EqualRect(this, &r) != 0; }
    bool operator!=(const RECT& r) const { return !(*this == r); }
    void operator+=(POINT pt) { OffsetRect(pt); }
    void operator+=(SIZE s) { OffsetRect(s); }
    // Grows each side by the matching field and does not move the rectangle: 10,10,20,20 +=
    // {1,2,3,4} gives 9,8,23,24.
    void operator+=(const RECT* r) { InflateRect(r); }
    void operator-=(POINT pt) { OffsetRect(-pt.x, -pt.y); }
    void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
    void operator-=(const RECT* r) { DeflateRect(r); }
    // This rectangle is both input and destination. With no overlap it ends as 0,0,0,0 and the
    // FALSE result is dropped, so test IsRectEmpty afterwards.
    void operator&=(const RECT& r) { ::IntersectRect(this, this, &r); }
    void operator|=(const RECT& r) { ::UnionRect(this, this, &r); }
    // The binary forms change a copy through the matching compound operator, so the two cannot
    // drift apart and this rectangle stays as it was.
    CRect operator+(POINT pt) const { CRect c(*this); c += pt; return c; }
    CRect operator-(POINT pt) const { CRect c(*this); c -= pt; return c; }
    CRect operator+(SIZE s) const { CRect c(*this); c += s; return c; }
    CRect operator-(SIZE s) const { CRect c(*this); c -= s; return c; }
    CRect operator+(const RECT* r) const { CRect c(*this); c += r; return c; }
    CRect operator-(const RECT* r) const { CRect c(*this); c -= r; return c; }
    CRect operator&(const RECT& r) const { CRect c; ::IntersectRect(&c, this, &r); return c; }
    // An empty side is ignored, so a default CRect is a neutral start for gathering bounds:
    // 0,0,0,0 | 5,5,8,8 gives 5,5,8,8.
    CRect operator|(const RECT& r) const { CRect c; ::UnionRect(&c, this, &r); return c; }
};
