// ECourseFileException: the course library's file exception with its own message.
#include "course/store/ECourseFileException.h"

#include <cstdarg>

// Lets a file exception carry its own text. The throwing function formats the message and throws a
// new exception by pointer, which the final handler releases with Delete, as usual for AFX
// exceptions. GetErrorMessage gives the text back, or the base class's when the message is empty.
IMPLEMENT_DYNAMIC(ECourseFileException, CFileException)

ECourseFileException::ECourseFileException(LPCSTR fileName, const CString& message)
    : CFileException(CFileException::generic, -1, fileName), m_strMessage(message)
{
}

BOOL ECourseFileException::GetErrorMessage(LPSTR buffer, UINT maxLength, UINT* helpContext)
{
    if (m_strMessage.IsEmpty())
        return CFileException::GetErrorMessage(buffer, maxLength, helpContext);
    return CopyMessage(m_strMessage, buffer, maxLength);
}

void TKX_ThrowCourseFileException(LPCSTR fileName, const char* format, ...)
{
    CString message;
    va_list args;
    va_start(args, format);
    message.FormatV(format, args);
    // Must come before the throw, since nothing after the throw runs.
    va_end(args);
    throw new ECourseFileException(fileName, message);
}
