// Headless message boxes and file dialogs: default buttons, scripted answers, the chosen path.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ui/FileDialog.h"
#include "platform/ui/UiHooks.h"
#include "platform/ui/WinUser.h"

// Runs message boxes and file dialogs without a user: a test sets an answer through tkx::hooks,
// opens the box or dialog and checks the result. The answers live outside the dialog objects, so
// the fixture clears them after each test. Tests that set none rely on this to see the default
// behaviour.
class Dialogs : public ::testing::Test {
protected:
    void TearDown() override { tkx::hooks::ClearUiAnswers(); }
};

TEST_F(Dialogs, MessageBoxWithoutAnswerTakesItsDefaultButton)
{
    struct Case {
        UINT type;
        int expected;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first one
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
        {0x0000000Eu, IDOK},  // unknown kind: a plain OK box
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.expected) << std::hex << c.type;
}

TEST_F(Dialogs, MessageBoxTakesTheConfiguredAnswer)
{
    tkx::hooks::SetMessageBoxAnswer(IDNO);
    EXPECT_EQ(AfxMessageBox("Overwrite?", MB_YESNO), IDNO);
    // The first box does not use the answer up; it holds until it is changed or cleared.
    EXPECT_EQ(AfxMessageBox("Again?", MB_YESNO), IDNO);
    // Zero is no button's id: it withdraws the answer, so the next box returns its default, IDYES.
    tkx::hooks::SetMessageBoxAnswer(0);
    EXPECT_EQ(AfxMessageBox("Overwrite?", MB_YESNO), IDYES);
}

TEST_F(Dialogs, FileDialogIsCancelledWithoutAnswerAndKeepsItsInitialName)
{
    CFileDialog dialog(FALSE, "bmp", "start.bmp");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_STREQ(dialog.GetPathName(), "start.bmp");
    tkx::hooks::SetFileDialogAnswer(IDCANCEL, "/tmp/x.bmp");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(Dialogs, FileDialogHandsOutTheChosenPath)
{
    // Mixed separators: the file name must start after the last one, here the backslash.
    tkx::hooks::SetFileDialogAnswer(IDOK, "/data/out\\pic.bmp");
    CFileDialog dialog(FALSE, "bmp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "Bitmaps (*.bmp)|*.bmp||");
    dialog.m_ofn.lpstrTitle = "Save picture";
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(dialog.GetPathName(), "/data/out\\pic.bmp");
    EXPECT_STREQ(dialog.GetFileName(), "pic.bmp");
    EXPECT_STREQ(dialog.m_ofn.lpstrFilter, "Bitmaps (*.bmp)");
    // Each bar becomes a zero, so the pattern starts at offset 16, after 15 characters and their
    // terminator.
    EXPECT_STREQ(dialog.m_ofn.lpstrFilter + std::strlen("Bitmaps (*.bmp)") + 1, "*.bmp");
    EXPECT_STREQ(dialog.m_ofn.lpstrDefExt, "bmp");
}

TEST_F(Dialogs, ChosenPathLongerThanTheFileBufferCancels)
{
    // MAX_PATH characters leave no room for the terminating zero in a MAX_PATH buffer; the dialog
    // cancels rather than return a cut path.
    tkx::hooks::SetFileDialogAnswer(IDOK, std::string(MAX_PATH, 'a'));
    CFileDialog dialog(TRUE);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_STREQ(dialog.GetPathName(), "");
}
