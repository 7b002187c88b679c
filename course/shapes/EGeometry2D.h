// Points and bounding boxes of the course model (doubles, in metres), their archive forms, and
// the version word that begins every record level of the newer course format.
#pragma once

#include "platform/base/WinTypes.h"

class CArchive;

// The schema word the newer course records store; loading reads it and does not check it.
inline constexpr DWORD kCourseRecordVersion = 8;
// One yard in metres, the unit the course model's constants are given in.
inline constexpr double kCourseYard = 0.9144;

struct EPoint2D {
    double x = 0.0;
    double y = 0.0;
};

// Least x, least y, greatest x, greatest y.
struct ERect2D {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// A point as 16 bytes (f64 x, f64 y); a bounding box as 32 bytes (f64 left, top, right, bottom).
// The archive's exceptions pass to the caller.
void ReadPoint2D(CArchive& ar, EPoint2D& point);
void WritePoint2D(CArchive& ar, const EPoint2D& point);
void ReadRect2D(CArchive& ar, ERect2D& rect);
void WriteRect2D(CArchive& ar, const ERect2D& rect);
