// The simple parts and the part base: string readers, the factory, defaults, golden newer
// records, older records read field by field, the older sound fix-up and records cut short.
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "KelmHoleRecords.h"
#include "RecordBytes.h"
#include "course/info/EPartCourseInfo.h"
#include "course/parts/EPartArea.h"
#include "course/parts/EPartFactory.h"
#include "course/parts/EPartHole.h"
#include "course/parts/EPartObject2D.h"
#include "course/parts/EPartPoint.h"
#include "course/parts/EPartSound.h"
#include "foundation/log/tests/support/TKXLogCapture.h"

using namespace tkx::test;

namespace {

// Converts what the older-record encoders return into the type that LoadRecord takes and
// RecordBytes produces, so both can be compared.
RecordImage Image(const KelmBytes& b) { return RecordImage(b.begin(), b.end()); }

// Edges are compared as they stand, without normalising, so boxes whose left exceeds their right
// can be checked too.
void ExpectBox(const ERect2D& r, double l, double t, double rt, double b, const std::string& what = "")
{
    EXPECT_DOUBLE_EQ(r.left, l) << what;
    EXPECT_DOUBLE_EQ(r.top, t) << what;
    EXPECT_DOUBLE_EQ(r.right, rt) << what;
    EXPECT_DOUBLE_EQ(r.bottom, b) << what;
}

TEST(PartStrings, ReadPStringAndReadKelmString)
{
    CString s = "old";
    // LoadRecord returns the number of bytes left unread. The length byte and three letters are
    // consumed and 'z' remains, giving 1, which proves the reader stops exactly at the end of its
    // string.
    EXPECT_EQ(LoadRecord({3, 'a', 'b', 'c', 'z'}, [&](CArchive& ar) { ReadPString(ar, s); }), 1u);
    EXPECT_STREQ(s, "abc");
    // s still holds "abc" here, so an empty result shows that a zero length replaces the old text.
    EXPECT_EQ(LoadRecord({0, 'z'}, [&](CArchive& ar) { ReadPString(ar, s); }), 1u);
    EXPECT_STREQ(s, "");
    // The same two bytes, but here the 0 is the terminator of an empty string and not a length.
    EXPECT_EQ(LoadRecord({0, 'z'}, [&](CArchive& ar) { ReadKelmString(ar, s); }), 1u);
    EXPECT_STREQ(s, "");
    EXPECT_EQ(LoadRecord({'h', 'i', 0, 'z'}, [&](CArchive& ar) { ReadKelmString(ar, s); }), 1u);
    EXPECT_STREQ(s, "hi");
    // Cut short: the archive's end of file; the string has become empty.
    for (const RecordImage& cut : {RecordImage{4, 'a', 'b'}, RecordImage{}}) {
        s = "old";
        // The first image promises four characters and holds two; the second lacks even the length
        // byte. Both must raise the error and also drop "old".
        EXPECT_EQ(LoadFailure(cut, [&](CArchive& ar) { ReadPString(ar, s); }), CArchiveException::endOfFile);
        EXPECT_STREQ(s, "");
    }
    s = "old";
    EXPECT_EQ(LoadFailure({'a', 'b'}, [&](CArchive& ar) { ReadKelmString(ar, s); }), CArchiveException::endOfFile);
    EXPECT_STREQ(s, "");
    // A long run of bytes without a NUL reads in one go.
    RecordImage longText(200000, 'x');
    // The terminator is consumed but does not count towards the length, so 200000 is expected
    // below and not 200001.
    longText.push_back(0);
    LoadRecord(longText, [&](CArchive& ar) { ReadKelmString(ar, s); });
    EXPECT_EQ(s.GetLength(), 200000);
}

TEST(EPartFactory, CreatesEachTypeAndNothingElse)
{
    EPartFactory* factory = EPartFactory::GetInstance();
    EXPECT_EQ(EPartFactory::GetInstance(), factory);
    for (WORD type : {1, 2, 4, 8, 16, 64}) {
        std::unique_ptr<EPart> part(factory->CreatePart(type));
        // ASSERT rather than EXPECT, because the next line dereferences the part.
        ASSERT_NE(part, nullptr) << type;
        EXPECT_EQ(part->GetType(), type);
    }
    // The temporary unique_ptr lives until the end of the full expression, so the cast result is
    // compared while the part still exists, and the part is deleted afterwards.
    EXPECT_NE(dynamic_cast<EPartSound*>(std::unique_ptr<EPart>(factory->CreatePart(1)).get()), nullptr);
    EXPECT_NE(dynamic_cast<EPartArea*>(std::unique_ptr<EPart>(factory->CreatePart(8)).get()), nullptr);
    EXPECT_NE(dynamic_cast<EPartHole*>(std::unique_ptr<EPart>(factory->CreatePart(16)).get()), nullptr);
    EXPECT_NE(dynamic_cast<EPartCourseInfo*>(std::unique_ptr<EPart>(factory->CreatePart(64)).get()), nullptr);
    // Codes are matched as whole numbers, not as bit masks: 3 combines the codes of a sound and a
    // point and 0xFFFF has every bit set, yet neither creates a part. 32 lies between two valid
    // codes and is unknown as well.
    for (WORD type : {0, 3, 32, 128, 0xFFFF})
        EXPECT_EQ(factory->CreatePart(type), nullptr) << type;
    EPartFactory::ReleaseInstance();
    EPartFactory::ReleaseInstance();  // twice is harmless
    // GetInstance works again after a release, so a test may release the factory without spoiling
    // it for later ones. The pointer taken at the top is not used past the release.
    EXPECT_NE(EPartFactory::GetInstance(), nullptr);
    EPartFactory::ReleaseInstance();
}

TEST(SimpleParts, Defaults)
{
    EPartSound sound;
    EXPECT_EQ(sound.GetType(), 1);
    ExpectBox(sound.m_rcBounds, 0, 0, 0, 0);
    EXPECT_STREQ(sound.m_strName, "");
    EXPECT_DOUBLE_EQ(sound.m_dRadius, 45.72);
    EXPECT_EQ(sound.m_nSoundID, 0xFFFFFFFFu);
    // An older record with an ordinary sound id also ends up with this value, as the fix-up test
    // further down expects.
    EXPECT_EQ(sound.m_nStoredID, 0xFFFFFFFEu);
    EXPECT_EQ(sound.m_nExtra, 0u);
    EPartObject2D object;
    EXPECT_EQ(object.GetType(), 4);
    EXPECT_EQ(object.m_nObjectID, 0xFFFF);
    EXPECT_EQ(object.m_nFirstByte, 255);
    EXPECT_EQ(object.m_nSecondByte, 0);
    EXPECT_EQ(object.m_dRadius, 0.0);
    EPartArea area;
    EXPECT_EQ(area.GetType(), 8);
    EXPECT_EQ(area.m_nLayer, 0);
    EXPECT_EQ(area.m_nValue, 0);
    EXPECT_EQ(area.m_polyControl.GetSize(), 0);
    EXPECT_EQ(EPartPoint().GetType(), 2);
}

TEST(SimpleParts, ComputeBounds)
{
    EPartSound sound;
    sound.m_ptCentre = {10, 20};
    sound.m_dRadius = 5;
    sound.ComputeBounds();
    // The box is the centre plus and minus the radius: 10 - 5 = 5 and 20 - 5 = 15 for left and
    // top, 15 and 25 for right and bottom.
    ExpectBox(sound.m_rcBounds, 5, 15, 15, 25);
    EPartObject2D object;
    object.m_ptCentre = {-1, 2};
    object.m_dRadius = 0.5;
    object.ComputeBounds();
    ExpectBox(object.m_rcBounds, -1.5, 1.5, -0.5, 2.5);
    EPartPoint point;
    point.m_ptPoint = {3, 4};
    point.ComputeBounds();
    // A point has no radius, so its box reaches one unit to each side: 3 gives 2 and 4, 4 gives 3
    // and 5.
    ExpectBox(point.m_rcBounds, 2, 3, 4, 5);
}

// The parts of the newer golden records below, filled with distinct values.
struct Sample {
    EPartSound sound;
    EPartPoint point;
    EPartObject2D object;
    EPartArea area;

    // The golden functions below spell out these same values by hand, so a change here needs the
    // matching change there. The boxes of the sound, point and object deliberately disagree with
    // their geometry, which exposes a writer or reader that recomputes them.
    Sample()
    {
        sound.m_rcBounds = {1, 2, 3, 4};
        sound.m_strName = "Brook";
        sound.m_ptCentre = {5.5, -6.5};
        sound.m_dRadius = 12.25;
        sound.m_nSoundID = 7;
        sound.m_strFileName = "water.wav";
        sound.m_nExtra = 0x01020304;
        sound.m_nStoredID = 0xA0B0C0D0;
        point.m_rcBounds = {-1, -2, -3, -4};
        point.m_ptPoint = {100.5, 200.25};
        object.m_rcBounds = {9, 8, 7, 6};
        object.m_strName = "Oak";
        object.m_ptCentre = {11, 12};
        object.m_dRadius = 2.5;
        object.m_dSecond = 3.75;
        object.m_nObjectID = 0x1234;
        object.m_nFirstByte = 0xAB;
        object.m_nSecondByte = 0xCD;
        area.m_strName = "Green";
        area.m_polyControl.SetSize(3);
        area.m_polyControl[0] = {0, 0};
        area.m_polyControl[1] = {10, 0};
        area.m_polyControl[2] = {0, 10};
        area.m_nValue = 0xBEEF;
        area.m_nLayer = -3;
        area.m_strText = "fringe";
        area.m_rcBounds = {0, 0, 10, 10};
    }
};

// The golden images are assembled by hand and not taken from the writer, so a reader and writer
// that share the same mistake still fail against them.
RecordImage GoldenSound()
{
    return RecordBytes().U32(8).U32(8).Rect(1, 2, 3, 4).Str("Brook").Point(5.5, -6.5).F64(12.25).U32(7)
        .Str("water.wav").U32(0x01020304).U32(0xA0B0C0D0).bytes;
}
RecordImage GoldenPoint() { return RecordBytes().U32(8).U32(8).Rect(-1, -2, -3, -4).Str("").Point(100.5, 200.25).bytes; }
RecordImage GoldenObject()
{
    return RecordBytes().U32(8).U32(8).Rect(9, 8, 7, 6).Str("Oak").Point(11, 12).F64(2.5).F64(3.75).U16(0x1234)
        .U8(0xAB).U8(0xCD).bytes;
}
// The control polygon is nested with its own leading word and a point count before the corners.
// Layer -3 is stored as one byte in two's complement, 256 - 3 = 253 or 0xFD.
RecordImage GoldenArea()
{
    return RecordBytes().U32(8).U32(8).Rect(0, 0, 10, 10).Str("Green").U32(8).U32(3).Point(0, 0).Point(10, 0)
        .Point(0, 10).U16(0xBEEF).U8(0xFD).Str("fringe").bytes;
}

TEST(SimpleParts, NewerRecordsGoldenBytesAndSizes)
{
    Sample s;
    struct Case {
        const char* what;
        EPart* part;
        RecordImage want;
        // Added up field by field as a second check beside the bytes. In each sum, 37 is a leading
        // word, the four doubles of the box and the length byte of the name; the characters of the
        // name follow separately. The sound comes to 92.
        size_t size;
    } cases[] = {
        {"sound", &s.sound, GoldenSound(), 4 + 37 + 5 + 16 + 8 + 4 + 10 + 4 + 4},
        {"point: 4 + (4 + 32 + string) + 16", &s.point, GoldenPoint(), 4 + 37 + 16},
        {"placed object", &s.object, GoldenObject(), 4 + 37 + 3 + 16 + 8 + 8 + 2 + 1 + 1},
        {"area", &s.area, GoldenArea(), 4 + 37 + 5 + (8 + 48) + 2 + 1 + 7},
    };
    for (Case& c : cases) {
        const RecordImage stored = StoreRecord([&](CArchive& ar) { c.part->SerializeHMO(ar); });
        EXPECT_EQ(stored, c.want) << c.what;
        EXPECT_EQ(stored.size(), c.size) << c.what;
        // Storing through Serialize must give the newer form, byte for byte the same as
        // SerializeHMO.
        EXPECT_EQ(StoreRecord([&](CArchive& ar) { c.part->Serialize(ar); }), c.want) << c.what;
        // The older form is read only.
        EXPECT_TRUE(StoreRecord([&](CArchive& ar) { c.part->SerializeKelm(ar); }).empty()) << c.what;
    }
    // Default parts with empty names.
    EXPECT_EQ(StoreRecord([](CArchive& ar) { EPartPoint().SerializeHMO(ar); }).size(), 57u);
    // 4 + 37 + 16 + 8 + 4 + 1 + 4 + 4 = 78, where the 1 is the length byte of the empty file name.
    EXPECT_EQ(StoreRecord([](CArchive& ar) { EPartSound().SerializeHMO(ar); }).size(), 78u);
    EXPECT_EQ(StoreRecord([](CArchive& ar) { EPartObject2D().SerializeHMO(ar); }).size(), 77u);
    // 4 + 37 + 8 + 2 + 1 + 1 = 53: the polygon without corners still takes its two words, and the
    // empty text its length byte.
    EXPECT_EQ(StoreRecord([](CArchive& ar) { EPartArea().SerializeHMO(ar); }).size(), 53u);
}

TEST(SimpleParts, NewerRecordsReadBackByteIdenticalKeepingTheirBoxes)
{
    // Every stored box disagrees with the part's geometry except the area's, which is rebuilt.
    const RecordImage golden[] = {GoldenSound(), GoldenPoint(), GoldenObject(), GoldenArea()};
    // Runs parallel to golden, so the two arrays must keep the same order.
    const WORD types[] = {1, 2, 4, 8};
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<EPart> part(EPartFactory::GetInstance()->CreatePart(types[i]));
        // Zero bytes left over means that the reader consumed the whole record, neither stopping
        // early nor skipping a trailing field.
        EXPECT_EQ(LoadRecord(golden[i], [&](CArchive& ar) { part->SerializeHMO(ar); }), 0u) << types[i];
        // Storing the loaded part again checks every field at once, including boxes that do not
        // fit the geometry: a box recomputed on loading would change these bytes.
        EXPECT_EQ(StoreRecord([&](CArchive& ar) { part->SerializeHMO(ar); }), golden[i]) << types[i];
    }
    EPartFactory::ReleaseInstance();

    EPartObject2D object;
    // Goes through Serialize on purpose, to show that loading by that route reads the newer form
    // too.
    LoadRecord(GoldenObject(), [&](CArchive& ar) { object.Serialize(ar); });
    ExpectBox(object.m_rcBounds, 9, 8, 7, 6);
    EXPECT_STREQ(object.m_strName, "Oak");
    EXPECT_EQ(object.m_nObjectID, 0x1234);
    EXPECT_EQ(object.m_dSecond, 3.75);

    EPartSound sound;
    LoadRecord(GoldenSound(), [&](CArchive& ar) { sound.SerializeHMO(ar); });
    // The older reader would have replaced this radius with 45.72.
    EXPECT_EQ(sound.m_dRadius, 12.25);  // no fix-up in the newer form
    EXPECT_EQ(sound.m_nSoundID, 7u);
    EXPECT_EQ(sound.m_nStoredID, 0xA0B0C0D0u);
    EXPECT_EQ(sound.m_nExtra, 0x01020304u);
    EXPECT_STREQ(sound.m_strFileName, "water.wav");

    // An area's box is its control polygon's, whatever was stored; its outline is rebuilt.
    RecordImage area = GoldenArea();
    RecordImage other = RecordBytes().Rect(-50, -50, 50, 50).bytes;
    // Offset 8 skips the two leading 32-bit words; the copy then overwrites exactly the 32 bytes
    // of the stored box.
    std::copy(other.begin(), other.end(), area.begin() + 8);
    EPartArea loaded;
    LoadRecord(area, [&](CArchive& ar) { loaded.SerializeHMO(ar); });
    ExpectBox(loaded.m_rcBounds, 0, 0, 10, 10);
    // Three control points give an outline of 18 points, six for each; the four-cornered area in
    // the older-record test gives 24 by the same ratio.
    EXPECT_EQ(loaded.m_polyOutline.GetSize(), 18);
    EXPECT_EQ(loaded.m_nLayer, -3);
    EXPECT_EQ(loaded.m_nValue, 0xBEEF);
    EXPECT_STREQ(loaded.m_strText, "fringe");
}

// Checks the test encoders themselves against hand-written bytes, since the older-record tests
// below rely on them. Unlike the newer form, these records have no leading words and end their
// strings with a NUL instead of starting them with a length.
TEST(KelmHoleRecords, PartEncodersFollowTheOlderRecordTables)
{
    const KelmRect box{1, 2, 3, 4};
    EXPECT_EQ(Image(KelmPartRecord(KelmSoundPart{box, "S", {5, 6}, 7, 8, "f.wav", 9})),
              RecordBytes().Rect(1, 2, 3, 4).NulStr("S").Point(5, 6).F64(7).U32(8).NulStr("f.wav").U32(9).bytes);
    // An empty name still takes one byte, the terminator.
    EXPECT_EQ(Image(KelmPartRecord(KelmPointPart{box, "", {5, 6}})), RecordBytes().Rect(1, 2, 3, 4).U8(0).Point(5, 6).bytes);
    EXPECT_EQ(Image(KelmPartRecord(KelmObjectPart{box, "O", {5, 6}, 7, 8, 9, 10, 11})),
              RecordBytes().Rect(1, 2, 3, 4).NulStr("O").Point(5, 6).F64(7).F64(8).U16(9).U8(10).U8(11).bytes);
    // The corner count follows the name directly, without the extra word that precedes it in the
    // newer form. Layer -1 becomes the byte 0xFF.
    EXPECT_EQ(Image(KelmPartRecord(KelmAreaPart{box, "A", {{1, 1}, {2, 2}}, 5, -1, "t"})),
              RecordBytes().Rect(1, 2, 3, 4).NulStr("A").U32(2).Point(1, 1).Point(2, 2).U16(5).U8(0xFF).NulStr("t").bytes);
    EXPECT_EQ(KelmPartType(KelmAreaPart{}), 8);
    // A raw part carries its type code as a value, which lets a record have a code that the
    // factory does not know, such as 32.
    EXPECT_EQ(KelmPartType(KelmRawPart{32, {}}), 32);
}

TEST(SimpleParts, OlderRecordsReadEveryFieldAndRecomputeTheBox)
{
    // Matches none of the boxes expected below, so a reader that kept the stored box would fail
    // each of the box checks.
    const KelmRect stale{-9, -9, -9, -9};
    EPartSound sound;
    LoadRecord(Image(KelmPartRecord(KelmSoundPart{stale, "Birds", {10, 20}, 3.0, 5, "", 0x11223344})),
               [&](CArchive& ar) { sound.SerializeKelm(ar); });
    EXPECT_STREQ(sound.m_strName, "Birds");
    EXPECT_EQ(sound.m_ptCentre.x, 10);
    EXPECT_EQ(sound.m_ptCentre.y, 20);
    EXPECT_EQ(sound.m_nSoundID, 5u);
    EXPECT_EQ(sound.m_nStoredID, 0xFFFFFFFEu);
    EXPECT_EQ(sound.m_nExtra, 0x11223344u);
    // The record says 3.0, but the older reader puts the default radius in its place, and the box
    // on the next line is built from that replaced value.
    EXPECT_DOUBLE_EQ(sound.m_dRadius, 45.72);
    ExpectBox(sound.m_rcBounds, 10 - 45.72, 20 - 45.72, 10 + 45.72, 20 + 45.72);

    EPartPoint point;
    LoadRecord(Image(KelmPartRecord(KelmPointPart{stale, "Tee", {1.5, 2.5}})), [&](CArchive& ar) { point.SerializeKelm(ar); });
    EXPECT_STREQ(point.m_strName, "Tee");
    ExpectBox(point.m_rcBounds, 0.5, 1.5, 2.5, 3.5);

    EPartObject2D object;
    LoadRecord(Image(KelmPartRecord(KelmObjectPart{stale, "Pine", {4, 5}, 2, 6.5, 77, 1, 2})),
               [&](CArchive& ar) { object.SerializeKelm(ar); });
    EXPECT_STREQ(object.m_strName, "Pine");
    EXPECT_EQ(object.m_dSecond, 6.5);
    EXPECT_EQ(object.m_nObjectID, 77);
    EXPECT_EQ(object.m_nFirstByte, 1);
    EXPECT_EQ(object.m_nSecondByte, 2);
    // Here the stored radius does count: centre (4, 5) with radius 2 gives 2, 3, 6, 7.
    ExpectBox(object.m_rcBounds, 2, 3, 6, 7);

    EPartArea area;
    // Stored clockwise: read back in normal order.
    LoadRecord(Image(KelmPartRecord(KelmAreaPart{stale, "Bunker", {{0, 0}, {0, 4}, {4, 4}, {4, 0}}, 300, 2, "sand"})),
               [&](CArchive& ar) { area.SerializeKelm(ar); });
    EXPECT_STREQ(area.m_strName, "Bunker");
    EXPECT_EQ(area.m_nValue, 300);
    EXPECT_EQ(area.m_nLayer, 2);
    EXPECT_STREQ(area.m_strText, "sand");
    // Stops the test on a wrong size, because the lines below index into the polygon.
    ASSERT_EQ(area.m_polyControl.GetSize(), 4);
    // The stored corners run (0,0), (0,4), (4,4), (4,0). Reversing them makes the last one first,
    // so (4,0) is expected at index 0.
    EXPECT_EQ(area.m_polyControl[0].x, 4);
    EXPECT_EQ(area.m_polyControl[0].y, 0);
    EXPECT_EQ(area.m_polyOutline.GetSize(), 24);
    ExpectBox(area.m_rcBounds, 0, 0, 4, 4);
}

TEST(SimpleParts, OlderSoundFixUp)
{
    LogCapture log({.showTag = false, .categories = {{&GUID_LogCourse, "Course", 3}}});
    struct Case {
        // Only the two highest values mark a custom sound. With a file name the id becomes
        // 0xFFFFFFFF and the stored value moves to m_nStoredID; without one the id falls back to 0
        // and a second message is logged. 0xFFFFFFFD lies just below that range, so it stays an
        // ordinary id even with a file name.
        DWORD stored;
        const char* file;
        DWORD id;
        DWORD storedId;
        bool invalid;
    } cases[] = {
        {0xFFFFFFFE, "", 0, 0xFFFFFFFE, true},
        {0xFFFFFFFF, "", 0, 0xFFFFFFFF, true},
        {0xFFFFFFFE, "wind.wav", 0xFFFFFFFF, 0xFFFFFFFE, false},
        {0xFFFFFFFF, "wind.wav", 0xFFFFFFFF, 0xFFFFFFFF, false},
        {7, "", 7, 0xFFFFFFFE, false},
        {0xFFFFFFFD, "x.wav", 0xFFFFFFFD, 0xFFFFFFFE, false},
    };
    for (const Case& c : cases) {
        // Both messages recur across cases, so the counts are only meaningful if each case starts
        // with an empty log.
        log.Clear();
        EPartSound sound;
        // The radius of 999.0 must not survive in any case, custom or not.
        LoadRecord(Image(KelmPartRecord(KelmSoundPart{{}, "", {0, 0}, 999.0, c.stored, c.file, 0})),
                   [&](CArchive& ar) { sound.SerializeKelm(ar); });
        EXPECT_EQ(sound.m_nSoundID, c.id) << c.stored;
        EXPECT_EQ(sound.m_nStoredID, c.storedId) << c.stored;
        EXPECT_DOUBLE_EQ(sound.m_dRadius, 45.72) << c.stored;
        const bool custom = c.stored >= 0xFFFFFFFE;
        const std::string line = std::string("EPartSound::SerializeKelm: Custom sound [") + c.file + ":" +
                                 std::to_string(static_cast<int>(c.stored)) + "].\n";
        // For an ordinary id the same line is built but must not occur at all.
        EXPECT_EQ(log.Count(line), custom ? 1 : 0) << c.stored;
        EXPECT_EQ(log.Count("EPartSound::SerializeKelm: Invalid custom sound. Substituting stock.\n"), c.invalid ? 1 : 0)
            << c.stored;
    }
}

TEST(SimpleParts, RecordsCutShortThrowAndKeepWhatWasRead)
{
    const RecordImage newer[] = {GoldenSound(), GoldenPoint(), GoldenObject(), GoldenArea()};
    const RecordImage older[] = {
        Image(KelmPartRecord(KelmSoundPart{{}, "a", {1, 2}, 3, 4, "b", 5})),
        Image(KelmPartRecord(KelmPointPart{{}, "a", {1, 2}})),
        Image(KelmPartRecord(KelmObjectPart{{}, "a", {1, 2}, 3, 4, 5, 6, 7})),
        Image(KelmPartRecord(KelmAreaPart{{}, "a", {{1, 1}, {2, 1}, {2, 2}}, 4, 5, "b"})),
    };
    // The index i selects the type and both records together, so all three arrays must keep the
    // same order.
    const WORD types[] = {1, 2, 4, 8};
    for (int i = 0; i < 4; ++i)
        for (bool isOlder : {false, true}) {
            const RecordImage& full = isOlder ? older[i] : newer[i];
            // Tries each length from an empty record to one byte short of complete. The full
            // length is left out because it would load without an error.
            for (size_t cut = 0; cut < full.size(); ++cut) {
                // A new part for each cut, so nothing read from a longer or shorter prefix carries
                // over.
                std::unique_ptr<EPart> part(EPartFactory::GetInstance()->CreatePart(types[i]));
                const RecordImage prefix(full.begin(), full.begin() + static_cast<long>(cut));
                const int cause =
                    LoadFailure(prefix, [&](CArchive& ar) { isOlder ? part->SerializeKelm(ar) : part->SerializeHMO(ar); });
                // The cause must be end of file wherever the cut falls, whether inside a number,
                // inside a string or between two fields.
                EXPECT_EQ(cause, CArchiveException::endOfFile) << types[i] << (isOlder ? " older" : " newer") << " cut " << cut;
            }
        }
    EPartFactory::ReleaseInstance();
    // Fields before the cut keep their new values.
    EPartObject2D object;
    const RecordImage golden = GoldenObject();
    // Drops only the final byte, which is m_nSecondByte. The name near the start and the object id
    // near the end were both read before the failure, so they must hold the record's values.
    EXPECT_EQ(LoadFailure(RecordImage(golden.begin(), golden.end() - 1), [&](CArchive& ar) { object.SerializeHMO(ar); }),
              CArchiveException::endOfFile);
    EXPECT_STREQ(object.m_strName, "Oak");
    EXPECT_EQ(object.m_nObjectID, 0x1234);
}

}  // namespace
