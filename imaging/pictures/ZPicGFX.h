// ZPicGFX: an 8-bit picture whose record is a plain colour list, a size and raw pixel rows
// (bottom row first), with no version word.
#pragma once

#include "imaging/pictures/ZPicHeaderBlock.h"

class ZPicGFX : public ZPicHeaderBlock {
    DECLARE_SERIAL(ZPicGFX)
public:
    ZPicGFX();

    // -1 without header or pixels; 1 (the bitmap unchanged) when the bitmap cannot be made;
    // else the rows are copied and 0.
    int ToDIB(ZDIB& dib) override;
    ZPic* Clone() override;
    // DWORD colour count (at most 256), the colours as red, green, blue, DWORD width, DWORD
    // height and width x height pixel bytes; storing writes the same record (an empty picture
    // as count, width and height 0). A count above 256, a size that cannot be made or data
    // that ends early throws CArchiveException. Ends with CArchive::Flush.
    void Serialize(CArchive& ar) override;
    ZPicGFX& operator=(const ZPicGFX& other);

    ZByteBuffer* GetPixels() const { return m_pBlock; }
};
