// ZResourceBlock: one resource of a module, found, loaded and locked on demand; its bytes,
// its size, or a copy of them.
#pragma once

#include "platform/base/Resources.h"
#include "platform/base/WinTypes.h"

class ZResourceBlock {
public:
    // A name or type below 0x10000 is a numeric identifier (MAKEINTRESOURCE); any other value
    // is a string and is copied. A null module means the program's own.
    ZResourceBlock(UINT nameId, const char* type, HMODULE module = nullptr);
    ZResourceBlock(const char* name, const char* type, HMODULE module = nullptr);
    ~ZResourceBlock();
    ZResourceBlock(const ZResourceBlock&) = delete;
    ZResourceBlock& operator=(const ZResourceBlock&) = delete;

    void SetType(const char* type);
    void SetName(const char* name);
    void SetNameId(WORD id);
    HMODULE GetModule() const { return m_hModule; }

    // Finds, loads and locks the resource (each step once until Release); the bytes, or
    // null when the resource is not there.
    void* GetData();
    // The resource's size once GetData has found it; 0 before that or when it is missing.
    DWORD GetSize() const;
    // A new copy of the bytes (free it with delete[]), null when it cannot be allocated. A
    // missing resource throws CFileException (fileNotFound, naming the resource).
    BYTE* CopyData();
    // Back to the unfound state; name, type and module stay.
    void Release();

protected:
    void Find();
    HGLOBAL Load();
    void* Lock();

    WORD m_nameId = 0;
    WORD m_typeId = 0;
    HMODULE m_hModule = nullptr;
    HGLOBAL m_hLoaded = nullptr;
    HRSRC m_hFound = nullptr;
    void* m_pLocked = nullptr;
    char* m_pTypeString = nullptr;
    char* m_pNameString = nullptr;
};
