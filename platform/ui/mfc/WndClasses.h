// The framework's window classes: plain windows, frames and views, MDI frames and control bars,
// registered once with DefWindowProc as their procedure (the window objects take the windows
// over as they are made), and classes made to order by AfxRegisterWndClass.
#pragma once

#include "platform/ui/WinUser.h"

#define AFX_WND "AfxWnd"
#define AFX_WNDFRAMEORVIEW "AfxFrameOrView"
#define AFX_WNDMDIFRAME "AfxMDIFrame"
#define AFX_WNDCONTROLBAR "AfxControlBar"

namespace tkx::mfc {
void RegisterFrameworkClasses();
}  // namespace tkx::mfc

// A class with this style, cursor, background and icon (the same name for the same four); the
// name stays valid for the run.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr, HICON icon = nullptr);
