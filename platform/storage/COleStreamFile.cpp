// COleStreamFile over an IStream of a compound file.
#include "platform/storage/COleStreamFile.h"

#include "platform/storage/COleException.h"
#include "platform/storage/WideText.h"

// Presents an IStream as a framework file by forwarding each file operation to the stream and
// turning failed results into exceptions. The object owns one reference in m_lpStream, gained
// through the constructor, Attach, OpenStream or CreateStream and given up through Close, Abort or
// Detach. Operations on the data first call CheckStream, then pass the stream's result through
// Check. Opening and creating report failure through a return value and an optional error object
// instead of throwing.
IMPLEMENT_DYNAMIC(COleStreamFile, CFile)

COleStreamFile::COleStreamFile(IStream* stream) : m_lpStream(stream) {}

// A virtual call in a destructor resolves to this class's own Abort, so the held reference is
// released here.
COleStreamFile::~COleStreamFile() { Abort(); }

void COleStreamFile::Attach(IStream* stream)
{
    // Releases the stream held so far; the new pointer is stored without AddRef, so the caller's
    // reference moves into this object.
    Abort();
    m_lpStream = stream;
}

IStream* COleStreamFile::Detach()
{
    // Clearing the member keeps the destructor from releasing a reference that now belongs to the
    // caller.
    IStream* s = m_lpStream;
    m_lpStream = nullptr;
    return s;
}

namespace {

BOOL Fail(HRESULT hr, LPCSTR name, CFileException* error)
{
    // The error object is optional; without one the caller learns just that the call failed.
    if (error) {
        error->m_cause = TKX_FileExceptionCauseFromScode(hr);
        error->m_lOsError = hr;
        error->m_strFileName = name;
    }
    return FALSE;
}

}  // namespace

BOOL COleStreamFile::OpenStream(IStorage* storage, LPCSTR name, DWORD openFlags, CFileException* error)
{
    // The old stream is let go before the arguments are checked, so the object loses it even when
    // the call then fails.
    Abort();
    if (!storage || !name)
        return Fail(STG_E_INVALIDPOINTER, name, error);
    HRESULT hr = storage->OpenStream(TKX_AnsiToWide(name).c_str(), nullptr, openFlags, 0, &m_lpStream);
    return FAILED(hr) ? Fail(hr, name, error) : TRUE;
}

BOOL COleStreamFile::CreateStream(IStorage* storage, LPCSTR name, DWORD openFlags, CFileException* error)
{
    Abort();
    if (!storage || !name)
        return Fail(STG_E_INVALIDPOINTER, name, error);
    HRESULT hr = storage->CreateStream(TKX_AnsiToWide(name).c_str(), openFlags, 0, 0, &m_lpStream);
    return FAILED(hr) ? Fail(hr, name, error) : TRUE;
}

void COleStreamFile::CheckStream() const
{
    if (!m_lpStream)
        TKX_ThrowOleFileException(STG_E_INVALIDHANDLE, m_strFileName);
}

void COleStreamFile::Check(HRESULT hr) const
{
    if (FAILED(hr))
        TKX_ThrowOleFileException(hr, m_strFileName);
}

DWORD COleStreamFile::GetPosition() const
{
    CheckStream();
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    ULARGE_INTEGER at;
    Check(m_lpStream->Seek(zero, STREAM_SEEK_CUR, &at));
    return static_cast<DWORD>(at.QuadPart);
}

LONG COleStreamFile::Seek(LONG offset, UINT from)
{
    CheckStream();
    LARGE_INTEGER move;
    move.QuadPart = offset;
    ULARGE_INTEGER at;
    // The origin is passed on unchanged, so callers must use the values of STREAM_SEEK_SET,
    // STREAM_SEEK_CUR and STREAM_SEEK_END: 0, 1 and 2.
    Check(m_lpStream->Seek(move, from, &at));
    return static_cast<LONG>(at.QuadPart);
}

DWORD COleStreamFile::GetLength() const
{
    CheckStream();
    STATSTG st;
    // STATFLAG_NONAME spares the stream from allocating a name that would have to be freed here.
    Check(m_lpStream->Stat(&st, STATFLAG_NONAME));
    return static_cast<DWORD>(st.cbSize.QuadPart);
}

void COleStreamFile::SetLength(DWORD newLength)
{
    CheckStream();
    ULARGE_INTEGER size;
    size.QuadPart = newLength;
    Check(m_lpStream->SetSize(size));
}

UINT COleStreamFile::Read(void* buffer, UINT count)
{
    CheckStream();
    ULONG read = 0;
    // Reading fewer bytes than asked is no error; the caller sees it in the returned count.
    Check(m_lpStream->Read(buffer, count, &read));
    return read;
}

void COleStreamFile::Write(const void* buffer, UINT count)
{
    CheckStream();
    ULONG written = 0;
    Check(m_lpStream->Write(buffer, count, &written));
    // A stream may report success and still take fewer bytes, which is treated as a full disk.
    if (written != count)
        TKX_ThrowOleFileException(STG_E_MEDIUMFULL, m_strFileName);
}

void COleStreamFile::Flush()
{
    CheckStream();
    Check(m_lpStream->Commit(STGC_DEFAULT));
}

void COleStreamFile::Close()
{
    if (m_lpStream) {
        m_lpStream->Release();
        m_lpStream = nullptr;
    }
}

void COleStreamFile::Abort() { Close(); }
