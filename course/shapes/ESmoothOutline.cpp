// ESmoothOutline: the parabola of each control vertex and the blended six-point sampling.
#include "course/shapes/ESmoothOutline.h"

#include "course/shapes/EPolygon2D.h"

// Fits a parabola around each control vertex, then walks round the polygon blending each parabola
// into the next to form a closed outline. Sample rebuilds the segments itself, so no earlier
// BuildSegments call is needed, and the segments kept are those of the last control polygon.
ESmoothOutline::~ESmoothOutline() = default;

EPoint2D ESmoothOutline::Segment::At(double t) const
{
    return {a.x + b.x * t + c.x * t * t, a.y + b.y * t + c.y * t * t};
}

void ESmoothOutline::BuildSegments(const EPolygon2D& control)
{
    const int n = control.GetSize();
    m_segments.assign(static_cast<size_t>(n), Segment{});
    for (int i = 0; i < n; ++i) {
        const EPoint2D& prev = control[i == 0 ? n - 1 : i - 1];
        const EPoint2D& cur = control[i];
        const EPoint2D& next = control[i + 1 == n ? 0 : i + 1];
        Segment& s = m_segments[static_cast<size_t>(i)];
        s.a = prev;
        // Solved from P(0) = prev, P(0.5) = cur and P(1) = next. For x values 0, 4, 4 this gives b
        // = 12 and c = -8, so P(0.5) = 6 - 2 = 4 and P(1) = 12 - 8 = 4.
        s.b = {4.0 * cur.x - 3.0 * prev.x - next.x, 4.0 * cur.y - 3.0 * prev.y - next.y};
        s.c = {2.0 * prev.x + 2.0 * next.x - 4.0 * cur.x, 2.0 * prev.y + 2.0 * next.y - 4.0 * cur.y};
    }
}

void ESmoothOutline::Sample(const EPolygon2D& control, EPolygon2D& out)
{
    BuildSegments(control);
    const int n = control.GetSize();
    out.SetSize(kPointsPerVertex * n);
    for (int i = 0; i < n; ++i) {
        const Segment& si = m_segments[static_cast<size_t>(i)];
        const Segment& sj = m_segments[static_cast<size_t>(i + 1 == n ? 0 : i + 1)];
        double t = 0.0;
        for (int k = 0; k < kPointsPerVertex; ++k) {
            // The second half of this vertex's parabola blended into the first half of the next.
            const double u = t + 0.5;
            // The weights add up to 1. At t = 0 they are 1 and 0, which gives the vertex itself;
            // at t = 0.25 both are 0.5.
            const double w1 = 2.0 - 2.0 * u;
            const double w2 = 2.0 * t;
            const EPoint2D p = si.At(u);
            const EPoint2D q = sj.At(t);
            out[kPointsPerVertex * i + k] = {p.x * w1 + q.x * w2, p.y * w1 + q.y * w2};
            // t stops at 5/12. The point at t = 0.5 would be the next vertex, which the next round
            // writes as its first point, so no point appears twice.
            t += 1.0 / 12.0;
        }
    }
    out.ComputeBounds();
}
