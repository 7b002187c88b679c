// Test helpers for pixel descriptors: writing pixels through descriptor addressing, bit-field
// and palette headers, random images and a minimal bitmap-file writer.
#pragma once

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "imaging/pixels/ZPixiDIB.h"

namespace tkx::test {

// A descriptor that owns its pixel memory (zeroed), for tests.
struct TestImage {
    ZPixiDIB pixi;
    std::vector<BYTE> bits;

    TestImage(SHORT bitCount, LONG width, LONG height) : pixi(bitCount, width, height) { Attach(); }
    explicit TestImage(const BITMAPINFO* info) : pixi(info, TRUE) { Attach(); }
    void Attach()
    {
        bits.assign(static_cast<size_t>(pixi.GetImageSize()), 0);
        pixi.SetBits(bits.empty() ? nullptr : bits.data());
    }
};

// Writes a pixel value at image coordinates through the descriptor's addressing.
inline void SetPixel(ZPixi& p, int x, int y, DWORD v)
{
    BYTE* a = p.GetPixelAddress(x, y);
    if (!a)
        return;
    switch (p.GetBitCount()) {
    case 1: {
        BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
        *a = static_cast<BYTE>((v & 1) ? (*a | bit) : (*a & ~bit));
        break;
    }
    case 4:
        *a = (x % 2 == 0) ? static_cast<BYTE>((*a & 0x0F) | ((v & 15) << 4)) : static_cast<BYTE>((*a & 0xF0) | (v & 15));
        break;
    case 8: a[0] = static_cast<BYTE>(v); break;
    case 16:
        a[0] = static_cast<BYTE>(v);
        a[1] = static_cast<BYTE>(v >> 8);
        break;
    case 24:
        a[0] = static_cast<BYTE>(v);
        a[1] = static_cast<BYTE>(v >> 8);
        a[2] = static_cast<BYTE>(v >> 16);
        break;
    case 32:
        for (int i = 0; i < 4; ++i)
            a[i] = static_cast<BYTE>(v >> (8 * i));
        break;
    default: break;
    }
}

// A BITMAPINFO block: the 40-byte header, then `extra` bytes (masks or colour table).
inline std::vector<BYTE> MakeInfo(WORD bitCount, LONG width, LONG height, DWORD compression,
                                  const std::vector<DWORD>& extra, DWORD headerSize = 40, DWORD clrUsed = 0)
{
    // Never shorter than the 40-byte structure, whatever size the header claims.
    DWORD extraAt = std::max<DWORD>(headerSize, 40);
    std::vector<BYTE> block(extraAt, 0);
    BITMAPINFOHEADER h{};
    h.biSize = headerSize;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bitCount;
    h.biCompression = compression;
    h.biClrUsed = clrUsed;
    std::memcpy(block.data(), &h, sizeof h);
    for (DWORD v : extra)
        for (int i = 0; i < 4; ++i)
            block.push_back(static_cast<BYTE>(v >> (8 * i)));
    return block;
}

inline const BITMAPINFO* AsInfo(const std::vector<BYTE>& block) { return reinterpret_cast<const BITMAPINFO*>(block.data()); }

// A 16-bit 5-6-5 format: a bit-field header with its three masks.
inline std::vector<BYTE> Info565(LONG width, LONG height)
{
    return MakeInfo(16, width, height, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F});
}

// Every pixel random (values of the depth), the colour table random too.
inline void FillRandom(ZPixi& p, std::mt19937& rng)
{
    DWORD mask = p.GetBitCount() >= 32 ? 0xFFFFFFFFu : ((DWORD(1) << p.GetBitCount()) - 1);
    for (int y = 0; y < p.GetHeight(); ++y)
        for (int x = 0; x < p.GetWidth(); ++x)
            SetPixel(p, x, y, static_cast<DWORD>(rng()) & mask);
    if (RGBQUAD* t = p.GetColorTable())
        for (int i = 0; i < p.GetNumColorsInTable(); ++i) {
            DWORD c = static_cast<DWORD>(rng());
            std::memcpy(&t[i], &c, 4);
        }
}

// The bitmap file of a descriptor: file header, its header block as held, its pixel rows.
inline std::vector<BYTE> BitmapFile(const ZPixiDIB& p)
{
    DWORD infoSize = p.GetInfoSize();
    DWORD bitsSize = static_cast<DWORD>(p.GetImageSize());
    std::vector<BYTE> file;
    auto put16 = [&](DWORD v) {
        file.push_back(static_cast<BYTE>(v));
        file.push_back(static_cast<BYTE>(v >> 8));
    };
    auto put32 = [&](DWORD v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(0x4D42);
    put32(14 + infoSize + bitsSize);
    put32(0);
    put32(14 + infoSize);
    const BYTE* info = reinterpret_cast<const BYTE*>(p.GetInfo());
    file.insert(file.end(), info, info + infoSize);
    file.insert(file.end(), p.GetBits(), p.GetBits() + bitsSize);
    return file;
}

}  // namespace tkx::test
