// Inside the window system: classes and windows behind the handles, the queues, timers and key
// state, and the helpers the parts of platform/ui share; only platform/ui includes this.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/afx/Rect.h"
#include "platform/ui/backend/UiBackend.h"
#include "platform/ui/core/UiTrace.h"
#include "platform/ui/core/WinUserApi.h"

namespace tkx::ui::detail {

using ::tkx::ui::TraceEvent;
using ::tkx::ui::TraceKind;

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    std::vector<BYTE> extra;
    bool predefined = false;
};

// Per-window state of a control or dialog, freed with the window.
struct WindowState {
    virtual ~WindowState() = default;
};

// Scroll bar of a window (SB_HORZ, SB_VERT) or of a scroll-bar control.
struct ScrollBarState {
    int min = 0, max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool shown = false;   // window bars: shown through the style bit
    UINT disabledArrows = 0;
};

struct Backing;  // a top-level window's pixels (paint/)

struct Window {
    HWND handle = nullptr;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;        // control id of a child
    HMENU menu = nullptr;   // menu bar of a top-level window
    HINSTANCE instance = nullptr;
    std::string text;
    Window* parent = nullptr;  // children only
    Window* owner = nullptr;   // top-level windows only
    std::vector<Window*> children;  // z-order, topmost first
    RECT rect{};    // window rectangle: parent's client coordinates (screen for top-level windows)
    RECT client{};  // client area, relative to the window rectangle's top-left corner
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    std::map<std::string, HANDLE> props;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;

    enum class Life { Creating, Alive, Destroying, Dead };
    Life life = Life::Creating;
    bool iconic = false;
    bool zoomed = false;
    bool restoreToMaximized = false;
    RECT normalRect{};  // placement of the normal state
    POINT minPosition{-1, -1};
    POINT maxPosition{-1, -1};
    bool redraw = true;   // WM_SETREDRAW
    bool frameActive = false;  // caption drawn in the active colours (WM_NCACTIVATE)
    bool altPending = false;   // Alt went down alone: its release opens the menu bar

    // Painting: the client area's update region (client coordinates), the background still to
    // erase, the frame still to draw.
    std::vector<RECT> update;
    bool erase = false;
    bool frameDirty = false;
    bool internalPaint = false;
    bool painting = false;  // between BeginPaint and EndPaint
    std::vector<RECT> paintRegion;
    std::unique_ptr<Backing> backing;  // top-level windows

    ScrollBarState hscroll, vscroll;
    std::unique_ptr<WindowState> state;
    bool dialog = false;        // made by the dialog manager
    bool modelessDialog = false;
    ULONGLONG lastClickTime = 0;

    Window();
    ~Window();  // both with the backing buffer (paint/)
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    bool IsChild() const { return (style & WS_CHILD) && parent; }
};

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    DWORD due = 0;
    TIMERPROC proc = nullptr;
};

// Raw input waiting in the queue; it becomes a message when taken.
struct InputEvent {
    enum class Kind { Mouse, Key, Char, Drop } kind = Kind::Mouse;
    UINT message = 0;
    POINT screen{};
    WPARAM keys = 0;
    int vk = 0;
    char character = 0;
    HWND target = nullptr;  // decided at delivery (window under the point), checked when taken
    HDROP drop = nullptr;
    DWORD time = 0;
    bool converted = false;  // `message` below is the window message it became
    MSG msg{};
};

struct UiState {
    std::unordered_map<HWND, Window*> windows;
    uintptr_t nextHandle = 0x10020;
    std::map<std::string, std::unique_ptr<WindowClass>> classes;  // key: lower-case name
    std::vector<Window*> topLevels;  // z-order, topmost first
    std::vector<std::unique_ptr<Window>> graveyard;
    int deliveryDepth = 0;

    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    bool appActive = false;

    std::deque<MSG> posted;
    std::deque<InputEvent> input;
    bool quitPosted = false;
    int quitCode = 0;
    MSG lastMessage{};

    std::vector<Timer> timers;
    UINT_PTR nextTimerId = 1;

    BYTE keyState[256] = {};    // as of the last key message taken (0x80 down, 0x01 toggled)
    BYTE asyncState[256] = {};  // now
    POINT cursor{0, 0};
    struct {
        UINT message = 0;
        HWND window = nullptr;
        DWORD time = 0;
        POINT point{};
    } lastDown;
    unsigned beeps = 0;
    HCURSOR currentCursor = nullptr;
    int cursorCount = 0;

    std::unique_ptr<UiBackend> backend;
    int modalDepth = 0;
    std::vector<HWND> modalWindows;  // the windows of the running modal loops, innermost last
    std::map<std::string, UINT> registeredMessages;
    struct Hook {
        HHOOK handle;
        HOOKPROC proc;
    };
    std::vector<Hook> cbtHooks;  // latest first
    int defaultPlacements = 0;   // overlapped windows placed by default so far (staggering)
    uintptr_t nextHook = 0x7000;
};

UiState& State();

// Windows by handle: null for a handle that is not (or no longer) a window.
Window* Find(HWND handle);
Window* TopLevelOf(Window* w);
WindowClass* FindClass(const std::string& name);
bool IsVisibleInTree(const Window* w);
bool IsEnabledInTree(const Window* w);  // it and its ancestors up to the top-level window

// Coordinates. Window origin and client origin in screen coordinates, and relative to the
// top-level window's rectangle (the backing buffer).
POINT WindowScreenOrigin(const Window* w);
POINT ClientScreenOrigin(const Window* w);
POINT WindowOriginInTop(const Window* w);
POINT ClientOriginInTop(const Window* w);
SIZE WindowSize(const Window* w);
SIZE ClientSize(const Window* w);

// Sends a message to a window procedure; exceptions escaping it are caught and reported here
// (CException*, std::bad_alloc, std::exception), the result then being -1 for WM_CREATE and 0
// for anything else.
LRESULT Deliver(Window* w, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DeliverTo(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
// Frees windows destroyed while messages were being delivered, once none is.
void CollectGarbage();
// Runs the CBT hooks' HCBT_CREATEWND for a new window; non-zero fails the creation.
LRESULT CallCreationHooks(HWND window, CREATESTRUCTA* cs);

// Predefined class registration: controls/ and dialogs/ add theirs through this, called from
// the window system's start.
void RegisterPredefinedClass(const char* name, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH background,
                             int windowExtra = 0);
void RegisterMenuClasses();     // core/Menus.cpp
void RegisterControlClasses();  // controls/
void RegisterDialogClasses();   // dialogs/
void EnsureStarted();

// Window geometry changes used by several parts: recomputes the client area (WM_NCCALCSIZE),
// and SetWindowPos for a live window (false when it was destroyed meanwhile).
void RecalcClient(Window* w);
bool SetPos(Window* w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Trace helpers.
void TraceWindow(TraceKind kind, Window* w, const std::string& text = std::string(), long long value = 0);

// Activation and focus internals.
void Activate(Window* top, UINT how);
void ActivateAfterLoss(Window* leaving);  // the next window becomes active when `leaving` was
void FocusWindow(HWND handle);
void StackTopLevel(Window* top, HWND insertAfter);
void TellBackendStacking();
void TellBackendPlace(Window* top);

// Key helpers.
bool KeyDown(int vk);  // GetKeyState's down bit
void KeyMessageTaken(UINT message, int vk);

// Painting hooks (paint/): called by the core when a window's pixels are affected.
// Window DCs: the client area (or the whole window) clipped to what of it is visible.
HDC WindowDC(HWND handle, bool wholeWindow);
int ReleaseWindowDC(HWND handle, HDC dc);
void InvalidateWindowArea(Window* w, const RECT* clientRect, bool erase, bool children);
void InvalidateFrame(Window* w);
void WindowAreaExposed(Window* parent, const RECT& parentClientRect);  // a child moved away or hid
void ResizeBacking(Window* top);
void FreeBacking(Window* w);
void PresentWhole(Window* top);
bool NextWindowToPaint(HWND filter, HWND* out);
void NoteBeginPaint();  // a WM_PAINT was answered with BeginPaint
void PaintNow(Window* w, bool children);
void ReleaseWindowDCs(Window* w);

// Default frame handling (core/NonClient.cpp).
void DefaultCalcClient(Window* w, RECT& r);   // window rectangle to client rectangle, same coordinates
LRESULT DefaultHitTest(Window* w, POINT screen);
void PaintFrame(Window* w);
int MenuBarHeight(Window* w, int width);
// Frame parts in window coordinates: the caption bar, its buttons, the menu bar, scroll bars.
struct FrameLayout {
    RECT caption{}, close{}, maximize{}, minimize{}, help{}, icon{}, menuBar{}, vscroll{}, hscroll{}, grip{};
    int border = 0;
    bool hasCaption = false, hasClose = false, hasMinMax = false, hasHelp = false, hasIcon = false;
};
FrameLayout LayoutFrame(Window* w);
// Scroll bars (controls/ScrollBar.cpp): drawing and the part under a point.
void DrawScrollBar(HDC dc, const RECT& r, bool vertical, const ScrollBarState& bar, bool enabled);
int ScrollBarHit(const RECT& r, bool vertical, const ScrollBarState& bar, POINT p);  // SB_LINEUP ... or -1
void TrackScrollBar(HWND window, int bar, const RECT& barScreen, bool vertical, POINT screen);

// Menus (core/Menus.cpp): the menu bar drawn in the frame, its hit test and tracking.
void DrawMenuBarInto(HDC dc, Window* w, const RECT& bar);
int MenuBarItemAt(Window* w, POINT screen);
void TrackMenuBar(Window* w, int item, bool byKeyboard, bool open);
bool MenuCommandState(HMENU menu, UINT id, HMENU* popup, int* popupPos, UINT* state);

// The UI font (the dialog font: Liberation Sans at 8 points) and its bold variant.
HFONT UiFont();
HFONT UiBoldFont();

// Pixel helpers used across painting code.
HBRUSH SysBrush(int index);

}  // namespace tkx::ui::detail
