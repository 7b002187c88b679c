// Dialogs: made from in-memory templates in dialog units (modeless and modal), the dialog manager
// (tab order, default button, Enter and Escape, mnemonics), and the dialog-item helpers.
#pragma once

#include <string>

#include "platform/ui/core/UiTemplates.h"
#include "platform/ui/core/WinUserDefs.h"

typedef const tkx::ui::DialogTemplate* LPCDLGTEMPLATEA;
typedef LPCDLGTEMPLATEA LPCDLGTEMPLATE;

#define IDC_STATIC (-1)

// The dialog's size and its controls come from the template, mapped from dialog units with the
// template font's base units. The controls exist, their init data is sent and they have the
// dialog's font before WM_INITDIALOG (lParam: `param`); TRUE from it gives the focus to the
// first tab stop. A WS_VISIBLE template is shown afterwards.
HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialog, HWND owner, DLGPROC proc, LPARAM param);
inline HWND CreateDialogIndirectA(HINSTANCE instance, LPCDLGTEMPLATEA dialog, HWND owner, DLGPROC proc)
{
    return CreateDialogIndirectParamA(instance, dialog, owner, proc, 0);
}
// The modal form: the owner is disabled while the dialog runs (RunModalLoop); the result is
// EndDialog's, or -1 when the dialog could not be made. In a run without a user, the scripted
// answer (harness) is taken, else the default button is pressed and the dialog's caption goes
// to standard error.
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialog, HWND owner, DLGPROC proc, LPARAM param);
inline INT_PTR DialogBoxIndirectA(HINSTANCE instance, LPCDLGTEMPLATEA dialog, HWND owner, DLGPROC proc)
{
    return DialogBoxIndirectParamA(instance, dialog, owner, proc, 0);
}
#define CreateDialogIndirectParam CreateDialogIndirectParamA
#define CreateDialogIndirect CreateDialogIndirectA
#define DialogBoxIndirectParam DialogBoxIndirectParamA
#define DialogBoxIndirect DialogBoxIndirectA

BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
#define DefDlgProc DefDlgProcA
// Tab and arrow navigation, Enter (the default button) and Escape (IDCANCEL), mnemonics;
// TRUE when the message was the dialog's and has been handled.
BOOL IsDialogMessageA(HWND dialog, LPMSG msg);
#define IsDialogMessage IsDialogMessageA

// Dialog units to pixels, with the dialog's base units.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
// The system font's base units: width in the low word, height in the high word.
LONG GetDialogBaseUnits();

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
#define SendDlgItemMessage SendDlgItemMessageA
#define SetDlgItemText SetDlgItemTextA
#define GetDlgItemText GetDlgItemTextA

namespace tkx::ui {

// The base units of a template's font (average character width, character height), as the
// dialog made from it uses them.
SIZE DialogBaseUnits(const DialogTemplate& dialog);
// Whether the dialog was made modeless (CreateDialogIndirect...) or runs modally.
bool IsModelessDialog(HWND window);

// What kind of modal window this is, for scripts that answer them.
enum class ModalKind { None, Box, Dialog, File, Menu };  // message box, dialog, file dialog, popup menu
ModalKind KindOfModal(HWND window);
// The message of a message box (its text static), empty for any other window.
std::string MessageBoxText(HWND window);

}  // namespace tkx::ui
