// ZPicLZ: a picture holding a bitmap's file image compressed into an "LZ77" block; the form a
// bitmap takes in archives when it is stored LZ-coded.
#pragma once

#include "imaging/pictures/ZPicBytes.h"

class ZPicLZ : public ZPicBytes {
    DECLARE_SERIAL(ZPicLZ)
public:
    ZPicLZ();

    // Compresses the bitmap's file image: 0 done, 1 bad arguments (or a bitmap that cannot be
    // saved), 2 out of memory.
    int FromDIB(ZDIB& dib) override;
    // Unpacks and loads the block: -1 without one, 1 for a block that is not a sound "LZ77"
    // block or a bitmap that does not load, 2 out of memory; the bitmap is unchanged unless 0.
    int ToDIB(ZDIB& dib) override;
    void Preload() override;
    ZPic* Clone() override;
    ZPicLZ& operator=(const ZPicLZ& other);
};

// The LZ coding of a bitmap shared by LZ pictures and coded images: the block (free it with
// delete[]) and its length, with the codec's result.
int TKX_CompressDIB(ZDIB& dib, BYTE** block, DWORD* size);
// Unpacks a block of `size` bytes and loads the bitmap file it holds (see ZPicLZ::ToDIB).
int TKX_DecompressDIB(const BYTE* block, DWORD size, ZDIB& dib);
