// Base folders, existence test, shortcuts (symbolic links here), whole-file reading and the
// save-file prompt.
#include "foundation/files/TKXFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/files/ZFilePath.h"
#include "platform/afx/File.h"
#include "platform/base/WinBase.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/WinUser.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A folder from a Win32 call that reports the size it needs when the buffer is too small;
// the buffer grows until the folder fits, so long folders are never cut.
template <typename Call>
CString FolderFrom(Call call)
{
    std::vector<char> buffer(MAX_PATH);
    for (int tries = 0; tries < 8; ++tries) {
        UINT n = call(buffer.data(), static_cast<UINT>(buffer.size()));
        if (n < buffer.size())
            break;
        buffer.assign(n + 1, 0);
    }
    buffer.back() = 0;
    CString folder(buffer.data());
    if (folder.IsEmpty() || !IsSeparator(folder[folder.GetLength() - 1]))
        folder += '/';
    return folder;
}

}  // namespace

HMODULE TKX_GetModuleHandle() { return GetModuleHandleA(nullptr); }

CString TKX_GetProgramDirectory()
{
    // The module path is cut to the buffer; grow it until the whole path fits.
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameA(TKX_GetModuleHandle(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n + 1 < buffer.size() || buffer.size() >= (1u << 16))
            break;
        buffer.assign(buffer.size() * 2, 0);
    }
    return ZFilePath(CString(buffer.data()), TKX_BASE_NONE).GetDriveDirectory(FALSE);
}

CString TKX_GetWindowsDirectory()
{
    return FolderFrom([](LPSTR b, UINT n) { return GetWindowsDirectoryA(b, n); });
}

CString TKX_GetSystemDirectory()
{
    return FolderFrom([](LPSTR b, UINT n) { return GetSystemDirectoryA(b, n); });
}

CString TKX_GetTempDirectory()
{
    return FolderFrom([](LPSTR b, UINT n) { return static_cast<UINT>(GetTempPathA(n, b)); });
}

BOOL TKX_FileExists(const CString& path)
{
    if (path.IsEmpty())
        return FALSE;
    struct stat st;
    return ::stat(TKX_NativePath(path).c_str(), &st) == 0 ? TRUE : FALSE;
}

bool TKX_ResolveShortcut(CWnd*, const CString& path, CString& target, DWORD)
{
    namespace fs = std::filesystem;
    if (path.IsEmpty())
        return false;
    std::error_code ec;
    fs::path link(TKX_NativePath(path));
    if (!fs::is_symlink(fs::symlink_status(link, ec)) || ec)
        return false;
    fs::path resolved = fs::read_symlink(link, ec);
    if (ec)
        return false;
    if (resolved.is_relative())
        resolved = link.parent_path() / resolved;
    // Like a shell link whose target has gone, a dangling link does not resolve.
    if (!fs::exists(resolved, ec))
        return false;
    target = CString(resolved.string());
    return true;
}

BYTE* TKX_ReadFileData(CFile* file, DWORD* size)
{
    if (size)
        *size = 0;
    if (!file)
        return nullptr;
    file->SeekToBegin();
    const DWORD length = file->GetLength();
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[length ? length : 1]);
    if (!block)
        return nullptr;
    DWORD done = 0;
    while (done < length) {
        UINT got = file->Read(block.get() + done, length - done);
        if (got == 0)
            return nullptr;  // the file is shorter than it said: no half-filled block
        done += got;
    }
    if (size)
        *size = length;
    return block.release();
}

int TKX_OpenFileForSave(CFile* file, const char* name, BOOL ask, const CString* filter,
                        const char* defaultExtension, const char* title)
{
    if (!file)
        return 0;
    CString chosen;
    if (name && !ask)
        chosen = name;
    else if (!TKX_PromptFileName(chosen, filter, defaultExtension, title, name))
        return 0;
    return file->Open(chosen, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive) ? 1 : 0;
}

bool TKX_PromptFileName(CString& result, const CString* filter, const char* defaultExtension,
                        const char* title, const char* initialName)
{
    CFileDialog dialog(FALSE, defaultExtension, initialName ? initialName : "",
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       filter ? static_cast<const char*>(*filter) : nullptr);
    dialog.m_ofn.lpstrTitle = title;
    if (dialog.DoModal() != IDOK)
        return false;
    result = dialog.GetPathName();
    if (!defaultExtension)
        return true;

    // The extension's dot is looked for in the file-name part only, never in a folder name.
    int nameStart = 0;
    for (int i = 0; i < result.GetLength(); ++i)
        if (IsSeparator(result[i]))
            nameStart = i + 1;
    const int dot = result.ReverseFind('.');
    bool changed = false;
    if (dot < nameStart) {
        result += '.';
        result += defaultExtension;
        changed = true;
    } else if (result.Mid(dot + 1) != defaultExtension) {
        result = result.Left(dot + 1) + defaultExtension;
        changed = true;
    }
    if (changed && TKX_FileExists(result)) {
        CString question;
        question.Format("%s\nFile already exists.  Overwrite?", static_cast<const char*>(result));
        if (AfxMessageBox(question, MB_YESNO) == IDNO)
            return false;
    }
    return true;
}
