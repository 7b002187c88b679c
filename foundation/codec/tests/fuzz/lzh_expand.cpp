// Fuzzes the "Compact" expander: the first byte picks the level and the sink's capacity, the
// rest is the stream. Any bytes give a status; nothing is read or written outside the buffers.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/codec/LzhDecompressor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int level = data[0] % 5;
    const size_t capacity = (data[0] & 0x80) ? 300000 : 1000;
    std::vector<BYTE> out(capacity);
    LzhDecompressor engine(level);
    LzhMemorySource in(data + 1, size - 1);
    LzhMemorySink sink(out.data(), out.size());
    int status = engine.Decompress(in, sink, (data[0] & 0x40) ? static_cast<LONG>(size / 2) : -1);
    if (sink.Length() > capacity || (status != LZH_OK && !engine.Status().Failed()))
        std::abort();
    return 0;
}
