// The application's profile in the registry, its standard settings, command line and the
// registry side of shell registration.
#include "platform/ui/app/WinAppServices.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/WinBase.h"
#include "platform/ui/shell/ShellRegistration.h"

namespace {

// Stores an application's settings under one registry path and builds the recent-file list,
// argument parsing and file-type registration on top of it. SetRegistryKey has to come before the
// profile calls, because the path is put together from the registry key and profile name it sets.
// Reads and writes meet in OpenSectionKey, which either opens a section or makes it, and the key
// is closed again before the call returns. The newest services register themselves in a shared
// pointer, through which the recent-file list finds its profile.
const char kFileSection[] = "Recent File List";
const char kFileEntry[] = "File%d";

// ID_FILE_MRU_FILE1: the command of the first recent file in a menu.
const UINT kFirstRecentFileCommand = 0xE110;

// Hands out a reference to the pointer itself, so the constructor and destructor can assign
// through it.
CWinAppServices*& CurrentServices()
{
    static CWinAppServices* current = nullptr;
    return current;
}

// Uses strdup, so the copy must be released with free() and not delete. Null stays null, which
// keeps "not set" apart from an empty text.
LPCSTR Copy(LPCSTR text) { return text ? ::strdup(text) : nullptr; }

// Nulling the pointer lets a second Free pass harmlessly and makes the member read as not set.
void Free(LPCSTR& text)
{
    std::free(const_cast<char*>(text));
    text = nullptr;
}

CString ProgramPath()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    return CString(path);
}

CString ProgramTitle()
{
    const std::string path = ProgramPath().str();
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    // A dot in first place is part of the name, so ".tool" stays whole; "Converter.exe" gives
    // "Converter" and "a.b.exe" gives "a.b".
    if (dot != std::string::npos && dot > 0)
        name = name.substr(0, dot);
    return CString(name);
}

LONG SetValue(HKEY key, LPCSTR entry, DWORD type, const BYTE* data, DWORD size)
{
    return RegSetValueExA(key, entry, 0, type, data, size);
}

// A value of the given type, whole; false when absent, of another type or unreadable.
bool ReadValue(HKEY key, LPCSTR entry, DWORD wantedType, std::vector<BYTE>& data)
{
    DWORD type = 0, size = 0;
    // This first query passes no buffer and fetches just the type and size, so that the buffer can
    // be made to fit.
    if (RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != wantedType)
        return false;
    data.assign(size, 0);
    // The type is tested again because another process may have replaced the value between the two
    // queries. A value that grew meanwhile makes the query fail, which reads as absent.
    if (RegQueryValueExA(key, entry, nullptr, &type, data.empty() ? nullptr : data.data(), &size) != ERROR_SUCCESS ||
        type != wantedType)
        return false;
    // Drops the tail if the value became shorter between the queries.
    data.resize(size);
    return true;
}

}  // namespace

// Both names are copied, so the caller's text and the temporary title may go away afterwards.
// Making a second object takes over Current() from the first.
CWinAppServices::CWinAppServices(LPCSTR appName)
    : m_pszAppName(Copy(appName)), m_pszExeName(Copy(ProgramTitle())), m_pszRegistryKey(nullptr),
      m_pszProfileName(nullptr), m_pRecentFileList(nullptr), m_pCmdInfo(nullptr), m_bShellOpen(FALSE)
{
    CurrentServices() = this;
}

CWinAppServices::~CWinAppServices()
{
    // The list is deleted without being written; a caller that wants it kept must save before
    // destruction.
    delete m_pRecentFileList;
    delete m_pCmdInfo;
    Free(m_pszAppName);
    Free(m_pszExeName);
    Free(m_pszRegistryKey);
    Free(m_pszProfileName);
    // Services made later may have taken over the pointer, and destroying this older object must
    // not clear theirs.
    if (CurrentServices() == this)
        CurrentServices() = nullptr;
}

CWinAppServices* CWinAppServices::Current() { return CurrentServices(); }

void CWinAppServices::SetRegistryKey(LPCSTR registryKey)
{
    Free(m_pszRegistryKey);
    m_pszRegistryKey = Copy(registryKey ? registryKey : "");
    // The profile name is reset here, so an application that wants another one has to replace it
    // after this call.
    Free(m_pszProfileName);
    m_pszProfileName = Copy(m_pszAppName ? m_pszAppName : m_pszExeName);
}

void CWinAppServices::SetRegistryKey(UINT registryKeyId)
{
    CString key;
    key.LoadString(registryKeyId);
    SetRegistryKey(key);
}

// Key "Quillmark Tools" with profile name "Converter" gives Software\Quillmark Tools\Converter;
// with an empty profile name the registry key itself is returned.
HKEY CWinAppServices::GetAppRegistryKey()
{
    if (!m_pszRegistryKey)
        return nullptr;
    CString path = CString("Software\\") + m_pszRegistryKey;
    if (m_pszProfileName && *m_pszProfileName)
        path += CString("\\") + m_pszProfileName;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

HKEY CWinAppServices::OpenSectionKey(LPCSTR section, bool create)
{
    if (!m_pszRegistryKey || !section)
        return nullptr;
    CString path = CString("Software\\") + m_pszRegistryKey;
    if (m_pszProfileName && *m_pszProfileName)
        path += CString("\\") + m_pszProfileName;
    path += CString("\\") + section;
    HKEY key = nullptr;
    // Reads take the open branch with read access, so asking for an absent section leaves the
    // registry as it was.
    LONG rc = create ? RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                       KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
                     : RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

HKEY CWinAppServices::GetSectionKey(LPCSTR section) { return OpenSectionKey(section, true); }

UINT CWinAppServices::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue)
{
    HKEY key = OpenSectionKey(section, false);
    if (!key)
        return static_cast<UINT>(defaultValue);
    std::vector<BYTE> data;
    // The size test guards the four indexed bytes below against a stored DWORD value of another
    // length.
    const bool found = ReadValue(key, entry, REG_DWORD, data) && data.size() == 4;
    RegCloseKey(key);
    if (!found)
        return static_cast<UINT>(defaultValue);
    // Bytes are joined lowest first, the order WriteProfileInt stores, whatever the host's byte
    // order. The casts come before the shifts so that the top byte isn't shifted into a signed
    // int's sign bit.
    return static_cast<UINT>(data[0]) | static_cast<UINT>(data[1]) << 8 | static_cast<UINT>(data[2]) << 16 |
           static_cast<UINT>(data[3]) << 24;
}

BOOL CWinAppServices::WriteProfileInt(LPCSTR section, LPCSTR entry, int value)
{
    HKEY key = GetSectionKey(section);
    if (!key)
        return FALSE;
    const DWORD v = static_cast<DWORD>(value);
    // For example -500 is 0xFFFFFE0C and is stored as 0C FE FF FF; a reader casts the UINT back to
    // int to get -500.
    const BYTE data[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                          static_cast<BYTE>(v >> 24)};
    LONG rc = SetValue(key, entry, REG_DWORD, data, sizeof data);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

CString CWinAppServices::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue)
{
    HKEY key = OpenSectionKey(section, false);
    if (!key)
        return CString(defaultValue);
    std::vector<BYTE> data;
    const bool found = ReadValue(key, entry, REG_SZ, data);
    RegCloseKey(key);
    if (!found)
        return CString(defaultValue);
    // The text up to its terminating zero (or all of it when it was stored without one).
    size_t length = 0;
    while (length < data.size() && data[length] != 0)
        ++length;
    return CString(reinterpret_cast<const char*>(data.data()), static_cast<int>(length));
}

BOOL CWinAppServices::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value)
{
    if (!m_pszRegistryKey || !section)
        return FALSE;
    // With a null entry the value is ignored and the section is deleted as a subkey of the
    // profile's key, which GetAppRegistryKey makes if it was absent.
    if (!entry) {
        HKEY app = GetAppRegistryKey();
        if (!app)
            return FALSE;
        LONG rc = RegDeleteKeyA(app, section);
        RegCloseKey(app);
        return rc == ERROR_SUCCESS;
    }
    HKEY key = GetSectionKey(section);
    if (!key)
        return FALSE;
    // The stored size counts the terminating zero. Deleting an entry that doesn't exist gives
    // FALSE.
    LONG rc = value ? SetValue(key, entry, REG_SZ, reinterpret_cast<const BYTE*>(value),
                               static_cast<DWORD>(std::strlen(value) + 1))
                    : RegDeleteValueA(key, entry);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

BOOL CWinAppServices::GetProfileBinary(LPCSTR section, LPCSTR entry, BYTE** data, UINT* bytes)
{
    if (!data || !bytes)
        return FALSE;
    *data = nullptr;
    *bytes = 0;
    HKEY key = OpenSectionKey(section, false);
    if (!key)
        return FALSE;
    std::vector<BYTE> value;
    const bool found = ReadValue(key, entry, REG_BINARY, value);
    RegCloseKey(key);
    // A stored value of zero bytes is reported like an absent one, so success means a non-empty
    // block that the caller must delete[].
    if (!found || value.empty())
        return FALSE;
    *data = new BYTE[value.size()];
    std::memcpy(*data, value.data(), value.size());
    *bytes = static_cast<UINT>(value.size());
    return TRUE;
}

BOOL CWinAppServices::WriteProfileBinary(LPCSTR section, LPCSTR entry, const BYTE* data, UINT bytes)
{
    HKEY key = GetSectionKey(section);
    if (!key)
        return FALSE;
    LONG rc = SetValue(key, entry, REG_BINARY, data, bytes);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

void CWinAppServices::LoadStdProfileSettings(UINT maxMRU)
{
    // A list already loaded is dropped without saving its changes.
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (maxMRU == 0)
        return;
    // The cap of 16 is applied before the cast, so a huge UINT can't turn into a negative size: 20
    // gives 16 entries, 4 gives 4.
    m_pRecentFileList = new CRecentFileList(kFirstRecentFileCommand, kFileSection, kFileEntry,
                                            static_cast<int>(maxMRU > 16 ? 16 : maxMRU));
    m_pRecentFileList->ReadList();
}

void CWinAppServices::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

void CWinAppServices::SaveProfileAtExit()
{
    // After an unregistration, writing the list would make the removed profile keys again. Without
    // a kept record the settings are saved.
    if (!m_pCmdInfo || m_pCmdInfo->m_nShellCommand != CCommandLineInfo::AppUnregister)
        SaveStdProfileSettings();
}

void CWinAppServices::AddToRecentFileList(LPCSTR pathName)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(pathName);
}

void CWinAppServices::ParseCommandLine(CCommandLineInfo& info)
{
    const std::vector<std::string> args = tkx::app::CommandLine();
    std::vector<const char*> argv;
    // These pointers borrow the strings in args, which therefore has to stay alive and unchanged
    // until the parse below is done.
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    tkx::app::ParseCommandLine(info, static_cast<int>(argv.size()), argv.data());
}

void CWinAppServices::EnableShellOpen() { m_bShellOpen = TRUE; }

BOOL CWinAppServices::RegisterShellFileType(const CString& docString, int iconIndex, BOOL compat)
{
    // The shell-open flag is read at this moment, so EnableShellOpen affects just the
    // registrations made after it.
    return tkx::shell::RegisterFileType(tkx::shell::FileTypeFromDocString(docString), ProgramPath(), iconIndex,
                                        compat != FALSE, m_bShellOpen != FALSE)
               ? TRUE
               : FALSE;
}

BOOL CWinAppServices::UnregisterShellFileType(const CString& docString)
{
    return tkx::shell::UnregisterFileType(tkx::shell::FileTypeFromDocString(docString)) ? TRUE : FALSE;
}

BOOL CWinAppServices::Unregister()
{
    if (!m_pszRegistryKey)
        return TRUE;
    const CString registryKey = CString("Software\\") + m_pszRegistryKey;
    CString profileKey = registryKey;
    if (m_pszProfileName && *m_pszProfileName)
        profileKey += CString("\\") + m_pszProfileName;
    LONG rc = DelRegTree(HKEY_CURRENT_USER, profileKey);
    // A profile that was never written, or is already gone, counts as removed.
    BOOL ok = rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    // The registry key goes too once it holds nothing else.
    HKEY key = nullptr;
    // With an empty profile name both paths are the same key, which the tree deletion has already
    // handled.
    if (profileKey != registryKey && RegOpenKeyExA(HKEY_CURRENT_USER, registryKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        char name[256];
        DWORD length = sizeof name, valueLength = sizeof name;
        // Asking for index 0 tells whether there is a first subkey or value. Any other result,
        // including a name too long for the buffer, counts as not empty and keeps the key.
        const bool empty = RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_NO_MORE_ITEMS &&
                           RegEnumValueA(key, 0, name, &valueLength, nullptr, nullptr, nullptr, nullptr) == ERROR_NO_MORE_ITEMS;
        RegCloseKey(key);
        if (empty)
            RegDeleteKeyA(HKEY_CURRENT_USER, registryKey);
    }
    return ok;
}

LONG CWinAppServices::DelRegTree(HKEY parentKey, const CString& keyName)
{
    return tkx::registry::DeleteKeyTree(parentKey, keyName);
}
