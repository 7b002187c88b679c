// Control bars of frames: CControlBar (the bar styles, docking sides, idle updates of its items
// through update handlers, fly-by prompts), CToolBar over the tool-bar control (buttons from a
// tool-bar resource and its bitmap) and CStatusBar over the status-bar control (a stretching
// message pane and indicator panes sized from their strings).
#pragma once

#include <vector>

#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/mfc/Frame.h"

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar() = default;
    ~CControlBar() override;

    // The bar's own styles (CBRS_xxx), apart from the window style.
    DWORD GetBarStyle() const { return m_dwStyle; }
    virtual void SetBarStyle(DWORD style);
    void EnableDocking(DWORD dockStyle);
    BOOL IsVisible() const { return m_hWnd && (GetStyle() & WS_VISIBLE); }
    BOOL IsFloating() const { return FALSE; }
    int GetCount() const { return static_cast<int>(m_nCount); }
    // The size the bar takes along its side (a horizontal bar: its height).
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
    // Runs the update handlers of the bar's items through `target` (the frame).
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;
    CFrameWnd* GetDockingFrame() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    UINT m_nCount = 0;
    CFrameWnd* m_pDockSite = nullptr;

protected:
    // Finishes a bar's creation: joins the frame and lays it out.
    void Joined();
    // The command under a client point (fly-by prompts), 0 for none.
    virtual UINT CommandAt(CPoint) { return 0; }
    UINT m_nFlyBy = 0;
};

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar() = default;
    ~CToolBar() override;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = 0, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                  CRect borders = CRect(0, 0, 0, 0), UINT id = AFX_IDW_TOOLBAR);
    // The buttons of tool-bar resource `id` with the images of bitmap `id`.
    BOOL LoadToolBar(UINT id);
    BOOL LoadBitmap(UINT id);
    BOOL SetButtons(const UINT* ids, int count);
    void SetSizes(SIZE button, SIZE image);
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    void GetItemRect(int index, LPRECT rect) const;

    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

protected:
    UINT CommandAt(CPoint point) override;
    HBITMAP m_hBitmap = nullptr;
    std::vector<UINT> m_ids;
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar() = default;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    // One pane per id: ID_SEPARATOR for the message pane, which stretches; an indicator pane is
    // as wide as its string resource.
    BOOL SetIndicators(const UINT* ids, int count);
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    BOOL SetPaneText(int index, LPCSTR text, BOOL update = TRUE);
    CString GetPaneText(int index) const;
    void GetPaneText(int index, CString& text) const { text = GetPaneText(index); }
    void GetItemRect(int index, LPRECT rect) const;

    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    struct Pane {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        CString text;
    };
    std::vector<Pane> m_panes;
    void Layout();
    void Show(int index);
};
