// The blitter's dispatch: the routine table's slots, what TKX_Blit answers for clipped,
// outside, pixel-less and unsupported blits, drawing a descriptor onto itself, and the
// routines' own edge cases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/log/TKXLog.h"
#include "foundation/log/tests/support/TKXLogCapture.h"
#include "imaging/blit/TKXBlit.h"
#include "imaging/blit/TKXBlitRoutines.h"
#include "imaging/blit/ZBlitTable.h"
#include "imaging/blit/tests/support/BlitReference.h"

using namespace tkx::test;

namespace {

// Draws small in-memory images and compares the pixels left behind with values worked out by hand
// or by a separate reference blit. Two tests stop at the lookup, where bit depths, rectangle sizes
// and effect flags become a slot number and the slot holds a routine or null. The later ones
// mostly go through TKX_Blit, so clipping, lookup and drawing are checked together, while the key
// case and the pixel table call their function directly. Each test builds its own images and
// effects, and the short flag names below are shared by the rows.
const DWORD K = DDBLT_KEYSRCOVERRIDE, AC = DDBLT_ALPHASRCCONSTOVERRIDE, AS = DDBLT_ALPHASRCSURFACEOVERRIDE,
            Z = DDBLT_ZBUFFERSRCCONSTOVERRIDE;

TEST(ZBlitTable, TheFilledSlots)
{
    struct Slot {
        int index;
        TKX_BlitRoutine routine;
    } filled[] = {
        {0, TKX_Blit_8_8},          {6, TKX_Blit_8_8_T},        {30, TKX_Blit_8_16_T},
        {48, TKX_Blit_8_24},        {49, TKX_Blit_8_24_T_Z},    {54, TKX_Blit_8_24_T},
        {55, TKX_Blit_8_24_T_Z},    {60, TKX_Blit_8_24_S},      {61, TKX_Blit_8_24_S_T_Z},
        {66, TKX_Blit_8_24_S_T},    {67, TKX_Blit_8_24_S_T_Z},  {72, TKX_Blit_8_32},
        {73, TKX_Blit_8_32_T_Z},    {78, TKX_Blit_8_32_T},      {79, TKX_Blit_8_32_T_Z},
        {84, TKX_Blit_8_32_S_T},    {85, TKX_Blit_8_32_S_T_Z},  {90, TKX_Blit_8_32_S_T},
        {91, TKX_Blit_8_32_S_T_Z},  {120, TKX_Blit_16_16},      {121, TKX_Blit_16_16_T_Z},
        {122, TKX_Blit_16_16_T_A},  {124, TKX_Blit_16_16_T_A},  {126, TKX_Blit_16_16_T},
        {127, TKX_Blit_16_16_T_Z},  {128, TKX_Blit_16_16_T_A},  {130, TKX_Blit_16_16_T_A},
        {144, TKX_Blit_16_24},
    };
    // Counting the non-null slots as well as comparing the listed ones means that a routine put in
    // an unlisted slot fails the test too. A new routine therefore needs both a row above and a
    // higher count.
    ZBlitTable table;
    int found = 0;
    for (int i = 0; i < ZBlitTable::kEntries; ++i)
        found += table.GetEntry(i) != nullptr;
    EXPECT_EQ(found, 28);
    for (const Slot& s : filled)
        EXPECT_EQ(table.GetEntry(s.index), s.routine) << s.index;
    // Indexes just outside the table answer null instead of reading past it, which lets Lookup
    // pass on the -1 that Index gives for depths it does not know.
    EXPECT_EQ(table.GetEntry(-1), nullptr);
    EXPECT_EQ(table.GetEntry(ZBlitTable::kEntries), nullptr);
    EXPECT_EQ(ZBlitTable::GetInstance(), ZBlitTable::GetInstance());
    // The second release finds no instance and must do nothing.
    ZBlitTable::ReleaseInstance();
    ZBlitTable::ReleaseInstance();
}

TEST(ZBlitTable, SlotsFromDepthsAndFlags)
{
    // The expected indexes add up as (src / 8 - 1) * 96 + (dst / 8 - 1) * 24, plus 12 when the
    // sizes differ, 6 for a source key, 2 for constant alpha or else 4 for surface alpha, and 1
    // for the z test. So 32 onto 32, stretched, with K, AS and Z is 288 + 72 + 12 + 6 + 4 + 1 =
    // 383. Constant alpha wins when both alphas are set, and the mirror flag adds nothing.
    struct Row {
        SHORT src, dst;
        LONG dstWidth, dstHeight;  // the source rectangle is 4 x 3
        bool effects;
        DWORD flags;
        int index;
    } rows[] = {
        {8, 24, 4, 3, false, 0, 48},
        {8, 24, 4, 3, true, K, 54},
        {8, 24, 4, 3, true, DDBLT_KEYSRC, 54},
        {8, 24, 8, 6, true, K, 66},
        {8, 24, 4, 6, true, Z, 61},
        {8, 32, 5, 3, true, 0, 84},
        {8, 16, 4, 3, false, 0, 24},
        {8, 16, 4, 3, true, K, 30},
        {16, 16, 4, 3, true, AC, 122},
        {16, 16, 4, 3, true, AS, 124},
        {16, 16, 4, 3, true, AC | AS, 122},
        {16, 16, 4, 3, true, AC | Z, 123},
        {16, 16, 4, 3, true, K | AS, 130},
        {16, 16, 4, 3, true, ZBLITFX_MIRROR, 120},
        {32, 8, 4, 3, false, 0, 288},
        {32, 32, 4, 3, true, K | AS | Z, 371},
        {32, 32, 5, 3, true, K | AS | Z, 383},
        {15, 16, 4, 3, false, 0, -1},
        {16, 1, 4, 3, false, 0, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.src << " -> " << r.dst << " flags " << std::hex << r.flags);
        std::vector<BYTE> srcInfo = MakeInfo(r.src, 8, 8, BI_RGB, std::vector<DWORD>(256));
        std::vector<BYTE> dstInfo = MakeInfo(r.dst, 8, 8, BI_RGB, std::vector<DWORD>(256));
        ZPixiDIB src(AsInfo(srcInfo), TRUE), dst(AsInfo(dstInfo), TRUE);
        ZBlitFX fx;
        fx.m_flags = r.flags;
        // The source rectangle starts at (1, 1), so only its size of 4 x 3 may count, not its
        // right and bottom edges.
        RECT sr = {1, 1, 5, 4}, dr = {0, 0, r.dstWidth, r.dstHeight};
        EXPECT_EQ(ZBlitTable::Index(&dst, &dr, &src, &sr, r.effects ? &fx : nullptr), r.index);
        ZBlitTable table;
        // Lookup has to agree with Index for empty slots and for -1 as well; both sides are then
        // null.
        EXPECT_EQ(table.Lookup(&dst, &dr, &src, &sr, r.effects ? &fx : nullptr), table.GetEntry(r.index));
    }
}

// An 8-bit descriptor without a colour table, as a palettised surface has.
class ZPixiNoColours : public ZPixi {
public:
    // The negative height makes the wrapped image top-down, in line with what IsTopDown answers.
    ZPixiNoColours() : m_image(8, 4, -4) {}
    DDSURFACEDESC2* GetDescription() override { return m_image.pixi.GetDescription(); }
    BYTE* GetBits() const override { return m_image.pixi.GetBits(); }
    SHORT GetBitCount() const override { return 8; }
    LONG GetPitch() const override { return m_image.pixi.GetPitch(); }
    LONG GetRowStep() const override { return m_image.pixi.GetRowStep(); }
    LONG GetWidth() const override { return 4; }
    LONG GetHeight() const override { return 4; }
    BOOL IsTopDown() const override { return TRUE; }
    RGBQUAD* GetColorTable() const override { return nullptr; }

private:
    // Owns the pixels that GetBits and GetDescription hand out, so those pointers last as long as
    // this object.
    TestImage m_image;
};

TEST(TKX_Blit, Answers)
{
    TestImage src8(8, 6, 4), dst24(24, 6, 4), dst16(16, 6, 4), dst8(8, 6, 4), one(1, 6, 4), fifteen(AsInfo(MakeInfo(15, 6, 4, BI_RGB, {})));
    ZPixiDIB bare(24, 6, 4);
    ZPixiNoColours palettised;
    for (int i = 0; i < 24; ++i)
        src8.bits[i] = BYTE(i);
    src8.pixi.GetColorTable()[3] = RGBQUAD{1, 2, 3, 4};
    ZBlitFX keyed;
    keyed.m_flags = K;
    // The source holds only small indexes, so this key matches none of them. The flag still
    // selects the keyed slot 30, which has a routine, whereas slot 24 for the same depths without
    // a key is empty.
    keyed.m_fx.ddckSrcColorkey.dwColorSpaceLowValue = 0xFFFFFFFF;
    struct Row {
        const char* what;
        ZPixi* dst;
        RECT dr;
        ZPixi* src;
        RECT sr;
        ZBlitFX* fx;
        // True also covers blits with nothing to draw, such as a destination wholly outside. False
        // is for pairs that cannot be drawn, such as a 15-bit destination or an 8-bit source that
        // needs colours and has none. Onto 8 bits the indexes are copied as they are, so no
        // colours are needed.
        bool result;
        bool draws;
    } rows[] = {
        {"same size", &dst24.pixi, {0, 0, 6, 4}, &src8.pixi, {0, 0, 6, 4}, nullptr, true, true},
        {"half outside", &dst24.pixi, {3, 2, 9, 6}, &src8.pixi, {0, 0, 6, 4}, nullptr, true, true},
        {"entirely outside", &dst24.pixi, {6, 0, 12, 4}, &src8.pixi, {0, 0, 6, 4}, nullptr, true, false},
        {"above and left", &dst24.pixi, {-6, -4, 0, 0}, &src8.pixi, {0, 0, 6, 4}, nullptr, true, false},
        {"source beyond the source", &dst24.pixi, {0, 0, 6, 4}, &src8.pixi, {1, 0, 7, 4}, nullptr, true, false},
        {"empty source", &dst24.pixi, {0, 0, 6, 4}, &src8.pixi, {2, 2, 2, 2}, nullptr, true, false},
        {"inverted destination", &dst24.pixi, {6, 4, 0, 0}, &src8.pixi, {0, 0, 6, 4}, nullptr, true, false},
        {"8 onto 16 without a key", &dst16.pixi, {0, 0, 6, 4}, &src8.pixi, {0, 0, 6, 4}, nullptr, false, false},
        {"8 onto 16 with a key", &dst16.pixi, {0, 0, 6, 4}, &src8.pixi, {0, 0, 6, 4}, &keyed, true, true},
        {"1-bit source", &dst8.pixi, {0, 0, 6, 4}, &one.pixi, {0, 0, 6, 4}, nullptr, false, false},
        {"15-bit destination", &fifteen.pixi, {0, 0, 6, 4}, &dst16.pixi, {0, 0, 6, 4}, nullptr, false, false},
        {"destination without pixels", &bare, {0, 0, 6, 4}, &src8.pixi, {0, 0, 6, 4}, nullptr, true, false},
        {"source without pixels", &src8.pixi, {0, 0, 6, 4}, &bare, {0, 0, 6, 4}, nullptr, true, false},
        {"8 bits without colours onto 24", &dst24.pixi, {0, 0, 4, 4}, &palettised, {0, 0, 4, 4}, nullptr, false, false},
        {"8 bits without colours onto 8", &dst8.pixi, {0, 0, 4, 4}, &palettised, {0, 0, 4, 4}, nullptr, true, true},
        {"no rectangle", &dst24.pixi, {0, 0, 0, 0}, &src8.pixi, {0, 0, 0, 0}, nullptr, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The destinations are refilled before each row so that an earlier drawing cannot hide or
        // fake a change. The 8-bit sources hold no 0xEE, so even a plain copy of indexes shows.
        for (TestImage* t : {&dst24, &dst16, &dst8})
            std::fill(t->bits.begin(), t->bits.end(), BYTE(0xEE));
        std::vector<BYTE> before24 = dst24.bits, before16 = dst16.bits, before8 = dst8.bits;
        // The rows hold their rectangles by value and cannot express a null pointer, so this one
        // row is picked out by its name.
        bool noRect = std::string(r.what) == "no rectangle";
        EXPECT_EQ(TKX_Blit(r.dst, noRect ? nullptr : &r.dr, r.src, noRect ? nullptr : &r.sr, r.fx), r.result);
        bool changed = dst24.bits != before24 || dst16.bits != before16 || dst8.bits != before8;
        EXPECT_EQ(changed, r.draws);
    }
    // The half-outside blit drew the source's top-left part at (3, 2).
    std::fill(dst24.bits.begin(), dst24.bits.end(), BYTE(0xEE));
    // Of the 6 x 4 destination rectangle only columns 3 to 5 and rows 2 to 3 lie in the image.
    // Clipping must trim the source to its top-left 3 x 2 part as well, not squeeze the whole
    // source into what is left, so (5, 3) shows source pixel (2, 1).
    RECT dr = {3, 2, 9, 6}, sr = {0, 0, 6, 4};
    ASSERT_TRUE(TKX_Blit(&dst24.pixi, &dr, &src8.pixi, &sr, nullptr));
    // The mask drops the fourth byte of the colour entry, which a 24-bit pixel has no room for.
    EXPECT_EQ(dst24.pixi.GetPixel(3, 2), ReferenceEntry(src8.pixi, src8.pixi.GetPixel(0, 0)) & 0xFFFFFF);
    EXPECT_EQ(dst24.pixi.GetPixel(5, 3), ReferenceEntry(src8.pixi, src8.pixi.GetPixel(2, 1)) & 0xFFFFFF);
    EXPECT_EQ(dst24.pixi.GetPixel(2, 2), 0xEEEEEEu);
}

TEST(TKX_Blit, OntoItselfAsIfThroughACopy)
{
    std::mt19937 rng(77);
    for (SHORT bits : {8, 16}) {
        for (bool topDown : {false, true}) {
            for (DWORD flags : {0u, K}) {
                for (int trial = 0; trial < 30; ++trial) {
                    SCOPED_TRACE(testing::Message() << bits << " bits, top-down " << topDown << ", trial " << trial);
                    // Widths are odd, from 9 to 15, so 8-bit and 16-bit rows both end in padding
                    // up to the next four-byte boundary. The final comparison covers those bytes
                    // too.
                    LONG w = 9 + 2 * LONG(rng() % 4), h = 5 + LONG(rng() % 4);
                    TestImage image(bits, w, topDown ? -h : h);
                    FillRandom(image.pixi, rng);
                    // The reference reads from this untouched copy and writes to a third image.
                    // Drawn in place with a shift of one column to the right, column 3 would be
                    // overwritten from column 2 before column 4 had read it.
                    TestImage copy(bits, w, topDown ? -h : h);
                    std::memcpy(copy.bits.data(), image.bits.data(), image.bits.size());
                    TestImage expected(bits, w, topDown ? -h : h);
                    std::memcpy(expected.bits.data(), image.bits.data(), image.bits.size());
                    ZBlitFX fx;
                    fx.m_flags = flags;
                    fx.m_fx.ddckSrcColorkey.dwColorSpaceLowValue = image.pixi.GetPixel(1, 1);
                    LONG dx = LONG(rng() % 5) - 2, dy = LONG(rng() % 3) - 1;
                    // The margins of two columns and one row equal the largest shifts, so the
                    // moved rectangle stays inside the image and no clipping takes part.
                    RECT sr = {2, 1, w - 2, h - 1};
                    RECT dr = {sr.left + dx, sr.top + dy, sr.right + dx, sr.bottom + dy};
                    ASSERT_TRUE(ReferenceBlit(expected.pixi, dr, copy.pixi, sr, &fx));
                    ASSERT_TRUE(TKX_Blit(&image.pixi, &dr, &image.pixi, &sr, &fx));
                    ASSERT_EQ(image.bits, expected.bits);
                }
            }
        }
    }
}

// One-row images for the routines' own edge cases.
TEST(BlitRoutines, EdgeCases)
{
    // A stretch from width 3 to width 7 takes columns 0, 0, 0, 1, 1, 2, 2 (step 28086).
    {
        TestImage src(8, 3, 1), dst(24, 7, 1);
        for (int i = 0; i < 3; ++i) {
            src.bits[size_t(i)] = BYTE(i);
            // Blue is the lowest byte of a pixel, so the value read back is simply 10 plus the
            // source column.
            src.pixi.GetColorTable()[i] = RGBQUAD{BYTE(10 + i), 0, 0, 0};
        }
        RECT dr = {0, 0, 7, 1}, sr = {0, 0, 3, 1};
        ASSERT_TRUE(TKX_Blit(&dst.pixi, &dr, &src.pixi, &sr, nullptr));
        // The step is 3 * 65536 / 7 = 28086, rounded down, and the source column is the upper part
        // of the running sum: at x = 3 it is 84258 / 65536 = 1, at x = 5 it is 140430 / 65536 = 2.
        DWORD want[] = {10, 10, 10, 11, 11, 12, 12};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(dst.pixi.GetPixel(i, 0), want[i]) << i;
    }
    // Key 5 onto 24 bits leaves the pixel under index 5 and draws index 0.
    {
        TestImage src(8, 2, 1), dst(24, 2, 1);
        src.bits[0] = 5;
        src.bits[1] = 0;
        src.pixi.GetColorTable()[0] = RGBQUAD{1, 2, 3, 0};
        std::fill(dst.bits.begin(), dst.bits.end(), BYTE(0x77));
        ZBlitFX fx;
        fx.m_flags = K;
        fx.m_fx.ddckSrcColorkey.dwColorSpaceLowValue = 5;
        RECT r = {0, 0, 2, 1};
        // Called directly, without clipping or lookup, so the rectangles must already fit both
        // images.
        TKX_Blit_8_24_T(&dst.pixi, &r, &src.pixi, &r, &fx);
        EXPECT_EQ(dst.pixi.GetPixel(0, 0), 0x777777u);
        EXPECT_EQ(dst.pixi.GetPixel(1, 0), 0x030201u);
    }
    // 16-bit alpha: 255 copies 0xFFFF; 128 (level 16) halves; 8 is level 1 (source 0 over 31
    // gives 30), 7 is level 0; a 5-6-5 green of 63 over 63 is 62.
    {
        // The level is alpha / 8, and a channel becomes (s * level + d * (32 - level)) / 32,
        // rounded down: 31 over 0 at alpha 128 gives 496 / 32 = 15, hence 0x3C00. Level 31 would
        // only bring 31 over 0 to 30, so alpha of 255 or more has to copy instead, which also
        // keeps bit 15 of 0xFFFF. Six-bit green is blended in five bits and loses its lowest bit.
        struct Row {
            bool is565;
            DWORD alpha;
            WORD source, destination, result;
        } rows[] = {
            {false, 255, 0xFFFF, 0x0000, 0xFFFF}, {false, 128, 0x7C00, 0x0000, 0x3C00},
            {false, 7, 0x7FFF, 0x0000, 0x0000},   {false, 8, 0x7C00, 0x0000, 0x0000},
            {false, 8, 0x7C00, 0x0400, 0x0400},   {true, 8, 0x07E0, 0x07E0, 0x07C0},
            {true, 200, 0x07E0, 0x07E0, 0x07C0},  {true, 300, 0x1234, 0x0000, 0x1234},
            {false, 0, 0x7FFF, 0x1111, 0x1111},   {false, 8, 0x0000, 0x7C00, 0x7800},
            {false, 7, 0x0000, 0x7C00, 0x7C00},
        };
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << "alpha " << r.alpha << " source " << std::hex << r.source);
            // Both images come from the same header because alpha needs equal 16-bit formats.
            std::vector<BYTE> info = r.is565 ? Info565(1, 1) : MakeInfo(16, 1, 1, BI_RGB, {});
            TestImage src(AsInfo(info)), dst(AsInfo(info));
            SetPixel(src.pixi, 0, 0, r.source);
            SetPixel(dst.pixi, 0, 0, r.destination);
            ZBlitFX fx;
            fx.m_flags = AC;
            fx.m_fx.dwAlphaSrcConst = r.alpha;
            RECT rect = {0, 0, 1, 1};
            ASSERT_TRUE(TKX_Blit(&dst.pixi, &rect, &src.pixi, &rect, &fx));
            EXPECT_EQ(dst.pixi.GetPixel(0, 0), r.result);
        }
    }
    // A z constant of 10 over a stored 10 draws and keeps 10; over 9 it skips.
    {
        TestImage src(16, 2, 1), dst(16, 2, 1), z(16, 2, 1);
        SetPixel(src.pixi, 0, 0, 0x1234);
        SetPixel(src.pixi, 1, 0, 0x4321);
        SetPixel(z.pixi, 0, 0, 10);
        SetPixel(z.pixi, 1, 0, 9);
        ZBlitFX fx;
        fx.m_flags = Z;
        // A pixel is drawn when the constant is less than or equal to the stored z, so equality
        // passes and 10 against 9 fails.
        fx.m_fx.dwZSrcConst = 10;
        fx.m_zBuffer = &z.pixi;
        RECT r = {0, 0, 2, 1};
        ASSERT_TRUE(TKX_Blit(&dst.pixi, &r, &src.pixi, &r, &fx));
        EXPECT_EQ(dst.pixi.GetPixel(0, 0), 0x1234u);
        EXPECT_EQ(z.pixi.GetPixel(0, 0), 10u);
        EXPECT_EQ(dst.pixi.GetPixel(1, 0), 0u);
        EXPECT_EQ(z.pixi.GetPixel(1, 0), 9u);
    }
    // Translucent low indexes onto 16 bits when entry 0 is (0, 0, 1): 0 keeps the destination,
    // 8 blends half, 16 draws; a black entry 0 draws all and ignores the key.
    {
        for (BYTE blue : {1, 0}) {
            TestImage src(8, 4, 1), dst(16, 4, 1);
            // One index for each case: clear, half, opaque, and the key itself, which is 3.
            BYTE indexes[] = {0, 8, 16, 3};
            std::memcpy(src.bits.data(), indexes, 4);
            for (int i = 0; i < 256; ++i)
                src.pixi.GetColorTable()[i] = RGBQUAD{BYTE(i == 0 ? blue : 255), 0, 0, 0};
            for (int x = 0; x < 4; ++x)
                SetPixel(dst.pixi, x, 0, 0x7C00);
            ZBlitFX fx;
            fx.m_flags = K;
            fx.m_flags2 = ZBLITFX2_LOW_INDEX_TRANSLUCENT;
            fx.m_fx.ddckSrcColorkey.dwColorSpaceLowValue = 3;
            RECT r = {0, 0, 4, 1};
            ASSERT_TRUE(TKX_Blit(&dst.pixi, &r, &src.pixi, &r, &fx));
            if (blue) {
                EXPECT_EQ(dst.pixi.GetPixel(0, 0), 0x7C00u);
                // Index 8 acts as level 16 of 32: the red 31 already there and the new blue 31
                // both become 15, which is 0x3C00 | 0x000F.
                EXPECT_EQ(dst.pixi.GetPixel(1, 0), 0x3C0Fu);
                EXPECT_EQ(dst.pixi.GetPixel(2, 0), 0x001Fu);
                EXPECT_EQ(dst.pixi.GetPixel(3, 0), 0x7C00u);
            } else {
                EXPECT_EQ(dst.pixi.GetPixel(0, 0), 0x0000u);
                // Index 3 is the key, yet it is drawn here, because the black entry 0 switches the
                // key off.
                EXPECT_EQ(dst.pixi.GetPixel(3, 0), 0x001Fu);
            }
        }
    }
}

// Alpha between 5-5-5 and 5-6-5 pixels draws nothing and says why, once, on the TKX category;
// alpha between equal formats says nothing.
TEST(BlitRoutines, MismatchingAlphaFormatsAreLogged)
{
    tkx::test::LogCapture log({.file = "blit.log", .program = "converter", .categories = {{&TKX_LOG_TKX, "TKX"}}});
    std::vector<BYTE> info565 = Info565(2, 1);
    TestImage src(16, 2, 1), same(16, 2, 1), other(AsInfo(info565));
    SetPixel(src.pixi, 0, 0, 0x7FFF);
    SetPixel(src.pixi, 1, 0, 0x1234);
    ZBlitFX fx;
    fx.m_flags = AC;
    fx.m_fx.dwAlphaSrcConst = 128;
    RECT r = {0, 0, 2, 1};
    bool sameDone = TKX_Blit(&same.pixi, &r, &src.pixi, &r, &fx);
    bool otherDone = TKX_Blit(&other.pixi, &r, &src.pixi, &r, &fx);

    EXPECT_TRUE(sameDone);
    // White at half strength over black leaves 15 in each of the three channels.
    EXPECT_EQ(same.pixi.GetPixel(0, 0), 0x3DEFu);
    // The answer says that a routine was found and run, not that pixels changed.
    EXPECT_TRUE(otherDone);
    EXPECT_EQ(other.bits, std::vector<BYTE>(other.bits.size(), 0));
    // Comparing the whole log shows that the message comes once per blit, not once for each of the
    // two pixels, and that the first blit added no line.
    EXPECT_EQ(log.Logged(),
              "[TKX|E1]: TKX_Blit_16_16_T_A: Attempting to alpha blit mismatching 16 bit pixel formats (e.g. 555 "
              "to 565)\n");
}

TEST(BlitRoutines, PixelTable16)
{
    // The fields run blue, green, red. A channel keeps its top bits to fit the mask: green 0x80
    // becomes 16 in five bits and 32 in six. Under a 16-bit mask the value moves up instead, so
    // blue 0xFF becomes 0xFF00.
    RGBQUAD colours[2] = {{0xFF, 0x80, 0x08, 0}, {0x10, 0x20, 0x30, 0}};
    struct Row {
        DWORD red, green, blue;
        WORD first, second, beyond;
    } rows[] = {
        {0x7C00, 0x03E0, 0x001F, (1 << 10) | (16 << 5) | 31, (6 << 10) | (4 << 5) | 2, 0},
        {0xF800, 0x07E0, 0x001F, (1 << 11) | (32 << 5) | 31, (6 << 11) | (8 << 5) | 2, 0},
        // A zero mask contributes nothing; a mask wider than 8 bits widens the channel.
        {0, 0x03E0, 0x001F, (16 << 5) | 31, (4 << 5) | 2, 0},
        {0, 0, 0xFFFF, 0xFF00, 0x1000, 0},
    };
    for (const Row& r : rows) {
        // Left uninitialised, so the zeros expected past the two colours must have been written by
        // the builder.
        WORD out[256];
        TKX_BuildPixelTable16(out, colours, 2, r.red, r.green, r.blue);
        EXPECT_EQ(out[0], r.first);
        EXPECT_EQ(out[1], r.second);
        EXPECT_EQ(out[2], r.beyond);
        EXPECT_EQ(out[255], 0);
    }
}

}  // namespace
