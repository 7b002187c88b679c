// Palettes: entries, animation of reserved entries, nearest-index rule, and the system palette
// of an 8-bit palette screen (static colours, realization, static colour use).
#include <cstdlib>
#include <memory>

#include "GdiTestSupport.h"

using namespace gditest;

namespace {

// Deletes its palette at scope end. A copy would delete the same handle twice, so MakePalette
// hands it out through a unique_ptr. Tests select the default palette back into a DC before this
// runs.
struct PaletteHandle {
    HPALETTE h = nullptr;
    ~PaletteHandle() { DeleteObject(h); }
};

std::unique_ptr<PaletteHandle> MakePalette(const std::vector<PALETTEENTRY>& entries)
{
    // LOGPALETTE already contains one entry, so the block has room for one more than needed and
    // stays valid for an empty list.
    size_t bytes = sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY);
    auto* lp = static_cast<LOGPALETTE*>(std::calloc(1, bytes));
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        lp->palPalEntry[i] = entries[i];
    auto p = std::make_unique<PaletteHandle>();
    p->h = CreatePalette(lp);
    // Freed right after creation, so the palette has to work from its own copy of the entries.
    std::free(lp);
    return p;
}

COLORREF Colour(const PALETTEENTRY& e) { return RGB(e.peRed, e.peGreen, e.peBlue); }

// 256 entries: the static colours at both ends, 236 distinct colours between.
std::vector<PALETTEENTRY> FramedEntries(HDC screen, BYTE middleFlags)
{
    // Must be called with a palette screen's DC: otherwise the system palette returns no entries
    // and both ends stay zero.
    std::vector<PALETTEENTRY> e(256);
    GetSystemPaletteEntries(screen, 0, 256, e.data());
    // Red is the index itself, so no two of the 236 colours are equal. Blue wraps around: for i =
    // 40, 280 becomes 24. The flags go to these entries only; the ends keep what the system
    // palette gave them.
    for (int i = 10; i < 246; ++i)
        e[size_t(i)] = PALETTEENTRY{BYTE(i), BYTE(255 - i), BYTE(i * 7), middleFlags};
    return e;
}

}  // namespace

TEST(Palette, NearestIndexTakesTheFirstLeastSquaredDistance)
{
    // Entries 1 and 2 are equal and several cases below lie equally far from two entries, so a
    // rule that preferred the last match would fail.
    auto p = MakePalette({{0, 0, 0, 0}, {10, 10, 10, 0}, {10, 10, 10, 0}, {20, 0, 0, 0}, {0, 0, 40, 0}});
    struct Case {
        COLORREF colour;
        UINT index;
    } cases[] = {
        {RGB(10, 10, 10), 1},             // exact, the first of two equal entries
        {RGB(5, 5, 5), 0},                // 75 to both 0 and 1: the first
        {RGB(16, 0, 0), 3},               // 16 against 236 and 256
        {RGB(0, 0, 25), 4},               // 225 against 625
        {RGB(10, 0, 0), 0},               // 100 to both 0 and 3: the first
        {PALETTEINDEX(3), 0},             // the reference kind is ignored: (3, 0, 0)
        {RGB(255, 255, 255), 4},          // 176,275 against 180,075
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetNearestPaletteIndex(p->h, c.colour), c.index) << std::hex << c.colour;
    // Without a palette there is no index, not even 0.
    EXPECT_EQ(GetNearestPaletteIndex(nullptr, 0), CLR_INVALID);
}

TEST(Palette, EntriesAndAnimationOfReservedEntriesOnly)
{
    // Only entries 1 and 3 carry PC_RESERVED, so only they may be animated; the PC_NOCOLLAPSE
    // entry shows that another flag doesn't count.
    auto p = MakePalette({{1, 2, 3, 0}, {4, 5, 6, PC_RESERVED}, {7, 8, 9, PC_NOCOLLAPSE}, {10, 11, 12, PC_RESERVED}});
    WORD count = 0;
    // For a palette, GetObject delivers just the number of entries as a WORD, hence 2 bytes.
    EXPECT_EQ(GetObject(p->h, sizeof count, &count), 2);
    EXPECT_EQ(count, 4);
    // A count of zero with no buffer asks for the palette's size.
    EXPECT_EQ(GetPaletteEntries(p->h, 0, 0, nullptr), 4u);
    PALETTEENTRY all[4] = {}, fresh[4] = {{100, 100, 100, 0}, {101, 101, 101, 0}, {102, 102, 102, 0}, {103, 103, 103, 0}};
    // Succeeds although two of the four entries are skipped. Each replacement is taken from the
    // same position: entry 3 gets fresh[3], not the second free one.
    EXPECT_TRUE(AnimatePalette(p->h, 0, 4, fresh));
    EXPECT_EQ(GetPaletteEntries(p->h, 0, 9, all), 4u);  // clamped to the palette
    EXPECT_EQ(Colour(all[0]), RGB(1, 2, 3));
    EXPECT_EQ(Colour(all[1]), RGB(101, 101, 101));
    // The flag stays although the replacement had none, so the entry can be animated again.
    EXPECT_EQ(all[1].peFlags, PC_RESERVED);
    EXPECT_EQ(Colour(all[2]), RGB(7, 8, 9));
    EXPECT_EQ(Colour(all[3]), RGB(103, 103, 103));
    // Index 4 is just past the end, so nothing is copied.
    EXPECT_EQ(GetPaletteEntries(p->h, 4, 1, all), 0u);
    // Five entries are offered from index 3 on, but only one place is left, and the result counts
    // what was stored.
    EXPECT_EQ(SetPaletteEntries(p->h, 3, 5, fresh), 1u);
    EXPECT_TRUE(ResizePalette(p->h, 6));
    EXPECT_EQ(GetPaletteEntries(p->h, 0, 0, nullptr), 6u);
    // Palettes need version 0x300 and at least one entry.
    LOGPALETTE bad{0x200, 1, {{0, 0, 0, 0}}};
    EXPECT_EQ(CreatePalette(&bad), nullptr);
    LOGPALETTE empty{0x300, 0, {{0, 0, 0, 0}}};
    EXPECT_EQ(CreatePalette(&empty), nullptr);
}

TEST(Palette, ScreenCapabilitiesFollowTheScreenDepth)
{
    // Only the 8-bit screen has a palette, of which 20 entries are reserved. With more bits the
    // number of colours is given as -1.
    struct Case {
        int bpp;
        int rasterPalette, sizePalette, reserved, colours;
    } cases[] = {{8, RC_PALETTE, 256, 20, 20}, {16, 0, 0, 0, -1}, {24, 0, 0, 0, -1}, {32, 0, 0, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        // Constructed before the DCs are fetched, so the screen changes back only after they have
        // been released at the end of the round.
        ScreenGuard screen(c.bpp, 320, 200);
        HDC dc = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(dc);
        // A memory DC must report the capabilities of the screen it is compatible with, not those
        // of its 1 x 1 bitmap.
        for (HDC d : {dc, mem}) {
            EXPECT_EQ(GetDeviceCaps(d, BITSPIXEL), c.bpp);
            // The other raster capability bits are masked out, so the case fixes only the palette
            // bit.
            EXPECT_EQ(GetDeviceCaps(d, RASTERCAPS) & RC_PALETTE, c.rasterPalette);
            EXPECT_EQ(GetDeviceCaps(d, SIZEPALETTE), c.sizePalette);
            EXPECT_EQ(GetDeviceCaps(d, NUMRESERVED), c.reserved);
            EXPECT_EQ(GetDeviceCaps(d, NUMCOLORS), c.colours);
            EXPECT_EQ(GetDeviceCaps(d, HORZRES), 320);
            EXPECT_EQ(GetDeviceCaps(d, VERTRES), 200);
        }
        PALETTEENTRY e[256];
        EXPECT_EQ(GetSystemPaletteEntries(dc, 0, 256, e), c.bpp == 8 ? 256u : 0u);
        // Returns the use that applied before, so success shows as SYSPAL_STATIC; without a
        // palette the call is an error.
        EXPECT_EQ(SetSystemPaletteUse(dc, SYSPAL_NOSTATIC), c.bpp == 8 ? SYSPAL_STATIC : SYSPAL_ERROR);
        DeleteDC(mem);
        ReleaseDC(nullptr, dc);
    }
}

TEST(Palette, PaletteScreenHasTwentyStaticColoursAndMapsPlainColoursToThem)
{
    ScreenGuard guard(8);
    HDC dc = GetDC(nullptr);
    PALETTEENTRY e[256];
    ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 256, e), 256u);
    // A sample from both ends: the static colours occupy slots 0 to 9 and 246 to 255.
    struct Case {
        int index;
        COLORREF colour;
    } statics[] = {{0, RGB(0, 0, 0)},       {1, RGB(128, 0, 0)},     {7, RGB(192, 192, 192)}, {8, RGB(192, 220, 192)},
                   {9, RGB(166, 202, 240)}, {246, RGB(255, 251, 240)}, {248, RGB(128, 128, 128)}, {249, RGB(255, 0, 0)},
                   {252, RGB(0, 0, 255)},   {255, RGB(255, 255, 255)}};
    for (const Case& c : statics)
        EXPECT_EQ(Colour(e[c.index]), c.colour) << c.index;
    // Without a palette of its own a DC draws with the nearest static colour.
    EXPECT_EQ(SetPixel(dc, 3, 3, RGB(250, 10, 5)), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 0, 0));
    // The distance to this grey is 64 + 64 + 4 = 132.
    EXPECT_EQ(GetNearestColor(dc, RGB(120, 120, 130)), RGB(128, 128, 128));
    ReleaseDC(nullptr, dc);
}

TEST(Palette, ForegroundRealizationTakesTheFreeSlotsAndAnimationReachesTheScreen)
{
    ScreenGuard guard(8);
    HDC dc = GetDC(nullptr);
    // PC_NOCOLLAPSE asks for an own slot instead of a match with an existing colour; PC_RESERVED
    // is what allows the animation below.
    auto p = MakePalette(FramedEntries(dc, PC_NOCOLLAPSE | PC_RESERVED));
    SelectPalette(dc, p->h, FALSE);
    // 256 slots less 20 static ones. The framing entries equal the static colours and need no slot
    // of their own.
    EXPECT_EQ(RealizePalette(dc), 236u);  // every free slot took a new colour
    EXPECT_EQ(RealizePalette(dc), 0u);    // nothing changes the second time
    PALETTEENTRY sys[256];
    GetSystemPaletteEntries(dc, 0, 256, sys);
    // The middle is computed afresh from the formula, so those slots are compared with what was
    // asked for, in the same order.
    std::vector<PALETTEENTRY> want = FramedEntries(dc, 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(Colour(sys[i]), Colour(want[size_t(i)])) << i;
    // A palette index draws the entry's slot; animating the entry changes that slot.
    SetPixel(dc, 1, 1, PALETTEINDEX(100));
    EXPECT_EQ(GetPixel(dc, 1, 1), Colour(want[100]));
    PALETTEENTRY bright{250, 240, 230, PC_RESERVED};
    // The pixel isn't drawn again. It holds a slot number, so changing the slot's colour changes
    // what GetPixel reports.
    EXPECT_TRUE(AnimatePalette(p->h, 100, 1, &bright));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(250, 240, 230));
    // A second palette realized in the background only maps to what the screen has.
    auto q = MakePalette({{250, 240, 231, 0}, {0, 0, 1, 0}});
    HDC mem = CreateCompatibleDC(dc);
    // TRUE requests the background, where a palette may not claim slots.
    SelectPalette(mem, q->h, TRUE);
    EXPECT_EQ(RealizePalette(mem), 0u);
    // The new palette wants (250, 240, 231), only one step off slot 100, so an overwritten slot
    // would show up here.
    GetSystemPaletteEntries(dc, 100, 1, sys);
    EXPECT_EQ(Colour(sys[0]), RGB(250, 240, 230));
    // Takes p out of the DC before its owner deletes it.
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteDC(mem);
    ReleaseDC(nullptr, dc);
}

TEST(Palette, StaticColourUseDecidesHowManySlotsAPaletteGets)
{
    // The ranges leave 236, 254 and 256 slots to the palette.
    struct Case {
        UINT use;
        int firstFree, lastFree;
    } cases[] = {{SYSPAL_STATIC, 10, 245}, {SYSPAL_NOSTATIC, 1, 254}, {SYSPAL_NOSTATIC256, 0, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        ScreenGuard guard(8);
        HDC dc = GetDC(nullptr);
        // A new palette screen is expected to start with static colours, whatever the previous
        // round had set.
        EXPECT_EQ(SetSystemPaletteUse(dc, c.use), SYSPAL_STATIC);
        EXPECT_EQ(GetSystemPaletteUse(dc), c.use);
        std::vector<PALETTEENTRY> entries(256);
        // All 256 colours differ in red and refuse to be merged, so the entries fill the free
        // slots one by one until these run out.
        for (int i = 0; i < 256; ++i)
            entries[size_t(i)] = PALETTEENTRY{BYTE(i), 3, 200, PC_NOCOLLAPSE};
        auto p = MakePalette(entries);
        SelectPalette(dc, p->h, FALSE);
        RealizePalette(dc);
        PALETTEENTRY sys[256];
        GetSystemPaletteEntries(dc, 0, 256, sys);
        // k is the palette entry, slot its place on the screen. With static colours entry 0 lands
        // in slot 10 and entry 235 in slot 245; with SYSPAL_NOSTATIC entry 253 lands in slot 254.
        int k = 0;
        for (int slot = c.firstFree; slot <= c.lastFree; ++slot, ++k)
            ASSERT_EQ(Colour(sys[slot]), RGB(k, 3, 200)) << slot;
        // In this mode black and white keep the two outer slots.
        if (c.use == SYSPAL_NOSTATIC) {
            EXPECT_EQ(Colour(sys[0]), RGB(0, 0, 0));
            EXPECT_EQ(Colour(sys[255]), RGB(255, 255, 255));
        }
        // Back to static colours: the twenty return at once.
        EXPECT_EQ(SetSystemPaletteUse(dc, SYSPAL_STATIC), c.use);
        GetSystemPaletteEntries(dc, 0, 256, sys);
        // Slots 1 and 254 belonged to the palette in two of the three modes, so they show that
        // static colours are put back without another realization.
        EXPECT_EQ(Colour(sys[1]), RGB(128, 0, 0));
        EXPECT_EQ(Colour(sys[254]), RGB(0, 255, 255));
        SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        ReleaseDC(nullptr, dc);
    }
}

TEST(Palette, TrueColourScreensDrawPaletteEntriesWithTheirOwnColours)
{
    Dib d(Layout{24, true, {0, 0, 0}, "24"}, 4, 1);
    auto p = MakePalette({{10, 20, 30, 0}, {200, 100, 50, 0}});
    SelectPalette(d.dc, p->h, FALSE);
    // There are no slots to fill on a true colour screen, so realizing changes nothing.
    EXPECT_EQ(RealizePalette(d.dc), 0u);
    SetPixel(d.dc, 0, 0, PALETTEINDEX(1));
    // PALETTERGB picks the nearest palette entry: the distance to entry 0 is 4 + 4 + 1 = 9, so its
    // colour is drawn and not the one given.
    SetPixel(d.dc, 1, 0, PALETTERGB(12, 22, 29));
    SetPixel(d.dc, 2, 0, PALETTEINDEX(7));  // beyond the palette: entry 0
    EXPECT_EQ(GetPixel(d.dc, 0, 0), RGB(200, 100, 50));
    EXPECT_EQ(GetPixel(d.dc, 1, 0), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(d.dc, 2, 0), RGB(10, 20, 30));
    // p is declared after d and so destroyed first; the DC must have let go of the palette by
    // then.
    SelectPalette(d.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
}
