// The framework's exception family: thrown as pointers (throw new ...), caught as CException*
// and deleted by the catcher with Delete(); each writes its message through GetErrorMessage.
#pragma once

#include "platform/afx/CString.h"
#include "platform/afx/Object.h"

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(BOOL autoDelete = TRUE) : m_bAutoDelete(autoDelete) {}
    ~CException() override = default;

    // Frees the exception unless it was made without auto-delete (a static one).
    void Delete();
    // Writes the message (cut to `maxLength` bytes with the zero); FALSE when there is none.
    virtual BOOL GetErrorMessage(LPSTR buffer, UINT maxLength, UINT* helpContext = nullptr);
    // Shows the message to the user through the error reporter the window system installs (a
    // message box with `type`), or on standard error without one; the button chosen.
    virtual int ReportError(UINT type = 0, UINT messageId = 0);

    BOOL m_bAutoDelete;

protected:
    // Copies `text` into the caller's buffer, cut to fit; TRUE when a buffer was given.
    static BOOL CopyMessage(const CString& text, LPSTR buffer, UINT maxLength);
};

namespace tkx::afx {
// How ReportError shows a message: the window system's message box; null for standard error.
void SetErrorReporter(int (*reporter)(LPCSTR text, UINT type));
}  // namespace tkx::afx

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    CMemoryException() = default;
    BOOL GetErrorMessage(LPSTR buffer, UINT maxLength, UINT* helpContext = nullptr) override;
};

class CNotSupportedException : public CException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    CNotSupportedException() = default;
    BOOL GetErrorMessage(LPSTR buffer, UINT maxLength, UINT* helpContext = nullptr) override;
};

// An index, a position or an argument outside what a collection holds.
class CInvalidArgException : public CException {
    DECLARE_DYNAMIC(CInvalidArgException)
public:
    CInvalidArgException() = default;
    BOOL GetErrorMessage(LPSTR buffer, UINT maxLength, UINT* helpContext = nullptr) override;
};

// A failure the user has already been told about; it carries no message of its own.
class CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
public:
    CUserException() = default;
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG osError = -1, LPCSTR fileName = nullptr);

    // The cause for a C library errno value / a Win32 error number.
    static int ErrnoToException(int errnoValue);
    static int OsErrorToException(LONG osError);
    // Throw a file exception with the cause mapped from the error; OS error is the value.
    [[noreturn]] static void ThrowErrno(int errnoValue, LPCSTR fileName = nullptr);
    [[noreturn]] static void ThrowOsError(LONG osError, LPCSTR fileName = nullptr);

    BOOL GetErrorMessage(LPSTR buffer, UINT maxLength, UINT* helpContext = nullptr) override;

    int m_cause;
    LONG m_lOsError;  // the errno (or Win32 error) that caused it; -1 when none
    CString m_strFileName;
};

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum { none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };

    explicit CArchiveException(int cause = none, LPCSTR archiveName = nullptr);
    BOOL GetErrorMessage(LPSTR buffer, UINT maxLength, UINT* helpContext = nullptr) override;

    int m_cause;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCSTR fileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, LPCSTR archiveName = nullptr);
