// The window system's state: its start, window classes, handle look-up, the tree's visibility
// and coordinates, the back end in use and the UI fonts.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/afx/Exceptions.h"
#include "platform/gdi/GdiSettings.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/backend/HeadlessBackend.h"
#include "platform/ui/core/WindowInternal.h"

namespace tkx::ui::detail {

// Holds the window system's one shared state and answers questions about it: which classes exist,
// which window a handle means, where windows lie, and which back end shows them. Class calls go
// through a map keyed by lower-case name, and a window points at its class, so class data is
// shared by its windows. EnsureStarted must run before that map is read, which is why FindClass
// and the register and unregister calls begin with it. The coordinate helpers climb from a child
// through its parents to the first window that is not a child.
UiState& State()
{
    // Never freed: windows may outlive static destruction order of other layers.
    static UiState* state = new UiState;
    return *state;
}

namespace {

std::string Lower(const char* text)
{
    // A null name becomes an empty string, so the map can be searched without a check first.
    std::string s(text ? text : "");
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A class name that is an atom (MAKEINTRESOURCE-style) is refused: names only.
bool UsableName(LPCSTR name) { return name && !IS_INTRESOURCE(name) && *name; }

// The result lies between 0xC000 and 0xFFFE, so a successful registration never looks like the
// failure value 0. A class at address 0x12340 gives 0x1234 after the shift and the atom 0xD234.
WORD ClassAtom(const WindowClass* c)
{
    return static_cast<WORD>(0xC000 + (reinterpret_cast<uintptr_t>(c) >> 4) % 0x3FFF);
}

bool started = false;

}  // namespace

void EnsureStarted()
{
    if (started)
        return;
    // Set before the registrations below, so that a call coming back here through FindClass
    // returns at once instead of starting again.
    started = true;
    tkx::gdi::SetWindowDCProvider([](HWND w) { return WindowDC(w, false); },
                                  [](HWND w, HDC dc) { return ReleaseWindowDC(w, dc); });
    tkx::gdi::SetSysColorChangeListener([] {
        // The handles are copied first because a window's handler for the message may create or
        // destroy top-level windows, which would change topLevels under the loop.
        std::vector<HWND> tops;
        for (Window* w : State().topLevels)
            tops.push_back(w->handle);
        for (HWND h : tops) {
            DeliverTo(h, WM_SYSCOLORCHANGE, 0, 0);
            RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        }
    });
    // Reported exceptions reach the user in a message box from now on.
    tkx::afx::SetErrorReporter([](LPCSTR text, UINT type) { return AfxMessageBox(text, type); });
    RegisterMenuClasses();
    RegisterControlClasses();
    RegisterDialogClasses();
}

// Stores a built-in class under its lower-case name, replacing an entry already there. The
// predefined mark is what later makes UnregisterClassA refuse it and lets RegisterClassExA put an
// application's class in its place.
void RegisterPredefinedClass(const char* name, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH background,
                             int windowExtra)
{
    auto c = std::make_unique<WindowClass>();
    c->name = name;
    c->proc = proc;
    c->style = style | CS_GLOBALCLASS;
    c->cursor = cursor;
    c->background = background;
    c->windowExtra = windowExtra;
    c->predefined = true;
    State().classes[Lower(name)] = std::move(c);
}

// Null when no class has the name. The map keeps ownership, so the pointer must not be used after
// the class is unregistered.
WindowClass* FindClass(const std::string& name)
{
    EnsureStarted();
    auto it = State().classes.find(Lower(name.c_str()));
    return it == State().classes.end() ? nullptr : it->second.get();
}

// A window marked Dead can still be in the map, but it is treated as missing here. Callers
// therefore need only the null test.
Window* Find(HWND handle)
{
    if (!handle)
        return nullptr;
    auto it = State().windows.find(handle);
    if (it == State().windows.end() || it->second->life == Window::Life::Dead)
        return nullptr;
    return it->second;
}

Window* TopLevelOf(Window* w)
{
    while (w && w->IsChild())
        w = w->parent;
    return w;
}

// The climb ends at the first window that is not a child, so a pop-up's visibility does not depend
// on any window above it. One hidden parent is enough to make the answer false.
bool IsVisibleInTree(const Window* w)
{
    for (; w; w = w->IsChild() ? w->parent : nullptr)
        if (!(w->style & WS_VISIBLE))
            return false;
    return true;
}

bool IsEnabledInTree(const Window* w)
{
    for (; w; w = w->IsChild() ? w->parent : nullptr)
        if (w->style & WS_DISABLED)
            return false;
    return true;
}

// Works in mutual recursion with ClientScreenOrigin: a child's rect is relative to its parent's
// client area, a top-level rect to the screen. With a top-level window at (100, 50), its client
// area at (4, 23) inside it and a child at (10, 10), the child's origin is (114, 83). A child must
// have a parent here.
POINT WindowScreenOrigin(const Window* w)
{
    POINT p{w->rect.left, w->rect.top};
    if (w->IsChild()) {
        POINT c = ClientScreenOrigin(w->parent);
        p.x += c.x;
        p.y += c.y;
    }
    return p;
}

POINT ClientScreenOrigin(const Window* w)
{
    POINT p = WindowScreenOrigin(w);
    return POINT{p.x + w->client.left, p.y + w->client.top};
}

// The same climb measured from the top-level window's own corner, frame included. The child in the
// example for WindowScreenOrigin lies at (14, 33), wherever the top-level window stands on the
// screen.
POINT WindowOriginInTop(const Window* w)
{
    if (!w->IsChild())
        return POINT{0, 0};
    POINT c = ClientOriginInTop(w->parent);
    return POINT{c.x + w->rect.left, c.y + w->rect.top};
}

POINT ClientOriginInTop(const Window* w)
{
    POINT p = WindowOriginInTop(w);
    return POINT{p.x + w->client.left, p.y + w->client.top};
}

SIZE WindowSize(const Window* w) { return SIZE{w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}; }

// An inverted client rectangle counts as empty: left 4 and right 2 give width 0, not -2.
SIZE ClientSize(const Window* w)
{
    return SIZE{std::max<LONG>(0, w->client.right - w->client.left), std::max<LONG>(0, w->client.bottom - w->client.top)};
}

HBRUSH SysBrush(int index) { return GetSysColorBrush(index); }

// Created on the first call and shared by all later callers, so no caller may delete it. The
// negative height asks for a character height of 11 units rather than a cell height.
HFONT UiFont()
{
    static HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                                    VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    return font;
}

HFONT UiBoldFont()
{
    static HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                                    VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    return font;
}

}  // namespace tkx::ui::detail

using namespace tkx::ui::detail;

namespace tkx::ui {

// A null argument selects the headless back end. Windows that already exist are replayed to the
// new one: each is announced before its place, title, visibility and pixels are sent, and the
// stacking order follows once all of them are known.
void SetBackend(std::unique_ptr<UiBackend> backend)
{
    State().backend = backend ? std::move(backend) : std::make_unique<HeadlessBackend>();
    for (Window* top : State().topLevels) {
        State().backend->WindowCreated(top->handle);
        TellBackendPlace(top);
        State().backend->SetTitle(top->handle, top->text);
        State().backend->SetVisible(top->handle, (top->style & WS_VISIBLE) != 0);
        PresentWhole(top);
    }
    TellBackendStacking();
}

// Creates the headless back end on first use if none was set. The reference is good only until the
// next SetBackend, which destroys the old object.
UiBackend& Backend()
{
    if (!State().backend)
        State().backend = std::make_unique<HeadlessBackend>();
    return *State().backend;
}

}  // namespace tkx::ui

// ---- Window classes ------------------------------------------------------------------------

WORD RegisterClassExA(const WNDCLASSEXA* wc)
{
    EnsureStarted();
    if (!wc || !UsableName(wc->lpszClassName) || !wc->lpfnWndProc || wc->cbWndExtra < 0 || wc->cbClsExtra < 0 ||
        wc->cbWndExtra > 4096 || wc->cbClsExtra > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string key = Lower(wc->lpszClassName);
    auto it = State().classes.find(key);
    // Only a second application class of the same name is refused; a predefined entry may be
    // replaced.
    if (it != State().classes.end() && !it->second->predefined) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_unique<WindowClass>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->classExtra = wc->cbClsExtra;
    c->windowExtra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->smallIcon = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName))
        c->menuName = wc->lpszMenuName;
    c->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
    // Must come before the move below, after which c is null and its address is lost.
    WORD atom = ClassAtom(c.get());
    State().classes[key] = std::move(c);
    return atom;
}

WORD RegisterClassA(const WNDCLASSA* wc)
{
    if (!wc)
        return 0;
    WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                   wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassExA(&ex);
}

// The instance is ignored: classes are found by name alone. Predefined classes are refused, and so
// is a class with a window that is not yet Dead, since windows point straight at their class.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    EnsureStarted();
    if (!UsableName(className))
        return FALSE;
    auto it = State().classes.find(Lower(className));
    if (it == State().classes.end() || it->second->predefined)
        return FALSE;
    for (auto& entry : State().windows)
        if (entry.second->cls == it->second.get() && entry.second->life != Window::Life::Dead) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    State().classes.erase(it);
    return TRUE;
}

// The two names handed back point into the class's own strings, so they last no longer than its
// registration.
BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* wc)
{
    if (!UsableName(className) || !wc)
        return FALSE;
    WindowClass* c = FindClass(className);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->classExtra;
    wc->cbWndExtra = c->windowExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    wc->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    wc->lpszClassName = c->name.c_str();
    return TRUE;
}

int GetClassNameA(HWND window, LPSTR buffer, int size)
{
    Window* w = Find(window);
    if (!w || !buffer || size <= 0)
        return 0;
    // Leaves room for the final zero: "BUTTON" into a buffer of 4 gives "BUT" and returns 3.
    int n = std::min<int>(size - 1, static_cast<int>(w->cls->name.size()));
    std::memcpy(buffer, w->cls->name.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

ULONG_PTR GetClassLongPtrA(HWND window, int index)
{
    Window* w = Find(window);
    if (!w)
        return 0;
    WindowClass* c = w->cls;
    switch (index) {
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(c->background);
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(c->cursor);
    case GCLP_HICON:
        return reinterpret_cast<ULONG_PTR>(c->icon);
    case GCLP_HICONSM:
        return reinterpret_cast<ULONG_PTR>(c->smallIcon);
    case GCLP_HMODULE:
        return reinterpret_cast<ULONG_PTR>(c->instance);
    case GCLP_WNDPROC:
        return reinterpret_cast<ULONG_PTR>(c->proc);
    case GCL_STYLE:
        return c->style;
    case GCL_CBWNDEXTRA:
        return static_cast<ULONG_PTR>(c->windowExtra);
    case GCL_CBCLSEXTRA:
        return static_cast<ULONG_PTR>(c->classExtra);
    default:
        // The whole value must fit in the extra bytes. With 12 of them and 8-byte values, index 4
        // is accepted and 5 gives 0. The copy is bytewise because the offset need not be aligned.
        if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c->extra.size()) {
            ULONG_PTR v;
            std::memcpy(&v, c->extra.data() + index, sizeof v);
            return v;
        }
        return 0;
    }
}

ULONG_PTR SetClassLongPtrA(HWND window, int index, LONG_PTR value)
{
    Window* w = Find(window);
    if (!w)
        return 0;
    // Read before the switch overwrites the field, since the caller gets the previous value back.
    ULONG_PTR old = GetClassLongPtrA(window, index);
    WindowClass* c = w->cls;
    switch (index) {
    case GCLP_HBRBACKGROUND:
        c->background = reinterpret_cast<HBRUSH>(value);
        break;
    case GCLP_HCURSOR:
        c->cursor = reinterpret_cast<HCURSOR>(value);
        break;
    case GCLP_HICON:
        c->icon = reinterpret_cast<HICON>(value);
        break;
    case GCLP_HICONSM:
        c->smallIcon = reinterpret_cast<HICON>(value);
        break;
    case GCLP_WNDPROC:
        // A null procedure is ignored and leaves the class unchanged, though the current one is
        // still returned.
        if (value)
            c->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GCL_STYLE:
        c->style = static_cast<UINT>(value);
        break;
    default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c->extra.size())
            std::memcpy(c->extra.data() + index, &value, sizeof value);
        else
            return 0;
    }
    return old;
}
