// EPart: the part base's record halves and the string readers of the older part records.
#include "course/parts/EPart.h"

#include <string>

#include "foundation/core/TKXRuntime.h"
#include "platform/afx/Archive.h"

EPart::~EPart() = default;

void EPart::ComputeBounds() {}

void EPart::Serialize(CArchive& ar) { SerializeHMO(ar); }

void EPart::SerializeKelm(CArchive& ar)
{
    if (!ar.IsLoading())
        return;
    ReadRect2D(ar, m_rcBounds);
    ReadKelmString(ar, m_strName);
}

void EPart::SerializeHMO(CArchive& ar)
{
    TKX_ArchiveVersion(ar, kCourseRecordVersion);
    if (ar.IsStoring()) {
        WriteRect2D(ar, m_rcBounds);
        ar << m_strName;
    } else {
        ReadRect2D(ar, m_rcBounds);
        ar >> m_strName;
    }
}

void ReadKelmString(CArchive& ar, CString& text)
{
    text.Empty();
    // Gathered apart and assigned once: a long run of bytes costs no repeated copies.
    std::string bytes;
    for (;;) {
        BYTE c = 0;
        ar >> c;
        if (c == 0)
            break;
        bytes.push_back(static_cast<char>(c));
    }
    text = CString(bytes);
}

void ReadPString(CArchive& ar, CString& text)
{
    text.Empty();
    BYTE length = 0;
    ar >> length;
    if (length == 0)
        return;
    char bytes[256];
    if (ar.Read(bytes, length) != length)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    text = CString(bytes, length);
}
