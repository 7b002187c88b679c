// ZSymbolItem: a small stored record of four integers, a string and an integer. Made only by
// reading it from an archive.
#pragma once

#include "platform/afx/CString.h"
#include "platform/afx/Object.h"

class ZSymbolItem : public CObject {
    DECLARE_SERIAL(ZSymbolItem)
public:
    ZSymbolItem() = default;
    ~ZSymbolItem() override = default;

    // Version word, the four words, the string, the word; the same whatever the version.
    void Serialize(CArchive& ar) override;

    LONG m_nWord1 = 0;
    LONG m_nWord2 = 0;
    LONG m_nWord3 = 0;
    LONG m_nWord4 = 0;
    CString m_strText;
    LONG m_nWord5 = 0;
};
