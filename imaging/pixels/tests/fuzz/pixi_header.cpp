// Fuzz target: bitmap headers from outside taken by a pixel descriptor, then addressed and
// drawn from and onto.
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/blit/TKXBlit.h"
#include "imaging/pixels/ZPixiDIB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The longest header, its masks and a full colour table fit in the block; the rest is zero.
    std::vector<BYTE> block(124 + 12 + 1024, 0);
    std::memcpy(block.data(), data + 1, std::min(size - 1, block.size()));
    ZPixiDIB pixi(reinterpret_cast<const BITMAPINFO*>(block.data()), data[0] & 1);
    if (!pixi.GetInfo() || pixi.GetImageSize() > 1 << 16)
        return 0;
    std::vector<BYTE> bits(static_cast<size_t>(pixi.GetImageSize()), 0x5A);
    pixi.SetBits(bits.data());
    LONG w = pixi.GetWidth(), h = pixi.GetHeight();
    volatile DWORD sink = pixi.GetPixel(0, 0) + pixi.GetPixel(w - 1, h - 1) + pixi.GetPixel(w, h);
    (void)sink;
    for (int i = 0; i < pixi.GetNumColorsInTable(); ++i)
        sink = pixi.GetColorTable()[i].rgbRed;
    pixi.FindColor(RGB(1, 2, 3));

    // Drawn onto and from descriptors of each depth, whole and from a corner.
    for (SHORT depth : {8, 16, 24, 32}) {
        ZPixiDIB other(depth, 17, -9);
        std::vector<BYTE> otherBits(static_cast<size_t>(other.GetImageSize()), 0);
        other.SetBits(otherBits.data());
        RECT all = {0, 0, w, h}, corner = {0, 0, std::min<LONG>(w, 5), std::min<LONG>(h, 3)};
        RECT target = {-2, -1, 15, 8};
        TKX_Blit(&other, &target, &pixi, &all, nullptr);
        TKX_Blit(&other, &corner, &pixi, &corner, nullptr);
        RECT from = {0, 0, 17, 9};
        TKX_Blit(&pixi, &all, &other, &from, nullptr);
    }
    return 0;
}
