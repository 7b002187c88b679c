// The row kernels' choice of kernel set, and the portable kernels. The vector paths compute
// each blended channel as (s * level + d * (32 - level)) >> 5, which is exactly the alpha
// table's entry, so every path gives the same pixels; the rest of a row goes through the table.
#include "imaging/blit/TKXBlitRows.h"

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>

#include "imaging/blit/TKXBlitKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The portable index kernel packs four pixels into one 64-bit word with the leftmost in the low
// bits. Another byte order would store them reversed.
static_assert(std::endian::native == std::endian::little, "pixel memory is read as little-endian words");

namespace {

WORD Load16(const BYTE* p)
{
    WORD v;
    // Copying the bytes avoids reading a WORD through a BYTE pointer, which may be unaligned.
    std::memcpy(&v, p, 2);
    return v;
}
void Store16(BYTE* p, WORD v) { std::memcpy(p, &v, 2); }

#if defined(__SSE2__)
// The unaligned forms are needed because a rectangle may start at any pixel of a row.
__m128i Load128(const BYTE* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store128(BYTE* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// Where `mask` is set `a`, elsewhere `b`.
__m128i Select(__m128i mask, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }

// Eight 16-bit pixels blended at per-lane levels: d + floor((s - d) * level / 32) per channel,
// which equals (s * level + d * (32 - level)) >> 5.
__m128i Blend8(__m128i s, __m128i d, __m128i level, bool is555)
{
    const __m128i five = _mm_set1_epi16(31);
    // The difference is signed and at most 31 * 32 = 992 in size, so it fits a 16-bit lane. The
    // arithmetic shift rounds down, which the equality with the table needs: s = 0, d = 1, level =
    // 1 gives 1 + (-1 >> 5) = 0, as does (0 + 31) >> 5. Rounding towards zero would give 1.
    auto channel = [&](int shift) {
        __m128i cs = _mm_and_si128(_mm_srli_epi16(s, shift), five);
        __m128i cd = _mm_and_si128(_mm_srli_epi16(d, shift), five);
        return _mm_add_epi16(cd, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(cs, cd), level), 5));
    };
    if (is555)
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(channel(10), 10), _mm_slli_epi16(channel(5), 5)), channel(0));
    // Green is taken from bit 6 up, leaving bit 5 clear just as TKX_Blend16 does, so vector and
    // table pixels in one row agree.
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(channel(11), 11), _mm_slli_epi16(channel(6), 6)), channel(0));
}
#endif

// The kernel sets the processor can run (and the system has enabled), and the one in use.
bool Supported(TKX_BlitKernels kernels)
{
#if TKX_BLIT_X86
    __builtin_cpu_init();  // the feature bits may be asked for before static constructors ran
#endif
    switch (kernels) {
    case TKX_BlitKernels::Portable:
        return true;
#if TKX_BLIT_X86
    case TKX_BlitKernels::AVX2:
        return __builtin_cpu_supports("avx2");
    case TKX_BlitKernels::AVX512:
        // All four extensions are required because the AVX-512 kernels are built for all four;
        // lacking one, the processor could meet an instruction it cannot run.
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
#endif
    // Without x86 support compiled in, the AVX sets end up here too and are refused.
    default:
        return false;
    }
}

TKX_BlitKernels Widest()
{
    // Ordered from widest to narrowest, since the first supported set wins.
    for (TKX_BlitKernels k : {TKX_BlitKernels::AVX512, TKX_BlitKernels::AVX2})
        if (Supported(k))
            return k;
    return TKX_BlitKernels::Portable;
}

std::atomic<TKX_BlitKernels>& InUse()
{
    // Being local to the function, the value is set up on first use, so a blit from another file's
    // static constructor already finds a valid kernel set.
    static std::atomic<TKX_BlitKernels> kernels{Widest()};
    return kernels;
}

// Relaxed order is enough because no other data is published along with the value. Each blit reads
// it once, so a change affects later blits and not one already running.
TKX_BlitKernels Current() { return InUse().load(std::memory_order_relaxed); }

// Calls row(destination row, source row, alpha row) for each row of the area.
template <class Row>
void ForEachRow(const TKX_BlitArea& a, Row row)
{
    for (LONG j = 0; j < a.height; ++j)
        row(TKX_BlitRow(a.dst, a.dstAdvance, j), TKX_BlitRow(a.src, a.srcAdvance, j),
            a.alpha ? TKX_BlitRow(a.alpha, a.alphaAdvance, j) : nullptr);
}

void RowKeyed8(BYTE* dst, const BYTE* src, LONG width, DWORD key)
{
    // No byte can equal a larger key, so the row is copied whole. The routines' "no key" value,
    // 0xFFFFFFFF, takes this path.
    if (key > 0xFF) {
        std::memmove(dst, src, static_cast<size_t>(width));
        return;
    }
    LONG i = 0;
#if defined(__SSE2__)
    const __m128i k = _mm_set1_epi8(static_cast<char>(key));
    for (; i + 16 <= width; i += 16) {
        __m128i s = Load128(src + i);
        // All sixteen bytes are written; where the source is the key, the destination's own value
        // is written back.
        Store128(dst + i, Select(_mm_cmpeq_epi8(s, k), Load128(dst + i), s));
    }
#endif
    // Finishes what the vectors left, such as the last 4 pixels of a width of 20, or does the
    // whole row without SSE2.
    for (; i < width; ++i)
        if (src[i] != key)
            dst[i] = src[i];
}

void RowKeyed16(BYTE* dst, const BYTE* src, LONG width, DWORD key)
{
    if (key > 0xFFFF) {
        std::memmove(dst, src, 2 * static_cast<size_t>(width));
        return;
    }
    LONG i = 0;
#if defined(__SSE2__)
    const __m128i k = _mm_set1_epi16(static_cast<short>(key));
    // Eight pixels fill a vector here, and byte offsets are twice the pixel index.
    for (; i + 8 <= width; i += 8) {
        __m128i s = Load128(src + 2 * i);
        Store128(dst + 2 * i, Select(_mm_cmpeq_epi16(s, k), Load128(dst + 2 * i), s));
    }
#endif
    for (; i < width; ++i) {
        WORD v = Load16(src + 2 * i);
        if (v != key)
            Store16(dst + 2 * i, v);
    }
}

}  // namespace

bool TKX_BlitKernelsSupported(TKX_BlitKernels kernels) { return Supported(kernels); }

TKX_BlitKernels TKX_BlitGetKernels() { return Current(); }

bool TKX_BlitSetKernels(TKX_BlitKernels kernels)
{
    // A refused set leaves the one in use unchanged.
    if (!Supported(kernels))
        return false;
    InUse().store(kernels, std::memory_order_relaxed);
    return true;
}

// `level` points at the 1024 entries of a single blend level, not at the start of the table. The
// entry for five-bit channels s and d is at s * 32 + d: s = 10 and d = 20 read entry 340, which at
// level 16 holds (160 + 320) >> 5 = 15.
WORD TKX_Blend16(const BYTE* level, WORD s, WORD d, bool is555)
{
    if (is555) {
        DWORD r = level[((s >> 10) & 31) * 32 + ((d >> 10) & 31)];
        DWORD g = level[((s >> 5) & 31) * 32 + ((d >> 5) & 31)];
        DWORD b = level[(s & 31) * 32 + (d & 31)];
        return static_cast<WORD>(r << 10 | g << 5 | b);
    }
    // 5-6-5: green through its five high bits, so its lowest bit ends up clear.
    DWORD r = level[((s >> 11) & 31) * 32 + ((d >> 11) & 31)];
    DWORD g = level[((s >> 6) & 31) * 32 + ((d >> 6) & 31)];
    DWORD b = level[(s & 31) * 32 + (d & 31)];
    return static_cast<WORD>(r << 11 | g << 6 | b);
}

// The keyed copies do not depend on the kernel set in use.
void TKX_BlitKeyed8(const TKX_BlitArea& area, DWORD key)
{
    ForEachRow(area, [&](BYTE* d, const BYTE* s, const BYTE*) { RowKeyed8(d, s, area.width, key); });
}

void TKX_BlitKeyed16(const TKX_BlitArea& area, DWORD key)
{
    ForEachRow(area, [&](BYTE* d, const BYTE* s, const BYTE*) { RowKeyed16(d, s, area.width, key); });
}

void TKX_BlitIndex16(const TKX_BlitArea& area, const WORD* table, DWORD key)
{
    switch (Current()) {
#if TKX_BLIT_X86
    case TKX_BlitKernels::AVX512:
        return TKX_BlitIndex16_AVX512(area, table, key);
    case TKX_BlitKernels::AVX2:
        return TKX_BlitIndex16_AVX2(area, table, key);
#endif
    default:
        ForEachRow(area, [&](BYTE* d, const BYTE* s, const BYTE*) {
            TKX_BlitRowIndex16_Portable(d, s, area.width, table, key);
        });
    }
}

// The level also selects the table part at level * 1024, so it must be one the table holds. The
// constant-alpha routine passes alpha >> 3, at most 31.
void TKX_BlitBlend16(const TKX_BlitArea& area, DWORD level, DWORD key, bool is555, const BYTE* levels)
{
    switch (Current()) {
#if TKX_BLIT_X86
    case TKX_BlitKernels::AVX512:
        return TKX_BlitBlend16_AVX512(area, level, key, is555, levels);
    case TKX_BlitKernels::AVX2:
        return TKX_BlitBlend16_AVX2(area, level, key, is555, levels);
#endif
    default:
        ForEachRow(area, [&](BYTE* d, const BYTE* s, const BYTE*) {
            TKX_BlitRowBlend16_Portable(d, s, area.width, level, key, is555, levels);
        });
    }
}

// The area must carry alpha rows here, as the portable kernel reads an alpha byte for each pixel.
void TKX_BlitBlendAlpha16(const TKX_BlitArea& area, DWORD key, bool is555, const BYTE* levels)
{
    switch (Current()) {
#if TKX_BLIT_X86
    case TKX_BlitKernels::AVX512:
        return TKX_BlitBlendAlpha16_AVX512(area, key, is555, levels);
    case TKX_BlitKernels::AVX2:
        return TKX_BlitBlendAlpha16_AVX2(area, key, is555, levels);
#endif
    default:
        ForEachRow(area, [&](BYTE* d, const BYTE* s, const BYTE* a) {
            TKX_BlitRowBlendAlpha16_Portable(d, s, a, area.width, key, is555, levels);
        });
    }
}

void TKX_BlitRowIndex16_Portable(BYTE* dst, const BYTE* src, LONG width, const WORD* table, DWORD key)
{
    // Eight indexes at a time while none of them is the key (no zero byte in q ^ key bytes).
    const bool keyed = key <= 0xFF;
    // The multiplication repeats the key in all eight bytes: 0x05 becomes 0x0505050505050505. The
    // XOR below then turns each byte equal to the key into zero.
    const uint64_t spread = keyed ? key * 0x0101010101010101ull : 0;
    LONG i = 0;
    for (; i + 8 <= width; i += 8) {
        uint64_t q;
        std::memcpy(&q, src + i, 8);
        uint64_t x = q ^ spread;
        // Subtracting 1 from a zero byte borrows and sets its high bit, while ~x rules out bytes
        // whose high bit was set already. A borrow can also mark a byte above a zero one, but the
        // result is nonzero only if a zero byte exists, and that is all that is asked.
        if (keyed && ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull)) {
            for (LONG j = i; j < i + 8; ++j)
                if (src[j] != key)
                    Store16(dst + 2 * j, table[src[j]]);
            continue;
        }
        // Index 0 goes into the lowest 16 bits, so it lands at the lowest address when stored.
        uint64_t low = uint64_t(table[q & 0xFF]) | uint64_t(table[(q >> 8) & 0xFF]) << 16 |
                       uint64_t(table[(q >> 16) & 0xFF]) << 32 | uint64_t(table[(q >> 24) & 0xFF]) << 48;
        uint64_t high = uint64_t(table[(q >> 32) & 0xFF]) | uint64_t(table[(q >> 40) & 0xFF]) << 16 |
                        uint64_t(table[(q >> 48) & 0xFF]) << 32 | uint64_t(table[q >> 56]) << 48;
        std::memcpy(dst + 2 * i, &low, 8);
        std::memcpy(dst + 2 * i + 8, &high, 8);
    }
    // With a key above 255 the comparison is true for every index, so all remaining pixels are
    // drawn.
    for (; i < width; ++i)
        if (src[i] != key)
            Store16(dst + 2 * i, table[src[i]]);
}

void TKX_BlitRowBlend16_Portable(BYTE* dst, const BYTE* src, LONG width, DWORD level, DWORD key, bool is555,
                                 const BYTE* levels)
{
    LONG i = 0;
#if defined(__SSE2__)
    const __m128i l = _mm_set1_epi16(static_cast<short>(level));
    const __m128i k = _mm_set1_epi16(static_cast<short>(key));
    // The lanes of k hold only the key's low 16 bits. For 0xFFFFFFFF they would match pixels of
    // value 0xFFFF, so the comparison is used only when the key fits.
    const bool keyed = key <= 0xFFFF;
    for (; i + 8 <= width; i += 8) {
        __m128i s = Load128(src + 2 * i), d = Load128(dst + 2 * i);
        __m128i out = Blend8(s, d, l, is555);
        if (keyed)
            out = Select(_mm_cmpeq_epi16(s, k), d, out);
        Store128(dst + 2 * i, out);
    }
#endif
    // The scalar rest reads the part of the table for this level; the vectors above compute the
    // same values without it.
    const BYTE* row = levels + level * 1024;
    for (; i < width; ++i) {
        WORD v = Load16(src + 2 * i);
        if (v != key)
            Store16(dst + 2 * i, TKX_Blend16(row, v, Load16(dst + 2 * i), is555));
    }
}

void TKX_BlitRowBlendAlpha16_Portable(BYTE* dst, const BYTE* src, const BYTE* alpha, LONG width, DWORD key,
                                      bool is555, const BYTE* levels)
{
    LONG i = 0;
#if defined(__SSE2__)
    const __m128i k = _mm_set1_epi16(static_cast<short>(key));
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const bool keyed = key <= 0xFFFF;
    for (; i + 8 <= width; i += 8) {
        __m128i s = Load128(src + 2 * i), d = Load128(dst + 2 * i);
        // Loads just eight alpha bytes, one per pixel, so it does not read past the row, and
        // widens them to the 16-bit lanes of the pixels.
        __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + i)), zero);
        // Alpha 255 takes the source as it is, because 255 >> 3 = 31 would still mix in a
        // thirty-second of the destination. Alpha 200 blends at level 25.
        __m128i out = Select(_mm_cmpeq_epi16(a, full), s, Blend8(s, d, _mm_srli_epi16(a, 3), is555));
        // Alpha 0 keeps the destination exactly. A blend at level 0 would not: in 5-6-5 it clears
        // green's lowest bit.
        __m128i keep = _mm_cmpeq_epi16(a, zero);
        if (keyed)
            keep = _mm_or_si128(keep, _mm_cmpeq_epi16(s, k));
        Store128(dst + 2 * i, Select(keep, d, out));
    }
#endif
    for (; i < width; ++i) {
        WORD v = Load16(src + 2 * i);
        BYTE a = alpha[i];
        // The same cases as in the vector loop, so a pixel's result does not depend on its place
        // in the row.
        if (v == key || a == 0)
            continue;
        Store16(dst + 2 * i, a == 255 ? v : TKX_Blend16(levels + (a >> 3) * 1024, v, Load16(dst + 2 * i), is555));
    }
}
