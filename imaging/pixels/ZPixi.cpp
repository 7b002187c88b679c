// The pixel addressing shared by every pixel-format descriptor.
#include "imaging/pixels/ZPixi.h"

// Turns a pixel's x and y into a byte offset, a pointer and a value, relying on the geometry that
// the concrete descriptor supplies. GetPixel calls GetPixelAddress, which calls GetPixelOffset, so
// the range check sits in one place and an override of the offset reaches all three.
RECT* ZPixi::GetRect(RECT* out) const
{
    out->left = 0;
    out->top = 0;
    out->right = GetWidth();
    out->bottom = GetHeight();
    return out;
}

LONG ZPixi::GetPixelOffset(int x, int y) const
{
    LONG width = GetWidth();
    LONG height = GetHeight();
    if (x < 0 || y < 0 || x >= width || y >= height)
        return -1;
    // Bottom-up memory starts with the last row: with height 3, y = 0 lies in row 2.
    LONG row = IsTopDown() ? y : height - 1 - y;
    LONG column;
    switch (GetBitCount()) {
    case 1: column = x / 8; break;
    case 4: column = x / 2; break;
    case 8: column = x; break;
    case 16: column = 2 * x; break;
    case 24: column = 3 * x; break;
    case 32: column = 4 * x; break;
    default: return -1;
    }
    // Descriptors cap their images well below 2^31 bytes, so the offset fits.
    return GetPitch() * row + column;
}

BYTE* ZPixi::GetPixelAddress(int x, int y) const
{
    BYTE* bits = GetBits();
    LONG offset = GetPixelOffset(x, y);
    if (!bits || offset < 0)
        return nullptr;
    return bits + offset;
}

DWORD ZPixi::GetPixel(int x, int y) const
{
    const BYTE* p = GetPixelAddress(x, y);
    if (!p)
        return 0;
    switch (GetBitCount()) {
    // The leftmost pixel is the highest bit, so x = 0 shifts by 7 and x = 9 by 6.
    case 1: return (p[0] >> (7 - x % 8)) & 1;
    case 4: return (x % 2 == 0) ? (p[0] >> 4) : (p[0] & 0x0F);
    case 8: return p[0];
    case 16: return static_cast<DWORD>(p[0] | (p[1] << 8));
    case 24: return static_cast<DWORD>(p[0] | (p[1] << 8) | (p[2] << 16));
    case 32: return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
                    (static_cast<DWORD>(p[3]) << 24);
    default: return 0;
    }
}
