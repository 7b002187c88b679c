// The MDI frame and its children: the MDI client with the Window menu, the menu swap to the
// active child's template menu and back, routing to the active child first, accelerators, the
// Window commands and the titles ("App - Doc", "App - [Doc]" while the child is maximised).
#include "platform/ui/mfc/MdiFrame.h"

#include "platform/ui/mfc/Doc.h"
#include "platform/ui/mfc/DocTemplate.h"
#include "platform/ui/mfc/View.h"
#include "platform/ui/mfc/WinApp.h"
#include "platform/ui/mfc/WndClasses.h"
#include "platform/ui/resources/WinResources.h"

// Keeps an MDI frame and its child windows in step without storing which child is active:
// MDIGetActive asks the client window each time, and commands, keys, titles and menus start from
// its answer. A child is made by a message to the client, so the frame's client must exist first.
// When activation moves, the child's OnMDIActivate tells its view, refreshes the titles and has
// the frame swap menus. LoadFrame must have recorded m_hMenuDefault by the time the last child
// goes, since that is the menu put back.
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_COMMAND_EX(ID_WINDOW_ARRANGE, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_CASCADE, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
    ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
    ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateMDIWindowCmd)
    ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_MDIACTIVATE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

// ---- CMDIFrameWnd --------------------------------------------------------------------------

BOOL CMDIFrameWnd::LoadFrame(UINT resourceId, DWORD defaultStyle, CWnd* parent, CCreateContext* context)
{
    if (!CFrameWnd::LoadFrame(resourceId, defaultStyle, parent, context))
        return FALSE;
    // The frame's own menu is the one it shows while no child is active.
    m_hMenuDefault = ::GetMenu(m_hWnd);
    return TRUE;
}

// Only fills in a class name when the caller gave none. CFrameWnd::PreCreateWindow is not called,
// so a change made there does not reach an MDI frame.
BOOL CMDIFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // An MDI frame shows "App - Doc" (no FWS_PREFIXTITLE).
    if (!cs.lpszClass)
        cs.lpszClass = AFX_WNDMDIFRAME;
    return TRUE;
}

HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU menuBar)
{
    if (!menuBar)
        return nullptr;
    // Searches from the right end of the bar, so if two popups hold a command in the range, the
    // rightmost one wins.
    for (int i = ::GetMenuItemCount(menuBar) - 1; i >= 0; --i) {
        HMENU popup = ::GetSubMenu(menuBar, i);
        if (!popup)
            continue;
        for (int k = 0, n = ::GetMenuItemCount(popup); k < n; ++k) {
            // Only direct items count: an item that opens a submenu gives 0xFFFFFFFF and a
            // separator normally gives 0, both outside the range. ID_WINDOW_CASCADE, 0xE132, lies
            // between 0xE130 and 0xE13F and so marks its popup.
            UINT id = ::GetMenuItemID(popup, k);
            if (id >= AFX_IDM_WINDOW_FIRST && id <= AFX_IDM_WINDOW_LAST)
                return popup;
        }
    }
    return nullptr;
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT cs, CCreateContext*)
{
    return CreateClient(cs, CMenu::FromHandle(GetWindowMenuPopup(::GetMenu(m_hWnd))));
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT, CMenu* windowMenu)
{
    // The client lists its children in this popup and numbers them from 0xFF00, so the third child
    // is 0xFF02. No other command may use ids from there up, or picking it would be taken for
    // picking a child.
    CLIENTCREATESTRUCT ccs{windowMenu ? windowMenu->m_hMenu : nullptr, AFX_IDM_FIRST_MDICHILD};
    // MDIS_ALLCHILDSTYLES lets a child keep the styles it asks for; without it the client applies
    // its own default set.
    DWORD style = WS_VISIBLE | WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES;
    m_hWndMDIClient = ::CreateWindowExA(0, "MDICLIENT", nullptr, style, 0, 0, 0, 0, m_hWnd,
                                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)), nullptr, &ccs);
    return m_hWndMDIClient != nullptr;
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // DefFrameProc needs the client's handle because it passes on what concerns the children, such
    // as a child picked in the Window menu, and fits the client to the frame on WM_SIZE. Ending in
    // DefWindowProc instead would break both.
    return ::DefFrameProcA(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg)
{
    // The active child first (its template's accelerators), then the frame's own, then the
    // MDI keys (Ctrl+F4, Ctrl+F6).
    CMDIChildWnd* child = MDIGetActive();
    if (child && child->PreTranslateMessage(msg))
        return TRUE;
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
        if (m_hAccelTable && ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg))
            return TRUE;
        // The MDI system keys act on key-down only, so key-up and character messages skip this
        // call. Coming last, it lets an accelerator table redefine such a key.
        if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && ::TranslateMDISysAccel(m_hWndMDIClient, msg))
            return TRUE;
    }
    return FALSE;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    CMDIChildWnd* child = MDIGetActive();
    // A child that handles the command ends the search, so the frame's own handler for the same id
    // runs only when the child declines it or no child is active.
    if (child && child->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame()
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument()
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveDocument() : CFrameWnd::GetActiveDocument();
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    if (!m_hWnd || !(GetStyle() & FWS_ADDTOTITLE))
        return;
    BOOL maximized = FALSE;
    CMDIChildWnd* child = MDIGetActive(&maximized);
    CString text;
    CDocument* doc = child ? child->GetActiveDocument() : nullptr;
    // For an application "App" and a document "Notes", a restored child gives "App - Notes" and a
    // maximised one "App - [Notes]". The maximised case falls to the last branch here and gets its
    // bracketed part below.
    if (addToTitle && child && !maximized && doc) {
        text = TitleForDocument(doc->GetTitle());
    } else if (child && !maximized) {
        // A child without a document, or a call with addToTitle FALSE, shows the child's stored
        // title; an empty one is passed as null so that it counts as no document name.
        CString childTitle = child->GetTitle();
        text = TitleForDocument(childTitle.IsEmpty() ? nullptr : static_cast<LPCSTR>(childTitle));
    } else {
        text = TitleForDocument(nullptr);
    }
    // A maximised child's title joins the frame's, as "App - [Doc]".
    if (child && maximized) {
        CString childText;
        // The window text is read rather than the document's title because it carries the window
        // number, as in "App - [Notes:2]".
        child->GetWindowText(childText);
        if (!childText.IsEmpty())
            text += CString(" - [") + childText + "]";
    }
    CString current;
    GetWindowText(current);
    if (current != text)
        SetWindowText(text);
}

void CMDIFrameWnd::OnUpdateFrameMenu(HMENU alternative)
{
    if (!m_hWndMDIClient)
        return;
    // A child without a menu of its own passes null and so gets the frame's menu. WM_MDISETMENU
    // also moves the list of children to the new bar's Window popup, which a plain SetMenu would
    // not do; if the bar already shows this menu, only the list is refreshed.
    HMENU menu = alternative ? alternative : m_hMenuDefault;
    if (menu && ::GetMenu(m_hWnd) != menu)
        ::SendMessageA(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(menu),
                       reinterpret_cast<LPARAM>(GetWindowMenuPopup(menu)));
    else
        ::SendMessageA(m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    // The client does not redraw the bar after either message, so it is done here.
    DrawMenuBar();
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const
{
    // The client writes the maximised state through lParam; without a client it stays FALSE.
    BOOL zoomed = FALSE;
    HWND active = m_hWndMDIClient
                      ? reinterpret_cast<HWND>(::SendMessageA(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&zoomed)))
                      : nullptr;
    if (maximized)
        *maximized = zoomed;
    // Null when no child is active or the active window is not a CMDIChildWnd object. The flag can
    // still be TRUE in the second case, so callers must test the child as well.
    return dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(active));
}

void CMDIFrameWnd::MDIActivate(CWnd* child)
{
    ::SendMessageA(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(SafeHwnd(child)), 0);
}

CMenu* CMDIFrameWnd::MDISetMenu(CMenu* frameMenu, CMenu* windowMenu)
{
    // Unlike OnUpdateFrameMenu, this leaves the redraw of the menu bar to the caller.
    auto old = reinterpret_cast<HMENU>(::SendMessageA(m_hWndMDIClient, WM_MDISETMENU,
                                                       reinterpret_cast<WPARAM>(frameMenu ? frameMenu->m_hMenu : nullptr),
                                                       reinterpret_cast<LPARAM>(windowMenu ? windowMenu->m_hMenu : nullptr)));
    return CMenu::FromHandle(old);
}

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT id)
{
    // TRUE ends the routing of the command; FALSE lets it go on to other handlers.
    switch (id) {
    case ID_WINDOW_ARRANGE: MDIIconArrange(); return TRUE;
    case ID_WINDOW_CASCADE: MDICascade(); return TRUE;
    case ID_WINDOW_TILE_HORZ: MDITile(MDITILE_HORIZONTAL); return TRUE;
    case ID_WINDOW_TILE_VERT: MDITile(MDITILE_VERTICAL); return TRUE;
    default: return FALSE;
    }
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* ui) { ui->Enable(MDIGetActive() != nullptr); }

void CMDIFrameWnd::OnWindowNew()
{
    // Another frame on the active document.
    CMDIChildWnd* active = MDIGetActive();
    CDocument* doc = active ? active->GetActiveDocument() : nullptr;
    CDocTemplate* docTemplate = doc ? doc->GetDocTemplate() : nullptr;
    if (!docTemplate)
        return;
    CFrameWnd* frame = docTemplate->CreateNewFrame(doc, active);
    if (!frame) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        return;
    }
    // CMDIChildWnd::LoadFrame sends WM_INITIALUPDATE only when it has no creation context, so a
    // frame made from a template needs this separate step once it exists.
    docTemplate->InitialUpdateFrame(frame, doc);
}

// ---- CMDIChildWnd ------------------------------------------------------------------------

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    // The child's parent is the client and the client's parent is the frame, hence two steps up.
    // The result is null while the child has no window, so callers check it.
    HWND client = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    return dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(client ? ::GetParent(client) : nullptr));
}

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD defaultStyle, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resourceId;
    CString full;
    if (full.LoadString(resourceId))
        AfxExtractSubString(m_strTitle, full, 0);
    // The template's menu and accelerators, in place before the child is first activated.
    if (context)
        if (auto* t = dynamic_cast<CMultiDocTemplate*>(context->m_pNewDocTemplate))
            SetHandles(t->m_hMenuShared, t->m_hAccelTable);
    auto* frame = dynamic_cast<CMDIFrameWnd*>(parent);
    if (!frame)
        frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    HICON icon = ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(resourceId));
    // The icon stays in a local variable until Create succeeds: a failed Create can already have
    // deleted this object through PostNcDestroy, so the failure path must touch no member.
    if (!Create(nullptr, m_strTitle, defaultStyle, rectDefault, frame, context)) {
        if (icon)
            ::DestroyIcon(icon);
        return FALSE;
    }
    if ((m_hIcon = icon) != nullptr)
        SetIcon(icon, TRUE);
    if (!context)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

BOOL CMDIChildWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CMDIFrameWnd* parent,
                          CCreateContext* context)
{
    if (!parent)
        parent = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    // On each failure path of this method the object is disposed of through PostNcDestroy, so it
    // must be heap-allocated and the caller must not use it after FALSE.
    if (!parent || !parent->m_hWndMDIClient) {
        PostNcDestroy();
        return FALSE;
    }
    tkx::mfc::RegisterFrameworkClasses();
    // rect.left alone decides: CW_USEDEFAULT there makes the client choose position and size.
    // Otherwise edges become a size, so {10, 20, 310, 220} gives 300 by 200 at (10, 20).
    bool byDefault = rect.left == CW_USEDEFAULT;
    CREATESTRUCT cs{};
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style | WS_CHILD);
    cs.x = byDefault ? CW_USEDEFAULT : rect.left;
    cs.y = byDefault ? CW_USEDEFAULT : rect.top;
    cs.cx = byDefault ? CW_USEDEFAULT : rect.right - rect.left;
    cs.cy = byDefault ? CW_USEDEFAULT : rect.bottom - rect.top;
    cs.hwndParent = parent->m_hWndMDIClient;
    cs.lpCreateParams = context;
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    m_strTitle = cs.lpszName ? cs.lpszName : "";
    // Built after PreCreateWindow so that a class name, style or position changed there is used.
    // The context travels in lParam, where OnCreate picks it up.
    MDICREATESTRUCTA mcs{cs.lpszClass, cs.lpszName, nullptr, cs.x, cs.y, cs.cx, cs.cy, static_cast<DWORD>(cs.style),
                         reinterpret_cast<LPARAM>(context)};
    // The client makes the window; the hook gives it to this object before its first message.
    CWnd* outer = tkx::mfc::HookWindowCreate(this);
    HWND window = reinterpret_cast<HWND>(::SendMessageA(parent->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    bool hooked = tkx::mfc::UnhookWindowCreate(outer);
    if (!window) {
        // If the window was attached to this object and then failed, its destruction has already
        // run PostNcDestroy; a second call would delete the object twice.
        if (!hooked)
            PostNcDestroy();
        return FALSE;
    }
    return TRUE;
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CHILD;
    return CFrameWnd::PreCreateWindow(cs);
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT cs)
{
    // The client passes its MDI record; the creation context is in its lParam.
    auto* mcs = static_cast<MDICREATESTRUCTA*>(cs->lpCreateParams);
    return OnCreateHelper(cs, mcs ? reinterpret_cast<CCreateContext*>(mcs->lParam) : nullptr);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* msg)
{
    // The child's accelerators (its template's) act in its MDI frame, which has the menu.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
        HACCEL table = GetDefaultAccelerator();
        CMDIFrameWnd* frame = GetMDIFrame();
        // The command goes to the frame's window, and the frame's OnCmdMsg then offers it to the
        // active child first, so it still reaches this child's view and document.
        return table && frame && ::TranslateAcceleratorA(frame->m_hWnd, table, msg);
    }
    return FALSE;
}

HACCEL CMDIChildWnd::GetDefaultAccelerator()
{
    // A document's own accelerator table replaces the template's entirely; the two are not merged.
    CDocument* doc = GetActiveDocument();
    if (doc)
        if (HACCEL own = doc->GetDefaultAccelerator())
            return own;
    return m_hAccelTable;
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The default handling runs first so that the new text is already in place when the frame
    // reads it back with GetWindowText.
    LRESULT result = ::DefMDIChildProcA(m_hWnd, message, wParam, lParam);
    if (message == WM_SETTEXT)
        if (CMDIFrameWnd* frame = GetMDIFrame())
            if (frame->MDIGetActive() == this && IsZoomed())
                frame->OnUpdateFrameTitle(TRUE);
    return result;
}

BOOL CMDIChildWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Both the frame and its handle are fetched before the destruction, because the child's parent
    // chain is gone afterwards and this object may be deleted. After MDIDestroy only these locals
    // are used.
    CMDIFrameWnd* frame = GetMDIFrame();
    HWND frameWindow = frame ? frame->m_hWnd : nullptr;
    MDIDestroy();
    if (frameWindow && ::IsWindow(frameWindow))
        frame->OnUpdateFrameTitle(TRUE);
    return TRUE;
}

void CMDIChildWnd::MDIDestroy()
{
    HWND client = ::GetParent(m_hWnd);
    // Going through the client lets it activate another child and drop this one from the Window
    // menu's list.
    if (client)
        ::SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
    else
        CWnd::DestroyWindow();
}

void CMDIChildWnd::MDIActivate()
{
    if (HWND client = ::GetParent(m_hWnd))
        ::SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIMaximize()
{
    if (HWND client = ::GetParent(m_hWnd))
        ::SendMessageA(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIRestore()
{
    if (HWND client = ::GetParent(m_hWnd))
        ::SendMessageA(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::ActivateFrame(int cmdShow)
{
    // -1 means the state is chosen here: a minimised child is restored, a hidden one is shown, and
    // a visible one keeps its state, so a maximised child stays maximised.
    if (cmdShow == -1)
        cmdShow = IsIconic() ? SW_RESTORE : (IsWindowVisible() ? -1 : SW_SHOW);
    if (cmdShow != -1)
        ShowWindow(cmdShow);
    MDIActivate();
    if (CMDIFrameWnd* frame = GetMDIFrame()) {
        // A hidden frame is brought up with its child, except when it is the application's main
        // window, which is left hidden.
        if (!frame->IsWindowVisible() && AfxGetMainWnd() != frame)
            frame->ActivateFrame();
        frame->OnUpdateFrameTitle(TRUE);
    }
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    CMDIFrameWnd* frame = GetMDIFrame();
    if (frame)
        frame->OnUpdateFrameTitle(addToTitle);
    // The frame's title has been updated by now even if this child's own caption does not follow
    // its document.
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* doc = GetActiveDocument();
    if (!addToTitle || !doc)
        return;
    CString text = doc->GetTitle();
    // The second window of "Notes" becomes "Notes:2"; -1 and 0 add nothing. The buffer has room
    // for the colon, ten digits and the terminator.
    if (m_nWindow > 0) {
        char number[16];
        std::snprintf(number, sizeof number, ":%d", m_nWindow);
        text += number;
    }
    CString current;
    GetWindowText(current);
    // While the child is active and maximised, setting the text passes through DefWindowProc,
    // which makes the frame copy the new caption; the frame's update at the start may still have
    // used the old one.
    if (current != text)
        SetWindowText(text);
}

void CMDIChildWnd::OnMDIActivate(BOOL activate, CWnd* activated, CWnd*)
{
    CView* view = GetActiveView();
    if (!activate && view)
        view->OnActivateView(FALSE, view, view);
    // FALSE only when this child loses activation and no other gains it, which takes the
    // document's name out of the title.
    OnUpdateFrameTitle(activate || activated != nullptr);
    if (activate && view)
        view->OnActivateView(TRUE, view, view);
    CMDIFrameWnd* frame = GetMDIFrame();
    if (!frame)
        return;
    // A child that loses to another leaves the menu alone, since the other sets its own on
    // activation; switching to the frame's menu in between would be wasted work.
    if (activate)
        frame->OnUpdateFrameMenu(m_hMenuShared);
    else if (!activated)
        frame->OnUpdateFrameMenu(nullptr);
}

void CMDIChildWnd::OnSize(UINT type, int cx, int cy)
{
    // DefMDIChildProc has to see WM_SIZE for maximising and moving between maximised children to
    // work, so it runs before the frame's layout.
    Default();
    CFrameWnd::OnSize(type, cx, cy);
    // Maximising or restoring changes how the frame shows the child's title.
    if (CMDIFrameWnd* frame = GetMDIFrame())
        if (frame->MDIGetActive() == this)
            frame->OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::OnDestroy()
{
    // The last child gone: the frame's own menu comes back (the client activates a remaining
    // child itself, which then shows its menu).
    CMDIFrameWnd* frame = GetMDIFrame();
    HWND client = ::GetParent(m_hWnd);
    if (frame && client) {
        bool other = false;
        // This window is still in the client's list during WM_DESTROY, so it is skipped by handle;
        // the cast passes over windows in the client that are not children of this class.
        for (HWND h = ::GetWindow(client, GW_CHILD); h && !other; h = ::GetWindow(h, GW_HWNDNEXT))
            other = h != m_hWnd && dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(h)) != nullptr;
        if (!other)
            frame->OnUpdateFrameMenu(nullptr);
        // The title is left for idle time, when the client no longer counts this child and can
        // report the remaining active one.
        frame->DelayUpdateFrameTitle();
    }
    CFrameWnd::OnDestroy();
}
