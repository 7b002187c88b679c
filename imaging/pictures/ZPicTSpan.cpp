// ZPicTSpan: span tables (one 8-byte record per row, bottom row first, then the run pixels)
// rendered into bitmaps with every record and run bounded by the table.
#include "imaging/pictures/ZPicTSpan.h"

#include <algorithm>
#include <cstring>

#include "foundation/core/TKXRuntime.h"
#include "foundation/core/ZByteBuffer.h"
#include "imaging/dib/TKXLittleEndian.h"
#include "imaging/dib/ZDIB.h"

// Turns a table of row spans into an 8-bit bitmap. Set puts a header and a span table into the
// picture and takes the sizes from that header; ToDIB later reads both, so it gives -1 until a
// usable pair is set. Clone and assignment go through the shared picture helpers, while loading an
// archive record empties the picture.
IMPLEMENT_SERIAL(ZPicTSpan, ZPic, VERSIONABLE_SCHEMA | 1)

namespace {
const uint64_t kRecordSize = 8;
}

ZPicTSpan::ZPicTSpan() : ZPicHeaderBlock(1) {}

BOOL ZPicTSpan::Set(ZPixiDIB* header, BOOL adoptHeader, ZByteBuffer* spans, BOOL adoptSpans)
{
    Free();
    if (header)
        m_pHeader = adoptHeader ? header : new ZPixiDIB(header->GetInfo(), TRUE);
    // A header without a BITMAPINFO is deleted here even when it was adopted, so the caller must
    // not touch an adopted header after Set. The sizes then become 0 and ToDIB returns -1.
    if (m_pHeader && !m_pHeader->GetInfo()) {
        delete m_pHeader;
        m_pHeader = nullptr;
    }
    if (spans)
        m_pBlock = adoptSpans ? spans : new ZByteBuffer(*spans);
    m_nBitCount = m_pHeader ? m_pHeader->GetBitCount() : 0;
    m_nWidth = m_pHeader ? m_pHeader->GetWidth() : 0;
    m_nHeight = m_pHeader ? m_pHeader->GetHeight() : 0;
    return TRUE;
}

int ZPicTSpan::ToDIB(ZDIB& dib)
{
    if (!m_pHeader || !m_pBlock)
        return -1;
    if (m_pHeader->GetBitCount() != 8 || !CreateDIB(dib))
        return 1;
    const BYTE* table = m_pBlock->GetData();
    // Without table data the size is 0, so the first bounds test ends the loop.
    const uint64_t size = table ? m_pBlock->GetSize() : 0;
    const int64_t width = m_nWidth;
    ZPixiDIB* pixi = dib.GetPixi();
    for (LONG i = 0; i < m_nHeight; ++i) {
        const uint64_t record = kRecordSize * static_cast<uint64_t>(i);
        if (record + kRecordSize > size)
            break;
        // Start and end are signed columns, end exclusive; the offset counts from the start of the
        // table, records included. With width 4, the record (-2, 5, 100) becomes start 0, end 4,
        // offset 102, and 4 bytes are copied.
        int64_t start = static_cast<SHORT>(TKX_GetLE16(table + record));
        int64_t end = static_cast<SHORT>(TKX_GetLE16(table + record + 2));
        uint64_t from = TKX_GetLE32(table + record + 4);
        // A run that starts left of the row loses its first pixels.
        if (start < 0) {
            from += static_cast<uint64_t>(-start);
            start = 0;
        }
        end = std::min(end, width);
        // Rejecting an offset at or past the table's end also keeps size - from below from
        // wrapping.
        if (start >= end || from >= size)
            continue;
        const uint64_t n = std::min(static_cast<uint64_t>(end - start), size - from);
        std::memcpy(pixi->GetPixelAddress(static_cast<int>(start), m_nHeight - 1 - i), table + from,
                    static_cast<size_t>(n));
    }
    return 0;
}

ZPic* ZPicTSpan::Clone() { return TKX_ClonePicture(*this); }

ZPicTSpan& ZPicTSpan::operator=(const ZPicTSpan& other)
{
    CopyFrom(other);
    return *this;
}

void ZPicTSpan::Serialize(CArchive& ar)
{
    ZPic::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsLoading())
        Free();
    ar.Flush();
}
