// COM basics: IUnknown and interface ids, task memory, GUID creation and the COM/OLE start-up
// calls (kept as counters: nothing here needs a message loop or an apartment).
#pragma once

#include <cstddef>

#include "platform/base/WinError.h"
#include "platform/base/WinTypes.h"

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

// The root of every interface: exact reference counts, Release returns the count left.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

extern const IID IID_IUnknown;

// Task memory: what interfaces hand out (names in STATSTG) and callers free.
void* CoTaskMemAlloc(SIZE_T size);
void* CoTaskMemRealloc(void* block, SIZE_T size);
void CoTaskMemFree(void* block);

// A new GUID: random (version 4) unless a test installed a sequence (platform/storage/ComHooks.h).
HRESULT CoCreateGuid(GUID* guid);

// Start-up and shutdown: S_OK on the first call, S_FALSE on nested ones.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
HRESULT OleInitialize(void* reserved);
void OleUninitialize();
