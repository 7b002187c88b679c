// ZFilePath: splitting, joining and resolving paths in either separator form.
#include "foundation/files/ZFilePath.h"

#include "foundation/core/TKXRuntime.h"
#include "foundation/files/TKXFiles.h"
#include "platform/afx/Archive.h"

namespace {

// Keeps a path as four consecutive slices of its text, so that joining them gives the original
// back. SetPath is the one place that parses; copying and loading pass a full path to it, and
// MakeAbsolute joins text from a base and has it split again. ResolveBase only picks the folder
// that MakeAbsolute then works with.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

ZFilePath::ZFilePath(const ZFilePath& other) : CObject() { SetPath(other.GetFullPath()); }

ZFilePath& ZFilePath::operator=(const ZFilePath& other)
{
    if (this != &other)
        SetPath(other.GetFullPath());
    return *this;
}

ZFilePath::ZFilePath(const CString& path, const int& baseKind)
{
    SetPath(path);
    ResolveBase(baseKind);
}

ZFilePath::ZFilePath(const CString& path, const CString& basePath)
{
    SetPath(path);
    MakeAbsolute(ZFilePath(basePath, TKX_BASE_NONE));
}

void ZFilePath::SetPath(const CString& path)
{
    // Text is single-byte here, so every byte is one character. Parts keep their full length.
    const int length = path.GetLength();
    int start = 0;
    if (length >= 2 && path[1] == ':')
        start = 2;
    int lastSeparator = -1;
    int lastDot = -1;
    for (int i = start; i < length; ++i) {
        if (IsSeparator(path[i]))
            lastSeparator = i;
        else if (path[i] == '.')
            lastDot = i;
    }
    const int titleStart = lastSeparator >= 0 ? lastSeparator + 1 : start;
    // A dot counts only from the title onward. In "dir.x/pic" the title starts at 6 and the last
    // dot is at 3, so the extension starts at the end of the text and is empty.
    const int extStart = lastDot >= titleStart ? lastDot : length;
    m_strDrive = path.Left(start);
    m_strDirectory = path.Mid(start, titleStart - start);
    m_strFileTitle = path.Mid(titleStart, extStart - titleStart);
    m_strExtension = path.Mid(extStart);
}

CString ZFilePath::GetDirectory(BOOL dropTrailingSeparator) const
{
    const int length = m_strDirectory.GetLength();
    if (dropTrailingSeparator && length >= 2 && IsSeparator(m_strDirectory[length - 1]))
        return m_strDirectory.Left(length - 1);
    return m_strDirectory;
}

void ZFilePath::MakeAbsolute(const ZFilePath& base)
{
    if (!m_strDrive.IsEmpty())
        return;
    CString path = GetDirectoryFileName();
    // Only the base's directory part is joined, so a base folder must end with a separator:
    // "/home/kim" would contribute just "/home/".
    if (m_strDirectory.IsEmpty() || !IsSeparator(m_strDirectory[0]))
        path = base.GetDirectory(FALSE) + path;
    SetPath(base.GetDrive() + path);
}

void ZFilePath::ResolveBase(const int& baseKind)
{
    CString folder;
    switch (baseKind) {
    case TKX_BASE_PROGRAM: folder = TKX_GetProgramDirectory(); break;
    case TKX_BASE_WINDOWS: folder = TKX_GetWindowsDirectory(); break;
    case TKX_BASE_SYSTEM: folder = TKX_GetSystemDirectory(); break;
    case TKX_BASE_TEMP: folder = TKX_GetTempDirectory(); break;
    default: return;
    }
    MakeAbsolute(ZFilePath(folder, TKX_BASE_NONE));
}

bool ZFilePath::ResolveShortcut(CWnd* parent, DWORD resolveFlags)
{
    CString target;
    // The target goes into a local string first, so a failed call leaves the four parts as they
    // were.
    if (!TKX_ResolveShortcut(parent, GetFullPath(), target, resolveFlags))
        return false;
    SetPath(target);
    return true;
}

void ZFilePath::Serialize(CArchive& ar)
{
    constexpr DWORD kFormat = 256;
    // Storing and loading share this call, so it has to stay ahead of the branch to keep the
    // version word first in the record.
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring()) {
        ar << kFormat << GetFullPath();
    } else {
        DWORD format = 0;
        CString path;
        ar >> format >> path;
        SetPath(path);
    }
}
