// The LZ77 codec: known blocks, round trips, the block checks, the block reader and damaged
// blocks.
#include "foundation/codec/ZCodecLZ77.h"
#include "foundation/codec/ZLZ77Block.h"
#include "foundation/core/ZByteBuffer.h"

#include "CodecSamples.h"
#include "Lz77Model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using tkx::test::Bytes;

namespace {

// Compresses input with a new codec and returns the block as a vector, so callers own a copy and
// the codec's buffer is freed here. A nonzero result is reported with EXPECT, because a gtest
// ASSERT cannot be used in a function that returns a value.
Bytes Encode(const Bytes& input)
{
    ZCodecLZ77 codec;
    BYTE* block = nullptr;
    DWORD length = 0;
    static const BYTE none = 0;
    // data() of an empty vector may be null, and Compress refuses a null source with size 1. The
    // address of a real byte keeps the empty case about its size and not about the pointer.
    EXPECT_EQ(codec.Compress(input.empty() ? &none : input.data(), static_cast<int>(input.size()), &block, &length), 0);
    Bytes out(block, block + length);
    codec.FreeBuffer(block);
    return out;
}

// Builds the 32-byte header by hand from five words at offsets 0 to 16. The last 12 bytes stay
// zero, and the whole-block comparison in KnownBlocks holds the encoder to that.
Bytes Header(DWORD total, DWORD packed, DWORD unpacked)
{
    Bytes h(32, 0);
    TKX_WriteBlockWord(h.data(), 0x100);
    TKX_WriteBlockWord(h.data() + 4, 0x37375A4C);
    TKX_WriteBlockWord(h.data() + 8, total);
    TKX_WriteBlockWord(h.data() + 12, packed);
    TKX_WriteBlockWord(h.data() + 16, unpacked);
    return h;
}

// Wraps a hand-written stream in a header that passes the block checks, so that a decoding failure
// comes from the stream or the unpacked size and not from the header.
Bytes Block(const Bytes& stream, DWORD unpacked)
{
    // The total is a multiple of 4 and leaves 5 to 8 zero bytes after the stream. A stream of 4
    // bytes gives 40 + 4 = 44, which is 8 spare bytes; one of 3 gives 36 + 4 = 40, which is 5.
    DWORD total = ((static_cast<DWORD>(stream.size()) + 36) & ~3u) + 4;
    const Bytes header = Header(total, static_cast<DWORD>(stream.size()), unpacked);
    Bytes b(total, 0);
    std::copy(header.begin(), header.end(), b.begin());
    std::copy(stream.begin(), stream.end(), b.begin() + 32);
    return b;
}

TEST(ZCodecLZ77, KnownBlocks)
{
    // Bits are packed from the high end. A literal is a 1 and 8 bits, a match is a 0, 12 bits of
    // position and 4 bits of length minus 2, and the end is a 0 with position 0. So "abc" takes 3
    // * 9 + 13 = 40 bits, or 5 bytes, and the 20 letters take 9 + 17 + 17 + 13 = 56 bits, or 7
    // bytes.
    struct Case {
        const char* name;
        Bytes input;
        Bytes stream;
    } cases[] = {
        {"empty", {}, {0x00, 0x00}},
        {"abc", tkx::test::FromText("abc"), {0xB0, 0xD8, 0xAC, 0x60, 0x00}},
        // One literal, a match at 1 of 17, a match at 18 of 2 (the later of equal nodes), the end.
        {"20 a", Bytes(20, 'a'), {0xB0, 0x80, 0x07, 0xC0, 0x24, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes block = Encode(c.input);
        EXPECT_EQ(block, Block(c.stream, static_cast<DWORD>(c.input.size())));
        ZCodecLZ77 codec;
        // The extra 0xCC byte shows a write past the unpacked size. It also gives the empty case a
        // real output pointer.
        Bytes out(c.input.size() + 1, 0xCC);
        EXPECT_EQ(codec.Decompress(block.data(), static_cast<DWORD>(block.size()), out.data()), 0);
        EXPECT_TRUE(std::equal(c.input.begin(), c.input.end(), out.begin()));
        EXPECT_EQ(out.back(), 0xCC);
    }
    // Block sizes as plain numbers, apart from the formula in Block: a stream of 2 bytes gives (38
    // & ~3) + 4 = 40, and one of 5 gives (41 & ~3) + 4 = 44.
    EXPECT_EQ(Encode({}).size(), 40u);
    EXPECT_EQ(Encode(tkx::test::FromText("abc")).size(), 44u);
}

TEST(ZCodecLZ77, RoundTrips)
{
    for (const auto& sample : tkx::test::RoundTripSamples()) {
        SCOPED_TRACE(sample.name);
        Bytes block = Encode(sample.bytes);
        ZCodecLZ77 codec;
        // The size calls below return 0 for a block that fails this check, so the test stops here
        // when it does.
        ASSERT_TRUE(TKX_IsLZ77Block(block.data()));
        EXPECT_EQ(codec.UnpackedSize(block.data()), sample.bytes.size());
        EXPECT_EQ(block.size() % 4, 0u);
        EXPECT_EQ(block.size(), ((codec.PackedSize(block.data()) + 36) & ~3u) + 4);
        ZByteBuffer in(block.data(), static_cast<DWORD>(block.size())), out;
        // The buffer form returns 1 when the unpacked size is 0, so the empty sample must leave
        // the loop before the success checks.
        if (sample.bytes.empty()) {
            EXPECT_EQ(codec.Decompress(in, out), 1);
            continue;
        }
        ASSERT_EQ(codec.Decompress(in, out), 0);
        ASSERT_EQ(out.GetSize(), sample.bytes.size());
        EXPECT_TRUE(std::equal(sample.bytes.begin(), sample.bytes.end(), out.GetData()));
        // The reader gives the same bytes with its own state.
        ZLZ77Block reader;
        ASSERT_EQ(reader.Attach(block.data()), 0);
        Bytes again(sample.bytes.size());
        ASSERT_EQ(reader.Unpack(again.data()), 0);
        EXPECT_TRUE(again == sample.bytes);
    }
}

TEST(ZCodecLZ77, SameBytesEveryTime)
{
    // The window is cleared for each compression: one codec gives the same block twice.
    Bytes text = tkx::test::TextBytes(9000);
    // One codec is used on purpose, since Encode makes a new one for each call and could not show
    // state carried over between compressions.
    ZCodecLZ77 codec;
    BYTE* first = nullptr;
    BYTE* second = nullptr;
    DWORD firstLen = 0, secondLen = 0;
    ASSERT_EQ(codec.Compress(text.data(), static_cast<int>(text.size()), &first, &firstLen), 0);
    // Unrelated bytes go through the codec between the two runs, so anything left in the window
    // would differ from what the first run started with.
    Bytes other = tkx::test::RandomBytes(5000);
    BYTE* scratch = nullptr;
    DWORD scratchLen = 0;
    ASSERT_EQ(codec.Compress(other.data(), static_cast<int>(other.size()), &scratch, &scratchLen), 0);
    ASSERT_EQ(codec.Compress(text.data(), static_cast<int>(text.size()), &second, &secondLen), 0);
    // The first block is read after two more compressions, so this also needs each call to hand
    // out a buffer that later calls leave alone.
    EXPECT_EQ(Bytes(first, first + firstLen), Bytes(second, second + secondLen));
    codec.FreeBuffer(first);
    codec.FreeBuffer(second);
    codec.FreeBuffer(scratch);
}

TEST(ZCodecLZ77, ArgumentsAndBlockChecks)
{
    ZCodecLZ77 codec;
    // Starts as a non-null pointer, and length as 7, so the checks after the refused calls prove
    // that Compress cleared both outputs. With null and 0 here they would pass even if it never
    // touched them.
    BYTE* block = reinterpret_cast<BYTE*>(&codec);
    DWORD length = 7;
    const BYTE src[1] = {1};
    EXPECT_EQ(codec.Compress(nullptr, 1, &block, &length), 1);
    EXPECT_EQ(codec.Compress(src, 1, nullptr, &length), 1);
    EXPECT_EQ(codec.Compress(src, 1, &block, nullptr), 1);
    EXPECT_EQ(codec.Compress(src, -1, &block, &length), 1);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(length, 0u);

    Bytes good = Encode(tkx::test::FromText("abc"));
    // Each entry spoils one rule of a good "abc" block. The total of 36 is one below the 32 header
    // bytes plus the 5 stream bytes, so it is the closest value that must be refused.
    struct Case {
        const char* name;
        Bytes block;
    } bad[] = {
        {"version 0x101", [&] { Bytes b = good; b[0] = 0x01; b[1] = 0x01; return b; }()},
        {"magic", [&] { Bytes b = good; b[4] = 'X'; return b; }()},
        {"total below header and stream", [&] { Bytes b = good; TKX_WriteBlockWord(b.data() + 8, 36); return b; }()},
        // 32 + packed passes 32 bits: the sum must not wrap below the total.
        {"packed size wraps 32 bits", [&] {
             Bytes b = good;
             // In 32 bits, 32 + 0xFFFFFFF0 wraps to 16, which would look well below this total.
             TKX_WriteBlockWord(b.data() + 8, 0xFFFFFFFF);
             TKX_WriteBlockWord(b.data() + 12, 0xFFFFFFF0);
             return b;
         }()},
    };
    // A block that fails the check must be refused by every entry point here: sizes of 0, a null
    // data pointer, and 1 from the three Decompress forms and from the reader.
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(TKX_IsLZ77Block(c.block.data()));
        EXPECT_EQ(codec.UnpackedSize(c.block.data()), 0u);
        EXPECT_EQ(codec.PackedSize(c.block.data()), 0u);
        EXPECT_EQ(codec.DataPointer(c.block.data()), nullptr);
        Bytes out(16);
        EXPECT_EQ(codec.Decompress(c.block.data(), out.data()), 1);
        EXPECT_EQ(codec.Decompress(c.block.data(), static_cast<DWORD>(c.block.size()), out.data()), 1);
        ZByteBuffer in(c.block.data(), static_cast<DWORD>(c.block.size())), plain;
        EXPECT_EQ(codec.Decompress(in, plain), 1);
        ZLZ77Block reader;
        EXPECT_EQ(reader.Attach(c.block.data()), 1);
        // After a failed Attach the reader holds no block, so Unpack must fail and not use the
        // refused one.
        EXPECT_EQ(reader.Unpack(out.data()), 1);
    }
    EXPECT_FALSE(TKX_IsLZ77Block(nullptr));
    EXPECT_EQ(codec.DataPointer(good.data()), good.data() + 32);
    Bytes out(4);
    EXPECT_EQ(codec.Decompress(nullptr, out.data()), 1);
    EXPECT_EQ(codec.Decompress(good.data(), nullptr), 1);
    // The length form holds the block to the bytes there are.
    EXPECT_EQ(codec.Decompress(good.data(), static_cast<DWORD>(good.size() - 1), out.data()), 1);
    // 31 bytes cannot hold the 32-byte header, so the length has to be checked before the header
    // fields are used.
    EXPECT_EQ(codec.Decompress(good.data(), 31, out.data()), 1);
}

TEST(ZCodecLZ77, EmptyBlocksAndEmptyReader)
{
    ZCodecLZ77 codec;
    Bytes empty = Encode({});
    // Buffer form: unpacked 0 gives 1 and leaves the output as it was.
    ZByteBuffer in(empty.data(), static_cast<DWORD>(empty.size()));
    const BYTE keep[3] = {7, 8, 9};
    // Filled beforehand, so a Decompress that cleared or resized the output before it returned 1
    // would show.
    ZByteBuffer out(keep, 3);
    EXPECT_EQ(codec.Decompress(in, out), 1);
    ASSERT_EQ(out.GetSize(), 3u);
    EXPECT_EQ(out.GetData()[2], 9);
    // Pointer forms: success, nothing written.
    BYTE dst[2] = {0xAA, 0xAA};
    EXPECT_EQ(codec.Decompress(empty.data(), dst), 0);
    EXPECT_EQ(codec.Decompress(empty.data(), static_cast<DWORD>(empty.size()), dst), 0);
    EXPECT_EQ(dst[0], 0xAA);

    // A reader with no block attached answers with zeros and null, and Unpack fails even though
    // the destination is valid.
    ZLZ77Block reader;
    EXPECT_EQ(reader.GetUnpackedSize(), 0u);
    EXPECT_EQ(reader.GetPackedSize(), 0u);
    EXPECT_EQ(reader.GetDataPointer(), nullptr);
    EXPECT_EQ(reader.Unpack(dst), 1);
    Bytes abc = Encode(tkx::test::FromText("abc"));
    ASSERT_EQ(reader.Attach(abc.data()), 0);
    EXPECT_EQ(reader.GetUnpackedSize(), 3u);
    EXPECT_EQ(reader.GetPackedSize(), 5u);
    // The pointer leads into the caller's own bytes, not a copy, so the block must outlive its use
    // through the reader.
    EXPECT_EQ(reader.GetDataPointer(), abc.data() + 32);
    EXPECT_EQ(reader.Unpack(nullptr), 1);
    // A failed attach drops the previous block.
    Bytes bad = abc;
    // Breaks the magic word, so Attach fails on a reader that already holds a good block.
    bad[4] = 0;
    EXPECT_EQ(reader.Attach(bad.data()), 1);
    EXPECT_EQ(reader.GetUnpackedSize(), 0u);
    // The length form refuses a block longer than the bytes there are.
    EXPECT_EQ(reader.Attach(abc.data(), static_cast<DWORD>(abc.size() - 4)), 1);
    EXPECT_EQ(reader.Attach(abc.data(), static_cast<DWORD>(abc.size())), 0);
}

TEST(ZCodecLZ77, DamagedStreamsFail)
{
    // The zero padding that Block adds matters here. In the first case, 24 bits hold two literals
    // and part of a third; a decoder that ran on into the padding would finish that literal, find
    // an end marker and report 3 bytes. The empty stream would also seem to end properly. Decoding
    // must stop at the packed size.
    struct Case {
        const char* name;
        Bytes stream;
        DWORD unpacked;
    } cases[] = {
        {"no end marker", {0xB0, 0xD8, 0xAC}, 3},
        {"more output than unpacked", {0xB0, 0xD8, 0xAC, 0x60, 0x00}, 2},
        {"fewer bytes than unpacked", {0xB0, 0xD8, 0xAC, 0x60, 0x00}, 4},
        // A match (position 5, length 2) before anything was written.
        {"match before the start", {0x00, 0x50, 0x00, 0x00}, 2},
        {"empty stream", {}, 0},
        {"huge unpacked size", {0xB0, 0xD8, 0xAC, 0x60, 0x00}, 0xFFFFFFFF},
    };
    ZCodecLZ77 codec;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes block = Block(c.stream, c.unpacked);
        Bytes out(64);
        // The pointer form writes to memory the caller has sized, so the huge size is tried only
        // through the buffer form below, which has to refuse it itself.
        if (c.unpacked <= 64) {
            EXPECT_EQ(codec.Decompress(block.data(), static_cast<DWORD>(block.size()), out.data()), 1);
        }
        ZByteBuffer in(block.data(), static_cast<DWORD>(block.size())), plain;
        EXPECT_EQ(codec.Decompress(in, plain), 1);
    }
    // Every cut of a real block, and every flipped bit of its stream.
    Bytes input = tkx::test::FromText("a small text, a small text, and a little more text");
    Bytes block = Encode(input);
    DWORD packed = codec.PackedSize(block.data());
    for (DWORD cut = 0; cut < packed; cut++) {
        // Holds exactly the cut bytes with no padding behind them. The end marker reaches into the
        // last byte of the stream, so even a cut of one byte must fail.
        Bytes part(block.begin() + 32, block.begin() + 32 + cut);
        Bytes out(input.size());
        EXPECT_FALSE(DecodeBits(part.data(), part.size(), out.data(), out.size())) << "cut " << cut;
    }
    for (DWORD bit = 0; bit < packed * 8; bit++) {
        Bytes damaged = block;
        // Flips bits in stream order, high bit first, and leaves the header alone: bit 9 is mask
        // 0x40 in byte 33. A flip may still decode, for instance when it turns one literal into
        // another, so neither result is demanded.
        damaged[32 + bit / 8] ^= static_cast<BYTE>(0x80 >> (bit % 8));
        Bytes out(input.size());
        bool ok = codec.Decompress(damaged.data(), static_cast<DWORD>(damaged.size()), out.data()) == 0;
        if (ok) {
            EXPECT_EQ(out.size(), input.size());
        }
    }
}

}  // namespace

TEST(ZCodecLZ77, BlocksKeepTheirExactBytes)
{
    // Digests of whole blocks: any change in the tree search or the bit packing shows here.
    struct Pinned {
        // Rows are paired with PinnedSamples by index, so a new sample needs its row at the same
        // place.
        const char* name;
        uint64_t digest;
    } pinned[] = {
        {"empty", 0xBC872A4D0FE6E134ull},
        {"one byte", 0xE442CE878BE9BB09ull},
        {"two bytes", 0x1EF0518BD9352E14ull},
        {"three bytes", 0xF0528580A6F0D420ull},
        {"four bytes", 0xC450AA66C003342Eull},
        {"run of 20", 0xA4B7B10074A2749Aull},
        {"run of 1000 zeros", 0x482D4F691BF26DB3ull},
        {"run of 100000", 0x4E0869EA9FEF262Aull},
        {"text 30000", 0xFBFFEC094B872FEFull},
        {"random 5000", 0x9AE5ABE44CF8D380ull},
        {"random 70000", 0xE5218495D00A539Dull},
        {"text 4095", 0x48F781D6047C135Full},
        {"text 4096", 0x0792C4AFD68D9346ull},
        {"text 4097", 0x007E316B623D3B67ull},
        {"text 16383", 0x9EA8D038D90FB8A5ull},
        {"text 16384", 0x156AAB0FABF060D0ull},
        {"text 16385", 0xD29D2CBD91F75244ull},
        {"text 32768", 0xFD7B326DF4DD5EB3ull},
        {"text 40000", 0xBC6C0C373D4730CBull},
        {"random 4095", 0xFE3B0E2EC934760Cull},
        {"random 4096", 0xBABB5AFF23908422ull},
        {"random 4097", 0xBCC9CFCD395EEFD3ull},
        {"random 16383", 0x4CF348E95036A9C2ull},
        {"random 16384", 0x5E7315D2453DD631ull},
        {"random 16385", 0xE3C65DA6F1A47C5Eull},
        {"periodic 50000", 0x2D304C6A830CED1Aull},
        {"skewed symbols", 0xC5541C4A88A9868Eull},
        {"terrain 960x320", 0x425B9618E58DF27Eull},
        {"text 1 MiB", 0xCD1FD002EE0B8C0Cull},
        {"random 1 MiB", 0x2039CF20DFB3B34Cull},
        {"two letters 200000", 0x640322EE8A489A41ull},
        {"biased letters 300000", 0xA8F7CF259C76F2FAull},
    };
    const auto samples = tkx::test::PinnedSamples();
    // Stops before the loop could index past the table when the two lists differ in length.
    ASSERT_EQ(samples.size(), std::size(pinned));
    for (size_t i = 0; i < samples.size(); i++) {
        SCOPED_TRACE(samples[i].name);
        // Ties the digest to its sample: a changed order fails here as a wrong name and not as a
        // puzzling digest.
        ASSERT_EQ(samples[i].name, pinned[i].name);
        EXPECT_EQ(tkx::test::Fingerprint(Encode(samples[i].bytes)), pinned[i].digest);
    }
}

// A digest only tells that a block changed, while the model gives the stream to expect. Just the
// stream is compared here; the header and padding are covered by the digests.
TEST(ZCodecLZ77, SameStreamsAsTheSteps)
{
    // The encoder against a literal model of its steps, on every sample.
    for (const auto& sample : tkx::test::PinnedSamples()) {
        SCOPED_TRACE(sample.name);
        const Bytes block = Encode(sample.bytes);
        // The iterators below start 32 bytes in, which is valid only if the block has at least a
        // header.
        ASSERT_GE(block.size(), 32u);
        // The packed size from the header cuts off the padding, which the model's stream does not
        // have.
        const Bytes stream(block.begin() + 32, block.begin() + 32 + ZCodecLZ77().PackedSize(block.data()));
        EXPECT_TRUE(stream == tkx::test::Lz77ModelStream(sample.bytes));
    }
}
