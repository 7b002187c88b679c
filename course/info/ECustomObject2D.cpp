// ECustomObject2D: defaults and the newer record, both directions.
#include "course/info/ECustomObject2D.h"

#include <algorithm>

#include "course/shapes/EGeometry2D.h"
#include "foundation/core/TKXRuntime.h"
#include "platform/afx/Archive.h"

namespace {

// Block words pass through the archive in pieces of this many bytes.
constexpr UINT kPieceBytes = 4096;

}  // namespace

// The constructor relies on this for its starting values: the number members have no initializers
// of their own, so a field added to the class must be set here too.
void ECustomObject2D::Reset()
{
    m_dHalfWidth = 0.0;
    m_dHeight = 0.0;
    m_nType = 255;
    m_nByte1 = 0;
    m_nByte2 = 0;
    m_nViewCount = 0;
    m_nFlags = 0;
    m_nImageHeight = 0;
    m_nImageWidth = 0;
    m_nCanopy = 0;
    m_nHorizontalAnchor = 0;
    m_nExtraValue = 0;
    m_strName.Empty();
    m_block.clear();
    // clear() alone keeps the capacity, which for the largest block is about 66 MB.
    m_block.shrink_to_fit();
    m_nLastWord = 0;
}

// The extra word means that zero counts still describe one word (0 x 0 x 3 + 1 = 1), so only an
// empty m_block, not this count, tells that there is no block.
DWORD ECustomObject2D::GetBlockWordCount() const
{
    // At most 255 x 255 x 255 + 1 words: the byte size fits 32 bits.
    return static_cast<DWORD>(m_nByte1) * m_nByte2 * m_nViewCount + 1;
}

void ECustomObject2D::Serialize(CArchive& ar) { SerializeHMO(ar); }

void ECustomObject2D::SerializeKelm(CArchive&) {}

void ECustomObject2D::SerializeHMO(CArchive& ar)
{
    TKX_ArchiveVersion(ar, kCourseRecordVersion);
    if (ar.IsStoring()) {
        // Byte 2 goes before byte 1, and the load must match: a swap would not show in the word
        // count, whose product is the same either way.
        ar << m_strName << m_nType << m_nFlags << m_nByte2 << m_nByte1 << m_nViewCount;
        ar << m_nImageHeight << m_nImageWidth << m_nCanopy << m_nHorizontalAnchor << m_nExtraValue;
        ar << m_dHeight << m_dHalfWidth;
        if (m_block.empty()) {
            // Size 0 can stand for "no block" because a real block takes at least 4 bytes.
            ar << static_cast<DWORD>(0);
        } else {
            const DWORD words = GetBlockWordCount();
            ar << static_cast<DWORD>(words * 4);
            BYTE piece[kPieceBytes];
            for (DWORD at = 0; at < words;) {
                const DWORD take = std::min<DWORD>(words - at, kPieceBytes / 4);
                for (DWORD i = 0; i < take; ++i) {
                    const DWORD w = (at + i < m_block.size()) ? m_block[at + i] : 0;
                    // Low byte first on any machine: 0x01020304 is written as 04 03 02 01.
                    for (int b = 0; b < 4; ++b)
                        piece[i * 4 + b] = static_cast<BYTE>(w >> (8 * b));
                }
                ar.Write(piece, take * 4);
                at += take;
            }
        }
        ar << m_nLastWord;
        return;
    }

    ar >> m_strName >> m_nType >> m_nFlags >> m_nByte2 >> m_nByte1 >> m_nViewCount;
    ar >> m_nImageHeight >> m_nImageWidth >> m_nCanopy >> m_nHorizontalAnchor >> m_nExtraValue;
    ar >> m_dHeight >> m_dHalfWidth;
    // The old block goes before the new size is known, so a record with size 0, or one refused
    // below, leaves the object without a block.
    m_block.clear();
    m_block.shrink_to_fit();
    DWORD stored = 0;
    ar >> stored;
    if (stored != 0) {
        // The stored size says where the record goes on; it must be all there, and hold the
        // whole block that the counts describe.
        const DWORD words = GetBlockWordCount();
        // Both checks come before the allocation, so the vector is never larger than the data left
        // in the archive. With counts 2, 2, 2 the block is 9 words: 35 bytes are refused, 36 fit
        // exactly, and 40 leave 4 to pass over.
        if (stored > ar.GetBytesLeft())
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        if (stored < words * 4)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        // Filled aside and swapped in only when complete, so a failed read never leaves a partly
        // filled m_block.
        std::vector<DWORD> block(words);
        BYTE piece[kPieceBytes];
        for (DWORD at = 0; at < words;) {
            const DWORD take = std::min<DWORD>(words - at, kPieceBytes / 4);
            if (ar.Read(piece, take * 4) != take * 4)
                AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
            for (DWORD i = 0; i < take; ++i)
                block[at + i] = DWORD(piece[i * 4]) | DWORD(piece[i * 4 + 1]) << 8 |
                                DWORD(piece[i * 4 + 2]) << 16 | DWORD(piece[i * 4 + 3]) << 24;
            at += take;
        }
        // Bytes stored beyond the block are passed over.
        for (DWORD left = stored - words * 4; left > 0;) {
            const UINT take = std::min<DWORD>(left, kPieceBytes);
            if (ar.Read(piece, take) != take)
                AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
            left -= take;
        }
        m_block.swap(block);
    }
    ar >> m_nLastWord;
}
