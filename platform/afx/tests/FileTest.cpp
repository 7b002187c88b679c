// CFile, CMemFile and CStdioFile over real files in a fresh folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/afx/Afx.h"
#include "platform/afx/tests/support/CauseOf.h"

using tkx::test::ReadFile;
using tkx::test::TempDir;
using tkx::test::WriteFile;

namespace {

// Runs f and gives the m_cause of the CFileException it throws, so that a failure can be checked
// in one expression.
int FileCause(const std::function<void()>& f) { return tkx::test::CauseOf<CFileException>(f); }

// Converts expected text to the byte type that ReadFile results are compared with; the length
// comes from the string, so embedded NULs are kept.
std::vector<unsigned char> Bytes(const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); }

}  // namespace

TEST(File, ReadsShortAtTheEndAndSeeksPastIt)
{
    TempDir dir;
    CFile f;
    ASSERT_TRUE(f.Open((dir / "data.bin").c_str(), CFile::modeCreate | CFile::modeReadWrite));
    f.Write("0123456789", 10);
    EXPECT_EQ(f.GetLength(), 10u);
    // Four bytes before the end of 10 is position 6, which leaves "6789". The next read therefore
    // returns 4 although 16 were asked for, and the one after it returns 0 rather than throwing.
    EXPECT_EQ(f.Seek(-4, CFile::end), 6);
    // Zeroed so that the four bytes read are followed by a terminator for the string comparison.
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "6789");
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
    EXPECT_EQ(f.Seek(5, CFile::end), 15);  // past the end is allowed
    // The seek alone did not lengthen the file. One byte written at position 15 makes the length
    // 16.
    f.Write("X", 1);
    EXPECT_EQ(f.GetLength(), 16u);
    EXPECT_EQ(f.GetPosition(), 16u);
    EXPECT_EQ(FileCause([&] { f.Seek(-1, CFile::begin); }), CFileException::badSeek);
    f.SetLength(3);
    f.SeekToBegin();
    EXPECT_EQ(f.Read(buf, sizeof buf), 3u);
    EXPECT_EQ(f.SeekToEnd(), 3u);
    f.Close();
    // Close resets the handle, and the read at the end of this test relies on that to fail with
    // invalidFile.
    EXPECT_EQ(f.m_hFile, CFile::hFileNull);
    EXPECT_EQ(ReadFile(dir / "data.bin"), Bytes("012"));
    EXPECT_EQ(FileCause([&] { f.Read(buf, 1); }), CFileException::invalidFile);
}

TEST(File, OpenFailuresReportCauseErrnoAndName)
{
    TempDir dir;
    // A missing file and a missing folder share the cause fileNotFound, even when creating. An
    // empty path is refused as badPath.
    struct Case {
        std::string path;
        UINT flags;
        int cause;
    } cases[] = {
        {dir / "missing.kmx", CFile::modeRead, CFileException::fileNotFound},
        {dir / "no/such/folder/x.kmx", CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound},
        {dir.path(), CFile::modeRead, CFileException::accessDenied},  // a folder is not a file
        {"", CFile::modeRead, CFileException::badPath},
    };
    for (const Case& c : cases) {
        CFile f;
        CFileException error;
        // With an error object supplied, Open reports failure through its result and fills that
        // object instead of throwing. The handle must stay null, so that the object does not
        // appear open.
        EXPECT_FALSE(f.Open(c.path.c_str(), c.flags, &error)) << c.path;
        EXPECT_EQ(error.m_cause, c.cause) << c.path;
        // MFC uses -1 for an unspecified system error, so another value shows that an error code
        // was recorded.
        EXPECT_NE(error.m_lOsError, -1) << c.path;
        EXPECT_EQ(f.m_hFile, CFile::hFileNull);
    }
    CFileException error;
    CFile f;
    f.Open((dir / "missing.kmx").c_str(), CFile::modeRead, &error);
    EXPECT_EQ(error.m_strFileName, (dir / "missing.kmx").c_str());
    // The constructor has no result to return, so the same failure arrives as an exception.
    EXPECT_EQ(FileCause([&] { CFile thrown((dir / "missing.kmx").c_str(), CFile::modeRead); }),
              CFileException::fileNotFound);
}

TEST(File, CreateTruncatesUnlessToldNotAndNamesResolveWithoutCase)
{
    TempDir dir;
    WriteFile(dir / "Course.KMX", std::string("old contents"));
    {
        // Each block closes its file before the next one opens. These opens give no sharing mode
        // in some cases, and that means exclusive use, so an open file left over would make the
        // next one fail.
        CFile keep((dir / "Course.KMX").c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        EXPECT_EQ(keep.GetLength(), 12u);
    }
    {
        // Other case, Windows separators: the existing file is found.
        std::string windowsForm = dir.path() + "\\course.kmx";
        CFile f(windowsForm.c_str(), CFile::modeRead | CFile::shareDenyWrite);
        EXPECT_EQ(f.GetLength(), 12u);
        // The name parts come from the path as it was passed in, not from the spelling on disk,
        // which is "Course.KMX".
        EXPECT_EQ(f.GetFileName(), "course.kmx");
        EXPECT_EQ(f.GetFileTitle(), "course");
        EXPECT_EQ(f.GetFilePath(), windowsForm.c_str());
    }
    {
        // Creating under another spelling must find the existing file and empty it. On a
        // case-sensitive file system a plain create would add a second file, and the check of
        // "Course.KMX" below would still see the old contents.
        CFile trunc((dir / "COURSE.kmx").c_str(), CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(trunc.GetLength(), 0u);
    }
    EXPECT_TRUE(ReadFile(dir / "Course.KMX").empty());
}

TEST(File, SharingModesRuleBetweenOpens)
{
    TempDir dir;
    std::string path = dir / "shared.dat";
    WriteFile(path, std::string("keep me"));
    const UINT R = CFile::modeRead, W = CFile::modeWrite, RW = CFile::modeReadWrite;
    // Access is checked in both directions: what the second open wants against what the first
    // denies, and what the first already has against what the second denies. For example, a reader
    // that denies writing refuses a later writer, and a writer that denies nothing still blocks a
    // later reader that denies writing. Denying reads alone leaves a second writer free to open.
    struct Case {
        UINT first, second;
        bool secondOpens;
    } cases[] = {
        {R | CFile::shareExclusive, R | CFile::shareDenyNone, false},
        {R | CFile::shareDenyWrite, R | CFile::shareDenyWrite, true},
        {R | CFile::shareDenyWrite, W | CFile::shareDenyNone, false},
        {R | CFile::shareDenyNone, RW | CFile::shareDenyNone, true},
        {R | CFile::shareDenyNone, R | CFile::shareDenyWrite, true},
        {RW | CFile::shareDenyNone, R | CFile::shareDenyWrite, false},  // the first already writes
        {R | CFile::shareDenyRead, R | CFile::shareDenyNone, false},
        {W | CFile::shareDenyRead, W | CFile::shareDenyNone, true},
        {R, R, false},  // compatibility mode is exclusive
        {R | CFile::shareDenyWrite, CFile::modeCreate | W | CFile::shareDenyNone, false},
    };
    for (const Case& c : cases) {
        // Both files are declared inside the loop so that they close at the end of each row; a
        // file left open would affect the sharing result of the next one.
        CFile first;
        ASSERT_TRUE(first.Open(path.c_str(), c.first));
        CFile second;
        CFileException error;
        EXPECT_EQ(second.Open(path.c_str(), c.second, &error), c.secondOpens ? TRUE : FALSE)
            << std::hex << c.first << " then " << c.second;
        if (!c.secondOpens) {
            EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
        }
    }
    // A refused create did not truncate, and once closed the file opens again.
    EXPECT_EQ(ReadFile(path), Bytes("keep me"));
    CFile again(path.c_str(), CFile::modeRead | CFile::shareExclusive);
    EXPECT_EQ(again.GetLength(), 7u);
}

TEST(File, WriteFailuresThrowTheirCause)
{
    TempDir dir;
    WriteFile(dir / "ro.dat", std::string("x"));
    // Both handles deny nothing, so the second open succeeds and the failures below come from the
    // access mode, not from sharing.
    CFile ro((dir / "ro.dat").c_str(), CFile::modeRead | CFile::shareDenyNone);
    EXPECT_EQ(FileCause([&] { ro.Write("y", 1); }), CFileException::accessDenied);
    CFile wo((dir / "ro.dat").c_str(), CFile::modeWrite | CFile::shareDenyNone);
    char c;
    EXPECT_EQ(FileCause([&] { wo.Read(&c, 1); }), CFileException::accessDenied);
    CFile full;
    // On Linux this device accepts an open but fails writes with ENOSPC, which produces a full
    // disk without filling one. Where it cannot be opened, the check is skipped.
    if (full.Open("/dev/full", CFile::modeWrite | CFile::shareDenyNone)) {
        EXPECT_EQ(FileCause([&] { full.Write("abc", 3); }), CFileException::diskFull);
    }
}

// A FIFO named like a file is refused at once instead of waiting for a writer.
TEST(File, AFifoIsNotAFile)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.ini").c_str(), 0600), 0);
    CFile f;
    CFileException error;
    EXPECT_FALSE(f.Open((dir / "pipe.ini").c_str(), CFile::modeRead | CFile::shareDenyWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    // The text file class must refuse the FIFO as well; an ordinary blocking open for reading
    // would hang the test until a writer appeared.
    CStdioFile text;
    EXPECT_FALSE(text.Open((dir / "pipe.ini").c_str(), CFile::modeRead | CFile::typeText));
}

TEST(File, StaticRemoveRenameAndStatus)
{
    TempDir dir;
    WriteFile(dir / "a.txt", std::string("12345"));
    CFileStatus st;
    // The lookup ignores case, as opening does, so the upper-case name finds "a.txt".
    ASSERT_TRUE(CFile::GetStatus((dir / "A.TXT").c_str(), st));
    EXPECT_EQ(st.m_size, 5);
    EXPECT_TRUE(st.m_attribute & CFile::archive);
    ASSERT_TRUE(CFile::GetStatus(dir.path().c_str(), st));
    EXPECT_TRUE(st.m_attribute & CFile::directory);
    CFile::Rename((dir / "a.txt").c_str(), (dir / "b.txt").c_str());
    EXPECT_FALSE(CFile::GetStatus((dir / "a.txt").c_str(), st));
    CFile::Remove((dir / "b.txt").c_str());
    EXPECT_FALSE(CFile::GetStatus((dir / "b.txt").c_str(), st));
    // Remove throws for a missing file, whereas GetStatus only returns FALSE for the same name.
    EXPECT_EQ(FileCause([&] { CFile::Remove((dir / "b.txt").c_str()); }), CFileException::fileNotFound);
}

TEST(MemFile, GrowsReadsToTheEndAndFillsGapsWithZeros)
{
    // The growth step of 4 is smaller than the first write, so storing six bytes already requires
    // more than one step.
    CMemFile f(4);
    f.Write("abcdef", 6);
    EXPECT_EQ(f.GetLength(), 6u);
    f.SeekToBegin();
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 4), 4u);
    EXPECT_EQ(f.Read(buf, 16), 2u);
    EXPECT_EQ(f.Read(buf, 16), 0u);
    // A position past the end does not lengthen the file, so the read finds nothing. The write at
    // 10 then makes the length 11, and the gap at positions 6 to 9 must read as zeros.
    f.Seek(10, CFile::begin);
    EXPECT_EQ(f.Read(buf, 1), 0u);
    f.Write("Z", 1);
    EXPECT_EQ(f.GetLength(), 11u);
    f.SeekToBegin();
    EXPECT_EQ(f.Read(buf, 16), 11u);
    // The explicit length of 11 is needed because the expected text contains NULs.
    EXPECT_EQ(std::string(buf, 11), std::string("abcdef\0\0\0\0Z", 11));
    EXPECT_EQ(FileCause([&] { f.Seek(-1, CFile::begin); }), CFileException::badSeek);
    f.SetLength(2);
    // A position beyond the new end is pulled back to it, so a following write would not leave a
    // gap.
    EXPECT_EQ(f.GetPosition(), 2u);
    // Detach hands the block to the caller and leaves the file empty. The block comes from malloc,
    // so it has to be released with free.
    BYTE* block = f.Detach();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "ab", 2), 0);
    std::free(block);
    EXPECT_EQ(f.GetLength(), 0u);
}

TEST(MemFile, AttachedBlockIsFixedUnlessItMayGrow)
{
    BYTE fixed[4] = {'w', 'x', 'y', 'z'};
    // Without a growth step the file works directly in the caller's array and cannot enlarge it.
    // Its four bytes count as contents at once, and writes show up in the array itself.
    CMemFile f(fixed, sizeof fixed);
    EXPECT_EQ(f.GetLength(), 4u);
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 8), 4u);
    f.SeekToBegin();
    f.Write("AB", 2);
    EXPECT_EQ(fixed[1], 'B');
    f.Seek(3, CFile::begin);
    bool memoryThrown = false;
    try {
        // Two bytes at position 3 would need a block of 5, one more than the array has, so the
        // write fails with a memory exception.
        f.Write("12", 2);
    } catch (CException* e) {
        memoryThrown = e->IsKindOf(RUNTIME_CLASS(CMemoryException));
        e->Delete();
    }
    EXPECT_TRUE(memoryThrown);
    // Getting the same pointer back shows that the block was never replaced, and detaching it
    // keeps the file from holding on to an array on the stack.
    EXPECT_EQ(f.Detach(), fixed);

    // A block that may grow has to come from malloc, because growing reallocates it. After the
    // write the old pointer may be invalid, so only the one returned by Detach is used and freed.
    BYTE* grown = static_cast<BYTE*>(std::malloc(2));
    CMemFile g;
    g.Attach(grown, 2, 16);
    EXPECT_EQ(g.GetLength(), 0u);  // a growable attached block starts empty
    std::string text(40, 'q');
    g.Write(text.data(), static_cast<UINT>(text.size()));
    EXPECT_EQ(g.GetLength(), 40u);
    BYTE* out = g.Detach();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 40), text);
    std::free(out);
}

TEST(StdioFile, TextModeDropsTheCrOfCrLf)
{
    TempDir dir;
    // The sample covers the line-ending cases: a CR inside a line stays, a CR before LF is
    // dropped, an empty line counts as a line, and the last line needs no line end.
    WriteFile(dir / "custom.ini", std::string("[OBJECTS]\r\nname=a\rb\r\n\r\nlast"));
    CStdioFile f((dir / "custom.ini").c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeText);
    CString line;
    std::vector<std::string> lines;
    // The CString form removes the line end and returns FALSE only when nothing is left, so the
    // empty line does not end the loop.
    while (f.ReadString(line))
        lines.emplace_back(static_cast<const char*>(line));
    EXPECT_EQ(lines, (std::vector<std::string>{"[OBJECTS]", "name=a\rb", "", "last"}));
    f.SeekToBegin();
    // Room for five characters and the terminator. The rest of the line is not lost: the next call
    // continues with "CTS]", and this form keeps the newline, unlike the CString one.
    char small[6];
    ASSERT_NE(f.ReadString(small, sizeof small), nullptr);
    EXPECT_STREQ(small, "[OBJE");
    char buf[64];
    ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "CTS]\n");
    f.Close();

    // In binary mode the line still ends at LF, but the CR before it is kept as data.
    CStdioFile bin((dir / "custom.ini").c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary);
    ASSERT_TRUE(bin.ReadString(line));
    EXPECT_EQ(line, "[OBJECTS]\r");
}

TEST(StdioFile, WritesStringsAndReadsBackAtTheEnd)
{
    TempDir dir;
    {
        // The block closes the file before it is read back from disk, since the stdio layer may
        // still hold text in its buffer.
        CStdioFile out((dir / "log.txt").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        out.WriteString("first\n");
        out.WriteString("second");
        // The length must include text not yet flushed: 6 characters with the newline and 6
        // without make 12.
        EXPECT_EQ(out.GetLength(), 12u);
    }
    EXPECT_EQ(ReadFile(dir / "log.txt"), Bytes("first\nsecond"));
    CStdioFile in((dir / "log.txt").c_str(), CFile::modeRead | CFile::shareDenyNone);
    char buf[64];
    // Reading all 12 bytes leaves the file at its end, where the two ReadString forms report that
    // with FALSE and null instead of an empty line.
    EXPECT_EQ(in.Read(buf, sizeof buf), 12u);
    CString line;
    EXPECT_FALSE(in.ReadString(line));
    EXPECT_EQ(in.ReadString(buf, sizeof buf), nullptr);
}
