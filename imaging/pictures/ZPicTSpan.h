// ZPicTSpan: a span picture, one run of 8-bit pixels per row with everything outside the runs
// empty, as the older edition's bitmaps are kept; rendered at once into a bitmap.
#pragma once

#include "imaging/pictures/ZPicHeaderBlock.h"

class ZPicTSpan : public ZPicHeaderBlock {
    DECLARE_SERIAL(ZPicTSpan)
public:
    ZPicTSpan();

    // Takes a header (its BITMAPINFO; no bits) and a span table, each adopted or copied, and
    // the sizes from the header. TRUE.
    BOOL Set(ZPixiDIB* header, BOOL adoptHeader, ZByteBuffer* spans, BOOL adoptSpans);
    // Renders the spans: -1 without header or spans, 1 (the bitmap unchanged) for a header
    // that is not 8-bit or a size that cannot be made; else 0. A record outside the table
    // leaves its row empty; runs are clipped to the row and to the table.
    int ToDIB(ZDIB& dib) override;
    ZPic* Clone() override;
    // The picture record and the version word; loading drops header and spans. Ends with
    // CArchive::Flush.
    void Serialize(CArchive& ar) override;
    ZPicTSpan& operator=(const ZPicTSpan& other);

    ZByteBuffer* GetSpans() const { return m_pBlock; }
};
