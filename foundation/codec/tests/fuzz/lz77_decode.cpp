// Fuzzes the LZ77 block readers: the input is a block (its size words kept small so that a
// decode stays fast); every form gives 0 or 1 and stays inside its buffers.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/codec/ZCodecLZ77.h"
#include "foundation/codec/ZLZ77Block.h"
#include "foundation/core/ZByteBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> block(data, data + size);
    if (block.size() >= TKX_LZ77_HEADER)
        TKX_WriteBlockWord(block.data() + 16, TKX_ReadBlockWord(block.data() + 16) % 200000);
    ZCodecLZ77 codec;
    const DWORD unpacked = block.size() >= TKX_LZ77_HEADER ? codec.UnpackedSize(block.data()) : 0;
    std::vector<BYTE> out(unpacked + 1);
    if (codec.Decompress(block.data(), static_cast<DWORD>(block.size()), out.data()) > 1)
        std::abort();
    ZByteBuffer in(block.data(), static_cast<DWORD>(block.size())), plain;
    if (codec.Decompress(in, plain) == 0 && plain.GetSize() != unpacked)
        std::abort();
    ZLZ77Block reader;
    if (reader.Attach(block.data(), static_cast<DWORD>(block.size())) == 0 && reader.Unpack(out.data()) > 1)
        std::abort();
    // The bare stream decoder over the raw bytes.
    if (size >= 2) {
        std::vector<BYTE> dst(data[0] * 8u);
        DecodeBits(data + 1, size - 1, dst.data(), dst.size());
    }
    return 0;
}
