// Control bars: the bar base (styles, docking, idle updates, fly-by prompts), the tool bar and
// the status bar over the window system's controls.
#include "platform/ui/mfc/ControlBars.h"

#include <algorithm>

#include "platform/ui/resources/WinResources.h"

// Runs the bars along a frame's edges: tool bar and status bar share a base that registers with
// the frame, answers idle updates and shows prompts for the button under the mouse. Create makes
// the window and then calls Joined, which records the dock site and asks for a layout; the frame's
// layout can use CalcFixedLayout for sizes. On idle, a visible bar walks its items with a small
// CCmdUI object whose changes go to the control. Both bars keep their own list of ids in step with
// the control's items, so an index means the same in both.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

constexpr UINT_PTR kFlyByTimer = 0xE001;

// The frame a bar reports to: its dock site, else its parent frame.
CFrameWnd* TargetOf(const CControlBar* bar)
{
    // The dock site comes first because it is the frame that holds the bar in its list; the result
    // can be null for a bar without a frame, so callers test it.
    if (bar->m_pDockSite)
        return bar->m_pDockSite;
    return bar->GetParentFrame();
}

}  // namespace

// ---- CControlBar -------------------------------------------------------------------------

CControlBar::~CControlBar()
{
    // Covers a bar deleted while still registered; otherwise the frame would keep a pointer to a
    // dead object. After PostNcDestroy the site is null and nothing happens here.
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
}

void CControlBar::SetBarStyle(DWORD style)
{
    DWORD old = m_dwStyle;
    m_dwStyle = style;
    // Only a change of edge moves other windows. Turning tips or fly-by prompts on or off costs no
    // layout, and before the window exists there is nothing to lay out.
    if (m_hWnd && (old & CBRS_ALIGN_ANY) != (style & CBRS_ALIGN_ANY))
        if (CFrameWnd* frame = TargetOf(this))
            frame->RecalcLayout();
}

// Only the alignment bits are kept, so other CBRS_ flags passed in are dropped.
void CControlBar::EnableDocking(DWORD dockStyle) { m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY; }

// By default a bar asks for the size it has now; CToolBar works out its own instead.
CSize CControlBar::CalcFixedLayout(BOOL, BOOL)
{
    CRect r;
    GetWindowRect(&r);
    return CSize(r.Width(), r.Height());
}

CFrameWnd* CControlBar::GetDockingFrame() const { return TargetOf(this); }

// Must run once the window exists, since the frame is found through the window's parent. A parent
// that is not a CFrameWnd leaves the bar undocked, which is no error.
void CControlBar::Joined()
{
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
    if (!frame)
        return;
    m_pDockSite = frame;
    frame->AddControlBar(this);
    frame->RecalcLayout();
}

void CControlBar::PostNcDestroy()
{
    if (m_pDockSite) {
        m_pDockSite->RemoveControlBar(this);
        // Cleared so that the destructor does not remove the bar a second time.
        m_pDockSite = nullptr;
    }
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_IDLEUPDATECMDUI:
        // Hidden bars skip the work. wParam carries the flag that tells whether items without a
        // handler are to be disabled.
        if (IsVisible())
            if (CFrameWnd* frame = TargetOf(this))
                OnUpdateCmdUI(frame, static_cast<BOOL>(wParam));
        return 0;
    case WM_MOUSEMOVE:
        if (m_dwStyle & CBRS_FLYBY) {
            // The prompt of the button under the mouse, back to the idle text off the buttons.
            UINT id = CommandAt(CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
            // Mouse moves come in streams; the frame hears about it only when the button changes.
            if (id != m_nFlyBy) {
                m_nFlyBy = id;
                if (CFrameWnd* frame = TargetOf(this))
                    frame->SendMessage(WM_SETMESSAGESTRING, id ? id : AFX_IDS_IDLEMESSAGE);
                // Leaving the window brings no WM_MOUSEMOVE, so a timer checks every 200 ms
                // whether the mouse is still here. It runs only while a button's prompt is shown.
                if (id)
                    SetTimer(kFlyByTimer, 200);
                else
                    KillTimer(kFlyByTimer);
            }
        }
        break;
    case WM_TIMER:
        if (wParam == kFlyByTimer) {
            POINT p{};
            ::GetCursorPos(&p);
            // The mouse has gone to another window: stop polling, forget the button so that coming
            // back to it prompts again, and restore the idle text.
            if (::WindowFromPoint(p) != m_hWnd) {
                KillTimer(kFlyByTimer);
                m_nFlyBy = 0;
                if (CFrameWnd* frame = TargetOf(this))
                    frame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
            }
            return 0;
        }
        break;
    case WM_NOTIFY: {
        // Tool tips only while the bar asks for them.
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->code == TTN_NEEDTEXTA && !(m_dwStyle & CBRS_TOOLTIPS)) {
            auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
            // An empty text keeps the tip from appearing. lpszText points into the structure's own
            // buffer, so no storage has to outlive the call.
            info->szText[0] = 0;
            info->lpszText = info->szText;
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- CToolBar ----------------------------------------------------------------------------

namespace {

// The state of one tool-bar button as update handlers set it.
class CToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        // Records that a handler has decided the state, so the update logic can tell this from a
        // command nobody handled.
        m_bEnableChanged = TRUE;
        Change(TBSTATE_ENABLED, on);
    }
    void SetCheck(int check) override
    {
        // 1 sets checked, 2 sets indeterminate and 0 clears both; the two bits are never left on
        // together.
        Change(TBSTATE_CHECKED, check == 1);
        Change(TBSTATE_INDETERMINATE, check == 2);
    }
    void SetText(LPCSTR) override {}

private:
    void Change(BYTE bit, BOOL on)
    {
        auto state = static_cast<BYTE>(m_pOther->SendMessage(TB_GETSTATE, m_nID));
        auto next = static_cast<BYTE>(on ? (state | bit) : (state & ~bit));
        // Updates run at every idle, so the state is sent only when it differs, which avoids
        // needless repainting.
        if (next != state)
            m_pOther->SendMessage(TB_SETSTATE, m_nID, MAKELPARAM(next, 0));
    }
};

}  // namespace

CToolBar::~CToolBar()
{
    // Destroyed here, while the object is still a CToolBar, so that messages sent during
    // destruction find its overrides. The bitmap is deleted only after the window that uses it.
    if (m_hWnd)
        DestroyWindow();
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, CRect(0, 0, 0, 0), id); }

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect, UINT id)
{
    // Stored before the window is made, because WindowProc and the layout read it. CBRS_ bits are
    // kept in the object and stripped from the window style below.
    m_dwStyle = style & CBRS_ALL;
    // The frame lays the bar out; the control always has its tips, shown while CBRS_TOOLTIPS.
    DWORD windowStyle = (style & ~CBRS_ALL) | WS_CHILD | ctrlStyle | TBSTYLE_TOOLTIPS | CCS_NOPARENTALIGN | CCS_NORESIZE;
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEA, nullptr, windowStyle, 0, 0, 0, 0, SafeHwnd(parent),
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    // Tells the control which TBBUTTON layout to expect; this has to come before any button is
    // added.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    Joined();
    return TRUE;
}

// The order matters: sizes first, since LoadBitmap derives the image width from the button size,
// then the images, then the buttons that refer to them. Failure at any step ends the load with the
// earlier steps left in place.
BOOL CToolBar::LoadToolBar(UINT id)
{
    tkx::ui::ToolBarTemplate tmpl;
    if (!m_hWnd || !tkx::resources::LoadToolBarTemplate(nullptr, MAKEINTRESOURCEA(id), tmpl))
        return FALSE;
    // A button is 7 pixels larger than its image each way, so 16 by 15 images give 23 by 22
    // buttons. LoadBitmap takes the same 7 off again, so change both together.
    SetSizes(SIZE{tmpl.imageWidth + 7, tmpl.imageHeight + 7}, SIZE{tmpl.imageWidth, tmpl.imageHeight});
    if (!LoadBitmap(id))
        return FALSE;
    return SetButtons(tmpl.buttons.data(), static_cast<int>(tmpl.buttons.size()));
}

BOOL CToolBar::LoadBitmap(UINT id)
{
    HBITMAP bitmap = ::LoadBitmapA(nullptr, MAKEINTRESOURCEA(id));
    if (!bitmap)
        return FALSE;
    BITMAP info{};
    ::GetObjectA(bitmap, sizeof info, &info);
    int imageWidth = 16;
    // The images lie side by side, each as wide as the bar's image size.
    if (LRESULT bs = SendMessage(TB_GETBUTTONSIZE))
        imageWidth = std::max(1, static_cast<int>(LOWORD(bs)) - 7);
    // A strip 128 pixels wide with 16-pixel images holds 8. The lower bounds of 1 prevent a
    // division by zero and an empty strip.
    int count = std::max(1, static_cast<int>(info.bmWidth) / imageWidth);
    // With a null instance the second field is read as a bitmap handle, not as a resource id.
    TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(bitmap)};
    if (SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&add)) == -1) {
        ::DeleteObject(bitmap);
        return FALSE;
    }
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
    // The bar owns the bitmap from here on, and the destructor deletes it.
    m_hBitmap = bitmap;
    return TRUE;
}

void CToolBar::SetSizes(SIZE button, SIZE image)
{
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(image.cx, image.cy));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(button.cx, button.cy));
}

BOOL CToolBar::SetButtons(const UINT* ids, int count)
{
    if (!m_hWnd || count < 0)
        return FALSE;
    // Deleting the first button repeatedly empties the bar, so a second call replaces the buttons
    // rather than adding to them.
    while (SendMessage(TB_BUTTONCOUNT) > 0)
        SendMessage(TB_DELETEBUTTON, 0);
    m_ids.clear();
    int image = 0;
    for (int i = 0; i < count; ++i) {
        UINT id = ids ? ids[i] : 0;
        TBBUTTON b{};
        if (id == ID_SEPARATOR) {
            b.fsStyle = TBSTYLE_SEP;
        } else {
            // Separators use up no image: for the ids 10, separator, 20 the buttons get images 0
            // and 1.
            b.iBitmap = image++;
            b.idCommand = static_cast<int>(id);
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = TBSTYLE_BUTTON;
        }
        if (!SendMessage(TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&b)))
            return FALSE;
        // Separators are recorded as well, which keeps positions in m_ids equal to the control's
        // button indices.
        m_ids.push_back(id);
    }
    m_nCount = static_cast<UINT>(count);
    // The new buttons can change the bar's height, so the frame has to place its windows again.
    if (CFrameWnd* frame = TargetOf(this))
        frame->RecalcLayout();
    return TRUE;
}

int CToolBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == id)
            return static_cast<int>(i);
    return -1;
}

UINT CToolBar::GetItemID(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_ids.size() ? m_ids[static_cast<size_t>(index)] : 0;
}

UINT CToolBar::GetButtonStyle(int index) const
{
    TBBUTTON b{};
    if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b)))
        return 0;
    // Style in the low 16 bits, state from bit 16 up: an enabled plain button (state 4, style 0)
    // reads as 0x00040000. SetButtonStyle takes the same form.
    return b.fsStyle | (static_cast<UINT>(b.fsState) << 16);
}

void CToolBar::SetButtonStyle(int index, UINT style)
{
    TBBUTTON b{};
    if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b)))
        return;
    b.fsStyle = static_cast<BYTE>(style & 0xFF);
    b.fsState = static_cast<BYTE>((style >> 16) & 0xFF);
    // The button is taken out and put back at the same index with its new style; its image and
    // command come along in `b`.
    SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(index));
    SendMessage(TB_INSERTBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
}

void CToolBar::GetItemRect(int index, LPRECT rect) const
{
    SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL horizontal)
{
    // The buttons' height and a margin below them (or, standing, their width).
    RECT item{};
    LRESULT size = SendMessage(TB_GETBUTTONSIZE);
    // A first estimate from the button size. Once there are buttons, a lying bar uses the real
    // bottom edge of the first one.
    int extent = horizontal ? HIWORD(size) + 4 : LOWORD(size) + 4;
    if (SendMessage(TB_BUTTONCOUNT) > 0 && SendMessage(TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)))
        extent = horizontal ? item.bottom + 2 : LOWORD(size) + 4;
    CWnd* parent = GetParent();
    CRect pc;
    if (parent)
        parent->GetClientRect(&pc);
    // The bar fills the parent's client width when lying and its height when standing; without a
    // parent that length is 0.
    return horizontal ? CSize(pc.Width(), extent) : CSize(extent, pc.Height());
}

UINT CToolBar::CommandAt(CPoint point)
{
    for (int i = 0; i < static_cast<int>(m_ids.size()); ++i) {
        if (m_ids[static_cast<size_t>(i)] == ID_SEPARATOR)
            continue;
        // Starts empty, so if the control gives no rectangle for the button, no point falls inside
        // it.
        RECT r{};
        GetItemRect(i, &r);
        if (::PtInRect(&r, point))
            return m_ids[static_cast<size_t>(i)];
    }
    return 0;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(m_ids.size());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = m_ids[state.m_nIndex];
        if (state.m_nID == ID_SEPARATOR)
            continue;
        // Each button is offered to the frame's handlers, which answer through state's Enable and
        // SetCheck. With the flag set, a command without a handler is disabled.
        state.DoUpdate(target, disableIfNoHandler);
    }
}

// ---- CStatusBar --------------------------------------------------------------------------

namespace {

// The state of one status-bar pane as update handlers set it.
class CStatusCmdUI : public CCmdUI {
public:
    CStatusBar* bar = nullptr;
    void Enable(BOOL on) override
    {
        m_bEnableChanged = TRUE;
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        // Disabling a pane hides its text, since Show sends an empty string for it; this is how an
        // indicator such as Caps Lock goes off.
        UINT next = on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
        if (next != style)
            bar->SetPaneStyle(static_cast<int>(m_nIndex), next);
    }
    void SetCheck(int check) override
    {
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        // A status pane has no tick, so any nonzero check is shown by a raised border.
        UINT next = check ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
        if (next != style)
            bar->SetPaneStyle(static_cast<int>(m_nIndex), next);
    }
    void SetText(LPCSTR text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text); }
};

}  // namespace

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    m_dwStyle = style & CBRS_ALL;
    // The control keeps to its parent's bottom edge itself and so gives its own height.
    DWORD windowStyle = (style & ~CBRS_ALL) | WS_CHILD | CCS_BOTTOM;
    if (!CWnd::CreateEx(0, STATUSCLASSNAMEA, nullptr, windowStyle, 0, 0, 0, 0, SafeHwnd(parent),
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    // A bar created without an edge goes to the bottom. This has to be settled before Joined,
    // which makes the frame lay out its bars.
    if (!(m_dwStyle & CBRS_ALIGN_ANY))
        m_dwStyle |= CBRS_ALIGN_BOTTOM;
    Joined();
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    if (!m_hWnd || count <= 0 || !ids)
        return FALSE;
    m_panes.clear();
    BOOL ok = TRUE;
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
    // Indicators are measured in the font the control draws with, or the widths would not fit. The
    // old font is put back before the DC is released.
    HGDIOBJ old = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    for (int i = 0; i < count; ++i) {
        Pane pane;
        pane.id = ids[i];
        if (pane.id == ID_SEPARATOR) {
            // The message pane stretches over what the indicators leave.
            pane.style = SBPS_STRETCH | SBPS_NOBORDERS;
        } else {
            // A missing string makes the call answer FALSE at the end, but the pane is still
            // added, so the indices match `ids`.
            if (!pane.text.LoadString(pane.id))
                ok = FALSE;  // an indicator without its string
            SIZE extent{};
            ::GetTextExtentPoint32A(dc, pane.text, pane.text.GetLength(), &extent);
            pane.width = extent.cx;
        }
        m_panes.push_back(pane);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    m_nCount = static_cast<UINT>(m_panes.size());
    // The control must have its parts before any text is sent to them, hence layout first and
    // texts second.
    Layout();
    for (int i = 0; i < static_cast<int>(m_panes.size()); ++i)
        Show(i);
    return ok;
}

void CStatusBar::Layout()
{
    if (!m_hWnd || m_panes.empty())
        return;
    CRect client;
    GetClientRect(&client);
    constexpr int kGap = 2, kPad = 6;  // between panes; inside a pane around its text
    int fixed = 0, stretching = 0;
    for (const Pane& p : m_panes) {
        if (p.style & SBPS_STRETCH)
            ++stretching;
        else
            fixed += p.width + kPad;
        fixed += kGap;
    }
    int grip = (GetStyle() & SBARS_SIZEGRIP) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    // Stretching panes share what the fixed ones, the gaps and the size grip leave. With a client
    // width of 400, a grip of 16 and one stretching pane plus text widths 30 and 40, fixed is 88
    // and the spare is 296.
    int spare = std::max(0, static_cast<int>(client.Width()) - grip - fixed);
    std::vector<int> rights;
    int x = 0;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        const Pane& p = m_panes[i];
        int width = (p.style & SBPS_STRETCH) ? (stretching ? spare / stretching : 0) : p.width + kPad;
        x += width;
        // The control wants right edges, not widths; -1 runs the last pane to the window's end.
        // The numbers above give 296, 334 and -1.
        rights.push_back(i + 1 == m_panes.size() ? -1 : x);
        x += kGap;
    }
    SendMessage(SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
}

void CStatusBar::Show(int index)
{
    const Pane& p = m_panes[static_cast<size_t>(index)];
    // The border flags sit above the pane index in the same parameter, so they can be joined to it
    // by OR.
    UINT flags = (p.style & SBPS_NOBORDERS ? SBT_NOBORDERS : 0u) | (p.style & SBPS_POPOUT ? SBT_POPOUT : 0u);
    // A disabled pane shows nothing (an indicator whose key is off).
    LPCSTR text = (p.style & SBPS_DISABLED) ? "" : static_cast<LPCSTR>(p.text);
    SendMessage(SB_SETTEXTA, static_cast<WPARAM>(index) | flags, reinterpret_cast<LPARAM>(text));
}

int CStatusBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id)
            return static_cast<int>(i);
    return -1;
}

UINT CStatusBar::GetItemID(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_panes.size() ? m_panes[static_cast<size_t>(index)].id : 0;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        return;
    Pane& p = m_panes[static_cast<size_t>(index)];
    p.id = id;
    p.style = style;
    p.width = std::max(0, width);
    // Width and stretch may both have changed, so the parts are set again before the pane is
    // redrawn. The pane's text is kept.
    Layout();
    Show(index);
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    // Cleared first, so a bad index gives the caller zeros rather than leftovers.
    id = style = 0;
    width = 0;
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        return;
    const Pane& p = m_panes[static_cast<size_t>(index)];
    id = p.id;
    style = p.style;
    width = p.width;
}

UINT CStatusBar::GetPaneStyle(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_panes.size() ? m_panes[static_cast<size_t>(index)].style : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT style)
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        return;
    Pane& p = m_panes[static_cast<size_t>(index)];
    // Only the stretch bit affects widths. Enabling or disabling an indicator on idle therefore
    // redraws one pane without moving the others.
    bool relayout = (p.style & SBPS_STRETCH) != (style & SBPS_STRETCH);
    p.style = style;
    if (relayout)
        Layout();
    Show(index);
}

BOOL CStatusBar::SetPaneText(int index, LPCSTR text, BOOL)
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        return FALSE;
    CString next = text ? text : "";
    Pane& p = m_panes[static_cast<size_t>(index)];
    // Idle updates often set the same text again; stopping here avoids flicker. For a disabled
    // pane the new text is stored and appears once it is enabled.
    if (p.text == next)
        return TRUE;
    p.text = next;
    Show(index);
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_panes.size() ? m_panes[static_cast<size_t>(index)].text : CString();
}

void CStatusBar::GetItemRect(int index, LPRECT rect) const
{
    SendMessage(SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

// The base answer is right here because the control sizes itself, so its window rectangle already
// has the proper height.
CSize CStatusBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) { return CControlBar::CalcFixedLayout(stretch, horizontal); }

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL)
{
    CStatusCmdUI state;
    state.bar = this;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(m_panes.size());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = m_panes[state.m_nIndex].id;
        // The message pane belongs to the prompts and is skipped. FALSE is passed whatever the
        // caller asked, so a pane without a handler is not blanked.
        if (state.m_nID != ID_SEPARATOR)
            state.DoUpdate(target, FALSE);
    }
}

LRESULT CStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The window text is the message pane's (the frame's prompts arrive this way).
    if (message == WM_SETTEXT && CommandToIndex(ID_SEPARATOR) >= 0) {
        SetPaneText(CommandToIndex(ID_SEPARATOR), reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    }
    LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
    // Runs after the base has handled the new size, so that Layout works from the current client
    // width.
    if (message == WM_SIZE)
        Layout();
    return result;
}
