// Span and run-length pictures: rendering span tables with every record and run bounded,
// ownership in Set, records that keep no data, and the run-length picture's block.
#include <gtest/gtest.h>

#include "foundation/core/ZByteBuffer.h"
#include "imaging/dib/tests/support/ImagingTestSupport.h"
#include "imaging/pictures/ZPicTRLE.h"
#include "imaging/pictures/ZPicTSpan.h"

namespace tkx::test {
namespace {

// Builds span tables and archive records byte by byte, renders or loads them, and compares the
// result with literal expectations. SpanTable lays out records and pixels, SetSpans hands them to
// a picture together with a coloured header, and Rows reads the bitmap back top row first,
// although the records run from the bottom. The tests tell three results of ToDIB apart: 0 for
// success, 1 for a header of the wrong depth, -1 when there is no data to draw from.
class ZPicSpanTest : public ImagingTest {};

// One row's run: columns start up to but not including end, with offset counted from the start of
// the whole table, not from the first pixel. Each record takes 8 bytes, so after two records the
// pixels begin at 16.
struct Span {
    int start, end;
    unsigned long offset;
};

// Records for the rows (bottom row first), then the pixel bytes.
Bytes SpanTable(const std::vector<Span>& spans, const Bytes& pixels)
{
    Bytes t;
    for (const Span& s : spans) {
        // The mask keeps the low 16 bits of a negative column: -2 is stored as 0xFFFE and has to
        // be read back as a signed value.
        Append16(t, static_cast<unsigned>(s.start) & 0xFFFF);
        Append16(t, static_cast<unsigned>(s.end) & 0xFFFF);
        Append32(t, s.offset);
    }
    Append(t, pixels);
    return t;
}

// A span picture over an 8-bit header whose colour i is (i, 2i, 3i), adopting both parts.
void SetSpans(ZPicTSpan& picture, int width, int height, const Bytes& table, SHORT bits = 8)
{
    auto* header = new ZPixiDIB(bits, width, height);
    // RGBQUAD starts with blue, so 3i is the blue part and i the red. The casts wrap above 255:
    // entry 86 gets blue 258 - 256 = 2.
    for (int i = 0; i < header->GetNumColorsInTable(); ++i)
        header->GetColorTable()[i] = RGBQUAD{static_cast<BYTE>(3 * i), static_cast<BYTE>(2 * i), static_cast<BYTE>(i), 0};
    picture.Set(header, TRUE, new ZByteBuffer(table.data(), static_cast<DWORD>(table.size())), TRUE);
}

std::vector<Bytes> Rows(ZDIB& dib)
{
    std::vector<Bytes> rows;
    for (int y = 0; y < dib.GetHeight(); ++y) {
        // Asking for the address of each row hides the row order and the padding. One byte is
        // taken per pixel, so this suits 8-bit bitmaps only.
        const BYTE* p = dib.GetPixi()->GetPixelAddress(0, y);
        rows.emplace_back(p, p + dib.GetWidth());
    }
    return rows;
}

TEST_F(ZPicSpanTest, RendersOneRunPerRowFromTheBottom)
{
    ZPicTSpan picture;
    // Three records fill 24 bytes. The bottom row takes A0 and A1 from offset 24 into columns 0
    // and 1, the middle row A2 and A3 from 26 into columns 1 and 2, and the top run starts at
    // column 5 of a 4-pixel row, so nothing is drawn.
    SetSpans(picture, 4, 3, SpanTable({{0, 2, 24}, {1, 3, 26}, {5, 6, 28}}, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4}));
    EXPECT_EQ(picture.GetWidth(), 4);
    EXPECT_EQ(picture.GetHeight(), 3);
    EXPECT_EQ(picture.GetBitCount(), 8);
    // 1064 is the 40-byte header plus 256 colours of 4 bytes; 29 is the 24 bytes of records plus 5
    // pixels. The store size is 4 bytes larger.
    EXPECT_EQ(picture.GetDataSize(), 1064u + 29u);
    EXPECT_EQ(picture.GetStoreSize(), 1064u + 33u);
    ZDIB dib;
    MakePatterned(dib, 8, 4, 3, 1);
    ASSERT_EQ(picture.ToDIB(dib), 0);
    const std::vector<Bytes> rows = {{0, 0, 0, 0}, {0, 0xA2, 0xA3, 0}, {0xA0, 0xA1, 0, 0}};
    EXPECT_EQ(Rows(dib), rows);
    EXPECT_EQ(dib.GetColorTable()[7].rgbRed, 7);
    EXPECT_EQ(dib.GetColorTable()[7].rgbBlue, 21);
}

TEST_F(ZPicSpanTest, BoundsEveryRecordAndRunByTheRowAndTheTable)
{
    struct Case {
        const char* name;
        std::vector<Span> spans;
        Bytes pixels;
        Bytes bottom;  // the bottom row; the row above is always empty
    };
    // Clipping on the left must also skip source bytes: a start of -2 drops pixels 1 and 2, so
    // column 0 shows 3. A run from 1 to 5 with only two bytes left in the table fills columns 1
    // and 2 and leaves the rest 0. The huge offsets catch 32-bit sums: 0xFFFFFFFF + 1 would wrap
    // to the start of the table.
    const Case cases[] = {
        {"negative start clipped", {{-2, 3, 16}, {0, 0, 0}}, {1, 2, 3, 4, 5}, {3, 4, 5, 0, 0}},
        {"end past the row", {{3, 9, 16}, {0, 0, 0}}, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 1, 2}},
        {"start past the row", {{5, 7, 16}, {0, 0, 0}}, {1, 2}, {0, 0, 0, 0, 0}},
        {"end before start", {{3, 1, 16}, {0, 0, 0}}, {1, 2}, {0, 0, 0, 0, 0}},
        {"run cut at the table end", {{1, 5, 16}, {0, 0, 0}}, {7, 8}, {0, 7, 8, 0, 0}},
        {"offset past the table", {{0, 2, 900}, {0, 0, 0}}, {7, 8}, {0, 0, 0, 0, 0}},
        {"huge offset", {{0, 2, 0xFFFFFFFF}, {-32768, 32767, 0xFFFFFFF0}}, {7, 8}, {0, 0, 0, 0, 0}},
        // The table holds only the first record: the second row stays empty.
        {"records outside the table", {{0, 1, 8}}, {9}, {9, 0, 0, 0, 0}},
        {"no records at all", {}, {}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZPicTSpan picture;
        SetSpans(picture, 5, 2, SpanTable(c.spans, c.pixels));
        ZDIB dib;
        ASSERT_EQ(picture.ToDIB(dib), 0);
        const std::vector<Bytes> rows = {Bytes(5, 0), c.bottom};
        EXPECT_EQ(Rows(dib), rows);
    }
}

TEST_F(ZPicSpanTest, RefusesHeadersThatAreNotEightBit)
{
    for (SHORT bits : {4, 16, 24}) {
        ZPicTSpan picture;
        SetSpans(picture, 4, 1, SpanTable({{0, 4, 8}}, {1, 2, 3, 4}), bits);
        ZDIB dib;
        // The bitmap differs from the picture in size as well as content, so a refusal that came
        // after resizing it would show in the saved bytes.
        MakePatterned(dib, 8, 2, 2, 3);
        Bytes before = SaveBytes(dib);
        EXPECT_EQ(picture.ToDIB(dib), 1) << bits;
        EXPECT_EQ(SaveBytes(dib), before);
    }
}

TEST_F(ZPicSpanTest, SetCopiesWhatItDoesNotAdoptAndRecordsKeepNoData)
{
    // Both parts live on the stack and are passed with FALSE, so the picture must hold copies. The
    // negative height makes the header top-down, yet the picture reports 2.
    ZPixiDIB header(8, 3, -2);
    header.GetColorTable()[1] = RGBQUAD{1, 2, 3, 0};
    // Both rows point at the same three bytes at offset 16; records may share pixels.
    Bytes table = SpanTable({{0, 3, 16}, {0, 3, 16}}, {1, 1, 1});
    ZByteBuffer spans(table.data(), static_cast<DWORD>(table.size()));
    ZPicTSpan picture;
    ASSERT_TRUE(picture.Set(&header, FALSE, &spans, FALSE));
    EXPECT_NE(picture.GetHeader(), &header);
    EXPECT_NE(picture.GetSpans(), &spans);
    EXPECT_EQ(picture.GetHeight(), 2);
    std::unique_ptr<ZPic> clone(picture.Clone());
    ZDIB a, b;
    ASSERT_EQ(picture.ToDIB(a), 0);
    ASSERT_EQ(clone->ToDIB(b), 0);
    EXPECT_EQ(SaveBytes(a), SaveBytes(b));
    EXPECT_EQ(a.GetColorTable()[1].rgbGreen, 2);

    Bytes expected = ClassTag("ZPicTSpan");
    // After the class tag come only depth 8, width 3 and height 2 between two 277 values; neither
    // the colours nor the span table is written.
    for (DWORD v : {277u, 8u, 3u, 2u, 277u})
        Append32(expected, v);
    StarFile star(dir / "span.course");
    EXPECT_EQ(star.Store(&picture, "Span"), expected);
    std::unique_ptr<CObject> loaded(star.Load("Span", RUNTIME_CLASS(ZPic)));
    ZPicTSpan* back = dynamic_cast<ZPicTSpan*>(loaded.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetWidth(), 3);
    EXPECT_EQ(back->GetHeader(), nullptr);
    EXPECT_EQ(back->GetDataSize(), 0u);
    // The loaded picture knows its size but has no header or spans, hence -1 instead of an empty
    // bitmap.
    EXPECT_EQ(back->ToDIB(a), -1);
}

TEST_F(ZPicSpanTest, RunLengthPicturesKeepTheirBlockAndDecodeNothing)
{
    ZDIB dib;
    MakePatterned(dib, 16, 5, 2, 4);
    ZPicTRLE picture;
    // FromDIB reports success although it takes only the size and depth: no block exists
    // afterwards, so ToDIB fails.
    EXPECT_EQ(picture.FromDIB(dib), 0);
    EXPECT_EQ(picture.GetWidth(), 5);
    EXPECT_EQ(picture.GetBitCount(), 16);
    EXPECT_EQ(picture.GetDataSize(), 0u);
    EXPECT_EQ(picture.ToDIB(dib), -1);

    // A stored block survives a record and a copy; the bitmap is left as it is.
    Bytes record = ClassTag("ZPicTRLE");
    // The last value, 5, is the length of the block that follows; the stored size of 9 checked
    // below is this 4-byte length plus the 5 bytes.
    for (DWORD v : {277u, 8u, 7u, 3u, 277u, 5u})
        Append32(record, v);
    Append(record, {1, 2, 3, 4, 5});
    CObject* object = nullptr;
    ASSERT_EQ(LoadRecord(record, RUNTIME_CLASS(ZPic), &object), "");
    std::unique_ptr<ZPicTRLE> loaded(dynamic_cast<ZPicTRLE*>(object));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetStoreSize(), 9u);
    EXPECT_EQ(StoreRecord(loaded.get()), record);
    std::unique_ptr<ZPic> clone(loaded->Clone());
    EXPECT_EQ(StoreRecord(clone.get()), record);
    Bytes before = SaveBytes(dib);
    EXPECT_EQ(loaded->ToDIB(dib), 0);
    EXPECT_EQ(SaveBytes(dib), before);

    // Size 0: no block.
    Put32(record, record.size() - 9, 0);
    // The length field stood 9 bytes from the end, before the 5 bytes of the block. With the block
    // cut off it is the last 4 bytes, which is where the final case writes 6 with nothing behind
    // it.
    record.resize(record.size() - 5);
    ASSERT_EQ(LoadRecord(record, RUNTIME_CLASS(ZPic), &object), "");
    std::unique_ptr<ZPic> empty(dynamic_cast<ZPic*>(object));
    EXPECT_EQ(empty->ToDIB(dib), -1);
    // A size beyond the data.
    Put32(record, record.size() - 4, 6);
    EXPECT_EQ(LoadRecord(record, RUNTIME_CLASS(ZPic)), "CArchiveException");
}

}  // namespace
}  // namespace tkx::test
