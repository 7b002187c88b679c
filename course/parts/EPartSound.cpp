// EPartSound: bounds and the two record forms, with the fix-up of older custom sounds.
#include "course/parts/EPartSound.h"

#include "foundation/core/TKXRuntime.h"
#include "foundation/log/TKXLog.h"
#include "platform/afx/Archive.h"

// Reads and writes a circular sound area. The older form is converted while loading, so custom
// sounds end up with a single id and the radius with a fixed value; the newer form is taken as
// stored.
void EPartSound::ComputeBounds()
{
    m_rcBounds = {m_ptCentre.x - m_dRadius, m_ptCentre.y - m_dRadius, m_ptCentre.x + m_dRadius,
                  m_ptCentre.y + m_dRadius};
}

void EPartSound::SerializeKelm(CArchive& ar)
{
    if (!ar.IsLoading())
        return;
    EPart::SerializeKelm(ar);
    ReadPoint2D(ar, m_ptCentre);
    ar >> m_dRadius;
    ar >> m_nSoundID;
    ReadKelmString(ar, m_strFileName);
    ar >> m_nExtra;

    if (m_nSoundID == kCustomSound || m_nSoundID == kCustomStored) {
        // Saved before the fix-up changes m_nSoundID: 0xFFFFFFFE stays here while the sound id
        // becomes 0xFFFFFFFF.
        m_nStoredID = m_nSoundID;
        TKX_LogMsg(3, &GUID_LogCourse, "EPartSound::SerializeKelm: Custom sound [%s:%d].\n",
                   static_cast<LPCSTR>(m_strFileName), static_cast<int>(m_nSoundID));
        if (m_strFileName.IsEmpty()) {
            TKX_LogError(1, &GUID_LogCourse, "EPartSound::SerializeKelm: Invalid custom sound. Substituting stock.\n");
            // A custom sound with no file name falls back to stock sound 0; m_nStoredID still has
            // the old id.
            m_nSoundID = 0;
        } else {
            m_nSoundID = kCustomSound;
        }
    }
    // Set before ComputeBounds, which builds the box from it.
    m_dRadius = kDefaultRadius;
    ComputeBounds();
}

void EPartSound::SerializeHMO(CArchive& ar)
{
    TKX_ArchiveVersion(ar, kCourseRecordVersion);
    EPart::SerializeHMO(ar);
    if (ar.IsStoring()) {
        WritePoint2D(ar, m_ptCentre);
        ar << m_dRadius << m_nSoundID << m_strFileName << m_nExtra << m_nStoredID;
    } else {
        ReadPoint2D(ar, m_ptCentre);
        ar >> m_dRadius >> m_nSoundID >> m_strFileName >> m_nExtra >> m_nStoredID;
    }
}
