// Fuzzes both encoders: any input, coded by the "Compact" compressor (the first byte picks the
// level and the fail-safe option) and by the LZ77 codec, must decode back to the same bytes; both
// streams must be the ones literal models of the encoders' steps give.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/codec/LzhCompressor.h"
#include "foundation/codec/LzhDecompressor.h"
#include "foundation/codec/ZCodecLZ77.h"

#include "Lz77Model.h"
#include "LzhModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int level = data[0] % 5;
    const BOOL failSafe = (data[0] & 0x80) ? TRUE : FALSE;
    const BYTE* input = data + 1;
    const size_t length = size - 1;

    LzhCompressor compressor(level, failSafe);
    LzhMemorySource source(input, length);
    LzhGrowingSink coded;
    if (compressor.Compress(source, coded) != LZH_OK)
        std::abort();
    std::vector<uint8_t> expected = tkx::test::LzhModelCompress(std::vector<uint8_t>(input, input + length), level);
    if (failSafe && expected.size() >= length)
        expected.assign(input, input + length);
    if (coded.Length() != expected.size() || (length && std::memcmp(coded.Data(), expected.data(), expected.size()) != 0))
        std::abort();
    std::vector<BYTE> plain(length + 1);
    LzhDecompressor expander(compressor.Level());
    LzhMemorySource stream(coded.Data(), coded.Length());
    LzhMemorySink sink(plain.data(), length);
    if (expander.Decompress(stream, sink, -1) != LZH_OK || sink.Length() != length ||
        (length && std::memcmp(plain.data(), input, length) != 0))
        std::abort();

    ZCodecLZ77 codec;
    BYTE* block = nullptr;
    DWORD blockLen = 0;
    if (codec.Compress(input, static_cast<int>(length), &block, &blockLen) != 0)
        std::abort();
    const std::vector<uint8_t> steps = tkx::test::Lz77ModelStream(std::vector<uint8_t>(input, input + length));
    if (codec.PackedSize(block) != steps.size() || (steps.size() && std::memcmp(block + 32, steps.data(), steps.size()) != 0))
        std::abort();
    std::vector<BYTE> again(length + 1);
    if (codec.Decompress(block, blockLen, again.data()) != 0 || (length && std::memcmp(again.data(), input, length) != 0))
        std::abort();
    codec.FreeBuffer(block);
    return 0;
}
