// The newer-format course writer: stream and cel names, the coded records of each coding and
// flag, cel records, sounds, the refusal of names the file cannot hold and of data that
// cannot be coded, and write errors that surface when a stream is closed.
#include "course/writer/EFileCourse.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CourseFixture.h"
#include "FixtureExpect.h"
#include "RecordBytes.h"
#include "course/codec/ZCodecLzh.h"
#include "course/info/ECourseCatalog.h"
#include "course/info/ECustomObject2D.h"
#include "course/info/EPartCourseInfo.h"
#include "course/parts/EPartHole.h"
#include "course/terrain/EHoleTerrain.h"
#include "course/terrain/EOverheadHolePoints.h"
#include "foundation/codec/ZCodecLZ77.h"
#include "foundation/core/ZByteBuffer.h"
#include "foundation/log/tests/support/TKXLogCapture.h"
#include "foundation/storage/TKXStorage.h"
#include "foundation/storage/ZVersionInfo.h"
#include "imaging/cels/ZCelSpec.h"
#include "imaging/pictures/ZPicBMP.h"
#include "platform/storage/WideText.h"

using namespace tkx::test;

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes of a stream of the root (storage "") or of one of its child storages; false when
// the storage or the stream is absent.
bool ReadStream(IStorage* root, const std::string& storage, const std::string& name, Bytes& out)
{
    // An empty storage name means the root itself, which is borrowed from the caller; only a child
    // storage opened here is released at the end.
    IStorage* at = root;
    if (!storage.empty() &&
        FAILED(root->OpenStorage(TKX_AnsiToWide(storage).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &at)))
        return false;
    // TKX_ReadStreamData reports a missing stream by throwing, so the catch below is the normal
    // path for an absent stream and turns it into a false result.
    bool found = true;
    try {
        DWORD size = 0;
        // The buffer belongs to this function once it is returned, so it is copied into out and
        // then freed with delete[].
        BYTE* data = TKX_ReadStreamData(at, name.c_str(), &size);
        out.assign(data, data + size);
        delete[] data;
    } catch (CException* e) {
        // An MFC exception caught by pointer has to be disposed of with Delete, since it may live
        // on the heap.
        e->Delete();
        found = false;
    }
    // The child was opened for exclusive use; left open, it would make the next attempt to open
    // the same storage fail.
    if (at != root)
        at->Release();
    return found;
}

// The check is not fatal: when the stream is missing, the failure is recorded with its path and
// empty bytes go back, so the calling test carries on.
Bytes StreamOf(IStorage* root, const std::string& storage, const std::string& name)
{
    Bytes out;
    EXPECT_TRUE(ReadStream(root, storage, name, out)) << storage << "/" << name;
    return out;
}

Bytes Image(const ZByteBuffer& b) { return Bytes(b.GetData(), b.GetData() + b.GetSize()); }

// A hole read from the fixture's older record.
void FixtureHolePart(EPartHole& part, int hole)
{
    // The fixture's hole is first turned into record bytes, then read through an archive by
    // SerializeKelm, so the part is filled by the same code that reads the older format.
    const KelmBytes record = KelmHoleRecord(FixtureHoleOf(hole).part);
    LoadRecord(RecordImage(record.begin(), record.end()), [&](CArchive& ar) { part.SerializeKelm(ar); });
}

// Gives each test a fresh storage file with a writer on it, plus hole 1 and its terrain as sample
// data. The log is captured without tags, so a test can count a message by its exact text.
class CourseWriter : public ::testing::Test, protected LogCapture {
protected:
    CourseWriter() : LogCapture({.showTag = false, .categories = {{&GUID_LogCourse, "Course", 3}}})
    {
        root = TKX_CreateStorageFile((dir / "out.course").c_str(), 0);
        writer = std::make_unique<EFileCourse>(root);
        FixtureHolePart(hole, 1);
        const std::vector<uint16_t> samples = FixtureTerrain(1);
        terrain.SetSamples(samples.data());
    }
    ~CourseWriter() override
    {
        // The writer goes first, while the fixture still holds its own reference to the root
        // storage.
        writer.reset();
        root->Release();
    }
    IStorage* root = nullptr;
    std::unique_ptr<EFileCourse> writer;
    EPartHole hole;
    EHoleTerrain terrain;
};

TEST_F(CourseWriter, NamesOfStoragesCelsAndElements)
{
    EXPECT_STREQ(EFileCourse::GetHoleStorageName(1), "Golf Hole01");
    EXPECT_STREQ(EFileCourse::GetHoleStorageName(12), "Golf Hole12");
    // A new writer codes nothing: the coding is none and both flags are off, so a test of coded
    // records must set all three.
    EXPECT_EQ(writer->m_dwCoding, EFileCourse::kCodingNone);
    EXPECT_FALSE(writer->m_bCodeParts || writer->m_bCodeTerrain);
    EXPECT_EQ(EFileCourse::kCodingQDLg, 0x674C4451u);  // "QDLg" read as a little-endian word

    ZDIB dib;
    writer->WritePicture(4, dib, 7);  // no such kind: nothing at all
    Bytes none;
    EXPECT_FALSE(ReadStream(root, "Cels", "__HoleOverhead07", none));
    // Only kind 2 puts the number into the name, padded to two digits, so 7 gives
    // __HoleOverhead07; the other kinds ignore it. The bitmap is empty, yet each stream must still
    // hold a record.
    const struct {
        int kind;
        const char* name;
    } kinds[] = {{0, "__Preview"}, {1, "__Designer"}, {2, "__HoleOverhead07"}, {3, "__CourseOverhead"}};
    for (const auto& k : kinds) {
        writer->WritePicture(k.kind, dib, 7);
        EXPECT_FALSE(StreamOf(root, "Cels", k.name).empty()) << k.name;
    }

    // The limit lies between the third good name, with 31 characters, and the second bad one, with
    // 32. That is the longest name an element of a compound file can have.
    for (const char* good : {"a", "Oak1.pcx", "1234567890123456789012345678901", "Golf 2D Objects", "__Preview"})
        EXPECT_TRUE(EFileCourse::IsValidElementName(good)) << good;
    for (const char* bad : {"", "12345678901234567890123456789012", "a\\b", "a/b", "a:b", "Hi!"})
        EXPECT_FALSE(EFileCourse::IsValidElementName(bad)) << bad;
}

TEST_F(CourseWriter, CodedRecordsFollowTheCodingAndTheirFlags)
{
    // These uncoded images are the reference for every case below: whatever the coding, the
    // decoded stream must give back exactly these bytes.
    ZByteBuffer partImage, terrainImage;
    EFileCourse::SerializeToMemory(partImage, hole);
    EFileCourse::SerializeToMemory(terrainImage, terrain);
    EXPECT_TRUE(Image(partImage) == StoreRecord([&](CArchive& ar) { hole.Serialize(ar); }));
    ASSERT_EQ(terrainImage.GetSize(), 8u + 614400u);
    // The second word is the size of the data that follows: 00 60 09 00 is 0x00096000, or 614400,
    // which with the 8 bytes of the head makes the whole image.
    const Bytes terrainHead = {8, 0, 0, 0, 0x00, 0x60, 0x09, 0x00};
    EXPECT_TRUE(Bytes(terrainImage.GetData(), terrainImage.GetData() + 8) == terrainHead);

    // A coding applies only to the kind of record whose flag is set, so one flag off gives NONE
    // for that record alone. With no coding chosen, both flags on still give NONE.
    struct Case {
        DWORD coding;
        bool parts, terrain;
        const char* partCode;
        const char* terrainCode;
    } cases[] = {
        {EFileCourse::kCodingQDL1, true, true, "QDL1", "QDL1"},
        {EFileCourse::kCodingQDLg, true, false, "QDLg", "NONE"},
        {EFileCourse::kCodingQDLg, false, true, "NONE", "QDLg"},
        {EFileCourse::kCodingNone, true, true, "NONE", "NONE"},
    };
    int hole_number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.partCode) + "/" + c.terrainCode);
        writer->m_dwCoding = c.coding;
        writer->m_bCodeParts = c.parts;
        writer->m_bCodeTerrain = c.terrain;
        // Each case writes to a hole storage of its own, Golf Hole01 to Golf Hole04, so no case
        // reads what another one wrote.
        ++hole_number;
        // The type of the object picks the stream: the hole goes to Parts and the terrain to
        // Terrain in the same hole storage.
        writer->SerializeOutCodedObject(hole_number, hole);
        writer->SerializeOutCodedObject(hole_number, terrain);
        const std::string storage = static_cast<const char*>(EFileCourse::GetHoleStorageName(hole_number));
        for (int which = 0; which < 2; ++which) {
            const Bytes stream = StreamOf(root, storage, which == 0 ? "Parts" : "Terrain");
            // Both branches make a temporary, and binding it to a const reference keeps it alive
            // to the end of this pass.
            const Bytes& image = which == 0 ? Image(partImage) : Image(terrainImage);
            const std::string code = which == 0 ? c.partCode : c.terrainCode;
            ASSERT_GE(stream.size(), 8u);
            // Every record starts with the word 8 and the four letters of the coding really used,
            // so a reader can choose the codec from the stream alone.
            EXPECT_TRUE(Bytes(stream.begin(), stream.begin() + 4) == Bytes({8, 0, 0, 0}));
            EXPECT_EQ(std::string(stream.begin() + 4, stream.begin() + 8), code);
            // An uncoded image follows the 8 byte head directly, with no length word before it.
            if (code == "NONE") {
                EXPECT_TRUE(Bytes(stream.begin() + 8, stream.end()) == image);
                continue;
            }
            ASSERT_GE(stream.size(), 12u);
            // A coded record has one more word at offset 8, the length of the block, and the block
            // fills the stream from offset 12 to its end.
            const DWORD n = TKX_ReadBlockWord(stream.data() + 8);
            ASSERT_EQ(stream.size(), 12u + n);
            const BYTE* block = stream.data() + 12;
            std::unique_ptr<ZCodec> codec;
            if (code == "QDL1")
                codec = std::make_unique<ZCodecLZ77>();
            else
                codec = std::make_unique<ZCodecLzh>();
            // The block states its own unpacked size. It is compared with the image first because
            // Decompress writes into a buffer made for exactly that many bytes.
            EXPECT_EQ(codec->UnpackedSize(block), image.size());
            Bytes decoded(image.size());
            ASSERT_EQ(codec->Decompress(block, n, decoded.data()), 0);
            EXPECT_TRUE(decoded == image);
            // Only the terrain is held to a size: its image has 614408 bytes, so the block must
            // stay below 153602.
            if (which == 1) {
                EXPECT_LT(n, image.size() / 4);  // a smooth terrain codes small
            }
        }
    }
}

TEST_F(CourseWriter, AnUnknownCodingIsLoggedAndWrittenUncoded)
{
    // Both flags are on, so the coding would be used if it were known; the fallback is due to the
    // unknown code alone.
    writer->m_dwCoding = TKX_MakeCoding("ABCD");
    writer->m_bCodeParts = writer->m_bCodeTerrain = true;
    writer->SerializeOutCodedObject(3, hole);
    EXPECT_EQ(Count("EFileCourse::SerializeOutCodedObject: Unknown coding format!\n"), 1);
    const Bytes stream = StreamOf(root, "Golf Hole03", "Parts");
    ZByteBuffer image;
    EFileCourse::SerializeToMemory(image, hole);
    // The exact size shows that the plain layout was used: head and image, without the length word
    // of a coded record.
    ASSERT_EQ(stream.size(), 8u + image.GetSize());
    EXPECT_EQ(std::string(stream.begin() + 4, stream.begin() + 8), "NONE");
}

// A writer whose codec fails, or that has none.
class TFailingCodec : public ZCodecLzh {
public:
    // Returns a nonzero result and hands out no block, so the caller has nothing to free. The
    // value 2 must turn up again in the message of the exception.
    int Compress(const BYTE*, int, BYTE** block, DWORD* blockLen) override
    {
        *block = nullptr;
        *blockLen = 0;
        return 2;
    }
};
class TFailingWriter : public EFileCourse {
public:
    TFailingWriter(IStorage* root, bool noCodec) : EFileCourse(root), m_bNoCodec(noCodec) {}
    // Ignores the coding asked for. The codec is made with new and not kept here, so it passes to
    // the caller; a null pointer stands for having no codec and is reported as result -1.
    ZCodec* CreateCodec(DWORD) override { return m_bNoCodec ? nullptr : new TFailingCodec(); }
    bool m_bNoCodec;
};

TEST_F(CourseWriter, DataThatCannotBeCodedIsRefusedAndLeavesNoStream)
{
    for (bool noCodec : {false, true}) {
        SCOPED_TRACE(noCodec ? "no codec" : "failing codec");
        // This writer works on the fixture's root, so whatever it left behind would be visible to
        // ReadStream below.
        TFailingWriter failing(root, noCodec);
        failing.m_dwCoding = EFileCourse::kCodingQDLg;
        failing.m_bCodeParts = failing.m_bCodeTerrain = true;
        const ThrownInfo t = ThrownBy([&] { failing.SerializeOutCodedObject(1, terrain); });
        EXPECT_EQ(t.className, "ECourseFileException");
        EXPECT_EQ(t.fileName, "<star>\\Golf Hole01\\Terrain");
        EXPECT_EQ(t.message, std::string("The data of '<star>\\Golf Hole01\\Terrain' could not be coded as \"QDLg\" (codec result ") +
                                 (noCodec ? "-1" : "2") + ").");
        Bytes stream;
        // ReadStream is false for a missing storage as well as for a missing stream, so this holds
        // whether or not the hole storage was made.
        EXPECT_FALSE(ReadStream(root, "Golf Hole01", "Terrain", stream));
    }
}

TEST_F(CourseWriter, NamesTheFileCannotHoldAreRefusedBeforeAnythingIsWritten)
{
    ZDIB dib;
    ZByteBuffer sound(10);
    ECustomObject2D object;
    // One character more than the 31 that a name may have.
    const std::string tooLong(32, 'x');
    // Each case reaches the name check by another method, and the display path shows which storage
    // and name were refused. The object has an empty name by default, so its path ends in a
    // backslash.
    struct Case {
        const char* what;
        std::function<void()> write;
        std::string display;
    } cases[] = {
        {"cel", [&] { writer->WriteCel(dib, "Oak:1.pcx"); }, "<star>\\Cels\\Oak:1.pcx"},
        {"sound", [&] { writer->WriteSound(sound, tooLong.c_str()); }, "<star>\\Waves\\" + tooLong},
        {"object", [&] { writer->WriteObject2D(object); }, "<star>\\Golf 2D Objects\\"},
        {"catalog", [&] {
             // Catalogs 0 and 1 have stream names but 2 has none, so the name is empty. Root
             // streams have an empty storage part too, which leaves two backslashes after the
             // star.
             ECourseCatalog catalog;
             writer->WriteCatalog(2, catalog);
         }, "<star>\\\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ThrownInfo t = ThrownBy(c.write);
        EXPECT_EQ(t.className, "ECourseFileException");
        EXPECT_EQ(t.fileName, c.display);
        EXPECT_EQ(t.message, "'" + c.display + "' cannot be written: an element of a course file is named with 1 to 31 characters, none of them \\ / : !.");
    }
    // Not even the storages were made.
    for (const char* storage : {"Cels", "Waves", "Golf 2D Objects"}) {
        // Opening must fail because nothing is there; any other result would mean that the storage
        // was made before the name was checked.
        IStorage* s = nullptr;
        EXPECT_EQ(root->OpenStorage(TKX_AnsiToWide(storage).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &s),
                  STG_E_FILENOTFOUND)
            << storage;
    }
}

TEST_F(CourseWriter, CelsHoldTheirSpecAndTheBitmapFile)
{
    ZDIB dib;
    ASSERT_TRUE(dib.Create(8, 5, 3));
    // Blue rises and green falls with the index, so no two entries are alike and a colour can
    // match just one of them.
    for (int i = 0; i < 256; ++i)
        dib.GetColorTable()[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    // Every pixel gets a value of its own, for example 24 in row 2, column 4, so a swapped or
    // shifted row would show. The pitch is used because bitmap rows are padded beyond the 5
    // pixels.
    for (LONG y = 0; y < 3; ++y)
        for (LONG x = 0; x < 5; ++x)
            dib.GetBits()[y * dib.GetPitch() + x] = BYTE(10 * y + x);
    // The opaque pass has to come first, since the transparent colour stays set on the shared
    // bitmap.
    for (bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "keyed" : "opaque");
        if (keyed)
            dib.SetTransparentColor(RGB(5 / 2, 250, 5));  // entry 5
        const char* name = keyed ? "Keyed.pcx" : "Plain.pcx";
        writer->WriteCel(dib, name);
        const Bytes stream = StreamOf(root, "Cels", name);
        RecordBytes head;
        // MFC archives introduce the first object of a class with the tag 0xFFFF, the schema
        // number, the length of the class name and the name itself. Here the schema is 1 and the
        // name has 8 letters; the record's own first word, 277, follows.
        head.U16(0xFFFF).U16(1).U16(8).Raw("ZCelSpec").U32(277);
        ASSERT_GE(stream.size(), head.bytes.size());
        EXPECT_TRUE(Bytes(stream.begin(), stream.begin() + long(head.bytes.size())) == head.bytes);

        // The loaded object belongs to the test. It is read by the general loader rather than by
        // the writer, so the stream must make sense without it.
        std::unique_ptr<CObject> loaded(TKX_LoadObject(root, name, "Cels", RUNTIME_CLASS(ZCelSpec)));
        auto* spec = static_cast<ZCelSpec*>(loaded.get());
        ASSERT_TRUE(spec);
        EXPECT_STREQ(spec->m_spec.m_strName, name);
        EXPECT_STREQ(spec->m_spec.m_strStorage, "Cels");
        EXPECT_EQ(spec->m_spec.m_nKind, ZStarSpec::kindStream);
        EXPECT_STREQ(spec->m_spec.m_path.GetFullPath(), "");
        EXPECT_EQ(spec->m_rcSource.right, 5);
        EXPECT_EQ(spec->m_rcSource.bottom, 3);
        EXPECT_EQ(spec->m_nBitCount, 8);
        EXPECT_EQ(spec->m_dwKind, 0u);
        EXPECT_EQ(spec->m_dwTransparencyMode, keyed ? 4u : 0u);
        // The spec keeps the index of the colour table entry, not the colour: RGB(2, 250, 5) is
        // found at entry 5. Without a transparent colour the field has all bits set.
        EXPECT_EQ(spec->m_dwTransparentColor, keyed ? 5u : 0xFFFFFFFFu);
        EXPECT_EQ(spec->m_pMask, nullptr);
        ASSERT_TRUE(spec->m_pImage && spec->m_pImage->IsKindOf(RUNTIME_CLASS(ZPicBMP)));
        ZDIB back;
        // The picture is decoded again, so the comparison covers the pixels that a reader would
        // get and not just the stored bytes.
        ASSERT_EQ(spec->m_pImage->ToDIB(back), 0);
        EXPECT_TRUE(DibPixels(back) == DibPixels(dib));
    }
}

TEST_F(CourseWriter, RootStreamsObjectsAndSoundsHoldTheirRecords)
{
    EPartCourseInfo info;
    info.m_nNumHoles = 3;
    info.m_strThingName = "Pine";
    writer->WriteGolfInfo(info);
    // Storing the same object straight into an archive gives the expected bytes, so the stream
    // must hold the record and nothing else.
    EXPECT_TRUE(StreamOf(root, "", "Golf Info") == StoreRecord([&](CArchive& ar) { info.Serialize(ar); }));
    ECourseCatalog catalog;
    catalog.m_entries.Add(ECatalogEntry{"Oak", 1, 0});
    // One catalog is written under both numbers: 0 goes to the Object2D stream and 1 to the
    // Terrain stream, with the same record in each.
    writer->WriteCatalog(0, catalog);
    writer->WriteCatalog(1, catalog);
    EXPECT_TRUE(StreamOf(root, "", "Golf Catalog Object2D") == StoreRecord([&](CArchive& ar) { catalog.Serialize(ar); }));
    EXPECT_TRUE(StreamOf(root, "", "Golf Catalog Terrain") == StoreRecord([&](CArchive& ar) { catalog.Serialize(ar); }));
    EOverheadHolePoints points;
    writer->WriteOverheadHolePoints(points);
    EXPECT_EQ(StreamOf(root, "", "Overhead Hole Points").size(), 1300u);
    ZVersionInfo version;
    version.m_nFirstNumber = 277;
    writer->WriteVersionInfo(version);
    // The version is read back through the writer while its file is still open; the caller owns
    // the returned object.
    std::unique_ptr<ZVersionInfo> back(writer->GetStarFileVersionInfo());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_nFirstNumber, 277u);

    ECustomObject2D object;
    // The object's own name becomes the name of its stream, so it must be set before writing; left
    // empty, it would be refused.
    object.m_strName = "Oak1.pcx";
    object.m_nLastWord = 1;
    writer->WriteObject2D(object);
    EXPECT_TRUE(StreamOf(root, "Golf 2D Objects", "Oak1.pcx") == StoreRecord([&](CArchive& ar) { object.Serialize(ar); }));

    // An empty sound still makes a stream: StreamOf fails the test if it is missing, and its
    // length must be zero.
    writer->WriteSound(ZByteBuffer(), "Quiet.wav");
    EXPECT_TRUE(StreamOf(root, "Waves", "Quiet.wav").empty());
    const CustomBytes wav = WavBytes(300);
    writer->WriteSound(ZByteBuffer(wav.data(), DWORD(wav.size())), "Birds.wav");
    // Sound bytes are stored as they are, with no head or length added.
    EXPECT_TRUE(StreamOf(root, "Waves", "Birds.wav") == wav);
}

// A course information part whose storing makes the root drop what is not yet committed, so
// that the stream's last bytes cannot be written when it is closed.
class TRevertingInfo : public EPartCourseInfo {
public:
    void Serialize(CArchive& ar) override
    {
        // The record is stored first, so bytes are waiting in the archive when Revert cuts the
        // stream off from its storage. The error then arises in the flush at closing, after
        // Serialize has returned normally.
        EPartCourseInfo::Serialize(ar);
        m_pRoot->Revert();
    }
    // Borrowed, and must be set before the part is stored.
    IStorage* m_pRoot = nullptr;
};

TEST_F(CourseWriter, AWriteErrorWhenAStreamIsClosedReachesTheCaller)
{
    // Transacted mode is needed here, because Revert has no effect on a storage opened in direct
    // mode.
    IStorage* transacted = TKX_CreateStorageFile((dir / "reverted.course").c_str(), STGM_TRANSACTED);
    {
        EFileCourse course(transacted);
        TRevertingInfo info;
        info.m_pRoot = transacted;
        const ThrownInfo t = ThrownBy([&] { course.WriteGolfInfo(info); });
        EXPECT_EQ(t.className, "CFileException");
        EXPECT_EQ(t.osError, STG_E_REVERTED);
        // The storage part is empty for a stream of the root, hence the two backslashes in a row.
        EXPECT_EQ(t.fileName, "<star>\\\\Golf Info");
    }
    transacted->Release();
}

}  // namespace
