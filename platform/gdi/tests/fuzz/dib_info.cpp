// Fuzzes DIB descriptions: any BITMAPINFO is refused or makes a DIB section that can be drawn
// from, stretched, mirrored and read back in other formats without touching memory it does
// not own. Input: eight signed coordinate bytes, then the BITMAPINFO, then pixel bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/WinGdi.h"

namespace {

// A small 8-bit bottom-up target and a 32-bit top-down one.
struct Target {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    Target(int bpp, LONG height)
    {
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD table[256];
        } info{};
        info.h = BITMAPINFOHEADER{40, 23, height, 1, WORD(bpp), BI_RGB, 0, 0, 0, 0, 0};
        for (int i = 0; i < 256; ++i)
            info.table[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 3), 0};
        dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
    }
    ~Target()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8 + 40)
        return 0;
    int8_t c[8];
    std::memcpy(c, data, 8);
    data += 8;
    size -= 8;
    // The description, in a zeroed block large enough for any table it may claim.
    std::vector<BYTE> info(4096, 0);
    size_t infoBytes = std::min<size_t>(size, 1100);
    std::memcpy(info.data(), data, infoBytes);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    // Keep each run fast: refuse descriptions of more than 64 KB of pixels here.
    // (A 12-byte core header keeps 16-bit width, height, planes and bit count.)
    int64_t w = bmi->bmiHeader.biWidth, h = bmi->bmiHeader.biHeight, bpp = bmi->bmiHeader.biBitCount;
    if (bmi->bmiHeader.biSize == 12) {
        WORD core[4];
        std::memcpy(core, info.data() + 4, sizeof core);
        w = core[0];
        h = core[1];
        bpp = core[3];
    }
    w = w < 0 ? -w : w;
    h = h < 0 ? -h : h;
    if (w > 65536 || h > 65536 || (w * h * (bpp ? bpp : 1)) / 8 > (1 << 16))
        return 0;
    Target small(8, 17), wide(32, -19);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(small.dc, bmi, data[0] & 1 ? DIB_PAL_COLORS : DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section)
        return 0;
    DIBSECTION ds{};
    if (GetObject(section, sizeof ds, &ds) != sizeof ds || !bits)
        std::abort();
    std::vector<BYTE> pixels(data + infoBytes, data + size);
    if (!pixels.empty())
        std::memcpy(bits, pixels.data(), std::min<size_t>(pixels.size(), ds.dsBmih.biSizeImage));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    SetStretchBltMode(small.dc, c[7] & 3 ? (c[7] & 3) : BLACKONWHITE);
    BitBlt(small.dc, c[0], c[1], 23, 17, dc, c[2], c[3], SRCCOPY);
    StretchBlt(wide.dc, c[0], c[1], c[4], c[5], dc, c[2], c[3], c[6], c[7], SRCINVERT);
    StretchDIBits(wide.dc, c[1], c[0], c[5], c[4], c[3], c[2], c[7], c[6], bits, bmi, DIB_RGB_COLORS, SRCCOPY);
    // Read it back as 24 bits and write it again.
    int width = ds.dsBm.bmWidth, height = ds.dsBm.bmHeight;
    BITMAPINFO out{};
    out.bmiHeader = BITMAPINFOHEADER{40, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<BYTE> rows(static_cast<size_t>(((width * 24 + 31) / 32) * 4) * static_cast<size_t>(height));
    SelectObject(dc, old);
    int lines = GetDIBits(small.dc, section, 0, static_cast<UINT>(height), rows.data(), &out, DIB_RGB_COLORS);
    if (lines != height)
        std::abort();
    SetDIBits(small.dc, section, 0, static_cast<UINT>(height), rows.data(), &out, DIB_RGB_COLORS);
    DeleteDC(dc);
    DeleteObject(section);
    return 0;
}
