// ZFileFinder: a folder search over FindFirstFileA/FindNextFileA with an attribute filter.
#include "foundation/files/ZFileFinder.h"

#include <cstring>

#include "foundation/files/ZFilePath.h"

// Walks the matches of one pattern on demand: construction only stores the pattern and filter, and
// the first FindNext opens the search. Later calls advance the same handle until an entry passes
// Accepts. The first failure is kept in m_dwLastError, which blocks every later call, so a finder
// runs through its folder once.
ZFileFinder::ZFileFinder(const CString& pattern, DWORD mask, int mode)
    : m_strPattern(pattern), m_hFind(INVALID_HANDLE_VALUE), m_dwMask(mask), m_dwMode(static_cast<DWORD>(mode)),
      m_dwLastError(0)
{
    std::memset(&m_findData, 0, sizeof m_findData);
}

ZFileFinder::~ZFileFinder()
{
    if (m_hFind != INVALID_HANDLE_VALUE)
        FindClose(m_hFind);
}

BOOL ZFileFinder::Accepts(DWORD a) const
{
    // With mask 0x10 and attributes 0x30, mode 1 refuses the entry because 0x20 lies outside the
    // mask, mode 2 accepts it and mode 3 refuses it. A mode outside the enum filters nothing.
    switch (m_dwMode) {
    case TKX_FIND_NO_OTHER_BITS: return (a & ~m_dwMask) == 0;
    case TKX_FIND_ALL_BITS: return (a & m_dwMask) == m_dwMask;
    case TKX_FIND_EXACT: return a == m_dwMask;
    default: return TRUE;
    }
}

BOOL ZFileFinder::FindNext(CString& fullPath, DWORD& attributes)
{
    if (m_dwLastError != 0)
        return FALSE;
    for (;;) {
        if (m_hFind == INVALID_HANDLE_VALUE) {
            m_hFind = FindFirstFileA(m_strPattern, &m_findData);
            if (m_hFind == INVALID_HANDLE_VALUE) {
                m_dwLastError = ::GetLastError();
                // A stored 0 would leave the guard at the top open and the next call would search
                // again, so a nonzero code is put in.
                if (m_dwLastError == 0)
                    m_dwLastError = ERROR_FILE_NOT_FOUND;
                return FALSE;
            }
        } else if (!FindNextFileA(m_hFind, &m_findData)) {
            m_dwLastError = ::GetLastError();
            if (m_dwLastError == 0)
                m_dwLastError = ERROR_NO_MORE_FILES;
            return FALSE;
        }
        const char* name = m_findData.cFileName;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (!Accepts(m_findData.dwFileAttributes))
            continue;
        // The entry in the pattern's folder; joined directly, so that a name such as "a:b"
        // is never taken for a drive.
        fullPath = ZFilePath(m_strPattern, TKX_BASE_NONE).GetDriveDirectory(FALSE) + name;
        attributes = m_findData.dwFileAttributes;
        return TRUE;
    }
}
