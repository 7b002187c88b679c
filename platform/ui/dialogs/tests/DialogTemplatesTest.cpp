// Dialogs from templates: pixel sizes from the dialog font's base units, controls and init data,
// focus, modal runs, default button, Enter, Escape and Tab, unanswered runs, the status echo.
#include <gtest/gtest.h>

#include "platform/ui/WinUser.h"
#include "platform/ui/backend/HeadlessBackend.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/harness/MessageRecorder.h"
#include "platform/ui/harness/UiHarness.h"

using tkx::ui::DialogItemTemplate;
using tkx::ui::DialogTemplate;

namespace {

// Builds two dialog templates in memory, runs them through the modeless and modal creation calls
// and compares the outcome with values worked out by hand. The fixture gives each test a fresh
// window system and a visible owner. Modal tests queue their answer first, because
// DialogBoxIndirectParamA returns only after the dialog has ended. A FormRun on the test's stack
// travels as the creation parameter to FormProc, which fills it during WM_INITDIALOG for the test
// to read afterwards.
DialogItemTemplate Item(const char* cls, const char* text, DWORD style, short x, short y, short cx, short cy, int id)
{
    DialogItemTemplate i;
    i.className = cls;
    i.text = text;
    i.style = WS_VISIBLE | style;
    i.x = x;
    i.y = y;
    i.cx = cx;
    i.cy = cy;
    i.id = id;
    return i;
}

// The progress dialog of the converter (resource 404).
DialogTemplate Progress()
{
    DialogTemplate t;
    // WS_VISIBLE is left out on purpose: one test checks that the dialog starts hidden, another
    // that nothing is echoed before ShowWindow. With DS_CENTER no x or y is needed.
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    t.cx = 282;
    t.cy = 47;
    t.caption = "Working...";
    t.pointSize = 8;
    t.faceName = "MS Sans Serif";
    t.items.push_back(Item("STATIC", "Prompt Goes Here...", SS_LEFT, 7, 8, 268, 10, 1165));
    t.items.push_back(Item(PROGRESS_CLASSA, "", WS_BORDER, 7, 26, 268, 14, 1166));
    return t;
}

// A small form: an edit, a list fed from init data, OK (default) and Cancel.
DialogTemplate Form()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.x = 10;
    t.y = 10;
    t.cx = 200;
    t.cy = 90;
    t.caption = "Form";
    t.pointSize = 8;
    t.faceName = "MS Sans Serif";
    t.items.push_back(Item("EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 7, 100, 12, 100));
    t.items.push_back(Item("COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 7, 25, 100, 60, 101));
    // Sits between the list and OK in tab order, so that Tab has a disabled control to pass over.
    t.items.push_back(Item("BUTTON", "Disabled", WS_TABSTOP | WS_DISABLED, 7, 45, 50, 14, 102));
    // OK and Cancel must stay the last two items: the test of unanswered runs removes them with
    // two pop_back calls.
    t.items.push_back(Item("BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 143, 7, 50, 14, IDOK));
    t.items.push_back(Item("BUTTON", "Cancel", WS_TABSTOP, 143, 25, 50, 14, IDCANCEL));
    // Each entry is a message sent to the control with that id; these two give the list the count
    // of 2 that FormProc reads.
    t.initData.push_back(tkx::ui::DialogInitEntry{101, CB_ADDSTRING, "None"});
    t.initData.push_back(tkx::ui::DialogInitEntry{101, CB_ADDSTRING, "Compact"});
    return t;
}

// Results of one modal run. It must outlive the DialogBoxIndirectParamA call, since the dialog
// keeps a raw pointer to it.
struct FormRun {
    int initCount = 0;
    HWND focusAtInit = nullptr;
    int comboItems = 0;
};

INT_PTR FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null for messages that arrive before WM_INITDIALOG has stored the pointer; the other
    // branches therefore must not use it without a check.
    auto* run = reinterpret_cast<FormRun*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        // The value read at the top predates the store, so it is taken again from lParam.
        run = reinterpret_cast<FormRun*>(lParam);
        ++run->initCount;
        run->focusAtInit = reinterpret_cast<HWND>(wParam);
        run->comboItems = static_cast<int>(SendDlgItemMessageA(dialog, 101, CB_GETCOUNT, 0, 0));
        // TRUE lets the dialog manager put the focus on the control named in wParam; FALSE would
        // mean that the procedure had set the focus itself.
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            // The button id becomes the return value of the modal call, which is how the tests
            // tell OK from Cancel.
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// Member order matters. The harness resets the window system in its constructor, so it must come
// before the recorder that registers the owner's class. On the way out the recorder goes first;
// the harness then destroys the owner, whose last messages fall through to DefWindowProc.
class DialogTemplates : public ::testing::Test {
protected:
    tkx::ui::UiHarness ui;
    tkx::ui::MessageRecorder rec{"TkxDialogOwner"};
    HWND owner = nullptr;
    void SetUp() override
    {
        // Turns a dialog that nobody answered into a test failure instead of a silent default. A
        // test that wants the default must clear this callback first.
        ui.OnUnanswered([](const std::string& what) { ADD_FAILURE() << "unanswered: " << what; });
        owner = CreateWindowExA(0, rec.ClassName(), "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                                nullptr, nullptr, nullptr);
        ui.Pump();
    }
};

RECT RectIn(HWND control, HWND dialog)
{
    RECT r;
    GetWindowRect(control, &r);
    // A RECT is laid out as two POINTs, so a count of 2 converts both corners from screen to the
    // dialog's client coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

TEST_F(DialogTemplates, SizesComeFromTheFixedBaseUnitsOfTheDialogFont)
{
    DialogTemplate t = Progress();
    // Liberation Sans for "MS Sans Serif" 8: 6 x 12 pixels to 4 x 8 dialog units.
    SIZE base = tkx::ui::DialogBaseUnits(t);
    EXPECT_EQ(base.cx, 6);
    EXPECT_EQ(base.cy, 12);
    HWND d = CreateDialogIndirectParamA(nullptr, &t, owner, nullptr, 0);
    ASSERT_TRUE(d);
    EXPECT_FALSE(IsWindowVisible(d));  // the template is not WS_VISIBLE
    RECT client;
    GetClientRect(d, &client);
    EXPECT_EQ(client.right, 423);   // 282 * 6 / 4
    EXPECT_EQ(client.bottom, 71);   // 47 * 12 / 8, rounded
    RECT window;
    GetWindowRect(d, &window);
    EXPECT_EQ(window.right - window.left, 423 + 2 * 3);  // a modal frame of three pixels
    EXPECT_EQ(window.bottom - window.top, 71 + 19 + 2 * 3);
    // The harness screen is 1024 wide and the window 423 + 6 = 429, so the left edge is 595 / 2 =
    // 297 after integer division.
    EXPECT_EQ(window.left, (1024 - 429) / 2);  // centred on the screen
    RECT prompt = RectIn(GetDlgItem(d, 1165), d);
    EXPECT_EQ(prompt.left, 11);   // 7 * 6 / 4 = 10.5, rounded
    EXPECT_EQ(prompt.top, 12);
    // 268 * 6 / 4 = 402 across and 10 * 12 / 8 = 15 down.
    EXPECT_EQ(prompt.right - prompt.left, 402);
    EXPECT_EQ(prompt.bottom - prompt.top, 15);
    RECT bar = RectIn(GetDlgItem(d, 1166), d);
    // 26 * 12 / 8 = 39, and the height is 14 * 12 / 8 = 21.
    EXPECT_EQ(bar.top, 39);
    EXPECT_EQ(bar.bottom - bar.top, 21);
    // The progress bar's item as edges: 7 + 268 = 275 and 26 + 14 = 40. The bottom maps to 40 * 12
    // / 8 = 60, which is 39 + 21, so MapDialogRect has to agree with the layout, rounding
    // included.
    RECT mapped{7, 26, 275, 40};
    MapDialogRect(d, &mapped);
    EXPECT_EQ(mapped.left, bar.left);
    EXPECT_EQ(mapped.bottom, bar.bottom);
    // Every control has the dialog's font.
    HFONT f = reinterpret_cast<HFONT>(SendMessageA(d, WM_GETFONT, 0, 0));
    // Checked first, since two null fonts would also compare equal below.
    EXPECT_TRUE(f);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendDlgItemMessageA(d, 1165, WM_GETFONT, 0, 0)), f);
    EXPECT_TRUE(tkx::ui::IsModelessDialog(d));
    DestroyWindow(d);
}

TEST_F(DialogTemplates, ControlsExistWithTheirInitDataBeforeInitDialogWhichGivesTheFocus)
{
    DialogTemplate t = Form();
    FormRun run;
    ui.AnswerDialog([&](HWND d) {
        EXPECT_FALSE(IsWindowEnabled(owner));
        EXPECT_EQ(GetFocus(), GetDlgItem(d, 100));  // the first tab stop
        EXPECT_EQ(SendDlgItemMessageA(d, 100, EM_GETSEL, 0, 0) >= 0, true);
        // No button has the id 42, so getting it back proves that the result came from this call
        // and not from a pressed button.
        EndDialog(d, 42);
    }, "Form");
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &t, owner, FormProc, reinterpret_cast<LPARAM>(&run)), 42);
    EXPECT_EQ(run.initCount, 1);
    EXPECT_EQ(run.comboItems, 2);
    EXPECT_TRUE(run.focusAtInit != nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(ui.Trace("dialog ").size(), 1u);
}

TEST_F(DialogTemplates, EnterTakesTheDefaultButtonEscapeCancelsTabSkipsDisabledControls)
{
    // The key sequences start from the edit, the first tab stop, and each one must end the dialog,
    // or the modal call below would go on to look for another answer.
    struct Case {
        const char* name;
        std::function<void(HWND)> keys;
        INT_PTR expected;
    } cases[] = {
        {"enter in the edit", [&](HWND) { ui.Key(VK_RETURN); }, IDOK},
        {"escape", [&](HWND) { ui.Key(VK_ESCAPE); }, IDCANCEL},
        {"tab to cancel, then enter",
         [&](HWND d) {
             ui.Key(VK_TAB);  // the list
             EXPECT_EQ(GetFocus(), GetDlgItem(d, 101));
             ui.Key(VK_TAB);  // past the disabled button to OK
             EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK));
             ui.Key(VK_TAB);
             EXPECT_EQ(GetFocus(), GetDlgItem(d, IDCANCEL));
             // Cancel with the focus is the default now; OK is not.
             EXPECT_TRUE(SendDlgItemMessageA(d, IDCANCEL, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
             EXPECT_FALSE(SendDlgItemMessageA(d, IDOK, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
             ui.Key(VK_RETURN);
         },
         IDCANCEL},
        {"shift tab wraps to cancel",
         [&](HWND d) {
             // Backwards from the first tab stop leads round to the last one, Cancel.
             ui.Key(VK_TAB, false, true);
             EXPECT_EQ(GetFocus(), GetDlgItem(d, IDCANCEL));
             ui.Key(VK_SPACE);
         },
         IDCANCEL},
        {"the close box", [&](HWND d) { SendMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); ui.Pump(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Template and run are built anew, so no case sees what an earlier one left behind.
        DialogTemplate t = Form();
        FormRun run;
        ui.AnswerDialog(c.keys);
        EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &t, owner, FormProc, reinterpret_cast<LPARAM>(&run)), c.expected);
        // Zero shows that the dialog really consumed this case's answer.
        EXPECT_EQ(ui.PendingAnswers(), 0u);
    }
}

TEST_F(DialogTemplates, WithoutAnAnswerTheDefaultButtonIsPressedAndReported)
{
    // Replaces the fixture's failing callback; the harness still collects the unanswered texts,
    // which are counted below.
    ui.OnUnanswered(nullptr);
    DialogTemplate t = Form();
    FormRun run;
    testing::internal::CaptureStderr();
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &t, owner, FormProc, reinterpret_cast<LPARAM>(&run)), IDOK);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[dialog] Form: no answer, pressing 'OK' (1)"), std::string::npos);
    ASSERT_EQ(ui.Unanswered().size(), 1u);

    // A dialog whose buttons never end it still ends, cancelled.
    t.items.pop_back();
    // Cancel and OK are both gone now, and the null procedure below ends nothing either.
    t.items.pop_back();
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &t, owner, nullptr, 0), IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTemplates, AModelessDialogEchoesItsStatusAndEndsWithDestroyWindow)
{
    DialogTemplate t = Progress();
    HWND d = CreateDialogIndirectParamA(nullptr, &t, nullptr, nullptr, 0);
    ASSERT_TRUE(d);
    // The range 1 to 21 lifts the position to 1, and PBM_STEPIT adds the default step of 10, hence
    // 1/21 and then 11/21 below.
    SendDlgItemMessageA(d, 1166, PBM_SETRANGE, 0, MAKELPARAM(1, 21));
    testing::internal::CaptureStderr();
    SetWindowTextA(d, "Converting 'Valley.kmx' to KVHMO game format...");
    ShowWindow(d, SW_SHOW);
    SetDlgItemTextA(d, 1165, "Writing...Course Info");
    SendDlgItemMessageA(d, 1166, PBM_STEPIT, 0, 0);
    SetDlgItemTextA(d, 1165, "Writing...Course Info");  // no change, no line
    DestroyWindow(d);
    std::string err = testing::internal::GetCapturedStderr();
    // Comparing the whole output also catches surplus lines. The three come from ShowWindow, the
    // first text change and the step.
    EXPECT_EQ(err,
              "[status] Converting 'Valley.kmx' to KVHMO game format...: Prompt Goes Here... | 1/21\n"
              "[status] Converting 'Valley.kmx' to KVHMO game format...: Writing...Course Info | 1/21\n"
              "[status] Converting 'Valley.kmx' to KVHMO game format...: Writing...Course Info | 11/21\n");
    // Text set before the dialog was shown echoes nothing; a modal dialog echoes nothing.
}
