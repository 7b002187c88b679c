// The newer edition's folders from the registry.
#include "converter/InstallPaths.h"

#include <algorithm>
#include <cstring>

#include "converter/Resource.h"
#include "foundation/files/TKXFiles.h"
#include "platform/ui/registry/WinReg.h"

namespace {

// Turns the registry's "LocalDataPath" into folder paths that a file name can be appended to
// directly. The data and courses functions read the value again on each call. "Courses/" is
// appended only after a successful read, so a stored "." gives "Courses/" below the program's
// folder, while a missing value gives the program's folder itself.
bool EndsInSeparator(const CString& path)
{
    int n = path.GetLength();
    return n > 0 && (path[n - 1] == '/' || path[n - 1] == '\\');
}

// "LocalDataPath" as a string value: only REG_SZ counts, and the text always ends within the
// 260 bytes read, whatever the value held.
bool ReadLocalDataPath(CString& path)
{
    CString keyName;
    keyName.LoadString(IDS_INSTALL_KEY);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char buffer[260] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer;
    LSTATUS status = RegQueryValueExA(key, "LocalDataPath", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return false;
    buffer[sizeof buffer - 1] = 0;
    // Registry text may be stored without its terminator: after 10 bytes read, buffer[10] ends it.
    if (size < sizeof buffer)
        buffer[size] = 0;
    path = buffer;
    return true;
}

CString DataFolderOf(CString path)
{
    if (path.IsEmpty() || path == "." || path == ".\\" || path == "./")
        path = GetProgramFolder();
    // "D:/data" becomes "D:/data/"; "D:\data\" stays as it is.
    if (!EndsInSeparator(path))
        path += "/";
    return path;
}

}  // namespace

CString GetProgramFolder() { return TKX_GetProgramDirectory(); }

CString GetInstallDataPath()
{
    CString path;
    // The result can be ignored: on failure the path stays empty, which DataFolderOf turns into
    // the program's folder.
    ReadLocalDataPath(path);
    return DataFolderOf(path);
}

CString GetInstallCoursesPath()
{
    CString path;
    if (!ReadLocalDataPath(path))
        return GetProgramFolder();
    return DataFolderOf(path) + "Courses/";
}
