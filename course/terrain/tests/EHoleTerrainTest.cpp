// EHoleTerrain and EHeightGrid: defaults, the sample extent, the terrain record and damaged
// sample blocks.
#include "course/terrain/EHoleTerrain.h"

#include <gtest/gtest.h>

#include "RecordBytes.h"

using tkx::test::LoadFailure;
using tkx::test::LoadRecord;
using tkx::test::RecordBytes;
using tkx::test::RecordImage;
using tkx::test::StoreRecord;

namespace {

// Checks the terrain's starting state, its extent, the exact bytes of its record and its refusal
// of sample blocks of the wrong size. Records are stored to and loaded from memory images, and the
// damaged ones are built by hand. This constant is the byte size of a full grid, 614400, from
// which the good and the slightly wrong counts are derived.
constexpr size_t kBytes = 960 * 320 * 2;

TEST(EHoleTerrain, Defaults)
{
    EHoleTerrain terrain;
    EXPECT_EQ(terrain.GetWidth(), 960);
    EXPECT_EQ(terrain.GetHeight(), 320);
    // Stops here if the grid could not be allocated, since the loop below reads through the
    // pointer.
    ASSERT_NE(terrain.GetData(), nullptr);
    for (size_t i = 0; i < terrain.GetSampleCount(); ++i)
        ASSERT_EQ(terrain.GetData()[i], 0) << i;
    EXPECT_EQ(terrain.m_nGridValues[0], 0);
    EXPECT_EQ(terrain.m_nGridValues[1], -1);
    EXPECT_EQ(terrain.m_nGridValues[2], 32767);
    EXPECT_EQ(terrain.m_dSpacingX, 0.6096);
    EXPECT_EQ(terrain.m_dSpacingY, 0.6096);
    EXPECT_EQ(terrain.m_dHeightUnit, 0.003048);
    EXPECT_EQ(terrain.m_dInvSpacingX, 1.0 / 0.6096);
    EXPECT_EQ(terrain.m_dInvSpacingY, 1.0 / 0.6096);
    EXPECT_EQ(terrain.m_dInvHeightUnit, 1.0 / 0.003048);
    EXPECT_EQ(terrain.m_nFlag, 0);
    // The product may round differently from the literal, so these two allow a few units in the
    // last place; the values above come from the same constants or divisions and compare exactly.
    EXPECT_DOUBLE_EQ(terrain.GetWidth() * terrain.m_dSpacingX, 585.216);
    EXPECT_DOUBLE_EQ(terrain.GetHeight() * terrain.m_dSpacingY, 195.072);
}

TEST(EHoleTerrain, ExtentOfSamples)
{
    EHoleTerrain terrain;
    // The filler 17 lies between the two marked samples, so neither limit can come from it.
    std::vector<WORD> samples(terrain.GetSampleCount(), 17);
    samples[0] = 5;
    samples[1000] = 900;
    terrain.SetSamples(samples.data());
    EXPECT_EQ(terrain.GetLeastSample(), 5);
    EXPECT_EQ(terrain.GetGreatestSample(), 900);
    const double want[6] = {0, 0, 5, 960, 320, 900};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(terrain.GetExtent()[i], want[i]) << i;
    // Samples compare unsigned: 0xFFFF is the greatest.
    samples[2] = 0xFFFF;
    terrain.SetSamples(samples.data());
    EXPECT_EQ(terrain.GetGreatestSample(), 0xFFFF);
    std::vector<WORD> back(terrain.GetSampleCount());
    terrain.GetSamples(back.data());
    EXPECT_EQ(back, samples);
}

TEST(EHoleTerrain, RecordGoldenBytesAndRoundTrip)
{
    EHoleTerrain terrain;
    // SetSample does not touch the extent, which is why the greatest sample is checked only on the
    // loaded copy. The corners (0, 0) and (959, 319) are the first and last of the 307200 samples,
    // index 0 and 319 * 960 + 959 = 307199.
    terrain.SetSample(0, 0, 0x1234);
    terrain.SetSample(959, 319, 0xBEEF);
    terrain.SetSample(1, 0, 7);
    const RecordImage stored = StoreRecord([&](CArchive& ar) { terrain.Serialize(ar); });
    // Version and byte count take four bytes each, ahead of the samples.
    ASSERT_EQ(stored.size(), 4 + 4 + kBytes);
    RecordBytes want;
    // Sample (1, 0) directly follows (0, 0) because rows are stored one after another. The three
    // marked samples take 6 bytes, so kBytes - 6 bytes of fill lie between the second and the
    // last.
    want.U32(8).U32(614400).U16(0x1234).U16(7).Fill(kBytes - 6).U16(0xBEEF);
    EXPECT_EQ(stored, want.bytes);

    EHoleTerrain back;
    EXPECT_EQ(LoadRecord(stored, [&](CArchive& ar) { back.Serialize(ar); }), 0u);
    EXPECT_EQ(back.GetSample(0, 0), 0x1234);
    EXPECT_EQ(back.GetSample(959, 319), 0xBEEF);
    EXPECT_EQ(back.GetGreatestSample(), 0xBEEF);
    EXPECT_EQ(StoreRecord([&](CArchive& ar) { back.Serialize(ar); }), stored);
    // The older archive form writes nothing.
    EXPECT_TRUE(StoreRecord([&](CArchive& ar) { back.SerializeKelm(ar); }).empty());
}

TEST(EHoleTerrain, DamagedRecordsLeaveTheSamples)
{
    // The short, over and odd cases deliver the bytes they announce and fail on the size
    // comparison; others announce more than follows, or end before the count. Only a count of 0
    // loads quietly.
    struct Case {
        const char* what;
        RecordImage bytes;
        bool throws;
    } cases[] = {
        {"byte count 0", RecordBytes().U32(8).U32(0).bytes, false},
        {"one sample short", RecordBytes().U32(8).U32(kBytes - 2).Fill(kBytes - 2, 1).bytes, true},
        {"one sample over", RecordBytes().U32(8).U32(kBytes + 2).Fill(kBytes + 2, 1).bytes, true},
        {"odd count", RecordBytes().U32(8).U32(3).Fill(3, 1).bytes, true},
        {"count beyond the data", RecordBytes().U32(8).U32(kBytes).Fill(100, 1).bytes, true},
        {"huge count", RecordBytes().U32(8).U32(0xFFFFFFF0u).Fill(10, 1).bytes, true},
        {"no count", RecordBytes().U32(8).bytes, true},
    };
    for (const Case& c : cases) {
        // A fresh grid for each case, so one case cannot hide what another changed.
        EHoleTerrain terrain;
        terrain.SetSample(3, 3, 42);
        // LoadFailure gives -1 when the load raised nothing.
        const bool threw = LoadFailure(c.bytes, [&](CArchive& ar) { terrain.Serialize(ar); }) != -1;
        EXPECT_EQ(threw, c.throws) << c.what;
        // The 42 shows that old samples survive, and the 0 at the origin that no leading part of
        // the block was copied in.
        EXPECT_EQ(terrain.GetSample(3, 3), 42) << c.what;
        EXPECT_EQ(terrain.GetSample(0, 0), 0) << c.what;
    }
}

TEST(EHoleTerrain, SampleBytesOfAnotherSizeAreRefused)
{
    EHoleTerrain terrain;
    std::vector<BYTE> bytes(kBytes, 0);
    bytes[0] = 0x34;
    bytes[1] = 0x12;
    EXPECT_TRUE(terrain.SetSampleBytes(bytes.data(), static_cast<DWORD>(bytes.size())));
    EXPECT_EQ(terrain.GetSample(0, 0), 0x1234);
    EXPECT_EQ(terrain.GetGreatestSample(), 0x1234);
    // Changed so that a wrongly accepted block would show: the first sample would then read 0x1299
    // instead of 0x1234.
    bytes[0] = 0x99;
    EXPECT_FALSE(terrain.SetSampleBytes(bytes.data(), static_cast<DWORD>(bytes.size() - 2)));
    // Size 0 is refused here because the grid is not empty; the record loader accepts a count of 0
    // only by not making this call.
    EXPECT_FALSE(terrain.SetSampleBytes(bytes.data(), 0));
    EXPECT_EQ(terrain.GetSample(0, 0), 0x1234);
}

}  // namespace
