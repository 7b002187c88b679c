// Message boxes and our file dialog as real dialogs: buttons, keys, the disabled owner, the scripted
// and configured answers of a run without a user, and the file dialog's list and checks.
#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/UiHooks.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/core/ModalLoop.h"
#include "platform/ui/harness/MessageRecorder.h"
#include "platform/ui/harness/UiHarness.h"

namespace {

class BoxesAndFiles : public ::testing::Test {
protected:
    tkx::ui::UiHarness ui;
    tkx::ui::MessageRecorder rec{"TkxBoxOwner"};
    HWND owner = nullptr;
    void SetUp() override
    {
        owner = CreateWindowExA(0, rec.ClassName(), "Converter", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                nullptr, nullptr, nullptr);
        ui.Pump();
    }

    static std::vector<std::string> Buttons(HWND box)
    {
        std::vector<std::string> out;
        for (HWND h = GetWindow(box, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
            char cls[32];
            GetClassNameA(h, cls, sizeof cls);
            if (lstrcmpiA(cls, "BUTTON") == 0)
                out.push_back(tkx::ui::UiHarness::Text(h));
        }
        return out;
    }
};

}  // namespace

TEST_F(BoxesAndFiles, AMessageBoxIsADialogOwnedByItsWindow)
{
    HWND seen = nullptr;
    tkx::ui::SetModalAnswerer([&](HWND box) {
        seen = box;
        EXPECT_EQ(tkx::ui::MessageBoxText(box), "Overwrite the course?");
        EXPECT_EQ(Buttons(box), (std::vector<std::string>{"&Yes", "&No", "Cancel"}));
        EXPECT_EQ(GetFocus(), GetDlgItem(box, IDNO));  // MB_DEFBUTTON2
        EXPECT_FALSE(IsWindowEnabled(owner));
        EXPECT_EQ(ui.Title(box), "Question");
        // Escape on a box with Cancel cancels; here Enter takes the default button first.
        ui.Key(VK_RETURN);
        return true;
    });
    EXPECT_EQ(MessageBoxA(owner, "Overwrite the course?", "Question", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(BoxesAndFiles, EscapeOnlyEndsABoxThatCanBeCancelled)
{
    int rounds = 0;
    tkx::ui::SetModalAnswerer([&](HWND box) {
        ++rounds;
        if (rounds == 1) {
            ui.Key(VK_ESCAPE);  // Yes/No has no way out but its buttons
            EXPECT_TRUE(IsWindow(box));
            ui.Key(VK_TAB);
            ui.Key(VK_SPACE);   // the second button
        }
        return true;
    });
    EXPECT_EQ(MessageBoxA(owner, "Replace?", "Question", MB_YESNO), IDNO);
    tkx::ui::SetModalAnswerer([&](HWND) {
        ui.Key(VK_ESCAPE);
        return true;
    });
    EXPECT_EQ(MessageBoxA(owner, "Done.", "Converter", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(owner, "Go on?", "Converter", MB_OKCANCEL), IDCANCEL);
}

TEST_F(BoxesAndFiles, WithoutAUserTheScriptThenTheConfiguredAnswerThenTheDefault)
{
    ui.AnswerMessageBox(IDCANCEL, "second");
    tkx::hooks::SetMessageBoxAnswer(IDRETRY);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(owner, "first", "C", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(MessageBoxA(owner, "second", "C", MB_RETRYCANCEL), IDCANCEL);
    tkx::hooks::SetMessageBoxAnswer(0);
    EXPECT_EQ(MessageBoxA(nullptr, "third", nullptr, MB_ABORTRETRYIGNORE | MB_DEFBUTTON3), IDIGNORE);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[message box] C: first -> 4\n[message box] Error: third -> 5\n");
    ASSERT_EQ(ui.Unanswered().size(), 1u);  // only the default was taken for want of an answer
    EXPECT_NE(ui.Unanswered()[0].find("third"), std::string::npos);
}

TEST_F(BoxesAndFiles, TheFileDialogListsTheFolderAndChecksWhatIsTyped)
{
    tkx::test::TempDir dir;
    std::ofstream(dir / "Valley.kmx") << "x";
    std::ofstream(dir / "notes.txt") << "x";
    std::filesystem::create_directory(dir / "Courses");

    // Open: the list holds the folder and the matching files; a missing file is refused with a
    // message, then an existing one is taken.
    CFileDialog open(TRUE, "kmx", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                     "Kelmara Courses (*.kmx)|*.kmx|All Files (*.*)|*.*||");
    std::string initial = dir.folder();
    open.m_ofn.lpstrInitialDir = initial.c_str();
    ui.AnswerMessageBox(IDOK, "File not found");
    ui.AnswerDialog(nullptr, "never");  // a plain dialog answer does not fit a file dialog
    ui.AnswerFileDialog(IDOK, "Missing.kmx");
    ui.AnswerFileDialog(IDOK, "valley");
    testing::internal::CaptureStderr();
    EXPECT_EQ(open.DoModal(), IDOK);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(open.GetPathName(), CString((dir.folder() + "valley.kmx").c_str()));  // the default extension
    EXPECT_EQ(ui.PendingAnswers(), 1u);  // the plain dialog answer is left

    // Save: an existing file asks before it is replaced; No keeps the dialog, Yes takes it.
    std::ofstream(dir / "Valley.course") << "x";
    CFileDialog save(FALSE, nullptr, "Valley.course", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                     "KVHMO Course (*.course)|*.course|All files(*.*)|*.*||");
    save.m_ofn.lpstrInitialDir = initial.c_str();
    std::vector<std::string> entries;
    int rounds = 0;
    tkx::ui::SetModalAnswerer([&](HWND window) {
        if (tkx::ui::KindOfModal(window) == tkx::ui::ModalKind::Box) {
            bool yes = rounds++ > 0;
            SendMessageA(window, WM_COMMAND, yes ? IDYES : IDNO, 0);
            return true;
        }
        HWND list = GetDlgItem(window, 1120);
        int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        entries.clear();
        for (int i = 0; i < n; ++i) {
            char text[260];
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            entries.push_back(text);
        }
        EXPECT_EQ(tkx::ui::UiHarness::Text(GetDlgItem(window, 1152)), "Valley.course");
        SendMessageA(window, WM_COMMAND, IDOK, 0);
        return true;
    });
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(rounds, 2);
    EXPECT_EQ(entries, (std::vector<std::string>{"[..]", "[Courses]", "Valley.course"}));
    EXPECT_EQ(save.GetFileName(), CString("Valley.course"));
}
