// EOverheadHolePoints: defaults, the older chunk value and the newer record.
#include "course/terrain/EOverheadHolePoints.h"

#include <gtest/gtest.h>

#include "ChunkWriter.h"
#include "RecordBytes.h"
#include "TempDir.h"
#include "course/chunky/EFileChunky.h"

using namespace tkx::test;

namespace {

// The older value: 18 holes x 4 points x (i16 x, i16 y); hole h point k is (base + k, -base - k)
// with base = 100 h, except where a test says otherwise.
ChunkBytes OlderPoints(size_t size = 288)
{
    ChunkBytes b;
    for (int h = 0; h < 18; ++h)
        for (int k = 0; k < 4; ++k) {
            PutU16(b, static_cast<uint16_t>(100 * h + k));
            PutU16(b, static_cast<uint16_t>(-(100 * h + k)));
        }
    b.resize(size);
    return b;
}

class OverheadPointsTest : public ::testing::Test {
protected:
    // A course file whose root holds "Course" with the given children; returns that chunk.
    DWORD OpenCourse(std::vector<Chunk> children)
    {
        const std::string path = dir / "c.kmx";
        EXPECT_TRUE(WriteChunkFile(path, Group("Root", {Group("Course", std::move(children))})));
        EXPECT_EQ(file.Open(path.c_str()), 0);
        return file.FindChild(file.GetRootChunk(), "Course");
    }

    TempDir dir;
    EFileChunky file;
};

TEST_F(OverheadPointsTest, ReadsTheOlderValueInOrderWithWinding)
{
    ChunkBytes bytes = OlderPoints();
    // Hole 1: (10, 20), (30, 20), (30, 40), (10, 40): c = -400 at (10, 20), kept as read.
    const int16_t hole1[8] = {10, 20, 30, 20, 30, 40, 10, 40};
    // Hole 2: the same square the other way round, reversed when read.
    const int16_t hole2[8] = {10, 40, 30, 40, 30, 20, 10, 20};
    for (int i = 0; i < 8; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(hole1[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(hole1[i] >> 8);
        bytes[16 + 2 * i] = static_cast<uint8_t>(hole2[i]);
        bytes[16 + 2 * i + 1] = static_cast<uint8_t>(hole2[i] >> 8);
    }
    const DWORD course = OpenCourse({Value("HolePoints_640", bytes)});
    EOverheadHolePoints points;
    points.ReadKelm(file, course);
    const EPolygon2D& one = points.GetHole(0);
    const double want1[4][2] = {{10, 20}, {30, 20}, {30, 40}, {10, 40}};
    const double want2[4][2] = {{10, 20}, {30, 20}, {30, 40}, {10, 40}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(one[k].x, want1[k][0]);
        EXPECT_EQ(one[k].y, want1[k][1]);
        EXPECT_EQ(points.GetHole(1)[k].x, want2[k][0]);
        EXPECT_EQ(points.GetHole(1)[k].y, want2[k][1]);
    }
    EXPECT_EQ(one.GetBounds().left, 10);
    EXPECT_EQ(one.GetBounds().bottom, 40);
    // Hole 18: signed values, hole 18 is the last.
    const EPolygon2D& last = points.GetHole(17);
    EXPECT_EQ(last.GetBounds().left, 1700);
    EXPECT_EQ(last.GetBounds().top, -1703);
}

TEST_F(OverheadPointsTest, MissingOrShortValueReadsAsZero)
{
    struct Case {
        const char* what;
        std::vector<Chunk> children;
        int zeroFrom;  // the first hole read as all zero
    } cases[] = {
        {"missing", {}, 0},
        {"short: 10 holes", {Value("HolePoints_640", OlderPoints(160))}, 10},
        {"longer value is cut", {Value("HolePoints_640", OlderPoints(300))}, 18},
        {"coded value", {Coded("HolePoints_640", OlderPoints())}, 18},
    };
    for (Case& c : cases) {
        const DWORD course = OpenCourse(c.children);
        EOverheadHolePoints points;
        for (int h = 0; h < 18; ++h)
            points.GetHole(h)[0] = {5, 5};  // overwritten by the read
        points.ReadKelm(file, course);
        for (int h = 0; h < 18; ++h) {
            const EPolygon2D& p = points.GetHole(h);
            ASSERT_EQ(p.GetSize(), 4);
            const bool zero = h >= c.zeroFrom;
            EXPECT_EQ(p.GetBounds().left, zero ? 0 : 100 * h) << c.what << " hole " << h;
            EXPECT_EQ(p.GetBounds().right, zero ? 0 : 100 * h + 3) << c.what << " hole " << h;
        }
        file.Close();
    }
    // Offset 0 (no "Course" chunk) reads as all values missing.
    EOverheadHolePoints points;
    points.ReadKelm(file, 0);
    EXPECT_EQ(points.GetHole(0).GetBounds().right, 0);
}

TEST(EOverheadHolePoints, RecordGoldenBytesAndRoundTrip)
{
    EOverheadHolePoints points;
    for (int h = 0; h < 18; ++h) {
        ASSERT_EQ(points.GetHole(h).GetSize(), 4);
        EXPECT_EQ(points.GetHole(h)[3].x, 0);
    }
    const RecordImage defaults = StoreRecord([&](CArchive& ar) { points.Serialize(ar); });
    RecordBytes want;
    want.U32(8);
    for (int h = 0; h < 18; ++h)
        want.U32(8).U32(4).Fill(64);
    EXPECT_EQ(defaults.size(), 1300u);
    EXPECT_EQ(defaults, want.bytes);

    // Counter-clockwise outlines read back and store the same bytes.
    for (int h = 0; h < 18; ++h) {
        const double b = h;
        points.GetHole(h)[0] = {b + 1, b};
        points.GetHole(h)[1] = {b + 1, b + 1};
        points.GetHole(h)[2] = {b, b + 1};
        points.GetHole(h)[3] = {b, b};
    }
    const RecordImage stored = StoreRecord([&](CArchive& ar) { points.SerializeHMO(ar); });
    EOverheadHolePoints back;
    EXPECT_EQ(LoadRecord(stored, [&](CArchive& ar) { back.Serialize(ar); }), 0u);
    EXPECT_EQ(back.GetHole(17)[0].x, 18);
    EXPECT_EQ(StoreRecord([&](CArchive& ar) { back.SerializeHMO(ar); }), stored);
    EXPECT_TRUE(StoreRecord([&](CArchive& ar) { back.SerializeKelm(ar); }).empty());
}

}  // namespace
