// ZFileFinder: the entries of a folder that match a search pattern and an attribute filter.
#pragma once

#include "platform/afx/CString.h"
#include "platform/base/WinBase.h"

// Attribute filter modes.
enum {
    TKX_FIND_NO_OTHER_BITS = 1,  // the entry has no attribute outside the mask
    TKX_FIND_ALL_BITS = 2,       // the entry has every attribute of the mask
    TKX_FIND_EXACT = 3,          // the entry's attributes equal the mask
};

class ZFileFinder {
public:
    ZFileFinder(const CString& pattern, DWORD mask, int mode);
    virtual ~ZFileFinder();
    ZFileFinder(const ZFileFinder&) = delete;
    ZFileFinder& operator=(const ZFileFinder&) = delete;

    // The next accepted entry ("." and ".." skipped) as a full path in the pattern's folder,
    // with its attributes: 1. At the end or on an error 0, and 0 for every later call.
    BOOL FindNext(CString& fullPath, DWORD& attributes);
    // The Win32 error that ended the search (ERROR_NO_MORE_FILES at the normal end); 0 before.
    DWORD GetLastError() const { return m_dwLastError; }

protected:
    BOOL Accepts(DWORD attributes) const;

    CString m_strPattern;
    HANDLE m_hFind;
    WIN32_FIND_DATAA m_findData;
    DWORD m_dwMask;
    DWORD m_dwMode;
    DWORD m_dwLastError;
};
