// Showing, moving and sizing windows (WM_WINDOWPOSCHANGING/CHANGED, WM_SIZE and WM_MOVE),
// minimised and maximised states, window placement, and coordinate mapping.
#include <algorithm>

#include "platform/ui/core/WindowInternal.h"

namespace tkx::ui::detail {

// Changes the place, size and show state of windows and converts points between their coordinate
// systems. ShowWindow, SetWindowPos and SetWindowPlacement lead to SetPos, which lets handlers
// adjust the request, stores the rectangle, restacks, recomputes the client area, updates the
// backend, and then reports the result and settles activation. RecalcClient turns the
// WM_NCCALCSIZE answer into window-relative coordinates kept inside the window: for a window at
// {100,50,300,250}, an answer of {104,70,296,246} gives {4,20,196,196}. Show-state flags must be
// set before SetPos runs, since they decide whether the restored rectangle is overwritten. Windows
// are found again by handle after messages that could destroy them.
void RecalcClient(Window* w)
{
    RECT r = w->rect;
    HWND self = w->handle;
    Deliver(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    if (!(w = Find(self)))
        return;
    RECT c{r.left - w->rect.left, r.top - w->rect.top, r.right - w->rect.left, r.bottom - w->rect.top};
    SIZE size = WindowSize(w);
    c.left = std::clamp<LONG>(c.left, 0, size.cx);
    c.top = std::clamp<LONG>(c.top, 0, size.cy);
    c.right = std::clamp<LONG>(c.right, c.left, size.cx);
    c.bottom = std::clamp<LONG>(c.bottom, c.top, size.cy);
    w->client = c;
}

void TellBackendPlace(Window* top)
{
    POINT o = WindowScreenOrigin(top);
    SIZE s = WindowSize(top);
    tkx::ui::Backend().Place(top->handle, RECT{o.x, o.y, o.x + s.cx, o.y + s.cy});
}

namespace {

// Children have no topmost band, so the topmost constants simply mean the front. As with top-level
// windows, an unknown sibling handle also means the front.
void ReorderChild(Window* w, HWND after)
{
    std::vector<Window*>& list = w->parent->children;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        list.insert(list.begin(), w);
        return;
    }
    if (after == HWND_BOTTOM) {
        list.push_back(w);
        return;
    }
    auto it = std::find_if(list.begin(), list.end(), [&](Window* c) { return c->handle == after; });
    list.insert(it == list.end() ? list.begin() : it + 1, w);
}

}  // namespace

// SetWindowPos for a live window; the caller has checked the handle.
bool SetPos(Window* w, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    HWND self = w->handle;
    WINDOWPOS wp{self, after, x, y, std::max(0, cx), std::max(0, cy), flags};
    // Ignored arguments are replaced by the current values, so a WM_WINDOWPOSCHANGING handler sees
    // the real rectangle and the code below can write all four edges even when only the position
    // or only the size changes.
    if (flags & SWP_NOMOVE) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->rect.right - w->rect.left;
        wp.cy = w->rect.bottom - w->rect.top;
    }
    if (!(flags & SWP_NOSENDCHANGING)) {
        Deliver(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!(w = Find(self)))
            return false;
    }
    // Clamped after the handler has had its say, since it may write anything into the structure.
    // The range fits the 16-bit halves of message parameters, and the sums for right and bottom
    // cannot overflow.
    wp.x = std::clamp(wp.x, -32768, 32767);
    wp.y = std::clamp(wp.y, -32768, 32767);
    wp.cx = std::clamp(wp.cx, 0, 32767);
    wp.cy = std::clamp(wp.cy, 0, 32767);
    // The handler may also have changed the flags, so everything from here on follows its version
    // rather than the caller's.
    flags = wp.flags;
    RECT old = w->rect;
    RECT oldClient = w->client;
    bool wasVisible = IsVisibleInTree(w);
    RECT now{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    bool moved = now.left != old.left || now.top != old.top;
    bool sized = (now.right - now.left) != (old.right - old.left) || (now.bottom - now.top) != (old.bottom - old.top);
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE))
        w->rect = now;
    // The restored rectangle follows only a window in its normal state. ShowWindow sets iconic or
    // zoomed before calling here, so a minimised place such as -32000 does not replace the one to
    // return to.
    if (!w->iconic && !w->zoomed)
        w->normalRect = w->rect;
    bool top = !w->IsChild();
    if (!(flags & SWP_NOZORDER)) {
        if (top)
            StackTopLevel(w, wp.hwndInsertAfter);
        else
            ReorderChild(w, wp.hwndInsertAfter);
    }
    if (flags & SWP_SHOWWINDOW)
        w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW)
        w->style &= ~WS_VISIBLE;
    if (sized && top)
        ResizeBacking(w);
    // The client area depends on the window size and frame, so a pure move leaves it alone.
    // SWP_FRAMECHANGED forces the calculation even at the same size, for instance when a style bit
    // has altered the frame.
    if (sized || (flags & SWP_FRAMECHANGED)) {
        RecalcClient(w);
        if (!(w = Find(self)))
            return false;
    }
    bool clientMoved = w->client.left != oldClient.left || w->client.top != oldClient.top;
    bool nowVisible = IsVisibleInTree(w);
    // Any call that may restack counts as a change, even if the window ends up where it was.
    bool changed = moved || sized || (flags & SWP_FRAMECHANGED) || wasVisible != nowVisible || !(flags & SWP_NOZORDER);

    // Pixels: a child's old place is exposed in its parent, its new one painted afresh; a
    // top-level window is placed on the screen and repainted when its size changed.
    if (changed) {
        if (!top) {
            if (wasVisible && (moved || sized || !nowVisible || !(flags & SWP_NOZORDER)))
                WindowAreaExposed(w->parent, old);
            if (nowVisible && !(flags & SWP_NOREDRAW) && (moved || sized || !wasVisible || (flags & SWP_FRAMECHANGED)))
                RedrawWindow(self, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        } else {
            if (moved)
                TellBackendPlace(w);
            // A window that has just appeared is placed and fully repainted here; one that stays
            // visible is repainted only for a new size, frame or client origin, so a plain move
            // needs no repainting.
            if (wasVisible != nowVisible) {
                tkx::ui::Backend().SetVisible(self, nowVisible);
                if (nowVisible) {
                    TellBackendPlace(w);
                    RedrawWindow(self, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
                }
            } else if (nowVisible && (sized || (flags & SWP_FRAMECHANGED) || clientMoved)) {
                RedrawWindow(self, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
            }
            TellBackendStacking();
        }
    }
    if (moved || sized)
        TraceWindow(TraceKind::Move, w);
    if (wasVisible != nowVisible)
        TraceWindow(nowVisible ? TraceKind::Show : TraceKind::Hide, w);

    // WM_WINDOWPOSCHANGED describes the outcome, not the request: the stored rectangle is
    // reported, and the no-move and no-size flags are added when the corresponding part stayed the
    // same.
    wp.x = w->rect.left;
    wp.y = w->rect.top;
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
    if (!moved)
        wp.flags |= SWP_NOMOVE;
    if (!sized)
        wp.flags |= SWP_NOSIZE;
    Deliver(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    // The new position had already been applied, so a window destroyed by this last message still
    // counts as success, unlike one destroyed in the earlier steps.
    if (!(w = Find(self)))
        return true;
    // Unless SWP_NOACTIVATE is given, even a plain move activates a visible, enabled top-level
    // window. Popup tool windows without a caption are left out, so showing one does not take
    // activation from the window in use.
    if (top && nowVisible && !(flags & SWP_NOACTIVATE) && !(w->style & WS_DISABLED) &&
        !(w->exStyle & WS_EX_TOOLWINDOW && w->style & WS_POPUP && !(w->style & WS_CAPTION)))
        Activate(w, WA_ACTIVE);
    else if (top && !nowVisible && wasVisible)
        ActivateAfterLoss(w);
    return true;
}

}  // namespace tkx::ui::detail

using namespace tkx::ui::detail;

namespace {

// The rectangle of a maximised window: its client area fills the parent's client area (the
// work area of the screen for a top-level window), the frame lying outside.
RECT MaximizedRect(Window* w)
{
    RECT area;
    if (w->IsChild()) {
        SIZE c = ClientSize(w->parent);
        area = RECT{0, 0, c.cx, c.cy};
    } else {
        SIZE s = tkx::ui::Backend().ScreenSize();
        area = RECT{0, 0, s.cx, s.cy};
    }
    RECT r = area;
    // A child's rectangle grows by its whole frame, caption included. A top-level window grows
    // only by the border widths: on a 1920 by 1080 screen with 4-pixel borders it becomes
    // {-4,-4,1924,1084}.
    if (w->IsChild()) {
        AdjustWindowRectEx(&r, w->style & ~WS_MAXIMIZE, FALSE, w->exStyle);
    } else {
        int fx = GetSystemMetrics((w->style & WS_THICKFRAME) ? SM_CXFRAME : SM_CXDLGFRAME);
        int fy = GetSystemMetrics((w->style & WS_THICKFRAME) ? SM_CYFRAME : SM_CYDLGFRAME);
        r = RECT{area.left - fx, area.top - fy, area.right + fx, area.bottom + fy};
        // A maxPosition of (-1,-1) means none was set. Any other value moves the rectangle without
        // changing its size.
        if (w->maxPosition.x != -1 || w->maxPosition.y != -1)
            OffsetRect(&r, w->maxPosition.x - r.left, w->maxPosition.y - r.top);
    }
    return r;
}

// A minimised child sits as a small title bar at the bottom of its parent; a minimised
// top-level window leaves the screen (-32000, -32000).
RECT MinimizedRect(Window* w)
{
    int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
    if (!w->IsChild())
        return RECT{-32000, -32000, -32000 + cx, -32000 + cy};
    SIZE c = ClientSize(w->parent);
    int slot = 0;
    for (Window* s : w->parent->children)
        if (s != w && s->iconic)
            ++slot;
    // Slots fill from the left and rows build upwards. With a 500 by 400 parent and 160 by 24
    // icons, three fit in a row, so slot 4 lands at x = 160, y = 352. The minimum of one avoids a
    // division by zero in a parent narrower than an icon.
    int perRow = std::max(1, static_cast<int>(c.cx / cx));
    int x = (slot % perRow) * cx, y = c.cy - cy * (1 + slot / perRow);
    if (w->minPosition.x != -1 || w->minPosition.y != -1) {
        x = w->minPosition.x;
        y = w->minPosition.y;
    }
    return RECT{x, y, x + cx, y + cy};
}

void SendSize(Window* w, WPARAM kind)
{
    SIZE c = ClientSize(w);
    Deliver(w, WM_SIZE, kind, MAKELPARAM(c.cx, c.cy));
}

}  // namespace

// Returns whether the window's own visible bit was set before the call, not whether the command
// succeeded. WM_SHOWWINDOW is sent only when that bit is about to change, and before SetPos
// changes it.
BOOL ShowWindow(HWND handle, int command)
{
    Window* w = Find(handle);
    if (!w)
        return FALSE;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool top = !w->IsChild();
    UINT activate = 0;  // SWP_NOACTIVATE or 0
    switch (command) {
    case SW_HIDE:
        if (!wasVisible)
            return FALSE;
        Deliver(w, WM_SHOWWINDOW, FALSE, 0);
        if ((w = Find(handle)) != nullptr)
            SetPos(w, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return wasVisible;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED: {
        bool changed = !w->iconic;
        if (!wasVisible) {
            Deliver(w, WM_SHOWWINDOW, TRUE, 0);
            if (!(w = Find(handle)))
                return wasVisible;
        }
        if (changed) {
            // The maximised state is remembered before it is cleared, so that a later SW_RESTORE
            // can return to it.
            w->restoreToMaximized = w->zoomed;
            w->zoomed = false;
            w->iconic = true;
            w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            RECT r = MinimizedRect(w);
            SetPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOZORDER);
            if (!(w = Find(handle)))
                return wasVisible;
            if (top)
                tkx::ui::Backend().SetIconic(handle, true);
            SendSize(w, SIZE_MINIMIZED);
            if (!(w = Find(handle)))
                return wasVisible;
        } else if (!wasVisible) {
            SetPos(w, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (!(w = Find(handle)))
                return wasVisible;
        }
        if (top) {
            // The three commands differ only here: SW_MINIMIZE passes activation on,
            // SW_SHOWMINIMIZED activates the window but leaves no focus inside it, and
            // SW_SHOWMINNOACTIVE does neither.
            if (command == SW_MINIMIZE)
                ActivateAfterLoss(w);
            else if (command == SW_SHOWMINIMIZED) {
                Activate(w, WA_ACTIVE);
                if (State().focus && (State().focus == handle || IsChild(handle, State().focus)))
                    FocusWindow(nullptr);
            }
        }
        return wasVisible;
    }
    case SW_SHOWMAXIMIZED: {
        if (!wasVisible) {
            Deliver(w, WM_SHOWWINDOW, TRUE, 0);
            if (!(w = Find(handle)))
                return wasVisible;
        }
        bool wasIconic = w->iconic;
        if (!w->zoomed) {
            w->iconic = false;
            w->zoomed = true;
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            if (wasIconic && top)
                tkx::ui::Backend().SetIconic(handle, false);
            RECT r = MaximizedRect(w);
            // Without SWP_NOACTIVATE, SetPos also activates a top-level window, so this path needs
            // no Activate call of its own.
            SetPos(w, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
            if (!(w = Find(handle)))
                return wasVisible;
            SendSize(w, SIZE_MAXIMIZED);
        } else if (!wasVisible) {
            SetPos(w, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
        } else if (top) {
            // Already maximised and visible, so only activation remains to be done.
            Activate(w, WA_ACTIVE);
        }
        return wasVisible;
    }
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
    default: {
        if (command == SW_SHOWNOACTIVATE)
            activate = SWP_NOACTIVATE;
        // SW_SHOW and SW_SHOWNA arrive through the default label. They leave a minimised or
        // maximised state as it is, while the commands handled further down go back to the normal
        // rectangle.
        if (command == SW_SHOW || command == SW_SHOWNA) {
            if (command == SW_SHOWNA)
                activate = SWP_NOACTIVATE;
            if (wasVisible) {
                if (top && !activate)
                    Activate(w, WA_ACTIVE);
                return wasVisible;
            }
            Deliver(w, WM_SHOWWINDOW, TRUE, 0);
            if ((w = Find(handle)) != nullptr)
                SetPos(w, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | activate |
                                                     (activate ? SWP_NOZORDER : 0));
            return wasVisible;
        }
        if (!wasVisible) {
            Deliver(w, WM_SHOWWINDOW, TRUE, 0);
            if (!(w = Find(handle)))
                return wasVisible;
        }
        // Only SW_RESTORE returns to the maximised state; SW_SHOWNORMAL goes on to the normal
        // rectangle. The icon state is cleared here and in the backend first, so the nested call
        // sees a window that is neither minimised nor maximised and runs its full maximising
        // branch.
        if (w->iconic && command == SW_RESTORE && w->restoreToMaximized) {
            w->iconic = false;
            w->style &= ~WS_MINIMIZE;
            if (top)
                tkx::ui::Backend().SetIconic(handle, false);
            return ShowWindow(handle, SW_SHOWMAXIMIZED) || wasVisible;
        }
        if (w->iconic || w->zoomed) {
            bool wasIconic = w->iconic;
            w->iconic = false;
            w->zoomed = false;
            w->restoreToMaximized = false;
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            if (wasIconic && top)
                tkx::ui::Backend().SetIconic(handle, false);
            // The state flags are cleared by now, so SetPos will record the resulting rectangle as
            // the normal one again. With activation suppressed, the z-order is kept too.
            RECT r = w->normalRect;
            SetPos(w, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_SHOWWINDOW | SWP_FRAMECHANGED | activate | (activate ? SWP_NOZORDER : 0));
            if (!(w = Find(handle)))
                return wasVisible;
            SendSize(w, SIZE_RESTORED);
        } else {
            SetPos(w, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | activate |
                                                 (activate ? SWP_NOZORDER : 0));
        }
        return wasVisible;
    }
    }
}

BOOL IsWindowVisible(HWND handle)
{
    Window* w = Find(handle);
    return w && IsVisibleInTree(w);
}

BOOL IsIconic(HWND handle)
{
    Window* w = Find(handle);
    return w && w->iconic;
}

BOOL IsZoomed(HWND handle)
{
    Window* w = Find(handle);
    return w && w->zoomed;
}

// The result tells only whether the handle was live; what ShowWindow returned is dropped.
BOOL OpenIcon(HWND handle) { return Find(handle) ? (ShowWindow(handle, SW_RESTORE), TRUE) : FALSE; }

// Minimises the window and does not destroy it.
BOOL CloseWindow(HWND handle) { return Find(handle) ? (ShowWindow(handle, SW_MINIMIZE), TRUE) : FALSE; }

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    Window* w = Find(handle);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // FALSE is also returned when the window was destroyed while the change was being negotiated
    // or its client area recalculated. No error code is set in that case.
    return SetPos(w, insertAfter, x, y, width, height, flags) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(handle, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

// A visible, enabled top-level window is activated as well, because SWP_NOACTIVATE is not passed.
BOOL BringWindowToTop(HWND handle)
{
    return SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowRect(HWND handle, LPRECT rect)
{
    Window* w = Find(handle);
    if (!w || !rect)
        return FALSE;
    POINT o = WindowScreenOrigin(w);
    SIZE s = WindowSize(w);
    *rect = RECT{o.x, o.y, o.x + s.cx, o.y + s.cy};
    return TRUE;
}

BOOL GetClientRect(HWND handle, LPRECT rect)
{
    Window* w = Find(handle);
    if (!rect)
        return FALSE;
    if (!w) {
        // The desktop has no window record to be found here, so its client area is answered from
        // the screen size.
        if (handle == GetDesktopWindow()) {
            SIZE s = tkx::ui::Backend().ScreenSize();
            *rect = RECT{0, 0, s.cx, s.cy};
            return TRUE;
        }
        return FALSE;
    }
    SIZE c = ClientSize(w);
    *rect = RECT{0, 0, c.cx, c.cy};
    return TRUE;
}

BOOL ClientToScreen(HWND handle, LPPOINT point)
{
    Window* w = Find(handle);
    if (!point)
        return FALSE;
    // Desktop coordinates are already screen coordinates, so the point stays as it is; other
    // unknown handles fail.
    if (!w)
        return handle == GetDesktopWindow();
    POINT o = ClientScreenOrigin(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND handle, LPPOINT point)
{
    Window* w = Find(handle);
    if (!point)
        return FALSE;
    if (!w)
        return handle == GetDesktopWindow();
    POINT o = ClientScreenOrigin(w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// A null, desktop or unknown handle counts as origin (0,0), meaning screen coordinates. Mapping
// from a client origin of (100,50) to one of (30,20) adds (70,30), so point (5,5) becomes (75,35).
// The two offsets are also returned, packed into one value.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT a{0, 0}, b{0, 0};
    if (Window* f = Find(from))
        a = ClientScreenOrigin(f);
    if (Window* t = Find(to))
        b = ClientScreenOrigin(t);
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    // The same frame as the default WM_NCCALCSIZE, with a one-row menu bar.
    Window probe;
    probe.style = style;
    probe.exStyle = exStyle;
    // The frame is measured on a dummy window of known size. A client area of {4,23,996,996} would
    // mean margins of 4, 23, 4 and 4, which turn {0,0,100,100} into {-4,-23,104,104}.
    probe.rect = RECT{0, 0, 1000, 1000};
    RECT c = probe.rect;
    DefaultCalcClient(&probe, c);
    int left = c.left, top = c.top, right = 1000 - c.right, bottom = 1000 - c.bottom;
    if (menu && !(style & WS_CHILD))
        top += GetSystemMetrics(SM_CYMENU);
    rect->left -= left;
    rect->top -= top;
    rect->right += right;
    rect->bottom += bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL GetWindowPlacement(HWND handle, WINDOWPLACEMENT* wp)
{
    Window* w = Find(handle);
    if (!w || !wp)
        return FALSE;
    wp->length = sizeof(WINDOWPLACEMENT);
    wp->flags = (w->iconic && w->restoreToMaximized) ? WPF_RESTORETOMAXIMIZED : 0u;
    wp->showCmd = w->iconic ? SW_SHOWMINIMIZED : w->zoomed ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    wp->ptMinPosition = w->minPosition;
    wp->ptMaxPosition = w->maxPosition;
    // This is the place to restore to, so a minimised or maximised window does not report its
    // current rectangle.
    wp->rcNormalPosition = w->normalRect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND handle, const WINDOWPLACEMENT* wp)
{
    Window* w = Find(handle);
    if (!w || !wp)
        return FALSE;
    RECT n = wp->rcNormalPosition;
    // Swapped edges are put in order, since SetPos would otherwise turn a negative width or height
    // into zero.
    if (n.right < n.left)
        std::swap(n.left, n.right);
    if (n.bottom < n.top)
        std::swap(n.top, n.bottom);
    // Stored before any ShowWindow call below, because restoring reads normalRect.
    w->normalRect = n;
    if (wp->flags & WPF_SETMINPOSITION)
        w->minPosition = wp->ptMinPosition;
    w->maxPosition = wp->ptMaxPosition;
    UINT cmd = wp->showCmd;
    if (cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE) {
        w->restoreToMaximized = (wp->flags & WPF_RESTORETOMAXIMIZED) != 0;
        ShowWindow(handle, static_cast<int>(cmd));
        // Set a second time because minimising overwrites the flag with the window's own previous
        // maximised state. The record's value has to win.
        if ((w = Find(handle)) != nullptr)
            w->restoreToMaximized = (wp->flags & WPF_RESTORETOMAXIMIZED) != 0;
    } else if (cmd == SW_SHOWMAXIMIZED) {
        ShowWindow(handle, SW_SHOWMAXIMIZED);
    } else {
        if (w->iconic || w->zoomed)
            ShowWindow(handle, SW_RESTORE);
        if ((w = Find(handle)) != nullptr) {
            // The record's show state is applied as ShowWindow would: a hidden window appears.
            UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
            if (cmd == SW_HIDE) {
                flags |= SWP_HIDEWINDOW;
            } else {
                if (!(w->style & WS_VISIBLE)) {
                    Deliver(w, WM_SHOWWINDOW, TRUE, 0);
                    if (!(w = Find(handle)))
                        return TRUE;
                    flags |= SWP_SHOWWINDOW;
                }
                // Activation is allowed again except for the two commands that show a window
                // without it; a hidden result keeps the flag.
                if (cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWNA)
                    flags &= ~SWP_NOACTIVATE;
            }
            SetPos(w, nullptr, n.left, n.top, n.right - n.left, n.bottom - n.top, flags);
        }
    }
    return TRUE;
}
