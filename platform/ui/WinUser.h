// The window system in one include (windows, messages, painting, menus, controls, dialogs), and
// message boxes: their styles and results (without a user: the scripted answer or the default button).
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/ui/controls/WinControls.h"
#include "platform/ui/core/WinUserApi.h"
#include "platform/ui/dialogs/WinDialogs.h"

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_ICONHAND 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONMASK 0x000000F0u
#define MB_DEFMASK 0x00000F00u

// The box is owned by `owner`'s top-level window, which is disabled while it runs; the result
// is the button chosen (IDOK, IDYES, ...).
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
#define MessageBox MessageBoxA

// The framework's message box, captioned with the program's name, owned by the active window.
int AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
