// LZ pictures and coded images: bitmaps through LZ77 blocks, the exact records through a
// star-file stream, and damaged blocks that leave the bitmap as it was.
#include <gtest/gtest.h>

#include "foundation/codec/ZCodecLZ77.h"
#include "imaging/dib/tests/support/ImagingTestSupport.h"
#include "imaging/pictures/ZCodedImage.h"
#include "imaging/pictures/ZPicLZ.h"

namespace tkx::test {
namespace {

// Checks that bitmaps packed as LZ77 blocks come back unchanged, both as pictures and as coded
// images. The block is made from the complete saved bitmap file, so the expected bytes come from
// running the codec over SaveBytes. Records are compared byte for byte, sent through a star-file
// stream and loaded by base class. Damaged blocks are wrapped in sound records, so that loading
// succeeds and the fault appears only on decoding.
class ZPicLZTest : public ImagingTest {};

// The LZ77 block of the bytes, as the codec makes it.
Bytes Compressed(const Bytes& data)
{
    ZCodecLZ77 codec;
    BYTE* block = nullptr;
    DWORD size = 0;
    // If this fails and the pointer and size stay as set above, the function returns an empty
    // block.
    EXPECT_EQ(codec.Compress(data.data(), static_cast<int>(data.size()), &block, &size), 0);
    Bytes out(block, block + size);
    // The block is the codec's allocation and must go back through FreeBuffer, after its bytes
    // have been copied.
    codec.FreeBuffer(block);
    return out;
}

// A ZPicLZ record holding `block`.
Bytes LZRecord(const Bytes& block)
{
    Bytes r = ClassTag("ZPicLZ");
    // Depth 8 and size 4 x 4 match the bitmap of the damage test, and the length is the block's
    // real one. Whatever is wrong with the block, the record around it is consistent.
    for (DWORD v : {277u, 8u, 4u, 4u, 277u, static_cast<DWORD>(block.size())})
        Append32(r, v);
    Append(r, block);
    return r;
}

TEST_F(ZPicLZTest, CompressesTheBitmapFileAndStoresTheExactRecord)
{
    // One star file serves all three depths under the same name, so each round must read back its
    // own picture and not the previous one.
    StarFile star(dir / "lz.course");
    for (WORD bits : {1, 8, 24}) {
        SCOPED_TRACE(bits);
        ZDIB dib;
        // The height is negative, which marks a top-down bitmap, yet the picture reports and
        // stores 4. The saved bytes compared below still have to match the original exactly.
        MakePatterned(dib, bits, 11, -4, bits);
        ZPicLZ picture;
        ASSERT_EQ(picture.FromDIB(dib), 0);
        EXPECT_EQ(picture.GetWidth(), 11);
        EXPECT_EQ(picture.GetHeight(), 4);
        const Bytes block = Compressed(SaveBytes(dib));
        ASSERT_EQ(Bytes(picture.GetBytes(), picture.GetBytes() + picture.GetSize()), block);
        // The extra 4 bytes are the block's length, which is stored in front of it.
        EXPECT_EQ(picture.GetStoreSize(), block.size() + 4);
        // Called before storing to show that it does not change the record.
        picture.Preload();

        Bytes expected = ClassTag("ZPicLZ");
        for (DWORD v : {277u, static_cast<DWORD>(bits), 11u, 4u, 277u, static_cast<DWORD>(block.size())})
            Append32(expected, v);
        Append(expected, block);
        EXPECT_EQ(star.Store(&picture, "LZ"), expected);
        // The stream returns a plain CObject that the caller owns. The cast below gives null if
        // the tag led to any class other than ZPicLZ.
        std::unique_ptr<CObject> loaded(star.Load("LZ", RUNTIME_CLASS(ZPic)));
        ZPic* back = dynamic_cast<ZPicLZ*>(loaded.get());
        ASSERT_NE(back, nullptr);
        ZDIB out;
        ASSERT_EQ(back->ToDIB(out), 0);
        EXPECT_EQ(SaveBytes(out), SaveBytes(dib));
        std::unique_ptr<ZPic> clone(back->Clone());
        EXPECT_EQ(StoreRecord(clone.get()), StoreRecord(back));
    }
    // A bitmap that cannot be saved is not compressed.
    ZDIB none;
    none.Create(2, 1, 1);
    ZPicLZ picture;
    EXPECT_EQ(picture.FromDIB(none), 1);
    EXPECT_EQ(picture.GetSize(), 0u);
}

TEST_F(ZPicLZTest, DamagedBlocksFailAndLeaveTheBitmapUnchanged)
{
    ZDIB source;
    MakePatterned(source, 8, 4, 4, 5);
    const Bytes file = SaveBytes(source);
    const Bytes good = Compressed(file);
    // Each case starts from a new copy of the good block, so it differs from it in one place only.
    auto changed = [&](size_t at, BYTE value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    auto sized = [&](size_t at, unsigned long v) {
        Bytes b = good;
        Put32(b, at, v);
        return b;
    };
    struct Case {
        const char* name;
        Bytes block;
        int result;
    };
    // The offsets show the block's layout: version at 0, signature at 4, then total, packed and
    // unpacked sizes at 8, 12 and 16. A packed size equal to the whole block cannot fit, because
    // the header takes part of the total. The last two blocks are sound LZ77, and it is their
    // content that fails to load as a bitmap.
    const Case cases[] = {
        {"not LZ77", changed(4, 'X'), 1},
        {"other version", changed(0, 0x01), 1},
        {"shorter than its header", Bytes(good.begin(), good.begin() + 20), 1},
        {"total past the block", sized(8, static_cast<unsigned long>(good.size() + 1)), 1},
        {"packed past the total", sized(12, static_cast<unsigned long>(good.size())), 1},
        {"unpacked beyond what the stream can give", sized(16, 0x7FFFFFFF), 1},
        {"unpacked 0", sized(16, 0), 1},
        {"stream ends early", sized(16, static_cast<unsigned long>(Get32(good, 16) + 100)), 1},
        {"a stream that is not a bitmap file", Compressed(Bytes(300, 'A')), 1},
        {"a bitmap file cut short", Compressed(Bytes(file.begin(), file.end() - 3)), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CObject* object = nullptr;
        ASSERT_EQ(LoadRecord(LZRecord(c.block), RUNTIME_CLASS(ZPic), &object), "");
        std::unique_ptr<ZPic> picture(dynamic_cast<ZPic*>(object));
        ZDIB dib;
        // The target differs from the source in depth and size (24 bits, 3 x 2 against 8 bits, 4 x
        // 4), so even a partly applied decode would change its saved bytes.
        MakePatterned(dib, 24, 3, 2, 6);
        Bytes before = SaveBytes(dib);
        EXPECT_EQ(picture->ToDIB(dib), c.result);
        EXPECT_EQ(SaveBytes(dib), before);
    }
    ZPicLZ empty;
    ZDIB dib;
    // A picture that holds nothing answers -1, which keeps it apart from the 1 of a damaged block.
    EXPECT_EQ(empty.ToDIB(dib), -1);
    EXPECT_EQ(empty.GetFlag(), 1u);
}

TEST_F(ZPicLZTest, CodedImagesCodeAndStoreLikeLZPictures)
{
    ZCodedImage base;
    ZDIB dib;
    MakePatterned(dib, 4, 9, 3, 7);
    Bytes before = SaveBytes(dib);
    // The base class reports success in both directions but leaves the bitmap alone.
    EXPECT_EQ(base.Encode(dib), 0);
    EXPECT_EQ(base.Decode(dib), 0);
    EXPECT_EQ(SaveBytes(dib), before);

    ZCodedImageLZ coded;
    ASSERT_EQ(coded.Encode(dib), 0);
    const Bytes block = Compressed(before);
    EXPECT_EQ(Bytes(coded.GetBlock(), coded.GetBlock() + coded.GetSize()), block);
    Bytes expected = ClassTag("ZCodedImageLZ");
    // No depth or size is stored here, unlike in a picture's record; they come back from the
    // bitmap file inside the block.
    Append32(expected, 277);
    Append32(expected, static_cast<unsigned long>(block.size()));
    Append(expected, block);
    StarFile star(dir / "coded.course");
    EXPECT_EQ(star.Store(&coded, "Coded"), expected);
    std::unique_ptr<CObject> loaded(star.Load("Coded", RUNTIME_CLASS(ZCodedImage)));
    ZCodedImage* back = dynamic_cast<ZCodedImageLZ*>(loaded.get());
    ASSERT_NE(back, nullptr);
    ZDIB out;
    ASSERT_EQ(back->Decode(out), 0);
    EXPECT_EQ(SaveBytes(out), before);

    // The length still counts the missing byte, so the archive runs out while the block is read.
    Bytes cut(expected.begin(), expected.end() - 1);
    EXPECT_EQ(LoadRecord(cut, RUNTIME_CLASS(ZCodedImage)), "CArchiveException");
}

}  // namespace
}  // namespace tkx::test
