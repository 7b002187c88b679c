// Test helpers for our GDI: DIB sections in memory DCs, random pixels, a naive colour model
// written independently of the library, and a BMP writer for the outside decoders.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/gdi/GdiSettings.h"
#include "platform/gdi/WinGdi.h"

namespace gditest {

// Carried along in a Dib, where it decides row order and pixel packing; name serves for messages.
struct Layout {
    int bpp;
    bool topDown;
    // In the order red, green, blue. A nonzero first mask alone switches MakeInfo, Masked and
    // WriteBmp to bit fields, so a layout with masks must not leave red at zero.
    DWORD masks[3];  // 16 and 32 bits; zero: the default layout without bit fields
    const char* name;
};

// Every depth and row order a DIB section can have.
inline std::vector<Layout> AllLayouts()
{
    std::vector<Layout> out;
    // Seven formats, each bottom-up first and then top-down, make 14 layouts.
    for (bool td : {false, true}) {
        out.push_back({1, td, {0, 0, 0}, "1"});
        out.push_back({4, td, {0, 0, 0}, "4"});
        out.push_back({8, td, {0, 0, 0}, "8"});
        out.push_back({16, td, {0, 0, 0}, "16-555"});
        out.push_back({16, td, {0xF800, 0x07E0, 0x001F}, "16-565"});
        out.push_back({24, td, {0, 0, 0}, "24"});
        out.push_back({32, td, {0, 0, 0}, "32"});
    }
    return out;
}

// A BITMAPINFO with room for 256 colours or three masks.
struct Info {
    // The table must follow the header directly: get() passes this struct off as a BITMAPINFO,
    // whose colours or masks begin right behind the header.
    BITMAPINFOHEADER header{};
    RGBQUAD colors[256]{};
    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
    // 2, 16 or 256 entries for 1, 4 or 8 bits, and 0 above that, where a pixel holds its colour
    // itself.
    int TableSize() const { return header.biBitCount <= 8 ? 1 << header.biBitCount : 0; }
};

// With rng the colour table is random, without it a grey ramp. Above 8 bits there is no table, and
// rng isn't advanced.
inline Info MakeInfo(const Layout& l, int width, int height, std::mt19937* rng = nullptr)
{
    Info info;
    info.header.biSize = 40;
    info.header.biWidth = width;
    // A negative height is how the header marks a top-down DIB.
    info.header.biHeight = l.topDown ? -height : height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(l.bpp);
    info.header.biCompression = BI_RGB;
    // The three masks take the place of the first three table entries. They survive the loop below
    // because TableSize() is 0 at 16 and 32 bits.
    if (l.masks[0]) {
        info.header.biCompression = BI_BITFIELDS;
        std::memcpy(info.colors, l.masks, sizeof l.masks);
    }
    // The ramp runs from 0 to 255 inclusive: at 4 bits entry i is 17 * i, at 1 bit the two entries
    // are black and white.
    for (int i = 0; i < info.TableSize(); ++i) {
        if (rng)
            info.colors[i] = RGBQUAD{BYTE((*rng)()), BYTE((*rng)()), BYTE((*rng)()), 0};
        else
            info.colors[i] = RGBQUAD{BYTE(i * 255 / (info.TableSize() - 1)), BYTE(i * 255 / (info.TableSize() - 1)),
                                     BYTE(i * 255 / (info.TableSize() - 1)), 0};
    }
    return info;
}

// Bytes in a row, rounded up to a multiple of four as DIBs require: 7 pixels of 16 bits are 112
// bits, so 16 bytes.
inline int Pitch(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

// A DIB section selected into its own memory DC.
struct Dib {
    Info info;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    // The bitmap the DC came with. It is kept because the destructor has to put it back.
    HGDIOBJ old = nullptr;
    // Points into the section's own memory, so it is valid only as long as bitmap exists.
    BYTE* bits = nullptr;
    int width, height, pitch;
    Layout layout;

    Dib(const Layout& l, int w, int h, std::mt19937* rng = nullptr) : width(w), height(h), layout(l)
    {
        info = MakeInfo(l, w, h, rng);
        pitch = Pitch(w, l.bpp);
        dc = CreateCompatibleDC(nullptr);
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, info.get(), DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        old = SelectObject(dc, bitmap);
    }
    ~Dib()
    {
        // The order matters: a bitmap that is still selected can't be deleted, so the old one goes
        // back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // A copy would own the same handles and release them a second time.
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;

    // Turns an image row into its place in memory: in a bottom-up DIB of height 3, image row 0 is
    // the last row held, 2. Get and Set both rely on it and don't check their coordinates.
    BYTE* Row(int y) const { return bits + static_cast<ptrdiff_t>(layout.topDown ? y : height - 1 - y) * pitch; }
    // Raw pixel value at image coordinates (y down), written here without the library.
    DWORD Get(int x, int y) const
    {
        const BYTE* r = Row(y);
        switch (layout.bpp) {
        // The leftmost pixel is the highest bit: x = 9 is bit 6 of byte 1. At 4 bits the even
        // column likewise takes the high half.
        case 1: return (r[x / 8] >> (7 - x % 8)) & 1;
        case 4: return x % 2 ? r[x / 2] & 15 : r[x / 2] >> 4;
        case 8: return r[x];
        case 16: return r[2 * x] | (r[2 * x + 1] << 8);
        case 24: return r[3 * x] | (r[3 * x + 1] << 8) | (r[3 * x + 2] << 16);
        // The bytes are widened to DWORD before the shift, because a byte of 128 or more shifted
        // by 24 wouldn't fit a signed int.
        default: return DWORD(r[4 * x]) | (DWORD(r[4 * x + 1]) << 8) | (DWORD(r[4 * x + 2]) << 16) | (DWORD(r[4 * x + 3]) << 24);
        }
    }
    void Set(int x, int y, DWORD v)
    {
        BYTE* r = Row(y);
        switch (layout.bpp) {
        // Pixels narrower than a byte are merged in, so their neighbours keep their values; bits
        // of v beyond the pixel's depth are dropped.
        case 1: r[x / 8] = BYTE((r[x / 8] & ~(0x80 >> (x % 8))) | ((v & 1) << (7 - x % 8))); break;
        case 4: r[x / 2] = x % 2 ? BYTE((r[x / 2] & 0xF0) | (v & 15)) : BYTE((r[x / 2] & 0x0F) | ((v & 15) << 4)); break;
        case 8: r[x] = BYTE(v); break;
        case 16: r[2 * x] = BYTE(v); r[2 * x + 1] = BYTE(v >> 8); break;
        case 24: r[3 * x] = BYTE(v); r[3 * x + 1] = BYTE(v >> 8); r[3 * x + 2] = BYTE(v >> 16); break;
        default: std::memcpy(r + 4 * x, &v, 4); break;
        }
    }
    void Randomize(std::mt19937& rng)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Set(x, y, DWORD(rng()));
    }
};

// The model: what colour a pixel value stands for, and what value a colour is stored as.
inline DWORD Masked(const Layout& l, int i)
{
    // Index 0 is red, 1 green, 2 blue. The 8-bit fields serve both 24 and 32 bits.
    static const DWORD m555[3] = {0x7C00, 0x03E0, 0x001F}, m888[3] = {0xFF0000, 0xFF00, 0xFF};
    if (l.masks[0])
        return l.masks[i];
    return l.bpp == 16 ? m555[i] : m888[i];
}

// Position of the lowest set bit, and 0 for an empty mask, where the loop would otherwise not end.
// For 0x07E0 it gives 5, and Bits gives 6.
inline int Shift(DWORD m) { int s = 0; while (m && !((m >> s) & 1)) ++s; return s; }
inline int Bits(DWORD m) { int n = 0; for (; m; m >>= 1) n += m & 1; return n; }

inline COLORREF ModelColor(const Dib& d, DWORD v)
{
    const Layout& l = d.layout;
    if (l.bpp <= 8) {
        // v indexes the table directly, so it must be a value that Get returned for this depth.
        const RGBQUAD& q = d.info.colors[v];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    if (l.bpp == 24)
        return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
    BYTE c[3];
    for (int i = 0; i < 3; ++i) {
        DWORD m = Masked(l, i);
        int n = Bits(m);
        DWORD x = (v & m) >> Shift(m);
        // A narrow channel is widened by repeating its top bits below, so that full stays full:
        // five bits 31 become 255, and 21 becomes 168 | 5 = 173. The shift 2 * n - 8 requires
        // channels of at least 4 bits; wider ones than 8 keep their top eight.
        c[i] = n >= 8 ? BYTE(x >> (n - 8)) : BYTE((x << (8 - n)) | (x >> (2 * n - 8)));
    }
    return RGB(c[0], c[1], c[2]);
}

inline DWORD ModelValue(const Dib& d, COLORREF c)
{
    const Layout& l = d.layout;
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    if (l.bpp <= 8) {
        // The start value exceeds the largest possible distance, 3 * 255 * 255 = 195075, so entry
        // 0 is always taken first. The strict comparison then keeps the lowest index on a tie.
        int best = 0, bestD = 1 << 30;
        for (int i = 0; i < d.info.TableSize(); ++i) {
            const RGBQUAD& q = d.info.colors[i];
            int dd = (q.rgbRed - r) * (q.rgbRed - r) + (q.rgbGreen - g) * (q.rgbGreen - g) + (q.rgbBlue - b) * (q.rgbBlue - b);
            if (dd < bestD) {
                bestD = dd;
                best = i;
            }
        }
        return DWORD(best);
    }
    if (l.bpp == 24)
        return DWORD(r << 16 | g << 8 | b);
    int ch[3] = {r, g, b};
    DWORD v = 0;
    for (int i = 0; i < 3; ++i) {
        DWORD m = Masked(l, i);
        // Narrowing cuts off the low bits without rounding, so it undoes ModelColor's widening:
        // 173 >> 3 is 21 again. Masks may have at most 8 bits here.
        v |= DWORD(ch[i] >> (8 - Bits(m))) << Shift(m);
    }
    return v;
}

// The DIB as a bitmap file: file header, info header, table or masks, rows as held.
inline void WriteBmp(const Dib& d, const std::string& path)
{
    int extra = d.layout.bpp <= 8 ? 4 * d.info.TableSize() : (d.layout.masks[0] ? 12 : 0);
    // Pixel data starts at 54 plus the table or masks: 54 + 1024 = 1078 for 8 bits, 66 with bit
    // fields.
    DWORD bitsSize = DWORD(d.pitch * d.height), off = 14 + 40 + DWORD(extra);
    std::vector<unsigned char> f;
    // Writes the low byte first, whatever the host's byte order, as the format demands.
    auto u16 = [&](unsigned v) { f.push_back(BYTE(v)); f.push_back(BYTE(v >> 8)); };
    auto u32 = [&](DWORD v) { u16(v & 0xFFFF); u16(v >> 16); };
    u16(0x4D42);
    u32(off + bitsSize);
    u32(0);
    u32(off);
    u32(40);
    u32(DWORD(d.width));
    u32(DWORD(d.layout.topDown ? -d.height : d.height));
    u16(1);
    u16(unsigned(d.layout.bpp));
    u32(d.layout.masks[0] ? BI_BITFIELDS : BI_RGB);
    u32(bitsSize);
    u32(0);
    u32(0);
    u32(0);
    u32(0);
    // MakeInfo stores bit field masks in the same place as the colours, so this one copy serves
    // both; extra decides how much of it is written.
    const BYTE* table = reinterpret_cast<const BYTE*>(d.info.colors);
    f.insert(f.end(), table, table + extra);
    f.insert(f.end(), d.bits, d.bits + bitsSize);
    tkx::test::WriteFile(path, f);
}

// The seed is fixed, so a failing picture comes back on the next run.
inline std::mt19937 Rng(unsigned seed = 1234) { return std::mt19937(seed); }

// Restores the default screen after a test that changed it.
struct ScreenGuard {
    // The destructor sets the default screen, not the one found here, so an inner guard wouldn't
    // bring back an outer guard's screen. Declare it before fetching a DC, so that it ends after
    // the DC has been released.
    explicit ScreenGuard(int bpp, int w = 64, int h = 48) { tkx::gdi::SetScreen(w, h, bpp); }
    ~ScreenGuard() { tkx::gdi::SetScreen(1024, 768, 32); }
};

}  // namespace gditest
