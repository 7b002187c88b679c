// Every blit routine against the per-pixel model: random images, keys, depths and
// rectangles, both row orders on each side, odd widths, clipped and stretched; bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <random>

#include "imaging/blit/TKXBlit.h"
#include "imaging/blit/tests/support/BlitReference.h"

using namespace tkx::test;

namespace {

// Runs TKX_Blit and the per-pixel ReferenceBlit on twin copies of the same random images and
// demands equal return values, destination bytes and z-buffer bytes. Each Scenario names two
// formats, stretching and effect flags; RunTrial builds the images and picks the remaining effects
// and the rectangles at random, and the test repeats it for both row orders on each side. The
// changed and refused counts then show whether the combination really drew, so that two blits that
// both do nothing cannot pass as a success. A separate test covers very long stretches.
struct Format {
    SHORT bits;
    bool is565;
};

std::unique_ptr<TestImage> MakeImage(Format f, LONG width, LONG height, bool topDown)
{
    LONG h = topDown ? -height : height;
    if (f.bits == 16 && f.is565) {
        std::vector<BYTE> info = Info565(width, h);
        return std::make_unique<TestImage>(AsInfo(info));
    }
    // Depth 15 is not among the depths the blit table knows, so it serves for combinations that
    // must be refused.
    if (f.bits == 15) {
        std::vector<BYTE> info = MakeInfo(15, width, h, BI_RGB, {});
        return std::make_unique<TestImage>(AsInfo(info));
    }
    return std::make_unique<TestImage>(f.bits, width, h);
}

RECT RandomRect(std::mt19937& rng, LONG width, LONG height, LONG margin)
{
    // Coordinates reach beyond the image by the margin, so a rectangle may be clipped on any side
    // or miss the image altogether.
    std::uniform_int_distribution<LONG> x(-margin, width + margin), y(-margin, height + margin);
    LONG l = x(rng), r = x(rng), t = y(rng), b = y(rng);
    // Adding 1 to the far edges keeps the rectangle at least one pixel wide and high, even when
    // both draws give the same number.
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r) + 1, std::max(t, b) + 1};
}

RECT InsideRect(std::mt19937& rng, LONG width, LONG height)
{
    // The highest draw is width - 1, so after the added 1 the right edge is at most width and
    // nothing is clipped.
    std::uniform_int_distribution<LONG> x(0, width - 1), y(0, height - 1);
    LONG l = x(rng), r = x(rng), t = y(rng), b = y(rng);
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r) + 1, std::max(t, b) + 1};
}

// One combination of the blit table (or one without a routine) and the effects that pick it.
enum Outcome { DRAWS, DRAWS_NOTHING, NO_ROUTINE };
// The expected outcome is judged over all trials of a combination, not for a single blit.
struct Scenario {
    Format src, dst;
    bool stretch;
    DWORD flags;
    Outcome outcome = DRAWS;
};

// Test names such as From8To565StretchedKeyed.
std::string ScenarioName(const testing::TestParamInfo<Scenario>& info)
{
    const Scenario& s = info.param;
    // Only 16 bits needs a suffix, as two layouts share that depth; without it two scenarios could
    // get the same name, which the test framework rejects.
    auto format = [](Format f) { return std::to_string(f.bits) + (f.bits == 16 ? (f.is565 ? "_565" : "_555") : ""); };
    std::string name = "From" + format(s.src) + "To" + format(s.dst) + (s.stretch ? "Stretched" : "");
    struct Flag {
        DWORD bit;
        const char* word;
    } flags[] = {{DDBLT_KEYSRC, "SurfaceKey"},       {DDBLT_KEYSRCOVERRIDE, "Keyed"},
                 {DDBLT_ALPHASRCCONSTOVERRIDE, "ConstantAlpha"}, {DDBLT_ALPHASRCSURFACEOVERRIDE, "AlphaSurface"},
                 {DDBLT_ZBUFFERSRCCONSTOVERRIDE, "ZTest"}};
    // Words are added in the order of the array, so 8 onto 24 bits, stretched, with key and z test
    // is From8To24StretchedKeyedZTest.
    for (const Flag& f : flags)
        if (s.flags & f.bit)
            name += f.word;
    return name;
}

void PrintTo(const Scenario& s, std::ostream* os) { *os << ScenarioName(testing::TestParamInfo<Scenario>(s, 0)); }

// Both images must have the same format, size and row order: the length comes from the target
// alone and the bytes are copied as they lie.
void CopyPixels(TestImage& to, const TestImage& from) { std::memcpy(to.bits.data(), from.bits.data(), to.bits.size()); }

// A source key: usually a value the source holds, sometimes none or a foreign value.
DWORD PickKey(std::mt19937& rng, ZPixi& src)
{
    // Four draws in six take a pixel of the source, so that most keyed blits have something to
    // leave out.
    switch (rng() % 6) {
    case 0: return 0xFFFFFFFFu;
    case 1: return static_cast<DWORD>(rng());
    default: return src.GetPixel(int(rng() % DWORD(src.GetWidth())), int(rng() % DWORD(src.GetHeight())));
    }
}

// Runs one random blit both ways and compares result, destination and z-buffer.
void RunTrial(const Scenario& sc, bool srcTopDown, bool dstTopDown, std::mt19937& rng, int* changed, int* refused)
{
    // Widths are odd, from 5 to 21, so rows of the narrower formats end in padding bytes; heights
    // run from 3 to 10.
    LONG sw = 5 + 2 * LONG(rng() % 9), shh = 3 + LONG(rng() % 8);
    LONG dw = 5 + 2 * LONG(rng() % 9), dhh = 3 + LONG(rng() % 8);
    auto src = MakeImage(sc.src, sw, shh, srcTopDown);
    auto dst = MakeImage(sc.dst, dw, dhh, dstTopDown);
    auto expected = MakeImage(sc.dst, dw, dhh, dstTopDown);
    FillRandom(src->pixi, rng);
    FillRandom(dst->pixi, rng);
    if (src->pixi.GetBitCount() == 8 && rng() % 4 == 0) {
        // A short colour table: the indexes beyond it draw black.
        std::vector<BYTE> info = MakeInfo(8, sw, srcTopDown ? -shh : shh, BI_RGB, std::vector<DWORD>(40), 40, 40);
        src = std::make_unique<TestImage>(AsInfo(info));
        FillRandom(src->pixi, rng);
    }
    // Comes after the destination is filled, so that both blits start from the same pixels.
    CopyPixels(*expected, *dst);

    ZBlitFX fx;
    fx.m_flags = sc.flags;
    if (rng() % 3 == 0)
        fx.m_flags |= ZBLITFX_MIRROR;
    if (rng() % 2 == 0)
        fx.m_flags2 |= ZBLITFX2_LOW_INDEX_TRANSLUCENT;
    fx.m_fx.ddckSrcColorkey.dwColorSpaceLowValue = PickKey(rng, src->pixi);
    // Must follow the possible change of source above, or the altered entry would be lost with the
    // old image.
    if (src->pixi.GetBitCount() == 8 && rng() % 3 == 0)
        src->pixi.GetColorTable()[0] = RGBQUAD{0, 0, 0, BYTE(rng())};
    DWORD alphas[] = {0, 255, 8, 7, 128, 300, DWORD(rng() % 256)};
    fx.m_fx.dwAlphaSrcConst = alphas[rng() % 7];
    // One time in eight the z value is 70,000, more than a 16-bit z-buffer can hold.
    fx.m_fx.dwZSrcConst = rng() % 8 == 0 ? 70000 : rng() % 256;

    // z-buffers and alpha surfaces: usually fitting, sometimes of the wrong depth or too small.
    SHORT zBits = sc.src.bits == 16 ? 16 : 8;
    if (rng() % 8 == 0)
        zBits = zBits == 16 ? 8 : 16;
    // Shared by the z-buffer, which is sized to the destination, and the alpha surface, which is
    // sized to the source; both are then two pixels short each way.
    LONG shrink = rng() % 6 == 0 ? 2 : 0;
    bool zTop = rng() % 2;
    auto z = std::make_unique<TestImage>(zBits, dw - shrink, zTop ? -(dhh - shrink) : dhh - shrink);
    // The model gets a z-buffer of its own, so that depth values written by one blit cannot affect
    // the other.
    auto zExpected = std::make_unique<TestImage>(zBits, dw - shrink, zTop ? -(dhh - shrink) : dhh - shrink);
    FillRandom(z->pixi, rng);
    CopyPixels(*zExpected, *z);
    SHORT aBits = rng() % 8 == 0 ? 16 : 8;
    bool aTop = rng() % 2;
    auto alpha = std::make_unique<TestImage>(aBits, sw - shrink, aTop ? -(shh - shrink) : shh - shrink);
    FillRandom(alpha->pixi, rng);
    // Every third byte becomes an extreme, 255 at even and 0 at odd positions: byte 0 is 255, byte
    // 3 is 0, byte 6 is 255.
    for (size_t i = 0; i < alpha->bits.size(); i += 3)
        alpha->bits[i] = (i % 2) ? 0 : 255;

    RECT sr = rng() % 8 == 0 ? RandomRect(rng, sw, shh, 3) : InsideRect(rng, sw, shh);
    RECT dr;
    if (sc.stretch) {
        // Drawn independently of the source rectangle, so it may shrink, enlarge or by chance keep
        // the size.
        dr = RandomRect(rng, dw, dhh, 4);
    } else {
        // The corner may lie left of or above the image, or right at its far edge, where nothing
        // is left to draw.
        std::uniform_int_distribution<LONG> x(-4, dw), y(-3, dhh);
        LONG l = x(rng), t = y(rng);
        dr = RECT{l, t, l + RectWidth(sr), t + RectHeight(sr)};
    }

    fx.m_zBuffer = &z->pixi;
    fx.m_alphaSurface = &alpha->pixi;
    // The copy takes over flags, second flags, key and both surfaces; only the z-buffer is then
    // exchanged.
    ZBlitFX model(fx);
    model.m_zBuffer = &zExpected->pixi;
    // Effects are always passed when the scenario has flags. Without flags half the trials pass
    // null, which also drops the random mirroring and second flags.
    ZBlitFX* useFx = sc.flags || rng() % 2 ? &fx : nullptr;

    // Kept to tell whether the blit changed anything at all.
    std::vector<BYTE> before = dst->bits;
    bool want = ReferenceBlit(expected->pixi, dr, src->pixi, sr, useFx ? &model : nullptr);
    bool got = TKX_Blit(&dst->pixi, &dr, &src->pixi, &sr, useFx);
    // A failed assertion leaves only this function, with the counts not updated; the caller has to
    // ask for the failure.
    ASSERT_EQ(got, want);
    ASSERT_EQ(dst->bits, expected->bits);
    ASSERT_EQ(z->bits, zExpected->bits);
    *changed += dst->bits != before;
    *refused += !got;
}

class BlitRoutines : public testing::TestWithParam<Scenario> {};

TEST_P(BlitRoutines, MatchTheModelBitForBit)
{
    const Scenario& sc = GetParam();
    // The seed depends on the scenario alone, so each one repeats the same trials on every run.
    std::mt19937 rng(sc.src.bits * 1000 + sc.dst.bits * 10 + sc.flags % 977 + sc.stretch);
    // Counted over 160 trials. For DRAWS a single changed image is enough, but a single refusal
    // fails the test.
    int changed = 0, refused = 0;
    for (bool srcTop : {false, true})
        for (bool dstTop : {false, true})
            for (int trial = 0; trial < 40; ++trial) {
                SCOPED_TRACE(testing::Message() << "source " << (srcTop ? "top-down" : "bottom-up") << ", destination "
                                                << (dstTop ? "top-down" : "bottom-up") << ", trial " << trial);
                RunTrial(sc, srcTop, dstTop, rng, &changed, &refused);
                // Without this check the loop would go on after a failed trial and report it many
                // times over.
                if (HasFatalFailure())
                    return;
            }
    // Stretched combinations without a routine still draw when clipping leaves equal sizes.
    if (sc.outcome == DRAWS)
        EXPECT_TRUE(changed > 0 && refused == 0);
    else if (sc.outcome == DRAWS_NOTHING)
        EXPECT_TRUE(changed == 0 && refused == 0);
    else
        EXPECT_GT(refused, 0);
}

// K and K2 lead to the same table entry, since either flag counts as a key; scenarios use both to
// cover each spelling.
const DWORD K = DDBLT_KEYSRCOVERRIDE, K2 = DDBLT_KEYSRC, AC = DDBLT_ALPHASRCCONSTOVERRIDE,
            AS = DDBLT_ALPHASRCSURFACEOVERRIDE, Z = DDBLT_ZBUFFERSRCCONSTOVERRIDE;
const Format F8{8, false}, F555{16, false}, F565{16, true}, F24{24, false}, F32{32, false};

// The refused combinations fall on empty table entries: 8 onto 5-5-5 without a key is index 24, 16
// onto 16 with constant alpha and z test is 123. The two that draw nothing share an entry with a
// real blend, because the table sees only depth 16 on both sides and cannot tell 5-5-5 from 5-6-5.
INSTANTIATE_TEST_SUITE_P(
    EveryRoutine, BlitRoutines,
    testing::Values(
        // 8 bits onto 8, 16, 24 and 32.
        Scenario{F8, F8, false, 0}, Scenario{F8, F8, false, K}, Scenario{F8, F555, false, K},
        Scenario{F8, F565, false, K2}, Scenario{F8, F24, false, 0}, Scenario{F8, F24, false, K},
        Scenario{F8, F24, false, Z}, Scenario{F8, F24, false, K | Z}, Scenario{F8, F24, true, 0},
        Scenario{F8, F24, true, K}, Scenario{F8, F24, true, Z}, Scenario{F8, F24, true, K | Z},
        Scenario{F8, F32, false, 0}, Scenario{F8, F32, false, K}, Scenario{F8, F32, false, Z},
        Scenario{F8, F32, false, K | Z}, Scenario{F8, F32, true, 0}, Scenario{F8, F32, true, K2},
        Scenario{F8, F32, true, Z}, Scenario{F8, F32, true, K | Z},
        // 16 bits onto 16 and 24.
        Scenario{F555, F555, false, 0}, Scenario{F565, F565, false, K}, Scenario{F555, F555, false, K},
        Scenario{F555, F555, false, Z}, Scenario{F565, F565, false, K | Z}, Scenario{F555, F555, false, AC},
        Scenario{F565, F565, false, AC | K}, Scenario{F555, F555, false, AS}, Scenario{F565, F565, false, AS | K},
        Scenario{F555, F555, false, AC | AS},
        // Alpha between 5-5-5 and 5-6-5 draws nothing.
        Scenario{F555, F565, false, AC, DRAWS_NOTHING}, Scenario{F565, F555, false, AS, DRAWS_NOTHING},
        Scenario{F555, F24, false, 0}, Scenario{F565, F24, false, 0},
        // Combinations without a routine.
        Scenario{F8, F555, false, 0, NO_ROUTINE}, Scenario{F8, F555, true, K, NO_ROUTINE},
        Scenario{F8, F8, true, 0, NO_ROUTINE}, Scenario{F8, F24, false, AC, NO_ROUTINE},
        Scenario{F555, F555, true, 0, NO_ROUTINE}, Scenario{F555, F555, false, AC | Z, NO_ROUTINE},
        Scenario{F555, F24, false, K, NO_ROUTINE}, Scenario{F555, F32, false, 0, NO_ROUTINE},
        Scenario{F24, F24, false, 0, NO_ROUTINE}, Scenario{F32, F32, false, 0, NO_ROUTINE},
        Scenario{F24, F555, false, K, NO_ROUTINE}, Scenario{Format{15, false}, F555, false, 0, NO_ROUTINE},
        Scenario{F555, Format{15, false}, false, 0, NO_ROUTINE}, Scenario{Format{1, false}, F8, false, 0, NO_ROUTINE},
        Scenario{F8, Format{1, false}, false, 0, NO_ROUTINE}),
    ScenarioName);

// Stretches of rows and columns longer than 32,768 pixels, where the 16.16 steps and their
// products pass 32 bits.
TEST(BlitRoutines, LongStretchesMatchTheModel)
{
    std::mt19937 rng(5);
    // A length of 40,000 in 16.16 form is 2,621,440,000, above the largest signed 32-bit value.
    // The two lengths differ by one, so each case is a real stretch with a ratio just off 1, once
    // enlarging and once shrinking in each direction.
    struct Row {
        LONG from, to;
        bool vertical, dstTopDown;
        SHORT dstBits;
        DWORD flags;
    } rows[] = {
        {40000, 40001, false, false, 24, 0},
        {40001, 40000, false, true, 32, K},
        {40000, 40001, true, true, 24, K | Z},
        {40001, 40000, true, false, 32, Z},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.from << " to " << r.to << (r.vertical ? " rows" : " columns"));
        // The other dimension is a single pixel, which keeps the images small despite their
        // length.
        LONG sw = r.vertical ? 1 : r.from, sh = r.vertical ? r.from : 1;
        LONG dw = r.vertical ? 1 : r.to, dh = r.vertical ? r.to : 1, dhSigned = r.dstTopDown ? -dh : dh;
        // Only the destination varies its row order; the source is always bottom-up here.
        TestImage src(8, sw, sh), dst(r.dstBits, dw, dhSigned), expected(r.dstBits, dw, dhSigned);
        TestImage z(8, dw, dh), zExpected(8, dw, dh);
        FillRandom(src.pixi, rng);
        FillRandom(dst.pixi, rng);
        FillRandom(z.pixi, rng);
        CopyPixels(expected, dst);
        CopyPixels(zExpected, z);
        ZBlitFX fx;
        fx.m_flags = r.flags;
        // The key is the colour index of the first pixel, so a keyed case has at least one pixel
        // to leave out.
        fx.m_fx.ddckSrcColorkey.dwColorSpaceLowValue = src.pixi.GetPixel(0, 0);
        fx.m_fx.dwZSrcConst = 128;
        fx.m_zBuffer = &z.pixi;
        ZBlitFX model(fx);
        // As in RunTrial, each blit writes to a z-buffer of its own.
        model.m_zBuffer = &zExpected.pixi;
        RECT sr = {0, 0, sw, sh}, dr = {0, 0, dw, dh};
        ASSERT_TRUE(ReferenceBlit(expected.pixi, dr, src.pixi, sr, &model));
        ASSERT_TRUE(TKX_Blit(&dst.pixi, &dr, &src.pixi, &sr, &fx));
        // Not a fatal check, so the z-buffer and the remaining cases are still compared after a
        // mismatch.
        EXPECT_EQ(dst.bits, expected.bits);
        EXPECT_EQ(z.bits, zExpected.bits);
    }
}

}  // namespace
