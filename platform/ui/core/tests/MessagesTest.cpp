// The message queue: retrieval order, filters, quitting, timers on the platform clock, a loop
// without a user ending, and exceptions escaping a window or timer procedure caught and reported.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "platform/afx/Exceptions.h"
#include "platform/base/Hooks.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/harness/MessageRecorder.h"
#include "platform/ui/harness/UiHarness.h"

using tkx::ui::MessageRecorder;

namespace {

// Exercises the message queue through one visible window whose procedure is the recorder's, so a
// test can see both what the queue hands out and what reaches the window. Some tests switch to the
// manual clock, on which Sleep and a waiting GetMessageA move the time, and timers become due at
// known points. Others throw from a handler or timer procedure and check the trace, the message
// box and the returned value. Boxes need their answers queued beforehand. The clock outlives a
// single test, so TearDown resets it after each one.
class Messages : public ::testing::Test {
protected:
    tkx::ui::UiHarness ui;
    MessageRecorder rec{"TkxMessagesTest"};
    HWND window = nullptr;

    void SetUp() override
    {
        window = CreateWindowExA(0, rec.ClassName(), "w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
        ui.Pump();
        rec.Clear();
    }
    void TearDown() override { tkx::hooks::ResetClock(); }
};

}  // namespace

TEST_F(Messages, PostedComeBeforePaintAndPaintBeforeTimers)
{
    tkx::hooks::SetManualClock(1000, 0);
    SetTimer(window, 3, 50, nullptr);
    // Moves the manual clock 60 ms on, past the 50 ms interval, so the timer is already due when
    // the loop starts.
    Sleep(60);
    // The paint and the timer are pending before anything is posted, yet the posted messages come
    // out first: the kind of message decides, not its age.
    InvalidateRect(window, nullptr, TRUE);
    PostMessageA(window, WM_USER + 1, 0, 0);
    PostMessageA(window, WM_USER + 2, 0, 0);
    std::vector<UINT> got;
    MSG m;
    for (int i = 0; i < 4 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        got.push_back(m.message);
        // Removing WM_PAINT does not clear it. The window has to be painted or validated through
        // dispatch, or the next peek would return WM_PAINT again instead of the timer.
        DispatchMessageA(&m);
    }
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_PAINT, WM_TIMER}));
    // The timer's next tick is 50 ms on; nothing is due meanwhile.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    Sleep(50);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_TRUE(KillTimer(window, 3));
    // Twice the interval, so a surviving timer would have shown itself.
    Sleep(100);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(KillTimer(window, 3));
}

TEST_F(Messages, FiltersAndNoRemoveLeaveOtherMessagesQueued)
{
    HWND other = CreateWindowExA(0, rec.ClassName(), "o", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    PostMessageA(other, WM_USER, 1, 0);
    PostMessageA(window, WM_USER + 5, 2, 0);
    MSG m;
    // The message for other was posted first, but the window filter passes over it. PM_NOREMOVE
    // leaves the match queued for the next call, which picks it by message range.
    ASSERT_TRUE(PeekMessageA(&m, window, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 5));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 5, WM_USER + 5, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2u);
    // Without a filter the oldest message comes up, still there after both filtered calls.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, other);
    // Thread messages (no window) come with a null filter.
    PostMessageA(nullptr, WM_APP, 7, 0);
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_APP));
    EXPECT_EQ(m.hwnd, nullptr);
}

TEST_F(Messages, QuitEndsTheLoopAndALoopWithoutUserOrWorkEnds)
{
    PostMessageA(window, WM_USER, 0, 0);
    PostQuitMessage(3);
    MSG m;
    int dispatched = 0;
    // GetMessageA returns 0 for WM_QUIT, so the loop body runs for WM_USER alone and m keeps the
    // exit code 3 in wParam.
    while (GetMessageA(&m, nullptr, 0, 0)) {
        DispatchMessageA(&m);
        ++dispatched;
    }
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_EQ(dispatched, 1);
    // Nothing left to wait for and nobody to wait on: the loop ends instead of hanging.
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    // The posted quit was already used up by the loop above, so this WM_QUIT comes from the queue
    // having nothing to wait for.
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(Messages, GetMessageWaitsForTimersOnTheManualClock)
{
    tkx::hooks::SetManualClock(0, 0);
    int ticks = 0;
    rec.SetHandler([&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT*) {
        // The third tick ends the loop. Three intervals of 1000 ms from a start at 0 put the clock
        // at 3000 or later, although nothing here sleeps.
        if (msg == WM_TIMER && ++ticks == 3) {
            KillTimer(h, 1);
            PostQuitMessage(0);
        }
        return false;
    });
    SetTimer(window, 1, 1000, nullptr);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0))
        DispatchMessageA(&m);
    EXPECT_EQ(ticks, 3);
    EXPECT_GE(timeGetTime(), 3000u);
}

TEST_F(Messages, ExceptionsEscapingAProcedureAreCaughtAndReported)
{
    rec.SetHandler([&](HWND, UINT msg, WPARAM w, LPARAM, LRESULT*) -> bool {
        // The framework's exceptions are thrown as pointers, unlike the standard ones below, so
        // both forms have to be caught.
        if (msg == WM_USER && w == 1)
            throw new CFileException(CFileException::fileNotFound, -1, "missing.kmx");
        if (msg == WM_USER && w == 2)
            throw std::bad_alloc();
        if (msg == WM_USER && w == 3)
            throw new CUserException;  // already told: no message box
        return false;
    });
    ui.AnswerMessageBox(IDOK);
    EXPECT_EQ(SendMessageA(window, WM_USER, 1, 0), 0);
    // One answer for each box. The third exception shows none, so no answer is queued for it and
    // none may be left over at the end.
    ui.AnswerMessageBox(IDOK);
    // Posted rather than sent, so this exception escapes while the pump is dispatching.
    PostMessageA(window, WM_USER, 2, 0);
    ui.Pump();
    EXPECT_EQ(SendMessageA(window, WM_USER, 3, 0), 0);
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    std::vector<std::string> caught = ui.Trace("exception ");
    ASSERT_EQ(caught.size(), 3u);
    EXPECT_NE(caught[0].find("missing.kmx"), std::string::npos);
    EXPECT_NE(caught[1].find("Out of memory."), std::string::npos);
    EXPECT_EQ(ui.Trace("messagebox ").size(), 4u);  // two boxes, each shown and answered
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(Messages, AnExceptionEscapingATimerProcedureIsCaughtAndReported)
{
    // A lambda without captures converts to a plain function pointer, which is what lParam must
    // hold below.
    TIMERPROC proc = [](HWND, UINT, UINT_PTR, DWORD) { throw std::runtime_error("the timer broke"); };
    ui.AnswerMessageBox(IDOK);
    // A WM_TIMER with a procedure in lParam is dispatched to that procedure instead of the
    // window's. Building the message by hand needs no running timer.
    MSG tick{window, WM_TIMER, 7, reinterpret_cast<LPARAM>(proc), 0, POINT{0, 0}};
    EXPECT_EQ(DispatchMessageA(&tick), 0);
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    std::vector<std::string> caught = ui.Trace("exception ");
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_NE(caught[0].find("the timer broke"), std::string::npos);
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(Messages, AnExceptionInCreateFailsTheCreation)
{
    // Set after SetUp has made its window, so it strikes only the creation below.
    rec.SetHandler([&](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) -> bool {
        if (msg == WM_CREATE)
            throw std::bad_alloc();
        return false;
    });
    ui.AnswerMessageBox(IDOK);
    EXPECT_EQ(CreateWindowExA(0, rec.ClassName(), "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(ui.Trace("exception ").size(), 1u);
}

TEST_F(Messages, TranslateMessageTurnsTypedKeysIntoCharacters)
{
    SetFocus(window);
    // Shift is held for this key, which is why the character checked below is 'A' and not 'a'.
    ui.Key('A', false, true);
    ui.Key(VK_F5);
    std::vector<UINT> keys = rec.Messages(window, {WM_KEYDOWN, WM_CHAR, WM_KEYUP});
    // Shift, A (with its character), F5 (without one).
    EXPECT_EQ(keys, (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP, WM_KEYDOWN, WM_KEYUP}));
    for (const auto& e : rec.Entries()) {
        if (e.message == WM_CHAR) {
            EXPECT_EQ(e.wParam, static_cast<WPARAM>('A'));
        }
    }
    // Registered messages are numbered from 0xC000 up. The name is compared without regard to
    // case, so the second call gets the same number.
    UINT first = RegisterWindowMessageA("TkxSomething");
    EXPECT_GE(first, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageA("tkxsomething"), first);
}
