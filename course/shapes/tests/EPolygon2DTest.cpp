// EPolygon2D: winding, bounding box, the two record forms and damaged counts.
#include "course/shapes/EPolygon2D.h"

#include <cfloat>
#include <vector>

#include <gtest/gtest.h>

#include "RecordBytes.h"

using tkx::test::LoadFailure;
using tkx::test::LoadRecord;
using tkx::test::RecordBytes;
using tkx::test::RecordImage;
using tkx::test::StoreRecord;

namespace {

using Points = std::vector<EPoint2D>;

// Pins down the polygon's winding rule, bounding box, resizing and record bytes. The helpers build
// polygons and expected byte images from plain point lists, and the tests pass serialize calls as
// lambdas to be run on an archive. Make does not compute the box, so a test that looks at it must
// call ComputeBounds or load a record first.
EPolygon2D Make(const Points& points)
{
    EPolygon2D polygon;
    polygon.SetSize(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        polygon[static_cast<int>(i)] = points[i];
    return polygon;
}

// An empty polygon may give a null GetData; adding 0 to it still makes a valid empty range.
Points PointsOf(const EPolygon2D& polygon)
{
    return Points(polygon.GetData(), polygon.GetData() + polygon.GetSize());
}

// Exact comparison is right here, because the points are only copied, reordered or stored as whole
// doubles, never calculated.
bool Same(const Points& a, const Points& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

RecordImage NewerRecord(const Points& points)
{
    RecordBytes r;
    // The 8 is kCourseRecordVersion written out, so changing the constant makes the byte
    // comparisons fail.
    r.U32(8).U32(static_cast<uint32_t>(points.size()));
    for (const EPoint2D& p : points)
        r.Point(p.x, p.y);
    return r.bytes;
}

RecordImage OlderRecord(const Points& points)
{
    RecordImage b = NewerRecord(points);
    // Drops the 4 bytes of the version word, the only difference between the two forms.
    return RecordImage(b.begin() + 4, b.end());
}

// Each case checks the verdict and then the effect of normalising: a full reversal when not
// normal, no change otherwise. In the tie cases the first point of least x decides: at (0,0) c =
// -1 * 1 - 1 * 3 = -4, which is normal, while after the rotation (0,2) comes first and c = 1 * 1 -
// 1 * -3 = 4, which is not.
TEST(EPolygon2D, WindingTable)
{
    struct Case {
        const char* what;
        Points in;
        bool normal;
    } cases[] = {
        {"square clockwise (c = 1 at (0,0))", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, false},
        {"square counter-clockwise", {{1, 0}, {1, 1}, {0, 1}, {0, 0}}, true},
        {"one point", {{5, 5}}, true},
        {"two points", {{1, 0}, {0, 1}}, true},
        {"straight corner (c = 0)", {{0, 0}, {1, 0}, {2, 0}}, true},
        // Two points share the least x and their corners disagree: the first of them decides.
        {"tie on least x, corner at index 0", {{0, 0}, {1, -1}, {0, 2}, {1, 3}}, true},
        {"tie on least x, same points rotated", {{0, 2}, {1, 3}, {0, 0}, {1, -1}}, false},
        {"corner at the last index wraps to 0", {{1, 0}, {1, 1}, {0, 0.5}}, true},
        {"the same reversed", {{0, 0.5}, {1, 1}, {1, 0}}, false},
        {"empty", {}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Make(c.in).IsNormalWinding(), c.normal) << c.what;
        EPolygon2D polygon = Make(c.in);
        polygon.NormaliseWinding();
        Points want = c.in;
        if (!c.normal)
            want.assign(c.in.rbegin(), c.in.rend());
        EXPECT_TRUE(Same(PointsOf(polygon), want)) << c.what;
    }
}

TEST(EPolygon2D, BoundsOfPointsAndOfNone)
{
    // The sides come from different points: left from the second, top and right from the first,
    // bottom from the third.
    EPolygon2D polygon = Make({{3, -2}, {-1, 4}, {0.5, 7}});
    polygon.ComputeBounds();
    EXPECT_EQ(polygon.GetBounds().left, -1);
    EXPECT_EQ(polygon.GetBounds().top, -2);
    EXPECT_EQ(polygon.GetBounds().right, 3);
    EXPECT_EQ(polygon.GetBounds().bottom, 7);

    EPolygon2D empty;
    empty.ComputeBounds();
    EXPECT_EQ(empty.GetBounds().left, DBL_MAX);
    EXPECT_EQ(empty.GetBounds().top, DBL_MAX);
    EXPECT_EQ(empty.GetBounds().right, -DBL_MAX);
    EXPECT_EQ(empty.GetBounds().bottom, -DBL_MAX);
}

TEST(EPolygon2D, SetSizeZeroFillsAndFrees)
{
    EPolygon2D polygon = Make({{1, 2}});
    polygon.SetSize(3);
    EXPECT_TRUE(Same(PointsOf(polygon), {{1, 2}, {0, 0}, {0, 0}}));
    // Going through 0 drops the old points, so (1, 2) must not reappear when the polygon grows
    // again.
    polygon.SetSize(0);
    EXPECT_EQ(polygon.GetSize(), 0);
    polygon.SetSize(2);
    EXPECT_TRUE(Same(PointsOf(polygon), {{0, 0}, {0, 0}}));
}

TEST(EPolygon2D, NewerRecordGoldenBytesAndSize)
{
    // Storing writes the points as they stand; only loading normalises. The expected bytes
    // therefore follow this order.
    const Points square = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    EPolygon2D polygon = Make(square);
    const RecordImage stored = StoreRecord([&](CArchive& ar) { polygon.SerializeHMO(ar); });
    EXPECT_EQ(stored.size(), 72u);  // 4 + 4 + 4 x 16
    EXPECT_EQ(stored, NewerRecord(square));
    // Serialize is the newer form too; the older form writes nothing.
    EXPECT_EQ(StoreRecord([&](CArchive& ar) { polygon.Serialize(ar); }), stored);
    EXPECT_TRUE(StoreRecord([&](CArchive& ar) { polygon.SerializeKelm(ar); }).empty());
}

TEST(EPolygon2D, LoadingNormalisesAndReloadsByteIdentical)
{
    const Points clockwise = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (bool older : {false, true}) {
        EPolygon2D polygon;
        const RecordImage in = older ? OlderRecord(clockwise) : NewerRecord(clockwise);
        EXPECT_EQ(LoadRecord(in, [&](CArchive& ar) { older ? polygon.SerializeKelm(ar) : polygon.SerializeHMO(ar); }), 0u);
        // At (0,0) c = 1, so the whole list is reversed and the first point ends up last.
        EXPECT_TRUE(Same(PointsOf(polygon), {{1, 0}, {1, 1}, {0, 1}, {0, 0}}));
        EXPECT_EQ(polygon.GetBounds().right, 1);
        EXPECT_EQ(polygon.GetBounds().bottom, 1);
    }
    // Stored in normal order, a record reads and writes back the same bytes.
    const RecordImage normal = NewerRecord({{1, 0}, {1, 1}, {0, 1}, {0, 0}});
    EPolygon2D polygon;
    // At (0,1) this order gives c = -1, so loading does not reverse it and the bytes can match.
    LoadRecord(normal, [&](CArchive& ar) { polygon.SerializeHMO(ar); });
    EXPECT_EQ(StoreRecord([&](CArchive& ar) { polygon.SerializeHMO(ar); }), normal);
}

TEST(EPolygon2D, EmptyRecordLoadsWithEmptyBounds)
{
    // Starts with a point, to show that an empty record replaces the old contents.
    EPolygon2D polygon = Make({{4, 4}});
    LoadRecord(NewerRecord({}), [&](CArchive& ar) { polygon.SerializeHMO(ar); });
    EXPECT_EQ(polygon.GetSize(), 0);
    // Make leaves the box at zeros, so DBL_MAX here proves that loading computed the box even
    // without points.
    EXPECT_EQ(polygon.GetBounds().left, DBL_MAX);
}

// The causes tell the checks apart. Counts with the top bit set fail the sign test. 0x7FFFFFFF is
// the largest that passes it and then fails the size test, as does 3 with two points present, 48
// bytes against 32. A count of only two bytes fails while the archive reads it.
TEST(EPolygon2D, DamagedCountsAreRefusedBeforeAnyResize)
{
    struct Case {
        const char* what;
        RecordImage bytes;
        int cause;
    } cases[] = {
        {"negative count", RecordBytes().U32(0x80000000u).Point(1, 1).bytes, CArchiveException::badIndex},
        {"count -1", RecordBytes().U32(0xFFFFFFFFu).bytes, CArchiveException::badIndex},
        {"count beyond the data", RecordBytes().U32(3).Point(1, 1).Point(2, 2).bytes, CArchiveException::endOfFile},
        {"huge count", RecordBytes().U32(0x7FFFFFFFu).Point(1, 1).bytes, CArchiveException::endOfFile},
        {"count cut short", RecordBytes().U16(1).bytes, CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        EPolygon2D polygon = Make({{7, 8}});
        // Makes the left side 7, not the initial 0, so the last check can tell an untouched box
        // from a reset one.
        polygon.ComputeBounds();
        // The older form begins with the count, so the damaged bytes need no version word in
        // front.
        const int cause = LoadFailure(c.bytes, [&](CArchive& ar) { polygon.SerializeKelm(ar); });
        EXPECT_EQ(cause, c.cause) << c.what;
        EXPECT_TRUE(Same(PointsOf(polygon), {{7, 8}})) << c.what;
        EXPECT_EQ(polygon.GetBounds().left, 7) << c.what;
    }
}

TEST(EPolygon2D, CountThatFillsTheDataExactlyLoads)
{
    // The point data ends the archive exactly; one byte less is refused.
    const RecordImage exact = OlderRecord({{1, 2}, {3, 4}});
    EPolygon2D polygon;
    EXPECT_EQ(LoadRecord(exact, [&](CArchive& ar) { polygon.SerializeKelm(ar); }), 0u);
    EXPECT_EQ(polygon.GetSize(), 2);
    // Leaves 31 bytes of point data where two points need 32.
    RecordImage shorter(exact.begin(), exact.end() - 1);
    EXPECT_EQ(LoadFailure(shorter, [&](CArchive& ar) { polygon.SerializeKelm(ar); }), CArchiveException::endOfFile);
}

}  // namespace
