// The framework's recent-file list (CRecentFileList): the most recently opened paths, newest
// first, kept in a profile section as "File1", "File2", ... through the application's profile
// (CWinAppServices::Current()).
#pragma once

#include <vector>

#include "platform/afx/CString.h"

#define AFX_ABBREV_FILENAME_LEN 30

class CRecentFileList {
public:
    // `start` is the command id of the first entry in a menu (ID_FILE_MRU_FILE1); `entryFormat`
    // names the values ("File%d", numbered from 1); `size` entries at most.
    CRecentFileList(UINT start, LPCSTR section, LPCSTR entryFormat, int size,
                    int maxDisplayLength = AFX_ABBREV_FILENAME_LEN);
    virtual ~CRecentFileList() = default;

    int GetSize() const { return m_nSize; }
    // An entry; empty past the used ones. An index outside the list reads an empty string.
    CString& operator[](int index);

    // Puts the path's full form first, dropping an earlier entry of the same file (compared
    // without regard to case) and, when the list is full, the oldest one.
    virtual void Add(LPCSTR pathName);
    virtual void Remove(int index);
    virtual void ReadList();
    // Replaces the section's values by the entries in use.
    virtual void WriteList();

    // The text a menu shows for entry `index`: the file name alone when the file lies in
    // `currentDir` (its first `currentDirLength` characters), else the path shortened to the
    // display length ("/home/...\tail"); FALSE for an empty entry.
    BOOL GetDisplayName(CString& name, int index, LPCSTR currentDir, int currentDirLength,
                        BOOL atLeastName = TRUE) const;

    UINT m_nStart;
    CString m_strSectionName;
    CString m_strEntryFormat;
    int m_nSize;
    std::vector<CString> m_arrNames;
    int m_nMaxDisplayLength;
    CString m_strOriginal;  // the menu text the list replaces ("Recent File")

private:
    CString m_strOutside;  // what an index outside the list reads
};

namespace tkx::app {

// The full form of a path: a relative Linux path is made absolute from the current folder and
// "." and ".." are resolved; a Windows-form or already full path is kept as it is.
CString FullPath(const char* path);
// A path shortened to at most `maxLength` characters: its root, "..." and as many trailing
// components as fit; the file name alone (with `atLeastName`) or "" when even that is too long.
CString AbbreviateName(const CString& path, int maxLength, bool atLeastName);

}  // namespace tkx::app
