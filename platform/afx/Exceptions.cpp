// The exception family: run-time classes, messages, and the errno/Win32 error to cause maps.
#include "platform/afx/Exceptions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/WinError.h"

// Gives each exception class its run-time class and message text, and turns system error numbers
// into causes. The throwing functions create exceptions on the heap and throw them as pointers;
// the catcher may ask for the message or call ReportError, and then calls Delete. Each
// GetErrorMessage picks a text and hands it to CopyMessage, which fits it to the caller's buffer.
// ReportError uses an installed reporter shared by the whole program, or stderr when there is
// none.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

void CException::Delete()
{
    // The object frees itself only when the flag is positive. The caller must treat the pointer as
    // dead after Delete either way.
    if (m_bAutoDelete > 0)
        delete this;
}

BOOL CException::CopyMessage(const CString& text, LPSTR buffer, UINT maxLength)
{
    // A zero length has to be refused here, because maxLength - 1 below is unsigned and would wrap
    // to a huge limit.
    if (!buffer || maxLength == 0)
        return FALSE;
    size_t n = static_cast<size_t>(text.GetLength());
    // One byte is kept for the terminator. With maxLength 5, "Out of memory." is cut to "Out "
    // plus the null, and the result is still TRUE.
    if (n > maxLength - 1)
        n = maxLength - 1;
    std::memcpy(buffer, static_cast<const char*>(text), n);
    buffer[n] = 0;
    return TRUE;
}

BOOL CException::GetErrorMessage(LPSTR buffer, UINT maxLength, UINT*)
{
    // The base class has no text, but it leaves an empty string so a caller that ignores the FALSE
    // does not read an unset buffer.
    if (buffer && maxLength)
        buffer[0] = 0;
    return FALSE;
}

namespace {
int (*errorReporter)(LPCSTR, UINT) = nullptr;
}  // namespace

void tkx::afx::SetErrorReporter(int (*reporter)(LPCSTR text, UINT type)) { errorReporter = reporter; }

int CException::ReportError(UINT type, UINT)
{
    char text[512];
    // Virtual, so the thrown class supplies the text. When it has none, the run-time class name
    // goes into a general sentence instead.
    if (!GetErrorMessage(text, sizeof text) || !text[0])
        std::snprintf(text, sizeof text, "An unexpected %s occurred.", GetRuntimeClass()->m_lpszClassName);
    // The reporter's answer is passed on unchanged; without a reporter the text goes to stderr and
    // the answer is 1.
    if (errorReporter)
        return errorReporter(text, type);
    std::fprintf(stderr, "%s\n", text);
    return 1;
}

BOOL CMemoryException::GetErrorMessage(LPSTR buffer, UINT maxLength, UINT*)
{
    return CopyMessage("Out of memory.", buffer, maxLength);
}

BOOL CNotSupportedException::GetErrorMessage(LPSTR buffer, UINT maxLength, UINT*)
{
    return CopyMessage("The operation is not supported.", buffer, maxLength);
}

BOOL CInvalidArgException::GetErrorMessage(LPSTR buffer, UINT maxLength, UINT*)
{
    return CopyMessage("An index or argument is outside what the collection holds.", buffer, maxLength);
}

CFileException::CFileException(int cause, LONG osError, LPCSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
{
}

// Many errno values fold into one cause, so the detail is lost here; ThrowErrno keeps the original
// number beside the cause. None of them gives endOfFile.
int CFileException::ErrnoToException(int errnoValue)
{
    switch (errnoValue) {
    case 0:
        return none;
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EXDEV:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    // An existing file counts as denied access, as ERROR_FILE_EXISTS does in the Win32 map, so
    // callers see one cause from either source.
    case EEXIST:
        return accessDenied;
    case EBADF:
        return invalidFile;
    // The message for this cause says that the file is in use and cannot be removed, which is how
    // a busy file is reported.
    case EBUSY:
        return removeCurrentDir;
    case EMLINK:
        return directoryFull;
    case ESPIPE:
    case EOVERFLOW:
        return badSeek;
    case EIO:
        return hardIO;
    case ETXTBSY:
        return sharingViolation;
    case EDEADLK:
    case ENOLCK:
        return lockViolation;
    case ENOSPC:
    // A file over the size limit and an exhausted quota are reported like a full disk.
    case EFBIG:
    case EDQUOT:
        return diskFull;
    default:
        return generic;
    }
}

// The Win32 counterpart of ErrnoToException, with the same set of causes, so handlers need not
// know which kind of number came in.
int CFileException::OsErrorToException(LONG osError)
{
    switch (osError) {
    case NO_ERROR:
        return none;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_MOD_NOT_FOUND:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
        return invalidFile;
    case ERROR_DIR_NOT_EMPTY:
        return removeCurrentDir;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
        return badSeek;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_NOT_READY:
        return hardIO;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
        return lockViolation;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
        return diskFull;
    // Reading past the end has its own Win32 code, so endOfFile can come from this map.
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        // An unlisted code still gives a usable exception; its number remains in m_lOsError.
        return generic;
    }
}

void CFileException::ThrowErrno(int errnoValue, LPCSTR fileName)
{
    // m_lOsError receives the errno value here but a Win32 code in ThrowOsError, so the number
    // alone does not tell which numbering it follows.
    throw new CFileException(ErrnoToException(errnoValue), errnoValue, fileName);
}

void CFileException::ThrowOsError(LONG osError, LPCSTR fileName)
{
    throw new CFileException(OsErrorToException(osError), osError, fileName);
}

BOOL CFileException::GetErrorMessage(LPSTR buffer, UINT maxLength, UINT*)
{
    // Quotes are put around a real name only, so the sentences below read properly with either
    // form.
    CString name = m_strFileName.IsEmpty() ? CString("an unnamed file") : "'" + m_strFileName + "'";
    // Points into `name`, which must therefore stay alive and unchanged until the text is
    // formatted. Format takes variable arguments, so it is given a plain character pointer.
    const char* n = name;
    CString text;
    switch (m_cause) {
    case none: text = "No file error occurred."; break;
    case fileNotFound: text.Format("The file %s could not be found.", n); break;
    case badPath: text.Format("The path of %s is not valid.", n); break;
    case tooManyOpenFiles: text.Format("Too many files are open to open %s.", n); break;
    case accessDenied: text.Format("Access to %s is denied.", n); break;
    case invalidFile: text.Format("The handle of %s is not valid.", n); break;
    case removeCurrentDir: text.Format("%s is in use and cannot be removed.", n); break;
    case directoryFull: text.Format("The folder of %s is full.", n); break;
    case badSeek: text.Format("Moving the position of %s failed.", n); break;
    case hardIO: text.Format("An input/output error occurred on %s.", n); break;
    case sharingViolation: text.Format("%s is already open elsewhere (sharing violation).", n); break;
    case lockViolation: text.Format("A part of %s is locked.", n); break;
    case diskFull: text.Format("The disk is full while writing %s.", n); break;
    case endOfFile: text.Format("Reading went past the end of %s.", n); break;
    // Takes generic and any cause value without a case of its own, so there is always a text to
    // copy.
    default: text.Format("An unexpected error occurred on %s.", n); break;
    }
    return CopyMessage(text, buffer, maxLength);
}

CArchiveException::CArchiveException(int cause, LPCSTR archiveName) : m_cause(cause), m_strFileName(archiveName) {}

BOOL CArchiveException::GetErrorMessage(LPSTR buffer, UINT maxLength, UINT*)
{
    CString name = m_strFileName.IsEmpty() ? CString("an archive") : "'" + m_strFileName + "'";
    const char* n = name;
    CString text;
    switch (m_cause) {
    case none: text = "No archive error occurred."; break;
    case readOnly: text.Format("Storing into %s, which is open for loading, is not possible.", n); break;
    case endOfFile: text.Format("Unexpected end of data while loading %s.", n); break;
    case writeOnly: text.Format("Loading from %s, which is open for storing, is not possible.", n); break;
    // SerializeArray also throws this cause for a stored count above 0x7FFFFFFF.
    case badIndex: text.Format("An object reference in %s is not valid.", n); break;
    case badClass: text.Format("An object in %s is of an unexpected or unknown class.", n); break;
    case badSchema: text.Format("An object in %s has a schema its class does not accept.", n); break;
    default: text.Format("An unexpected error occurred in %s.", n); break;
    }
    return CopyMessage(text, buffer, maxLength);
}

// These helpers never return, so code after a failed test, such as the cast in CList::Node, may
// rely on the test having passed.
void AfxThrowMemoryException() { throw new CMemoryException(); }
void AfxThrowNotSupportedException() { throw new CNotSupportedException(); }
void AfxThrowInvalidArgException() { throw new CInvalidArgException(); }
void AfxThrowUserException() { throw new CUserException(); }

void AfxThrowFileException(int cause, LONG osError, LPCSTR fileName)
{
    // The cause is taken as given and not derived from osError; ThrowErrno and ThrowOsError do
    // that mapping.
    throw new CFileException(cause, osError, fileName);
}

void AfxThrowArchiveException(int cause, LPCSTR archiveName)
{
    throw new CArchiveException(cause, archiveName);
}
