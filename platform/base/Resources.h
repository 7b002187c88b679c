// Module resources: FindResourceA/LoadResource/LockResource/SizeofResource/FreeResource over a
// table per module that programs fill at static initialisation (cmake/TkxResources.cmake
// generates one from a resource list) and tests fill by calling Register.
//
// Names and types are strings (compared without regard to case) or numeric identifiers given
// as MAKEINTRESOURCE(id); the string "#123" names the identifier 123, as on Windows.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"

#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)

#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)

// The resource `name` of `type` in `module` (null: the program's own module); null with
// ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND as the last error.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
inline HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type) { return FindResourceA(module, name, type); }
// The loaded resource (its bytes stay mapped with the module); null for a null resource.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// Nothing to free: resources live as long as their module. Returns FALSE, as Win32 does.
BOOL FreeResource(HGLOBAL loaded);

namespace tkx::resources {

// One resource: type and name as text ("DIB", "#128"), its bytes and their count.
struct Entry {
    const char* type;
    const char* name;
    const unsigned char* data;
    DWORD size;
};

// Adds resources to `module` (null: the program's own). The bytes are copied. A resource
// registered again under the same type and name replaces the earlier one for later searches.
void Register(HMODULE module, const Entry* entries, size_t count);

// Registers a table for the program's module when constructed (for generated tables).
struct Registrar {
    Registrar(const Entry* entries, size_t count) { Register(nullptr, entries, count); }
};

}  // namespace tkx::resources
