// The notes program driven headless as a person would use it: its menus and tool bar follow
// the open notes, the progress dialog shows every step without a message pump, the settings
// dialog exchanges its data and validates it, the options sheet keeps its pages' values only on
// OK, dropped files open, and the screen looks as stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/ui/app/CommandLineInfo.h"
#include "platform/ui/backend/ImageFiles.h"
#include "platform/ui/core/UiTrace.h"
#include "platform/ui/harness/UiHarness.h"
#include "platform/ui/registry/tests/support/TempRegistry.h"
#include "support/Jotter.h"

using namespace jotter;
using tkx::ui::TraceKind;

namespace {

const std::string kExpectations = TKX_SAMPLE_EXPECTATIONS;

// The screen as stored (TKX_UPDATE_EXPECTATIONS=1 stores it).
void ExpectScreen(const tkx::ui::UiHarness& ui, const std::string& name, const std::string& scratch)
{
    EXPECT_EQ(ui.CompareScreen(kExpectations + "/" + name, scratch), "");
}

bool ButtonEnabled(CToolBar& bar, UINT id) { return bar.SendMessage(TB_ISBUTTONENABLED, id) != 0; }

HWND FindDescendant(HWND parent, int id)
{
    for (HWND c = GetTopWindow(parent); c; c = GetNextWindow(c, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(c) == id)
            return c;
        if (HWND below = FindDescendant(c, id))
            return below;
    }
    return nullptr;
}

std::vector<HWND> MdiChildren(CMDIFrameWnd* frame)
{
    std::vector<HWND> children;
    for (HWND c = GetTopWindow(frame->m_hWndMDIClient); c; c = GetNextWindow(c, GW_HWNDNEXT))
        if (IsWindowVisible(c))
            children.push_back(c);
    return children;
}

// The texts of a popup of the window's menu bar, found by its title.
std::vector<std::string> PopupTexts(HWND window, const std::string& title)
{
    std::vector<std::string> texts;
    HMENU bar = GetMenu(window);
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        char text[128] = {};
        GetMenuStringA(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        if (title != text)
            continue;
        HMENU popup = GetSubMenu(bar, i);
        for (int k = 0; k < GetMenuItemCount(popup); ++k) {
            char item[256] = {};
            GetMenuStringA(popup, static_cast<UINT>(k), item, sizeof item, MF_BYPOSITION);
            texts.push_back(item);
        }
    }
    return texts;
}

class Jotter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui.OnUnanswered([](const std::string& what) { ADD_FAILURE() << "no answer for " << what; });
        WriteNote("alpha.note", {"First line of alpha", "Second line"});
        WriteNote("beta.note", {"Beta"});
        const char* argv[] = {"jotter"};
        tkx::app::SetCommandLine(1, argv);
        app = std::make_unique<CJotterApp>();
        ASSERT_TRUE(app->InitApplication());
        ASSERT_TRUE(app->InitInstance());
        frame = static_cast<CJotterFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        ui.SetMessageFilter([this](MSG& msg) { return app->PreTranslateMessage(&msg) != 0; });
        Idle();
    }
    void TearDown() override
    {
        ui.SetMessageFilter(nullptr);
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        app->ExitInstance();
        app.reset();
        tkx::app::SetCommandLine(0, nullptr);
    }

    void WriteNote(const std::string& name, const std::vector<std::string>& lines)
    {
        std::ofstream out(dir / name);
        for (const std::string& line : lines)
            out << line << "\n";
    }
    std::string Path(const std::string& name) const { return dir / name; }
    // Messages, then the idle time in which bars and the status line are brought up to date.
    void Idle()
    {
        ui.Pump();
        for (LONG count = 0; app->OnIdle(count); ++count) {
        }
        ui.Pump();  // what the idle time changed is painted
    }
    void Open(const std::string& name)
    {
        ui.AnswerFileDialog(IDOK, Path(name));
        EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_FILE_OPEN));
        Idle();
    }
    std::string Status() const { return tkx::ui::UiHarness::StatusText(frame->m_wndStatusBar.m_hWnd); }
    bool Greyed(UINT id) { return (ui.MenuState(frame->m_hWnd, id) & MF_GRAYED) != 0; }

    tkx::test::TempRegistry registry;
    tkx::test::TempDir dir;
    tkx::ui::UiHarness ui;
    std::unique_ptr<CJotterApp> app;
    CJotterFrame* frame = nullptr;
};

TEST_F(Jotter, StartsEmptyReadyAndWithOnlyWhatCanRunEnabled)
{
    EXPECT_EQ(ui.Title(frame->m_hWnd), "Jotter");
    EXPECT_EQ(Status(), "Ready");
    EXPECT_TRUE(MdiChildren(frame).empty());
    EXPECT_EQ(ui.MenuState(frame->m_hWnd, ID_FILE_SAVE), 0xFFFFFFFFu);  // not in the frame's own menu
    EXPECT_TRUE(Greyed(ID_FILE_MRU_FILE1));                              // no recent files yet
    EXPECT_FALSE(Greyed(ID_TOOLS_PROGRESS));
    EXPECT_NE(ui.MenuState(frame->m_hWnd, ID_VIEW_TOOLBAR) & MF_CHECKED, 0u);
    // The tool bar's Save has no handler without a note: disabled.
    EXPECT_FALSE(ButtonEnabled(frame->m_wndToolBar, ID_FILE_SAVE));
    EXPECT_TRUE(ButtonEnabled(frame->m_wndToolBar, ID_FILE_OPEN));
    // A menu item's prompt while it is selected, then "Ready" again.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_FILE_OPEN, MF_STRING), reinterpret_cast<LPARAM>(GetMenu(frame->m_hWnd)));
    EXPECT_EQ(Status(), "Open a note");

    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    Idle();
    EXPECT_EQ(Status(), "Ready");
    ExpectScreen(ui, "empty.png", dir.path());
}

TEST_F(Jotter, NotesOpenOnceSwapTheMenuAndAreListedInTheWindowMenu)
{
    Open("alpha.note");
    ASSERT_EQ(MdiChildren(frame).size(), 1u);
    HWND alpha = MdiChildren(frame)[0];
    EXPECT_EQ(ui.Title(alpha), "alpha.note");
    EXPECT_FALSE(Greyed(ID_FILE_SAVE));  // the note's menu, where the document saves
    EXPECT_TRUE(ButtonEnabled(frame->m_wndToolBar, ID_FILE_SAVE));

    // The same file again is the same note.
    Open("alpha.note");
    EXPECT_EQ(MdiChildren(frame).size(), 1u);

    Open("beta.note");
    ASSERT_EQ(MdiChildren(frame).size(), 2u);
    std::vector<std::string> window = PopupTexts(frame->m_hWnd, "&Window");
    int listed = 0;
    for (const std::string& text : window)
        listed += (text.find("alpha.note") != std::string::npos) + (text.find("beta.note") != std::string::npos);
    EXPECT_EQ(listed, 2);
    // Both are now recent files (the list is brought up to date as the popup opens).
    ui.MenuState(frame->m_hWnd, ID_FILE_MRU_FILE1);
    std::vector<std::string> file = PopupTexts(frame->m_hWnd, "&File");
    int recent = 0;
    for (const std::string& text : file)
        recent += text.find(".note") != std::string::npos;
    EXPECT_EQ(recent, 2);
    ExpectScreen(ui, "two-notes.png", dir.path());

    // Closing both brings back the frame's own menu.
    EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_FILE_CLOSE));
    EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_FILE_CLOSE));
    Idle();
    EXPECT_TRUE(MdiChildren(frame).empty());
    EXPECT_EQ(ui.MenuState(frame->m_hWnd, ID_FILE_SAVE), 0xFFFFFFFFu);
}

TEST_F(Jotter, NewMakesAnEmptyNoteAndDroppedFilesOpen)
{
    EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_FILE_NEW));
    Idle();
    // A note made new is empty but real: the sample's document accepts it.
    EXPECT_EQ(MdiChildren(frame).size(), 1u);
    EXPECT_TRUE(ui.Drop(frame->m_hWnd, {Path("alpha.note"), Path("beta.note")}));
    Idle();
    EXPECT_EQ(MdiChildren(frame).size(), 3u);
}

TEST_F(Jotter, TheProgressDialogShowsEveryStepWithoutAPump)
{
    app->m_progressSteps = 5;
    app->m_onProgressStep = [this](int step) {
        if (step == 3)
            ExpectScreen(ui, "progress.png", dir.path());
    };
    ui.ClearTrace();
    EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_TOOLS_PROGRESS));
    std::vector<long long> positions;
    std::vector<std::string> prompts;
    for (const auto& e : ui.Events()) {
        if (e.kind == TraceKind::Progress)
            positions.push_back(e.value);
        if (e.kind == TraceKind::Text && e.text.rfind("Step ", 0) == 0)
            prompts.push_back(e.text);
    }
    EXPECT_EQ(prompts, (std::vector<std::string>{"Step 1 of 5", "Step 2 of 5", "Step 3 of 5", "Step 4 of 5", "Step 5 of 5"}));
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), 5);
}

TEST_F(Jotter, TheSettingsDialogExchangesAndValidatesItsData)
{
    // Cancel keeps everything.
    ui.AnswerDialogWith(IDCANCEL, "Settings");
    EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_TOOLS_SETTINGS));
    EXPECT_EQ(app->m_count, 3);

    std::string seenName, seenCount;
    LRESULT seenShade = -2;
    bool keptOpen = false;
    ui.AnswerMessageBox(IDOK, "between 1 and 10");
    ui.AnswerDialog(
        [&](HWND dialog) {
            char text[64] = {};
            GetDlgItemTextA(dialog, IDC_NAME, text, sizeof text);
            seenName = text;
            GetDlgItemTextA(dialog, IDC_COUNT, text, sizeof text);
            seenCount = text;
            seenShade = SendDlgItemMessageA(dialog, IDC_SHADE, CB_GETCURSEL, 0, 0);
            ExpectScreen(ui, "settings.png", dir.path());
            SetDlgItemTextA(dialog, IDC_NAME, "Grace");
            SetDlgItemTextA(dialog, IDC_COUNT, "42");
            SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);  // refused: out of range
            keptOpen = IsWindow(dialog) && IsWindowVisible(dialog);
            SetDlgItemTextA(dialog, IDC_COUNT, "7");
            SendDlgItemMessageA(dialog, IDC_LOUD, BM_CLICK, 0, 0);
            SendDlgItemMessageA(dialog, IDC_SHADE, CB_SETCURSEL, 2, 0);
            SendDlgItemMessageA(dialog, IDOK, BM_CLICK, 0, 0);
        },
        "Settings");
    EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_TOOLS_SETTINGS));
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    EXPECT_EQ(seenName, "Ada");
    EXPECT_EQ(seenCount, "3");
    EXPECT_EQ(seenShade, 1);
    EXPECT_TRUE(keptOpen);
    EXPECT_STREQ(app->m_name, "Grace");
    EXPECT_EQ(app->m_count, 7);
    EXPECT_TRUE(app->m_loud);
    EXPECT_EQ(app->m_shade, 2);
}

TEST_F(Jotter, TheOptionsSheetKeepsItsPagesValuesOnlyOnOk)
{
    auto change = [&](HWND sheet, int button) {
        HWND wrap = FindDescendant(sheet, IDC_WRAP);
        ASSERT_NE(wrap, nullptr);
        SendMessageA(wrap, BM_CLICK, 0, 0);
        auto* wnd = static_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
        ASSERT_NE(wnd, nullptr);
        wnd->SetActivePage(1);
        HWND zoom = FindDescendant(sheet, IDC_ZOOM);
        ASSERT_NE(zoom, nullptr);
        SendMessageA(zoom, CB_SETCURSEL, 1, 0);
        if (button == IDOK) {
            UpdateWindow(sheet);  // the page just shown paints before the picture is taken
            ExpectScreen(ui, "options.png", dir.path());
        }
        SendMessageA(GetDlgItem(sheet, button), BM_CLICK, 0, 0);
    };
    ui.AnswerDialog([&](HWND sheet) { change(sheet, IDCANCEL); }, "Options");
    EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_TOOLS_OPTIONS));
    EXPECT_FALSE(app->m_wrap);
    EXPECT_EQ(app->m_zoom, 0);
    ui.AnswerDialog([&](HWND sheet) { change(sheet, IDOK); }, "Options");
    EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_TOOLS_OPTIONS));
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    EXPECT_TRUE(app->m_wrap);
    EXPECT_EQ(app->m_zoom, 1);
}

TEST_F(Jotter, ExitClosesTheMainWindow)
{
    Open("alpha.note");
    HWND main = frame->m_hWnd;
    EXPECT_TRUE(ui.Command(main, ID_APP_EXIT));
    Idle();
    EXPECT_FALSE(IsWindow(main));
}

}  // namespace
