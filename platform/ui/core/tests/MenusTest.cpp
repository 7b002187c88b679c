// Menus and accelerators: menu objects and templates, the menu bar, choosing by keyboard and mouse,
// disabled commands that never run (menu, harness, accelerator), and scripted popup menus.
#include <gtest/gtest.h>

#include "platform/ui/WinUser.h"
#include "platform/ui/core/MenuTracking.h"
#include "platform/ui/core/UiInput.h"
#include "platform/ui/harness/MessageRecorder.h"
#include "platform/ui/harness/UiHarness.h"

using tkx::ui::MenuItemTemplate;
using tkx::ui::MenuTemplate;
using tkx::ui::MessageRecorder;

namespace {

MenuItemTemplate Command(const char* text, UINT id, bool grayed = false)
{
    MenuItemTemplate i;
    i.text = text;
    i.id = id;
    i.grayed = grayed;
    return i;
}

MenuItemTemplate Popup(const char* text, std::vector<MenuItemTemplate> items)
{
    MenuItemTemplate i;
    i.text = text;
    i.popup = true;
    i.items = std::move(items);
    return i;
}

MenuItemTemplate Separator()
{
    MenuItemTemplate i;
    i.separator = true;
    return i;
}

// Menu 130 of the converter, as far as these tests need it.
MenuTemplate CourseMenu()
{
    MenuTemplate t;
    t.items.push_back(Popup("&File", {Command("&Open...\tCtrl+O", 57601), Command("&Close", 57602),
                                      Command("Save As KVHMO &Playable...", 32787), Separator(),
                                      Command("Recent File", 57616, true), Separator(), Command("E&xit", 57665)}));
    t.items.push_back(Popup("&Edit", {Command("&Undo\tCtrl+Z", 57643), Separator(), Command("Cu&t\tCtrl+X", 57635),
                                      Command("&Copy\tCtrl+C", 57634), Command("&Paste\tCtrl+V", 57637)}));
    t.items.push_back(Popup("&Help", {Command("&About Converter...", 57664)}));
    return t;
}

class Menus : public ::testing::Test {
protected:
    tkx::ui::UiHarness ui;
    MessageRecorder rec{"TkxMenuFrame"};
    HWND frame = nullptr;
    HACCEL accel = nullptr;
    std::vector<UINT> disabled;  // what the frame's update step greys out in every popup

    void SetUp() override
    {
        ui.OnUnanswered([](const std::string& what) { ADD_FAILURE() << "unanswered: " << what; });
        frame = CreateWindowExA(0, rec.ClassName(), "Converter", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 300, nullptr,
                                tkx::ui::CreateMenuFromTemplate(CourseMenu()), nullptr, nullptr);
        // The frame updates its popups the way a framework's update handlers do.
        rec.SetHandler([this](HWND h, UINT m, WPARAM w, LPARAM, LRESULT*) {
            if (h == frame && m == WM_INITMENUPOPUP) {
                HMENU popup = reinterpret_cast<HMENU>(w);
                for (int i = 0; i < GetMenuItemCount(popup); ++i) {
                    UINT id = GetMenuItemID(popup, i);
                    bool off = std::find(disabled.begin(), disabled.end(), id) != disabled.end();
                    if (id != 0xFFFFFFFFu && id != 0 && id != 57616)
                        EnableMenuItem(popup, id, MF_BYCOMMAND | (off ? MF_GRAYED : MF_ENABLED));
                }
            }
            return false;
        });
        ACCEL table[] = {{FVIRTKEY | FCONTROL, 'O', 57601}, {FVIRTKEY | FCONTROL, 'C', 57634},
                         {FVIRTKEY | FSHIFT, VK_INSERT, 57637}, {FVIRTKEY | FCONTROL, 'A', 32780},
                         {FVIRTKEY, VK_F6, 57680}, {0, 'q', 40000}};
        accel = CreateAcceleratorTableA(table, 6);
        ui.SetMessageFilter([this](MSG& m) { return TranslateAcceleratorA(frame, accel, &m) != 0; });
        ui.Pump();
        rec.Clear();
    }
    void TearDown() override { DestroyAcceleratorTable(accel); }

    std::vector<std::pair<WORD, WORD>> Commands() const
    {
        std::vector<std::pair<WORD, WORD>> out;
        for (const auto& e : rec.Entries())
            if (e.window == frame && e.message == WM_COMMAND)
                out.emplace_back(LOWORD(e.wParam), HIWORD(e.wParam));
        return out;
    }
};

}  // namespace

TEST_F(Menus, MenuObjectsKeepTheirItemsAndStates)
{
    HMENU bar = GetMenu(frame);
    ASSERT_TRUE(IsMenu(bar));
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    HMENU file = GetSubMenu(bar, 0);
    EXPECT_EQ(GetMenuItemCount(file), 7);
    EXPECT_EQ(GetMenuItemID(file, 2), 32787u);
    EXPECT_EQ(GetMenuItemID(bar, 0), 0xFFFFFFFFu);  // a popup
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), MF_POPUP | (7u << 8));
    EXPECT_EQ(GetMenuState(bar, 57616, MF_BYCOMMAND), MF_GRAYED);  // found inside the popups
    EXPECT_EQ(GetMenuState(bar, 3, MF_BYCOMMAND), 0xFFFFFFFFu);
    char text[64];
    EXPECT_EQ(GetMenuStringA(bar, 57601, text, sizeof text, MF_BYCOMMAND), 15);
    EXPECT_STREQ(text, "&Open...\tCtrl+O");

    EXPECT_EQ(EnableMenuItem(bar, 57602, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(bar, 57602, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, 1, MF_BYCOMMAND), 0xFFFFFFFFu);
    EXPECT_EQ(CheckMenuItem(bar, 57602, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(bar, 57602, MF_BYCOMMAND), MF_CHECKED);

    // The recent-file list: items inserted before the placeholder, and removed again.
    InsertMenuA(file, 57616, MF_BYCOMMAND | MF_STRING, 57617, "&1 Valley.kmx");
    EXPECT_EQ(GetMenuItemID(file, 4), 57617u);
    ModifyMenuA(file, 57617, MF_BYCOMMAND | MF_STRING, 57617, "&1 Pine.kmx");
    GetMenuStringA(file, 4, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&1 Pine.kmx");
    EXPECT_TRUE(DeleteMenu(file, 57617, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(file), 7);

    // A menu bar takes a row of the frame; without one the client area is taller.
    RECT with;
    GetClientRect(frame, &with);
    HMENU detached = GetMenu(frame);
    SetMenu(frame, nullptr);
    RECT without;
    GetClientRect(frame, &without);
    EXPECT_EQ(without.bottom - with.bottom, 19);
    SetMenu(frame, detached);
    EXPECT_TRUE(DestroyMenu(CreatePopupMenu()));
}

TEST_F(Menus, KeyboardChoosesFromTheMenuBarAfterThePopupWasPrepared)
{
    // Alt+F opens File, Down moves from Open to Close, Enter chooses it.
    tkx::ui::UiHarness::Text(frame);
    SetFocus(frame);
    ui.Key('F', false, false, true);  // runs the menu loop until the input is used up
    EXPECT_EQ(rec.Count(WM_INITMENU, frame), 1u);
    EXPECT_EQ(rec.Count(WM_INITMENUPOPUP, frame), 1u);
    EXPECT_TRUE(Commands().empty());
    rec.Clear();

    // Queued together, so that the loop finds them.
    std::vector<UINT> seen;
    rec.SetHandler([&](HWND h, UINT m, WPARAM w, LPARAM, LRESULT*) {
        if (h == frame && (m == WM_INITMENU || m == WM_INITMENUPOPUP || m == WM_MENUSELECT || m == WM_COMMAND))
            seen.push_back(m);
        (void)w;
        return false;
    });
    tkx::ui::DeliverKey(WM_SYSKEYDOWN, VK_MENU);
    tkx::ui::DeliverKey(WM_SYSKEYDOWN, 'F', 'f');
    tkx::ui::DeliverKey(WM_SYSKEYUP, 'F');
    tkx::ui::DeliverKey(WM_KEYUP, VK_MENU);
    tkx::ui::DeliverKey(WM_KEYDOWN, VK_DOWN);
    tkx::ui::DeliverKey(WM_KEYDOWN, VK_RETURN);
    ui.Pump();
    EXPECT_EQ(Commands(), (std::vector<std::pair<WORD, WORD>>{{57602, 0}}));
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], static_cast<UINT>(WM_INITMENU));
    EXPECT_EQ(seen[1], static_cast<UINT>(WM_MENUSELECT));
    EXPECT_EQ(seen[2], static_cast<UINT>(WM_INITMENUPOPUP));
    EXPECT_EQ(seen.back(), static_cast<UINT>(WM_COMMAND));
    EXPECT_FALSE(tkx::ui::IsMenuTracking());
}

TEST_F(Menus, ADisabledCommandNeverRuns)
{
    disabled = {57602, 57634};
    // From the menu with the keyboard: Enter on the greyed Close closes the menu without it.
    tkx::ui::DeliverKey(WM_SYSKEYDOWN, VK_MENU);
    tkx::ui::DeliverKey(WM_SYSKEYDOWN, 'F', 'f');
    tkx::ui::DeliverKey(WM_SYSKEYUP, 'F');
    tkx::ui::DeliverKey(WM_KEYUP, VK_MENU);
    tkx::ui::DeliverKey(WM_KEYDOWN, VK_DOWN);
    tkx::ui::DeliverKey(WM_KEYDOWN, VK_RETURN);
    ui.Pump();
    EXPECT_TRUE(Commands().empty());
    // From the harness, as a person choosing it.
    EXPECT_FALSE(ui.Command(frame, 57602));
    EXPECT_EQ(ui.MenuState(frame, 57602), MF_GRAYED);
    EXPECT_TRUE(ui.Command(frame, 57601));
    // From an accelerator: Ctrl+C is greyed, Ctrl+O runs, marked as coming from one.
    SetFocus(frame);
    ui.Key('C', true);
    ui.Key('O', true);
    EXPECT_EQ(Commands(), (std::vector<std::pair<WORD, WORD>>{{57601, 0}, {57601, 1}}));
    EXPECT_FALSE(ui.Trace("menu ").empty());
    // A command of no menu item runs from its accelerator; a character accelerator too.
    ui.Key('A', true);
    ui.Key(VK_INSERT, false, true);
    ui.Type("q");
    EXPECT_EQ(Commands().size(), 5u);
    EXPECT_EQ(Commands()[2].first, 32780);
    EXPECT_EQ(Commands()[3].first, 57637);
    EXPECT_EQ(Commands()[4].first, 40000);
    // A disabled frame takes no command at all.
    EnableWindow(frame, FALSE);
    EXPECT_FALSE(ui.Command(frame, 57601));
}

TEST_F(Menus, MouseChoosesFromTheBarAndPopupMenusTakeTheirScriptedAnswer)
{
    // Clicks on "&File" and then on "Save As KVHMO &Playable..." (the third item).
    RECT wr;
    GetWindowRect(frame, &wr);
    POINT file{wr.left + 4 + 10, wr.top + 4 + 19 + 9};
    tkx::ui::DeliverMouse(WM_LBUTTONDOWN, file, MK_LBUTTON);
    tkx::ui::DeliverMouse(WM_LBUTTONUP, file, 0);
    POINT item{file.x + 20, wr.top + 4 + 19 + 19 + 3 + 18 * 2 + 9};
    tkx::ui::DeliverMouse(WM_MOUSEMOVE, item, 0);
    tkx::ui::DeliverMouse(WM_LBUTTONDOWN, item, MK_LBUTTON);
    tkx::ui::DeliverMouse(WM_LBUTTONUP, item, 0);
    ui.Pump();
    EXPECT_EQ(Commands(), (std::vector<std::pair<WORD, WORD>>{{32787, 0}}));

    disabled = {8};  // kept grey by the frame's update step
    HMENU context = CreatePopupMenu();
    AppendMenuA(context, MF_STRING, 7, "&Seven");
    AppendMenuA(context, MF_STRING | MF_GRAYED, 8, "&Eight");
    ui.AnswerMenu(7);
    EXPECT_EQ(TrackPopupMenu(context, TPM_RETURNCMD, 100, 100, 0, frame, nullptr), 7);
    ui.AnswerMenu(8);  // greyed: the menu is dismissed
    EXPECT_EQ(TrackPopupMenu(context, TPM_RETURNCMD, 100, 100, 0, frame, nullptr), 0);
    ui.AnswerMenu(7);
    EXPECT_TRUE(TrackPopupMenu(context, TPM_RIGHTBUTTON, 100, 100, 0, frame, nullptr));
    ui.Pump();
    EXPECT_EQ(Commands().back().first, 7);
    DestroyMenu(context);
}
