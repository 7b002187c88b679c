// Win32 base calls implemented over the C++ library and POSIX.
#include "platform/base/WinBase.h"

#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Hooks.h"

namespace {

// Provides the Win32 calls for time, folders, file search, paths, strings and version on top of
// POSIX and the C++ library. Settings live in function-local statics, which the hook functions
// change and the API calls read; the clock and the folders each have their own lock. Paths given
// to the file calls first go through TKX_NativePath, which turns Windows spelling into a name on
// disk. Failures are reported through this per-thread error value, so one thread's error does not
// disturb another's.
thread_local DWORD g_lastError = 0;

// While manual is false the real clock is used, and now and step have no effect.
struct ClockState {
    std::mutex lock;
    bool manual = false;
    DWORD now = 0;
    DWORD step = 0;
};
ClockState& Clock()
{
    static ClockState state;
    return state;
}

// The cast keeps the low 32 bits, so the value wraps to 0 after about 49.7 days. Callers should
// compare times by unsigned subtraction.
DWORD RealMilliseconds()
{
    using namespace std::chrono;
    return static_cast<DWORD>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct Folders {
    std::mutex lock;
    std::string programPath, windows, system, temp;
};
Folders& TheFolders()
{
    static Folders f;
    return f;
}

// Either kind of slash counts as an ending. Empty text becomes "/".
std::string WithSlash(std::string folder)
{
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += '/';
    return folder;
}

// Success returns the length without the zero. For "/tmp/", a size of 6 copies the text and
// returns 5, while a size of 5 copies nothing and returns 6, so callers can tell the two apart by
// comparing with size.
UINT CopyOut(const std::string& text, LPSTR buffer, UINT size)
{
    // Win32 rule: when the buffer is too small, the needed size (with the zero) is returned.
    if (!buffer || text.size() + 1 > size)
        return static_cast<UINT>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<UINT>(text.size());
}

std::string ProgramPath()
{
    Folders& f = TheFolders();
    std::lock_guard<std::mutex> g(f.lock);
    if (!f.programPath.empty())
        return f.programPath;
    std::vector<char> buf(4096);
    // readlink does not add a terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return "./program";
    return std::string(buf.data(), static_cast<size_t>(n));
}

// The member pointer selects which folder to read. The result is a new string made while the lock
// is held, so a later hook call can't change it.
std::string FolderOr(std::string Folders::*field, const std::string& fallback)
{
    Folders& f = TheFolders();
    std::lock_guard<std::mutex> g(f.lock);
    const std::string& v = f.*field;
    return WithSlash(v.empty() ? fallback : v);
}

std::string TempFallback()
{
    const char* t = std::getenv("TMPDIR");
    return (t && *t) ? std::string(t) : std::string("/tmp");
}

UINT g_errorMode = 0;

bool Exists(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// The first entry of `folder`, in name order, equal to `name` without regard to case; empty
// when there is none.
std::string FindNoCase(const std::string& folder, const std::string& name)
{
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return std::string();
    std::vector<std::string> hits;
    while (dirent* e = ::readdir(d))
        if (::strcasecmp(e->d_name, name.c_str()) == 0)
            hits.emplace_back(e->d_name);
    ::closedir(d);
    if (hits.empty())
        return std::string();
    // Directory order is not defined, so taking the smallest name gives the same answer on each
    // run when names differ only in case.
    return *std::min_element(hits.begin(), hits.end());
}

// The path is used for the write check and the bare name for the hidden flag. A directory is not
// marked read-only even when it can't be written, and "." and ".." are not hidden.
DWORD AttributesOf(const std::string& path, const std::string& name, const struct stat& st)
{
    DWORD a = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (::access(path.c_str(), W_OK) != 0 && !S_ISDIR(st.st_mode))
        a |= FILE_ATTRIBUTE_READONLY;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..")
        a |= FILE_ATTRIBUTE_HIDDEN;
    return a;
}

void FileTimeFrom(time_t t, FILETIME& ft)
{
    // 100-ns intervals since 1601-01-01.
    ULONGLONG v = (static_cast<ULONGLONG>(t) + 11644473600ull) * 10000000ull;
    ft.dwLowDateTime = static_cast<DWORD>(v);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
}

// A search in progress. The matching names are gathered once by FindFirstFileA, and the handle
// given to the caller is the address of this object, which FindClose deletes.
struct FindState {
    std::string folder;                // native folder, with '/', or empty for "."
    std::vector<std::string> names;    // matching entries in name order
    size_t next = 0;
};

// Returns false, leaving data untouched, when the entry can't be examined, for example because it
// was deleted after the names were gathered or is a broken link. Callers then move on to the next
// name.
bool FillFindData(const FindState& s, const std::string& name, LPWIN32_FIND_DATAA data)
{
    std::string full = s.folder + name;
    struct stat st;
    if (::stat(full.c_str(), &st) != 0)
        return false;
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = AttributesOf(full, name, st);
    ULONGLONG size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
    // The size is split into two 32-bit halves: 5 GB, or 5368709120 bytes, gives high 1 and low
    // 1073741824.
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    FileTimeFrom(st.st_mtime, data->ftLastWriteTime);
    FileTimeFrom(st.st_ctime, data->ftCreationTime);
    FileTimeFrom(st.st_atime, data->ftLastAccessTime);
    // Longer names are cut to MAX_PATH - 1 characters, with the zero always written.
    lstrcpynA(data->cFileName, name.c_str(), MAX_PATH);
    return true;
}

}  // namespace

namespace tkx::hooks {
void SetManualClock(DWORD start, DWORD step)
{
    ClockState& c = Clock();
    std::lock_guard<std::mutex> g(c.lock);
    c.manual = true;
    c.now = start;
    c.step = step;
}
void ResetClock()
{
    ClockState& c = Clock();
    std::lock_guard<std::mutex> g(c.lock);
    c.manual = false;
}
void SetProgramPath(const std::string& programFile)
{
    std::lock_guard<std::mutex> g(TheFolders().lock);
    TheFolders().programPath = programFile;
}
void SetWindowsFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> g(TheFolders().lock);
    TheFolders().windows = folder;
}
void SetSystemFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> g(TheFolders().lock);
    TheFolders().system = folder;
}
void SetTempFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> g(TheFolders().lock);
    TheFolders().temp = folder;
}
}  // namespace tkx::hooks

DWORD GetLastError() { return g_lastError; }
void SetLastError(DWORD error) { g_lastError = error; }

// With a manual clock started at 100 with step 5, successive reads give 100 and 105. The step lets
// a loop that waits for time to pass come to an end without sleeping.
DWORD timeGetTime()
{
    ClockState& c = Clock();
    std::lock_guard<std::mutex> g(c.lock);
    if (!c.manual)
        return RealMilliseconds();
    DWORD v = c.now;
    c.now += c.step;
    return v;
}

DWORD GetTickCount() { return timeGetTime(); }

// The inner block ends the lock before the real sleep; otherwise each clock read in another thread
// would wait for the whole pause.
void Sleep(DWORD ms)
{
    {
        ClockState& c = Clock();
        std::lock_guard<std::mutex> g(c.lock);
        if (c.manual) {
            c.now += ms;
            return;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Always reads the system clock; a manual clock does not affect it.
void GetLocalTime(SYSTEMTIME* t)
{
    using namespace std::chrono;
    auto now = system_clock::now();
    time_t secs = system_clock::to_time_t(now);
    struct tm tmv;
    localtime_r(&secs, &tmv);
    // The C structure counts years from 1900 and months from 0, while SYSTEMTIME wants the full
    // year and months from 1.
    t->wYear = static_cast<WORD>(tmv.tm_year + 1900);
    t->wMonth = static_cast<WORD>(tmv.tm_mon + 1);
    t->wDayOfWeek = static_cast<WORD>(tmv.tm_wday);
    t->wDay = static_cast<WORD>(tmv.tm_mday);
    t->wHour = static_cast<WORD>(tmv.tm_hour);
    t->wMinute = static_cast<WORD>(tmv.tm_min);
    t->wSecond = static_cast<WORD>(tmv.tm_sec);
    t->wMilliseconds = static_cast<WORD>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
}

// The mutex is recursive because a Win32 critical section may be entered again by the thread that
// holds it. It is allocated here and freed by DeleteCriticalSection, so it must be initialised
// before use and left as often as it was entered.
void InitializeCriticalSection(LPCRITICAL_SECTION cs) { cs->impl = new std::recursive_mutex; }
void DeleteCriticalSection(LPCRITICAL_SECTION cs)
{
    delete static_cast<std::recursive_mutex*>(cs->impl);
    cs->impl = nullptr;
}
void EnterCriticalSection(LPCRITICAL_SECTION cs) { static_cast<std::recursive_mutex*>(cs->impl)->lock(); }
void LeaveCriticalSection(LPCRITICAL_SECTION cs) { static_cast<std::recursive_mutex*>(cs->impl)->unlock(); }

// Only the address matters: it is a unique non-null handle for the program itself.
static int g_programModule;
HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    if (moduleName == nullptr)
        return reinterpret_cast<HMODULE>(&g_programModule);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

// Unlike CopyOut, this cuts the text to fit. A path of 10 characters with size 6 gives the first 5
// and a zero, returns 5 and sets ERROR_INSUFFICIENT_BUFFER. The module argument is ignored.
DWORD GetModuleFileNameA(HMODULE, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    std::string p = ProgramPath();
    DWORD n = static_cast<DWORD>(std::min<size_t>(p.size(), size - 1));
    std::memcpy(buffer, p.data(), n);
    buffer[n] = 0;
    if (n < p.size())
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return n;
}

// The text from FolderOr ends with a slash, so callers can append a file name directly.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) { return CopyOut(FolderOr(&Folders::windows, "/usr/share"), buffer, size); }
UINT GetSystemDirectoryA(LPSTR buffer, UINT size) { return CopyOut(FolderOr(&Folders::system, "/usr/lib"), buffer, size); }
DWORD GetTempPathA(DWORD size, LPSTR buffer) { return CopyOut(FolderOr(&Folders::temp, TempFallback()), buffer, size); }

// The old mode is returned so that a caller can put it back later.
UINT SetErrorMode(UINT mode)
{
    UINT old = g_errorMode;
    g_errorMode = mode;
    return old;
}

// Turns backslashes into slashes and, if the path doesn't exist as written, rebuilds it one
// component at a time with the case found on disk. If only "/data" exists, "\DATA\New.txt" becomes
// "/data/New.txt": the folder is matched and the missing last part keeps its spelling, so new
// files and folders can still be created. A null path gives an empty string.
std::string TKX_NativePath(const char* path)
{
    if (!path)
        return std::string();
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.empty() || Exists(p))
        return p;
    // Walk the components; where one is missing, look for it without regard to case.
    std::string out;
    size_t i = 0;
    if (p[0] == '/') {
        out = "/";
        i = 1;
    }
    // Turns false at the first component that can't be found. Nothing can exist below it, so the
    // remaining parts are appended unchanged without searching.
    bool resolved = true;
    // When no slash is left, j is the length and i becomes length + 1, which ends the loop after
    // the last component.
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos)
            j = p.size();
        std::string comp = p.substr(i, j - i);
        if (!comp.empty()) {
            std::string candidate = out + comp;
            if (!resolved || Exists(candidate) || comp == "." || comp == "..") {
                out = candidate;
            } else {
                std::string found = FindNoCase(out, comp);
                if (!found.empty()) {
                    out += found;
                } else {
                    out = candidate;
                    resolved = false;
                }
            }
        }
        // A slash is added only where the input had one, so a trailing slash is kept.
        if (j < p.size())
            out += '/';
        i = j + 1;
    }
    return out;
}

// Splits the pattern into folder and name, gathers and sorts the matches, then returns the first
// that can be examined. Wildcards work only in the name part. On success the caller owns the
// handle and must pass it to FindClose; on failure the state is freed here.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    if (!pattern || !data || !*pattern) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string p(pattern);
    size_t cut = p.find_last_of("/\\");
    std::string folder = cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
    std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
    if (name.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto* state = new FindState;
    state->folder = folder.empty() ? std::string() : TKX_NativePath(folder.c_str());
    if (!state->folder.empty() && state->folder.back() != '/')
        state->folder += '/';
    DIR* d = ::opendir(state->folder.empty() ? "." : state->folder.c_str());
    if (!d) {
        delete state;
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    bool wild = name.find_first_of("*?") != std::string::npos;
    // Only '*' and '?' are wildcards: a '[' stands for itself ("[[]" to the matcher).
    std::string matcher;
    for (char c : name)
        matcher += c == '[' ? std::string("[[]") : std::string(1, c);
    // Exact matches are kept apart so that they win over names that differ in case, whatever order
    // the directory is read in.
    std::vector<std::string> exact;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (wild) {
            // "*.*" matches every name, as on Windows.
            if (name == "*.*" || ::fnmatch(matcher.c_str(), n.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0)
                state->names.push_back(n);
        } else if (n == name) {
            exact.push_back(n);
        } else if (::strcasecmp(n.c_str(), name.c_str()) == 0) {
            state->names.push_back(n);
        }
    }
    ::closedir(d);
    // Sorting makes the order repeatable, since readdir promises none.
    std::sort(state->names.begin(), state->names.end());
    if (!wild) {
        // A plain name names one entry: the exact one, else the first case-insensitive match.
        if (!exact.empty())
            state->names = exact;
        else if (state->names.size() > 1)
            state->names.resize(1);
    }
    while (state->next < state->names.size()) {
        // The index moves on before the entry is tried, so an unusable one is skipped and
        // FindNextFileA continues after the one returned.
        if (FillFindData(*state, state->names[state->next++], data)) {
            SetLastError(ERROR_SUCCESS);
            return static_cast<HANDLE>(state);
        }
    }
    delete state;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data)
{
    if (!find || find == INVALID_HANDLE_VALUE || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto* state = static_cast<FindState*>(find);
    // The loop passes over entries that have vanished since the search began, so the end is
    // reported only when no names are left.
    while (state->next < state->names.size())
        if (FillFindData(*state, state->names[state->next++], data))
            return TRUE;
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

BOOL FindClose(HANDLE find)
{
    if (!find || find == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete static_cast<FindState*>(find);
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path)
{
    std::string p = TKX_NativePath(path);
    struct stat st;
    if (p.empty() || ::stat(p.c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string name = p;
    // Trailing slashes are dropped to reach the last component: "/data/.cfg/" gives ".cfg", which
    // is then marked hidden. The size test keeps "/" from becoming empty here.
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    size_t cut = name.find_last_of('/');
    if (cut != std::string::npos)
        name = name.substr(cut + 1);
    return AttributesOf(p, name, st);
}

BOOL DeleteFileA(LPCSTR path)
{
    std::string p = TKX_NativePath(path);
    if (::unlink(p.c_str()) != 0) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, void*)
{
    std::string p = TKX_NativePath(path);
    // Makes one level only, so the parent must exist. The process's umask reduces the 0777
    // permissions.
    if (::mkdir(p.c_str(), 0777) != 0) {
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}

// Null compares as empty text here and in lstrcmpiA, so null and "" are equal.
int lstrcmpA(LPCSTR a, LPCSTR b) { return std::strcmp(a ? a : "", b ? b : ""); }
int lstrcmpiA(LPCSTR a, LPCSTR b) { return ::strcasecmp(a ? a : "", b ? b : ""); }
int lstrlenA(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }
// The limit includes the zero: with max 4, "abcdef" is stored as "abc". A null source gives an
// empty string, and with a max of 0 or less nothing is written.
LPSTR lstrcpynA(LPSTR dest, LPCSTR src, int max)
{
    if (!dest || max <= 0)
        return dest;
    int i = 0;
    for (; src && i < max - 1 && src[i]; ++i)
        dest[i] = src[i];
    dest[i] = 0;
    return dest;
}

// Multiplies in 64 bits so the product can't overflow, then divides, rounding halves away from
// zero. For 7 * 1 / 2, half is 1 and (7 + 1) / 2 gives 4; for -7 the same is done on the absolute
// value and negated, giving -4.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    long long v = static_cast<long long>(number) * numerator;
    long long half = (denominator < 0 ? -denominator : denominator) / 2;
    long long r = (v >= 0) == (denominator > 0) ? (std::llabs(v) + half) / std::llabs(denominator)
                                                : -((std::llabs(v) + half) / std::llabs(denominator));
    // A quotient outside the int range gives -1, as does a zero denominator. Since -1 can also be
    // a true result, callers can't tell these apart by the value alone.
    if (r > 2147483647LL || r < -2147483648LL)
        return -1;
    return static_cast<int>(r);
}

namespace {
// The initial values are the default version, and ResetWindowsVersion restores them by assigning a
// fresh object.
struct WindowsVersion {
    DWORD major = 5, minor = 0, build = 2195, platform = VER_PLATFORM_WIN32_NT;
};
WindowsVersion& TheVersion()
{
    static WindowsVersion version;
    return version;
}
}  // namespace

BOOL GetVersionExA(OSVERSIONINFOA* info)
{
    // The caller must fill in the structure's size before the call; any other value is refused and
    // nothing is written.
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const WindowsVersion& v = TheVersion();
    info->dwMajorVersion = v.major;
    info->dwMinorVersion = v.minor;
    info->dwBuildNumber = v.build;
    info->dwPlatformId = v.platform;
    info->szCSDVersion[0] = '\0';
    return TRUE;
}

namespace tkx::hooks {
void SetWindowsVersion(DWORD major, DWORD minor, DWORD build, DWORD platformId)
{
    TheVersion() = WindowsVersion{major, minor, build, platformId};
}
void ResetWindowsVersion() { TheVersion() = WindowsVersion{}; }
}  // namespace tkx::hooks

namespace {
// Returns a reference to the pointer itself, so SetDebugOutput can replace it.
std::string*& DebugSink()
{
    static std::string* sink = nullptr;
    return sink;
}
}  // namespace

// Text is appended exactly as given, with no line break added. Without a sink, or with null text,
// nothing happens.
void OutputDebugStringA(LPCSTR text)
{
    if (DebugSink() && text)
        DebugSink()->append(text);
}

namespace tkx::hooks {
// The string stays the caller's and must outlive its use here; pass null before destroying it.
void SetDebugOutput(std::string* sink) { DebugSink() = sink; }
}  // namespace tkx::hooks
