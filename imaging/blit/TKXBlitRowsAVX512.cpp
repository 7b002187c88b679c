// The AVX-512 row kernels: 64 indexes or 32 16-bit pixels at a time, the end of each row under
// a lane mask (masked loads and stores touch no byte beyond the row). Built for AVX-512 F, BW,
// VL and VBMI only and run only where the processor has them.
#include "imaging/blit/TKXBlitKernels.h"

#if TKX_BLIT_X86

#include <immintrin.h>

namespace {

// The lanes below n of 32 or 64.
inline __mmask32 Lanes32(LONG n) { return n >= 32 ? ~__mmask32(0) : (__mmask32(1) << n) - 1; }
inline __mmask64 Lanes64(LONG n) { return n >= 64 ? ~__mmask64(0) : (__mmask64(1) << n) - 1; }

TKX_TARGET_AVX512 inline __m512i Set16(int v) { return _mm512_set1_epi16(static_cast<short>(v)); }
// Where `mask` is set `a`, elsewhere `b`.
TKX_TARGET_AVX512 inline __m512i Select(__m512i mask, __m512i a, __m512i b) { return _mm512_ternarylogic_epi32(a, b, mask, 0xE4); }

// The factors of a blend at per-lane levels: level and 32 - level, and both moved up so that a
// high product with the red channel left in place (at bit 10 or 11) is the plain product.
template <bool kIs555>
struct Weights {
    static constexpr int kLift = kIs555 ? 6 : 5;
    __m512i up, down, upHigh, downHigh;
    TKX_TARGET_AVX512 explicit Weights(__m512i level)
        : up(level), down(_mm512_sub_epi16(Set16(32), level)), upHigh(_mm512_slli_epi16(up, kLift)),
          downHigh(_mm512_slli_epi16(down, kLift))
    {
    }
};

// The channel under `mask` of s * level + d * (32 - level), in place.
template <bool kIs555>
TKX_TARGET_AVX512 inline __m512i Weighed(__m512i s, __m512i d, __m512i mask, const Weights<kIs555>& w)
{
    return _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(s, mask), w.up),
                            _mm512_mullo_epi16(_mm512_and_si512(d, mask), w.down));
}

// 32 pixels blended: per channel s * level + d * (32 - level) (at most 992), shifted right by
// 5, which is the alpha table's entry. Each channel stays in place: green and blue products
// stay below 2^16, red takes the high product. 5-5-5 leaves bit 15 clear; 5-6-5 blends green
// through its five high bits and leaves bit 5 clear.
template <bool kIs555>
TKX_TARGET_AVX512 inline __m512i Blend(__m512i s, __m512i d, const Weights<kIs555>& w)
{
    const __m512i redMask = Set16(kIs555 ? 0x7C00 : 0xF800), greenMask = Set16(kIs555 ? 0x03E0 : 0x07C0),
                  blueMask = Set16(0x1F);
    __m512i red = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_and_si512(s, redMask), w.upHigh),
                                   _mm512_mulhi_epu16(_mm512_and_si512(d, redMask), w.downHigh));
    red = _mm512_slli_epi16(red, kIs555 ? 5 : 6);              // its top five bits to bits 10 or 11
    __m512i green = _mm512_srli_epi16(Weighed(s, d, greenMask, w), 5);  // top five bits to bits 5 or 6
    __m512i blue = _mm512_srli_epi16(Weighed(s, d, blueMask, w), 5);
    // Each field from its own channel; the bits below green are blue's (bit 5 of 5-6-5 zero).
    __m512i low = Select(Set16(kIs555 ? 0x1F : 0x3F), blue, green);
    return Select(redMask, red, low);
}

// 32 pixels at a constant level, the destination kept under the key.
template <bool kIs555, bool kKeyed>
TKX_TARGET_AVX512 inline __m512i BlendAt(__m512i s, __m512i d, const Weights<kIs555>& w, __m512i key)
{
    __m512i out = Blend<kIs555>(s, d, w);
    if constexpr (kKeyed)
        out = _mm512_mask_mov_epi16(out, _mm512_cmpeq_epi16_mask(s, key), d);
    return out;
}

template <bool kIs555, bool kKeyed>
TKX_TARGET_AVX512 void Blend16(const TKX_BlitArea& a, DWORD level, DWORD key)
{
    const Weights<kIs555> w(Set16(static_cast<int>(level)));
    const __m512i k = Set16(static_cast<int>(key));
    for (LONG j = 0; j < a.height; ++j) {
        BYTE* d = TKX_BlitRow(a.dst, a.dstAdvance, j);
        const BYTE* s = TKX_BlitRow(a.src, a.srcAdvance, j);
        LONG i = 0;
        for (; i + 32 <= a.width; i += 32)
            _mm512_storeu_si512(d + 2 * i, BlendAt<kIs555, kKeyed>(_mm512_loadu_si512(s + 2 * i),
                                                                   _mm512_loadu_si512(d + 2 * i), w, k));
        if (i < a.width) {
            __mmask32 m = Lanes32(a.width - i);
            __m512i sv = _mm512_maskz_loadu_epi16(m, s + 2 * i), dv = _mm512_maskz_loadu_epi16(m, d + 2 * i);
            _mm512_mask_storeu_epi16(d + 2 * i, m, BlendAt<kIs555, kKeyed>(sv, dv, w, k));
        }
    }
}

// 32 pixels at the levels of their alpha bytes: 0 keeps the destination, 255 copies.
template <bool kIs555, bool kKeyed>
TKX_TARGET_AVX512 inline __m512i BlendBy(__m512i s, __m512i d, __m256i alpha, __m512i key)
{
    __m512i a = _mm512_cvtepu8_epi16(alpha);
    __m512i out = _mm512_mask_mov_epi16(Blend<kIs555>(s, d, Weights<kIs555>(_mm512_srli_epi16(a, 3))),
                                        _mm512_cmpeq_epi16_mask(a, Set16(255)), s);
    __mmask32 keep = _mm512_cmpeq_epi16_mask(a, _mm512_setzero_si512());
    if constexpr (kKeyed)
        keep |= _mm512_cmpeq_epi16_mask(s, key);
    return _mm512_mask_mov_epi16(out, keep, d);
}

template <bool kIs555, bool kKeyed>
TKX_TARGET_AVX512 void BlendAlpha16(const TKX_BlitArea& a, DWORD key)
{
    const __m512i k = Set16(static_cast<int>(key));
    for (LONG j = 0; j < a.height; ++j) {
        BYTE* d = TKX_BlitRow(a.dst, a.dstAdvance, j);
        const BYTE* s = TKX_BlitRow(a.src, a.srcAdvance, j);
        const BYTE* m = TKX_BlitRow(a.alpha, a.alphaAdvance, j);
        LONG i = 0;
        for (; i + 32 <= a.width; i += 32)
            _mm512_storeu_si512(d + 2 * i, BlendBy<kIs555, kKeyed>(
                                               _mm512_loadu_si512(s + 2 * i), _mm512_loadu_si512(d + 2 * i),
                                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + i)), k));
        if (i < a.width) {
            __mmask32 lanes = Lanes32(a.width - i);
            __m512i sv = _mm512_maskz_loadu_epi16(lanes, s + 2 * i), dv = _mm512_maskz_loadu_epi16(lanes, d + 2 * i);
            __m256i av = _mm256_maskz_loadu_epi8(lanes, m + i);
            _mm512_mask_storeu_epi16(d + 2 * i, lanes, BlendBy<kIs555, kKeyed>(sv, dv, av, k));
        }
    }
}

// Byte permutes: byte k of the even or odd bytes of two registers (the low and high bytes of
// 64 table entries), and the low and high bytes of 32 indexes interleaved into pixels (byte k
// of the result from low byte k / 2 when k is even, high byte k / 2 when odd).
struct Permutes {
    alignas(64) BYTE even[64];
    alignas(64) BYTE odd[64];
    alignas(64) BYTE first[64];
    alignas(64) BYTE second[64];
    constexpr Permutes() : even{}, odd{}, first{}, second{}
    {
        for (int k = 0; k < 64; ++k) {
            even[k] = static_cast<BYTE>(2 * k);
            odd[k] = static_cast<BYTE>(2 * k + 1);
        }
        for (int k = 0; k < 32; ++k) {
            first[2 * k] = static_cast<BYTE>(k);
            first[2 * k + 1] = static_cast<BYTE>(64 + k);
            second[2 * k] = static_cast<BYTE>(32 + k);
            second[2 * k + 1] = static_cast<BYTE>(96 + k);
        }
    }
};
constexpr Permutes kPermutes;

// 64 bytes of a table plane: the low or the high bytes of 64 entries.
TKX_TARGET_AVX512 inline __m512i Plane(const WORD* entries, const BYTE* bytes)
{
    return _mm512_permutex2var_epi8(_mm512_loadu_si512(entries), _mm512_load_si512(bytes),
                                    _mm512_loadu_si512(entries + 32));
}

// 64 indexes at a time: each byte of the 16-bit pixels is looked up in a 256-byte plane of
// the table held in four registers (two-register byte permutes, bit 7 choosing the pair).
template <bool kKeyed>
TKX_TARGET_AVX512 void Index16(const TKX_BlitArea& a, const WORD* table, DWORD key)
{
    const BYTE *even = kPermutes.even, *odd = kPermutes.odd;
    const __m512i l0 = Plane(table, even), l1 = Plane(table + 64, even), l2 = Plane(table + 128, even),
                  l3 = Plane(table + 192, even);
    const __m512i h0 = Plane(table, odd), h1 = Plane(table + 64, odd), h2 = Plane(table + 128, odd),
                  h3 = Plane(table + 192, odd);
    const __m512i first = _mm512_load_si512(kPermutes.first), second = _mm512_load_si512(kPermutes.second);
    const __m512i k = _mm512_set1_epi8(static_cast<char>(key));
    for (LONG j = 0; j < a.height; ++j) {
        BYTE* d = TKX_BlitRow(a.dst, a.dstAdvance, j);
        const BYTE* s = TKX_BlitRow(a.src, a.srcAdvance, j);
        for (LONG i = 0; i < a.width; i += 64) {
            __mmask64 lanes = Lanes64(a.width - i);
            __m512i v = _mm512_maskz_loadu_epi8(lanes, s + i);
            __mmask64 upper = _mm512_movepi8_mask(v);
            __m512i lo = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(l0, v, l1),
                                                _mm512_permutex2var_epi8(l2, v, l3));
            __m512i hi = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(h0, v, h1),
                                                _mm512_permutex2var_epi8(h2, v, h3));
            __m512i p0 = _mm512_permutex2var_epi8(lo, first, hi), p1 = _mm512_permutex2var_epi8(lo, second, hi);
            __mmask64 write = lanes;
            if constexpr (kKeyed)
                write &= ~_mm512_cmpeq_epi8_mask(v, k);
            if (write == ~__mmask64(0)) {
                _mm512_storeu_si512(d + 2 * i, p0);
                _mm512_storeu_si512(d + 2 * i + 64, p1);
            } else {
                _mm512_mask_storeu_epi16(d + 2 * i, static_cast<__mmask32>(write), p0);
                _mm512_mask_storeu_epi16(d + 2 * i + 64, static_cast<__mmask32>(write >> 32), p1);
            }
        }
    }
}

}  // namespace

void TKX_BlitIndex16_AVX512(const TKX_BlitArea& area, const WORD* table, DWORD key)
{
    if (key <= 0xFF)
        Index16<true>(area, table, key);
    else
        Index16<false>(area, table, key);
}

void TKX_BlitBlend16_AVX512(const TKX_BlitArea& area, DWORD level, DWORD key, bool is555, const BYTE*)
{
    bool keyed = key <= 0xFFFF;
    if (is555)
        keyed ? Blend16<true, true>(area, level, key) : Blend16<true, false>(area, level, key);
    else
        keyed ? Blend16<false, true>(area, level, key) : Blend16<false, false>(area, level, key);
}

void TKX_BlitBlendAlpha16_AVX512(const TKX_BlitArea& area, DWORD key, bool is555, const BYTE*)
{
    bool keyed = key <= 0xFFFF;
    if (is555)
        keyed ? BlendAlpha16<true, true>(area, key) : BlendAlpha16<true, false>(area, key);
    else
        keyed ? BlendAlpha16<false, true>(area, key) : BlendAlpha16<false, false>(area, key);
}

#endif
