// Fuzz target: bitmap files from outside loaded by ZDIB from memory, then saved, mirrored,
// flipped and keyed.
#include <cstdint>
#include <vector>

#include "imaging/dib/ZDIB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    ZDIB dib;
    try {
        if (!dib.Load(&file))
            return 0;
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    // Whatever loaded must hold its whole image; the rest only for small images.
    volatile BYTE sink = dib.GetBits()[dib.GetImageSize() - 1];
    (void)sink;
    if (dib.GetImageSize() > (1u << 20))
        return 0;
    CMemFile out;
    dib.Save(&out);
    dib.MirrorHorizontal();
    dib.FlipVertical();
    dib.SetTransparentColor(RGB(10, 20, 30));
    ZDIB again;
    out.SeekToBegin();
    if (!again.Load(&out) || again.GetStoreSize() != dib.GetStoreSize())
        __builtin_trap();
    return 0;
}
