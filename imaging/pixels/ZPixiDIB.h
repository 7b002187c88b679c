// ZPixiDIB: the pixel-format descriptor of a device-independent bitmap in memory: its
// BITMAPINFO (header, colour masks, colour table), its pixel pointer and its description.
#pragma once

#include <cstdint>

#include "imaging/pixels/ZPixi.h"

class ZPixiDIB : public ZPixi {
public:
    // The largest pixel block (pitch x height) a descriptor accepts.
    static constexpr uint64_t kMaxImageBytes = uint64_t(1) << 30;

    // An owned header for the format, no pixels (see Create).
    ZPixiDIB(SHORT bits, LONG width, LONG height);
    // The header taken with SetInfo; the second form also takes the pixel pointer.
    ZPixiDIB(const BITMAPINFO* info, BOOL copy);
    ZPixiDIB(const BITMAPINFO* info, void* bits, BOOL copy);
    ~ZPixiDIB() override;

    // A zeroed owned header of 1, 4, 8, 16, 24 or 32 bits (positive height: bottom-up rows).
    // FALSE, leaving no header, for another depth, a width or height of 0 or a pixel block
    // above kMaxImageBytes.
    BOOL Create(SHORT bits, LONG width, LONG height);
    // Takes a header: a copy (owned) or the pointer itself. A header longer than 40 bytes is
    // copied into a 40-byte one with its masks and colour table, whatever `copy` says. FALSE,
    // leaving no header, for a null or unusable header (size below 40 or above 124, width or
    // height 0, depth 0 or above 32, a pixel block above kMaxImageBytes).
    BOOL SetInfo(const BITMAPINFO* info, BOOL copy);

    // Colour-table entries: the header's count, at most 256.
    int GetNumColorsInTable() const override;
    // Copies the palette's entries into the colour table; the count copied.
    int SetColorTable(HPALETTE palette);
    // Index of the first entry with the colour's red, green and blue; -1 when none does or
    // the table does not have 1 to 256 entries.
    int FindColor(COLORREF colour) const;
    // The same pointer as GetColorTable.
    virtual RGBQUAD* GetRGBQuads() const;

    // The header block (null when there is none) and its size: 40 bytes, the three colour
    // masks of a BI_BITFIELDS header, then the colour table.
    BITMAPINFO* GetInfo() const { return m_header; }
    DWORD GetInfoSize() const;
    // Bytes of pixel memory the format needs: pitch x height.
    uint64_t GetImageSize() const { return static_cast<uint64_t>(m_pitch) * static_cast<uint64_t>(m_height); }
    // The owner (bitmap, surface) sets the pixel pointer; the descriptor never owns it.
    void SetBits(void* bits) { m_bits = static_cast<BYTE*>(bits); }

    DDSURFACEDESC2* GetDescription() override { return &m_description; }
    BYTE* GetBits() const override { return m_bits; }
    SHORT GetBitCount() const override { return m_header ? static_cast<SHORT>(m_header->bmiHeader.biBitCount) : 0; }
    LONG GetPitch() const override { return m_pitch; }
    LONG GetRowStep() const override { return IsTopDown() ? m_pitch : -m_pitch; }
    LONG GetWidth() const override { return m_header ? m_header->bmiHeader.biWidth : 0; }
    LONG GetHeight() const override { return m_height; }
    BOOL IsTopDown() const override { return m_header && m_header->bmiHeader.biHeight < 0; }
    RGBQUAD* GetColorTable() const override;

private:
    void Free();
    // Checks the header's geometry and caches pitch, height and the colour count.
    BOOL Accept(const BITMAPINFOHEADER& header);
    void BuildDescription();
    BOOL HasBitFields() const;

    BITMAPINFO* m_header = nullptr;
    BYTE* m_bits = nullptr;
    BOOL m_ownsHeader = FALSE;
    DDSURFACEDESC2 m_description{};
    LONG m_pitch = 0;
    LONG m_height = 0;
    int m_colors = 0;
};
