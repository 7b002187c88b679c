// Dialog data exchange: CDataExchange and the DDX_ and DDV_ functions that move values between a
// dialog's controls and its members (DoDataExchange, run by CWnd::UpdateData), checking what
// the user typed and telling them, in the framework's words, what is wrong.
#pragma once

#include "platform/afx/CString.h"
#include "platform/ui/mfc/Wnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    BOOL m_bSaveAndValidate;  // TRUE: controls to members, checked; FALSE: members to controls
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;  // the control of the last exchange, focused by Fail
    BOOL m_bEditLastControl = FALSE;

    // The control with this id, which becomes the last control; a CNotSupportedException when
    // the dialog has none.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);  // the same, for a control whose text is edited
    // Gives the last control the focus (an edit's text selected) and throws a CUserException:
    // the exchange stops; the user has been told why.
    [[noreturn]] void Fail();
};

// ---- Controls ---------------------------------------------------------------------------------
// Attaches the control to `control` the first time (subclassing it); later calls do nothing.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// ---- Texts ------------------------------------------------------------------------------------
// Numbers: blanks around, an optional sign and digits; outside the type's range, or anything
// else, is refused with the framework's message.
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);  // also DWORD
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, float& value);

// ---- Buttons ----------------------------------------------------------------------------------
// A check box's state: 0, 1 or 2 (indeterminate).
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked radio button of the group that starts at control `id` (WS_GROUP),
// -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);

// ---- Lists -----------------------------------------------------------------------------------
// The selection's index; an index outside the list selects nothing and no selection gives -1.
void DDX_CBIndex(CDataExchange* dx, int id, int& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& value);
// The selection's text: loading selects the first item that starts with it (or, for
// the exact forms, equals it), else it only becomes the combo box's edit text.
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_CBStringExact(CDataExchange* dx, int id, CString& value);
void DDX_LBString(CDataExchange* dx, int id, CString& value);

// ---- Checks, after the exchange of the same control -------------------------------------------
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maximum);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);

namespace tkx::mfc {
// The number a control's text holds, as DDX_Text reads it: blanks around an optional sign and
// decimal digits, within [lowest, highest]; a real may have a fraction and an exponent and must
// be finite with a size of at most `largest`. False, the value untouched, for anything else.
bool ParseDialogInteger(const char* text, long long lowest, long long highest, long long& value);
bool ParseDialogReal(const char* text, double largest, double& value);
// Whether the controls of `window` are being set by its data exchange just now (their
// notifications are not handled meanwhile).
bool IsNotificationLockedOut(HWND window);
}  // namespace tkx::mfc
