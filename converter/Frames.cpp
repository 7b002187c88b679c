// The converter's main and child frames.
#include "converter/Frames.h"

#include "converter/ConvertApp.h"
#include "converter/Resource.h"
#include "foundation/files/ZFilePath.h"

// Builds the main window with its docked tool bar and status bar, and tells the windows below
// either frame when that frame moves. The main frame's placement is restored as the last step of
// OnCreate and saved under the same name when the window is destroyed. A drop divides on the Ctrl
// key: with it, each path goes one by one to the application's ConvertDroppedFile; without it, the
// framework handles the drop.
IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)
IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_MOVE()
    ON_WM_DESTROY()
    ON_WM_DROPFILES()
END_MESSAGE_MAP()

namespace {

const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// Null when the running application is not a CConvertApp, so callers test the result before they
// use it.
CConvertApp* App() { return dynamic_cast<CConvertApp*>(AfxGetApp()); }

}  // namespace

int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CMDIFrameWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, sizeof kIndicators / sizeof kIndicators[0]))
        return -1;
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    // Docking comes after both EnableDocking calls: the bar and the frame must each accept a side
    // first.
    DockControlBar(&m_wndToolBar);
    if (CConvertApp* app = App())
        app->RestoreWindowPlacement(this, "MainFrame");
    return 0;
}

void CMainFrame::OnDestroy()
{
    CMDIFrameWnd::OnDestroy();
    // The window handle is still valid while WM_DESTROY is handled, so the placement can be read
    // after the base class has run.
    if (CConvertApp* app = App())
        app->SaveWindowPlacement(this, "MainFrame");
}

void CMainFrame::OnMove(int x, int y)
{
    CMDIFrameWnd::OnMove(x, y);
    SendMessageToDescendants(WM_FRAME_MOVED, 0, 0, TRUE, FALSE);
}

void CMainFrame::OnDropFiles(HDROP drop)
{
    // Without Ctrl the framework opens each file as a document.
    if (!(GetAsyncKeyState(VK_CONTROL) & 0x8000)) {
        CMDIFrameWnd::OnDropFiles(drop);
        return;
    }
    SetActiveWindow();
    // The index 0xFFFFFFFF asks for the number of dropped files instead of a path.
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    CConvertApp* app = App();
    for (UINT i = 0; i < count && app; ++i) {
        char path[MAX_PATH + 1] = {};
        DragQueryFileA(drop, i, path, MAX_PATH);
        ZFilePath file(path, TKX_BASE_NONE);
        // Resolved before the conversion, so a dropped shortcut converts the course it points to.
        file.ResolveShortcut(this, 0);
        app->ConvertDroppedFile(file.GetFullPath());
    }
    // Released in every case, also when there was nothing in it.
    DragFinish(drop);
}

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
    ON_WM_MOVE()
END_MESSAGE_MAP()

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style &= ~static_cast<LONG>(FWS_ADDTOTITLE);
    return CMDIChildWnd::PreCreateWindow(cs);
}

void CChildFrame::OnMove(int x, int y)
{
    CMDIChildWnd::OnMove(x, y);
    SendMessageToDescendants(WM_FRAME_MOVED, 0, 0, TRUE, FALSE);
}
