// EHoleBorder: the constant tables of the four border polygons.
#include "course/terrain/EHoleBorder.h"

#include <cstdint>

namespace {

// Coordinate pairs (x, y); the fifth point of each table repeats its first and is not used.
constexpr int16_t kBorderTables[EHoleBorder::kPolygons][5][2] = {
    {{-7, 200}, {-600, 800}, {1192, 800}, {592, 200}, {-7, 200}},
    {{-7, -7}, {-600, -600}, {-600, 800}, {-7, 200}, {-7, -7}},
    {{592, -7}, {592, 200}, {1192, 800}, {1192, -600}, {592, -7}},
    {{-7, -7}, {-600, -600}, {1192, -600}, {592, -7}, {-7, -7}},
};

}  // namespace

EHoleBorder::EHoleBorder()
{
    for (int i = 0; i < kPolygons; ++i) {
        EPolygon2D& polygon = m_polygons[i];
        polygon.SetSize(4);
        for (int k = 0; k < 4; ++k)
            polygon[k] = {static_cast<double>(kBorderTables[i][k][0]), static_cast<double>(kBorderTables[i][k][1])};
        polygon.ComputeBounds();
    }
}

EHoleBorder::~EHoleBorder() = default;
