// The "Compact" engine: known streams, round trips at every level, engine data, fail-safe
// storing and the expander's handling of damaged streams.
#include "foundation/codec/LzhCompressor.h"
#include "foundation/codec/LzhDecompressor.h"
#include "foundation/codec/LzhFormat.h"

#include "CodecSamples.h"
#include "LzhModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using tkx::test::Bytes;

namespace {

struct Coded {
    int status;
    Bytes bytes;
    SHORT levelAfter;
};

Coded Compress(const Bytes& input, int level = 4, BOOL failSafe = FALSE)
{
    LzhCompressor engine(level, failSafe);
    LzhMemorySource in(input.data(), input.size());
    LzhGrowingSink out;
    int status = engine.Compress(in, out);
    return {status, Bytes(out.Data(), out.Data() + out.Length()), engine.Level()};
}

Coded Expand(const Bytes& stream, int level = 4, size_t capacity = 1 << 24, LONG length = -1)
{
    LzhDecompressor engine(level);
    LzhMemorySource in(stream.data(), stream.size());
    Bytes buffer(capacity + 1);
    LzhMemorySink out(buffer.data(), capacity);
    int status = engine.Decompress(in, out, length);
    buffer.resize(out.Length());
    return {status, buffer, engine.Level()};
}

const Bytes kEmptyStream = {0x00, 0x01, 0x00, 0x00, 0x1F, 0xE0, 0x00};

TEST(LzhEngine, KnownStreams)
{
    // Streams worked out bit by bit from the format: the empty input; 1000 zeros (one literal,
    // three matches of 256 at distance 1, one of 231, the end); three literals.
    struct Case {
        const char* name;
        Bytes input;
        Bytes stream;
    } cases[] = {
        {"empty", {}, kEmptyStream},
        {"1000 zeros",
         Bytes(1000, 0),
         {0x00, 0x06, 0x30, 0x04, 0x6D, 0x7F, 0xE7, 0x3F, 0x80, 0x9A, 0x00, 0x30, 0xB8}},
        {"abc", tkx::test::FromText("abc"), {0x00, 0x04, 0x28, 0x05, 0x3F, 0xF1, 0x37, 0xB0, 0xD0, 0x00, 0x6C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Coded coded = Compress(c.input);
        EXPECT_EQ(coded.status, LZH_OK);
        EXPECT_EQ(coded.bytes, c.stream);
        Coded plain = Expand(c.stream);
        EXPECT_EQ(plain.status, LZH_OK);
        EXPECT_EQ(plain.bytes, c.input);
    }
}

TEST(LzhEngine, TailComparesSeeOnlyStoredMirrorBytes)
{
    // A 1024-byte input (one whole level-0 window) ending in "QRSTU", which also stands at 500
    // (then zeros) and at 100 (then "ZY", as the input starts). The last match compares past the
    // ring's end into the mirror: the first read leaves it zero, so the newer candidate at 500
    // wins; a mirror filled by that read would pick 100 and give other bytes.
    Bytes input = tkx::test::RandomBytes(1024, 21);
    const Bytes tail = tkx::test::FromText("QRSTU");
    input[0] = 'Z';
    input[1] = 'Y';
    std::copy(tail.begin(), tail.end(), input.begin() + 100);
    input[105] = 'Z';
    input[106] = 'Y';
    std::copy(tail.begin(), tail.end(), input.begin() + 500);
    std::fill(input.begin() + 505, input.begin() + 520, 0);
    std::copy(tail.begin(), tail.end(), input.end() - 5);
    Coded coded = Compress(input, 0);
    ASSERT_EQ(coded.status, LZH_OK);
    EXPECT_EQ(coded.bytes.size(), 1067u);
    EXPECT_EQ(tkx::test::Fingerprint(coded.bytes), 0xBDE3C64ADDA52BA3ull);
    Coded plain = Expand(coded.bytes, 0);
    EXPECT_EQ(plain.status, LZH_OK);
    EXPECT_EQ(plain.bytes, input);
}

TEST(LzhEngine, HandMadeStreamsExpand)
{
    struct Case {
        const char* name;
        Bytes stream;
        Bytes output;
    } cases[] = {
        // A single-symbol symbol code: five 'A's without a bit each, then an end block.
        {"single symbol", {0x00, 0x05, 0x00, 0x00, 0x04, 0x10, 0x00, 0x00, 0x04, 0x00, 0x00, 0x7F, 0x80, 0x00},
         Bytes(5, 'A')},
        // Length-code lengths 1..8,8 (111 0 for 7, 111 10 for 8), a long length-code word.
        {"long length words", {0x00, 0x02, 0x49, 0x4C, 0x97, 0x77, 0xBD, 0xFF, 0xED, 0xE9, 0xE0, 0x01}, Bytes(1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Coded plain = Expand(c.stream);
        EXPECT_EQ(plain.status, LZH_OK);
        EXPECT_EQ(plain.bytes, c.output);
    }
}

TEST(LzhEngine, RoundTripsAtEveryLevel)
{
    for (const auto& sample : tkx::test::RoundTripSamples()) {
        for (int level : {0, 2, 4}) {
            if (level != 4 && sample.bytes.size() > 70000)
                continue;
            SCOPED_TRACE(sample.name + " level " + std::to_string(level));
            Coded coded = Compress(sample.bytes, level);
            ASSERT_EQ(coded.status, LZH_OK);
            Coded plain = Expand(coded.bytes, level, sample.bytes.size());
            ASSERT_EQ(plain.status, LZH_OK) << "expanded " << plain.bytes.size();
            ASSERT_TRUE(plain.bytes == sample.bytes);
        }
    }
}

TEST(LzhEngine, CompressesWhatRepeats)
{
    Bytes terrain = tkx::test::TerrainBytes();
    Coded coded = Compress(terrain);
    ASSERT_EQ(coded.status, LZH_OK);
    EXPECT_LT(coded.bytes.size(), terrain.size() * 6 / 10);
    Bytes text = tkx::test::TextBytes(100000);
    EXPECT_LT(Compress(text).bytes.size(), text.size() / 2);
}

TEST(LzhEngine, CodeLengthsAreCutTo16Bits)
{
    // Fibonacci frequencies make a tree 25 levels deep; the code must still fill 16 bits exactly,
    // and a more frequent symbol never gets a longer code.
    uint16_t freq[lzh::kSymbolCount] = {};
    uint32_t a = 1, b = 1;
    for (int i = 0; i < 24; i++) {
        freq[i * 20] = static_cast<uint16_t>(a);
        uint32_t c = a + b;
        a = b;
        b = c;
    }
    BYTE len[lzh::kSymbolCount];
    uint16_t code[lzh::kSymbolCount];
    EXPECT_GE(lzh::MakeCode(lzh::kSymbolCount, freq, len, code), lzh::kSymbolCount);
    uint64_t space = 0;
    for (int i = 0; i < lzh::kSymbolCount; i++) {
        EXPECT_LE(len[i], 16);
        EXPECT_EQ(len[i] != 0, freq[i] != 0);
        if (len[i])
            space += uint64_t(1) << (16 - len[i]);
        for (int j = 0; j < lzh::kSymbolCount; j++) {
            if (freq[i] && freq[j] && freq[i] > freq[j]) {
                EXPECT_LE(len[i], len[j]);
            }
        }
    }
    EXPECT_EQ(space, 65536u);
    EXPECT_EQ(len[460], 1);

    // Fewer than two used symbols: that symbol (0 when none) and no bits.
    uint16_t one[lzh::kPositionCount] = {};
    one[7] = 5;
    EXPECT_EQ(lzh::MakeCode(lzh::kPositionCount, one, len, code), 7);
    EXPECT_EQ(len[7], 0);
    uint16_t none[lzh::kPositionCount] = {};
    EXPECT_EQ(lzh::MakeCode(lzh::kPositionCount, none, len, code), 0);
}

TEST(LzhEngine, LengthCodeSkipsZeroLengths)
{
    // Twenty distinct letters and the end symbol get lengths 4 and 5: the length code has no
    // words for lengths 1 to 3, so after its third length it writes z = 3 and goes on at index 6.
    Bytes input = tkx::test::FromText("abcdefghijklmnopqrst");
    Bytes stream = Compress(input).bytes;
    auto bits = [&](int from, int count) {
        uint32_t v = 0;
        for (int i = from; i < from + count; i++)
            v = (v << 1) | ((stream[i / 8] >> (7 - i % 8)) & 1);
        return v;
    };
    EXPECT_EQ(bits(0, 16), 21u);  // S: twenty literals and the end symbol
    EXPECT_GE(bits(16, 5), 7u);   // the length code's count reaches past index 6
    EXPECT_EQ(bits(21 + 9, 2), 3u);
    Coded plain = Expand(stream);
    EXPECT_EQ(plain.status, LZH_OK);
    EXPECT_EQ(plain.bytes, input);
}

TEST(LzhEngine, LevelsAndStoredData)
{
    struct Case {
        int level;
        int status;
        SHORT stored;
    } cases[] = {
        {5, LZH_ERROR_LEVEL, 5}, {-3, LZH_ERROR_LEVEL, -3}, {0xFFFE, LZH_OK, 4}, {-2, LZH_OK, 4}, {0xFFFF, LZH_OK, -1},
    };
    const Bytes input = tkx::test::FromText("levels");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        LzhCompressor compressor(c.level);
        EXPECT_EQ(compressor.Level(), c.stored);
        LzhMemorySource in(input.data(), input.size());
        LzhGrowingSink out;
        EXPECT_EQ(compressor.Compress(in, out), c.status);
        LzhDecompressor expander(c.level);
        LzhMemorySource in2(input.data(), input.size());
        Bytes buffer(64);
        LzhMemorySink out2(buffer.data(), buffer.size());
        int expanded = expander.Decompress(in2, out2, 3);
        if (c.status != LZH_OK) {
            EXPECT_EQ(expanded, LZH_ERROR_LEVEL);
            EXPECT_EQ(expander.Status().code, LZH_ERROR_LEVEL);
            std::string expect = "Incorrect compression level parameter passed to compressor.  Compression level = " +
                                 std::to_string(c.stored);
            EXPECT_EQ(expander.Status().text, expect);
            EXPECT_EQ(compressor.Status().text, expect);
        }
        if (c.stored == -1) {
            // Stored: the compressor copies everything, the expander `length` bytes.
            EXPECT_EQ(Bytes(out.Data(), out.Data() + out.Length()), input);
            EXPECT_EQ(out2.Length(), 3u);
            EXPECT_EQ(std::memcmp(buffer.data(), "lev", 3), 0);
        }
    }
}

TEST(LzhEngine, FailSafeStoresWhatDoesNotShrink)
{
    struct Case {
        const char* name;
        Bytes input;
        bool stored;
    } cases[] = {
        {"random", tkx::test::RandomBytes(20000), true},
        {"three bytes", tkx::test::FromText("xyz"), true},
        {"text", tkx::test::TextBytes(20000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Coded coded = Compress(c.input, 4, TRUE);
        ASSERT_EQ(coded.status, LZH_OK);
        if (c.stored) {
            EXPECT_EQ(coded.levelAfter, -1);
            EXPECT_EQ(coded.bytes, c.input);
        } else {
            EXPECT_EQ(coded.levelAfter, 4);
            EXPECT_EQ(coded.bytes, Compress(c.input).bytes);
        }
    }
    // The engine data then carry level -1.
    LzhCompressor engine(4, TRUE);
    Bytes random = tkx::test::RandomBytes(3000);
    LzhMemorySource in(random.data(), random.size());
    LzhGrowingSink out, data;
    ASSERT_EQ(engine.Compress(in, out), LZH_OK);
    ASSERT_EQ(engine.WriteEngineData(data), LZH_OK);
    EXPECT_EQ(Bytes(data.Data(), data.Data() + data.Length()), (Bytes{0x00, 0x02, 0xFF, 0xFF}));
}

TEST(LzhEngine, EngineDataAndClones)
{
    LzhDecompressor expander(2);
    LzhGrowingSink sink;
    ASSERT_EQ(expander.WriteEngineData(sink), LZH_OK);
    Bytes written(sink.Data(), sink.Data() + sink.Length());
    EXPECT_EQ(written, (Bytes{0x00, 0x02, 0x00, 0x02}));
    LzhDecompressor reader(4);
    LzhMemorySource source(written.data(), written.size());
    ASSERT_EQ(reader.ReadEngineData(source), LZH_OK);
    EXPECT_EQ(reader.Level(), 2);
    EXPECT_EQ(reader.Type(), 1);
    EXPECT_STREQ(reader.Name(), "LZH");
    // Engine data that end early are an error.
    LzhMemorySource shortSource(written.data(), 3);
    EXPECT_NE(reader.ReadEngineData(shortSource), LZH_OK);

    LzhCompressor compressor(1, TRUE);
    for (int type : {1, -1}) {
        std::unique_ptr<LzhEngine> clone(compressor.Clone(type));
        auto* copy = dynamic_cast<LzhCompressor*>(clone.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Level(), 1);
        EXPECT_TRUE(copy->FailSafe());
        std::unique_ptr<LzhEngine> expanderClone(expander.Clone(type));
        ASSERT_NE(dynamic_cast<LzhDecompressor*>(expanderClone.get()), nullptr);
        EXPECT_EQ(expanderClone->Level(), 2);
    }
    EXPECT_EQ(compressor.Clone(0), nullptr);
    EXPECT_EQ(expander.Clone(2), nullptr);

    // The free functions.
    LzhDecompressor* made = LzhNewDecompressor(0xFFFE);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Level(), 4);
    LzhMemorySource in(kEmptyStream.data(), kEmptyStream.size());
    Bytes none(1);
    LzhMemorySink out(none.data(), 0);
    EXPECT_EQ(LzhDecompress(made, &in, &out, -1), LZH_OK);
    EXPECT_EQ(LzhDecompress(nullptr, &in, &out, -1), LZH_ERROR_ARGUMENT);
    LzhDeleteDecompressor(made);
    LzhDeleteDecompressor(nullptr);
    LzhCompressor* compressorMade = LzhNewCompressor(-2, FALSE);
    ASSERT_NE(compressorMade, nullptr);
    LzhMemorySource empty(nullptr, 0);
    LzhGrowingSink emptyOut;
    EXPECT_EQ(LzhCompress(compressorMade, &empty, &emptyOut), LZH_OK);
    EXPECT_EQ(Bytes(emptyOut.Data(), emptyOut.Data() + emptyOut.Length()), kEmptyStream);
    LzhDeleteCompressor(compressorMade);
}

TEST(LzhEngine, DamagedStreamsFail)
{
    struct Case {
        const char* name;
        Bytes stream;
        int status;
    } cases[] = {
        // Length code 1, 1, 1 over-fills the code space.
        {"over-full code", {0x00, 0x01, 0x19, 0x24}, LZH_ERROR_INTERNAL},
        // Length code of three zero lengths: no code at all.
        {"all-zero code", {0x00, 0x01, 0x18, 0x00, 0x00}, LZH_ERROR_INTERNAL},
        // Length-code count 25 (alphabet 19).
        {"count above alphabet", {0x00, 0x01, 0xC8, 0x00, 0x00, 0x00}, LZH_ERROR_CORRUPT},
        // Length code's single symbol 31.
        {"single symbol outside", {0x00, 0x01, 0x07, 0xC0, 0x00, 0x00}, LZH_ERROR_CORRUPT},
        // Symbol code's single symbol 511.
        {"single symbol 511", {0x00, 0x01, 0x00, 0x00, 0x1F, 0xF0, 0x00, 0x00}, LZH_ERROR_CORRUPT},
        // Position-code count 16 and single position slot 15 (alphabet 15).
        {"position count above alphabet", {0x00, 0x01, 0x00, 0x00, 0x1F, 0xE8, 0x00, 0x00, 0x00}, LZH_ERROR_CORRUPT},
        {"single position outside", {0x00, 0x01, 0x00, 0x00, 0x1F, 0xE0, 0x3C, 0x00}, LZH_ERROR_CORRUPT},
        // Length code 1, 2, 2; the symbol code's first word is a run of 531 zero lengths (of 511).
        {"zero run past the lengths", {0x00, 0x01, 0x19, 0x48, 0xFF, 0xFF, 0xF0}, LZH_ERROR_CORRUPT},
        // A length of 7 + 10 ones.
        {"length above 16", {0x00, 0x01, 0x0F, 0xFF, 0xF0, 0x00, 0x00}, LZH_ERROR_CORRUPT},
        // A block of no symbols.
        {"empty block", {0x00, 0x00, 0x00, 0x00, 0x1F, 0xE0, 0x00}, LZH_ERROR_CORRUPT},
        // Nothing at all, and a stream cut inside its first header.
        {"no input", {}, LZH_ERROR_TRUNCATED},
        {"cut header", {0x00, 0x01, 0x00}, LZH_ERROR_TRUNCATED},
        // Five 'A's, then the stream ends without the end symbol.
        {"no end symbol", {0x00, 0x05, 0x00, 0x00, 0x04, 0x10, 0x00}, LZH_ERROR_TRUNCATED},
        // One match at distance 1 as the first symbol (single-symbol codes 509 and slot 0).
        {"match before the start", {0x00, 0x01, 0x00, 0x00, 0x1F, 0xD0, 0x00}, LZH_ERROR_CORRUPT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Coded plain = Expand(c.stream);
        EXPECT_EQ(plain.status, c.status);
    }
}

TEST(LzhEngine, TruncatedAndFlippedStreams)
{
    for (const char* text : {"", "abc", "a small text, a small text, and a little more text"}) {
        SCOPED_TRACE(text);
        Bytes input = tkx::test::FromText(text);
        Bytes stream = Compress(input).bytes;
        for (size_t cut = 0; cut < stream.size(); cut++) {
            Bytes part(stream.begin(), stream.begin() + static_cast<long>(cut));
            Coded plain = Expand(part);
            // A cut stream fails, unless only bits after the end symbol were lost.
            if (cut + 1 < stream.size()) {
                EXPECT_NE(plain.status, LZH_OK) << "cut at " << cut;
            } else if (plain.status == LZH_OK) {
                EXPECT_EQ(plain.bytes, input);
            }
        }
        // Flipped bits: a failure or some output, never more than the sink holds.
        for (size_t bit = 0; bit < stream.size() * 8; bit++) {
            Bytes damaged = stream;
            damaged[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
            Coded plain = Expand(damaged, 4, 4096);
            EXPECT_LE(plain.bytes.size(), 4096u);
        }
    }
}

TEST(LzhEngine, SinkAndInputLimits)
{
    Bytes input = tkx::test::TextBytes(50000);
    Bytes stream = Compress(input).bytes;
    // A sink one byte short refuses the last byte: an error.
    Coded shortSink = Expand(stream, 4, input.size() - 1);
    EXPECT_EQ(shortSink.status, LZH_ERROR_SINK_FULL);
    // The input limit stops reading early: the stream is then cut.
    Coded limited = Expand(stream, 4, input.size(), static_cast<LONG>(stream.size() / 2));
    EXPECT_EQ(limited.status, LZH_ERROR_TRUNCATED);
    Coded exact = Expand(stream, 4, input.size(), static_cast<LONG>(stream.size()));
    EXPECT_EQ(exact.status, LZH_OK);
    EXPECT_TRUE(exact.bytes == input);
    // Bounds of what a stream can expand to.
    EXPECT_EQ(LzhMaxExpandedSize(6), 0u);
    EXPECT_EQ(LzhMaxExpandedSize(7), 65535u * 256);
    EXPECT_GE(LzhMaxExpandedSize(stream.size()), input.size());
}

TEST(LzhEngine, OneEngineExpandsManyStreams)
{
    LzhDecompressor engine;
    Bytes bad = {0x00, 0x01, 0x19, 0x24};
    Bytes good = Compress(tkx::test::FromText("again and again and again")).bytes;
    for (int round = 0; round < 2; round++) {
        LzhMemorySource in(bad.data(), bad.size());
        Bytes buffer(100);
        LzhMemorySink out(buffer.data(), buffer.size());
        EXPECT_EQ(engine.Decompress(in, out, -1), LZH_ERROR_INTERNAL);
        LzhMemorySource in2(good.data(), good.size());
        LzhMemorySink out2(buffer.data(), buffer.size());
        EXPECT_EQ(engine.Decompress(in2, out2, -1), LZH_OK);
        EXPECT_EQ(out2.Length(), 25u);
        // The engine keeps the last error's message.
        EXPECT_EQ(engine.Status().code, LZH_ERROR_INTERNAL);
        EXPECT_STREQ(engine.Status().text, "Internal 1 error in LZH Decompression routine");
    }
}

}  // namespace

TEST(LzhEngine, StreamsKeepTheirExactBytes)
{
    // Digests of the streams at levels 0 to 4: any change in the parse, the codes or the bit
    // packing shows here. With the fail-safe option a stream is kept only when it is smaller.
    struct Pinned {
        const char* name;
        uint64_t digest[5];
    } pinned[] = {
        {"empty", {0xFAA9BEE1FEE9FAE7ull, 0xFAA9BEE1FEE9FAE7ull, 0xFAA9BEE1FEE9FAE7ull, 0xFAA9BEE1FEE9FAE7ull, 0xFAA9BEE1FEE9FAE7ull}},
        {"one byte", {0x8B73E1585736A5E4ull, 0x8B73E1585736A5E4ull, 0x8B73E1585736A5E4ull, 0x8B73E1585736A5E4ull, 0x8B73E1585736A5E4ull}},
        {"two bytes", {0x4254CE54CF7C4648ull, 0x4254CE54CF7C4648ull, 0x4254CE54CF7C4648ull, 0x4254CE54CF7C4648ull, 0x4254CE54CF7C4648ull}},
        {"three bytes", {0x68CC58C3545470A3ull, 0x68CC58C3545470A3ull, 0x68CC58C3545470A3ull, 0x68CC58C3545470A3ull, 0x68CC58C3545470A3ull}},
        {"four bytes", {0x76A5B775803A7675ull, 0x76A5B775803A7675ull, 0x76A5B775803A7675ull, 0x76A5B775803A7675ull, 0x76A5B775803A7675ull}},
        {"run of 20", {0x935C0558BC5DEC39ull, 0x935C0558BC5DEC39ull, 0x935C0558BC5DEC39ull, 0x935C0558BC5DEC39ull, 0x935C0558BC5DEC39ull}},
        {"run of 1000 zeros", {0x326ED5D9DADACD41ull, 0x326ED5D9DADACD41ull, 0x326ED5D9DADACD41ull, 0x326ED5D9DADACD41ull, 0x326ED5D9DADACD41ull}},
        {"run of 100000", {0x325B7FBB8C644DA4ull, 0x325B7FBB8C644DA4ull, 0x325B7FBB8C644DA4ull, 0x325B7FBB8C644DA4ull, 0x325B7FBB8C644DA4ull}},
        {"text 30000", {0xAC837FBABD3A7923ull, 0xC5B7A565C534D971ull, 0x26182C2E10F03F8Full, 0x352B47D98806F616ull, 0xAFF4BE25E1762C6Full}},
        {"random 5000", {0x0944552ED83AFCBFull, 0x550EA07920443224ull, 0x550EA07920443224ull, 0x550EA07920443224ull, 0x550EA07920443224ull}},
        {"random 70000", {0xEE49B11507A13A7Dull, 0x6063E8BB08F6409Dull, 0x06D8D5E46FFD33BFull, 0x440156484B760A22ull, 0x67A215EAD93B6C2Cull}},
        {"text 4095", {0x7876970A0E2DBD16ull, 0x9382312632A70743ull, 0x777AB24364E99C65ull, 0x777AB24364E99C65ull, 0x777AB24364E99C65ull}},
        {"text 4096", {0x45F98B8CC24381EDull, 0xEDCD9476DF808F57ull, 0x848B756B9F08EF5Cull, 0x848B756B9F08EF5Cull, 0x848B756B9F08EF5Cull}},
        {"text 4097", {0xBF0EA9844F1D099Full, 0xF7237F47EBF23677ull, 0x8C397E15C8E81FE0ull, 0x8C397E15C8E81FE0ull, 0x8C397E15C8E81FE0ull}},
        {"text 16383", {0xEA6D463EEA05FC69ull, 0xAB6BD78335E702C9ull, 0x0E86A1A55244F50Bull, 0x9C49365E066FD2F0ull, 0x9C4AB4D242A4398Full}},
        {"text 16384", {0xFFD056F25150C6B7ull, 0x88E7A7932ECC6F16ull, 0xBC5961331AC2E288ull, 0x607F8108CB5FCE5Aull, 0x89C6CD37018AC103ull}},
        {"text 16385", {0x04BCA8FFF5941397ull, 0x958ACDFA6B622DEEull, 0xE93BA0E264C99851ull, 0x59DB9F40E5CF2628ull, 0x3EBBD7556A0E76AAull}},
        {"text 32768", {0xA47965DA580DE025ull, 0x811CF69C632AA5C2ull, 0xD7FB0A7B24513846ull, 0x9854790B4B587B6Cull, 0x056DD94C8C16A1ACull}},
        {"text 40000", {0xE723145DE5D97465ull, 0x94C8FAAA6CCEB2E6ull, 0xC1D7A0CD9C38C873ull, 0xC4F781E9BA287A6Dull, 0xF1D1F2893C08961Aull}},
        {"random 4095", {0xD2EF30EEFA8600C8ull, 0xD2EF30EEFA8600C8ull, 0xD2EF30EEFA8600C8ull, 0xD2EF30EEFA8600C8ull, 0xD2EF30EEFA8600C8ull}},
        {"random 4096", {0x0B2ADD5782A150CFull, 0x0B2ADD5782A150CFull, 0x0B2ADD5782A150CFull, 0x0B2ADD5782A150CFull, 0x0B2ADD5782A150CFull}},
        {"random 4097", {0xF615E7967A462028ull, 0xF615E7967A462028ull, 0xF615E7967A462028ull, 0xF615E7967A462028ull, 0xF615E7967A462028ull}},
        {"random 16383", {0x5154851DB3853545ull, 0x5154851DB3853545ull, 0x5154851DB3853545ull, 0x221CBE2BD3EC9BA1ull, 0xDBCA0D25028098FAull}},
        {"random 16384", {0x7C9CE2C87EF8ABF2ull, 0x7C9CE2C87EF8ABF2ull, 0x55FF8B0B7D6706ECull, 0x3F9EA873CB134E7Aull, 0x2B6EC6307BE2C5E5ull}},
        {"random 16385", {0x896D8C3A393DE817ull, 0x896D8C3A393DE817ull, 0x7B000CA9637AAE4Eull, 0x385C125940FDD758ull, 0x29DD1934894B1CFAull}},
        {"periodic 50000", {0xD8A75200593C1969ull, 0xD8A75200593C1969ull, 0xD8A75200593C1969ull, 0x034AFF78CE33A405ull, 0xDB2828C70CCB5161ull}},
        {"skewed symbols", {0xD12791EAB0C0FB5Dull, 0xCABBD0C440EA2545ull, 0xD7C12C4860011218ull, 0xA41155DB9FF44D2Eull, 0x8A515FCD23635961ull}},
        {"terrain 960x320", {0x46E1A22FC3AA4FA1ull, 0xE2872524B21A80C8ull, 0x66D01875CDF677FFull, 0x1C573D39887034D8ull, 0x01F5CD50F3A0D5E7ull}},
        {"text 1 MiB", {0xF323E693B882970Bull, 0xFCF07E1ACBA956B8ull, 0x68F6A2105AA84CD0ull, 0x652867EAEAFF83F2ull, 0x8265971B54CCA86Full}},
        {"random 1 MiB", {0x51C68DD5E07D7408ull, 0x72AA3E6A27BA499Dull, 0x0E9338FD3FFD748Cull, 0xCA3120B727F62D0Cull, 0x7A4262D532004245ull}},
        {"two letters 200000", {0xA7042C0F4A11C9F9ull, 0xE475FC83A34E3401ull, 0xE475FC83A34E3401ull, 0xE475FC83A34E3401ull, 0xE475FC83A34E3401ull}},
        {"biased letters 300000", {0xA9F6B38CE7235E53ull, 0x2AA35627BBE04003ull, 0x247AF273E77D7757ull, 0xCCF19CA62BCBADA7ull, 0xD6EE0B97C7545E98ull}},
    };
    const auto samples = tkx::test::PinnedSamples();
    ASSERT_EQ(samples.size(), std::size(pinned));
    for (size_t i = 0; i < samples.size(); i++) {
        const auto& sample = samples[i];
        SCOPED_TRACE(sample.name);
        ASSERT_EQ(sample.name, pinned[i].name);
        Bytes stream;
        for (int level = 0; level <= 4; level++) {
            Coded coded = Compress(sample.bytes, level);
            ASSERT_EQ(coded.status, LZH_OK);
            EXPECT_EQ(tkx::test::Fingerprint(coded.bytes), pinned[i].digest[level]) << "level " << level;
            stream = coded.bytes;
        }
        Coded safe = Compress(sample.bytes, 4, TRUE);
        const bool stored = stream.size() >= sample.bytes.size();
        EXPECT_EQ(safe.levelAfter, stored ? -1 : 4);
        EXPECT_TRUE(safe.bytes == (stored ? sample.bytes : stream));
    }
}

TEST(LzhEngine, SameStreamsAsTheSteps)
{
    // The compressor against a literal model of its steps, on every sample and level.
    for (const auto& sample : tkx::test::PinnedSamples()) {
        for (int level = 0; level <= 4; level++) {
            SCOPED_TRACE(sample.name + " level " + std::to_string(level));
            EXPECT_TRUE(Compress(sample.bytes, level).bytes == tkx::test::LzhModelCompress(sample.bytes, level));
        }
    }
}
