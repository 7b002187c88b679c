// EOverheadHolePoints: defaults, the older chunk value and the newer record.
#include "course/terrain/EOverheadHolePoints.h"

#include "course/chunky/EFileChunky.h"
#include "foundation/core/TKXRuntime.h"
#include "platform/afx/Archive.h"

// Keeps one four-point outline per hole and fills them either from a named chunk value of packed
// 16-bit pairs or from an archive record. ReadKelm fetches the bytes and SetKelmPoints decodes
// them; the archive path leaves each outline to its polygon.
EOverheadHolePoints::EOverheadHolePoints()
{
    for (EPolygon2D& polygon : m_polygons)
        polygon.SetSize(kPoints);
}

EOverheadHolePoints::~EOverheadHolePoints() = default;

void EOverheadHolePoints::Serialize(CArchive& ar) { SerializeHMO(ar); }

void EOverheadHolePoints::SerializeHMO(CArchive& ar)
{
    TKX_ArchiveVersion(ar, kCourseRecordVersion);
    for (EPolygon2D& polygon : m_polygons)
        polygon.SerializeHMO(ar);
}

void EOverheadHolePoints::ReadKelm(EFileChunky& file, DWORD chunk)
{
    // Zeroed first, so points beyond the end of a short value become 0.
    BYTE bytes[kKelmSize] = {};
    file.ReadNamed(chunk, "HolePoints_640", bytes, kKelmSize);
    SetKelmPoints(bytes);
}

void EOverheadHolePoints::SetKelmPoints(const BYTE (&bytes)[kKelmSize])
{
    const BYTE* at = bytes;
    auto next = [&at]() {
        // The cast to SHORT restores the sign: bytes F9 FF give 0xFFF9, which is -7.
        const auto v = static_cast<SHORT>(at[0] | (at[1] << 8));
        at += 2;
        return static_cast<double>(v);
    };
    for (EPolygon2D& polygon : m_polygons) {
        polygon.SetSize(kPoints);
        for (int k = 0; k < kPoints; ++k) {
            // Read ahead of y because each call moves the cursor two bytes.
            const double x = next();
            polygon[k] = {x, next()};
        }
        polygon.NormaliseWinding();
        polygon.ComputeBounds();
    }
}

void EOverheadHolePoints::SerializeKelm(CArchive&) {}
