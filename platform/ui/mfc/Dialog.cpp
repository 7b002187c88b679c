// CDialog: templates loaded from the resources, the dialog procedure that attaches the object to
// its window at the window's first message, modal and modeless runs, OK and Cancel; the main
// window source and AfxMessageBox with a string resource.
#include "platform/ui/mfc/Dialog.h"

#include "platform/ui/mfc/Doc.h"

#include "platform/ui/mfc/DataExchange.h"
#include "platform/ui/resources/WinResources.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

namespace {

tkx::mfc::MainWindowSource mainWindowSource = nullptr;

// The object the dialog being made belongs to; taken by its window's first message.
CDialog* pendingDialog = nullptr;

INT_PTR DialogProc(HWND window, UINT, WPARAM, LPARAM)
{
    // The dialog manager hands the procedure the window's first messages (from WM_NCCREATE on);
    // from then on the window's messages reach the object first and this procedure last.
    if (pendingDialog && !CWnd::FromHandlePermanent(window)) {
        CDialog* dialog = pendingDialog;
        pendingDialog = nullptr;
        dialog->SubclassWindow(window);
    }
    return FALSE;
}

}  // namespace

namespace tkx::mfc {

void SetMainWindowSource(MainWindowSource source) { mainWindowSource = source; }

CWnd* MainWindow() { return mainWindowSource ? mainWindowSource() : nullptr; }

HWND SafeOwner(CWnd* parent)
{
    HWND window = CWnd::SafeHwnd(parent);
    if (!::IsWindow(window)) {
        CWnd* main = MainWindow();
        window = CWnd::SafeHwnd(main);
    }
    if (!::IsWindow(window))
        return nullptr;
    HWND top = ::GetAncestor(window, GA_ROOT);
    return top ? top : window;
}

}  // namespace tkx::mfc

// ---- Construction ------------------------------------------------------------------------------

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDHelp(templateId), m_pParentWnd(parent)
{
    m_lpszTemplateName = MAKEINTRESOURCEA(templateId);
}

CDialog::CDialog(LPCSTR templateName, CWnd* parent) : m_pParentWnd(parent) { SetTemplateName(templateName); }

CDialog::~CDialog()
{
    if (pendingDialog == this)
        pendingDialog = nullptr;
}

void CDialog::SetTemplateName(LPCSTR name)
{
    if (!name || IS_INTRESOURCE(name)) {
        m_lpszTemplateName = name;
        m_nIDHelp = name ? static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)) : 0;
        return;
    }
    // A name is kept with the object, so the caller's text may go.
    m_strTemplateName = name;
    m_lpszTemplateName = m_strTemplateName;
}

BOOL CDialog::LoadTemplate(tkx::ui::DialogTemplate& dialogTemplate) const
{
    if (!m_lpszTemplateName)
        return FALSE;
    return tkx::resources::LoadDialogTemplate(nullptr, m_lpszTemplateName, dialogTemplate) ? TRUE : FALSE;
}

HWND CDialog::CreateFromTemplate(LPCDLGTEMPLATE dialogTemplate, HWND owner)
{
    CDialog* outer = pendingDialog;
    pendingDialog = this;
    HWND window = ::CreateDialogIndirectParamA(nullptr, dialogTemplate, owner, &DialogProc, 0);
    if (pendingDialog == this)
        pendingDialog = outer;
    return window;
}

// ---- Modal -----------------------------------------------------------------------------------

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent)
{
    m_lpDialogTemplate = dialogTemplate;
    if (parent)
        m_pParentWnd = parent;
    return dialogTemplate != nullptr;
}

INT_PTR CDialog::DoModal()
{
    if (m_hWnd)
        return -1;
    tkx::ui::DialogTemplate loaded;
    LPCDLGTEMPLATE dialogTemplate = m_lpDialogTemplate;
    if (!dialogTemplate) {
        if (!LoadTemplate(loaded))
            return -1;
        dialogTemplate = &loaded;
    }
    HWND owner = tkx::mfc::SafeOwner(m_pParentWnd);
    m_bModal = TRUE;
    CDialog* outer = pendingDialog;
    pendingDialog = this;
    INT_PTR result = ::DialogBoxIndirectParamA(nullptr, dialogTemplate, owner, &DialogProc, 0);
    if (pendingDialog == this)
        pendingDialog = outer;
    m_bModal = FALSE;
    // The run destroyed the window, which detached it; a window left over would be an error.
    if (m_hWnd && !::IsWindow(m_hWnd))
        Detach();
    return result;
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

// ---- Modeless --------------------------------------------------------------------------------

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent)
{
    SetTemplateName(templateName);
    tkx::ui::DialogTemplate loaded;
    if (!LoadTemplate(loaded))
        return FALSE;
    return CreateIndirect(&loaded, parent);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) { return Create(MAKEINTRESOURCEA(templateId), parent); }

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent)
{
    if (m_hWnd || !dialogTemplate)
        return FALSE;
    m_pParentWnd = parent;
    // A top-level dialog without a parent belongs to the main window, a child to its parent.
    HWND owner = CWnd::SafeHwnd(parent);
    if (!owner && !(dialogTemplate->style & WS_CHILD))
        owner = CWnd::SafeHwnd(tkx::mfc::MainWindow());
    m_bModal = FALSE;
    HWND window = CreateFromTemplate(dialogTemplate, owner);
    if (!window) {
        if (m_hWnd && !::IsWindow(m_hWnd))
            Detach();
        return FALSE;
    }
    return m_hWnd == window;
}

// ---- Messages ------------------------------------------------------------------------------

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_bModal)
        EndDialog(IDOK);
    else
        DestroyWindow();
}

void CDialog::OnCancel()
{
    if (m_bModal)
        EndDialog(IDCANCEL);
    else
        DestroyWindow();
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Notifications that controls send while the data exchange sets them are not handled.
    if (lParam && tkx::mfc::IsNotificationLockedOut(m_hWnd))
        return TRUE;
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (!msg || !m_hWnd || m_bModal)
        return FALSE;
    bool keys = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
    bool mouse = msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST;
    if (!keys && !mouse)
        return FALSE;
    return ::IsDialogMessageA(m_hWnd, msg);
}

void CDialog::NextDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 1, 0); }

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control && control->m_hWnd)
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), 1);
}

void CDialog::SetDefID(UINT id) { SendMessage(DM_SETDEFID, id); }
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID)); }

void CDialog::MapDialogRect(LPRECT rect) const { ::MapDialogRect(m_hWnd, rect); }

// ---- Message boxes -------------------------------------------------------------------------------

int AfxMessageBox(UINT stringId, UINT type, UINT helpId)
{
    // The program's string, else the framework's own text of that id.
    CString text = AfxFrameworkString(stringId);
    return AfxMessageBox(static_cast<LPCSTR>(text), type, helpId == static_cast<UINT>(-1) ? stringId : helpId);
}
