// Scroll bars: the bars in a window's frame (WS_HSCROLL, WS_VSCROLL) and the scroll-bar control
// ("SCROLLBAR"); ranges, pages and positions, drawing, and clicking or dragging them.
#include <algorithm>

#include "platform/ui/controls/ControlsInternal.h"

namespace tkx::ui::detail {

namespace {

// Implements scroll bars both as frame parts of a window and as a control of their own. BarOf
// finds the state for either kind, so the public functions, the drawing and the mouse handling
// share one set of rules. Layout turns range, page and position into rectangles; DrawScrollBar,
// ScrollBarHit and TrackScrollBar rely on it, which keeps what is drawn and what is hit the same.
// A click or drag sends scroll messages to the owner and does not move the stored position: the
// owner does that with SetScrollPos or SetScrollInfo.
struct ScrollControlState : ControlState {
    ScrollBarState bar;
};

// The parts of a bar: arrows at both ends, the thumb in the track between them.
struct BarLayout {
    RECT first{}, second{}, track{}, thumb{};
    // False when there is nothing to scroll or the track is too short; `thumb` is then an empty
    // rectangle.
    bool hasThumb = false;
};

// Computes the parts from the rectangle and the state alone, in the coordinates of `r`: the
// drawing passes device coordinates, the mouse tracking screen ones.
BarLayout Layout(const RECT& r, bool vertical, const ScrollBarState& bar)
{
    BarLayout l;
    int length = vertical ? r.bottom - r.top : r.right - r.left;
    int thick = vertical ? r.right - r.left : r.bottom - r.top;
    // Arrows are square until the bar gets short, then share its length: 20 long and 16 thick
    // gives two arrows of 10 and no track.
    int arrow = std::min(thick, length / 2);
    if (vertical) {
        l.first = RECT{r.left, r.top, r.right, r.top + arrow};
        l.second = RECT{r.left, r.bottom - arrow, r.right, r.bottom};
        l.track = RECT{r.left, r.top + arrow, r.right, r.bottom - arrow};
    } else {
        l.first = RECT{r.left, r.top, r.left + arrow, r.bottom};
        l.second = RECT{r.right - arrow, r.top, r.right, r.bottom};
        l.track = RECT{r.left + arrow, r.top, r.right - arrow, r.bottom};
    }
    int trackLen = length - 2 * arrow;
    // Both ends count, so 0 to 99 is 100 positions; 64 bits keep extreme limits from overflowing.
    long long range = static_cast<long long>(bar.max) - bar.min + 1;
    if (range <= 1 || trackLen < 8 || (bar.page > 0 && static_cast<long long>(bar.page) >= range))
        return l;
    // The thumb is to the track as the page is to the range, but at least 8 pixels: page 10 of 100
    // on a track of 200 gives 20. Without a page it is as long as the bar is thick.
    int thumbLen = bar.page > 0 ? static_cast<int>(std::max<long long>(8, trackLen * static_cast<long long>(bar.page) / range))
                                : std::min(thick, trackLen);
    thumbLen = std::min(thumbLen, trackLen);
    // The steps from the first to the last reachable position. With range 100 and page 10 there
    // are 90, so position 45 puts a thumb of 20 at 45 * 180 / 90 = 90 on a track of 200.
    long long travel = range - std::max<long long>(static_cast<long long>(bar.page), 1);
    int offset = travel > 0 ? static_cast<int>((static_cast<long long>(bar.pos) - bar.min) * (trackLen - thumbLen) / travel) : 0;
    offset = std::clamp(offset, 0, trackLen - thumbLen);
    l.hasThumb = true;
    if (vertical)
        l.thumb = RECT{r.left, l.track.top + offset, r.right, l.track.top + offset + thumbLen};
    else
        l.thumb = RECT{l.track.left + offset, r.top, l.track.left + offset + thumbLen, r.bottom};
    return l;
}

// The right and bottom edges do not belong to the rectangle, so a point where two parts meet falls
// into one of them.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The last position that still shows a full page: 0 to 99 with page 10 ends at 90. A page of 0 or
// 1 allows the position to reach max, and the result is never below min.
int MaxPos(const ScrollBarState& b) { return std::max(b.min, b.max - std::max<int>(static_cast<int>(b.page) - 1, 0)); }

// The pointer leads into the window's own state, so it has to be fetched again after messages that
// may destroy the window. SB_BOTH gives null; callers handle it before.
ScrollBarState* BarOf(HWND handle, int bar)
{
    Window* w = Find(handle);
    if (!w)
        return nullptr;
    if (bar == SB_VERT)
        return &w->vscroll;
    if (bar == SB_HORZ)
        return &w->hscroll;
    if (bar == SB_CTL)
        if (auto* s = StateOf<ScrollControlState>(handle))
            return &s->bar;
    return nullptr;
}

void Redraw(HWND handle, int bar)
{
    Window* w = Find(handle);
    if (!w || !IsVisibleInTree(w))
        return;
    // The control's bar is its client area, while a window's bars belong to the frame and need a
    // frame repaint.
    if (bar == SB_CTL)
        RedrawNow(handle);
    else
        PaintFrame(w);
}

// A window's bar shows while its range has room to scroll (or when it is kept, disabled).
void ShowWindowBar(HWND handle, int bar, bool show)
{
    Window* w = Find(handle);
    if (!w || bar == SB_CTL)
        return;
    // Anything other than SB_VERT or SB_HORZ, such as SB_BOTH, selects both bars.
    DWORD bits = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : (WS_VSCROLL | WS_HSCROLL);
    DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    // Without a change the frame is not worked out again, which spares the window needless
    // messages.
    if (style == w->style)
        return;
    w->style = style;
    if (bar != SB_HORZ)
        w->vscroll.shown = show;
    if (bar != SB_VERT)
        w->hscroll.shown = show;
    // Neither moves nor sizes the window; SWP_FRAMECHANGED makes it recalculate its client area,
    // since a bar takes room from it.
    SetWindowPos(handle, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// A control reports to its parent with its own handle in lParam; a window's bar reports to the
// window itself with 0, which is how the receiver tells them apart.
void Send(HWND handle, int bar, bool vertical, WORD code, int pos)
{
    UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    if (bar == SB_CTL) {
        HWND parent = GetParent(handle);
        if (parent)
            SendMessageA(parent, message, MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(handle));
    } else {
        // The message has 16 bits for the position, so 70000 arrives as 4464; a handler with
        // larger ranges asks GetScrollInfo for the track position.
        SendMessageA(handle, message, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
    }
}

void PaintControl(HWND handle)
{
    Window* w = Find(handle);
    auto* s = StateOf<ScrollControlState>(handle);
    if (!w || !s)
        return;
    ControlPaint paint(handle, nullptr);
    if (!paint)
        return;
    RECT rc = paint.client;
    // With a size box style the control is just a grip; its mouse presses are ignored as well.
    if (w->style & (SBS_SIZEBOX | SBS_SIZEGRIP))
        DrawFrameControl(paint.dc, &rc, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    else
        DrawScrollBar(paint.dc, rc, (w->style & SBS_VERT) != 0, s->bar, IsEnabledInTree(w));
}

LRESULT ScrollBarProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleFontMessage(handle, message, wParam, lParam, &result))
        return result;
    Window* w = Find(handle);
    switch (message) {
    case WM_NCCREATE:
        MakeState<ScrollControlState>(handle);
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_PAINT:
        PaintControl(handle);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_ENABLE:
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!w || (w->style & (SBS_SIZEBOX | SBS_SIZEGRIP)))
            return 0;
        RECT r;
        GetWindowRect(handle, &r);
        RECT cr;
        GetClientRect(handle, &cr);
        POINT o{0, 0};
        ClientToScreen(handle, &o);
        // The client rectangle and the click are both moved to screen coordinates, because
        // TrackScrollBar compares them with the screen position of later messages.
        OffsetRect(&cr, o.x, o.y);
        POINT p{GET_X_LPARAM(lParam) + o.x, GET_Y_LPARAM(lParam) + o.y};
        TrackScrollBar(handle, SB_CTL, cr, (w->style & SBS_VERT) != 0, p);
        return 0;
    }
    case SBM_SETPOS:
        // These messages pass to the public functions with SB_CTL, so a control follows the same
        // limits as a window's bar.
        return SetScrollPos(handle, SB_CTL, static_cast<int>(wParam), static_cast<BOOL>(lParam));
    case SBM_GETPOS:
        return GetScrollPos(handle, SB_CTL);
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        // Read first, because the new range may push the position to another value.
        int old = GetScrollPos(handle, SB_CTL);
        SetScrollRange(handle, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), message == SBM_SETRANGEREDRAW);
        return old;
    }
    case SBM_GETRANGE:
        return GetScrollRange(handle, SB_CTL, reinterpret_cast<int*>(wParam), reinterpret_cast<int*>(lParam));
    case SBM_SETSCROLLINFO:
        return SetScrollInfo(handle, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lParam), static_cast<BOOL>(wParam));
    case SBM_GETSCROLLINFO:
        return GetScrollInfo(handle, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lParam));
    case SBM_ENABLE_ARROWS:
        return EnableScrollBar(handle, SB_CTL, static_cast<UINT>(wParam));
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

}  // namespace

void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const ScrollBarState& bar, bool enabled)
{
    BarLayout l = Layout(r, vertical, bar);
    UINT off = enabled ? 0u : DFCS_INACTIVE;
    RECT first = l.first, second = l.second;
    // An arrow is grey when the whole bar is disabled or its own bit in disabledArrows is set.
    DrawFrameControl(dc, &first, DFC_SCROLL,
                     (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | off | ((bar.disabledArrows & ESB_DISABLE_LTUP) ? DFCS_INACTIVE : 0u));
    DrawFrameControl(dc, &second, DFC_SCROLL,
                     (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | off |
                         ((bar.disabledArrows & ESB_DISABLE_RTDN) ? DFCS_INACTIVE : 0u));
    // The track: a fine checker of the highlight and face colours, drawn where it can show.
    COLORREF a = GetSysColor(COLOR_3DHILIGHT), b = GetSysColor(COLOR_3DFACE);
    RECT clip{};
    RECT track = l.track;
    // The loop below sets single pixels, so it is cut down to the visible part; if the clip box
    // cannot be read, the whole track is drawn.
    if (GetClipBox(dc, &clip) != ERROR)
        IntersectRect(&track, &track, &clip);
    for (int y = track.top; y < track.bottom; ++y)
        for (int x = track.left; x < track.right; ++x)
            SetPixelV(dc, x, y, ((x + y) & 1) ? b : a);
    // A disabled bar is drawn without its thumb.
    if (l.hasThumb && enabled) {
        RECT t = l.thumb;
        DrawEdge(dc, &t, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
    }
}

// Answers with the scroll code for the part under the point, or -1 for none. The up and down codes
// serve horizontal bars too, as Win32 gives left and right the same values.
int ScrollBarHit(const RECT& r, bool vertical, const ScrollBarState& bar, POINT p)
{
    BarLayout l = Layout(r, vertical, bar);
    if (Inside(l.first, p))
        return SB_LINEUP;
    if (Inside(l.second, p))
        return SB_LINEDOWN;
    // Tested before the track, because the thumb lies inside it.
    if (l.hasThumb && Inside(l.thumb, p))
        return SB_THUMBTRACK;
    if (Inside(l.track, p)) {
        // Without a thumb there is nothing to page through, so the track does not respond.
        if (!l.hasThumb)
            return -1;
        bool before = vertical ? p.y < l.thumb.top : p.x < l.thumb.left;
        return before ? SB_PAGEUP : SB_PAGEDOWN;
    }
    return -1;
}

// Handles one press of the mouse from start to end. `barScreen` and `screen` are in screen
// coordinates; a drag runs its own message loop and returns when it is over.
void TrackScrollBar(HWND handle, int bar, const RECT& barScreen, bool vertical, POINT screen)
{
    ScrollBarState* sb = BarOf(handle, bar);
    Window* w = Find(handle);
    if (!sb || !w || !IsEnabledInTree(w))
        return;
    int hit = ScrollBarHit(barScreen, vertical, *sb, screen);
    if (hit < 0)
        return;
    if (hit != SB_THUMBTRACK) {
        if ((hit == SB_LINEUP && (sb->disabledArrows & ESB_DISABLE_LTUP)) ||
            (hit == SB_LINEDOWN && (sb->disabledArrows & ESB_DISABLE_RTDN)))
            return;
        // A press on an arrow or the track sends one step and the end notice straight away, with
        // no repeat while the button is held.
        Send(handle, bar, vertical, static_cast<WORD>(hit), 0);
        Send(handle, bar, vertical, SB_ENDSCROLL, 0);
        return;
    }
    // Dragging the thumb: follows the mouse until the button is released.
    BarLayout l = Layout(barScreen, vertical, *sb);
    // The distance from the thumb's start to the mouse is kept during the drag, so the thumb does
    // not jump: start 40 and press at 47 give 7.
    int grab = vertical ? screen.y - l.thumb.top : screen.x - l.thumb.left;
    int thumbLen = vertical ? l.thumb.bottom - l.thumb.top : l.thumb.right - l.thumb.left;
    int trackLen = vertical ? l.track.bottom - l.track.top : l.track.right - l.track.left;
    int trackStart = vertical ? l.track.top : l.track.left;
    int pos = sb->pos;
    SetCapture(handle);
    for (;;) {
        MSG m;
        // When the queue is empty the loop waits only if the backend has a user. Otherwise, or
        // when the wait answers false, the drag ends instead of spinning without input.
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (Backend().HasUser() && Backend().WaitForInput(0xFFFFFFFFu))
                continue;
            break;
        }
        if (m.message == WM_QUIT) {
            // This loop has taken WM_QUIT from the queue, so it is posted again for the program's
            // main loop.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.hwnd == handle && (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP)) {
            // The handler called for the last movement may have destroyed the window, so the old
            // pointer cannot be kept.
            sb = BarOf(handle, bar);
            if (!sb)
                break;
            int at = (vertical ? m.pt.y : m.pt.x) - grab - trackStart;
            int travel = trackLen - thumbLen;
            long long range = static_cast<long long>(MaxPos(*sb)) - sb->min;
            // The reverse of Layout's offset: on a track of 200 with a thumb of 20, pixel 91 of
            // 180 in positions 0 to 90 gives 45. The pixel is clamped first, so dragging past an
            // end stays at the limit.
            pos = travel > 0 ? static_cast<int>(sb->min + std::clamp(at, 0, travel) * range / travel) : sb->min;
            // Stored before the message goes out, so the handler can read the full value through
            // SIF_TRACKPOS.
            sb->trackPos = pos;
            Send(handle, bar, vertical, m.message == WM_LBUTTONUP ? SB_THUMBPOSITION : SB_THUMBTRACK, pos);
            if (m.message == WM_LBUTTONUP)
                break;
            continue;
        }
        TranslateMessage(&m);
        // Other messages go on as usual, so the program keeps painting during a drag.
        DispatchMessageA(&m);
        if (!IsWindow(handle))
            return;
    }
    // A handler may have given the capture to another window, which must keep it.
    if (GetCapture() == handle)
        ReleaseCapture();
    Send(handle, bar, vertical, SB_ENDSCROLL, 0);
}

void RegisterScrollBarClass()
{
    RegisterPredefinedClass("SCROLLBAR", ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

}  // namespace tkx::ui::detail

using namespace tkx::ui::detail;

// Applies the fields named in fMask in the order range, page, position, since each depends on the
// one before. The answer is the position after clamping, or 0 when there is no such bar.
int SetScrollInfo(HWND handle, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    ScrollBarState* sb = BarOf(handle, bar);
    if (!sb || !info)
        return 0;
    if (info->fMask & SIF_RANGE) {
        sb->min = info->nMin;
        // A maximum below the minimum is raised to it, which leaves a single position.
        sb->max = std::max(info->nMin, info->nMax);
    }
    // A page never exceeds the number of positions: 500 on 0 to 99 is stored as 100.
    if (info->fMask & SIF_PAGE)
        sb->page = static_cast<UINT>(std::min<long long>(info->nPage, static_cast<long long>(sb->max) - sb->min + 1));
    if (info->fMask & SIF_POS)
        sb->pos = info->nPos;
    // Done even without SIF_POS, because a new range or page can leave the old position outside:
    // at 95 on 0 to 99, a page of 10 moves it to 90.
    sb->pos = std::clamp(sb->pos, sb->min, MaxPos(*sb));
    // Copied now, because showing or hiding the bar sends messages whose handlers may change the
    // bar or destroy the window.
    int pos = sb->pos;
    if (bar != SB_CTL && (info->fMask & (SIF_RANGE | SIF_PAGE))) {
        // On 0 to 99 a page of 99 still leaves room, while a page of 100 covers everything and
        // hides the bar unless SIF_DISABLENOSCROLL keeps it.
        bool room = sb->max > sb->min && (sb->page == 0 || static_cast<long long>(sb->page) <= static_cast<long long>(sb->max) - sb->min);
        if (room || (info->fMask & SIF_DISABLENOSCROLL))
            ShowWindowBar(handle, bar, true);
        else
            ShowWindowBar(handle, bar, false);
    }
    if (redraw)
        Redraw(handle, bar);
    return pos;
}

// Fills just the fields that fMask asks for and leaves the others as the caller set them.
BOOL GetScrollInfo(HWND handle, int bar, LPSCROLLINFO info)
{
    ScrollBarState* sb = BarOf(handle, bar);
    if (!sb || !info)
        return FALSE;
    if (info->fMask & SIF_RANGE) {
        info->nMin = sb->min;
        info->nMax = sb->max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = sb->page;
    if (info->fMask & SIF_POS)
        info->nPos = sb->pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = sb->trackPos;
    return TRUE;
}

int SetScrollPos(HWND handle, int bar, int pos, BOOL redraw)
{
    ScrollBarState* sb = BarOf(handle, bar);
    if (!sb)
        return 0;
    int old = sb->pos;
    // The answer is the position before the call, while the new one may differ from `pos` because
    // it is held within the range and page.
    sb->pos = std::clamp(pos, sb->min, MaxPos(*sb));
    if (redraw && old != sb->pos)
        Redraw(handle, bar);
    return old;
}

int GetScrollPos(HWND handle, int bar)
{
    ScrollBarState* sb = BarOf(handle, bar);
    return sb ? sb->pos : 0;
}

BOOL SetScrollRange(HWND handle, int bar, int minPos, int maxPos, BOOL redraw)
{
    // The mask names only the range, so the page stays as it is; SetScrollInfo does the clamping
    // and shows or hides the bar.
    SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
    // Checked here because SetScrollInfo answers 0 both for a missing bar and for position 0.
    if (!BarOf(handle, bar))
        return FALSE;
    SetScrollInfo(handle, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND handle, int bar, int* minPos, int* maxPos)
{
    ScrollBarState* sb = BarOf(handle, bar);
    if (!sb)
        return FALSE;
    // Either pointer may be null when the caller wants just one limit.
    if (minPos)
        *minPos = sb->min;
    if (maxPos)
        *maxPos = sb->max;
    return TRUE;
}

BOOL ShowScrollBar(HWND handle, int bar, BOOL show)
{
    if (!Find(handle))
        return FALSE;
    if (bar == SB_CTL) {
        // A control's bar is the window itself, so the window is shown or hidden.
        ShowWindow(handle, show ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    ShowWindowBar(handle, bar, show != 0);
    return TRUE;
}

BOOL EnableScrollBar(HWND handle, UINT bar, UINT arrows)
{
    if (bar == SB_BOTH) {
        // Both calls run before their answers are combined, so a failure of the first does not
        // skip the second.
        BOOL a = EnableScrollBar(handle, SB_HORZ, arrows);
        BOOL b = EnableScrollBar(handle, SB_VERT, arrows);
        return a && b;
    }
    ScrollBarState* sb = BarOf(handle, static_cast<int>(bar));
    if (!sb)
        return FALSE;
    // Replaces the earlier bits as a whole, so 0 enables both arrows; drawing and mouse tracking
    // both read them.
    sb->disabledArrows = arrows;
    Redraw(handle, static_cast<int>(bar));
    return TRUE;
}
