// Input as back ends deliver it, turned into window messages when taken from the queue (hit
// testing, mouse activation, cursors, double clicks); the key-state tables; windows under a point.
#include <algorithm>
#include <cstdlib>

#include "platform/ui/core/UiInput.h"
#include "platform/ui/core/WindowInternal.h"
#include "platform/ui/shell/ShellApi.h"

namespace tkx::ui::detail {

namespace {

// Input passes through here in two steps: the Deliver functions note the cursor and the
// asynchronous key state, choose a target window where the event needs one, and queue an event;
// TakeInput later has Convert turn the front event into a message. Conversion sends hit-test,
// activation and cursor messages, so window code runs in the middle of it and window pointers have
// to be looked up again by handle. UiState holds two key tables: asyncState changes on delivery,
// keyState when the message is removed from the queue. Rectangles are half-open: left and top
// belong to them, right and bottom do not.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

RECT ScreenRect(const Window* w)
{
    POINT o = WindowScreenOrigin(w);
    SIZE s = WindowSize(w);
    return RECT{o.x, o.y, o.x + s.cx, o.y + s.cy};
}

// The first match wins, so the order of topLevels decides which of two overlapping windows gets
// the point. Disabled windows are returned too; callers test WS_DISABLED themselves.
Window* TopLevelAt(POINT p)
{
    // A minimized window parked far off the screen is passed over, though it may still carry
    // WS_VISIBLE.
    for (Window* t : State().topLevels)
        if ((t->style & WS_VISIBLE) && t->life == Window::Life::Alive && !(t->iconic && t->rect.left <= -30000) &&
            Contains(ScreenRect(t), p))
            return t;
    return nullptr;
}

// The deepest visible window under the point within `w`; a disabled child keeps the point for
// its parent.
Window* DeepestAt(Window* w, POINT p, bool skipDisabled)
{
    // Goes down one level per pass. Child rectangles are relative to the parent's client area, so
    // the point is shifted first: with the client origin at (100,80), the screen point (130,95) is
    // tested as (30,15).
    for (;;) {
        POINT c = ClientScreenOrigin(w);
        SIZE cs = ClientSize(w);
        // A point on the frame or caption is outside the client area, where no child can lie, so
        // the descent ends here.
        if (!Contains(RECT{c.x, c.y, c.x + cs.cx, c.y + cs.cy}, p))
            return w;
        Window* next = nullptr;
        for (Window* child : w->children)
            if ((child->style & WS_VISIBLE) && child->life == Window::Life::Alive &&
                Contains(child->rect, POINT{p.x - c.x, p.y - c.y})) {
                next = child;
                break;
            }
        // A disabled child ends the search at its parent; siblings that also contain the point are
        // not tried.
        if (!next || (skipDisabled && (next->style & WS_DISABLED)))
            return w;
        w = next;
    }
}

bool IsButtonDown(UINT m)
{
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN;
}

// Moves and the wheel give 0, which callers read as "no key state to change".
int ButtonKey(UINT m)
{
    switch (m) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return VK_MBUTTON;
    default:
        return 0;
    }
}

// Bit 0x80 means down and bit 1 flips on each new press, not on auto-repeat. From 0x00: press
// gives 0x81, repeat 0x81, release 0x01, the next press 0x80.
void SetTable(BYTE* table, int vk, bool down)
{
    auto one = [&](int k) {
        if (k <= 0 || k > 255)
            return;
        if (down) {
            if (!(table[k] & 0x80))
                table[k] ^= 1;
            table[k] |= 0x80;
        } else {
            table[k] &= static_cast<BYTE>(~0x80);
        }
    };
    one(vk);
    // A left or right modifier moves its general key too, since readers such as Convert test
    // VK_MENU rather than the sided keys.
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        one(VK_SHIFT);
        break;
    case VK_LCONTROL:
    case VK_RCONTROL:
        one(VK_CONTROL);
        break;
    case VK_LMENU:
    case VK_RMENU:
        one(VK_MENU);
        break;
    default:
        break;
    }
}

bool Usable(Window* w) { return w && w->life != Window::Life::Dead && IsEnabledInTree(w); }

// Turns a queued input event into the message it stands for, with the side effects of taking
// it (activation, cursor). False when it reaches nobody.
bool Convert(InputEvent& ev)
{
    UiState& s = State();
    switch (ev.kind) {
    case InputEvent::Kind::Mouse: {
        // Capture is read when the event is taken, so it overrides the target stored at delivery
        // even if it was set in between.
        Window* w = Find(s.capture);
        bool captured = w != nullptr;
        if (!w)
            w = Find(ev.target);
        if (!Usable(w) || !Usable(TopLevelOf(w)))
            return false;
        // The handle outlives the pointer: each Deliver below runs a window procedure that may
        // destroy the window, so w is found again from self.
        HWND self = w->handle;
        // The wheel goes to the focus window if that is usable, otherwise to the window already
        // chosen. It keeps screen coordinates and skips hit testing and activation.
        if (ev.message == WM_MOUSEWHEEL) {
            Window* f = Find(s.focus);
            if (Usable(f))
                self = f->handle;
            ev.msg = MSG{self, WM_MOUSEWHEEL, ev.keys, MAKELPARAM(ev.screen.x, ev.screen.y), ev.time, ev.screen};
            return true;
        }
        // A captured window gets no hit test and keeps HTCLIENT, so its mouse messages are client
        // messages even when the pointer is outside it.
        LRESULT hit = HTCLIENT;
        if (!captured) {
            hit = Deliver(w, WM_NCHITTEST, 0, MAKELPARAM(ev.screen.x, ev.screen.y));
            // HTTRANSPARENT hands the point to the parent, level by level, until a window gives
            // another answer or a top-level window is reached.
            while (hit == HTTRANSPARENT && (w = Find(self)) && w->IsChild()) {
                w = w->parent;
                self = w->handle;
                hit = Deliver(w, WM_NCHITTEST, 0, MAKELPARAM(ev.screen.x, ev.screen.y));
            }
            if (!(w = Find(self)) || !Usable(w))
                return false;
        }
        if (IsButtonDown(ev.message) && !captured) {
            Window* top = TopLevelOf(w);
            // WM_MOUSEACTIVATE is sent just for a press in a top-level window that is not active
            // yet; its answer decides on activation and on the click separately.
            if (s.active != top->handle) {
                LRESULT ma = Deliver(w, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->handle),
                                     MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(ev.message)));
                // An answer of 0 counts as MA_ACTIVATE. Disabled windows and popup tool windows
                // are not activated by a click.
                if ((top = Find(top->handle)) != nullptr && (ma == 0 || ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) &&
                    !(top->style & WS_DISABLED) && !(top->exStyle & WS_EX_TOOLWINDOW && top->style & WS_POPUP))
                    Activate(top, WA_CLICKACTIVE);
                // The two "eat" answers drop the press itself, after any activation has been done.
                if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT)
                    return false;
            }
            if (!(w = Find(self)))
                return false;
        }
        if (!captured) {
            Deliver(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(self),
                    MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(ev.message)));
            if (!(w = Find(self)))
                return false;
        }
        if (hit == HTCLIENT) {
            POINT c = ClientScreenOrigin(w);
            UINT m = ev.message;
            if (IsButtonDown(m)) {
                // A second press is a double click if the class asks for them, button and window
                // are the same, and it comes within GetDoubleClickTime and half the system
                // distance each way. Presses at 1000 and 1400 ms pass the 500 ms limit.
                auto& last = s.lastDown;
                bool dbl = (w->cls->style & CS_DBLCLKS) && last.message == m && last.window == self &&
                           ev.time - last.time <= GetDoubleClickTime() &&
                           std::abs(ev.screen.x - last.point.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                           std::abs(ev.screen.y - last.point.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
                if (dbl) {
                    m += 2;  // WM_xBUTTONDBLCLK
                    // Forgetting the press makes a third quick click a plain press again instead
                    // of another double click.
                    last.message = 0;
                } else {
                    last.message = m;
                    last.window = self;
                    last.time = ev.time;
                    last.point = ev.screen;
                }
            }
            ev.msg = MSG{self, m, ev.keys, MAKELPARAM(ev.screen.x - c.x, ev.screen.y - c.y), ev.time, ev.screen};
        } else {
            // The non-client messages run parallel to the client ones, so WM_LBUTTONDOWN 0x201
            // becomes 0x201 - 0x200 + 0xA0 = 0xA1. They carry the hit code and screen coordinates.
            UINT m = ev.message - WM_MOUSEFIRST + WM_NCMOUSEMOVE;
            ev.msg = MSG{self, m, static_cast<WPARAM>(hit), MAKELPARAM(ev.screen.x, ev.screen.y), ev.time, ev.screen};
        }
        return true;
    }
    case InputEvent::Kind::Key: {
        bool up = ev.message == WM_KEYUP || ev.message == WM_SYSKEYUP;
        UINT message = ev.message;
        Window* w = Find(s.focus);
        // Without a usable focus window the key goes to the active window as a system key,
        // whatever kind was delivered.
        if (!Usable(w) || !Usable(TopLevelOf(w))) {
            w = Find(s.active);
            if (!Usable(w))
                return false;
            message = up ? WM_SYSKEYUP : WM_SYSKEYDOWN;
        }
        int vk = std::clamp(ev.vk, 0, 255);
        // keyState still shows the state before this message, since it changes when the message is
        // removed; a key already down there is a repeat.
        bool wasDown = (s.keyState[vk] & 0x80) != 0;
        bool alt = (s.keyState[VK_MENU] & 0x80) != 0 || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
        // The low word is a repeat count of 1, and the delivered character travels in bits 16 to
        // 23, where Windows puts the scan code: 'A' gives 0x00410001.
        LPARAM lp = 1 | (static_cast<LPARAM>(static_cast<unsigned char>(ev.character)) << 16);
        if (alt && (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP))
            lp |= static_cast<LPARAM>(1) << 29;
        // A release sets bits 30 and 31 (was down, now going up); a repeated press sets bit 30
        // alone.
        if (up)
            lp |= static_cast<LPARAM>(3) << 30;
        else if (wasDown)
            lp |= static_cast<LPARAM>(1) << 30;
        ev.msg = MSG{w->handle, message, static_cast<WPARAM>(vk), lp, ev.time, s.cursor};
        return true;
    }
    case InputEvent::Kind::Char: {
        Window* w = Find(s.focus);
        if (!Usable(w) || !Usable(TopLevelOf(w)))
            return false;
        ev.msg = MSG{w->handle, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(ev.character)), 1, ev.time,
                     s.cursor};
        return true;
    }
    case InputEvent::Kind::Drop: {
        Window* w = Find(ev.target);
        // The target may have been disabled or destroyed since the drop was queued. Nobody will
        // receive the handle then, so it is released here.
        if (!Usable(w) || !Usable(TopLevelOf(w))) {
            TraceEvent e{TraceKind::Drop, ev.target, "refused"};
            EmitTrace(e);
            DragFinish(ev.drop);
            return false;
        }
        // Index 0xFFFFFFFF asks for the number of files, which goes into the trace.
        TraceEvent e{TraceKind::Drop, ev.target, std::string(),
                     static_cast<long long>(DragQueryFileA(ev.drop, 0xFFFFFFFFu, nullptr, 0))};
        EmitTrace(e);
        ev.msg = MSG{w->handle, WM_DROPFILES, reinterpret_cast<WPARAM>(ev.drop), 0, ev.time, ev.screen};
        return true;
    }
    }
    return false;
}

bool InRange(UINT message, UINT filterMin, UINT filterMax)
{
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

}  // namespace

bool TakeInput(MSG* out, bool remove, HWND filter, UINT filterMin, UINT filterMax)
{
    // Only the front event is considered: if it fails the filter, later ones wait behind it, which
    // keeps input in order.
    UiState& s = State();
    while (!s.input.empty()) {
        if (!s.input.front().converted) {
            // Taken out while it is turned into a message: the side effects may pump messages.
            InputEvent ev = s.input.front();
            s.input.pop_front();
            if (!Convert(ev))
                continue;
            // The mark keeps activation and cursor messages from being repeated when an event is
            // peeked at first and removed later. It goes back to the front, ahead of input that
            // arrived meanwhile.
            ev.converted = true;
            s.input.push_front(ev);
        }
        InputEvent& now = s.input.front();
        MSG m = now.msg;
        if ((filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) || !InRange(m.message, filterMin, filterMax))
            return false;
        *out = m;
        if (remove) {
            // The values are copied before pop_front, because now refers to the element that is
            // removed.
            int vk = now.kind == InputEvent::Kind::Key ? now.vk : now.kind == InputEvent::Kind::Mouse ? ButtonKey(now.message) : 0;
            UINT message = now.message;
            bool isKey = now.kind == InputEvent::Kind::Key;
            s.input.pop_front();
            if (isKey)
                KeyMessageTaken(message, vk);
            else if (vk)
                SetTable(s.keyState, vk, IsButtonDown(message));
        }
        return true;
    }
    return false;
}

void KeyMessageTaken(UINT message, int vk)
{
    bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    SetTable(State().keyState, vk, down);
}

bool KeyDown(int vk) { return vk > 0 && vk < 256 && (State().keyState[vk] & 0x80); }

}  // namespace tkx::ui::detail

using namespace tkx::ui::detail;

namespace tkx::ui {

bool DeliverMouse(UINT message, POINT p, WPARAM keys)
{
    EnsureStarted();
    UiState& s = State();
    // Cursor and button state are recorded first, so they are right even when the event reaches no
    // window and false is returned.
    s.cursor = p;
    if (int vk = ButtonKey(message))
        SetTable(s.asyncState, vk, IsButtonDown(message));
    Window* target = Find(s.capture);
    if (!target) {
        Window* top = TopLevelAt(p);
        if (!top)
            return false;
        if (top->style & WS_DISABLED) {
            // A click on a window that a modal window disabled: a beep, and the modal one comes up.
            if (IsButtonDown(message)) {
                MessageBeep(0);
                // The window to bring up is the first visible, enabled one owned by the disabled
                // window. The click itself is not queued.
                for (Window* t : s.topLevels)
                    if (t->owner == top && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) {
                        Activate(t, WA_ACTIVE);
                        break;
                    }
            }
            return false;
        }
        target = DeepestAt(top, p, true);
    }
    InputEvent ev;
    ev.kind = InputEvent::Kind::Mouse;
    ev.message = message;
    ev.screen = p;
    ev.keys = keys;
    ev.target = target->handle;
    ev.time = timeGetTime();
    s.input.push_back(ev);
    return true;
}

bool DeliverKey(UINT message, int virtualKey, char character)
{
    EnsureStarted();
    if (message != WM_KEYDOWN && message != WM_KEYUP && message != WM_SYSKEYDOWN && message != WM_SYSKEYUP)
        return false;
    UiState& s = State();
    SetTable(s.asyncState, virtualKey, message == WM_KEYDOWN || message == WM_SYSKEYDOWN);
    InputEvent ev;
    ev.kind = InputEvent::Kind::Key;
    ev.message = message;
    ev.vk = virtualKey;
    // A release carries no character, so bits 16 to 23 of its message stay zero.
    ev.character = (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) ? character : 0;
    ev.time = timeGetTime();
    s.input.push_back(ev);
    return true;
}

bool DeliverChar(char character)
{
    EnsureStarted();
    InputEvent ev;
    ev.kind = InputEvent::Kind::Char;
    ev.character = character;
    ev.time = timeGetTime();
    State().input.push_back(ev);
    return true;
}

bool DeliverClose(HWND handle)
{
    Window* w = Find(handle);
    if (!w || w->IsChild() || !IsEnabledInTree(w))
        return false;
    // Posted as the system menu's close command, so the window handles it when it next takes
    // messages, not during this call.
    return PostMessageA(handle, WM_SYSCOMMAND, SC_CLOSE, 0) != 0;
}

bool DeliverMove(HWND handle, POINT topLeft)
{
    Window* w = Find(handle);
    if (!w || w->IsChild() || !IsEnabledInTree(w))
        return false;
    return SetWindowPos(handle, nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
}

bool DeliverSize(HWND handle, SIZE size)
{
    Window* w = Find(handle);
    if (!w || w->IsChild() || !IsEnabledInTree(w))
        return false;
    return SetWindowPos(handle, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
}

bool DeliverDrop(POINT p, HDROP drop)
{
    EnsureStarted();
    UiState& s = State();
    Window* top = TopLevelAt(p);
    Window* target = nullptr;
    if (top && !(top->style & WS_DISABLED)) {
        // Climbs from the deepest window through its parents to the first that accepts files,
        // stopping at the top-level window. On false the drop handle has not been released.
        for (Window* w = DeepestAt(top, p, true); w; w = w->IsChild() ? w->parent : nullptr)
            if ((w->exStyle & WS_EX_ACCEPTFILES) || tkx::shell::AcceptsDroppedFiles(w->handle)) {
                target = w;
                break;
            }
    }
    if (!target || !IsEnabledInTree(target)) {
        TraceEvent e{TraceKind::Drop, top ? top->handle : nullptr, "refused"};
        EmitTrace(e);
        return false;
    }
    InputEvent ev;
    ev.kind = InputEvent::Kind::Drop;
    ev.screen = p;
    ev.target = target->handle;
    ev.drop = drop;
    ev.time = timeGetTime();
    s.input.push_back(ev);
    return true;
}

void SetAsyncKeyState(int virtualKey, bool down) { SetTable(State().asyncState, virtualKey, down); }

// Sets both tables at once and queues no message, unlike DeliverKey.
void SetKeyState(int virtualKey, bool down)
{
    SetTable(State().asyncState, virtualKey, down);
    SetTable(State().keyState, virtualKey, down);
}

void SetCursorPosition(POINT p) { State().cursor = p; }

}  // namespace tkx::ui

SHORT GetKeyState(int vk)
{
    if (vk <= 0 || vk > 255)
        return 0;
    BYTE k = State().keyState[vk];
    // A table value of 0x81 becomes 0x8001: high bit for down, low bit for the toggle.
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk)
{
    if (vk <= 0 || vk > 255)
        return 0;
    bool down = false;
    // The back end's answer comes first; the recorded table serves when it has none. No toggle bit
    // is reported.
    if (!tkx::ui::Backend().QueryKeyDown(vk, &down))
        down = (State().asyncState[vk] & 0x80) != 0;
    return static_cast<SHORT>(down ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* state)
{
    if (!state)
        return FALSE;
    std::copy(std::begin(State().keyState), std::end(State().keyState), state);
    return TRUE;
}

void keybd_event(BYTE virtualKey, BYTE, DWORD flags, ULONG_PTR)
{
    tkx::ui::DeliverKey((flags & KEYEVENTF_KEYUP) ? WM_KEYUP : WM_KEYDOWN, virtualKey);
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    *point = State().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // Just the recorded position changes; no mouse message is queued.
    State().cursor = POINT{x, y};
    return TRUE;
}

UINT GetDoubleClickTime() { return 500; }

BOOL MessageBeep(UINT)
{
    ++State().beeps;
    return TRUE;
}

HWND WindowFromPoint(POINT p)
{
    Window* top = TopLevelAt(p);
    if (!top || (top->style & WS_DISABLED))
        return nullptr;
    return DeepestAt(top, p, true)->handle;
}

HWND ChildWindowFromPointEx(HWND parent, POINT p, UINT flags)
{
    // The point is in the parent's client coordinates: outside the client area gives null, inside
    // but on no accepted child gives the parent. Grandchildren are not searched.
    Window* w = Find(parent);
    if (!w)
        return nullptr;
    SIZE cs = ClientSize(w);
    if (p.x < 0 || p.y < 0 || p.x >= cs.cx || p.y >= cs.cy)
        return nullptr;
    for (Window* c : w->children) {
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE))
            continue;
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED))
            continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT))
            continue;
        if (Contains(c->rect, p))
            return c->handle;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT p) { return ChildWindowFromPointEx(parent, p, CWP_ALL); }
