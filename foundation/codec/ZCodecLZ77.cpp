// ZCodecLZ77: LZSS over a 4096-byte window with a 17-byte look-ahead, matches found through a
// binary search tree of window positions; the decoder checks every size against its buffers.
#include "foundation/codec/ZCodecLZ77.h"

#include "foundation/codec/LzhFormat.h"
#include "foundation/core/ZByteBuffer.h"

#include <cstring>
#include <new>

namespace {

constexpr uint32_t kMask = ZCodecLZ77::kWindow - 1;

// A valid block whose stream can hold its unpacked size: a stream codes at most one byte per bit
// (a 17-bit match gives 17 bytes).
bool SizesPlausible(const BYTE* block)
{
    return TKX_IsLZ77Block(block) && TKX_ReadBlockWord(block + 16) <= 8ull * TKX_ReadBlockWord(block + 12);
}

// The same for a block of blockLen bytes, whose total must lie within them.
bool HeaderFits(const BYTE* block, ULONGLONG blockLen)
{
    return block && blockLen >= TKX_LZ77_HEADER && SizesPlausible(block) && TKX_ReadBlockWord(block + 8) <= blockLen;
}

}  // namespace

bool TKX_IsLZ77Block(const BYTE* block)
{
    if (!block || TKX_ReadBlockWord(block) != TKX_LZ77_VERSION || TKX_ReadBlockWord(block + 4) != TKX_LZ77_MAGIC)
        return false;
    ULONGLONG total = TKX_ReadBlockWord(block + 8), packed = TKX_ReadBlockWord(block + 12);
    return total >= TKX_LZ77_HEADER + packed;
}

bool DecodeBits(const BYTE* stream, size_t packed, BYTE* dst, size_t unpacked)
{
    size_t pos = 0;      // next stream byte to load
    uint64_t bits = 0;   // look-ahead, next bit highest
    int count = 0;       // valid bits in the look-ahead
    uint64_t pad = 0;    // zero bits added past the stream's end
    size_t out = 0;
    uint32_t c = 1;      // the window position of the next output byte
    for (;;) {
        if (count < 17) {
            if (packed - pos >= 8) {
                bits |= lzh::LoadBigEndian64(stream + pos) >> count;
                pos += (63 - count) >> 3;
                count |= 56;
            } else {
                while (count <= 56) {
                    if (pos < packed)
                        bits |= static_cast<uint64_t>(stream[pos++]) << (56 - count);
                    else
                        pad += 8;
                    count += 8;
                }
            }
        }
        if (bits >> 63) {
            if (out == unpacked)
                return false;
            dst[out++] = static_cast<BYTE>(bits >> 55);
            bits <<= 9;
            count -= 9;
            c = (c + 1) & kMask;
        } else {
            uint32_t token = static_cast<uint32_t>(bits >> 47);  // 0, 12 bits position, 4 bits length
            uint32_t p = token >> 4;
            if (p == 0) {
                count -= 13;
                return pad <= static_cast<uint64_t>(count) && out == unpacked;
            }
            bits <<= 17;
            count -= 17;
            size_t len = (token & 15) + 2;
            size_t distance = ((c - p - 1) & kMask) + 1;
            if (distance > out || len > unpacked - out)
                return false;
            BYTE* d = dst + out;
            const BYTE* s = d - distance;
            for (size_t k = 0; k < len; k++)
                d[k] = s[k];
            out += len;
            c = (c + static_cast<uint32_t>(len)) & kMask;
        }
        if (pad > static_cast<uint64_t>(count))
            return false;
    }
}

void ZCodecLZ77::InitTree(int root)
{
    std::memset(m_tree, 0, sizeof m_tree);
    m_bits = 0;
    m_bitCount = 0;
    m_tree[kRoot].child[1] = static_cast<uint16_t>(root);
    m_tree[root].parent = kRoot;
}

int ZCodecLZ77::NextByte()
{
    if (m_remaining == 0)
        return 256;
    m_remaining--;
    return *m_source++;
}

void ZCodecLZ77::PutBits(uint32_t value, int count)
{
    // The pending bits (below 8) and the new ones (up to 32) leave as whole bytes at once: the
    // word is stored whole and the cursor moves by the bytes completed (the buffer has room past
    // the stream for the rest of the word).
    m_bits = (m_bits << count) | (value & static_cast<uint32_t>((uint64_t(1) << count) - 1));
    m_bitCount += count;
    uint64_t word = m_bits << (64 - m_bitCount);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    std::memcpy(m_cursor, &word, 8);
    const int bytes = m_bitCount >> 3;
    m_cursor += bytes;
    m_packed += bytes;
    m_bitCount &= 7;
}

void ZCodecLZ77::FlushBits()
{
    if (m_bitCount) {
        *m_cursor++ = static_cast<BYTE>(m_bits << (8 - m_bitCount));
        m_packed++;
        m_bitCount = 0;
    }
}

void ZCodecLZ77::SpliceNode(int old, int child)
{
    Node& parent = m_tree[m_tree[old].parent];
    m_tree[child].parent = m_tree[old].parent;
    parent.child[parent.child[1] == old ? 1 : 0] = static_cast<uint16_t>(child);
    m_tree[old].parent = 0;
}

void ZCodecLZ77::ReplaceNode(int old, int replacement)
{
    Node& parent = m_tree[m_tree[old].parent];
    parent.child[parent.child[0] == old ? 0 : 1] = static_cast<uint16_t>(replacement);
    Node& r = m_tree[replacement];
    r = m_tree[old];
    m_tree[r.child[0]].parent = static_cast<uint16_t>(replacement);
    m_tree[r.child[1]].parent = static_cast<uint16_t>(replacement);
    m_tree[old].parent = 0;
}

int ZCodecLZ77::PredecessorNode(int node)
{
    int q = m_tree[node].child[0];
    for (int steps = 0; m_tree[q].child[1] != 0 && steps <= kWindow; steps++)
        q = m_tree[q].child[1];
    return q;
}

void ZCodecLZ77::RemoveNode(int p)
{
    const Node& node = m_tree[p];
    if (node.parent == 0)
        return;
    if (node.child[1] == 0) {
        SpliceNode(p, node.child[0]);
    } else if (node.child[0] == 0) {
        SpliceNode(p, node.child[1]);
    } else {
        int q = PredecessorNode(p);
        RemoveNode(q);
        ReplaceNode(p, q);
    }
}

void ZCodecLZ77::InsertNode(int n, int& matchPosition, int& matchLength)
{
    matchLength = 0;
    if (n == 0)
        return;
    // The 17-byte keys compare as two big-endian words and a byte: the first word that differs
    // gives both the equal bytes and the side (the larger side when the new key is greater).
    const BYTE* key = m_window + n;
    const uint64_t key0 = lzh::LoadBigEndian64(key), key1 = lzh::LoadBigEndian64(key + 8);
    const uint32_t key2 = key[16];
    int length = 0, position = matchPosition;
    int t = m_tree[kRoot].child[1];
    for (;;) {
        const BYTE* other = m_window + t;
        const uint64_t other0 = lzh::LoadBigEndian64(other), other1 = lzh::LoadBigEndian64(other + 8);
        // The first word that differs, chosen without a branch.
        const bool inFirst = key0 != other0;
        const uint64_t keyWord = inFirst ? key0 : key1, otherWord = inFirst ? other0 : other1;
        int i;
        bool larger;
        if (keyWord != otherWord) {
            i = (inFirst ? 0 : 8) + (std::countl_zero(keyWord ^ otherWord) >> 3);
            larger = keyWord > otherWord;
        } else {
            i = key2 == other[16] ? kLookAhead : 16;
            larger = key2 > other[16];
        }
        if (i >= kLookAhead) {
            matchLength = i;
            matchPosition = t;
            ReplaceNode(t, n);
            return;
        }
        // Ties go to the later node.
        const bool better = i >= length;
        position = better ? t : position;
        length = better ? i : length;
        // The side as a select, not a branch: on most data it cannot be foreseen, and both
        // children are read while the keys are compared.
        const Node& node = m_tree[t];
        const int smaller = node.child[0], greater = node.child[1];
        const int child = larger ? greater : smaller;
        if (child == 0) {
            m_tree[t].child[larger] = static_cast<uint16_t>(n);
            m_tree[n] = Node{static_cast<uint16_t>(t), {0, 0}};
            matchLength = length;
            matchPosition = position;
            return;
        }
        t = child;
    }
}

void ZCodecLZ77::Encode()
{
    m_packed = 0;
    int c = 1;
    int a = 0;
    for (int i = 1; i <= kLookAhead; i++) {
        int b = NextByte();
        if (b == 256)
            break;
        StoreByte(i, static_cast<BYTE>(b));
        a++;
    }
    InitTree(1);
    int m = 0, p = 0;
    while (a > 0) {
        if (m > a)
            m = a;
        int r;
        if (m <= 1) {
            PutBits(0x100u | m_window[c], 9);
            r = 1;
        } else {
            PutBits((static_cast<uint32_t>(p) << 4) | static_cast<uint32_t>(m - 2), 17);
            r = m;
        }
        for (int k = 0; k < r; k++) {
            int ahead = (c + kLookAhead) & static_cast<int>(kMask);
            RemoveNode(ahead);
            int b = NextByte();
            if (b == 256)
                a--;
            else
                StoreByte(ahead, static_cast<BYTE>(b));
            c = (c + 1) & static_cast<int>(kMask);
            if (a > 0)
                InsertNode(c, p, m);
        }
    }
    PutBits(0, 13);
    FlushBits();
}

int ZCodecLZ77::Compress(const BYTE* src, int srcLen, BYTE** block, DWORD* blockLen)
{
    if (!src || !block || !blockLen)
        return 1;
    *block = nullptr;
    *blockLen = 0;
    if (srcLen < 0)
        return 1;
    // 9 bits per input byte at worst, the end marker, the header and the tail.
    const size_t capacity = static_cast<size_t>(srcLen) + static_cast<size_t>(srcLen) / 4 + 1024;
    BYTE* buffer = new (std::nothrow) BYTE[capacity];
    if (!buffer)
        return 2;
    std::memset(m_window, 0, sizeof m_window);
    m_source = src;
    m_remaining = srcLen;
    m_block = buffer;
    m_cursor = buffer + TKX_LZ77_HEADER;
    Encode();
    const ULONGLONG packed = m_packed;
    const ULONGLONG total = ((packed + 36) & ~3ull) + 4;
    TKX_WriteBlockWord(buffer, TKX_LZ77_VERSION);
    TKX_WriteBlockWord(buffer + 4, TKX_LZ77_MAGIC);
    TKX_WriteBlockWord(buffer + 8, static_cast<DWORD>(total));
    TKX_WriteBlockWord(buffer + 12, static_cast<DWORD>(packed));
    TKX_WriteBlockWord(buffer + 16, static_cast<DWORD>(srcLen));
    std::memset(buffer + 20, 0, 12);
    std::memset(buffer + TKX_LZ77_HEADER + packed, 0, total - TKX_LZ77_HEADER - packed);
    *block = buffer;
    *blockLen = static_cast<DWORD>(total);
    m_block = nullptr;
    m_source = nullptr;
    m_cursor = nullptr;
    return 0;
}

int ZCodecLZ77::Decompress(const ZByteBuffer& block, ZByteBuffer& out)
{
    const BYTE* data = block.GetData();
    if (!HeaderFits(data, block.GetSize()))
        return 1;
    const DWORD unpacked = TKX_ReadBlockWord(data + 16), packed = TKX_ReadBlockWord(data + 12);
    if (unpacked == 0)
        return 1;
    if (!out.Alloc(unpacked))
        return 1;
    if (!DecodeBits(data + TKX_LZ77_HEADER, packed, out.GetData(), unpacked)) {
        out.Free();
        return 1;
    }
    return 0;
}

int ZCodecLZ77::Decompress(const BYTE* block, DWORD blockLen, BYTE* dst)
{
    if (!dst || !HeaderFits(block, blockLen))
        return 1;
    return DecodeBits(block + TKX_LZ77_HEADER, TKX_ReadBlockWord(block + 12), dst, TKX_ReadBlockWord(block + 16)) ? 0 : 1;
}

int ZCodecLZ77::Decompress(const BYTE* block, BYTE* dst)
{
    if (!dst || !SizesPlausible(block))
        return 1;
    return DecodeBits(block + TKX_LZ77_HEADER, TKX_ReadBlockWord(block + 12), dst, TKX_ReadBlockWord(block + 16)) ? 0 : 1;
}

DWORD ZCodecLZ77::UnpackedSize(const BYTE* block) { return TKX_IsLZ77Block(block) ? TKX_ReadBlockWord(block + 16) : 0; }

DWORD ZCodecLZ77::PackedSize(const BYTE* block) { return TKX_IsLZ77Block(block) ? TKX_ReadBlockWord(block + 12) : 0; }

BYTE* ZCodecLZ77::DataPointer(const BYTE* block)
{
    return TKX_IsLZ77Block(block) ? const_cast<BYTE*>(block) + TKX_LZ77_HEADER : nullptr;
}
