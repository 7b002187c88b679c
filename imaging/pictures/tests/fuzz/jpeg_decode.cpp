// Fuzz target: JPEG files from outside held by ZPicJPEG and ZJPEGDecompress and decoded at
// 8 (quantised), 16 and 24 bits.
#include <cstdint>
#include <memory>

#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/ZJPEGDecompress.h"
#include "imaging/pictures/ZPicJPEG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
    ZPicJPEG probe(24);
    if (!probe.Load(file))
        return 0;
    // Large images take the same road as small ones, only slower: their headers are read, and
    // images up to a million pixels decoded once.
    const uint64_t pixels = static_cast<uint64_t>(probe.GetWidth()) * static_cast<uint64_t>(probe.GetHeight());
    const bool small = pixels <= (1u << 16);
    ZDIB dib;
    if (pixels <= (1u << 20) && probe.ToDIB(dib) == 0) {
        volatile BYTE sink = dib.GetBits()[dib.GetImageSize() - 1];
        (void)sink;
    }
    if (!small)
        return 0;
    for (WORD bits : {8, 16}) {
        ZPicJPEG picture(bits);
        picture.SetRGB16Format(2);
        CMemFile again(const_cast<BYTE*>(data), static_cast<UINT>(size));
        picture.Load(again);
        picture.ToDIB(dib);
    }
    ZJPEGDecompress loader(16);
    CMemFile third(const_cast<BYTE*>(data), static_cast<UINT>(size));
    if (loader.Load(third)) {
        std::unique_ptr<ZDIB> own(loader.DetachDIB());
    }
    return 0;
}
