// The Win32 base stand-in: GUID text, clocks, folders, file search and attributes.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "platform/base/Hooks.h"
#include "platform/base/WinBase.h"

using tkx::test::TempDir;

// Checks the base layer against real files in a temporary folder and against hooks that replace
// the clock, folders and program path. Hooks are process-wide, so a test that sets one also resets
// it before ending. The file tests share a fixture that builds a small folder tree anew for each
// test. Several checks read the last error straight after the call that set it, so no other base
// call may come between them.
TEST(Guid, TextFormRoundTripsAndComparesBytewise)
{
    constexpr GUID def = TKX_MakeGuid(0x07B7AE40, 0x3201, 0x11D2, 0xA5, 0xCC, 0x00, 0x10, 0x4B, 0xCD, 0x42, 0xC5);
    EXPECT_EQ(TKX_GuidToString(def), "{07B7AE40-3201-11D2-A5CC-00104BCD42C5}");
    GUID back{};
    ASSERT_TRUE(TKX_GuidFromString("{07b7ae40-3201-11d2-a5cc-00104bcd42c5}", back));
    EXPECT_TRUE(IsEqualGUID(back, def));
    // Flips one bit of the final byte, 0xC5 to 0xC4, to show that the comparison reaches the end
    // of the structure.
    back.Data4[7] ^= 1;
    EXPECT_NE(back, def);
    // In turn: no text, one digit short, a wrong separator, and a character that is not
    // hexadecimal.
    for (const char* bad : {"", "{07B7AE40-3201-11D2-A5CC-00104BCD42C}", "07B7AE40x3201-11D2-A5CC-00104BCD42C5",
                            "{G7B7AE40-3201-11D2-A5CC-00104BCD42C5}"})
        EXPECT_FALSE(TKX_GuidFromString(bad, back)) << bad;
}

TEST(Clock, ManualClockAdvancesPerReadAndSleep)
{
    // Starts just below the 32-bit limit; each read returns the current value and then adds 5.
    tkx::hooks::SetManualClock(0xFFFFFFF0u, 5);
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF5u);
    Sleep(100);  // no real wait
    // Two reads have moved the clock to 0xFFFFFFFA, and the sleep adds 100, so it wraps round to
    // 94.
    EXPECT_EQ(timeGetTime(), static_cast<DWORD>(0xFFFFFFFAu + 100));
    tkx::hooks::ResetClock();
    DWORD a = timeGetTime();
    Sleep(20);
    // Unsigned subtraction gives the right elapsed time even across a wrap. The bound is 15, not
    // 20, to tolerate coarse timing.
    EXPECT_GE(static_cast<DWORD>(timeGetTime() - a), 15u);
}

TEST(Folders, EndWithSlashAndFollowHooks)
{
    char buf[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, buf), 0u);
    EXPECT_EQ(buf[std::strlen(buf) - 1], '/');
    tkx::hooks::SetTempFolder("/some/where");
    GetTempPathA(MAX_PATH, buf);
    // The hook's path had no final slash; the call adds it.
    EXPECT_STREQ(buf, "/some/where/");
    tkx::hooks::SetTempFolder("");
    GetWindowsDirectoryA(buf, MAX_PATH);
    EXPECT_STREQ(buf, "/usr/share/");
    GetSystemDirectoryA(buf, MAX_PATH);
    EXPECT_STREQ(buf, "/usr/lib/");
    // Too small a buffer: the needed size comes back, nothing is copied.
    char small[4] = "abc";
    // The 12 is the 11 characters of "/usr/share/" plus the closing zero.
    EXPECT_EQ(GetWindowsDirectoryA(small, sizeof small), 12u);
    EXPECT_STREQ(small, "abc");

    ASSERT_GT(GetModuleFileNameA(GetModuleHandleA(nullptr), buf, MAX_PATH), 0u);
    EXPECT_TRUE(std::filesystem::exists(buf));
    tkx::hooks::SetProgramPath("/opt/conv/Converter");
    GetModuleFileNameA(nullptr, buf, MAX_PATH);
    EXPECT_STREQ(buf, "/opt/conv/Converter");
    char cut[5];
    // Unlike the folder calls, this one truncates: five bytes hold four characters and a zero, and
    // the return value is the length copied.
    EXPECT_EQ(GetModuleFileNameA(nullptr, cut, sizeof cut), 4u);
    EXPECT_STREQ(cut, "/opt");
    tkx::hooks::SetProgramPath("");
}

class FileSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "Sub");
        tkx::test::WriteFile(dir / "Hole01.hol", "a");
        tkx::test::WriteFile(dir / "hole02.HOL", "bb");
        tkx::test::WriteFile(dir / "Pine.kmx", "ccc");
        // On Linux a star is a legal character in a file name, so a listing has to cope with one.
        tkx::test::WriteFile(dir / "a*b.txt", "x");
    }
    // Collects the names in the order the search reports them. When the search cannot start, the
    // result is empty and the last error is left for the caller to inspect.
    std::vector<std::string> Find(const std::string& pattern)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            return names;
        // The first call has already filled fd, so the name is stored before asking for the next.
        do
            names.push_back(fd.cFileName);
        while (FindNextFileA(h, &fd));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        FindClose(h);
        return names;
    }
    TempDir dir;
};

TEST_F(FileSearch, PatternsMatchWithoutRegardToCase)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Find(dir / "hole??.hol"), (V{"Hole01.hol", "hole02.HOL"}));
    EXPECT_EQ(Find(dir / "*.KMX"), (V{"Pine.kmx"}));
    EXPECT_EQ(Find(dir / "PINE.KMX"), (V{"Pine.kmx"}));
    EXPECT_EQ(Find(dir.path() + "\\Pine.kmx"), (V{"Pine.kmx"}));
    // Sub is counted although it has no dot, because "*.*" follows the Win32 habit of matching
    // every name.
    EXPECT_EQ(Find(dir / "*.*").size(), 7u);  // ".", "..", three courses files, a*b.txt, Sub
    EXPECT_TRUE(Find(dir / "missing.kmx").empty());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(Find(dir / "nofolder/*.kmx").empty());
    // A missing folder is reported differently from a missing file in an existing folder.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // Brackets are ordinary characters in a pattern, never a set of characters.
    tkx::test::WriteFile(dir / "Hole[1].hol", "d");
    EXPECT_EQ(Find(dir / "hole[1]*"), (V{"Hole[1].hol"}));
    // Read as a character set, this pattern would have matched Hole01.hol and hole02.HOL.
    EXPECT_TRUE(Find(dir / "hole[0-9]*").empty());
}

TEST_F(FileSearch, AttributesFollowTheFileKind)
{
    EXPECT_EQ(GetFileAttributesA((dir / "Pine.kmx").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetFileAttributesA((dir / "sub").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesA((dir / "nothing").c_str()), INVALID_FILE_ATTRIBUTES);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir / "pine.kmx").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(fd.nFileSizeLow, 3u);
    FindClose(h);
}

TEST_F(FileSearch, NativePathFindsExistingSpelling)
{
    // Only existing components take the spelling on disk: SUB becomes Sub, while the absent x.txt
    // stays as given.
    EXPECT_EQ(TKX_NativePath((dir.path() + "\\SUB\\x.txt").c_str()), dir.path() + "/Sub/x.txt");
    EXPECT_EQ(TKX_NativePath((dir / "HOLE01.HOL").c_str()), dir / "Hole01.hol");
    EXPECT_EQ(TKX_NativePath("rel\\dir\\file"), "rel/dir/file");
}

TEST(Strings, Win32Semantics)
{
    char buf[4];
    // The limit includes the closing zero, so 4 leaves room for three characters.
    EXPECT_STREQ(lstrcpynA(buf, "abcdef", 4), "abc");
    EXPECT_EQ(lstrcmpiA("ZDib", "zdib"), 0);
    EXPECT_NE(lstrcmpA("ZDib", "zdib"), 0);
    // 30 / 4 is 7.5 and rounds to 8; the negative case rounds away from zero to -8. A zero divisor
    // yields -1 instead of a fault.
    EXPECT_EQ(MulDiv(10, 3, 4), 8);
    EXPECT_EQ(MulDiv(-10, 3, 4), -8);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}
