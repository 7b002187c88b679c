// Constants of the "Compact" stream format shared by its expander and its compressor.
#pragma once

#include "platform/base/WinTypes.h"

#include <bit>
#include <cstring>

namespace lzh {

constexpr int kSymbolCount = 511;   // literals 0-255, match lengths 3-256 (256-509), end 510
constexpr int kLengthCount = 19;    // symbols coding the symbol code's lengths
constexpr int kPositionCount = 15;  // position slots
constexpr int kEndSymbol = 510;
constexpr int kSymbolCountBits = 9;
constexpr int kLengthCountBits = 5;
constexpr int kPositionCountBits = 5;
constexpr int kMaxCodeLength = 16;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 256;
constexpr int kMinWindowBits = 10;
constexpr int kMaxWindowBits = 14;
constexpr int kLengthZeroRunAfter = 3;  // the length code's 2-bit zero run follows its third length

// Builds the compressor's Huffman code for an alphabet of n symbols from their frequencies:
// lengths cut to 16 bits and canonical codes. Gives the tree's root (n or more), or for fewer
// than two used symbols that symbol (0 when none), which then takes no bits.
int MakeCode(int n, const uint16_t* freq, BYTE* len, uint16_t* code);

inline uint64_t LoadBigEndian64(const BYTE* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    return v;
}

inline uint64_t LoadNative64(const BYTE* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The number of leading bytes two 8-byte words share (8 when equal), in memory order.
inline int CommonPrefixBytes(uint64_t a, uint64_t b)
{
    uint64_t x = a ^ b;
    if (!x)
        return 8;
    if constexpr (std::endian::native == std::endian::little)
        return std::countr_zero(x) >> 3;
    else
        return std::countl_zero(x) >> 3;
}

}  // namespace lzh
