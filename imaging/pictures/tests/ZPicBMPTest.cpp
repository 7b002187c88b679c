// BMP pictures: made from bitmaps, their record through a star-file stream, loading from
// files, memory and resources, headers of both kinds, and damaged bytes and records.
#include <gtest/gtest.h>

#include "imaging/dib/tests/support/ImagingTestSupport.h"
#include "imaging/pictures/ZPicBMP.h"
#include "platform/base/Resources.h"

namespace tkx::test {
namespace {

// Checks BMP pictures against bitmap files and archive records built byte by byte. Bitmaps with a
// repeatable pattern are turned into pictures, and the bytes the pictures hold, save or store are
// compared with the file form of the same bitmap. The refusal tests first fill a picture or
// bitmap, then make a call that has to fail and check that the earlier contents survived. The
// record tests store a picture, load it back through the ZPic base class, and damage the stored
// bytes at fixed offsets after the class tag.
class ZPicBMPTest : public ImagingTest {};

TEST_F(ZPicBMPTest, HoldsTheBitmapFileAndStoresItsExactRecord)
{
    ZDIB dib;
    MakePatterned(dib, 8, 960, 320, 1);
    ZPicBMP picture(dib);
    EXPECT_EQ(picture.GetFlag(), 0u);
    // 14 bytes of file header, 40 of info header, 256 * 4 = 1024 of colour table and 960 * 320 =
    // 307200 of pixels make 308278. A width of 960 needs no row padding. The store size adds 4
    // bytes for the length.
    ASSERT_EQ(picture.GetDataSize(), 308278u);
    EXPECT_EQ(picture.GetStoreSize(), 308282u);
    EXPECT_EQ(picture.GetBitCount(), 8);
    EXPECT_EQ(picture.GetWidth(), 960);
    EXPECT_EQ(picture.GetHeight(), 320);
    const Bytes file = SaveBytes(dib);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), picture.GetBytes()));

    StarFile star(dir / "cels.course");
    Bytes expected = ClassTag("ZPicBMP");
    // The first four values are the 16-byte picture part: version, bit count, width and height.
    // The next two are this class's own version and the byte count, 8 bytes, and the bitmap file
    // follows directly.
    for (DWORD v : {277u, 8u, 960u, 320u, 277u, 308278u})
        Append32(expected, v);
    Append(expected, file);
    Bytes stream = star.Store(&picture, "Picture");
    EXPECT_EQ(stream.size() - ClassTag("ZPicBMP").size(), 16u + 8u + 308278u);
    EXPECT_EQ(stream, expected);

    // Loading asks for the base class ZPic, so the class tag in the stream has to select ZPicBMP;
    // the cast below proves that it did.
    std::unique_ptr<CObject> loaded(star.Load("Picture", RUNTIME_CLASS(ZPic)));
    ZPicBMP* back = dynamic_cast<ZPicBMP*>(loaded.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetWidth(), 960);
    ZDIB out;
    ASSERT_EQ(back->ToDIB(out), 0);
    EXPECT_EQ(SaveBytes(out), file);

    std::unique_ptr<ZPic> clone(picture.Clone());
    EXPECT_EQ(StoreRecord(clone.get()), StoreRecord(&picture));
}

TEST_F(ZPicBMPTest, ReadsBothHeaderKindsAndKeepsThePositiveHeight)
{
    ZDIB topDown;
    MakePatterned(topDown, 24, 5, -7, 2);
    ZPicBMP picture(topDown);
    // The bitmap is made top-down with height -7, but the picture reports 7, both when constructed
    // and after its header is read again.
    EXPECT_EQ(picture.GetHeight(), 7);
    EXPECT_TRUE(picture.ReadHeader());
    EXPECT_EQ(picture.GetHeight(), 7);
    EXPECT_EQ(picture.GetBitCount(), 24);

    // An OS/2 file: 16-bit width and height at 18 and 20, the bit count at 24.
    Bytes os2 = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 12, 0, 0, 0, 9, 0, 4, 0, 1, 0, 8, 0};
    // These 26 bytes are the two headers alone, with a file size field of 0 and no colours or
    // pixels. Loading accepts them, so a successful load does not show that the bitmap can be
    // decoded.
    ZPicBMP fromOS2;
    ASSERT_TRUE(fromOS2.LoadFromMemory(os2.data(), static_cast<DWORD>(os2.size())));
    EXPECT_EQ(fromOS2.GetWidth(), 9);
    EXPECT_EQ(fromOS2.GetHeight(), 4);
    EXPECT_EQ(fromOS2.GetBitCount(), 8);
    EXPECT_TRUE(fromOS2.IsBMP());
}

TEST_F(ZPicBMPTest, RefusesBytesThatAreNotABitmapFileAndKeepsTheOldOnes)
{
    ZDIB dib;
    MakePatterned(dib, 4, 3, 3, 3);
    ZPicBMP picture(dib);
    // A separate copy is needed because the picture's own buffer is what the failed loads might
    // change.
    const Bytes held(picture.GetBytes(), picture.GetBytes() + picture.GetSize());
    Bytes good = held;
    // The empty case may pass a null pointer with size 0. The last case changes only the header
    // length at offset 14, from 40 to 108, and leaves the rest of a loadable file intact.
    const Bytes cases[] = {
        {'B', 'A', 40, 0, 0, 0},
        {},
        {'B'},
        Bytes(good.begin(), good.begin() + 20),        // cut inside the Windows header
        [&] { Bytes b = good; Put32(b, 14, 108); return b; }(),  // a later header version
    };
    for (const Bytes& c : cases) {
        EXPECT_FALSE(picture.LoadFromMemory(c.data(), static_cast<DWORD>(c.size())));
        EXPECT_EQ(Bytes(picture.GetBytes(), picture.GetBytes() + picture.GetSize()), held);
        EXPECT_EQ(picture.GetWidth(), 3);
    }
    EXPECT_FALSE(picture.IsBMP(cases[0].data()));
}

TEST_F(ZPicBMPTest, ToDIBReportsABitmapThatDoesNotLoad)
{
    ZPicBMP empty;
    EXPECT_EQ(empty.GetFlag(), 1u);
    ZDIB dib;
    EXPECT_EQ(empty.ToDIB(dib), -1);

    ZDIB source;
    MakePatterned(source, 8, 6, 6, 4);
    Bytes file = SaveBytes(source);
    // Rows of 6 pixels are padded to 8 bytes, so losing 7 bytes leaves the last stored row
    // incomplete. LoadFromMemory still succeeds; the shortage appears only in ToDIB, as 1 rather
    // than the -1 of an empty picture.
    file.resize(file.size() - 7);  // pixel rows cut short
    ZPicBMP picture;
    ASSERT_TRUE(picture.LoadFromMemory(file.data(), static_cast<DWORD>(file.size())));
    MakePatterned(dib, 24, 2, 2, 5);
    Bytes before = SaveBytes(dib);
    EXPECT_EQ(picture.ToDIB(dib), 1);
    EXPECT_EQ(SaveBytes(dib), before);
}

TEST_F(ZPicBMPTest, LoadsAndSavesFilesAndResources)
{
    ZDIB source;
    MakePatterned(source, 1, 17, 3, 6);
    const Bytes file = SaveBytes(source);
    WriteFile(dir / "in.bmp", file);
    WriteFile(dir / "text.txt", std::string("not a bitmap"));
    WriteFile(dir / "empty.bmp", Bytes{});

    ZPicBMP picture;
    ASSERT_TRUE(picture.Load((dir / "in.bmp").c_str()));
    EXPECT_EQ(picture.GetWidth(), 17);
    EXPECT_FALSE(picture.Load((dir / "text.txt").c_str()));
    EXPECT_FALSE(picture.Load((dir / "empty.bmp").c_str()));
    // Both failed loads must leave the bytes of in.bmp in place, which the save below relies on.
    EXPECT_EQ(picture.GetSize(), file.size());

    CFile out;
    ASSERT_TRUE(out.Open((dir / "out.bmp").c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_TRUE(picture.Save(out));
    out.Close();
    EXPECT_EQ(ReadFile(dir / "out.bmp"), file);
    ZPicBMP none;
    CMemFile mem;
    EXPECT_FALSE(none.Save(mem));

    // The name "#811" is the text form of the number 811, which is how LoadResource finds the
    // entry.
    const tkx::resources::Entry entry = {"DIB", "#811", file.data(), static_cast<DWORD>(file.size())};
    tkx::resources::Register(nullptr, &entry, 1);
    ZPicBMP fromResource;
    EXPECT_TRUE(fromResource.LoadResource(811));
    EXPECT_EQ(fromResource.GetSize(), file.size());
    EXPECT_FALSE(fromResource.LoadResource(812));
}

TEST_F(ZPicBMPTest, DamagedRecordsThrow)
{
    ZDIB dib;
    MakePatterned(dib, 8, 4, 2, 7);
    ZPicBMP picture(dib);
    const Bytes record = StoreRecord(&picture);
    const size_t tag = ClassTag("ZPicBMP").size();
    EXPECT_EQ(LoadRecord(record, RUNTIME_CLASS(ZPic)), "");
    // Cut inside every field and the bytes; a size beyond the data.
    for (size_t cut : {tag + 2, tag + 6, tag + 10, tag + 14, tag + 18, tag + 22, tag + 30, record.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(LoadRecord(Bytes(record.begin(), record.begin() + static_cast<long>(cut)), RUNTIME_CLASS(ZPic)),
                  "CArchiveException");
    }
    Bytes huge = record;
    // Offset 20 after the tag is the byte count. The value is close to the 32-bit limit, where
    // adding a few bytes to it would wrap.
    Put32(huge, tag + 20, 0xFFFFFFF0);
    EXPECT_EQ(LoadRecord(huge, RUNTIME_CLASS(ZPic)), "CArchiveException");
}

}  // namespace
}  // namespace tkx::test
