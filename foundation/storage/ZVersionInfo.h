// ZVersionInfo: the record that tells which format a star file holds, which version of it,
// and which individual file it is (kept in the root stream "VersionInfo").
#pragma once

#include "platform/afx/CString.h"
#include "platform/afx/Object.h"

class ZVersionInfo : public CObject {
    DECLARE_SERIAL(ZVersionInfo)
public:
    ZVersionInfo();
    ~ZVersionInfo() override = default;

    // Version word 277, then every field; loading reads the identifiers and the extra block
    // only when the stored word is not 275.
    void Serialize(CArchive& ar) override;

    CString m_strNotice;         // a rights notice
    DWORD m_nFirstNumber;        // the library's archive version, 277, in converted courses
    DWORD m_nSecondNumber;       // the course format's record version, 8, in converted courses
    CString m_strDescription;    // the name of the format
    GUID m_formatId;             // which format
    GUID m_fileId;               // which file
    BYTE m_extra[16];            // free for the format's use
};
