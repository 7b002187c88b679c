// CWinApp: the one application object, its start-up, message loop and idle work, documents,
// recent files, shell commands, the wait cursor and exceptions escaping handlers; AfxWinMain.
#include "platform/ui/mfc/WinApp.h"

#include "platform/ui/mfc/Dialog.h"

#include <cstring>
#include <unistd.h>

#include "platform/base/WinBase.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/mfc/View.h"
#include "platform/ui/resources/WinResources.h"

// Keeps a single application object behind a file-level pointer that the global functions and the
// hooks into the window and cursor code read. AfxWinMain drives it: InitApplication, then
// InitInstance, then Run, whose loop alternates idle work with pumping messages until the quit
// message arrives, and ExitInstance turns that message into the exit code. Document calls are
// passed to a document manager made on first need; without one they do nothing or give a neutral
// answer. Menu commands, command-line switches and open commands from the shell end in the same
// OpenDocumentFile or document manager calls.
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

namespace {

// Set by the CWinApp constructor and cleared by its destructor. Outside that span the accessors
// below return null, so callers have to test what they get.
CWinApp* theApplication = nullptr;

// A plain function, because the hook takes a function pointer; it passes the change on to the
// virtual DoWaitCursor, so a derived application can override it.
void WaitCursorHandler(int change)
{
    if (theApplication)
        theApplication->DoWaitCursor(change);
}

LRESULT ExceptionHandler(CException* e, const MSG* msg)
{
    // Without an application object the exception still gets the default treatment instead of
    // being lost.
    return theApplication ? theApplication->ProcessWndProcException(e, msg) : tkx::mfc::DefaultWndProcException(e, msg);
}

}  // namespace

CWinApp* AfxGetApp() { return theApplication; }
// The application is itself a CWinThread, so the same object serves as the current thread.
CWinThread* AfxGetThread() { return theApplication; }
LPCSTR AfxGetAppName() { return theApplication ? theApplication->m_pszAppName : nullptr; }
CWnd* AfxGetMainWnd() { return theApplication ? theApplication->GetMainWnd() : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return reinterpret_cast<HINSTANCE>(::GetModuleHandleA(nullptr)); }
HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }
void AfxPostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

// ---- CWinThread --------------------------------------------------------------------------

BOOL CWinThread::PumpMessage()
{
    // GetMessage gives zero for WM_QUIT. That message stays in m_msgCur, where ExitInstance later
    // reads the exit code from its wParam.
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    // A message claimed here, such as a shortcut key, must not be dispatched as well, or it would
    // act twice. The pump still returns TRUE, as the loop has to go on.
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::IsIdleMessage(MSG* msg)
{
    // Mouse moves that change nothing and the caret's blinking do not start a new idle round.
    return msg->message != WM_MOUSEMOVE && msg->message != WM_NCMOUSEMOVE && msg->message != WM_PAINT &&
           msg->message != 0x0118;
}

int CWinThread::Run()
{
    // Starts as TRUE so that one idle round runs before the first message, which brings the
    // commands' state up to date at start-up.
    BOOL idle = TRUE;
    LONG idleCount = 0;
    for (;;) {
        MSG peek{};
        // PM_NOREMOVE only looks, leaving the message for PumpMessage. Idle steps are numbered
        // from 0 and stop as soon as a message waits or OnIdle returns FALSE. With the base OnIdle
        // a full round is two calls: count 0 updates the interface and returns TRUE, count 1 frees
        // temporary objects and returns FALSE.
        while (idle && !::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = FALSE;
        }
        // With idle work finished and the queue empty, PumpMessage blocks here, so the program
        // uses no processor time while waiting. The inner loop then drains the queue before idle
        // work is considered again.
        do {
            if (!PumpMessage())
                return ExitInstance();
            // The test follows the dispatch, so the new idle round sees the state the handler
            // left. Restarting at 0 matters, because only that count updates the interface.
            if (IsIdleMessage(&m_msgCur)) {
                idle = TRUE;
                idleCount = 0;
            }
        } while (::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PreTranslateMessage(MSG* msg)
{
    // The main window is where the walk up the parents ends; without one, null is passed as the
    // limit.
    CWnd* main = GetMainWnd();
    return CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, msg);
}

BOOL CWinThread::OnIdle(LONG count)
{
    if (count <= 0) {
        // The main frame's bars and the frames' titles and layouts follow the commands' state.
        CWnd* main = GetMainWnd();
        // A hidden or missing main window has nothing to refresh, but the TRUE below still leads
        // to the next step, so the temporary objects are freed all the same.
        if (main && main->m_hWnd && ::IsWindowVisible(main->m_hWnd)) {
            main->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
            main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        return TRUE;
    }
    // The temporary window, menu and GDI objects are freed.
    CWnd::DeleteTempMap();
    // Temporary wrappers last only until such an idle step. A pointer to one must not be kept
    // across messages; keep the handle instead.
    CMenu::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    // FALSE ends the round; the loop then waits for a message that IsIdleMessage accepts.
    return FALSE;
}

// The code given to PostQuitMessage arrives as the wParam of WM_QUIT, the last message fetched
// when the loop ends.
int CWinThread::ExitInstance() { return m_nExitCode = static_cast<int>(m_msgCur.wParam); }

// ---- CWinApp -----------------------------------------------------------------------------

CWinApp::CWinApp(LPCSTR appName) : CWinAppServices(appName)
{
    theApplication = this;
    m_hInstance = AfxGetInstanceHandle();
    // The hooks let lower layers reach the application without depending on this class. The
    // destructor has to undo them, or they would outlast the object.
    tkx::afx::SetWaitCursorHandler(&WaitCursorHandler);
    tkx::mfc::SetWndProcExceptionHandler(&ExceptionHandler);
    // Dialogs without a parent are owned by the main window.
    tkx::mfc::SetMainWindowSource([]() -> CWnd* { return AfxGetMainWnd(); });
}

CWinApp::~CWinApp()
{
    // Deleted while theApplication is still set, so code run by this deletion can still call
    // AfxGetApp.
    delete m_pDocManager;
    m_pDocManager = nullptr;
    // Only the object currently registered clears the pointer and hooks; if another one was
    // constructed later, its registration stays.
    if (theApplication == this) {
        theApplication = nullptr;
        tkx::afx::SetWaitCursorHandler(nullptr);
        tkx::mfc::SetWndProcExceptionHandler(nullptr);
        tkx::mfc::SetMainWindowSource(nullptr);
    }
}

BOOL CWinApp::InitApplication()
{
    // Without a name of its own the application is called by its title string.
    if (!m_pszAppName || !*m_pszAppName) {
        CString title;
        if (title.LoadString(AFX_IDS_APP_TITLE) && !title.IsEmpty()) {
            // The name is owned by this object as a malloc-style string, so a replacement must
            // come from strdup and the old one goes to free, not delete.
            std::free(const_cast<char*>(m_pszAppName));
            m_pszAppName = ::strdup(title);
        } else if (m_pszExeName) {
            // The executable's name is the second choice, used when the title string is missing or
            // empty.
            std::free(const_cast<char*>(m_pszAppName));
            m_pszAppName = ::strdup(m_pszExeName);
        }
    }
    return TRUE;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run()
{
    // The posted quit message ends the loop by its normal path, so ExitInstance still runs and
    // returns 0 as the code.
    if (!m_pMainWnd)
        AfxPostQuitMessage(0);  // nothing to run for
    return CWinThread::Run();
}

int CWinApp::ExitInstance()
{
    // A derived class that overrides ExitInstance has to call this one, or the profile is not
    // saved here.
    SaveProfileAtExit();
    return CWinThread::ExitInstance();
}

BOOL CWinApp::OnIdle(LONG count) { return CWinThread::OnIdle(count); }

BOOL CWinApp::PreTranslateMessage(MSG* msg) { return CWinThread::PreTranslateMessage(msg); }

LRESULT CWinApp::ProcessWndProcException(CException* e, const MSG* msg)
{
    return tkx::mfc::DefaultWndProcException(e, msg);
}

// ---- Documents -----------------------------------------------------------------------------

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    // Made on first use, so a program without document templates has no manager, and the methods
    // below test for null.
    if (!m_pDocManager)
        m_pDocManager = new CDocManager;
    m_pDocManager->AddDocTemplate(docTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return m_pDocManager ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& position) const
{
    return m_pDocManager ? m_pDocManager->GetNextDocTemplate(position) : nullptr;
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR path) { return m_pDocManager ? m_pDocManager->OpenDocumentFile(path) : nullptr; }

// Without a manager there is nothing to save, so TRUE lets the closing go ahead.
BOOL CWinApp::SaveAllModified() { return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE; }

void CWinApp::CloseAllDocuments(BOOL endSession)
{
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments(endSession);
}

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFileDialog, CDocTemplate* docTemplate)
{
    // The prompt needs a manager even when no template was ever added, so this call creates one
    // too.
    if (!m_pDocManager)
        m_pDocManager = new CDocManager;
    return m_pDocManager->DoPromptFileName(fileName, titleId, flags, openFileDialog, docTemplate);
}

void CWinApp::RegisterShellFileTypes(BOOL compat)
{
    if (m_pDocManager)
        m_pDocManager->RegisterShellFileTypes(compat);
}

void CWinApp::UnregisterShellFileTypes()
{
    if (m_pDocManager)
        m_pDocManager->UnregisterShellFileTypes();
}

void CWinApp::AddToRecentFileList(LPCSTR pathName) { CWinAppServices::AddToRecentFileList(pathName); }

void CWinApp::HideApplication()
{
    // The main window hides before its documents close, so that the closing is not seen.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->ShowWindow(SW_HIDE);
}

// ---- Commands ------------------------------------------------------------------------------

void CWinApp::OnFileNew()
{
    if (m_pDocManager)
        m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen()
{
    if (m_pDocManager)
        m_pDocManager->OnFileOpen();
}

BOOL CWinApp::OnOpenRecentFile(UINT id)
{
    if (!m_pRecentFileList)
        return FALSE;
    // Ids run in list order: ID_FILE_MRU_FILE1 + 2 gives index 2, the third entry. The range
    // covers sixteen ids, but the list may be shorter or have empty slots, hence the test that
    // follows.
    int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
    if (index < 0 || index >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[index].IsEmpty())
        return FALSE;
    // Copied, because opening a file may reorder the list and the reference would then name
    // another entry.
    CString path = (*m_pRecentFileList)[index];
    // A file that cannot be opened any more (the open said why) leaves the list.
    if (!OpenDocumentFile(path)) {
        // Searched by name for the same reason: after the attempt the index may no longer fit. The
        // loop stops at the first match, as removal shifts the entries behind it.
        for (int i = 0; i < m_pRecentFileList->GetSize(); ++i)
            if ((*m_pRecentFileList)[i].CompareNoCase(path) == 0) {
                m_pRecentFileList->Remove(i);
                break;
            }
    }
    return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* ui)
{
    CRecentFileList* list = m_pRecentFileList;
    if (!list) {
        ui->Enable(FALSE);
        return;
    }
    CMenu* menu = ui->m_pMenu;
    // With no menu, or for an item that opens a submenu, there is nothing to rebuild here; the
    // item is just enabled when the list's first entry is filled.
    if (!menu || ui->m_pSubMenu) {
        ui->Enable(!list->m_arrNames.empty() && !(*list)[0].IsEmpty());
        return;
    }
    // The placeholder's text is read once, before the deletion below removes the item, and kept
    // for any later time the list is empty.
    if (list->m_strOriginal.IsEmpty())
        menu->GetMenuString(ui->m_nIndex, list->m_strOriginal, MF_BYPOSITION);
    // The recent-file items of the menu are replaced by the list's entries; an empty list shows
    // the placeholder greyed.
    UINT at = ui->m_nIndex;
    // Deleting by command id removes the placeholder and the entries of the previous update alike,
    // so repeated openings of the menu do not pile up duplicates.
    for (int i = 0; i < list->GetSize(); ++i)
        menu->DeleteMenu(ID_FILE_MRU_FILE1 + static_cast<UINT>(i), MF_BYCOMMAND);
    char folder[MAX_PATH] = {};
    // The current folder is handed to GetDisplayName for shortening names; if it cannot be read,
    // an empty one with length 0 is used.
    if (!::getcwd(folder, sizeof folder))
        folder[0] = 0;
    int count = 0;
    for (int i = 0; i < list->GetSize(); ++i) {
        CString name;
        if (!list->GetDisplayName(name, i, folder, static_cast<int>(std::strlen(folder))))
            break;
        // Ampersands in a name are shown, not taken as mnemonics.
        CString shown;
        // Each ampersand is doubled: "R&D.txt" becomes "R&&D.txt", which the menu draws as
        // "R&D.txt".
        for (int k = 0; k < name.GetLength(); ++k) {
            if (name[k] == '&')
                shown += '&';
            shown += name[k];
        }
        char label[MAX_PATH + 16];
        // The mnemonic is the last digit of the entry's number: entry 9 gets "&9", entry 10 gets
        // "&0" and entry 11 gets "&1" again. snprintf cuts a name too long for the buffer.
        std::snprintf(label, sizeof label, "&%d %s", (i + 1) % 10, static_cast<LPCSTR>(shown));
        menu->InsertMenu(at + static_cast<UINT>(count), MF_STRING | MF_BYPOSITION, ID_FILE_MRU_FILE1 + static_cast<UINT>(i), label);
        ++count;
    }
    if (count == 0) {
        menu->InsertMenu(at, MF_STRING | MF_BYPOSITION | MF_GRAYED, ID_FILE_MRU_FILE1, list->m_strOriginal);
        count = 1;
    }
    // The walk of the popup goes on after the inserted items.
    ui->m_nIndex = at + static_cast<UINT>(count) - 1;
    // Items were removed and inserted, so the walk's total must be read again. For example, with
    // three entries inserted at position 5 the index is now 7, and the walk's next step reaches 8,
    // the first item after them.
    ui->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
    // Enable was not called on this path, so the state is marked as settled by hand.
    ui->m_bEnableChanged = TRUE;
}

void CWinApp::OnAppExit()
{
    // Takes the same way as closing the window by hand, so the main window's WM_CLOSE handling can
    // still refuse the exit.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

// ---- Shell commands ----------------------------------------------------------------------

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    // The result tells the start-up whether to go on: FALSE means the command was the whole job
    // and the program should end.
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        return TRUE;
    case CCommandLineInfo::FileOpen:
        OpenDocumentFile(info.m_strFileName);
        return TRUE;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
        // Opened, printed directly by whoever handles it, closed; the program then ends.
        m_nCmdShow = SW_HIDE;
        CDocument* doc = OpenDocumentFile(info.m_strFileName);
        if (doc) {
            // SendMessage returns only after the print command was handled, so the document is
            // still open while it prints and is closed afterwards.
            if (m_pMainWnd && m_pMainWnd->m_hWnd)
                m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
            doc->OnCloseDocument();
        }
        return FALSE;
    }
    case CCommandLineInfo::FileDDE:
        // There is no DDE here, so no open command will follow: a file the launcher passed
        // after the switch is opened at once, and the window is never kept hidden waiting.
        if (!info.m_strFileName.IsEmpty())
            OpenDocumentFile(info.m_strFileName);
        return TRUE;
    case CCommandLineInfo::AppUnregister: {
        UnregisterShellFileTypes();
        Unregister();
        // The kept record tells the exit not to write the profile back.
        delete m_pCmdInfo;
        m_pCmdInfo = new CCommandLineInfo;
        m_pCmdInfo->m_nShellCommand = info.m_nShellCommand;
        return FALSE;
    }
    case CCommandLineInfo::FileNothing:
    default:
        return TRUE;
    }
}

BOOL CWinApp::OnDDECommand(LPSTR command)
{
    // [open("path")]: the path is opened and the main window shown.
    if (!command)
        return FALSE;
    const char* open = std::strstr(command, "[open(\"");
    if (!open)
        return FALSE;
    // Skips the seven characters of [open(" to reach the path. For [open("a.txt")] the end mark is
    // found five characters later, so the path is a.txt. Text before or after the command is
    // ignored.
    const char* start = open + 7;
    const char* end = std::strstr(start, "\")]");
    if (!end)
        return FALSE;
    CString path(start, static_cast<int>(end - start));
    // Recorded before the attempt, so it names the requested path even if opening fails; the
    // command counts as handled either way.
    m_strDDEOpened = path;
    OpenDocumentFile(path);
    if (m_pMainWnd && m_pMainWnd->m_hWnd && !m_pMainWnd->IsWindowVisible()) {
        m_pMainWnd->ShowWindow(SW_SHOWNORMAL);
        m_pMainWnd->UpdateWindow();
    }
    return TRUE;
}

// ---- Resources and cursors ---------------------------------------------------------------

HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id)); }
HICON CWinApp::LoadIcon(LPCSTR name) const { return ::LoadIconA(AfxGetInstanceHandle(), name); }
// A null instance asks for one of the system's icons instead of the program's own.
HICON CWinApp::LoadStandardIcon(LPCSTR name) const { return ::LoadIconA(nullptr, name); }
HCURSOR CWinApp::LoadCursor(UINT id) const { return ::LoadCursorA(nullptr, MAKEINTRESOURCEA(id)); }
HCURSOR CWinApp::LoadStandardCursor(LPCSTR name) const { return ::LoadCursorA(nullptr, name); }

// A change of 1 begins a wait, -1 ends one, and 0 shows the wait cursor again if something else
// replaced it. Waits nest by counting, and surplus ends are held at zero so that the next begin
// still works.
void CWinApp::DoWaitCursor(int change)
{
    m_nWaitCursorCount += change;
    if (m_nWaitCursorCount < 0)
        m_nWaitCursorCount = 0;
    if (m_nWaitCursorCount > 0) {
        HCURSOR wait = ::LoadCursorA(nullptr, IDC_WAIT);
        HCURSOR previous = ::SetCursor(wait);
        // Only the outermost begin saves the cursor. In the sequence +1, +1, -1, -1 the first call
        // saves it, the middle two keep the wait cursor, and the last restores it; saving on the
        // second would store the wait cursor itself.
        if (change > 0 && m_nWaitCursorCount == 1)
            m_hcurWaitCursorRestore = previous;
    } else if (change != 0) {
        ::SetCursor(m_hcurWaitCursorRestore ? m_hcurWaitCursorRestore : ::LoadCursorA(nullptr, IDC_ARROW));
        // Forgotten once restored, so the next wait saves afresh.
        m_hcurWaitCursorRestore = nullptr;
    }
}

CWaitCursor::CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

// Balances the constructor, so the wait ends on leaving the scope, also by an early return or an
// exception.
CWaitCursor::~CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

void CWaitCursor::Restore()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}

// ---- AfxWinMain ------------------------------------------------------------------------------

int AfxWinMain(int argc, char** argv)
{
    // Stored before the application starts, so that its initialization can read the arguments.
    tkx::app::SetCommandLine(argc, argv);
    CWinApp* app = AfxGetApp();
    // The application object has to exist already, normally as a global of the program.
    if (!app)
        return -1;
    if (!app->InitApplication())
        return app->ExitInstance();
    if (!app->InitInstance()) {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        // Cleared so that AfxGetMainWnd and ExitInstance do not meet a window that is gone.
        app->m_pMainWnd = nullptr;
        // Whatever the start-up left in the queue (the quit message among it) is dropped.
        MSG msg{};
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        return app->ExitInstance();
    }
    return app->Run();
}
