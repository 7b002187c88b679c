// A naive per-pixel model of the software blitter, written from image coordinates alone
// (pixel reads and writes through descriptor addressing), to check the routines against.
#pragma once

#include <algorithm>
#include <cstdint>

#include "imaging/blit/ZBlitFX.h"
#include "imaging/pixels/tests/support/PixelTestSupport.h"

namespace tkx::test {

// Every destination pixel is computed on its own, with no row pointers or format-specific loops.
// ReferenceBlit has ReferenceMap clip the destination and find the matching source rectangle, asks
// ReferenceHasRoutine whether the depths and effects are supported, sorts out effects that draw
// nothing, then walks the destination in 16.16 fixed-point source steps. The colour helpers turn
// an index or a 16-bit pixel into the value to store. A false result means an unsupported
// combination; a blit with nothing to draw still returns true.
inline LONG RectWidth(const RECT& r) { return r.right - r.left; }
inline LONG RectHeight(const RECT& r) { return r.bottom - r.top; }
inline bool RectEmpty(const RECT& r) { return RectWidth(r) <= 0 || RectHeight(r) <= 0; }

inline RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet leave zero or negative sides here, so each empty result becomes
    // the same all-zero rectangle.
    if (RectEmpty(r))
        r = RECT{0, 0, 0, 0};
    return r;
}

// Clipping and mapping back into the source: false when nothing is to be drawn.
inline bool ReferenceMap(const ZPixi& dst, const RECT& dr, const ZPixi& src, const RECT& sr, RECT* outD, RECT* outS)
{
    // A source rectangle reaching outside the image is refused as a whole, not clipped; only the
    // destination is clipped.
    if (sr.left < 0 || sr.top < 0 || sr.right > src.GetWidth() || sr.bottom > src.GetHeight())
        return false;
    RECT d = Intersect(dr, RECT{0, 0, dst.GetWidth(), dst.GetHeight()});
    if (RectEmpty(d))
        return false;
    RECT s;
    // Equal sizes only shift the clipped rectangle. A 10-wide source at 0 drawn at -3 is clipped
    // to 0..7 in the destination, which maps back to 3..10 in the source.
    if (RectWidth(sr) == RectWidth(dr) && RectHeight(sr) == RectHeight(dr)) {
        s = RECT{d.left + sr.left - dr.left, d.top + sr.top - dr.top, d.right + sr.left - dr.left,
                 d.bottom + sr.top - dr.top};
    } else {
        // The divisors are positive, since a non-empty clip result lies within the requested
        // destination.
        double sx = double(RectWidth(sr)) / RectWidth(dr), sy = double(RectHeight(sr)) / RectHeight(dr);
        // Offsets are truncated to whole source pixels. With 10 source columns on 4 destination
        // columns the step is 2.5, so clipping one column on the left starts the source at 2 and
        // still ends it at 10.
        RECT t = {LONG((d.left - dr.left) * sx) + sr.left, LONG((d.top - dr.top) * sy) + sr.top,
                  LONG((d.right - dr.left) * sx) + sr.left, LONG((d.bottom - dr.top) * sy) + sr.top};
        // Enlarging can truncate the visible part to nothing: one source column spread over four,
        // with only the first visible, ends at 0.25, which becomes 0, and nothing is drawn.
        if (RectEmpty(t))
            return false;
        s = Intersect(t, sr);
        if (RectEmpty(s))
            return false;
    }
    *outD = d;
    *outS = s;
    return true;
}

// One channel blended at a level of 32: (s * level + d * (32 - level)) / 32, truncated.
inline DWORD BlendChannel(DWORD s, DWORD d, DWORD level) { return (s * level + d * (32 - level)) >> 5; }

// The level must lie in 0 to 32, as a larger one would make the unsigned 32 - level wrap. Channels
// are blended as five-bit values in both layouts: 31 over 0 at level 16 gives 496 >> 5 = 15.
inline WORD ReferenceBlend16(WORD s, WORD d, DWORD level, bool is555)
{
    if (is555)
        return static_cast<WORD>(BlendChannel((s >> 10) & 31, (d >> 10) & 31, level) << 10 |
                                 BlendChannel((s >> 5) & 31, (d >> 5) & 31, level) << 5 |
                                 BlendChannel(s & 31, d & 31, level));
    // Green has six bits here, but only its upper five are blended, so the lowest green bit of the
    // result is zero.
    return static_cast<WORD>(BlendChannel((s >> 11) & 31, (d >> 11) & 31, level) << 11 |
                             BlendChannel((s >> 6) & 31, (d >> 6) & 31, level) << 6 |
                             BlendChannel(s & 31, d & 31, level));
}

// A colour-table entry as a 16-bit pixel of the given masks.
inline WORD ReferencePixel16(const RGBQUAD& q, const DDPIXELFORMAT& f)
{
    auto channel = [](DWORD c, DWORD mask) -> DWORD {
        if (!mask)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        int bits = 0;
        for (DWORD m = mask >> shift; m; m >>= 1)
            bits += m & 1;
        // For a green mask of 0x07E0 the shift is 5 and the width 6, so 255 becomes 255 >> 2 = 63
        // and lands as 0x07E0. Channels wider than eight bits are filled up with zero bits from
        // below.
        return (bits <= 8 ? c >> (8 - bits) : c << (bits - 8)) << shift;
    };
    return static_cast<WORD>(channel(q.rgbRed, f.dwRBitMask) | channel(q.rgbGreen, f.dwGBitMask) |
                             channel(q.rgbBlue, f.dwBBitMask));
}

// The colour-table entry of an index as blue | green << 8 | red << 16 | reserved << 24;
// black beyond the table.
inline DWORD ReferenceEntry(const ZPixi& src, DWORD index)
{
    if (!src.GetColorTable() || int(index) >= src.GetNumColorsInTable())
        return 0;
    const RGBQUAD& q = src.GetColorTable()[index];
    return DWORD(q.rgbBlue) | DWORD(q.rgbGreen) << 8 | DWORD(q.rgbRed) << 16 | DWORD(q.rgbReserved) << 24;
}

inline bool ReferenceCovers(ZPixi* mask, SHORT bits, const RECT& r)
{
    // Only the right and bottom edges are checked, because the rectangles passed in come from
    // ReferenceMap and never start below zero.
    return mask && mask->GetBits() && mask->GetBitCount() == bits && r.right <= mask->GetWidth() &&
           r.bottom <= mask->GetHeight();
}

// Whether a routine exists for the mapped combination.
inline bool ReferenceHasRoutine(ZPixi& dst, const RECT& d, ZPixi& src, const RECT& s, const ZBlitFX* fx)
{
    int sb = src.GetBitCount(), db = dst.GetBitCount();
    // Stretching is judged on the clipped and mapped rectangles, not on the ones the caller gave.
    bool stretch = RectWidth(d) != RectWidth(s) || RectHeight(d) != RectHeight(s);
    DWORD flags = fx ? fx->m_flags : 0;
    bool key = flags & (DDBLT_KEYSRC | DDBLT_KEYSRCOVERRIDE);
    // Constant alpha wins when both alpha flags are set; ReferenceBlit applies the same
    // precedence.
    int alpha = (flags & DDBLT_ALPHASRCCONSTOVERRIDE) ? 1 : (flags & DDBLT_ALPHASRCSURFACEOVERRIDE) ? 2 : 0;
    bool z = flags & DDBLT_ZBUFFERSRCCONSTOVERRIDE;
    // Without a table the indexes cannot be turned into colours for a deeper destination.
    if (sb == 8 && db > 8 && !src.GetColorTable())
        return false;
    if (sb == 8 && db == 8)
        return !stretch && alpha == 0 && !z;
    if (sb == 8 && db == 16)
        return !stretch && key && alpha == 0 && !z;
    if (sb == 8 && (db == 24 || db == 32))
        return alpha == 0;
    // Sixteen bits onto sixteen can blend or test depth, but not both at once.
    if (sb == 16 && db == 16)
        return !stretch && (alpha == 0 || !z);
    if (sb == 16 && db == 24)
        return !stretch && !key && alpha == 0 && !z;
    return false;
}

// The whole blit: the same result as TKX_Blit, drawn pixel by pixel.
inline bool ReferenceBlit(ZPixi& dst, const RECT& dr, ZPixi& src, const RECT& sr, const ZBlitFX* fx)
{
    RECT d, s;
    // This comes before the routine check, so an unsupported combination still succeeds when
    // clipping leaves nothing.
    if (!ReferenceMap(dst, dr, src, sr, &d, &s))
        return true;
    if (!dst.GetBits() || !src.GetBits())
        return true;
    if (!ReferenceHasRoutine(dst, d, src, s, fx))
        return false;

    const DWORD noKey = 0xFFFFFFFFu;
    int sb = src.GetBitCount(), db = dst.GetBitCount();
    DWORD flags = fx ? fx->m_flags : 0;
    bool keyed = flags & (DDBLT_KEYSRC | DDBLT_KEYSRCOVERRIDE);
    // All ones stands for no key, a value no 8-bit or 16-bit pixel can equal. The flags are zero
    // without effects, so a set flag also proves that fx can be read.
    DWORD key = keyed ? fx->m_fx.ddckSrcColorkey.dwColorSpaceLowValue : noKey;
    bool zTest = flags & DDBLT_ZBUFFERSRCCONSTOVERRIDE;
    bool alphaConst = flags & DDBLT_ALPHASRCCONSTOVERRIDE;
    bool alphaSurface = !alphaConst && (flags & DDBLT_ALPHASRCSURFACEOVERRIDE);
    DWORD depth = fx ? fx->m_fx.dwZSrcConst : 0;

    // Effects that draw nothing at all.
    if (zTest && !ReferenceCovers(fx->m_zBuffer, sb == 16 ? 16 : 8, d))
        return true;
    bool blend16 = sb == 16 && db == 16 && (alphaConst || alphaSurface);
    DWORD redMask = const_cast<ZPixi&>(src).GetDescription()->ddpfPixelFormat.dwRBitMask;
    // Blending works on channels by bit position, so two 16-bit layouts with different red masks
    // are not mixed and nothing is drawn.
    if (blend16 && dst.GetDescription()->ddpfPixelFormat.dwRBitMask != redMask)
        return true;
    bool is555 = redMask == 0x7C00;
    // Values above 255 count as 255, which later copies the source pixel unchanged.
    DWORD alpha = alphaConst ? std::min<DWORD>(fx->m_fx.dwAlphaSrcConst, 255) : 0;
    if (blend16 && alphaConst && alpha == 0)
        return true;
    if (blend16 && alphaSurface && !ReferenceCovers(fx->m_alphaSurface, 8, s))
        return true;

    // The mirrored z routines of 8-bit sources onto 24 bits reflect the source rectangle.
    bool mirror = sb == 8 && db == 24 && zTest && (flags & ZBLITFX_MIRROR);
    // In a source 100 wide, columns 10..30 become 70..90. The loop then fills the destination from
    // right to left while reading these columns from left to right.
    if (mirror)
        s = RECT{src.GetWidth() - s.right, s.top, src.GetWidth() - s.left, s.bottom};

    // When both images are stored bottom-up the rows are walked from the bottom, which decides the
    // rows that repeat when stretching. Three rows onto four give steps 0, 0, 1, 2, so the bottom
    // source row is doubled instead of the top one.
    bool upwards = !dst.IsTopDown() && !src.IsTopDown();
    int64_t hstep = int64_t(RectWidth(s)) * 65536 / RectWidth(d);
    int64_t vstep = int64_t(RectHeight(s)) * 65536 / RectHeight(d);

    // 8 bits onto 16: the translucent low indexes.
    bool translucent = fx && (fx->m_flags2 & ZBLITFX2_LOW_INDEX_TRANSLUCENT);
    // The remainder drops the reserved byte, so only the three colour bytes decide whether entry 0
    // is black.
    bool firstBlack = ReferenceEntry(src, 0) % 0x1000000 == 0;
    // With a black first entry the key is dropped and the blend below is skipped as well, so each
    // index is drawn opaque.
    if (sb == 8 && db == 16 && translucent && firstBlack)
        key = noKey;
    const DDPIXELFORMAT& dstFormat = dst.GetDescription()->ddpfPixelFormat;

    for (LONG j = 0; j < RectHeight(d); ++j) {
        LONG row = LONG((j * vstep) >> 16);
        LONG dy = upwards ? d.bottom - 1 - j : d.top + j;
        LONG sy = upwards ? s.bottom - 1 - row : s.top + row;
        for (LONG i = 0; i < RectWidth(d); ++i) {
            LONG dx = mirror ? d.right - 1 - i : d.left + i;
            LONG sx = s.left + LONG((i * hstep) >> 16);
            DWORD v = src.GetPixel(sx, sy);
            DWORD old = dst.GetPixel(dx, dy);
            if (sb == 8 && db == 8) {
                // The test for no key has to come first: masked to eight bits, all ones would
                // match index 255.
                if (key == noKey || v != (key & 0xFF))
                    SetPixel(dst, dx, dy, v);
            } else if (sb == 16 && db == 16 && blend16) {
                // The alpha surface is read at the source position, which is why its size was
                // checked against the source rectangle.
                DWORD a = alphaConst ? alpha : fx->m_alphaSurface->GetPixel(sx, sy);
                if (v == key || a == 0)
                    continue;
                // 255 is handled apart because 255 >> 3 is 31, which would leave 1/32 of the old
                // pixel; 128 gives level 16, an even mix.
                SetPixel(dst, dx, dy, a == 255 ? v : ReferenceBlend16(WORD(v), WORD(old), a >> 3, is555));
            } else if (sb == 16 && db == 16) {
                if (zTest) {
                    // An equal depth passes and only a greater one is hidden. Keyed pixels leave
                    // before the depth is stored, so they do not change the z buffer.
                    if (v == key || depth > fx->m_zBuffer->GetPixel(dx, dy))
                        continue;
                    SetPixel(*fx->m_zBuffer, dx, dy, depth);
                    SetPixel(dst, dx, dy, v);
                } else if (key == noKey || v != (key & 0xFFFF)) {
                    // As with eight bits, the masked form of no key would otherwise match a pixel
                    // of 0xFFFF.
                    SetPixel(dst, dx, dy, v);
                }
            } else if (sb == 8 && db == 16) {
                if (v == key)
                    continue;
                RGBQUAD q{};
                if (src.GetColorTable() && int(v) < src.GetNumColorsInTable())
                    q = src.GetColorTable()[v];
                WORD value = ReferencePixel16(q, dstFormat);
                // Indexes 1 to 15 give levels 2 to 30, so a higher index covers more; index 0 has
                // level 0 and keeps the old pixel.
                if (translucent && !firstBlack && v <= 15)
                    value = ReferenceBlend16(value, WORD(old), 2 * v, dstFormat.dwRBitMask == 0x7C00);
                SetPixel(dst, dx, dy, value);
            } else if (sb == 8) {
                if (v == key)
                    continue;
                if (zTest) {
                    if (depth > fx->m_zBuffer->GetPixel(dx, dy))
                        continue;
                    SetPixel(*fx->m_zBuffer, dx, dy, depth);
                }
                DWORD entry = ReferenceEntry(src, v);
                SetPixel(dst, dx, dy, db == 24 ? entry & 0xFFFFFF : entry);
            } else {
                // Only 16 bits onto 24 gets here, with the source read as five bits per channel.
                // The low bits are set to 3, so 0 becomes 3 and 31 becomes 251.
                auto widen = [](DWORD c) { return (c << 3) | 3; };
                SetPixel(dst, dx, dy, widen(v & 31) | widen((v >> 5) & 31) << 8 | widen((v >> 10) & 31) << 16);
            }
        }
    }
    return true;
}

}  // namespace tkx::test
