// The bitmap's archive record: inline and LZ-coded storage through a real star-file stream,
// exact record bytes, archives that go on after an inline bitmap, and damaged records.
#include <gtest/gtest.h>

#include "ImagingTestSupport.h"
#include "foundation/codec/ZCodecLZ77.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/ZPicLZ.h"
#include "imaging/pictures/ZPicTRLE.h"

namespace tkx::test {

// Two bitmaps stored inline between two numbers, to show the archive stays in step.
class TDIBPair : public CObject {
    // The runtime class lets star.Load and LoadRecord create the holder from its stored name. Its
    // schema number, 1 in IMPLEMENT_SERIAL, is the one ClassTag writes.
    DECLARE_SERIAL(TDIBPair)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << before;
        else
            ar >> before;
        // Calling Serialize directly writes the bitmap's fields with no class tag of their own,
        // which is why the crafted record below has to cut the "ZDIB" tag off.
        first.Serialize(ar);
        second.Serialize(ar);
        if (ar.IsStoring())
            ar << after;
        else
            ar >> after;
    }
    DWORD before = 0;
    ZDIB first;
    ZDIB second;
    DWORD after = 0;
};
IMPLEMENT_SERIAL(TDIBPair, CObject, 1)

namespace {

class ZDIBRecordTest : public ImagingTest {};

// The fixed front of a bitmap record: class tag, 277, transparent colour and storage mode. The
// inline file or the picture object follows.
Bytes RecordHead(DWORD key, DWORD mode)
{
    Bytes b = ClassTag("ZDIB");
    Append32(b, 277);
    Append32(b, key);
    Append32(b, mode);
    return b;
}

TEST_F(ZDIBRecordTest, StoresEachModeWithTheExactBytesAndLoadsThemBack)
{
    StarFile star(dir / "records.course");
    for (DWORD mode : {0u, 1u, 7u}) {
        SCOPED_TRACE(mode);
        ZDIB dib;
        MakePatterned(dib, 8, 9, 5, mode + 1);
        // Taking the key from entry 4 of the bitmap's own table makes it a colour the table really
        // holds.
        dib.SetTransparentColor(RGB(dib.GetColorTable()[4].rgbRed, dib.GetColorTable()[4].rgbGreen,
                                    dib.GetColorTable()[4].rgbBlue));
        dib.m_dwStorageMode = mode;
        // The saved file serves three times: as the inline payload, as the input of the expected
        // LZ block and as the yardstick for the loaded bitmap.
        const Bytes file = SaveBytes(dib);

        // A mode the bitmap does not know is stored inline, as mode 0.
        Bytes expected = RecordHead(dib.GetTransparentColor(), mode == 1 ? 1 : 0);
        if (mode == 1) {
            ZCodecLZ77 codec;
            BYTE* block = nullptr;
            DWORD size = 0;
            ASSERT_EQ(codec.Compress(file.data(), static_cast<int>(file.size()), &block, &size), 0);
            Append(expected, ClassTag("ZPicLZ"));
            // After the picture's tag come six 32-bit values, 24 bytes in all. 8, 9 and 5 are the
            // depth, width and height given to MakePatterned, and the last is the length of the
            // compressed block.
            for (DWORD v : {277u, 8u, 9u, 5u, 277u, size})
                Append32(expected, v);
            expected.insert(expected.end(), block, block + size);
            codec.FreeBuffer(block);
        } else {
            Append(expected, file);
        }
        std::string name = "Bitmap" + std::to_string(mode);
        EXPECT_EQ(star.Store(&dib, name.c_str()), expected);

        std::unique_ptr<CObject> loaded(star.Load(name.c_str(), RUNTIME_CLASS(ZDIB)));
        ZDIB* back = dynamic_cast<ZDIB*>(loaded.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetTransparentColor(), dib.GetTransparentColor());
        EXPECT_EQ(SaveBytes(*back), file);
    }
}

TEST_F(ZDIBRecordTest, AnArchiveGoesOnAfterInlineBitmaps)
{
    StarFile star(dir / "pair.course");
    TDIBPair pair;
    pair.before = 0x11223344;
    pair.after = 0x55667788;
    MakePatterned(pair.first, 24, 7, 3, 1);
    MakePatterned(pair.second, 4, 5, -6, 2);
    pair.second.m_dwStorageMode = ZDIB::kStoreLZ;
    star.Store(&pair, "Pair");
    // Both LZ-coded: each stores a picture of its own, not a reference to the other's.
    pair.first.m_dwStorageMode = ZDIB::kStoreLZ;
    star.Store(&pair, "Both");
    for (const char* name : {"Pair", "Both"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<CObject> loaded(star.Load(name, RUNTIME_CLASS(TDIBPair)));
        TDIBPair* back = dynamic_cast<TDIBPair*>(loaded.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->before, 0x11223344u);
        // The second number is the real check on step: had either bitmap read one byte too many or
        // too few, this value would come out shifted.
        EXPECT_EQ(back->after, 0x55667788u);
        EXPECT_EQ(SaveBytes(back->first), SaveBytes(pair.first));
        EXPECT_EQ(SaveBytes(back->second), SaveBytes(pair.second));
    }

    // A second bitmap whose picture refers back to the first one's (object 4 after the
    // holder's class and object and the picture's class) is refused.
    ZDIB single;
    MakePatterned(single, 8, 3, 3, 4);
    single.m_dwStorageMode = ZDIB::kStoreLZ;
    Bytes body = StoreRecord(&single);
    // Cuts the 10 bytes of the tag (three 16-bit values and four letters), because the holder
    // reads its bitmaps without one.
    body.erase(body.begin(), body.begin() + static_cast<long>(ClassTag("ZDIB").size()));
    Bytes crafted = ClassTag("TDIBPair");
    Append32(crafted, 1);
    Append(crafted, body);
    for (DWORD v : {277u, 0xFFFFFFFFu, 1u})
        Append32(crafted, v);
    // In an MFC archive a small 16-bit tag without the top bit is a reference to an object already
    // read.
    Append16(crafted, 4);
    // The holder's last number is still supplied, so the load cannot fail merely by running out of
    // bytes.
    Append32(crafted, 2);
    EXPECT_EQ(LoadRecord(crafted, RUNTIME_CLASS(TDIBPair)), "CArchiveException");
}

TEST_F(ZDIBRecordTest, DamagedRecordsThrowInsteadOfLeavingTheArchiveOutOfStep)
{
    ZDIB dib;
    MakePatterned(dib, 8, 4, 4, 3);
    const Bytes file = SaveBytes(dib);
    ZPicLZ lz;
    ASSERT_EQ(lz.FromDIB(dib), 0);
    Bytes lzRecord = StoreRecord(&lz);
    Bytes badBlock = lzRecord;
    // The block ends the record, so the record's length minus GetSize() is where the block starts.
    badBlock[badBlock.size() - lz.GetSize() + 4] ^= 0xFF;  // the block's magic
    ZPicTRLE empty;

    struct Case {
        const char* name;
        Bytes payload;
        DWORD mode;
    };
    // Each payload follows a valid head, so only the part after the mode is damaged. The two zero
    // bytes of "null picture" are the archive's tag for a null object.
    const Case cases[] = {
        {"inline bitmap cut short", Bytes(file.begin(), file.end() - 10), 0},
        {"inline bitmap not a bitmap", Bytes(60, 0x41), 0},
        {"null picture", {0, 0}, 1},
        {"LZ block not LZ77", badBlock, 1},
        {"LZ block cut short", Bytes(lzRecord.begin(), lzRecord.end() - 20), 1},
        {"picture without data", StoreRecord(&empty), 2},
        {"not a picture", StoreRecord(&dib), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes record = RecordHead(0xFFFFFFFF, c.mode);
        Append(record, c.payload);
        // LoadRecord returns an empty string when nothing was thrown, so a damaged record that
        // loads quietly fails here too.
        EXPECT_EQ(LoadRecord(record, RUNTIME_CLASS(ZDIB)), "CArchiveException");
    }
}

TEST_F(ZDIBRecordTest, ABitmapWithoutDescriptorIsNotStored)
{
    ZDIB dib;
    // A depth of 3 bits is refused, which leaves the bitmap without a descriptor for Serialize to
    // find.
    EXPECT_FALSE(dib.Create(3, 4, 4));
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    bool thrown = false;
    try {
        dib.Serialize(ar);
    } catch (CException* e) {
        thrown = e->IsKindOf(RUNTIME_CLASS(CArchiveException));
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    // Abort closes the archive without flushing, so its destructor does not try to finish the
    // failed store.
    ar.Abort();
}

}  // namespace
}  // namespace tkx::test
