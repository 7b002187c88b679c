// ZCodec: the library's interface for coders of whole byte blocks into self-describing coded
// blocks, and back.
#pragma once

#include "platform/base/WinTypes.h"

class ZByteBuffer;

class ZCodec {
public:
    virtual ~ZCodec() = default;

    // Codes srcLen bytes into a new block (free it with FreeBuffer): 0 success, 1 bad arguments,
    // 2 out of memory (the block then null and its length 0).
    virtual int Compress(const BYTE* src, int srcLen, BYTE** block, DWORD* blockLen) = 0;
    // Decodes a block: 0 success, 1 failure.
    virtual int Decompress(const ZByteBuffer& block, ZByteBuffer& out) = 0;
    virtual int Decompress(const BYTE* block, DWORD blockLen, BYTE* dst) = 0;
    virtual int Decompress(const BYTE* block, BYTE* dst) = 0;
    virtual DWORD UnpackedSize(const BYTE* block) = 0;
    virtual DWORD PackedSize(const BYTE* block) = 0;
    // The coded stream inside the block; null when the block is not valid.
    virtual BYTE* DataPointer(const BYTE* block) = 0;
    // Frees a block that Compress returned; both codecs use this plain deletion.
    virtual void FreeBuffer(BYTE* block) = 0;
};

// Little-endian u32 fields of coded blocks.
inline DWORD TKX_ReadBlockWord(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

inline void TKX_WriteBlockWord(BYTE* p, DWORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}
