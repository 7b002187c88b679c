// Fuzzes the "QDLg" block reader: the input is a block whose size word is kept below 1 MB so that
// a decode stays fast; both forms give 0 or 1, and 0 only with exactly the size word's bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "course/codec/ZCodecLzh.h"
#include "foundation/core/ZByteBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> block(data, data + size);
    if (block.size() >= 4)
        TKX_WriteBlockWord(block.data(), TKX_ReadBlockWord(block.data()) & 0xFFFFF);
    ZCodecLzh codec;
    ZByteBuffer in(block.data(), static_cast<DWORD>(block.size())), out;
    int result = codec.Decompress(in, out);
    if (result > 1 || (result == 0 && out.GetSize() != codec.UnpackedSize(block.data())))
        std::abort();
    if (block.size() >= 4) {
        std::vector<BYTE> dst(codec.UnpackedSize(block.data()) + 1);
        if (codec.Decompress(block.data(), static_cast<DWORD>(block.size()), dst.data()) > 1)
            std::abort();
    }
    return 0;
}
