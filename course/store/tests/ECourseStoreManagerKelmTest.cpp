// The older-edition course store over fixture courses: opening with its format checks, the
// course information, pictures, points and catalogs, each hole's part, picture and terrain,
// the custom data, and every damaged variant with its error.
#include "course/store/ECourseStoreManagerKelm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "CourseFixture.h"
#include "FixtureExpect.h"
#include "course/info/ECourseCatalog.h"
#include "course/info/EPartCourseInfo.h"
#include "course/parts/EPartHole.h"
#include "course/store/ECourseFileException.h"
#include "course/terrain/EHoleTerrain.h"
#include "course/terrain/EOverheadHolePoints.h"
#include "foundation/core/ZByteBuffer.h"
#include "foundation/log/tests/support/TKXLogCapture.h"
#include "imaging/cels/ZCelDIB.h"

using namespace tkx::test;

namespace {

// Writes courses to disk from descriptions in memory, opens them with the store and compares what
// comes back with the same descriptions. Damage tests start from a good sample course, spoil one
// thing and check the exact exception. The fixture's Open and OpenFails both write the course and
// set the shared `path`, which expected messages are built from, so it must be read after one of
// those calls. Captured log lines gather over a whole test unless Clear is called between cases.
ZFilePath PathOf(const std::string& path)
{
    ZFilePath p;
    p.SetPath(path.c_str());
    return p;
}

// The log capture is a base class, so it is in place before a test body runs and catches the lines
// that the store's constructor logs.
class CourseStore : public ::testing::Test, protected LogCapture {
protected:
    // The INI category is captured next to the course's because opening a course with custom data
    // also runs the INI reader.
    CourseStore()
        : LogCapture({.showTag = false,
                      .categories = {{&GUID_LogCourse, "Course", 3}, {&GUID_LogINI, "INI", 3}}})
    {
    }
    // Writes the course into the folder and opens it.
    std::unique_ptr<ECourseStoreManagerKelm> Open(const FixtureCourse& course)
    {
        // `path` is set before the store is built, so it is valid for messages even when the
        // constructor throws.
        path = WriteFixtureCourse(dir.path(), course);
        return std::make_unique<ECourseStoreManagerKelm>(PathOf(path));
    }
    // What opening the course throws.
    ThrownInfo OpenFails(const FixtureCourse& course)
    {
        // Writing happens outside the lambda, so a failure to write the fixture is not mistaken
        // for the exception under test.
        path = WriteFixtureCourse(dir.path(), course);
        return ThrownBy([&] { ECourseStoreManagerKelm store(PathOf(path)); });
    }
    std::string path;
};

TEST_F(CourseStore, OpensACourseAndReadsItsInformationPicturesAndPoints)
{
    // Three holes, with custom data, so that opening also takes the INI branch checked by the
    // second log line.
    const FixtureCourse course = SampleCourse(3, true);
    auto store = Open(course);
    EXPECT_EQ(store->GetDataFormatVersion(), 259u);
    EXPECT_EQ(Count("ECourseStoreManagerKelm:ECourseStoreManagerKelm: Open '" + path + "'\n"), 1);
    EXPECT_EQ(Count("ECourseStoreManagerKelm::ReadCustomINI: Reading custom data...Pine.INI.\n"), 1);

    EPartCourseInfo info;
    store->GetCourseInfo(info);
    ExpectCourseInfo(info, course.info);

    ZDIB preview, designer, overhead;
    ASSERT_TRUE(store->GetCourseInfoBitmap(preview));
    ExpectPicture(preview, course.courseInfoPicture, "preview");
    ASSERT_TRUE(store->GetDesignerInfoBitmap(designer));
    ExpectPicture(designer, course.designerPicture, "designer");
    ASSERT_TRUE(store->GetCourseOverheadBitmap(overhead));
    ExpectPicture(overhead, course.overheadPicture, "overhead");
    // The getter hands over a new cel; the unique_ptr frees it at the end of the test, also when
    // the assertion fails.
    std::unique_ptr<ZCelDIB> cel(store->GetCourseInfoCel());
    ASSERT_TRUE(cel);

    EOverheadHolePoints points;
    store->GetOverheadHolePoints(points);
    // The stored points are one flat run of numbers: 18 holes, 4 points each, x before y, so 8
    // numbers to a hole. Hole index 2, point 3 has its x at 2 * 8 + 3 * 2 = 22 and its y at 23.
    for (int hole = 0; hole < 18; ++hole)
        for (int p = 0; p < 4; ++p) {
            const EPolygon2D& poly = points.GetHole(hole);
            // The fixture's points lie on a line, which keeps its stored order.
            EXPECT_DOUBLE_EQ(poly[p].x, course.holePoints[size_t(hole * 8 + p * 2)]);
            EXPECT_DOUBLE_EQ(poly[p].y, course.holePoints[size_t(hole * 8 + p * 2 + 1)]);
        }
}

TEST_F(CourseStore, OpeningRefusesWhatIsNotAConvertibleCourse)
{
    // Each row spoils one thing in a fresh sample course, so the message can come from only one of
    // the constructor's checks. The rows follow the order of those checks.
    struct Case {
        const char* name;
        std::function<void(FixtureCourse&)> damage;
        const char* message;  // after "The course file '<path>' "
    } cases[] = {
        {"bad header", [](FixtureCourse& c) { c.headerWord = 999; }, "is not a course file (its header is not a chunk-file header)."},
        {"version 258", [](FixtureCourse& c) { c.fileVersion = 258; }, "is of format version 258; only version 259 can be converted."},
        {"no version", [](FixtureCourse& c) { c.fileVersion.reset(); }, "has no format version (\"FileVersion\"); only version 259 can be converted."},
        {"no course information", [](FixtureCourse& c) { c.edit = [](Chunk& root) { root.Find("CourseTree")->name = "OtherTree"; }; },
         "has no course information (\"CourseTree\" / \"Course\")."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing here leaves only the last row's log lines after the loop, which the count below
        // the loop depends on.
        Clear();
        FixtureCourse course = SampleCourse(1, false);
        c.damage(course);
        const ThrownInfo t = OpenFails(course);
        EXPECT_EQ(t.className, "ECourseFileException");
        EXPECT_TRUE(t.isFileException);
        EXPECT_EQ(t.cause, CFileException::generic);
        EXPECT_EQ(t.osError, -1);
        EXPECT_EQ(t.fileName, path);
        EXPECT_EQ(t.message, "The course file '" + path + "' " + c.message);
    }
    // The last row has a valid version and fails on its course information, so the version message
    // must not appear for it.
    EXPECT_EQ(Count("ECourseStoreManagerKelm:ECourseStoreManagerKelm: Invalid or unsupported data format version: '" + path + "'\n"), 0);

    // The version messages are logged as the course library's errors.
    Clear();
    FixtureCourse old = SampleCourse(1, false);
    old.fileVersion = 258;
    // The exception was checked in the table above; this call is made only for the log line it
    // leaves.
    OpenFails(old);
    EXPECT_EQ(Count("ECourseStoreManagerKelm:ECourseStoreManagerKelm: Invalid or unsupported data format version: '" + path + "'\n"), 1);

    const std::string missing = dir / "Absent.kmx";
    // No course is written under this name, so the failure comes from opening the file and not
    // from its content.
    ThrownInfo t = ThrownBy([&] { ECourseStoreManagerKelm store(PathOf(missing)); });
    EXPECT_EQ(t.message, "The course file '" + missing + "' cannot be opened (it is missing or cannot be read).");
    const std::string shortFile = dir / "Short.kmx";
    // The reader's fixed terrain offset is counted from 193, so a file of 192 bytes ends before
    // that position. The expected message speaks of the length, not of the header.
    WriteFile(shortFile, std::vector<unsigned char>(192, 0));
    t = ThrownBy([&] { ECourseStoreManagerKelm store(PathOf(shortFile)); });
    EXPECT_EQ(t.message, "The course file '" + shortFile + "' is too short to be a course file.");
}

TEST_F(CourseStore, CustomDataComesFromTheIniNamedAfterTheCourse)
{
    auto store = Open(SampleCourse(1, true));
    ASSERT_TRUE(store->HasCustomData());
    EXPECT_EQ(store->GetNumCustomObjects2D(), 2);
    EXPECT_EQ(store->GetNumCustomObject2DImages(0), 3);
    EXPECT_EQ(store->GetNumCustomTerrains(), 1);
    EXPECT_EQ(store->GetNumCustomSkies(), 1);
    // The counts of 3 and 21 are constants of the store and would be the same without an INI; the
    // other counts here come from the INI's reader.
    EXPECT_EQ(store->GetNumCustomSkyImages(), 3);
    EXPECT_EQ(store->GetNumCustomHorizons(), 1);
    EXPECT_EQ(store->GetNumCustomHorizonImages(), 21);
    EXPECT_EQ(store->GetNumCustomSounds(), 1);
    ZDIB dib;
    CString name;
    ASSERT_TRUE(store->GetCustomTerrain(dib, 0, name));
    EXPECT_STREQ(name, "Moss.pcx");
    EXPECT_EQ(dib.GetWidth(), 256);
    // Image indexes start at 0 while the fixture's file names count from 1, so index 2 is the
    // third picture, Oak3.pcx.
    ASSERT_TRUE(store->GetCustomObject2DImage(dib, 0, 2, name));
    EXPECT_STREQ(name, "Oak3.pcx");
    ASSERT_TRUE(store->GetCustomSkyImage(dib, 0, 2, name));
    EXPECT_STREQ(name, "Dusk3.pcx");
    // Image 20 is row 20 / 3 = 6 and column 20 mod 3 = 2. Counted from 1 these are 7 and 3, the
    // digits in Hills73.pcx.
    ASSERT_TRUE(store->GetCustomHorizonImage(dib, 0, 20, name));
    EXPECT_STREQ(name, "Hills73.pcx");
    EXPECT_EQ(store->GetCustomObject2D(1).m_strName, CString("Rock1.pcx"));
    ZByteBuffer* sound = nullptr;
    ASSERT_TRUE(store->GetCustomSound(sound, 0, name));
    // Takes over the buffer before the checks that follow, so it is freed however they turn out.
    // `sound` stays usable as a plain pointer while `owned` lives.
    std::unique_ptr<ZByteBuffer> owned(sound);
    EXPECT_STREQ(name, "Birds.wav");
    EXPECT_TRUE(std::vector<uint8_t>(sound->GetData(), sound->GetData() + sound->GetSize()) == WavBytes(2000));
    // A picture that has gone since the INI was read is skipped; a sound that has gone too.
    std::filesystem::remove(dir / "Oak2.pcx");
    std::filesystem::remove(dir / "Birds.wav");
    // Image 1 is Oak2.pcx. The store was opened while the file still existed, so this false shows
    // that pictures are loaded on request.
    EXPECT_FALSE(store->GetCustomObject2DImage(dib, 0, 1, name));
    // Without this reset `sound` would still point to the buffer held by `owned`, and the null
    // check below could not show that a failed call leaves it alone.
    sound = nullptr;
    EXPECT_FALSE(store->GetCustomSound(sound, 0, name));
    EXPECT_EQ(sound, nullptr);
}

TEST_F(CourseStore, WithoutAReadableIniThereIsNoCustomData)
{
    auto store = Open(SampleCourse(1, false));
    EXPECT_FALSE(store->HasCustomData());
    EXPECT_EQ(store->GetNumCustomSounds(), 0);
    // A missing INI is an ordinary case and leaves no log line at all, neither the reading line
    // nor an error.
    EXPECT_EQ(Count("ReadCustomINI"), 0);
    store.reset();

    // An INI that cannot be read is logged and leaves the store without custom data.
    std::filesystem::create_directory(dir / "Pine.INI");
    // A directory with the INI's name passes the existence check and then fails to be read, which
    // leads into the catch branch of ReadCustomINI. The course itself still opens.
    store = Open(SampleCourse(1, false));
    EXPECT_FALSE(store->HasCustomData());
    // The first store logged nothing under this name, so both lines belong to this one and no
    // Clear is needed before it.
    EXPECT_EQ(Count("ECourseStoreManagerKelm::ReadCustomINI"), 2) << Logged();  // the reading line and the exception
    store.reset();
    // The directory has to go before the next course is written, because that one puts a real file
    // under the same name.
    std::filesystem::remove(dir / "Pine.INI");

    // An INI whose sections keep nothing.
    FixtureCourse empty = SampleCourse(1, true);
    // The INI file exists and is read, but its only section has no entries. The store then holds a
    // reader that is not null, and HasCustomData must still say false.
    empty.custom->ini = IniDescription{};
    empty.custom->ini.Section("SOUNDS");
    store = Open(empty);
    EXPECT_FALSE(store->HasCustomData());
}

TEST_F(CourseStore, CatalogsAreReadWithTheRemapFlagOfTheFileNameTable)
{
    // The rows vary where "TXTROBJ.DAT" stands: as number 1 it sets the flag, as number 0 it does
    // not, a repeated name counts by its first place, and lower case does not match. The last row
    // is a table that is present but holds no names, which is valid and leaves the types alone.
    struct Case {
        std::vector<std::string> names;
        bool remap;
    } cases[] = {
        {{"OBJ.DAT", "TXTROBJ.DAT"}, true},
        {{"TXTROBJ.DAT", "OBJ.DAT"}, false},
        {{"A.DAT", "B.DAT"}, false},
        {{"A.DAT", "TXTROBJ.DAT", "TXTROBJ.DAT"}, true},
        {{"A.DAT", "txtrobj.dat"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        // The label uses two names, so the row without names needs a fallback instead of indexing
        // into an empty list.
        SCOPED_TRACE(c.names.size() > 1 ? c.names[0] + "," + c.names[1] : "few");
        FixtureCourse course = SampleCourse(1, false);
        course.fileNames = c.names;
        // Tying the coding to the flag lets the same rows cover both coded and plain catalogs.
        course.codeCatalogs = c.remap;  // coded values read the same
        auto store = Open(course);
        std::unique_ptr<ECourseCatalog> objects(store->GetCatalog(0)), textures(store->GetCatalog(1));
        ASSERT_TRUE(objects && textures);
        ASSERT_EQ(objects->GetSize(), static_cast<int>(course.objects.size()));
        for (int i = 0; i < objects->GetSize(); ++i) {
            const int stored = course.objects[size_t(i)].type;
            // With the flag set, a stored type 1 becomes 0 and any other becomes 1; without it the
            // stored type comes through unchanged.
            EXPECT_EQ(objects->GetAt(i).type, c.remap ? (stored == 1 ? 0 : 1) : stored) << i;
            EXPECT_STREQ(objects->GetAt(i).name, course.objects[size_t(i)].name.c_str());
        }
        EXPECT_TRUE(objects->HasCustom());
        ASSERT_EQ(textures->GetSize(), 2);
        // The file-name table is consulted for the object catalog only, so this stored 1 stays 1
        // in the rows that set the flag too.
        EXPECT_EQ(textures->GetAt(1).type, 1);  // never remapped
        EXPECT_STREQ(textures->GetAt(1).name, "Moss.pcx");
        EXPECT_EQ(store->GetCatalog(2), nullptr);
    }
}

TEST_F(CourseStore, TheFileNameTableEndsAtItsEmptyNameOrAtTheEndOfItsValue)
{
    // The bytes arrive as a std::string with its own length, and the s suffix on the literals
    // below keeps the NULs inside them. A plain C string would end at the first one.
    auto flag = [](const std::string& bytes) {
        return EFileCourseKelm::FindRemapFlag(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    };
    using namespace std::string_literals;
    // The two x bytes are the skipped prefix; A is then number 0 and "TXTROBJ.DAT" number 1.
    EXPECT_TRUE(flag("xxA\0TXTROBJ.DAT\0\0"s));
    EXPECT_TRUE(flag("xxA\0TXTROBJ.DAT"s));          // no NUL at the end: the value's end ends it
    // The name is one character short, so its length of 10 fails the comparison with 11.
    EXPECT_FALSE(flag("xxA\0TXTROBJ.DA"s));
    EXPECT_FALSE(flag("xxA\0\0TXTROBJ.DAT\0"s));    // after the empty name nothing counts
    // Exactly the prefix and no name bytes: the limit itself already counts as no table. The next
    // line stays below it.
    EXPECT_FALSE(flag("xx"s));
    EXPECT_FALSE(flag("x"s));
    // The size alone would be enough for a name, so this checks the null test by itself.
    EXPECT_FALSE(EFileCourseKelm::FindRemapFlag(nullptr, 10));
}

TEST_F(CourseStore, ACatalogThatCannotBeReadIsAnErrorThatSaysWhy)
{
    // The rows keep apart three kinds of failure: the value is absent, it is present but cannot be
    // decoded, or it decodes and its records then end early. The first two are the course file
    // reader's own exceptions, the last one is the archive's.
    struct Case {
        const char* name;
        std::function<void(FixtureCourse&)> damage;
        int kind;
        const char* className;
        std::string message;  // with <path> for the course file's path
    } cases[] = {
        {"no file-name table", [](FixtureCourse& c) { c.fileNames.reset(); }, 0, "ECourseFileException",
         "The course file '<path>' has no file-name table (\"FilenameLookup\"), so its object catalog cannot be read."},
        {"no object catalog", [](FixtureCourse& c) { c.edit = [](Chunk& r) { r.Find("ObjectLookup")->name = "Other"; }; }, 0,
         "ECourseFileException", "The course file '<path>' has no object catalog (\"ObjectLookup\")."},
        {"no texture catalog", [](FixtureCourse& c) { c.edit = [](Chunk& r) { r.Find("TextureLookup")->name = "Other"; }; }, 1,
         "ECourseFileException", "The course file '<path>' has no texture catalog (\"TextureLookup\")."},
        {"undecodable catalog",
         [](FixtureCourse& c) {
             // The chunk keeps its name but gets content that cannot be decoded, so the message
             // must not claim that the catalog is missing.
             c.edit = [](Chunk& r) { *r.Find("ObjectLookup") = Value("ObjectLookup", {200, 0, 0, 0, 1, 2, 3, 4}, 0x80); };
         },
         0, "ECourseFileException", "The object catalog (\"ObjectLookup\") of the course file '<path>' is empty or cannot be decoded."},
        {"catalog cut short",
         [](FixtureCourse& c) {
             c.edit = [](Chunk& r) { *r.Find("TextureLookup") = Value("TextureLookup", KelmCatalogBytes({{0, "Grass"}}, 40)); };
         },
         1, "CArchiveException", "Unexpected end of data while loading '<path>: TextureLookup'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureCourse course = SampleCourse(1, false);
        c.damage(course);
        // Opening has to succeed in each row: the constructor checks the version and the course
        // information but not the catalogs, so the damage appears only when a catalog is asked
        // for.
        auto store = Open(course);
        // Should no exception come, the delete frees the catalog that was returned, and the class
        // name check then fails.
        const ThrownInfo t = ThrownBy([&] { delete store->GetCatalog(c.kind); });
        EXPECT_EQ(t.className, c.className);
        std::string want = c.message;
        // The table is built before the course is written, so the real path is filled in here. 6
        // is the length of "<path>".
        want.replace(want.find("<path>"), 6, path);
        EXPECT_EQ(t.message, want);
    }
}

TEST_F(CourseStore, EachHoleIsReadFromItsOwnFile)
{
    const FixtureCourse course = SampleCourse(3, false);
    auto store = Open(course);
    // The sample has only three holes; building a path does not need the file to exist.
    EXPECT_STREQ(store->GetHolePath(7).GetFullPath(), (dir / "Hole07.hol").c_str());
    EXPECT_STREQ(store->GetHolePath(18).GetFileName(), "Hole18.hol");
    for (int hole = 1; hole <= 3; ++hole) {
        SCOPED_TRACE(hole);
        EPartHole part;
        store->GetHolePart(hole, part);
        // Holes are numbered from 1 and the fixture's list from 0, hence the minus one.
        ExpectHole(part, course.holes[size_t(hole - 1)].part);
        ZDIB overhead;
        store->GetHoleOverheadBitmap(hole, overhead);
        ExpectPicture(overhead, course.holes[size_t(hole - 1)].overhead, "hole overhead");
        EHoleTerrain terrain;
        store->GetHoleTerrain(hole, terrain);
        const std::vector<uint16_t> want = FixtureTerrain(hole);
        EXPECT_TRUE(std::equal(terrain.GetData(), terrain.GetData() + terrain.GetSampleCount(), want.begin()));
        // The least sample has to be right after a bulk load too, not only after setting single
        // samples.
        EXPECT_EQ(terrain.GetLeastSample(), *std::min_element(want.begin(), want.end()));
    }
    // Part, picture and terrain each open the file anew, so hole 2 is opened three times.
    EXPECT_EQ(Count("EFileHoleKelm:EFileHoleKelm: Open '" + (dir / "Hole02.hol") + "'\n"), 3);
}

TEST_F(CourseStore, AHoleThatCannotBeReadIsAnErrorThatNamesTheHoleAndWhatIsWrong)
{
    enum What { kPart, kOverhead, kTerrain };
    // Each row damages hole 2 and names the one read that meets the damage. Some failures arise
    // while the file is opened and others while a value is read, yet the message must begin alike
    // for both.
    struct Case {
        const char* name;
        std::function<void(FixtureHole&)> damage;
        What what;
        const char* problem;  // after "Hole 2 cannot be read: the hole file '<path>' "
    } cases[] = {
        {"missing file", [](FixtureHole& h) { h.write = false; }, kPart, "cannot be opened (it is missing or cannot be read)."},
        {"bad header", [](FixtureHole& h) { h.edit = [](Chunk&) {}; h.write = true; }, kPart, ""},  // replaced below
        {"no hole chunk", [](FixtureHole& h) { h.edit = [](Chunk& r) { r.Find("Hole")->name = "Elsewhere"; }; }, kOverhead,
         "has no \"Hole\" chunk."},
        {"no hole data", [](FixtureHole& h) { h.edit = [](Chunk& r) { r.Find("Hole")->Find("HoleData")->name = "Other"; }; }, kPart,
         "has no hole data (\"HoleData\")."},
        {"undecodable hole data",
         [](FixtureHole& h) { h.edit = [](Chunk& r) { *r.Find("Hole")->Find("HoleData") = Value("HoleData", {9, 9, 0, 0, 1, 2, 3}, 0x80); }; },
         kPart, "has hole data (\"HoleData\") that is empty or cannot be decoded."},
        {"no overhead", [](FixtureHole& h) { h.edit = [](Chunk& r) { r.Find("Hole")->Find("Overhead_640")->name = "Other"; }; },
         kOverhead, "has no overhead picture (\"Overhead_640\")."},
        {"damaged overhead",
         [](FixtureHole& h) { h.edit = [](Chunk& r) { r.Find("Hole")->Find("Overhead_640")->Find("Bits")->value.resize(10); }; },
         kOverhead, "has an overhead picture (\"Overhead_640\") that cannot be read."},
        {"no terrain", [](FixtureHole& h) { h.samples.clear(); }, kTerrain, "has no terrain (\"Samples\")."},
        {"short terrain", [](FixtureHole& h) { h.samples.resize(500); }, kTerrain,
         "has a terrain (\"Samples\") of 1000 bytes, fewer than the 614400 of its 960 x 320 samples."},
        {"corrupt coded terrain",
         [](FixtureHole& h) {
             h.edit = [](Chunk& r) {
                 Chunk& s = *r.Find("Hole")->Find("Samples");
                 ChunkBytes block = QdlgBlock(s.value);
                 // XOR with a value other than 0 changes each byte it touches, here one in three
                 // from index 8 on; the first eight bytes stay as the coder wrote them.
                 for (size_t i = 8; i < block.size(); i += 3)
                     block[i] ^= 0x5A;
                 s = Value("Samples", block, 0x80);
             };
         },
         kTerrain, "has a terrain (\"Samples\") that is empty or cannot be decoded."},
        // The terrain lies under the chunk at offset 206 only: with a longer root name the
        // "Hole" chunk moves and its "Samples" are not found there.
        {"root name moves the hole chunk", [](FixtureHole& h) { h.edit = [](Chunk& r) { r.name = "RootName"; }; }, kTerrain,
         "has no terrain (\"Samples\")."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureCourse course = SampleCourse(2, false);
        c.damage(course.holes[1]);
        // This succeeds even when the hole file is missing, since opening a course does not look
        // at its hole files.
        auto store = Open(course);
        const std::string holePath = dir / "Hole02.hol";
        std::string problem = c.problem;
        // Chunk edits do not reach the file header, so this row changes one bit in the finished
        // file. That works after the store was opened because the hole file is read only on
        // request.
        if (std::string(c.name) == "bad header") {
            std::vector<unsigned char> bytes = ReadFile(holePath);
            bytes[186] ^= 1;
            WriteFile(holePath, bytes);
            problem = "is not a hole file (its header is not a chunk-file header).";
        }
        EPartHole part;
        ZDIB dib;
        EHoleTerrain terrain;
        // A marker in an otherwise zero grid: it would be lost if a failed read had already stored
        // samples.
        terrain.SetSample(5, 5, 4321);
        const ThrownInfo t = ThrownBy([&] {
            if (c.what == kPart)
                store->GetHolePart(2, part);
            else if (c.what == kOverhead)
                store->GetHoleOverheadBitmap(2, dib);
            else
                store->GetHoleTerrain(2, terrain);
        });
        EXPECT_EQ(t.className, "ECourseFileException");
        EXPECT_EQ(t.fileName, holePath);
        EXPECT_EQ(t.message, "Hole 2 cannot be read: the hole file '" + holePath + "' " + problem);
        // What was asked for is left as it was.
        EXPECT_EQ(part.GetParts().GetCount(), 0);
        // 8 is the width of a bitmap that has not been loaded yet, so it shows that the failed
        // read left `dib` untouched.
        EXPECT_EQ(dib.GetWidth(), 8);
        EXPECT_EQ(terrain.GetSample(5, 5), 4321);
        // The neighbour still being 0 shows that no samples came in around the marker.
        EXPECT_EQ(terrain.GetSample(6, 5), 0);
        // Hole 1 still reads.
        EPartHole first;
        // The same store is used again after the throw: a failed hole leaves no state behind that
        // would spoil the next read.
        store->GetHolePart(1, first);
        EXPECT_EQ(first.GetParts().GetCount(), 6);
    }
}

TEST_F(CourseStore, AHoleRecordCutShortGivesTheArchiveErrorNamingTheFile)
{
    FixtureCourse course = SampleCourse(1, false);
    course.holes[0].edit = [](Chunk& r) {
        // The chunk stays present and readable, so ReadHolePart passes its own checks and the end
        // of the data is met only inside the record.
        Chunk& data = *r.Find("Hole")->Find("HoleData");
        data.value.resize(60);  // inside the header
    };
    auto store = Open(course);
    EPartHole part;
    const ThrownInfo t = ThrownBy([&] { store->GetHolePart(1, part); });
    // This type is not the one OpenHole rewrites, and the read happens after opening, so the
    // exception reaches the caller without a hole number. The file name in it tells which hole was
    // meant.
    EXPECT_EQ(t.className, "CArchiveException");
    EXPECT_EQ(t.cause, CArchiveException::endOfFile);
    EXPECT_EQ(t.message, "Unexpected end of data while loading '" + (dir / "Hole01.hol") + ": HoleData'.");
}

TEST_F(CourseStore, ALongerTerrainValueGivesItsFirstSamples)
{
    FixtureCourse course = SampleCourse(1, false);
    // Adds 100 samples with the value 7, which makes the value 200 bytes longer than the grid
    // needs.
    course.holes[0].samples.resize(kTerrainSamples + 100, 7);
    auto store = Open(course);
    EHoleTerrain terrain;
    store->GetHoleTerrain(1, terrain);
    // The comparison covers the grid's own sample count, so the added samples must neither shift
    // the first ones nor cause a refusal.
    EXPECT_TRUE(std::equal(terrain.GetData(), terrain.GetData() + terrain.GetSampleCount(), FixtureTerrain(1).begin()));
}

}  // namespace
