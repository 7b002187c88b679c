// The "QDLg" codec: block layout, round trips through both decoding forms, and damaged blocks.
#include "course/codec/ZCodecLzh.h"

#include "foundation/codec/LzhCompressor.h"
#include "foundation/core/ZByteBuffer.h"

#include "foundation/codec/tests/support/CodecSamples.h"

#include <gtest/gtest.h>

#include <string>

using tkx::test::Bytes;

namespace {

// The block is copied into a vector and freed through the codec, so callers have nothing to
// release.
Bytes Encode(const Bytes& input)
{
    ZCodecLzh codec;
    BYTE* block = nullptr;
    DWORD length = 0;
    // An empty vector may return null from data(), which Compress refuses with 1. This byte
    // supplies a valid address and is never read, as the length is 0.
    static const BYTE none = 0;
    EXPECT_EQ(codec.Compress(input.empty() ? &none : input.data(), static_cast<int>(input.size()), &block, &length), 0);
    Bytes out(block, block + length);
    codec.FreeBuffer(block);
    return out;
}

// Both decoding forms: the status and the bytes each gives.
struct Decoded {
    int pointerForm;
    int bufferForm;
    // Filled from the buffer form when it succeeds and left empty otherwise; the pointer form
    // contributes its status alone.
    Bytes bytes;
};

// The pointer form is not told how large dst is and takes the block's size word as its limit, so
// `room` should cover what the stream produces. The added byte also keeps dst non-null for an
// empty sample.
Decoded Decode(const Bytes& block, size_t room)
{
    ZCodecLzh codec;
    Decoded d{};
    Bytes dst(room + 1);
    d.pointerForm = codec.Decompress(block.data(), static_cast<DWORD>(block.size()), dst.data());
    ZByteBuffer in(block.data(), static_cast<DWORD>(block.size())), out;
    d.bufferForm = codec.Decompress(in, out);
    if (d.bufferForm == 0)
        d.bytes.assign(out.GetData(), out.GetData() + out.GetSize());
    return d;
}

TEST(ZCodecLzh, EmptyBlockAndSizes)
{
    Bytes block = Encode({});
    EXPECT_EQ(block, (Bytes{0, 0, 0, 0, 0x00, 0x01, 0x00, 0x00, 0x1F, 0xE0, 0x00, 0, 0, 0, 0, 0}));
    ZCodecLzh codec;
    BYTE dst[1] = {0x55};
    // The pointer form accepts a size word of 0, since zero bytes expanded equals zero expected,
    // but it still needs a non-null destination.
    EXPECT_EQ(codec.Decompress(block.data(), static_cast<DWORD>(block.size()), dst), 0);
    EXPECT_EQ(dst[0], 0x55);
    // The buffer form refuses an unpacked size of 0 and leaves the output as it was.
    const BYTE keep[2] = {1, 2};
    ZByteBuffer in(block.data(), static_cast<DWORD>(block.size())), out(keep, 2);
    EXPECT_EQ(codec.Decompress(in, out), 1);
    EXPECT_EQ(out.GetSize(), 2u);

    EXPECT_EQ(codec.UnpackedSize(nullptr), 0u);
    EXPECT_EQ(codec.DataPointer(nullptr), nullptr);
    EXPECT_EQ(codec.PackedSize(block.data()), 0u);
    EXPECT_EQ(codec.DataPointer(block.data()), block.data() + 4);
    EXPECT_EQ(codec.Decompress(block.data(), dst), 1);
    // Rounding (length + 8) down to a multiple of 4 leaves 5 to 8 bytes of padding: a stream of 4
    // gives 12 + 4 = 16 with 8 zeros, and one of 7 gives the same 16 with 5. At 8 the block grows
    // to 20.
    for (auto [stream, size] : {std::pair{1u, 12u}, {4u, 16u}, {5u, 16u}, {7u, 16u}, {8u, 20u}})
        EXPECT_EQ(ZCodecLzh::BlockSize(stream), size) << stream;

    BYTE* made = nullptr;
    DWORD length = 9;
    // A null source is refused even with a length of 0. None of these four calls allocates, so
    // `made` needs no freeing.
    EXPECT_EQ(codec.Compress(nullptr, 0, &made, &length), 1);
    EXPECT_EQ(codec.Compress(keep, 2, nullptr, &length), 1);
    EXPECT_EQ(codec.Compress(keep, 2, &made, nullptr), 1);
    EXPECT_EQ(codec.Compress(keep, -1, &made, &length), 1);
}

TEST(ZCodecLzh, RoundTrips)
{
    for (const auto& sample : tkx::test::RoundTripSamples()) {
        SCOPED_TRACE(sample.name);
        Bytes block = Encode(sample.bytes);
        ZCodecLzh codec;
        ASSERT_EQ(codec.UnpackedSize(block.data()), sample.bytes.size());
        EXPECT_EQ(block.size() % 4, 0u);
        // The stream is the engine's level-4 output, followed by 5 to 8 zero bytes.
        BYTE* packed = nullptr;
        DWORD packedLen = 0;
        ASSERT_TRUE(LzhCompressBuffer(sample.bytes.data(), static_cast<DWORD>(sample.bytes.size()), &packed, &packedLen));
        EXPECT_EQ(block.size(), ZCodecLzh::BlockSize(packedLen));
        EXPECT_TRUE(std::equal(packed, packed + packedLen, block.begin() + 4));
        for (size_t i = 4 + packedLen; i < block.size(); i++)
            EXPECT_EQ(block[i], 0);
        delete[] packed;

        Decoded d = Decode(block, sample.bytes.size());
        EXPECT_EQ(d.pointerForm, 0);
        // The buffer form returns 1 for an unpacked size of 0, so an empty sample is checked
        // through the pointer form alone.
        if (sample.bytes.empty())
            continue;
        ASSERT_EQ(d.bufferForm, 0);
        EXPECT_TRUE(d.bytes == sample.bytes);
    }
}

TEST(ZCodecLzh, DamagedBlocksFail)
{
    Bytes input = tkx::test::FromText("a hole's parts, a hole's parts and its terrain");
    Bytes block = Encode(input);
    // Only the size word changes; the stream still expands to the full text, so a failure comes
    // from the mismatch between the two.
    auto withSize = [&](DWORD size) {
        Bytes b = block;
        TKX_WriteBlockWord(b.data(), size);
        return b;
    };
    struct Case {
        const char* name;
        Bytes block;
    } cases[] = {
        // The sink refuses the bytes past the size word.
        {"size word too small", withSize(static_cast<DWORD>(input.size() - 1))},
        {"size word too large", withSize(static_cast<DWORD>(input.size() + 1))},
        // Far more than a short stream can expand to: refused before allocating.
        {"huge size word", withSize(0xFFFFFFFF)},
        {"shorter than the size word", Bytes{1, 0, 0}},
        {"size word only", Bytes{1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = Decode(c.block, input.size() + 1);
        EXPECT_EQ(d.bufferForm, 1);
        // The pointer form's status is checked only where the size word can be read and fits the
        // destination. For the 46-byte text that admits 45, 47 and 1, and leaves out 0xFFFFFFFF
        // and the three-byte block.
        if (c.block.size() >= 4 && ZCodecLzh().UnpackedSize(c.block.data()) <= input.size() + 1) {
            EXPECT_EQ(d.pointerForm, 1);
        }
    }
    ZCodecLzh codec;
    BYTE dst[4];
    EXPECT_EQ(codec.Decompress(nullptr, 8, dst), 1);
    EXPECT_EQ(codec.Decompress(block.data(), static_cast<DWORD>(block.size()), nullptr), 1);

    // Every cut inside the stream fails (the last stream byte may carry only bits after the end
    // symbol); so do most flipped bits, and none overruns the destination.
    const size_t streamEnd = block.size() - 5;
    // Cuts of 0 to 3 bytes fail on the block length; longer ones keep the size word and lose the
    // end of the stream.
    for (size_t cut = 0; cut + 1 < streamEnd; cut++) {
        Bytes part(block.begin(), block.begin() + static_cast<long>(cut));
        EXPECT_EQ(Decode(part, input.size()).bufferForm, 1) << "cut " << cut;
    }
    // Starting at bit 32 spares the size word, so the pointer form's limit stays at the 46 bytes
    // dst has room for. Bits count from the high end of each byte: 32 flips 0x80 in byte 4, and 39
    // flips 0x01.
    for (size_t bit = 32; bit < block.size() * 8; bit++) {
        Bytes damaged = block;
        damaged[bit / 8] ^= static_cast<BYTE>(0x80 >> (bit % 8));
        Decoded d = Decode(damaged, input.size());
        // Some flips still decode, for example one in the padding; the result must then have the
        // size the block states, though its content may differ.
        if (d.bufferForm == 0) {
            EXPECT_EQ(d.bytes.size(), input.size());
        }
    }
}

}  // namespace
