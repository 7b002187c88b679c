// Bitmap headers and pixel blocks for the GIF and JPEG decoders: 8, 16 (5-5-5 or 5-6-5 with
// its masks) and 24 bits, sized in 64 bits against the bitmap size cap.
#pragma once

#include <cstddef>

#include "platform/afx/Afx.h"
#include "platform/gdi/WinGdi.h"

class ZDIB;

struct TKX_DecodeTarget {
    BITMAPINFO* info = nullptr;  // from malloc: 40 bytes, the masks of 5-6-5, 256 entries at 8 bits
    BYTE* bits = nullptr;        // zeroed, from calloc
    LONG pitch = 0;
    LONG width = 0, height = 0;

    TKX_DecodeTarget() = default;
    TKX_DecodeTarget(const TKX_DecodeTarget&) = delete;
    TKX_DecodeTarget& operator=(const TKX_DecodeTarget&) = delete;
    ~TKX_DecodeTarget() { Free(); }

    // A bottom-up bitmap of the depth (16 bits: format 1 is 5-5-5, format 2 is 5-6-5); FALSE
    // for another depth or format, a width or height of 0, a block above the cap, or no memory.
    BOOL Create(WORD outputBits, DWORD rgb16Format, unsigned width, unsigned height);
    // The colour table (256 zeroed entries at 8 bits; null otherwise).
    RGBQUAD* ColorTable() const;
    // Memory of the row `y` counted from the top.
    BYTE* Row(unsigned y) const { return bits + static_cast<size_t>(height - 1 - static_cast<LONG>(y)) * pitch; }
    // Hands header and pixels to the bitmap; FALSE when it refuses them (the pixels are gone).
    BOOL AttachTo(ZDIB& dib);
    void Free();
};
