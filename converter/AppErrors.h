// The converter's own exception, carrying a string resource or a text, and the functions that
// show a string resource to the user or throw it.
#pragma once

#include "platform/afx/CString.h"
#include "platform/afx/Exceptions.h"

class CAppException : public CException {
    DECLARE_DYNAMIC(CAppException)
public:
    explicit CAppException(UINT stringId) : m_nStringId(stringId) {}
    explicit CAppException(LPCSTR text) : m_nStringId(0), m_strMessage(text ? text : "") {}

    // The text when there is one, else the string resource, else a general message; always TRUE.
    BOOL GetErrorMessage(LPSTR buffer, UINT maxLength, UINT* helpContext = nullptr) override;

    UINT m_nStringId;
    CString m_strMessage;
};

// The string resource in a message box with an OK button.
void ShowResourceMessage(UINT stringId);
[[noreturn]] void ThrowAppException(UINT stringId);
[[noreturn]] void ThrowAppExceptionText(LPCSTR text);
