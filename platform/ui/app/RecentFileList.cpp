// The recent-file list and the path helpers it shows and compares its entries with.
#include "platform/ui/app/RecentFileList.h"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/ui/app/WinAppServices.h"

namespace {

// Keeps a fixed number of paths in slots, newest in slot 0, and turns paths into full or shortened
// text. Add passes its path through FullPath before comparing and storing it, so different
// spellings of one location can meet in one slot. ReadList and WriteList copy the slots from and
// to the profile of whichever services are current, and do nothing when there are none.
// GetDisplayName chooses between the bare name and AbbreviateName.
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The index just past the path's root: "/" or "\", "C:\" or "C:", "\\server\share\".
int RootLength(const CString& path)
{
    const int n = path.GetLength();
    if (n >= 2 && path[1] == ':')
        return n >= 3 && IsSeparator(path[2]) ? 3 : 2;
    // A network root ends after the second separator past the leading pair: "\\server\share\a.kmx"
    // gives 15. With fewer than two, the whole path counts as root.
    if (n >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        int seps = 0;
        for (int i = 2; i < n; ++i)
            if (IsSeparator(path[i]) && ++seps == 2)
                return i + 1;
        return n;
    }
    return n >= 1 && IsSeparator(path[0]) ? 1 : 0;
}

int NameStart(const CString& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i)
        if (IsSeparator(path[i]))
            return i + 1;
    // Reached without a separator, as in "C:a.kmx", whose name starts at 2, after the drive.
    return RootLength(path);
}

}  // namespace

namespace tkx::app {

CString FullPath(const char* path)
{
    CString p(path);
    if (p.IsEmpty())
        return p;
    if (p.Find('\\') >= 0 || (p.GetLength() >= 2 && p[1] == ':'))
        return p;  // a Windows-form path: kept as written
    std::string full = p.str();
    if (full[0] != '/') {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd))
            return p;
        full = std::string(cwd) + "/" + full;
    }
    // Components are resolved as text, without looking at the disk: "/a/./b/../c//d.kmx" stacks a
    // and b, pops b, then adds c and d.kmx. A ".." with nothing stacked is dropped, so the result
    // can't climb above "/".
    std::vector<std::string> parts;
    size_t start = 1;
    while (start <= full.size()) {
        size_t cut = full.find('/', start);
        if (cut == std::string::npos)
            cut = full.size();
        std::string part = full.substr(start, cut - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = cut + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    return CString(out.empty() ? std::string("/") : out);
}

CString AbbreviateName(const CString& path, int maxLength, bool atLeastName)
{
    if (path.GetLength() <= maxLength)
        return path;
    const int nameStart = NameStart(path);
    const CString name = path.Mid(nameStart);
    const int root = RootLength(path);
    const CString prefix = path.Left(root) + "...";
    // Drop leading components until the rest fits after the root and "...".
    for (int i = root; i < nameStart; ++i) {
        if (!IsSeparator(path[i]))
            continue;
        // The rest keeps its leading separator. For "/home/someone/courses/2024/Pine.kmx" and 30,
        // the first cut needs 4 + 30 characters and the next 4 + 22, so
        // "/.../courses/2024/Pine.kmx" is returned.
        const CString rest = path.Mid(i);
        if (prefix.GetLength() + rest.GetLength() <= maxLength)
            return prefix + rest;
    }
    if (atLeastName)
        return name;
    return name.GetLength() <= maxLength ? name : CString();
}

}  // namespace tkx::app

// The slots start empty until ReadList is called. A negative size becomes 0, since the cast to
// size_t would make it huge.
CRecentFileList::CRecentFileList(UINT start, LPCSTR section, LPCSTR entryFormat, int size, int maxDisplayLength)
    : m_nStart(start), m_strSectionName(section), m_strEntryFormat(entryFormat), m_nSize(size < 0 ? 0 : size),
      m_arrNames(static_cast<size_t>(size < 0 ? 0 : size)), m_nMaxDisplayLength(maxDisplayLength)
{
}

CString& CRecentFileList::operator[](int index)
{
    if (index < 0 || index >= m_nSize) {
        // Cleared on each such call because the caller gets a writable reference and may have
        // stored text in it.
        m_strOutside.Empty();
        return m_strOutside;
    }
    return m_arrNames[static_cast<size_t>(index)];
}

void CRecentFileList::Add(LPCSTR pathName)
{
    if (m_nSize == 0 || !pathName || !*pathName)
        return;
    const CString full = tkx::app::FullPath(pathName);
    // Without a match the last slot is overwritten; with one, the shift stops there and older
    // entries stay put. Size 0 has to return earlier, as this index would be -1.
    int at = m_nSize - 1;
    for (int i = 0; i < m_nSize; ++i)
        if (m_arrNames[static_cast<size_t>(i)].CompareNoCase(full) == 0) {
            at = i;
            break;
        }
    for (int i = at; i > 0; --i)
        m_arrNames[static_cast<size_t>(i)] = m_arrNames[static_cast<size_t>(i - 1)];
    m_arrNames[0] = full;
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= m_nSize)
        return;
    for (int i = index; i + 1 < m_nSize; ++i)
        m_arrNames[static_cast<size_t>(i)] = m_arrNames[static_cast<size_t>(i + 1)];
    m_arrNames[static_cast<size_t>(m_nSize - 1)].Empty();
}

void CRecentFileList::ReadList()
{
    CWinAppServices* app = CWinAppServices::Current();
    if (!app)
        return;
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        m_arrNames[static_cast<size_t>(i)] = app->GetProfileString(m_strSectionName, entry, "");
    }
}

void CRecentFileList::WriteList()
{
    CWinAppServices* app = CWinAppServices::Current();
    if (!app)
        return;
    // The section goes first so that slots emptied since the last save leave no old values behind.
    app->WriteProfileString(m_strSectionName, nullptr, nullptr);
    for (int i = 0; i < m_nSize; ++i) {
        const CString& name = m_arrNames[static_cast<size_t>(i)];
        if (name.IsEmpty())
            continue;
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        app->WriteProfileString(m_strSectionName, entry, name);
    }
}

BOOL CRecentFileList::GetDisplayName(CString& name, int index, LPCSTR currentDir, int currentDirLength,
                                     BOOL atLeastName) const
{
    if (index < 0 || index >= m_nSize)
        return FALSE;
    const CString& path = m_arrNames[static_cast<size_t>(index)];
    if (path.IsEmpty())
        return FALSE;
    const int nameStart = NameStart(path);
    const CString dir(currentDir ? currentDir : "");
    const int dirLength = std::min(currentDirLength, dir.GetLength());
    // The folder must reach exactly to the name, so it has to include its closing separator; a
    // file in a subfolder fails the length test and is abbreviated.
    if (dirLength > 0 && nameStart == dirLength && path.Left(dirLength).CompareNoCase(dir.Left(dirLength)) == 0) {
        name = path.Mid(nameStart);
        return TRUE;
    }
    name = tkx::app::AbbreviateName(path, m_nMaxDisplayLength, atLeastName != FALSE);
    return TRUE;
}
