// The converter's windows: the MDI main frame with its tool bar and status bar, which takes
// dropped files (Ctrl held: the batch conversion), and a course's child frame.
#pragma once

#include "platform/ui/mfc/AfxWin.h"

// The message sent to every window below a frame that moved; nothing acts on it.
#define WM_FRAME_MOVED 0x8016

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame() = default;
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnDestroy();
    afx_msg void OnDropFiles(HDROP drop);
    DECLARE_MESSAGE_MAP()
};

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    // The document sets the title: the framework never overwrites it.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    afx_msg void OnMove(int x, int y);
    DECLARE_MESSAGE_MAP()
};
