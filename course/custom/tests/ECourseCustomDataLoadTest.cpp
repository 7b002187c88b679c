// Handing out the custom data: pictures decoded with their names, failed loads reported by the
// result and the log with the bitmap left alone, and sounds read whole, missing or unopenable.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CustomDataFixture.h"
#include "foundation/core/ZByteBuffer.h"
#include "imaging/dib/ZDIB.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/File.h"

using namespace tkx::test;

namespace {

using Strings = std::vector<std::string>;

// Each test starts from a course whose entries have all passed validation, then asks for pictures
// or sounds by index. Where a test removes, rewrites or holds a file, it does so after the
// reading, so the failure it sees comes from the load itself and not from a dropped entry.
class CustomLoad : public CustomDataFixture {
protected:
    // A course folder with one entry of each kind, all valid.
    std::unique_ptr<ECourseCustomData> ReadFullSet()
    {
        // A terrain of any size but 256 by 256 is dropped by validation; the pattern lets decoded
        // pixels be checked later.
        Pcx("Grass.pcx", PcxPattern(256, 256));
        // The object's key is its first view, and Oak2.pcx is found as the second; with no
        // Oak3.pcx the object has two images.
        for (const char* n : {"Oak1.pcx", "Oak2.pcx"})
            Pcx(n, 6, 5);
        for (const char* n : {"Dusk1.pcx", "Dusk2.pcx", "Dusk3.pcx"})
            Pcx(n, 3, 2);
        // Width comes from the row and height from the column, so each size belongs to one
        // picture: row 7, column 3 is 8 by 3.
        for (char row = '1'; row <= '7'; ++row)
            for (char column = '1'; column <= '3'; ++column)
                Pcx(std::string("Hills") + row + column + ".pcx", 2 + (row - '1'), 1 + (column - '1'));
        Wav("Crowd.wav", 100);
        IniDescription ini;
        ini.Section("TEXTURES").Entry("Grass.pcx", "grass");
        ini.Section("OBJECTS").Entry("Oak1.pcx", "5,2,3");
        // The directory and the final 0 are not part of the images' names: this key stands for
        // Dusk1.pcx to Dusk3.pcx in the INI's folder.
        ini.Section("SKIES").Entry("Art\\Dusk0.pcx", "dusk");
        ini.Section("HORIZONS").Entry("Hills00.pcx", "hills");
        ini.Section("SOUNDS").Entry("Crowd.wav", "crowd");
        auto data = Read(ini);
        // Had an entry been dropped here, the index checks in the tests would fail for the wrong
        // reason.
        EXPECT_TRUE(ValidationLines().empty());
        // Clearing the log after reading lets a test take any later line as coming from a load.
        log.Clear();
        return data;
    }
};

TEST_F(CustomLoad, PicturesAreDecodedWithTheNamesTheyAreStoredUnder)
{
    auto data = ReadFullSet();
    ZDIB dib;
    CString name;
    ASSERT_TRUE(data->GetTerrain(dib, 0, name));
    EXPECT_EQ(name, "Grass.pcx");
    ASSERT_EQ(dib.GetBitCount(), 8);
    ASSERT_EQ(dib.GetWidth(), 256);
    ASSERT_EQ(dib.GetHeight(), 256);
    // The factor 3 on y makes swapped axes or flipped rows show: (0,7) is 21 but (7,0) is 7, and
    // (255,255) is 1020 % 256 = 252.
    for (int y : {0, 7, 255})
        for (int x : {0, 100, 255})
            EXPECT_EQ(dib.GetPixi()->GetPixel(x, y), static_cast<DWORD>((x + 3 * y) % 256)) << x << "," << y;
    // Red, green and blue differ, so a wrong channel order in the colour table would be caught.
    const RGBQUAD c = dib.GetColorTable()[200];
    EXPECT_EQ(c.rgbRed, 200);
    EXPECT_EQ(c.rgbGreen, 55);
    EXPECT_EQ(c.rgbBlue, 100);

    ASSERT_EQ(data->GetNumObjectImages(0), 2);
    ASSERT_TRUE(data->GetObjectImage(dib, 0, 1, name));
    EXPECT_EQ(name, "Oak2.pcx");
    EXPECT_EQ(dib.GetWidth(), 6);

    EXPECT_EQ(data->GetNumSkyImages(), 3);
    ASSERT_TRUE(data->GetSkyImage(dib, 0, 2, name));
    EXPECT_EQ(name, "Dusk3.pcx");
    EXPECT_EQ(dib.GetWidth(), 3);

    EXPECT_EQ(data->GetNumHorizonImages(), 21);
    // Horizon images count through the columns of a row first: n = 3 * row + column from zero, so
    // 4 is row 1, column 1, which is Hills22.pcx, and 20 is Hills73.pcx.
    struct {
        int n;
        const char* name;
        int width, height;
    } horizons[] = {{0, "Hills11.pcx", 2, 1}, {4, "Hills22.pcx", 3, 2}, {20, "Hills73.pcx", 8, 3}};
    for (const auto& h : horizons) {
        ASSERT_TRUE(data->GetHorizonImage(dib, 0, h.n, name)) << h.n;
        EXPECT_EQ(name, h.name);
        EXPECT_EQ(dib.GetWidth(), h.width);
        EXPECT_EQ(dib.GetHeight(), h.height);
    }
    EXPECT_FALSE(log.Exists());
}

// Both edges are tried, -1 and the count itself. A bad index is silent, unlike a failed load,
// which writes a log line.
TEST_F(CustomLoad, IndicesOutsideTheirSectionGiveFalseAndTouchNothing)
{
    auto data = ReadFullSet();
    ZDIB dib;
    CString name = "unchanged";
    ZByteBuffer* sound = nullptr;
    EXPECT_FALSE(data->GetTerrain(dib, 1, name));
    EXPECT_FALSE(data->GetTerrain(dib, -1, name));
    EXPECT_FALSE(data->GetObjectImage(dib, 0, 2, name));
    EXPECT_FALSE(data->GetObjectImage(dib, 1, 0, name));
    EXPECT_FALSE(data->GetSkyImage(dib, 0, 3, name));
    EXPECT_FALSE(data->GetSkyImage(dib, 1, 0, name));
    EXPECT_FALSE(data->GetHorizonImage(dib, 0, 21, name));
    EXPECT_FALSE(data->GetHorizonImage(dib, 0, -1, name));
    EXPECT_FALSE(data->GetSound(sound, 1, name));
    EXPECT_EQ(name, "unchanged");
    EXPECT_EQ(sound, nullptr);
    EXPECT_EQ(dib.GetWidth(), 8);  // the bitmap a ZDIB starts with
    EXPECT_FALSE(log.Exists());
}

// Pictures are read from disk at each request, so a file changed after validation is noticed only
// then.
TEST_F(CustomLoad, APictureThatNoLongerLoadsIsReportedAndLeavesTheBitmapAlone)
{
    auto data = ReadFullSet();
    PcxImage fourBit = PcxPattern(256, 256);
    fourBit.bitsPerPixel = 4;
    PcxImage noMap = PcxPattern(256, 256);
    noMap.colourMap = false;
    // Each change replaces or removes the same file, so a case does not depend on the one before
    // it.
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* line;
    } cases[] = {
        {"gone", [&] { std::filesystem::remove(Path("Grass.pcx")); },
         "LoadImageFileAsDIB: Image file 'Grass.pcx' was not found."},
        {"not PCX", [&] { Text("Grass.pcx", std::string(200, 'x')); },
         "LoadImageFileAsDIB: File 'Grass.pcx' is not a PCX image file."},
        {"4-bit", [&] { Pcx("Grass.pcx", fourBit); },
         "LoadImageFileAsDIB: Image file 'Grass.pcx' is not an 8-bit PCX file."},
        {"no colour map", [&] { Pcx("Grass.pcx", noMap); },
         "LoadImageFileAsDIB: Image file 'Grass.pcx' could not be decoded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        log.Clear();
        ZDIB dib;
        // The 3 by 7 size is neither that of a new ZDIB nor that of the terrain, so a bitmap
        // touched by the failed load would show.
        ASSERT_TRUE(dib.Create(8, 3, 7));
        CString name;
        EXPECT_FALSE(data->GetTerrain(dib, 0, name));
        // The index was good, so the name is handed out even though the load fails.
        EXPECT_EQ(name, "Grass.pcx");
        EXPECT_EQ(dib.GetWidth(), 3);
        EXPECT_EQ(dib.GetHeight(), 7);
        EXPECT_EQ(Lines(), Strings{c.line});
    }
}

// The caller owns the buffer that GetSound hands out and has to delete it.
TEST_F(CustomLoad, ASoundIsReadWholeIntoANewBuffer)
{
    auto data = ReadFullSet();
    ZByteBuffer* sound = nullptr;
    CString name;
    ASSERT_TRUE(data->GetSound(sound, 0, name));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(name, "Crowd.wav");
    const CustomBytes expected = WavBytes(100);
    // The sizes must agree before the bytes are compared, because std::equal reads expected.size()
    // bytes from the buffer.
    ASSERT_EQ(sound->GetSize(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), sound->GetData()));
    delete sound;

    // An empty file gives an empty buffer.
    Text("Crowd.wav", "");
    // The pointer still holds the deleted buffer's address, which would satisfy the null check
    // below without a new buffer.
    sound = nullptr;
    ASSERT_TRUE(data->GetSound(sound, 0, name));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetSize(), 0u);
    delete sound;
    EXPECT_FALSE(log.Exists());
}

TEST_F(CustomLoad, ASoundThatHasGoneIsSkippedWithALogLine)
{
    auto data = ReadFullSet();
    // A folder of the sound's name counts as a missing file, with the same log line.
    for (bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "now a folder" : "removed");
        std::filesystem::remove_all(Path("Crowd.wav"));
        if (folder)
            std::filesystem::create_directories(Path("Crowd.wav"));
        log.Clear();
        ZByteBuffer* sound = nullptr;
        CString name;
        EXPECT_FALSE(data->GetSound(sound, 0, name));
        EXPECT_EQ(sound, nullptr);
        EXPECT_EQ(name, "Crowd.wav");
        EXPECT_EQ(Lines(), Strings{"LoadSoundFile: Sound file 'Crowd.wav' was not found."});
    }
}

TEST_F(CustomLoad, ASoundThatCannotBeOpenedThrowsAFileExceptionNamingItWithoutAMessageBox)
{
    auto data = ReadFullSet();
    // Another open that denies reading makes the sound's open fail.
    CFile holder;
    ASSERT_TRUE(holder.Open(Path("Crowd.wav").c_str(), CFile::modeReadWrite | CFile::shareExclusive));
    ::testing::internal::CaptureStderr();
    // The exception is caught by pointer, so the test must release it with Delete(); if nothing is
    // thrown it stays null and the assertion below fails.
    CFileException* caught = nullptr;
    ZByteBuffer* sound = nullptr;
    CString name;
    try {
        data->GetSound(sound, 0, name);
    } catch (CFileException* e) {
        caught = e;
    }
    // The capture ends and the holder closes before the first ASSERT, which could leave the test
    // early.
    const std::string errors = ::testing::internal::GetCapturedStderr();
    holder.Close();
    ASSERT_NE(caught, nullptr);
    EXPECT_EQ(caught->m_cause, CFileException::sharingViolation);
    // The exception and its log line carry the full path, while the not-found line has only the
    // file name.
    EXPECT_EQ(caught->m_strFileName.str(), Path("Crowd.wav"));
    caught->Delete();
    EXPECT_EQ(sound, nullptr);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(Lines(), Strings{"LoadSoundFile: Sound file '" + Path("Crowd.wav") + "' could not be opened."});
}

}  // namespace
