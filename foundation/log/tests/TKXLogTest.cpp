// The log writing to a real file in a temporary program folder: filtering, tags, indentation,
// buffer limits, exception lines, clearing and the scrambler.
#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "foundation/log/TKXLog.h"
#include "foundation/log/ZLogCategory.h"
#include "foundation/log/tests/support/TKXLogCapture.h"
#include "platform/afx/Exceptions.h"

namespace {

// Drives the log through its free functions and compares the bytes that reach a file with the
// expected text. The fixture's LogCapture base points the log at test.log in a fresh folder,
// registers DEF and puts the process-wide settings back at the end. The layout tests run tables of
// cases, clearing the file and resetting the indentation before each one. The scrambler is checked
// first on single characters without the fixture, then through a written line.
class Log : public ::testing::Test, protected tkx::test::LogCapture {
protected:
    Log() : LogCapture({.program = "converter", .categories = {{&TKX_LOG_DEF, "DEF"}}}) {}
};

}  // namespace

TEST_F(Log, StartsWithNothingWrittenToAFileNamedDebugLog)
{
    TKX_SetLogFile("debug.log");
    // A line logged with no output is not kept for later: after the switch to file output,
    // debug.log holds only the second line.
    TKX_SetLogOutput(TKX_LOG_OUTPUT_NONE, FALSE);
    TKX_Log("none\n");
    EXPECT_FALSE(Exists("debug.log"));
    TKX_SetLogOutput(TKX_LOG_OUTPUT_FILE, FALSE);
    TKX_Log("one\n");
    EXPECT_EQ(Logged("debug.log"), "[DEF|L0]: one\n");
}

TEST_F(Log, LinesPassByCategoryAndLevel)
{
    TKX_ShowLogTag(FALSE);
    // DEF keeps its default maximum level of 1, so 0, 1 and -1 pass while 2 and 1000 are dropped.
    // The other identifiers are not registered here and null names no category, so even level 0
    // does not get them through.
    struct Case {
        const GUID* category;
        int level;
        bool passes;
    } cases[] = {
        {&TKX_LOG_DEF, 0, true},  {&TKX_LOG_DEF, 1, true},     {&TKX_LOG_DEF, 2, false},
        {&TKX_LOG_DEF, -1, true}, {&TKX_LOG_DEF, 1000, false}, {&TKX_LOG_TKX, 0, false},
        {&TKX_LOG_COURSE, 0, false}, {nullptr, 0, false},
    };
    std::string expected;
    int n = 0;
    for (const Case& c : cases) {
        std::string text = "line " + std::to_string(n++) + "\n";
        TKX_LogMsg(c.level, c.category, "%s", text.c_str());
        if (c.passes)
            expected += text;
    }
    EXPECT_EQ(Logged(), expected);
}

TEST_F(Log, WithoutCategoriesEveryLineIsDropped)
{
    TKX_RemoveLogCategories();
    TKX_Log("a\n");
    // Being an error at level 0 does not help: a line still needs a registered category, and a
    // dropped line does not even create the file.
    TKX_LogError(0, &TKX_LOG_DEF, "b\n");
    EXPECT_FALSE(Exists());
}

TEST_F(Log, TagsAndIndentation)
{
    // Errors are tagged E and other lines L, followed by the level with its sign. Tabs for the
    // indentation come after the tag. The last case has null text and writes the tag alone. The
    // lambdas capture nothing, so they convert to plain function pointers.
    struct Case {
        BOOL tag;
        int indent;
        void (*write)();
        const char* expected;
    } cases[] = {
        {TRUE, 0, [] { TKX_LogError(1, &TKX_LOG_DEF, "bad %d\n", 7); }, "[DEF|E1]: bad 7\n"},
        {TRUE, 0, [] { TKX_Log("plain %s\n", "text"); }, "[DEF|L0]: plain text\n"},
        {TRUE, 0, [] { TKX_LogBold(-1, &TKX_LOG_DEF, "neg\n"); }, "[DEF|L-1]: neg\n"},
        {TRUE, 1, [] { TKX_LogColor2(1, &TKX_LOG_DEF, "in\n"); }, "[DEF|L1]: \tin\n"},
        {FALSE, 2, [] { TKX_LogError(1, &TKX_LOG_DEF, "two\n"); }, "\t\ttwo\n"},
        {FALSE, 0, [] { TKX_LogBoldColor3(0, &TKX_LOG_DEF, "as is\n"); }, "as is\n"},
        {FALSE, -5, [] { TKX_LogBoldColor2(0, &TKX_LOG_DEF, "floor\n"); }, "floor\n"},
        {TRUE, 0, [] { TKX_LogWrite(0, &TKX_LOG_DEF, FALSE, 0, nullptr, FALSE, FALSE, FALSE); }, "[DEF|L0]: "},
    };
    for (const Case& c : cases) {
        Clear();
        TKX_ShowLogTag(c.tag);
        // The depth outlives each case and calls only change it by a step, so a large negative
        // step brings it to 0 first. For the case of -5 the steps are then 2 and -7, which again
        // end at 0.
        TKX_LogIndent(-1000000);
        TKX_LogIndent(2);
        TKX_LogIndent(c.indent - 2);  // a negative depth becomes 0
        c.write();
        EXPECT_EQ(Logged(), c.expected) << c.expected;
    }
}

TEST_F(Log, TimeStampWhenForced)
{
    TKX_LogWrite(0, &TKX_LOG_DEF, FALSE, 0, "t\n", FALSE, FALSE, TRUE);
    const std::string line = Logged();
    // "[hh:mm:ss.d]: [DEF|L0]: t\n"
    ASSERT_EQ(line.size(), std::string("[00:00:00.0]: [DEF|L0]: t\n").size()) << line;
    // The digits depend on the clock, so only the length and the punctuation are checked. The part
    // "[00:00:00.0" takes 11 characters, which puts the closing bracket at index 11.
    EXPECT_EQ(line.substr(11), "]: [DEF|L0]: t\n");
    EXPECT_EQ(line[3], ':');
    EXPECT_EQ(line[9], '.');
}

TEST_F(Log, LongTextIsCutAtTheBuffers)
{
    const std::string longText(5000, 'x');
    // The limit covers the whole line, not only the text. The tag "[DEF|L0]: " takes 10
    // characters, so 1013 of the x's are left in the second case. In the third, 3000 tabs alone
    // would exceed the limit, yet the length stays 1023.
    struct Case {
        BOOL tag;
        int indent;
        size_t expectedLength;
    } cases[] = {
        {FALSE, 0, 1023},  // the formatting buffer
        {TRUE, 0, 1023},   // the composed line
        {FALSE, 3000, 1023},
    };
    for (const Case& c : cases) {
        Clear();
        TKX_ShowLogTag(c.tag);
        TKX_LogIndent(-1000000);
        TKX_LogIndent(c.indent);
        TKX_LogMsg(0, &TKX_LOG_DEF, "%s", longText.c_str());
        const std::string line = Logged();
        EXPECT_EQ(line.size(), c.expectedLength);
        if (c.tag) {
            EXPECT_EQ(line.rfind("[DEF|L0]: xxx", 0), 0u);
        }
    }
    // A caller's own text with nothing in front goes out whole.
    TKX_ShowLogTag(FALSE);
    // The last case left the depth at 3000; without this reset, tabs would go in front of the text
    // and the line would be cut again.
    TKX_LogIndent(-1000000);
    Clear();
    TKX_LogWrite(0, &TKX_LOG_DEF, FALSE, 0, longText.c_str(), FALSE, FALSE, FALSE);
    EXPECT_EQ(Logged(), longText);
}

TEST_F(Log, ExceptionLineIsDataNeverAFormat)
{
    TKX_ShowLogTag(FALSE);
    // The file name holds %s and %n, and the place text below holds %d. Used as a format, they
    // would make the log read or write through arguments that were not passed.
    CFileException* file = new CFileException(CFileException::fileNotFound, 2, "C:\\100%s%n.kmx");
    TKX_LogException(0, &TKX_LOG_DEF, file, "EFileCourse::Open %d");
    EXPECT_FALSE(file->m_strFileName.IsEmpty());  // not deleted by the log
    file->Delete();
    CUserException* user = new CUserException;
    // This exception carries no description of its own, so the line ends with the fallback text.
    TKX_LogException(1, &TKX_LOG_DEF, user, "Step");
    user->Delete();
    EXPECT_EQ(Logged(),
              "< CFileException >: EFileCourse::Open %d: The file 'C:\\100%s%n.kmx' could not be found.\n"
              "< CUserException >: Step: Unknown exception type\n");
}

TEST_F(Log, FileIsAppendedAndCleared)
{
    TKX_ShowLogTag(FALSE);
    // Text that is already in the file shows that the log appends instead of starting over.
    tkx::test::WriteFile(dir / "test.log", "old\n");
    TKX_Log("new\n");
    EXPECT_EQ(Logged(), "old\nnew\n");

    TKX_SetLogOutput(TKX_LOG_OUTPUT_NONE, FALSE);
    // Null stands for the current log file. Clearing follows the output setting, so with no output
    // the file keeps its text.
    TKX_ClearLog(nullptr);
    EXPECT_EQ(Logged(), "old\nnew\n");
    TKX_SetLogOutput(TKX_LOG_OUTPUT_WORDPAD, FALSE);  // no WordPad here: nothing happens
    TKX_ClearLog(nullptr);
    TKX_Log("lost\n");
    EXPECT_EQ(Logged(), "old\nnew\n");

    TKX_SetLogOutput(TKX_LOG_OUTPUT_FILE, FALSE);
    TKX_ClearLog(nullptr);
    EXPECT_TRUE(Exists());
    EXPECT_EQ(Logged(), "");
    // A name clears that file instead of the current one, and creates it when it is not there.
    TKX_ClearLog("other.log");
    EXPECT_TRUE(Exists("other.log"));
    TKX_SetLogFile("no/such/folder/x.log");  // lines and clears there are lost quietly
    TKX_Log("gone\n");
    TKX_ClearLog(nullptr);
}

TEST_F(Log, CategoriesKeepTheirFirstNameAndGoAway)
{
    // Lets the registration further down run again even if it has already happened in this
    // process.
    TKX_ForgetBuiltinLogCategories();
    // DEF is already registered by the fixture, so adding its identifier under another name
    // changes nothing and the tag stays DEF.
    TKX_AddLogCategory(TKX_LOG_DEF, "Other");
    TKX_Log("x\n");
    EXPECT_EQ(Logged(), "[DEF|L0]: x\n");

    TKX_RegisterBuiltinLogCategories();
    const GUID* ids[] = {&TKX_LOG_DEF, &TKX_LOG_TKX, &TKX_LOG_TRACE, &TKX_LOG_PROF};
    const char* names[] = {"DEF", "TKX", "Trace", "PROF"};
    for (int i = 0; i < 4; ++i) {
        ZLogCategory* c = TKX_FindLogCategory(*ids[i]);
        ASSERT_NE(c, nullptr) << names[i];
        EXPECT_STREQ(c->m_strName, names[i]);
        EXPECT_TRUE(c->m_bEnabled);
        EXPECT_EQ(c->m_nMaxLevel, 1);
    }
    EXPECT_EQ(TKX_FindLogCategory(TKX_LOG_INI), nullptr);
    // Ending the log drops the categories but not the mark that the built-ins were registered, so
    // the later start does not bring them back.
    TKX_LogTerm();
    EXPECT_EQ(TKX_FindLogCategory(TKX_LOG_TKX), nullptr);
    TKX_LogInit();  // the built-ins are registered once per process
    EXPECT_EQ(TKX_FindLogCategory(TKX_LOG_TKX), nullptr);
}

TEST(LogScrambler, ChangesExactlyThePrintableCharacters)
{
    for (int c = 0; c < 256; ++c) {
        const bool printable = c >= 32 && c <= 126;
        EXPECT_EQ(TKX_ScrambleCharTest(static_cast<char>(c), TRUE), printable) << c;
        if (printable) {
            // The image must not be 0, which would end the string, nor a newline, which would
            // break the line. It must also fall outside 32 to 126, so that a reader can tell
            // changed characters from unchanged ones.
            const int image = (c + TKX_LOG_SCRAMBLE_KEY) & 0xFF;
            EXPECT_TRUE(image != 0 && image != '\n' && (image < 32 || image > 126)) << c;
            EXPECT_TRUE(TKX_ScrambleCharTest(static_cast<char>(image), FALSE)) << c;
        } else {
            // The reverse test must turn down the shifted values of the characters that are left
            // alone, or reading back would alter bytes that were never scrambled.
            EXPECT_FALSE(TKX_ScrambleCharTest(static_cast<char>((c + TKX_LOG_SCRAMBLE_KEY) & 0xFF), FALSE)) << c;
        }
    }
    // 'A' is 0x41 and becomes 0xC1, and the space 0x20 becomes 0xA0; tab, carriage return and
    // newline stay.
    char text[] = "Ab~ \t\r\n";
    TKX_ScrambleLogText(text);
    EXPECT_STREQ(text, "\xC1\xE2\xFE\xA0\t\r\n");
}

TEST_F(Log, ScrambledFileLinesReadBack)
{
    TKX_SetLogOutput(TKX_LOG_OUTPUT_FILE, TRUE);
    TKX_Log("Hole %d: 100%%\n", 7);
    std::string line = Logged();
    // Each character is replaced by one other, so the length is that of the plain line.
    ASSERT_EQ(line.size(), std::string("[DEF|L0]: Hole 7: 100%\n").size());
    EXPECT_EQ(line.find("Hole"), std::string::npos);
    // Undoes the shift only where the reverse test recognises a scrambled character, which leaves
    // the newline alone. 'H' was written as 0xC8 and comes back as 0x48.
    for (char& c : line)
        if (TKX_ScrambleCharTest(c, FALSE))
            c = static_cast<char>(static_cast<unsigned char>(c) - TKX_LOG_SCRAMBLE_KEY);
    EXPECT_EQ(line, "[DEF|L0]: Hole 7: 100%\n");
}
