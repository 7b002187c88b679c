// EHoleBorder: the four constant polygons and their bounding boxes.
#include "course/terrain/EHoleBorder.h"

#include <gtest/gtest.h>

namespace {

// Builds the border once and compares its rectangle, its four polygons and their boxes with
// literal numbers. The numbers are repeated here rather than taken from the class, so a changed
// table entry fails the test.
TEST(EHoleBorder, PolygonsAndBoxes)
{
    const EHoleBorder border;
    EXPECT_EQ(border.GetRect().left, -7);
    EXPECT_EQ(border.GetRect().top, -7);
    EXPECT_EQ(border.GetRect().right, 592);
    EXPECT_EQ(border.GetRect().bottom, 200);
    // The box is least x, least y, greatest x, greatest y. The second polygon has x from -600 to
    // -7 and y from -600 to 800, giving {-600, -600, -7, 800}.
    struct Want {
        double points[4][2];
        double box[4];
    } want[4] = {
        {{{-7, 200}, {-600, 800}, {1192, 800}, {592, 200}}, {-600, 200, 1192, 800}},
        {{{-7, -7}, {-600, -600}, {-600, 800}, {-7, 200}}, {-600, -600, -7, 800}},
        {{{592, -7}, {592, 200}, {1192, 800}, {1192, -600}}, {592, -600, 1192, 800}},
        {{{-7, -7}, {-600, -600}, {1192, -600}, {592, -7}}, {-600, -600, 1192, -7}},
    };
    for (int i = 0; i < 4; ++i) {
        const EPolygon2D& polygon = border.GetPolygon(i);
        // An assertion, so that a wrong size stops the test before the points are indexed.
        ASSERT_EQ(polygon.GetSize(), 4) << i;
        // Kept in table order, not normalised.
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(polygon[k].x, want[i].points[k][0]) << i << "," << k;
            EXPECT_EQ(polygon[k].y, want[i].points[k][1]) << i << "," << k;
        }
        EXPECT_EQ(polygon.GetBounds().left, want[i].box[0]) << i;
        EXPECT_EQ(polygon.GetBounds().top, want[i].box[1]) << i;
        EXPECT_EQ(polygon.GetBounds().right, want[i].box[2]) << i;
        EXPECT_EQ(polygon.GetBounds().bottom, want[i].box[3]) << i;
    }
}

}  // namespace
