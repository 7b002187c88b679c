// Edits, list boxes and combo boxes: typing and editing keys, selection, limits and modes,
// notifications, sorted lists with the keyboard and the mouse, and the combo box's list.
#include <gtest/gtest.h>

#include "platform/ui/WinUser.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/core/UiInput.h"
#include "platform/ui/harness/MessageRecorder.h"
#include "platform/ui/harness/UiHarness.h"

using tkx::ui::MessageRecorder;

namespace {

// Edit, list box and combo box controls are driven here with simulated input and direct messages,
// then checked by their state and by what they told their parent. The fixture makes one recording
// popup as the parent, and Make puts controls inside it. Typing and key helpers name no window, so
// a test clicks a control or calls SetFocus before using them. Notes counts recorded WM_COMMAND
// notifications from the start of a test, so its numbers are running totals and depend on the
// order of the steps.
class TextAndLists : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the harness exists before the
    // recorder and outlives it.
    tkx::ui::UiHarness ui;
    MessageRecorder rec{"TkxListParent"};
    HWND parent = nullptr;
    // A negative height asks for a character height of 11 rather than a cell height of 11.
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");

    void SetUp() override
    {
        parent = CreateWindowExA(0, rec.ClassName(), "Parent", WS_POPUP | WS_VISIBLE, 50, 50, 500, 300, nullptr, nullptr,
                                 nullptr, nullptr);
        ui.Pump();
    }
    void TearDown() override { DeleteObject(font); }

    // The rectangle is in the parent's client coordinates and is turned into a width and height.
    // For a child window the menu argument carries the control id, which comes back in the low
    // word of WM_COMMAND's wParam; Notes relies on that.
    HWND Make(const char* cls, DWORD style, RECT r, int id, const char* text = "")
    {
        HWND h = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                                 nullptr);
        SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return h;
    }
    // Nothing is cleared between calls, so an expected count includes the notifications of earlier
    // steps in the same test.
    size_t Notes(int id, WORD code) const
    {
        size_t n = 0;
        for (const auto& e : rec.Entries())
            if (e.message == WM_COMMAND && LOWORD(e.wParam) == id && HIWORD(e.wParam) == code)
                ++n;
        return n;
    }
    static std::string Text(HWND h) { return tkx::ui::UiHarness::Text(h); }
};

}  // namespace

TEST_F(TextAndLists, AnEditTakesTypingAndItsEditingKeys)
{
    HWND e = Make("EDIT", WS_BORDER | ES_AUTOHSCROLL, RECT{10, 10, 210, 30}, 100);
    // The click gives the edit the focus, which the typing below needs.
    ui.Click(e, POINT{5, 5});
    EXPECT_EQ(GetFocus(), e);
    ui.Type("Pine Valley");
    EXPECT_EQ(Text(e), "Pine Valley");
    // One notification for each typed character, the space included.
    EXPECT_EQ(Notes(100, EN_CHANGE), 11u);
    // Backspace leaves "Pine Valle" with the caret at 10. Left moves it to 9, and Shift+Left
    // extends the selection back to 8, giving the range 8 to 9.
    ui.Key(VK_BACK);
    ui.Key(VK_LEFT);
    ui.Key(VK_LEFT, false, true);  // selects the second 'l' of "Pine Valle"
    DWORD a = 0, b = 0;
    SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 8u);
    EXPECT_EQ(b, 9u);
    // Typing replaces the selected character instead of inserting before it.
    ui.Type("L");
    EXPECT_EQ(Text(e), "Pine ValLe");
    ui.Key(VK_HOME);
    ui.Key(VK_END, false, true);
    ui.Key('C', true);  // copy
    // End drops the selection and puts the caret last, so the paste appends; with the text still
    // selected it would replace it.
    ui.Key(VK_END);
    ui.Key('V', true);  // paste
    EXPECT_EQ(Text(e), "Pine ValLePine ValLe");
    ui.Key('Z', true);  // undo the paste
    EXPECT_EQ(Text(e), "Pine ValLe");
    // User edits set the modify flag, and SetWindowTextA clears it again.
    EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
    SetWindowTextA(e, "reset");
    EXPECT_FALSE(SendMessageA(e, EM_GETMODIFY, 0, 0));

    // A limit, digits only, read-only.
    SendMessageA(e, EM_LIMITTEXT, 6, 0);
    // Selecting the whole text makes the typing replace "reset". Six of the eight characters then
    // fit, and the refused ones cause EN_MAXTEXT.
    SendMessageA(e, EM_SETSEL, 0, -1);
    ui.Type("12345678");
    EXPECT_EQ(Text(e), "123456");
    EXPECT_GE(Notes(100, EN_MAXTEXT), 1u);
    SetWindowTextA(e, "set by the program");  // the limit is the user's only
    EXPECT_EQ(Text(e), "set by the program");
    HWND n = Make("EDIT", WS_BORDER | ES_NUMBER, RECT{10, 40, 110, 60}, 101);
    SetFocus(n);
    // The count is taken first so that only the beep for the refused 'x' is measured.
    unsigned beeps = ui.Beeps();
    ui.Type("4x2");
    EXPECT_EQ(Text(n), "42");
    EXPECT_GT(ui.Beeps(), beeps);
    // Read-only has to block deleting as well as typing, so both are tried.
    SendMessageA(n, EM_SETREADONLY, TRUE, 0);
    ui.Type("9");
    ui.Key(VK_BACK);
    EXPECT_EQ(Text(n), "42");
    // A bordered edit is drawn with a sunken edge.
    EXPECT_TRUE(GetWindowLongA(n, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}

TEST_F(TextAndLists, AMultiLineEditKeepsLines)
{
    HWND e = Make("EDIT", ES_MULTILINE | ES_WANTRETURN | WS_BORDER, RECT{10, 10, 210, 110}, 100);
    SetFocus(e);
    ui.Type("one");
    ui.Key(VK_RETURN);
    ui.Type("two");
    EXPECT_EQ(Text(e), "one\r\ntwo");
    EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 2);
    // The line break is stored as two characters, so "one" takes 0 to 2, the break 3 and 4, and
    // "two" starts at 5.
    EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 1, 0), 5);
    // EM_LINELENGTH takes a character index, not a line number: 5 lies in the second line, which
    // has 3 characters.
    EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, 5, 0), 3);
    EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, 6, 0), 1);
    // Up goes from the second line to the first and Home to its start, so the next character lands
    // at index 0.
    ui.Key(VK_UP);
    ui.Key(VK_HOME);
    ui.Type(">");
    EXPECT_EQ(Text(e), ">one\r\ntwo");
    // It wants every key but Tab and Escape; Enter too, with ES_WANTRETURN.
    MSG tab{e, WM_KEYDOWN, VK_TAB, 0, 0, {}}, enter{e, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    // Passing the message in lParam lets the edit answer for that one key.
    EXPECT_FALSE(SendMessageA(e, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&tab)) & DLGC_WANTALLKEYS);
    EXPECT_TRUE(SendMessageA(e, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTALLKEYS);
}

TEST_F(TextAndLists, AListBoxSortsSelectsAndNotifies)
{
    // LBS_NOINTEGRALHEIGHT keeps the 50-pixel height as given, too short for seven rows, so the
    // list has to scroll later in the test.
    HWND l = Make("LISTBOX", LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT, RECT{10, 10, 160, 60},
                  200);
    for (const char* t : {"Pine", "oak", "Birch", "Elm", "Maple", "Ash", "Yew"})
        SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    char text[32];
    std::vector<std::string> order;
    for (int i = 0; i < 7; ++i) {
        SendMessageA(l, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        order.push_back(text);
    }
    // Sorting ignores case: "oak" falls between "Maple" and "Pine", where a byte comparison would
    // put it after "Yew".
    EXPECT_EQ(order, (std::vector<std::string>{"Ash", "Birch", "Elm", "Maple", "oak", "Pine", "Yew"}));
    // A start of -1 searches from the first item. LB_FINDSTRING matches a prefix, while the exact
    // form compares the whole string, still ignoring case.
    EXPECT_EQ(SendMessageA(l, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("P")), 5);
    EXPECT_EQ(SendMessageA(l, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("OAK")), 4);
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), LB_ERR);

    // The row height is asked for rather than assumed; h + 2 is then two pixels into the second
    // row. The list made further down has the same font and reuses it.
    int h = static_cast<int>(SendMessageA(l, LB_GETITEMHEIGHT, 0, 0));
    ui.Click(l, POINT{10, h + 2});  // the second item
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Notes(200, LBN_SELCHANGE), 1u);
    ui.Key(VK_END);  // keeps the last item in view
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 6);
    EXPECT_GT(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 0);
    // The scroll position counts items, not pixels, so it equals the top index.
    EXPECT_EQ(GetScrollPos(l, SB_VERT), SendMessageA(l, LB_GETTOPINDEX, 0, 0));
    // A typed letter jumps to the item starting with it, "Birch" at 1. The click, End and this key
    // make three selection changes.
    ui.Type("b");
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Notes(200, LBN_SELCHANGE), 3u);
    // LB_SETCURSEL changes nothing it tells about; an index outside clears the selection.
    SendMessageA(l, LB_SETCURSEL, 3, 0);
    EXPECT_EQ(Notes(200, LBN_SELCHANGE), 3u);
    EXPECT_EQ(SendMessageA(l, LB_SETCURSEL, 50, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), LB_ERR);
    // Deleting returns the number of items left, 7 - 1 = 6, which also puts index 9 below out of
    // range.
    EXPECT_EQ(SendMessageA(l, LB_DELETESTRING, 0, 0), 6);
    SendMessageA(l, LB_SETITEMDATA, 2, 77);
    EXPECT_EQ(SendMessageA(l, LB_GETITEMDATA, 2, 0), 77);
    EXPECT_EQ(SendMessageA(l, LB_GETTEXTLEN, 9, 0), LB_ERR);

    HWND m = Make("LISTBOX", LBS_MULTIPLESEL | LBS_NOTIFY, RECT{200, 10, 300, 100}, 201);
    for (const char* t : {"a", "b", "c"})
        SendMessageA(m, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    // With LBS_MULTIPLESEL a click toggles just its own row, so the second click adds row 2 and
    // leaves row 0 selected.
    ui.Click(m, POINT{5, 2});
    ui.Click(m, POINT{5, 2 + 2 * h});
    EXPECT_EQ(SendMessageA(m, LB_GETSELCOUNT, 0, 0), 2);
    int items[3] = {};
    // The result is the number of indexes written, here 0 and 2.
    EXPECT_EQ(SendMessageA(m, LB_GETSELITEMS, 3, reinterpret_cast<LPARAM>(items)), 2);
    EXPECT_EQ(items[1], 2);
}

TEST_F(TextAndLists, ADropDownListSelectsWithTheKeysAndItsDroppedList)
{
    // The preferences page's list: 84 x 61 dialog units, two items.
    HWND c = Make("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, RECT{20, 20, 146, 111}, 1014);
    RECT r;
    GetWindowRect(c, &r);
    EXPECT_EQ(r.bottom - r.top, 20);  // the closed field, not the dropped height
    SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("None"));
    SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Compact"));
    EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), CB_ERR);
    // An index outside the list leaves no selection.
    EXPECT_EQ(SendMessageA(c, CB_SETCURSEL, 2, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(c, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(Text(c), "Compact");
    // Selecting by message sends no notification, so the counts below start from zero.
    EXPECT_EQ(Notes(1014, CBN_SELCHANGE), 0u);

    SetFocus(c);
    // With the list closed, Up moves the selection straight from 1 to 0 and notifies.
    ui.Key(VK_UP);
    EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Notes(1014, CBN_SELCHANGE), 1u);

    ui.Click(c, POINT{10, 10});  // drops the list below the field
    EXPECT_TRUE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Notes(1014, CBN_DROPDOWN), 1u);
    // The dropped list is a top-level window of its own, not a child of the combo box, so it can
    // be found by class name.
    HWND list = FindWindowA("ComboLBox", nullptr);
    ASSERT_TRUE(list);
    RECT lr;
    GetWindowRect(list, &lr);
    // Both rectangles are in screen coordinates, so the list must start exactly where the closed
    // field ends.
    EXPECT_EQ(lr.top, r.bottom);
    EXPECT_EQ(lr.left, r.left);
    int h = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    ui.Click(list, POINT{5, h + 2});  // "Compact"
    EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
    // Closing destroys the list window rather than hiding it, so its handle must not be used
    // again.
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 1);
    // The total is two: the Up key on the closed field and this click.
    EXPECT_EQ(Notes(1014, CBN_SELCHANGE), 2u);
    EXPECT_EQ(Notes(1014, CBN_SELENDOK), 1u);
    EXPECT_EQ(Notes(1014, CBN_CLOSEUP), 1u);

    // Escape closes a list dropped with the keyboard, keeping the selection.
    ui.Key(VK_F4);
    EXPECT_TRUE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
    ui.Key(VK_UP);
    ui.Key(VK_ESCAPE);
    EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
    // Escape ends the drop with CBN_SELENDCANCEL, where the click on an item ended it with
    // CBN_SELENDOK.
    EXPECT_EQ(Notes(1014, CBN_SELENDCANCEL), 1u);

    // A drop-down with an edit: typing goes into its edit.
    HWND d = Make("COMBOBOX", CBS_DROPDOWN, RECT{200, 20, 320, 120}, 1015);
    SetFocus(d);
    // The focus was set on the combo box itself, yet the three characters reach its edit, with one
    // CBN_EDITCHANGE for each.
    ui.Type("Oak");
    EXPECT_EQ(Text(d), "Oak");
    EXPECT_EQ(Notes(1015, CBN_EDITCHANGE), 3u);
    SendMessageA(d, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Pine"));
    // Selecting an item copies its text into the edit over what was typed.
    SendMessageA(d, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(Text(d), "Pine");
}
