// The AVX2 row kernels: 16-bit blends sixteen pixels at a time, the rest of each row through
// the portable kernels. Built for AVX2 only and run only where the processor has it. (Indexes
// stay with the portable kernel: gathers from the table measured slower than its loads.)
#include "imaging/blit/TKXBlitKernels.h"

#if TKX_BLIT_X86

#include <immintrin.h>

namespace {

TKX_TARGET_AVX2 inline __m256i Load256(const BYTE* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
TKX_TARGET_AVX2 inline void Store256(BYTE* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// The 5-bit channel at bit kShift of sixteen pixels blended at per-lane levels, in place:
// d + floor((s - d) * level / 32), which equals (s * level + d * (32 - level)) >> 5.
template <int kShift>
TKX_TARGET_AVX2 inline __m256i Channel(__m256i s, __m256i d, __m256i level)
{
    __m256i cs = _mm256_srli_epi16(s, kShift), cd = _mm256_srli_epi16(d, kShift);
    if constexpr (kShift < 11) {
        const __m256i five = _mm256_set1_epi16(31);
        cs = _mm256_and_si256(cs, five);
        cd = _mm256_and_si256(cd, five);
    }
    __m256i c = _mm256_add_epi16(cd, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(cs, cd), level), 5));
    return _mm256_slli_epi16(c, kShift);
}

// Sixteen pixels blended, 5-5-5 (bit 15 clear) or 5-6-5 (green through its five high bits).
template <bool kIs555>
TKX_TARGET_AVX2 inline __m256i Blend(__m256i s, __m256i d, __m256i level)
{
    constexpr int red = kIs555 ? 10 : 11, green = kIs555 ? 5 : 6;
    return _mm256_or_si256(_mm256_or_si256(Channel<red>(s, d, level), Channel<green>(s, d, level)),
                           Channel<0>(s, d, level));
}

template <bool kIs555, bool kKeyed>
TKX_TARGET_AVX2 void Blend16(const TKX_BlitArea& a, DWORD level, DWORD key, const BYTE* levels)
{
    const __m256i l = _mm256_set1_epi16(static_cast<short>(level)), k = _mm256_set1_epi16(static_cast<short>(key));
    for (LONG j = 0; j < a.height; ++j) {
        BYTE* d = TKX_BlitRow(a.dst, a.dstAdvance, j);
        const BYTE* s = TKX_BlitRow(a.src, a.srcAdvance, j);
        LONG i = 0;
        for (; i + 16 <= a.width; i += 16) {
            __m256i sv = Load256(s + 2 * i), dv = Load256(d + 2 * i);
            __m256i out = Blend<kIs555>(sv, dv, l);
            if constexpr (kKeyed)
                out = _mm256_blendv_epi8(out, dv, _mm256_cmpeq_epi16(sv, k));
            Store256(d + 2 * i, out);
        }
        TKX_BlitRowBlend16_Portable(d + 2 * i, s + 2 * i, a.width - i, level, key, kIs555, levels);
    }
}

template <bool kIs555, bool kKeyed>
TKX_TARGET_AVX2 void BlendAlpha16(const TKX_BlitArea& a, DWORD key, const BYTE* levels)
{
    const __m256i k = _mm256_set1_epi16(static_cast<short>(key));
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    for (LONG j = 0; j < a.height; ++j) {
        BYTE* d = TKX_BlitRow(a.dst, a.dstAdvance, j);
        const BYTE* s = TKX_BlitRow(a.src, a.srcAdvance, j);
        const BYTE* m = TKX_BlitRow(a.alpha, a.alphaAdvance, j);
        LONG i = 0;
        for (; i + 16 <= a.width; i += 16) {
            __m256i sv = Load256(s + 2 * i), dv = Load256(d + 2 * i);
            __m256i av = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i)));
            __m256i out = _mm256_blendv_epi8(Blend<kIs555>(sv, dv, _mm256_srli_epi16(av, 3)), sv,
                                             _mm256_cmpeq_epi16(av, full));
            __m256i keep = _mm256_cmpeq_epi16(av, zero);
            if constexpr (kKeyed)
                keep = _mm256_or_si256(keep, _mm256_cmpeq_epi16(sv, k));
            Store256(d + 2 * i, _mm256_blendv_epi8(out, dv, keep));
        }
        TKX_BlitRowBlendAlpha16_Portable(d + 2 * i, s + 2 * i, m + i, a.width - i, key, kIs555, levels);
    }
}

}  // namespace

void TKX_BlitBlend16_AVX2(const TKX_BlitArea& area, DWORD level, DWORD key, bool is555, const BYTE* levels)
{
    bool keyed = key <= 0xFFFF;
    if (is555)
        keyed ? Blend16<true, true>(area, level, key, levels) : Blend16<true, false>(area, level, key, levels);
    else
        keyed ? Blend16<false, true>(area, level, key, levels) : Blend16<false, false>(area, level, key, levels);
}

void TKX_BlitBlendAlpha16_AVX2(const TKX_BlitArea& area, DWORD key, bool is555, const BYTE* levels)
{
    bool keyed = key <= 0xFFFF;
    if (is555)
        keyed ? BlendAlpha16<true, true>(area, key, levels) : BlendAlpha16<true, false>(area, key, levels);
    else
        keyed ? BlendAlpha16<false, true>(area, key, levels) : BlendAlpha16<false, false>(area, key, levels);
}

#endif
