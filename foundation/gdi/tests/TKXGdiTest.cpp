// GDI utilities: mask and header arithmetic, palette copies and colour tables with their log
// lines, static colours in their order, centring, the wrap-safe delay, rectangle mapping.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/gdi/TKXGdi.h"
#include "foundation/gdi/ZRectMapper.h"
#include "foundation/log/TKXLog.h"
#include "foundation/log/tests/support/TKXLogCapture.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/Rect.h"
#include "platform/base/Hooks.h"
#include "platform/base/WinBase.h"
#include "platform/gdi/GdiSettings.h"

namespace {

// Runs the TKX GDI functions and ZRectMapper over tables of inputs with hand-worked results, each
// row chosen for a boundary such as padding, a zero mask or a clipped edge. Palette and Header
// build the inputs, and the fixture captures the log so that tests can compare whole lines as well
// as return values. Captured text accumulates within a test, so a check on one call has to cut off
// what came before. TearDown resets the clock that the delay test replaces; the static colour test
// puts its listener and screen back itself.
class GdiUtilities : public ::testing::Test, protected tkx::test::LogCapture {
protected:
    GdiUtilities() : LogCapture({.file = "gdi.log", .program = "converter", .categories = {{&TKX_LOG_TKX, "TKX"}}}) {}
    void TearDown() override { tkx::hooks::ResetClock(); }
};

// Entry i gets red i, green i / 2 and blue 255 - i, so a swapped channel or a shifted index shows
// up in the comparisons: entry 9 is 9, 4, 246. The caller deletes the handle.
HPALETTE Palette(int n, BYTE flags = 0)
{
    // LOGPALETTE already contains one entry, so the block has room for one more than n.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + size_t(n) * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(n);
    for (int i = 0; i < n; ++i)
        lp->palPalEntry[i] = PALETTEENTRY{BYTE(i), BYTE(i / 2), BYTE(255 - i), flags};
    return CreatePalette(lp);
}

// A one-row uncompressed header; the width, the depth and the used-colour count are what the tests
// vary.
BITMAPINFOHEADER Header(LONG width, WORD bits, DWORD clrUsed = 0)
{
    return BITMAPINFOHEADER{40, width, 1, 1, bits, BI_RGB, 0, 0, 0, clrUsed, 0};
}

}  // namespace

TEST_F(GdiUtilities, MaskAndHeaderArithmetic)
{
    // The green mask 0x07E0 covers bits 5 to 10: shift 5, count 6. Zero has no lowest bit and
    // gives -1, and 0x80000000 checks that the top bit is not taken for a sign.
    struct Mask {
        DWORD mask;
        int shift;
        DWORD bits;
    } masks[] = {{0x7C00, 10, 5}, {0x07E0, 5, 6}, {0x001F, 0, 5}, {0xF800, 11, 5}, {0, -1, 0}, {0x80000000, 31, 1},
                 {0xFF000000, 24, 8}, {0xFFFFFFFF, 0, 32}};
    for (const Mask& m : masks) {
        EXPECT_EQ(TKX_MaskShift(m.mask), m.shift) << std::hex << m.mask;
        EXPECT_EQ(TKX_MaskBitCount(m.mask), m.bits) << std::hex << m.mask;
    }
    // Rows round up to whole 32-bit units: 33 pixels of 1 bit need 33 bits, padded to 64, so 8
    // bytes. At 32 bits a width of 0x20000000 would need 2^31 bytes, one more than a positive int
    // holds, and gives 0.
    struct Row {
        LONG width;
        WORD bits;
        int bytes;
    } rows[] = {{3, 24, 12}, {33, 1, 8}, {1, 1, 4}, {5, 4, 4}, {9, 4, 8}, {640, 16, 1280}, {3, 32, 12},
                {-4, 8, 0}, {0x7FFFFFFF, 32, 0}, {0x20000000, 32, 0}};
    for (const Row& r : rows) {
        BITMAPINFOHEADER h = Header(r.width, r.bits);
        EXPECT_EQ(TKX_DIBRowBytes(&h), r.bytes) << r.width << "x" << r.bits;
    }
    // Both header kinds begin with their own size, so the cast is enough to tell 12 from 40; only
    // the first 12 bytes exist here.
    BITMAPCOREHEADER core{12, 4, 4, 1, 4};
    EXPECT_FALSE(TKX_DIBIsInfoHeader(reinterpret_cast<BITMAPINFOHEADER*>(&core)));
    BITMAPINFOHEADER info = Header(4, 8);
    EXPECT_TRUE(TKX_DIBIsInfoHeader(&info));
}

TEST_F(GdiUtilities, ColourTableCountsAreBoundedAndLogged)
{
    // Up to 8 bits the limit is 2 to the power of the depth: 17 colours are kept at 8 bits but cut
    // to 16 at 4 bits. Deeper DIBs are cut at 256, and 0x80000000 must be treated as a huge count,
    // not a negative one. The log line is expected only where a count was cut.
    struct Case {
        WORD bits;
        DWORD clrUsed;
        int count;
        bool logged;
    } cases[] = {{8, 300, 256, true}, {24, 16, 16, false}, {8, 0, 256, false}, {8, 17, 17, false},
                 {4, 0, 16, false},   {4, 17, 16, true},   {1, 0, 2, false},    {16, 0, 0, false},
                 {32, 0, 0, false},   {24, 0x80000000, 256, true}};
    for (const Case& c : cases) {
        BITMAPINFOHEADER h = Header(4, c.bits, c.clrUsed);
        // The length before the call marks where this case's own output starts.
        std::string before = Logged();
        EXPECT_EQ(TKX_DIBGetNumColorsInTable(&h), c.count) << c.bits << "/" << c.clrUsed;
        std::string line = Logged().substr(before.size());
        EXPECT_EQ(line, c.logged ? "[TKX|E1]: TKX_DIBGetNumColorsInTable: Invalid color count. Bounding...\n" : "");
    }
    // A core header keeps its bit count at offset 10 instead of 14 and has no biClrUsed, so the 16
    // can only come from reading it by its own layout.
    BITMAPCOREHEADER core{12, 4, 4, 1, 4};
    EXPECT_EQ(TKX_DIBGetNumColorsInTable(reinterpret_cast<BITMAPINFOHEADER*>(&core)), 16);
}

TEST_F(GdiUtilities, PaletteCopiesAndColourTables)
{
    HPALETTE p = Palette(256);
    // The source entries have flags 0, so PC_RESERVED in the copy proves the replacement; the
    // colours must come through unchanged.
    HPALETTE reserved = TKX_CopyPalette(p, PC_RESERVED);
    ASSERT_NE(reserved, nullptr);
    std::vector<PALETTEENTRY> e(256);
    ASSERT_EQ(GetPaletteEntries(reserved, 0, 256, e.data()), 256u);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(e[size_t(i)].peFlags, PC_RESERVED);
        ASSERT_EQ(e[size_t(i)].peBlue, 255 - i);
    }
    HPALETTE same = TKX_CopyPalette(reserved, 0);
    GetPaletteEntries(same, 0, 256, e.data());
    EXPECT_EQ(e[9].peFlags, PC_RESERVED);  // flags 0 keeps each entry's own
    EXPECT_EQ(TKX_CopyPalette(nullptr, 0), nullptr);
    // A null palette is refused without a log line, unlike the two bad handles below.
    EXPECT_EQ(Logged(), "");
    // One entry past the limit of 256. It fails on the count, while the handle after it fails
    // earlier, when the count is asked for, hence the two different messages.
    HPALETTE big = Palette(257);
    EXPECT_EQ(TKX_CopyPalette(big, 0), nullptr);
    EXPECT_EQ(TKX_CopyPalette(reinterpret_cast<HPALETTE>(&e), 0), nullptr);  // not a palette
    EXPECT_EQ(Logged(), "[TKX|E0]: TKX_CopyPalette: Palette has an invalid number of entries\n"
                        "[TKX|E0]: TKX_CopyPalette: Failed to get number of palette entries\n");

    // Colour tables take as many entries as the header's table has.
    struct Case {
        WORD bits;
        DWORD clrUsed;
        int paletteSize, copied;
    } cases[] = {{8, 0, 256, 256}, {8, 0, 20, 20}, {4, 0, 256, 16}, {8, 10, 256, 10}, {24, 0, 256, 0}, {1, 0, 256, 2}};
    // The number copied is the smaller of the palette's size and the header's table: 20 entries
    // into an 8-bit table give 20, 256 into a 4-bit table give 16, and a 24-bit header without
    // used colours gives 0.
    for (const Case& c : cases) {
        // The block holds 257 entries, so the byte after a full table of 256 still exists and can
        // be checked for the 0xEE filling.
        std::vector<BYTE> block(40 + 4 * 257, 0xEE);
        auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
        info->bmiHeader = Header(4, c.bits, c.clrUsed);
        HPALETTE pal = Palette(c.paletteSize);
        EXPECT_EQ(TKX_DIBSetColorTable(info, pal), c.copied);
        for (int i = 0; i < c.copied; ++i) {
            ASSERT_EQ(block[size_t(40 + 4 * i)], 255 - i);  // blue, green, red, 0
            ASSERT_EQ(block[size_t(41 + 4 * i)], i / 2);
            ASSERT_EQ(block[size_t(42 + 4 * i)], i);
            ASSERT_EQ(block[size_t(43 + 4 * i)], 0);
        }
        // The first byte past the copied entries must be untouched; with nothing copied, that is
        // the byte right after the header.
        EXPECT_EQ(block[size_t(40 + 4 * c.copied)], 0xEE);
        DeleteObject(pal);
    }
    for (HPALETTE h : {p, reserved, same, big})
        DeleteObject(h);
}

TEST_F(GdiUtilities, StaticColoursChangeBeforeThePaletteUseWhenLeavingAndAfterWhenReturning)
{
    // System palette use belongs to palette displays, so the test needs an 8-bit screen.
    tkx::gdi::SetScreen(64, 48, 8);
    HDC screen = GetDC(nullptr);
    std::vector<std::pair<COLORREF, UINT>> seen;  // window colour and palette use at each notice
    // Each notice records both values at that moment, which turns the order of the steps inside
    // TKX_SetStaticColors into something the test can compare.
    tkx::gdi::SetSysColorChangeListener([&] { seen.emplace_back(GetSysColor(COLOR_WINDOW), GetSystemPaletteUse(screen)); });
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    unsigned broadcasts = tkx::gdi::SysColorChangeBroadcasts();
    TKX_SetStaticColors(screen, TRUE, TRUE, TRUE);
    EXPECT_EQ(GetSystemPaletteUse(screen), SYSPAL_NOSTATIC);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xFFFFFFu);
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), 0u);
    EXPECT_EQ(GetSysColor(COLOR_WINDOWFRAME), 0u);
    TKX_SetStaticColors(screen, FALSE, TRUE, TRUE);
    EXPECT_EQ(GetSystemPaletteUse(screen), SYSPAL_STATIC);
    // The colour from before the first switch must return, so the function has to keep the old
    // colours between the two calls.
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), face);
    EXPECT_EQ(tkx::gdi::SysColorChangeBroadcasts(), broadcasts + 2);
    // Each switch: the colour change, then the broadcast; all palette-use changes sit between.
    ASSERT_EQ(seen.size(), 4u);
    // Entries 0 and 1 come from leaving the static colours, 2 and 3 from returning. Leaving
    // changes the colours while the palette is still static; returning makes it static first. All
    // four notices therefore see SYSPAL_STATIC, and a reversed order in either direction would
    // record SYSPAL_NOSTATIC.
    EXPECT_EQ(seen[0].second, SYSPAL_STATIC);
    EXPECT_EQ(seen[1].second, SYSPAL_STATIC);
    EXPECT_EQ(seen[2].second, SYSPAL_STATIC);
    EXPECT_EQ(seen[3].second, SYSPAL_STATIC);
    EXPECT_EQ(seen[0].first, 0xFFFFFFu);
    EXPECT_EQ(seen[2].first, GetSysColor(COLOR_WINDOW));
    // Without the two options only the palette use changes.
    seen.clear();
    TKX_SetStaticColors(screen, TRUE, FALSE, FALSE);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(GetSystemPaletteUse(screen), SYSPAL_NOSTATIC);
    // The listener refers to the local list and DC, so it must go before they do.
    tkx::gdi::SetSysColorChangeListener(nullptr);
    ReleaseDC(nullptr, screen);
    // The fixture does not restore the screen, so the test leaves a 32-bit one for those that
    // follow.
    tkx::gdi::SetScreen(1024, 768, 32);
}

TEST_F(GdiUtilities, CentringAllocationChecksAndTheDelay)
{
    // The offset is half the difference in size, truncated towards zero: 25 - 10 = 15 gives 7. Of
    // the inner rectangle only the size counts, so {5, 5, 9, 7} is placed as 4 by 2. An inner
    // rectangle larger than the outer one sticks out with negative offsets.
    struct Case {
        RECT inner, outer, out;
    } cases[] = {{{0, 0, 10, 10}, {0, 0, 25, 25}, {7, 7, 17, 17}},
                 {{5, 5, 9, 7}, {10, 20, 30, 30}, {18, 24, 22, 26}},
                 {{0, 0, 30, 30}, {0, 0, 10, 10}, {-10, -10, 20, 20}},
                 {{0, 0, 11, 11}, {-20, -20, 0, 0}, {-16, -16, -5, -5}},
                 {{0, 0, 31, 31}, {0, 0, 10, 10}, {-10, -10, 21, 21}}};  // -21 / 2 is -10
    for (const Case& c : cases) {
        RECT out;
        TKX_CenterRect(&out, &c.inner, &c.outer);
        EXPECT_EQ(out.left, c.out.left);
        EXPECT_EQ(out.top, c.out.top);
        EXPECT_EQ(out.right, c.out.right);
        EXPECT_EQ(out.bottom, c.out.bottom);
    }
    int x = 0;
    TKX_CheckAlloc(&x);
    try {
        TKX_CheckAlloc(nullptr);
        FAIL() << "no exception";
    } catch (CException* e) {
        // MFC exceptions are thrown by pointer, so the handler that ends one must also delete it.
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CMemoryException)));
        e->Delete();
    }
    // The wait ends at the first reading at or past the end, across the clock's wrap.
    for (DWORD start : {1000u, 0xFFFFFFF0u}) {
        // The clock moves 3 ms per reading: 39 ms is still short of 40, so the wait ends at 42.
        // From 0xFFFFFFF0 the end wraps to 0x18, and comparing readings directly with it would
        // stop at once; start + 42 wraps in the same way.
        tkx::hooks::SetManualClock(start, 3);
        DWORD last = TKX_Delay(40);
        EXPECT_EQ(last, start + 42) << start;  // readings start, start + 3, ... start + 42
    }
}

TEST_F(GdiUtilities, RectMapperClipsAndMapsBack)
{
    // Scaled rows work on offsets from the destination's left edge. {-20 to 20} onto 20 source
    // pixels has factor 0.5, and the visible offsets 20 to 40 become 10 to 20. In the row wider
    // than 32 bits both edges scale to 25, so no width is left and the mapping fails.
    RECT dstBounds{0, 0, 100, 100}, srcBounds{0, 0, 50, 50};
    struct Case {
        const char* name;
        RECT dst, src;
        BOOL ok;
        RECT outDst, outSrc;
        BYTE same;
    } cases[] = {
        {"clipped on the right", {90, 10, 110, 30}, {0, 0, 20, 20}, TRUE, {90, 10, 100, 30}, {0, 0, 10, 20}, 1},
        {"stretched twice", {80, 0, 120, 40}, {0, 0, 20, 20}, TRUE, {80, 0, 100, 40}, {0, 0, 10, 20}, 0},
        {"source beyond its bounds", {0, 0, 20, 20}, {40, 40, 60, 60}, FALSE, {}, {}, 1},
        {"destination outside", {100, 0, 120, 20}, {0, 0, 20, 20}, FALSE, {}, {}, 1},
        {"inside, same size", {10, 10, 30, 40}, {5, 5, 25, 35}, TRUE, {10, 10, 30, 40}, {5, 5, 25, 35}, 1},
        {"clipped on the left, shrunk", {-20, 0, 20, 10}, {0, 0, 20, 5}, TRUE, {0, 0, 20, 10}, {10, 0, 20, 5}, 0},
        {"maps to nothing", {0, 0, 100, 100}, {0, 0, 0, 1}, FALSE, {0, 0, 100, 100}, {}, 0},
        {"wider than 32 bits", {INT32_MIN, 0, INT32_MAX, 100}, {0, 0, 50, 50}, FALSE, {}, {}, 0},
        {"far to the left, shrunk", {-2000000000, 0, 100, 50}, {0, 0, 50, 50}, TRUE, {0, 0, 100, 50}, {49, 0, 50, 50}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new mapper for each row, because a call refused before the sizes are compared keeps
        // the previous flag; that is why those two rows expect 1.
        ZRectMapper mapper(&dstBounds, &srcBounds);
        EXPECT_EQ(mapper.IsSameSize(), 1);
        RECT od{}, os{};
        ASSERT_EQ(mapper.Map(&c.dst, &c.src, &od, &os), c.ok);
        // A failed call may already have written the clipped destination, as in "maps to nothing",
        // so the outputs count only on success.
        if (c.ok) {
            EXPECT_TRUE(EqualRect(&od, &c.outDst)) << od.left << "," << od.top << "," << od.right << "," << od.bottom;
            EXPECT_TRUE(EqualRect(&os, &c.outSrc)) << os.left << "," << os.top << "," << os.right << "," << os.bottom;
        }
        EXPECT_EQ(mapper.IsSameSize(), c.same);
    }
}
