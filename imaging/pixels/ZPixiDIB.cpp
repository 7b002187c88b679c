// ZPixiDIB: header checks and normalisation, the description block and colour-table access.
#include "imaging/pixels/ZPixiDIB.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/gdi/TKXGdi.h"

namespace {

// Validates a bitmap header, then either owns a 40-byte copy of it or borrows the caller's block.
// Create and SetInfo both run Free, Accept, header placement and BuildDescription in that order,
// because Accept caches the colour count that sizes the block and the description is read from the
// placed header. Every kept header is 40 bytes long, so the masks, if present, and the colour
// table sit at fixed places behind it. The pixel pointer is independent of all this.
const DWORD kInfoHeaderSize = 40;
const DWORD kMaskBytes = 12;
// The longest bitmap header version (the fifth, 124 bytes).
const DWORD kLargestHeaderSize = 124;

BOOL IsBitFields(const BITMAPINFOHEADER& header)
{
    return header.biCompression == BI_BITFIELDS && (header.biBitCount == 16 || header.biBitCount == 32);
}

}  // namespace

// A refused format is not reported by the constructors; GetInfo then returns null.
ZPixiDIB::ZPixiDIB(SHORT bits, LONG width, LONG height) { Create(bits, width, height); }

ZPixiDIB::ZPixiDIB(const BITMAPINFO* info, BOOL copy) { SetInfo(info, copy); }

ZPixiDIB::ZPixiDIB(const BITMAPINFO* info, void* bits, BOOL copy)
{
    SetInfo(info, copy);
    // Stored even when the header was refused; the width is then 0, so no pixel can be addressed
    // through it.
    SetBits(bits);
}

ZPixiDIB::~ZPixiDIB() { Free(); }

// Leaves m_bits alone, as the pixels belong to someone else. Clearing the cached geometry matters
// because a later Accept that fails writes none of it.
void ZPixiDIB::Free()
{
    if (m_ownsHeader)
        std::free(m_header);
    m_header = nullptr;
    m_ownsHeader = FALSE;
    m_pitch = 0;
    m_height = 0;
    m_colors = 0;
    m_description = DDSURFACEDESC2{};
}

BOOL ZPixiDIB::Accept(const BITMAPINFOHEADER& header)
{
    if (header.biSize < kInfoHeaderSize || header.biSize > kLargestHeaderSize)
        return FALSE;
    // INT32_MIN is refused because its positive counterpart does not fit a LONG.
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN)
        return FALSE;
    if (header.biBitCount == 0 || header.biBitCount > 32)
        return FALSE;
    // Rows padded to 32 bits, in 64 bits so that no width can wrap.
    uint64_t pitch = ((static_cast<uint64_t>(header.biWidth) * header.biBitCount + 31) >> 3) & ~uint64_t(3);
    uint64_t height = static_cast<uint64_t>(header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight)
                                                                : header.biHeight);
    // The pitch stays below 2^33 and the height below 2^31, so the product cannot wrap 64 bits,
    // and passing the limit makes both casts below lossless. Example: 3 pixels of 24 bits give (72
    // + 31) >> 3 = 12 bytes a row.
    if (pitch * height > kMaxImageBytes)
        return FALSE;
    m_pitch = static_cast<LONG>(pitch);
    m_height = static_cast<LONG>(height);
    // The clamp bounds the later allocation and table copy to 1024 bytes, whatever count the
    // header claims.
    m_colors = std::clamp(TKX_DIBGetNumColorsInTable(&header), 0, 256);
    return TRUE;
}

BOOL ZPixiDIB::Create(SHORT bits, LONG width, LONG height)
{
    Free();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return FALSE;
    BITMAPINFOHEADER header{};
    header.biSize = kInfoHeaderSize;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bits);
    header.biCompression = BI_RGB;
    if (!Accept(header))
        return FALSE;
    // The whole block is zeroed, so an unset colour table reads black.
    void* block = std::calloc(1, kInfoHeaderSize + 4 * static_cast<size_t>(m_colors));
    if (!block) {
        Free();
        return FALSE;
    }
    m_header = static_cast<BITMAPINFO*>(block);
    std::memcpy(m_header, &header, kInfoHeaderSize);
    m_ownsHeader = TRUE;
    BuildDescription();
    return TRUE;
}

BOOL ZPixiDIB::SetInfo(const BITMAPINFO* info, BOOL copy)
{
    Free();
    if (!info)
        return FALSE;
    BITMAPINFOHEADER header;
    // Working on a local copy keeps the edits below out of the caller's header. At least 40 bytes
    // must be readable at info, since they are copied before biSize is checked.
    std::memcpy(&header, &info->bmiHeader, kInfoHeaderSize);
    if (!Accept(header))
        return FALSE;
    // Longer headers and colour counts beyond what is kept are normalised in a copy of ours.
    if (copy || header.biSize != kInfoHeaderSize || header.biClrUsed > static_cast<DWORD>(m_colors)) {
        const BYTE* from = reinterpret_cast<const BYTE*>(info);
        DWORD masks = IsBitFields(header) ? kMaskBytes : 0;
        size_t tableBytes = 4 * static_cast<size_t>(m_colors);
        BYTE* block = static_cast<BYTE*>(std::malloc(kInfoHeaderSize + masks + tableBytes));
        if (!block) {
            Free();
            return FALSE;
        }
        // The masks follow a 40-byte header and open the longer ones; the table follows both.
        DWORD tableAt = std::max(header.biSize, kInfoHeaderSize + masks);
        // From here the local header describes our block, so tableAt had to be taken first. With
        // masks it is max(40, 52) = 52 for a short header and 124 for the longest; in our block
        // the table lands at 52 either way.
        header.biSize = kInfoHeaderSize;
        // A count of 300 becomes 256, while 0 stays 0.
        header.biClrUsed = std::min(header.biClrUsed, static_cast<DWORD>(m_colors));
        std::memcpy(block, &header, kInfoHeaderSize);
        std::memcpy(block + kInfoHeaderSize, from + kInfoHeaderSize, masks);
        std::memcpy(block + kInfoHeaderSize + masks, from + tableAt, tableBytes);
        m_header = reinterpret_cast<BITMAPINFO*>(block);
        m_ownsHeader = TRUE;
    } else {
        // The borrowed block must outlive this descriptor, and SetColorTable writes into it
        // despite the const parameter.
        m_header = const_cast<BITMAPINFO*>(info);
        m_ownsHeader = FALSE;
    }
    BuildDescription();
    return TRUE;
}

BOOL ZPixiDIB::HasBitFields() const { return m_header && IsBitFields(m_header->bmiHeader); }

void ZPixiDIB::BuildDescription()
{
    m_description = DDSURFACEDESC2{};
    m_description.dwSize = TKX_DDSURFACEDESC2_SIZE;
    m_description.dwWidth = static_cast<DWORD>(GetWidth());
    m_description.dwHeight = static_cast<DWORD>(m_height);
    DDPIXELFORMAT& format = m_description.ddpfPixelFormat;
    format.dwSize = sizeof(DDPIXELFORMAT);
    SHORT bits = GetBitCount();
    format.dwRGBBitCount = static_cast<DWORD>(bits);
    if (HasBitFields()) {
        // A bit-field header keeps its own masks (5-6-5 among them); the rest is alpha.
        DWORD masks[3];
        std::memcpy(masks, reinterpret_cast<const BYTE*>(m_header) + kInfoHeaderSize, kMaskBytes);
        format.dwRBitMask = masks[0];
        format.dwGBitMask = masks[1];
        format.dwBBitMask = masks[2];
        // Whatever the three masks leave over becomes alpha: 5-6-5 covers all of 0xFFFF and leaves
        // 0, while 5-5-5 leaves 0x8000.
        DWORD all = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        format.dwRGBAlphaBitMask = all & ~(masks[0] | masks[1] | masks[2]);
    } else if (bits == 16) {
        format.dwRBitMask = 0x7C00;
        format.dwGBitMask = 0x03E0;
        format.dwBBitMask = 0x001F;
        format.dwRGBAlphaBitMask = 0x8000;
    } else if (bits == 24 || bits == 32) {
        format.dwRBitMask = 0xFF0000;
        format.dwGBitMask = 0x00FF00;
        format.dwBBitMask = 0x0000FF;
        format.dwRGBAlphaBitMask = 0xFF000000u;
    }
}

DWORD ZPixiDIB::GetInfoSize() const
{
    if (!m_header)
        return 0;
    // An 8-bit header with 256 colours takes 40 + 1024 = 1064 bytes; a bit-field header without
    // colours takes 52.
    return kInfoHeaderSize + (HasBitFields() ? kMaskBytes : 0) + 4 * static_cast<DWORD>(m_colors);
}

int ZPixiDIB::GetNumColorsInTable() const { return m_colors; }

RGBQUAD* ZPixiDIB::GetColorTable() const
{
    if (!m_header || m_colors == 0)
        return nullptr;
    // The fixed start also holds for borrowed blocks, because SetInfo borrows only 40-byte
    // headers.
    BYTE* table = reinterpret_cast<BYTE*>(m_header) + kInfoHeaderSize + (HasBitFields() ? kMaskBytes : 0);
    return reinterpret_cast<RGBQUAD*>(table);
}

RGBQUAD* ZPixiDIB::GetRGBQuads() const { return GetColorTable(); }

int ZPixiDIB::SetColorTable(HPALETTE palette)
{
    // Colour entries of a bit-field header would land on its masks.
    if (!m_header || HasBitFields())
        return 0;
    return TKX_DIBSetColorTable(m_header, palette);
}

int ZPixiDIB::FindColor(COLORREF colour) const
{
    const RGBQUAD* table = GetColorTable();
    if (!table || m_colors < 1 || m_colors > 256)
        return -1;
    for (int i = 0; i < m_colors; ++i) {
        // Compared part by part, since COLORREF keeps red in its low byte and RGBQUAD starts with
        // blue; the reserved byte is ignored.
        if (table[i].rgbRed == GetRValue(colour) && table[i].rgbGreen == GetGValue(colour) &&
            table[i].rgbBlue == GetBValue(colour))
            return i;
    }
    return -1;
}
