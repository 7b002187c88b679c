// Custom-data INI reading: line ends, section headers, entry lines, the end of a section, the
// log of reading, names looked for in the INI's folder, and an INI that cannot be opened.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CustomDataFixture.h"
#include "foundation/log/TKXLog.h"
#include "imaging/dib/ZDIB.h"
#include "platform/afx/Exceptions.h"

using namespace tkx::test;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// These tests look at the INI in two ways: the raw key and value pairs that ReadSection gives
// before any validation, and the entries left once a full read has validated them.
class CustomIniRead : public CustomDataFixture {
protected:
    // The section read afresh from the INI the object holds.
    Pairs Section(ECourseCustomData& data, const char* name, BOOL* found = nullptr)
    {
        // ReadSection appends to the arrays it is given, so each call starts with new ones.
        CStringArray keys, values;
        const BOOL ok = data.ReadSection(keys, values, name);
        if (found)
            *found = ok;
        // Keys and values are parallel arrays; pairing them by index lets a test compare a whole
        // section, order included, in one step.
        Pairs out;
        for (int i = 0; i < keys.GetSize(); ++i)
            out.emplace_back(keys[i].str(), values[i].str());
        return out;
    }
    Pairs SectionOf(const std::string& text, const char* name, BOOL* found = nullptr)
    {
        Text("Pine.INI", text);
        auto data = ReadWritten();
        return Section(*data, name, found);
    }
};

TEST_F(CustomIniRead, EntryLinesAreReadAlikeWithEveryLineEnd)
{
    // The key ends at the first '=' and the value starts after the last, so "a = b = c" gives "a"
    // and "c". An empty key or value is kept here and left to validation, while comments, blank
    // lines and lines without '=' give no pair.
    const Pairs expected = {{"Tree1.pcx", "10,4,1,30,0,-1,0"}, {"a", "c"}, {"Key Two", "v 2"}, {"k", ""}, {"", "v"}};
    // The last line must be read the same with or without a line end, in both styles.
    for (bool crlf : {true, false})
        for (bool trailing : {true, false}) {
            SCOPED_TRACE(std::string(crlf ? "CRLF" : "LF") + (trailing ? " with" : " without") + " a last line end");
            IniDescription ini;
            ini.crlf = crlf;
            ini.trailingLineEnd = trailing;
            // Text before the first header belongs to no section, so "Before = header" must not
            // turn up in the results.
            ini.leadingLines = {"; course data", "Before = header"};
            ini.Section("TEXTURES").Entry("Grass.pcx", "grass");
            ini.Section("OBJECTS")
                .Entry("Tree1.pcx", "10,4,1,30,0,-1,0")
                .Line("a = b = c")
                .Line("; Oak1.pcx = 1,2")
                .Line("Tree1.pcx")
                .Line("")
                .Line("   \t  ")
                .Line("\t  Key Two \t=  v 2  ")
                .Line("k=")
                .Line("=v");
            ASSERT_TRUE(WriteIniFile(iniPath, ini));
            auto data = ReadWritten();
            BOOL found = FALSE;
            EXPECT_EQ(Section(*data, "OBJECTS", &found), expected);
            EXPECT_TRUE(found);
            EXPECT_EQ(Section(*data, "TEXTURES"), (Pairs{{"Grass.pcx", "grass"}}));
        }
}

TEST_F(CustomIniRead, OnlyAnExactHeaderLineOpensASection)
{
    // Even one space before or after the brackets, or a letter in another case, keeps the line
    // from opening the section.
    struct Case {
        const char* text;
        bool found;
    } cases[] = {
        {"[OBJECTS]\r\nOak1.pcx = 1,2\r\n", true},
        {" [OBJECTS]\r\nOak1.pcx = 1,2\r\n", false},
        {"[OBJECTS] \r\nOak1.pcx = 1,2\r\n", false},
        {"[objects]\r\nOak1.pcx = 1,2\r\n", false},
        {"[Objects]\nOak1.pcx = 1,2\n", false},
        {"[ OBJECTS ]\nOak1.pcx = 1,2\n", false},
        // A UTF-8 byte-order mark belongs to the first line, so a header there is not seen...
        {"\xEF\xBB\xBF[OBJECTS]\r\nOak1.pcx = 1,2\r\n", false},
        // ...while one on a later line is.
        {"\xEF\xBB\xBF; data\r\n[OBJECTS]\r\nOak1.pcx = 1,2\r\n", true},
        // A lone CR is no line end.
        {"[OBJECTS]\rOak1.pcx = 1,2\r", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from TRUE shows that a missing section really gives FALSE.
        BOOL found = TRUE;
        const Pairs got = SectionOf(c.text, "OBJECTS", &found);
        EXPECT_EQ(found, c.found ? TRUE : FALSE);
        EXPECT_EQ(got, c.found ? (Pairs{{"Oak1.pcx", "1,2"}}) : Pairs{});
    }
}

TEST_F(CustomIniRead, ASectionEndsAtALineBeginningWithABracketAndOnlyItsFirstHeaderCounts)
{
    // Leading space keeps a bracket line from opening a section but not from ending one. So
    // OBJECTS stops after One1.pcx, Two1.pcx belongs to no section, and Three1.pcx is not reached
    // because the search stops at the first OBJECTS header.
    const std::string text =
        "A = 1\n"
        "[OBJECTS]\n"
        "One1.pcx = 1,2\n"
        "   [Not a header, but it ends the section\n"
        "Two1.pcx = 1,2\n"
        "[SKIES]\n"
        "Dusk0.pcx = dusk\n"
        "[OBJECTS]\n"
        "Three1.pcx = 1,2\n";
    EXPECT_EQ(SectionOf(text, "OBJECTS"), (Pairs{{"One1.pcx", "1,2"}}));
    EXPECT_EQ(SectionOf(text, "SKIES"), (Pairs{{"Dusk0.pcx", "dusk"}}));
    // A header directly followed by another is an empty section and must not take in the next
    // one's entries.
    EXPECT_EQ(SectionOf("[OBJECTS]\n[SKIES]\nDusk0.pcx = dusk\n", "OBJECTS"), Pairs{});
}

TEST_F(CustomIniRead, AMissingSectionLeavesTheArraysAsTheyWere)
{
    Text("Pine.INI", "[SOUNDS]\r\n");
    auto data = ReadWritten();
    CStringArray keys, values;
    // The arrays start with one entry each, so clearing them or adding to them would show.
    keys.Add("kept");
    values.Add("too");
    EXPECT_FALSE(data->ReadSection(keys, values, "OBJECTS"));
    ASSERT_EQ(keys.GetSize(), 1);
    EXPECT_EQ(keys[0], "kept");
    EXPECT_EQ(values[0], "too");
    // A section that is present but empty still gives TRUE: the result tells whether the header
    // was found, not whether there were entries.
    EXPECT_TRUE(data->ReadSection(keys, values, "SOUNDS"));
    EXPECT_EQ(keys.GetSize(), 1);
}

TEST_F(CustomIniRead, AZeroByteEndsTheTextOfItsLine)
{
    // The length is given because a string built from the bare literal would stop at the zero
    // byte: 11 characters of header, 13 up to "a", the zero, and 6 more make 31. If the rest of
    // the line counted, the value would be "c", taken after the last '='.
    const std::string text = std::string("[TEXTURES]\nGrass.pcx = a\0b = c\n", 31) + std::string("Sand.pcx = s\n");
    EXPECT_EQ(SectionOf(text, "TEXTURES"), (Pairs{{"Grass.pcx", "a"}, {"Sand.pcx", "s"}}));
}

TEST_F(CustomIniRead, HasEntriesOnlyWhenASectionKeptAnEntry)
{
    IniDescription ini;
    ini.Section("SOUNDS");
    EXPECT_FALSE(Read(ini)->HasEntries());

    Wav("Crowd.wav");
    IniDescription withSound;
    withSound.Section("SOUNDS").Entry("Crowd.wav", "crowd");
    auto data = Read(withSound);
    EXPECT_TRUE(data->HasEntries());
    EXPECT_EQ(data->GetNumSounds(), 1);
    // Checking the sum against zero covers the four other sections in one line.
    EXPECT_EQ(data->GetNumObjects2D() + data->GetNumTerrains() + data->GetNumSkies() + data->GetNumHorizons(), 0);

    // Entries that all fail leave nothing.
    IniDescription failing;
    failing.Section("SOUNDS").Entry("Missing.wav", "x");
    EXPECT_FALSE(Read(failing)->HasEntries());
}

TEST_F(CustomIniRead, ReadingAndValidationAreLoggedAsIndentedSteps)
{
    Wav("Crowd.wav");
    IniDescription ini;
    ini.Section("SOUNDS").Entry("Crowd.wav", "a").Entry("Gone.wav", "b");
    Read(ini);
    // The cause of a refusal comes before the line naming the entry, both one tab deep; the valid
    // Crowd.wav leaves no line.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Reading Course Custom Data INI entries...",
                           "Validating Course Custom Data INI entries...",
                           "\tValidateEntry_Sound: Sound file 'Gone.wav' was not found.",
                           "\tValidateEntries_Sounds: Invalid sound specification: 'Gone.wav = b', ignoring.",
                       }));
    // The indentation is back where it was.
    TKX_LogMsg(1, &TKX_LOG_INI, "after\n");
    EXPECT_EQ(Lines().back(), "after");
}

TEST_F(CustomIniRead, NamesAreLookedForInTheIniFolderWithoutTheirDirectoryAndWithoutRegardToCase)
{
    auto data = Read(IniDescription{});
    EXPECT_EQ(data->GetFilePath().str(), iniPath);
    // A backslash, a slash and a drive's colon each end the directory part. None of these files
    // exists yet, so the path is then the name as written.
    EXPECT_EQ(data->GetPathInFolder("Art\\Oak1.pcx").str(), Path("Oak1.pcx"));
    EXPECT_EQ(data->GetPathInFolder("/elsewhere/Art/Oak1.pcx").str(), Path("Oak1.pcx"));
    EXPECT_EQ(data->GetPathInFolder("D:Oak1.pcx").str(), Path("Oak1.pcx"));

    // Names written in another case than the files on disk.
    Pcx("OAK1.PCX", 256, 256);
    Pcx("dusk1.pcx");
    Pcx("Dusk2.PCX");
    Pcx("DUSK3.pcx");
    Wav("CROWD.wav");
    IniDescription ini;
    // Both keys lead to OAK1.PCX. The first is refused for its backslash, and being refused it
    // does not take the name from the second.
    ini.Section("TEXTURES").Entry("Art\\oak1.pcx", "t").Entry("oak1.pcx", "t");
    // A sky key may keep its directory because the names checked are those of its three images,
    // not the key.
    ini.Section("SKIES").Entry("Sky\\Dusk0.pcx", "dusk");
    ini.Section("SOUNDS").Entry("crowd.wav", "c");
    data = Read(ini);
    // The terrain key with a directory is found, and then refused as an element name.
    EXPECT_EQ(Keys(*data, TKX_CUSTOM_TEXTURES), std::vector<std::string>{"oak1.pcx"});
    EXPECT_EQ(Keys(*data, TKX_CUSTOM_SKIES), std::vector<std::string>{"Sky\\Dusk0.pcx"});
    EXPECT_EQ(Keys(*data, TKX_CUSTOM_SOUNDS), std::vector<std::string>{"crowd.wav"});
    ZDIB dib;
    CString name;
    EXPECT_TRUE(data->GetTerrain(dib, 0, name));
    EXPECT_EQ(dib.GetWidth(), 256);
    EXPECT_TRUE(data->LoadImageFileAsDIB(dib, "Art\\Oak1.pcx"));
}

TEST_F(CustomIniRead, AnIniThatCannotBeOpenedThrowsAFileException)
{
    CFileException* caught = nullptr;
    try {
        // The throw comes from the constructor, so there is no object to clean up, only the
        // exception.
        ECourseCustomData data(Path("Absent.INI").c_str());
    } catch (CFileException* e) {
        caught = e;
    }
    ASSERT_NE(caught, nullptr);
    EXPECT_EQ(caught->m_cause, CFileException::fileNotFound);
    caught->Delete();
    // The open fails before the first "Reading" line is written, so no log comes into being.
    EXPECT_FALSE(log.Exists());
}

}  // namespace
