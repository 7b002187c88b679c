// Jotter: the notes program of the window-system tests.
#include "Jotter.h"

using namespace jotter;

// Runs an MDI text viewer whose message maps route menu commands to the application object. An
// opened file reaches CNoteDoc::Serialize, which fills m_lines, and CNoteView::OnDraw paints them.
// The settings and options commands copy the application's values into dialog members,
// DoDataExchange moves these to and from the controls, and they are copied back after IDOK. The
// progress command instead works through its whole loop inside its handler.
IMPLEMENT_DYNCREATE(CNoteDoc, CDocument)
IMPLEMENT_DYNCREATE(CNoteView, CView)
IMPLEMENT_DYNCREATE(CNoteFrame, CMDIChildWnd)
IMPLEMENT_DYNAMIC(CJotterFrame, CMDIFrameWnd)

void CNoteDoc::Serialize(CArchive& ar)
{
    if (ar.IsLoading()) {
        // Loading appends, so lines left from an earlier load must go first.
        m_lines.clear();
        CString line;
        while (ar.ReadString(line))
            m_lines.push_back(line);
    } else {
        for (const CString& line : m_lines) {
            ar.WriteString(line);
            // WriteString adds no line end of its own. The last line gets one too: "a" and "b" are
            // stored as "a\nb\n".
            ar.WriteString("\n");
        }
    }
}

void CNoteView::OnDraw(CDC* dc)
{
    // Lines are drawn at a fixed pitch whatever the font: tops at 4, 20, 36 and so on.
    int y = 4;
    for (const CString& line : GetDocument()->m_lines) {
        dc->TextOut(6, y, line);
        y += 16;
    }
}

BEGIN_MESSAGE_MAP(CJotterFrame, CMDIFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

int CJotterFrame::OnCreate(LPCREATESTRUCT cs)
{
    // Returning -1 from WM_CREATE makes the creation of the window fail, so a frame without its
    // bars never opens and LoadFrame reports the failure.
    if (CMDIFrameWnd::OnCreate(cs) == -1)
        return -1;
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 4))
        return -1;
    // Both the bar and the frame must allow docking before DockControlBar can place the bar.
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return 0;
}

void CSettingsDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_NAME, m_name);
    DDV_MaxChars(dx, m_name, 20);
    DDX_Text(dx, IDC_COUNT, m_count);
    // Each check follows the transfer of its own field, because a failed check returns the user to
    // the control exchanged last. On OK a count of 42 ends the exchange here: the dialog stays
    // open, and m_loud and m_shade are not yet read.
    DDV_MinMaxInt(dx, m_count, 1, 10);
    DDX_Check(dx, IDC_LOUD, m_loud);
    DDX_CBIndex(dx, IDC_SHADE, m_shade);
}

void CJotterProgressDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // The first exchange, run while the dialog is being created, attaches both members to their
    // controls; OnToolsProgress can therefore use them as soon as Create succeeds.
    DDX_Control(dx, IDC_PROMPT, m_prompt);
    DDX_Control(dx, IDC_BAR, m_bar);
}

void CGeneralPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Check(dx, IDC_WRAP, m_wrap);
}

void CDisplayPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_CBIndex(dx, IDC_ZOOM, m_zoom);
}

BEGIN_MESSAGE_MAP(CJotterApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
    ON_COMMAND(ID_TOOLS_PROGRESS, OnToolsProgress)
    ON_COMMAND(ID_TOOLS_SETTINGS, OnToolsSettings)
    ON_COMMAND(ID_TOOLS_OPTIONS, OnToolsOptions)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CJotterApp::CJotterApp() : CWinApp(nullptr) {}

BOOL CJotterApp::InitInstance()
{
    // Must precede LoadStdProfileSettings, which would otherwise read the recent files from an INI
    // file instead of the registry.
    SetRegistryKey("Tkx Samples");
    LoadStdProfileSettings(4);
    // The application owns the template from here on. It has to be there before
    // ProcessShellCommand, which may open a file through it.
    AddDocTemplate(new CMultiDocTemplate(IDR_NOTETYPE, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteFrame),
                                         RUNTIME_CLASS(CNoteView)));
    auto* frame = new CJotterFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        delete frame;
        return FALSE;
    }
    m_pMainWnd = frame;
    // A fixed place, so that screenshots are the same in every run.
    frame->MoveWindow(0, 0, 640, 480);
    frame->DragAcceptFiles();
    CCommandLineInfo info;
    ParseCommandLine(info);
    // A command line that names no file asks for a new document; turning that into nothing lets
    // the program start without a note.
    if (info.m_nShellCommand == CCommandLineInfo::FileNew)
        info.m_nShellCommand = CCommandLineInfo::FileNothing;
    if (!ProcessShellCommand(info))
        return FALSE;
    frame->ShowWindow(m_nCmdShow);
    frame->UpdateWindow();
    return TRUE;
}

int CJotterApp::ExitInstance() { return CWinApp::ExitInstance(); }

void CJotterApp::OnToolsProgress()
{
    // The task runs without pumping messages: the dialog shows each step as it is set.
    CJotterProgressDlg dialog;
    if (!dialog.Create(IDD_PROGRESS, m_pMainWnd))
        return;
    // The range ends at the step count, so with 5 steps of 1 the last StepIt fills the bar. The
    // cast limits the count to 32767.
    dialog.m_bar.SetRange(0, static_cast<short>(m_progressSteps));
    dialog.m_bar.SetStep(1);
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateWindow();
    BeginWaitCursor();
    for (int step = 1; step <= m_progressSteps; ++step) {
        CString prompt;
        prompt.Format("Step %d of %d", step, m_progressSteps);
        dialog.m_prompt.SetWindowText(prompt);
        dialog.m_bar.StepIt();
        // Called after both the prompt and the bar are set, so at step 3 of 5 the callback finds
        // "Step 3 of 5" and position 3.
        if (m_onProgressStep)
            m_onProgressStep(step);
    }
    EndWaitCursor();
    // The dialog object lives on the stack, so its window is destroyed before the object goes out
    // of scope.
    dialog.DestroyWindow();
}

void CJotterApp::OnToolsSettings()
{
    CSettingsDlg dialog(m_pMainWnd);
    dialog.m_name = m_name;
    dialog.m_count = m_count;
    dialog.m_loud = m_loud;
    dialog.m_shade = m_shade;
    if (dialog.DoModal() != IDOK)
        return;
    m_name = dialog.m_name;
    m_count = dialog.m_count;
    m_loud = dialog.m_loud;
    m_shade = dialog.m_shade;
}

void CJotterApp::OnToolsOptions()
{
    CPropertySheet sheet("Options", m_pMainWnd);
    CGeneralPage general;
    CDisplayPage display;
    general.m_wrap = m_wrap;
    display.m_zoom = m_zoom;
    // The sheet keeps pointers to the pages, which must therefore outlive DoModal. The order of
    // adding gives the page indexes: general is 0, display is 1.
    sheet.AddPage(&general);
    sheet.AddPage(&display);
    if (sheet.DoModal() != IDOK)
        return;
    m_wrap = general.m_wrap;
    m_zoom = display.m_zoom;
}

void CJotterApp::OnAppAbout() { AfxMessageBox("Jotter 1.0", MB_OK | MB_ICONINFORMATION); }
