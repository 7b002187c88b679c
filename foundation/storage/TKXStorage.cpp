// Structured-storage utilities over the OLE storage interfaces.
#include "foundation/storage/TKXStorage.h"

#include <new>

#include "foundation/log/TKXLog.h"
#include "foundation/storage/ZStreamArchive.h"
#include "platform/storage/COleException.h"
#include "platform/storage/WideText.h"

namespace {

// Wraps OLE structured storage for callers that use CString names and exceptions. Wide converts
// the names, since the storage interfaces take UTF-16. Failures while creating, opening or reading
// are thrown as OLE exceptions, whereas the name and size queries answer with an empty value.
// Storages and buffers that are returned belong to the caller. Objects go in and out through
// stream archives built from the root storage, a stream name and a child path.
std::u16string Wide(const CString& text) { return TKX_AnsiToWide(static_cast<const char*>(text)); }

}  // namespace

IStorage* TKX_CreateStorageFile(const CString& name, DWORD mode)
{
    mode |= STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
    // An empty name asks for a temporary file: StgCreateDocfile then gets null as the name, and
    // the file is deleted on its final release.
    if (name.IsEmpty())
        mode |= STGM_DELETEONRELEASE;
    IStorage* storage = nullptr;
    std::u16string wide = Wide(name);
    HRESULT hr = StgCreateDocfile(name.IsEmpty() ? nullptr : wide.c_str(), mode, 0, &storage);
    if (hr != S_OK) {
        TKX_LogError(1, &TKX_LOG_TKX, "TKX_CreateStorageFile: Failed to create storage file '%s'\n",
                     static_cast<const char*>(name));
        if (storage)
            storage->Release();
        AfxThrowOleException(hr);
    }
    return storage;
}

IStorage* TKX_OpenSubStorage(IStorage* parent, const CString& name, DWORD mode)
{
    // OLE opens child storages only with exclusive sharing, so the flag is added whatever the
    // caller passed.
    mode |= STGM_SHARE_EXCLUSIVE;
    IStorage* storage = nullptr;
    std::u16string wide = Wide(name);
    // A null parent gets an error other than "not found", which keeps the create step below from
    // using it.
    HRESULT hr = parent ? parent->OpenStorage(wide.c_str(), nullptr, mode, nullptr, 0, &storage) : STG_E_INVALIDPOINTER;
    // Only a missing child is created; any other failure, such as denied access, goes on to the
    // throw.
    if (hr == STG_E_FILENOTFOUND)
        hr = parent->CreateStorage(wide.c_str(), mode, 0, 0, &storage);
    if (FAILED(hr)) {
        TKX_LogError(1, &TKX_LOG_TKX, "TKX_OpenSubStorage: unable to create/open child storage '%s'.\n",
                     static_cast<const char*>(name));
        AfxThrowOleException(hr);
    }
    return storage;
}

CString TKX_GetStorageName(IStorage* storage)
{
    STATSTG st;
    if (!storage || FAILED(storage->Stat(&st, STATFLAG_DEFAULT)))
        return CString();
    CString name(TKX_WideToAnsi(st.pwcsName).c_str());
    // Stat allocated the name for the caller, so it is freed once the converted copy exists.
    CoTaskMemFree(st.pwcsName);
    return name;
}

DWORD TKX_GetStreamSize(IStream* stream)
{
    STATSTG st;
    // Without the name Stat allocates nothing that would have to be freed. A result of 0 can mean
    // a null stream, a failed query or an empty stream.
    if (!stream || FAILED(stream->Stat(&st, STATFLAG_NONAME)))
        return 0;
    return static_cast<DWORD>(st.cbSize.QuadPart);
}

BYTE* TKX_ReadWholeStream(IStream* stream, DWORD* size)
{
    STATSTG st;
    HRESULT hr = stream ? stream->Stat(&st, STATFLAG_NONAME) : STG_E_INVALIDPOINTER;
    if (FAILED(hr))
        AfxThrowOleException(hr);
    // A size that 32 bits cannot say would be cut short; refuse it.
    if (st.cbSize.QuadPart > 0xFFFFFFFFull)
        AfxThrowOleException(STG_E_INSUFFICIENTMEMORY);
    DWORD n = static_cast<DWORD>(st.cbSize.QuadPart);
    // An empty stream still gets one byte, so null means only that memory ran out; in that case
    // *size is left untouched.
    BYTE* buffer = new (std::nothrow) BYTE[n ? n : 1];
    if (!buffer)
        return nullptr;
    ULONG read = 0;
    // Reading starts at the stream's current position. A stream of 100 bytes that stands at 40
    // gives 60, which ends as a read fault below.
    hr = stream->Read(buffer, n, &read);
    if (SUCCEEDED(hr) && read != n)
        hr = STG_E_READFAULT;  // fewer bytes than the stream holds: not the whole stream
    if (FAILED(hr)) {
        delete[] buffer;
        AfxThrowOleException(hr);
    }
    if (size)
        *size = n;
    return buffer;
}

BYTE* TKX_ReadStreamData(IStorage* storage, const CString& name, DWORD* size)
{
    IStream* stream = nullptr;
    HRESULT hr = storage ? storage->OpenStream(Wide(name).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream)
                         : STG_E_INVALIDPOINTER;
    if (FAILED(hr))
        AfxThrowOleException(hr);
    BYTE* data = nullptr;
    // The stream was opened here, so it must also be released when the read throws; left open, its
    // exclusive sharing would block the next opening.
    try {
        data = TKX_ReadWholeStream(stream, size);
    } catch (...) {
        stream->Release();
        throw;
    }
    stream->Release();
    return data;
}

void TKX_StoreObject(CObject* object, IStorage* root, const CString& name, const CString& childPath)
{
    ZStreamStoringArchive archive(root, name, childPath);
    archive.m_pArchive->WriteObject(object);
    // Reached only when the object was written without an exception; otherwise the cleanup is left
    // to the archive's destructor.
    archive.Close();
}

CObject* TKX_LoadObject(IStorage* root, const CString& name, const CString& childPath, CRuntimeClass* required)
{
    ZStreamLoadingArchive archive(root, name, childPath);
    // A stream of zero bytes holds no object, and ReadObject would run into its end, so this case
    // answers null.
    if (TKX_GetStreamSize(archive.m_streamFile.GetStream()) == 0)
        return nullptr;
    // The new object belongs to the caller. One that is not of the required class makes ReadObject
    // throw.
    return archive.m_pArchive->ReadObject(required);
}
