// File utilities on real folders: existence, folder search, shortcuts, whole-file reading and
// the save prompt answered headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "TempDir.h"
#include "foundation/files/TKXFiles.h"
#include "foundation/files/ZFileFinder.h"
#include "foundation/files/ZFilePath.h"
#include "platform/afx/File.h"
#include "platform/ui/UiHooks.h"
#include "platform/ui/WinUser.h"

using tkx::test::TempDir;
using tkx::test::WriteFile;

// Runs the file helpers against real temporary folders, files and symbolic links, mostly through
// tables of inputs and expected results. Dialogs and message boxes are answered in advance through
// hooks, so an answer has to be set before the call that asks for it. Some output arguments start
// with a marker value, which shows whether a failing call wrote to them.
TEST(FileExists, NamesAreTakenLiterally)
{
    TempDir dir;
    WriteFile(dir / "a1.txt", "x");
    // This name holds a real asterisk, so "b*.txt" must be found while "a*.txt" must not, although
    // as a wildcard it would match a1.txt.
    WriteFile(dir / "b*.txt", "x");
    std::filesystem::create_directory(dir / "Folder");
    struct Case {
        std::string path;
        BOOL expected;
    } cases[] = {
        {dir / "a1.txt", TRUE},
        {dir / "A1.TXT", TRUE},  // found without regard to case
        {dir / "Folder", TRUE},
        {dir / "Folder/", TRUE},
        {dir.path() + "\\a1.txt", TRUE},
        {dir / "a*.txt", FALSE},  // a wildcard is an ordinary character
        {dir / "a?.txt", FALSE},
        {dir / "b*.txt", TRUE},
        {dir / "missing.txt", FALSE},
        {dir / "missing/a1.txt", FALSE},
        {"", FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TKX_FileExists(c.path.c_str()), c.expected) << c.path;
}

TEST(ZFileFinder, FiltersEntriesByAttributesAndMode)
{
    TempDir dir;
    WriteFile(dir / "b.dat", "1");
    WriteFile(dir / "a.dat", "22");
    std::filesystem::create_directory(dir / "sub");
    // 0x937 contains both the directory bit 0x10 and the archive bit 0x20, so the files and the
    // folder pass. A zero mask in the all-bits mode gives (a & 0) == 0, true for every entry, and
    // mode 9 falls to the default, which accepts everything.
    struct Case {
        DWORD mask;
        int mode;
        std::set<std::string> names;
    } cases[] = {
        {0x937, TKX_FIND_NO_OTHER_BITS, {"a.dat", "b.dat", "sub"}},
        {FILE_ATTRIBUTE_DIRECTORY, TKX_FIND_EXACT, {"sub"}},
        {FILE_ATTRIBUTE_ARCHIVE, TKX_FIND_EXACT, {"a.dat", "b.dat"}},
        {FILE_ATTRIBUTE_DIRECTORY, TKX_FIND_NO_OTHER_BITS, {"sub"}},
        {0, TKX_FIND_ALL_BITS, {"a.dat", "b.dat", "sub"}},
        {0, 9, {"a.dat", "b.dat", "sub"}},
    };
    for (const Case& c : cases) {
        ZFileFinder finder((dir / "*").c_str(), c.mask, c.mode);
        std::set<std::string> found;
        CString path;
        DWORD attributes = 0;
        while (finder.FindNext(path, attributes)) {
            std::string full(path);
            // rfind from position 0 can match only at the very start, so this is a prefix test;
            // cutting the prefix off leaves the bare name.
            ASSERT_EQ(full.rfind(dir.folder(), 0), 0u) << full;
            found.insert(full.substr(dir.folder().size()));
        }
        EXPECT_EQ(found, c.names) << std::hex << c.mask << " mode " << c.mode;
        EXPECT_EQ(finder.GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_FALSE(finder.FindNext(path, attributes));  // not restarted
    }
}

TEST(ZFileFinder, PatternAndMissingFolder)
{
    TempDir dir;
    WriteFile(dir / "Hole01.hol", "1");
    WriteFile(dir / "Hole02.HOL", "2");
    WriteFile(dir / "Pine.kmx", "3");
    // The lower-case pattern has to match both spellings, and each ? takes one digit. The results
    // carry the names as stored on disk, joined to the pattern's folder with its backslash.
    ZFileFinder finder((dir.path() + "\\hole??.hol").c_str(), 0x937, TKX_FIND_NO_OTHER_BITS);
    CString path;
    DWORD attributes = 0;
    ASSERT_TRUE(finder.FindNext(path, attributes));
    EXPECT_STREQ(path, (dir.path() + "\\Hole01.hol").c_str());
    EXPECT_EQ(attributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(finder.FindNext(path, attributes));
    EXPECT_STREQ(path, (dir.path() + "\\Hole02.HOL").c_str());
    EXPECT_FALSE(finder.FindNext(path, attributes));

    ZFileFinder none((dir / "nowhere/*").c_str(), 0x937, TKX_FIND_NO_OTHER_BITS);
    EXPECT_FALSE(none.FindNext(path, attributes));
    EXPECT_NE(none.GetLastError(), 0u);
}

TEST(Shortcuts, SymbolicLinksResolveToTheirTargets)
{
    TempDir dir;
    WriteFile(dir / "target.kmx", "x");
    std::filesystem::create_directory(dir / "links");
    std::filesystem::create_symlink(dir / "target.kmx", dir / "links/absolute.lnk");
    // A relative link target counts from the folder that holds the link, here links/, so ../ leads
    // back to target.kmx.
    std::filesystem::create_symlink("../target.kmx", dir / "links/relative.lnk");
    std::filesystem::create_symlink(dir / "gone.kmx", dir / "links/dangling.lnk");
    struct Case {
        std::string path;
        bool resolves;
    } cases[] = {
        {dir / "links/absolute.lnk", true},
        {dir / "links/relative.lnk", true},
        {dir / "links/dangling.lnk", false},
        {dir / "target.kmx", false},
        {dir / "missing.lnk", false},
    };
    for (const Case& c : cases) {
        CString target("unchanged");
        ASSERT_EQ(TKX_ResolveShortcut(nullptr, c.path.c_str(), target, 0), c.resolves) << c.path;
        // equivalent compares the files themselves, so the resolved path may be spelled
        // differently from the expected one. On failure the output must keep its marker.
        if (c.resolves)
            EXPECT_TRUE(std::filesystem::equivalent(std::string(target), dir / "target.kmx")) << c.path;
        else
            EXPECT_STREQ(target, "unchanged") << c.path;
    }

    ZFilePath link(CString((dir / "links/relative.lnk").c_str()), TKX_BASE_NONE);
    EXPECT_TRUE(link.ResolveShortcut(nullptr, 0));
    EXPECT_STREQ(link.GetFileName(), "target.kmx");
    ZFilePath plain(CString((dir / "target.kmx").c_str()), TKX_BASE_NONE);
    EXPECT_FALSE(plain.ResolveShortcut(nullptr, 0));
    EXPECT_STREQ(plain.GetFullPath(), (dir / "target.kmx").c_str());
}

TEST(ReadFileData, ReadsTheWholeFileFromItsStart)
{
    TempDir dir;
    WriteFile(dir / "data.bin", std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    WriteFile(dir / "empty.bin", "");
    CFile file((dir / "data.bin").c_str(), CFile::modeRead);
    // Starting at offset 6, a read from the current position would give only 4 bytes; the expected
    // 10 show that the helper goes back to the start.
    file.Seek(6, CFile::begin);
    DWORD size = 0;
    std::unique_ptr<BYTE[]> block(TKX_ReadFileData(&file, &size));
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(size, 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(block[i], i + 1);

    CFile empty((dir / "empty.bin").c_str(), CFile::modeRead);
    // An empty file still gives a block, so a null result can mean failure, and the size pointer
    // may be null.
    std::unique_ptr<BYTE[]> none(TKX_ReadFileData(&empty, nullptr));
    EXPECT_NE(none, nullptr);
}

// A memory file whose reported length is larger than the bytes it holds, as a file that was
// cut short by another writer would be.
class ShortMemFile : public CMemFile {
public:
    // With "abc" written, the file reports 3 + 5 = 8 bytes but can deliver only 3.
    DWORD GetLength() const override { return CMemFile::GetLength() + 5; }
};

TEST(ReadFileData, AShortReadGivesNoBlock)
{
    ShortMemFile file;
    file.Write("abc", 3);
    DWORD size = 77;
    EXPECT_EQ(TKX_ReadFileData(&file, &size), nullptr);
    EXPECT_EQ(size, 0u);
}

// Dialog answers live outside the test object, so they are cleared after each test; otherwise
// CancelGivesFalse could pick up a name left by an earlier one.
class SavePrompt : public ::testing::Test {
protected:
    void TearDown() override { tkx::hooks::ClearUiAnswers(); }
};

TEST_F(SavePrompt, ChosenNameGetsTheDefaultExtension)
{
    // The default extension replaces one that is already there, so pic.jpg becomes pic.bmp. Dots
    // in a folder name do not count, a trailing dot is not doubled, and without a default the name
    // passes unchanged.
    struct Case {
        const char* chosen;
        const char* defaultExtension;
        const char* expected;
    } cases[] = {
        {"pic", "bmp", "pic.bmp"},
        {"pic.BMP", "bmp", "pic.bmp"},
        {"pic.bmp", "bmp", "pic.bmp"},
        {"pic.jpg", "bmp", "pic.bmp"},
        {"dir.x/pic", "bmp", "dir.x/pic.bmp"},
        {"dir.x\\pic", "bmp", "dir.x\\pic.bmp"},
        {"pic.", "bmp", "pic.bmp"},
        {"pic", nullptr, "pic"},
    };
    for (const Case& c : cases) {
        tkx::hooks::SetFileDialogAnswer(IDOK, c.chosen);
        CString result;
        ASSERT_TRUE(TKX_PromptFileName(result, nullptr, c.defaultExtension, "Save", nullptr)) << c.chosen;
        EXPECT_STREQ(result, c.expected) << c.chosen;
    }
}

TEST_F(SavePrompt, CancelGivesFalse)
{
    CString result("kept");
    // No dialog answer is set yet, which counts as a cancel. The second call is cancelled although
    // a name comes with the answer.
    EXPECT_FALSE(TKX_PromptFileName(result, nullptr, "bmp", "Save", "start"));
    tkx::hooks::SetFileDialogAnswer(IDCANCEL, "pic");
    EXPECT_FALSE(TKX_PromptFileName(result, nullptr, "bmp", "Save", "start"));
}

TEST_F(SavePrompt, ChangedNameOfAnExistingFileIsConfirmed)
{
    TempDir dir;
    WriteFile(dir / "pic.bmp", "old");
    CString filter("Bitmaps (*.bmp)|*.bmp||");
    CString result;
    // The answer No is only heard when the question is asked.
    tkx::hooks::SetMessageBoxAnswer(IDNO);
    // pic becomes pic.bmp, which exists and is not the name that was chosen, so the question is
    // asked and No refuses it.
    tkx::hooks::SetFileDialogAnswer(IDOK, dir / "pic");
    EXPECT_FALSE(TKX_PromptFileName(result, &filter, "bmp", "Save", nullptr));
    // Here the chosen name is already complete, so the helper asks nothing even though the file
    // exists.
    tkx::hooks::SetFileDialogAnswer(IDOK, dir / "pic.bmp");
    EXPECT_TRUE(TKX_PromptFileName(result, &filter, "bmp", "Save", nullptr));
    tkx::hooks::SetFileDialogAnswer(IDOK, dir / "new");
    EXPECT_TRUE(TKX_PromptFileName(result, &filter, "bmp", "Save", nullptr));
    tkx::hooks::SetMessageBoxAnswer(IDYES);
    tkx::hooks::SetFileDialogAnswer(IDOK, dir / "pic");
    EXPECT_TRUE(TKX_PromptFileName(result, &filter, "bmp", "Save", nullptr));
    EXPECT_STREQ(result, (dir / "pic.bmp").c_str());
}

TEST_F(SavePrompt, OpenFileForSaveUsesTheNameOrTheChoice)
{
    TempDir dir;
    CFile named;
    // With a name and FALSE no dialog is needed: none has been answered, yet the open succeeds.
    ASSERT_EQ(TKX_OpenFileForSave(&named, (dir / "given.bin").c_str(), FALSE, nullptr, "bin", "Save"), 1);
    named.Write("ab", 2);
    named.Close();
    EXPECT_EQ(tkx::test::ReadFile(dir / "given.bin").size(), 2u);

    CFile cancelled;
    // TRUE asks even though a name is given; the unanswered dialog cancels, and no file may be
    // created.
    EXPECT_EQ(TKX_OpenFileForSave(&cancelled, (dir / "asked.bin").c_str(), TRUE, nullptr, "bin", "Save"), 0);
    EXPECT_FALSE(TKX_FileExists((dir / "asked.bin").c_str()));

    tkx::hooks::SetFileDialogAnswer(IDOK, dir / "chosen");
    CFile chosen;
    ASSERT_EQ(TKX_OpenFileForSave(&chosen, nullptr, FALSE, nullptr, "bin", "Save"), 1);
    chosen.Close();
    EXPECT_TRUE(TKX_FileExists((dir / "chosen.bin").c_str()));

    // Accepting a name in a missing folder makes the open fail, which gives the same 0 as a
    // cancel.
    tkx::hooks::SetFileDialogAnswer(IDOK, dir / "no/such/folder/x");
    CFile failed;
    EXPECT_EQ(TKX_OpenFileForSave(&failed, nullptr, FALSE, nullptr, "bin", "Save"), 0);
}
