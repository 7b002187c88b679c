// ESmoothOutline: turns a control polygon into a smooth closed curve sampled as a polygon, one
// parabola per control vertex, consecutive parabolas blended, six points per vertex.
#pragma once

#include <vector>

#include "course/shapes/EGeometry2D.h"

class EPolygon2D;

class ESmoothOutline {
public:
    // The parabola P(t) = a + b t + c t^2, t from 0 to 1, through the vertex before (t = 0), the
    // vertex itself (t = 0.5) and the vertex after (t = 1).
    struct Segment {
        EPoint2D a, b, c;
        EPoint2D At(double t) const;
    };

    static constexpr int kPointsPerVertex = 6;

    virtual ~ESmoothOutline();

    // One segment per control vertex; none for an empty polygon.
    void BuildSegments(const EPolygon2D& control);
    // Builds the segments and fills `out` with six points per control vertex, then its
    // bounding box; the outline's order is left as it comes.
    void Sample(const EPolygon2D& control, EPolygon2D& out);

    const std::vector<Segment>& GetSegments() const { return m_segments; }

private:
    std::vector<Segment> m_segments;
};
