// ECourseFileException: a file exception of the course library (cause generic, no OS error,
// the file or stream it concerns) that carries a message saying what is wrong with it.
#pragma once

#include "platform/afx/Exceptions.h"

class ECourseFileException : public CFileException {
    DECLARE_DYNAMIC(ECourseFileException)
public:
    ECourseFileException(LPCSTR fileName, const CString& message);

    // The message as given.
    BOOL GetErrorMessage(LPSTR buffer, UINT maxLength, UINT* helpContext = nullptr) override;

    CString m_strMessage;
};

// Throws a new ECourseFileException for `fileName` with the formatted message.
[[noreturn]] void TKX_ThrowCourseFileException(LPCSTR fileName, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
