// Fuzz target: span tables from outside rendered by ZPicTSpan. The first five bytes give the
// width and height (10 bits each) and the header's depth; the rest is the span table.
#include <cstdint>

#include "foundation/core/ZByteBuffer.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/ZPicTSpan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const LONG width = (data[0] | (data[1] << 8)) & 0x3FF;
    const LONG height = (data[2] | (data[3] << 8)) & 0x3FF;
    const SHORT depths[] = {8, 8, 8, 4, 16, 24};
    ZPicTSpan picture;
    picture.Set(new ZPixiDIB(depths[data[4] % 6], width, height), TRUE,
                new ZByteBuffer(data + 5, static_cast<DWORD>(size - 5)), TRUE);
    ZDIB dib;
    if (picture.ToDIB(dib) == 0) {
        volatile BYTE sink = dib.GetBits()[dib.GetImageSize() - 1];
        (void)sink;
    }
    return 0;
}
