// Activation, focus and input: their messages, a disabled window taking no focus, no mouse, key
// or dropped-file input, modal loops disabling their owner, and the two key-state tables.
#include <gtest/gtest.h>

#include "platform/ui/WinUser.h"
#include "platform/ui/core/ModalLoop.h"
#include "platform/ui/core/UiInput.h"
#include "platform/ui/harness/MessageRecorder.h"
#include "platform/ui/harness/UiHarness.h"
#include "platform/ui/shell/ShellApi.h"

using tkx::ui::MessageRecorder;

namespace {

// Builds one small window tree, a visible top-level frame with two children, and checks where
// activation, focus, mouse, key and dropped-file input end up in it. The windows share the
// recorder's class, so a single log holds their messages in the order they arrived. SetUp pumps
// and clears that log before a test starts. The tests then drive the tree through Win32 calls,
// harness input or keys queued with DeliverKey, and compare the log with the focus, capture and
// key state. A handler set on the recorder can look into a message while it is running, or answer
// it by storing a result and returning true.
class FocusInput : public ::testing::Test {
protected:
    tkx::ui::UiHarness ui;
    MessageRecorder rec{"TkxFocusTest"};
    HWND frame = nullptr, left = nullptr, right = nullptr;

    void SetUp() override
    {
        frame = CreateWindowExA(0, rec.ClassName(), "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
        // For a WS_CHILD window the menu argument carries the control id, here 1 and below 2.
        left = CreateWindowExA(0, rec.ClassName(), "left", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(1)), nullptr, nullptr);
        right = CreateWindowExA(0, rec.ClassName(), "right", WS_CHILD | WS_VISIBLE, 200, 0, 100, 100, frame,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(2)), nullptr, nullptr);
        // Pump before clearing: messages still queued from the creation would otherwise be logged
        // during the test.
        ui.Pump();
        rec.Clear();
    }
};

}  // namespace

TEST_F(FocusInput, ActivationAndFocusMessages)
{
    // Created visible, so it takes the activation from frame; SetFocus(left) then has to switch
    // top-level windows as well as move the focus.
    HWND other = CreateWindowExA(0, rec.ClassName(), "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 50, 200, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetActiveWindow(), other);
    SetFocus(left);  // activates the frame first
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_EQ(GetFocus(), left);
    std::vector<std::pair<HWND, UINT>> seen;
    // Two entries are filtered out and so are missing from the expected list: other gaining the
    // focus, and frame losing it, as it does when the focus passes on to left.
    for (const auto& e : rec.Entries())
        if (e.message == WM_NCACTIVATE || e.message == WM_ACTIVATE || e.message == WM_KILLFOCUS || e.message == WM_SETFOCUS)
            if (!(e.window == other && e.message == WM_SETFOCUS) && !(e.window == frame && e.message == WM_KILLFOCUS))
                seen.emplace_back(e.window, e.message);
    // The frame is activated (and takes the focus itself, as activation gives it), then the
    // focus moves on to the child.
    ASSERT_GE(seen.size(), 7u);
    // The log was not cleared after other was created, so it starts with that activation. Only the
    // last seven entries belong to SetFocus(left), and the size check above keeps seen.end() - 7
    // inside the vector.
    std::vector<std::pair<HWND, UINT>> tail(seen.end() - 7, seen.end());
    EXPECT_EQ(tail, (std::vector<std::pair<HWND, UINT>>{{other, WM_NCACTIVATE},
                                                         {other, WM_ACTIVATE},
                                                         {other, WM_KILLFOCUS},
                                                         {frame, WM_NCACTIVATE},
                                                         {frame, WM_ACTIVATE},
                                                         {frame, WM_SETFOCUS},
                                                         {left, WM_SETFOCUS}}));
    rec.Clear();
    SetFocus(right);
    // The null window collects from the whole log, so one list shows the loss coming before the
    // gain.
    EXPECT_EQ(rec.Messages(nullptr, {WM_KILLFOCUS, WM_SETFOCUS}), (std::vector<UINT>{WM_KILLFOCUS, WM_SETFOCUS}));
    EXPECT_EQ(rec.Entries()[0].window, left);
}

TEST_F(FocusInput, ADisabledWindowTakesNoFocusAndLosesIt)
{
    SetFocus(left);
    rec.Clear();
    // EnableWindow returns whether the window was disabled before, not whether the call worked.
    EXPECT_TRUE(EnableWindow(left, FALSE) == FALSE);  // it was enabled
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(rec.Messages(left, {WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE}),
              (std::vector<UINT>{WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE}));
    EXPECT_EQ(SetFocus(left), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(left));
    // A child of a disabled window takes no focus either.
    HWND inner = CreateWindowExA(0, rec.ClassName(), "inner", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, left, nullptr, nullptr,
                                 nullptr);
    EXPECT_EQ(SetFocus(inner), nullptr);
    EXPECT_TRUE(EnableWindow(left, TRUE));  // it was disabled
    SetFocus(inner);
    EXPECT_EQ(GetFocus(), inner);
    // SetCapture returns the previous holder, which is null here.
    EXPECT_TRUE(SetCapture(inner) == nullptr && GetCapture() == inner);
    EnableWindow(frame, FALSE);  // the focus and the capture leave the whole disabled tree
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(FocusInput, NoInputReachesADisabledWindow)
{
    // The baseline: one press and one release arrive while left is enabled, so the zero counts
    // below come from disabling.
    ui.Click(left, POINT{10, 10});
    EXPECT_EQ(rec.Count(WM_LBUTTONDOWN, left), 1u);
    EXPECT_EQ(rec.Count(WM_LBUTTONUP, left), 1u);

    // A disabled child: the click goes to its enabled parent, never to it.
    EnableWindow(left, FALSE);
    rec.Clear();
    ui.Click(left, POINT{10, 10});
    EXPECT_EQ(rec.Count(WM_LBUTTONDOWN, left), 0u);
    EXPECT_EQ(rec.Count(WM_LBUTTONDOWN, frame), 1u);
    // Enabled again so that the next part depends on the frame's state alone.
    EnableWindow(left, TRUE);

    // A disabled top-level window: nothing, and a beep.
    SetFocus(left);
    // This also takes the focus from left, so the X key below has no focus window to go to.
    EnableWindow(frame, FALSE);
    rec.Clear();
    unsigned beeps = ui.Beeps();
    ui.Click(left, POINT{10, 10});
    ui.Key('X');
    EXPECT_EQ(rec.Count(WM_LBUTTONDOWN), 0u);
    EXPECT_EQ(rec.Count(WM_KEYDOWN, left), 0u);
    EXPECT_GT(ui.Beeps(), beeps);

    // Input queued while enabled is dropped when the window is disabled before it is taken.
    EnableWindow(frame, TRUE);
    // Enabling the frame does not bring the focus back, so it is set again before the key is
    // queued.
    SetFocus(left);
    // DeliverKey queues the key without pumping, which leaves room to disable the frame before the
    // key is taken.
    tkx::ui::DeliverKey(WM_KEYDOWN, 'Q', 'q');
    EnableWindow(frame, FALSE);
    ui.Pump();
    EXPECT_EQ(rec.Count(WM_KEYDOWN, left), 0u);
    // WM_CHAR is made from a WM_KEYDOWN that has been taken, so dropping the key must drop its
    // character too.
    EXPECT_EQ(rec.Count(WM_CHAR, left), 0u);
}

TEST_F(FocusInput, DroppedFilesReachOnlyAnEnabledWindowThatTakesThem)
{
    std::vector<std::string> paths{"/data/a.kmx", "/data/b.kmx"};
    EXPECT_FALSE(ui.Drop(left, paths));  // nobody accepts files
    DragAcceptFiles(frame, TRUE);
    ASSERT_TRUE(ui.Drop(left, paths, true));  // the frame, left's ancestor, takes them
    ASSERT_EQ(rec.Count(WM_DROPFILES, frame), 1u);
    for (const auto& e : rec.Entries()) {
        if (e.message != WM_DROPFILES)
            continue;
        // WM_DROPFILES carries the drop handle in wParam. Its receiver has to release it with
        // DragFinish, which this loop does because no handler is set.
        HDROP drop = reinterpret_cast<HDROP>(e.wParam);
        // The index 0xFFFFFFFF asks for the number of files instead of a name: two paths give 2.
        EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
        DragFinish(drop);
    }
    rec.Clear();
    EnableWindow(frame, FALSE);
    // The frame still accepts files here, so the refusal comes from its being disabled.
    EXPECT_FALSE(ui.Drop(left, paths));
    EXPECT_EQ(rec.Count(WM_DROPFILES), 0u);
    EXPECT_FALSE(ui.Trace("drop ").empty());
}

TEST_F(FocusInput, AModalLoopDisablesItsOwnerAndGivesItBack)
{
    SetFocus(left);
    // Starts as true, so the check below passes only if WM_ENTERIDLE really arrived while the
    // owner was disabled.
    bool ownerEnabledInside = true;
    rec.SetHandler([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        // The box opens inside the frame's own message, so the SendMessageA below returns only
        // once the box has closed, with the chosen button as its result.
        if (h == frame && m == WM_USER) {
            *r = MessageBoxA(frame, "Replace it?", "Question", MB_YESNO);
            return true;
        }
        // An idle modal loop sends WM_ENTERIDLE to its owner, which gives a look at the frame from
        // inside the loop.
        if (h == frame && m == WM_ENTERIDLE)
            ownerEnabledInside = IsWindowEnabled(frame) != 0;
        return false;
    });
    // The answer has to be queued first, since the send below does not return until the box is
    // answered.
    ui.AnswerMessageBox(IDNO, "Replace");
    EXPECT_EQ(SendMessageA(frame, WM_USER, 0, 0), IDNO);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_EQ(GetActiveWindow(), frame);
    // One WM_ENABLE for disabling the owner and one for enabling it again.
    EXPECT_EQ(rec.Count(WM_ENABLE, frame), 2u);
    EXPECT_EQ(ui.Trace("disable ").size(), 1u);
    EXPECT_EQ(tkx::ui::ModalDepth(), 0);
    EXPECT_TRUE(ui.Unanswered().empty());
}

TEST_F(FocusInput, KeyStateFollowsTakenMessagesAsyncStateFollowsTheKeys)
{
    SetFocus(left);
    bool controlSeenWithS = false;
    rec.SetHandler([&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
        // A negative result means the high bit is set, that is, the key is down. It is read while
        // S is handled, when Ctrl is already up physically.
        if (m == WM_KEYDOWN && w == 'S')
            controlSeenWithS = GetKeyState(VK_CONTROL) < 0;
        return false;
    });
    tkx::ui::DeliverKey(WM_KEYDOWN, VK_CONTROL);
    tkx::ui::DeliverKey(WM_KEYDOWN, 'S', 0x13);
    tkx::ui::DeliverKey(WM_KEYUP, 'S');
    tkx::ui::DeliverKey(WM_KEYUP, VK_CONTROL);
    // Delivered, not yet taken: the physical state has Ctrl up again, the queue state not yet down.
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);
    ui.Pump();
    EXPECT_TRUE(controlSeenWithS);
    // By now the pump has taken Ctrl's release as well as its press.
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 1, 1);  // toggled once
    ui.HoldKey(VK_SHIFT, true);
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    // The sign bit survives the OR, so the result is negative if either the left or the general
    // Shift key is down.
    EXPECT_LT(GetKeyState(VK_LSHIFT) | GetKeyState(VK_SHIFT), 0);
    // Changes the physical table alone: left Ctrl shows up under the general VK_CONTROL there,
    // while the queue state stays up.
    tkx::ui::SetAsyncKeyState(VK_LCONTROL, true);
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0);
    // WindowsTest.cpp counts on the same values: 1024 as a maximised client width and 19 as the
    // caption's part of a frame.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
}
