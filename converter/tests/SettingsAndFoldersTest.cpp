// The converter's small services: the install folders from "LocalDataPath", the coding setting
// in the profile, and the application exception's message.
#include <gtest/gtest.h>

#include <string>

#include "converter/AppErrors.h"
#include "converter/AppSettings.h"
#include "converter/InstallPaths.h"
#include "platform/ui/app/WinAppServices.h"
#include "platform/ui/harness/UiHarness.h"
#include "platform/ui/registry/WinReg.h"
#include "platform/ui/registry/tests/support/TempRegistry.h"

namespace {

// Relative to HKEY_CURRENT_USER. The folder functions must look in this same key, or the tests
// would only ever see the fallback to the program folder.
const char kInstallKey[] = "Software\\Quillmark\\Heronmoor Open\\1.0\\Installation";

// Type and size are passed through unchecked, so a test can store a value of the wrong type or
// without its terminating zero. A failed ASSERT leaves only this helper; the calling test runs on.
void SetValue(DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kInstallKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "LocalDataPath", 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

// The extra byte is the terminating zero, which a REG_SZ size normally includes.
void SetPath(const std::string& path) { SetValue(REG_SZ, path.c_str(), static_cast<DWORD>(path.size() + 1)); }

TEST(InstallFolders, FollowLocalDataPath)
{
    const std::string program = static_cast<const char*>(GetProgramFolder());
    // Must stop the test here, since back() on an empty string is undefined.
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.back(), '/');
    struct Case {
        // A missing key and an empty value differ: without the key both folders are the program
        // folder itself, while "" or "." still adds "Courses/" to it.
        const char* value;  // null: no installation key at all
        std::string data, courses;
    } cases[] = {
        {nullptr, program, program},
        {"", program, program + "Courses/"},
        {".", program, program + "Courses/"},
        {".\\", program, program + "Courses/"},
        {"/games/golf", "/games/golf/", "/games/golf/Courses/"},
        {"/games/golf/", "/games/golf/", "/games/golf/Courses/"},
    };
    for (const Case& c : cases) {
        // Created anew in each pass, so a path stored by one case cannot reach the next.
        tkx::test::TempRegistry registry;
        if (c.value)
            SetPath(c.value);
        EXPECT_STREQ(GetInstallDataPath(), c.data.c_str()) << (c.value ? c.value : "(no key)");
        EXPECT_STREQ(GetInstallCoursesPath(), c.courses.c_str()) << (c.value ? c.value : "(no key)");
    }
}

TEST(InstallFolders, OnlyAStringValueWithinItsBufferCounts)
{
    const std::string program = static_cast<const char*>(GetProgramFolder());
    {
        // A number where the folder should be counts as unreadable.
        tkx::test::TempRegistry registry;
        DWORD number = 7;
        SetValue(REG_DWORD, &number, sizeof number);
        EXPECT_STREQ(GetInstallDataPath(), program.c_str());
        // No "Courses/" here: an unreadable value gives the same result as a missing key.
        EXPECT_STREQ(GetInstallCoursesPath(), program.c_str());
    }
    {
        // A string without its terminating zero is read as what it holds.
        tkx::test::TempRegistry registry;
        // Five bytes are just the letters of "/data"; the reader has to end the string itself
        // before adding the slash.
        SetValue(REG_SZ, "/data", 5);
        EXPECT_STREQ(GetInstallDataPath(), "/data/");
    }
    {
        // Longer than the buffer: it does not fit, so it is not read at all.
        tkx::test::TempRegistry registry;
        // 401 characters plus the zero. The result is the program folder, not a path cut short.
        SetPath("/" + std::string(400, 'x'));
        EXPECT_STREQ(GetInstallDataPath(), program.c_str());
    }
}

class Settings : public ::testing::Test {
protected:
    // Declared first, so it is in place before the application object is built and outlives it.
    tkx::test::TempRegistry registry;
    tkx::ui::UiHarness ui;
    CWinAppServices app{"Converter"};
};

TEST_F(Settings, TheCodingIsLoadedAsStoredAndSavedOnlyWhenDirty)
{
    app.SetRegistryKey("Quillmark\\Heronmoor Open\\1.0\\Converter");
    CAppSettings settings;
    settings.Init();
    EXPECT_EQ(settings.m_nCourseDataCodec, 1);  // absent: the default stays
    // Getting the -99 fallback back shows that Init did not write its default to the profile.
    EXPECT_EQ(app.GetProfileInt("Settings", "kKey_CourseDataCodec", -99), -99);

    app.WriteProfileInt("Settings", "kKey_CourseDataCodec", 7);
    settings.Init();
    EXPECT_EQ(settings.m_nCourseDataCodec, 7);  // out of range, but kept as stored

    // Assigning the field does not set the dirty flag, so the stored 7 survives the next call.
    settings.m_nCourseDataCodec = 0;
    settings.SaveIfDirty();  // not dirty: nothing written
    EXPECT_EQ(app.GetProfileInt("Settings", "kKey_CourseDataCodec", -99), 7);
    settings.SetDirty(TRUE);
    settings.SaveIfDirty();
    EXPECT_EQ(app.GetProfileInt("Settings", "kKey_CourseDataCodec", -99), 0);
    EXPECT_FALSE(settings.IsDirty());
}

TEST_F(Settings, AFailedSaveBeepsAndStaysDirty)
{
    // Without a registry key the profile cannot be written.
    CAppSettings settings;
    settings.SetDirty(TRUE);
    // Compared as a difference, so beeps made earlier do not matter.
    unsigned before = ui.Beeps();
    settings.SaveIfDirty();
    EXPECT_EQ(ui.Beeps(), before + 1);
    // The flag is cleared only by a successful write, so the change can still be saved later.
    EXPECT_TRUE(settings.IsDirty());
}

TEST(AppException, MessageFromTextStringOrGeneral)
{
    char buffer[128];
    CAppException text("Error <0x80030070>: Failed to Complete Copy");
    EXPECT_TRUE(text.GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Error <0x80030070>: Failed to Complete Copy");
    CAppException resource(3021);
    EXPECT_TRUE(resource.GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Disk is Full, operation failed.");
    // No string has this number, so the general text is used, and the call still returns TRUE.
    CAppException missing(9999);
    EXPECT_TRUE(missing.GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "An unknown application error occured.");
    // Room for four characters and the zero: the message is cut to "Disk" and still counts as
    // success.
    char small[5];
    EXPECT_TRUE(resource.GetErrorMessage(small, sizeof small));
    EXPECT_STREQ(small, "Disk");
    try {
        ThrowAppException(3021);
    } catch (CException* e) {
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CAppException)));
        // MFC exceptions are thrown by pointer, and the handler that ends one must release it with
        // Delete.
        e->Delete();
    }
}

}  // namespace
