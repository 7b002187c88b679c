// CWinApp, the framework's application object: the one global instance, start-up (InitInstance)
// and the message loop with idle processing, the main window, the document templates through
// the document manager, File New/Open/recent files/Exit, shell commands from the command line,
// the wait cursor, and the dispatcher's answer to exceptions escaping handlers. AfxWinMain runs
// it from main().
#pragma once

#include "platform/ui/app/WinAppServices.h"
#include "platform/ui/mfc/DocManager.h"

// The thread's message loop and main window (one user-interface thread).
class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread() = default;
    ~CWinThread() override = default;

    virtual BOOL InitInstance() { return FALSE; }
    // Pumps until WM_QUIT; idle processing while the queue is empty. The exit code.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Idle work for `count` calls since the last message; TRUE while more is wanted.
    virtual BOOL OnIdle(LONG count);
    virtual int ExitInstance();
    virtual BOOL PumpMessage();
    virtual BOOL IsIdleMessage(MSG* msg);
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

    CWnd* m_pMainWnd = nullptr;
    MSG m_msgCur{};
    int m_nExitCode = 0;
};

class CWinApp : public CWinThread, public CWinAppServices {
    DECLARE_DYNAMIC(CWinApp)
public:
    // With a null name the title comes from string AFX_IDS_APP_TITLE.
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;  // frees the templates

    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    int Run() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG count) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // What the dispatcher does with an exception escaping a message handler.
    virtual LRESULT ProcessWndProcException(CException* e, const MSG* msg);

    // ---- Documents.
    void AddDocTemplate(CDocTemplate* docTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& position) const;
    virtual CDocument* OpenDocumentFile(LPCSTR path);
    virtual BOOL SaveAllModified();
    void CloseAllDocuments(BOOL endSession);
    BOOL DoPromptFileName(CString& fileName, UINT titleId, DWORD flags, BOOL openFileDialog, CDocTemplate* docTemplate);
    void RegisterShellFileTypes(BOOL compat = FALSE);
    void UnregisterShellFileTypes();
    void AddToRecentFileList(LPCSTR pathName) override;
    void HideApplication();

    // ---- Shell commands.
    // FileNew, FileOpen, FilePrint/FilePrintTo (open, print directly, close; FALSE), FileDDE
    // (opens a file given after the switch; there is no DDE conversation), AppUnregister
    // (FALSE), FileNothing.
    BOOL ProcessShellCommand(CCommandLineInfo& info);
    // "[open("path")]" opens the path; TRUE when the command was understood.
    virtual BOOL OnDDECommand(LPSTR command);

    // ---- Resources, cursors and look.
    HICON LoadIcon(UINT id) const;
    HICON LoadIcon(LPCSTR name) const;
    HICON LoadStandardIcon(LPCSTR name) const;
    HCURSOR LoadCursor(UINT id) const;
    HCURSOR LoadStandardCursor(LPCSTR name) const;
    BOOL Enable3dControls() { return TRUE; }
    BOOL Enable3dControlsStatic() { return TRUE; }
    // +1 wait on, -1 wait off, 0 restore the wait cursor.
    virtual void DoWaitCursor(int change);
    int WaitCount() const { return m_nWaitCursorCount; }

    // ---- Commands.
    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg BOOL OnOpenRecentFile(UINT id);
    afx_msg void OnUpdateRecentFileMenu(CCmdUI* ui);
    afx_msg void OnAppExit();

    CDocManager* m_pDocManager = nullptr;
    HINSTANCE m_hInstance = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    CString m_strDDEOpened;  // the paths opened through OnDDECommand, for a caller to read

protected:
    int m_nWaitCursorCount = 0;
    HCURSOR m_hcurWaitCursorRestore = nullptr;
    DECLARE_MESSAGE_MAP()
};

// The wait cursor for the life of the object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};

CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
LPCSTR AfxGetAppName();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxPostQuitMessage(int exitCode);

// Runs the application object from main(): the command line, InitApplication, InitInstance
// (FALSE: the main window, when there is one, is destroyed and ExitInstance ends the run), Run.
int AfxWinMain(int argc, char** argv);
