// ZCodecLzh: "QDLg" blocks over the "Compact" engine at level 4. Reading checks the size word
// against what the stream can expand to before allocating, and the expansion against the size word.
#include "course/codec/ZCodecLzh.h"

#include "foundation/codec/LzhCompressor.h"
#include "foundation/codec/LzhDecompressor.h"
#include "foundation/core/ZByteBuffer.h"

#include <cstring>
#include <new>

namespace {

// The coded stream's share of a block: blockLen less the size word, within what a LONG limit holds.
LONG StreamLimit(DWORD streamLen) { return streamLen > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<LONG>(streamLen); }

}  // namespace

bool LzhCompressBuffer(const BYTE* src, DWORD srcLen, BYTE** packed, DWORD* packedLen)
{
    if (!packed || !packedLen || (!src && srcLen))
        return false;
    *packed = nullptr;
    *packedLen = 0;
    LzhCompressor engine(LzhEngine::kDefaultLevel, FALSE);
    LzhMemorySource in(src, srcLen);
    // The block adds up to 12 bytes and must stay within 32-bit sizes.
    LzhGrowingSink out(0xFFFFFFFFu - 12);
    if (engine.Compress(in, out) != LZH_OK)
        return false;
    size_t length = 0;
    BYTE* bytes = out.Detach(&length);
    if (!bytes)
        return false;
    *packed = bytes;
    *packedLen = static_cast<DWORD>(length);
    return true;
}

bool LzhExpandBuffer(const BYTE* stream, DWORD streamLen, BYTE* dst, DWORD dstLen, DWORD* expandedLen)
{
    if (expandedLen)
        *expandedLen = 0;
    if (!stream || (!dst && dstLen))
        return false;
    LzhDecompressor engine(LzhEngine::kDefaultLevel);
    LzhMemorySource in(stream, streamLen);
    LzhMemorySink out(dst, dstLen);
    int status = engine.Decompress(in, out, StreamLimit(streamLen));
    if (expandedLen)
        *expandedLen = static_cast<DWORD>(out.Length());
    return status == LZH_OK;
}

int ZCodecLzh::Compress(const BYTE* src, int srcLen, BYTE** block, DWORD* blockLen)
{
    if (!src || !block || !blockLen)
        return 1;
    *block = nullptr;
    *blockLen = 0;
    if (srcLen < 0)
        return 1;
    BYTE* packed = nullptr;
    DWORD packedLen = 0;
    if (!LzhCompressBuffer(src, static_cast<DWORD>(srcLen), &packed, &packedLen))
        return 2;
    const ULONGLONG size = BlockSize(packedLen);
    BYTE* made = new (std::nothrow) BYTE[size];
    if (!made) {
        delete[] packed;
        return 2;
    }
    TKX_WriteBlockWord(made, static_cast<DWORD>(srcLen));
    std::memcpy(made + kSizeWord, packed, packedLen);
    std::memset(made + kSizeWord + packedLen, 0, size - kSizeWord - packedLen);
    delete[] packed;
    *block = made;
    *blockLen = static_cast<DWORD>(size);
    return 0;
}

int ZCodecLzh::Decompress(const BYTE* block, DWORD blockLen, BYTE* dst)
{
    if (!block || !dst || blockLen < kSizeWord)
        return 1;
    const DWORD unpacked = UnpackedSize(block);
    DWORD expanded = 0;
    if (!LzhExpandBuffer(DataPointer(block), blockLen - kSizeWord, dst, unpacked, &expanded) || expanded != unpacked)
        return 1;
    return 0;
}

int ZCodecLzh::Decompress(const ZByteBuffer& block, ZByteBuffer& out)
{
    const BYTE* data = block.GetData();
    if (!data || block.GetSize() < kSizeWord)
        return 1;
    const DWORD unpacked = UnpackedSize(data);
    const DWORD streamLen = block.GetSize() - kSizeWord;
    // A size word the stream cannot reach is refused before anything is allocated.
    if (unpacked == 0 || unpacked > LzhMaxExpandedSize(streamLen))
        return 1;
    if (!out.Alloc(unpacked))
        return 1;
    DWORD expanded = 0;
    if (!LzhExpandBuffer(data + kSizeWord, streamLen, out.GetData(), unpacked, &expanded) || expanded != unpacked) {
        out.Free();
        return 1;
    }
    return 0;
}

int ZCodecLzh::Decompress(const BYTE*, BYTE*) { return 1; }

DWORD ZCodecLzh::UnpackedSize(const BYTE* block) { return block ? TKX_ReadBlockWord(block) : 0; }

DWORD ZCodecLzh::PackedSize(const BYTE*) { return 0; }

BYTE* ZCodecLzh::DataPointer(const BYTE* block) { return block ? const_cast<BYTE*>(block) + kSizeWord : nullptr; }
