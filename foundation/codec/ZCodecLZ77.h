// ZCodecLZ77: the in-house LZSS coder of "LZ77" blocks (32-byte header, an MSB-first bit stream
// of literals and 12-bit window matches, a zero tail), with the block test and the shared decoder.
#pragma once

#include "foundation/codec/ZCodec.h"

#include <cstddef>

constexpr DWORD TKX_LZ77_VERSION = 0x100;
constexpr DWORD TKX_LZ77_MAGIC = 0x37375A4C;  // "LZ77"
constexpr DWORD TKX_LZ77_HEADER = 32;

// A block is valid when it is not null, starts with the version 0x100 and "LZ77", and its total
// size holds the header and the packed stream. The caller provides at least the 32 header bytes.
bool TKX_IsLZ77Block(const BYTE* block);

// Decodes an LZ77 bit stream of `packed` bytes into exactly `unpacked` bytes at dst. False when
// the stream would read past its end, want more output, reach before the first output byte, or
// end (its end marker) before `unpacked` bytes were produced.
bool DecodeBits(const BYTE* stream, size_t packed, BYTE* dst, size_t unpacked);

class ZCodecLZ77 : public ZCodec {
public:
    static constexpr int kWindow = 4096;
    static constexpr int kLookAhead = 17;
    static constexpr int kRoot = kWindow;

    ZCodecLZ77() = default;

    int Compress(const BYTE* src, int srcLen, BYTE** block, DWORD* blockLen) override;
    // The buffer form gives 1 for an invalid block or an unpacked size of 0 (out unchanged).
    int Decompress(const ZByteBuffer& block, ZByteBuffer& out) override;
    // Checks the header against blockLen before decoding.
    int Decompress(const BYTE* block, DWORD blockLen, BYTE* dst) override;
    // Trusts the header's sizes (no length is known).
    int Decompress(const BYTE* block, BYTE* dst) override;
    DWORD UnpackedSize(const BYTE* block) override;
    DWORD PackedSize(const BYTE* block) override;
    BYTE* DataPointer(const BYTE* block) override;
    void FreeBuffer(BYTE* block) override { ZCodec::FreeBuffer(block); }

protected:
    // The encoder's steps: a binary search tree of window positions keyed by the 17 bytes at
    // each; node kRoot's larger child is the top node, 0 means no node.
    void InitTree(int root);
    void Encode();
    int NextByte();
    void PutBits(uint32_t value, int count);
    void FlushBits();
    void RemoveNode(int p);
    void InsertNode(int n, int& matchPosition, int& matchLength);
    void SpliceNode(int old, int child);
    void ReplaceNode(int old, int replacement);
    int PredecessorNode(int node);

private:
    void StoreByte(int position, BYTE value)
    {
        m_window[position] = value;
        if (position < kLookAhead - 1)
            m_window[kWindow + position] = value;  // mirror: comparisons run without wrapping
    }

    // The window, its first 16 bytes mirrored at 4096 so that 17-byte compares never wrap.
    BYTE m_window[kWindow + kLookAhead + 7] = {};
    const BYTE* m_source = nullptr;
    BYTE* m_block = nullptr;
    int m_remaining = 0;
    BYTE* m_cursor = nullptr;
    DWORD m_packed = 0;
    // The tree: per node its parent and its children, [0] smaller and [1] larger, side by side.
    struct Node {
        uint16_t parent;
        uint16_t child[2];
    };
    Node m_tree[kWindow + 1] = {};
    uint64_t m_bits = 0;  // pending bits, the newest lowest
    int m_bitCount = 0;
};
