// ZPicGFX: the checked colour-list record, its stored form and the rendering of its rows.
#include "imaging/pictures/ZPicGFX.h"

#include <cstring>
#include <memory>

#include "foundation/core/ZByteBuffer.h"
#include "imaging/dib/ZDIB.h"

// Reads, writes and renders an 8-bit picture kept as a header with a colour table and one block of
// unpadded pixel rows. When loading, Serialize builds both parts under local owners and hands them
// to the members only after the last read, so a record that fails part-way leaves the picture
// without header or block. ToDIB then needs both parts and copies the block row by row into a
// bitmap made by the base class.
IMPLEMENT_SERIAL(ZPicGFX, ZPic, VERSIONABLE_SCHEMA | 1)

namespace {

const DWORD kMaxColors = 256;

[[noreturn]] void Corrupt(CArchive& ar, int cause) { AfxThrowArchiveException(cause, ar.m_strFileName); }

void ReadExactly(CArchive& ar, void* buffer, UINT count)
{
    if (ar.Read(buffer, count) != count)
        Corrupt(ar, CArchiveException::endOfFile);
}

}  // namespace

ZPicGFX::ZPicGFX() : ZPicHeaderBlock(1) {}

int ZPicGFX::ToDIB(ZDIB& dib)
{
    if (!m_pHeader || !m_pBlock || !m_pBlock->GetData())
        return -1;
    // Widened before multiplying so the size test cannot wrap. The test also comes before
    // CreateDIB, so a short block leaves the bitmap untouched.
    const uint64_t width = static_cast<uint64_t>(m_nWidth);
    if (m_pBlock->GetSize() < width * static_cast<uint64_t>(m_nHeight) || !CreateDIB(dib))
        return 1;
    // Stored rows go to memory rows from the first on: bottom row first, as the bitmap is.
    const BYTE* from = m_pBlock->GetData();
    const size_t pitch = static_cast<size_t>(dib.GetPitch());
    // Rows need separate copies because the strides can differ: with width 5, row 2 starts at byte
    // 10 of the block but at byte 16 of a bitmap whose pitch is 8.
    for (LONG y = 0; y < m_nHeight; ++y)
        std::memcpy(dib.GetBits() + static_cast<size_t>(y) * pitch, from + static_cast<size_t>(y) * width, width);
    return 0;
}

void ZPicGFX::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // A picture lacking a part, or with a block shorter than its sizes claim, is stored as the
        // empty record, so the write below never runs past the block.
        const bool full = m_pHeader && m_pBlock && m_pBlock->GetData() &&
                          m_pBlock->GetSize() >= static_cast<uint64_t>(m_nWidth) * static_cast<uint64_t>(m_nHeight);
        const DWORD count = full ? static_cast<DWORD>(m_pHeader->GetNumColorsInTable()) : 0;
        const RGBQUAD* table = full ? m_pHeader->GetColorTable() : nullptr;
        ar << count;
        for (DWORD i = 0; i < count; ++i)
            ar << table[i].rgbRed << table[i].rgbGreen << table[i].rgbBlue;
        const DWORD width = full ? static_cast<DWORD>(m_nWidth) : 0, height = full ? static_cast<DWORD>(m_nHeight) : 0;
        ar << width << height;
        if (full)
            ar.Write(m_pBlock->GetData(), width * height);
        ar.Flush();
        return;
    }

    Free();
    // Zero-filled, so table entries beyond the stored count come out black.
    BYTE colours[3 * kMaxColors] = {};
    DWORD count = 0;
    ar >> count;
    // Must precede the read, which would otherwise overrun the 768-byte array.
    if (count > kMaxColors)
        Corrupt(ar, CArchiveException::badSchema);
    ReadExactly(ar, colours, 3 * count);
    DWORD width = 0, height = 0;
    ar >> width >> height;
    // In 32 bits, 65536 x 65536 would wrap to 0 and pass for an empty picture. Comparing with the
    // bytes left rejects an impossible size before anything is allocated.
    const uint64_t pixels = static_cast<uint64_t>(width) * height;
    if (pixels > ar.GetBytesLeft())
        Corrupt(ar, CArchiveException::endOfFile);
    m_nBitCount = 8;
    m_nWidth = static_cast<LONG>(width);
    m_nHeight = static_cast<LONG>(height);
    if (pixels == 0) {
        // An empty picture.
        m_nBitCount = 0;
        m_nWidth = m_nHeight = 0;
        ar.Flush();
        return;
    }
    auto header = std::make_unique<ZPixiDIB>(8, m_nWidth, m_nHeight);
    if (!header->GetInfo())
        Corrupt(ar, CArchiveException::badSchema);
    auto block = std::make_unique<ZByteBuffer>(static_cast<DWORD>(pixels));
    if (!block->GetData())
        AfxThrowMemoryException();
    ReadExactly(ar, block->GetData(), static_cast<UINT>(pixels));
    RGBQUAD* table = header->GetColorTable();
    // Stored triples are red first while RGBQUAD is blue first: entry 1 takes its blue, green and
    // red from bytes 5, 4 and 3.
    for (DWORD i = 0; i < kMaxColors; ++i)
        table[i] = RGBQUAD{colours[3 * i + 2], colours[3 * i + 1], colours[3 * i], 0};
    m_pHeader = header.release();
    m_pBlock = block.release();
    ar.Flush();
}

ZPic* ZPicGFX::Clone() { return TKX_ClonePicture(*this); }

ZPicGFX& ZPicGFX::operator=(const ZPicGFX& other)
{
    CopyFrom(other);
    return *this;
}
