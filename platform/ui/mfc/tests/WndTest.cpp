// Window objects: attachment at creation, message maps and their bases, the default processing,
// command routing with update handlers (menus and accelerators alike), exceptions escaping a
// handler, temporary objects, subclassing and self-deleting windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/harness/UiHarness.h"
#include "platform/ui/mfc/Wnd.h"
#include "platform/ui/mfc/WndClasses.h"

namespace {

// Runs live windows through creation, messages, commands and destruction, and checks what their
// handlers leave behind. Handlers append strings to one shared list, so a test compares both which
// handlers ran and in what order. Creating a window already sends messages that land in that list,
// which is why the command test clears it after CreateEx. Flags on the test window switch its
// behaviour between refusing, blocking and throwing. Answers to message boxes are queued in the
// harness before the message that opens the box is sent.
constexpr UINT kCmdRun = 1001;
constexpr UINT kCmdBlocked = 1002;
constexpr UINT kCmdOrphan = 1003;  // in the menu, without any handler
constexpr UINT kCmdRange = 1010;   // 1010..1012

// Global to the tests, so entries outlive a test unless SetUp removes them.
std::vector<std::string> calls;

class CBaseWnd : public CWnd {
public:
    // Records whether m_hWnd is already set while the creation message is being handled, which
    // proves the object was attached before CreateEx returned.
    int OnCreate(LPCREATESTRUCT cs)
    {
        calls.push_back(std::string("base create ") + (m_hWnd ? "attached" : "detached"));
        return CWnd::OnCreate(cs);
    }
    void OnSize(UINT, int cx, int cy) { calls.push_back("base size " + std::to_string(cx) + "x" + std::to_string(cy)); }
    // The derived map has its own entry for the same command, so this text must not show up when a
    // CTestWnd receives it.
    void OnRun() { calls.push_back("base run"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_COMMAND(kCmdRun, OnRun)
END_MESSAGE_MAP()

class CTestWnd : public CBaseWnd {
public:
    // Makes OnCreate return -1, the answer to WM_CREATE that cancels the creation.
    bool failCreate = false;
    bool throwOnRun = false;
    // Starts true, so the command is disabled until a test clears the flag.
    bool blocked = true;
    int destroyed = 0;

    // Hides the base function of the same name rather than overriding it, so the base part runs
    // only through the explicit call. A refusal returns before that call and logs nothing.
    int OnCreate(LPCREATESTRUCT cs)
    {
        if (failCreate)
            return -1;
        return CBaseWnd::OnCreate(cs);
    }
    void OnRun()
    {
        calls.push_back("derived run");
        // MFC exceptions are thrown as pointers to heap objects, and the catcher has to delete
        // them. The file name given here is what the test looks for in the message box.
        if (throwOnRun)
            throw new CFileException(CFileException::fileNotFound, -1, "missing.kmx");
    }
    void OnBlocked() { calls.push_back("blocked ran"); }
    // Consulted both when a menu is updated and when the command itself arrives, so a single rule
    // governs both.
    void OnUpdateBlocked(CCmdUI* ui) { ui->Enable(!blocked); }
    void OnRange(UINT id) { calls.push_back("range " + std::to_string(id)); }
    // Returns a value built from both parameters, so a test sees that each arrives and that the
    // result travels back: 3 and 4 give 7.
    LRESULT OnCustom(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l); }
    void OnDestroy()
    {
        ++destroyed;
        CWnd::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

// Values from WM_APP upwards are left to applications, so this cannot collide with a system
// message.
constexpr UINT kCustom = WM_APP + 7;

// Has no size entry on purpose: WM_SIZE has to be found in the map of CBaseWnd, named as the
// second argument.
BEGIN_MESSAGE_MAP(CTestWnd, CBaseWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_COMMAND(kCmdRun, OnRun)
    ON_COMMAND(kCmdBlocked, OnBlocked)
    ON_UPDATE_COMMAND_UI(kCmdBlocked, OnUpdateBlocked)
    ON_COMMAND_RANGE(kCmdRange, kCmdRange + 2, OnRange)
    ON_MESSAGE(kCustom, OnCustom)
END_MESSAGE_MAP()

class WndTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    // A fixture member, so each test gets a fresh harness, and windows local to a test body are
    // gone before it is destroyed.
    tkx::ui::UiHarness ui;
};

TEST_F(WndTest, CreationAttachesBeforeTheFirstMessageAndMapsReachBases)
{
    CTestWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AFX_WNDFRAMEORVIEW, "Test", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr));
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
    // OnCreate is the derived class's, which calls the base's; OnSize is only in the base's map.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "base create attached");
    // rfind with position 0 tests for a prefix. The numbers are left out because they are those of
    // the client area, not the 300 x 200 asked for.
    EXPECT_EQ(calls[1].rfind("base size ", 0), 0u);
    EXPECT_EQ(wnd.SendMessage(kCustom, 3, 4), 7);
    // The default processing of an unmapped message still runs (WM_SETTEXT through DefWindowProc).
    wnd.SetWindowText("Renamed");
    CString text;
    wnd.GetWindowText(text);
    EXPECT_STREQ(text, "Renamed");
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(wnd.destroyed, 1);
    EXPECT_EQ(wnd.m_hWnd, nullptr);
}

TEST_F(WndTest, RefusedCreationLeavesNothingAttached)
{
    CTestWnd wnd;
    wnd.failCreate = true;
    EXPECT_FALSE(wnd.CreateEx(0, AFX_WNDFRAMEORVIEW, "Refused", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    // The handle must be null again, or the second CreateEx below would start from an object that
    // still looks attached.
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    // The object is usable again.
    wnd.failCreate = false;
    EXPECT_TRUE(wnd.CreateEx(0, AFX_WNDFRAMEORVIEW, "Again", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
}

TEST_F(WndTest, CommandsRouteAndDisabledCommandsNeverRun)
{
    CTestWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AFX_WNDFRAMEORVIEW, "Commands", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    // Drops the create and size entries, so the exact comparison below sees commands only.
    calls.clear();
    wnd.SendMessage(WM_COMMAND, kCmdRun);
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(kCmdBlocked, 1));  // as an accelerator sends it
    wnd.SendMessage(WM_COMMAND, kCmdRange + 1);
    wnd.SendMessage(WM_COMMAND, kCmdRange + 3);  // outside the range: nobody
    // An exact list also proves the negatives: neither the blocked command nor 1013, one past the
    // range, left an entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"derived run", "range 1011"}));
    wnd.blocked = false;
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(kCmdBlocked, 1));
    EXPECT_EQ(calls.back(), "blocked ran");

    // An accelerator table entry goes the same way through TranslateAccelerator.
    calls.clear();
    wnd.blocked = true;
    ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'B', static_cast<WORD>(kCmdBlocked)}};
    HACCEL table = CreateAcceleratorTableA(keys, 1);
    // The lambda holds the window and the table by reference, so the filter has to be removed
    // before either goes away.
    ui.SetMessageFilter([&](MSG& msg) { return TranslateAcceleratorA(wnd.m_hWnd, table, &msg) != 0; });
    wnd.SetFocus();
    ui.Key('B', true);
    EXPECT_TRUE(calls.empty());
    wnd.blocked = false;
    ui.Key('B', true);
    EXPECT_EQ(calls, (std::vector<std::string>{"blocked ran"}));
    ui.SetMessageFilter(nullptr);
    DestroyAcceleratorTable(table);
}

TEST_F(WndTest, MenuPopupUpdateDisablesCommandsWithoutHandlers)
{
    CTestWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AFX_WNDFRAMEORVIEW, "Menus", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, kCmdRun, "&Run");
    popup.AppendMenu(MF_SEPARATOR);
    popup.AppendMenu(MF_STRING, kCmdBlocked, "&Blocked");
    popup.AppendMenu(MF_STRING, kCmdOrphan, "&Orphan");
    // TRUE asks for items without a handler to be greyed. Run has a handler and stays enabled,
    // Blocked is greyed by its update handler, and Orphan by this argument.
    AfxUpdateMenuPopup(&popup, &wnd, TRUE);
    EXPECT_EQ(popup.GetMenuState(kCmdRun, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(popup.GetMenuState(kCmdBlocked, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_NE(popup.GetMenuState(kCmdOrphan, MF_BYCOMMAND) & MF_GRAYED, 0u);
    wnd.blocked = false;
    AfxUpdateMenuPopup(&popup, &wnd, TRUE);
    EXPECT_EQ(popup.GetMenuState(kCmdBlocked, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // Without the automatic disabling an orphan keeps its state.
    popup.EnableMenuItem(kCmdOrphan, MF_BYCOMMAND | MF_ENABLED);
    // The passes above greyed the orphan, so it is enabled by hand first; otherwise this pass
    // would have nothing to preserve.
    AfxUpdateMenuPopup(&popup, &wnd, FALSE);
    EXPECT_EQ(popup.GetMenuState(kCmdOrphan, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(WndTest, AnExceptionEscapingAHandlerIsReportedAndTheWindowLivesOn)
{
    CTestWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AFX_WNDFRAMEORVIEW, "Throws", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    wnd.throwOnRun = true;
    // Queued first because the box opens inside SendMessage, before control returns to the test.
    ui.AnswerMessageBox(IDOK, "missing.kmx");
    EXPECT_EQ(wnd.SendMessage(WM_COMMAND, kCmdRun), 0);
    // No answer left over means the box really was shown.
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    EXPECT_TRUE(IsWindow(wnd.m_hWnd));
    EXPECT_FALSE(ui.Trace("exception").empty());

}

// Throws a standard C++ exception by value, not a CException pointer, so it covers a different
// kind of failure from the throwing command handler.
class CHungryWnd : public CWnd {
public:
    LRESULT OnCustom(WPARAM, LPARAM) { throw std::bad_alloc(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHungryWnd, CWnd)
    ON_MESSAGE(kCustom, OnCustom)
END_MESSAGE_MAP()

TEST_F(WndTest, OutOfMemoryInAHandlerIsReported)
{
    CHungryWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, AFX_WNDFRAMEORVIEW, "Hungry", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    ui.AnswerMessageBox(IDOK, "Out of memory.");
    EXPECT_EQ(wnd.SendMessage(kCustom), 0);
    EXPECT_EQ(ui.PendingAnswers(), 0u);
}

// Must be created with new, since PostNcDestroy, the last call a window object receives, deletes
// it. The counter belongs to the test and has to outlive the object.
class CSelfDeleting : public CWnd {
public:
    explicit CSelfDeleting(int* deleted) : deleted_(deleted) {}
    ~CSelfDeleting() override { ++*deleted_; }
    void PostNcDestroy() override { delete this; }

private:
    int* deleted_;
};

TEST_F(WndTest, TemporariesSubclassingAndSelfDeletingWindows)
{
    // A plain window without an object gets a temporary one, the same until the map is cleared.
    HWND plain = CreateWindowExA(0, "STATIC", "plain", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    CWnd* temp = CWnd::FromHandle(plain);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(CWnd::FromHandle(plain), temp);
    EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
    // Frees the temporary object, so temp must not be used after this line.
    CWnd::DeleteTempMap();
    EXPECT_TRUE(IsWindow(plain));  // temporaries never own their windows

    // Subclassing a control: its own procedure still answers through the default processing.
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AFX_WNDFRAMEORVIEW, "Parent", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr));
    // For a child window the menu argument carries the control's id, here 42, by which
    // SubclassDlgItem finds it.
    HWND edit = CreateWindowExA(0, "EDIT", "abc", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, parent.m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(42)), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    CWnd sub;
    ASSERT_TRUE(sub.SubclassDlgItem(42, &parent));
    EXPECT_EQ(parent.GetDlgItem(42), &sub);
    // The range 0 to -1 selects the whole text, so the next message replaces "abc" instead of
    // inserting into it.
    sub.SendMessage(EM_SETSEL, 0, -1);
    sub.SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("xyz"));
    CString text;
    sub.GetWindowText(text);
    EXPECT_STREQ(text, "xyz");
    EXPECT_EQ(sub.UnsubclassWindow(), edit);
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), nullptr);

    int deleted = 0;
    auto* self = new CSelfDeleting(&deleted);
    ASSERT_TRUE(self->CreateEx(0, AFX_WNDFRAMEORVIEW, "Self", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    // Saved beforehand because the object no longer exists once its window is destroyed.
    HWND selfWindow = self->m_hWnd;
    DestroyWindow(selfWindow);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(selfWindow), nullptr);
    DestroyWindow(plain);
}

constexpr UINT kPing = WM_APP + 9;
std::vector<HWND> heard;

class CListener : public CWnd {
public:
    LRESULT OnPing(WPARAM, LPARAM)
    {
        heard.push_back(m_hWnd);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListener, CWnd)
    ON_MESSAGE(kPing, OnPing)
END_MESSAGE_MAP()

TEST_F(WndTest, DescendantsHearBroadcastsAtEveryDepth)
{
    // SetUp clears only the other list, so this one is emptied here.
    heard.clear();
    CWnd top;
    ASSERT_TRUE(top.CreateEx(0, AFX_WNDFRAMEORVIEW, "Top", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr));
    CListener child, grandchild;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, CRect(0, 0, 100, 100), &top, 1));
    ASSERT_TRUE(grandchild.Create(nullptr, "grandchild", WS_VISIBLE, CRect(0, 0, 50, 50), &child, 2));
    top.SendMessageToDescendants(kPing);
    // The parent's handle comes before that of its own child, and the top window, which starts the
    // broadcast, is not in the list.
    EXPECT_EQ(heard, (std::vector<HWND>{child.m_hWnd, grandchild.m_hWnd}));
    heard.clear();
    // FALSE stops the broadcast at direct children, so the grandchild stays silent.
    top.SendMessageToDescendants(kPing, 0, 0, FALSE);
    EXPECT_EQ(heard, (std::vector<HWND>{child.m_hWnd}));
    EXPECT_EQ(grandchild.GetParent(), &child);
    EXPECT_EQ(grandchild.GetTopLevelParent(), &top);
    // Id 2 belongs to a child of a child, so the search has to go below the first level.
    EXPECT_EQ(top.GetDescendantWindow(2), &grandchild);
}

}  // namespace
