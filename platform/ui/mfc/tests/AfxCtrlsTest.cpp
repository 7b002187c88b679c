// Control objects: each made with Create under a window and driven through its calls, which
// reach the real controls.
#include <gtest/gtest.h>

#include "platform/ui/harness/UiHarness.h"
#include "platform/ui/mfc/AfxCtrls.h"
#include "platform/ui/mfc/WndClasses.h"
#include "platform/ui/resources/WinResources.h"

namespace {

// Drives control objects against real child windows and checks what their calls return and leave
// behind. The fixture makes one visible parent window before each test, and the tests create their
// controls under it as locals, so the controls are destroyed before the parent. Within a test the
// steps build on each other: indexes, selections and positions expected later follow from the
// earlier calls.
class AfxCtrlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, AFX_WNDFRAMEORVIEW, "Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    }
    // Declared before the parent, so it is constructed first and destroyed last, and is there for
    // the parent's whole life.
    tkx::ui::UiHarness ui;
    CWnd parent;
};

TEST_F(AfxCtrlsTest, ListsAndCombos)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_VISIBLE | WS_VSCROLL, CRect(5, 5, 120, 100), &parent, 10));
    EXPECT_EQ(combo.AddString("None"), 0);
    EXPECT_EQ(combo.AddString("Compact"), 1);
    // Inserting at 1 pushes "Compact" to index 2, which the lookups below rely on.
    EXPECT_EQ(combo.InsertString(1, "Fast"), 1);
    EXPECT_EQ(combo.GetCount(), 3);
    // A start of -1 searches from the first item. The exact search ignores case but needs the
    // whole string, so "Comp" fails, while SelectString below accepts the prefix "Fa".
    EXPECT_EQ(combo.FindStringExact(-1, "compact"), 2);
    EXPECT_EQ(combo.FindStringExact(-1, "Comp"), CB_ERR);
    EXPECT_EQ(combo.SelectString(-1, "Fa"), 1);
    EXPECT_EQ(combo.GetCurSel(), 1);
    CString text;
    combo.GetLBText(2, text);
    EXPECT_STREQ(text, "Compact");
    // An index past the end must empty the string rather than leave "Compact" from the call
    // before.
    combo.GetLBText(9, text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(combo.GetLBTextLen(0), 4);
    combo.SetItemData(2, 77);
    EXPECT_EQ(combo.GetItemData(2), 77u);
    // An index out of range returns CB_ERR and also clears the selection that SelectString made.
    EXPECT_EQ(combo.SetCurSel(5), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    combo.ShowDropDown();
    EXPECT_TRUE(combo.GetDroppedState());
    combo.ShowDropDown(FALSE);
    EXPECT_FALSE(combo.GetDroppedState());
    // The result is the number of items left: 3 - 1 = 2.
    EXPECT_EQ(combo.DeleteString(0), 2);
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);

    CListBox list;
    ASSERT_TRUE(list.Create(LBS_NOTIFY | WS_VISIBLE | WS_BORDER, CRect(130, 5, 250, 100), &parent, 11));
    list.AddString("Alpha");
    list.AddString("Beta");
    // Without LBS_SORT the strings keep their insertion order, so this moves "Alpha" to 1 and
    // "Beta" to 2.
    EXPECT_EQ(list.InsertString(0, "Zero"), 0);
    EXPECT_EQ(list.FindString(-1, "Be"), 2);
    list.SetCurSel(1);
    list.GetText(list.GetCurSel(), text);
    EXPECT_STREQ(text, "Alpha");
    EXPECT_EQ(list.GetTextLen(2), 4);
    list.SetItemDataPtr(0, &parent);
    EXPECT_EQ(list.GetItemDataPtr(0), &parent);
    EXPECT_EQ(list.DeleteString(0), 2);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(AfxCtrlsTest, EditsButtonsAndStatics)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(5, 5, 200, 25), &parent, 20));
    edit.SetWindowText("Valley course");
    edit.SetSel(0, 6);
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 6);
    // This form packs the start into the low word and the end into the high word.
    EXPECT_EQ(edit.GetSel(), static_cast<DWORD>(MAKELONG(0, 6)));
    // Replaces the selected characters 0 to 6, "Valley", and keeps the rest.
    edit.ReplaceSel("Pine");
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "Pine course");
    // The limit applies to what the user enters; the 11 characters already there stay, as GetLine
    // shows.
    edit.LimitText(4);
    EXPECT_EQ(edit.GetLimitText(), 4u);
    EXPECT_EQ(edit.GetLineCount(), 1);
    char line[32] = {};
    EXPECT_EQ(edit.GetLine(0, line, sizeof line), 11);
    EXPECT_STREQ(line, "Pine course");
    edit.SetReadOnly();
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
    // The edit takes the focus before the key is typed; being read-only, it must keep its text.
    edit.SetFocus();
    ui.Type("x");
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "Pine course");

    CButton check;
    ASSERT_TRUE(check.Create("&Flag", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(5, 30, 100, 45), &parent, 21));
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    check.SetState(TRUE);
    EXPECT_TRUE(check.GetState() & BST_PUSHED);
    check.SetState(FALSE);
    EXPECT_EQ(check.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_AUTOCHECKBOX));
    CButton push;
    ASSERT_TRUE(push.Create("OK", WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 50, 80, 70), &parent, IDOK));
    push.SetButtonStyle(BS_DEFPUSHBUTTON);
    EXPECT_EQ(push.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_DEFPUSHBUTTON));

    CStatic icon;
    ASSERT_TRUE(icon.Create("", WS_VISIBLE | SS_ICON, CRect(100, 50, 132, 82), &parent));
    // A null instance loads a predefined system icon, which is shared and needs no destroying.
    HICON picture = LoadIconA(nullptr, IDI_EXCLAMATION);
    icon.SetIcon(picture);
    EXPECT_EQ(icon.GetIcon(), picture);
}

TEST_F(AfxCtrlsTest, ProgressScrollBarsAndTabs)
{
    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_VISIBLE | WS_BORDER, CRect(5, 5, 200, 20), &parent, 30));
    bar.SetRange(1, 21);
    // The new range pulls the initial position 0 up to its minimum, 1.
    EXPECT_EQ(bar.GetPos(), 1);
    // Returns the previous step, which is 10 by default.
    EXPECT_EQ(bar.SetStep(1), 10);
    // These calls return the position before the move: 1 steps to 2, the offset of 5 makes it 7,
    // and SetPos then reports 7.
    EXPECT_EQ(bar.StepIt(), 1);
    EXPECT_EQ(bar.OffsetPos(5), 2);
    EXPECT_EQ(bar.SetPos(20), 7);
    // The upper bound does not fit in 16 bits, hence the 32-bit call.
    bar.SetRange32(0, 100000);
    int low = -1, high = -1;
    bar.GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 100000);

    CScrollBar scroll;
    ASSERT_TRUE(scroll.Create(WS_VISIBLE | SBS_HORZ, CRect(5, 30, 200, 46), &parent, 31));
    scroll.SetScrollRange(0, 50);
    scroll.SetScrollPos(20);
    EXPECT_EQ(scroll.GetScrollPos(), 20);
    int minimum = -1, maximum = -1;
    scroll.GetScrollRange(&minimum, &maximum);
    EXPECT_EQ(maximum, 50);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    // Only the page is set, so the range 0 to 50 stays. The furthest position is then 50 - (11 -
    // 1) = 40.
    info.fMask = SIF_PAGE;
    info.nPage = 11;
    scroll.SetScrollInfo(&info);
    EXPECT_EQ(scroll.GetScrollLimit(), 40);

    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_VISIBLE, CRect(5, 50, 300, 250), &parent, 32));
    EXPECT_EQ(tabs.InsertItem(0, "General"), 0);
    EXPECT_EQ(tabs.InsertItem(1, "Bounds"), 1);
    EXPECT_EQ(tabs.GetItemCount(), 2);
    // The first tab inserted becomes the selected one, and SetCurSel then returns that previous
    // index, 0.
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_EQ(tabs.SetCurSel(1), 0);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    CRect area(0, 0, 295, 200);
    // FALSE turns the window rectangle into the display area below the tabs; TRUE reverses it and
    // must give back the starting rectangle.
    tabs.AdjustRect(FALSE, &area);
    EXPECT_GT(area.top, 0);
    tabs.AdjustRect(TRUE, &area);
    EXPECT_EQ(area, CRect(0, 0, 295, 200));
    EXPECT_TRUE(tabs.DeleteAllItems());
    EXPECT_EQ(tabs.GetItemCount(), 0);
}

}  // namespace
