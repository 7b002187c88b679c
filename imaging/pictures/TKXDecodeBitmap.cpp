// Bitmap headers and zeroed pixel blocks of the GIF and JPEG decoders.
#include "imaging/pictures/TKXDecodeBitmap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "imaging/dib/ZDIB.h"

// Builds the blank bottom-up bitmap that a decoder fills, then passes it to a ZDIB. Create drops
// the previous blocks and checks depth, format and size before it allocates, so a refused request
// leaves both pointers null. Afterwards the caller fills the rows and, at 8 bits, the colour
// table, and AttachTo gives the result away.
BOOL TKX_DecodeTarget::Create(WORD outputBits, DWORD rgb16Format, unsigned w, unsigned h)
{
    Free();
    if (outputBits != 8 && outputBits != 16 && outputBits != 24)
        return FALSE;
    if (outputBits == 16 && rgb16Format != 1 && rgb16Format != 2)
        return FALSE;
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return FALSE;
    // Rows are padded to a multiple of 4 bytes. At 24 bits, width 5 gives (120 + 31) >> 3 = 18,
    // rounded down to 16, which holds the 15 bytes of samples.
    const uint64_t rowBytes = ((uint64_t(w) * outputBits + 31) >> 3) & ~uint64_t(3);
    const uint64_t total = rowBytes * h;
    if (total > ZPixiDIB::kMaxImageBytes)
        return FALSE;
    const bool masks = outputBits == 16 && rgb16Format == 2;
    const size_t infoSize = 40 + (masks ? 12 : 0) + (outputBits == 8 ? 256 * 4 : 0);
    info = static_cast<BITMAPINFO*>(std::calloc(1, infoSize));
    bits = static_cast<BYTE*>(std::calloc(1, static_cast<size_t>(total)));
    if (!info || !bits) {
        Free();
        return FALSE;
    }
    BITMAPINFOHEADER& hdr = info->bmiHeader;
    hdr.biSize = 40;
    hdr.biWidth = static_cast<LONG>(w);
    hdr.biHeight = static_cast<LONG>(h);
    hdr.biPlanes = 1;
    hdr.biBitCount = outputBits;
    hdr.biCompression = masks ? BI_BITFIELDS : BI_RGB;
    if (masks) {
        const DWORD m[3] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(reinterpret_cast<BYTE*>(info) + 40, m, sizeof m);
    }
    pitch = static_cast<LONG>(rowBytes);
    width = static_cast<LONG>(w);
    height = static_cast<LONG>(h);
    return TRUE;
}

RGBQUAD* TKX_DecodeTarget::ColorTable() const
{
    if (!info || info->bmiHeader.biBitCount != 8)
        return nullptr;
    return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(info) + 40);
}

BOOL TKX_DecodeTarget::AttachTo(ZDIB& dib)
{
    BYTE* pixels = bits;
    // Cleared before the call so that the Free below releases only the header, not pixels already
    // handed over.
    bits = nullptr;
    BOOL ok = dib.Attach(info, pixels, TRUE);
    Free();
    return ok;
}

void TKX_DecodeTarget::Free()
{
    std::free(info);
    std::free(bits);
    info = nullptr;
    bits = nullptr;
}
