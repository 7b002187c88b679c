// Rectangles with right and bottom exclusive: the Win32 functions and CRect/CPoint/CSize.
#include <gtest/gtest.h>

#include "platform/afx/Rect.h"

namespace {
// Checks rectangle arithmetic on plain RECT values through the Win32 functions and on the CRect,
// CPoint and CSize wrappers. Expected values are written out as left, top, right, bottom, so each
// case can be verified by hand. The helper compares the four edges itself rather than through
// EqualRect, which keeps those checks independent of the functions under test.
bool Same(const RECT& r, LONG l, LONG t, LONG rr, LONG b)
{
    return r.left == l && r.top == t && r.right == rr && r.bottom == b;
}
}  // namespace

TEST(Rect, IntersectAndUnionFollowWin32)
{
    struct Case {
        RECT a, b;
        BOOL meets;
        RECT inter;
        RECT uni;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, {0, 0, 20, 10}},  // touching edges
        {{0, 0, 10, 10}, {20, 20, 30, 30}, FALSE, {0, 0, 0, 0}, {0, 0, 30, 30}},
        {{0, 0, 10, 10}, {3, 3, 3, 8}, FALSE, {0, 0, 0, 0}, {0, 0, 10, 10}},  // empty b left out of union
        {{5, 5, 5, 5}, {1, 1, 1, 9}, FALSE, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The outputs start as 9,9,9,9 so that a function that leaves its result unwritten is
        // noticed. Rectangles that don't meet must give all zeros, not the old contents.
        RECT r{9, 9, 9, 9};
        EXPECT_EQ(IntersectRect(&r, &c.a, &c.b), c.meets);
        EXPECT_TRUE(EqualRect(&r, &c.inter));
        RECT u{9, 9, 9, 9};
        UnionRect(&u, &c.a, &c.b);
        EXPECT_TRUE(EqualRect(&u, &c.uni)) << u.left << "," << u.top << "," << u.right << "," << u.bottom;
    }
    // Writing left before reading the old edges would spoil an overlapping call; the right answer
    // is the shared square from 2,2 to 4,4.
    RECT self{0, 0, 4, 4}, other{2, 2, 6, 6};
    IntersectRect(&self, &self, &other);  // the result may be one of the inputs
    EXPECT_TRUE(Same(self, 2, 2, 4, 4));
}

TEST(Rect, PointsAreInsideOnlyBeforeTheExclusiveEdges)
{
    RECT r;
    SetRect(&r, 0, 0, 4, 3);
    EXPECT_TRUE(PtInRect(&r, POINT{0, 0}));
    EXPECT_TRUE(PtInRect(&r, POINT{3, 2}));
    // The rectangle spans x 0 to 3 and y 0 to 2, so x = 4 is already outside.
    EXPECT_FALSE(PtInRect(&r, POINT{4, 2}));
    EXPECT_FALSE(PtInRect(&r, POINT{3, 3}));
    EXPECT_FALSE(PtInRect(&r, POINT{-1, 0}));
    EXPECT_FALSE(IsRectEmpty(&r));
    RECT e{5, 5, 5, 9};
    EXPECT_TRUE(IsRectEmpty(&e));
    // The width is 1 - 5 = -4, and a negative width counts as empty just as zero does.
    RECT inverted{5, 5, 1, 9};
    EXPECT_TRUE(IsRectEmpty(&inverted));
    OffsetRect(&r, 2, -1);
    EXPECT_TRUE(Same(r, 2, -1, 6, 2));
    // Each edge moves outwards: 2-1, -1-2, 6+1 and 2+2 give 1, -3, 7, 4.
    InflateRect(&r, 1, 2);
    EXPECT_TRUE(Same(r, 1, -3, 7, 4));
    RECT copy;
    CopyRect(&copy, &r);
    EXPECT_TRUE(EqualRect(&copy, &r));
    SetRectEmpty(&copy);
    EXPECT_TRUE(Same(copy, 0, 0, 0, 0));
}

TEST(Rect, CRectOperations)
{
    CRect r(10, 20, 40, 60);
    EXPECT_EQ(r.Width(), 30);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_EQ(r.Size(), CSize(30, 40));
    EXPECT_EQ(r.TopLeft(), CPoint(10, 20));
    EXPECT_EQ(r.BottomRight(), CPoint(40, 60));
    EXPECT_EQ(r.CenterPoint(), CPoint(25, 40));
    CRect moved = r + CPoint(1, 2);
    EXPECT_EQ(moved, CRect(11, 22, 41, 62));
    moved -= CSize(1, 2);
    EXPECT_EQ(moved, r);
    CRect in = r;
    in.DeflateRect(5, 5);
    EXPECT_EQ(in, CRect(15, 25, 35, 55));
    // The four-argument form takes an amount per edge: 15-1, 25-2, 35+3 and 55+4.
    in.InflateRect(1, 2, 3, 4);
    EXPECT_EQ(in, CRect(14, 23, 38, 59));
    // These are the corners of r swapped, so the rectangle is empty until NormalizeRect puts the
    // edges in order.
    CRect n(40, 60, 10, 20);
    EXPECT_TRUE(n.IsRectEmpty());
    n.NormalizeRect();
    EXPECT_EQ(n, r);
    EXPECT_EQ(r & CRect(30, 50, 100, 100), CRect(30, 50, 40, 60));
    EXPECT_TRUE((r & CRect(100, 100, 200, 200)).IsRectNull());
    EXPECT_EQ(r | CRect(0, 0, 1, 1), CRect(0, 0, 40, 60));
    CRect a;
    EXPECT_TRUE(a.IsRectNull() && a.IsRectEmpty());
    EXPECT_TRUE(a.IntersectRect(&r, CRect(20, 30, 25, 35)));
    EXPECT_EQ(a, CRect(20, 30, 25, 35));
    EXPECT_TRUE(a.PtInRect(CPoint(20, 30)));
    EXPECT_FALSE(a.PtInRect(CPoint(25, 30)));
    LPCRECT asPointer = r;  // passes where the Win32 calls take a pointer
    EXPECT_EQ(asPointer->right, 40);
    // The second argument is a size, not a corner: right is 1+3 and bottom is 2+4.
    EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
    EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
    EXPECT_EQ(-CPoint(1, -2), CPoint(-1, 2));
}
