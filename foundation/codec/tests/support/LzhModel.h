// A plain model of the "Compact" compressor's steps, kept slow and literal (linked hash chains
// walked one candidate at a time, byte-wise compares, one bit at a time), to compare the real
// compressor's streams against on any input.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tkx::test {

namespace lzh_model {

using Bytes = std::vector<uint8_t>;

// Turns input into records (literals, or matches found through hash chains over a ring-shaped
// window) and writes them in blocks, each with its own Huffman codes. LzhModelCompress drives it:
// it fills the window, finds a match at each step and queues a record. A full queue goes to
// SendBlock, which counts symbols, has Code build the codes, writes the code lengths and then the
// coded records. Bits carries a partial byte from one block to the next, so blocks are not
// byte-aligned.
struct Bits {
    Bytes bytes;
    uint32_t pending = 0;
    int count = 0;

    void Put(int n, uint32_t value)
    {
        for (int i = n - 1; i >= 0; i--) {
            pending = (pending << 1) | ((value >> i) & 1);
            if (++count == 8) {
                bytes.push_back(static_cast<uint8_t>(pending));
                pending = 0;
                count = 0;
            }
        }
    }
};

// Huffman lengths and canonical codes for n symbols; the root (n or more), or with fewer than
// two used symbols that symbol (0 when none).
inline int Code(int n, const std::vector<uint32_t>& f, std::vector<int>& len, std::vector<uint32_t>& code)
{
    std::vector<uint32_t> freq(2 * n);
    std::vector<int> heap(n + 1), left(2 * n), right(2 * n), leafOrder;
    len.assign(n, 0);
    code.assign(n, 0);
    int m = 0;
    for (int i = 0; i < n; i++) {
        freq[i] = f[i];
        if (f[i])
            heap[++m] = i;
    }
    // With fewer than two used symbols all lengths stay 0, so the symbol costs no bits and the
    // caller stores the returned value instead.
    if (m < 2)
        return m ? heap[1] : 0;
    auto sift = [&](int i) {
        int k = heap[i];
        while (2 * i <= m) {
            int j = 2 * i;
            // The strict compare keeps the left child on a tie. Tie order decides which symbols
            // get which lengths, so it shows in the stream.
            if (j + 1 <= m && freq[heap[j]] > freq[heap[j + 1]])
                j++;
            if (freq[k] <= freq[heap[j]])
                break;
            heap[i] = heap[j];
            i = j;
        }
        heap[i] = k;
    };
    for (int i = m / 2; i >= 1; i--)
        sift(i);
    int next = n, root = 0;
    while (m > 1) {
        int i = heap[1];
        // Leaves are noted as they leave the heap, rarest first, which is the order in which
        // lengths are handed out below, longest first.
        if (i < n)
            leafOrder.push_back(i);
        heap[1] = heap[m--];
        sift(1);
        int j = heap[1];
        if (j < n)
            leafOrder.push_back(j);
        root = next++;
        freq[root] = freq[i] + freq[j];
        left[root] = i;
        right[root] = j;
        heap[1] = root;
        sift(1);
    }
    std::vector<int> perDepth(17, 0);
    std::function<void(int, int)> walk = [&](int node, int depth) {
        if (node < n) {
            perDepth[depth < 16 ? depth : 16]++;
            return;
        }
        walk(left[node], depth + 1);
        walk(right[node], depth + 1);
    };
    walk(root, 0);
    // Sum of the code space in units of 1/65536; a complete code fills exactly 65536. Leaves
    // deeper than 16 were counted at 16, which can overfill it.
    uint64_t total = 0;
    for (int d = 1; d <= 16; d++)
        total += static_cast<uint64_t>(perDepth[d]) << (16 - d);
    // Each pass drops one 16-bit code and splits a shorter one in two, so the number of codes
    // holds and the sum falls by one. Leaves at depths 1 to 16 plus two at 17 count as three at
    // 16, sum 65537; one pass turns the 15-bit code into 16-bit ones, giving four at 16 and 65536.
    for (; total > 65536; total--) {
        perDepth[16]--;
        for (int d = 15; d >= 1; d--) {
            if (perDepth[d]) {
                perDepth[d]--;
                perDepth[d + 1] += 2;
                break;
            }
        }
    }
    size_t at = 0;
    for (int d = 16; d >= 1; d--)
        for (int c = 0; c < perDepth[d]; c++)
            len[leafOrder[at++]] = d;
    // Codes of one length rise with the symbol number. Lengths 1, 2, 2 give 0, 10 and 11.
    uint32_t first = 0;
    for (int d = 1; d <= 16; d++) {
        for (int i = 0; i < n; i++)
            if (len[i] == d)
                code[i] = first++;
        first <<= 1;
    }
    return root;
}

// The length-code symbols (and extra bits) that give the symbol lengths up to `used`.
inline void LengthWords(const std::vector<int>& lengths, int used, const std::function<void(int, int, uint32_t)>& word)
{
    for (int i = 0; i < used;) {
        if (lengths[i]) {
            word(lengths[i] + 2, 0, 0);
            i++;
            continue;
        }
        int run = 0;
        while (i < used && lengths[i] == 0) {
            run++;
            i++;
        }
        if (run <= 2) {
            for (int k = 0; k < run; k++)
                word(0, 0, 0);
        } else if (run <= 18) {
            // Word 1 covers runs of 3 to 18 and word 2 runs from 20, so a run of 19 is sent as one
            // zero plus a run of 18.
            word(1, 4, run - 3);
        } else if (run == 19) {
            word(0, 0, 0);
            word(1, 4, 15);
        } else {
            word(2, 9, run - 20);
        }
    }
}

inline void SmallCode(Bits& out, const std::vector<int>& len, int width, bool zeroRun)
{
    int n = static_cast<int>(len.size());
    while (n > 0 && len[n - 1] == 0)
        n--;
    out.Put(width, n);
    for (int i = 0; i < n;) {
        // Lengths to 6 take three bits; longer ones are a row of ones closed by a zero, so 7 is
        // 1110 and 8 is 11110.
        const int k = len[i++];
        if (k <= 6)
            out.Put(3, k);
        else
            out.Put(k - 3, (1u << (k - 3)) - 2);
        // After the third length, two bits tell how many of the next three are zero, and those are
        // skipped.
        if (zeroRun && i == 3) {
            int z = 0;
            while (i < 6 && len[i] == 0) {
                z++;
                i++;
            }
            out.Put(2, z);
        }
    }
}

// The slot is the bit count of the position: 0 gives 0, 1 gives 1, 5 gives 3. The top bit is
// implied, so 5 is sent as slot 3 and the two low bits 01.
inline int Slot(uint32_t p)
{
    int bits = 0;
    while (p >> bits)
        bits++;
    return bits;
}

struct Record {
    int symbol;
    uint32_t position;
};

inline void SendBlock(Bits& out, const std::vector<Record>& records)
{
    std::vector<uint32_t> symFreq(511, 0), posFreq(15, 0);
    for (const Record& r : records) {
        symFreq[r.symbol]++;
        if (r.symbol >= 256)
            posFreq[Slot(r.position)]++;
    }
    std::vector<int> symLen, ptLen;
    std::vector<uint32_t> symCode, ptCode;
    const int symRoot = Code(511, symFreq, symLen, symCode);
    out.Put(16, static_cast<uint32_t>(records.size()));
    if (symRoot >= 511) {
        int used = 511;
        while (used > 0 && symLen[used - 1] == 0)
            used--;
        std::vector<uint32_t> lenFreq(19, 0);
        LengthWords(symLen, used, [&](int t, int, uint32_t) { lenFreq[t]++; });
        const int lenRoot = Code(19, lenFreq, ptLen, ptCode);
        if (lenRoot >= 19) {
            SmallCode(out, ptLen, 5, true);
        } else {
            out.Put(5, 0);
            out.Put(5, lenRoot);
        }
        out.Put(9, used);
        LengthWords(symLen, used, [&](int t, int extraBits, uint32_t extra) {
            out.Put(ptLen[t], ptCode[t]);
            out.Put(extraBits, extra);
        });
    } else {
        out.Put(5, 0);
        out.Put(5, 0);
        out.Put(9, 0);
        out.Put(9, symRoot);
    }
    // ptLen and ptCode are reused here, so the length words must be fully written before this
    // call.
    const int posRoot = Code(15, posFreq, ptLen, ptCode);
    if (posRoot >= 15) {
        SmallCode(out, ptLen, 5, false);
    } else {
        out.Put(5, 0);
        out.Put(5, posRoot);
    }
    for (const Record& r : records) {
        out.Put(symLen[r.symbol], symCode[r.symbol]);
        if (r.symbol >= 256) {
            const int slot = Slot(r.position);
            out.Put(ptLen[slot], ptCode[slot]);
            if (slot >= 2)
                out.Put(slot - 1, r.position & ((1u << (slot - 1)) - 1));
        }
    }
}

}  // namespace lzh_model

// The stream the compressor's steps give for `input` at `level` (0 to 4, no fail-safe option).
inline std::vector<uint8_t> LzhModelCompress(const std::vector<uint8_t>& input, int level)
{
    using namespace lzh_model;
    const uint32_t W = 1u << (level + 10);
    const uint16_t none = 0xFFFF;
    Bytes window(W + 258, 0);
    // The 4096 chain heads lie behind the W position links in `next`, so `back` can name a head or
    // a newer position alike.
    std::vector<uint16_t> next(W + 4096, none), back(W, none);
    size_t read = 0;
    auto readByte = [&](uint8_t& b) {
        if (read == input.size())
            return false;
        b = input[read++];
        return true;
    };
    Bits out;
    std::vector<Record> block;
    size_t blockBytes = 0;
    auto output = [&](int symbol, uint32_t position) {
        // A flag byte comes before every eight records; the buffer is sent at 8162 bytes.
        if (block.size() % 8 == 0) {
            if (blockBytes >= 8162) {
                SendBlock(out, block);
                block.clear();
                blockBytes = 0;
            }
            blockBytes++;
        }
        block.push_back({symbol, position});
        blockBytes += symbol >= 256 ? 3 : 1;
    };
    auto insert = [&](uint32_t q, uint32_t h) {
        const uint16_t o = next[W + h];
        if (o != none)
            back[o] = static_cast<uint16_t>(q);
        back[q] = static_cast<uint16_t>(W + h);
        next[q] = o;
        next[W + h] = static_cast<uint16_t>(q);
    };
    uint32_t s = 0;
    auto store = [&](uint8_t b) {
        window[s] = b;
        // The window's start is mirrored behind its end, so a compare of up to 256 bytes needs no
        // wrap.
        if (s < 255)
            window[W + s] = b;
        // The slot being overwritten is the oldest in its chain, so cutting the chain there loses
        // no newer position.
        if (back[s] != none) {
            next[back[s]] = none;
            back[s] = none;
        }
        s = (s + 1) & (W - 1);
    };
    auto find = [&](uint32_t r, uint32_t h, uint32_t& position) {
        int best = 0, seen = 0;
        for (uint32_t q = next[W + h]; q != none && seen < 128; q = next[q], seen++) {
            // A candidate that differs at offset `best` cannot beat the best match, yet it still
            // counts towards the 128.
            if (window[q + best] != window[r + best])
                continue;
            if (window[q] != window[r] || window[q + 1] != window[r + 1] || window[q + 2] != window[r + 2])
                continue;
            int len = 3;
            while (len < 256 && window[q + len] == window[r + len])
                len++;
            if (len > best) {
                best = len;
                // Stores the distance less one, modulo the window: with W = 1024, r = 2 and q =
                // 1022 the distance is 4 and the position 3.
                position = (r - q - 1) & (W - 1);
                if (len == 256)
                    break;
            }
        }
        return best;
    };

    uint32_t avail = 0;
    while (avail < W && read < input.size())
        window[avail++] = input[read++];
    s = avail & (W - 1);
    uint32_t r = 0;
    uint32_t h = ((window[0] << 8) ^ (window[1] << 4) ^ window[2]) & 0xFFF;
    auto advance = [&]() {
        // Three shifts of four bits push a byte out of the 12-bit hash, so it covers just the
        // three bytes at the new r.
        h = ((h << 4) ^ window[r + 3]) & 0xFFF;
        r = (r + 1) & (W - 1);
    };
    uint32_t position = 0;
    // Above 260 bytes ahead, a 256-byte match and the hash bytes after it are already loaded, so
    // nothing is read in here.
    while (avail > 260) {
        const int len = find(r, h, position);
        if (len < 3) {
            output(window[r], 0);
            insert(r, h);
            advance();
            avail--;
        } else {
            output(len + 253, position);
            avail -= len;
            for (int k = 0; k < len; k++) {
                insert(r, h);
                advance();
            }
        }
    }
    bool ended = false;
    while (avail < 256) {
        uint8_t b;
        if (!readByte(b)) {
            ended = true;
            break;
        }
        store(b);
        avail++;
    }
    while (avail > 0) {
        int len = find(r, h, position);
        if (static_cast<uint32_t>(len) > avail)
            len = static_cast<int>(avail);
        if (len < 3) {
            len = 1;
            output(window[r], 0);
        } else {
            output(len + 253, position);
        }
        // Each coded byte is replaced by a new one while input lasts; after that `avail` shrinks
        // until the loop ends.
        for (int k = 0; k < len; k++) {
            uint8_t b;
            if (!ended && readByte(b)) {
                store(b);
            } else {
                ended = true;
                avail--;
            }
            insert(r, h);
            advance();
        }
    }
    output(510, 0);
    SendBlock(out, block);
    // Seven zero bits push out a partial last byte without adding a whole extra one. Empty input
    // gives 54 bits, so 7 bytes.
    out.Put(7, 0);
    return out.bytes;
}

}  // namespace tkx::test
