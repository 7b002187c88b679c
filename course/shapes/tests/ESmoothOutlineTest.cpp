// ESmoothOutline: segments through their vertices and the six-point sampling.
#include "course/shapes/ESmoothOutline.h"

#include "course/shapes/EPolygon2D.h"

#include <gtest/gtest.h>

namespace {

// Checks the fitted parabolas and the sampled outline on small polygons, down to a single point
// and none. Expected values are either the control vertices themselves or a blend worked out from
// the segments. The blended points are compared with a tolerance, because Sample reaches its t by
// adding twelfths and so collects rounding.
EPolygon2D Make(std::initializer_list<EPoint2D> points)
{
    EPolygon2D polygon;
    polygon.SetSize(static_cast<int>(points.size()));
    int i = 0;
    for (const EPoint2D& p : points)
        polygon[i++] = p;
    return polygon;
}

TEST(ESmoothOutline, SegmentsPassThroughTheirThreeVertices)
{
    const EPolygon2D control = Make({{0, 0}, {4, 0}, {4, 3}, {1, 5}});
    ESmoothOutline smooth;
    smooth.BuildSegments(control);
    ASSERT_EQ(smooth.GetSegments().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const ESmoothOutline::Segment& s = smooth.GetSegments()[i];
        // Adding 3 steps back by one without going negative: for i = 0 the vertex before is 3.
        const EPoint2D prev = control[(i + 3) % 4], cur = control[i], next = control[(i + 1) % 4];
        EXPECT_DOUBLE_EQ(s.At(0).x, prev.x);
        EXPECT_DOUBLE_EQ(s.At(0).y, prev.y);
        EXPECT_DOUBLE_EQ(s.At(0.5).x, cur.x);
        EXPECT_DOUBLE_EQ(s.At(0.5).y, cur.y);
        EXPECT_DOUBLE_EQ(s.At(1).x, next.x);
        EXPECT_DOUBLE_EQ(s.At(1).y, next.y);
    }
    // Uses the same object again, to show that the four old segments do not remain.
    smooth.BuildSegments(EPolygon2D());
    EXPECT_TRUE(smooth.GetSegments().empty());
}

TEST(ESmoothOutline, TriangleGivesEighteenPointsThroughItsVertices)
{
    const EPolygon2D control = Make({{0, 0}, {6, 0}, {0, 6}});
    EPolygon2D out;
    ESmoothOutline().Sample(control, out);
    ASSERT_EQ(out.GetSize(), 18);
    for (int i = 0; i < 3; ++i) {
        // Every sixth point has t = 0, where the next parabola has weight 0 and this one is taken
        // at 0.5, its own vertex.
        EXPECT_DOUBLE_EQ(out[6 * i].x, control[i].x);
        EXPECT_DOUBLE_EQ(out[6 * i].y, control[i].y);
    }
    // A point between vertices: halfway along the blend from vertex 0 towards vertex 1
    // (t = 3/12): P0(0.75) * 0.5 + P1(0.25) * 0.5.
    const double t = 3.0 / 12.0;
    ESmoothOutline s;
    s.BuildSegments(control);
    // Index 3 is vertex 0 with k = 3. Here a = (2.25, -0.75) and b = (4.5, -0.75), so the blend is
    // (3.375, -0.75), which lies outside the triangle.
    const EPoint2D a = s.GetSegments()[0].At(t + 0.5), b = s.GetSegments()[1].At(t);
    EXPECT_NEAR(out[3].x, a.x * (1 - 2 * t) + b.x * 2 * t, 1e-12);
    EXPECT_NEAR(out[3].y, a.y * (1 - 2 * t) + b.y * 2 * t, 1e-12);
    // The outline's box is computed; its order is not normalised.
    EXPECT_LE(out.GetBounds().left, 0.0);
    // Bounds are tested as inequalities because the curve may swing out beyond the control
    // polygon, while the vertices are always among the samples.
    EXPECT_GE(out.GetBounds().right, 6.0 - 1e-9);
}

TEST(ESmoothOutline, OnePointGivesSixCopiesAndNoneGivesNothing)
{
    EPolygon2D out;
    // A single vertex is its own neighbour on both sides, so b and c come out as 0 and the
    // parabola stays at that point.
    ESmoothOutline().Sample(Make({{2.5, -1}}), out);
    ASSERT_EQ(out.GetSize(), 6);
    for (int k = 0; k < 6; ++k) {
        EXPECT_DOUBLE_EQ(out[k].x, 2.5);
        EXPECT_DOUBLE_EQ(out[k].y, -1);
    }
    // out still holds six points here, so this also checks that an empty control polygon clears
    // it.
    ESmoothOutline().Sample(EPolygon2D(), out);
    EXPECT_EQ(out.GetSize(), 0);
}

}  // namespace
