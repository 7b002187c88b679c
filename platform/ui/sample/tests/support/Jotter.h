// Jotter: a small notes program on the framework, for the tests of the window system. An MDI
// frame with a menu, a tool bar and a status bar; notes are text files opened into child
// frames; a modeless progress dialog stepped without a message pump, a modal settings dialog
// with data exchange and an options sheet of two pages.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/mfc/AfxWin.h"

namespace jotter {

enum : UINT {
    IDR_MAINFRAME = 128,
    IDR_NOTETYPE = 129,
    IDD_SETTINGS = 200,
    IDD_PROGRESS = 201,
    IDD_PAGE_GENERAL = 202,
    IDD_PAGE_DISPLAY = 203,
    IDC_NAME = 1001,
    IDC_COUNT = 1002,
    IDC_LOUD = 1003,
    IDC_SHADE = 1004,
    IDC_PROMPT = 1010,
    IDC_BAR = 1011,
    IDC_WRAP = 1020,
    IDC_ZOOM = 1021,
    ID_TOOLS_PROGRESS = 32771,
    ID_TOOLS_SETTINGS = 32772,
    ID_TOOLS_OPTIONS = 32773,
};

}  // namespace jotter

// A note: the lines of a text file.
class CNoteDoc : public CDocument {
    DECLARE_DYNCREATE(CNoteDoc)
public:
    void Serialize(CArchive& ar) override;
    std::vector<CString> m_lines;
};

// Shows a note's lines.
class CNoteView : public CView {
    DECLARE_DYNCREATE(CNoteView)
public:
    CNoteDoc* GetDocument() const { return static_cast<CNoteDoc*>(m_pDocument); }
    void OnDraw(CDC* dc) override;
};

class CNoteFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CNoteFrame)
};

class CJotterFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CJotterFrame)
public:
    CToolBar m_wndToolBar;
    CStatusBar m_wndStatusBar;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    DECLARE_MESSAGE_MAP()
};

class CSettingsDlg : public CDialog {
public:
    explicit CSettingsDlg(CWnd* parent = nullptr) : CDialog(jotter::IDD_SETTINGS, parent) {}
    CString m_name;
    int m_count = 1;
    BOOL m_loud = FALSE;
    int m_shade = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

class CJotterProgressDlg : public CDialog {
public:
    CJotterProgressDlg() : CDialog(jotter::IDD_PROGRESS, nullptr) {}
    CStatic m_prompt;
    CProgressCtrl m_bar;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

class CGeneralPage : public CPropertyPage {
public:
    CGeneralPage() : CPropertyPage(jotter::IDD_PAGE_GENERAL) {}
    BOOL m_wrap = FALSE;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

class CDisplayPage : public CPropertyPage {
public:
    CDisplayPage() : CPropertyPage(jotter::IDD_PAGE_DISPLAY) {}
    int m_zoom = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

class CJotterApp : public CWinApp {
public:
    CJotterApp();
    BOOL InitInstance() override;
    int ExitInstance() override;

    // What the dialogs change.
    CString m_name = "Ada";
    int m_count = 3;
    BOOL m_loud = FALSE;
    int m_shade = 1;
    BOOL m_wrap = FALSE;
    int m_zoom = 0;
    // The progress task: its steps, and a look at each step as it is shown.
    int m_progressSteps = 5;
    std::function<void(int step)> m_onProgressStep;

protected:
    afx_msg void OnToolsProgress();
    afx_msg void OnToolsSettings();
    afx_msg void OnToolsOptions();
    afx_msg void OnAppAbout();
    DECLARE_MESSAGE_MAP()
};
