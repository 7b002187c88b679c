// ZPicHeaderBlock: the part shared by the span and GFX pictures: a bitmap header without bits
// (size, bit count, colour table) and one block of bytes that the picture renders from.
#pragma once

#include "imaging/pictures/ZPic.h"

class ZByteBuffer;
class ZPixiDIB;

class ZPicHeaderBlock : public ZPic {
public:
    ~ZPicHeaderBlock() override { Free(); }

    // Deletes header and block.
    void Free();
    // Takes the bitmap's sizes; the picture holds no data afterwards. 0.
    int FromDIB(ZDIB& dib) override;
    // 0 without the block; else the header's BITMAPINFO size plus the block's.
    DWORD GetDataSize() override;
    DWORD GetStoreSize() override { return GetDataSize() + 4; }

    ZPixiDIB* GetHeader() const { return m_pHeader; }
    ZByteBuffer* GetBlock() const { return m_pBlock; }

protected:
    explicit ZPicHeaderBlock(DWORD flag) : ZPic(flag) {}
    // Frees, then copies the other's fields, header and block (CMemoryException when they
    // cannot be allocated).
    void CopyFrom(const ZPicHeaderBlock& other);
    // A new bitmap of the header's format and the picture's size with the header's colours;
    // false (the bitmap unchanged) when it cannot be made.
    bool CreateDIB(ZDIB& dib) const;

    ZPixiDIB* m_pHeader = nullptr;
    ZByteBuffer* m_pBlock = nullptr;
};
