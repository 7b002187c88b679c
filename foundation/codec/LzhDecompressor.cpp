// The "Compact" engine's expander: reads the block headers and code tables, decodes symbols by
// table lookup (a canonical walk for the rare long codes) and copies matches inside a sliding
// history. Every count, length, symbol and distance is checked against the format; reading past
// the input or stopping before the end symbol is an error.
#include "foundation/codec/LzhDecompressor.h"

#include "foundation/codec/LzhFormat.h"

#include <algorithm>
#include <memory>
#include <new>

using namespace lzh;

namespace {

constexpr size_t kInputChunk = 16384;
constexpr size_t kOutputChunk = 65536;
// Table entries keep the symbol in bits 0 to 15 and its code length from bit 16 up, which leaves
// bit 31 free to mark a prefix that belongs to a code longer than the table index.
constexpr uint32_t kLongCode = 0x80000000u;
// Callers compare a decoded value with the bounds of their alphabet, and this one falls into their
// error branches.
constexpr int kNoSymbol = 0xFFFF;

// MSB-first bit input over the source, with a 64-bit look-ahead. Past the end of the input the
// look-ahead fills with zero bits, which are counted so that using them can be detected.
class BitReader {
public:
    // The buffer stays the caller's and must hold kInputChunk bytes. A negative limit lets Fill
    // read until the source gives nothing.
    BitReader(LzhByteSource& source, LONG limit, BYTE* buffer)
        : m_source(source), m_limit(limit), m_buf(buffer)
    {
    }

    // Afterwards at least 57 bits are in the look-ahead.
    void Refill()
    {
        // Eight bytes are ORed in below the bits held, but m_pos moves only over the whole bytes
        // that fit: with 10 bits held, 53 >> 3 = 6 bytes are taken and the count becomes 10 | 56 =
        // 58. Part of the seventh byte then lies below the counted bits. The next refill ORs the
        // same values over it, so it does no harm.
        if (m_end - m_pos >= 8) {
            m_bits |= LoadBigEndian64(m_buf + m_pos) >> m_count;
            m_pos += (63 - m_count) >> 3;
            m_count |= 56;
        } else {
            SlowRefill();
        }
    }
    // n must be at least 1, because shifting a 64-bit value by 64 is undefined.
    uint32_t Peek(int n) const { return static_cast<uint32_t>(m_bits >> (64 - n)); }
    void Consume(int n)
    {
        m_bits <<= n;
        m_count -= n;
    }
    // 1 to 32 bits; the caller has refilled for them.
    uint32_t Take(int n)
    {
        uint32_t v = Peek(n);
        Consume(n);
        return v;
    }
    // 1 to 32 bits, refilling when needed.
    uint32_t Bits(int n)
    {
        if (m_count < n)
            Refill();
        return Take(n);
    }
    // True once a bit after the end of the input has been used.
    bool Overrun() const { return m_pad > static_cast<uint64_t>(m_count); }

private:
    void SlowRefill()
    {
        // Going byte by byte lets a refill use up the tail of one chunk and continue in the next.
        while (m_count <= 56) {
            if (m_pos == m_end && !m_ended)
                Fill();
            if (m_pos < m_end) {
                m_bits |= static_cast<uint64_t>(m_buf[m_pos++]) << (56 - m_count);
            } else {
                // The place for this byte in m_bits is already zero, so it only has to be counted.
                m_pad += 8;
            }
            m_count += 8;
        }
    }
    void Fill()
    {
        m_pos = m_end = 0;
        DWORD want = kInputChunk;
        if (m_limit >= 0)
            want = static_cast<DWORD>(std::min<LONGLONG>(want, m_limit));
        DWORD got = want ? m_source.Read(m_buf, want) : 0;
        if (m_limit >= 0)
            m_limit -= got;
        // A short read is not the end of the input, but an empty one is final: the source is not
        // asked again. A limit that has run down to 0 ends the input the same way, without a read.
        if (got == 0)
            m_ended = true;
        m_end = got;
    }

    LzhByteSource& m_source;
    LONGLONG m_limit;
    BYTE* m_buf;
    size_t m_pos = 0;
    size_t m_end = 0;
    bool m_ended = false;
    uint64_t m_bits = 0;
    int m_count = 0;
    uint64_t m_pad = 0;
};

// A canonical Huffman code: a lookup table for codes up to `tableBits` long and a canonical walk
// for longer ones.
class HuffmanDecoder {
public:
    // False when the lengths do not fill the code space exactly.
    bool Build(const BYTE* lengths, int alphabet, int tableBits)
    {
        m_tableBits = tableBits;
        uint32_t count[kMaxCodeLength + 1] = {};
        for (int i = 0; i < alphabet; i++)
            count[lengths[i]]++;
        // A code of length len takes 2^(kMaxCodeLength - len) units of the code space. Lengths 1,
        // 2, 2 fill it exactly (1/2 + 1/4 + 1/4); a lone code of length 1 or a set of zero lengths
        // does not, and is rejected.
        uint64_t space = 0;
        for (int len = 1; len <= kMaxCodeLength; len++)
            space += static_cast<uint64_t>(count[len]) << (kMaxCodeLength - len);
        if (space != (1u << kMaxCodeLength))
            return false;

        // Codes of one length are consecutive, and the next length starts at the doubled end of
        // the previous one. Lengths 1, 2, 2 give first codes 0 and (0 + 1) << 1 = 2, hence the
        // codes 0, 10 and 11.
        uint32_t code = 0, offset = 0;
        uint32_t nextCode[kMaxCodeLength + 1] = {}, nextSlot[kMaxCodeLength + 1] = {};
        for (int len = 1; len <= kMaxCodeLength; len++) {
            m_first[len] = code;
            m_count[len] = count[len];
            m_offset[len] = offset;
            nextCode[len] = code;
            nextSlot[len] = offset;
            code = (code + count[len]) << 1;
            offset += count[len];
        }
        const size_t size = size_t(1) << tableBits;
        std::fill(m_table, m_table + size, kLongCode);
        for (int sym = 0; sym < alphabet; sym++) {
            int len = lengths[sym];
            if (!len)
                continue;
            // Filling the slots in symbol order within each length puts m_sorted in code order,
            // which lets Decode index it by the distance from the first code of a length.
            m_sorted[nextSlot[len]++] = static_cast<uint16_t>(sym);
            uint32_t c = nextCode[len]++;
            if (len <= tableBits) {
                uint32_t entry = static_cast<uint32_t>(sym) | (static_cast<uint32_t>(len) << 16);
                // Every index that begins with the code gets the entry. In an 8-bit table, code 10
                // of length 2 starts at 2 << 6 = 128 and fills 64 entries.
                uint32_t start = c << (tableBits - len);
                std::fill(m_table + start, m_table + start + (1u << (tableBits - len)), entry);
            }
        }
        return true;
    }

    // The single-symbol form: the symbol takes no bits.
    void SetSingle(int symbol, int tableBits)
    {
        m_tableBits = tableBits;
        // The length part of each entry is 0, so Decode returns the symbol and consumes nothing.
        std::fill(m_table, m_table + (size_t(1) << tableBits), static_cast<uint32_t>(symbol));
    }

    // The next symbol; the caller has refilled for it. kNoSymbol cannot occur for a built code.
    int Decode(BitReader& in) const
    {
        uint32_t entry = m_table[in.Peek(m_tableBits)];
        if (!(entry & kLongCode)) {
            in.Consume(static_cast<int>(entry >> 16));
            return static_cast<int>(entry & 0xFFFF);
        }
        // The table has ruled out codes of up to m_tableBits, so the walk starts one bit longer. A
        // prefix at or beyond m_first + m_count belongs to a longer code; the first length whose
        // range holds it is the match.
        uint32_t bits = in.Peek(kMaxCodeLength);
        for (int len = m_tableBits + 1; len <= kMaxCodeLength; len++) {
            uint32_t index = (bits >> (kMaxCodeLength - len)) - m_first[len];
            if (index < m_count[len]) {
                in.Consume(len);
                return m_sorted[m_offset[len] + index];
            }
        }
        return kNoSymbol;
    }

private:
    int m_tableBits = 0;
    uint32_t m_first[kMaxCodeLength + 1] = {};
    uint32_t m_count[kMaxCodeLength + 1] = {};
    uint32_t m_offset[kMaxCodeLength + 1] = {};
    uint16_t m_sorted[kSymbolCount] = {};
    // Sized for the largest table in use, so tableBits must not exceed 12.
    uint32_t m_table[1 << 12] = {};
};

// The working state of one expansion.
class Expander {
public:
    static constexpr int kSymbolTableBits = 12;
    static constexpr int kSmallTableBits = 8;

    Expander(int windowBits, LzhByteSource& in, LzhByteSink& out, LONG length, LzhStatus& status)
        : m_window(size_t(1) << windowBits), m_in(in, length, m_input), m_out(out), m_status(status)
    {
    }

    // History buffer size: the window, one output chunk, a longest match and the copy overrun.
    static size_t HistorySize(int windowBits) { return (size_t(1) << windowBits) + kOutputChunk + kMaxMatch + 8; }
    // The buffer is not owned, must have HistorySize bytes and has to be set before Run.
    void SetHistory(BYTE* history) { m_history = history; }

    void Run();

private:
    bool Corrupt(const char* what)
    {
        m_status.Set(LZH_ERROR_CORRUPT, "Corrupt data in LZH Decompression routine: %s", what);
        return false;
    }
    bool ReadBlockHeader();
    bool ReadSmallCode(HuffmanDecoder& code, int alphabet, int countBits, int zeroRunAfter);
    bool ReadSymbolCode();
    bool Flush(size_t upto);

    size_t m_window;
    BYTE m_input[kInputChunk];
    BitReader m_in;
    LzhByteSink& m_out;
    LzhStatus& m_status;
    BYTE* m_history = nullptr;
    size_t m_flushed = 0;  // history bytes before this have gone to the sink
    // Symbols still to decode under the current codes. Zero makes Run read a header, which is also
    // how the first block starts.
    uint32_t m_blockLeft = 0;
    BYTE m_lengths[kSymbolCount] = {};
    HuffmanDecoder m_symbols, m_lengthCode, m_positions;
};

// Reads n code lengths and builds the code from them; a count of 0 announces a single symbol
// instead. The lengths after n stay 0. The local array has kLengthCount entries, so the alphabet
// must not be larger than that.
bool Expander::ReadSmallCode(HuffmanDecoder& code, int alphabet, int countBits, int zeroRunAfter)
{
    uint32_t n = m_in.Bits(countBits);
    if (n == 0) {
        uint32_t symbol = m_in.Bits(countBits);
        if (symbol >= static_cast<uint32_t>(alphabet))
            return Corrupt("single symbol outside its alphabet");
        code.SetSingle(static_cast<int>(symbol), kSmallTableBits);
        return true;
    }
    if (n > static_cast<uint32_t>(alphabet))
        return Corrupt("code length count above the alphabet");
    BYTE lengths[kLengthCount] = {};
    uint32_t i = 0;
    while (i < n) {
        uint32_t len = m_in.Bits(3);
        // Lengths up to 6 fit the three bits; 7 is extended by one for each following 1 bit until
        // a 0. The bits 111 110 therefore mean 9.
        if (len == 7) {
            while (m_in.Bits(1)) {
                if (++len > kMaxCodeLength)
                    return Corrupt("code length above 16");
            }
        }
        lengths[i++] = static_cast<BYTE>(len);
        // The skip can carry i past n, which simply ends the loop. Passing -1 turns it off, since
        // i is never negative.
        if (static_cast<int>(i) == zeroRunAfter)
            i += m_in.Bits(2);  // those lengths stay 0
    }
    if (!code.Build(lengths, alphabet, kSmallTableBits)) {
        m_status.Set(LZH_ERROR_INTERNAL, "%s", kLzhInternal1Message);
        return false;
    }
    return true;
}

// Reads the literal and match code lengths, themselves coded with m_lengthCode, which must
// therefore have been read for this block already.
bool Expander::ReadSymbolCode()
{
    uint32_t n = m_in.Bits(kSymbolCountBits);
    if (n == 0) {
        uint32_t symbol = m_in.Bits(kSymbolCountBits);
        if (symbol >= static_cast<uint32_t>(kSymbolCount))
            return Corrupt("single symbol outside its alphabet");
        m_symbols.SetSingle(static_cast<int>(symbol), kSymbolTableBits);
        return true;
    }
    std::fill(m_lengths, m_lengths + kSymbolCount, 0);
    uint32_t i = 0;
    while (i < n) {
        // One refill covers both the code word and the up to 9 run bits taken after it.
        m_in.Refill();
        int t = m_lengthCode.Decode(m_in);
        if (t <= 2) {
            // Code words 0, 1 and 2 stand for runs of 1, 3 to 18 and 20 to 531 zero lengths. The
            // array was cleared beforehand, so a run only advances i.
            uint32_t run = t == 0 ? 1 : t == 1 ? m_in.Take(4) + 3 : m_in.Take(9) + 20;
            if (i + run > static_cast<uint32_t>(kSymbolCount))
                return Corrupt("zero run past the symbol lengths");
            i += run;
        } else if (t < kLengthCount) {
            // Values 0 to 2 are taken by the runs, so a length is stored shifted by 2: code word 7
            // means length 5.
            m_lengths[i++] = static_cast<BYTE>(t - 2);
        } else {
            return Corrupt("bad length code word");
        }
    }
    if (!m_symbols.Build(m_lengths, kSymbolCount, kSymbolTableBits)) {
        m_status.Set(LZH_ERROR_INTERNAL, "%s", kLzhInternal1Message);
        return false;
    }
    return true;
}

bool Expander::ReadBlockHeader()
{
    uint32_t count = m_in.Bits(16);
    if (!ReadSmallCode(m_lengthCode, kLengthCount, kLengthCountBits, kLengthZeroRunAfter) || !ReadSymbolCode() ||
        !ReadSmallCode(m_positions, kPositionCount, kPositionCountBits, -1))
        return false;
    // Input that ends before a header reads as zeros, which parse as three single-symbol codes and
    // a count of 0. Testing for the overrun before the count reports this as truncation rather
    // than corruption.
    if (m_in.Overrun()) {
        m_status.Set(LZH_ERROR_TRUNCATED, "%s", "Unexpected end of data in LZH Decompression routine");
        return false;
    }
    if (count == 0)
        return Corrupt("block without symbols");
    m_blockLeft = count;
    return true;
}

// Hands the history from m_flushed up to `upto` to the sink. A partial write counts as failure and
// leaves m_flushed where it was.
bool Expander::Flush(size_t upto)
{
    size_t n = upto - m_flushed;
    if (n) {
        DWORD taken = m_out.Write(m_history + m_flushed, static_cast<DWORD>(n));
        if (taken < n) {
            // An error the sink has already recorded is kept, as it is more specific than this
            // one.
            if (!m_out.Status().Failed())
                m_out.Status().Set(LZH_ERROR_SINK_FULL, "%s", "The sink refused expanded bytes");
            return false;
        }
    }
    m_flushed = upto;
    return true;
}

void Expander::Run()
{
    BYTE* const history = m_history;
    const size_t window = m_window;
    const size_t slideAt = window + kOutputChunk;
    uint64_t total = 0;  // bytes produced so far
    size_t pos = 0;
    bool sinkOk = true;
    for (;;) {
        if (m_blockLeft == 0 && !ReadBlockHeader())
            break;
        m_blockLeft--;
        // This one refill serves the symbol, the position code word and the extra distance bits,
        // none of which refills for itself.
        m_in.Refill();
        int symbol = m_symbols.Decode(m_in);
        if (symbol < 256) {
            history[pos++] = static_cast<BYTE>(symbol);
            total++;
        } else if (symbol == kEndSymbol) {
            if (m_in.Overrun())
                m_status.Set(LZH_ERROR_TRUNCATED, "%s", "Unexpected end of data in LZH Decompression routine");
            break;
        } else if (symbol < kEndSymbol) {
            // Symbol 256 is a match of 3 bytes, and each following symbol is one byte longer.
            size_t len = static_cast<size_t>(symbol - 253);
            int slot = m_positions.Decode(m_in);
            if (slot >= kPositionCount) {
                Corrupt("bad position code word");
                break;
            }
            // Slots 0 and 1 are distances 1 and 2. From slot 2 on, slot - 1 extra bits pick a
            // distance within a range that doubles: slot 2 covers 3 to 4, slot 3 covers 5 to 8.
            uint64_t distance = slot < 2 ? static_cast<uint64_t>(slot) + 1
                                         : (uint64_t(1) << (slot - 1)) + m_in.Take(slot - 1) + 1;
            // `total` is compared rather than pos, which is reset on each slide. The window test
            // is needed as well, because only that many older bytes are sure to survive a slide.
            if (distance > total || distance > window) {
                Corrupt("match reaches before the first byte");
                break;
            }
            BYTE* dst = history + pos;
            const BYTE* src = dst - distance;
            if (distance >= 8) {
                // At a distance of 8 or more, each 8-byte source block is complete before it is
                // copied. The last block may write up to 7 bytes past the match; later output
                // overwrites them, and HistorySize leaves room for them.
                for (size_t k = 0; k < len; k += 8)
                    std::memcpy(dst + k, src + k, 8);
            } else if (distance == 1) {
                std::memset(dst, *src, len);
            } else {
                // Source and target overlap here, and the copy has to see bytes it has just
                // written: distance 2 and length 5 after "ab" gives "ababa".
                for (size_t k = 0; k < len; k++)
                    dst[k] = src[k];
            }
            pos += len;
            total += len;
        } else {
            Corrupt("bad symbol code word");
            break;
        }
        if (m_in.Overrun()) {
            m_status.Set(LZH_ERROR_TRUNCATED, "%s", "Unexpected end of data in LZH Decompression routine");
            break;
        }
        // pos is below slideAt before each symbol, so one longest match is the most it can
        // overshoot.
        if (pos >= slideAt) {
            if (!(sinkOk = Flush(pos)))
                break;
            // The last `window` bytes move to the front to stay reachable for matches. They are
            // already in the sink, so m_flushed is set behind them and they are not written twice.
            // The two ranges can overlap when the window is large, hence memmove.
            std::memmove(history, history + pos - window, window);
            pos = window;
            m_flushed = window;
        }
    }
    // Output decoded before an error in the stream is still delivered; after a refusal by the sink
    // nothing more is offered to it.
    if (sinkOk)
        Flush(pos);
}

}  // namespace

int LzhDecompressor::WriteEngineData(LzhByteSink& sink) { return WriteLevelRecord(sink); }

int LzhDecompressor::ReadEngineData(LzhByteSource& source) { return ReadLevelRecord(source); }

// Accepts types 1 and -1 and copies just the level. Null means another type or a failed
// allocation.
LzhEngine* LzhDecompressor::Clone(int type) const
{
    if (type != 1 && type != -1)
        return nullptr;
    return new (std::nothrow) LzhDecompressor(m_level);
}

int LzhDecompressor::Decompress(LzhByteSource& in, LzhByteSink& out, LONG length)
{
    LzhStatus work;
    // Noted before opening, so that streams the caller had open stay open afterwards.
    const bool openIn = !in.IsOpen(), openOut = !out.IsOpen();
    if (openIn)
        in.Open();
    if (openOut)
        out.Open();
    if (!in.Status().Failed() && !out.Status().Failed()) {
        if (m_level == kStoredLevel) {
            LzhCopy(in, out, length < 0 ? ~0ull : static_cast<ULONGLONG>(length));
        } else if (m_level < 0 || m_level > kMaxWindowBits - kMinWindowBits) {
            work.Set(LZH_ERROR_LEVEL, kLzhLevelMessage, m_level);
        } else {
            const int windowBits = m_level + kMinWindowBits;
            // The state holds the input buffer and three 4096-entry tables, over 64 KB together,
            // so it goes on the heap. Both allocations give null on failure instead of throwing
            // and are tested together below.
            std::unique_ptr<Expander> state(new (std::nothrow) Expander(windowBits, in, out, length, work));
            std::unique_ptr<BYTE[]> history(new (std::nothrow) BYTE[Expander::HistorySize(windowBits)]);
            if (!state || !history) {
                work.Set(LZH_ERROR_MEMORY, "%s", kLzhExpandMemoryMessage);
            } else {
                state->SetHistory(history.get());
                state->Run();
            }
        }
    }
    if (openIn)
        in.Close();
    if (openOut)
        out.Close();
    return Result(work, in, out);
}

LzhDecompressor* LzhNewDecompressor(int level) { return new (std::nothrow) LzhDecompressor(level); }

int LzhDecompress(LzhDecompressor* engine, LzhByteSource* in, LzhByteSink* out, LONG length)
{
    if (!engine || !in || !out)
        return LZH_ERROR_ARGUMENT;
    return engine->Decompress(*in, *out, length);
}

void LzhDeleteDecompressor(LzhDecompressor* engine) { delete engine; }

// Single-symbol codes take no bits per symbol, so a block can yield its full output from the
// header alone, and the number of headers that fit is what bounds the result.
ULONGLONG LzhMaxExpandedSize(ULONGLONG streamLength)
{
    // The symbol count, then the three codes in their single-symbol form, each a zero count
    // followed by the symbol number.
    constexpr ULONGLONG kMinHeaderBits = 16 + 10 + 18 + 10;
    constexpr ULONGLONG kMaxBlockBytes = 65535ull * kMaxMatch;
    // Keeps streamLength * 8 from overflowing; the largest value stands for "no usable bound".
    if (streamLength > (~0ull >> 4))
        return ~0ull;
    // For 100 bytes, 800 / 54 gives 14 blocks of 16776960 bytes, or 234877440. Under 7 bytes no
    // header fits and the result is 0.
    ULONGLONG blocks = streamLength * 8 / kMinHeaderBits;
    return blocks > ~0ull / kMaxBlockBytes ? ~0ull : blocks * kMaxBlockBytes;
}
