// Run-time module loading: LoadLibraryA/GetProcAddress/FreeLibrary over a table of in-process
// modules that the platform's stand-ins register (there are no loadable files here).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/base/WinTypes.h"

// An exported entry point; callers cast it to the function type they expect.
typedef INT_PTR (*FARPROC)();

// Finds a registered module by its file name, without regard to case and folders; a name
// without an extension gets ".DLL". Each successful call adds one reference and returns the
// same handle. Null (last error ERROR_MOD_NOT_FOUND) for a module nobody registered.
HMODULE LoadLibraryA(LPCSTR fileName);
inline HMODULE LoadLibrary(LPCSTR fileName) { return LoadLibraryA(fileName); }
// Drops one reference; the module is unloaded after the last one.
BOOL FreeLibrary(HMODULE module);
// The named entry point of a loaded module (names are case-sensitive; ordinals are not
// supported); null with ERROR_PROC_NOT_FOUND when the module does not export it.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

namespace tkx::modules {

using Exports = std::vector<std::pair<std::string, FARPROC>>;

// Makes a module loadable under `fileName` ("DDRAW.DLL") with these exports; registering a
// name again replaces its exports for later loads.
void RegisterModule(const std::string& fileName, Exports exports);
// Makes the module unloadable by name; handles already loaded stay valid until freed.
void UnregisterModule(const std::string& fileName);
// References held on the registered module of that name (0 when not loaded).
int LoadCount(const std::string& fileName);

// Casts a function to an export entry, and an entry point back to the function type it has
// (through the generic function type, so that the compiler accepts the cast).
template <class F>
FARPROC Export(F* function)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}
template <class F>
F ProcAs(FARPROC proc)
{
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
}

}  // namespace tkx::modules
