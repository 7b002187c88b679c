// The version record and its stored form.
#include "foundation/storage/ZVersionInfo.h"

#include <cstring>

#include "foundation/core/TKXRuntime.h"
#include "platform/afx/Archive.h"

// Stores and loads one version record as a plain sequence of values in a CArchive. Serialize
// writes the version word first, because loading decides by it whether the GUIDs and the extra
// block follow. The stream carries no field names, so both branches must go through the fields in
// the same order.
IMPLEMENT_SERIAL(ZVersionInfo, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

// A GUID in memory order: Data1 32-bit, Data2 and Data3 16-bit, Data4 eight bytes.
void StoreGuid(CArchive& ar, const GUID& g)
{
    ar << g.Data1 << g.Data2 << g.Data3;
    ar.Write(g.Data4, sizeof g.Data4);
}

void LoadGuid(CArchive& ar, GUID& g)
{
    ar >> g.Data1 >> g.Data2 >> g.Data3;
    if (ar.Read(g.Data4, sizeof g.Data4) != sizeof g.Data4)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
}

}  // namespace

ZVersionInfo::ZVersionInfo() : m_nFirstNumber(0), m_nSecondNumber(0), m_formatId(GUID_NULL), m_fileId(GUID_NULL)
{
    std::memset(m_extra, 0, sizeof m_extra);
}

void ZVersionInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
        ar << m_strNotice << m_nFirstNumber << m_nSecondNumber << m_strDescription;
        StoreGuid(ar, m_formatId);
        StoreGuid(ar, m_fileId);
        ar.Write(m_extra, sizeof m_extra);
        return;
    }
    DWORD version = TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar >> m_strNotice >> m_nFirstNumber >> m_nSecondNumber >> m_strDescription;
    // A 275 record ends after the description. The identifiers and m_extra then keep their earlier
    // values, zero in a newly built object.
    if (version == 275)
        return;
    LoadGuid(ar, m_formatId);
    LoadGuid(ar, m_fileId);
    // Read into a local block first, so that a short read throws with m_extra unchanged.
    BYTE extra[sizeof m_extra];
    if (ar.Read(extra, sizeof extra) != sizeof extra)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    std::memcpy(m_extra, extra, sizeof extra);
}
