// ZPic: the picture, an image kept in a stored or coded form that turns into a ZDIB when it is
// needed; the base of the BMP, PCX, span, run-length, LZ, GIF, JPEG and GFX pictures.
#pragma once

#include "platform/afx/Afx.h"

class ZDIB;

class ZPic : public CObject {
    DECLARE_DYNAMIC(ZPic)
public:
    // Makes the picture from the bitmap: 0 done, non-zero not done. Here: nothing, 0.
    virtual int FromDIB(ZDIB& dib);
    // Renders the picture into the bitmap: 0 done, -1 no data, another value a failure.
    // Here: nothing, 0.
    virtual int ToDIB(ZDIB& dib);
    // A new picture of the same kind holding a copy.
    virtual ZPic* Clone() = 0;
    // Bytes of the held data.
    virtual DWORD GetDataSize() = 0;
    // GetDataSize() + 4 for every kind.
    virtual DWORD GetStoreSize() = 0;
    // Touches the held data so that it is in memory before it is needed. Here: nothing.
    virtual void Preload() {}

    // The version word, bit count, width and height.
    void Serialize(CArchive& ar) override;
    // Flag, bit count, width and height.
    ZPic& operator=(const ZPic& other);

    SHORT GetBitCount() const { return m_nBitCount; }
    LONG GetWidth() const { return m_nWidth; }
    LONG GetHeight() const { return m_nHeight; }
    DWORD GetFlag() const { return m_dwFlag; }

protected:
    explicit ZPic(DWORD flag = 0) : m_dwFlag(flag) {}
    // Bit count, width and (positive) height of the bitmap; zeros without a descriptor.
    void TakeSizes(const ZDIB& dib);

    DWORD m_dwFlag;
    SHORT m_nBitCount = 0;
    LONG m_nWidth = 0;
    LONG m_nHeight = 0;
};

// A new picture of the same kind as `picture`, assigned from it (the Clone of every kind).
template <class T>
ZPic* TKX_ClonePicture(const T& picture)
{
    T* copy = new T;
    *copy = picture;
    return copy;
}
