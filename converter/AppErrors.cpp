// The converter's exception and its message functions.
#include "converter/AppErrors.h"

#include <cstring>

#include "platform/ui/WinUser.h"

// Turns an error into text for the user, from a stored string, a resource or a fixed sentence, in
// that order. The throwing helpers throw a pointer to a heap object, so whoever catches it must
// call Delete.
IMPLEMENT_DYNAMIC(CAppException, CException)

BOOL CAppException::GetErrorMessage(LPSTR buffer, UINT maxLength, UINT*)
{
    CString text = m_strMessage;
    if (text.IsEmpty() && m_nStringId != 0)
        text.LoadString(m_nStringId);
    if (text.IsEmpty())
        text = "An unknown application error occured.";
    CopyMessage(text, buffer, maxLength);
    return TRUE;
}

void ShowResourceMessage(UINT stringId)
{
    CString text;
    text.LoadString(stringId);
    AfxMessageBox(text, MB_OK);
}

void ThrowAppException(UINT stringId) { throw new CAppException(stringId); }

void ThrowAppExceptionText(LPCSTR text) { throw new CAppException(text); }
