// Activation and z-order of top-level windows, the keyboard focus, mouse capture and enabling.
#include <algorithm>

#include "platform/ui/core/WindowInternal.h"

namespace tkx::ui::detail {

namespace {

// Keeps top-level windows in a front-to-back list, together with shared handles for the active
// window, the keyboard focus and the mouse capture, and sends the messages that announce changes
// to them. SetActiveWindow and SetFocus check their target before reaching Activate and
// FocusWindow, and Activate raises the window through StackTopLevel, which passes the new order to
// the backend. Windows are looked up again by handle after messages, because a handler may destroy
// them or re-enter this code. The focus and capture handles change before the loser is told, so
// its handler already sees the new state.
bool OwnedBy(Window* w, Window* owner)
{
    for (Window* o = w->owner; o; o = o->owner)
        if (o == owner)
            return true;
    return false;
}

}  // namespace

void TellBackendStacking()
{
    std::vector<HWND> order;
    for (Window* t : State().topLevels)
        if ((t->style & WS_VISIBLE) && t->life != Window::Life::Dead)
            order.push_back(t->handle);
    tkx::ui::Backend().SetStacking(order);
}

// The front of the list is the top of the z-order. A window that is not topmost goes in behind the
// topmost ones: with T topmost, raising B in [T, A, B] gives [T, B, A].
void StackTopLevel(Window* top, HWND after)
{
    std::vector<Window*>& list = State().topLevels;
    list.erase(std::remove(list.begin(), list.end(), top), list.end());
    if (after == HWND_TOPMOST)
        top->exStyle |= WS_EX_TOPMOST;
    else if (after == HWND_NOTOPMOST)
        top->exStyle &= ~WS_EX_TOPMOST;
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        auto at = (top->exStyle & WS_EX_TOPMOST)
                      ? list.begin()
                      : std::find_if(list.begin(), list.end(), [](Window* t) { return !(t->exStyle & WS_EX_TOPMOST); });
        list.insert(at, top);
    } else if (after == HWND_BOTTOM) {
        list.push_back(top);
    } else {
        auto it = std::find_if(list.begin(), list.end(), [&](Window* t) { return t->handle == after; });
        // The window lands directly below the given one; an unknown handle puts it at the very
        // front.
        list.insert(it == list.end() ? list.begin() : it + 1, top);
    }
    // Windows owned by it stay above it, in their order.
    std::vector<Window*> owned;
    for (Window* t : list)
        if (OwnedBy(t, top))
            owned.push_back(t);
    if (!owned.empty()) {
        // Owned windows are taken out and put back just before their owner. If D is owned by A,
        // [A, D, B] becomes [D, A, B]. The owner's position is searched for after the erase, which
        // invalidates earlier iterators.
        list.erase(std::remove_if(list.begin(), list.end(), [&](Window* t) { return OwnedBy(t, top); }), list.end());
        auto at = std::find(list.begin(), list.end(), top);
        list.insert(at, owned.begin(), owned.end());
    }
    TellBackendStacking();
}

void Activate(Window* top, UINT how)
{
    UiState& s = State();
    HWND newHandle = top ? top->handle : nullptr;
    // A window that is already active is only raised again and gets no activation messages.
    if (top && s.active == newHandle) {
        StackTopLevel(top, HWND_TOP);
        return;
    }
    HWND oldHandle = s.active;
    if (Window* old = Find(oldHandle)) {
        Deliver(old, WM_NCACTIVATE, FALSE, 0);
        if ((old = Find(oldHandle)) != nullptr)
            Deliver(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->iconic ? 1 : 0),
                    reinterpret_cast<LPARAM>(newHandle));
    }
    // Reached for a null target, and also when the target was destroyed by a handler of the
    // deactivation messages above. The application then counts as inactive and the focus is
    // dropped.
    if (!newHandle || !Find(newHandle)) {
        s.active = nullptr;
        if (s.appActive) {
            s.appActive = false;
            std::vector<HWND> tops;
            for (Window* t : s.topLevels)
                tops.push_back(t->handle);
            // Handles are copied first because a WM_ACTIVATEAPP handler may create, destroy or
            // restack windows, which would invalidate an iterator over topLevels.
            for (HWND h : tops)
                DeliverTo(h, WM_ACTIVATEAPP, FALSE, 0);
        }
        if (s.focus) {
            HWND f = s.focus;
            s.focus = nullptr;
            DeliverTo(f, WM_KILLFOCUS, 0, 0);
        }
        return;
    }
    // Set before any further message, so a handler that activates this same window again takes the
    // short path above instead of recursing through the whole sequence.
    s.active = newHandle;
    if (!s.appActive) {
        s.appActive = true;
        std::vector<HWND> tops;
        for (Window* t : s.topLevels)
            tops.push_back(t->handle);
        for (HWND h : tops)
            DeliverTo(h, WM_ACTIVATEAPP, TRUE, 0);
    }
    if (!(top = Find(newHandle)))
        return;
    StackTopLevel(top, HWND_TOP);
    // The focus leaves a window that is no longer in the active one.
    if (s.focus && s.focus != newHandle && !IsChild(newHandle, s.focus)) {
        HWND f = s.focus;
        s.focus = nullptr;
        DeliverTo(f, WM_KILLFOCUS, 0, 0);
    }
    if (!(top = Find(newHandle)))
        return;
    Deliver(top, WM_NCACTIVATE, TRUE, 0);
    if (!(top = Find(newHandle)))
        return;
    TraceWindow(TraceKind::Activate, top);
    Deliver(top, WM_ACTIVATE, MAKEWPARAM(how, top->iconic ? 1 : 0), reinterpret_cast<LPARAM>(oldHandle));
}

// Setting the focus to its present holder sends nothing. Otherwise the new handle is stored first,
// then the old window hears WM_KILLFOCUS and the new one WM_SETFOCUS.
void FocusWindow(HWND handle)
{
    UiState& s = State();
    if (s.focus == handle)
        return;
    HWND old = s.focus;
    s.focus = handle;
    if (old && Find(old))
        DeliverTo(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere; the window that has already
    // lost it must not get WM_SETFOCUS.
    if (handle && s.focus == handle) {
        if (Window* w = Find(handle)) {
            TraceWindow(TraceKind::Focus, w);
            Deliver(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
        }
    }
}

}  // namespace tkx::ui::detail

using namespace tkx::ui::detail;

// A child handle stands for its top-level window. Hidden or disabled windows are refused with
// null, but null is also returned on success when nothing was active before.
HWND SetActiveWindow(HWND handle)
{
    UiState& s = State();
    HWND old = s.active;
    Window* w = Find(handle);
    if (!w)
        return nullptr;
    w = TopLevelOf(w);
    if (!(w->style & WS_VISIBLE) || (w->style & WS_DISABLED))
        return nullptr;
    Activate(w, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() { return Find(State().active) ? State().active : nullptr; }

// The second test covers a successful activation whose previous active window was null.
BOOL SetForegroundWindow(HWND handle) { return SetActiveWindow(handle) || GetActiveWindow() == handle; }

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetFocus(HWND handle)
{
    UiState& s = State();
    HWND old = Find(s.focus) ? s.focus : nullptr;
    if (!handle) {
        FocusWindow(nullptr);
        return old;
    }
    Window* w = Find(handle);
    if (!w || !IsEnabledInTree(w))
        return nullptr;
    // Minimised windows take no focus; their active top-level window keeps none.
    for (Window* a = w; a; a = a->IsChild() ? a->parent : nullptr)
        if (a->iconic)
            return nullptr;
    Window* top = TopLevelOf(w);
    // Activation comes first because it takes the focus away from windows outside the new active
    // one. A hidden top-level window is not activated, yet its child can still get the focus.
    if (s.active != top->handle && (top->style & WS_VISIBLE)) {
        Activate(top, WA_ACTIVE);
        if (!(w = Find(handle)))
            return old;
    }
    FocusWindow(handle);
    return old;
}

HWND GetFocus() { return Find(State().focus) ? State().focus : nullptr; }

HWND SetCapture(HWND handle)
{
    UiState& s = State();
    HWND old = Find(s.capture) ? s.capture : nullptr;
    Window* w = Find(handle);
    if (!w || !IsEnabledInTree(w))
        return old;
    s.capture = handle;
    if (old && old != handle)
        DeliverTo(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(handle));
    return old;
}

BOOL ReleaseCapture()
{
    UiState& s = State();
    HWND old = s.capture;
    s.capture = nullptr;
    if (old && Find(old))
        DeliverTo(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return Find(State().capture) ? State().capture : nullptr; }

// Returns whether the window was disabled before the call; asking for the state it already has
// sends no message.
BOOL EnableWindow(HWND handle, BOOL enable)
{
    Window* w = Find(handle);
    if (!w)
        return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    UiState& s = State();
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        TraceWindow(TraceKind::Enable, w);
        Deliver(w, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        // WM_CANCELMODE goes out before the disabled bit is set. Capture and focus held by the
        // window or its descendants are given up afterwards, ahead of WM_ENABLE.
        Deliver(w, WM_CANCELMODE, 0, 0);
        if (!(w = Find(handle)))
            return wasDisabled;
        w->style |= WS_DISABLED;
        if (s.capture && (s.capture == handle || IsChild(handle, s.capture)))
            ReleaseCapture();
        if (s.focus && (s.focus == handle || IsChild(handle, s.focus)))
            FocusWindow(nullptr);
        if (!(w = Find(handle)))
            return wasDisabled;
        TraceWindow(TraceKind::Disable, w);
        Deliver(w, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND handle)
{
    Window* w = Find(handle);
    return w && !(w->style & WS_DISABLED);
}
