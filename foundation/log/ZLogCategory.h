// ZLogCategory: one registered log category: enabled flag, maximum level, name and identifier.
#pragma once

#include "platform/afx/CString.h"
#include "platform/afx/Object.h"

class ZLogCategory : public CObject {
public:
    ZLogCategory(const GUID& identifier, const char* name) : m_strName(name), m_guid(identifier) {}
    ~ZLogCategory() override = default;

    BYTE m_bEnabled = TRUE;
    int m_nMaxLevel = 1;  // lines of a higher level are dropped
    CString m_strName;
    GUID m_guid;
};
