// GFX pictures: the colour-list record rendered bottom row first, storing the record that
// loading reads, and damaged records.
#include <gtest/gtest.h>

#include "foundation/core/ZByteBuffer.h"
#include "imaging/dib/tests/support/ImagingTestSupport.h"
#include "imaging/pictures/ZPicGFX.h"

namespace tkx::test {
namespace {

// Checks GFX pictures with records assembled by hand. GFXRecord lays out the bytes and Load turns
// them into a picture through the archive, so the tests control each colour and pixel. Rendering
// is compared as RGB rows, storing is compared with the input record byte for byte, and damaged
// records have to raise an archive exception.
class ZPicGFXTest : public ImagingTest {};

// A ZPicGFX object: class tag, count, colours, width, height, pixels.
Bytes GFXRecord(const std::vector<std::array<BYTE, 3>>& colours, DWORD width, DWORD height, const Bytes& pixels)
{
    // Colours take three bytes each in red, green, blue order, and the pixel rows follow without
    // padding. Nothing checks that the pixel count fits width * height, which lets the damage test
    // build records that disagree with themselves.
    Bytes r = ClassTag("ZPicGFX");
    Append32(r, static_cast<unsigned long>(colours.size()));
    for (const auto& c : colours)
        r.insert(r.end(), c.begin(), c.end());
    Append32(r, width);
    Append32(r, height);
    Append(r, pixels);
    return r;
}

std::unique_ptr<ZPicGFX> Load(const Bytes& record)
{
    CObject* object = nullptr;
    EXPECT_EQ(LoadRecord(record, RUNTIME_CLASS(ZPic), &object), "");
    // An object of another class gives a null result, so callers assert the pointer before using
    // it.
    return std::unique_ptr<ZPicGFX>(dynamic_cast<ZPicGFX*>(object));
}

TEST_F(ZPicGFXTest, RendersTheStoredRowsBottomRowFirst)
{
    auto picture = Load(GFXRecord({{255, 0, 0}, {0, 0, 255}}, 3, 2, {0, 1, 0, 1, 1, 1}));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetBitCount(), 8);
    EXPECT_EQ(picture->GetWidth(), 3);
    // 40 bytes of info header and 256 * 4 of colour table make 1064. The 6 pixels are counted
    // unpadded, although a bitmap row of 3 pixels takes 4 bytes.
    EXPECT_EQ(picture->GetDataSize(), 1064u + 6u);
    ZDIB dib;
    ASSERT_EQ(picture->ToDIB(dib), 0);
    Bytes red = {255, 0, 0}, blue = {0, 0, 255};
    Bytes expected;
    // The second stored row, 1 1 1, is the top row and gives three blues; the first, 0 1 0, comes
    // below it as red, blue, red.
    for (const Bytes* c : {&blue, &blue, &blue, &red, &blue, &red})
        Append(expected, *c);
    EXPECT_EQ(RGBOf(dib), expected);
    for (int i = 2; i < 256; ++i)
        ASSERT_EQ(dib.GetColorTable()[i].rgbRed | dib.GetColorTable()[i].rgbGreen | dib.GetColorTable()[i].rgbBlue, 0) << i;

    std::unique_ptr<ZPic> clone(picture->Clone());
    ZDIB copy;
    ASSERT_EQ(clone->ToDIB(copy), 0);
    EXPECT_EQ(SaveBytes(copy), SaveBytes(dib));
}

TEST_F(ZPicGFXTest, StoresTheRecordItsLoadReads)
{
    std::vector<std::array<BYTE, 3>> colours(256);
    // The green value wraps modulo 256: entry 100 gets 300 - 256 = 44. The three channels follow
    // different rules, so exchanged channels would show in the comparison.
    for (int i = 0; i < 256; ++i)
        colours[static_cast<size_t>(i)] = {static_cast<BYTE>(i), static_cast<BYTE>(i * 3), static_cast<BYTE>(255 - i)};
    Bytes pixels;
    for (int i = 0; i < 5 * 3; ++i)
        pixels.push_back(static_cast<BYTE>(i * 17));
    const Bytes record = GFXRecord(colours, 5, 3, pixels);
    auto picture = Load(record);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(StoreRecord(picture.get()), record);

    StarFile star(dir / "gfx.course");
    EXPECT_EQ(star.Store(picture.get(), "GFX"), record);
    std::unique_ptr<CObject> loaded(star.Load("GFX", RUNTIME_CLASS(ZPic)));
    ZPicGFX* back = dynamic_cast<ZPicGFX*>(loaded.get());
    ASSERT_NE(back, nullptr);
    ZDIB a, b;
    ASSERT_EQ(picture->ToDIB(a), 0);
    ASSERT_EQ(back->ToDIB(b), 0);
    EXPECT_EQ(SaveBytes(a), SaveBytes(b));

    // An empty picture stores an empty record and loads back empty.
    ZPicGFX empty;
    ZDIB dib;
    EXPECT_EQ(empty.ToDIB(dib), -1);
    const Bytes none = GFXRecord({}, 0, 0, {});
    EXPECT_EQ(StoreRecord(&empty), none);
    auto again = Load(none);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ToDIB(dib), -1);
    EXPECT_EQ(again->GetDataSize(), 0u);
}

TEST_F(ZPicGFXTest, DamagedRecordsThrow)
{
    const Bytes good = GFXRecord({{1, 2, 3}, {4, 5, 6}}, 2, 2, {0, 1, 1, 0});
    const size_t tag = ClassTag("ZPicGFX").size();
    std::vector<Bytes> cases;
    // The record has 22 bytes after the tag, with field borders at 4, 10, 14 and 18. Starting at 1
    // and stepping by 2 keeps the cuts on odd offsets, so each falls inside a field; the last, at
    // 21, loses one pixel.
    for (size_t cut = tag + 1; cut < good.size(); cut += 2)
        cases.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
    Bytes many = good;
    // One colour more than the 256 that an 8-bit picture can index.
    Put32(many, tag, 257);
    cases.push_back(many);
    // The sizes aim at arithmetic limits: 0x10000 * 0x10000 is 0 in 32 bits, 0x80000000 is
    // negative as a signed width, and 0xFFFFFFFF is -1 as a signed height. The few pixel bytes
    // supplied cannot satisfy the true products.
    cases.push_back(GFXRecord({}, 0x10000, 0x10000, {1, 2, 3}));
    cases.push_back(GFXRecord({}, 0x80000000u, 1, Bytes(16, 0)));
    cases.push_back(GFXRecord({}, 3, 0xFFFFFFFF, Bytes(16, 0)));
    for (const Bytes& c : cases) {
        SCOPED_TRACE(c.size());
        EXPECT_EQ(LoadRecord(c, RUNTIME_CLASS(ZPic)), "CArchiveException");
    }
}

}  // namespace
}  // namespace tkx::test
