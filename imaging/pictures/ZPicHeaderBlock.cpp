// ZPicHeaderBlock: release, copies and bitmap creation shared by the span and GFX pictures.
#include "imaging/pictures/ZPicHeaderBlock.h"

#include <algorithm>
#include <cstring>

#include "foundation/core/ZByteBuffer.h"
#include "imaging/dib/ZDIB.h"

// Manages the header and byte block that derived pictures own: release, deep copy and creation of
// a matching bitmap. Free nulls each pointer after deleting it, so it can be called repeatedly,
// and CopyFrom uses it both to clear the target and to drop a half-made copy before throwing.
void ZPicHeaderBlock::Free()
{
    delete m_pHeader;
    m_pHeader = nullptr;
    delete m_pBlock;
    m_pBlock = nullptr;
}

int ZPicHeaderBlock::FromDIB(ZDIB& dib)
{
    Free();
    TakeSizes(dib);
    return 0;
}

DWORD ZPicHeaderBlock::GetDataSize()
{
    if (!m_pBlock)
        return 0;
    return (m_pHeader ? m_pHeader->GetInfoSize() : 0) + m_pBlock->GetSize();
}

void ZPicHeaderBlock::CopyFrom(const ZPicHeaderBlock& other)
{
    // Without this test, Free would delete the very data about to be copied.
    if (&other == this)
        return;
    Free();
    ZPic::operator=(other);
    if (other.m_pHeader && other.m_pHeader->GetInfo()) {
        m_pHeader = new ZPixiDIB(other.m_pHeader->GetInfo(), TRUE);
        if (!m_pHeader->GetInfo()) {
            Free();
            AfxThrowMemoryException();
        }
    }
    if (other.m_pBlock) {
        m_pBlock = new ZByteBuffer(*other.m_pBlock);
        // An empty block may have no data pointer, so null means a failed allocation only when the
        // source has a size.
        if (other.m_pBlock->GetSize() && !m_pBlock->GetData()) {
            Free();
            AfxThrowMemoryException();
        }
    }
}

bool ZPicHeaderBlock::CreateDIB(ZDIB& dib) const
{
    // A temporary header tries the format and size first, so impossible ones are refused before
    // the bitmap is touched.
    if (!m_pHeader || !ZPixiDIB(m_pHeader->GetBitCount(), m_nWidth, m_nHeight).GetInfo())
        return false;
    if (!dib.Create(static_cast<WORD>(m_pHeader->GetBitCount()), m_nWidth, m_nHeight))
        return false;
    // The smaller count keeps the copy, four bytes for each colour, inside both tables.
    const int n = std::min(m_pHeader->GetNumColorsInTable(), dib.GetNumColors());
    if (n > 0)
        std::memcpy(dib.GetColorTable(), m_pHeader->GetColorTable(), 4 * static_cast<size_t>(n));
    return true;
}
