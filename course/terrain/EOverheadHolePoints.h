// EOverheadHolePoints: eighteen four-point outlines, one per hole, on the course's overhead
// picture, read from the older course file and stored as their newer record.
#pragma once

#include "course/shapes/EPolygon2D.h"

class CArchive;
class EFileChunky;

class EOverheadHolePoints {
public:
    static constexpr int kHoles = 18;
    static constexpr int kPoints = 4;
    // The older value: 18 holes x 4 points x (i16 x, i16 y).
    static constexpr DWORD kKelmSize = kHoles * kPoints * 4;

    // Each outline four points (0, 0).
    EOverheadHolePoints();
    virtual ~EOverheadHolePoints();

    // SerializeHMO.
    virtual void Serialize(CArchive& ar);
    // Newer record: version, then the 18 newer polygon records, hole 1 first.
    virtual void SerializeHMO(CArchive& ar);
    // The value "HolePoints_640" of the chunk; what the value lacks reads as 0.
    virtual void ReadKelm(EFileChunky& file, DWORD chunk);
    // Older archive form: nothing (the older edition keeps the points as a chunk value).
    virtual void SerializeKelm(CArchive& ar);

    // Hole 1 is index 0.
    EPolygon2D& GetHole(int i) { return m_polygons[i]; }
    const EPolygon2D& GetHole(int i) const { return m_polygons[i]; }

    // The 288 older bytes into the outlines: each widened, normalised and bounded.
    void SetKelmPoints(const BYTE (&bytes)[kKelmSize]);

private:
    EPolygon2D m_polygons[kHoles];
};
