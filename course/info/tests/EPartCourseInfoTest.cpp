// Tests of EPartCourseInfo: defaults, the newer "Golf Info" record's bytes and limits, and the
// reading of the older course file's "Course" values from real chunk files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ChunkWriter.h"
#include "KelmCourseRecords.h"
#include "RecordBytes.h"
#include "TempDir.h"
#include "course/chunky/EFileChunky.h"
#include "course/info/EPartCourseInfo.h"
#include "platform/afx/tests/support/CauseOf.h"

using namespace tkx::test;

namespace {

// Checks EPartCourseInfo against expected values held in a plain struct, Newer. For the newer
// record, NewerBytes builds the bytes by hand, so Store and Load are measured against bytes that
// the class did not produce. For the older values, the KelmCourseFile fixture writes a chunk file,
// opens it again and hands the offset of its "Course" chunk to ReadKelm. ExpectFields then
// compares a whole object with a Newer, while tests of limits, missing values and damage look at
// single fields.
RecordImage Store(EPartCourseInfo& info)
{
    return StoreRecord([&](CArchive& ar) { info.Serialize(ar); });
}

// Reads through SerializeHMO, while Store writes through Serialize. The result is the number of
// bytes left unread: 0 after a full record, the whole size when nothing was read.
uint64_t Load(EPartCourseInfo& info, const RecordImage& bytes)
{
    return LoadRecord(bytes, [&](CArchive& ar) { info.SerializeHMO(ar); });
}

// The member defaults are themselves expected values: Newer{} must equal a freshly constructed
// EPartCourseInfo. Changing one here changes what the default, 83-byte and missing-group tests
// demand.
struct Newer {
    ERect2D box{0, 0, 2349, 2349};
    // The part's own name, kept in the base and separate from thingName; reading an older file
    // leaves it empty.
    std::string name;
    uint8_t numHoles = 0;
    uint16_t baseAltitude = 0, slope = 0, rating = 0;
    uint32_t fileID = 0;
    uint16_t version = 260;
    uint8_t flag = 0, sky = 0, horizon = 0;
    double horizonRotation = 0.0;
    std::string description, skyN, thingName, horizonN, designerN, designerD;
    uint16_t distance[4] = {};
    uint8_t par[4] = {};
};

// The newer record from its table: version, the part base (version, box, name), the values,
// six strings, then four (distance, par) pairs.
RecordImage NewerBytes(const Newer& n)
{
    // Order and widths here are the format under test. They are spelled out instead of being taken
    // from the class, so a field moved or widened in Serialize shows up as a byte difference.
    RecordBytes r;
    // The first 8 is the record's version, the second that of the part base. The box takes 32
    // bytes, four doubles.
    r.U32(8).U32(8).Rect(n.box.left, n.box.top, n.box.right, n.box.bottom).Str(n.name);
    r.U8(n.numHoles).U16(n.baseAltitude).U16(n.slope).U16(n.rating).U32(n.fileID).U16(n.version);
    r.U8(n.flag).U8(n.sky).U8(n.horizon).F64(n.horizonRotation);
    r.Str(n.description).Str(n.skyN).Str(n.thingName).Str(n.horizonN).Str(n.designerN).Str(n.designerD);
    // Distance and par alternate, three bytes a pair and 12 in total; they are not stored as two
    // separate arrays.
    for (int i = 0; i < 4; ++i)
        r.U16(n.distance[i]).U8(n.par[i]);
    return r.bytes;
}

Newer SampleNewer()
{
    Newer n;
    // These fractions are exact in binary, so the box can be compared with plain equality.
    n.box = {-1.5, 2.25, 2000.0, 2100.5};
    n.name = "Part name";
    // Nine holes here and flag 4 below lie within the load limits; larger values would be changed
    // on loading and the round trip would no longer give the same bytes.
    n.numHoles = 9;
    // The two bytes differ, as they do in the other multi-byte numbers here, so a swapped byte
    // order cannot pass unnoticed.
    n.baseAltitude = 0xA1B2;
    n.slope = 0x0102;
    n.rating = 0x7F80;
    n.fileID = 0xDEADBEEF;
    n.version = 0x0304;
    n.flag = 4;
    n.sky = 0xC1;
    n.horizon = 0xC2;
    n.horizonRotation = -0.75;
    n.description = "Described";
    n.skyN = "SkyName";
    n.thingName = "Thing";
    n.horizonN = "HorizonName";
    n.designerN = "Designer";
    // 300 is 0x012C, so the length is written as FF 2C 01 and takes three bytes instead of one.
    n.designerD = std::string(300, 'd');  // the 0xFF + 16-bit length form
    for (int i = 0; i < 4; ++i) {
        // Gives 0x1000, 0x2001, 0x3002 and 0x4003, with pars 70 to 73, so an entry put at the
        // wrong index or in the wrong array is noticed.
        n.distance[i] = static_cast<uint16_t>(0x1000 * (i + 1) + i);
        n.par[i] = static_cast<uint8_t>(70 + i);
    }
    return n;
}

void ExpectFields(const EPartCourseInfo& info, const Newer& n)
{
    EXPECT_EQ(info.GetType(), EPart::kTypeCourseInfo);
    EXPECT_EQ(info.m_rcBounds.left, n.box.left);
    EXPECT_EQ(info.m_rcBounds.top, n.box.top);
    EXPECT_EQ(info.m_rcBounds.right, n.box.right);
    EXPECT_EQ(info.m_rcBounds.bottom, n.box.bottom);
    // The conversion to std::string compares text; both sides end at the first NUL.
    EXPECT_EQ(std::string(info.m_strName), n.name);
    EXPECT_EQ(info.m_nNumHoles, n.numHoles);
    EXPECT_EQ(info.m_nBaseAltitude, n.baseAltitude);
    EXPECT_EQ(info.m_nSlope, n.slope);
    EXPECT_EQ(info.m_nRating, n.rating);
    EXPECT_EQ(info.m_nFileID, n.fileID);
    EXPECT_EQ(info.m_nVersion, n.version);
    EXPECT_EQ(info.m_nFlag, n.flag);
    EXPECT_EQ(info.m_nSky, n.sky);
    EXPECT_EQ(info.m_nHorizon, n.horizon);
    EXPECT_EQ(info.m_dHorizonRotation, n.horizonRotation);
    EXPECT_EQ(std::string(info.m_strDescription), n.description);
    EXPECT_EQ(std::string(info.m_strSkyN), n.skyN);
    EXPECT_EQ(std::string(info.m_strThingName), n.thingName);
    EXPECT_EQ(std::string(info.m_strHorizonN), n.horizonN);
    EXPECT_EQ(std::string(info.m_strDesignerN), n.designerN);
    EXPECT_EQ(std::string(info.m_strDesignerD), n.designerD);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(info.m_nDistance[i], n.distance[i]) << i;
        EXPECT_EQ(info.m_nPar[i], n.par[i]) << i;
    }
}

// A course file whose "Course" group holds `course`'s children; opens it and reads the
// course information from that group (offset 0 when `withCourse` is false).
class KelmCourseFile : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros leave the function with a plain return. A failed
    // ASSERT ends this helper but not the calling test, which goes on with an info that was not
    // read.
    void ReadInto(EPartCourseInfo& info, const Chunk& course, bool withCourse = true)
    {
        Chunk root = Group("Kelm", {U16("FileVersion", 259)});
        if (withCourse)
            root.Add(Group("CourseTree", {course}));
        // A second call within one test writes over the same file, so the reads of a test follow
        // one another and do not mix.
        const std::string path = dir / "Pine.kmx";
        ASSERT_TRUE(WriteChunkFile(path, root));
        EFileChunkyPlus file;
        ASSERT_EQ(file.Open(path.c_str()), 0);
        const DWORD tree = file.FindChild(file.GetRootChunk(), "CourseTree");
        const DWORD chunk = file.FindChild(tree, "Course");
        // Makes sure the intended case is being tested: a misplaced group would otherwise look
        // like a file without course information and yield believable defaults.
        ASSERT_EQ(chunk != 0, withCourse);
        info.ReadKelm(file, chunk);
    }
    // Values left unset in `values` add no chunk, which is how the tests below produce files with
    // missing entries.
    Chunk CourseOf(const KelmCourseInfo& values)
    {
        Chunk course = Group("Course");
        AddCourseInfoValues(course, values);
        return course;
    }

    TempDir dir;
};

}  // namespace

TEST(CourseInfo, DefaultsAfterConstruction)
{
    EPartCourseInfo info;
    ExpectFields(info, Newer{});
    info.ComputeBounds();  // no geometry of its own: the box stays
    EXPECT_EQ(info.m_rcBounds.right, 2349.0);
}

// The stored bytes are first compared with the golden ones, and then the golden bytes are loaded,
// not the stored ones. That way a writing error and a matching reading error cannot cancel out.
TEST(CourseInfo, NewerRecordGoldenBytesAndByteIdenticalRoundTrip)
{
    const Newer n = SampleNewer();
    EPartCourseInfo info;
    info.m_rcBounds = n.box;
    info.m_strName = n.name.c_str();
    info.m_nNumHoles = n.numHoles;
    info.m_nBaseAltitude = n.baseAltitude;
    info.m_nSlope = n.slope;
    info.m_nRating = n.rating;
    info.m_nFileID = n.fileID;
    info.m_nVersion = n.version;
    info.m_nFlag = n.flag;
    info.m_nSky = n.sky;
    info.m_nHorizon = n.horizon;
    info.m_dHorizonRotation = n.horizonRotation;
    info.m_strDescription = n.description.c_str();
    info.m_strSkyN = n.skyN.c_str();
    info.m_strThingName = n.thingName.c_str();
    info.m_strHorizonN = n.horizonN.c_str();
    info.m_strDesignerN = n.designerN.c_str();
    info.m_strDesignerD = n.designerD.c_str();
    for (int i = 0; i < 4; ++i) {
        info.m_nDistance[i] = n.distance[i];
        info.m_nPar[i] = n.par[i];
    }
    const RecordImage golden = NewerBytes(n);
    ASSERT_EQ(Store(info), golden);

    EPartCourseInfo back;
    // Zero bytes left means that the load used the record to its end.
    EXPECT_EQ(Load(back, golden), 0u);
    ExpectFields(back, n);
    EXPECT_EQ(Store(back), golden);
}

// The 24 value bytes in the sum below are 1 + 2 + 2 + 2 + 4 + 2 from the hole count to the
// version, 3 for flag, sky and horizon, and 8 for the rotation.
TEST(CourseInfo, DefaultRecordIs83Bytes)
{
    EPartCourseInfo info;
    const RecordImage bytes = Store(info);
    EXPECT_EQ(bytes, NewerBytes(Newer{}));
    // 4 + (4 + 32 + 1) + 24 value bytes + six 1-byte strings + 12.
    EXPECT_EQ(bytes.size(), 83u);
}

// The two limits work differently. Hole counts above 18 are lowered to 18, while a flag of 5 or
// more falls back to 0, not to the greatest valid value 4. The rows sit on both sides of each
// boundary.
TEST(CourseInfo, NewerLoadLimitsHolesAndFlag)
{
    struct Case {
        uint8_t numHoles, flag, wantHoles, wantFlag;
    };
    const std::vector<Case> cases = {
        {25, 7, 18, 0}, {18, 4, 18, 4}, {19, 5, 18, 0}, {255, 255, 18, 0}, {0, 0, 0, 0}, {17, 1, 17, 1},
    };
    for (const Case& k : cases) {
        Newer n = SampleNewer();
        n.numHoles = k.numHoles;
        n.flag = k.flag;
        EPartCourseInfo info;
        Load(info, NewerBytes(n));
        // The cast makes the failure message print a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(info.m_nNumHoles, k.wantHoles) << int(k.numHoles);
        EXPECT_EQ(info.m_nFlag, k.wantFlag) << int(k.flag);
    }
}

TEST(CourseInfo, OlderArchiveFormReadsAndWritesNothing)
{
    EPartCourseInfo info;
    // The record offered below holds 9 holes, so a 5 that survives shows that loading changed
    // nothing.
    info.m_nNumHoles = 5;
    EXPECT_TRUE(StoreRecord([&](CArchive& ar) { info.SerializeKelm(ar); }).empty());
    const RecordImage bytes = NewerBytes(SampleNewer());
    EXPECT_EQ(LoadRecord(bytes, [&](CArchive& ar) { info.SerializeKelm(ar); }), bytes.size());
    EXPECT_EQ(info.m_nNumHoles, 5);
}

TEST(CourseInfo, ShortAndCutNewerRecords)
{
    const RecordImage whole = NewerBytes(SampleNewer());
    // The sample record is 434 bytes long, so the cuts run from 0 to 430 and fall inside numbers
    // as well as strings. Each must end in the end-of-file exception, since no field of the record
    // is optional.
    for (size_t n = 0; n < whole.size(); n += 5) {
        SCOPED_TRACE(n);
        EPartCourseInfo info;
        EXPECT_EQ(CauseOf<CArchiveException>([&] { Load(info, RecordImage(whole.begin(), whole.begin() + static_cast<long>(n))); }),
                  CArchiveException::endOfFile);
    }
    // A string length beyond the data.
    RecordImage bad = NewerBytes(Newer{});
    // Offset 40 is the length byte of the empty part name, behind two versions and the box. It now
    // promises 200 characters where 42 bytes remain.
    bad[4 + 4 + 32] = 200;
    EPartCourseInfo info;
    EXPECT_EQ(CauseOf<CArchiveException>([&] { Load(info, bad); }), CArchiveException::endOfFile);
}

TEST_F(KelmCourseFile, EveryValueReadIntoItsField)
{
    const KelmCourseInfo values = SampleKelmCourseInfo();
    EPartCourseInfo info;
    ReadInto(info, CourseOf(values));
    Newer want;
    // The file holds the box as floats. Widening them to double is exact, so equality still works.
    const std::array<float, 4>& box = *values.boundingBox;
    want.box = {box[0], box[1], box[2], box[3]};
    want.numHoles = *values.numHoles;
    want.baseAltitude = *values.baseAltitude;
    want.slope = *values.slope;
    want.rating = *values.rating;
    want.fileID = *values.fileID;
    want.version = *values.version;
    want.flag = *values.flag;
    want.sky = *values.sky;
    want.horizon = *values.horizon;
    want.horizonRotation = *values.horizonRotation;
    want.description = *values.description;
    want.skyN = *values.skyN;
    want.thingName = *values.name;  // "name" replaces the "ThingName" value
    want.horizonN = *values.horizonN;
    want.designerN = *values.designerN;
    want.designerD = *values.designerD;
    for (int i = 0; i < 4; ++i) {
        want.distance[i] = *values.distance[i];
        want.par[i] = *values.par[i];
    }
    ExpectFields(info, want);
    // Literal numbers check the box once more without going through the sample, which also
    // supplied `want`.
    EXPECT_EQ(info.m_rcBounds.left, -12.5);
    EXPECT_EQ(info.m_rcBounds.bottom, 2301.75);

    // Without "name", "ThingName" stays; the part's own name is never set from the file.
    KelmCourseInfo noName = values;
    noName.name.reset();
    // A fresh object is needed: values missing from a file leave their fields alone, so reusing
    // `info` would keep the text set by "name".
    EPartCourseInfo second;
    ReadInto(second, CourseOf(noName));
    EXPECT_EQ(std::string(second.m_strThingName), "Pine Valley Thing");
    EXPECT_TRUE(second.m_strName.IsEmpty());
}

TEST_F(KelmCourseFile, MissingCourseGroupGivesDefaultsWithVersionZero)
{
    Newer want;
    want.version = 0;
    EPartCourseInfo info;
    // The group passed here is not written, since the flag is false. ReadKelm gets offset 0 and
    // must give the same result as for the empty group below.
    ReadInto(info, Group("Course"), false);
    ExpectFields(info, want);
    EPartCourseInfo empty;
    ReadInto(empty, Group("Course"));
    ExpectFields(empty, want);
}

TEST_F(KelmCourseFile, MissingValuesLeaveTheirFields)
{
    EPartCourseInfo info;
    // The presets differ from the defaults, so a field that was kept can be told from one that was
    // reset.
    info.m_nFileID = 77;
    info.m_nSky = 3;
    info.m_strSkyN = "Kept";
    info.m_rcBounds = {1, 2, 3, 4};
    KelmCourseInfo values;
    values.slope = 140;
    // Distance 2 comes without its par and par 3 without its distance, so the halves of a pair
    // must be read independently.
    values.distance[2] = 5000;
    values.par[3] = 68;
    ReadInto(info, CourseOf(values));
    EXPECT_EQ(info.m_nSlope, 140);
    EXPECT_EQ(info.m_nDistance[2], 5000);
    EXPECT_EQ(info.m_nPar[3], 68);
    EXPECT_EQ(info.m_nDistance[0], 0);
    EXPECT_EQ(info.m_nFileID, 77u);
    EXPECT_EQ(info.m_nSky, 3);
    EXPECT_EQ(std::string(info.m_strSkyN), "Kept");
    EXPECT_EQ(info.m_rcBounds.right, 3.0);  // no "BoundingBox": the box stays
    EXPECT_EQ(info.m_nVersion, 0);          // no "Version": 0, not 260
}

TEST_F(KelmCourseFile, LimitsApplyToOlderValues)
{
    struct Case {
        uint8_t numHoles, flag, wantHoles, wantFlag;
    };
    // The same limits as for the newer record: 30 holes become 18 and flag 9 becomes 0, while 18
    // and 4 pass unchanged.
    for (const Case& k : std::vector<Case>{{30, 9, 18, 0}, {18, 4, 18, 4}, {19, 5, 18, 0}}) {
        KelmCourseInfo values;
        values.numHoles = k.numHoles;
        values.flag = k.flag;
        EPartCourseInfo info;
        ReadInto(info, CourseOf(values));
        EXPECT_EQ(info.m_nNumHoles, k.wantHoles);
        EXPECT_EQ(info.m_nFlag, k.wantFlag);
    }
}

TEST_F(KelmCourseFile, ValuesOfOtherSizesAndCodedValues)
{
    EPartCourseInfo info;
    // Preset so that the one-byte value shows which bytes are replaced: 0x11 goes into the lowest,
    // and 0xAABBCC stays above it.
    info.m_nFileID = 0xAABBCCDD;
    info.m_dHorizonRotation = 1.0;
    Chunk course = Group("Course");
    course.Add(Value("FileID", {0x11}));                    // one byte: only the low byte
    course.Add(Value("Version", {0x34, 0x12, 0x99, 0x99}));  // longer than the field: cut
    course.Add(Value("Rating", {}));                        // empty: nothing placed
    course.Add(Coded("Slope", {0x21, 0x43}));               // coded: unpacked
    // Three bytes for a two-byte field. Plain data would be cut to fit, as with "Version", but a
    // coded value that does not fit is dropped and the preset 10 remains.
    course.Add(Coded("BaseAltitude", {1, 2, 3}));           // coded and too long: nothing
    course.Add(Rect("BoundingBox", 5.0f, 6.0f, 7.0f, 8.0f));
    // Unlike a short number, a short box does not keep its old remainder: right and bottom become
    // 0, not 2349.
    course.Find("BoundingBox")->value.resize(8);  // two floats: the rest 0
    // The explicit length 8 keeps the text behind the NUL in the chunk; without it the string
    // would end at "Cut" and the case would not be tested.
    course.Add(Text("Description", std::string("Cut\0here", 8)));
    course.Add(Value("SkyN", {'N', 'o', 'N', 'u', 'l'}));  // no NUL: every byte
    info.m_nRating = 9;
    info.m_nBaseAltitude = 10;
    ReadInto(info, course);
    EXPECT_EQ(info.m_nFileID, 0xAABBCC11u);
    EXPECT_EQ(info.m_nVersion, 0x1234);
    EXPECT_EQ(info.m_nRating, 9);
    EXPECT_EQ(info.m_nSlope, 0x4321);
    EXPECT_EQ(info.m_nBaseAltitude, 10);
    EXPECT_EQ(info.m_rcBounds.left, 5.0);
    EXPECT_EQ(info.m_rcBounds.top, 6.0);
    EXPECT_EQ(info.m_rcBounds.right, 0.0);
    EXPECT_EQ(info.m_rcBounds.bottom, 0.0);
    EXPECT_EQ(std::string(info.m_strDescription), "Cut");
    EXPECT_EQ(std::string(info.m_strSkyN), "NoNul");
    EXPECT_EQ(info.m_dHorizonRotation, 1.0);
}

TEST_F(KelmCourseFile, HorizonRotationIsEightLittleEndianBytes)
{
    KelmCourseInfo values;
    // This number has no exact float form, so a detour through four bytes would change it and fail
    // the equality.
    values.horizonRotation = -123.456;
    EPartCourseInfo info;
    ReadInto(info, CourseOf(values));
    EXPECT_EQ(info.m_dHorizonRotation, -123.456);
}

TEST_F(KelmCourseFile, DamagedValueChunksReadNothing)
{
    EPartCourseInfo info;
    info.m_nSlope = 11;
    info.m_nSky = 4;
    Chunk course = Group("Course");
    course.Add(U16("Rating", 7));
    Chunk slope = U16("Slope", 5);
    // The file must still open and "Course" must still be found, as ReadInto asserts both; the
    // damage matters only once the values are read.
    slope.sizeOverride = 0x7FFFFFF0;  // runs past the file
    course.Add(slope);
    course.Add(U8("Sky", 9));  // behind the damaged chunk: not reached
    // The count is set to 40 although three children were added, so reading must stop without
    // relying on it.
    course.countOverride = 40;
    ReadInto(info, course);
    // What was read before the damaged chunk is kept; there is no return to the earlier state.
    EXPECT_EQ(info.m_nRating, 7);
    EXPECT_EQ(info.m_nSlope, 11);
    EXPECT_EQ(info.m_nSky, 4);
    EXPECT_EQ(info.m_nVersion, 0);
}
