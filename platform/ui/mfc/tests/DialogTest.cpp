// Dialog objects: modal runs with data exchange driven by scripted answers, validation that keeps
// the dialog open, Enter and Escape, modeless dialogs and their progress without a message pump,
// the owner, the focus helpers, exceptions in handlers, and message boxes of string resources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/FileDialog.h"
#include "platform/ui/core/ModalLoop.h"
#include "platform/ui/harness/UiHarness.h"
#include "platform/ui/mfc/AfxCtrls.h"
#include "platform/ui/mfc/DataExchange.h"
#include "platform/ui/mfc/Dialog.h"
#include "platform/ui/mfc/WndClasses.h"
#include "platform/ui/mfc/tests/DialogTestResources.h"
#include "platform/ui/resources/WinResources.h"

namespace {

using namespace dialog_test;

std::string Text(HWND window) { return tkx::ui::UiHarness::Text(window); }

// The click is sent and not posted, so its handlers have run when this returns and the next line
// can check the outcome.
void Press(HWND dialog, int id)
{
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// Most tests here run this dialog. It exchanges text, numbers, a check box, a radio group and two
// kinds of list, and its starting values are valid, so a bare OK passes validation.
class CValuesDlg : public CDialog {
public:
    explicit CValuesDlg(CWnd* parent = nullptr) : CDialog(kValues, parent) {}

    CString m_name = "Pine";
    int m_count = 18;
    int m_flag = 1;
    int m_size = 1;
    int m_codec = 1;
    CString m_item = "Beta";
    CEdit m_nameEdit;
    // Set during OnInitDialog and read after the run, when the window no longer exists.
    bool attachedAtInit = false;
    bool throwOnClick = false;
    // Counts the change notifications that reach the handler. It tells the user's edits from the
    // exchange's own writing, which must leave it at 0.
    int nameChanges = 0;

    BOOL OnInitDialog() override
    {
        // Looked up before the base class runs, because the base call performs the first exchange,
        // and the object has to be attached to its window by then.
        attachedAtInit = CWnd::FromHandlePermanent(m_hWnd) == this;
        return CDialog::OnInitDialog();
    }
    // One routine serves both directions, and dx says which. A validator comes right after the
    // exchange of its own control, since it reports on the control exchanged last. A failure
    // leaves by exception: values taken before it are already in the members, and later ones are
    // not read.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, kName, m_nameEdit);
        DDX_Text(dx, kName, m_name);
        DDV_MaxChars(dx, m_name, 8);
        DDX_Text(dx, kCount, m_count);
        DDV_MinMaxInt(dx, m_count, 1, 99);
        DDX_Check(dx, kFlag, m_flag);
        // The id is the first button of the group, and the member is the index within it: 0 for
        // kSmall, 1 for kMedium, 2 for kLarge.
        DDX_Radio(dx, kSmall, m_size);
        DDX_CBIndex(dx, kCodec, m_codec);
        DDX_LBString(dx, kList, m_item);
    }
    void OnNameChange() { ++nameChanges; }
    void OnThrow()
    {
        // Thrown as a pointer in the MFC manner, so the catcher has to delete it. The file name is
        // there to be found in the message shown to the user.
        if (throwOnClick)
            throw new CFileException(CFileException::fileNotFound, -1, "Valley.kmx");
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CValuesDlg, CDialog)
    ON_BN_CLICKED(kThrow, OnThrow)
    ON_EN_CHANGE(kName, OnNameChange)
END_MESSAGE_MAP()

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A dialog or message box that no test has scripted becomes a test failure.
        ui.OnUnanswered([](const std::string& what) { ADD_FAILURE() << "unanswered: " << what; });
        ASSERT_TRUE(main.CreateEx(0, AFX_WNDFRAMEORVIEW, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr));
    }
    // The source is global state, and the one set by the owner test leads to this fixture's main
    // window, which is about to be destroyed.
    void TearDown() override { tkx::mfc::SetMainWindowSource(nullptr); }

    // Built before the main window and destroyed after it, so the window lives within the harness.
    tkx::ui::UiHarness ui;
    CWnd main;
};

TEST_F(DialogTest, AModalDialogShowsItsMembersAndTakesTheControlsBackOnOk)
{
    CValuesDlg dlg(&main);
    // The script is queued ahead of DoModal, which does not return until the dialog has ended. The
    // lambda runs while the dialog is open.
    ui.AnswerDialog(
        [&](HWND d) {
            EXPECT_EQ(dlg.m_hWnd, d);
            EXPECT_FALSE(IsWindowEnabled(main.m_hWnd));  // the owner waits
            EXPECT_EQ(Text(GetDlgItem(d, kName)), "Pine");
            EXPECT_EQ(Text(GetDlgItem(d, kCount)), "18");
            EXPECT_EQ(IsDlgButtonChecked(d, kFlag), 1u);
            EXPECT_EQ(IsDlgButtonChecked(d, kMedium), 1u);
            EXPECT_EQ(SendDlgItemMessageA(d, kCodec, CB_GETCURSEL, 0, 0), 1);
            EXPECT_EQ(SendDlgItemMessageA(d, kList, LB_GETCURSEL, 0, 0), 1);
            EXPECT_EQ(CWnd::FromHandlePermanent(GetDlgItem(d, kName)), &dlg.m_nameEdit);
            // The exchange's own setting of the controls is not taken for the user's changes.
            EXPECT_EQ(dlg.nameChanges, 0);

            SetDlgItemTextA(d, kName, "Valley");
            // The same kind of write now counts once: the exchange is over and the handler hears
            // changes again.
            EXPECT_EQ(dlg.nameChanges, 1);
            // The blanks around the number are dropped on the way back, giving 36.
            SetDlgItemTextA(d, kCount, " 36 ");
            // The flag started at 1, so one click clears it to 0.
            Press(d, kFlag);
            Press(d, kLarge);
            SendDlgItemMessageA(d, kCodec, CB_SETCURSEL, 0, 0);
            SendDlgItemMessageA(d, kList, LB_SETCURSEL, 2, 0);
            Press(d, IDOK);
        },
        "Values");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.attachedAtInit);
    // Ending the dialog detaches both the dialog object and the edit that the exchange had
    // attached, so neither keeps a dead handle.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_nameEdit.m_hWnd, nullptr);
    EXPECT_TRUE(IsWindowEnabled(main.m_hWnd));
    EXPECT_STREQ(dlg.m_name, "Valley");
    EXPECT_EQ(dlg.m_count, 36);
    EXPECT_EQ(dlg.m_flag, 0);
    EXPECT_EQ(dlg.m_size, 2);
    EXPECT_EQ(dlg.m_codec, 0);
    EXPECT_STREQ(dlg.m_item, "Gamma");

    // Cancel leaves the members as they were; the object runs again.
    ui.AnswerDialog([](HWND d) {
        // Seven characters pass the limit of 8, so a Cancel that saved by mistake would change
        // m_name and be noticed.
        SetDlgItemTextA(d, kName, "Dropped");
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_STREQ(dlg.m_name, "Valley");
    EXPECT_EQ(ui.PendingAnswers(), 0u);
}

TEST_F(DialogTest, AFailedValidationTellsWhyAndKeepsTheDialogOnTheControl)
{
    struct Case {
        const char* name;
        const char* count;
        const char* message;
    };
    // Each row has exactly one bad field. "TooLongName" has 11 characters against a limit of 8.
    // Text that is no number, empty included, is refused by the parsing, so the range message
    // appears just for 150.
    const Case cases[] = {
        {"TooLongName", "5", "Please enter no more than 8 characters."},
        {"Valley", "150", "Please enter an integer between 1 and 99."},
        {"Valley", "many", "Please enter an integer."},
        {"Valley", "", "Please enter an integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.count);
        CValuesDlg dlg(&main);
        // Works out which control must hold the focus, by the same limit of 8 that the dialog
        // applies.
        int failedId = std::string(c.name).size() > 8 ? kName : kCount;
        ui.AnswerDialog([&](HWND d) {
            SetDlgItemTextA(d, kName, c.name);
            SetDlgItemTextA(d, kCount, c.count);
            // Queued from within the script, since the message box opens while the press of OK
            // below is still being handled.
            ui.AnswerMessageBox(IDOK, c.message);
            Press(d, IDOK);
            EXPECT_EQ(ui.PendingAnswers(), 0u);
            EXPECT_TRUE(IsWindow(d));  // still open
            EXPECT_EQ(GetFocus(), GetDlgItem(d, failedId));
            // Mended, OK ends it.
            SetDlgItemTextA(d, kName, "Valley");
            SetDlgItemTextA(d, kCount, "5");
            Press(d, IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_count, 5);
        EXPECT_STREQ(dlg.m_name, "Valley");
    }
}

TEST_F(DialogTest, EnterAndEscapeEndAModalDialog)
{
    struct Case {
        int key;
        INT_PTR result;
    };
    for (const Case& c : {Case{VK_RETURN, IDOK}, Case{VK_ESCAPE, IDCANCEL}}) {
        CValuesDlg dlg(&main);
        // The key passes through the modal loop's own dialog navigation, which turns Enter into
        // the default button and Escape into Cancel. Enter can succeed because the starting values
        // are valid.
        ui.AnswerDialog([&](HWND) { ui.Key(c.key); });
        EXPECT_EQ(dlg.DoModal(), c.result);
    }
}

// One member for each numeric overload of DDX_Text, so each conversion has its own control.
class CNumbersDlg : public CDialog {
public:
    CNumbersDlg() : CDialog(kNumbers) {}
    int i = 0;
    UINT u = 0;
    long l = 0;
    double d = 0;
    float f = 0;
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, kInt, i);
        DDX_Text(dx, kUInt, u);
        DDX_Text(dx, kLong, l);
        DDX_Text(dx, kDouble, d);
        DDX_Text(dx, kFloat, f);
    }
};

TEST_F(DialogTest, NumbersFollowTheParseRulesAndRefuseWhatDoesNotFit)
{
    CNumbersDlg dlg;
    ASSERT_TRUE(dlg.Create(kNumbers, &main));
    // Loading writes the members as the framework formats them.
    dlg.i = -7;
    // Above the largest int, 2147483647, so formatting it as signed would show a negative number.
    dlg.u = 4000000000u;
    // Does not fit in 32 bits, so this value relies on a platform whose long has 64.
    dlg.l = -9000000000L;
    dlg.d = 0.1;
    dlg.f = 2.5f;
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(Text(GetDlgItem(dlg.m_hWnd, kInt)), "-7");
    EXPECT_EQ(Text(GetDlgItem(dlg.m_hWnd, kUInt)), "4000000000");
    EXPECT_EQ(Text(GetDlgItem(dlg.m_hWnd, kLong)), "-9000000000");
    EXPECT_EQ(Text(GetDlgItem(dlg.m_hWnd, kDouble)), "0.1");
    EXPECT_EQ(Text(GetDlgItem(dlg.m_hWnd, kFloat)), "2.5");

    struct Case {
        int id;
        const char* text;
        const char* message;  // null: taken
        // One double serves for all the types, because the integers used here are small enough for
        // it to hold exactly.
        double value;
    };
    // The integer rows sit on the type's limits and one step past them. Hexadecimal, trailing text
    // and inner blanks are refused, while outer blanks and a sign are taken. 1e999 overflows a
    // double; 1e39 would fit a double but not a float, whose limit is about 3.4e38.
    const Case cases[] = {
        {kInt, "  -42\t", nullptr, -42},
        {kInt, "+17", nullptr, 17},
        {kInt, "-0", nullptr, 0},
        {kInt, "2147483647", nullptr, 2147483647.0},
        {kInt, "-2147483648", nullptr, -2147483648.0},
        {kInt, "2147483648", "Please enter an integer.", 0},
        {kInt, "12abc", "Please enter an integer.", 0},
        {kInt, "1 2", "Please enter an integer.", 0},
        {kInt, "-", "Please enter an integer.", 0},
        {kInt, "0x10", "Please enter an integer.", 0},
        {kUInt, "4294967295", nullptr, 4294967295.0},
        {kUInt, "4294967296", "Please enter a positive integer.", 0},
        {kUInt, "-1", "Please enter a positive integer.", 0},
        {kLong, "-9000000000", nullptr, -9000000000.0},
        {kDouble, " 1.5e3 ", nullptr, 1500},
        {kDouble, "-.25", nullptr, -0.25},
        {kDouble, "7.", nullptr, 7},
        {kDouble, "1e999", "Please enter a number.", 0},
        {kDouble, "inf", "Please enter a number.", 0},
        {kDouble, "nan", "Please enter a number.", 0},
        {kDouble, "1,5", "Please enter a number.", 0},
        {kDouble, "e5", "Please enter a number.", 0},
        {kFloat, "3.25", nullptr, 3.25},
        {kFloat, "1e39", "Please enter a number.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Writes valid text into all the controls again. Otherwise the text refused in an earlier
        // row would still be there and fail this row too.
        ASSERT_TRUE(dlg.UpdateData(FALSE));
        SetDlgItemTextA(dlg.m_hWnd, c.id, c.text);
        if (c.message)
            ui.AnswerMessageBox(IDOK, c.message);
        BOOL ok = dlg.UpdateData(TRUE);
        EXPECT_EQ(ui.PendingAnswers(), 0u);
        EXPECT_EQ(ok, c.message ? FALSE : TRUE);
        if (c.message) {
            // A refused entry puts the focus on its control. The row ends here because there is no
            // new value to compare.
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg.m_hWnd, c.id));
            continue;
        }
        // Picks the member that belongs to the row's control. The branches meet in double, the
        // type of the expected value.
        double got = c.id == kInt ? dlg.i : c.id == kUInt ? dlg.u : c.id == kLong ? static_cast<double>(dlg.l)
                                                                    : c.id == kDouble ? dlg.d : dlg.f;
        EXPECT_EQ(got, c.value);
    }
    dlg.DestroyWindow();
}

// Uses the same template as CValuesDlg but exchanges just the two list indexes.
class CIndexDlg : public CDialog {
public:
    CIndexDlg() : CDialog(kValues) {}
    int codec = 0;
    int listIndex = 0;
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_CBIndex(dx, kCodec, codec);
        DDX_LBIndex(dx, kList, listIndex);
    }
};

TEST_F(DialogTest, ListIndexesOutsideTheListSelectNothingAndNoSelectionGivesMinusOne)
{
    // As the expectations below show, the combo box has entries 0 and 1 and the list box 0 to 2.
    // Index 2 is therefore outside the first and inside the second.
    struct Case {
        int in;
        int shown;  // the selection the lists show
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, -1}, Case{7, -1}, Case{-1, -1}}) {
        SCOPED_TRACE(c.in);
        CIndexDlg dlg;
        dlg.codec = dlg.listIndex = c.in;
        ui.AnswerDialog([&](HWND d) {
            EXPECT_EQ(SendDlgItemMessageA(d, kCodec, CB_GETCURSEL, 0, 0), c.shown);
            EXPECT_EQ(Text(GetDlgItem(d, kCodec)), c.shown == 0 ? "None" : c.shown == 1 ? "Compact" : "");
            EXPECT_EQ(SendDlgItemMessageA(d, kList, LB_GETCURSEL, 0, 0), c.in == 2 ? 2 : c.shown);
            Press(d, IDOK);  // no choice made
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        // An index that matched nothing is not kept: 7 goes in, no entry is selected, and -1 comes
        // back.
        EXPECT_EQ(dlg.codec, c.shown);
    }
}

class CStringListsDlg : public CDialog {
public:
    CStringListsDlg() : CDialog(kValues) {}
    CString prefix, exact, item;
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_CBString(dx, kCodec, prefix);
        DDX_LBString(dx, kList, item);
    }
};

TEST_F(DialogTest, ListStringsSelectTheirItem)
{
    CStringListsDlg dlg;
    ASSERT_TRUE(dlg.Create(kValues, &main));
    // Both texts are beginnings of entries, and the second also differs in case. Loading selects
    // "Compact" and "Gamma", and saving then puts the full entries into the members.
    dlg.prefix = "Comp";
    dlg.item = "gam";
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(SendDlgItemMessageA(dlg.m_hWnd, kCodec, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessageA(dlg.m_hWnd, kList, LB_GETCURSEL, 0, 0), 2);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_STREQ(dlg.prefix, "Compact");
    EXPECT_STREQ(dlg.item, "Gamma");

    // The exact form refuses a prefix: nothing in a drop-down list is selected.
    SendDlgItemMessageA(dlg.m_hWnd, kCodec, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // An exchange object made by hand lets a single DDX call run outside DoDataExchange. FALSE
    // loads the control from the variable, and the TRUE one further down saves in the other
    // direction.
    CDataExchange load(&dlg, FALSE);
    CString partial = "Comp", none = "None";
    DDX_CBStringExact(&load, kCodec, partial);
    EXPECT_EQ(SendDlgItemMessageA(dlg.m_hWnd, kCodec, CB_GETCURSEL, 0, 0), -1);
    DDX_CBStringExact(&load, kCodec, none);
    EXPECT_EQ(SendDlgItemMessageA(dlg.m_hWnd, kCodec, CB_GETCURSEL, 0, 0), 0);
    CDataExchange save(&dlg, TRUE);
    CString taken;
    DDX_CBStringExact(&save, kCodec, taken);
    EXPECT_STREQ(taken, "None");
    // No selection in the list box gives the empty text.
    SendDlgItemMessageA(dlg.m_hWnd, kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // The variable still holds "None" from the combo box, so the empty result shows that it was
    // overwritten and not merely left alone.
    DDX_LBString(&save, kList, taken);
    EXPECT_STREQ(taken, "");
    dlg.DestroyWindow();
}

class CMissingControlDlg : public CDialog {
public:
    CMissingControlDlg() : CDialog(kNumbers) {}
    int value = 0;
    // Exchanges with id 4242, for which the dialog has no control, so both loading and saving
    // fail.
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 4242, value); }
};

TEST_F(DialogTest, AnExchangeWithAControlThatIsNotThereIsReported)
{
    CMissingControlDlg dlg;
    ui.AnswerMessageBox(IDOK, "not supported");
    ASSERT_TRUE(dlg.Create(kNumbers, &main));  // OnInitDialog's exchange fails; the dialog exists
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    // A second answer is needed, because the saving reports the missing control again, and this
    // time the failure also comes back as FALSE.
    ui.AnswerMessageBox(IDOK, "not supported");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(ui.PendingAnswers(), 0u);
}

class CProgressDlg : public CDialog {
public:
    // Names no template; the test passes it to Create instead.
    CProgressDlg() = default;
    CStatic m_prompt;
    CProgressCtrl m_bar;
    CString m_text = "Writing...Course Info";
    void DoDataExchange(CDataExchange* dx) override
    {
        // Two exchanges share the prompt's id: this one attaches the object, and the text exchange
        // below fills the same control.
        DDX_Control(dx, kPrompt, m_prompt);
        DDX_Control(dx, kBar, m_bar);
        DDX_Text(dx, kPrompt, m_text);
    }
    BOOL OnInitDialog() override
    {
        // The base call comes first because its exchange attaches m_bar. Before that the bar
        // object has no window to receive the range.
        CDialog::OnInitDialog();
        m_bar.SetRange(1, 4);
        m_bar.SetStep(1);
        return TRUE;
    }
};

TEST_F(DialogTest, AModelessProgressDialogStepsWithoutAPumpAndIsEchoed)
{
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(kProgress));
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(IsWindowEnabled(main.m_hWnd));  // modeless: the main window goes on
    EXPECT_EQ(Text(dlg.m_prompt.m_hWnd), "Writing...Course Info");
    // Drops what was traced while the dialog was being made, so that exactly the three steps below
    // remain.
    ui.ClearTrace();
    testing::internal::CaptureStderr();
    dlg.SetWindowText("Converting 'Valley.kmx' to KVHMO game format...");
    dlg.ShowWindow(SW_SHOWNORMAL);
    dlg.UpdateWindow();
    // The range starts at 1, so this step gives 2, the next gives 3 and the offset of 1 gives 4.
    // No messages are pumped in between.
    dlg.m_bar.StepIt();
    dlg.m_prompt.SetWindowText("Writing...Hole 1");
    dlg.m_bar.StepIt();
    dlg.m_bar.OffsetPos(1);
    int low = 0, high = 0;
    dlg.m_bar.GetRange(low, high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 4);
    EXPECT_EQ(dlg.m_bar.GetPos(), 4);
    EXPECT_TRUE(dlg.DestroyWindow());
    std::string echo = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ui.Trace("progress"), (std::vector<std::string>{"progress msctls_progress32#7202 2 (1..4)",
                                                              "progress msctls_progress32#7202 3 (1..4)",
                                                              "progress msctls_progress32#7202 4 (1..4)"}));
    // The echo joins the title, the prompt and the position. 3/4 is the state after "Hole 1" was
    // set and the second step was taken. A search is used because other states are echoed too.
    EXPECT_NE(echo.find("[status] Converting 'Valley.kmx' to KVHMO game format...: Writing...Hole 1 | 3/4"),
              std::string::npos)
        << echo;
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_bar.m_hWnd, nullptr);
}

TEST_F(DialogTest, AModelessDialogTakesItsKeysAndOkOrCancelDestroyIt)
{
    // A modeless dialog has no loop of its own, so its keys work only if the pump offers each
    // message to the windows first. A non-zero result means that the message was consumed.
    ui.SetMessageFilter([](MSG& msg) { return CWnd::WalkPreTranslateTree(nullptr, &msg) != 0; });
    struct Case {
        int key;
        const char* name;
    };
    for (const Case& c : {Case{VK_RETURN, "Enter"}, Case{VK_ESCAPE, "Escape"}}) {
        SCOPED_TRACE(c.name);
        CValuesDlg dlg;
        ASSERT_TRUE(dlg.Create(kValues, &main));
        dlg.ShowWindow(SW_SHOW);
        // Fixes the starting point, so that one Tab must land on the count field.
        dlg.GotoDlgCtrl(&dlg.m_nameEdit);
        ui.Key(VK_TAB);  // the dialog's own navigation
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg.m_hWnd, kCount));
        ui.Key(c.key);
        EXPECT_EQ(dlg.m_hWnd, nullptr);  // destroyed, the object kept
    }
    ui.SetMessageFilter(nullptr);
}

TEST_F(DialogTest, FocusDefaultButtonAndDialogUnits)
{
    CValuesDlg dlg;
    ASSERT_TRUE(dlg.Create(kValues, &main));
    dlg.ShowWindow(SW_SHOW);
    EXPECT_EQ(dlg.m_nIDHelp, kValues);
    // The low word is the default button's id and the high word the flag saying that there is one.
    // That is why later checks take LOWORD.
    EXPECT_EQ(dlg.GetDefID(), static_cast<DWORD>(MAKELONG(IDOK, DC_HASDEFID)));
    dlg.SetDefID(IDCANCEL);
    EXPECT_EQ(LOWORD(dlg.GetDefID()), IDCANCEL);
    // The focus helpers follow the tab order, in which the flag comes right after the count.
    dlg.GotoDlgCtrl(dlg.GetDlgItem(kCount));
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg.m_hWnd, kCount));
    dlg.NextDlgCtrl();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg.m_hWnd, kFlag));
    dlg.PrevDlgCtrl();
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg.m_hWnd, kCount));
    // Dialog units follow the dialog's font, the one its controls show.
    CRect units(0, 0, 4, 8);
    dlg.MapDialogRect(&units);
    // Loads the same template apart from the dialog, so the expected size comes from the
    // template's font and not from the window under test.
    SIZE base = tkx::ui::DialogBaseUnits([] {
        tkx::ui::DialogTemplate t;
        tkx::resources::LoadDialogTemplate(nullptr, MAKEINTRESOURCEA(kValues), t);
        return t;
    }());
    EXPECT_EQ(units.Width(), base.cx);
    EXPECT_EQ(units.Height(), base.cy);
    ASSERT_NE(dlg.GetFont(), nullptr);
    EXPECT_EQ(dlg.GetFont()->m_hObject, dlg.GetDlgItem(kCount)->GetFont()->m_hObject);
    // A dialog object outlives its window: PostNcDestroy does not delete it.
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_TRUE(dlg.Create(kValues, &main));
}

TEST_F(DialogTest, TheOwnerIsTheParentsTopLevelWindowOrTheMainWindow)
{
    // Static so that the lambda given to SetMainWindowSource can reach it without a capture.
    static CWnd* mainWindow = nullptr;
    mainWindow = &main;
    CWnd child;
    // A child cannot own a dialog, so looking for its owner has to climb to the top-level window,
    // which is main.
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, CRect(0, 0, 50, 50), &main, 3));
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, AFX_WNDFRAMEORVIEW, "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));

    EXPECT_EQ(tkx::mfc::SafeOwner(&child), main.m_hWnd);
    // With no parent and no source set yet there is no owner. After the next line the same call
    // finds the main window.
    EXPECT_EQ(tkx::mfc::SafeOwner(nullptr), nullptr);
    tkx::mfc::SetMainWindowSource([] { return mainWindow; });
    EXPECT_EQ(tkx::mfc::SafeOwner(nullptr), main.m_hWnd);
    // A given parent takes precedence over the main window.
    EXPECT_EQ(tkx::mfc::SafeOwner(&other), other.m_hWnd);

    // Without a parent, a modal dialog belongs to the main window, which waits for it.
    CValuesDlg dlg;
    ui.AnswerDialog([&](HWND d) {
        EXPECT_EQ(GetWindow(d, GW_OWNER), main.m_hWnd);
        EXPECT_FALSE(IsWindowEnabled(main.m_hWnd));
        // Only the owner is disabled; another top-level window stays usable.
        EXPECT_TRUE(IsWindowEnabled(other.m_hWnd));
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // A missing template makes no dialog.
    CDialog missing(4711u);
    // The failure shows as -1, which is neither IDOK nor IDCANCEL, so callers can tell it from an
    // answer.
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(missing.Create(4711u));

    // The file dialog takes its owner the same way.
    bool asked = false;
    // Answers the file dialog directly and captures the local flag by reference, so it must be
    // removed again before the test ends.
    tkx::ui::SetModalAnswerer([&](HWND d) {
        asked = true;
        EXPECT_EQ(GetWindow(d, GW_OWNER), main.m_hWnd);
        EXPECT_FALSE(IsWindowEnabled(main.m_hWnd));
        EndDialog(d, IDCANCEL);
        return true;
    });
    testing::internal::CaptureStderr();
    CFileDialog files(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, &child);
    EXPECT_EQ(files.DoModal(), IDCANCEL);
    testing::internal::GetCapturedStderr();
    // The checks inside the answerer count only if it ran, and this proves that it did.
    EXPECT_TRUE(asked);
    EXPECT_TRUE(files.IsKindOf(RUNTIME_CLASS(CDialog)));
    tkx::ui::SetModalAnswerer(nullptr);
}

TEST_F(DialogTest, AnExceptionInAHandlerIsReportedAndTheDialogGoesOn)
{
    CValuesDlg dlg(&main);
    dlg.throwOnClick = true;
    ui.AnswerDialog([&](HWND d) {
        // Matched by the file name carried in the exception, so the report must tell which file it
        // was about.
        ui.AnswerMessageBox(IDOK, "Valley.kmx");
        Press(d, kThrow);
        EXPECT_EQ(ui.PendingAnswers(), 0u);
        EXPECT_TRUE(IsWindow(d));
        // The dialog must still answer after the exception: a normal OK ends it with its usual
        // result.
        Press(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(ui.Trace("exception").empty());
}

TEST_F(DialogTest, AfxMessageBoxShowsAStringResource)
{
    ui.AnswerMessageBox(IDNO, "Loaded for a message box.");
    // The text is given by its resource id. IDNO is scripted so that the returned value can be
    // seen to be the answer and not a fixed IDYES.
    EXPECT_EQ(AfxMessageBox(kNotice, MB_YESNO), IDNO);
    EXPECT_EQ(ui.PendingAnswers(), 0u);
}

}  // namespace
