// Archive forms of points and bounding boxes.
#include "course/shapes/EGeometry2D.h"

#include "platform/afx/Archive.h"

// Moves points and boxes to and from an archive one double at a time. Readers and writers share
// one field order, which is the record layout, so neither side may change alone.
void ReadPoint2D(CArchive& ar, EPoint2D& point)
{
    ar >> point.x;
    ar >> point.y;
}

void WritePoint2D(CArchive& ar, const EPoint2D& point)
{
    ar << point.x;
    ar << point.y;
}

void ReadRect2D(CArchive& ar, ERect2D& rect)
{
    ar >> rect.left;
    ar >> rect.top;
    ar >> rect.right;
    ar >> rect.bottom;
}

void WriteRect2D(CArchive& ar, const ERect2D& rect)
{
    ar << rect.left;
    ar << rect.top;
    ar << rect.right;
    ar << rect.bottom;
}
