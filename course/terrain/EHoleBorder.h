// EHoleBorder: the fixed frame around a hole's area, four polygons filling the band between the
// border rectangle and the outer rectangle (-600, -600) to (1192, 800).
#pragma once

#include "course/shapes/EGeometry2D.h"
#include "course/shapes/EPolygon2D.h"

class EHoleBorder {
public:
    static constexpr int kPolygons = 4;

    // Builds the four polygons from their constant tables, each with its bounding box; the
    // points keep the table's order.
    EHoleBorder();
    virtual ~EHoleBorder();

    const EPolygon2D& GetPolygon(int i) const { return m_polygons[i]; }
    const ERect2D& GetRect() const { return m_rcBorder; }

private:
    EPolygon2D m_polygons[kPolygons];
    ERect2D m_rcBorder{-7.0, -7.0, 592.0, 200.0};
};
