// Tool bars with their tips, status bars, tab controls, scroll bars and the MDI client: where
// they place themselves, what they send when used, and the Window menu of open children.
#include <gtest/gtest.h>

#include "platform/base/Hooks.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/core/UiInput.h"
#include "platform/ui/harness/MessageRecorder.h"
#include "platform/ui/harness/UiHarness.h"

using tkx::ui::MessageRecorder;

namespace {

// A strip of `count` 16 x 15 images, image i filled with a colour of its own.
HBITMAP Strip(int count)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 16 * count;
    // A negative height makes the bitmap top-down, so y 0 is the top row. At 32 bits a row needs
    // no padding, and y * 16 * count + x finds a pixel directly.
    info.bmiHeader.biHeight = -15;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* p = static_cast<DWORD*>(bits);
    // x / 16 is the image number, so image 0 is filled with 0x100000, image 1 with 0x200000 and
    // image 2 with 0x300000. One pixel on the screen then tells which image was drawn. Past 15
    // images the product would leave the low 24 bits.
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16 * count; ++x)
            p[y * 16 * count + x] = 0x100000u * static_cast<DWORD>(x / 16 + 1);
    // The caller owns the bitmap and has to delete it.
    return b;
}

// Gives each test a visible frame of the recorder's window class, so whatever a control sends to
// its parent lands in rec. The harness is declared first and therefore outlives the recorder.
class Bars : public ::testing::Test {
protected:
    tkx::ui::UiHarness ui;
    MessageRecorder rec{"TkxBarsFrame"};
    HWND frame = nullptr;
    // Read through the captured this when a tip is asked for, so a change made during a test shows
    // in the next tip.
    std::string tipText = "Open an existing course";

    void SetUp() override
    {
        // Set before the frame exists, so no notification can come too early. The answer goes into
        // the structure itself, which is why the handler leaves the result alone and returns false
        // in every case.
        rec.SetHandler([this](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
            if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TTN_NEEDTEXTA) {
                auto* info = reinterpret_cast<NMTTDISPINFOA*>(l);
                // snprintf cuts a text too long for szText and still ends it with a null. idFrom
                // carries the button's command, so button 57600 gives "Open an existing course
                // (57600)".
                std::snprintf(info->szText, sizeof info->szText, "%s (%d)", tipText.c_str(), static_cast<int>(info->hdr.idFrom));
            }
            return false;
        });
        // 600 x 400 is the outer size. The client area is smaller, so the tests ask for it with
        // GetClientRect instead of counting on these numbers.
        frame = CreateWindowExA(0, rec.ClassName(), "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                                nullptr, nullptr, nullptr);
        ui.Pump();
    }
    // Runs after a failed ASSERT too, so the manual clock of the tool bar test cannot leak into
    // the next test.
    void TearDown() override { tkx::hooks::ResetClock(); }
    // Counts over the whole recording, which these tests don't clear between clicks. Only the low
    // word of wParam is compared, so the notification code in the high word plays no part.
    size_t Commands(int id) const
    {
        size_t n = 0;
        for (const auto& e : rec.Entries())
            if (e.window == frame && e.message == WM_COMMAND && LOWORD(e.wParam) == id)
                ++n;
        return n;
    }
};

}  // namespace

TEST_F(Bars, AToolBarKeepsToTheTopSendsCommandsAndShowsTips)
{
    // Created with no size at all: the bar has to work out its place and size from the frame. For
    // a child window the menu argument carries the control id.
    HWND tb = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS, 0, 0, 0, 0, frame,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(59392)), nullptr, nullptr);
    ASSERT_TRUE(tb);
    HBITMAP images = Strip(3);
    // With a null instance the second member is a bitmap handle, not a resource id.
    TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(images)};
    // The result is the index of the first image added, 0 for a bar that had none.
    EXPECT_EQ(SendMessageA(tb, TB_ADDBITMAP, 3, reinterpret_cast<LPARAM>(&add)), 0);
    // The separator takes an index in the bar but has no command. Button 57603 starts without
    // TBSTATE_ENABLED, so it is disabled until the test enables it.
    TBBUTTON buttons[] = {{0, 57600, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
                          {1, 57601, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
                          {0, 0, 0, TBSTYLE_SEP, {}, 0, 0},
                          {2, 57603, 0, TBSTYLE_BUTTON, {}, 0, 0}};
    // The bar has to know the size of a TBBUTTON before any button is added.
    SendMessageA(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ASSERT_TRUE(SendMessageA(tb, TB_ADDBUTTONS, 4, reinterpret_cast<LPARAM>(buttons)));
    SendMessageA(tb, TB_AUTOSIZE, 0, 0);
    RECT r, client;
    GetWindowRect(tb, &r);
    GetClientRect(frame, &client);
    EXPECT_EQ(r.right - r.left, client.right);
    EXPECT_EQ(r.bottom - r.top, 22 + 2 + 2);
    RECT item;
    SendMessageA(tb, TB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
    // Item rectangles go by index, separators included: two buttons of 23 and a separator of 8 put
    // item 3 at 54.
    EXPECT_EQ(item.left, 23 + 23 + 8);
    ui.Pump();

    // The second button shows image 1 at its centre.
    SendMessageA(tb, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    POINT screen = centre;
    ClientToScreen(tb, &screen);
    // 0x200000 is the colour Strip gives image 1, so this catches a bar that draws the wrong image
    // of the strip.
    EXPECT_EQ(ui.Screenshot().At(screen.x, screen.y), 0x200000u);

    ui.Click(tb, centre);
    EXPECT_EQ(Commands(57601), 1u);
    SendMessageA(tb, TB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
    ui.Click(tb, POINT{item.left + 5, item.top + 5});  // disabled
    EXPECT_EQ(Commands(57603), 0u);
    // Enabling goes by command id, while TB_GETITEMRECT goes by index. The rectangle fetched above
    // still holds, because enabling does not move the button.
    SendMessageA(tb, TB_ENABLEBUTTON, 57603, TRUE);
    ui.Click(tb, POINT{item.left + 5, item.top + 5});
    EXPECT_EQ(Commands(57603), 1u);
    EXPECT_EQ(SendMessageA(tb, TB_ISBUTTONENABLED, 57603, 0), 1);

    // Resting over a button shows its tip after the delay, with the text the frame gives.
    tkx::hooks::SetManualClock(1000, 0);
    // The clock is already manual when the mouse arrives, so the delay is measured on it from the
    // start. The point lies in the first button, which is 23 wide.
    ui.MoveMouse(tb, POINT{5, 8});
    HWND tips = reinterpret_cast<HWND>(SendMessageA(tb, TB_GETTOOLTIPS, 0, 0));
    ASSERT_TRUE(tips);
    // The tip window exists from the start but stays hidden until the delay has run out.
    EXPECT_FALSE(IsWindowVisible(tips));
    Sleep(600);
    // Pumping lets the bar act on the time that has passed.
    ui.Pump();
    EXPECT_TRUE(IsWindowVisible(tips));
    EXPECT_EQ(tkx::ui::UiHarness::Text(tips), "Open an existing course (57600)");
    ui.Click(tb, POINT{5, 8});  // a click hides it
    EXPECT_FALSE(IsWindowVisible(tips));
    DestroyWindow(tb);
    // The bar owns its tip window, so destroying the bar must take the tip with it.
    EXPECT_FALSE(IsWindow(tips));
    // Deleted only after the bar is gone, since the bar draws from this bitmap and does not own
    // it.
    DeleteObject(images);
}

TEST_F(Bars, AStatusBarKeepsToTheBottomWithItsPanesAndTexts)
{
    HWND sb = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, frame,
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(59393)), nullptr, nullptr);
    ASSERT_TRUE(sb);
    RECT r, client;
    GetClientRect(frame, &client);
    GetWindowRect(sb, &r);
    // A RECT is two points in a row, so a count of 2 converts both corners from screen to frame
    // coordinates.
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.bottom, client.bottom);
    EXPECT_EQ(r.right - r.left, client.right);
    EXPECT_EQ(r.bottom - r.top, 20);
    // These are right edges, not widths: pane 1 runs from 400 to 450, and -1 stretches the last
    // pane to the end of the bar.
    int parts[] = {400, 450, 500, -1};
    EXPECT_TRUE(SendMessageA(sb, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(parts)));
    SendMessageA(sb, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("Ready"));
    SendMessageA(sb, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>("CAP"));
    EXPECT_EQ(ui.StatusText(sb, 0), "Ready");
    EXPECT_EQ(ui.StatusText(sb, 1), "CAP");
    // The length is in the low word only; the high word holds the way the text is drawn.
    EXPECT_EQ(LOWORD(SendMessageA(sb, SB_GETTEXTLENGTHA, 1, 0)), 3);
    SendMessageA(sb, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("Set application defaults and preferences."));
    // The trace keeps one line for each text set, in order, so the replaced "Ready" is still there
    // although the pane no longer shows it.
    EXPECT_EQ(ui.Trace("status "), (std::vector<std::string>{
                                        "status msctls_statusbar32#59393 0 'Ready'",
                                        "status msctls_statusbar32#59393 1 'CAP'",
                                        "status msctls_statusbar32#59393 0 'Set application defaults and preferences.'"}));
    RECT pane;
    SendMessageA(sb, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&pane));
    // A pane starts 2 pixels after the edge of the one before it, 400 + 2, and ends exactly at its
    // own edge.
    EXPECT_EQ(pane.left, 402);
    EXPECT_EQ(pane.right, 450);
    // The frame grows: told of it, the bar follows the bottom edge.
    SetWindowPos(frame, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
    // The size in the message is zero, so the bar must take its new place from the frame's client
    // area and not from the parameters.
    SendMessageA(sb, WM_SIZE, 0, 0);
    GetClientRect(frame, &client);
    GetWindowRect(sb, &r);
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.bottom, client.bottom);
    EXPECT_EQ(r.right, client.right);
}

TEST_F(Bars, ATabControlAsksBeforeChangingItsTab)
{
    HWND tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE, 10, 10, 300, 200, frame,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(12320)), nullptr, nullptr);
    // The cast is needed because pszText is not const; inserting only reads it. The -1 means no
    // image, and 421 is the value stored with the tab.
    TCITEMA item{TCIF_TEXT | TCIF_PARAM, 0, 0, const_cast<char*>("General"), 0, -1, 421};
    EXPECT_EQ(SendMessageA(tab, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
    item.pszText = const_cast<char*>("Advanced");
    item.lParam = 422;
    EXPECT_EQ(SendMessageA(tab, TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&item)), 1);
    // The first tab inserted becomes the current one, and inserting another after it leaves that
    // as it is.
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0);
    bool refuse = true;
    std::vector<UINT> codes;
    // Takes the place of the handler from SetUp and keeps the code of every WM_NOTIFY in order.
    // Answering TRUE to TCN_SELCHANGING refuses the change; any other code gets FALSE.
    rec.SetHandler([&](HWND, UINT m, WPARAM, LPARAM l, LRESULT* r) {
        if (m != WM_NOTIFY)
            return false;
        UINT code = reinterpret_cast<NMHDR*>(l)->code;
        codes.push_back(code);
        *r = (code == TCN_SELCHANGING && refuse) ? TRUE : FALSE;
        return true;
    });
    RECT second;
    SendMessageA(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    ui.Click(tab, POINT{second.left + 5, second.top + 5});
    // The refused click leaves the first tab current.
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0);
    refuse = false;
    ui.Click(tab, POINT{second.left + 5, second.top + 5});
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 1);
    // The refused click sends only TCN_SELCHANGING, the accepted one TCN_SELCHANGING and then
    // TCN_SELCHANGE. The comparison is exact, so any further notification would fail it.
    EXPECT_EQ(codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGING, TCN_SELCHANGE}));
    // Only TCIF_PARAM is asked for, so the null text pointer is never used.
    TCITEMA got{TCIF_PARAM, 0, 0, nullptr, 0, 0, 0};
    SendMessageA(tab, TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.lParam, 422);
    RECT area{0, 0, 300, 200};
    // FALSE turns a window rectangle into the area left for a page, TRUE turns it back. Doing both
    // must return the starting edges, and the row of tabs must take more than 15 pixels off the
    // top.
    SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    RECT back = area;
    SendMessageA(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
    EXPECT_EQ(back.left, 0);
    EXPECT_EQ(back.top, 0);
    EXPECT_EQ(back.bottom, 200);
    EXPECT_GT(area.top, 15);
}

TEST_F(Bars, ScrollBarsShowWithTheirRangeAndSendWhatIsClicked)
{
    HWND view = CreateWindowExA(0, rec.ClassName(), "view", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 150, frame,
                                nullptr, nullptr, nullptr);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
    // The highest position is 99 - 10 + 1 = 90, so the 95 asked for comes back as 90.
    EXPECT_EQ(SetScrollInfo(view, SB_VERT, &si, TRUE), 90);  // clamped to what a page leaves
    RECT c;
    GetClientRect(view, &c);
    EXPECT_EQ(c.right, 200 - 16);
    // A range of 0 to 5 holds six units, fewer than the page of 10. SIF_POS is left out, so the
    // position given here is ignored.
    si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE, 0, 5, 10, 0, 0};  // everything fits: no bar
    SetScrollInfo(view, SB_VERT, &si, TRUE);
    GetClientRect(view, &c);
    EXPECT_EQ(c.right, 200);
    // Brings the bar back, with position 40 well away from both ends.
    si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 40, 0};
    SetScrollInfo(view, SB_VERT, &si, TRUE);
    rec.Clear();
    RECT wr;
    // The scroll bar lies outside the client area, so the click is given in screen points. Eight
    // pixels in from the right and bottom is the middle of a 16-pixel arrow.
    GetWindowRect(view, &wr);
    tkx::ui::DeliverMouse(WM_LBUTTONDOWN, POINT{wr.right - 8, wr.bottom - 8}, MK_LBUTTON);  // the down arrow
    tkx::ui::DeliverMouse(WM_LBUTTONUP, POINT{wr.right - 8, wr.bottom - 8}, 0);
    ui.Pump();
    std::vector<WORD> codes;
    for (const auto& e : rec.Entries())
        if (e.message == WM_VSCROLL)
            codes.push_back(LOWORD(e.wParam));
    // One press and release give exactly one step and one end. A repeat while the button is held
    // would show up as an extra SB_LINEDOWN.
    EXPECT_EQ(codes, (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL}));

    // A scroll-bar control tells its parent, naming itself.
    HWND bar = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 300, 200, 16, frame, nullptr,
                               nullptr, nullptr);
    SetScrollRange(bar, SB_CTL, 0, 10, TRUE);
    rec.Clear();
    // The point falls on the left arrow. The position is already 0, yet the click must still be
    // reported, as moving is for the parent to decide.
    ui.Click(bar, POINT{4, 8});
    ASSERT_FALSE(rec.Entries().empty());
    // lParam is what tells a control from a window's own scroll bar, for which it is null.
    bool found = false;
    for (const auto& e : rec.Entries())
        if (e.message == WM_HSCROLL && LOWORD(e.wParam) == SB_LINEUP && reinterpret_cast<HWND>(e.lParam) == bar)
            found = true;
    EXPECT_TRUE(found);
    // The result is the previous position, still 0 after the click. With no page set, 50 is
    // clamped to the maximum of 10.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 50, TRUE), 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);
}

TEST_F(Bars, TheMdiClientListsItsChildrenInTheWindowMenu)
{
    HMENU bar = CreateMenu();
    HMENU windowMenu = CreatePopupMenu();
    AppendMenuA(windowMenu, MF_STRING, 57650, "&Cascade");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windowMenu), "&Window");
    SetMenu(frame, bar);
    // Names the menu that is to list the children and the id of the first child; later children
    // count up from 0xFF00.
    CLIENTCREATESTRUCT ccs{windowMenu, 0xFF00};
    RECT client;
    GetClientRect(frame, &client);
    HWND mdi = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                               client.right, client.bottom, frame, nullptr, nullptr, &ccs);
    ASSERT_TRUE(mdi);
    // Lives only as long as this test body, and both children are closed before its end.
    MessageRecorder childRec{"TkxMdiChild"};
    // Everything goes on to DefMDIChildProcA, because activation, maximising and the menu entries
    // depend on it.
    childRec.SetHandler([](HWND h, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
        *r = DefMDIChildProcA(h, m, w, l);
        return true;
    });
    HWND a = CreateMDIWindowA(childRec.ClassName(), "Valley : Course Overview", 0, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, mdi, nullptr, 0);
    HWND b = CreateMDIWindowA(childRec.ClassName(), "Pine : Course Overview", 0, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, mdi, nullptr, 0);
    ASSERT_TRUE(a && b);
    // The child created last is the active one.
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(mdi, WM_MDIGETACTIVE, 0, 0)), b);
    // Reads the menu by position, since a separator has no text to look for and comes out as an
    // empty string. A checked item gets a "*" at its end.
    auto entries = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < GetMenuItemCount(windowMenu); ++i) {
            char t[128] = {};
            GetMenuStringA(windowMenu, static_cast<UINT>(i), t, sizeof t, MF_BYPOSITION);
            out.push_back(std::string(t) + ((GetMenuState(windowMenu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) ? "*" : ""));
        }
        return out;
    };
    EXPECT_EQ(entries(), (std::vector<std::string>{"&Cascade", "", "&1 Valley : Course Overview", "&2 Pine : Course Overview*"}));
    // The second child gets 0xFF00 + 1, which is also the command of its menu entry.
    EXPECT_EQ(GetDlgCtrlID(b), 0xFF01);

    // Choosing the first entry activates it (the frame passes the command to DefFrameProc).
    DefFrameProcA(frame, mdi, WM_COMMAND, 0xFF00, 0);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(mdi, WM_MDIGETACTIVE, 0, 0)), a);
    EXPECT_EQ(entries()[2], "&1 Valley : Course Overview*");
    // A new title must reach the menu without the child being activated again.
    SetWindowTextA(a, "Valley");
    EXPECT_EQ(entries()[2], "&1 Valley*");

    // Maximised, the active child fills the client area; closing it activates the other.
    SendMessageA(mdi, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a), 0);
    BOOL maximized = FALSE;
    // This message also fills the BOOL that lParam points to with whether the active child is
    // maximised.
    SendMessageA(mdi, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized));
    EXPECT_TRUE(maximized);
    RECT mc, ac;
    GetClientRect(mdi, &mc);
    GetClientRect(a, &ac);
    EXPECT_EQ(ac.right, mc.right);
    EXPECT_EQ(ac.bottom, mc.bottom);
    SendMessageA(a, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(mdi, WM_MDIGETACTIVE, 0, 0)), b);
    // The remaining child moves up: its number goes from 2 to 1 and its id from 0xFF01 to 0xFF00,
    // so ids stay without gaps.
    EXPECT_EQ(entries(), (std::vector<std::string>{"&Cascade", "", "&1 Pine : Course Overview*"}));
    EXPECT_EQ(GetDlgCtrlID(b), 0xFF00);
    SendMessageA(b, WM_CLOSE, 0, 0);
    // With the last child gone the separator goes too, leaving the menu as it was built.
    EXPECT_EQ(entries(), (std::vector<std::string>{"&Cascade"}));
}
