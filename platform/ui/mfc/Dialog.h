// CDialog: a dialog window object made from a template of the program's resources (or one made
// in memory), run modally (DoModal) or modeless (Create); its controls exchange data with its
// members through DoDataExchange. Also the application's main window as dialogs find their owner,
// and AfxMessageBox with a string resource.
#pragma once

#include "platform/afx/CString.h"
#include "platform/ui/dialogs/WinDialogs.h"
#include "platform/ui/mfc/Wnd.h"

namespace tkx::mfc {

// The application's main window, as the application object provides it; null by default.
using MainWindowSource = CWnd* (*)();
void SetMainWindowSource(MainWindowSource source);
CWnd* MainWindow();
// The top-level window that owns a dialog or box of `parent`: the parent's own top-level
// window, else the main window's; null when there is neither.
HWND SafeOwner(CWnd* parent);

}  // namespace tkx::mfc

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCSTR templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // ---- Modal: -1 when the template cannot be loaded or the dialog made, else EndDialog's result.
    virtual INT_PTR DoModal();
    // A modal run of a template made in memory instead of a resource.
    BOOL InitModalIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent = nullptr);

    // ---- Modeless: the window made (shown when its template says WS_VISIBLE); TRUE when it exists.
    using CWnd::Create;
    virtual BOOL Create(LPCSTR templateName, CWnd* parent = nullptr);
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual BOOL CreateIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent = nullptr);

    // Ends a modal run with `result` (a modeless dialog is hidden).
    void EndDialog(int result);

    // Controls data in, before the dialog is shown; TRUE gives the focus to the first tab stop.
    virtual BOOL OnInitDialog();

    // ---- Keyboard focus and the default button.
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    DWORD GetDefID() const;  // DC_HASDEFID in the high word with the id in the low word, 0 for none

    // Dialog units of this dialog's font to pixels.
    void MapDialogRect(LPRECT rect) const;

    // A modeless dialog takes its keys (Tab, Enter, Escape, mnemonics) before they are dispatched.
    BOOL PreTranslateMessage(MSG* msg) override;

    BOOL IsModal() const { return m_bModal; }

    UINT m_nIDHelp = 0;                          // the template id, for help
    LPCSTR m_lpszTemplateName = nullptr;        // MAKEINTRESOURCE(id), or the name held below
    LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;  // a template made in memory (InitModalIndirect)
    CWnd* m_pParentWnd = nullptr;

protected:
    // OK: the controls' data into the members (a failed validation keeps the dialog), then the
    // end with IDOK. Cancel: the end with IDCANCEL. A modeless dialog whose class does not
    // override them is destroyed instead of ended.
    virtual void OnOK();
    virtual void OnCancel();

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    // Makes the window from `dialogTemplate`, attached to this object before its first message.
    HWND CreateFromTemplate(LPCDLGTEMPLATE dialogTemplate, HWND owner);
    // Loads the resource template named by m_lpszTemplateName; false when there is none.
    BOOL LoadTemplate(tkx::ui::DialogTemplate& dialogTemplate) const;

    BOOL m_bModal = FALSE;

    DECLARE_MESSAGE_MAP()

private:
    void SetTemplateName(LPCSTR name);
    CString m_strTemplateName;
};

// The base of the system's own dialogs (file dialogs): a dialog object that runs a dialog it
// makes itself, owned by its parent's top-level window or the main window.
class CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* parent) : CDialog(static_cast<LPCSTR>(nullptr), parent) {}
};

// The string resource `stringId` in the framework's message box; the button chosen.
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));
