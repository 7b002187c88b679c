// Windows: the messages of creation and destruction and their order, failed creations, owned
// windows, the tree, window data and text, classes, placement and coordinates.
#include <gtest/gtest.h>

#include "platform/ui/WinUser.h"
#include "platform/ui/harness/MessageRecorder.h"
#include "platform/ui/harness/UiHarness.h"

using tkx::ui::MessageRecorder;

namespace {

// Creates small window trees and checks the messages, handles, text and rectangles that result.
// Top and Child give the windows fixed positions and the recorder's class, so expected coordinates
// can be worked out by hand and the messages of several windows land in one log. Tests usually
// clear that log just before the step they examine, then filter it by window or message. Handlers
// set on the recorder refuse a creation or destroy windows in the middle of a message.
class Windows : public ::testing::Test {
protected:
    tkx::ui::UiHarness ui;
    MessageRecorder rec{"TkxWindowsTest"};

    // Places the window at (10, 20) with a size of 300 by 200, so it ends at (310, 220). It stays
    // hidden unless the style includes WS_VISIBLE.
    HWND Top(DWORD style = WS_OVERLAPPEDWINDOW, const char* title = "Top")
    {
        return CreateWindowExA(0, rec.ClassName(), title, style, 10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
    }
    // Takes the corners of a rectangle in the parent's client area and passes on a width and
    // height: the default from (5, 5) to (55, 35) makes a child of 50 by 30. The id travels in the
    // menu argument, as usual for WS_CHILD.
    HWND Child(HWND parent, int id, RECT r = RECT{5, 5, 55, 35})
    {
        return CreateWindowExA(0, rec.ClassName(), "child", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                               nullptr);
    }
};

}  // namespace

TEST_F(Windows, CreationSendsItsMessagesInOrder)
{
    HWND w = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(IsWindow(w));
    std::vector<UINT> first = rec.Messages(w, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                                               WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS});
    std::vector<UINT> expected{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                               WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS};
    ASSERT_GE(first.size(), expected.size());
    // Only the first nine entries are compared, since the listed messages may occur again later.
    // The size check above keeps the range inside the vector.
    EXPECT_EQ(std::vector<UINT>(first.begin(), first.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);
    EXPECT_TRUE(IsWindowVisible(w));

    // A child tells its parent (WM_PARENTNOTIFY) after its own WM_CREATE.
    rec.Clear();
    HWND c = Child(w, 7);
    std::vector<UINT> order;
    // The order between two windows matters here, so the shared log is read directly, with one
    // message picked from each window.
    for (const auto& e : rec.Entries())
        if ((e.window == c && e.message == WM_CREATE) || (e.window == w && e.message == WM_PARENTNOTIFY))
            order.push_back(e.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_CREATE, WM_PARENTNOTIFY}));
    EXPECT_EQ(GetParent(c), w);
    EXPECT_EQ(GetDlgCtrlID(c), 7);
    EXPECT_EQ(GetDlgItem(w, 7), c);
}

TEST_F(Windows, RefusedCreationLeavesNoWindow)
{
    // The two refusals use different answers: FALSE for WM_NCCREATE and -1 for WM_CREATE. Only a
    // window that got as far as WM_CREATE is sent WM_DESTROY, while WM_NCDESTROY comes once in
    // both cases.
    struct Case {
        UINT refuse;
        LRESULT answer;
        bool destroySent;
    } cases[] = {{WM_NCCREATE, FALSE, false}, {WM_CREATE, -1, true}};
    for (const Case& c : cases) {
        rec.Clear();
        rec.SetHandler([&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m != c.refuse)
                return false;
            *r = c.answer;
            return true;
        });
        HWND w = Top();
        EXPECT_EQ(w, nullptr);
        ASSERT_FALSE(rec.Entries().empty());
        // The creation returned null, so the handle of the short-lived window is taken from its
        // first logged message.
        HWND made = rec.Entries().front().window;
        EXPECT_FALSE(IsWindow(made));
        EXPECT_EQ(rec.Count(WM_DESTROY, made), c.destroySent ? 1u : 0u) << c.refuse;
        EXPECT_EQ(rec.Count(WM_NCDESTROY, made), 1u) << c.refuse;
    }
}

TEST_F(Windows, DestructionGoesParentFirstThenFinishesChildrenFirst)
{
    HWND w = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND c = Child(w, 1);
    HWND g = Child(c, 2);
    // For a WS_POPUP window the parent argument names its owner. It is not a child of w, yet it
    // goes when w goes.
    HWND owned = CreateWindowExA(0, rec.ClassName(), "owned", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, w, nullptr, nullptr,
                                 nullptr);
    ASSERT_TRUE(owned && g);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), w);
    rec.Clear();
    ASSERT_TRUE(DestroyWindow(w));
    std::vector<std::pair<HWND, UINT>> seen;
    for (const auto& e : rec.Entries())
        if (e.message == WM_DESTROY || e.message == WM_NCDESTROY)
            seen.emplace_back(e.window, e.message);
    // The owned window is finished completely before its owner starts. WM_DESTROY then runs down
    // the tree (w, c, g) and WM_NCDESTROY comes back up it (g, c, w), so a parent still exists
    // while its children finish.
    std::vector<std::pair<HWND, UINT>> expected{{owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {w, WM_DESTROY},
                                                {c, WM_DESTROY},     {g, WM_DESTROY},       {g, WM_NCDESTROY},
                                                {c, WM_NCDESTROY},   {w, WM_NCDESTROY}};
    EXPECT_EQ(seen, expected);
    for (HWND h : {w, c, g, owned})
        EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    // Messages for a window that is gone go nowhere.
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
}

TEST_F(Windows, DestroyingItselfInsideAMessageIsSafe)
{
    HWND w = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND c = Child(w, 1);
    rec.SetHandler([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m == WM_USER && h == c) {
            // Destroying the parent takes c with it while c is still handling this message.
            DestroyWindow(w);
            SendMessageA(c, WM_USER + 1, 0, 0);  // already gone: ignored
            *r = 5;
            return true;
        }
        return false;
    });
    // The result 5 still reaches the sender although the window that gave it is gone.
    EXPECT_EQ(SendMessageA(c, WM_USER, 0, 0), 5);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(c));
    EXPECT_EQ(rec.Count(WM_USER + 1), 0u);
}

TEST_F(Windows, TreeDataAndText)
{
    HWND w = Top(WS_OVERLAPPEDWINDOW);
    // New children go behind their siblings, so the order of creation is also the order in which
    // GetWindow walks them.
    HWND a = Child(w, 10), b = Child(w, 11), c = Child(w, 12);
    EXPECT_EQ(GetWindow(w, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    EXPECT_TRUE(IsChild(w, b));
    EXPECT_FALSE(IsChild(b, w));
    EXPECT_EQ(GetAncestor(b, GA_ROOT), w);

    // HWND_TOP moves c to the front of its siblings. The two flags make the call ignore the zeros
    // given as position and size.
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(w, GW_CHILD), c);

    EXPECT_EQ(GetWindowLongA(b, GWL_ID), 11);
    // The id is ordinary window data, and GetDlgItem looks it up as it is now, not as it was at
    // creation.
    SetWindowLongA(b, GWL_ID, 42);
    EXPECT_EQ(GetDlgItem(w, 42), b);
    SetWindowLongPtrA(b, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtrA(b, GWLP_USERDATA), 1234);
    EXPECT_EQ(GetWindowLongA(b, 0), 0);  // no extra bytes: refused
    SetPropA(b, "mark", reinterpret_cast<HANDLE>(static_cast<uintptr_t>(9)));
    EXPECT_EQ(GetPropA(b, "mark"), reinterpret_cast<HANDLE>(static_cast<uintptr_t>(9)));
    EXPECT_EQ(RemovePropA(b, "mark"), reinterpret_cast<HANDLE>(static_cast<uintptr_t>(9)));
    EXPECT_EQ(GetPropA(b, "mark"), nullptr);

    rec.Clear();
    EXPECT_TRUE(SetWindowTextA(w, "New title"));
    EXPECT_EQ(rec.Count(WM_SETTEXT, w), 1u);
    // Room for five characters and the terminating null, so the nine of "New title" are cut to
    // "New t".
    char buf[6];
    EXPECT_EQ(GetWindowTextA(w, buf, sizeof buf), 5);  // cut to the buffer
    EXPECT_STREQ(buf, "New t");
    EXPECT_EQ(GetWindowTextLengthA(w), 9);
    EXPECT_EQ(ui.Title(w), "New title");
    EXPECT_EQ(FindWindowA("tkxwindowstest", "New title"), w);  // class names without regard to case

    // A style change goes through WM_STYLECHANGING / WM_STYLECHANGED.
    rec.Clear();
    // The call replaces the whole style, so the old bits are read and kept. Passing WS_BORDER
    // alone would drop WS_CHILD and WS_VISIBLE.
    SetWindowLongA(b, GWL_STYLE, static_cast<LONG>(GetWindowLongA(b, GWL_STYLE) | WS_BORDER));
    EXPECT_EQ(rec.Messages(b, {WM_STYLECHANGING, WM_STYLECHANGED}), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
    EXPECT_TRUE(GetWindowLongA(b, GWL_STYLE) & WS_BORDER);
}

TEST_F(Windows, ClassesAreFoundWithoutRegardToCaseAndRegisteredOnce)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "TkxOnce";
    EXPECT_NE(RegisterClassA(&wc), 0);
    EXPECT_EQ(RegisterClassA(&wc), 0);
    // Read straight after the failed call, before another one can change the last error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    WNDCLASSA out{};
    EXPECT_TRUE(GetClassInfoA(nullptr, "TKXONCE", &out));
    EXPECT_EQ(out.lpfnWndProc, &DefWindowProcA);
    HWND w = CreateWindowExA(0, "tkxonce", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    EXPECT_FALSE(UnregisterClassA("TkxOnce", nullptr));  // a window of it still exists
    // The class can be unregistered only after its last window is gone, so the window is destroyed
    // between the two attempts.
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassA("TkxOnce", nullptr));
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    // A child needs a parent.
    EXPECT_EQ(CreateWindowExA(0, "BUTTON", "", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Windows, ShowMoveAndSizeSendWhatChanged)
{
    HWND w = Top(WS_OVERLAPPEDWINDOW);
    HWND c = Child(w, 1);
    rec.Clear();
    // The child was at (5, 5) with 50 by 30, so both its place and its size change and both
    // WM_MOVE and WM_SIZE are due.
    MoveWindow(c, 20, 30, 40, 50, TRUE);
    EXPECT_EQ(rec.Messages(c, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    RECT r;
    GetClientRect(c, &r);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 50);
    rec.Clear();
    MoveWindow(c, 25, 30, 40, 50, TRUE);  // moved only
    EXPECT_EQ(rec.Count(WM_MOVE, c), 1u);
    EXPECT_EQ(rec.Count(WM_SIZE, c), 0u);

    // Child coordinates are relative to the parent's client area.
    POINT p{0, 0};
    // c has no frame, so its client origin is its own corner. Subtracting w's client origin leaves
    // the child's place (25, 30), wherever w is on the screen.
    ClientToScreen(c, &p);
    POINT q{0, 0};
    ClientToScreen(w, &q);
    EXPECT_EQ(p.x - q.x, 25);
    EXPECT_EQ(p.y - q.y, 30);
    POINT back = p;
    ScreenToClient(w, &back);
    EXPECT_EQ(back.x, 25);
    POINT m{1, 2};
    // The point moves by c's place in w: (1 + 25, 2 + 30) gives (26, 32).
    MapWindowPoints(c, w, &m, 1);
    EXPECT_EQ(m.x, 26);
    EXPECT_EQ(m.y, 32);

    // Showing: WM_SHOWWINDOW, visibility through the parents.
    EXPECT_FALSE(IsWindowVisible(c));  // the parent is hidden
    rec.Clear();
    // ShowWindow returns whether the window was visible before, not whether it worked: FALSE here,
    // TRUE for the hide below.
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_EQ(rec.Count(WM_SHOWWINDOW, w), 1u);
    // c had WS_VISIBLE from the start and was held back only by its hidden parent, so showing w is
    // enough.
    EXPECT_TRUE(IsWindowVisible(c));
    EXPECT_TRUE(ShowWindow(w, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(Windows, FrameAndClientSizesFollowTheStyles)
{
    // Each row gives a style and the width its frame takes from each side. WS_OVERLAPPEDWINDOW
    // takes 4, 23, 4 and 4, so a window of 200 by 150 keeps a client area of 192 by 123.
    struct Case {
        DWORD style;
        DWORD exStyle;
        int left, top, right, bottom;  // frame widths
    } cases[] = {
        {WS_POPUP, 0, 0, 0, 0, 0},
        {WS_POPUP | WS_BORDER, 0, 1, 1, 1, 1},
        {WS_POPUP | WS_CAPTION, 0, 3, 3 + 19, 3, 3},
        {WS_OVERLAPPEDWINDOW, 0, 4, 4 + 19, 4, 4},
        {WS_POPUP | WS_CAPTION | DS_MODALFRAME, WS_EX_DLGMODALFRAME, 3, 22, 3, 3},
        {WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE, 3, 3, 3, 3},
        {WS_CHILD | WS_VSCROLL | WS_HSCROLL, 0, 0, 0, 16, 16},
        {WS_CHILD, WS_EX_STATICEDGE, 1, 1, 1, 1},
    };
    HWND parent = Top(WS_OVERLAPPEDWINDOW);
    for (const Case& c : cases) {
        // Only the WS_CHILD rows get a parent, which they need to be created at all.
        HWND w = CreateWindowExA(c.exStyle, rec.ClassName(), "", c.style, 0, 0, 200, 150,
                                 (c.style & WS_CHILD) ? parent : nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(w) << std::hex << c.style;
        RECT cl;
        GetClientRect(w, &cl);
        EXPECT_EQ(cl.right, 200 - c.left - c.right) << std::hex << c.style;
        EXPECT_EQ(cl.bottom, 150 - c.top - c.bottom) << std::hex << c.style;
        // The same widths the other way round: a wanted client area grows outwards by the frame.
        // For WS_OVERLAPPEDWINDOW, (0, 0, 100, 100) becomes (-4, -23, 104, 104).
        RECT adjust{0, 0, 100, 100};
        AdjustWindowRectEx(&adjust, c.style, FALSE, c.exStyle);
        EXPECT_EQ(adjust.left, -c.left);
        EXPECT_EQ(adjust.top, -c.top);
        EXPECT_EQ(adjust.right, 100 + c.right);
        EXPECT_EQ(adjust.bottom, 100 + c.bottom);
        DestroyWindow(w);
    }
}

TEST_F(Windows, PlacementRoundTripsAndMinimisedAndMaximisedStatesAreReported)
{
    HWND w = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    WINDOWPLACEMENT wp{};
    ASSERT_TRUE(GetWindowPlacement(w, &wp));
    // The structure was zeroed, so the call filled in the length itself: three 4-byte fields, two
    // points of 8 bytes and two rectangle corners of 8 bytes make 44.
    EXPECT_EQ(wp.length, 44u);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(wp.rcNormalPosition.left, 10);
    // Top's y of 20 plus its height of 200.
    EXPECT_EQ(wp.rcNormalPosition.bottom, 220);

    wp.rcNormalPosition = RECT{100, 120, 500, 420};
    ASSERT_TRUE(SetWindowPlacement(w, &wp));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right, 500);
    EXPECT_EQ(r.bottom, 420);

    ShowWindow(w, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(w));
    GetClientRect(w, &r);
    // The client area spans the whole screen width, so the side borders are not taken out of it.
    EXPECT_EQ(r.right, 1024);
    GetWindowPlacement(w, &wp);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(wp.rcNormalPosition.left, 100);  // the normal place is kept
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(w));
    GetWindowPlacement(w, &wp);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    // Minimised from the maximised state, the window remembers where to return to. The first
    // SW_RESTORE below therefore maximises it again, and only the second brings back the normal
    // rectangle.
    EXPECT_TRUE(wp.flags & WPF_RESTORETOMAXIMIZED);
    ShowWindow(w, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(w));
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(w));
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.bottom, 420);

    // A hidden window given a placement appears.
    HWND hidden = Top(WS_OVERLAPPEDWINDOW, "hidden");
    // wp was last filled while w was minimised, so its command and flags are reset. Otherwise the
    // hidden window would be given the minimised state too.
    wp.showCmd = SW_SHOWNORMAL;
    wp.flags = 0;
    SetWindowPlacement(hidden, &wp);
    EXPECT_TRUE(IsWindowVisible(hidden));
}
