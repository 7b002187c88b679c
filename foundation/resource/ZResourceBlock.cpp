// ZResourceBlock over the module resource calls.
#include "foundation/resource/ZResourceBlock.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/afx/Exceptions.h"
#include "platform/base/WinBase.h"

namespace {

// A copy of `text` in a new block.
char* CopyString(const char* text)
{
    // The length includes the terminating zero, so the copy below carries it over.
    size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

// A value below 0x10000 becomes the identifier with no copy; any other is copied.
void SetIdOrString(const char* value, WORD& id, char*& copy)
{
    // The old string goes in both cases. If it stayed when a number is set, Find would still
    // search for the string, since it prefers one over the identifier.
    delete[] copy;
    copy = nullptr;
    if (IS_INTRESOURCE(value)) {
        id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(value));
    } else {
        copy = CopyString(value);
        id = 0;
    }
}

}  // namespace

ZResourceBlock::ZResourceBlock(UINT nameId, const char* type, HMODULE module) : m_hModule(module)
{
    // SetNameId frees the old string, which works here because the members start as null. Only the
    // low 16 bits of the identifier are kept.
    SetNameId(static_cast<WORD>(nameId));
    SetType(type);
}

ZResourceBlock::ZResourceBlock(const char* name, const char* type, HMODULE module) : m_hModule(module)
{
    SetName(name);
    SetType(type);
}

ZResourceBlock::~ZResourceBlock()
{
    // Release only forgets the handles; the two strings are what the block itself owns.
    Release();
    delete[] m_pTypeString;
    delete[] m_pNameString;
}

void ZResourceBlock::SetType(const char* type) { SetIdOrString(type, m_typeId, m_pTypeString); }

void ZResourceBlock::SetName(const char* name) { SetIdOrString(name, m_nameId, m_pNameString); }

void ZResourceBlock::SetNameId(WORD id)
{
    delete[] m_pNameString;
    m_pNameString = nullptr;
    m_nameId = id;
}

void ZResourceBlock::Find()
{
    // After a successful search a new name or type has no effect until Release. A failed one
    // leaves the handle null, so the next call searches again.
    if (m_hFound)
        return;
    m_hFound = FindResourceA(GetModule(), m_pNameString ? m_pNameString : MAKEINTRESOURCE(m_nameId),
                             m_pTypeString ? m_pTypeString : MAKEINTRESOURCE(m_typeId));
}

HGLOBAL ZResourceBlock::Load()
{
    if (!m_hLoaded && m_hFound)
        m_hLoaded = LoadResource(GetModule(), m_hFound);
    return m_hLoaded;
}

void* ZResourceBlock::Lock()
{
    if (m_hLoaded && !m_pLocked)
        m_pLocked = LockResource(m_hLoaded);
    return m_pLocked;
}

void* ZResourceBlock::GetData()
{
    // Each step needs the handle from the one before, so a resource that is not found passes
    // through as null to the end.
    Find();
    Load();
    return Lock();
}

DWORD ZResourceBlock::GetSize() const { return m_hFound ? SizeofResource(GetModule(), m_hFound) : 0; }

BYTE* ZResourceBlock::CopyData()
{
    void* data = GetData();
    if (!data) {
        // Reported as missing (not as out of memory), naming the resource.
        char name[16];
        // Needed only for a numeric name: identifier 999 is reported as "#999".
        if (!m_pNameString)
            std::snprintf(name, sizeof name, "#%u", static_cast<unsigned>(m_nameId));
        throw new CFileException(CFileException::fileNotFound, static_cast<LONG>(GetLastError()),
                                 m_pNameString ? m_pNameString : name);
    }
    DWORD size = GetSize();
    // An empty resource still gets one byte, so a null result means only that the allocation
    // failed.
    BYTE* copy = new (std::nothrow) BYTE[size ? size : 1];
    if (copy && size)
        std::memcpy(copy, data, size);
    return copy;
}

void ZResourceBlock::Release()
{
    if (m_hLoaded) {
        m_pLocked = nullptr;
        m_hLoaded = nullptr;
    }
    m_hFound = nullptr;
}
