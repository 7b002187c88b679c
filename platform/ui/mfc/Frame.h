// CFrameWnd, the framework's frame window: loads its menu, accelerators, icon and title from one
// resource id, makes its view from a creation context, lays out its control bars and the view,
// routes commands (active view and its document, frame, application), keeps its title after the
// active document, shows command prompts in the status bar and updates menus and bars.
#pragma once

#include <vector>

#include "platform/ui/mfc/FrameDefs.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/mfc/Wnd.h"

class CView;
class CDocument;
class CDocTemplate;
class CControlBar;

// What a frame needs to make its view and join its document.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    static const CRect rectDefault;  // CW_USEDEFAULT everywhere

    // Creates the frame with the menu, accelerators, icon and title (the string's first field)
    // of `resourceId`. Without a context the new frame's descendants get WM_INITIALUPDATE.
    virtual BOOL LoadFrame(UINT resourceId, DWORD defaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style = WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                CWnd* parent = nullptr, LPCSTR menuName = nullptr, DWORD exStyle = 0, CCreateContext* context = nullptr);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;  // a frame deletes itself

    // ---- Views and documents.
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame() { return this; }
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    virtual void ActivateFrame(int cmdShow = -1);
    virtual HACCEL GetDefaultAccelerator();
    virtual BOOL IsFrameWnd() const { return TRUE; }

    // ---- Title.
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    void UpdateFrameTitleForDocument(LPCSTR docName);
    // The title UpdateFrameTitleForDocument gives: "App - Doc", "Doc - App" with FWS_PREFIXTITLE.
    CString TitleForDocument(LPCSTR docName) const;
    CString GetTitle() const { return m_strTitle; }
    void SetTitle(LPCSTR title) { m_strTitle = title ? title : ""; }
    void DelayUpdateFrameTitle() { m_nIdleFlags |= idleTitle; }

    // ---- Layout and control bars.
    virtual void RecalcLayout(BOOL notify = TRUE);
    void DelayRecalcLayout() { m_nIdleFlags |= idleLayout; }
    // Bars with ids in [first, last] take their room along the client area's edges; the window
    // with `leftOverId` gets the rest.
    void RepositionBars(UINT first, UINT last, UINT leftOverId, LPRECT leftOver = nullptr);
    void EnableDocking(DWORD dockStyle);
    // Docks the bar to the side it names (AFX_IDW_DOCKBAR_xxx), or the first side both allow.
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
    CControlBar* GetControlBar(UINT id);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);
    CWnd* GetMessageBar();
    virtual void GetMessageString(UINT id, CString& message) const;

    // ---- Modal state (a modal window of the frame runs).
    void BeginModalState();
    void EndModalState();
    BOOL InModalState() const { return m_cModalStack > 0; }

    CString m_strTitle;
    int m_nWindow = -1;           // the window's number among its document's frames, -1 alone
    HMENU m_hMenuDefault = nullptr;
    HACCEL m_hAccelTable = nullptr;
    BOOL m_bAutoMenuEnable = TRUE;
    UINT m_nIDHelp = 0;
    UINT m_nIDTracking = 0;
    UINT m_nIDLastMessage = 0;
    DWORD m_dwDockStyle = 0;
    std::vector<CControlBar*> m_listControlBars;

    enum IdleFlags { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };
    UINT m_nIdleFlags = 0;

    // ---- Handlers.
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    int OnCreateHelper(LPCREATESTRUCT cs, CCreateContext* context);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* oldWindow);
    afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    afx_msg void OnMenuSelect(UINT item, UINT flags, HMENU menu);
    afx_msg void OnDropFiles(HDROP drop);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPopMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdateControlBarMenu(CCmdUI* ui);
    afx_msg BOOL OnBarCheck(UINT id);
    afx_msg void OnUpdateKeyIndicator(CCmdUI* ui);
    afx_msg void OnToolTipText(NMHDR* header, LRESULT* result);

protected:
    CView* m_pViewActive = nullptr;
    HICON m_hIcon = nullptr;         // the icon of the frame's resource id, freed with the frame
    HACCEL m_hAccelOwned = nullptr;  // the accelerators the frame loaded itself
    int m_cModalStack = 0;
    std::vector<HWND> m_disabledForModal;
    DECLARE_MESSAGE_MAP()
};

// The first field of a '\n'-separated string (AfxExtractSubString).
BOOL AfxExtractSubString(CString& out, LPCSTR full, int index, char separator = '\n');
