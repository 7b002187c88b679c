// The blit routines: plain and keyed copies, colour-table expansion, stretching, z-buffer
// tests and 16-bit alpha blends, each walking precomputed row starts.
#include "imaging/blit/TKXBlitRoutines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "foundation/gdi/TKXGdi.h"
#include "foundation/log/TKXLog.h"
#include "imaging/blit/ZBlitFX.h"
#include "imaging/blit/TKXBlitRows.h"
#include "imaging/blit/ZTableAlpha16.h"

static_assert(std::endian::native == std::endian::little, "pixel memory is read as little-endian words");

namespace {

const DWORD kNoKey = 0xFFFFFFFFu;

LONG Width(const RECT* r) { return r->right - r->left; }
LONG Height(const RECT* r) { return r->bottom - r->top; }
bool Empty(const RECT* r) { return Width(r) <= 0 || Height(r) <= 0; }

// The source colour key of the effects, kNoKey without one.
DWORD SourceKey(const ZBlitFX* fx)
{
    if (fx && (fx->m_flags & (DDBLT_KEYSRC | DDBLT_KEYSRCOVERRIDE)))
        return fx->m_fx.ddckSrcColorkey.dwColorSpaceLowValue;
    return kNoKey;
}

WORD Load16(const BYTE* p)
{
    WORD v;
    std::memcpy(&v, p, 2);
    return v;
}
void Store16(BYTE* p, WORD v) { std::memcpy(p, &v, 2); }
void Store24(BYTE* p, DWORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
}
void Store32(BYTE* p, DWORD v) { std::memcpy(p, &v, 4); }

// Row starts and advances of the destination, the source and an optional third descriptor.
struct Rows {
    BYTE* d = nullptr;
    BYTE* s = nullptr;
    BYTE* m = nullptr;
    LONG dAdv = 0;
    LONG sAdv = 0;
    LONG mAdv = 0;
};

Rows Setup(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr)
{
    Rows r;
    TKX_BlitSetup(dst, dr, src, sr, &r.d, &r.s, &r.dAdv, &r.sAdv);
    return r;
}

// The rows of the rectangles for a row kernel.
TKX_BlitArea Area(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr)
{
    TKX_BlitArea a;
    BYTE* s = nullptr;
    TKX_BlitSetup(dst, dr, src, sr, &a.dst, &s, &a.dstAdvance, &a.srcAdvance);
    a.src = s;
    a.width = Width(dr);
    a.height = Height(dr);
    return a;
}

// A z-buffer or alpha surface that can serve the rectangle: pixels of the given depth that
// cover it. Anything else counts as missing.
bool Covers(ZPixi* mask, SHORT bits, const RECT* r)
{
    return mask && mask->GetBits() && mask->GetBitCount() == bits && r->right <= mask->GetWidth() &&
           r->bottom <= mask->GetHeight();
}

// The 256 colour-table entries as 32-bit pixels (blue, green, red, reserved); entries the
// table does not have are black.
void ColourTable32(ZPixi* src, DWORD* out)
{
    const RGBQUAD* colours = src->GetColorTable();
    int count = colours ? src->GetNumColorsInTable() : 0;
    for (int i = 0; i < 256; ++i) {
        if (i < count)
            out[i] = static_cast<DWORD>(colours[i].rgbBlue) | (static_cast<DWORD>(colours[i].rgbGreen) << 8) |
                     (static_cast<DWORD>(colours[i].rgbRed) << 16) |
                     (static_cast<DWORD>(colours[i].rgbReserved) << 24);
        else
            out[i] = 0;
    }
}

// Walks width x height pixels at equal sizes; op(destination, source, third) per pixel, the
// pointers stepping DB, SB and MB bytes.
template <int DB, int SB, int MB, class Op>
void Walk(const Rows& r, LONG w, LONG h, Op op)
{
    for (LONG j = 0; j < h; ++j) {
        BYTE* dp = r.d + static_cast<ptrdiff_t>(j) * r.dAdv;
        const BYTE* sp = r.s + static_cast<ptrdiff_t>(j) * r.sAdv;
        BYTE* mp = MB ? r.m + static_cast<ptrdiff_t>(j) * r.mAdv : nullptr;
        for (LONG i = 0; i < w; ++i) {
            op(dp, sp, mp);
            dp += DB;
            sp += SB;
            if constexpr (MB != 0)
                mp += MB;
        }
    }
}

// Walks the destination rectangle taking source pixel ((i * hstep) >> 16, (j * vstep) >> 16)
// of the source rectangle (16.16 steps, 64-bit products). The third pointer follows the
// destination. Mirrored: each destination row is filled from right to left.
template <int DB, int SB, int MB, class Op>
void WalkStretched(const Rows& r, const RECT* dr, const RECT* sr, bool mirror, Op op)
{
    LONG dw = Width(dr), dh = Height(dr);
    int64_t hstep = static_cast<int64_t>(Width(sr)) * 65536 / dw;
    int64_t vstep = static_cast<int64_t>(Height(sr)) * 65536 / dh;
    std::vector<ptrdiff_t> columns(static_cast<size_t>(dw));
    int64_t position = 0;
    for (LONG i = 0; i < dw; ++i, position += hstep)
        columns[static_cast<size_t>(i)] = static_cast<ptrdiff_t>(position >> 16) * SB;
    ptrdiff_t dstep = mirror ? -DB : DB;
    ptrdiff_t mstep = mirror ? -MB : MB;
    for (LONG j = 0; j < dh; ++j) {
        const BYTE* srow = r.s + static_cast<ptrdiff_t>((j * vstep) >> 16) * r.sAdv;
        BYTE* dp = r.d + static_cast<ptrdiff_t>(j) * r.dAdv + (mirror ? (dw - 1) * DB : 0);
        BYTE* mp = MB ? r.m + static_cast<ptrdiff_t>(j) * r.mAdv + (mirror ? (dw - 1) * MB : 0) : nullptr;
        for (LONG i = 0; i < dw; ++i) {
            op(dp, srow + columns[static_cast<size_t>(i)], mp);
            dp += dstep;
            if constexpr (MB != 0)
                mp += mstep;
        }
    }
}

// Whole rows of `bytesPerPixel`-byte pixels copied as they are.
void CopyRows(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, size_t bytesPerPixel)
{
    if (Empty(dr))
        return;
    Rows r = Setup(dst, dr, src, sr);
    size_t bytes = static_cast<size_t>(Width(dr)) * bytesPerPixel;
    for (LONG j = 0; j < Height(dr); ++j)
        std::memmove(r.d + static_cast<ptrdiff_t>(j) * r.dAdv, r.s + static_cast<ptrdiff_t>(j) * r.sAdv, bytes);
}

// 8-bit or 16-bit pixels copied except those equal to the key's low byte or low 16 bits.
template <int B>
void KeyedCopy(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX* fx)
{
    DWORD key = SourceKey(fx);
    if (key == kNoKey)
        return CopyRows(dst, dr, src, sr, B);
    if (Empty(dr))
        return;
    DWORD k = key & (B == 1 ? 0xFFu : 0xFFFFu);
    TKX_BlitArea area = Area(dst, dr, src, sr);
    if constexpr (B == 1)
        TKX_BlitKeyed8(area, k);
    else
        TKX_BlitKeyed16(area, k);
}

// A colour-table entry written as a 24-bit or a 32-bit pixel.
template <int DB>
void StoreEntry(BYTE* d, DWORD entry)
{
    if constexpr (DB == 3)
        Store24(d, entry);
    else
        Store32(d, entry);
}

// 8-bit indexes through the colour table onto DB-byte pixels, skipping the key; stretched or
// at equal sizes.
template <int DB>
void Expand(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, DWORD key, bool stretched)
{
    if (Empty(dr) || Empty(sr))
        return;
    DWORD table[256];
    ColourTable32(src, table);
    Rows r = Setup(dst, dr, src, sr);
    auto put = [key, &table](BYTE* d, const BYTE* s, BYTE*) {
        if (*s != key)
            StoreEntry<DB>(d, table[*s]);
    };
    if (stretched)
        WalkStretched<DB, 1, 0>(r, dr, sr, false, put);
    else
        Walk<DB, 1, 0>(r, Width(dr), Height(dr), put);
}

// 8-bit indexes with the z test against an 8-bit z-buffer at the destination's coordinates:
// a pixel is drawn, and its depth kept, when the z constant is not beyond the stored depth.
// A constant above 255 is beyond every stored depth and draws nothing.
template <int DB>
void ExpandZ(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX* fx, bool stretched, bool mirrorable)
{
    if (Empty(dr) || Empty(sr) || !fx || !(fx->m_flags & DDBLT_ZBUFFERSRCCONSTOVERRIDE) ||
        !Covers(fx->m_zBuffer, 8, dr))
        return;
    DWORD table[256];
    ColourTable32(src, table);
    DWORD key = SourceKey(fx);
    DWORD depth = fx->m_fx.dwZSrcConst;
    bool mirror = mirrorable && (fx->m_flags & ZBLITFX_MIRROR);
    RECT source = *sr;
    if (mirror) {
        // The source rectangle reflected inside the source image, drawn right to left.
        source.left = src->GetWidth() - sr->right;
        source.right = src->GetWidth() - sr->left;
    }
    Rows r;
    TKX_BlitSetupDestMask(dst, dr, src, &source, fx->m_zBuffer, &r.d, &r.s, &r.m, &r.dAdv, &r.sAdv, &r.mAdv);
    auto put = [&](BYTE* d, const BYTE* s, BYTE* z) {
        if (*s == key || depth > *z)
            return;
        *z = static_cast<BYTE>(depth);
        StoreEntry<DB>(d, table[*s]);
    };
    if (stretched || mirror)
        WalkStretched<DB, 1, 1>(r, dr, &source, mirror, put);
    else
        Walk<DB, 1, 1>(r, Width(dr), Height(dr), put);
}

// Where one 8-bit channel goes under a mask: its top bits (or all of them widened), shifted to
// the mask's lowest bit. A zero mask takes nothing.
struct ChannelPlace {
    int shift;
    DWORD count;
    explicit ChannelPlace(DWORD mask) : shift(TKX_MaskShift(mask)), count(TKX_MaskBitCount(mask)) {}
    DWORD operator()(BYTE value) const
    {
        if (shift < 0)
            return 0;
        DWORD top = count <= 8 ? (static_cast<DWORD>(value) >> (8 - count)) : (static_cast<DWORD>(value) << (count - 8));
        return top << shift;
    }
};

}  // namespace

void TKX_BuildPixelTable16(WORD* out, const RGBQUAD* colours, int count, DWORD redMask, DWORD greenMask,
                           DWORD blueMask)
{
    const ChannelPlace red(redMask), green(greenMask), blue(blueMask);
    for (int i = 0; i < 256; ++i) {
        if (!colours || i >= count) {
            out[i] = 0;
            continue;
        }
        out[i] = static_cast<WORD>(red(colours[i].rgbRed) | green(colours[i].rgbGreen) | blue(colours[i].rgbBlue));
    }
}

void TKX_Blit_8_8(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX*) { CopyRows(dst, dr, src, sr, 1); }

void TKX_Blit_16_16(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX*) { CopyRows(dst, dr, src, sr, 2); }

void TKX_Blit_8_8_T(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX* fx) { KeyedCopy<1>(dst, dr, src, sr, fx); }

void TKX_Blit_16_16_T(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX* fx) { KeyedCopy<2>(dst, dr, src, sr, fx); }

void TKX_Blit_8_24(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX*) { Expand<3>(dst, dr, src, sr, kNoKey, false); }

void TKX_Blit_8_24_T(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX* fx)
{
    Expand<3>(dst, dr, src, sr, SourceKey(fx), false);
}

void TKX_Blit_8_32(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX*) { Expand<4>(dst, dr, src, sr, kNoKey, false); }

void TKX_Blit_8_32_T(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX* fx)
{
    Expand<4>(dst, dr, src, sr, SourceKey(fx), false);
}

void TKX_Blit_8_24_S(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX*)
{
    Expand<3>(dst, dr, src, sr, kNoKey, true);
}

void TKX_Blit_8_24_S_T(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX* fx)
{
    Expand<3>(dst, dr, src, sr, SourceKey(fx), true);
}

void TKX_Blit_8_32_S_T(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX* fx)
{
    Expand<4>(dst, dr, src, sr, SourceKey(fx), true);
}

void TKX_Blit_8_24_T_Z(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX* fx)
{
    ExpandZ<3>(dst, dr, src, sr, fx, false, true);
}

void TKX_Blit_8_24_S_T_Z(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX* fx)
{
    ExpandZ<3>(dst, dr, src, sr, fx, true, true);
}

void TKX_Blit_8_32_T_Z(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX* fx)
{
    ExpandZ<4>(dst, dr, src, sr, fx, false, false);
}

void TKX_Blit_8_32_S_T_Z(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX* fx)
{
    ExpandZ<4>(dst, dr, src, sr, fx, true, false);
}

void TKX_Blit_16_16_T_Z(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX* fx)
{
    if (Empty(dr) || !fx || !(fx->m_flags & DDBLT_ZBUFFERSRCCONSTOVERRIDE) || !Covers(fx->m_zBuffer, 16, dr))
        return;
    DWORD key = SourceKey(fx);
    DWORD depth = fx->m_fx.dwZSrcConst;
    Rows r;
    TKX_BlitSetupDestMask(dst, dr, src, sr, fx->m_zBuffer, &r.d, &r.s, &r.m, &r.dAdv, &r.sAdv, &r.mAdv);
    Walk<2, 2, 2>(r, Width(dr), Height(dr), [key, depth](BYTE* d, const BYTE* s, BYTE* z) {
        WORD v = Load16(s);
        if (v == key || depth > Load16(z))
            return;
        Store16(z, static_cast<WORD>(depth));
        Store16(d, v);
    });
}

void TKX_Blit_16_16_T_A(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX* fx)
{
    if (Empty(dr) || !fx)
        return;
    DWORD redMask = src->GetDescription()->ddpfPixelFormat.dwRBitMask;
    if (dst->GetDescription()->ddpfPixelFormat.dwRBitMask != redMask) {
        TKX_LogError(1, &TKX_LOG_TKX,
                     "TKX_Blit_16_16_T_A: Attempting to alpha blit mismatching 16 bit pixel formats (e.g. 555 to 565)\n");
        return;
    }
    bool is555 = redMask == 0x7C00;
    const ZTableAlpha16* table = ZTableAlpha16::GetInstance();
    if (table->GetLevelBits() != 5)
        return;
    DWORD key = SourceKey(fx);
    if (fx->m_flags & DDBLT_ALPHASRCCONSTOVERRIDE) {
        // Constants are 0 to 255; a larger one draws as opaque as 255.
        DWORD alpha = std::min<DWORD>(fx->m_fx.dwAlphaSrcConst, 255);
        if (alpha == 0)
            return;
        TKX_BlitArea area = Area(dst, dr, src, sr);
        if (alpha == 255)
            TKX_BlitKeyed16(area, key);
        else
            TKX_BlitBlend16(area, alpha >> 3, key, is555, table->GetTable());
        return;
    }
    if (!(fx->m_flags & DDBLT_ALPHASRCSURFACEOVERRIDE) || !Covers(fx->m_alphaSurface, 8, sr))
        return;
    TKX_BlitArea area;
    BYTE *s = nullptr, *a = nullptr;
    TKX_BlitSetupSourceMask(dst, dr, src, sr, fx->m_alphaSurface, &area.dst, &s, &a, &area.dstAdvance,
                            &area.srcAdvance, &area.alphaAdvance);
    area.src = s;
    area.alpha = a;
    area.width = Width(dr);
    area.height = Height(dr);
    TKX_BlitBlendAlpha16(area, key, is555, table->GetTable());
}

void TKX_Blit_8_16_T(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX* fx)
{
    if (Empty(dr))
        return;
    const DDPIXELFORMAT& format = dst->GetDescription()->ddpfPixelFormat;
    const RGBQUAD* colours = src->GetColorTable();
    int count = colours ? src->GetNumColorsInTable() : 0;
    WORD table[256];
    TKX_BuildPixelTable16(table, colours, count, format.dwRBitMask, format.dwGBitMask, format.dwBBitMask);
    DWORD key = SourceKey(fx);
    bool translucent = fx && (fx->m_flags2 & ZBLITFX2_LOW_INDEX_TRANSLUCENT);
    bool firstBlack = count == 0 || (colours[0].rgbRed == 0 && colours[0].rgbGreen == 0 && colours[0].rgbBlue == 0);
    if (translucent && firstBlack)
        key = kNoKey;  // a black first entry turns the key off and draws every index
    const ZTableAlpha16* alpha = ZTableAlpha16::GetInstance();
    if (!translucent || firstBlack || alpha->GetLevelBits() != 5) {
        TKX_BlitIndex16(Area(dst, dr, src, sr), table, key);
        return;
    }
    // Indexes 0 to 15 blend at level 2 x index (index 0 leaves the destination).
    bool is555 = format.dwRBitMask == 0x7C00;
    const BYTE* levels = alpha->GetTable();
    Walk<2, 1, 0>(Setup(dst, dr, src, sr), Width(dr), Height(dr), [key, &table, levels, is555](BYTE* d, const BYTE* s, BYTE*) {
        BYTE index = *s;
        if (index == key)
            return;
        if (index > 15)
            Store16(d, table[index]);
        else
            Store16(d, TKX_Blend16(levels + 2 * index * 1024, table[index], Load16(d), is555));
    });
}

void TKX_Blit_16_24(ZPixi* dst, const RECT* dr, ZPixi* src, const RECT* sr, ZBlitFX*)
{
    if (Empty(dr))
        return;
    // Read as 5-5-5 whatever the masks; each channel c becomes (c << 3) | 3.
    Walk<3, 2, 0>(Setup(dst, dr, src, sr), Width(dr), Height(dr), [](BYTE* d, const BYTE* s, BYTE*) {
        WORD v = Load16(s);
        d[0] = static_cast<BYTE>(((v & 31) << 3) | 3);
        d[1] = static_cast<BYTE>((((v >> 5) & 31) << 3) | 3);
        d[2] = static_cast<BYTE>((((v >> 10) & 31) << 3) | 3);
    });
}
