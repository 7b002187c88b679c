// Windows: creation and destruction with their message order, the window tree, window data
// (styles, ids, extra bytes, properties) and window text.
#include <algorithm>
#include <cstring>

#include "platform/ui/core/WindowInternal.h"
#include "platform/ui/shell/ShellApi.h"

namespace tkx::ui::detail {
namespace {

// Creates and destroys windows, keeps the parent/child tree and the front-to-back lists that order
// them, and gives access to each window's data and text. Lookups go from a handle through Find to
// a Window registered in the shared UiState. Delivering a message runs window procedures that may
// destroy any window, so the creation and destruction paths keep the handle and call Find again
// before going on. A destroyed window leaves the tree and the handle map, then waits in the
// graveyard until CollectGarbage finds no delivery in progress.
void Unlink(Window* w)
{
    std::vector<Window*>& list = w->IsChild() ? w->parent->children : State().topLevels;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

// Sends WM_PARENTNOTIFY up the ancestor chain. The chain is collected as handles before anything
// is sent, because a receiver may destroy or move windows. An ancestor with WS_EX_NOPARENTNOTIFY
// still gets the message itself but ends the climb: for a button in a panel with that style in a
// main window, the panel is told and the main window isn't. The same style on the window itself
// stops everything.
void NotifyParents(Window* w, UINT event)
{
    if (!w->IsChild() || (w->exStyle & WS_EX_NOPARENTNOTIFY))
        return;
    HWND self = w->handle;
    WPARAM wp = MAKEWPARAM(event, static_cast<WORD>(w->id));
    std::vector<HWND> chain;
    for (Window* p = w->parent; p; p = p->IsChild() ? p->parent : nullptr) {
        chain.push_back(p->handle);
        if (!p->IsChild() || (p->exStyle & WS_EX_NOPARENTNOTIFY))
            break;
    }
    for (HWND h : chain)
        DeliverTo(h, WM_PARENTNOTIFY, wp, reinterpret_cast<LPARAM>(self));
}

// WM_DESTROY to the window, then its children (each destroyed whole), then WM_NCDESTROY.
void DestroyTree(Window* w)
{
    // The handle outlives the pointer: after each Deliver, w is looked up again, since the
    // procedure may have ended the window itself.
    HWND self = w->handle;
    Deliver(w, WM_DESTROY, 0, 0);
    // The child list is read after WM_DESTROY, so it reflects what the handler added or removed.
    // Handles are copied because destroying a child edits the parent's list.
    std::vector<HWND> kids;
    if (Window* again = Find(self))
        for (Window* c : again->children)
            kids.push_back(c->handle);
    for (HWND k : kids) {
        Window* c = Find(k);
        if (!c || c->life == Window::Life::Destroying)
            continue;
        // Marking the child first makes a DestroyWindow call on it from its own handlers return at
        // once instead of starting a second teardown.
        c->life = Window::Life::Destroying;
        DestroyTree(c);
    }
    w = Find(self);
    if (!w)
        return;
    // The window is still registered during WM_NCDESTROY, so its procedure can read its data and
    // properties one last time. Everything below takes that away.
    Deliver(w, WM_NCDESTROY, 0, 0);
    w = Find(self);
    if (!w)
        return;
    // Shared state that names the window by handle is cleared before the handle is erased, so no
    // timer, focus or capture entry is left pointing at it.
    UiState& s = State();
    s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.window == self; }),
                   s.timers.end());
    if (s.focus == self)
        s.focus = nullptr;
    if (s.capture == self)
        s.capture = nullptr;
    TraceWindow(TraceKind::Destroy, w);
    ReleaseWindowDCs(w);
    // Read before the window is taken apart, as it decides below whether the backend has to hear
    // of the destruction.
    bool top = !w->IsChild();
    // Unlink reaches through w->parent for a child. That works because children are finished in
    // the loop above, before their parent is unlinked.
    Unlink(w);
    FreeBacking(w);
    w->life = Window::Life::Dead;
    s.windows.erase(self);
    tkx::shell::ForgetWindow(self);
    if (top)
        Backend().WindowDestroyed(self);
    // Kept until no message is being delivered: procedures on the stack may still hold it.
    s.graveyard.emplace_back(w);
}

// The window to activate when `leaving` stops being active: its owner, else the topmost
// visible, enabled, not minimised top-level window.
Window* NextToActivate(Window* leaving)
{
    // An owner qualifies even when it is minimised or a tool window; those two tests apply to the
    // search below, which runs from the front of topLevels, the topmost window. Windows still
    // being created or already being destroyed are not Alive and are passed over.
    Window* o = leaving ? leaving->owner : nullptr;
    if (o && o->life == Window::Life::Alive && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
        return o;
    for (Window* t : State().topLevels)
        if (t != leaving && t->life == Window::Life::Alive && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) &&
            !t->iconic && !(t->exStyle & WS_EX_TOOLWINDOW))
            return t;
    return nullptr;
}

}  // namespace

// Lets go of dead windows once no delivery is on the stack. It is called at the exits of creation
// and destruction; during a nested call the depth is above zero, the graveyard stays as it is and
// a later call empties it.
void CollectGarbage()
{
    UiState& s = State();
    if (s.deliveryDepth == 0 && !s.graveyard.empty())
        s.graveyard.clear();
}

// Does nothing unless the leaving window is the active one. Without a successor, activation is
// cleared by passing null. DestroyWindow calls this before DestroyTree, while the leaving window
// can still be found.
void ActivateAfterLoss(Window* leaving)
{
    if (State().active != leaving->handle)
        return;
    Window* next = NextToActivate(leaving);
    if (next)
        Activate(next, WA_ACTIVE);
    else
        Activate(nullptr, WA_INACTIVE);
}

}  // namespace tkx::ui::detail

using namespace tkx::ui::detail;

// Builds the window, links it into the tree, then runs the creation messages: hooks,
// WM_GETMINMAXINFO for framed top-level windows, WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE,
// WM_PARENTNOTIFY, and last the initial show. Hooks and procedures can refuse or destroy the
// window at these points, so each step is followed by a new lookup, and null is returned if the
// window is gone.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parentHandle, HMENU menu, HINSTANCE instance, LPVOID param)
{
    EnsureStarted();
    // Class names given as integer atoms are refused like unknown classes.
    if (!className || IS_INTRESOURCE(className)) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    WindowClass* cls = FindClass(className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parent = Find(parentHandle);
    if (parentHandle && !parent) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    bool child = (style & WS_CHILD) != 0;
    if (child && !parent) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    UiState& s = State();
    SIZE screen = tkx::ui::Backend().ScreenSize();

    // Default position and size of overlapped windows: staggered, three quarters of the screen.
    if (!child && !(style & WS_POPUP)) {
        // A default x also replaces y, whatever the caller passed. The counter wraps after eight
        // placements: with a step of 30 the windows land at 0, 30, up to 210, and the ninth is
        // back at 0.
        if (x == CW_USEDEFAULT) {
            int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
            x = y = step * (State().defaultPlacements++ % 8);
        }
        // A default width also replaces the height: a 1600 by 1200 screen gives 1200 by 900.
        if (width == CW_USEDEFAULT) {
            width = screen.cx * 3 / 4;
            height = screen.cy * 3 / 4;
        }
    }
    // Catches defaults on children and popups, and a lone default y or height on an overlapped
    // window. This has to come before the clamping, which would turn the CW_USEDEFAULT marker into
    // an ordinary coordinate of -32768.
    if (x == CW_USEDEFAULT)
        x = y = 0;
    if (y == CW_USEDEFAULT)
        y = 0;
    if (width == CW_USEDEFAULT)
        width = height = 0;
    if (height == CW_USEDEFAULT)
        height = 0;
    // Coordinates stay within what 16-bit message parameters can carry.
    auto clampCoord = [](int v) { return std::clamp(v, -32768, 32767); };
    x = clampCoord(x);
    y = clampCoord(y);
    // Sizes have no negative range: a width of -5 becomes 0 and 40000 becomes 32767.
    width = std::clamp(width, 0, 32767);
    height = std::clamp(height, 0, 32767);

    auto* w = new Window;
    w->handle = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 0x10;
    w->cls = cls;
    w->proc = cls->proc;
    // The window starts hidden and in normal state, even if the caller asked otherwise. The
    // removed bits are read from the style argument at the end, when ShowWindow applies them.
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->exStyle = exStyle;
    w->instance = instance;
    w->extra.assign(static_cast<size_t>(cls->windowExtra), 0);
    if (child) {
        w->parent = parent;
        // For a child the menu argument carries the control id; for a top-level window it is a
        // real menu.
        w->id = reinterpret_cast<UINT_PTR>(menu);
    } else {
        // The owner is the top-level window above the given parent, so passing a button makes the
        // window that contains the button the owner.
        w->owner = TopLevelOf(parent);
        w->menu = menu;
        // WS_CAPTION consists of two bits, one of them WS_BORDER, so it has to be compared with
        // the whole mask; a plain test would also accept a popup with just a border.
        if (!(style & WS_POPUP) || (style & WS_CAPTION) == WS_CAPTION)
            w->style |= WS_CLIPSIBLINGS;
        if ((style & WS_CAPTION) == WS_CAPTION && !(style & WS_POPUP))
            w->style |= WS_CAPTION;
    }
    w->rect = RECT{x, y, x + width, y + height};
    w->normalRect = w->rect;
    // Registered before the first hook or message, so handlers that receive the handle can already
    // use it in calls such as GetWindowLongPtrA.
    s.windows[w->handle] = w;
    // Front of a list means topmost. A new child goes to the end, below its siblings, while a new
    // topmost window goes to the very front.
    if (child)
        parent->children.push_back(w);
    else if (exStyle & WS_EX_TOPMOST)
        s.topLevels.insert(s.topLevels.begin(), w);
    else {
        // A normal window goes above the other normal ones but below all leading topmost ones: T1,
        // T2, N1 becomes T1, T2, new, N1.
        auto firstNormal = std::find_if(s.topLevels.begin(), s.topLevels.end(),
                                        [](Window* t) { return !(t->exStyle & WS_EX_TOPMOST); });
        s.topLevels.insert(firstNormal, w);
    }
    HWND self = w->handle;

    // Handlers see the caller's full style, including the show bits that were held back from
    // w->style, but the position and size after defaults and clamping.
    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parentHandle;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    // The creation hook sees the window before any message does.
    if (!State().cbtHooks.empty()) {
        LRESULT refused = CallCreationHooks(self, &cs);
        Window* again = Find(self);
        // A refusal removes the window without sending it any message. The hook may also have
        // destroyed the window itself, in which case there is nothing left to unlink.
        if (refused || !again) {
            if (again) {
                Unlink(again);
                again->life = Window::Life::Dead;
                State().windows.erase(self);
                State().graveyard.emplace_back(again);
            }
            CollectGarbage();
            return nullptr;
        }
    }

    // Any one of these bits is enough, so a popup with a thin border is asked for its limits too.
    if (!child && (style & (WS_THICKFRAME | WS_CAPTION))) {
        MINMAXINFO mmi{};
        int fx = GetSystemMetrics((style & WS_THICKFRAME) ? SM_CXFRAME : SM_CXDLGFRAME);
        int fy = GetSystemMetrics((style & WS_THICKFRAME) ? SM_CYFRAME : SM_CYDLGFRAME);
        // The maximised window is larger than the screen by its frame on each side, so the frame
        // hangs outside. With a frame of 4 on 1024 by 768 that is 1032 by 776 at -4, -4.
        mmi.ptMaxSize = POINT{screen.cx + 2 * fx, screen.cy + 2 * fy};
        mmi.ptMaxPosition = POINT{-fx, -fy};
        mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        Deliver(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        if (!Find(self))
            return nullptr;
        w->maxPosition = mmi.ptMaxPosition;
        // The procedure may have changed the limits so that the maximum is below the minimum.
        // std::clamp needs ordered bounds, so the minimum wins: 200 and 100 give the range 200 to
        // 200.
        int cx = std::clamp<int>(width, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
        int cy = std::clamp<int>(height, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
        // The limits change the size of windows with a sizing border; others just keep
        // maxPosition. The corrected size is also put into cs, so WM_NCCREATE and WM_CREATE report
        // the real one.
        if (style & WS_THICKFRAME) {
            w->rect.right = w->rect.left + cx;
            w->rect.bottom = w->rect.top + cy;
            w->normalRect = w->rect;
            cs.cx = cx;
            cs.cy = cy;
        }
    }

    // Undoes a refused creation. After WM_CREATE was delivered (true) the full DestroyWindow
    // sequence runs; after a refused WM_NCCREATE (false) the window gets WM_NCDESTROY without
    // WM_DESTROY. Setting Destroying first makes a nested DestroyWindow call a no-op.
    auto fail = [&](bool destroyed) -> HWND {
        Window* again = Find(self);
        if (again) {
            if (destroyed) {
                DestroyWindow(self);
            } else {
                again->life = Window::Life::Destroying;
                Deliver(again, WM_NCDESTROY, 0, 0);
                if ((again = Find(self)) != nullptr) {
                    Unlink(again);
                    again->life = Window::Life::Dead;
                    State().windows.erase(self);
                    State().graveyard.emplace_back(again);
                }
            }
        }
        CollectGarbage();
        return nullptr;
    };

    if (!Deliver(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)))
        return fail(false);
    if (!(w = Find(self)))
        return nullptr;
    // Top-level windows get their backing after WM_NCCREATE was accepted, so the fail(false) path
    // has none to free, and before WM_CREATE, whose handler may already want to draw.
    if (!child)
        ResizeBacking(w);
    RecalcClient(w);
    if (!(w = Find(self)))
        return nullptr;
    // The two creation messages refuse in different ways: WM_NCCREATE with zero, WM_CREATE with
    // -1. A zero here means success.
    if (Deliver(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
        return fail(true);
    if (!(w = Find(self)))
        return nullptr;
    // Until this point NextToActivate passes over the window, so one that is half created can't be
    // picked as the next active window.
    w->life = Window::Life::Alive;
    if (!child) {
        tkx::ui::Backend().WindowCreated(self);
        TellBackendPlace(w);
        tkx::ui::Backend().SetTitle(self, w->text);
    }
    TraceWindow(TraceKind::Create, w);

    SIZE cl = ClientSize(w);
    Deliver(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cl.cx, cl.cy));
    if (!(w = Find(self)))
        return nullptr;
    // WM_MOVE reports the client area's corner: relative to the parent for a child, on the screen
    // for a top-level window. A child at 10, 20 whose client area starts at 2, 2 reports 12, 22.
    POINT org = w->IsChild() ? POINT{w->rect.left + w->client.left, w->rect.top + w->client.top} : ClientScreenOrigin(w);
    Deliver(w, WM_MOVE, 0, MAKELPARAM(org.x, org.y));
    if (!(w = Find(self)))
        return nullptr;
    NotifyParents(w, WM_CREATE);
    if (!Find(self))
        return nullptr;

    // The show state comes from the argument because w->style had these bits removed. Minimise
    // wins over maximise, and either one shows the window even without WS_VISIBLE. Children are
    // shown without being activated.
    if (style & WS_MINIMIZE)
        ShowWindow(self, SW_SHOWMINIMIZED);
    else if (style & WS_MAXIMIZE)
        ShowWindow(self, SW_SHOWMAXIMIZED);
    else if (style & WS_VISIBLE)
        ShowWindow(self, child ? SW_SHOWNA : SW_SHOW);
    CollectGarbage();
    // Showing sends messages too, so the handle is returned only if the window survived them.
    return Find(self) ? self : nullptr;
}

// Tears a window down in a fixed order: owned windows, hiding, capture, notice to the parents,
// focus and activation, then DestroyTree. A call on a window already being destroyed returns TRUE
// without doing anything, which lets handlers call it again. If a handler finishes the job between
// steps, that counts as success too.
BOOL DestroyWindow(HWND handle)
{
    Window* w = Find(handle);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->life == Window::Life::Destroying)
        return TRUE;
    w->life = Window::Life::Destroying;
    UiState& s = State();

    // Owned windows go first.
    if (!w->IsChild()) {
        // Collected as handles first, since each nested DestroyWindow removes an entry from
        // topLevels. Owned windows have to go while their owner pointer still leads to a live
        // window.
        std::vector<HWND> owned;
        for (Window* t : s.topLevels)
            if (t->owner == w)
                owned.push_back(t->handle);
        for (HWND o : owned)
            DestroyWindow(o);
    }
    if (!(w = Find(handle)))
        return TRUE;

    // Off the screen first, then the messages.
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if (wasVisible) {
        // The bit is cleared before the parent's area is exposed, so the window no longer counts
        // as visible when that area is drawn again.
        w->style &= ~WS_VISIBLE;
        if (w->IsChild()) {
            if (IsVisibleInTree(w->parent))
                WindowAreaExposed(w->parent, w->rect);
        } else {
            tkx::ui::Backend().SetVisible(handle, false);
            TellBackendStacking();
        }
    }
    // Covers capture held by any descendant as well. It is cleared before the message goes out, so
    // the handler finds no capture in force.
    if (s.capture && (s.capture == handle || IsChild(handle, s.capture))) {
        HWND old = s.capture;
        s.capture = nullptr;
        DeliverTo(old, WM_CAPTURECHANGED, 0, 0);
    }
    if (!(w = Find(handle)))
        return TRUE;
    NotifyParents(w, WM_DESTROY);
    if (!(w = Find(handle)))
        return TRUE;
    bool top = !w->IsChild();
    // Focus inside the tree is dropped here without a message, before another window is activated.
    if (s.focus && (s.focus == handle || IsChild(handle, s.focus)))
        s.focus = nullptr;
    if (top)
        ActivateAfterLoss(w);
    if (!(w = Find(handle)))
        return TRUE;
    DestroyTree(w);
    // Handlers may have made the window active again during teardown; its dead handle must not
    // stay recorded as active.
    if (top && s.active == handle)
        s.active = nullptr;
    CollectGarbage();
    return TRUE;
}

BOOL IsWindow(HWND handle) { return Find(handle) != nullptr; }

// ---- The window tree -----------------------------------------------------------------------

HWND GetParent(HWND handle)
{
    // An owner counts as parent only for a popup. An owned overlapped window gives null here,
    // while GWLP_HWNDPARENT does report its owner.
    Window* w = Find(handle);
    if (!w)
        return nullptr;
    if (w->IsChild())
        return w->parent->handle;
    if ((w->style & WS_POPUP) && w->owner)
        return w->owner->handle;
    return nullptr;
}

// GA_PARENT ignores owners and gives the desktop for a top-level window. For a button in a dialog
// owned by a main window, GA_ROOT is the dialog and GA_ROOTOWNER, which goes on along the owners,
// is the main window.
HWND GetAncestor(HWND handle, UINT flags)
{
    Window* w = Find(handle);
    if (!w)
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        return w->IsChild() ? w->parent->handle : GetDesktopWindow();
    case GA_ROOT:
        return TopLevelOf(w)->handle;
    case GA_ROOTOWNER: {
        Window* t = TopLevelOf(w);
        while (t->owner)
            t = t->owner;
        return t->handle;
    }
    default:
        return nullptr;
    }
}

// Moves a window under a new parent, or makes it top-level when newParent is null. Since null
// means failure, a window that had no parent returns the desktop handle as its old one.
HWND SetParent(HWND childHandle, HWND newParent)
{
    Window* w = Find(childHandle);
    Window* p = Find(newParent);
    if (!w || (newParent && !p) || w == p)
        return nullptr;
    // Walks up from the new parent; meeting w there would put a window below its own descendant,
    // and every upward walk through the tree would then loop forever.
    for (Window* a = p; a; a = a->IsChild() ? a->parent : nullptr)
        if (a == w)
            return nullptr;  // no cycles
    HWND old = w->IsChild() ? w->parent->handle : nullptr;
    // Visibility and the exposed area depend on the old parent, so both are dealt with before the
    // window is unlinked.
    bool visible = IsVisibleInTree(w);
    if (visible && w->IsChild())
        WindowAreaExposed(w->parent, w->rect);
    UiState& s = State();
    // Unlinking comes before the parent and WS_CHILD change, because Unlink uses them to choose
    // the list. A window that was top-level also gives up its backing and its backend window,
    // which children don't have.
    if (w->IsChild()) {
        Unlink(w);
    } else {
        Unlink(w);
        FreeBacking(w);
        tkx::ui::Backend().WindowDestroyed(childHandle);
    }
    if (p) {
        w->parent = p;
        w->owner = nullptr;
        w->style |= WS_CHILD;
        w->style &= ~WS_POPUP;
        // A moved window goes in front of its new siblings, unlike a newly created child, which
        // goes behind them.
        p->children.insert(p->children.begin(), w);
    } else {
        w->parent = nullptr;
        w->style &= ~WS_CHILD;
        s.topLevels.insert(s.topLevels.begin(), w);
        ResizeBacking(w);
        tkx::ui::Backend().WindowCreated(childHandle);
        TellBackendPlace(w);
    }
    TellBackendStacking();
    if (IsVisibleInTree(w))
        RedrawWindow(childHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return old ? old : GetDesktopWindow();
}

HWND GetDesktopWindow()
{
    // The desktop is not a window of ours: a fixed handle that names the screen.
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010));
}

// Siblings are a parent's children or all top-level windows, front to back, so GW_HWNDNEXT moves
// down the stacking order and GW_HWNDPREV up. Both give null at the ends instead of wrapping.
HWND GetWindow(HWND handle, UINT relation)
{
    Window* w = Find(handle);
    if (!w)
        return nullptr;
    const std::vector<Window*>& siblings = w->IsChild() ? w->parent->children : State().topLevels;
    auto it = std::find(siblings.begin(), siblings.end(), w);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.empty() ? nullptr : siblings.front()->handle;
    case GW_HWNDLAST:
        return siblings.empty() ? nullptr : siblings.back()->handle;
    case GW_HWNDNEXT:
        return (it == siblings.end() || it + 1 == siblings.end()) ? nullptr : (*(it + 1))->handle;
    case GW_HWNDPREV:
        return (it == siblings.begin() || it == siblings.end()) ? nullptr : (*(it - 1))->handle;
    case GW_OWNER:
        return w->owner ? w->owner->handle : nullptr;
    case GW_CHILD:
        return w->children.empty() ? nullptr : w->children.front()->handle;
    case GW_ENABLEDPOPUP:
        for (Window* t : State().topLevels)
            if (t->owner == w && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED))
                return t->handle;
        return nullptr;
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND handle)
{
    if (!handle || handle == GetDesktopWindow())
        return State().topLevels.empty() ? nullptr : State().topLevels.front()->handle;
    return GetWindow(handle, GW_CHILD);
}

HWND GetNextWindow(HWND handle, UINT relation) { return GetWindow(handle, relation); }

// Picks the topmost visible window owned directly by this one, going by stacking order and not by
// a record of activation. Without such a popup the owner's own handle comes back.
HWND GetLastActivePopup(HWND owner)
{
    Window* o = Find(owner);
    if (!o)
        return nullptr;
    for (Window* t : State().topLevels)
        if (t->owner == o && (t->style & WS_VISIBLE))
            return t->handle;
    return owner;
}

// True at any depth, but a window is not its own child. The climb ends at the top-level window, so
// owned windows don't count.
BOOL IsChild(HWND parent, HWND handle)
{
    Window* w = Find(handle);
    Window* p = Find(parent);
    if (!w || !p)
        return FALSE;
    for (Window* a = w->IsChild() ? w->parent : nullptr; a; a = a->IsChild() ? a->parent : nullptr)
        if (a == p)
            return TRUE;
    return FALSE;
}

namespace {
// Visits each child before its own children: A, A's children, then B. The callback may destroy
// windows, so handles are copied and looked up both before and after each call. A false result
// ends the whole walk, not just one branch.
bool EnumTree(Window* w, WNDENUMPROC proc, LPARAM param)
{
    std::vector<HWND> kids;
    for (Window* c : w->children)
        kids.push_back(c->handle);
    for (HWND k : kids) {
        if (!Find(k))
            continue;
        if (!proc(k, param))
            return false;
        if (Window* c = Find(k))
            if (!EnumTree(c, proc, param))
                return false;
    }
    return true;
}
}  // namespace

// A null parent lists the top-level windows; a handle that is not null but unknown is a failure.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param)
{
    Window* p = Find(parent);
    if (!proc)
        return FALSE;
    if (!p) {
        if (parent)
            return FALSE;
        return EnumWindows(proc, param);
    }
    return EnumTree(p, proc, param) ? TRUE : FALSE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param)
{
    if (!proc)
        return FALSE;
    // A copy, so the callback can create, destroy or restack windows. Ones destroyed meanwhile are
    // skipped, and new ones aren't visited.
    std::vector<HWND> tops;
    for (Window* t : State().topLevels)
        tops.push_back(t->handle);
    for (HWND h : tops)
        if (Find(h) && !proc(h, param))
            return FALSE;
    return TRUE;
}

// Searches one level, starting behind `after`; if that handle is not in the list, nothing is
// found. Class names match without regard to case, the title must match exactly, and a null title
// accepts any.
HWND FindWindowExA(HWND parent, HWND after, LPCSTR className, LPCSTR windowName)
{
    Window* p = Find(parent);
    if (parent && parent != GetDesktopWindow() && !p)
        return nullptr;
    const std::vector<Window*>& list = p ? p->children : State().topLevels;
    bool started = after == nullptr;
    for (Window* w : list) {
        if (!started) {
            started = w->handle == after;
            continue;
        }
        if (className && !IS_INTRESOURCE(className) && lstrcmpiA(className, w->cls->name.c_str()) != 0)
            continue;
        if (windowName && w->text != windowName)
            continue;
        return w->handle;
    }
    return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) { return FindWindowExA(nullptr, nullptr, className, windowName); }

// Looks at direct children only. Comparing the low 16 bits as well lets an id of -1 find a control
// stored as 65535. With duplicate ids, the first in list order wins.
HWND GetDlgItem(HWND dialog, int id)
{
    Window* d = Find(dialog);
    if (!d)
        return nullptr;
    for (Window* c : d->children)
        if (static_cast<int>(c->id) == id || static_cast<WORD>(c->id) == static_cast<WORD>(id))
            return c->handle;
    return nullptr;
}

int GetDlgCtrlID(HWND handle)
{
    Window* w = Find(handle);
    return (w && w->IsChild()) ? static_cast<int>(w->id) : 0;
}

// ---- Window data ---------------------------------------------------------------------------

namespace {

// Applies a style change between WM_STYLECHANGING, whose handler may edit ss.styleNew or destroy
// the window, and WM_STYLECHANGED.
void ChangeStyle(Window* w, int index, DWORD value)
{
    HWND self = w->handle;
    STYLESTRUCT ss{index == GWL_STYLE ? w->style : w->exStyle, value};
    Deliver(w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    if (!(w = Find(self)))
        return;
    // Read again because the handler may have changed the style itself; styleOld is refreshed from
    // this value before the second message.
    DWORD old = index == GWL_STYLE ? w->style : w->exStyle;
    if (index == GWL_STYLE) {
        // The tree relation and visibility change only through their own calls.
        w->style = (ss.styleNew & ~WS_CHILD) | (old & WS_CHILD);
        // The XOR is non-zero when visibility flipped in either direction; for a child, the
        // parent's area under it then needs drawing again.
        if ((old ^ w->style) & WS_VISIBLE) {
            if (w->IsChild() && IsVisibleInTree(w->parent))
                WindowAreaExposed(w->parent, w->rect);
        }
    } else {
        w->exStyle = ss.styleNew;
    }
    ss.styleOld = old;
    Deliver(w, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
}

// Accepts an index only if the whole value fits: with 8 extra bytes, a 4-byte value at 4 passes
// and one at 5 does not. The index may be unaligned, so callers copy through the pointer with
// memcpy instead of dereferencing it.
template <class T>
bool ExtraAt(Window* w, int index, T** out)
{
    if (index < 0 || static_cast<size_t>(index) + sizeof(T) > w->extra.size())
        return false;
    *out = reinterpret_cast<T*>(w->extra.data() + index);
    return true;
}

}  // namespace

LONG_PTR GetWindowLongPtrA(HWND handle, int index)
{
    Window* w = Find(handle);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->IsChild() ? w->parent->handle : w->owner ? w->owner->handle : nullptr);
    case GWLP_ID:
        return static_cast<LONG_PTR>(w->IsChild() ? w->id : reinterpret_cast<UINT_PTR>(w->menu));
    // Going through LONG extends the sign: a style with the WS_POPUP bit set comes back negative
    // where LONG_PTR is wider.
    case GWL_STYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA:
        return w->userData;
    // Indexes from zero up address the class's extra bytes and need room for a full LONG_PTR. Zero
    // may be a stored value, so the last error tells the two cases apart.
    default: {
        LONG_PTR v = 0;
        if (index >= 0 && static_cast<size_t>(index) + sizeof v <= w->extra.size()) {
            std::memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    }
}

LONG_PTR SetWindowLongPtrA(HWND handle, int index, LONG_PTR value)
{
    Window* w = Find(handle);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Taken before any change, since a style change sends messages that may destroy the window; w
    // is not used after that.
    LONG_PTR old = GetWindowLongPtrA(handle, index);
    switch (index) {
    case GWLP_WNDPROC:
        // A null procedure is ignored, so the window always keeps one to deliver messages to.
        if (value)
            w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_HINSTANCE:
        w->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWLP_HWNDPARENT:
        // Changes the owner of a top-level window, with an unknown or null handle clearing it.
        // Children are left alone; SetParent moves those.
        if (!w->IsChild()) {
            Window* o = Find(reinterpret_cast<HWND>(value));
            w->owner = o ? TopLevelOf(o) : nullptr;
        }
        break;
    case GWLP_ID:
        if (w->IsChild())
            w->id = static_cast<UINT_PTR>(value);
        break;
    case GWL_STYLE:
    case GWL_EXSTYLE:
        ChangeStyle(w, index, static_cast<DWORD>(value));
        break;
    case GWLP_USERDATA:
        w->userData = value;
        break;
    default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof value <= w->extra.size()) {
            std::memcpy(w->extra.data() + index, &value, sizeof value);
            break;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return old;
}

LONG GetWindowLongA(HWND handle, int index)
{
    Window* w = Find(handle);
    if (!w)
        return 0;
    LONG* slot = nullptr;
    // Extra bytes are handled here and not by GetWindowLongPtrA, whose check is for a LONG_PTR: on
    // a 64-bit build a window with 4 extra bytes would have its index 0 refused.
    if (index >= 0) {
        if (!ExtraAt(w, index, &slot))
            return 0;
        LONG v;
        std::memcpy(&v, slot, sizeof v);
        return v;
    }
    return static_cast<LONG>(GetWindowLongPtrA(handle, index));
}

LONG SetWindowLongA(HWND handle, int index, LONG value)
{
    Window* w = Find(handle);
    if (!w)
        return 0;
    if (index >= 0) {
        LONG* slot = nullptr;
        if (!ExtraAt(w, index, &slot))
            return 0;
        LONG old;
        std::memcpy(&old, slot, sizeof old);
        std::memcpy(slot, &value, sizeof value);
        return old;
    }
    // Style bits pass through DWORD so the top bit isn't taken for a sign. Other values keep their
    // sign, so a user value of -1 stays -1.
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        return static_cast<LONG>(SetWindowLongPtrA(handle, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
    return static_cast<LONG>(SetWindowLongPtrA(handle, index, value));
}

// Setting an existing name replaces its data. A stored null can't be told from a missing property
// through GetPropA.
BOOL SetPropA(HWND handle, LPCSTR name, HANDLE data)
{
    Window* w = Find(handle);
    if (!w || !name || IS_INTRESOURCE(name))
        return FALSE;
    w->props[name] = data;
    return TRUE;
}

HANDLE GetPropA(HWND handle, LPCSTR name)
{
    Window* w = Find(handle);
    if (!w || !name || IS_INTRESOURCE(name))
        return nullptr;
    auto it = w->props.find(name);
    return it == w->props.end() ? nullptr : it->second;
}

// Hands the data back to the caller; only the entry is removed, and nothing is done to the handle
// it held.
HANDLE RemovePropA(HWND handle, LPCSTR name)
{
    Window* w = Find(handle);
    if (!w || !name || IS_INTRESOURCE(name))
        return nullptr;
    auto it = w->props.find(name);
    if (it == w->props.end())
        return nullptr;
    HANDLE data = it->second;
    w->props.erase(it);
    return data;
}

// ---- Text ----------------------------------------------------------------------------------

BOOL SetWindowTextA(HWND handle, LPCSTR text)
{
    if (!Find(handle))
        return FALSE;
    // Goes through the message so a procedure can handle the text itself. Null is sent as an empty
    // string.
    return SendMessageA(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowTextA(HWND handle, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Terminated before the lookup, so the caller gets an empty string even for an invalid handle.
    buffer[0] = 0;
    if (!Find(handle))
        return 0;
    return static_cast<int>(SendMessageA(handle, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND handle)
{
    if (!Find(handle))
        return 0;
    // The window's procedure supplies the length, as it does the text, so a control that keeps its
    // own text can answer both consistently.
    return static_cast<int>(SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0));
}
