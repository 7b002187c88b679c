// Blits: raster operations, stretch sampling and stretch modes, mirroring, StretchDIBits row
// counting, overlapping copies, clipping and DC origins, against per-pixel models.
#include "GdiTestSupport.h"

using namespace gditest;

namespace {
// Top-down keeps image row y at offset y * pitch, and the zero masks make MakeInfo choose BI_RGB,
// so a colour sits in a pixel as 0x00RRGGBB.
const Layout k32{32, true, {0, 0, 0}, "32"};

// Stores whole 32-bit random values, so the unused top byte is random too and a comparison through
// Get also covers what a blit does with that byte. The fixed row-by-row order makes a seed
// reproduce the same picture.
void Fill(Dib& d, std::mt19937& rng)
{
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            d.Set(x, y, rng());
}
}  // namespace

// Each operation is checked twice over: inside the target rectangle against its formula, outside
// it against the pixel that was there before.
TEST(Blit, RasterOperationsFollowTheirBooleanFormulas)
{
    // The formulas work on whole pixels, top byte included: NOTSRCCOPY must invert that byte,
    // while WHITENESS must leave it zero. The lambdas capture nothing, which is what lets them
    // convert to the plain function pointer f.
    struct Case {
        const char* name;
        DWORD rop;
        DWORD (*f)(DWORD p, DWORD s, DWORD d);
    } cases[] = {
        {"SRCCOPY", SRCCOPY, [](DWORD, DWORD s, DWORD) { return s; }},
        {"SRCPAINT", SRCPAINT, [](DWORD, DWORD s, DWORD d) { return s | d; }},
        {"SRCAND", SRCAND, [](DWORD, DWORD s, DWORD d) { return s & d; }},
        {"SRCINVERT", SRCINVERT, [](DWORD, DWORD s, DWORD d) { return s ^ d; }},
        {"SRCERASE", SRCERASE, [](DWORD, DWORD s, DWORD d) { return s & ~d; }},
        {"NOTSRCCOPY", NOTSRCCOPY, [](DWORD, DWORD s, DWORD) { return ~s; }},
        {"NOTSRCERASE", NOTSRCERASE, [](DWORD, DWORD s, DWORD d) { return ~(s | d); }},
        {"MERGECOPY", MERGECOPY, [](DWORD p, DWORD s, DWORD) { return p & s; }},
        {"MERGEPAINT", MERGEPAINT, [](DWORD, DWORD s, DWORD d) { return ~s | d; }},
        {"PATCOPY", PATCOPY, [](DWORD p, DWORD, DWORD) { return p; }},
        {"PATPAINT", PATPAINT, [](DWORD p, DWORD s, DWORD d) { return p | ~s | d; }},
        {"PATINVERT", PATINVERT, [](DWORD p, DWORD, DWORD d) { return p ^ d; }},
        {"DSTINVERT", DSTINVERT, [](DWORD, DWORD, DWORD d) { return ~d; }},
        {"BLACKNESS", BLACKNESS, [](DWORD, DWORD, DWORD) { return DWORD(0); }},
        {"WHITENESS", WHITENESS, [](DWORD, DWORD, DWORD) { return DWORD(0xFFFFFF); }},
    };
    const DWORD pattern = 0x00C3B2A1;  // the brush colour RGB(0xC3, 0xB2, 0xA1) as a pixel
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reseeding inside the loop gives each operation the same two pictures, so a failure in
        // one case doesn't depend on the cases before it.
        auto rng = Rng(5);
        Dib src(k32, 8, 6), dst(k32, 8, 6);
        Fill(src, rng);
        Fill(dst, rng);
        // The old destination must be copied before the blit, since the formulas need its value as
        // d and the blit overwrites it.
        std::vector<DWORD> before;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                before.push_back(dst.Get(x, y));
        HBRUSH brush = CreateSolidBrush(RGB(0xC3, 0xB2, 0xA1));
        HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
        // The target covers columns 1 to 6 and rows 1 to 4. The source starts at (2, 0), so the
        // rectangles are offset against each other and a mix-up of the two origins shows.
        ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 6, 4, src.dc, 2, 0, c.rop));
        // The brush leaves the DC before it is deleted, so dst.dc doesn't go on holding a deleted
        // object.
        SelectObject(dst.dc, oldBrush);
        DeleteObject(brush);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                DWORD d0 = before[size_t(y * 8 + x)];
                bool inside = x >= 1 && x < 7 && y >= 1 && y < 5;
                // Target (1, 1) takes source (2, 0), hence x + 1 and y - 1; the last one, (6, 4),
                // takes source (7, 3), which is still inside the 8 x 6 source.
                DWORD want = inside ? c.f(pattern, src.Get(x + 1, y - 1), d0) : d0;
                ASSERT_EQ(dst.Get(x, y), want) << x << "," << y;
            }
    }
}

TEST(Blit, StretchSamplesPixelCentresAndFoldsShrinksByTheStretchMode)
{
    // The pairs cover enlarging, shrinking and equal widths. 5 to 5 and 4 to 9 use a folding mode
    // where nothing shrinks, and 9 to 2 shrinks in a mode that the model doesn't fold, so both
    // parts of the fold condition are exercised.
    struct Case {
        int srcWidth, dstWidth, mode;
    } cases[] = {{3, 7, COLORONCOLOR}, {7, 3, COLORONCOLOR}, {7, 3, BLACKONWHITE}, {7, 3, WHITEONBLACK},
                 {5, 5, BLACKONWHITE}, {4, 9, BLACKONWHITE}, {9, 2, HALFTONE},    {1, 6, COLORONCOLOR}};
    for (const Case& c : cases)
        for (bool mirror : {false, true}) {
            SCOPED_TRACE(std::to_string(c.srcWidth) + "->" + std::to_string(c.dstWidth) + " mode " +
                         std::to_string(c.mode) + (mirror ? " mirrored" : ""));
            auto rng = Rng(9);
            Dib src(k32, c.srcWidth, 2), dst(k32, c.dstWidth, 2);
            Fill(src, rng);
            EXPECT_EQ(GetStretchBltMode(dst.dc), BLACKONWHITE);  // the default
            SetStretchBltMode(dst.dc, c.mode);
            // A negative width draws leftwards from x = dstWidth, so the columns touched are
            // dstWidth - 1 down to 0, the same ones as in the plain case but in reverse order.
            if (mirror)
                ASSERT_TRUE(StretchBlt(dst.dc, c.dstWidth, 0, -c.dstWidth, 1, src.dc, 0, 0, c.srcWidth, 1, SRCCOPY));
            else
                ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, c.dstWidth, 1, src.dc, 0, 0, c.srcWidth, 1, SRCCOPY));
            for (int i = 0; i < c.dstWidth; ++i) {
                int k = mirror ? c.dstWidth - 1 - i : i;  // destination offset in drawing order
                DWORD want;
                // Folding needs both a shrink and one of the two combining modes; in the other
                // cases one source pixel decides the result.
                bool fold = c.srcWidth > c.dstWidth && (c.mode == BLACKONWHITE || c.mode == WHITEONBLACK);
                if (fold) {
                    // The source columns are split into half-open ranges [a, b) without gaps or
                    // overlap. For 7 to 3 they are [0, 2), [2, 4) and [4, 7). As the source is
                    // wider here, a range has at least one column, so reading column a first is
                    // valid.
                    int a = k * c.srcWidth / c.dstWidth, b = (k + 1) * c.srcWidth / c.dstWidth;
                    want = src.Get(a, 0);
                    for (int s = a + 1; s < b; ++s)
                        want = c.mode == BLACKONWHITE ? want & src.Get(s, 0) : want | src.Get(s, 0);
                } else {
                    // This is the source column under the centre of destination column k, (k +
                    // 0.5) * srcWidth / dstWidth, doubled to stay in integers. For 3 to 7 it gives
                    // 0, 0, 1, 1, 1, 2, 2; for 9 to 2 it gives 2 and 6.
                    want = src.Get((2 * k + 1) * c.srcWidth / (2 * c.dstWidth), 0);
                }
                ASSERT_EQ(dst.Get(i, 0), want) << "column " << i;
            }
        }
}

TEST(Blit, StretchDIBitsCountsSourceRowsFromTheBottomOfBottomUpDibs)
{
    // Rows of the 3 x 6 source hold their own image row number; ySrc for the source rectangle
    // with top 1 and bottom 3 is 1 for a top-down DIB and 6 - 3 for a bottom-up one.
    for (bool topDown : {true, false}) {
        SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
        Layout l{32, topDown, {0, 0, 0}, "32"};
        Dib src(l, 3, 6);
        // Set takes image coordinates, so both row orders hold the same picture and differ only in
        // memory. The value y * 16 + x tells row and column apart: image row 1 holds 16, 17, 18.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 3; ++x)
                src.Set(x, y, DWORD(y * 16 + x));
        Dib dst(k32, 3, 2);
        int ySrc = topDown ? 1 : 6 - 3;
        EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 3, 2, 0, ySrc, 3, 2, src.bits, src.info.get(), DIB_RGB_COLORS, SRCCOPY), 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(dst.Get(x, y), DWORD((y + 1) * 16 + x)) << x << "," << y;
        // Scaled twice as high: every source row twice.
        Dib tall(k32, 3, 4);
        SetStretchBltMode(tall.dc, COLORONCOLOR);
        // The result counts source rows, not destination rows, so it stays 2 although four rows
        // are drawn.
        EXPECT_EQ(StretchDIBits(tall.dc, 0, 0, 3, 4, 0, ySrc, 3, 2, src.bits, src.info.get(), DIB_RGB_COLORS, SRCCOPY), 2);
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(tall.Get(0, y), DWORD((y / 2 + 1) * 16));
    }
}

TEST(Blit, OverlappingCopiesInOneBitmapBehaveLikeMemmove)
{
    // The shifts go both ways on each axis and diagonally. A copy that ran in one fixed direction
    // would, for some of them, read pixels it had already overwritten. Even (2, 3) and (-3, -2)
    // leave the 4 x 4 rectangles partly overlapping.
    struct Case {
        int dx, dy;
    } cases[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 3}, {-3, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        auto rng = Rng(2);
        Dib d(k32, 10, 8);
        Fill(d, rng);
        std::vector<DWORD> before;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x)
                before.push_back(d.Get(x, y));
        // For (2, 3) the target rows are 5 to 8, so its last row falls below the 8-row bitmap and
        // must simply be cut off.
        ASSERT_TRUE(BitBlt(d.dc, 3 + c.dx, 2 + c.dy, 4, 4, d.dc, 3, 2, SRCCOPY));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                int sx = x - c.dx, sy = y - c.dy;
                bool inside = x >= 3 + c.dx && x < 7 + c.dx && y >= 2 + c.dy && y < 6 + c.dy;
                // The expected value comes from the snapshot taken before the copy, which is what
                // memmove semantics mean: the result is as if the source had been read completely
                // first.
                DWORD want = inside ? before[size_t(sy * 10 + sx)] : before[size_t(y * 10 + x)];
                ASSERT_EQ(d.Get(x, y), want) << x << "," << y;
            }
    }
}

TEST(Blit, DrawingHonoursClipRegionsOriginsAndSavedStates)
{
    Dib d(k32, 12, 10);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Saved before the origin and the clip region are set, so that one RestoreDC undoes both.
    int saved = SaveDC(d.dc);
    SetViewportOrgEx(d.dc, 5, 3, nullptr);
    // A clip region of two rectangles, given in device coordinates.
    HRGN a = CreateRectRgn(0, 0, 8, 5), b = CreateRectRgn(6, 4, 12, 10), both = CreateRectRgn(0, 0, 0, 0);
    // The rectangles share only columns 6 and 7 of row 4, so their union is no rectangle and has
    // to be reported as complex.
    EXPECT_EQ(CombineRgn(both, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(SelectClipRgn(d.dc, both), COMPLEXREGION);
    // With the origin at (5, 3) this is device (0, 0) to (12, 10), so only the clip region limits
    // the fill, not the rectangle.
    RECT all{-5, -3, 7, 7};  // logical: the whole bitmap
    FillRect(d.dc, &all, red);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(d.Get(x, y) == 0xFF0000, PtInRegion(both, x, y) != 0) << x << "," << y;
    // Logical (0, 0) is device (5, 3); the clip box is reported in logical coordinates.
    RECT box;
    // The region's bounding box is device (0, 0) to (12, 10); subtracting the origin gives (-5,
    // -3) to (7, 7).
    EXPECT_EQ(GetClipBox(d.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, -5);
    EXPECT_EQ(box.top, -3);
    EXPECT_EQ(box.right, 7);
    EXPECT_EQ(box.bottom, 7);
    ASSERT_TRUE(RestoreDC(d.dc, saved));
    POINT origin;
    GetViewportOrgEx(d.dc, &origin);
    EXPECT_EQ(origin.x, 0);
    // With the saved state back, the clip is the plain bitmap rectangle again and logical
    // coordinates equal device coordinates.
    EXPECT_EQ(GetClipBox(d.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 12);
    PatBlt(d.dc, 0, 0, 12, 10, BLACKNESS);
    EXPECT_EQ(d.Get(0, 9), 0u);  // no clip after the restore
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(both);
    DeleteObject(red);
}

TEST(Blit, SourcePixelsOutsideTheSourceLeaveTheDestinationAndHollowBrushesPaintNothing)
{
    auto rng = Rng(4);
    Dib src(k32, 4, 4), dst(k32, 8, 8);
    Fill(src, rng);
    // A known white ground makes it visible which destination pixels the blit left alone.
    PatBlt(dst.dc, 0, 0, 8, 8, WHITENESS);
    // Destination (2, 2) maps to source (0, 0) and (5, 5) to (3, 3). The border two pixels wide
    // maps outside the source and must keep its white.
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 8, 8, src.dc, -2, -2, SRCCOPY));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            ASSERT_EQ(dst.Get(x, y), inside ? src.Get(x - 2, y - 2) : 0xFFFFFFu) << x << "," << y;
        }
    // PATCOPY would replace the pixels with the brush, so a pixel that is still white shows that
    // the hollow brush drew nothing. A stock object needs no deletion afterwards.
    SelectObject(dst.dc, GetStockObject(NULL_BRUSH));
    PatBlt(dst.dc, 0, 0, 8, 8, PATCOPY);
    EXPECT_EQ(dst.Get(0, 0), 0xFFFFFFu);
}

TEST(Blit, HugeRectanglesCostOnlyThePixelsTheyReach)
{
    // Extents near the 32-bit limits: only what lies inside both bitmaps is sampled, at once.
    auto rng = Rng(6);
    Dib src(k32, 4, 4), dst(k32, 10, 4);
    Fill(src, rng);
    struct Case {
        const char* name;
        int x, w, h, wSrc, hSrc;
        // Receives the destination's value before the blit, for pixels the blit must not change.
        DWORD (*want)(const Dib& src, int x, int y, DWORD before);
    } cases[] = {
        {"a billion columns wide", 0, 1 << 30, 4, 4, 4, [](const Dib& s, int, int y, DWORD) { return s.Get(0, y); }},
        {"starting a billion columns to the left", -(1 << 30), (1 << 30) + 5, 4, 4, 4,
         [](const Dib& s, int x, int y, DWORD b) { return x < 5 ? s.Get(3, y) : b; }},
        {"shrunk from the largest source", 0, 10, 4, 0x7FFFFFFF, 0x7FFFFFFF,
         [](const Dib& s, int x, int y, DWORD b) {
             // One destination column stands for about 214 million source columns and one row for
             // about 536 million source rows, so the whole 4 x 4 source falls into pixel (0, 0).
             if (x != 0 || y != 0)
                 return b;  // folds only source pixels beyond the source
             // All ones is the neutral start for AND, the fold of the default mode BLACKONWHITE,
             // which this test leaves in place.
             DWORD all = 0xFFFFFFFF;
             for (int sy = 0; sy < 4; ++sy)
                 for (int sx = 0; sx < 4; ++sx)
                     all &= s.Get(sx, sy);
             return all;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatBlt(dst.dc, 0, 0, 10, 4, WHITENESS);
        // In the first case a source column is 1 << 28 columns wide, so the ten visible ones all
        // show column 0. In the second the stretched image ends at column 5, so columns 0 to 4
        // show the last source column, 3. No time is measured; a loop over the full extent would
        // show as a very slow test.
        ASSERT_TRUE(StretchBlt(dst.dc, c.x, 0, c.w, c.h, src.dc, 0, 0, c.wSrc, c.hSrc, SRCCOPY));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(dst.Get(x, y), c.want(src, x, y, 0xFFFFFF)) << x << "," << y;
    }
}
