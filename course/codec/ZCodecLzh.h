// ZCodecLzh: the codec of "QDLg" blocks (u32 unpacked size, a "Compact" stream at level 4, zero
// bytes up to a multiple of 4), with the buffer functions over the compression engine.
#pragma once

#include "foundation/codec/ZCodec.h"

// Compresses srcLen bytes at level 4 without the fail-safe option; on success *packed is a new
// stream (free it with delete[]) of *packedLen bytes.
bool LzhCompressBuffer(const BYTE* src, DWORD srcLen, BYTE** packed, DWORD* packedLen);
// Expands a stream of streamLen bytes into dst, which holds dstLen bytes; true when the stream
// decodes whole without error. *expandedLen (when given) receives the bytes produced.
bool LzhExpandBuffer(const BYTE* stream, DWORD streamLen, BYTE* dst, DWORD dstLen, DWORD* expandedLen = nullptr);

class ZCodecLzh : public ZCodec {
public:
    static constexpr DWORD kSizeWord = 4;

    // 1 for null pointers or a negative length, 2 when coding or the block allocation fails.
    int Compress(const BYTE* src, int srcLen, BYTE** block, DWORD* blockLen) override;
    // 1 for an invalid block, an unpacked size of 0 (out unchanged) or a damaged stream.
    int Decompress(const ZByteBuffer& block, ZByteBuffer& out) override;
    // Expands into dst, which holds UnpackedSize(block) bytes.
    int Decompress(const BYTE* block, DWORD blockLen, BYTE* dst) override;
    // Not offered by this codec: always 1.
    int Decompress(const BYTE* block, BYTE* dst) override;
    DWORD UnpackedSize(const BYTE* block) override;
    // Always 0: the block does not record it.
    DWORD PackedSize(const BYTE* block) override;
    BYTE* DataPointer(const BYTE* block) override;
    void FreeBuffer(BYTE* block) override { ZCodec::FreeBuffer(block); }

    // A block's size for a stream of packedLen bytes: ((packedLen + 8) & ~3) + 4.
    static ULONGLONG BlockSize(ULONGLONG packedLen) { return ((packedLen + 8) & ~3ull) + 4; }
};
