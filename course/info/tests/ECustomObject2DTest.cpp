// Tests of ECustomObject2D: defaults, the newer record's bytes with and without a block, the
// stored block size that keeps the reader in step, and refused records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/tests/support/CauseOf.h"
#include "RecordBytes.h"
#include "course/info/ECustomObject2D.h"

using tkx::test::CauseOf;
using tkx::test::LoadRecord;
using tkx::test::RecordBytes;
using tkx::test::RecordImage;
using tkx::test::StoreRecord;

namespace {

RecordImage Store(ECustomObject2D& o)
{
    return StoreRecord([&](CArchive& ar) { o.Serialize(ar); });
}

uint64_t Load(ECustomObject2D& o, const RecordImage& bytes)
{
    return LoadRecord(bytes, [&](CArchive& ar) { o.SerializeHMO(ar); });
}

// The record up to its block size field, from the record table: version, name, type, flags,
// byte 2, byte 1, view count, the five image values, height, half width.
RecordBytes Head(const std::string& name, uint8_t type, uint16_t flags, uint8_t byte2, uint8_t byte1, uint8_t views,
                 const std::vector<uint16_t>& five, double height, double halfWidth)
{
    RecordBytes r;
    r.U32(8).Str(name).U8(type).U16(flags).U8(byte2).U8(byte1).U8(views);
    for (uint16_t v : five)
        r.U16(v);
    r.F64(height).F64(halfWidth);
    return r;
}

// An object as the custom data makes it: a 4 m wide, 9 m high tree with three views.
ECustomObject2D ConverterObject()
{
    ECustomObject2D o;
    o.m_dHalfWidth = 2.0;
    o.m_dHeight = 9.0;
    o.m_nType = 1;
    o.m_nViewCount = 3;
    o.m_nFlags = 0x8;
    o.m_nImageHeight = 120;
    o.m_nImageWidth = 64;
    o.m_nCanopy = 30;
    o.m_nHorizontalAnchor = 32;
    o.m_nExtraValue = 7;
    o.m_strName = "Oak.pcx";
    o.m_nLastWord = 1;
    return o;
}

void ExpectDefaults(const ECustomObject2D& o)
{
    EXPECT_EQ(o.m_dHalfWidth, 0.0);
    EXPECT_EQ(o.m_dHeight, 0.0);
    EXPECT_EQ(o.m_nType, 255);
    EXPECT_EQ(o.m_nByte1, 0);
    EXPECT_EQ(o.m_nByte2, 0);
    EXPECT_EQ(o.m_nViewCount, 0);
    EXPECT_EQ(o.m_nFlags, 0);
    EXPECT_EQ(o.m_nImageHeight, 0);
    EXPECT_EQ(o.m_nImageWidth, 0);
    EXPECT_EQ(o.m_nCanopy, 0);
    EXPECT_EQ(o.m_nHorizontalAnchor, 0);
    EXPECT_EQ(o.m_nExtraValue, 0);
    EXPECT_TRUE(o.m_strName.IsEmpty());
    EXPECT_FALSE(o.HasBlock());
    EXPECT_EQ(o.m_nLastWord, 0u);
}

}  // namespace

TEST(CustomObject2D, DefaultsAfterConstructionAndReset)
{
    ECustomObject2D o;
    ExpectDefaults(o);
    EXPECT_EQ(o.GetBlockWordCount(), 1u);
    o = ConverterObject();
    o.m_block.assign(4, 5);
    o.Reset();
    ExpectDefaults(o);
}

TEST(CustomObject2D, ConverterObjectStoresBlockSizeZeroThenTheLastWord)
{
    ECustomObject2D o = ConverterObject();
    const RecordImage golden =
        Head("Oak.pcx", 1, 0x8, 0, 0, 3, {120, 64, 30, 32, 7}, 9.0, 2.0).U32(0).U32(1).bytes;
    ASSERT_EQ(Store(o), golden);
    // 45 bytes with an empty name (4 + 1 + 1 + 2 + 1 + 1 + 1 + 10 + 8 + 8 + 4 + 4); the
    // name adds its 7 bytes.
    EXPECT_EQ(golden.size(), 45u + 7);

    ECustomObject2D back;
    back.m_block.assign(3, 9);  // an old block is freed by the load
    EXPECT_EQ(Load(back, golden), 0u);
    EXPECT_EQ(back.m_dHalfWidth, 2.0);
    EXPECT_EQ(back.m_dHeight, 9.0);
    EXPECT_EQ(back.m_nType, 1);
    EXPECT_EQ(back.m_nByte1, 0);
    EXPECT_EQ(back.m_nByte2, 0);
    EXPECT_EQ(back.m_nViewCount, 3);
    EXPECT_EQ(back.m_nFlags, 0x8);
    EXPECT_EQ(back.m_nImageHeight, 120);
    EXPECT_EQ(back.m_nImageWidth, 64);
    EXPECT_EQ(back.m_nCanopy, 30);
    EXPECT_EQ(back.m_nHorizontalAnchor, 32);
    EXPECT_EQ(back.m_nExtraValue, 7);
    EXPECT_EQ(std::string(back.m_strName), "Oak.pcx");
    EXPECT_FALSE(back.HasBlock());
    EXPECT_EQ(back.m_nLastWord, 1u);
    EXPECT_EQ(Store(back), golden);
}

TEST(CustomObject2D, BlockOfTwoByThreeByFourViewsStoresOneHundredBytes)
{
    ECustomObject2D o;
    o.m_nByte1 = 2;
    o.m_nByte2 = 3;
    o.m_nViewCount = 4;
    ASSERT_EQ(o.GetBlockWordCount(), 25u);
    for (DWORD i = 0; i < 25; ++i)
        o.m_block.push_back(0x01020304u * (i + 1));
    o.m_nLastWord = 0xCAFEF00D;

    RecordBytes golden = Head("", 255, 0, 3, 2, 4, {0, 0, 0, 0, 0}, 0.0, 0.0).U32(100);
    for (DWORD i = 0; i < 25; ++i)
        golden.U32(0x01020304u * (i + 1));
    golden.U32(0xCAFEF00D);
    const RecordImage bytes = Store(o);
    ASSERT_EQ(bytes, golden.bytes);
    EXPECT_EQ(bytes.size(), 45u + 100);

    ECustomObject2D back;
    EXPECT_EQ(Load(back, bytes), 0u);
    EXPECT_EQ(back.m_block, o.m_block);
    EXPECT_EQ(back.m_nLastWord, 0xCAFEF00Du);
    EXPECT_EQ(Store(back), bytes);
}

TEST(CustomObject2D, StoringWritesTheWordsTheCountsDescribe)
{
    // A block that does not match its counts (changed after it was made) is written as the
    // counts say: missing words as 0, surplus words left out, never read past the block.
    struct Case {
        std::vector<DWORD> block;
        std::vector<uint32_t> written;
    };
    const std::vector<Case> cases = {
        {{7}, {7, 0, 0}},
        {{7, 8, 9}, {7, 8, 9}},
        {{7, 8, 9, 10, 11}, {7, 8, 9}},
    };
    for (const Case& k : cases) {
        ECustomObject2D o;
        o.m_nByte1 = 1;
        o.m_nByte2 = 1;
        o.m_nViewCount = 2;  // 1 x 1 x 2 + 1 = 3 words
        o.m_block = k.block;
        RecordBytes golden = Head("", 255, 0, 1, 1, 2, {0, 0, 0, 0, 0}, 0.0, 0.0).U32(12);
        for (uint32_t w : k.written)
            golden.U32(w);
        EXPECT_EQ(Store(o), golden.U32(0).bytes);
    }
}

TEST(CustomObject2D, LoadingHonoursTheStoredBlockSize)
{
    // 1 x 1 x 1 + 1 = 2 words; the stored block is 4 bytes longer, which are passed over so
    // that the last word is the one after them.
    const RecordImage longer =
        Head("Rock.pcx", 3, 0, 1, 1, 1, {1, 2, 3, 4, 5}, 1.5, 0.5).U32(12).U32(0x11).U32(0x22).U32(0xBAD).U32(1).bytes;
    ECustomObject2D o;
    EXPECT_EQ(Load(o, longer), 0u);
    EXPECT_EQ(o.m_block, (std::vector<DWORD>{0x11, 0x22}));
    EXPECT_EQ(o.m_nLastWord, 1u);
    // Stored again, the record takes the size its counts give.
    EXPECT_EQ(Store(o), Head("Rock.pcx", 3, 0, 1, 1, 1, {1, 2, 3, 4, 5}, 1.5, 0.5).U32(8).U32(0x11).U32(0x22).U32(1).bytes);

    // A size that is not a whole number of words is honoured too.
    const RecordImage odd = Head("", 3, 0, 0, 0, 0, {0, 0, 0, 0, 0}, 0, 0).U32(6).U32(0x44).U16(0xBAD).U32(2).bytes;
    EXPECT_EQ(Load(o, odd), 0u);
    EXPECT_EQ(o.m_block, (std::vector<DWORD>{0x44}));
    EXPECT_EQ(o.m_nLastWord, 2u);

    // Trailing bytes after the record are not the record's.
    RecordImage trailing = Head("", 3, 0, 0, 0, 0, {0, 0, 0, 0, 0}, 0, 0).U32(0).U32(3).bytes;
    trailing.push_back(0xEE);
    EXPECT_EQ(Load(o, trailing), 1u);
    EXPECT_FALSE(o.HasBlock());
    EXPECT_EQ(o.m_nLastWord, 3u);
}

TEST(CustomObject2D, RefusedAndShortRecords)
{
    const int eof = CArchiveException::endOfFile, bad = CArchiveException::badIndex;
    // byte 1 = byte 2 = view count = 2: 9 words, 36 bytes.
    auto head = [] { return Head("Bush.pcx", 2, 0, 2, 2, 2, {1, 2, 3, 4, 5}, 1.0, 1.0); };
    const RecordImage whole = head().U32(36).Fill(36, 0x5A).U32(1).bytes;
    struct Case {
        const char* what;
        RecordImage bytes;
        int cause;
    };
    std::vector<Case> cases = {
        {"empty", {}, eof},
        {"version only", RecordBytes().U32(8).bytes, eof},
        {"name cut short", RecordBytes().U32(8).U8(10).Raw("Bush").bytes, eof},
        {"no block size", head().bytes, eof},
        {"block smaller than its counts", head().U32(32).Fill(32).U32(1).bytes, bad},
        {"block size one byte short", head().U32(35).Fill(35).U32(1).bytes, bad},
        {"block size beyond the data", head().U32(40).Fill(36).U32(1).bytes, eof},
        {"block size with its top bit set", head().U32(0x80000024).Fill(36).U32(1).bytes, eof},
        {"block size of all ones", head().U32(0xFFFFFFFF).Fill(64).bytes, eof},
        {"no last word", head().U32(36).Fill(36).bytes, eof},
        {"last word cut short", head().U32(36).Fill(36).U16(1).bytes, eof},
        {"whole record", whole, -1 /* nothing thrown */},
    };
    // Every cut of the whole record ends early.
    for (size_t n = 0; n < whole.size(); n += 7)
        cases.push_back({"cut", RecordImage(whole.begin(), whole.begin() + static_cast<long>(n)), eof});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SCOPED_TRACE(k.bytes.size());
        ECustomObject2D o;
        EXPECT_EQ(CauseOf<CArchiveException>([&] { Load(o, k.bytes); }), k.cause);
    }
}

TEST(CustomObject2D, LargestBlockRoundTrips)
{
    ECustomObject2D o;
    o.m_nByte1 = o.m_nByte2 = o.m_nViewCount = 255;
    const DWORD words = o.GetBlockWordCount();
    ASSERT_EQ(words, 255u * 255 * 255 + 1);
    o.m_block.resize(words);
    for (DWORD i = 0; i < words; ++i)
        o.m_block[i] = i * 2654435761u;
    const RecordImage bytes = Store(o);
    ASSERT_EQ(bytes.size(), 45u + words * 4);
    ECustomObject2D back;
    EXPECT_EQ(Load(back, bytes), 0u);
    EXPECT_TRUE(back.m_block == o.m_block);
}
