// The fixture courses that the course tests and the sample tool write read back through the
// chunk-file reader as the course store will find them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "CourseFixture.h"
#include "TempDir.h"
#include "course/chunky/EFileChunky.h"
#include "course/chunky/ETxtrObjLookup.h"
#include "foundation/core/ZByteBuffer.h"
#include "imaging/dib/ZDIB.h"

using namespace tkx::test;

namespace {

// Writes a three-hole sample course to a temporary folder and reads it back, first the course
// file, then the hole files, then the two lookup tables. Offsets found by name feed the later
// reads, so the ASSERT lines guard what follows them. The lookup is a process-wide object, which
// is why the test deletes it at the end.
TEST(CourseFixture, ACourseReadsBackThroughTheChunkReader)
{
    TempDir dir;
    const std::string path = WriteFixtureCourse(dir.path(), SampleCourse(3, true));
    ASSERT_EQ(path, dir / "Pine.kmx");
    EFileChunkyPlus course;
    ASSERT_EQ(course.Open(path.c_str()), 0);
    EXPECT_EQ(course.ReadWord(193, "FileVersion", 0), 259);
    const DWORD info = course.FindChild(course.FindChild(193, "CourseTree"), "Course");
    ASSERT_NE(info, 0u);
    for (const char* name : {"CrsInfoBitmap", "DsgnInfoBitmap", "Overhead_640"}) {
        ZDIB dib;
        EXPECT_TRUE(course.ReadBitmap(info, name, dib)) << name;
    }
    EXPECT_EQ(course.GetValueSize(info, "HolePoints_640"), 288u);
    EXPECT_NE(course.FindChild(193, "ObjectLookup"), 0u);
    EXPECT_NE(course.FindChild(193, "TextureLookup"), 0u);
    std::unique_ptr<ZByteBuffer> names(course.ReadValueBlock(193, "FilenameLookup"));
    ASSERT_TRUE(names);
    // The name begins ten bytes into the value, and the string built from that pointer ends at the
    // first NUL.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(names->GetData()) + 2 + 8), "TXTROBJ.DAT");

    for (int hole = 1; hole <= 3; ++hole) {
        SCOPED_TRACE(hole);
        EFileChunkyPlus file;
        ASSERT_EQ(file.Open((dir / ("Hole0" + std::to_string(hole) + ".hol")).c_str()), 0);
        // The terrain lies under the chunk at offset 206, the first child of the root.
        std::unique_ptr<ZByteBuffer> samples(file.ReadValueBlock(206, "Samples"));
        ASSERT_TRUE(samples);
        // The size must be asserted before the memcmp below, which reads that many bytes from the
        // buffer.
        ASSERT_EQ(samples->GetSize(), 614400u);
        const std::vector<uint16_t> want = FixtureTerrain(hole);
        EXPECT_EQ(0, std::memcmp(samples->GetData(), want.data(), 614400));
        const DWORD h = file.FindChild(193, "Hole");
        // The root's 8-byte header and five-byte name put its first child at 193 + 8 + 5 = 206,
        // the offset used directly above.
        EXPECT_EQ(h, 206u);
        EXPECT_GT(file.GetValueSize(h, "HoleData"), 100u);
        ZDIB overhead;
        EXPECT_TRUE(file.ReadBitmap(h, "Overhead_640", overhead));
    }
    // Three holes were asked for, so a fourth file would mean the writer ran past its count.
    EXPECT_FALSE(std::filesystem::exists(dir / "Hole04.hol"));
    for (const char* f : {"Pine.INI", "Oak1.pcx", "Oak3.pcx", "Moss.pcx", "Dusk3.pcx", "Hills73.pcx", "Birds.wav"})
        EXPECT_TRUE(std::filesystem::exists(dir / f)) << f;

    ASSERT_TRUE(WriteTxtrObj(dir / "txtrobj.dat"));
    ETxtrObjLookup* lookup = ETxtrObjLookup::GetInstance();
    EXPECT_TRUE(lookup->Open((dir / "txtrobj.dat").c_str()));
    EXPECT_EQ(lookup->GetFile().GetSkyTable().GetSize(), 4);
    // This also destroys the reader inside the lookup, closing its file before the temporary
    // folder goes.
    ETxtrObjLookup::DeleteInstance();
}

}  // namespace
