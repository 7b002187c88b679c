// ZPixi: the pixel-format descriptor the software blitter works on: where the pixels are,
// depth, pitch, row order, size, colour masks, colour table and pixel addressing.
#pragma once

#include "imaging/pixels/DDrawTypes.h"
#include "platform/gdi/WinGdi.h"

class ZPixi {
public:
    virtual ~ZPixi() = default;

    // The description block (size, bit count and colour masks among others).
    virtual DDSURFACEDESC2* GetDescription() = 0;
    // The first byte of pixel memory; null when there is none.
    virtual BYTE* GetBits() const = 0;
    virtual SHORT GetBitCount() const = 0;
    virtual LONG GetPitch() const = 0;
    // Signed distance from a row to the row below it: the pitch top-down, minus it bottom-up.
    virtual LONG GetRowStep() const = 0;
    virtual LONG GetWidth() const = 0;
    // Always positive (0 for a descriptor without a format).
    virtual LONG GetHeight() const = 0;
    // (0, 0, width, height).
    virtual RECT* GetRect(RECT* out) const;
    virtual BOOL IsTopDown() const = 0;
    // Byte offset of the pixel's byte from the pixel memory; -1 outside or for a depth other
    // than 1, 4, 8, 16, 24 and 32.
    virtual LONG GetPixelOffset(int x, int y) const;
    // The pixel's byte; null outside or when there is no pixel memory.
    virtual BYTE* GetPixelAddress(int x, int y) const;
    // The pixel value (24 bits: b0 + b1 * 256 + b2 * 65536); 0 outside.
    virtual DWORD GetPixel(int x, int y) const;
    // The colour table; null when the format has none.
    virtual RGBQUAD* GetColorTable() const = 0;
    // Entries of the colour table (0 without one).
    virtual int GetNumColorsInTable() const { return 0; }

protected:
    ZPixi() = default;
    ZPixi(const ZPixi&) = delete;
    ZPixi& operator=(const ZPixi&) = delete;
};
