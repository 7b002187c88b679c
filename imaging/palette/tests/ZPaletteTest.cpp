// ZPalette: the framed palettes' formulas, animated ranges, brightness and fades on a palette
// screen, swatches, and the stored record with its checked palette block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "TempDir.h"
#include "imaging/palette/ZPalette.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/File.h"
#include "platform/base/Hooks.h"
#include "platform/base/WinBase.h"
#include "platform/gdi/GdiSettings.h"

using tkx::test::TempDir;

namespace {

// Checks ZPalette against fixed numbers: entry formulas, clamped ranges, fade levels, swatch
// pixels and record bytes. Screen sets the display depth for a test and afterwards restores the
// 32-bit screen and the clock; it has to exist before the palette under test, whose constructor
// reads the device once. Ramp supplies palettes with predictable colours, Entries reads them back,
// and Recorder notes the brightness changes that ZPalette makes through its virtual call.
struct Screen {
    explicit Screen(int bpp) { tkx::gdi::SetScreen(64, 48, bpp); }
    ~Screen()
    {
        tkx::gdi::SetScreen(1024, 768, 32);
        tkx::hooks::ResetClock();
    }
};

std::vector<PALETTEENTRY> Entries(HPALETTE p)
{
    // Without a buffer GetPaletteEntries returns the number of entries, which sizes the vector for
    // the second call.
    std::vector<PALETTEENTRY> e(GetPaletteEntries(p, 0, 0, nullptr));
    GetPaletteEntries(p, 0, UINT(e.size()), e.data());
    return e;
}

// Red stays at 200 while green rises and blue falls with the index, so each entry up to 255 can be
// told from the others. The caller owns the handle until it gives it to SetPalette.
HPALETTE Ramp(int n, BYTE flags = 0)
{
    std::vector<BYTE> block(sizeof(LOGPALETTE) + size_t(n) * 4);
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(n);
    for (int i = 0; i < n; ++i)
        lp->palPalEntry[i] = PALETTEENTRY{BYTE(200), BYTE(i), BYTE(255 - i), flags};
    return CreatePalette(lp);
}

// A palette whose brightness changes are recorded with the time they happened.
class Recorder : public ZPalette {
public:
    std::vector<int> levels;
    std::vector<DWORD> times;
    // Catches the calls from ReserveAnimatedRange as well as those from Fade, so a test of one
    // must clear what the other left. The time is noted before the palette is animated.
    void SetBrightness(SHORT level, ZSurface* surface) override
    {
        levels.push_back(level);
        times.push_back(timeGetTime());
        ZPalette::SetBrightness(level, surface);
    }
};

}  // namespace

TEST(ZPalette, ANewPaletteIsEmptyAndHarmless)
{
    ZPalette p;
    EXPECT_EQ(p.GetEntryCount(), 0);
    EXPECT_EQ(p.GetHandle(), nullptr);
    EXPECT_EQ(p.GetFirstAnimated(), 1);
    EXPECT_EQ(p.GetLastAnimated(), 254);
    EXPECT_FALSE(p.IsPaletteDevice());
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(p.Realize(dc, FALSE), 0);
    EXPECT_EQ(p.Realize(nullptr, TRUE), 0);
    RECT r{0, 0, 16, 16};
    // With no entries no cell is drawn, and the DC must still hold its default palette afterwards.
    p.DrawSwatches(dc, &r, FALSE);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
    DeleteDC(dc);
    EXPECT_EQ(p.SetPalette(nullptr), 1);
    EXPECT_EQ(p.ReserveAnimatedRange(1, 254, nullptr), 1);  // no palette made
}

TEST(ZPalette, GreyRampsAndTheColourCubeFollowTheirFormulas)
{
    // The two depths cover both sources of the static colours in Create: the default palette where
    // there is no system palette, and the system palette itself at 8 bits.
    for (int bpp : {32, 8}) {
        SCOPED_TRACE(bpp);
        Screen screen(bpp);
        PALETTEENTRY statics[20];
        GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 20, statics);
        // The first ten static colours belong at 0 to 9 and the other ten at 246 to 255.
        auto framed = [&](const std::vector<PALETTEENTRY>& e) {
            for (int i = 0; i < 10; ++i) {
                EXPECT_EQ(RGB(e[i].peRed, e[i].peGreen, e[i].peBlue),
                          RGB(statics[i].peRed, statics[i].peGreen, statics[i].peBlue));
                EXPECT_EQ(RGB(e[246 + i].peRed, e[246 + i].peGreen, e[246 + i].peBlue),
                          RGB(statics[10 + i].peRed, statics[10 + i].peGreen, statics[10 + i].peBlue));
            }
        };
        ZPalette full, grey, greyCube, cube;
        ASSERT_TRUE(full.CreateGray(TRUE));
        ASSERT_TRUE(grey.CreateGray(FALSE));
        ASSERT_TRUE(greyCube.CreateCube(TRUE));
        ASSERT_TRUE(cube.CreateCube(FALSE));
        std::vector<PALETTEENTRY> f = Entries(full.GetHandle()), g = Entries(grey.GetHandle()),
                                  gc = Entries(greyCube.GetHandle()), c = Entries(cube.GetHandle());
        ASSERT_EQ(f.size(), 256u);
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(RGB(f[i].peRed, f[i].peGreen, f[i].peBlue), RGB(i, i, i));
            ASSERT_EQ(f[i].peFlags, PC_NOCOLLAPSE);
        }
        framed(g);
        framed(c);
        for (int k = 0; k < 236; ++k) {
            int v = k * 255 / 236;
            ASSERT_EQ(RGB(g[10 + k].peRed, g[10 + k].peGreen, g[10 + k].peBlue), RGB(v, v, v));
            ASSERT_EQ(g[10 + k].peFlags, PC_NOCOLLAPSE);
            // The grey form of CreateCube must be the framed grey ramp, so comparing one channel
            // with it is enough here.
            ASSERT_EQ(gc[10 + k].peRed, g[10 + k].peRed);
        }
        // 235 * 255 / 236 is 253, rounded down.
        EXPECT_EQ(g[245].peRed, 253);
        const int levels[6] = {0, 42, 85, 127, 170, 212};  // the cube never reaches 255
        for (int r = 0; r < 6; ++r)
            for (int gg = 0; gg < 6; ++gg)
                for (int b = 0; b < 6; ++b) {
                    const PALETTEENTRY& e = c[size_t(10 + 36 * r + 6 * gg + b)];
                    ASSERT_EQ(RGB(e.peRed, e.peGreen, e.peBlue), RGB(levels[r], levels[gg], levels[b]));
                }
        // Each value is k * 255 / 20 rounded down, as 3 * 255 / 20 = 38.
        const int greys[20] = {0, 12, 25, 38, 51, 63, 76, 89, 102, 114, 127, 140, 153, 165, 178, 191, 204, 216, 229, 242};
        for (int k = 0; k < 20; ++k)
            EXPECT_EQ(c[size_t(226 + k)].peBlue, greys[k]);
        // The colour is in the cube exactly, as red step 2, green step 4 and blue step 5: 10 + 72
        // + 24 + 5 = 111.
        EXPECT_EQ(GetNearestPaletteIndex(cube.GetHandle(), RGB(85, 170, 212)), 111u);
    }
}

TEST(ZPalette, ReservedRangesAreClampedAndStored)
{
    struct Case {
        // An end past the palette and an end before the start both become 255, a negative start
        // becomes 0, and {0, 0} shows that a single entry is a valid range.
        SHORT first, last;
        int wantFirst, wantLast;
    } cases[] = {{1, 300, 1, 255}, {-5, 10, 0, 10}, {20, 10, 20, 255}, {1, 254, 1, 254}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        ZPalette p;
        // Ramp sets no flags by default, so a PC_RESERVED found below can only come from
        // ReserveAnimatedRange.
        ASSERT_EQ(p.SetPalette(Ramp(256)), 0);
        EXPECT_EQ(p.ReserveAnimatedRange(c.first, c.last, nullptr), 0);
        EXPECT_EQ(p.GetFirstAnimated(), c.wantFirst);
        EXPECT_EQ(p.GetLastAnimated(), c.wantLast);
        std::vector<PALETTEENTRY> e = Entries(p.GetHandle());
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(e[size_t(i)].peFlags, (i >= c.wantFirst && i <= c.wantLast) ? PC_RESERVED : 0) << i;
    }
}

TEST(ZPalette, BrightnessScalesTheAnimatedEntriesOnlyOnAPaletteScreen)
{
    // At 32 bits SetBrightness returns early, so the entries must keep their colours at each
    // level.
    for (int bpp : {8, 32}) {
        SCOPED_TRACE(bpp);
        Screen screen(bpp);
        ZPalette p;
        EXPECT_EQ(p.IsPaletteDevice(), bpp == 8);
        p.SetPalette(Ramp(256));
        p.ReserveAnimatedRange(10, 20, nullptr);
        struct Level {
            SHORT level;
            int red;  // of every animated entry, from 200
        } levels[] = {{128, 100}, {0, 0}, {255, 200}, {64, 50}, {255, 200}};
        // The order matters: 255 after 0 must bring back the full 200, which works only if the
        // levels are computed from the reference copy and not from the blackened palette.
        for (const Level& l : levels) {
            p.SetBrightness(l.level, nullptr);
            std::vector<PALETTEENTRY> e = Entries(p.GetHandle());
            for (int i = 0; i < 256; ++i) {
                bool animated = bpp == 8 && i >= 10 && i <= 20;
                ASSERT_EQ(e[size_t(i)].peRed, animated ? l.red : 200) << i;
                // Scaled values round down: entry 15 at level 128 gives 15 * 128 >> 8 = 7.
                int green = animated ? (l.level == 255 ? i : l.level == 0 ? 0 : i * l.level >> 8) : i;
                ASSERT_EQ(e[size_t(i)].peGreen, green) << i;
            }
        }
    }
}

TEST(ZPalette, FadesStepThroughTheirLevelsAndWaitBetweenThem)
{
    Screen screen(8);
    // Fading out by 100 passes 255, 155 and 55; the next value, -45, is past the end and becomes
    // 0. A step of 0 or less goes to the final level at once, and a step of 300 leaves just the
    // two ends.
    struct Case {
        BOOL out;
        SHORT step;
        std::vector<int> levels;
    } cases[] = {{TRUE, 100, {255, 155, 55, 0}}, {FALSE, 100, {0, 100, 200, 255}}, {TRUE, 255, {255, 0}},
                 {FALSE, 0, {255}},                {TRUE, -3, {0}},                 {FALSE, 300, {0, 255}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.out) + " step " + std::to_string(c.step));
        // The second start lies 16 ms before the 32-bit clock wraps, so a deadline 40 ms later has
        // a smaller number than the time it was made from.
        for (DWORD start : {5000u, 0xFFFFFFF0u}) {
            // Fade polls the clock in a loop, so a manual clock has to move on by itself here or
            // the fade would not end.
            tkx::hooks::SetManualClock(start, 1);
            Recorder p;
            p.SetPalette(Ramp(256));
            p.ReserveAnimatedRange(1, 254, nullptr);
            // ReserveAnimatedRange has already set the level to 255 once, and that must not count
            // as part of the fade.
            p.levels.clear();
            p.times.clear();
            p.Fade(c.out, c.step, nullptr, 40);
            DWORD end = timeGetTime();
            ASSERT_EQ(p.levels, c.levels);
            // Every level but the last waits out its 40 ms, across the clock's wrap too.
            for (size_t i = 0; i + 1 < p.times.size(); ++i)
                EXPECT_GE(DWORD(p.times[i + 1] - p.times[i]), 40u);
            // The final level returns without waiting, so less than one delay may pass after it.
            EXPECT_LT(DWORD(end - p.times.back()), 40u);
        }
    }
    // Must come before the next palette is constructed. On this screen Fade returns before it sets
    // a level, so nothing is recorded.
    tkx::gdi::SetScreen(64, 48, 32);
    Recorder flat;
    flat.SetPalette(Ramp(256));
    flat.Fade(TRUE, 10, nullptr, 5);
    EXPECT_TRUE(flat.levels.empty());
}

TEST(ZPalette, SwatchesDrawOneCellPerEntryFromTheOrigin)
{
    BITMAPINFO info{};
    // The negative height puts the top row first in memory, so the pixel at (x, y) is simply
    // element y * 200 + x.
    info.bmiHeader = BITMAPINFOHEADER{40, 200, -200, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, dib);
    // White marks what no swatch has touched, as Ramp contains no white and the borders are black.
    PatBlt(dc, 0, 0, 200, 200, WHITENESS);
    ZPalette p;
    p.SetPalette(Ramp(20));
    RECT r{50, 50, 160, 160};  // only right and bottom count
    p.DrawSwatches(dc, &r, FALSE);
    // The top byte of a 32-bit DIB pixel carries no colour and is masked off.
    auto pixel = [&](int x, int y) { return static_cast<DWORD*>(bits)[y * 200 + x] & 0xFFFFFF; };
    // A DIB pixel has red in bits 16 to 23 and blue lowest, the reverse of a COLORREF: entry 1
    // gives 0xC801FE.
    auto colour = [](int i) { return DWORD(200 << 16 | i << 8 | (255 - i)); };
    // A want of 0 is a border line, drawn by the DC's default black pen. Rectangle leaves out its
    // right and bottom edge, so the last cell of the first row ends with its border at x = 160 and
    // x = 165 is still white.
    struct Probe {
        int x, y;
        DWORD want;
    } probes[] = {
        {0, 0, colour(0)},     {9, 9, colour(0)},     {10, 5, 0},  // the first cell spans (-1, -1) to (11, 11)
        {5, 10, 0},            {15, 5, colour(1)},    {155, 5, colour(15)}, {159, 10, 0},
        {35, 15, colour(19)},  {30, 15, 0},           {45, 15, 0xFFFFFF},   // row two holds entries 16 to 19
        {5, 25, 0xFFFFFF},     {165, 5, 0xFFFFFF},
    };
    for (const Probe& pr : probes)
        EXPECT_EQ(pixel(pr.x, pr.y), pr.want) << pr.x << "," << pr.y;
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
    // A bitmap cannot be deleted properly while it is selected in a DC.
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
}

TEST(ZPalette, RecordStoresTheNameAndTheBlockAndLoadsBack)
{
    TempDir dir;
    std::string path = dir / "palette.bin";
    {
        // The inner scope closes the file before it is compared and opened again.
        ZPalette p;
        p.m_name = "Course";
        p.SetPalette(Ramp(3, PC_NOCOLLAPSE));
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        p.Serialize(ar);
        // Lands in the right place only if WriteEntries left the file where the archive goes on
        // writing.
        ar << DWORD(0xABCD1234);  // the archive goes on after the block
        ar.Close();
    }
    // In the order of Serialize: the version, the name behind its length 6, the block size 16,
    // version 0x300 and count 3 with their low bytes first, the three entries with flag 4, and the
    // marker.
    std::vector<unsigned char> want = {0x15, 0x01, 0, 0, 6, 'C', 'o', 'u', 'r', 's', 'e', 16, 0, 0, 0, 0x00, 0x03, 3, 0,
                                       200, 0, 255, 4, 200, 1, 254, 4, 200, 2, 253, 4, 0x34, 0x12, 0xCD, 0xAB};
    EXPECT_EQ(tkx::test::ReadFile(path), want);
    ZPalette q;
    CFile f(path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    q.Serialize(ar);
    DWORD marker = 0;
    ar >> marker;
    EXPECT_EQ(marker, 0xABCD1234u);
    EXPECT_EQ(q.m_name, "Course");
    std::vector<PALETTEENTRY> e = Entries(q.GetHandle());
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[2].peBlue, 253);
    EXPECT_EQ(e[2].peFlags, PC_NOCOLLAPSE);
}

TEST(ZPalette, BadBlocksAreSkippedWholeAndThePaletteKept)
{
    struct Case {
        const char* name;
        // The first block has size 8: version, count and one entry. In "count beyond the block"
        // the same 8 bytes claim two entries, which would need 12.
        std::vector<unsigned char> block;  // size word first
        bool loads;
    } cases[] = {
        {"good", {8, 0, 0, 0, 0, 3, 1, 0, 9, 9, 9, 0}, true},
        {"good with room to spare", {16, 0, 0, 0, 0, 3, 1, 0, 9, 9, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8}, true},
        {"size below four", {2, 0, 0, 0, 0, 3}, false},
        {"size zero", {0, 0, 0, 0}, false},
        {"count beyond the block", {8, 0, 0, 0, 0, 3, 2, 0, 9, 9, 9, 0}, false},
        {"other version", {8, 0, 0, 0, 0, 2, 1, 0, 9, 9, 9, 0}, false},
        {"no entries", {4, 0, 0, 0, 0, 3, 0, 0}, false},
    };
    std::vector<unsigned char> count257(4 + 4 + 257 * 4, 1);
    DWORD size = 4 + 257 * 4;
    // The size, 1032 or 0x408, matches the contents, so the limit of 256 entries is the only
    // reason to refuse this block.
    count257[0] = BYTE(size);
    count257[1] = BYTE(size >> 8);
    count257[2] = count257[3] = 0;
    count257[4] = 0;
    count257[5] = 3;
    count257[6] = 1;  // 257 entries
    count257[7] = 1;
    TempDir dir;
    auto run = [&](const char* name, const std::vector<unsigned char>& block, bool loads) {
        SCOPED_TRACE(name);
        std::vector<unsigned char> record = {0x15, 0x01, 0, 0, 1, 'x'};
        record.insert(record.end(), block.begin(), block.end());
        // The marker 0x12345678, low byte first. Reading it back shows that loading stopped
        // exactly at the end of the block.
        for (unsigned char b : {0x78, 0x56, 0x34, 0x12})
            record.push_back(b);
        tkx::test::WriteFile(dir / "r.bin", record);
        ZPalette p;
        // Five entries beforehand tell the outcomes apart: 5 means the palette was kept, 1 that
        // the block was loaded.
        p.SetPalette(Ramp(5));
        CFile f((dir / "r.bin").c_str(), CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        p.Serialize(ar);
        DWORD marker = 0;
        ar >> marker;
        EXPECT_EQ(marker, 0x12345678u);
        EXPECT_EQ(p.GetEntryCount(), loads ? 1 : 5);
    };
    for (const Case& c : cases)
        run(c.name, c.block, c.loads);
    run("257 entries", count257, false);
    // A block longer than the file is an archive error, not a read beyond it.
    std::vector<unsigned char> record = {0x15, 0x01, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 3, 1, 0};
    // The size word says 65535 while only four bytes follow it, so ReadEntries throws before it
    // looks at version or count.
    tkx::test::WriteFile(dir / "short.bin", record);
    ZPalette p;
    CFile f((dir / "short.bin").c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    try {
        p.Serialize(ar);
        ADD_FAILURE() << "no exception";
    } catch (CException* e) {
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CArchiveException)));
        // The exception is thrown by pointer, so whoever catches it has to free it with Delete.
        e->Delete();
    }
    EXPECT_EQ(p.GetEntryCount(), 0);
}

TEST(ZPalette, ItsOwnPaletteHandedInAgainStaysAlive)
{
    ZPalette p;
    ASSERT_EQ(p.SetPalette(Ramp(16)), 0);
    HPALETTE h = p.GetHandle();
    EXPECT_EQ(p.SetPalette(h), 0);
    EXPECT_EQ(p.GetHandle(), h);
    // GetObjectType gives 0 for a handle that has been deleted, so this shows that SetPalette
    // spared its own palette while replacing the reference copy.
    EXPECT_EQ(GetObjectType(h), DWORD(OBJ_PAL));
    EXPECT_EQ(p.GetEntryCount(), 16);
    EXPECT_EQ(p.ReserveAnimatedRange(2, 5, nullptr), 0);  // works from the reference copy as before
}

TEST(ZPalette, AReferenceCopyThatCannotBeMadeGivesTwoAndKeepsTheNewPalette)
{
    ZPalette p;
    HPALETTE big = Ramp(257);
    // The copy of a 257-entry palette fails here, which leads to result 2. The object has taken
    // the handle all the same, so the test must not delete it.
    EXPECT_EQ(p.SetPalette(big), 2);
    EXPECT_EQ(p.GetHandle(), big);
    EXPECT_EQ(p.GetEntryCount(), 257);
}
