// Pixel converters shared by the GIF and JPEG decoders: one pixel a call, each advancing the
// source and destination pointers, from indexes, RGB or grey samples to 8, 16 or 24 bits.
#pragma once

#include "platform/afx/Afx.h"

using TKX_PixelConverter = void (*)(const BYTE*& src, BYTE*& dst);

inline void TKX_Copy8(const BYTE*& src, BYTE*& dst) { *dst++ = *src++; }

inline void TKX_Store16(BYTE*& dst, unsigned v)
{
    dst[0] = static_cast<BYTE>(v);
    dst[1] = static_cast<BYTE>(v >> 8);
    dst += 2;
}

inline void TKX_RGBTo555(const BYTE*& src, BYTE*& dst)
{
    TKX_Store16(dst, (src[0] >> 3) << 10 | (src[1] >> 3) << 5 | (src[2] >> 3));
    src += 3;
}

inline void TKX_RGBTo565(const BYTE*& src, BYTE*& dst)
{
    TKX_Store16(dst, (src[0] >> 3) << 11 | (src[1] >> 2) << 5 | (src[2] >> 3));
    src += 3;
}

inline void TKX_RGBToBGR(const BYTE*& src, BYTE*& dst)
{
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = src[0];
    src += 3;
    dst += 3;
}

inline void TKX_GreyTo555(const BYTE*& src, BYTE*& dst)
{
    unsigned g = *src++ >> 3;
    TKX_Store16(dst, g << 10 | g << 5 | g);
}

inline void TKX_GreyTo565(const BYTE*& src, BYTE*& dst)
{
    unsigned g = *src++;
    TKX_Store16(dst, (g >> 3) << 11 | (g >> 2) << 5 | (g >> 3));
}

inline void TKX_GreyToBGR(const BYTE*& src, BYTE*& dst)
{
    dst[0] = dst[1] = dst[2] = *src++;
    dst += 3;
}

// The converter for a depth: 8 copies indexes; 16 packs 5-5-5 (format 1) or 5-6-5 (format 2);
// 24 gives blue, green, red. Null for any other depth or 16-bit format.
inline TKX_PixelConverter TKX_ChooseConverter(WORD outputBits, DWORD rgb16Format, bool grey)
{
    switch (outputBits) {
    case 8: return TKX_Copy8;
    case 16:
        if (rgb16Format == 1)
            return grey ? TKX_GreyTo555 : TKX_RGBTo555;
        if (rgb16Format == 2)
            return grey ? TKX_GreyTo565 : TKX_RGBTo565;
        return nullptr;
    case 24: return grey ? TKX_GreyToBGR : TKX_RGBToBGR;
    default: return nullptr;
    }
}

// Runs the converter over `count` pixels of a row; the converters above run as plain loops.
inline void TKX_ConvertPixels(TKX_PixelConverter convert, const BYTE* from, BYTE* to, unsigned count)
{
    // Local unaliased pointers: byte stores could otherwise alias the pointers themselves.
    const BYTE* __restrict src = from;
    BYTE* __restrict dst = to;
    if (convert == TKX_Copy8) {
        for (unsigned i = 0; i < count; ++i)
            dst[i] = src[i];
    } else if (convert == TKX_RGBToBGR) {
        for (unsigned i = 0; i < count; ++i) {
            dst[3 * i] = src[3 * i + 2];
            dst[3 * i + 1] = src[3 * i + 1];
            dst[3 * i + 2] = src[3 * i];
        }
    } else if (convert == TKX_GreyToBGR) {
        for (unsigned i = 0; i < count; ++i)
            dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = src[i];
    } else if (convert == TKX_RGBTo555 || convert == TKX_RGBTo565) {
        const bool six = convert == TKX_RGBTo565;
        for (unsigned i = 0; i < count; ++i) {
            const unsigned r = src[3 * i], g = src[3 * i + 1], b = src[3 * i + 2];
            const unsigned v = six ? (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3) : (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
            dst[2 * i] = static_cast<BYTE>(v);
            dst[2 * i + 1] = static_cast<BYTE>(v >> 8);
        }
    } else {
        const BYTE* s = from;
        BYTE* d = to;
        for (unsigned i = 0; i < count; ++i)
            convert(s, d);
    }
}
