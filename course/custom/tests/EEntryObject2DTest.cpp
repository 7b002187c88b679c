// The object table: numbers forced into range with their log lines, the layouts of trees and
// other objects, canopy and anchor defaults from the image, counted views, the file-name rules
// and the object record handed out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CustomDataFixture.h"
#include "course/info/ECustomObject2D.h"

using namespace tkx::test;

namespace {

using Strings = std::vector<std::string>;

// Checks how OBJECTS values and the picture files beside the INI turn into object entries, view
// counts, image names and the record handed to callers. The tests that read data take a new
// folder, write their pictures and then call Read, because sizes and views come from those files
// and Read empties the log before it builds the data. ReadObject does these steps for one key, so
// a table case differs only in its value. The file-name test calls static functions and reads no
// folder.
class CustomObjects : public CustomDataFixture {
protected:
    // One object Oak1.pcx (40 x 120 pixels) with that value, read afresh.
    std::unique_ptr<ECourseCustomData> ReadObject(const std::string& value)
    {
        NewFolder();
        // The size feeds the expected defaults: a canopy of 120 / 4 = 30 and an anchor of 40 / 2 =
        // 20.
        Pcx("Oak1.pcx", 40, 120);
        IniDescription ini;
        ini.Section("OBJECTS").Entry("Oak1.pcx", value);
        return Read(ini);
    }
};

// One value with the entry expected from it. The lines are compared as a whole, so an empty list
// also demands that nothing was logged after the validation.
struct ObjectCase {
    const char* value;
    int type;
    double height, width;
    int canopy, extra, anchor;
    DWORD flags;
    Strings lines;  // what the object table logs
};

TEST_F(CustomObjects, NumbersAreLaidOutByTypeAndForcedIntoRange)
{
    const std::string v = "'Oak1.pcx = ";
    // For type 1 the fields after the type are canopy, extra value, anchor and flag; for the other
    // types there is no canopy, so the same positions hold extra value, anchor and flag. Thus
    // "10,4,1,10,20,30,1" gives canopy 10 and anchor 30, while "3,2,3,10,64,1" gives extra value
    // 10 and anchor 64. A flag of 1 becomes 8. Canopy is held to 0..120, the image height, but an
    // anchor of 64 stays although the image is 40 wide. An anchor of -1 or none means half the
    // width.
    const ObjectCase cases[] = {
        {"10,4,1,30,0,-1,0", 1, 10, 4, 30, 0, 20, 0, {}},
        {"10,4,1,10,20,30,1", 1, 10, 4, 10, 20, 30, 8, {}},
        {"10,4,1", 1, 10, 4, 30, 0, 20, 0,
         {"BuildEntryObject2D: Tree was not given canopy height " + v + "10,4,1', choosing 1/4 of height."}},
        {"10,4,1,500", 1, 10, 4, 120, 0, 20, 0, {}},
        {"10,4,1,-5", 1, 10, 4, 0, 0, 20, 0, {}},
        {"10,4,1,120,-2,-1", 1, 10, 4, 120, -2, 20, 0, {}},
        {"3,2,3,10,64,1", 3, 3, 2, 0, 10, 64, 8, {}},
        {"3,2,3,10,-1,1", 3, 3, 2, 0, 10, 20, 8, {}},
        {"3,2,2,10,64,2,1", 2, 3, 2, 0, 10, 64, 0, {}},
        {"3,2,7,1,2,1", 3, 3, 2, 0, 1, 2, 8,
         {"BuildEntryObject2D: Invalid object type in " + v + "3,2,7,1,2,1', forcing to other [3] (=rock)."}},
        {"5,2", 3, 5, 2, 0, 0, 20, 0,
         {"BuildEntryObject2D: Invalid object type in " + v + "5,2', forcing to other [3] (=rock)."}},
        {"0,100,2", 2, 0.2, 60, 0, 0, 20, 0,
         {"BuildEntryObject2D: Out of range object height in " + v + "0,100,2', forcing to 0.200000.",
          "BuildEntryObject2D: Out of range object width in " + v + "0,100,2', forcing to 60.000000."}},
        {"61,0.01,2", 2, 60, 0.05, 0, 0, 20, 0,
         {"BuildEntryObject2D: Out of range object height in " + v + "61,0.01,2', forcing to 60.000000.",
          "BuildEntryObject2D: Out of range object width in " + v + "61,0.01,2', forcing to 0.050000."}},
        {"1e39,-1e39,2", 2, 60, 0.05, 0, 0, 20, 0,
         {"BuildEntryObject2D: Out of range object height in " + v + "1e39,-1e39,2', forcing to 60.000000.",
          "BuildEntryObject2D: Out of range object width in " + v + "1e39,-1e39,2', forcing to 0.050000."}},
        {"0.2,60,2", 2, static_cast<double>(0.2f), 60, 0, 0, 20, 0, {}},
    };
    // Height is held to 0.2..60 and width to 0.05..60. A forced height is the double 0.2, but a
    // height written as 0.2 keeps its float value, which is slightly larger and so passes without
    // a log line. 1e39 overflows to infinity as a float and ends at the upper limit.
    for (const ObjectCase& c : cases) {
        SCOPED_TRACE(c.value);
        auto data = ReadObject(c.value);
        // Stops the whole test on failure, since entry 0 is read next.
        ASSERT_EQ(data->GetNumObjects2D(), 1);
        const EEntryObject2D& e = data->GetEntryObject2D(0);
        EXPECT_EQ(e.m_strKey, "Oak1.pcx");
        // The base name is the title without its last character, the view digit.
        EXPECT_EQ(e.m_strBaseName, "Oak");
        EXPECT_EQ(e.m_nType, c.type);
        EXPECT_DOUBLE_EQ(e.m_dHeight, c.height);
        EXPECT_DOUBLE_EQ(e.m_dWidth, c.width);
        EXPECT_EQ(e.m_nCanopy, c.canopy);
        EXPECT_EQ(e.m_nExtraValue, c.extra);
        EXPECT_EQ(e.m_nHorizontalAnchor, c.anchor);
        EXPECT_EQ(e.m_dwFlags, c.flags);
        EXPECT_EQ(e.m_nImageWidth, 40);
        EXPECT_EQ(e.m_nImageHeight, 120);
        EXPECT_EQ(e.m_nViewCount, 1);
        EXPECT_EQ(LinesAfterValidation(), c.lines);
    }
}

// Counting tries the digits from 1 upwards and stops at the first file that is absent, so 1, 2, 4,
// 5 gives 2. The colon follows 9 in ASCII, so Oak:.pcx would be found if the count ran past nine.
TEST_F(CustomObjects, ViewsAreCountedFrom1WithoutAGapUpTo9)
{
    struct Case {
        const char* name;
        Strings files;
        int views;
    } cases[] = {
        {"three", {"Oak1.pcx", "Oak2.pcx", "Oak3.pcx", "OakT.pcx", "Oak0.pcx", "OakA.pcx"}, 3},
        {"a gap", {"Oak1.pcx", "Oak2.pcx", "Oak4.pcx", "Oak5.pcx"}, 2},
        {"nine at most", {"Oak1.pcx", "Oak2.pcx", "Oak3.pcx", "Oak4.pcx", "Oak5.pcx", "Oak6.pcx", "Oak7.pcx",
                          "Oak8.pcx", "Oak9.pcx", "Oak:.pcx"}, 9},
        {"any case on disk", {"Oak1.pcx", "OAK2.PCX", "oak3.pcx"}, 3},
        {"other extension", {"Oak1.pcx", "Oak2.bmp"}, 1},
        {"none", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a new folder the nine files of an earlier case would still be counted in the
        // later ones.
        NewFolder();
        for (const std::string& f : c.files)
            Pcx(f);
        // The INI is empty: views are counted from the files, not from the entries.
        auto data = Read(IniDescription{});
        EXPECT_EQ(data->CountObjectViews("Oak", ".pcx"), c.views);
    }
    // A folder is no view.
    NewFolder();
    Pcx("Oak1.pcx");
    std::filesystem::create_directories(Path("Oak2.pcx"));
    Pcx("Oak3.pcx");
    // The folder ends the count as a gap does, so Oak3.pcx is not reached.
    EXPECT_EQ(Read(IniDescription{})->CountObjectViews("Oak", ".pcx"), 1);
}

TEST_F(CustomObjects, FileNamesAreBuiltFromTheKeysTitleAndExtension)
{
    EEntryObject2D oak;
    oak.m_strKey = "Art\\Oak1.pcx";
    oak.m_strBaseName = "Oak";
    // Indexes start at 0 and digits at 1, so 8 gives Oak9.pcx and 9 gives an empty name. The key's
    // folder is dropped.
    EXPECT_EQ(ECourseCustomData::GetObjectImageName(oak, 0), "Oak1.pcx");
    EXPECT_EQ(ECourseCustomData::GetObjectImageName(oak, 8), "Oak9.pcx");
    EXPECT_EQ(ECourseCustomData::GetObjectImageName(oak, 9), "");
    EXPECT_EQ(ECourseCustomData::GetObjectImageName(oak, -1), "");

    // A sky index of 0..2 replaces the last character of the title, so a title of one character
    // works and an empty one gives no name.
    EXPECT_EQ(ECourseCustomData::GetSkyImageName("Dusk0.pcx", 0), "Dusk1.pcx");
    EXPECT_EQ(ECourseCustomData::GetSkyImageName("Art/Dusk0.pcx", 2), "Dusk3.pcx");
    EXPECT_EQ(ECourseCustomData::GetSkyImageName("Dusk0.pcx", 3), "");
    EXPECT_EQ(ECourseCustomData::GetSkyImageName("0.pcx", 1), "2.pcx");
    EXPECT_EQ(ECourseCustomData::GetSkyImageName(".pcx", 0), "");

    // A horizon name replaces the last two characters with row and column digits, for 7 rows and 3
    // columns: 6 and 2 give 73. A title of one character is too short, but an extension is not
    // required.
    EXPECT_EQ(ECourseCustomData::GetHorizonImageName("Hills00.pcx", 0, 0), "Hills11.pcx");
    EXPECT_EQ(ECourseCustomData::GetHorizonImageName("Hills00.pcx", 6, 2), "Hills73.pcx");
    EXPECT_EQ(ECourseCustomData::GetHorizonImageName("Hills00.pcx", 7, 0), "");
    EXPECT_EQ(ECourseCustomData::GetHorizonImageName("Hills00.pcx", 0, 3), "");
    EXPECT_EQ(ECourseCustomData::GetHorizonImageName("H.pcx", 0, 0), "");
    EXPECT_EQ(ECourseCustomData::GetHorizonImageName("00", 1, 2), "23");

    // The title must end in a view digit or in T of either case. Only the part after the last
    // backslash counts, so "Oak1\" has an empty title.
    for (const char* good : {"Oak1.pcx", "OakT.pcx", "Oakt.pcx", "Art\\Oak9", "1.pcx"})
        EXPECT_TRUE(ECourseCustomData::ValidateObjectImageName(good)) << good;
    for (const char* bad : {"Oak.pcx", "", ".pcx", "Oak1\\", "Oak1.pcx\\x.pcx"})
        EXPECT_FALSE(ECourseCustomData::ValidateObjectImageName(bad)) << bad;
}

TEST_F(CustomObjects, TheRecordCarriesTheEntrysNumbersAndTheLastWord1)
{
    NewFolder();
    Pcx("Oak1.pcx", 40, 120);
    Pcx("Oak2.pcx", 40, 120);
    Pcx("Elm1.pcx", 30, 16);
    IniDescription ini;
    // Elm has no canopy field: 5 is its extra value and -1 centres the anchor at 30 / 2 = 15.
    ini.Section("OBJECTS").Entry("Oak1.pcx", "10,4.5,1,30,7,11,1").Entry("Elm1.pcx", "2,1,3,5,-1");
    auto data = Read(ini);
    ASSERT_EQ(data->GetNumObjects2D(), 2);
    EXPECT_EQ(data->GetNumObjectImages(0), 2);
    EXPECT_EQ(data->GetNumObjectImages(1), 1);
    EXPECT_EQ(data->GetNumObjectImages(2), 0);
    EXPECT_EQ(data->GetNumObjectImages(-1), 0);

    const ECustomObject2D oak = data->GetObject2D(0);
    // Half of the 4.5 in the entry, exact in binary, so plain equality holds.
    EXPECT_EQ(oak.m_dHalfWidth, 2.25);
    EXPECT_EQ(oak.m_dHeight, 10.0);
    EXPECT_EQ(oak.m_nType, 1);
    EXPECT_EQ(oak.m_nByte1, 0);
    EXPECT_EQ(oak.m_nByte2, 0);
    EXPECT_EQ(oak.m_nViewCount, 2);
    EXPECT_EQ(oak.m_nFlags, 8);
    EXPECT_EQ(oak.m_nImageHeight, 120);
    EXPECT_EQ(oak.m_nImageWidth, 40);
    EXPECT_EQ(oak.m_nCanopy, 30);
    EXPECT_EQ(oak.m_nHorizontalAnchor, 11);
    EXPECT_EQ(oak.m_nExtraValue, 7);
    EXPECT_EQ(oak.m_strName, "Oak1.pcx");
    EXPECT_FALSE(oak.HasBlock());
    EXPECT_EQ(oak.m_nLastWord, 1u);

    const ECustomObject2D elm = data->GetObject2D(1);
    EXPECT_EQ(elm.m_nType, 3);
    EXPECT_EQ(elm.m_nCanopy, 0);
    EXPECT_EQ(elm.m_nExtraValue, 5);
    EXPECT_EQ(elm.m_nHorizontalAnchor, 15);
    EXPECT_EQ(elm.m_nFlags, 0);
    EXPECT_EQ(elm.m_strName, "Elm1.pcx");

    // An index past the end yields a record with type 255, last word 0 and no name, rather than a
    // failure.
    const ECustomObject2D none = data->GetObject2D(2);
    EXPECT_EQ(none.m_nType, 255);
    EXPECT_EQ(none.m_nLastWord, 0u);
    EXPECT_TRUE(none.m_strName.IsEmpty());
}

}  // namespace
