// OLE exceptions, their messages, and the map from storage results to file-exception causes.
#include "platform/storage/COleException.h"

#include <cstdio>

// Turns storage and COM result codes into what framework callers need: a message for a
// COleException, one SCODE for a caught exception, and a CFileException cause for code that treats
// a stream as a file. The message table and the cause table are separate switches, so a code can
// have its own message and still map to the generic cause, as STG_E_DOCFILECORRUPT does. Both
// throw functions allocate the exception with new and throw the pointer, so handlers have to catch
// by pointer.
IMPLEMENT_DYNAMIC(COleException, CException)

namespace {

// Yields a string literal, or null for a code without wording of its own; GetErrorMessage relies
// on that null to fall back to the number.
const char* Text(SCODE sc)
{
    switch (sc) {
    case STG_E_FILENOTFOUND:
        return "The storage element could not be found.";
    case STG_E_PATHNOTFOUND:
        return "The path of the storage file could not be found.";
    case STG_E_TOOMANYOPENFILES:
        return "Too many files are open.";
    case STG_E_ACCESSDENIED:
        return "Access to the storage element was denied.";
    case STG_E_INSUFFICIENTMEMORY:
    case E_OUTOFMEMORY:
        return "There is not enough memory to complete the operation.";
    case STG_E_INVALIDNAME:
        return "The name of the storage element is not valid.";
    case STG_E_MEDIUMFULL:
        return "There is not enough space on the disk to complete the operation.";
    case STG_E_SHAREVIOLATION:
        return "The storage file is in use.";
    // The message names two situations because the compound file reader also returns this code
    // when the signature does not match.
    case STG_E_FILEALREADYEXISTS:
        return "The file already exists or is not a storage file.";
    case STG_E_INVALIDHEADER:
        return "The storage file has an invalid header.";
    case STG_E_DOCFILECORRUPT:
        return "The storage file is damaged.";
    case STG_E_REVERTED:
        return "The storage element was reverted and can no longer be used.";
    case STG_E_WRITEFAULT:
        return "The storage file could not be written.";
    case STG_E_READFAULT:
        return "The storage file could not be read.";
    case STG_E_INVALIDFLAG:
    case STG_E_INVALIDFUNCTION:
    case STG_E_INVALIDPARAMETER:
        return "The storage operation is not valid here.";
    default:
        return nullptr;
    }
}

}  // namespace

SCODE COleException::Process(const CException* exception)
{
    if (!exception)
        return E_UNEXPECTED;
    // IsKindOf also accepts derived classes, and it has to succeed before the cast that reads
    // m_sc.
    if (exception->IsKindOf(RUNTIME_CLASS(COleException)))
        return static_cast<const COleException*>(exception)->m_sc;
    if (exception->IsKindOf(RUNTIME_CLASS(CMemoryException)))
        return E_OUTOFMEMORY;
    if (exception->IsKindOf(RUNTIME_CLASS(CNotSupportedException)))
        return E_NOTIMPL;
    return E_UNEXPECTED;
}

BOOL COleException::GetErrorMessage(LPSTR buffer, UINT maxLength, UINT*)
{
    if (const char* text = Text(m_sc))
        return CopyMessage(text, buffer, maxLength);
    char line[64];
    // The cast is needed because %X takes an unsigned value and SCODE is signed. E_NOTIMPL, which
    // has no text above, prints as "OLE error 0x80004001."
    std::snprintf(line, sizeof line, "OLE error 0x%08X.", static_cast<unsigned>(m_sc));
    return CopyMessage(line, buffer, maxLength);
}

void AfxThrowOleException(SCODE sc) { throw new COleException(sc); }

int TKX_FileExceptionCauseFromScode(SCODE sc)
{
    switch (sc) {
    case S_OK:
        return CFileException::none;
    case STG_E_FILENOTFOUND:
        return CFileException::fileNotFound;
    case STG_E_PATHNOTFOUND:
    case STG_E_INVALIDNAME:
        return CFileException::badPath;
    case STG_E_TOOMANYOPENFILES:
        return CFileException::tooManyOpenFiles;
    // Three different results share one cause here, so the cause alone cannot be turned back into
    // the SCODE.
    case STG_E_ACCESSDENIED:
    case STG_E_DISKISWRITEPROTECTED:
    case STG_E_FILEALREADYEXISTS:
        return CFileException::accessDenied;
    case STG_E_INVALIDHANDLE:
    case STG_E_REVERTED:
        return CFileException::invalidFile;
    case STG_E_SEEKERROR:
        return CFileException::badSeek;
    case STG_E_READFAULT:
    case STG_E_WRITEFAULT:
        return CFileException::hardIO;
    case STG_E_SHAREVIOLATION:
        return CFileException::sharingViolation;
    case STG_E_LOCKVIOLATION:
        return CFileException::lockViolation;
    case STG_E_MEDIUMFULL:
        return CFileException::diskFull;
    default:
        return CFileException::generic;
    }
}

void TKX_ThrowOleFileException(SCODE sc, LPCSTR fileName)
{
    // The SCODE travels along as the error value, which keeps the detail that the cause mapping
    // loses.
    throw new CFileException(TKX_FileExceptionCauseFromScode(sc), sc, fileName);
}
