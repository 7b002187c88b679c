// EPartArea: bounds, outline and the two record forms.
#include "course/parts/EPartArea.h"

#include "course/shapes/ESmoothOutline.h"
#include "foundation/core/TKXRuntime.h"
#include "platform/afx/Archive.h"

// Fills an area from either record form, then rebuilds what depends on the control polygon: the
// smoothed outline and the bounding box.
void EPartArea::ComputeBounds() { m_rcBounds = m_polyControl.GetBounds(); }

void EPartArea::BuildOutline()
{
    ESmoothOutline smooth;
    smooth.Sample(m_polyControl, m_polyOutline);
}

void EPartArea::SerializeKelm(CArchive& ar)
{
    if (!ar.IsLoading())
        return;
    EPart::SerializeKelm(ar);
    m_polyControl.SerializeKelm(ar);
    ar >> m_nValue >> m_nLayer;
    ReadKelmString(ar, m_strText);
    BuildOutline();
    ComputeBounds();
}

void EPartArea::SerializeHMO(CArchive& ar)
{
    TKX_ArchiveVersion(ar, kCourseRecordVersion);
    EPart::SerializeHMO(ar);
    m_polyControl.SerializeHMO(ar);
    if (ar.IsStoring()) {
        ar << m_nValue << m_nLayer << m_strText;
    } else {
        ar >> m_nValue >> m_nLayer >> m_strText;
        BuildOutline();
        // Replaces the box that EPart::SerializeHMO has just read; the control polygon, read after
        // it, decides.
        ComputeBounds();
    }
}
