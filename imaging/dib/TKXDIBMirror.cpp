// TKX_DIBMirror: row mirrors by depth, with the byte-reversal tables of packed pixels.
#include "imaging/dib/TKXDIBMirror.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "foundation/gdi/TKXGdi.h"

namespace {

// byte -> byte with its `bits`-wide pixels in reverse order.
std::array<BYTE, 256> MakeReversal(int bits)
{
    std::array<BYTE, 256> table{};
    const int pixels = 8 / bits;
    const int mask = (1 << bits) - 1;
    for (int b = 0; b < 256; ++b) {
        int out = 0;
        for (int i = 0; i < pixels; ++i)
            out |= ((b >> (i * bits)) & mask) << ((pixels - 1 - i) * bits);
        table[static_cast<size_t>(b)] = static_cast<BYTE>(out);
    }
    return table;
}

const std::array<BYTE, 256>& Reversal(int bits)
{
    static const std::array<BYTE, 256> one = MakeReversal(1), two = MakeReversal(2), four = MakeReversal(4);
    return bits == 1 ? one : bits == 2 ? two : four;
}

// Packed pixels: reverse the bytes, reverse the pixels in each, then shift the row left so
// that the first pixel starts at the first bit again.
void MirrorPacked(BYTE* row, uint64_t width, int bits)
{
    uint64_t rowBits = width * static_cast<uint64_t>(bits);
    size_t n = static_cast<size_t>((rowBits + 7) / 8);
    std::reverse(row, row + n);
    const std::array<BYTE, 256>& table = Reversal(bits);
    for (size_t i = 0; i < n; ++i)
        row[i] = table[row[i]];
    int s = static_cast<int>(8 - rowBits % 8) % 8;
    if (s == 0)
        return;
    for (size_t i = 0; i < n; ++i) {
        BYTE next = i + 1 < n ? row[i + 1] : 0;
        row[i] = static_cast<BYTE>((row[i] << s) | (next >> (8 - s)));
    }
}

// Whole pixels of `size` bytes in reverse order.
void MirrorWhole(BYTE* row, uint64_t width, int size)
{
    if (width < 2)
        return;
    BYTE* left = row;
    BYTE* right = row + (width - 1) * static_cast<uint64_t>(size);
    while (left < right) {
        std::swap_ranges(left, left + size, right);
        left += size;
        right -= size;
    }
}

}  // namespace

void TKX_DIBMirror(const BITMAPINFOHEADER* header, BYTE* bits)
{
    if (!header || !bits || header->biWidth <= 0)
        return;
    const int depth = header->biBitCount;
    int64_t rows = header->biHeight < 0 ? -static_cast<int64_t>(header->biHeight) : header->biHeight;
    int pitch = TKX_DIBRowBytes(header);
    if (pitch == 0)
        return;
    uint64_t width = static_cast<uint64_t>(header->biWidth);
    for (int64_t r = 0; r < rows; ++r) {
        BYTE* row = bits + static_cast<uint64_t>(r) * static_cast<uint64_t>(pitch);
        switch (depth) {
        case 1:
        case 2:
        case 4: MirrorPacked(row, width, depth); break;
        case 8:
        case 16:
        case 24:
        case 32: MirrorWhole(row, width, depth / 8); break;
        default: return;
        }
    }
}
