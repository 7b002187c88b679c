// ZPicTRLE: a run-length picture, an opaque coded block with its sizes that is stored and
// copied but has no coding of its own.
#pragma once

#include "imaging/pictures/ZPicBytes.h"

class ZPicTRLE : public ZPicBytes {
    DECLARE_SERIAL(ZPicTRLE)
public:
    ZPicTRLE();

    // Takes the bitmap's sizes; the picture holds no bytes afterwards. 0.
    int FromDIB(ZDIB& dib) override;
    // -1 without bytes; otherwise 0, the bitmap unchanged (the block is not decoded).
    int ToDIB(ZDIB& dib) override;
    ZPic* Clone() override;
    ZPicTRLE& operator=(const ZPicTRLE& other);
};
