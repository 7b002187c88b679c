// The "Compact" engine's compressor. The parse, the block buffering and the code construction
// follow fixed steps so that every build produces the same streams; speed comes from hash chains
// kept as rings of the positions a walk can reach (with a byte tag each), word-wise match
// comparison over a mirrored window, whole-word bit output and buffered input.
#include "foundation/codec/LzhCompressor.h"

#include "foundation/codec/LzhFormat.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

using namespace lzh;

namespace {

constexpr uint16_t kNone = 0xFFFF;
constexpr int kHashSize = 4096;
constexpr int kMaxCandidates = 128;
constexpr size_t kRecordSize = 8192;
constexpr size_t kRecordLimit = 8162;
// Finished stream bytes are handed to the sink in pieces of this size. The piece size does not
// change the stream, nor the fail-safe decision: that comes down to whether the whole stream
// reaches the input's size.
constexpr size_t kOutputSize = 32768;
constexpr size_t kInputChunk = 16384;
constexpr int kMirror = 255;

inline uint32_t LoadNative32(const BYTE* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
// The first three bytes of a 4-byte word in memory order.
constexpr uint32_t kHeadMask = std::endian::native == std::endian::little ? 0x00FFFFFFu : 0xFFFFFF00u;

// Eight bytes as a little-endian word: byte k of memory is bits 8k..8k+7.
inline uint64_t LoadLittle64(const BYTE* p)
{
    uint64_t v = LoadNative64(p);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

// A byte digest of a position's first three bytes (as LoadNative32 gives them, masked).
inline uint8_t TagOf(uint32_t head)
{
    return static_cast<uint8_t>(((head & kHeadMask) * 0x9E3779B1u) >> 24);
}

// Puts the n bits of x (below 2^n, n up to 56) after the `count` (below 8) pending bits kept at
// the top of `bits`, and moves the whole bytes among them to out[len..]; out needs 8 bytes of room.
inline void AppendBits(uint64_t& bits, uint32_t& count, BYTE* out, size_t& len, uint32_t n, uint64_t x)
{
    bits |= (x << 1) << (63 - count - n);
    count += n;
    uint64_t v = bits;
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    std::memcpy(out + len, &v, 8);
    len += count >> 3;
    bits <<= count & ~7u;
    count &= 7;
}

inline int SlotOf(uint32_t p)
{
    return p ? 32 - std::countl_zero(p) : 0;
}

// Only the newest kMaxCandidates positions of a hash chain are ever looked at, so a chain is a
// ring of that many positions, newest first from `first`: a walk reads them in a row.
struct Chain {
    uint16_t inserted = 0;  // positions ever put in (mod 2^16; a chain never holds more than W)
    uint8_t first = 0;
    uint8_t length = 0;  // up to kMaxCandidates
};
// A position in a chain: its hash (kNone when in none) and its number in that chain.
struct Entry {
    uint16_t hash, number;
};
// Besides its position, a ring slot holds a byte tag of the position's first three bytes; the
// tags of a ring repeat their first kTagMirror after the end so that eight tags from any slot
// are one word. A position's first three bytes stay as they were when it went in for as long
// as it is in a chain, so a tag that differs rules the candidate out without reading the window.
constexpr int kTagMirror = 8;
constexpr int kTagStride = kMaxCandidates + kTagMirror;
// The bits of the first n tags of a word, n from 0 to 8.
constexpr uint64_t kFirstTags[9] = {0,
                                    0xFFull,
                                    0xFFFFull,
                                    0xFFFFFFull,
                                    0xFFFFFFFFull,
                                    0xFFFFFFFFFFull,
                                    0xFFFFFFFFFFFFull,
                                    0xFFFFFFFFFFFFFFull,
                                    ~0ull};

constexpr uint32_t kLargestWindow = 1u << kMaxWindowBits;

// The window and its hash chains in one block, each part at a fixed place, so that the coding
// loop reaches all of them from one pointer. Only W entries and W + 258 window bytes are used.
struct ChainSpace {
    Chain chain[kHashSize];
    uint16_t ring[kHashSize * kMaxCandidates];  // kMaxCandidates positions per hash
    uint8_t tags[kHashSize * kTagStride];       // kTagStride tags per hash
    Entry entry[kLargestWindow];
    BYTE window[kLargestWindow + 258];
};

// The operations on a chain space for a window of mask + 1 bytes.
struct Chains {
    ChainSpace* space;
    uint32_t mask;  // W - 1

    // Puts position q at the front of the chain of hash h (its oldest falls out of the ring
    // when the ring is full: the walk would never reach it).
    void Insert(uint32_t q, uint32_t h) const
    {
        Chain& c = space->chain[h];
        const uint32_t first = (c.first - 1u) & (kMaxCandidates - 1);
        c.first = static_cast<uint8_t>(first);
        space->ring[h * kMaxCandidates + first] = static_cast<uint16_t>(q);
        uint8_t* t = space->tags + h * kTagStride;
        // Tags past the chain's length are read with the valid ones and then masked off; a chain
        // gets its tags cleared when it is first used, so that none is read before it is written.
        if (c.inserted == 0 && c.length == 0)
            std::memset(t, 0, kTagStride);
        const uint8_t tag = TagOf(LoadNative32(space->window + q));
        t[first] = tag;
        if (first < kTagMirror)
            t[kMaxCandidates + first] = tag;
        if (c.length < kMaxCandidates)
            c.length++;
        space->entry[q] = {static_cast<uint16_t>(h), c.inserted++};
    }

    // Stores a new byte at s (and in the mirror) and drops position s from its chain. Position
    // s is always the oldest of its chain, so the chain just gets shorter when s is among the
    // newest kMaxCandidates.
    void Store(uint32_t s, BYTE b) const
    {
        space->window[s] = b;
        if (s < kMirror)
            space->window[mask + 1 + s] = b;
        Entry& e = space->entry[s];
        if (e.hash != kNone) {
            Chain& c = space->chain[e.hash];
            const uint32_t length = static_cast<uint16_t>(c.inserted - e.number);
            if (length <= kMaxCandidates)
                c.length = static_cast<uint8_t>(length - 1);
            e.hash = kNone;
        }
    }

    // The hash at r + 1 from the hash at r. The ring slots that the position kFetchAhead bytes on
    // will read and write are fetched meanwhile, as they are seldom in the first-level cache (a
    // guess from the bytes there; a wrong one costs nothing but the fetch).
    static constexpr uint32_t kFetchAhead = 8;
    uint32_t NextHash(uint32_t h, uint32_t r) const
    {
        const BYTE* ahead = space->window + r + kFetchAhead;
        const uint32_t g = ((ahead[0] << 8) ^ (ahead[1] << 4) ^ ahead[2]) & 0xFFF;
        const uint32_t first = space->chain[g].first;
        __builtin_prefetch(space->tags + g * kTagStride + first);
        __builtin_prefetch(space->ring + g * kMaxCandidates + ((first - 1) & (kMaxCandidates - 1)), 1);
        return ((h << 4) ^ space->window[r + 3]) & 0xFFF;
    }

    // The longest match at r (0 when none of at least 3 bytes), its position in `position`.
    inline int FindMatch(uint32_t r, uint32_t h, uint32_t& position) const;
};

class Encoder {
public:
    Encoder(int windowBits, bool failSafe, ULONGLONG inputSize, LzhByteSource& in, LzhByteSink& out)
        : m_size(1u << windowBits), m_mask(m_size - 1), m_failSafe(failSafe), m_inputSize(inputSize), m_src(in),
          m_sink(out)
    {
    }

    bool Allocate()
    {
        m_space.reset(new (std::nothrow) ChainSpace);
        if (!m_space)
            return false;
        std::fill(m_space->window, m_space->window + m_size + 258, 0);
        std::fill(m_space->entry, m_space->entry + m_size, Entry{kNone, 0});
        return true;
    }

    // 1 when the fail-safe option aborted the coding, else 0.
    int Run();

private:
    bool Stopped() const { return m_aborted || m_failed; }

    // Refills the input buffer: the number of bytes now in it (0 at the source's end).
    size_t ReadInput()
    {
        m_inEnd = m_inEnded ? 0 : m_src.Read(m_input, kInputChunk);
        m_inEnded = m_inEnd == 0;
        return m_inEnd;
    }

    void SendBlock();
    void WriteSmallLengths(int alphabet, int countBits, int zeroRunAfter);
    // The symbol lengths up to the last non-zero one, as length-code words (symbol, extra bits).
    int UsedSymbolLengths() const;
    template <class Emit>
    void VisitSymbolLengths(int n, Emit emit) const;

    // Appends the low n bits of x (n up to 56), most significant first.
    void PutBits(uint32_t n, uint64_t x)
    {
        AppendBits(m_bits, m_bitCount, m_output, m_outLen, n, x & ((uint64_t(1) << n) - 1));
        if (m_outLen > kOutputSize - 8)
            FlushOutput();
    }
    void FlushOutput();

    const uint32_t m_size, m_mask;
    const bool m_failSafe;
    const ULONGLONG m_inputSize;
    LzhByteSource& m_src;
    LzhByteSink& m_sink;

    std::unique_ptr<ChainSpace> m_space;

    BYTE m_input[kInputChunk];
    size_t m_inEnd = 0;
    bool m_inEnded = false;

    BYTE m_records[kRecordSize];

    uint16_t m_symFreq[2 * kSymbolCount - 1] = {};
    uint16_t m_posFreq[2 * kPositionCount - 1] = {};
    BYTE m_symLen[kSymbolCount] = {};
    uint16_t m_symCode[kSymbolCount] = {};
    BYTE m_ptLen[kLengthCount] = {};
    uint16_t m_ptCode[kLengthCount] = {};

    // Bits not yet making a whole byte, at the top of m_bits.
    uint64_t m_bits = 0;
    uint32_t m_bitCount = 0;
    BYTE m_output[kOutputSize];
    size_t m_outLen = 0;
    ULONGLONG m_written = 0;
    bool m_aborted = false, m_failed = false;
};

__attribute__((always_inline)) inline int Chains::FindMatch(uint32_t r, uint32_t h, uint32_t& position) const
{
    const BYTE* window = space->window;
    const Chain c = space->chain[h];
    const uint16_t* slots = space->ring + h * kMaxCandidates;
    const BYTE* pr = window + r;
    const uint32_t head = LoadNative32(pr);
    int best = 0;
    // A candidate can only do better when it agrees with r on the bytes up to `best`: the word
    // ending there is compared first (the first three bytes while there is no match yet).
    uint32_t at = 0, wordMask = kHeadMask, word = head;
    // True once a match of the greatest length was found.
    auto consider = [&](uint32_t q) {
        const BYTE* pq = window + q;
        if (((LoadNative32(pq + at) ^ word) & wordMask) || ((LoadNative32(pq) ^ head) & kHeadMask))
            return false;
        int len = kMinMatch;
        while (len + 8 <= kMaxMatch) {
            int same = CommonPrefixBytes(LoadNative64(pq + len), LoadNative64(pr + len));
            len += same;
            if (same < 8)
                break;
        }
        if (len + 8 > kMaxMatch) {
            while (len < kMaxMatch && pq[len] == pr[len])
                len++;
        }
        if (len <= best)
            return false;
        best = len;
        position = (r - q - 1) & mask;
        at = static_cast<uint32_t>(len - 3);
        wordMask = ~0u;
        word = LoadNative32(pr + at);
        return len >= kMaxMatch;
    };
    const uint32_t length = c.length;
    if (length <= 8) {
        // A short chain (as in data without repeats): the tags rule most candidates out at once.
        // A high bit for every tag equal to the wanted one (and perhaps for some after it).
        const uint64_t wanted = TagOf(head) * 0x0101010101010101ull;
        const uint64_t x = LoadLittle64(space->tags + h * kTagStride + c.first) ^ wanted;
        uint64_t hits = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
        hits &= kFirstTags[length];
        for (; hits; hits &= hits - 1) {
            if (consider(slots[(c.first + (std::countr_zero(hits) >> 3)) & (kMaxCandidates - 1)]))
                break;
        }
    } else {
        // The ring from `first` to its end, then from its start.
        const uint32_t tail = std::min<uint32_t>(length, kMaxCandidates - c.first);
        for (const uint16_t *q = slots + c.first, *end = q + tail; q != end; q++) {
            if (consider(*q))
                return best;
        }
        for (const uint16_t *q = slots, *end = q + (length - tail); q != end; q++) {
            if (consider(*q))
                return best;
        }
    }
    return best;
}

void Encoder::FlushOutput()
{
    if (!m_outLen || Stopped()) {
        m_outLen = 0;
        return;
    }
    if (m_failSafe) {
        m_written += m_outLen;
        if (m_written >= m_inputSize) {
            m_aborted = true;
            m_outLen = 0;
            return;
        }
    }
    if (m_sink.Write(m_output, static_cast<DWORD>(m_outLen)) < m_outLen) {
        if (!m_sink.Status().Failed())
            m_sink.Status().Set(LZH_ERROR_SINK_FULL, "%s", "The sink refused coded bytes");
        m_failed = true;
    }
    m_outLen = 0;
}

}  // namespace

int lzh::MakeCode(int n, const uint16_t* freqIn, BYTE* len, uint16_t* code)
{
    uint32_t freq[2 * kSymbolCount - 1];
    uint16_t heap[kSymbolCount + 1];
    uint16_t left[2 * kSymbolCount - 1], right[2 * kSymbolCount - 1];
    int m = 0;
    heap[1] = 0;
    for (int i = 0; i < n; i++) {
        freq[i] = freqIn[i];
        len[i] = 0;
        if (freq[i])
            heap[++m] = static_cast<uint16_t>(i);
    }
    if (m < 2) {
        code[heap[1]] = 0;
        return heap[1];
    }
    // The frequencies of the heap's entries beside them, with a highest value after the last so
    // that the smaller child is chosen without a bounds test (the right one only when smaller).
    uint32_t heapFreq[kSymbolCount + 2];
    for (int i = 1; i <= m; i++)
        heapFreq[i] = freq[heap[i]];
    heapFreq[m + 1] = ~0u;
    auto downHeap = [&](int i) {
        const uint16_t k = heap[i];
        const uint32_t fk = freq[k];
        int j;
        while ((j = 2 * i) <= m) {
            const uint32_t a = heapFreq[j], b = heapFreq[j + 1];
            j += b < a;
            const uint32_t fj = b < a ? b : a;
            if (fk <= fj)
                break;
            heap[i] = heap[j];
            heapFreq[i] = fj;
            i = j;
        }
        heap[i] = k;
        heapFreq[i] = fk;
    };
    for (int i = m / 2; i >= 1; i--)
        downHeap(i);

    uint16_t order[kSymbolCount];
    int leaves = 0, node = n, k = 0;
    do {
        int i = heap[1];
        if (i < n)
            order[leaves++] = static_cast<uint16_t>(i);
        heap[1] = heap[m];
        heapFreq[1] = heapFreq[m];
        heapFreq[m--] = ~0u;
        downHeap(1);
        int j = heap[1];
        if (j < n)
            order[leaves++] = static_cast<uint16_t>(j);
        k = node++;
        freq[k] = freq[i] + freq[j];
        heap[1] = static_cast<uint16_t>(k);
        heapFreq[1] = freq[k];
        downHeap(1);
        left[k] = static_cast<uint16_t>(i);
        right[k] = static_cast<uint16_t>(j);
    } while (m > 1);

    // Leaves per depth, 16 and deeper counted as 16, then the lengths cut to 16 bits.
    // Children are made before their parents, so one pass from the root down gives every depth.
    uint32_t count[kMaxCodeLength + 2] = {};
    uint16_t depth[2 * kSymbolCount - 1];
    depth[k] = 0;
    for (int x = k; x >= n; x--) {
        depth[left[x]] = static_cast<uint16_t>(depth[x] + 1);
        depth[right[x]] = static_cast<uint16_t>(depth[x] + 1);
    }
    for (int i = 0; i < leaves; i++)
        count[std::min<int>(depth[order[i]], kMaxCodeLength)]++;
    uint64_t sum = 0;
    for (int d = 1; d <= kMaxCodeLength; d++)
        sum += static_cast<uint64_t>(count[d]) << (kMaxCodeLength - d);
    for (; sum > (1u << kMaxCodeLength); sum--) {
        count[kMaxCodeLength]--;
        for (int d = kMaxCodeLength - 1; d > 0; d--) {
            if (count[d]) {
                count[d]--;
                count[d + 1] += 2;
                break;
            }
        }
    }
    int next = 0;
    for (int d = kMaxCodeLength; d > 0; d--)
        for (uint32_t c = 0; c < count[d]; c++)
            len[order[next++]] = static_cast<BYTE>(d);

    // Canonical codes.
    uint32_t perLength[kMaxCodeLength + 1] = {};
    for (int i = 0; i < n; i++)
        perLength[len[i]]++;
    uint32_t start[kMaxCodeLength + 2] = {};
    for (int d = 1; d <= kMaxCodeLength; d++)
        start[d + 1] = (start[d] + perLength[d]) << 1;
    for (int i = 0; i < n; i++)
        if (len[i])
            code[i] = static_cast<uint16_t>(start[len[i]]++);
    return k;
}

namespace {

void Encoder::WriteSmallLengths(int alphabet, int countBits, int zeroRunAfter)
{
    int n = alphabet;
    while (n > 0 && m_ptLen[n - 1] == 0)
        n--;
    PutBits(countBits, static_cast<uint32_t>(n));
    int i = 0;
    while (i < n) {
        int k = m_ptLen[i++];
        if (k <= 6)
            PutBits(3, static_cast<uint32_t>(k));
        else
            PutBits(k - 3, (1u << (k - 3)) - 2);
        if (i == zeroRunAfter) {
            while (i < 6 && m_ptLen[i] == 0)
                i++;
            PutBits(2, static_cast<uint32_t>(i - 3) & 3);
        }
    }
}

int Encoder::UsedSymbolLengths() const
{
    int n = kSymbolCount;
    while (n > 0 && m_symLen[n - 1] == 0)
        n--;
    return n;
}

template <class Emit>
void Encoder::VisitSymbolLengths(int n, Emit emit) const
{
    int i = 0;
    while (i < n) {
        int k = m_symLen[i++];
        if (k) {
            emit(k + 2, 0, 0u);
            continue;
        }
        int run = 1;
        while (i < n && m_symLen[i] == 0) {
            i++;
            run++;
        }
        if (run <= 2) {
            for (int c = 0; c < run; c++)
                emit(0, 0, 0u);
        } else if (run <= 18) {
            emit(1, 4, static_cast<uint32_t>(run - 3));
        } else if (run == 19) {
            emit(0, 0, 0u);
            emit(1, 4, 15u);
        } else {
            emit(2, kSymbolCountBits, static_cast<uint32_t>(run - 20));
        }
    }
}

void Encoder::SendBlock()
{
    uint32_t records = 0;
    for (int i = 0; i < kSymbolCount; i++)
        records += m_symFreq[i];
    int root = MakeCode(kSymbolCount, m_symFreq, m_symLen, m_symCode);
    PutBits(16, records);
    if (root >= kSymbolCount) {
        const int used = UsedSymbolLengths();
        uint16_t lengthFreq[2 * kLengthCount - 1] = {};
        VisitSymbolLengths(used, [&](int t, int, uint32_t) { lengthFreq[t]++; });
        int lengthRoot = MakeCode(kLengthCount, lengthFreq, m_ptLen, m_ptCode);
        if (lengthRoot >= kLengthCount) {
            WriteSmallLengths(kLengthCount, kLengthCountBits, kLengthZeroRunAfter);
        } else {
            PutBits(kLengthCountBits, 0);
            PutBits(kLengthCountBits, static_cast<uint32_t>(lengthRoot));
        }
        PutBits(kSymbolCountBits, static_cast<uint32_t>(used));
        VisitSymbolLengths(used, [&](int t, int extraBits, uint32_t extra) {
            PutBits(m_ptLen[t], m_ptCode[t]);
            PutBits(extraBits, extra);
        });
    } else {
        PutBits(kLengthCountBits, 0);
        PutBits(kLengthCountBits, 0);
        PutBits(kSymbolCountBits, 0);
        PutBits(kSymbolCountBits, static_cast<uint32_t>(root));
    }
    int positionRoot = MakeCode(kPositionCount, m_posFreq, m_ptLen, m_ptCode);
    if (positionRoot >= kPositionCount) {
        WriteSmallLengths(kPositionCount, kPositionCountBits, -1);
    } else {
        PutBits(kPositionCountBits, 0);
        PutBits(kPositionCountBits, static_cast<uint32_t>(positionRoot));
    }

    // Replay of the records: a match as one append of its symbol word, slot word and extra bits
    // (at most 16 + 16 + 13 bits), eight literals under a clear flag byte as three appends.
    uint32_t symWord[kSymbolCount];
    for (int c = 0; c < kSymbolCount; c++)
        symWord[c] = (static_cast<uint32_t>(m_symLen[c]) << 16) | m_symCode[c];
    uint64_t bits = m_bits;
    uint32_t count = m_bitCount;
    size_t len = m_outLen;
    const BYTE* rec = m_records;
    auto literals = [&](const BYTE* at, int k) {
        uint32_t n = 0;
        uint64_t x = 0;
        for (int j = 0; j < k; j++) {
            const uint32_t sym = symWord[at[j]];
            n += sym >> 16;
            x = (x << (sym >> 16)) | (sym & 0xFFFF);
        }
        AppendBits(bits, count, m_output, len, n, x);
    };
    for (uint32_t i = 0; i < records;) {
        // A group of up to eight records adds at most 45 bytes.
        if (len > kOutputSize - 64) {
            m_bits = bits;
            m_bitCount = count;
            m_outLen = len;
            FlushOutput();
            if (Stopped())
                break;
            len = m_outLen;
        }
        BYTE flags = *rec++;
        if (flags == 0 && records - i >= 8) {
            literals(rec, 3);
            literals(rec + 3, 3);
            literals(rec + 6, 2);
            rec += 8;
            i += 8;
            continue;
        }
        for (const uint32_t end = std::min(records, i + 8); i < end; i++, flags = static_cast<BYTE>(flags << 1)) {
            if (flags & 0x80) {
                const uint32_t sym = symWord[rec[0] + 256u];
                const uint32_t p = rec[1] | (static_cast<uint32_t>(rec[2]) << 8);
                rec += 3;
                const int slot = SlotOf(p);
                const uint32_t extra = slot > 1 ? static_cast<uint32_t>(slot - 1) : 0;
                const uint32_t slotBits = m_ptLen[slot] + extra;
                AppendBits(bits, count, m_output, len, (sym >> 16) + slotBits,
                           (static_cast<uint64_t>(sym & 0xFFFF) << slotBits) |
                               (static_cast<uint64_t>(m_ptCode[slot]) << extra) | (p & ((1u << extra) - 1)));
            } else {
                literals(rec++, 1);
            }
        }
    }
    m_bits = bits;
    m_bitCount = count;
    m_outLen = len;
    std::fill(m_symFreq, m_symFreq + kSymbolCount, 0);
    std::fill(m_posFreq, m_posFreq + kPositionCount, 0);
}

int Encoder::Run()
{
    const Chains chains{m_space.get(), m_mask};
    BYTE* const window = m_space->window;
    const uint32_t mask = m_mask;
    bool stopped = false;

    // The record buffer: one flag byte before every eight records, a set bit for a match.
    BYTE* rec = m_records;
    BYTE* flags = m_records;
    uint32_t flagMask = 1;
    auto output = [&](uint32_t c, uint32_t p) {
        flagMask >>= 1;
        if (!flagMask) {
            flagMask = 0x80;
            if (rec >= m_records + kRecordLimit) {
                SendBlock();
                stopped = Stopped();
                if (stopped)
                    return;
                rec = m_records;
            }
            flags = rec;
            *rec++ = 0;
        }
        *rec++ = static_cast<BYTE>(c);
        m_symFreq[c]++;
        if (c >= 256) {
            *flags |= static_cast<BYTE>(flagMask);
            rec[0] = static_cast<BYTE>(p);
            rec[1] = static_cast<BYTE>(p >> 8);
            rec += 2;
            m_posFreq[SlotOf(p)]++;
        }
    };

    uint32_t avail = m_src.Read(window, m_size);
    uint32_t s = avail & mask;
    uint32_t r = 0;
    uint32_t h = ((window[0] << 8) ^ (window[1] << 4) ^ window[2]) & 0xFFF;
    uint32_t position = 0;

    // Phase 1: the first window, no input read and no wrap.
    while (avail > 260 && !stopped) {
        int len = chains.FindMatch(r, h, position);
        if (len < kMinMatch) {
            output(window[r], 0);
            chains.Insert(r, h);
            h = chains.NextHash(h, r);
            r++;
            avail--;
        } else {
            output(static_cast<uint32_t>(len) + 253, position);
            avail -= static_cast<uint32_t>(len);
            for (int k = 0; k < len; k++) {
                chains.Insert(r, h);
                h = chains.NextHash(h, r);
                r++;
            }
        }
    }
    // Phase 2: top the look-ahead up to 256 bytes.
    const BYTE* in = m_input;
    size_t inPos = 0, inEnd = 0;
    bool ended = false;
    while (avail < 256 && !stopped) {
        if (inPos == inEnd) {
            inPos = 0;
            inEnd = ReadInput();
            if (!inEnd) {
                ended = true;
                break;
            }
        }
        chains.Store(s, in[inPos++]);
        s = (s + 1) & mask;
        avail++;
    }
    // Phase 3: one byte in for every position passed, until the input ends.
    while (avail > 0 && !stopped) {
        uint32_t len = static_cast<uint32_t>(chains.FindMatch(r, h, position));
        if (len > avail)
            len = avail;
        if (len < kMinMatch) {
            output(window[r], 0);
            if (!ended && inPos != inEnd) {
                chains.Store(s, in[inPos++]);
                s = (s + 1) & mask;
                chains.Insert(r, h);
                h = chains.NextHash(h, r);
                r = (r + 1) & mask;
                continue;
            }
            len = 1;
        } else {
            output(len + 253, position);
        }
        if (!ended && inEnd - inPos >= len) {
            // Every byte the record passes over is at hand.
            for (uint32_t k = 0; k < len; k++) {
                chains.Store(s, in[inPos++]);
                s = (s + 1) & mask;
                chains.Insert(r, h);
                h = chains.NextHash(h, r);
                r = (r + 1) & mask;
            }
            continue;
        }
        for (uint32_t k = 0; k < len; k++) {
            if (!ended && inPos == inEnd) {
                inPos = 0;
                inEnd = ReadInput();
                ended = inEnd == 0;
            }
            if (!ended) {
                chains.Store(s, in[inPos++]);
                s = (s + 1) & mask;
            } else {
                avail--;
            }
            chains.Insert(r, h);
            h = chains.NextHash(h, r);
            r = (r + 1) & mask;
        }
    }
    if (!stopped)
        output(kEndSymbol, 0);
    if (!Stopped())
        SendBlock();
    PutBits(7, 0);
    FlushOutput();
    return m_aborted ? 1 : 0;
}

}  // namespace

int LzhCompressor::WriteEngineData(LzhByteSink& sink) { return WriteLevelRecord(sink); }

int LzhCompressor::ReadEngineData(LzhByteSource& source) { return ReadLevelRecord(source); }

LzhEngine* LzhCompressor::Clone(int type) const
{
    if (type != 1 && type != -1)
        return nullptr;
    return new (std::nothrow) LzhCompressor(m_level, m_failSafe);
}

int LzhCompressor::Compress(LzhByteSource& in, LzhByteSink& out)
{
    LzhStatus work;
    const bool openIn = !in.IsOpen(), openOut = !out.IsOpen();
    if (openIn)
        in.Open();
    if (openOut)
        out.Open();
    if (!in.Status().Failed() && !out.Status().Failed()) {
        const ULONGLONG inStart = in.Tell(), outStart = out.Tell();
        if (m_level == kStoredLevel) {
            LzhCopy(in, out, ~0ull);
        } else if (m_level < 0 || m_level > kMaxWindowBits - kMinWindowBits) {
            work.Set(LZH_ERROR_LEVEL, kLzhLevelMessage, m_level);
        } else {
            const ULONGLONG size = in.Size();
            std::unique_ptr<Encoder> encoder(new (std::nothrow) Encoder(
                m_level + kMinWindowBits, m_failSafe != 0, size > inStart ? size - inStart : 0, in, out));
            if (!encoder || !encoder->Allocate()) {
                work.Set(LZH_ERROR_MEMORY, "%s", kLzhCompressMemoryMessage);
            } else if (encoder->Run() == 1 && !in.Status().Failed() && !out.Status().Failed()) {
                // Coding would not make the input smaller: store it unchanged instead.
                if (in.Seek(inStart) && out.Seek(outStart)) {
                    m_level = kStoredLevel;
                    LzhCopy(in, out, ~0ull);
                }
            }
        }
    }
    if (openIn)
        in.Close();
    if (openOut)
        out.Close();
    return Result(work, in, out);
}

LzhCompressor* LzhNewCompressor(int level, BOOL failSafe) { return new (std::nothrow) LzhCompressor(level, failSafe); }

int LzhCompress(LzhCompressor* engine, LzhByteSource* in, LzhByteSink* out)
{
    if (!engine || !in || !out)
        return LZH_ERROR_ARGUMENT;
    return engine->Compress(*in, *out);
}

void LzhDeleteCompressor(LzhCompressor* engine) { delete engine; }
