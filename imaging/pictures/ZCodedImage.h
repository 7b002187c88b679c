// ZCodedImage and ZCodedImageLZ: coded images, a bitmap kept compressed without the picture's
// size fields; the LZ kind holds an "LZ77" block like ZPicLZ.
#pragma once

#include "platform/afx/Afx.h"

class ZDIB;

class ZCodedImage : public CObject {
    DECLARE_DYNAMIC(ZCodedImage)
public:
    ZCodedImage() = default;

    // Codes the bitmap: 0 done. Here: nothing, 0.
    virtual int Encode(ZDIB& dib);
    // Decodes into the bitmap: 0 done. Here: nothing, 0.
    virtual int Decode(ZDIB& dib);
    // The version word; ends with CArchive::Flush.
    void Serialize(CArchive& ar) override;
};

class ZCodedImageLZ : public ZCodedImage {
    DECLARE_SERIAL(ZCodedImageLZ)
public:
    ZCodedImageLZ() = default;
    ~ZCodedImageLZ() override;

    // As ZPicLZ::FromDIB and ZPicLZ::ToDIB.
    int Encode(ZDIB& dib) override;
    int Decode(ZDIB& dib) override;
    // The version word, DWORD size and the block (no ZCodedImage part); loading checks the
    // size against the archive's data. Ends with CArchive::Flush.
    void Serialize(CArchive& ar) override;

    const BYTE* GetBlock() const { return m_pBlock; }
    DWORD GetSize() const { return m_dwSize; }

protected:
    void Free();

    BYTE* m_pBlock = nullptr;
    DWORD m_dwSize = 0;
};
