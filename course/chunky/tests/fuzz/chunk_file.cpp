// Fuzzes the chunk-file reader: the input is written as a file, opened, and every chunk of its
// tree (to a bounded depth) is searched for by name and read in every way the readers offer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "course/chunky/ETxtrObjLookup.h"
#include "foundation/core/ZByteBuffer.h"
#include "imaging/cels/ZCelDIB.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/ZPicTSpan.h"

namespace {

// The process id keeps fuzzers running side by side from overwriting each other's input.
const std::string& InputPath()
{
    static const std::string path = "/tmp/tkx-fuzz-chunk-" + std::to_string(::getpid()) + ".kmx";
    return path;
}

// The top byte is widened before its shift because 0x80 << 24 does not fit a signed int; the lower
// three bytes do.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// Reads every child of `parent` by name, in every form, and walks down into each.
void Walk(EFileChunkyPlus& f, const uint8_t* data, size_t size, DWORD parent, int depth)
{
    EChunkHeader h;
    // The depth limit ends the recursion even if a lookup leads back to a chunk already visited.
    if (depth > 16 || !f.ReadChunkHeader(parent, h))
        return;
    uint64_t child = uint64_t(parent) + 8 + h.nameLength;
    for (int i = 0; i < h.count && i < 64 && child + 8 <= size; ++i) {
        const uint8_t* at = data + child;
        const int nameLength = static_cast<signed char>(at[6]);
        const uint32_t childSize = Le32(at);
        // The length test comes first because a negative length would wrap in the unsigned sum
        // after it. A size of 0 would leave `child` where it is, and the name must lie inside the
        // input before it is copied.
        if (nameLength < 1 || child + 8 + nameLength > size || childSize == 0)
            return;
        std::string name(reinterpret_cast<const char*>(at + 8), static_cast<size_t>(nameLength));
        name = name.c_str();
        // Siblings may share a name, so `found` can be a different chunk from the one at `at`; the
        // reads and the descent below use `found`.
        const DWORD found = f.FindChild(parent, name.c_str());
        if (found != 0) {
            if (f.GetDataSize(found) < -1 || f.GetDataSize(found) > static_cast<int64_t>(size))
                std::abort();
            f.GetType(found);
            const DWORD valueSize = f.GetValueSize(parent, name.c_str());
            // The cap stops a damaged size from forcing a huge allocation, and the extra byte
            // keeps the buffer non-empty when the value size is 0.
            std::vector<BYTE> buf(std::min<DWORD>(valueSize, 1 << 20) + 1);
            if (f.ReadNamed(parent, name.c_str(), buf.data(), static_cast<DWORD>(buf.size())) > buf.size())
                std::abort();
            CString text;
            f.ReadString(parent, name.c_str(), text);
            std::unique_ptr<ZByteBuffer> block(f.ReadValueBlock(parent, name.c_str()));
            if (block && block->GetSize() != valueSize)
                std::abort();
            double r[4];
            f.ReadRect(parent, name.c_str(), r);
            ZDIB dib;
            f.ReadBitmap(found, dib);
            ZPicTSpan span;
            if (f.ReadBitmapTSpan(found, span)) {
                ZDIB spans;
                span.ToDIB(spans);
            }
            std::unique_ptr<ZCelDIB> cel(f.ReadCel(found));
            Walk(f, data, size, found, depth + 1);
        }
        child += childSize;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* out = std::fopen(InputPath().c_str(), "wb");
    if (!out)
        return 0;
    // An empty input may come with a null pointer, which must not reach fwrite; the file is still
    // created, with no bytes.
    if (size != 0)
        std::fwrite(data, 1, size, out);
    std::fclose(out);
    EFileTxtrObjKelm f;
    if (f.Open(InputPath().c_str()) == 0) {
        Walk(f, data, size, f.GetRootChunk(), 0);
        f.Load();
    }
    std::remove(InputPath().c_str());
    return 0;
}
