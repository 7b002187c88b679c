// ZFilePath: splitting in both separator forms, directory forms, making absolute, base folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "foundation/files/TKXFiles.h"
#include "foundation/files/ZFilePath.h"
#include "platform/afx/Archive.h"
#include "platform/base/Hooks.h"

TEST(ZFilePath, SplitsIntoDriveDirectoryTitleAndExtension)
{
    // 300 characters are more than the 260 of the Windows MAX_PATH limit, so a part copied through
    // a buffer of that size would show up as cut.
    const std::string longPart(300, 'n');
    // E:x.txt has a drive but no directory. In .hidden the last dot stands at index 0, where the
    // title starts, so the whole name is the extension and the title is empty.
    struct Case {
        std::string path, drive, directory, title, extension;
    } cases[] = {
        {"D:\\Data\\Pine.kmx", "D:", "\\Data\\", "Pine", ".kmx"},
        {"Pine", "", "", "Pine", ""},
        {"archive.tar.gz", "", "", "archive.tar", ".gz"},
        {"\\Dir.old\\file", "", "\\Dir.old\\", "file", ""},
        {"/home/kim/Courses/Pine.course", "", "/home/kim/Courses/", "Pine", ".course"},
        {"dir.x/pic", "", "dir.x/", "pic", ""},
        {"C:/mixed\\seps/a.b", "C:", "/mixed\\seps/", "a", ".b"},
        {"E:x.txt", "E:", "", "x", ".txt"},
        {"/only/dir/", "", "/only/dir/", "", ""},
        {"", "", "", "", ""},
        {".hidden", "", "", "", ".hidden"},
        {"/d/" + longPart + ".e", "", "/d/", longPart, ".e"},  // parts are never cut
    };
    for (const Case& c : cases) {
        ZFilePath p;
        p.SetPath(c.path.c_str());
        EXPECT_STREQ(p.GetDrive(), c.drive.c_str()) << c.path;
        EXPECT_STREQ(p.GetDirectory(FALSE), c.directory.c_str()) << c.path;
        EXPECT_STREQ(p.GetFileTitle(), c.title.c_str()) << c.path;
        EXPECT_STREQ(p.GetExtension(), c.extension.c_str()) << c.path;
        // The four parts joined must give the input back exactly; a separator or dot lost or
        // doubled in the split fails here.
        EXPECT_STREQ(p.GetFullPath(), c.path.c_str()) << c.path;
        EXPECT_STREQ(CString(p), c.path.c_str()) << c.path;
    }
}

TEST(ZFilePath, JoinedFormsAndTrailingSeparator)
{
    struct Case {
        const char* path;
        const char* dirDropped;
        const char* driveDirDropped;
        const char* fileName;
        const char* directoryFileName;
    } cases[] = {
        {"D:\\Data\\Pine.kmx", "\\Data", "D:\\Data", "Pine.kmx", "\\Data\\Pine.kmx"},
        {"\\x", "\\", "\\", "x", "\\x"},  // a lone separator stays
        {"/data/sub/x.y", "/data/sub", "/data/sub", "x.y", "/data/sub/x.y"},
        {"x.y", "", "", "x.y", "x.y"},
    };
    for (const Case& c : cases) {
        ZFilePath p;
        p.SetPath(c.path);
        EXPECT_STREQ(p.GetDirectory(TRUE), c.dirDropped) << c.path;
        EXPECT_STREQ(p.GetDriveDirectory(TRUE), c.driveDirDropped) << c.path;
        EXPECT_STREQ(p.GetFileName(), c.fileName) << c.path;
        EXPECT_STREQ(p.GetDirectoryFileName(), c.directoryFileName) << c.path;
    }
}

TEST(ZFilePath, MakeAbsoluteAgainstABase)
{
    struct Case {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {"\\Data\\x.txt", "D:\\Games\\", "D:\\Data\\x.txt"},
        {"Sub\\x.txt", "D:\\Games\\", "D:\\Games\\Sub\\x.txt"},
        {"x.txt", "D:\\Games\\", "D:\\Games\\x.txt"},
        {"E:x.txt", "D:\\Games\\", "E:x.txt"},
        {"/data/x.txt", "/home/kim/", "/data/x.txt"},
        {"Sub/x.txt", "/home/kim/", "/home/kim/Sub/x.txt"},
        {"/data/x.txt", "D:\\Games\\", "D:/data/x.txt"},
        {"x.txt", "/home/kim/file.dat", "/home/kim/x.txt"},  // only the base's folder counts
        {"x.txt", "", "x.txt"},
    };
    for (const Case& c : cases) {
        // The CString base picks the constructor that resolves against a path, not the one taking
        // a folder kind. Below, the same case goes through MakeAbsolute, and both must agree.
        EXPECT_STREQ(ZFilePath(c.path, CString(c.base)).GetFullPath(), c.expected) << c.path << " on " << c.base;
        ZFilePath p;
        p.SetPath(c.path);
        ZFilePath base;
        base.SetPath(c.base);
        p.MakeAbsolute(base);
        EXPECT_STREQ(p.GetFullPath(), c.expected) << c.path << " on " << c.base;
    }
}

TEST(ZFilePath, CopiesAreIndependent)
{
    ZFilePath a(CString("/a/b.c"), TKX_BASE_NONE);
    ZFilePath b(a);
    ZFilePath c;
    c = a;
    // Changing the source after both copies shows that neither follows it.
    a.SetPath("/other");
    EXPECT_STREQ(b.GetFullPath(), "/a/b.c");
    EXPECT_STREQ(c.GetExtension(), ".c");
    c = c;
    EXPECT_STREQ(c.GetFullPath(), "/a/b.c");
}

class BaseFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        tkx::hooks::SetProgramPath("/opt/kelm/bin/converter");
        tkx::hooks::SetWindowsFolder("/srv/win");
        // Only this folder is given with a trailing separator, so the tests also show that a
        // second one is not added.
        tkx::hooks::SetSystemFolder("/srv/sys/");
        tkx::hooks::SetTempFolder("/srv/tmp");
    }
    void TearDown() override
    {
        tkx::hooks::SetProgramPath("");
        tkx::hooks::SetWindowsFolder("");
        tkx::hooks::SetSystemFolder("");
        tkx::hooks::SetTempFolder("");
    }
};

TEST_F(BaseFolders, FoldersEndWithASeparator)
{
    EXPECT_STREQ(TKX_GetProgramDirectory(), "/opt/kelm/bin/");
    EXPECT_STREQ(TKX_GetWindowsDirectory(), "/srv/win/");
    EXPECT_STREQ(TKX_GetSystemDirectory(), "/srv/sys/");
    EXPECT_STREQ(TKX_GetTempDirectory(), "/srv/tmp/");
}

TEST_F(BaseFolders, LongFoldersAreKeptWhole)
{
    // 1 + 300 + 1 + 200 = 502 characters, again beyond 260.
    const std::string deep = "/" + std::string(300, 'd') + "/" + std::string(200, 'e');
    tkx::hooks::SetProgramPath(deep + "/converter");
    tkx::hooks::SetTempFolder(deep);
    EXPECT_STREQ(TKX_GetProgramDirectory(), (deep + "/").c_str());
    EXPECT_STREQ(TKX_GetTempDirectory(), (deep + "/").c_str());
}

TEST_F(BaseFolders, ResolveBaseByKind)
{
    // Kinds 7 and -1 match no case and leave the path relative, as TKX_BASE_NONE does; a path that
    // is already rooted keeps its own directory.
    struct Case {
        int kind;
        const char* path;
        const char* expected;
    } cases[] = {
        {TKX_BASE_PROGRAM, "x.txt", "/opt/kelm/bin/x.txt"},
        {TKX_BASE_WINDOWS, "Fonts/a.ttf", "/srv/win/Fonts/a.ttf"},
        {TKX_BASE_SYSTEM, "lib.so", "/srv/sys/lib.so"},
        {TKX_BASE_TEMP, "t.tmp", "/srv/tmp/t.tmp"},
        {TKX_BASE_PROGRAM, "/abs/x.txt", "/abs/x.txt"},
        {TKX_BASE_NONE, "x.txt", "x.txt"},
        {7, "x.txt", "x.txt"},
        {-1, "x.txt", "x.txt"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ZFilePath(CString(c.path), c.kind).GetFullPath(), c.expected) << c.kind << " " << c.path;
}

TEST(ZFilePath, ArchiveRecordIsVersionFormatAndPath)
{
    tkx::test::TempDir dir;
    {
        CFile file((dir / "path.bin").c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ZFilePath(CString("D:\\Data\\Pine.kmx"), TKX_BASE_NONE).Serialize(ar);
        ar.Close();
    }
    // Little-endian words: 0x15, 0x01 is 0x115 = 277, the version, and 0x00, 0x01 is 0x100 = 256,
    // the format. The 16 is the path's length in one byte, followed by its characters without a
    // terminator.
    std::vector<unsigned char> expected = {0x15, 0x01, 0, 0, 0x00, 0x01, 0, 0, 16};
    for (char c : std::string("D:\\Data\\Pine.kmx"))
        expected.push_back(static_cast<unsigned char>(c));
    EXPECT_EQ(tkx::test::ReadFile(dir / "path.bin"), expected);

    // Loading takes other version and format words as they are.
    expected[0] = 0x13;
    // With both bytes changed the version reads 0x113 = 275 and the format 0x107 = 263, and the
    // path must still load.
    expected[4] = 0x07;
    tkx::test::WriteFile(dir / "other.bin", expected);
    CFile file((dir / "other.bin").c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    ZFilePath loaded;
    loaded.Serialize(ar);
    EXPECT_STREQ(loaded.GetDrive(), "D:");
    EXPECT_STREQ(loaded.GetDirectory(FALSE), "\\Data\\");
    EXPECT_STREQ(loaded.GetFileName(), "Pine.kmx");
}
