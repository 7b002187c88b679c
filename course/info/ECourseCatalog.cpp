// ECourseCatalog: the catalog's newer record (both directions) and older record (read only).
#include "course/info/ECourseCatalog.h"

#include "course/parts/EPart.h"
#include "course/shapes/EGeometry2D.h"
#include "foundation/core/TKXRuntime.h"
#include "foundation/log/TKXLog.h"
#include "platform/afx/Archive.h"

namespace {

// The least bytes one stored entry takes in either form: a 16-bit type and a string of at
// least one byte (a zero length, or a lone NUL).
constexpr ULONGLONG kLeastEntryBytes = 3;
constexpr int kMostEntries = 0x7FFF;

}  // namespace

void ECourseCatalog::Serialize(CArchive& ar) { SerializeHMO(ar); }

int ECourseCatalog::ReadCount(CArchive& ar)
{
    short stored = 0;
    ar >> stored;
    if (stored < 0)
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    if (static_cast<ULONGLONG>(stored) * kLeastEntryBytes > ar.GetBytesLeft())
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    return stored;
}

void ECourseCatalog::SerializeHMO(CArchive& ar)
{
    if (ar.IsStoring()) {
        TKX_LogMsg(3, &GUID_LogCourse, "ECourseCatalog::SerializeHMO: writing course catalog\n");
        // The count is 16 bits: a larger catalog cannot be stored without losing entries.
        if (m_entries.GetSize() > kMostEntries)
            AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
        TKX_ArchiveVersion(ar, kCourseRecordVersion);
        ar << static_cast<short>(m_entries.GetSize());
        for (int i = 0; i < m_entries.GetSize(); ++i) {
            const ECatalogEntry& entry = m_entries.ElementAt(i);
            ar << static_cast<WORD>(entry.type);
            ar << entry.name;
        }
        return;
    }
    TKX_LogMsg(3, &GUID_LogCourse, "ECourseCatalog::SerializeHMO: reading course catalog\n");
    TKX_ArchiveVersion(ar, kCourseRecordVersion);
    const int n = ReadCount(ar);
    m_entries.SetSize(n);
    for (int i = 0; i < n; ++i) {
        ECatalogEntry& entry = m_entries.ElementAt(i);
        short type = 0;
        ar >> type;
        entry.type = type;
        ar >> entry.name;
        if (entry.type == 1)
            m_bHasCustom = true;
        entry.extra = 0;
    }
}

void ECourseCatalog::SerializeKelm(CArchive& ar, bool remap)
{
    if (!ar.IsLoading())
        return;
    TKX_LogMsg(3, &GUID_LogCourse, "ECourseCatalog::SerializeKelm: reading course catalog\n");
    const int n = ReadCount(ar);
    m_entries.SetSize(n);
    for (int i = 0; i < n; ++i) {
        short stored = 0;
        ar >> stored;
        int type = stored;
        CString name;
        ReadKelmString(ar, name);
        if (remap)
            type = (type == 1) ? 0 : 1;
        if (type == 1)
            m_bHasCustom = true;
        ECatalogEntry& entry = m_entries.ElementAt(i);
        entry.name = name;
        entry.type = type;
        entry.extra = 0;
    }
}
