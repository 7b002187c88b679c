// Win32 base calls over Linux: last error, clocks, critical sections, module path, the
// Windows/System/temporary folders, error mode, file search and attributes, string helpers.
//
// Folder mapping (each can be replaced through platform/base/Hooks.h):
//   program folder   - the folder of /proc/self/exe
//   Windows folder   - /usr/share/  (system-wide shared data)
//   System folder    - /usr/lib/    (system-wide libraries)
//   temporary folder - $TMPDIR, else /tmp/
// Every folder handed out ends with '/'.
#pragma once

#include <string>

#include "platform/base/WinError.h"
#include "platform/base/WinTypes.h"

DWORD GetLastError();
void SetLastError(DWORD error);

// Clocks: milliseconds since an arbitrary start, wrapping at 2^32.
DWORD timeGetTime();
DWORD GetTickCount();
void Sleep(DWORD milliseconds);
void GetLocalTime(SYSTEMTIME* time);

// The debugger's output: the text goes to the sink a test set (platform/base/Hooks.h), else nowhere.
void OutputDebugStringA(LPCSTR text);

// The system's version: Windows NT 5.0 (build 2195) unless a test says otherwise
// (platform/base/Hooks.h). FALSE when the structure's size is not 148.
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);
BOOL GetVersionExA(OSVERSIONINFOA* info);
inline BOOL GetVersionEx(OSVERSIONINFOA* info) { return GetVersionExA(info); }

// Critical sections (recursive, like Win32's).
struct CRITICAL_SECTION {
    void* impl;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
void InitializeCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);

// The program's module: GetModuleHandleA(NULL) is the program itself.
HMODULE GetModuleHandleA(LPCSTR moduleName);
// Copies the program's path (at most size - 1 characters and a zero); the length copied.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
DWORD GetTempPathA(DWORD size, LPSTR buffer);

// Process error mode: kept and handed back, nothing on Linux depends on it.
#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOGPFAULTERRORBOX 0x0002
#define SEM_NOOPENFILEERRORBOX 0x8000
UINT SetErrorMode(UINT mode);

// File attributes: a regular file reports the archive attribute, a folder the directory one;
// a file without write permission adds read-only and a name starting with '.' adds hidden.
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_ATTRIBUTE_COMPRESSED 0x00000800
#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(-1))

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAA) == 320);
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;

// Pattern search over one folder: '*' matches any run, '?' one character, both without regard
// to case; a name without wildcards names one entry (found without regard to case when the
// exact name is absent). Entries come in name order; "." and ".." are listed for folders.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);
DWORD GetFileAttributesA(LPCSTR path);
BOOL DeleteFileA(LPCSTR path);
BOOL CreateDirectoryA(LPCSTR path, void* security);

// String helpers with Win32 semantics.
int lstrcmpA(LPCSTR a, LPCSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);
int lstrlenA(LPCSTR s);
LPSTR lstrcpynA(LPSTR dest, LPCSTR src, int max);
int MulDiv(int number, int numerator, int denominator);
#define lstrcmp lstrcmpA
#define lstrcmpi lstrcmpiA
#define lstrlen lstrlenA
#define lstrcpyn lstrcpynA

// Native paths: both '\' and '/' are separators; the native form uses '/'. When the exact
// path does not exist, each missing component is looked up once more without regard to case
// (the first entry of the folder, in name order, that matches). The result is the path to
// use with the C library: the existing spelling where one was found, else the '/' form.
std::string TKX_NativePath(const char* path);
