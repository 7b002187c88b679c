// The rich edit control's Win32 vocabulary: its classes, the stream-in of its content through
// a caller's callback, its background colour and line wrapping.
#pragma once

#include "platform/ui/controls/WinControls.h"

#define RICHEDIT_CLASSA "RichEdit20A"
#define RICHEDIT_CLASS RICHEDIT_CLASSA
#define RICHEDIT_CLASS10A "RICHEDIT"

#define EM_EXLIMITTEXT (WM_USER + 53)
#define EM_SETBKGNDCOLOR (WM_USER + 67)   // wParam non-zero: the system colour; else lParam; the old colour
#define EM_SETTARGETDEVICE (WM_USER + 72) // (null, 0): lines wrap at the window edge; (null, 1): no wrap
#define EM_STREAMIN (WM_USER + 73)        // wParam: SF_ format; lParam: EDITSTREAM*; the characters read

#define SF_TEXT 0x0001u
#define SF_RTF 0x0002u
#define SFF_SELECTION 0x8000u

// Fills up to `cb` bytes; `*pcb` says how many. A non-zero
// answer is an error that ends the stream and is kept in dwError.
typedef DWORD (*EDITSTREAMCALLBACK)(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb);
struct EDITSTREAM {
    DWORD_PTR dwCookie;
    DWORD dwError;
    EDITSTREAMCALLBACK pfnCallback;
};
