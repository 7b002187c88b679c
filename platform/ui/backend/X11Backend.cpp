// The X11 back end over Xlib: X windows for top-level windows with server-side backing pixmaps,
// mouse and keyboard input through the keyboard mapping, closing, moving and sizing by the
// server, XDND drops (version 5, target side), cursors, and the loss of the connection.
#include "platform/ui/backend/X11Backend.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/base/WinBase.h"
#include "platform/ui/backend/UriList.h"
#include "platform/ui/core/UiInput.h"
#include "platform/ui/core/WinUserApi.h"
#include "platform/ui/shell/ShellApi.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace tkx::ui {

namespace {

// The XDND version we speak; sources of version 3 and later are understood.
constexpr long kXdndVersion = 5;
// A dropped list larger than this is refused (a list of paths, not a document).
constexpr long kMaxDropBytes = 1 << 20;
// How long a drop waits for the source to hand over its list.
constexpr DWORD kDropTimeout = 5000;
// Sizes and places the X protocol can carry, and the largest window we keep pixels for.
constexpr int kMaxSide = 4096;

// Xlib's default handler ends the process on a protocol error. With this one a request that fails,
// say on a drag source's window that has just gone, is dropped and the program runs on.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }
// Returning from here lets Xlib go on to the exit handler set in Open, which marks the connection
// as lost instead of ending the process.
int QuietIOError(Display*) { return 0; }

// Keysyms and the virtual keys they stand for (both directions).
struct KeyName {
    KeySym sym;
    int vk;
};
// VirtualKeyOf looks a keysym up here and takes the first match; KeyDownNow goes the other way and
// tries every row of a virtual key, so both Shift keys count for VK_SHIFT. Letters, digits and F1
// to F24 are worked out by range in both and need no rows.
const KeyName kKeys[] = {
    {XK_BackSpace, VK_BACK}, {XK_Tab, VK_TAB}, {XK_ISO_Left_Tab, VK_TAB}, {XK_Clear, VK_CLEAR},
    {XK_Return, VK_RETURN}, {XK_KP_Enter, VK_RETURN}, {XK_Shift_L, VK_SHIFT}, {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU}, {XK_Alt_R, VK_MENU},
    {XK_Meta_L, VK_MENU}, {XK_Meta_R, VK_MENU}, {XK_ISO_Level3_Shift, VK_MENU}, {XK_Pause, VK_PAUSE},
    {XK_Caps_Lock, VK_CAPITAL}, {XK_Escape, VK_ESCAPE}, {XK_space, VK_SPACE}, {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT}, {XK_End, VK_END}, {XK_Home, VK_HOME}, {XK_Left, VK_LEFT}, {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT}, {XK_Down, VK_DOWN}, {XK_Select, VK_SELECT}, {XK_Print, VK_SNAPSHOT},
    {XK_Execute, VK_EXECUTE}, {XK_Insert, VK_INSERT}, {XK_Delete, VK_DELETE}, {XK_Help, VK_HELP},
    {XK_Super_L, VK_LWIN}, {XK_Super_R, VK_RWIN}, {XK_Menu, VK_APPS},
    {XK_KP_0, VK_NUMPAD0}, {XK_KP_1, VK_NUMPAD1}, {XK_KP_2, VK_NUMPAD2}, {XK_KP_3, VK_NUMPAD3},
    {XK_KP_4, VK_NUMPAD4}, {XK_KP_5, VK_NUMPAD5}, {XK_KP_6, VK_NUMPAD6}, {XK_KP_7, VK_NUMPAD7},
    {XK_KP_8, VK_NUMPAD8}, {XK_KP_9, VK_NUMPAD9}, {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},
    {XK_KP_Separator, VK_SEPARATOR}, {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE}, {XK_KP_Home, VK_HOME}, {XK_KP_End, VK_END}, {XK_KP_Left, VK_LEFT},
    {XK_KP_Right, VK_RIGHT}, {XK_KP_Up, VK_UP}, {XK_KP_Down, VK_DOWN}, {XK_KP_Prior, VK_PRIOR},
    {XK_KP_Next, VK_NEXT}, {XK_KP_Insert, VK_INSERT}, {XK_KP_Delete, VK_DELETE}, {XK_KP_Begin, VK_CLEAR},
    {XK_Num_Lock, VK_NUMLOCK}, {XK_Scroll_Lock, VK_SCROLL},
    {XK_semicolon, 0xBA}, {XK_equal, 0xBB}, {XK_comma, 0xBC}, {XK_minus, 0xBD}, {XK_period, 0xBE},
    {XK_slash, 0xBF}, {XK_grave, 0xC0}, {XK_bracketleft, 0xDB}, {XK_backslash, 0xDC},
    {XK_bracketright, 0xDD}, {XK_apostrophe, 0xDE}, {XK_less, 0xE2},
};

// Both cases of a letter give the same key: XK_a and XK_A both become 'A'. Function keys keep
// their distance from the first, so XK_F5 becomes VK_F1 + 4. Zero means that the symbol has no
// virtual key.
int VirtualKeyOf(KeySym sym)
{
    if (sym >= XK_a && sym <= XK_z)
        return static_cast<int>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)
        return static_cast<int>(sym);
    if (sym >= XK_0 && sym <= XK_9)
        return static_cast<int>(sym);
    if (sym >= XK_F1 && sym <= XK_F24)
        return static_cast<int>(VK_F1 + (sym - XK_F1));
    for (const KeyName& k : kKeys)
        if (k.sym == sym)
            return k.vk;
    return 0;
}

bool IsModifierVk(int vk) { return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU; }

// The XDND state of one drag over our windows.
struct DragState {
    ::Window source = 0;
    ::Window target = 0;   // our X window the source talks to
    // Taken from the top byte of the source's enter message.
    long version = 0;
    bool uriList = false;  // the source offers "text/uri-list"
    POINT point{};         // the pointer on the screen
    bool accepted = false; // our last status
    // Set from the drop message until the list arrives, fails or times out. Meanwhile further
    // position and drop messages are ignored.
    bool converting = false;
    // In timeGetTime milliseconds, and meaningful only while converting is set. It is compared by
    // signed difference because that clock wraps around.
    DWORD deadline = 0;
};

}  // namespace

struct X11Backend::Impl {
    struct Surface {
        ::Window xid = 0;
        // Holds the window's content and is also its background, so the server repaints uncovered
        // parts by itself and no expose events are asked for.
        Pixmap pixmap = 0;
        int width = 0, height = 0;  // of the pixmap: the window's size as we keep it
        RECT rect{};
        bool overrideRedirect = false;
        bool visible = false, iconic = false, mapped = false;
        bool framed = false;  // a window manager put it into a frame of its own
        // Lets HandleConfigure tell reports of an older place or size from those that follow our
        // last request.
        unsigned long configureSerial = 0;  // our last move or resize request
    };

    Display* dpy = nullptr;
    int screen = 0;
    ::Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    bool ownColormap = false;
    unsigned long alphaBits = 0;  // set in every pixel on a visual with alpha
    GC gc = nullptr;
    bool interactive = false;
    bool lost = false;
    bool windowManager = false;
    std::map<HWND, Surface> surfaces;
    // The reverse of surfaces. WindowCreated and WindowDestroyed change both together, so a handle
    // found here also has a surface.
    std::unordered_map<::Window, HWND> byX;
    std::vector<HWND> stacking;
    // The window we last gave the keyboard to; it spares repeated focus requests while the topmost
    // window stays the same.
    HWND focused = nullptr;
    // Server time of the last key, button or motion event. Focus requests carry it so that the
    // server can ignore one that is older than the latest focus change.
    Time lastTime = CurrentTime;
    std::map<HCURSOR, unsigned> cursorShapes;  // our standard cursors and their X shapes
    std::map<unsigned, Cursor> xCursors;
    Cursor currentCursor = 0;
    // Kept between calls of Present so that its memory is reused.
    std::vector<DWORD> scratch;
    DragState drag;

    Atom wmProtocols = 0, wmDeleteWindow = 0, motifHints = 0, netWmName = 0, utf8String = 0;
    Atom xdndAware = 0, xdndEnter = 0, xdndPosition = 0, xdndStatus = 0, xdndLeave = 0, xdndDrop = 0,
         xdndFinished = 0, xdndSelection = 0, xdndTypeList = 0, xdndActionCopy = 0, uriListType = 0,
         dropProperty = 0, incr = 0;

    ~Impl();
    // The test before any request. A call that waits for the server can find the connection gone,
    // so callers test again after such calls.
    bool Usable() const { return dpy && !lost; }
    void ConnectionLost();
    Surface* Find(HWND h)
    {
        auto it = surfaces.find(h);
        return it == surfaces.end() ? nullptr : &it->second;
    }
    HWND HandleOf(::Window xid) const
    {
        auto it = byX.find(xid);
        return it == byX.end() ? nullptr : it->second;
    }
    void UpdateMapping(HWND h, Surface& s);
    void FocusTopmost();
    Cursor XCursorFor(HCURSOR cursor);
    void Handle(XEvent& ev);
    void HandleKey(XKeyEvent& ev);
    void HandleButton(XButtonEvent& ev);
    void HandleConfigure(XConfigureEvent& ev);
    void HandleClientMessage(XClientMessageEvent& ev);
    void HandleSelection(XSelectionEvent& ev);
    void SendToSource(Atom type, long l1, long l2, long l3, long l4);
    void EndDrag(bool accepted);
    bool DropTargetAt(POINT p) const;
    void CheckDragTimeout();
    bool KeyDownNow(const char keys[32], int vk);
};

// Also cleans up when Open fails half way, since Impl owns the display from its creation on. The
// display is closed last because everything else is freed through it.
X11Backend::Impl::~Impl()
{
    if (!dpy)
        return;
    if (!lost) {
        for (auto& [h, s] : surfaces) {
            if (s.pixmap)
                XFreePixmap(dpy, s.pixmap);
            XDestroyWindow(dpy, s.xid);
        }
        for (auto& [shape, cursor] : xCursors)
            XFreeCursor(dpy, cursor);
        if (ownColormap)
            XFreeColormap(dpy, colormap);
    }
    // After a lost connection only memory is freed: Xlib sends nothing on a dead connection.
    if (gc)
        XFreeGC(dpy, gc);
    XCloseDisplay(dpy);
}

namespace {

// The data pointer is the Impl registered in Open. Moving the unique_ptr into the backend leaves
// the object at its address, so the pointer stays good.
void OnConnectionLost(Display*, void* data) { static_cast<X11Backend::Impl*>(data)->ConnectionLost(); }

}  // namespace

// Called by Xlib from inside whatever call met the broken connection, so it only sets the flag,
// reports and posts the quit message. The surfaces stay as they are, because the interrupted
// method may still hold references to them.
void X11Backend::Impl::ConnectionLost()
{
    if (lost)
        return;
    lost = true;
    std::fprintf(stderr, "[display] the connection to the X server was lost\n");
    // A program's message loop ends; there is nothing left to show it on.
    PostQuitMessage(1);
}

std::unique_ptr<X11Backend> X11Backend::Open(const char* displayName, bool interactive, std::string* why)
{
    auto fail = [why](const std::string& reason) {
        if (why)
            *why = reason;
        return std::unique_ptr<X11Backend>();
    };
    // Both handlers belong to the whole process and are set before the display is opened, so that
    // they already cover the opening.
    XSetErrorHandler(&IgnoreXError);
    XSetIOErrorHandler(&QuietIOError);
    Display* dpy = XOpenDisplay(displayName);
    if (!dpy) {
        const char* name = XDisplayName(displayName);
        return fail(std::string("cannot open the X display \"") + (name ? name : "") + "\"");
    }
    auto impl = std::make_unique<Impl>();
    impl->dpy = dpy;
    XSetIOErrorExitHandler(dpy, &OnConnectionLost, impl.get());
    impl->screen = DefaultScreen(dpy);
    impl->root = RootWindow(dpy, impl->screen);
    impl->interactive = interactive;

    // A true-colour visual with 8 bits of red, green and blue; depth 24, else 32 (with alpha).
    XVisualInfo info{};
    bool found = false;
    // XMatchVisualInfo matches depth and class only, so the masks are checked as well: Present
    // sends pixels as 0xRRGGBB without shifting the channels.
    for (int depth : {24, 32}) {
        if (XMatchVisualInfo(dpy, impl->screen, depth, TrueColor, &info) && info.red_mask == 0xFF0000 &&
            info.green_mask == 0xFF00 && info.blue_mask == 0xFF) {
            found = true;
            break;
        }
    }
    if (!found)
        return fail("the X display has no 24-bit true-colour visual");
    impl->visual = info.visual;
    impl->depth = info.depth;
    // With depth 32 the top byte is alpha, and a zero there could show the window as transparent
    // under a compositor. At depth 24 nothing is added.
    impl->alphaBits = info.depth == 32 ? 0xFF000000u : 0;
    // A window needs a colormap of its own visual, and the default colormap fits only the default
    // visual. A colormap made here is ours to free, which ownColormap records.
    if (info.visual == DefaultVisual(dpy, impl->screen)) {
        impl->colormap = DefaultColormap(dpy, impl->screen);
    } else {
        impl->colormap = XCreateColormap(dpy, impl->root, info.visual, AllocNone);
        impl->ownColormap = true;
    }

    // False makes the server create a name it does not know yet, so the atoms are usable even when
    // no other client has used them.
    auto atom = [dpy](const char* name) { return XInternAtom(dpy, name, False); };
    impl->wmProtocols = atom("WM_PROTOCOLS");
    impl->wmDeleteWindow = atom("WM_DELETE_WINDOW");
    impl->motifHints = atom("_MOTIF_WM_HINTS");
    impl->netWmName = atom("_NET_WM_NAME");
    impl->utf8String = atom("UTF8_STRING");
    impl->xdndAware = atom("XdndAware");
    impl->xdndEnter = atom("XdndEnter");
    impl->xdndPosition = atom("XdndPosition");
    impl->xdndStatus = atom("XdndStatus");
    impl->xdndLeave = atom("XdndLeave");
    impl->xdndDrop = atom("XdndDrop");
    impl->xdndFinished = atom("XdndFinished");
    impl->xdndSelection = atom("XdndSelection");
    impl->xdndTypeList = atom("XdndTypeList");
    impl->xdndActionCopy = atom("XdndActionCopy");
    impl->uriListType = atom("text/uri-list");
    impl->dropProperty = atom("TKX_DROPPED_FILES");
    impl->incr = atom("INCR");
    // Window managers that follow the convention own the selection "WM_S0" on screen 0, "WM_S1" on
    // screen 1 and so on. It is asked once, here, and UpdateMapping relies on the answer when it
    // minimizes a window.
    char wmSelection[32];
    std::snprintf(wmSelection, sizeof wmSelection, "WM_S%d", impl->screen);
    impl->windowManager = XGetSelectionOwner(dpy, atom(wmSelection)) != 0;

    // With this a held key sends repeated presses and one release at the end, instead of a release
    // before each repeat that would look like the key going up.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(dpy, True, &detectable);

    // Our standard cursors and the X shapes that show them.
    const std::pair<int, unsigned> shapes[] = {
        {32512, XC_left_ptr}, {32513, XC_xterm}, {32514, XC_watch}, {32515, XC_crosshair},
        {32516, XC_center_ptr}, {32642, XC_bottom_right_corner}, {32643, XC_bottom_left_corner},
        {32644, XC_sb_h_double_arrow}, {32645, XC_sb_v_double_arrow}, {32646, XC_fleur},
        {32648, XC_X_cursor}, {32650, XC_watch}, {32651, XC_question_arrow},
    };
    // The cursor handles serve as map keys, so a cursor that fails to load is simply left out.
    for (const auto& [id, shape] : shapes)
        if (HCURSOR c = LoadCursorA(nullptr, MAKEINTRESOURCEA(id)))
            impl->cursorShapes[c] = shape;
    // Losing the connection only sets a flag, so it is checked once here, after the requests
    // above, before a backend is handed out.
    if (impl->lost)
        return fail("the connection to the X server was lost");
    return std::unique_ptr<X11Backend>(new X11Backend(std::move(impl)));
}

X11Backend::X11Backend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

X11Backend::~X11Backend() = default;

bool X11Backend::Connected() const { return impl_->Usable(); }

unsigned long X11Backend::XWindowOf(HWND window) const
{
    auto it = impl_->surfaces.find(window);
    return it == impl_->surfaces.end() ? 0 : it->second.xid;
}

_XDisplay* X11Backend::XDisplay() const { return impl_->dpy; }

void X11Backend::Sync()
{
    if (impl_->Usable())
        XSync(impl_->dpy, False);
}

// The size comes from what Xlib stored when it connected, so no request is sent and the answer
// holds after a loss too.
SIZE X11Backend::ScreenSize()
{
    if (!impl_->dpy)
        return SIZE{1024, 768};
    return SIZE{DisplayWidth(impl_->dpy, impl_->screen), DisplayHeight(impl_->dpy, impl_->screen)};
}

// Makes a hidden 1 by 1 X window. Place gives it its real size and pixmap, and UpdateMapping shows
// it once it is visible, not iconic and not empty. A second call for the same window does nothing.
void X11Backend::WindowCreated(HWND window)
{
    Impl& d = *impl_;
    if (!d.Usable() || d.Find(window))
        return;
    Impl::Surface s;
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    // Menus, lists and tips (pop-ups without a caption) are placed by us alone.
    s.overrideRedirect = (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
    // The border pixel and colormap must be given even though the border is 0 wide: inheriting
    // them from a root window of another visual or depth makes the server refuse the window.
    XSetWindowAttributes a{};
    a.background_pixel = 0;
    a.border_pixel = 0;
    a.colormap = d.colormap;
    a.override_redirect = s.overrideRedirect ? True : False;
    // StructureNotifyMask brings the configure and reparent events. Client messages and selection
    // answers arrive without being asked for.
    a.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   StructureNotifyMask;
    // SetCursor reaches only windows that exist at that time, so a new one takes the current
    // cursor here.
    a.cursor = d.currentCursor;
    s.xid = XCreateWindow(d.dpy, d.root, 0, 0, 1, 1, 0, d.depth, InputOutput, d.visual,
                          CWBackPixel | CWBorderPixel | CWColormap | CWOverrideRedirect | CWEventMask | CWCursor, &a);
    if (!s.overrideRedirect) {
        XSetWMProtocols(d.dpy, s.xid, &d.wmDeleteWindow, 1);
        // No decorations: the window draws its own caption and borders.
        long hints[5] = {2, 0, 0, 0, 0};
        // Format 32 data is handed to Xlib as an array of long, even where long has 64 bits. The
        // same holds for the XdndAware version below.
        XChangeProperty(d.dpy, s.xid, d.motifHints, d.motifHints, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(hints), 5);
        XWMHints wm{};
        wm.flags = InputHint | StateHint;
        wm.input = True;
        wm.initial_state = NormalState;
        XSetWMHints(d.dpy, s.xid, &wm);
        XClassHint cls{const_cast<char*>("tkx"), const_cast<char*>("Tkx")};
        XSetClassHint(d.dpy, s.xid, &cls);
        // Tells the window manager to keep an owned window with its owner. It needs the owner's X
        // window, so an owner without a surface is passed over.
        if (HWND owner = GetWindow(window, GW_OWNER))
            if (const Impl::Surface* o = d.Find(owner))
                XSetTransientForHint(d.dpy, s.xid, o->xid);
        long version = kXdndVersion;
        XChangeProperty(d.dpy, s.xid, d.xdndAware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&version), 1);
    }
    d.byX[s.xid] = window;
    d.surfaces[window] = s;
}

void X11Backend::WindowDestroyed(HWND window)
{
    Impl& d = *impl_;
    auto it = d.surfaces.find(window);
    if (it == d.surfaces.end())
        return;
    // After a lost connection the server has nothing left to free, but the maps below must still
    // forget the window.
    if (d.Usable()) {
        if (it->second.pixmap)
            XFreePixmap(d.dpy, it->second.pixmap);
        XDestroyWindow(d.dpy, it->second.xid);
        XFlush(d.dpy);
    }
    // The drag state names this X window as the one that answers the source and receives the list,
    // so it must not outlive it.
    if (d.drag.target == it->second.xid)
        d.drag = DragState{};
    d.byX.erase(it->second.xid);
    d.surfaces.erase(it);
    d.stacking.erase(std::remove(d.stacking.begin(), d.stacking.end(), window), d.stacking.end());
    if (d.focused == window)
        d.focused = nullptr;
}

// Keeps the rectangle as given, but clamps what goes to the server. An empty window is stored with
// width or height 0 while its X window and pixmap are 1 pixel, since X allows no zero sizes;
// UpdateMapping sees the stored 0 and keeps the window hidden.
void X11Backend::Place(HWND window, const RECT& r)
{
    Impl& d = *impl_;
    Impl::Surface* s = d.Find(window);
    if (!s || !d.Usable())
        return;
    s->rect = r;
    const int w = std::clamp<int>(r.right - r.left, 0, kMaxSide), h = std::clamp<int>(r.bottom - r.top, 0, kMaxSide);
    if (w != s->width || h != s->height || !s->pixmap) {
        // A new pixmap of the new size keeps what the old one showed.
        Pixmap p = XCreatePixmap(d.dpy, s->xid, static_cast<unsigned>(std::max(w, 1)), static_cast<unsigned>(std::max(h, 1)),
                                 static_cast<unsigned>(d.depth));
        // A GC works only with drawables of the depth it was made for. It is made from the first
        // pixmap because the root may have another depth; all our pixmaps share one depth, so a
        // single GC serves them.
        if (!d.gc)
            d.gc = XCreateGC(d.dpy, p, 0, nullptr);
        // Fills the new pixmap with opaque black first, so that the part a growing window gains
        // has a defined colour until it is painted.
        XSetForeground(d.dpy, d.gc, d.alphaBits);
        XFillRectangle(d.dpy, p, d.gc, 0, 0, static_cast<unsigned>(std::max(w, 1)), static_cast<unsigned>(std::max(h, 1)));
        if (s->pixmap) {
            // When the window shrinks the server clips the copy to the new pixmap. From 300 to 200
            // pixels wide, the right 100 columns are dropped.
            XCopyArea(d.dpy, s->pixmap, p, d.gc, 0, 0, static_cast<unsigned>(std::max(s->width, 1)),
                      static_cast<unsigned>(std::max(s->height, 1)), 0, 0);
            XFreePixmap(d.dpy, s->pixmap);
        }
        s->pixmap = p;
        s->width = w;
        s->height = h;
        // The window must be given each new pixmap, or it would go on showing the one just freed.
        XSetWindowBackgroundPixmap(d.dpy, s->xid, p);
    }
    // Places travel as signed 16-bit numbers in the protocol; a larger value would wrap round to
    // another place.
    const int x = std::clamp<int>(r.left, -32768, 32767), y = std::clamp<int>(r.top, -32768, 32767);
    // Read directly before the move, so that it is the serial of that very request.
    // HandleConfigure drops events with a lower one.
    s->configureSerial = NextRequest(d.dpy);
    XMoveResizeWindow(d.dpy, s->xid, x, y, static_cast<unsigned>(std::max(w, 1)), static_cast<unsigned>(std::max(h, 1)));
    if (!s->overrideRedirect) {
        // The window manager is asked to keep the place we give.
        XSizeHints hints{};
        hints.flags = USPosition | PPosition | USSize | PSize;
        hints.x = x;
        hints.y = y;
        hints.width = std::max(w, 1);
        hints.height = std::max(h, 1);
        // Set before UpdateMapping, because a window manager reads these hints when it is asked to
        // show the window.
        XSetWMNormalHints(d.dpy, s->xid, &hints);
    }
    d.UpdateMapping(window, *s);
    XFlush(d.dpy);
}

// Copies the changed part into the pixmap and then lets the server repaint that part of the window
// from it. Nothing is drawn until Place has made a pixmap. The stride counts pixels, not bytes.
void X11Backend::Present(HWND window, const PixelView& view, const RECT& dirty)
{
    Impl& d = *impl_;
    Impl::Surface* s = d.Find(window);
    if (!s || !d.Usable() || !view.pixels || !s->pixmap || view.stride < view.width)
        return;
    // Clips the rectangle to the pixmap and to the view, whichever is smaller. A dirty range of -5
    // to 900 in a pixmap 800 wide with a view 640 wide becomes 0 to 640.
    const int left = std::max<int>(0, dirty.left), top = std::max<int>(0, dirty.top);
    const int right = std::min<int>({static_cast<int>(dirty.right), s->width, view.width});
    const int bottom = std::min<int>({static_cast<int>(dirty.bottom), s->height, view.height});
    if (right <= left || bottom <= top)
        return;
    const int w = right - left, h = bottom - top;
    // The rows are packed without gaps, which is why the image below is given w * 4 bytes per
    // line.
    d.scratch.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const DWORD* from = view.pixels + static_cast<size_t>(top + y) * static_cast<size_t>(view.stride) + left;
        DWORD* to = d.scratch.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x)
            to[x] = (from[x] & 0xFFFFFFu) | static_cast<DWORD>(d.alphaBits);
    }
    XImage* image = XCreateImage(d.dpy, d.visual, static_cast<unsigned>(d.depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(d.scratch.data()), static_cast<unsigned>(w),
                                 static_cast<unsigned>(h), 32, w * 4);
    if (!image)
        return;
    // Our pixels are in this machine's byte order; Xlib swaps them for the server if it must.
    const unsigned probe = 1;
    image->byte_order = *reinterpret_cast<const unsigned char*>(&probe) ? LSBFirst : MSBFirst;
    XPutImage(d.dpy, s->pixmap, d.gc, image, 0, 0, left, top, static_cast<unsigned>(w), static_cast<unsigned>(h));
    // XDestroyImage would free the pixels along with the image, but they belong to scratch.
    image->data = nullptr;
    XDestroyImage(image);
    if (d.Usable()) {
        // Clearing fills the area with the window's background, which is the pixmap just updated.
        // False asks for no expose events.
        XClearArea(d.dpy, s->xid, left, top, static_cast<unsigned>(w), static_cast<unsigned>(h), False);
        XFlush(d.dpy);
    }
}

void X11Backend::SetTitle(HWND window, const std::string& title)
{
    Impl& d = *impl_;
    Impl::Surface* s = d.Find(window);
    if (!s || !d.Usable())
        return;
    // WM_NAME in Latin-1 as the text is; _NET_WM_NAME in UTF-8.
    XStoreName(d.dpy, s->xid, title.c_str());
    std::string utf8;
    // Each byte is taken as a Latin-1 character, whose code is also its Unicode number, so two
    // bytes of UTF-8 are enough. 0xE9 becomes 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    for (unsigned char c : title) {
        if (c < 0x80) {
            utf8.push_back(static_cast<char>(c));
        } else {
            utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    XChangeProperty(d.dpy, s->xid, d.netWmName, d.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    XFlush(d.dpy);
}

// The one place that shows and hides X windows. Place, SetVisible and SetIconic store their part
// of the state and call it; it derives whether the window should show and sends a request only
// when that changes.
void X11Backend::Impl::UpdateMapping(HWND h, Surface& s)
{
    const bool show = s.visible && !s.iconic && s.width > 0 && s.height > 0;
    if (show == s.mapped)
        return;
    s.mapped = show;
    if (show) {
        XMapWindow(dpy, s.xid);
        // A window that appears takes the keyboard only if it leads the stacking order; one shown
        // further down leaves the focus alone.
        if (!stacking.empty() && stacking.front() == h)
            FocusTopmost();
    } else if (s.iconic && !s.overrideRedirect && windowManager && s.visible) {
        // Minimizing goes through the window manager, which has to be there to bring the window
        // back. Without one, or for a window it does not manage, the window is just unmapped.
        XIconifyWindow(dpy, s.xid, screen);
    } else {
        XUnmapWindow(dpy, s.xid);
        // Forgotten so that FocusTopmost sends a new request when the window comes back to the
        // top.
        if (focused == h)
            focused = nullptr;
    }
}

void X11Backend::SetVisible(HWND window, bool visible)
{
    Impl& d = *impl_;
    Impl::Surface* s = d.Find(window);
    if (!s || !d.Usable())
        return;
    s->visible = visible;
    d.UpdateMapping(window, *s);
    XFlush(d.dpy);
}

void X11Backend::SetIconic(HWND window, bool iconic)
{
    Impl& d = *impl_;
    Impl::Surface* s = d.Find(window);
    if (!s || !d.Usable())
        return;
    s->iconic = iconic;
    d.UpdateMapping(window, *s);
    XFlush(d.dpy);
}

// Takes the first window in stacking order that is mapped and not a pop-up placed by us. With an
// open menu above a dialog above the main window, the dialog gets the keyboard and the menu does
// not take it away.
void X11Backend::Impl::FocusTopmost()
{
    // The keyboard goes to our topmost window: the window system routes keys to its own focus.
    for (HWND h : stacking) {
        Surface* s = Find(h);
        if (!s || !s->mapped || s->overrideRedirect)
            continue;
        if (focused != h) {
            focused = h;
            XSetInputFocus(dpy, s->xid, RevertToParent, lastTime);
        }
        return;
    }
}

void X11Backend::SetStacking(const std::vector<HWND>& topToBottom)
{
    Impl& d = *impl_;
    // Stored even without a connection, and before the focus is chosen, since FocusTopmost and
    // UpdateMapping both read it.
    d.stacking = topToBottom;
    if (!d.Usable())
        return;
    std::vector<::Window> order;
    for (HWND h : topToBottom)
        if (Impl::Surface* s = d.Find(h))
            order.push_back(s->xid);
    // XRestackWindows leaves the first window where it is and puts the others below it in turn, so
    // a single window needs no request.
    if (order.size() > 1)
        XRestackWindows(d.dpy, order.data(), static_cast<int>(order.size()));
    d.FocusTopmost();
    XFlush(d.dpy);
}

// Makes each X cursor once per shape and keeps it until the backend goes, so cursors with the same
// shape, such as 32514 and 32650, share one. A null cursor gives 0, with which the window shows
// its parent's cursor.
Cursor X11Backend::Impl::XCursorFor(HCURSOR cursor)
{
    if (!cursor)
        return 0;
    auto it = cursorShapes.find(cursor);
    // A cursor of the program's own shows as the arrow.
    const unsigned shape = it == cursorShapes.end() ? XC_left_ptr : it->second;
    auto found = xCursors.find(shape);
    if (found != xCursors.end())
        return found->second;
    Cursor c = XCreateFontCursor(dpy, shape);
    xCursors[shape] = c;
    return c;
}

void X11Backend::SetCursor(HCURSOR cursor)
{
    Impl& d = *impl_;
    if (!d.Usable())
        return;
    Cursor c = d.XCursorFor(cursor);
    if (c == d.currentCursor)
        return;
    d.currentCursor = c;
    for (auto& [h, s] : d.surfaces)
        XDefineCursor(d.dpy, s.xid, c);
    XFlush(d.dpy);
}

bool X11Backend::HasUser() const { return impl_->interactive && impl_->Usable(); }

// Sends what is queued, waits for input up to the timeout and hands all pending events on. It
// returns true after a timeout as well; false means only that the connection is unusable.
bool X11Backend::WaitForInput(DWORD timeout)
{
    Impl& d = *impl_;
    if (!d.Usable())
        return false;
    d.CheckDragTimeout();
    XFlush(d.dpy);
    if (!d.Usable())
        return false;
    // Events that Xlib has already read sit in its own queue, where poll cannot see them. Waiting
    // without this test could sleep although input is there.
    if (!XPending(d.dpy) && d.Usable()) {
        // A drop waiting for its list wakes us at its deadline at the latest.
        DWORD wait = timeout;
        if (d.drag.converting) {
            // The signed difference stays right when the clock wraps. With a deadline at 10000,
            // the time at 7000 and a timeout of 8000 the wait is 3000; a deadline already past
            // makes it 0.
            const LONG left = static_cast<LONG>(d.drag.deadline - timeGetTime());
            wait = std::min<DWORD>(wait, left > 0 ? static_cast<DWORD>(left) : 0);
        }
        pollfd p{ConnectionNumber(d.dpy), POLLIN, 0};
        // A timeout of 0xFFFFFFFF means no limit, which poll expects as -1. Other values are
        // capped so that they cannot turn negative as an int.
        poll(&p, 1, wait == 0xFFFFFFFFu ? -1 : static_cast<int>(std::min<DWORD>(wait, 0x7FFFFFFF)));
    }
    // XPending reads what arrived (and finds a closed connection).
    while (d.Usable() && XPending(d.dpy)) {
        XEvent ev;
        XNextEvent(d.dpy, &ev);
        d.Handle(ev);
    }
    // The wait may have ended at the drop's deadline with no event, so the timeout is checked
    // again.
    d.CheckDragTimeout();
    if (d.Usable())
        XFlush(d.dpy);
    return d.Usable();
}

void X11Backend::Impl::Handle(XEvent& ev)
{
    switch (ev.type) {
    case KeyPress:
    case KeyRelease:
        lastTime = ev.xkey.time;
        HandleKey(ev.xkey);
        break;
    case ButtonPress:
    case ButtonRelease:
        lastTime = ev.xbutton.time;
        HandleButton(ev.xbutton);
        break;
    case MotionNotify: {
        // Only the latest of a run of moves matters.
        while (XCheckTypedWindowEvent(dpy, ev.xmotion.window, MotionNotify, &ev)) {
        }
        // Read after the loop, which overwrites ev, so time, place and buttons all come from the
        // same latest move.
        lastTime = ev.xmotion.time;
        if (!HandleOf(ev.xmotion.window))
            break;
        WPARAM keys = 0;
        const unsigned state = ev.xmotion.state;
        // X counts the middle button as 2 and the right one as 3.
        if (state & Button1Mask)
            keys |= MK_LBUTTON;
        if (state & Button2Mask)
            keys |= MK_MBUTTON;
        if (state & Button3Mask)
            keys |= MK_RBUTTON;
        if (state & ShiftMask)
            keys |= MK_SHIFT;
        if (state & ControlMask)
            keys |= MK_CONTROL;
        DeliverMouse(WM_MOUSEMOVE, POINT{ev.xmotion.x_root, ev.xmotion.y_root}, keys);
        break;
    }
    case ConfigureNotify:
        HandleConfigure(ev.xconfigure);
        break;
    case ReparentNotify:
        // Under a window manager's frame, configure events give the place within the frame.
        // HandleConfigure needs this flag to know when to translate it.
        if (HWND h = HandleOf(ev.xreparent.window))
            Find(h)->framed = ev.xreparent.parent != root;
        break;
    case ClientMessage:
        HandleClientMessage(ev.xclient);
        break;
    case SelectionNotify:
        HandleSelection(ev.xselection);
        break;
    case MappingNotify:
        // Xlib keeps a copy of the keyboard mapping; without the refresh, keys would be looked up
        // in the old layout after a change.
        XRefreshKeyboardMapping(&ev.xmapping);
        break;
    default:
        break;
    }
}

// Turns an X key event into a virtual key, a message and at most one character. A key with no
// virtual key in either lookup is dropped.
void X11Backend::Impl::HandleKey(XKeyEvent& ev)
{
    if (!HandleOf(ev.window))
        return;
    char text[16] = {};
    KeySym typed = NoSymbol;
    const int n = XLookupString(&ev, text, sizeof text, &typed, nullptr);
    // The key itself, as the unshifted symbol names it; the keypad as Num Lock makes it.
    KeySym plain = XLookupKeysym(&ev, 0);
    // Shift+1 is typed as an exclamation mark, but the unshifted symbol still gives the key '1'.
    // The keypad needs the typed symbol: its 7 is VK_NUMPAD7 with Num Lock on and VK_HOME with it
    // off.
    const bool keypad = typed >= XK_KP_Space && typed <= XK_KP_9;
    int vk = VirtualKeyOf(keypad ? typed : plain);
    // Where the unshifted symbol has no virtual key the typed one may: on a layout with digits on
    // the shifted level, Shift and such a key still give the digit.
    if (!vk)
        vk = VirtualKeyOf(typed);
    if (!vk)
        return;
    const bool down = ev.type == KeyPress;
    const bool alt = (ev.state & Mod1Mask) != 0, control = (ev.state & ControlMask) != 0;
    // Alt itself, and keys with Alt held (not with Ctrl, which makes them ordinary), are system keys.
    const bool sys = vk == VK_MENU || (alt && (!control || IsModifierVk(vk)));
    const UINT message = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    // Only a press that gives exactly one byte carries a character; releases and keys without text
    // pass 0.
    const char character = down && n == 1 ? text[0] : 0;
    DeliverKey(message, vk, character);
}

void X11Backend::Impl::HandleButton(XButtonEvent& ev)
{
    if (!HandleOf(ev.window))
        return;
    const bool down = ev.type == ButtonPress;
    const POINT p{ev.x_root, ev.y_root};
    unsigned state = ev.state;
    WPARAM keys = 0;
    if (state & ShiftMask)
        keys |= MK_SHIFT;
    if (state & ControlMask)
        keys |= MK_CONTROL;
    // X reports each wheel step as a press and release of button 4 (up) or 5 (down). Only the
    // press counts, or every step would scroll twice.
    if (ev.button == Button4 || ev.button == Button5) {
        if (down) {
            const short delta = ev.button == Button4 ? 120 : -120;
            DeliverMouse(WM_MOUSEWHEEL, p, MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(delta)));
        }
        return;
    }
    // The buttons held after this event.
    const unsigned masks[] = {0, Button1Mask, Button2Mask, Button3Mask};
    // Keeps the button number within the tables of four entries used here and below; further
    // buttons are ignored.
    if (ev.button < 1 || ev.button > 3)
        return;
    // X gives the state from before the event. A left press arrives without Button1Mask and must
    // report MK_LBUTTON; its release arrives with the mask and must not.
    state = down ? (state | masks[ev.button]) : (state & ~masks[ev.button]);
    if (state & Button1Mask)
        keys |= MK_LBUTTON;
    if (state & Button2Mask)
        keys |= MK_MBUTTON;
    if (state & Button3Mask)
        keys |= MK_RBUTTON;
    const UINT downs[] = {0, WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
    const UINT ups[] = {0, WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
    DeliverMouse(down ? downs[ev.button] : ups[ev.button], p, keys);
}

// Passes on places and sizes that the server or window manager chose. An event's serial is that of
// the last request the server had handled: if our move was request 120, an event with serial 118
// shows the state before it and is dropped.
void X11Backend::Impl::HandleConfigure(XConfigureEvent& ev)
{
    HWND h = HandleOf(ev.window);
    Surface* s = h ? Find(h) : nullptr;
    // What answers our own requests, or came before the last of them, changes nothing.
    if (!s || ev.serial < s->configureSerial)
        return;
    int x = ev.x, y = ev.y;
    // Events sent by a window manager already carry screen coordinates, so only the server's own
    // events are translated.
    if (!ev.send_event && s->framed) {
        // Inside a window manager's frame the place is the frame's: the screen's is asked for.
        ::Window child = 0;
        XTranslateCoordinates(dpy, ev.window, root, 0, 0, &x, &y, &child);
    }
    // The translation waits for the server and can find the connection gone, so the state is
    // tested and looked up afresh before use.
    if (!Usable() || !(h = HandleOf(ev.window)) || !(s = Find(h)))
        return;
    // Clamped as in Place but to at least 1, so that the 1 pixel X window of an empty rectangle
    // does not look resized. For a rectangle from 100,100 to 500,400, an event of 400 by 300 at
    // 100,100 delivers nothing, which keeps our own requests from coming back as moves.
    const int w = std::clamp<int>(s->rect.right - s->rect.left, 1, kMaxSide);
    const int hgt = std::clamp<int>(s->rect.bottom - s->rect.top, 1, kMaxSide);
    if (x != s->rect.left || y != s->rect.top)
        DeliverMove(h, POINT{x, y});
    if (ev.width != w || ev.height != hgt)
        DeliverSize(h, SIZE{ev.width, ev.height});
}

// Builds the reply to the drag source; its first value is always our target window, by which the
// source knows who answers. The empty event mask sends it to the client that created the source
// window. The drag must still have its source here.
void X11Backend::Impl::SendToSource(Atom type, long l1, long l2, long l3, long l4)
{
    XEvent reply{};
    reply.xclient.type = ClientMessage;
    reply.xclient.display = dpy;
    reply.xclient.window = drag.source;
    reply.xclient.message_type = type;
    reply.xclient.format = 32;
    reply.xclient.data.l[0] = static_cast<long>(drag.target);
    reply.xclient.data.l[1] = l1;
    reply.xclient.data.l[2] = l2;
    reply.xclient.data.l[3] = l3;
    reply.xclient.data.l[4] = l4;
    XSendEvent(dpy, drag.source, False, NoEventMask, &reply);
    XFlush(dpy);
}

// Tells the source that the drop is over and then forgets the drag. The reset has to come last,
// because the message is built from the drag state.
void X11Backend::Impl::EndDrag(bool accepted)
{
    if (drag.source && Usable())
        SendToSource(xdndFinished, accepted ? 1 : 0, accepted ? static_cast<long>(xdndActionCopy) : 0, 0, 0);
    drag = DragState{};
}

// The climb stops at the first window that is not a child, since GetParent would go on to a
// pop-up's owner. The first window that takes files decides: if it is disabled the answer is no,
// even if an ancestor would accept.
bool X11Backend::Impl::DropTargetAt(POINT p) const
{
    // The window under the point, or its nearest ancestor, that takes dropped files.
    for (HWND w = WindowFromPoint(p); w; w = (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) ? GetParent(w) : nullptr)
        if ((GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) || tkx::shell::AcceptsDroppedFiles(w))
            return IsWindowEnabled(w) != FALSE;
    return false;
}

// Without this a source that never answers would leave converting set and block further drops from
// it.
void X11Backend::Impl::CheckDragTimeout()
{
    if (drag.converting && static_cast<LONG>(timeGetTime() - drag.deadline) >= 0) {
        std::fprintf(stderr, "[display] the dropped files never came from their source\n");
        EndDrag(false);
    }
}

void X11Backend::Impl::HandleClientMessage(XClientMessageEvent& ev)
{
    HWND h = HandleOf(ev.window);
    if (!h || ev.format != 32)
        return;
    // In the XDND messages the first value is the source's window; in a WM_PROTOCOLS message the
    // same slot holds the protocol atom.
    const ::Window source = static_cast<::Window>(ev.data.l[0]);
    if (ev.message_type == wmProtocols) {
        if (static_cast<Atom>(ev.data.l[0]) == wmDeleteWindow)
            DeliverClose(h);
    } else if (ev.message_type == xdndEnter) {
        drag = DragState{};
        // A second value of 0x05000001 gives version 5, and its lowest bit says that there is a
        // longer type list to fetch.
        drag.version = (ev.data.l[1] >> 24) & 0xFF;
        // Leaves the source at 0, so the position and drop messages that follow from it are
        // ignored.
        if (drag.version < 3)
            return;
        drag.source = source;
        drag.target = ev.window;
        if (ev.data.l[1] & 1) {
            // More than three types: the source lists them in a property of its window.
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(dpy, source, xdndTypeList, 0, 1024, False, XA_ATOM, &type, &format, &count, &after,
                                   &data) == Success &&
                data) {
                if (type == XA_ATOM && format == 32) {
                    // Xlib returns format 32 data as an array of unsigned long, whatever the size
                    // of long.
                    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
                    for (unsigned long i = 0; i < count; ++i)
                        drag.uriList = drag.uriList || atoms[i] == uriListType;
                }
                XFree(data);
            }
        } else {
            for (int i = 2; i < 5; ++i)
                drag.uriList = drag.uriList || static_cast<Atom>(ev.data.l[i]) == uriListType;
        }
    } else if (ev.message_type == xdndPosition) {
        if (!drag.source || source != drag.source || drag.converting)
            return;
        drag.target = ev.window;
        const unsigned long xy = static_cast<unsigned long>(ev.data.l[2]);
        // The place is packed with x in the upper 16 bits and y in the lower: 0x012C00C8 is 300,
        // 200.
        drag.point = POINT{static_cast<LONG>((xy >> 16) & 0xFFFF), static_cast<LONG>(xy & 0xFFFF)};
        drag.accepted = drag.uriList && DropTargetAt(drag.point);
        // Bit 1: positions are wanted all over the window, the answer depending on the child under them.
        SendToSource(xdndStatus, (drag.accepted ? 1 : 0) | 2, 0, 0, drag.accepted ? static_cast<long>(xdndActionCopy) : 0);
    } else if (ev.message_type == xdndLeave) {
        if (source == drag.source)
            drag = DragState{};
    } else if (ev.message_type == xdndDrop) {
        if (!drag.source || source != drag.source || drag.converting)
            return;
        drag.target = ev.window;
        // The last status sent was a refusal. The source is still told that the drop is finished,
        // so that it does not wait.
        if (!drag.accepted) {
            EndDrag(false);
            return;
        }
        drag.converting = true;
        drag.deadline = timeGetTime() + kDropTimeout;
        const Time time = static_cast<Time>(ev.data.l[2]);
        // Removes what an earlier transfer may have left, so that only the new answer can be read.
        // The list comes later as a SelectionNotify event, handled in HandleSelection.
        XDeleteProperty(dpy, ev.window, dropProperty);
        // The drop message's own time is passed on, so that the source can match the request to
        // this drag.
        XConvertSelection(dpy, xdndSelection, uriListType, dropProperty, ev.window, time);
        XFlush(dpy);
    }
}

void X11Backend::Impl::HandleSelection(XSelectionEvent& ev)
{
    // An answer that comes after the timeout finds converting cleared and is ignored.
    if (!drag.converting || ev.selection != xdndSelection || ev.requestor != drag.target)
        return;
    // No property means that the source could not supply the list.
    if (ev.property == 0) {
        EndDrag(false);
        return;
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string bytes;
    bool whole = false;
    // The length is counted in 4-byte units, hence the division. True deletes the property once it
    // has been read to its end; a rest that did not fit shows in after.
    if (XGetWindowProperty(dpy, ev.requestor, ev.property, 0, kMaxDropBytes / 4, True, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success) {
        // A list handed over in pieces (INCR) or larger than any list of paths is refused.
        whole = type != incr && format == 8 && after == 0;
        if (whole && data)
            bytes.assign(reinterpret_cast<const char*>(data), count);
        if (data)
            XFree(data);
    }
    if (!Usable())
        return;
    std::vector<std::string> paths = whole ? ParseUriList(bytes.data(), bytes.size()) : std::vector<std::string>{};
    if (paths.empty()) {
        EndDrag(false);
        return;
    }
    // The modifiers as they are at the drop: the source's window had the keyboard meanwhile.
    char keys[32] = {};
    XQueryKeymap(dpy, keys);
    if (!Usable())
        return;
    // The drop handler may ask for the modifiers, so they are set before the delivery.
    for (int vk : {VK_CONTROL, VK_SHIFT, VK_MENU})
        SetKeyState(vk, KeyDownNow(keys, vk));
    HDROP dropped = tkx::shell::CreateDrop(paths);
    // A window that takes the drop takes over the handle as well; otherwise it is released here.
    // The source hears the outcome only after the delivery has returned.
    const bool taken = DeliverDrop(drag.point, dropped);
    if (!taken)
        DragFinish(dropped);
    EndDrag(taken);
}

// Looks a virtual key up in a key map fetched by the caller, so several keys can be tested against
// one moment.
bool X11Backend::Impl::KeyDownNow(const char keys[32], int vk)
{
    auto down = [&](KeySym sym) {
        const KeyCode code = XKeysymToKeycode(dpy, sym);
        // The map has one bit per keycode: code 50 is bit 2 of byte 6. Code 0 means that no key on
        // this keyboard gives the symbol.
        return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
    };
    if (vk >= 'A' && vk <= 'Z')
        return down(XK_a + static_cast<KeySym>(vk - 'A'));
    if (vk >= '0' && vk <= '9')
        return down(XK_0 + static_cast<KeySym>(vk - '0'));
    if (vk >= VK_F1 && vk < VK_F1 + 24)
        return down(XK_F1 + static_cast<KeySym>(vk - VK_F1));
    // The table has only the sideless Shift, Ctrl and Alt, so the left and right ones are answered
    // here. AltGr, which often sends XK_ISO_Level3_Shift, counts as right Alt.
    switch (vk) {
    case VK_LSHIFT: return down(XK_Shift_L);
    case VK_RSHIFT: return down(XK_Shift_R);
    case VK_LCONTROL: return down(XK_Control_L);
    case VK_RCONTROL: return down(XK_Control_R);
    case VK_LMENU: return down(XK_Alt_L);
    case VK_RMENU: return down(XK_Alt_R) || down(XK_ISO_Level3_Shift);
    default: break;
    }
    bool any = false;
    for (const KeyName& k : kKeys)
        if (k.vk == vk)
            any = any || down(k.sym);
    return any;
}

// False means that there is no answer, and *down is then left alone; a key that is up gives true
// with *down false. Each call waits for the server's reply.
bool X11Backend::QueryKeyDown(int virtualKey, bool* down)
{
    Impl& d = *impl_;
    if (!d.Usable() || !down || virtualKey <= 0 || virtualKey > 255)
        return false;
    // Mouse buttons are not in the key map; their state comes with the pointer's position.
    if (virtualKey == VK_LBUTTON || virtualKey == VK_RBUTTON || virtualKey == VK_MBUTTON) {
        ::Window rootReturn = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        if (!XQueryPointer(d.dpy, d.root, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask) || !d.Usable())
            return false;
        const unsigned button = virtualKey == VK_LBUTTON ? Button1Mask : virtualKey == VK_RBUTTON ? Button3Mask : Button2Mask;
        *down = (mask & button) != 0;
        return true;
    }
    char keys[32] = {};
    XQueryKeymap(d.dpy, keys);
    // When the connection is lost in the query the map stays all zero, which would read as every
    // key being up.
    if (!d.Usable())
        return false;
    *down = d.KeyDownNow(keys, virtualKey);
    return true;
}

// Reads the root window, so the picture holds what the whole screen shows and not just our
// windows. The output is untouched on failure.
bool X11Backend::Screenshot(ScreenImage& out)
{
    Impl& d = *impl_;
    if (!d.Usable())
        return false;
    const SIZE size = ScreenSize();
    XImage* image = XGetImage(d.dpy, d.root, 0, 0, static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy),
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    out.width = size.cx;
    out.height = size.cy;
    out.pixels.resize(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            // XGetPixel allows for the image's own pixel size and byte order, which are the
            // server's and may differ from ours.
            const unsigned long p = XGetPixel(image, x, y);
            out.pixels[static_cast<size_t>(y) * static_cast<size_t>(size.cx) + static_cast<size_t>(x)] =
                static_cast<DWORD>(p & 0xFFFFFFu);
        }
    XDestroyImage(image);
    return true;
}

}  // namespace tkx::ui
