// EPolygon2D: the closed polygon of the course model, with its cached bounding box, its one
// normal winding, and its older and newer record forms.
#pragma once

#include <vector>

#include "course/shapes/EGeometry2D.h"

class CArchive;

class EPolygon2D {
public:
    EPolygon2D() = default;
    EPolygon2D(const EPolygon2D&) = default;
    EPolygon2D& operator=(const EPolygon2D&) = default;
    virtual ~EPolygon2D();

    int GetSize() const { return static_cast<int>(m_points.size()); }
    // Resizes to n points (0 frees them); new points are (0, 0). A negative n is refused
    // (invalid argument).
    void SetSize(int n);
    EPoint2D& operator[](int i) { return m_points.at(static_cast<size_t>(i)); }
    const EPoint2D& operator[](int i) const { return m_points.at(static_cast<size_t>(i)); }
    const EPoint2D* GetData() const { return m_points.data(); }

    // The box of the last ComputeBounds (least x, least y, greatest x, greatest y).
    const ERect2D& GetBounds() const { return m_rcBounds; }
    // An empty polygon gets (largest double, largest double, most negative, most negative).
    void ComputeBounds();

    // Counter-clockwise (x right, y up) at the corner of least x; a straight corner counts as
    // normal, and so does a polygon without points.
    bool IsNormalWinding() const;
    // Reverses the point order when the winding is not normal.
    void NormaliseWinding();

    void Serialize(CArchive& ar) { SerializeHMO(ar); }
    // Newer record, both directions: version, u32 count, the points (f64 x, f64 y each).
    void SerializeHMO(CArchive& ar);
    // Older record, read only: u32 count, the points.
    void SerializeKelm(CArchive& ar);

private:
    // Loading: count, points, bounding box, winding. A negative count or one beyond what the
    // archive still holds gives CArchiveException and leaves the polygon as it was.
    void Load(CArchive& ar);
    void Store(CArchive& ar) const;

    std::vector<EPoint2D> m_points;
    ERect2D m_rcBounds;
};
