// The X11 back end on a private Xvfb: windows where the window system places them with its
// pixels, titles, visibility and stacking; keys, clicks, closing and moves from the server;
// XDND drops with the Ctrl state; a display that cannot be used or goes away.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/WinUser.h"
#include "platform/ui/backend/X11Backend.h"
#include "platform/ui/controls/WinControls.h"
#include "platform/ui/harness/MessageRecorder.h"
#include "platform/ui/harness/UiHarness.h"
#include "platform/ui/shell/ShellApi.h"

#include "XdndSource.h"
#include "XvfbServer.h"

namespace {

// Each test gets a private X server with two clients on it: the back end being tested and `peer`,
// a plain Xlib connection that inspects and disturbs the windows from outside. Tests act through
// the window system or through X requests, let both sides settle or pump until a condition holds,
// and then compare what `peer`, the recorder or the windows themselves show.
class X11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a failed ASSERT here keeps the test body from running, but TearDown still
        // runs, so it has to cope with a null `peer`.
        if (!server.Running())
            GTEST_SKIP() << server.Why();
        std::string why;
        auto backend = tkx::ui::X11Backend::Open(server.Name().c_str(), false, &why);
        ASSERT_TRUE(backend) << why;
        // The raw pointer is taken before ownership moves to the window system. It is valid only
        // until SetBackend is called again.
        x11 = backend.get();
        tkx::ui::SetBackend(std::move(backend));
        peer = XOpenDisplay(server.Name().c_str());
        ASSERT_NE(peer, nullptr);
    }
    void TearDown() override
    {
        // The back end goes while its server is still there.
        tkx::ui::SetBackend(nullptr);
        if (peer)
            XCloseDisplay(peer);
    }

    // Takes X input and dispatches it until `done` holds (or a few seconds went by).
    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        // The condition is tested before the deadline, so at least one full round runs whatever
        // `ms` is, and success in the last round still counts.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            // The drag source lives on this same thread. Unless it is polled in each round, it
            // never answers the back end and a drop cannot finish.
            if (source)
                source->Poll();
            x11->WaitForInput(10);
            ui.Pump();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
        }
    }
    // Lets the server and the window system settle: nothing comes within a short while.
    void Settle()
    {
        // The back end's requests are completed first, then those of `peer`; the events they cause
        // are taken in the pump that follows. Its condition never holds, so the full 100 ms go by
        // and the result means nothing.
        x11->Sync();
        XSync(peer, False);
        PumpUntil([] { return false; }, 100);
    }
    HWND Frame(const char* title, int x, int y, int w, int h, DWORD exStyle = 0)
    {
        // The recorder's class is used so that messages to the frame appear in `rec`. UpdateWindow
        // then paints at once instead of waiting for the next pump.
        HWND f = CreateWindowExA(exStyle, rec.ClassName(), title, WS_OVERLAPPEDWINDOW, x, y, w, h, nullptr, nullptr,
                                 nullptr, nullptr);
        ShowWindow(f, SW_SHOWNORMAL);
        UpdateWindow(f);
        return f;
    }
    XWindowAttributes Attributes(HWND w)
    {
        // X gives x and y relative to the parent, so they equal the screen position only while the
        // window is a direct child of the root.
        XWindowAttributes a{};
        XGetWindowAttributes(peer, x11->XWindowOf(w), &a);
        return a;
    }
    // Returns the text of a format 8 property, or the item count of a format 32 one, whose first
    // item goes to `first`. A missing property gives an empty string and leaves `first` untouched,
    // so callers set it to 0 beforehand.
    std::string Property(HWND w, const char* name, unsigned long* first = nullptr)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string value;
        if (XGetWindowProperty(peer, x11->XWindowOf(w), XInternAtom(peer, name, False), 0, 1024, False, AnyPropertyType,
                               &type, &format, &count, &after, &data) == Success && data) {
            if (format == 8)
                value.assign(reinterpret_cast<char*>(data), count);
            // Xlib hands out format 32 items as an array of longs, even where a long has 64 bits;
            // reading them as 32-bit integers would go wrong there.
            if (format == 32 && count > 0 && first)
                *first = reinterpret_cast<unsigned long*>(data)[0];
            if (format == 32)
                value = std::to_string(count);
            XFree(data);
        }
        return value;
    }
    // The screen as the X server shows it, and as the headless screen shows the same windows.
    void ExpectSamePixelsAsHeadless(const std::vector<HWND>& windows)
    {
        Settle();
        tkx::ui::ScreenImage shown;
        // The X picture must be taken first: the next line destroys the back end and leaves `x11`
        // dangling. Tests therefore call this helper as their last step.
        ASSERT_TRUE(x11->Screenshot(shown));
        tkx::ui::SetBackend(nullptr);
        tkx::ui::ScreenImage headless = ui.Screenshot();
        // A failed ASSERT returns from this helper, so images of different sizes are never
        // compared pixel by pixel.
        ASSERT_EQ(shown.width, headless.width);
        ASSERT_EQ(shown.height, headless.height);
        for (HWND w : windows) {
            RECT r{};
            GetWindowRect(w, &r);
            // Differences are counted so that a bad window gives one failure, not one for each
            // pixel. Only window rectangles are compared, right and bottom edges excluded; where
            // two windows overlap, the pixels also show which one is on top.
            int differ = 0;
            for (LONG y = r.top; y < r.bottom; ++y)
                for (LONG x = r.left; x < r.right; ++x)
                    differ += shown.At(x, y) != headless.At(x, y);
            EXPECT_EQ(differ, 0) << "pixels differ in the window at " << r.left << "," << r.top;
        }
    }

    // Members are destroyed in reverse order, so the server, declared first, outlives the drag
    // source's connection and the harness.
    tkx::test::XvfbServer server;
    tkx::ui::UiHarness ui;
    tkx::ui::MessageRecorder rec{"TkxX11Test"};
    tkx::ui::X11Backend* x11 = nullptr;
    Display* peer = nullptr;
    // Null unless a test drives keys or drops; PumpUntil polls it once it is set.
    std::unique_ptr<tkx::test::XdndSource> source;
};

TEST_F(X11, WindowsAreUndecoratedXWindowsAtTheirPlaceWithTheirPixels)
{
    HWND frame = Frame("Caf\xE9 notes", 50, 40, 300, 200);
    // A popup tool window, unlike the frame, is expected to be override-redirect, which keeps a
    // window manager from placing or decorating it.
    HWND menu = CreateWindowExA(WS_EX_TOOLWINDOW, rec.ClassName(), "", WS_POPUP | WS_BORDER, 400, 300, 80, 60, nullptr,
                                nullptr, nullptr, nullptr);
    ShowWindow(menu, SW_SHOWNOACTIVATE);
    UpdateWindow(menu);
    Settle();
    XWindowAttributes a = Attributes(frame);
    EXPECT_EQ(std::vector<int>({a.x, a.y, a.width, a.height, a.map_state}),
              std::vector<int>({50, 40, 300, 200, IsViewable}));
    EXPECT_FALSE(a.override_redirect);
    // No decorations asked of a window manager; closing through WM_DELETE_WINDOW; drops taken.
    unsigned long flags = 0;
    // The property holds five items, the first being the flags. The value 2 marks the decorations
    // field as one to be heeded.
    EXPECT_EQ(Property(frame, "_MOTIF_WM_HINTS", &flags), "5");
    EXPECT_EQ(flags, 2u);
    unsigned long version = 0;
    Property(frame, "XdndAware", &version);
    EXPECT_EQ(version, 5u);
    // The same title in two encodings: WM_NAME carries the single byte E9, while _NET_WM_NAME is
    // UTF-8, where that letter becomes C3 A9.
    EXPECT_EQ(Property(frame, "WM_NAME"), "Caf\xE9 notes");
    EXPECT_EQ(Property(frame, "_NET_WM_NAME"), "Caf\xC3\xA9 notes");
    a = Attributes(menu);
    EXPECT_EQ(std::vector<int>({a.x, a.y, a.width, a.height, a.override_redirect}),
              std::vector<int>({400, 300, 80, 60, True}));

    // Moves, sizes, hiding and minimising follow.
    MoveWindow(frame, 70, 60, 320, 210, TRUE);
    Settle();
    a = Attributes(frame);
    EXPECT_EQ(std::vector<int>({a.x, a.y, a.width, a.height}), std::vector<int>({70, 60, 320, 210}));
    ShowWindow(frame, SW_MINIMIZE);
    Settle();
    // Minimising shows up in X as unmapping, just as hiding does below.
    EXPECT_EQ(Attributes(frame).map_state, IsUnmapped);
    ShowWindow(frame, SW_RESTORE);
    Settle();
    EXPECT_EQ(Attributes(frame).map_state, IsViewable);
    ShowWindow(menu, SW_HIDE);
    Settle();
    EXPECT_EQ(Attributes(menu).map_state, IsUnmapped);
    ExpectSamePixelsAsHeadless({frame});
}

TEST_F(X11, StackingFollowsTheWindowSystem)
{
    HWND a = Frame("A", 20, 20, 200, 150);
    HWND b = Frame("B", 60, 60, 200, 150);
    auto order = [this, a, b] {
        // The root's children, bottom first: our windows among them.
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // XQueryTree lists children from bottom to top, so the name pushed last belongs to the
        // higher window. Children that are neither of the two are passed over.
        XQueryTree(peer, DefaultRootWindow(peer), &rootReturn, &parent, &children, &count);
        std::vector<std::string> names;
        for (unsigned i = 0; i < count; ++i) {
            if (children[i] == x11->XWindowOf(a))
                names.push_back("A");
            if (children[i] == x11->XWindowOf(b))
                names.push_back("B");
        }
        if (children)
            XFree(children);
        return names;
    };
    Settle();
    // B was shown after A and so starts above it.
    EXPECT_EQ(order(), (std::vector<std::string>{"A", "B"}));
    // The zero position and size are ignored because of the two flags; only the stacking changes.
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Settle();
    EXPECT_EQ(order(), (std::vector<std::string>{"B", "A"}));
    ExpectSamePixelsAsHeadless({a, b});
}

TEST_F(X11, KeysAndClicksFromTheServerReachTheWindows)
{
    HWND frame = Frame("Typing", 100, 100, 300, 200);
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24, frame,
                                reinterpret_cast<HMENU>(7), nullptr, nullptr);
    SetFocus(edit);
    Settle();
    // No drop happens here, so the list is empty; the source serves for its own connection,
    // through which fake input is sent.
    source = std::make_unique<tkx::test::XdndSource>(server.Name(), "");
    ASSERT_TRUE(source->Ok());
    Display* keys = source->Dpy();
    // Shift goes down before the key and up after it, so that the server's modifier state covers
    // the whole key press.
    auto press = [&](KeySym k, bool shift = false) {
        if (shift)
            source->HoldKey(XK_Shift_L, true);
        source->HoldKey(k, true);
        source->HoldKey(k, false);
        if (shift)
            source->HoldKey(XK_Shift_L, false);
    };
    // The edit control goes through "H", "Hi", "Hi " and "Hi 5"; Backspace takes the 5 away and
    // the last key makes it "Hi 4".
    press(XK_h, true);
    press(XK_i);
    press(XK_space);
    press(XK_5);
    press(XK_BackSpace);
    press(XK_4);
    EXPECT_TRUE(PumpUntil([&] { return tkx::ui::UiHarness::Text(edit) == "Hi 4"; })) << tkx::ui::UiHarness::Text(edit);

    // A click lands at the client point under the pointer, with the button state.
    rec.Clear();
    // This point lies below the edit control, which ends at y = 34, so the click goes to the frame
    // itself.
    POINT client{150, 120};
    POINT screen = client;
    // XTest wants root coordinates, so the client point is moved by the frame's position and its
    // border and caption. The checks below expect the back end's input path to undo exactly that.
    ClientToScreen(frame, &screen);
    XTestFakeMotionEvent(keys, -1, screen.x, screen.y, 0);
    XTestFakeButtonEvent(keys, 1, True, 0);
    XTestFakeButtonEvent(keys, 1, False, 0);
    XSync(keys, False);
    EXPECT_TRUE(PumpUntil([&] { return rec.Count(WM_LBUTTONUP, frame) > 0; }));
    for (const auto& e : rec.Entries())
        if (e.window == frame && e.message == WM_LBUTTONDOWN) {
            EXPECT_EQ(e.wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
            EXPECT_EQ(GET_X_LPARAM(e.lParam), client.x);
            EXPECT_EQ(GET_Y_LPARAM(e.lParam), client.y);
        }
    // The loop above checks nothing if no such message came; this count proves that exactly one
    // did.
    EXPECT_EQ(rec.Count(WM_LBUTTONDOWN, frame), 1u);

    // The wheel turns toward the window with the focus: one notch up, one down.
    SetFocus(frame);
    rec.Clear();
    // X reports the wheel as buttons: 4 for a notch up, 5 for a notch down.
    for (unsigned button : {4u, 5u}) {
        XTestFakeButtonEvent(keys, button, True, 0);
        XTestFakeButtonEvent(keys, button, False, 0);
    }
    XSync(keys, False);
    EXPECT_TRUE(PumpUntil([&] { return rec.Count(WM_MOUSEWHEEL, frame) == 2; }));
    std::vector<int> notches;
    for (const auto& e : rec.Entries())
        if (e.message == WM_MOUSEWHEEL)
            notches.push_back(static_cast<short>(HIWORD(e.wParam)));
    EXPECT_EQ(notches, (std::vector<int>{120, -120}));
}

TEST_F(X11, TheServerClosesMovesAndSizesWindows)
{
    HWND frame = Frame("Moved", 30, 30, 240, 160);
    Settle();
    // Another client (a window manager, say) moves and sizes the window.
    XMoveResizeWindow(peer, x11->XWindowOf(frame), 120, 90, 320, 210);
    XSync(peer, False);
    RECT r{};
    // The rectangle is read anew in each round, so a failure prints the last one seen. The
    // expected edges follow from the request: 120 + 320 = 440 and 90 + 210 = 300.
    EXPECT_TRUE(PumpUntil([&] {
        GetWindowRect(frame, &r);
        return r.left == 120 && r.right == 440 && r.bottom == 300;
    })) << r.left << "," << r.top << " " << r.right << "," << r.bottom;
    // Its close request becomes WM_CLOSE, which ends the window.
    XEvent ev{};
    // A close request is a client message of type WM_PROTOCOLS with the WM_DELETE_WINDOW atom as
    // its first long. With an empty event mask, the server sends it to the client that created the
    // window.
    ev.xclient.type = ClientMessage;
    ev.xclient.window = x11->XWindowOf(frame);
    ev.xclient.message_type = XInternAtom(peer, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(peer, "WM_DELETE_WINDOW", False));
    XSendEvent(peer, ev.xclient.window, False, NoEventMask, &ev);
    XSync(peer, False);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(frame); }));
    EXPECT_EQ(rec.Count(WM_CLOSE, frame), 1u);
}

TEST_F(X11, FilesDroppedThroughXdndReachTheWindowThatTakesThem)
{
    HWND taker = Frame("Taker", 20, 20, 300, 200);
    DragAcceptFiles(taker, TRUE);
    HWND other = Frame("Other", 400, 20, 200, 200);
    std::vector<std::string> dropped;
    bool controlAtDrop = false, asyncControlAtDrop = false;
    // The handler takes only WM_DROPFILES and leaves other messages alone. It writes to locals of
    // this test by reference, so they must live as long as messages are pumped.
    rec.SetHandler([&](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT* result) {
        if (m != WM_DROPFILES)
            return false;
        HDROP drop = reinterpret_cast<HDROP>(wp);
        // The index 0xFFFFFFFF asks for the number of files instead of a path.
        for (UINT i = 0; i < DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0); ++i) {
            char path[512] = {};
            DragQueryFileA(drop, i, path, sizeof path);
            dropped.push_back(path);
        }
        // Both key queries are made inside the handler, because the state at the drop is what
        // counts. The paths are copied out before DragFinish frees the drop.
        controlAtDrop = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        asyncControlAtDrop = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
        DragFinish(drop);
        *result = w == taker ? 0 : 1;
        return true;
    });
    Settle();
    // Two of the four lines survive: the comment and the http address fall away, %20 becomes a
    // space, and the localhost form counts as local.
    const std::string list = "# two courses\r\nfile:///tmp/A%20b.kmx\r\nhttp://far/away.kmx\r\nfile://localhost/tmp/c.kmx\r\n";
    source = std::make_unique<tkx::test::XdndSource>(server.Name(), list);
    ASSERT_TRUE(source->Ok());
    // Atoms belong to the server, not to a connection, so the value from `peer` can be compared
    // with what the source received.
    const Atom copy = XInternAtom(peer, "XdndActionCopy", False);

    // Over a window that takes no files the drop is refused, and nothing is asked of the source.
    source->Enter(x11->XWindowOf(other));
    source->Position(450, 100);
    ASSERT_TRUE(PumpUntil([&] { return source->statuses == 1; }));
    EXPECT_FALSE(source->accepted);
    source->Drop();
    ASSERT_TRUE(PumpUntil([&] { return source->finished; }));
    EXPECT_FALSE(source->finishedAccepted);
    EXPECT_EQ(source->requests, 0);

    // Over the taker, with Ctrl held: the local files, in order, and the Ctrl state at the drop.
    source->finished = false;
    source->HoldKey(XK_Control_L, true);
    source->Enter(x11->XWindowOf(taker));
    source->Position(100, 100);
    ASSERT_TRUE(PumpUntil([&] { return source->statuses == 2; }));
    EXPECT_TRUE(source->accepted);
    EXPECT_EQ(source->action, copy);
    source->Drop();
    ASSERT_TRUE(PumpUntil([&] { return source->finished; }));
    // Ctrl is let go only after the drop has finished, so that it is held while the handler runs.
    // The last check then finds it up.
    source->HoldKey(XK_Control_L, false);
    EXPECT_TRUE(source->finishedAccepted);
    EXPECT_EQ(source->requests, 1);
    EXPECT_EQ(dropped, (std::vector<std::string>{"/tmp/A b.kmx", "/tmp/c.kmx"}));
    EXPECT_TRUE(controlAtDrop);
    EXPECT_TRUE(asyncControlAtDrop);
    EXPECT_FALSE(GetAsyncKeyState(VK_CONTROL) & 0x8000);  // the keyboard as it is now
}

TEST_F(X11, DropsOfNoLocalFilesOrOtherTypesAreRefused)
{
    HWND taker = Frame("Taker", 20, 20, 300, 200);
    DragAcceptFiles(taker, TRUE);
    Settle();
    // A list without a local file: asked for, then refused.
    source = std::make_unique<tkx::test::XdndSource>(server.Name(), "http://far/away.kmx\r\nfile://far/b.kmx\r\n");
    ASSERT_TRUE(source->Ok());
    source->Enter(x11->XWindowOf(taker));
    source->Position(100, 100);
    ASSERT_TRUE(PumpUntil([&] { return source->statuses == 1; }));
    // At this stage only the offered type is known, and it fits. The contents are read after the
    // drop, which is when the refusal can come.
    EXPECT_TRUE(source->accepted);
    source->Drop();
    ASSERT_TRUE(PumpUntil([&] { return source->finished; }));
    EXPECT_FALSE(source->finishedAccepted);
    EXPECT_EQ(source->requests, 1);

    // Offered types without "text/uri-list" (more than three, in XdndTypeList): refused at once.
    std::vector<Atom> types;
    // An XDND enter message has room for three types, so four force the use of the separate list
    // property.
    for (const char* t : {"text/plain", "UTF8_STRING", "STRING", "TEXT"})
        types.push_back(XInternAtom(peer, t, False));
    source->finished = false;
    source->Enter(x11->XWindowOf(taker), types);
    source->Position(100, 100);
    ASSERT_TRUE(PumpUntil([&] { return source->statuses == 2; }));
    EXPECT_FALSE(source->accepted);
    // With the list among many types it is taken.
    types.push_back(XInternAtom(peer, "text/uri-list", False));
    source->Enter(x11->XWindowOf(taker), types);
    source->Position(100, 100);
    ASSERT_TRUE(PumpUntil([&] { return source->statuses == 3; }));
    EXPECT_TRUE(source->accepted);
    source->Leave();
    // Nothing clears the recorder in this test, so this covers the refused list as well as the
    // drag that left without dropping.
    EXPECT_EQ(rec.Count(WM_DROPFILES), 0u);
}

TEST_F(X11, ALostServerEndsTheLoopAndNothingBreaks)
{
    HWND frame = Frame("Lost", 30, 30, 240, 160);
    Settle();
    // This test's own connection goes with the server too, without ending the test.
    XSetIOErrorExitHandler(peer, [](Display*, void*) {}, nullptr);
    server.Stop();
    // The loss is noticed while waiting for input, so this call has to come before the checks on
    // the connection state.
    EXPECT_FALSE(x11->WaitForInput(100));
    EXPECT_FALSE(x11->Connected());
    EXPECT_FALSE(x11->HasUser());
    MSG msg{};
    // Losing the display also leaves WM_QUIT in the queue, which is what ends an ordinary message
    // loop.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    // The window system goes on without a screen.
    MoveWindow(frame, 10, 10, 300, 200, TRUE);
    SetWindowTextA(frame, "Still here");
    InvalidateRect(frame, nullptr, TRUE);
    UpdateWindow(frame);
    HWND second = Frame("Second", 50, 50, 100, 100);
    ShowWindow(frame, SW_HIDE);
    DestroyWindow(second);
    bool down = false;
    // False means that the back end has no answer about the key, not that the key is up; that
    // would be told through `down`.
    EXPECT_FALSE(x11->QueryKeyDown(VK_CONTROL, &down));
    tkx::ui::ScreenImage image;
    EXPECT_FALSE(x11->Screenshot(image));
    EXPECT_TRUE(IsWindow(frame));
}

TEST(X11Open, ADisplayThatCannotBeUsedIsRefusedWithItsReason)
{
    std::string why;
    // The reason must name the display that was asked for, so that a wrong name can be recognised.
    EXPECT_EQ(tkx::ui::X11Backend::Open(":64999", false, &why), nullptr);
    EXPECT_NE(why.find("cannot open the X display \":64999\""), std::string::npos) << why;
    // A screen of 256 colours has no true-colour visual to show our pixels.
    tkx::test::XvfbServer palette("640x480x8");
    if (!palette.Running())
        GTEST_SKIP() << palette.Why();
    // Cleared so that the exact comparison below sees only the second reason.
    why.clear();
    auto backend = tkx::ui::X11Backend::Open(palette.Name().c_str(), false, &why);
    EXPECT_EQ(backend, nullptr);
    EXPECT_EQ(why, "the X display has no 24-bit true-colour visual");
}

}  // namespace
