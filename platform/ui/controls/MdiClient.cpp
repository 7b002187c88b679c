// The MDI client ("MDICLIENT"): an MDI frame's children, their activation, maximising, cascading
// and tiling, the Window menu's list of them, and the frame's and children's default procedures.
#include <algorithm>
#include <cstdio>

#include "platform/ui/controls/ControlsInternal.h"

namespace tkx::ui::detail {

namespace {

// Keeps the open children of an MDI client window and decides which one is active. ClientProc
// answers the WM_MDI messages and works on the MdiState stored with the window: children join in
// WM_MDICREATE, leave in WM_MDIDESTROY, and a new one becomes active through ActivateChild, which
// tells both children and rebuilds the Window menu's list. The frame and child default procedures
// and the accelerator function turn commands, focus, title changes and keys into messages or calls
// for the client. A child's index in the vector gives its menu command and its window id, so a
// removal has to be followed by pruning and renumbering.
struct MdiState : ControlState {
    // Set from the creation parameters or by WM_MDISETMENU; tested with IsMenu before use, because
    // the menu can be destroyed while this handle stays.
    HMENU windowMenu = nullptr;
    // Child i has the command id firstId + i; idFirstChild replaces this default when the client
    // is created with parameters.
    UINT firstId = 0xFF00;
    std::vector<HWND> children;  // in the order they were made: their numbers in the menu
    HWND active = nullptr;
    int listed = 0;  // entries this client put into the Window menu (a separator first)
    // Counts the children placed by default; taken modulo 8 it gives the next one's offset.
    int cascade = 0;
};

MdiState* ClientOf(HWND client) { return StateOf<MdiState>(client); }

// Drops handles of destroyed windows and keeps the order of the rest, so each child behind a gap
// moves to a lower index and its id no longer fits until Renumber has run.
void Prune(MdiState* s)
{
    s->children.erase(std::remove_if(s->children.begin(), s->children.end(), [](HWND h) { return !IsWindow(h); }),
                      s->children.end());
}

// The Window menu lists the open children: "&1 title", the active one checked.
// Takes the list (the entries at the end of the Window menu) away again.
void RemoveList(MdiState* s)
{
    // Deletes from the end, one entry for each one counted in `listed`, so the list has to stay
    // the last thing in the menu. With two children `listed` is 3, the separator included.
    for (int i = 0; i < s->listed && IsMenu(s->windowMenu); ++i) {
        int last = GetMenuItemCount(s->windowMenu) - 1;
        if (last < 0)
            break;
        DeleteMenu(s->windowMenu, static_cast<UINT>(last), MF_BYPOSITION);
    }
    s->listed = 0;
}

void RefreshMenu(HWND client)
{
    MdiState* s = ClientOf(client);
    if (!s)
        return;
    // Runs before the menu is tested, so that `listed` goes back to 0 even when the menu no longer
    // exists.
    RemoveList(s);
    if (!IsMenu(s->windowMenu))
        return;
    Prune(s);
    if (s->children.empty())
        return;
    AppendMenuA(s->windowMenu, MF_SEPARATOR, 0, nullptr);
    ++s->listed;
    // Only the first nine children get an entry, which keeps the mnemonics to one digit, &1 to &9.
    for (size_t i = 0; i < s->children.size() && i < 9; ++i) {
        char title[256] = {};
        GetWindowTextA(s->children[i], title, sizeof title);
        char text[300];
        // A title has at most 255 characters, so with the three characters in front and the
        // terminator the text fits into 300.
        std::snprintf(text, sizeof text, "&%d %s", static_cast<int>(i + 1), title);
        // DefFrameProcA turns this id back into an index by subtracting firstId, so both must
        // number the children alike.
        AppendMenuA(s->windowMenu, MF_STRING | (s->children[i] == s->active ? MF_CHECKED : 0u),
                    s->firstId + static_cast<UINT>(i), text);
        ++s->listed;
    }
    if (s->children.size() > 9) {
        AppendMenuA(s->windowMenu, MF_STRING, s->firstId + 9, "&More Windows...");
        ++s->listed;
    }
}

// Makes each window id match the child's index again. With firstId 100 and the second of three
// children gone, the last one changes from 102 to 101.
void Renumber(MdiState* s)
{
    for (size_t i = 0; i < s->children.size(); ++i)
        SetWindowLongPtrA(s->children[i], GWLP_ID, static_cast<LONG_PTR>(s->firstId + i));
}

// Switches the active child: the old one is told first, then the new one is raised, told and given
// the focus. `child` may be null, which leaves no child active.
void ActivateChild(HWND client, HWND child)
{
    MdiState* s = ClientOf(client);
    // Ends the recursion too: the focus and size messages caused below can ask for the same
    // activation again.
    if (!s || s->active == child)
        return;
    HWND old = s->active;
    // Read before any message goes out, because a handler may change the old child's state; the
    // new child takes over being maximised.
    bool wasMaximized = old && IsWindow(old) && IsZoomed(old);
    // Set before the messages are sent, so handlers that ask the client already see the new active
    // child.
    s->active = child;
    if (old && IsWindow(old)) {
        SendMessageA(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
    }
    if (child && IsWindow(child)) {
        if (wasMaximized && !IsZoomed(child))
            ShowWindow(child, SW_SHOWMAXIMIZED);
        // Raises the child within the client without a further activation. WM_MDIDESTROY relies on
        // this z-order when it looks for a successor.
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        HWND frame = GetParent(client);
        // The caption is drawn as active and the focus taken only while the frame's top-level
        // window is the active one, so a background program does not pull the focus to itself.
        bool frameActive = frame && GetActiveWindow() == GetAncestor(frame, GA_ROOT);
        SendMessageA(child, WM_NCACTIVATE, frameActive ? TRUE : FALSE, 0);
        SendMessageA(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
        // The messages above may have destroyed the child, hence the new IsWindow test. A focus
        // already inside the child stays on the control that has it.
        if (frameActive && IsWindow(child) && !(GetFocus() && (GetFocus() == child || IsChild(child, GetFocus()))))
            SetFocus(child);
    }
    RefreshMenu(client);
}

// Lines up the minimised children from the bottom left corner, to the right and then upwards. With
// three to a row, the fifth icon (slot 4) stands in the second column of the second row from the
// bottom.
void ArrangeIcons(HWND client)
{
    MdiState* s = ClientOf(client);
    if (!s)
        return;
    RECT rc;
    GetClientRect(client, &rc);
    int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED), slot = 0;
    // At least one to a row; a client narrower than an icon would otherwise give 0 and the
    // division by perRow would fail.
    int perRow = std::max(1, static_cast<int>(rc.right / cx));
    for (HWND h : s->children)
        if (IsWindow(h) && IsIconic(h)) {
            SetWindowPos(h, nullptr, (slot % perRow) * cx, rc.bottom - cy * (1 + slot / perRow), 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            ++slot;
        }
}

// Collects the visible, not minimised children into a vector of its own, so handlers that run
// while the windows are moved can change the client's list without upsetting the caller's loop.
std::vector<HWND> Arrangeable(MdiState* s, bool skipDisabled)
{
    std::vector<HWND> out;
    for (HWND h : s->children)
        if (IsWindow(h) && IsWindowVisible(h) && !IsIconic(h) && !(skipDisabled && !IsWindowEnabled(h)))
            out.push_back(h);
    return out;
}

LRESULT ClientProc(HWND client, UINT message, WPARAM wParam, LPARAM lParam)
{
    MdiState* s = ClientOf(client);
    switch (message) {
    case WM_NCCREATE:
        // The state has to exist before WM_CREATE, which stores the menu and the first id in it.
        MakeState<MdiState>(client);
        return DefWindowProcA(client, message, wParam, lParam);
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        if (s && cs && cs->lpCreateParams) {
            auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams);
            s->windowMenu = ccs->hWindowMenu;
            s->firstId = ccs->idFirstChild;
        }
        return 0;
    }
    case WM_MDICREATE: {
        auto* mcs = reinterpret_cast<MDICREATESTRUCTA*>(lParam);
        if (!s || !mcs)
            return 0;
        RECT rc;
        GetClientRect(client, &rc);
        int x = mcs->x, y = mcs->y, cx = mcs->cx, cy = mcs->cy;
        // A default x replaces y as well. With a step of 27 pixels, successive children start at
        // 0, 27, 54 and so on to 189, and the ninth is back at 0.
        if (x == CW_USEDEFAULT) {
            int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
            x = y = step * (s->cascade++ % 8);
        }
        // A default width sets the height too, both to three quarters of the client: 600 by 450 in
        // a client of 800 by 600.
        if (cx == CW_USEDEFAULT) {
            cx = rc.right * 3 / 4;
            cy = rc.bottom * 3 / 4;
        }
        DWORD style = mcs->style;
        DWORD exStyle = WS_EX_MDICHILD | WS_EX_WINDOWEDGE;
        Window* w = Find(client);
        // Unless the client has MDIS_ALLCHILDSTYLES, the child gets the usual caption, border and
        // buttons whatever the caller asked for.
        if (!w || !(w->style & MDIS_ALLCHILDSTYLES))
            style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        style = (style | WS_CHILD | WS_CLIPSIBLINGS) & ~WS_POPUP;
        // Worked out before the bits are removed below. A new child also opens maximised when the
        // active one is maximised.
        bool maximize = (style & WS_MAXIMIZE) || (s->active && IsZoomed(s->active));
        // The window is created hidden and at its normal size; ShowWindow comes after it has
        // joined the list, since showing it maximised can already activate it and rebuild the
        // menu.
        style &= ~(WS_MAXIMIZE | WS_MINIMIZE | WS_VISIBLE);
        // The index the child is going to have after push_back, so its id agrees with its menu
        // entry.
        UINT id = s->firstId + static_cast<UINT>(s->children.size());
        HWND child = CreateWindowExA(exStyle, mcs->szClass, mcs->szTitle, style, x, y, cx, cy, client,
                                     reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)),
                                     reinterpret_cast<HINSTANCE>(mcs->hOwner), mcs);
        // Handlers that run during the creation can destroy the client, so the state is looked up
        // again before it is used.
        if (!child || !(s = ClientOf(client)))
            return 0;
        s->children.push_back(child);
        ShowWindow(child, maximize ? SW_SHOWMAXIMIZED : SW_SHOW);
        ActivateChild(client, child);
        return reinterpret_cast<LRESULT>(child);
    }
    case WM_MDIDESTROY: {
        HWND child = reinterpret_cast<HWND>(wParam);
        if (!s || !IsWindow(child) || !IsChild(client, child))
            return 0;
        bool wasActive = s->active == child;
        // Cleared before the window goes, so that nothing running during the destruction starts
        // from a dying active child.
        if (wasActive)
            s->active = nullptr;
        DestroyWindow(child);
        // Destroying the child runs its handlers, which may take the client away too.
        if (!(s = ClientOf(client)))
            return 0;
        Prune(s);
        Renumber(s);
        if (wasActive) {
            // The topmost child left becomes active.
            HWND next = nullptr;
            // GetWindow walks from the top of the z-order down, so the first match is the child
            // seen last. Hidden windows and those not in the list are passed over.
            for (HWND h = GetWindow(client, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
                if (std::find(s->children.begin(), s->children.end(), h) != s->children.end() && IsWindowVisible(h)) {
                    next = h;
                    break;
                }
            ActivateChild(client, next);
        }
        // Needed when ActivateChild returned early, as it does when no child is left or an
        // inactive one was closed; the menu would keep the old entry.
        RefreshMenu(client);
        return 0;
    }
    case WM_MDIACTIVATE: {
        HWND child = reinterpret_cast<HWND>(wParam);
        // The client receives this message as a request; ActivateChild sends the same message to
        // the children as a notice, with the old and the new handle.
        if (s && IsWindow(child) && IsChild(client, child))
            ActivateChild(client, child);
        return 0;
    }
    case WM_MDIGETACTIVE:
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = (s && s->active && IsZoomed(s->active)) ? TRUE : FALSE;
        return s ? reinterpret_cast<LRESULT>(s->active) : 0;
    case WM_MDINEXT: {
        if (!s)
            return 0;
        Prune(s);
        if (s->children.size() < 2)
            return 0;
        // Starts from the given child or, without one, from the active child; a start that is not
        // in the list counts as index 0.
        HWND from = wParam ? reinterpret_cast<HWND>(wParam) : s->active;
        auto it = std::find(s->children.begin(), s->children.end(), from);
        size_t i = it == s->children.end() ? 0 : static_cast<size_t>(it - s->children.begin());
        size_t n = s->children.size();
        // Steps in order of creation and wraps round. With three children, index 0 leads forward
        // to 1 and back to (0 + 3 - 1) % 3 = 2; adding n first keeps the unsigned value from going
        // below zero.
        size_t next = lParam ? (i + n - 1) % n : (i + 1) % n;
        ActivateChild(client, s->children[next]);
        return 0;
    }
    case WM_MDIMAXIMIZE:
        if (IsWindow(reinterpret_cast<HWND>(wParam)))
            ShowWindow(reinterpret_cast<HWND>(wParam), SW_SHOWMAXIMIZED);
        return 0;
    case WM_MDIRESTORE:
        if (IsWindow(reinterpret_cast<HWND>(wParam)))
            ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE);
        return 0;
    case WM_MDICASCADE: {
        if (!s)
            return FALSE;
        RECT rc;
        GetClientRect(client, &rc);
        std::vector<HWND> list = Arrangeable(s, (wParam & MDITILE_SKIPDISABLED) != 0);
        int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
        int cx = rc.right * 2 / 3, cy = rc.bottom * 2 / 3, k = 0;
        for (HWND h : list) {
            // A maximised child is restored first, so it does not keep the maximised state at a
            // cascaded size.
            if (IsZoomed(h))
                ShowWindow(h, SW_RESTORE);
            // Each child lies one caption and border further right and down than the one before,
            // so the captions stay in view.
            SetWindowPos(h, nullptr, k * step, k * step, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
            ++k;
        }
        ArrangeIcons(client);
        return TRUE;
    }
    case WM_MDITILE: {
        if (!s)
            return FALSE;
        RECT rc;
        GetClientRect(client, &rc);
        std::vector<HWND> list = Arrangeable(s, (wParam & MDITILE_SKIPDISABLED) != 0);
        int n = static_cast<int>(list.size());
        if (n == 0)
            return TRUE;
        bool horizontal = (wParam & MDITILE_HORIZONTAL) != 0;
        // Finds the smallest number of columns whose square holds all windows. Five windows give 3
        // columns and (5 + 2) / 3 = 2 rows; horizontal tiling swaps these to 2 columns and 3 rows.
        int cols = 1;
        while (cols * cols < n)
            ++cols;
        int rows = (n + cols - 1) / cols;
        if (horizontal)
            std::swap(cols, rows);
        int k = 0;
        for (HWND h : list) {
            if (IsZoomed(h))
                ShowWindow(h, SW_RESTORE);
            // Horizontal tiling fills column by column, the other row by row. Of five windows the
            // fourth (k = 3) goes to column 1, row 0 when horizontal, otherwise to column 0, row
            // 1.
            int c = horizontal ? k / rows : k % cols, r = horizontal ? k % rows : k / cols;
            // Both edges come from the same formula, so neighbours meet exactly and rounding
            // leaves no gap: a width of 100 in three columns gives the edges 0, 33, 66 and 100.
            int x0 = rc.right * c / cols, x1 = rc.right * (c + 1) / cols;
            int y0 = rc.bottom * r / rows, y1 = rc.bottom * (r + 1) / rows;
            SetWindowPos(h, nullptr, x0, y0, x1 - x0, y1 - y0, SWP_NOZORDER | SWP_NOACTIVATE);
            ++k;
        }
        ArrangeIcons(client);
        return TRUE;
    }
    case WM_MDIICONARRANGE:
        ArrangeIcons(client);
        return 0;
    case WM_MDISETMENU: {
        if (!s)
            return 0;
        HWND frame = GetParent(client);
        // Read before SetMenu replaces it, because the previous menu is the answer.
        HMENU old = frame ? GetMenu(frame) : nullptr;
        HMENU frameMenu = reinterpret_cast<HMENU>(wParam);
        HMENU windowMenu = reinterpret_cast<HMENU>(lParam);
        if (frameMenu) {
            // Must come before windowMenu changes, as `listed` counts entries in the menu set
            // until now.
            RemoveList(s);  // the old Window menu loses its list
            if (frame)
                SetMenu(frame, frameMenu);
        }
        if (windowMenu)
            s->windowMenu = windowMenu;
        RefreshMenu(client);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU:
        RefreshMenu(client);
        return reinterpret_cast<LRESULT>(GetParent(client) ? GetMenu(GetParent(client)) : nullptr);
    case WM_SIZE: {
        if (s && s->active && IsZoomed(s->active)) {
            RECT r{0, 0, LOWORD(lParam), HIWORD(lParam)};
            // Grows the client area by the child's frame, so that the frame falls outside and the
            // child's content fills the client. With a 4 pixel border and a 20 pixel caption, 800
            // by 600 becomes -4, -24 to 804, 604.
            AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(s->active, GWL_STYLE)) & ~WS_MAXIMIZE, FALSE,
                               static_cast<DWORD>(GetWindowLongA(s->active, GWL_EXSTYLE)));
            SetWindowPos(s->active, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // The icons hang from the bottom edge, which has just moved.
        ArrangeIcons(client);
        return 0;
    }
    case WM_SETFOCUS:
        if (s && s->active && IsWindow(s->active) && !IsIconic(s->active))
            SetFocus(s->active);
        return 0;
    case WM_PARENTNOTIFY:
        return 0;
    default:
        return DefWindowProcA(client, message, wParam, lParam);
    }
}

// Finds the client by its parent's class name, ignoring case. The answer is null for a window
// placed elsewhere, and DefMDIChildProcA then skips the work that needs a client.
HWND ClientOfChild(HWND child)
{
    HWND p = GetParent(child);
    if (!p)
        return nullptr;
    char cls[32] = {};
    GetClassNameA(p, cls, sizeof cls);
    return lstrcmpiA(cls, "MDICLIENT") == 0 ? p : nullptr;
}

}  // namespace

void RegisterMdiClientClass()
{
    // A system colour index plus one is the Win32 way to name a class background brush without
    // creating one.
    RegisterPredefinedClass("MDICLIENT", ClientProc, 0, LoadCursorA(nullptr, IDC_ARROW),
                            reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_APPWORKSPACE + 1)));
}

}  // namespace tkx::ui::detail

using namespace tkx::ui::detail;

// Does the frame's share of the MDI work. `client` may be null or already destroyed; the messages
// then lose their MDI part.
LRESULT DefFrameProcA(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam)
{
    MdiState* s = IsWindow(client) ? ClientOf(client) : nullptr;
    switch (message) {
    case WM_COMMAND:
        // lParam is 0 for menu and accelerator commands; those from controls carry a window handle
        // and go on to the default procedure.
        if (s && lParam == 0) {
            UINT id = LOWORD(wParam);
            // With firstId 100 and three children, the ids 100 to 102 select a child; others fall
            // through.
            if (id >= s->firstId && id < s->firstId + s->children.size()) {
                HWND child = s->children[id - s->firstId];
                if (IsIconic(child))
                    ShowWindow(child, SW_RESTORE);
                SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
                return 0;
            }
        }
        break;
    case WM_SIZE:
        if (client && IsWindow(client)) {
            RECT rc;
            GetClientRect(frame, &rc);
            // The client fills the whole frame, so a frame with a toolbar or status bar has to
            // size the client itself instead of passing WM_SIZE here.
            MoveWindow(client, 0, 0, rc.right, rc.bottom, TRUE);
        }
        return 0;
    case WM_SETFOCUS:
        if (client && IsWindow(client))
            SetFocus(client);
        return 0;
    case WM_NCACTIVATE:
        // Makes the active child's caption follow the frame's; the message still goes to the
        // default procedure for the frame's own caption.
        if (s && s->active && IsWindow(s->active))
            SendMessageA(s->active, WM_NCACTIVATE, wParam, 0);
        break;
    default:
        break;
    }
    return DefWindowProcA(frame, message, wParam, lParam);
}

// Reports a child's own events to its client, so that the list, the menu and the active child stay
// in step with what happens to the window.
LRESULT DefMDIChildProcA(HWND child, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND client = ClientOfChild(child);
    switch (message) {
    case WM_CHILDACTIVATE:
        if (client)
            SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        return 0;
    case WM_MOUSEACTIVATE: {
        // The default procedure runs first because its answer decides what becomes of the click;
        // the child is activated afterwards.
        LRESULT r = DefWindowProcA(child, message, wParam, lParam);
        if (client && ClientOf(client) && ClientOf(client)->active != child)
            SendMessageA(child, WM_CHILDACTIVATE, 0, 0);
        return r;
    }
    case WM_SETFOCUS:
        // The test against the active child stops a loop, since ActivateChild sets the focus and
        // so leads back here.
        if (client && ClientOf(client) && ClientOf(client)->active != child)
            SendMessageA(child, WM_CHILDACTIVATE, 0, 0);
        return 0;
    case WM_SETTEXT: {
        // The new title has to be stored before RefreshMenu reads it.
        LRESULT r = DefWindowProcA(child, message, wParam, lParam);
        if (client)
            RefreshMenu(client);
        return r;
    }
    case WM_CLOSE:
        // The client destroys the window rather than the child itself, so that it can prune,
        // renumber and choose a successor.
        if (client)
            SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the four low bits of a system command itself, so they are masked off before
        // comparing.
        switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE:
            if (client)
                SendMessageA(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0);
            return 0;
        case SC_RESTORE:
            if (client)
                SendMessageA(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0);
            return 0;
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
            if (client)
                SendMessageA(client, WM_MDINEXT, reinterpret_cast<WPARAM>(child), (wParam & 0xFFF0) == SC_PREVWINDOW);
            return 0;
        default:
            break;
        }
        break;
    case WM_SIZE:
        // A child that gets maximised also becomes the active one; the test against the active
        // child avoids activating it twice.
        if (client && wParam == SIZE_MAXIMIZED)
            if (MdiState* s = ClientOf(client))
                if (s->active != child)
                    SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
        return DefWindowProcA(child, message, wParam, lParam);
    default:
        break;
    }
    return DefWindowProcA(child, message, wParam, lParam);
}

HWND CreateMDIWindowA(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND client,
                      HINSTANCE instance, LPARAM param)
{
    // The structure lives on this stack only while the message is handled, so a child that needs
    // its fields later has to copy them.
    MDICREATESTRUCTA mcs{className, title, instance, x, y, width, height, style, param};
    return reinterpret_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
}

// Meant to be called in the message loop before a message is translated and dispatched; TRUE says
// the key has been used up.
BOOL TranslateMDISysAccel(HWND client, LPMSG msg)
{
    MdiState* s = IsWindow(client) ? ClientOf(client) : nullptr;
    // A negative GetKeyState means the key is down, so anything without Ctrl is left alone.
    if (!s || !msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) || GetKeyState(VK_CONTROL) >= 0 ||
        !s->active)
        return FALSE;
    if (msg->wParam == VK_F4) {
        // Posted, not sent, so the child closes from the message loop after this function has
        // returned.
        PostMessageA(s->active, WM_SYSCOMMAND, SC_CLOSE, 0);
        return TRUE;
    }
    if (msg->wParam == VK_F6 || msg->wParam == VK_TAB) {
        // With Shift held, lParam is non-zero and WM_MDINEXT goes backwards.
        SendMessageA(client, WM_MDINEXT, reinterpret_cast<WPARAM>(s->active), GetKeyState(VK_SHIFT) < 0);
        return TRUE;
    }
    return FALSE;
}
