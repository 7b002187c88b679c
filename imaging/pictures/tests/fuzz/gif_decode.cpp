// Fuzz target: GIF files from outside held by ZPicGIF and ZGIF and decoded at every depth,
// and walked image by image with the reader in counting mode.
#include <cstdint>
#include <memory>

#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/TKXGIFReader.h"
#include "imaging/pictures/ZGIF.h"
#include "imaging/pictures/ZPicGIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DWORD length = static_cast<DWORD>(size);
    const DWORD keyed[6] = {0, 0, 1, 0, data && size ? data[size - 1] : 0u, 0};
    // Large images take the same road as small ones, only slower: their headers are read, and
    // images up to a million pixels decoded once.
    ZPicGIF probe;
    probe.LoadFromMemory(data, length);
    const uint64_t pixels = static_cast<uint64_t>(probe.GetWidth()) * static_cast<uint64_t>(probe.GetHeight());
    const bool small = pixels <= (1u << 16);
    for (WORD bits : {8, 16, 24}) {
        if ((!small && bits != 8) || pixels > (1u << 20))
            break;
        ZPicGIF picture(bits);
        picture.SetRGB16Format(bits == 16 ? 2 : 1);
        picture.SetFrameControl(keyed);
        picture.LoadFromMemory(data, length);
        ZDIB dib;
        if (picture.ToDIB(dib) == 0) {
            volatile BYTE sink = dib.GetBits()[dib.GetImageSize() - 1];
            (void)sink;
        }
    }
    ZGIF gif(16);
    if (small && gif.SetData(data, length)) {
        std::unique_ptr<ZDIB> dib(gif.DetachDIB());
    }
    auto counter = jinit_read_gif_mem(data, length, -1);
    start_input_gif(*counter);
    auto second = jinit_read_gif_mem(data, length, 1);
    if (start_input_gif(*second) && uint64_t(second->image_width) * second->image_height <= (1u << 16))
        for (unsigned y = 0; y < second->image_height && get_pixel_rows(*second); ++y) {
        }
    return 0;
}
