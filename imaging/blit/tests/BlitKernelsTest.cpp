// The row kernels of every kernel set the processor has (portable, AVX2, AVX-512) against the
// per-pixel model on wide rows, so full vector blocks and every row end are drawn bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>

#include "imaging/blit/TKXBlit.h"
#include "imaging/blit/TKXBlitRows.h"
#include "imaging/blit/tests/support/BlitReference.h"

using namespace tkx::test;

namespace {

// Draws random images with TKX_Blit under each kernel set and demands the same bytes as the slow
// per-pixel ReferenceBlit. A test picks its set through a KernelsInUse guard, skips itself when
// the processor refuses the set, and puts the former set back when it ends. One parameterised test
// varies widths, keys, alpha and rectangles; another runs through every pair of channel values at
// every level. Both copy the destination before drawing, since the model and the kernels must
// start from the same pixels.
const char* KernelsName(TKX_BlitKernels k)
{
    switch (k) {
    case TKX_BlitKernels::Portable: return "Portable";
    case TKX_BlitKernels::AVX2: return "AVX2";
    default: return "AVX512";
    }
}

// Chooses a kernel set for one test and restores the one in use afterwards.
class KernelsInUse {
public:
    // The members are initialised in the order of their declaration, so the set in use is saved
    // before the new one is chosen. Swapping the declarations would save the new set instead.
    explicit KernelsInUse(TKX_BlitKernels k) : m_saved(TKX_BlitGetKernels()), m_ok(TKX_BlitSetKernels(k)) {}
    ~KernelsInUse() { TKX_BlitSetKernels(m_saved); }
    bool ok() const { return m_ok; }

private:
    // Must stay declared above m_ok, for the order the constructor relies on.
    TKX_BlitKernels m_saved;
    // False when the set was refused; the test must then skip, or it would check the previous set
    // under the wrong name.
    bool m_ok;
};

TEST(BlitKernels, TheWidestSupportedSetIsInUseAndOthersCanBeChosen)
{
    // The loop goes from narrower to wider, so the last supported set wins.
    TKX_BlitKernels widest = TKX_BlitKernels::Portable;
    for (TKX_BlitKernels k : {TKX_BlitKernels::AVX2, TKX_BlitKernels::AVX512})
        if (TKX_BlitKernelsSupported(k))
            widest = k;
    EXPECT_TRUE(TKX_BlitKernelsSupported(TKX_BlitKernels::Portable));
    // Holds only while every earlier test has restored the set it found, which the guard does in
    // its destructor.
    EXPECT_EQ(TKX_BlitGetKernels(), widest);
    {
        // The inner block ends the guard's life before the next check, which then sees the
        // restored set.
        KernelsInUse portable(TKX_BlitKernels::Portable);
        EXPECT_TRUE(portable.ok());
        EXPECT_EQ(TKX_BlitGetKernels(), TKX_BlitKernels::Portable);
    }
    EXPECT_EQ(TKX_BlitGetKernels(), widest);
    // A set the processor lacks is refused and changes nothing.
    for (TKX_BlitKernels k : {TKX_BlitKernels::AVX2, TKX_BlitKernels::AVX512})
        if (!TKX_BlitKernelsSupported(k)) {
            EXPECT_FALSE(TKX_BlitSetKernels(k));
            EXPECT_EQ(TKX_BlitGetKernels(), widest);
        }
}

// A blit served by a vector kernel: 8-bit indexes onto 16 bits, or a 16-bit blend.
struct Job {
    const char* name;
    // Either 8 or 16; a 16-bit source has the same channel layout as the destination.
    SHORT srcBits;
    bool is565;
    DWORD flags;
};

// A negative height makes a top-down image, as in a Windows bitmap header.
std::unique_ptr<TestImage> Image16(bool is565, LONG width, LONG height)
{
    if (!is565)
        return std::make_unique<TestImage>(16, width, height);
    std::vector<BYTE> info = Info565(width, height);
    return std::make_unique<TestImage>(AsInfo(info));
}

std::unique_ptr<TestImage> Copy16(const TestImage& from, bool is565)
{
    // The row order must match as well as the size: the bytes are copied as they lie in memory and
    // later compared the same way. The height is negated again for a top-down image to keep that
    // order.
    auto to = Image16(is565, from.pixi.GetWidth(), from.pixi.IsTopDown() ? -from.pixi.GetHeight() : from.pixi.GetHeight());
    std::memcpy(to->bits.data(), from.bits.data(), to->bits.size());
    return to;
}

// Few distinct values now and then, so that keys fall in most vector blocks.
void FillPixels(TestImage& image, std::mt19937& rng)
{
    FillRandom(image.pixi, rng);
    // One image in three gets pixel values of 0 to 3 only. The first byte of each pixel is masked,
    // and for 16 bits the second is cleared, so a key taken from the image matches about a quarter
    // of its pixels.
    if (rng() % 3 == 0) {
        size_t step = image.pixi.GetBitCount() / 8;
        for (size_t i = 0; i < image.bits.size(); i += step)
            image.bits[i] &= 3;
        if (step == 2)
            for (size_t i = 1; i < image.bits.size(); i += 2)
                image.bits[i] = 0;
    }
}

void PrintTo(const Job& job, std::ostream* os) { *os << job.name; }

class BlitKernelRows : public testing::TestWithParam<std::tuple<TKX_BlitKernels, Job>> {};

TEST_P(BlitKernelRows, MatchTheModelBitForBit)
{
    auto [kernels, job] = GetParam();
    KernelsInUse use(kernels);
    if (!use.ok())
        GTEST_SKIP() << KernelsName(kernels) << " is not available on this processor";
    // Seeded from the job alone, so every kernel set draws the same trials and a failure can be
    // repeated.
    std::mt19937 rng(job.flags + job.srcBits + job.is565);
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        // Widths of 1 to 300 cover rows shorter than one vector as well as many full blocks with a
        // remainder.
        LONG w = 1 + LONG(rng() % 300), h = 1 + LONG(rng() % 4);
        bool srcTop = rng() % 2, dstTop = rng() % 2;
        auto src = job.srcBits == 8 ? std::make_unique<TestImage>(8, w, srcTop ? -h : h)
                                    : Image16(job.is565, w, srcTop ? -h : h);
        // Five pixels wider than the source, while the blit starts at 0 to 7: a full row placed at
        // 7 runs two pixels over the right edge and is clipped.
        auto dst = Image16(job.is565, w + 5, dstTop ? -h : h);
        FillPixels(*src, rng);
        FillPixels(*dst, rng);
        auto alpha = std::make_unique<TestImage>(8, w, rng() % 2 ? -h : h);
        FillRandom(alpha->pixi, rng);
        // About a quarter of the alpha bytes are forced to 0 or 255, so the two extremes turn up
        // among mixed values within one block.
        for (BYTE& a : alpha->bits)
            a = rng() % 4 == 0 ? BYTE(rng() % 2 ? 255 : 0) : a;

        ZBlitFX fx;
        fx.m_flags = job.flags;
        fx.m_alphaSurface = &alpha->pixi;
        // If a level spans eight alpha values, as the blend test below takes it, 7 and 8 lie on
        // either side of a level boundary; 300 does not fit in a byte.
        DWORD alphas[] = {255, 8, 7, 300, DWORD(1 + rng() % 254)};
        fx.m_fx.dwAlphaSrcConst = alphas[rng() % 5];
        // One time in five the key is beyond the range of an 8- or 16-bit pixel, otherwise it is a
        // value the source really holds.
        fx.m_fx.ddckSrcColorkey.dwColorSpaceLowValue =
            rng() % 5 == 0 ? 0xFFFFFFFFu : src->pixi.GetPixel(int(rng() % DWORD(w)), int(rng() % DWORD(h)));
        if (rng() % 4 == 0)
            fx.m_flags2 |= ZBLITFX2_LOW_INDEX_TRANSLUCENT;
        // Only sources with a colour table take part. Entry 0 becomes black with a random fourth
        // byte, which the kernels must treat just as the model does.
        if (src->pixi.GetColorTable() && rng() % 3 == 0)
            src->pixi.GetColorTable()[0] = RGBQUAD{0, 0, 0, BYTE(rng())};

        // Whole rows, or a part of them placed anywhere (clipped at the right now and then).
        LONG left = LONG(rng() % DWORD(w)), right = left + 1 + LONG(rng() % DWORD(w - left));
        RECT sr = rng() % 2 ? RECT{0, 0, w, h} : RECT{left, 0, right, h};
        LONG at = LONG(rng() % 8);
        // As wide as the source rectangle, so that the blit never counts as a stretch.
        RECT dr = {at, 0, at + RectWidth(sr), h};

        // Taken before either blit runs, because blending and keyed pixels depend on what the
        // destination held.
        auto expected = Copy16(*dst, job.is565);
        ASSERT_TRUE(ReferenceBlit(expected->pixi, dr, src->pixi, sr, &fx));
        ASSERT_TRUE(TKX_Blit(&dst->pixi, &dr, &src->pixi, &sr, &fx));
        // Compares the whole buffer, so a write outside the rectangle fails as well.
        ASSERT_EQ(dst->bits, expected->bits);
    }
}

// Every pair of 5-bit channel values at every level, in all three channels at once; the bits
// outside the blended fields (bit 15 of 5-5-5, the low green bit of 5-6-5) set at random.
class BlitKernelBlends : public testing::TestWithParam<TKX_BlitKernels> {};

TEST_P(BlitKernelBlends, EveryChannelPairAtEveryLevelMatchesTheModel)
{
    KernelsInUse use(GetParam());
    if (!use.ok())
        GTEST_SKIP() << KernelsName(GetParam()) << " is not available on this processor";
    std::mt19937 rng(7);
    for (bool is565 : {false, true})
        for (DWORD level = 0; level < 32; ++level) {
            SCOPED_TRACE(testing::Message() << (is565 ? "5-6-5" : "5-5-5") << " level " << level);
            // 1,024 pixels in one row give each of the 32 x 32 pairs its own pixel.
            auto src = Image16(is565, 1024, 1), dst = Image16(is565, 1024, 1);
            // Green has six bits in 5-6-5; shifting by 6 puts the five-bit value in its upper bits
            // and leaves bit 5 as the spare one.
            int red = is565 ? 11 : 10, green = is565 ? 6 : 5;
            WORD spare = is565 ? 0x0020 : 0x8000;
            for (int p = 0; p < 1024; ++p) {
                DWORD a = DWORD(p) / 32, b = DWORD(p) % 32;
                // Each channel pairs the values differently but still meets all 1,024 pairs. Pixel
                // 37 has a = 1 and b = 5: the source gets red 1, green 5, blue 30 and the
                // destination red 5, green 1, blue 26.
                SetPixel(src->pixi, p, 0, a << red | b << green | (31 - a) | (rng() % 2 ? spare : 0));
                SetPixel(dst->pixi, p, 0, b << red | a << green | (31 - b) | (rng() % 2 ? spare : 0));
            }
            auto expected = Copy16(*dst, is565);
            ZBlitFX fx;
            fx.m_flags = DDBLT_ALPHASRCCONSTOVERRIDE;
            // Stays inside the eight values of its level: level 3 gives 25 to 30, level 31 gives
            // 249 to 254.
            fx.m_fx.dwAlphaSrcConst = level * 8 + 1 + rng() % 6;  // 1 to 254: always a blend
            RECT r = {0, 0, 1024, 1};
            ASSERT_TRUE(ReferenceBlit(expected->pixi, r, src->pixi, r, &fx));
            ASSERT_TRUE(TKX_Blit(&dst->pixi, &r, &src->pixi, &r, &fx));
            ASSERT_EQ(dst->bits, expected->bits);
        }
}

INSTANTIATE_TEST_SUITE_P(EveryKernelSet, BlitKernelBlends,
                         testing::Values(TKX_BlitKernels::Portable, TKX_BlitKernels::AVX2, TKX_BlitKernels::AVX512),
                         [](const testing::TestParamInfo<TKX_BlitKernels>& info) { return KernelsName(info.param); });

// Both 8-bit jobs carry a key because the blit table has no unkeyed routine from 8 to 16 bits. One
// uses each key flag, which the table treats alike.
const Job kJobs[] = {
    {"Index555Keyed", 8, false, DDBLT_KEYSRCOVERRIDE},
    {"Index565Keyed", 8, true, DDBLT_KEYSRC},
    {"Blend555Constant", 16, false, DDBLT_ALPHASRCCONSTOVERRIDE},
    {"Blend565ConstantKeyed", 16, true, DDBLT_ALPHASRCCONSTOVERRIDE | DDBLT_KEYSRCOVERRIDE},
    {"Blend555SurfaceKeyed", 16, false, DDBLT_ALPHASRCSURFACEOVERRIDE | DDBLT_KEYSRCOVERRIDE},
    {"Blend565Surface", 16, true, DDBLT_ALPHASRCSURFACEOVERRIDE},
};

// Runs every job under every set, 18 tests in all.
INSTANTIATE_TEST_SUITE_P(EveryKernelSet, BlitKernelRows,
                         testing::Combine(testing::Values(TKX_BlitKernels::Portable, TKX_BlitKernels::AVX2,
                                                          TKX_BlitKernels::AVX512),
                                          testing::ValuesIn(kJobs)),
                         [](const testing::TestParamInfo<BlitKernelRows::ParamType>& info) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores, as in AVX2_Index555Keyed.
                             return std::string(KernelsName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
