// Custom-data validation: each section's checks drop the bad entries with their log lines, in
// the order the checks run, and keep the good ones; element names that the course file cannot
// hold, reserves, or already has are refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CustomDataFixture.h"

using namespace tkx::test;

namespace {

using Strings = std::vector<std::string>;

// One run of the validation: the files to put on disk, the INI that names them, and what must be
// left in one section and in the log. The log is compared as a whole and in order, so a change to
// a message or to the order of the checks breaks these cases.
struct ValidationCase {
    const char* name;
    // Called by Run once the new folder is there, so it may write files by bare name.
    std::function<void()> files;
    IniDescription ini;
    // Only this section's keys are compared with `kept`; the log lines cover the whole reading.
    int section;
    // Surviving keys, spelled as in the INI and in the INI's order, whatever order they were
    // checked in.
    Strings kept;
    Strings lines;  // the validation's lines, without their indentation
};

class CustomIniValidate : public CustomDataFixture {
protected:
    // The steps depend on their order: the folder must be new before the files are written, and
    // the files must be there before Read validates the entries against them.
    void Run(const ValidationCase& c)
    {
        SCOPED_TRACE(c.name);
        // A test may call Run more than once, and a file left by an earlier case could make a
        // missing one seem present.
        NewFolder();
        c.files();
        std::unique_ptr<ECourseCustomData> data = Read(c.ini);
        EXPECT_EQ(Keys(*data, c.section), c.kept);
        EXPECT_EQ(ValidationLines(), c.lines);
    }
    // Every image of a horizon whose key's title, less its last two characters, is `stem`.
    void HorizonFiles(const std::string& stem, const std::string& except = "") const
    {
        for (char row = '1'; row <= '7'; ++row)
            for (char column = '1'; column <= '3'; ++column) {
                // The digits are characters, so they are appended as text: "Hills" with '1' and
                // '1' gives Hills11.pcx.
                const std::string name = stem + row + column + ".pcx";
                // The file named in `except` is left out, which gives a horizon with exactly one
                // image missing.
                if (name != except)
                    Pcx(name);
            }
    }
    // The lines go in as raw text, so a case can write entries such as "Oak1.pcx =" or "= x"
    // exactly as they should stand in the INI.
    static IniDescription One(const std::string& section, std::vector<std::string> lines)
    {
        IniDescription ini;
        ini.Section(section).lines = std::move(lines);
        return ini;
    }
};

TEST_F(CustomIniValidate, ObjectsNeedAViewNameTwoNumbersAndAnEightBitPcxImage)
{
    // Apart from its bit depth this is an ordinary picture, so the depth is the only ground for
    // refusing it.
    PcxImage fourBit = PcxPattern(4, 4);
    fourBit.bitsPerPixel = 4;
    // The header stays valid and only the coded data is cut short, so the fault shows when the
    // picture is decoded and not when its format is checked.
    PcxImage cut = PcxPattern(8, 8);
    cut.truncateCodedData = 5;
    // The log starts with Cut1.pcx and ends with Oak.pcx because entries are checked from the last
    // to the first. Oak.pcx exists but its title does not end in a view character, while OakT.pcx
    // is accepted. EObjectValue::Read finds no number in "x,5", one in "5" and two in "5,2", and
    // two are enough. The three bad Oak1.pcx entries do not make the good one a duplicate.
    Run({"objects",
         [&] {
             Pcx("Oak.pcx");
             Pcx("Oak1.pcx");
             Pcx("OakT.pcx");
             Text("Bad1.pcx", "not a picture");
             Pcx("Four1.pcx", fourBit);
             Pcx("Cut1.pcx", cut);
         },
         One("OBJECTS", {"Oak.pcx = 5,2", "Oak1.pcx =", "Oak1.pcx = 5", "Oak1.pcx = x,5", "Elm1.pcx = 5,2",
                         "Bad1.pcx = 5,2", "Four1.pcx = 5,2", "Cut1.pcx = 5,2", "OakT.pcx = 5,2,2", "Oak1.pcx = 5,2"}),
         TKX_CUSTOM_OBJECTS,
         {"OakT.pcx", "Oak1.pcx"},
         {
             "ValidateImageFile: Image file 'Cut1.pcx' could not be decoded.",
             "ValidateEntries_Objects: Invalid Object specification: 'Cut1.pcx = 5,2', ignoring.",
             "ValidateImageFile: Image file 'Four1.pcx' is not an 8-bit PCX file.",
             "ValidateEntries_Objects: Invalid Object specification: 'Four1.pcx = 5,2', ignoring.",
             "ValidateImageFile: File 'Bad1.pcx' is not a PCX image file.",
             "ValidateEntries_Objects: Invalid Object specification: 'Bad1.pcx = 5,2', ignoring.",
             "ValidateImageFile: Image file 'Elm1.pcx' was not found.",
             "ValidateEntries_Objects: Invalid Object specification: 'Elm1.pcx = 5,2', ignoring.",
             "ValidateEntries_Objects: Invalid Object specification: 'Oak1.pcx = x,5', ignoring.",
             "ValidateEntries_Objects: Invalid Object specification: 'Oak1.pcx = 5', ignoring.",
             "ValidateEntries_Objects: Invalid Object specification: 'Oak1.pcx = ', ignoring.",
             "ValidateEntries_Objects: Invalid Object specification: 'Oak.pcx = 5,2', ignoring.",
         }});
}

TEST_F(CustomIniValidate, TerrainsAreExactly256By256AndNeedAValue)
{
    // The log is compared character by character, so this has to be the exact wording. Both limits
    // are the same, which leaves one valid size.
    const char* size = "is not avalid size:  valid min size: [256,256] valid max size: [256,256].";
    // Short.pcx is one pixel too low and Wide.pcx one too wide, so each dimension is tested right
    // beside the limit; the log gives width before height. The second Grass.pcx entry fails only
    // for its empty value, and the first is kept regardless.
    Run({"terrains",
         [&] {
             Pcx("Grass.pcx", 256, 256);
             Pcx("Short.pcx", 256, 255);
             Pcx("Wide.pcx", 257, 256);
             Pcx("Small.pcx", 4, 4);
         },
         One("TEXTURES", {"Grass.pcx = grass", "Short.pcx = s", "Grass.pcx =", "Wide.pcx = w", "Small.pcx = x",
                          "Missing.pcx = m"}),
         TKX_CUSTOM_TEXTURES,
         {"Grass.pcx"},
         {
             "ValidateImageFile: Image file 'Missing.pcx' was not found.",
             "ValidateEntries_Terrains: Invalid Terrain specification: 'Missing.pcx = m', ignoring.",
             std::string("ValidateImageFile: Image file 'Small.pcx' is [4,4] and ") + size,
             "ValidateEntries_Terrains: Invalid Terrain specification: 'Small.pcx = x', ignoring.",
             std::string("ValidateImageFile: Image file 'Wide.pcx' is [257,256] and ") + size,
             "ValidateEntries_Terrains: Invalid Terrain specification: 'Wide.pcx = w', ignoring.",
             "ValidateEntries_Terrains: Invalid Terrain specification: 'Grass.pcx = ', ignoring.",
             std::string("ValidateImageFile: Image file 'Short.pcx' is [256,255] and ") + size,
             "ValidateEntries_Terrains: Invalid Terrain specification: 'Short.pcx = s', ignoring.",
         }});
}

TEST_F(CustomIniValidate, SkiesNeedTheirThreeImagesATitleAndAValue)
{
    // The key's last character is replaced by 1, 2 and 3, and no file of the key's own name is
    // needed: Dusk0.pcx is kept without existing. Dusk9.pcx leads to the same three images, so its
    // empty value is the only reason to drop it.
    Run({"skies",
         [&] {
             Pcx("Sky1.pcx");
             Pcx("Sky2.pcx");
             // With 1.pcx to 3.pcx on disk, the key ".pcx" would find all its images, so it can be
             // refused only for its empty title.
             for (const char* n : {"Dusk1.pcx", "Dusk2.pcx", "Dusk3.pcx", "1.pcx", "2.pcx", "3.pcx"})
                 Pcx(n);
         },
         One("SKIES", {"Sky0.pcx = sky", "Dusk0.pcx = dusk", "Dusk9.pcx =", ".pcx = untitled"}),
         TKX_CUSTOM_SKIES,
         {"Dusk0.pcx"},
         {
             "ValidateEntries_Skies: Invalid sky specification: '.pcx = untitled', ignoring.",
             "ValidateEntries_Skies: Invalid sky specification: 'Dusk9.pcx = ', ignoring.",
             "ValidateImageFile: Image file 'Sky3.pcx' was not found.",
             "ValidateEntry_Sky: Required image 'Sky3.pcx' is missing.",
             "ValidateEntries_Skies: Invalid sky specification: 'Sky0.pcx = sky', ignoring.",
         }});
}

TEST_F(CustomIniValidate, HorizonsNeedTheirTwentyOneImagesATwoCharacterTitleAndAValue)
{
    // The last two characters of the title give way to a row and a column digit. Hills00.pcx and
    // Hills99.pcx therefore name the same 21 images, and the second is dropped only for its empty
    // value. The key's own file is not needed.
    Run({"horizons",
         [&] {
             HorizonFiles("Hills");
             // The gap is in the middle of the grid, so the images before it pass without a line
             // and the missing one is named.
             HorizonFiles("Vale", "Vale52.pcx");
             // An empty stem gives 11.pcx to 73.pcx, so "H.pcx" is refused for having a title too
             // short to lose two characters and not for lack of images.
             HorizonFiles("");
         },
         One("HORIZONS", {"Hills00.pcx = hills", "Vale00.pcx = vale", "H.pcx = one", "Hills99.pcx ="}),
         TKX_CUSTOM_HORIZONS,
         {"Hills00.pcx"},
         {
             "ValidateEntries_Horizons: Invalid horizon specification: 'Hills99.pcx = ', ignoring.",
             "ValidateEntries_Horizons: Invalid horizon specification: 'H.pcx = one', ignoring.",
             "ValidateImageFile: Image file 'Vale52.pcx' was not found.",
             "ValidateEntry_Horizon: Required image 'Vale52.pcx' is missing.",
             "ValidateEntries_Horizons: Invalid horizon specification: 'Vale00.pcx = vale', ignoring.",
         }});
}

TEST_F(CustomIniValidate, SoundsAreExistingDotWavFiles)
{
    // The extension is checked in the key as written, so "Crowd.WAV" is refused although Crowd.wav
    // exists. On disk, case does not matter: "birds.wav" finds Birds.WAV. An empty key gets only
    // the general line, as there is no file to name.
    Run({"sounds",
         [&] {
             Wav("Crowd.wav");
             Wav("Birds.WAV");
             // A folder with a fitting name must not pass for a sound file.
             std::filesystem::create_directories(Path("Dir.wav"));
         },
         One("SOUNDS", {"Crowd.wav = c", "Crowd.WAV = c", "Gone.wav = g", "= x", "Dir.wav = d", "birds.wav = b"}),
         TKX_CUSTOM_SOUNDS,
         {"Crowd.wav", "birds.wav"},
         {
             "ValidateEntry_Sound: Sound file 'Dir.wav' was not found.",
             "ValidateEntries_Sounds: Invalid sound specification: 'Dir.wav = d', ignoring.",
             "ValidateEntries_Sounds: Invalid sound specification: ' = x', ignoring.",
             "ValidateEntry_Sound: Sound file 'Gone.wav' was not found.",
             "ValidateEntries_Sounds: Invalid sound specification: 'Gone.wav = g', ignoring.",
             "ValidateEntry_Sound: Sound file 'Crowd.WAV' is not a '.wav' file.",
             "ValidateEntries_Sounds: Invalid sound specification: 'Crowd.WAV = c', ignoring.",
         }});
}

TEST_F(CustomIniValidate, SectionsAreCheckedObjectsTerrainsSkiesHorizonsSounds)
{
    // The sections are written in the reverse of the order in which they are checked, so the log
    // below can follow only from the checks' own order. No file exists, so every entry leaves
    // lines, and a sky or horizon stops at its first missing image: K1.pcx for K0.pcx, H11.pcx for
    // H00.pcx.
    IniDescription ini;
    ini.Section("SOUNDS").Entry("S.wav", "s");
    ini.Section("HORIZONS").Entry("H00.pcx", "h");
    ini.Section("SKIES").Entry("K0.pcx", "k");
    ini.Section("TEXTURES").Entry("T.pcx", "t");
    ini.Section("OBJECTS").Entry("O1.pcx", "1,2");
    Read(ini);
    EXPECT_EQ(ValidationLines(), (Strings{
                                     "ValidateImageFile: Image file 'O1.pcx' was not found.",
                                     "ValidateEntries_Objects: Invalid Object specification: 'O1.pcx = 1,2', ignoring.",
                                     "ValidateImageFile: Image file 'T.pcx' was not found.",
                                     "ValidateEntries_Terrains: Invalid Terrain specification: 'T.pcx = t', ignoring.",
                                     "ValidateImageFile: Image file 'K1.pcx' was not found.",
                                     "ValidateEntry_Sky: Required image 'K1.pcx' is missing.",
                                     "ValidateEntries_Skies: Invalid sky specification: 'K0.pcx = k', ignoring.",
                                     "ValidateImageFile: Image file 'H11.pcx' was not found.",
                                     "ValidateEntry_Horizon: Required image 'H11.pcx' is missing.",
                                     "ValidateEntries_Horizons: Invalid horizon specification: 'H00.pcx = h', ignoring.",
                                     "ValidateEntry_Sound: Sound file 'S.wav' was not found.",
                                     "ValidateEntries_Sounds: Invalid sound specification: 'S.wav = s', ignoring.",
                                 }));
}

// --- Names the course file cannot hold ---------------------------------------------------------

const std::string k27 = "T23456789012345678901234567";  // 27 characters: with ".pcx", 31

TEST_F(CustomIniValidate, TerrainNamesMustFitTheCourseFile)
{
    // The reserved pictures with a number have exactly two digits, so "__HoleOverhead07" is
    // refused while the forms with one and three digits are kept; case makes no difference, as
    // "__holeoverhead12" shows. "Art\Grass.pcx" is refused for the backslash although Grass.pcx is
    // found. A terrain's name needs no extension.
    Run({"terrain names",
         [&] {
             // All these files exist at the right size, so a refusal can come only from the name.
             for (std::string n : {"Grass.pcx", "Odd!.pcx", "Ask?.pcx", "Star*.pcx", "__Preview", "__DESIGNER",
                                   "__CourseOverhead", "__HoleOverhead07", "__holeoverhead12", "__HoleOverhead7",
                                   "__HoleOverhead123"})
                 Pcx(n, 256, 256);
             // These two sit on either side of the limit: 27 + 4 = 31 characters fit, 28 + 4 = 32
             // do not.
             Pcx(k27 + ".pcx", 256, 256);
             Pcx(k27 + "8.pcx", 256, 256);
         },
         One("TEXTURES", {"Art\\Grass.pcx = a", "Odd!.pcx = o", "Ask?.pcx = a", "Star*.pcx = s", "__Preview = p",
                          "__DESIGNER = d", "__CourseOverhead = c", "__HoleOverhead07 = h", "__holeoverhead12 = h",
                          "__HoleOverhead7 = h", "__HoleOverhead123 = h", k27 + ".pcx = k", k27 + "8.pcx = k"}),
         TKX_CUSTOM_TEXTURES,
         {"__HoleOverhead7", "__HoleOverhead123", k27 + ".pcx"},
         {
             "ValidateEntry_Terrain: Terrain name '" + k27 + "8.pcx' is longer than 31 characters.",
             "ValidateEntries_Terrains: Invalid Terrain specification: '" + k27 + "8.pcx = k', ignoring.",
             "ValidateEntry_Terrain: Terrain name '__holeoverhead12' is reserved for the course's own pictures.",
             "ValidateEntries_Terrains: Invalid Terrain specification: '__holeoverhead12 = h', ignoring.",
             "ValidateEntry_Terrain: Terrain name '__HoleOverhead07' is reserved for the course's own pictures.",
             "ValidateEntries_Terrains: Invalid Terrain specification: '__HoleOverhead07 = h', ignoring.",
             "ValidateEntry_Terrain: Terrain name '__CourseOverhead' is reserved for the course's own pictures.",
             "ValidateEntries_Terrains: Invalid Terrain specification: '__CourseOverhead = c', ignoring.",
             "ValidateEntry_Terrain: Terrain name '__DESIGNER' is reserved for the course's own pictures.",
             "ValidateEntries_Terrains: Invalid Terrain specification: '__DESIGNER = d', ignoring.",
             "ValidateEntry_Terrain: Terrain name '__Preview' is reserved for the course's own pictures.",
             "ValidateEntries_Terrains: Invalid Terrain specification: '__Preview = p', ignoring.",
             "ValidateEntry_Terrain: Terrain name 'Star*.pcx' contains one of the characters \\ / : ! * ?.",
             "ValidateEntries_Terrains: Invalid Terrain specification: 'Star*.pcx = s', ignoring.",
             "ValidateEntry_Terrain: Terrain name 'Ask?.pcx' contains one of the characters \\ / : ! * ?.",
             "ValidateEntries_Terrains: Invalid Terrain specification: 'Ask?.pcx = a', ignoring.",
             "ValidateEntry_Terrain: Terrain name 'Odd!.pcx' contains one of the characters \\ / : ! * ?.",
             "ValidateEntries_Terrains: Invalid Terrain specification: 'Odd!.pcx = o', ignoring.",
             "ValidateEntry_Terrain: Terrain name 'Art\\Grass.pcx' contains one of the characters \\ / : ! * ?.",
             "ValidateEntries_Terrains: Invalid Terrain specification: 'Art\\Grass.pcx = a', ignoring.",
         }});
}

TEST_F(CustomIniValidate, ASecondEntryOfTheSameNameIsDroppedInFileOrder)
{
    // Duplicates are logged from the first entry to the last, the other way round from the single
    // checks. That order matters: the earliest entry of a name is the one that stays, and names
    // are compared without regard to case.
    Run({"terrain duplicates",
         [&] {
             Pcx("Grass.pcx", 256, 256);
             Pcx("Sand.pcx", 256, 256);
         },
         One("TEXTURES", {"Grass.pcx = a", "grass.PCX = b", "Sand.pcx = s", "Grass.pcx = c"}),
         TKX_CUSTOM_TEXTURES,
         {"Grass.pcx", "Sand.pcx"},
         {
             "ValidateEntries_Terrains: Terrain name 'grass.PCX' is already used by 'Grass.pcx'.",
             "ValidateEntries_Terrains: Invalid Terrain specification: 'grass.PCX = b', ignoring.",
             "ValidateEntries_Terrains: Terrain name 'Grass.pcx' is already used by 'Grass.pcx'.",
             "ValidateEntries_Terrains: Invalid Terrain specification: 'Grass.pcx = c', ignoring.",
         }});
    // The lines for the long name and the colon come before the duplicate's, although CROWD.wav
    // stands earlier in the INI: duplicates are looked for only among entries that passed their
    // own checks. "C:Birds.wav" is already gone by then, so "Birds.wav" is free to be kept.
    Run({"sound duplicates and names",
         [&] {
             Wav("Crowd.wav");
             // Where file names are case-sensitive these are two separate files, yet the second
             // entry still counts as a duplicate by its name.
             Wav("CROWD.wav");
             Wav("Birds.wav");
             Wav(k27 + "8.wav");
         },
         One("SOUNDS", {"Crowd.wav = a", "CROWD.wav = b", "C:Birds.wav = c", k27 + "8.wav = l", "Birds.wav = d"}),
         TKX_CUSTOM_SOUNDS,
         {"Crowd.wav", "Birds.wav"},
         {
             "ValidateEntry_Sound: Sound name '" + k27 + "8.wav' is longer than 31 characters.",
             "ValidateEntries_Sounds: Invalid sound specification: '" + k27 + "8.wav = l', ignoring.",
             "ValidateEntry_Sound: Sound name 'C:Birds.wav' contains one of the characters \\ / : ! * ?.",
             "ValidateEntries_Sounds: Invalid sound specification: 'C:Birds.wav = c', ignoring.",
             "ValidateEntries_Sounds: Sound name 'CROWD.wav' is already used by 'Crowd.wav'.",
             "ValidateEntries_Sounds: Invalid sound specification: 'CROWD.wav = b', ignoring.",
         }});
}

TEST_F(CustomIniValidate, ObjectNamesAreUniqueWhileObjectsMayShareTheirViews)
{
    // Oak2.pcx is both a view of the Oak1.pcx object and the key of its own object, and both are
    // kept, because objects are compared with each other by key alone. "oak1.pcx" differs only in
    // case and is dropped like the exact repeat after it.
    Run({"objects",
         [&] {
             for (const char* n : {"Oak1.pcx", "Oak2.pcx", "Oak3.pcx", "Odd!1.pcx"})
                 Pcx(n);
             // 28 characters and ".pcx" make 32, one over the limit.
             Pcx(k27 + "1.pcx");
         },
         One("OBJECTS", {"Oak1.pcx = 5,2,2", "Oak2.pcx = 6,2,2", "oak1.pcx = 7,2,2", "Oak1.pcx = 8,2,2",
                         "Odd!1.pcx = 5,2,2", "Art\\Oak3.pcx = 5,2,2", k27 + "1.pcx = 5,2,2"}),
         TKX_CUSTOM_OBJECTS,
         {"Oak1.pcx", "Oak2.pcx"},
         {
             "ValidateEntry_Object: Object name '" + k27 + "1.pcx' is longer than 31 characters.",
             "ValidateEntries_Objects: Invalid Object specification: '" + k27 + "1.pcx = 5,2,2', ignoring.",
             "ValidateEntry_Object: Object name 'Art\\Oak3.pcx' contains one of the characters \\ / : ! * ?.",
             "ValidateEntries_Objects: Invalid Object specification: 'Art\\Oak3.pcx = 5,2,2', ignoring.",
             "ValidateEntry_Object: Object name 'Odd!1.pcx' contains one of the characters \\ / : ! * ?.",
             "ValidateEntries_Objects: Invalid Object specification: 'Odd!1.pcx = 5,2,2', ignoring.",
             "ValidateEntries_Objects: Object name 'oak1.pcx' is already used by 'Oak1.pcx'.",
             "ValidateEntries_Objects: Invalid Object specification: 'oak1.pcx = 7,2,2', ignoring.",
             "ValidateEntries_Objects: Object name 'Oak1.pcx' is already used by 'Oak1.pcx'.",
             "ValidateEntries_Objects: Invalid Object specification: 'Oak1.pcx = 8,2,2', ignoring.",
         }});
}

TEST_F(CustomIniValidate, PicturesOfDifferentSectionsShareANameOnlyWhenItIsSpelledTheSame)
{
    // Run compares one section only, and this test needs three from the same reading, so it makes
    // its folder itself.
    NewFolder();
    // At 256 by 256 the same files can serve as object views, as a terrain and as sky images.
    for (const char* n : {"Oak1.pcx", "Oak2.pcx", "Oak3.pcx"})
        Pcx(n, 256, 256);
    IniDescription ini;
    ini.Section("OBJECTS").Entry("Oak1.pcx", "5,2,2");
    // "OAK2.pcx" is no entry's key elsewhere; it clashes with Oak2.pcx, a view that came in with
    // the Oak1.pcx object. A name spelled exactly alike is shared, one that differs in case is
    // refused.
    ini.Section("TEXTURES").Entry("Oak1.pcx", "same file").Entry("OAK2.pcx", "other spelling");
    // Here the image names are compared, not the keys: Oak0.pcx leads to Oak1.pcx, spelled as the
    // object's view, but oak0.pcx leads to oak1.pcx, which the log then names.
    ini.Section("SKIES").Entry("Oak0.pcx", "same files").Entry("oak0.pcx", "other spelling");
    auto data = Read(ini);
    EXPECT_EQ(Keys(*data, TKX_CUSTOM_OBJECTS), Strings{"Oak1.pcx"});
    // All three views count, though only Oak1.pcx is an entry; this is how Oak2.pcx comes to be a
    // used name.
    EXPECT_EQ(data->GetNumObjectImages(0), 3);
    EXPECT_EQ(Keys(*data, TKX_CUSTOM_TEXTURES), Strings{"Oak1.pcx"});
    EXPECT_EQ(Keys(*data, TKX_CUSTOM_SKIES), Strings{"Oak0.pcx"});
    EXPECT_EQ(ValidationLines(),
              (Strings{
                  "ValidateEntries_Terrains: Terrain name 'OAK2.pcx' is already used by 'Oak2.pcx'.",
                  "ValidateEntries_Terrains: Invalid Terrain specification: 'OAK2.pcx = other spelling', ignoring.",
                  "ValidateEntries_Skies: Sky image name 'oak1.pcx' is already used by 'Oak1.pcx'.",
                  "ValidateEntries_Skies: Invalid sky specification: 'oak0.pcx = other spelling', ignoring.",
              }));
}

TEST_F(CustomIniValidate, SkyAndHorizonImageNamesMustFitTheCourseFile)
{
    const std::string stem = "H234567890123456789012345";  // 25 + 2 digits + ".pcx" = 31
    // The key's 00 becomes 01, 02 and 03, each a reserved name. The check stops at the first, so
    // one image line and one entry line are all that is logged, even though the files exist.
    Run({"sky reserved",
         [&] {
             for (const char* n : {"__HoleOverhead01", "__HoleOverhead02", "__HoleOverhead03"})
                 Pcx(n);
         },
         One("SKIES", {"__HoleOverhead00 = s"}),
         TKX_CUSTOM_SKIES,
         {},
         {
             "ValidateEntry_Sky: Sky image name '__HoleOverhead01' is reserved for the course's own pictures.",
             "ValidateEntries_Skies: Invalid sky specification: '__HoleOverhead00 = s', ignoring.",
         }});
    // The limit applies to the image's name without its directory: "Art/" is not counted, but 26 +
    // 2 + 4 = 32 is one too many. The first image, ending in 11, is the one reported.
    Run({"horizon names",
         [&] {
             HorizonFiles(stem);
             // The longer set is written as well, so that the length and not a missing file is
             // what refuses it.
             HorizonFiles(stem + "6");
         },
         One("HORIZONS", {stem + "00.pcx = fits", "Art/" + stem + "600.pcx = long"}),
         TKX_CUSTOM_HORIZONS,
         {stem + "00.pcx"},
         {
             "ValidateEntry_Horizon: Horizon image name '" + stem + "611.pcx' is longer than 31 characters.",
             "ValidateEntries_Horizons: Invalid horizon specification: 'Art/" + stem + "600.pcx = long', ignoring.",
         }});
}

}  // namespace
