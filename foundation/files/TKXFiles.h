// Base folders, the file-existence test, shortcut resolution, whole-file reading and the
// save-file prompt.
#pragma once

#include "platform/afx/CString.h"
#include "platform/base/WinTypes.h"

class CFile;
class CWnd;

HMODULE TKX_GetModuleHandle();
// The program's folder, the Windows, System and temporary folders; each ends with a separator.
CString TKX_GetProgramDirectory();
CString TKX_GetWindowsDirectory();
CString TKX_GetSystemDirectory();
CString TKX_GetTempDirectory();

// True when a file or a folder of that name exists. The name is taken literally: '*' and '?'
// are ordinary characters here, never a search pattern.
BOOL TKX_FileExists(const CString& path);

// Shortcuts are symbolic links: when `path` is one whose target exists, `target` becomes the
// target (made absolute against the link's folder) and the result is true; else false and
// `target` stays.
bool TKX_ResolveShortcut(CWnd* parent, const CString& path, CString& target, DWORD resolveFlags);

// The whole file, read from its start, in a new block (free it with delete[]); `*size` gets
// its length. Null (and size 0) when the block cannot be allocated or the file reads short.
BYTE* TKX_ReadFileData(CFile* file, DWORD* size);

// Opens `file` for writing (created, read-write, exclusive) under `name`, or, when there is no
// name or `ask` is set, under a name the user chooses; 1 when it opened, else 0.
int TKX_OpenFileForSave(CFile* file, const char* name, BOOL ask, const CString* filter,
                        const char* defaultExtension, const char* title);

// The save-file dialog. With a default extension the chosen name is given that extension
// and, when that changed the name of an existing file, the user confirms the overwrite.
bool TKX_PromptFileName(CString& result, const CString* filter, const char* defaultExtension,
                        const char* title, const char* initialName);
