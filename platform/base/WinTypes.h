// Win32 base types with their Windows widths on every host (LONG and DWORD are 32 bits),
// GUIDs, rectangles, points and sizes, and the HRESULT helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Supplies the scalar, pointer, handle and structure types that Win32-style code is written
// against, along with the macros that pack and unpack their parts. Scalars come first because the
// structures are built from them, and static assertions stop the build if a structure's size
// drifts from its binary layout. Small values travel inside larger ones: words in a LONG, colour
// bytes in a COLORREF, severity, facility and code in an HRESULT. Nothing here keeps state. GUID
// text conversion and GUID_NULL are only declared, so their users must link the definitions.
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
// A 32-bit integer, not C++ bool, so any non-zero value counts as true; test against FALSE rather
// than TRUE. BOOLEAN below is a single byte, and swapping the two changes a structure's layout.
typedef int32_t BOOL;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
// Two bytes, whereas wchar_t takes four on Linux: u"..." literals fit this type and L"..."
// literals do not.
typedef char16_t WCHAR;
typedef float FLOAT;
typedef double DOUBLE;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int64_t __int64;
typedef uint64_t DWORDLONG;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef ULONG_PTR SIZE_T;
typedef int32_t HRESULT;
typedef int32_t SCODE;
typedef BYTE BOOLEAN;

typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* PSTR;
typedef const char* PCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef LPSTR LPTSTR;
typedef LPCSTR LPCTSTR;
typedef char TCHAR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* PVOID;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef DWORD* LPDWORD;
typedef WORD* LPWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef DWORD COLORREF;

// Handles are opaque pointers; each kind is its own type so that overloads stay apart.
typedef void* HANDLE;
// Each use makes a struct type of its own, so passing an HWND where an HDC is expected fails to
// compile. Any of these handles still converts silently to HANDLE, which is void*, but coming back
// needs a cast.
#define TKX_DECLARE_HANDLE(name) \
    struct name##__ { int unused; }; \
    typedef struct name##__* name
TKX_DECLARE_HANDLE(HINSTANCE);
TKX_DECLARE_HANDLE(HWND);
TKX_DECLARE_HANDLE(HDC);
TKX_DECLARE_HANDLE(HRSRC);
TKX_DECLARE_HANDLE(HMENU);
TKX_DECLARE_HANDLE(HICON);
TKX_DECLARE_HANDLE(HKEY);
TKX_DECLARE_HANDLE(HDROP);
TKX_DECLARE_HANDLE(HMONITOR);
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;
typedef HICON HCURSOR;
typedef void* HGDIOBJ;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif

#define MAX_PATH 260
// All bits set, not null: a failed search handle passes a null check, so compare with this value.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff))
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
// The mask after the shift drops sign-extended bits: HIWORD(-1) is 0xFFFF even where DWORD_PTR has
// 64 bits.
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define MAKEWORD(a, b) (static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8)))
// The low word comes first: MAKELONG(0x5678, 0x1234) gives 0x12345678. The high word is widened to
// DWORD before the shift so that its top bit never moves into the sign of an int.
#define MAKELONG(a, b) (static_cast<LONG>((static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
// Red sits in the lowest byte: RGB(0x11, 0x22, 0x33) is 0x00332211, the reverse of the usual
// RRGGBB notation.
#define RGB(r, g, b) (static_cast<COLORREF>((static_cast<BYTE>(r)) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(static_cast<WORD>(rgb) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef POINT* LPPOINT;
typedef SIZE* LPSIZE;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
static_assert(sizeof(POINT) == 8 && sizeof(SIZE) == 8 && sizeof(RECT) == 16);

// The halves overlay QuadPart correctly only on a little-endian host, where LowPart comes first in
// memory. A QuadPart of 0x100000002 reads as LowPart 2 and HighPart 1.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};
static_assert(sizeof(LARGE_INTEGER) == 8 && sizeof(ULARGE_INTEGER) == 8);

// Two DWORDs rather than one 64-bit integer keep the alignment at 4; an 8-byte alignment would
// insert padding in structures such as WIN32_FIND_DATAA. Join the halves through ULARGE_INTEGER
// instead of casting the pointer.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
static_assert(sizeof(FILETIME) == 8);

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    // The weekday stands between month and day, which matters when the structure is initialised by
    // position.
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

// A GUID compares byte by byte; its text form is {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef GUID* LPGUID;

// A raw memory comparison is valid because the fields fill all 16 bytes, leaving no padding with
// undefined content.
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)

extern const GUID GUID_NULL;

// GUID text forms: "{07B7AE40-3201-11D2-A5CC-00104BCD42C5}" (upper-case hex).
std::string TKX_GuidToString(REFGUID guid);
// Parses the braced or bare form; false (guid unchanged) for anything else.
bool TKX_GuidFromString(const char* text, GUID& guid);

// Compile-time GUID from its parts, for constants.
constexpr GUID TKX_MakeGuid(DWORD d1, WORD d2, WORD d3, BYTE b0, BYTE b1, BYTE b2, BYTE b3,
                            BYTE b4, BYTE b5, BYTE b6, BYTE b7)
{
    return GUID{d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};
}

// HRESULTs.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
// Only the sign bit decides, so positive codes such as 1 count as success.
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1fff)
#define SCODE_CODE(sc) ((sc) & 0xFFFF)
#define SCODE_FACILITY(sc) (((sc) >> 16) & 0x1fff)
#define SEVERITY_SUCCESS 0
#define SEVERITY_ERROR 1
#define FACILITY_NULL 0
#define FACILITY_ITF 4
#define FACILITY_WIN32 7
#define FACILITY_STORAGE 3
// The shifts are done on DWORD so that severity can reach bit 31. MAKE_HRESULT(1, 4, 0x200) gives
// 0x80040200. The code is not masked, so it must fit in 16 bits or it spills into the facility.
#define MAKE_HRESULT(sev, fac, code) \
    (static_cast<HRESULT>((static_cast<DWORD>(sev) << 31) | (static_cast<DWORD>(fac) << 16) | static_cast<DWORD>(code)))
#define MAKE_SCODE(sev, fac, code) MAKE_HRESULT(sev, fac, code)
inline HRESULT HRESULT_FROM_WIN32(DWORD x)
{
    // Zero stays success, and a value with the top bit set is taken to be an HRESULT already and
    // passes unchanged. Other codes keep their low 16 bits under the Win32 facility: 2 becomes
    // 0x80070002.
    return static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x)
                                        : static_cast<HRESULT>((x & 0x0000FFFF) | (FACILITY_WIN32 << 16) | 0x80000000u);
}
