// EPartPoint: bounds and the two record forms.
#include "course/parts/EPartPoint.h"

#include "foundation/core/TKXRuntime.h"
#include "platform/afx/Archive.h"

// Reads and writes a single point; its box is a square of side 2.0, so (7, 8) gives (6, 7, 8, 9).
void EPartPoint::ComputeBounds()
{
    m_rcBounds = {m_ptPoint.x - 1.0, m_ptPoint.y - 1.0, m_ptPoint.x + 1.0, m_ptPoint.y + 1.0};
}

void EPartPoint::SerializeKelm(CArchive& ar)
{
    if (!ar.IsLoading())
        return;
    EPart::SerializeKelm(ar);
    ReadPoint2D(ar, m_ptPoint);
    // Replaces the box read from the record, once the point is known.
    ComputeBounds();
}

void EPartPoint::SerializeHMO(CArchive& ar)
{
    TKX_ArchiveVersion(ar, kCourseRecordVersion);
    EPart::SerializeHMO(ar);
    if (ar.IsStoring())
        WritePoint2D(ar, m_ptPoint);
    else
        ReadPoint2D(ar, m_ptPoint);
}
