// Sample inputs shared by the codec tests and benchmarks: text, random bytes, runs and a
// terrain-like grid of little-endian u16 heights.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tkx::test {

using Bytes = std::vector<uint8_t>;

inline Bytes RandomBytes(size_t n, uint32_t seed = 1)
{
    Bytes out(n);
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t i = 0; i < n; i++) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        out[i] = static_cast<uint8_t>(x >> 24);
    }
    return out;
}

// English-like text: words drawn from a small vocabulary, with punctuation and line breaks.
inline Bytes TextBytes(size_t n, uint32_t seed = 7)
{
    static const char* const words[] = {
        "the",   "course", "hole",  "green",   "fairway", "bunker", "tee",   "par",    "water", "rough",
        "wind",  "ball",   "club",  "player",  "shot",    "flag",   "slope", "height", "of",    "and",
        "a",     "to",     "in",    "is",      "with",    "over",   "from",  "near",   "long",  "short",
        "three", "four",   "five",  "terrain", "texture", "object", "sky",   "tree",   "sand",  "edge"};
    Bytes raw = RandomBytes(n + 16, seed);
    Bytes out;
    out.reserve(n + 16);
    size_t k = 0;
    while (out.size() < n) {
        const char* w = words[raw[k++ % raw.size()] % (sizeof words / sizeof words[0])];
        out.insert(out.end(), w, w + std::char_traits<char>::length(w));
        uint8_t r = raw[k++ % raw.size()];
        out.push_back(r % 23 == 0 ? '\n' : r % 11 == 0 ? ',' : r % 17 == 0 ? '.' : ' ');
    }
    out.resize(n);
    return out;
}

// A hole's terrain: a smooth surface of u16 heights with a little noise, stored little-endian.
inline Bytes TerrainBytes(int width = 960, int height = 320)
{
    Bytes out;
    out.reserve(static_cast<size_t>(width) * height * 2);
    Bytes noise = RandomBytes(static_cast<size_t>(width) * height, 3);
    size_t k = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            double v = 20000 + 800 * std::sin(x * 0.006) * std::cos(y * 0.009) + 300 * std::sin((x + 2 * y) * 0.003);
            uint16_t h = static_cast<uint16_t>(v + (noise[k++] % 4));
            out.push_back(static_cast<uint8_t>(h));
            out.push_back(static_cast<uint8_t>(h >> 8));
        }
    }
    return out;
}

inline Bytes Repeat(uint8_t value, size_t n) { return Bytes(n, value); }

inline Bytes FromText(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A 64-bit FNV-1a digest of a coded output, to pin exact bytes of large streams in a table.
inline uint64_t Fingerprint(const Bytes& bytes)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 0x100000001B3ull;
    return h;
}

// The table of round-trip inputs: name and bytes.
struct Sample {
    std::string name;
    Bytes bytes;
};

inline std::vector<Sample> RoundTripSamples()
{
    std::vector<Sample> s = {
        {"empty", {}},
        {"one byte", {0x5A}},
        {"two bytes", {1, 2}},
        {"three bytes", FromText("abc")},
        {"four bytes", FromText("abab")},
        {"run of 20", Repeat('a', 20)},
        {"run of 1000 zeros", Repeat(0, 1000)},
        {"run of 100000", Repeat(0xEE, 100000)},
        {"text 30000", TextBytes(30000)},
        {"random 5000", RandomBytes(5000)},
        {"random 70000", RandomBytes(70000, 9)},
    };
    for (size_t n : {4095u, 4096u, 4097u, 16383u, 16384u, 16385u, 32768u, 40000u})
        s.push_back({"text " + std::to_string(n), TextBytes(n, static_cast<uint32_t>(n))});
    for (size_t n : {4095u, 4096u, 4097u, 16383u, 16384u, 16385u})
        s.push_back({"random " + std::to_string(n), RandomBytes(n, static_cast<uint32_t>(n))});
    // Periodic data whose matches reach across the window's wrap.
    Bytes periodic;
    for (int i = 0; i < 50000; i++)
        periodic.push_back(static_cast<uint8_t>((i * 7) % 251 ^ (i / 4099)));
    s.push_back({"periodic 50000", periodic});
    // Skewed symbol counts (Fibonacci frequencies) force codes longer than 16 bits to be cut.
    Bytes skewed;
    uint64_t a = 1, b = 1;
    for (int sym = 0; sym < 26 && skewed.size() < 400000; sym++) {
        for (uint64_t k = 0; k < a && skewed.size() < 400000; k++)
            skewed.push_back(static_cast<uint8_t>('A' + sym));
        uint64_t c = a + b;
        a = b;
        b = c;
    }
    Bytes mixed = RandomBytes(skewed.size(), 5);
    for (size_t i = 0; i < skewed.size(); i++)
        mixed[i] = skewed[(i * 2654435761u) % skewed.size()];
    s.push_back({"skewed symbols", mixed});
    s.push_back({"terrain 960x320", TerrainBytes()});
    return s;
}

// Inputs whose coded bytes are pinned: the round-trip table, the benchmark's 1 MB inputs and
// two-letter texts whose hash chains are full of equally long candidates.
inline std::vector<Sample> PinnedSamples()
{
    std::vector<Sample> s = RoundTripSamples();
    s.push_back({"text 1 MiB", TextBytes(1 << 20)});
    s.push_back({"random 1 MiB", RandomBytes(1 << 20)});
    Bytes ab = RandomBytes(200000, 11);
    for (uint8_t& b : ab)
        b = static_cast<uint8_t>('a' + (b >> 7));
    s.push_back({"two letters 200000", ab});
    // Two letters where "aaa" is as frequent as makes its hash chain hover about the 128
    // candidates a walk looks at, for each window size in turn.
    Bytes biased;
    Bytes noise = RandomBytes(5 * 60000, 13);
    const int percent[] = {55, 42, 32, 25, 20};
    for (size_t i = 0; i < noise.size(); i++)
        biased.push_back(noise[i] % 100 < percent[i / 60000] ? 'a' : 'b');
    s.push_back({"biased letters 300000", biased});
    return s;
}

}  // namespace tkx::test
