// EPartObject2D: bounds and the two record forms.
#include "course/parts/EPartObject2D.h"

#include "foundation/core/TKXRuntime.h"
#include "platform/afx/Archive.h"

// Reads and writes a placed object, with one LoadFields for both record forms, and derives its box
// from centre and radius: centre (10, 20) with radius 3 gives (7, 17, 13, 23).
void EPartObject2D::ComputeBounds()
{
    m_rcBounds = {m_ptCentre.x - m_dRadius, m_ptCentre.y - m_dRadius, m_ptCentre.x + m_dRadius,
                  m_ptCentre.y + m_dRadius};
}

void EPartObject2D::LoadFields(CArchive& ar)
{
    ReadPoint2D(ar, m_ptCentre);
    ar >> m_dRadius >> m_dSecond >> m_nObjectID >> m_nFirstByte >> m_nSecondByte;
}

void EPartObject2D::SerializeKelm(CArchive& ar)
{
    if (!ar.IsLoading())
        return;
    EPart::SerializeKelm(ar);
    LoadFields(ar);
    ComputeBounds();
}

void EPartObject2D::SerializeHMO(CArchive& ar)
{
    TKX_ArchiveVersion(ar, kCourseRecordVersion);
    EPart::SerializeHMO(ar);
    if (ar.IsStoring()) {
        WritePoint2D(ar, m_ptCentre);
        // Has to keep the order in which LoadFields reads.
        ar << m_dRadius << m_dSecond << m_nObjectID << m_nFirstByte << m_nSecondByte;
    } else {
        LoadFields(ar);
    }
}
