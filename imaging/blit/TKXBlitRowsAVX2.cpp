// The AVX2 row kernels: 8-bit indexes 32 at a time and 16-bit blends sixteen pixels at a time,
// the rest of each row through the portable kernels. Built for AVX2 only and run only where the
// processor has it.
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

// The low or high bytes of the table as sixteen 16-entry pieces, each in both 128-bit lanes.
struct Pieces {
    alignas(32) BYTE bytes[2][16][32];
    explicit Pieces(const WORD* table)
    {
        for (int plane = 0; plane < 2; ++plane)
            for (int i = 0; i < 256; ++i)
                bytes[plane][i >> 4][i & 15] = bytes[plane][i >> 4][16 + (i & 15)] =
                    static_cast<BYTE>(table[i] >> (8 * plane));
    }
};

// Per index of 32: its low four bits where bits 6 and 7 equal kGroup, else the top bit set,
// which makes a byte shuffle give 0 there.
template <int kGroup>
TKX_TARGET_AVX2 inline __m256i Control(__m256i v)
{
    __m256i x = _mm256_xor_si256(_mm256_and_si256(v, _mm256_set1_epi8(static_cast<char>(0xCF))),
                                 _mm256_set1_epi8(static_cast<char>(kGroup << 6)));
    return _mm256_adds_epu8(x, _mm256_set1_epi8(0x70));
}

// The shuffle controls of 32 indexes, shared by the low and the high bytes.
struct Controls {
    __m256i group[4];
    __m256i bit4, bit5;  // bits 4 and 5 of each index moved to its byte's top bit
};

TKX_TARGET_AVX2 inline Controls MakeControls(__m256i v)
{
    return Controls{{Control<0>(v), Control<1>(v), Control<2>(v), Control<3>(v)},
                    _mm256_slli_epi16(v, 3),
                    _mm256_slli_epi16(v, 2)};
}

TKX_TARGET_AVX2 inline __m256i Shuffle(const BYTE* piece, __m256i control)
{
    return _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(piece)), control);
}

// The pieces whose bits 4 and 5 are kLow, merged by OR: of the four, only the index's own
// group gives a byte.
template <int kLow>
TKX_TARGET_AVX2 inline __m256i Merged(const BYTE (*pieces)[32], const Controls& c)
{
    return _mm256_or_si256(_mm256_or_si256(Shuffle(pieces[kLow], c.group[0]), Shuffle(pieces[4 + kLow], c.group[1])),
                           _mm256_or_si256(Shuffle(pieces[8 + kLow], c.group[2]), Shuffle(pieces[12 + kLow], c.group[3])));
}

// One byte of the pixels of 32 indexes: piece index >> 4 looked up by the low four bits.
TKX_TARGET_AVX2 inline __m256i Lookup(const BYTE (*pieces)[32], const Controls& c)
{
    return _mm256_blendv_epi8(_mm256_blendv_epi8(Merged<0>(pieces, c), Merged<1>(pieces, c), c.bit4),
                              _mm256_blendv_epi8(Merged<2>(pieces, c), Merged<3>(pieces, c), c.bit4), c.bit5);
}

template <bool kKeyed>
TKX_TARGET_AVX2 void Index16(const TKX_BlitArea& a, const WORD* table, DWORD key)
{
    const Pieces pieces(table);
    const __m256i k = _mm256_set1_epi8(static_cast<char>(key));
    for (LONG j = 0; j < a.height; ++j) {
        BYTE* d = TKX_BlitRow(a.dst, a.dstAdvance, j);
        const BYTE* s = TKX_BlitRow(a.src, a.srcAdvance, j);
        LONG i = 0;
        for (; i + 32 <= a.width; i += 32) {
            __m256i v = Load256(s + i);
            const Controls controls = MakeControls(v);
            __m256i lo = Lookup(pieces.bytes[0], controls), hi = Lookup(pieces.bytes[1], controls);
            // Interleaved in each lane, then the lanes put in order.
            __m256i a0 = _mm256_unpacklo_epi8(lo, hi), a1 = _mm256_unpackhi_epi8(lo, hi);
            __m256i p0 = _mm256_permute2x128_si256(a0, a1, 0x20), p1 = _mm256_permute2x128_si256(a0, a1, 0x31);
            if constexpr (kKeyed) {
                __m256i hit = _mm256_cmpeq_epi8(v, k);
                if (_mm256_movemask_epi8(hit)) {
                    __m256i h0 = _mm256_unpacklo_epi8(hit, hit), h1 = _mm256_unpackhi_epi8(hit, hit);
                    p0 = _mm256_blendv_epi8(p0, Load256(d + 2 * i), _mm256_permute2x128_si256(h0, h1, 0x20));
                    p1 = _mm256_blendv_epi8(p1, Load256(d + 2 * i + 32), _mm256_permute2x128_si256(h0, h1, 0x31));
                }
            }
            Store256(d + 2 * i, p0);
            Store256(d + 2 * i + 32, p1);
        }
        TKX_BlitRowIndex16_Portable(d + 2 * i, s + i, a.width - i, table, key);
    }
}

}  // namespace

void TKX_BlitIndex16_AVX2(const TKX_BlitArea& area, const WORD* table, DWORD key)
{
    if (key <= 0xFF)
        Index16<true>(area, table, key);
    else
        Index16<false>(area, table, key);
}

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
