// The status bar ("msctls_statusbar32"): panes with texts set by the caller, a simple mode, the
// size grip, keeping to the bottom of its parent; every text change goes to the trace.
#include <algorithm>
#include <cstring>

#include "platform/ui/controls/ControlsInternal.h"

namespace tkx::ui::detail {

namespace {

// What one pane shows. With SBT_OWNERDRAW the text is empty and data holds the caller's value,
// which is passed back in WM_DRAWITEM.
struct Pane {
    std::string text;
    UINT flags = 0;  // SBT_NOBORDERS, SBT_POPOUT, SBT_OWNERDRAW
    ULONG_PTR data = 0;
};

struct StatusState : ControlState {
    // Right edges of the panes in client pixels, where a negative value means "up to the end of
    // the bar". It has the same length as panes: both start with one entry and SB_SETPARTS sizes
    // both together.
    std::vector<int> rights{-1};
    std::vector<Pane> panes{Pane{}};
    bool simple = false;
    // Kept apart from panes, so switching simple mode on and off loses none of the pane texts.
    Pane simplePane;
    int minHeight = 0;
};

// The font decides the height unless the caller's minimum is larger: a font 13 pixels high gives
// 21, and a minimum of 30 raises that to 30.
int BarHeight(HWND handle, StatusState* s)
{
    return std::max(s->minHeight, FontHeight(GuiFontOf(handle)) + 8);
}

bool Grip(Window* w) { return (w->style & SBARS_SIZEGRIP) != 0; }

// Walks the panes from the left, because a pane starts two pixels after the previous one's right
// edge. With a client width of 300, no grip and rights {100, 200, -1}, the panes span 0-100,
// 102-200 and 202-300. An index past the last pane gives an empty rectangle.
RECT PaneRect(HWND handle, StatusState* s, int index)
{
    RECT rc;
    GetClientRect(handle, &rc);
    Window* w = Find(handle);
    // Room for the size grip is taken off the end, so no pane reaches beneath it.
    int end = rc.right - ((w && Grip(w)) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    // Simple mode has one pane over the whole width, so the index is ignored.
    if (s->simple)
        return RECT{rc.left, rc.top + 2, end, rc.bottom};
    int left = 0;
    for (int i = 0; i <= index && i < static_cast<int>(s->rights.size()); ++i) {
        int right = s->rights[static_cast<size_t>(i)] < 0 ? end : std::min(s->rights[static_cast<size_t>(i)], end);
        // A pane that would begin beyond the end of a narrow bar gets zero width instead of a
        // negative one, and Paint skips it.
        if (i == index)
            return RECT{left, rc.top + 2, std::max(left, right), rc.bottom};
        left = right + 2;
    }
    return RECT{0, 0, 0, 0};
}

// Moves the bar to the bottom of its parent at full width. In a parent with a 400 by 300 client
// area, a bar 21 high goes to y = 279. It must run again whenever something BarHeight depends on
// changes, which is why WM_SETFONT and SB_SETMINHEIGHT call it.
void Place(HWND handle)
{
    Window* w = Find(handle);
    auto* s = StateOf<StatusState>(handle);
    if (!w || !s || !w->IsChild() || (w->style & (CCS_NOPARENTALIGN | CCS_NORESIZE)))
        return;
    RECT pc;
    GetClientRect(w->parent->handle, &pc);
    int h = BarHeight(handle, s);
    SetWindowPos(handle, nullptr, 0, pc.bottom - h, pc.right, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void DrawPaneText(HDC dc, const std::string& text, RECT r)
{
    // A tab starts the centred part, a second one the right-aligned part.
    size_t t1 = text.find('\t');
    // For "Ready\t50%\tINS" t1 is 5 and t2 is 9, so the centre is the 3 characters from position
    // 6. Without tabs the whole text is the left part; a third tab would stay inside the right
    // part.
    size_t t2 = t1 == std::string::npos ? std::string::npos : text.find('\t', t1 + 1);
    std::string left = text.substr(0, t1);
    std::string centre = t1 == std::string::npos ? "" : text.substr(t1 + 1, t2 == std::string::npos ? std::string::npos : t2 - t1 - 1);
    std::string right = t2 == std::string::npos ? "" : text.substr(t2 + 1);
    RECT tr = r;
    tr.left += 3;
    tr.right -= 3;
    // DT_NOPREFIX keeps an '&' in a status text as a plain character instead of an underline mark.
    UINT f = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    DrawTextA(dc, left.c_str(), -1, &tr, f | DT_LEFT);
    if (!centre.empty())
        DrawTextA(dc, centre.c_str(), -1, &tr, f | DT_CENTER);
    if (!right.empty())
        DrawTextA(dc, right.c_str(), -1, &tr, f | DT_RIGHT);
}

void Paint(HWND handle)
{
    Window* w = Find(handle);
    auto* s = StateOf<StatusState>(handle);
    if (!w || !s)
        return;
    ControlPaint paint(handle, GuiFontOf(handle));
    if (!paint)
        return;
    HDC dc = paint.dc;
    const RECT rc = paint.client;
    FillRect(dc, &rc, GetSysColorBrush(COLOR_3DFACE));
    // Keeps the text from painting its own background box over the face colour.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    int count = s->simple ? 1 : static_cast<int>(s->panes.size());
    for (int i = 0; i < count; ++i) {
        const Pane& p = s->simple ? s->simplePane : s->panes[static_cast<size_t>(i)];
        RECT r = PaneRect(handle, s, i);
        if (r.right <= r.left)
            continue;
        if (!(p.flags & SBT_NOBORDERS)) {
            RECT e = r;
            DrawEdge(dc, &e, (p.flags & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        }
        if (p.flags & SBT_OWNERDRAW) {
            // The owner tells panes apart by itemID, the pane's index, and gets back the value it
            // passed as lParam when it set the pane.
            DRAWITEMSTRUCT dis{0, static_cast<UINT>(w->id), static_cast<UINT>(i), ODA_DRAWENTIRE, 0, handle, dc, r, p.data};
            SendOwnerMessage(handle, WM_DRAWITEM, w->id, &dis);
            continue;
        }
        DrawPaneText(dc, p.text, r);
    }
    // A maximised window can't be resized by its corner, so the grip isn't drawn then.
    if (Grip(w) && !(w->IsChild() && IsZoomed(TopLevelOf(w)->handle))) {
        RECT g{rc.right - GetSystemMetrics(SM_CXVSCROLL), rc.bottom - GetSystemMetrics(SM_CYHSCROLL), rc.right, rc.bottom};
        DrawFrameControl(dc, &g, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
}

// Packs the length into the low word and the flags into the high word: "Ready" with SBT_NOBORDERS
// (0x0100) returns 0x01000005. The message carries no buffer size, so the caller's buffer must
// hold the whole text and its terminator; SB_GETTEXTLENGTHA gives the length beforehand.
LRESULT GetText(StatusState* s, const Pane& p, char* buffer)
{
    if (buffer)
        std::memcpy(buffer, p.text.c_str(), p.text.size() + 1);
    (void)s;
    return MAKELONG(static_cast<WORD>(std::min<size_t>(p.text.size(), 0xFFFF)), static_cast<WORD>(p.flags));
}

LRESULT StatusProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleFontMessage(handle, message, wParam, lParam, &result)) {
        if (message == WM_SETFONT)
            Place(handle);
        return result;
    }
    Window* w = Find(handle);
    auto* s = StateOf<StatusState>(handle);
    switch (message) {
    case WM_NCCREATE: {
        MakeState<StatusState>(handle);
        LRESULT r = DefWindowProcA(handle, message, wParam, lParam);
        // The lookup above ran before the state existed, so it is repeated here. The window's
        // initial text becomes the text of pane 0.
        if (w && (s = StateOf<StatusState>(handle)) != nullptr)
            s->panes[0].text = w->text;
        return r;
    }
    case WM_CREATE:
        Place(handle);
        return 0;
    case WM_SIZE:
        // The parent tells of its new size: the bar keeps to its bottom edge.
        if (s && w && w->IsChild() && !(w->style & (CCS_NOPARENTALIGN | CCS_NORESIZE))) {
            RECT pc;
            GetClientRect(w->parent->handle, &pc);
            int h = BarHeight(handle, s);
            // Place changes the size, which brings another WM_SIZE here. Comparing with the wanted
            // rectangle first ends that cycle once the bar is where it belongs.
            if (w->rect.top != pc.bottom - h || w->rect.right - w->rect.left != pc.right || w->rect.bottom - w->rect.top != h)
                Place(handle);
        }
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case WM_PAINT:
        Paint(handle);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_NCHITTEST: {
        if (w && Grip(w)) {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(handle, &p);
            RECT rc;
            GetClientRect(handle, &rc);
            if (p.x >= rc.right - GetSystemMetrics(SM_CXVSCROLL) && p.y >= rc.bottom - GetSystemMetrics(SM_CYHSCROLL))
                return HTTRANSPARENT;
        }
        return DefWindowProcA(handle, message, wParam, lParam);
    }
    case SB_SETPARTS: {
        if (!s || wParam == 0 || wParam > 256 || !lParam)
            return FALSE;
        const int* rights = reinterpret_cast<const int*>(lParam);
        s->rights.assign(rights, rights + wParam);
        // Panes that remain keep their text and flags, new ones start empty, and those beyond the
        // new count are dropped.
        s->panes.resize(wParam);
        InvalidateRect(handle, nullptr, TRUE);
        return TRUE;
    }
    case SB_GETPARTS: {
        if (!s)
            return 0;
        if (lParam) {
            int* out = reinterpret_cast<int*>(lParam);
            // Copies no more edges than the caller asked for, yet returns the full count, so a
            // call with a null lParam can be used to learn the number of parts.
            for (size_t i = 0; i < std::min<size_t>(wParam, s->rights.size()); ++i)
                out[i] = s->rights[i];
        }
        return static_cast<LRESULT>(s->rights.size());
    }
    case SB_SETTEXTA:
    case WM_SETTEXT: {
        if (!s)
            return FALSE;
        // SB_SETTEXTA packs the pane into the low byte and the drawing flags into the next: 0x0102
        // is pane 2 with flag 0x0100, SBT_NOBORDERS. WM_SETTEXT has no such packing and means pane
        // 0.
        int index = message == WM_SETTEXT ? 0 : static_cast<int>(wParam & 0xFF);
        UINT flags = message == WM_SETTEXT ? 0u : static_cast<UINT>(wParam & 0xFF00);
        Pane* p = nullptr;
        if (index == SB_SIMPLEID && message == SB_SETTEXTA)
            p = &s->simplePane;
        else if (index < static_cast<int>(s->panes.size()))
            p = &s->panes[static_cast<size_t>(index)];
        if (!p)
            return FALSE;
        if (flags & SBT_OWNERDRAW) {
            // For an owner-drawn pane lParam is an arbitrary value, not a string, so it must not
            // be read as text.
            p->data = static_cast<ULONG_PTR>(lParam);
            p->text.clear();
        } else {
            p->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        }
        p->flags = flags;
        if (message == WM_SETTEXT)
            DefWindowProcA(handle, message, wParam, lParam);
        EmitTrace(TraceEvent(TraceKind::Status, handle, p->text, index));
        // SB_SIMPLEID is not a position in rights, so 0 is passed for the simple pane; in simple
        // mode that gives the full bar.
        RECT r = PaneRect(handle, s, p == &s->simplePane ? 0 : index);
        InvalidateRect(handle, &r, TRUE);
        return TRUE;
    }
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA: {
        if (!s)
            return 0;
        int index = static_cast<int>(wParam & 0xFF);
        const Pane* p = index == SB_SIMPLEID ? &s->simplePane
                                             : index < static_cast<int>(s->panes.size()) ? &s->panes[static_cast<size_t>(index)] : nullptr;
        if (!p)
            return 0;
        return GetText(s, *p, message == SB_GETTEXTA ? reinterpret_cast<char*>(lParam) : nullptr);
    }
    case WM_GETTEXT: {
        if (!s || !lParam || wParam == 0)
            return 0;
        // One place is reserved for the terminator: a buffer of 4 receives "Rea" from "Ready", and
        // 3 is returned.
        size_t n = std::min<size_t>(wParam - 1, s->panes[0].text.size());
        std::memcpy(reinterpret_cast<char*>(lParam), s->panes[0].text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return s ? static_cast<LRESULT>(s->panes[0].text.size()) : 0;
    case SB_SIMPLE:
        if (s) {
            s->simple = wParam != 0;
            InvalidateRect(handle, nullptr, TRUE);
        }
        return 0;
    case SB_ISSIMPLE:
        return s && s->simple;
    case SB_SETMINHEIGHT:
        if (s) {
            s->minHeight = static_cast<int>(wParam);
            Place(handle);
        }
        return 0;
    case SB_GETRECT:
        // In simple mode any index is accepted, as PaneRect then ignores it.
        if (!s || !lParam || (wParam >= s->panes.size() && !s->simple))
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = PaneRect(handle, s, static_cast<int>(wParam));
        return TRUE;
    case SB_GETBORDERS:
        if (lParam) {
            int* b = reinterpret_cast<int*>(lParam);
            b[0] = 0;
            // The two 2s match PaneRect, which leaves two pixels above the panes and two between
            // neighbours.
            b[1] = 2;
            b[2] = 2;
        }
        return TRUE;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

}  // namespace

void RegisterStatusBarClass()
{
    // A full repaint on each size change is needed because panes that run to the end, and the
    // grip, move with the right edge.
    RegisterPredefinedClass(STATUSCLASSNAMEA, StatusProc, CS_DBLCLKS | CS_VREDRAW | CS_HREDRAW,
                            LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

}  // namespace tkx::ui::detail
