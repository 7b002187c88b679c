// CFrameWnd: loading from a resource id, the view of the creation context, the layout of bars
// and view, command routing, titles, status-bar prompts, menu and bar updates, closing and
// dropped files; CWnd::GetParentFrame and GetTopLevelFrame.
#include "platform/ui/mfc/Frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ui/mfc/ControlBars.h"
#include "platform/ui/mfc/Doc.h"
#include "platform/ui/mfc/View.h"
#include "platform/ui/mfc/WinApp.h"
#include "platform/ui/mfc/WndClasses.h"
#include "platform/ui/resources/WinResources.h"
#include "platform/ui/shell/ShellApi.h"

// Frame windows hold a view and control bars, route commands and decide what closing means.
// LoadFrame or Create makes the window; WM_CREATE then builds the view from the creation context,
// and a template finishes with InitialUpdateFrame once the document has content. Layout runs
// through RecalcLayout: bars take their edges in list order and the pane AFX_IDW_PANE_FIRST gets
// the rest. Commands go to the active view, the frame and then the application, so m_pViewActive
// also determines the document used for titles, accelerators and closing. The object deletes
// itself when its window is gone.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// The bar commands use the bar's own window id as command id, so one OnBarCheck and one update
// handler serve both bars through GetControlBar.
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_INITMENUPOPUP()
    ON_WM_MENUSELECT()
    ON_WM_DROPFILES()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_POPMESSAGESTRING, OnPopMessageString)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
    // Tips of every button of the frame's bars.
    {WM_NOTIFY, static_cast<UINT>(TTN_NEEDTEXTA), 0, 0xFFFF, &tkx::mfc::NotifyThunk<&ThisClass::OnToolTipText>},
END_MESSAGE_MAP()

BOOL AfxExtractSubString(CString& out, LPCSTR full, int index, char separator)
{
    // Cleared first, so a failed call leaves an empty string rather than the caller's old text.
    out.Empty();
    if (!full || index < 0)
        return FALSE;
    // Each round skips one field. For "Save the file\nSave" split at the newline, index 1 starts
    // after the break and gives "Save"; index 2 finds no further separator and returns FALSE.
    const char* p = full;
    for (; index > 0; --index) {
        p = std::strchr(p, separator);
        if (!p)
            return FALSE;
        ++p;
    }
    const char* end = std::strchr(p, separator);
    out = end ? CString(p, static_cast<int>(end - p)) : CString(p);
    return TRUE;
}

// ---- CWnd's frame look-ups ------------------------------------------------------------------

CFrameWnd* CWnd::GetParentFrame() const
{
    if (!m_hWnd)
        return nullptr;
    // Starts at the parent, so a frame does not find itself. For an owned popup ::GetParent gives
    // the owner, so the search passes from a popup to the frame that owns it.
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(h)))
            return frame;
    }
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const
{
    if (!m_hWnd)
        return nullptr;
    // A frame that is not a child is its own answer; any other window starts from the frame around
    // it.
    auto* frame = dynamic_cast<CFrameWnd*>(const_cast<CWnd*>(this));
    if (!frame || (GetStyle() & WS_CHILD))
        frame = GetParentFrame();
    // Climbs out of child frames, stopping at the last one found if no further frame encloses it.
    while (frame && (frame->GetStyle() & WS_CHILD)) {
        CFrameWnd* up = frame->GetParentFrame();
        if (!up)
            break;
        frame = up;
    }
    return frame;
}

// ---- Creating ----------------------------------------------------------------------------

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // The bars are the frame's members or owned by it; they no longer lay out against it.
    for (CControlBar* bar : m_listControlBars)
        bar->m_pDockSite = nullptr;
    // Only the table LoadFrame loaded itself is destroyed; m_hAccelTable can hold one belonging to
    // someone else, such as a template.
    if (m_hAccelOwned)
        ::DestroyAcceleratorTable(m_hAccelOwned);
    if (m_hIcon)
        ::DestroyIcon(m_hIcon);
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD defaultStyle, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resourceId;
    CString full;
    // Field 0 of the resource string is the frame's title; without a string the title stays as it
    // was.
    if (full.LoadString(resourceId))
        AfxExtractSubString(m_strTitle, full, 0);
    HMENU menu = ::LoadMenuA(nullptr, MAKEINTRESOURCEA(resourceId));
    // WM_CREATE is handled inside this call, so the view and bars already exist when it returns.
    // After a failure only locals may be used, because the object is gone.
    if (!CreateEx(0, nullptr, m_strTitle, defaultStyle, rectDefault.left, rectDefault.top, CW_USEDEFAULT,
                  CW_USEDEFAULT, SafeHwnd(parent), menu, context)) {
        // A refused frame has deleted itself; the menu was never taken.
        if (menu && ::IsMenu(menu))
            ::DestroyMenu(menu);
        return FALSE;
    }
    // Remembered so that OnDestroy can put the frame's own menu back if another one is showing.
    m_hMenuDefault = ::GetMenu(m_hWnd);
    // A table set before the call is kept and stays outside this frame's ownership.
    if (!m_hAccelTable)
        m_hAccelTable = m_hAccelOwned = ::LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(resourceId));
    if ((m_hIcon = ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(resourceId))) != nullptr)
        SetIcon(m_hIcon, TRUE);
    // With a context the initial update is left to InitialUpdateFrame, which the template calls
    // after the document is loaded; sending it here would show views an empty document.
    if (!context)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                       LPCSTR menuName, DWORD exStyle, CCreateContext* context)
{
    HMENU menu = menuName ? ::LoadMenuA(nullptr, menuName) : nullptr;
    m_strTitle = windowName ? windowName : "";
    // The default rectangle has right and bottom of 0, so subtracting CW_USEDEFAULT would give no
    // usable size; the default is passed on for the size too.
    bool byDefault = rect.left == CW_USEDEFAULT;
    if (!CreateEx(exStyle, className, windowName, style, rect.left, rect.top,
                  byDefault ? CW_USEDEFAULT : rect.right - rect.left, byDefault ? CW_USEDEFAULT : rect.bottom - rect.top,
                  SafeHwnd(parent), menu, context)) {
        if (menu && ::IsMenu(menu))
            ::DestroyMenu(menu);
        return FALSE;
    }
    m_hMenuDefault = ::GetMenu(m_hWnd);
    return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Both LoadFrame and a Create without a class name arrive with null here.
    if (!cs.lpszClass)
        cs.lpszClass = AFX_WNDFRAMEORVIEW;
    // A frame of its own shows "Doc - App".
    if ((cs.style & FWS_ADDTOTITLE) && !(cs.style & WS_CHILD))
        cs.style |= FWS_PREFIXTITLE;
    return TRUE;
}

// The context passed to CreateEx arrives as lpCreateParams and is null when none was given.
int CFrameWnd::OnCreate(LPCREATESTRUCT cs) { return OnCreateHelper(cs, static_cast<CCreateContext*>(cs->lpCreateParams)); }

int CFrameWnd::OnCreateHelper(LPCREATESTRUCT cs, CCreateContext* context)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // Returning -1 from WM_CREATE makes the window system abandon the creation.
    if (!OnCreateClient(cs, context))
        return -1;
    // Posted, not sent, so it is handled after creation, when a status bar made by a derived
    // OnCreate exists to show it.
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    // Without a context or view class the frame is made without a view, which counts as success.
    if (context && context->m_pNewViewClass)
        return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    // The view starts with an empty rectangle; RepositionBars later finds it by its id and gives
    // it the space the bars leave.
    CObject* object = context->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    if (!view) {
        delete object;
        return nullptr;
    }
    // A view that fails to be made deletes itself (PostNcDestroy).
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, id, context))
        return nullptr;
    return view;
}

LRESULT CFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message may have been WM_NCDESTROY and deleted this object, so the test below looks at
    // the message before it touches a member.
    LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    // Bars made by a derived OnCreate are laid out once the whole creation is through.
    if (message == WM_CREATE && result != -1 && m_hWnd)
        RecalcLayout();
    return result;
}

// Frames must therefore be allocated with new, and nobody may use the pointer after the window is
// destroyed.
void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnDestroy()
{
    // The menu bar of a frame is the frame's own; a shared menu (a template's) is taken off
    // first so that the window system does not destroy it with the window.
    if (m_hMenuDefault && ::GetMenu(m_hWnd) != m_hMenuDefault) {
        ::SetMenu(m_hWnd, m_hMenuDefault);
    }
    CWinApp* app = AfxGetApp();
    // Clearing m_pMainWnd also tells OnClose that the main window went away while the documents
    // were closing.
    if (app && app->m_pMainWnd == this) {
        // The main window's end ends the message loop.
        app->m_pMainWnd = nullptr;
        AfxPostQuitMessage(0);
    }
    CWnd::OnDestroy();
}

// ---- Views and documents -------------------------------------------------------------------

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = m_pViewActive;
    if (view == old)
        return;
    // The old view hears of its loss before the new one hears of its gain, and m_pViewActive is
    // null in between.
    m_pViewActive = nullptr;
    if (old && notify)
        old->OnActivateView(FALSE, view, old);
    m_pViewActive = view;
    if (view && notify)
        view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    CView* view = nullptr;
    // If a view is active already, the local stays null and the direct calls to the view below are
    // skipped.
    if (!GetActiveView()) {
        if (auto* pane = dynamic_cast<CView*>(GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE))) {
            view = pane;
            // Set without notification, since the frame may still be hidden; the view gets
            // OnActivateView below once the frame is up.
            SetActiveView(view, FALSE);
        }
    }
    if (makeVisible) {
        // Views update before the frame is shown, so that its first painting finds them ready.
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        if (view && ::IsWindow(view->m_hWnd))
            view->OnActivateFrame(WA_INACTIVE, this);
        int cmdShow = -1;
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == this) {
            // The start-up show command is for the main window's first showing alone; -1
            // afterwards leaves the choice to ActivateFrame.
            cmdShow = app->m_nCmdShow;
            app->m_nCmdShow = -1;
        }
        ActivateFrame(cmdShow);
        if (view && ::IsWindow(view->m_hWnd))
            view->OnActivateView(TRUE, view, view);
    }
    if (doc)
        doc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int cmdShow)
{
    // -1 means choose by state: a hidden frame is shown, a minimised one restored, and a visible
    // one keeps -1, so its size and state stay as they are.
    if (cmdShow == -1) {
        if (!IsWindowVisible())
            cmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            cmdShow = SW_RESTORE;
    }
    if (cmdShow != -1) {
        ShowWindow(cmdShow);
        BringWindowToTop();
    }
    if (::GetActiveWindow() != m_hWnd && !(GetStyle() & WS_CHILD))
        ::SetActiveWindow(m_hWnd);
}

HACCEL CFrameWnd::GetDefaultAccelerator()
{
    // A document's own table takes precedence over the frame's.
    CDocument* doc = GetActiveDocument();
    if (doc)
        if (HACCEL own = doc->GetDefaultAccelerator())
            return own;
    return m_hAccelTable;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    // Only key messages can be accelerators. TRUE tells the caller that the message has become a
    // command and must not be dispatched as well.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
        HACCEL table = GetDefaultAccelerator();
        return table && ::TranslateAcceleratorA(m_hWnd, table, msg);
    }
    return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The active view (and through it its document) first, then the frame, then the application.
    CView* view = GetActiveView();
    // The first handler to return TRUE ends the search, so a view can override a command of the
    // frame or application.
    if (view && view->OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- Title -------------------------------------------------------------------------------

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    // Frames without this style keep whatever title they have.
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* doc = GetActiveDocument();
    if (addToTitle && doc)
        UpdateFrameTitleForDocument(doc->GetTitle());
    else
        UpdateFrameTitleForDocument(nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCSTR docName)
{
    CString text = TitleForDocument(docName);
    CString current;
    GetWindowText(current);
    // Setting an equal text would only redraw the caption.
    if (current != text)
        SetWindowText(text);
}

CString CFrameWnd::TitleForDocument(LPCSTR docName) const
{
    CString text;
    CString doc;
    if (docName) {
        doc = docName;
        // A positive window number is added to the name: "Sheet" in window 2 reads "Sheet:2 - App"
        // with FWS_PREFIXTITLE and "App - Sheet:2" without it.
        if (m_nWindow > 0) {
            char number[16];
            std::snprintf(number, sizeof number, ":%d", m_nWindow);
            doc += number;
        }
    }
    if (GetStyle() & FWS_PREFIXTITLE) {
        if (docName)
            text = doc + " - ";
        text += m_strTitle;
    } else {
        text = m_strTitle;
        if (docName)
            text += CString(" - ") + doc;
    }
    return text;
}

// ---- Layout and bars ---------------------------------------------------------------------

void CFrameWnd::RecalcLayout(BOOL)
{
    // This layout also meets any delayed request, so the idle handler need not repeat it.
    m_nIdleFlags &= ~idleLayout;
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
}

void CFrameWnd::RepositionBars(UINT first, UINT last, UINT leftOverId, LPRECT leftOver)
{
    // A minimised frame has no useful client area, and laying out against it would squash the
    // bars.
    if (!m_hWnd || IsIconic())
        return;
    // The space still free; each bar cuts its strip from it. In an 800 by 600 client area a top
    // bar 28 high and then a status bar 20 high leave the view 28 to 580.
    CRect room;
    GetClientRect(&room);
    for (CControlBar* bar : m_listControlBars) {
        if (!bar->m_hWnd || !bar->IsVisible())
            continue;
        UINT id = static_cast<UINT>(bar->GetDlgCtrlID());
        // Bars whose parent is another window would be placed in the wrong coordinates.
        if (id < first || id > last || ::GetParent(bar->m_hWnd) != m_hWnd)
            continue;
        DWORD align = bar->m_dwStyle & CBRS_ALIGN_ANY;
        // A bar without an alignment counts as horizontal and falls through to the top edge below.
        bool horizontal = (align & CBRS_ORIENT_HORZ) != 0 || align == 0;
        CSize size = bar->CalcFixedLayout(TRUE, horizontal);
        CRect place = room;
        if (align & CBRS_ALIGN_BOTTOM) {
            // The clamps here and in the other branches keep a bar inside the remaining room, so a
            // small frame gives it less than its wish, down to nothing.
            place.top = std::max(room.top, room.bottom - size.cy);
            room.bottom = place.top;
        } else if (align & CBRS_ALIGN_LEFT) {
            place.right = std::min(room.right, room.left + size.cx);
            room.left = place.right;
        } else if (align & CBRS_ALIGN_RIGHT) {
            place.left = std::max(room.left, room.right - size.cx);
            room.right = place.left;
        } else {
            place.bottom = std::min(room.bottom, room.top + size.cy);
            room.top = place.bottom;
        }
        CRect now;
        bar->GetWindowRect(&now);
        ScreenToClient(&now);
        // Bars already in place are left alone, which spares needless size messages and
        // repainting.
        if (now != place)
            ::SetWindowPos(bar->m_hWnd, nullptr, place.left, place.top, place.Width(), place.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (leftOver)
        *leftOver = room;
    // The pane is moved last, when every bar has taken its share.
    if (HWND pane = ::GetDlgItem(m_hWnd, static_cast<int>(leftOverId))) {
        CRect now;
        ::GetWindowRect(pane, &now);
        ScreenToClient(&now);
        if (now != room)
            ::SetWindowPos(pane, nullptr, room.left, room.top, room.Width(), room.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CFrameWnd::OnSize(UINT type, int, int)
{
    // Minimising leaves the layout as it is; restoring sends another size message.
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd*)
{
    // Focus given to the frame belongs to its view, so that typing goes there.
    if (m_pViewActive && ::IsWindow(m_pViewActive->m_hWnd))
        m_pViewActive->SetFocus();
    else
        Default();
}

// Bits other than the four sides are dropped, as DockControlBar intersects this value with the
// bar's own.
void CFrameWnd::EnableDocking(DWORD dockStyle) { m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY; }

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, LPCRECT)
{
    if (!bar)
        return;
    // Remains 0 when no permitted side is found, and the bar is then left undocked. A side named
    // by its dock bar id is taken without checking either dock style.
    DWORD side = 0;
    switch (dockBarId) {
    case AFX_IDW_DOCKBAR_TOP: side = CBRS_ALIGN_TOP; break;
    case AFX_IDW_DOCKBAR_BOTTOM: side = CBRS_ALIGN_BOTTOM; break;
    case AFX_IDW_DOCKBAR_LEFT: side = CBRS_ALIGN_LEFT; break;
    case AFX_IDW_DOCKBAR_RIGHT: side = CBRS_ALIGN_RIGHT; break;
    default: {
        // The side the bar is on when both allow it, else the first side both allow.
        DWORD allowed = bar->m_dwDockStyle & m_dwDockStyle;
        DWORD current = bar->m_dwStyle & CBRS_ALIGN_ANY;
        // A bar at the left, with only top and bottom allowed, gets nothing here and takes the top
        // in the loop.
        if (current & allowed)
            side = current & allowed;
        for (DWORD s : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT})
            if (!side && (allowed & s))
                side = s;
        // Reduces the choice to one side, as a style may carry several alignment bits.
        if (side & CBRS_ALIGN_TOP)
            side = CBRS_ALIGN_TOP;
        else if (side & CBRS_ALIGN_BOTTOM)
            side = CBRS_ALIGN_BOTTOM;
        else if (side & CBRS_ALIGN_LEFT)
            side = CBRS_ALIGN_LEFT;
        else if (side & CBRS_ALIGN_RIGHT)
            side = CBRS_ALIGN_RIGHT;
        break;
    }
    }
    if (!side)
        return;
    // The old alignment and border bits go first; RepositionBars tests the bottom, left and right
    // in turn, and a leftover bit could win over the new side.
    bar->SetBarStyle((bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY)) | side);
    bar->m_pDockSite = this;
    AddControlBar(bar);
    RecalcLayout();
}

CControlBar* CFrameWnd::GetControlBar(UINT id)
{
    for (CControlBar* bar : m_listControlBars)
        if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == id)
            return bar;
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay)
{
    if (!bar || !bar->m_hWnd)
        return;
    bar->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
    // A delayed layout waits for the idle update, so several bars can change at the cost of one
    // layout.
    if (delay)
        DelayRecalcLayout();
    else
        RecalcLayout();
}

void CFrameWnd::AddControlBar(CControlBar* bar)
{
    // A bar listed twice would take its strip twice. Docking a listed bar again keeps its place in
    // the list, and so its turn in the layout.
    if (std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) == m_listControlBars.end())
        m_listControlBars.push_back(bar);
}

void CFrameWnd::RemoveControlBar(CControlBar* bar)
{
    m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), bar), m_listControlBars.end());
}

CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE); }

void CFrameWnd::GetMessageString(UINT id, CString& message) const
{
    CString full;
    // Field 0 is the status-bar prompt; the tip of the same command is field 1, read by
    // OnToolTipText.
    if (full.LoadString(id))
        AfxExtractSubString(message, full, 0);
    else
        message = id == AFX_IDS_IDLEMESSAGE ? AfxFrameworkString(id) : CString();  // "Ready"
}

BOOL CFrameWnd::OnBarCheck(UINT id)
{
    CControlBar* bar = GetControlBar(id);
    // FALSE lets routing continue, so another target can handle a bar this frame does not have.
    if (!bar)
        return FALSE;
    ShowControlBar(bar, !bar->IsVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* ui)
{
    // A document frame shows the bars of the frame around it.
    CControlBar* bar = GetControlBar(ui->m_nID);
    CFrameWnd* top = GetTopLevelFrame();
    if (!bar && top && top != this)
        bar = top->GetControlBar(ui->m_nID);
    if (!bar) {
        ui->ContinueRouting();
        return;
    }
    ui->SetCheck(bar->IsVisible() ? 1 : 0);
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* ui)
{
    // The message map sends three ids here, so what is neither CAPS nor NUM is SCRL.
    int key = ui->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL : ui->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK : VK_SCROLL;
    // The indicator shows while its key is toggled on.
    ui->Enable((::GetKeyState(key) & 1) != 0);
    ui->m_bEnableChanged = TRUE;
}

// ---- Prompts -------------------------------------------------------------------------------

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    UINT id = static_cast<UINT>(wParam);
    UINT previous = m_nIDLastMessage;
    // Both ids are recorded even without a status bar, so OnMenuSelect can still tell whether the
    // prompt changes.
    m_nIDLastMessage = id;
    m_nIDTracking = id;
    CWnd* bar = GetMessageBar();
    if (bar) {
        CString text;
        // Given text takes precedence over the id; with neither, the bar is blanked.
        if (lParam)
            text = reinterpret_cast<LPCSTR>(lParam);
        else if (id)
            GetMessageString(id, text);
        bar->SetWindowText(text);
    }
    // The earlier id goes back to the sender, who can use it to restore that prompt.
    return previous;
}

LRESULT CFrameWnd::OnPopMessageString(WPARAM wParam, LPARAM lParam)
{
    return OnSetMessageString(wParam ? wParam : AFX_IDS_IDLEMESSAGE, lParam);
}

void CFrameWnd::OnMenuSelect(UINT item, UINT flags, HMENU menu)
{
    // 0 blanks the prompt. Popup entries need it because the system reports their position, not a
    // command id.
    UINT tracking;
    if (flags == 0xFFFF && !menu)
        tracking = AFX_IDS_IDLEMESSAGE;  // the menu closed
    else if (flags & (MF_SEPARATOR | MF_POPUP))
        tracking = 0;
    else if (item >= 0xF000 && item < 0xF1F0)
        tracking = 0;  // system commands have no prompts of ours
    else
        tracking = item;
    // The idle prompt is sent even if it is already recorded, so closing a menu refreshes the bar;
    // other repeats are skipped.
    if (tracking != m_nIDTracking || tracking == AFX_IDS_IDLEMESSAGE)
        SendMessage(WM_SETMESSAGESTRING, tracking);
}

void CFrameWnd::OnToolTipText(NMHDR* header, LRESULT* result)
{
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
    UINT id = static_cast<UINT>(header->idFrom);
    CString full, tip;
    if (id && full.LoadString(id))
        AfxExtractSubString(tip, full, 1);
    // The structure's buffer limits the tip; a longer one is cut off and still terminated. Without
    // an id or a tip field the text is empty.
    std::snprintf(info->szText, sizeof info->szText, "%s", static_cast<LPCSTR>(tip));
    info->lpszText = info->szText;
    *result = 0;
}

// ---- Menus, idle updates -------------------------------------------------------------------

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu)
{
    // The system menu is the window system's to enable and disable.
    if (sysMenu)
        return;
    AfxUpdateMenuPopup(popup, this, m_bAutoMenuEnable);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // RecalcLayout clears its own flag; the title's flag is cleared here.
    if (m_nIdleFlags & idleLayout)
        RecalcLayout();
    if (m_nIdleFlags & idleTitle) {
        m_nIdleFlags &= ~idleTitle;
        OnUpdateFrameTitle(TRUE);
    }
    return 0;
}

// ---- Closing and drops -----------------------------------------------------------------------

void CFrameWnd::OnClose()
{
    CWinApp* app = AfxGetApp();
    CDocument* doc = GetActiveDocument();
    // The main window asks about all documents, and one refusal keeps the whole program open.
    // Other frames ask only their own document.
    if (app && app->m_pMainWnd == this) {
        // The main window: every modified document is asked about, then all are closed.
        if (!app->SaveAllModified())
            return;
        app->HideApplication();
        app->CloseAllDocuments(FALSE);
        // Closing the documents may have destroyed this window and deleted this object, so only
        // the local app is used until this test has passed.
        if (!app->m_pMainWnd) {
            // Closing the documents ended the main window too.
            AfxPostQuitMessage(0);
            return;
        }
        // The document may be gone, so the branch for the last frame must not look at it.
        doc = nullptr;
    } else if (doc && !doc->CanCloseFrame(this)) {
        return;
    }
    if (doc && doc->m_bAutoDelete) {
        // The last frame of its document closes the document, which closes the frame.
        bool other = false;
        POSITION pos = doc->GetFirstViewPosition();
        while (pos) {
            CView* view = doc->GetNextView(pos);
            // Views are compared by frame, so several panes in this one frame still count as a
            // single window of the document.
            if (view->GetParentFrame() != this) {
                other = true;
                break;
            }
        }
        if (!other) {
            // This frame may be deleted on return, so nothing may follow but the return.
            doc->OnCloseDocument();
            return;
        }
        doc->PreCloseFrame(this);
    }
    DestroyWindow();
}

void CFrameWnd::OnDropFiles(HDROP drop)
{
    SetActiveWindow();
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    UINT count = ::DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
    CWinApp* app = AfxGetApp();
    for (UINT i = 0; i < count; ++i) {
        char path[MAX_PATH] = {};
        ::DragQueryFileA(drop, i, path, sizeof path);
        if (app)
            app->OpenDocumentFile(path);
    }
    ::DragFinish(drop);
}

// ---- Modal state -------------------------------------------------------------------------

void CFrameWnd::BeginModalState()
{
    // Calls nest; only the outermost disables windows, and each must be matched by an
    // EndModalState.
    if (m_cModalStack++ > 0)
        return;
    // Every enabled top-level window of the program other than this one is disabled too.
    m_disabledForModal.clear();
    // Windows that are already disabled are not recorded, so EndModalState does not enable what
    // something else had switched off.
    for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetNextWindow(h, GW_HWNDNEXT))
        if (h != m_hWnd && ::IsWindowEnabled(h) && ::IsWindowVisible(h) && ::GetAncestor(h, GA_ROOTOWNER) == m_hWnd) {
            ::EnableWindow(h, FALSE);
            m_disabledForModal.push_back(h);
        }
    ::EnableWindow(m_hWnd, FALSE);
}

void CFrameWnd::EndModalState()
{
    // A call without a matching begin is ignored, and inner calls only count down.
    if (m_cModalStack == 0 || --m_cModalStack > 0)
        return;
    ::EnableWindow(m_hWnd, TRUE);
    // A recorded window may have been destroyed in the meantime, hence the test of each handle.
    for (HWND h : m_disabledForModal)
        if (::IsWindow(h))
            ::EnableWindow(h, TRUE);
    m_disabledForModal.clear();
}
