// Fuzz target: PCX files from outside held by ZPicPCX and decoded into a bitmap, directly and
// through a copy.
#include <cstdint>
#include <memory>

#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/ZPicPCX.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZPicPCX picture;
    if (!picture.LoadFromMemory(data, static_cast<DWORD>(size)))
        return 0;
    ZDIB dib;
    if (picture.ToDIB(dib) == 0) {
        volatile BYTE sink = dib.GetBits()[dib.GetImageSize() - 1];
        (void)sink;
    }
    std::unique_ptr<ZPic> copy(picture.Clone());
    copy->ToDIB(dib);
    return 0;
}
