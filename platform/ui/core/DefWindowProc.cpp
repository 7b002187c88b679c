// The default window procedure: text, the frame (size, painting, hit testing, its buttons and
// menu bar), erasing, closing, system commands, activation, cursors, colours, moving, sizing.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/ui/core/WindowInternal.h"

namespace tkx::ui::detail {

namespace {

// Gives messages that a window procedure passes on their default effect, working on the Window
// record found from the handle. Mouse presses on the frame mostly become WM_SYSCOMMAND, and
// SC_CLOSE becomes WM_CLOSE, so a window can step in at either stage. Dragging the caption or a
// border instead runs a nested message loop until the button is released. The menu bar's Alt key
// handling spans several messages and keeps its state in altPending on the top-level window. Some
// messages, such as WM_SETCURSOR and WM_MOUSEACTIVATE, are offered to the parent of a child window
// first.
HBRUSH BrushOf(HBRUSH b)
{
    auto v = reinterpret_cast<uintptr_t>(b);
    // Small values are a system colour index plus one, so COLOR_WINDOW, 5, arrives as 6. Null
    // passes through unchanged, which WM_ERASEBKGND takes as no background.
    if (v > 0 && v <= 32)
        return GetSysColorBrush(static_cast<int>(v) - 1);  // (HBRUSH)(COLOR_xxx + 1)
    return b;
}

// Moving by the caption or sizing by the border: follows the mouse until the button is
// released (or, without a user, until no more input is queued).
void SizeMoveLoop(HWND self, LRESULT hit, POINT start)
{
    Window* w = Find(self);
    if (!w || w->zoomed)
        return;
    // Every move is worked out from this first rectangle and the total mouse offset. With the left
    // edge at 100, offsets of 30 and then 20 give 130 and then 120, without adding up.
    RECT startRect = w->rect;
    // Capture sends the mouse messages to this window even when the pointer leaves it; the loop
    // reacts to those addressed to self.
    SetCapture(self);
    Deliver(w, WM_ENTERSIZEMOVE, 0, 0);
    for (;;) {
        MSG m;
        // An empty queue ends the loop when there is no user or the wait for input fails;
        // otherwise it waits and tries again.
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (tkx::ui::Backend().HasUser() && tkx::ui::Backend().WaitForInput(0xFFFFFFFFu))
                continue;
            break;
        }
        if (m.message == WM_QUIT) {
            // The quit message was taken off the queue here, so it is posted again for the outer
            // message loop to see.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.hwnd == self && (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP)) {
            // This is a screen point, as is start, so the difference is right even while the
            // window moves under the mouse.
            POINT p = m.pt;
            int dx = p.x - start.x, dy = p.y - start.y;
            RECT r = startRect;
            switch (hit) {
            case HTCAPTION: OffsetRect(&r, dx, dy); break;
            case HTLEFT: r.left += dx; break;
            case HTRIGHT: r.right += dx; break;
            case HTTOP: r.top += dy; break;
            case HTBOTTOM: r.bottom += dy; break;
            case HTTOPLEFT: r.left += dx; r.top += dy; break;
            case HTTOPRIGHT: r.right += dx; r.top += dy; break;
            case HTBOTTOMLEFT: r.left += dx; r.bottom += dy; break;
            case HTBOTTOMRIGHT:
            case HTSIZE: r.right += dx; r.bottom += dy; break;
            default: break;
            }
            int minX = GetSystemMetrics(SM_CXMINTRACK), minY = GetSystemMetrics(SM_CYMINTRACK);
            // Below the minimum size, the dragged edge is held back and the opposite one stays.
            // With a minimum of 112 and edges 100 and 300, dragging the left edge to 250 leaves a
            // width of 50, so left becomes 300 - 112 = 188.
            if (hit != HTCAPTION) {
                if (r.right - r.left < minX) {
                    if (r.left != startRect.left)
                        r.left = r.right - minX;
                    else
                        r.right = r.left + minX;
                }
                if (r.bottom - r.top < minY) {
                    if (r.top != startRect.top)
                        r.top = r.bottom - minY;
                    else
                        r.bottom = r.top + minY;
                }
            }
            // The position is applied before the button test, so the point of release counts too.
            SetWindowPos(self, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
            if (m.message == WM_LBUTTONUP)
                break;
            continue;
        }
        // Other messages are still dispatched, so windows keep painting and working during the
        // drag.
        TranslateMessage(&m);
        DispatchMessageA(&m);
        // A handler run by the dispatch may have destroyed the window, and then there is nothing
        // left to tell about the end of the move.
        if (!Find(self))
            return;
    }
    ReleaseCapture();
    DeliverTo(self, WM_EXITSIZEMOVE, 0, 0);
}

HWND TopLevelHandle(Window* w) { return TopLevelOf(w)->handle; }

}  // namespace

}  // namespace tkx::ui::detail

using namespace tkx::ui::detail;

LRESULT DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(handle);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        // The name can be a resource number packed into the pointer, which must not be read as
        // text.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            w->text = cs->lpszName;
        if (w->style & WS_VSCROLL)
            w->vscroll.shown = true;
        if (w->style & WS_HSCROLL)
            w->hscroll.shown = true;
        // Returning FALSE here would make the creation fail.
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        if (!lParam)
            return 0;
        // With wParam set, lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the
        // window's; otherwise it is a single RECT. Either way the rectangle is changed in place
        // into the client area.
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        DefaultCalcClient(w, *r);
        return 0;
    }
    case WM_NCHITTEST:
        return DefaultHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
        PaintFrame(w);
        return 0;
    case WM_NCACTIVATE:
        // The frame is repainted only when its active state really changes and there is a visible
        // caption to show it.
        if (w->frameActive != (wParam != 0)) {
            w->frameActive = wParam != 0;
            if (IsVisibleInTree(w) && (w->style & WS_CAPTION) == WS_CAPTION)
                PaintFrame(w);
        }
        return TRUE;
    case WM_SETTEXT: {
        const char* text = reinterpret_cast<const char*>(lParam);
        w->text = text ? text : "";
        // Only windows that are not children have a title the backend knows about.
        if (!w->IsChild())
            tkx::ui::Backend().SetTitle(handle, w->text);
        TraceWindow(TraceKind::Text, w, w->text);
        if ((w->style & WS_CAPTION) == WS_CAPTION && IsVisibleInTree(w))
            PaintFrame(w);
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        // wParam counts the terminating null: with 5, "Parent" is copied as "Pare" and the result
        // is 4.
        size_t n = std::min<size_t>(wParam - 1, w->text.size());
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Beginning and ending the paint without drawing validates the update region; otherwise
        // WM_PAINT would keep coming back.
        BeginPaint(handle, &ps);
        EndPaint(handle, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: {
        HBRUSH b = BrushOf(w->cls->background);
        // Zero tells the sender that the background was not erased.
        if (!b)
            return 0;
        RECT r;
        GetClipBox(reinterpret_cast<HDC>(wParam), &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, b);
        return 1;
    }
    case WM_CLOSE:
        DestroyWindow(handle);
        return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    case WM_SYSCOMMAND:
        // The low four bits are used by the system and have to be masked off: 0xF012 is still
        // SC_MOVE, 0xF010.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Closing goes through WM_CLOSE, so the window's own procedure can ask the user or
            // refuse.
            if (!(w->cls->style & CS_NOCLOSE))
                SendMessageA(handle, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(handle, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(handle, SW_MAXIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(handle, SW_RESTORE);
            return 0;
        case SC_MOUSEMENU:
            if (!w->IsChild() && w->menu)
                TrackMenuBar(w, MenuBarItemAt(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), false, true);
            return 0;
        case SC_KEYMENU: {
            Window* top = TopLevelOf(w);
            if (!top->menu) {
                // A letter pressed with Alt beeps when there is no menu; a lone Alt or F10 comes
                // with lParam 0 and stays silent.
                if (lParam)
                    MessageBeep(0);
                return 0;
            }
            // Without a letter the first item is taken. With one, the items are searched in order
            // for that letter after an '&', ignoring case: 'f' finds "&File".
            int item = 0;
            if (lParam) {
                item = -1;
                char c = static_cast<char>(std::tolower(static_cast<unsigned char>(lParam)));
                int n = GetMenuItemCount(top->menu);
                for (int i = 0; i < n && item < 0; ++i) {
                    char text[256];
                    GetMenuStringA(top->menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
                    for (const char* p = text; *p; ++p)
                        if (*p == '&' && p[1] && p[1] != '&') {
                            if (std::tolower(static_cast<unsigned char>(p[1])) == c)
                                item = i;
                            break;
                        }
                }
                if (item < 0) {
                    MessageBeep(0);
                    return 0;
                }
            }
            // The last argument tells whether a letter chose the item or the bar was just entered
            // by key.
            TrackMenuBar(top, item, true, lParam != 0);
            return 0;
        }
        case SC_MOVE:
        case SC_SIZE:
            return 0;
        default:
            return 0;
        }
    case WM_NCLBUTTONDOWN: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        switch (wParam) {
        case HTCLOSE:
            SendMessageA(handle, WM_SYSCOMMAND, SC_CLOSE, lParam);
            return 0;
        case HTMINBUTTON:
            // The hit code alone is not enough; the button acts only if the style has it. The same
            // button restores a window that is already minimized.
            if (w->style & WS_MINIMIZEBOX)
                SendMessageA(handle, WM_SYSCOMMAND, w->iconic ? SC_RESTORE : SC_MINIMIZE, lParam);
            return 0;
        case HTMAXBUTTON:
            if (w->style & WS_MAXIMIZEBOX)
                SendMessageA(handle, WM_SYSCOMMAND, w->zoomed ? SC_RESTORE : SC_MAXIMIZE, lParam);
            return 0;
        case HTMENU:
            SendMessageA(handle, WM_SYSCOMMAND, SC_MOUSEMENU, lParam);
            return 0;
        case HTVSCROLL:
        case HTHSCROLL: {
            FrameLayout f = LayoutFrame(w);
            bool v = wParam == HTVSCROLL;
            RECT r = v ? f.vscroll : f.hscroll;
            POINT o = WindowScreenOrigin(w);
            // LayoutFrame gives the bar relative to the window, while the mouse point is in screen
            // coordinates, so the rectangle is moved to match.
            OffsetRect(&r, o.x, o.y);
            TrackScrollBar(handle, v ? SB_VERT : SB_HORZ, r, v, p);
            return 0;
        }
        case HTCAPTION:
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTBOTTOM:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT:
        case HTSIZE:
            // The caption can always be dragged, but the borders size only a window with
            // WS_THICKFRAME.
            if (wParam == HTCAPTION || (w->style & WS_THICKFRAME))
                SizeMoveLoop(handle, static_cast<LRESULT>(wParam), p);
            return 0;
        default:
            return 0;
        }
    }
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
            SendMessageA(handle, WM_SYSCOMMAND, w->zoomed || w->iconic ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!wp)
            return 0;
        if (!(wp->flags & SWP_NOMOVE)) {
            // WM_MOVE reports the corner of the client area, not of the window: relative to the
            // parent for a child, in screen coordinates otherwise. A child at 10 whose client area
            // starts 2 further in reports 12.
            POINT o = w->IsChild() ? POINT{w->rect.left + w->client.left, w->rect.top + w->client.top}
                                   : ClientScreenOrigin(w);
            Deliver(w, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
        }
        // The WM_MOVE handler may have destroyed the window, so it is looked up again before its
        // size is read.
        if (!(wp->flags & SWP_NOSIZE) && (w = Find(handle)) != nullptr) {
            SIZE c = ClientSize(w);
            // A window that is both minimized and zoomed reports as minimized.
            WPARAM kind = w->iconic ? SIZE_MINIMIZED : w->zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED;
            Deliver(w, WM_SIZE, kind, MAKELPARAM(c.cx, c.cy));
        }
        return 0;
    }
    case WM_MOUSEACTIVATE:
        if (w->IsChild()) {
            // If the parent also falls back to this default, the question climbs on to its own
            // parent; the first nonzero answer is used.
            LRESULT r = Deliver(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // A nonzero high word means the window is minimized, and then it takes no focus. Focus
        // already on the window or inside it is left alone, so a focused child keeps it.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
            HWND focus = State().focus;
            if (!focus || (focus != handle && !IsChild(handle, focus)))
                SetFocus(handle);
        }
        return 0;
    case WM_SETCURSOR: {
        // A parent that returns TRUE has set the cursor itself, and the child must not change it.
        if (w->IsChild() && Deliver(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        WORD hit = LOWORD(lParam);
        HCURSOR c = nullptr;
        // Some hit codes are negative and LOWORD makes them unsigned, so the cast restores the
        // sign before comparing.
        switch (static_cast<SHORT>(hit)) {
        case HTCLIENT:
            c = w->cls->cursor;
            break;
        case HTLEFT:
        case HTRIGHT:
            c = LoadCursorA(nullptr, IDC_SIZEWE);
            break;
        case HTTOP:
        case HTBOTTOM:
            c = LoadCursorA(nullptr, IDC_SIZENS);
            break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT:
        case HTSIZE:
            c = LoadCursorA(nullptr, IDC_SIZENWSE);
            break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
            c = LoadCursorA(nullptr, IDC_SIZENESW);
            break;
        default:
            c = LoadCursorA(nullptr, IDC_ARROW);
            break;
        }
        // A class without a cursor leaves the current one in place and reports that nothing was
        // set.
        if (hit == HTCLIENT && !c)
            return FALSE;
        SetCursor(c);
        return TRUE;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // Edits and list boxes get the window colours and other controls the dialog face. The
        // colours are set on the device context for text, and the returned brush fills the
        // background; it belongs to the system, so the caller must not delete it.
        bool window = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
        if (message == WM_CTLCOLORSCROLLBAR)
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE));
    }
    case WM_KEYDOWN:
        if (wParam == VK_F10) {
            SendMessageA(TopLevelHandle(w), WM_SYSCOMMAND, SC_KEYMENU, 0);
            return 0;
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_MENU) {
            // Bit 30 is set when the key was already down, so auto-repeat does not arm the menu
            // again. The flag sits on the top-level window because the key may go to different
            // children.
            if (!(lParam & (1 << 30)))
                TopLevelOf(w)->altPending = true;
            return 0;
        }
        // Another key pressed with Alt makes it a combination, so letting go of Alt afterwards
        // must not open the menu bar.
        TopLevelOf(w)->altPending = false;
        if (wParam == VK_F4 && (lParam & (1 << 29))) {
            // The close is posted, not sent, so it happens after this key message has been
            // handled. Bit 29 tells that Alt is held.
            PostMessageA(TopLevelHandle(w), WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        }
        if (wParam == VK_F10)
            SendMessageA(TopLevelHandle(w), WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_SYSKEYUP:
        if (wParam == VK_MENU || wParam == VK_F10) {
            Window* top = TopLevelOf(w);
            bool pending = top->altPending;
            top->altPending = false;
            // Alt pressed and released with nothing in between enters the menu bar.
            if (pending)
                SendMessageA(top->handle, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCHAR:
        TopLevelOf(w)->altPending = false;
        if (lParam & (1 << 29)) {
            // Alt+Space returns before the letter search, which would otherwise take the space as
            // a menu letter.
            if (wParam == ' ')
                return 0;
            // The typed character travels in lParam, where SC_KEYMENU looks for the item with that
            // letter.
            SendMessageA(TopLevelHandle(w), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        }
        return 0;
    case WM_RBUTTONUP: {
        // A right click asks the window (then its parents) for a context menu, at the screen point.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // WM_RBUTTONUP gives client coordinates, while WM_CONTEXTMENU carries a screen point.
        ClientToScreen(handle, &p);
        SendMessageA(handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(handle),
                     MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        return 0;
    }
    case WM_CONTEXTMENU:
    case WM_HELP:
        // The request climbs from parent to parent until one handles it, and ends at the top-level
        // window.
        if (w->IsChild())
            return Deliver(w->parent, message, wParam, lParam);
        return 0;
    case WM_SETREDRAW:
        w->redraw = wParam != 0;
        return 0;
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_SMALL ? w->smallIcon : w->bigIcon);
    case WM_SETICON: {
        HICON& slot = wParam == ICON_SMALL ? w->smallIcon : w->bigIcon;
        HICON old = slot;
        slot = reinterpret_cast<HICON>(lParam);
        if (!w->IsChild() && (w->style & WS_CAPTION) == WS_CAPTION && IsVisibleInTree(w))
            PaintFrame(w);
        // The previous icon is handed back so the caller can restore or free it.
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_CANCELMODE:
        // Only this window's own capture is released; another window's stays.
        if (State().capture == handle)
            ReleaseCapture();
        return 0;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        // -1 tells the list box to carry out its own default action for the key.
        return -1;
    case WM_NOTIFYFORMAT:
        return 1;  // NFR_ANSI
    default:
        return 0;
    }
}
