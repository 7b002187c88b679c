// The application's profile in the registry: where its sections lie, the values it reads and
// writes, a window placement kept across a restart, the recent-file list, unregistration and
// shell file-type registration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/base/Resources.h"
#include "platform/base/WinBase.h"
#include "platform/ui/app/WinAppServices.h"
#include "platform/ui/registry/tests/support/TempRegistry.h"
#include "platform/ui/shell/ShellRegistration.h"

namespace {

// Runs the application's profile against a temporary registry and checks both what the calls
// return and what the registry holds as text. Most tests set up services through
// UseConverterProfile, write, and read back, often through a second object so that nothing can
// come from memory. The placement test goes further and starts this same program again to read in
// a new process. The path helpers and the list's display names are tested without any services.
const char kRegistryKey[] = "Quillmark\\Heronmoor Open\\1.0\\Converter";
const char kProfileKey[] = "Software\\Quillmark\\Heronmoor Open\\1.0\\Converter";

// A window placement record as windows keep it: length, flags, show state, minimised and
// maximised positions, normal rectangle.
struct Placement {
    // These defaults are also the saved values of the placement test. The positions include
    // negative numbers, so the round trip through UINT is tested too.
    UINT length = 44;
    UINT flags = 0;
    UINT showCmd = 1;
    POINT minPosition{-1, -1};
    POINT maxPosition{-8, -30};
    RECT normal{120, 80, 760, 560};
};
// Three 4-byte integers, two 8-byte points and a 16-byte rectangle make 44. The record is stored
// and compared as raw bytes, so padding or a wider LONG would break it.
static_assert(sizeof(Placement) == 44);

// The application as the converter sets it up: the registry key and an empty profile name.
void UseConverterProfile(CWinAppServices& app)
{
    // The registry key must be set first, because setting it fills in the profile name that is
    // replaced next.
    app.SetRegistryKey(kRegistryKey);
    std::free(const_cast<char*>(app.m_pszProfileName));
    // The destructor releases this with free(), so the new text has to come from strdup too.
    app.m_pszProfileName = ::strdup("");
}

bool KeyExists(const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::string DefaultValue(HKEY root, const std::string& path, const char* name = nullptr)
{
    // A missing key and a missing value give different marker texts, so a failed comparison shows
    // which of them was absent. A null name reads the key's default value.
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char buf[512] = {};
    // One byte of the zeroed buffer is held back, so the text ends in a zero even if the value was
    // stored without one.
    DWORD size = sizeof buf - 1;
    LONG rc = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::string(buf) : std::string("<no value>");
}

// Seven fields separated by line breaks. The first is empty, which puts the filter text at index
// 3, the extension at 4 and the file type at 5.
const char kDocString[] =
    "\nKelmara Course\nKelmara Course\nKelmara Courses (*.kmx)\n.kmx\nKMX.Document\nKelmara Course";

}  // namespace

// The second half of the placement test, in a new process: reads the placement back.
TEST(WinAppServicesChild, DISABLED_ReadPlacement)
{
    // The DISABLED_ prefix keeps this out of ordinary runs, where the output path isn't set. It
    // doesn't use the fixture, since it has to read the registry its parent names in the
    // environment.
    const char* out = std::getenv("TKX_PLACEMENT_OUT");
    ASSERT_NE(out, nullptr);
    CWinAppServices app("Converter");
    UseConverterProfile(app);
    const char* section = "Window Pos\\MainFrame";
    Placement p;
    // The default -99 differs from the saved 1, so a missing value shows up in the parent's
    // comparison.
    p.showCmd = app.GetProfileInt(section, "wp.showCmd", -99);
    p.flags = app.GetProfileInt(section, "wp.flags", 0);
    p.minPosition.x = static_cast<LONG>(app.GetProfileInt(section, "wp.ptMinPosition.x", 0));
    p.minPosition.y = static_cast<LONG>(app.GetProfileInt(section, "wp.ptMinPosition.y", 0));
    p.maxPosition.x = static_cast<LONG>(app.GetProfileInt(section, "wp.ptMaxPosition.x", 0));
    p.maxPosition.y = static_cast<LONG>(app.GetProfileInt(section, "wp.ptMaxPosition.y", 0));
    p.normal.left = static_cast<LONG>(app.GetProfileInt(section, "wp.left", 0));
    p.normal.right = static_cast<LONG>(app.GetProfileInt(section, "wp.right", 0));
    p.normal.top = static_cast<LONG>(app.GetProfileInt(section, "wp.top", 0));
    p.normal.bottom = static_cast<LONG>(app.GetProfileInt(section, "wp.bottom", 0));
    BYTE* record = nullptr;
    UINT bytes = 0;
    ASSERT_TRUE(app.GetProfileBinary("Window Pos", "MainFrame.record", &record, &bytes));
    // The output is two records of 44 bytes: first the one rebuilt from integers, then the binary
    // one. The parent splits it in that order.
    std::string both(reinterpret_cast<const char*>(&p), sizeof p);
    both.append(reinterpret_cast<const char*>(record), bytes);
    // GetProfileBinary hands over a new[] block, so it is released here with delete[].
    delete[] record;
    tkx::test::WriteFile(out, both);
}

class WinAppServices : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so each one starts with its own
    // registry.
    tkx::test::TempRegistry registry;
};

TEST_F(WinAppServices, SectionsLieUnderTheRegistryKeyAndTheProfileName)
{
    {
        CWinAppServices app("Converter");
        app.SetRegistryKey(kRegistryKey);
        // The profile name comes from the application's name, so the section ends up under
        // Converter\Converter in the check below.
        EXPECT_STREQ(app.m_pszProfileName, "Converter");
        EXPECT_TRUE(app.WriteProfileInt("Settings", "kKey_CourseDataCodec", 1));
        EXPECT_TRUE(KeyExists(std::string(kProfileKey) + "\\Converter\\Settings"));
    }
    CWinAppServices app("Converter");
    UseConverterProfile(app);
    // With the profile name emptied, the section lies one level higher than in the block above, so
    // this doesn't overwrite the 1 written there.
    EXPECT_TRUE(app.WriteProfileInt("Settings", "kKey_CourseDataCodec", 7));
    // The text form shows the integer as eight hex digits and the value directly below its
    // section's heading.
    EXPECT_NE(registry.Text().find("[HKEY_CURRENT_USER\\Software\\Quillmark\\Heronmoor Open\\1.0\\Converter\\Settings]\n"
                                   "\"kKey_CourseDataCodec\"=dword:00000007\n"),
              std::string::npos);
    EXPECT_EQ(app.GetProfileInt("Settings", "kKey_CourseDataCodec", 1), 7u);
    // Section and value names are found without regard to case.
    EXPECT_EQ(app.GetProfileInt("SETTINGS", "KKEY_COURSEDATACODEC", 1), 7u);
    // The section doesn't exist, so the default comes back; it passes through UINT and the cast
    // restores -99.
    EXPECT_EQ(static_cast<int>(app.GetProfileInt("Window Pos\\MainFrame", "wp.showCmd", -99)), -99);
    EXPECT_EQ(app.WriteProfileInt("Settings", "negative", -500), TRUE);
    EXPECT_EQ(static_cast<int>(app.GetProfileInt("Settings", "negative", 0)), -500);
    // A value of another type reads as absent.
    EXPECT_TRUE(app.WriteProfileString("Settings", "text", "7"));
    EXPECT_EQ(app.GetProfileInt("Settings", "text", 3), 3u);
    // The same rule the other way round: an integer isn't converted to text.
    EXPECT_EQ(app.GetProfileString("Settings", "kKey_CourseDataCodec", "none"), "none");
}

TEST_F(WinAppServices, ReadingMakesNothingAndWritingNeedsARegistryKey)
{
    CWinAppServices app("Converter");
    // No registry key is set yet, so reads fall back to their default and writes are refused.
    EXPECT_EQ(app.GetProfileInt("Settings", "x", 5), 5u);
    EXPECT_FALSE(app.WriteProfileInt("Settings", "x", 1));
    EXPECT_EQ(app.GetAppRegistryKey(), nullptr);
    UseConverterProfile(app);
    EXPECT_EQ(app.GetProfileString("Settings", "x", "default"), "default");
    // Leaving out the default gives an empty string.
    EXPECT_EQ(app.GetProfileString("Settings", "x"), "");
    // Both start with non-zero contents so that the checks below prove a failed read resets them.
    // The made-up pointer is never dereferenced.
    BYTE* data = reinterpret_cast<BYTE*>(1);
    UINT bytes = 9;
    EXPECT_FALSE(app.GetProfileBinary("Settings", "x", &data, &bytes));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(bytes, 0u);
    // After refused writes and reads of absent entries there is still no registry file, which
    // shows that none of these calls made a key.
    EXPECT_FALSE(std::filesystem::exists(registry.File()));
}

TEST_F(WinAppServices, StringsAreWrittenDeletedAndSectionsRemoved)
{
    CWinAppServices app("Converter");
    UseConverterProfile(app);
    EXPECT_TRUE(app.WriteProfileString("Paths", "Last", "/home/me/Valley.kmx"));
    EXPECT_EQ(app.GetProfileString("Paths", "last"), "/home/me/Valley.kmx");
    EXPECT_TRUE(app.WriteProfileString("Paths", "Last", nullptr));
    EXPECT_EQ(app.GetProfileString("Paths", "Last", "gone"), "gone");
    EXPECT_FALSE(app.WriteProfileString("Paths", "Last", nullptr));  // nothing left to delete
    EXPECT_TRUE(app.WriteProfileString("Paths", "Other", "x"));
    // A null entry removes the whole section together with the "Other" value just written.
    EXPECT_TRUE(app.WriteProfileString("Paths", nullptr, nullptr));
    EXPECT_FALSE(KeyExists(std::string(kProfileKey) + "\\Paths"));
}

TEST_F(WinAppServices, AWindowPlacementSavedAndReadAfterARestartGivesTheSameRectangle)
{
    // Takes the struct's default values; the inner block limits the writing services' lifetime, so
    // they are gone before the second process starts.
    const Placement saved;
    {
        CWinAppServices app("Converter");
        UseConverterProfile(app);
        const char* section = "Window Pos\\MainFrame";
        // The ten integers in the order they are written, and the whole record as one binary value.
        ASSERT_TRUE(app.WriteProfileInt(section, "wp.showCmd", static_cast<int>(saved.showCmd)));
        ASSERT_TRUE(app.WriteProfileInt(section, "wp.flags", static_cast<int>(saved.flags)));
        ASSERT_TRUE(app.WriteProfileInt(section, "wp.ptMinPosition.x", saved.minPosition.x));
        ASSERT_TRUE(app.WriteProfileInt(section, "wp.ptMinPosition.y", saved.minPosition.y));
        ASSERT_TRUE(app.WriteProfileInt(section, "wp.ptMaxPosition.x", saved.maxPosition.x));
        ASSERT_TRUE(app.WriteProfileInt(section, "wp.ptMaxPosition.y", saved.maxPosition.y));
        ASSERT_TRUE(app.WriteProfileInt(section, "wp.left", saved.normal.left));
        ASSERT_TRUE(app.WriteProfileInt(section, "wp.right", saved.normal.right));
        ASSERT_TRUE(app.WriteProfileInt(section, "wp.top", saved.normal.top));
        ASSERT_TRUE(app.WriteProfileInt(section, "wp.bottom", saved.normal.bottom));
        // The raw record is kept in the parent section, next to the MainFrame subkey that holds
        // the integers.
        ASSERT_TRUE(app.WriteProfileBinary("Window Pos", "MainFrame.record", reinterpret_cast<const BYTE*>(&saved),
                                           sizeof saved));
    }
    const std::string out = registry.dir / "placement";
    int status = -1;
    // Starts this same executable with a filter for the disabled test, passing the registry folder
    // and output path in the environment. The quotes keep paths with spaces in one piece.
    tkx::test::RunCommand("TKX_REGISTRY_DIR='" + registry.dir.path() + "' TKX_PLACEMENT_OUT='" + out + "' '" +
                              std::filesystem::read_symlink("/proc/self/exe").string() +
                              "' --gtest_also_run_disabled_tests --gtest_filter=WinAppServicesChild.DISABLED_ReadPlacement "
                              ">/dev/null 2>&1",
                          &status);
    ASSERT_EQ(status, 0);
    std::vector<unsigned char> both = tkx::test::ReadFile(out);
    // The exit status alone isn't enough, because GoogleTest by default also succeeds when a
    // filter matches no test. The size proves that both records were written.
    ASSERT_EQ(both.size(), 2 * sizeof(Placement));
    // Copied out with memcpy because the byte buffer isn't a Placement object and needn't be
    // aligned for one.
    Placement fromInts, fromRecord;
    std::memcpy(&fromInts, both.data(), sizeof fromInts);
    std::memcpy(&fromRecord, both.data() + sizeof fromInts, sizeof fromRecord);
    for (const Placement* p : {&fromInts, &fromRecord}) {
        EXPECT_EQ(p->showCmd, saved.showCmd);
        EXPECT_EQ(p->minPosition.x, saved.minPosition.x);
        EXPECT_EQ(p->maxPosition.y, saved.maxPosition.y);
        EXPECT_EQ(p->normal.left, 120);
        EXPECT_EQ(p->normal.top, 80);
        EXPECT_EQ(p->normal.right, 760);
        EXPECT_EQ(p->normal.bottom, 560);
    }
}

TEST_F(WinAppServices, TheRegistryKeyComesFromAStringResource)
{
    const char text[] = "Quillmark\\Heronmoor Open\\1.0\\Converter";
    // "#228" is the number that SetRegistryKey is given below. The length leaves out the
    // terminating zero.
    tkx::resources::Entry entry{"#6", "#228", reinterpret_cast<const unsigned char*>(text),
                                static_cast<DWORD>(sizeof text - 1)};
    tkx::resources::Register(nullptr, &entry, 1);
    CWinAppServices app("Converter");
    // The u suffix picks the overload that takes a resource number instead of a text pointer.
    app.SetRegistryKey(228u);
    EXPECT_STREQ(app.m_pszRegistryKey, text);
}

TEST_F(WinAppServices, RecentFilesKeepFourNewestFirstThroughTheProfile)
{
    {
        CWinAppServices app("Converter");
        UseConverterProfile(app);
        app.LoadStdProfileSettings(4);
        ASSERT_NE(app.m_pRecentFileList, nullptr);
        EXPECT_EQ(app.m_pRecentFileList->GetSize(), 4);
        // After four paths the list is Four, Three, Two, One. "two.KMX" matches slot 2 and moves
        // up, giving two, Four, Three, One; Five matches nothing and pushes out One.
        for (const char* path : {"/c/One.kmx", "/c/Two.kmx", "/c/Three.kmx", "/c/Four.kmx", "/c/two.KMX", "/c/Five.kmx"})
            app.AddToRecentFileList(path);
        CRecentFileList& list = *app.m_pRecentFileList;
        EXPECT_EQ(list[0], "/c/Five.kmx");
        EXPECT_EQ(list[1], "/c/two.KMX");  // the same file again moves to the top with its new spelling
        EXPECT_EQ(list[2], "/c/Four.kmx");
        EXPECT_EQ(list[3], "/c/Three.kmx");
        EXPECT_EQ(list[4], "");  // outside the list
        // Has to come before the block ends, since the destructor doesn't write the list.
        app.SaveStdProfileSettings();
    }
    EXPECT_NE(registry.Text().find("[HKEY_CURRENT_USER\\Software\\Quillmark\\Heronmoor Open\\1.0\\Converter\\Recent File List]\n"
                                   "\"File1\"=\"/c/Five.kmx\"\n\"File2\"=\"/c/two.KMX\"\n"
                                   "\"File3\"=\"/c/Four.kmx\"\n\"File4\"=\"/c/Three.kmx\"\n"),
              std::string::npos);
    CWinAppServices app("Converter");
    UseConverterProfile(app);
    // A new object loads the list, so the entries checked next can have come just from the
    // profile.
    app.LoadStdProfileSettings(4);
    CRecentFileList& list = *app.m_pRecentFileList;
    EXPECT_EQ(list[0], "/c/Five.kmx");
    EXPECT_EQ(list[3], "/c/Three.kmx");
    // Later entries move up on each removal, so removing index 0 twice drops Five and two and
    // leaves Four and Three in the first slots.
    list.Remove(0);
    list.Remove(0);
    app.SaveStdProfileSettings();  // entries no longer in use leave the profile
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1"), "/c/Four.kmx");
    EXPECT_EQ(app.GetProfileString("Recent File List", "File3", "none"), "none");

    // After an unregistration kept for the exit, the exit saves nothing.
    app.AddToRecentFileList("/c/Six.kmx");
    // The services own this record and delete it in their destructor, so it must come from new.
    app.m_pCmdInfo = new CCommandLineInfo;
    app.m_pCmdInfo->m_nShellCommand = CCommandLineInfo::AppUnregister;
    app.SaveProfileAtExit();
    // Six is first in memory, yet the profile still holds Four, which shows that the save was
    // skipped.
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1"), "/c/Four.kmx");
    // Any command other than the unregistration lets the same call write the list, so Six now
    // arrives as File1.
    app.m_pCmdInfo->m_nShellCommand = CCommandLineInfo::FileNothing;
    app.SaveProfileAtExit();
    EXPECT_EQ(app.GetProfileString("Recent File List", "File1"), "/c/Six.kmx");
}

TEST(RecentFileList, FullPathsAndDisplayNames)
{
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(tkx::app::FullPath("Valley.kmx"), CString(std::string(cwd) + "/Valley.kmx"));
    // "." and the empty component vanish, and ".." takes back b.
    EXPECT_EQ(tkx::app::FullPath("/a/./b/../c//d.kmx"), "/a/c/d.kmx");
    EXPECT_EQ(tkx::app::FullPath("/.."), "/");
    // A Windows-form path is kept as written and isn't joined to the current folder.
    EXPECT_EQ(tkx::app::FullPath("D:\\Data\\Pine.kmx"), "D:\\Data\\Pine.kmx");

    // The 35-character path shrinks to 26 characters for a limit of 30 and to 13 for 16. At 8 just
    // the name fits; at 7 not even that, so atLeastName decides between the name and nothing. The
    // drive path drops two folders before its 15 characters fit into 20.
    struct Case {
        const char* path;
        int max;
        bool atLeastName;
        const char* shown;
    } cases[] = {
        {"/c/Pine.kmx", 30, true, "/c/Pine.kmx"},
        {"/home/someone/courses/2024/Pine.kmx", 30, true, "/.../courses/2024/Pine.kmx"},
        {"/home/someone/courses/2024/Pine.kmx", 16, true, "/.../Pine.kmx"},
        {"/home/someone/courses/2024/Pine.kmx", 8, true, "Pine.kmx"},
        {"/home/someone/courses/2024/Pine.kmx", 7, true, "Pine.kmx"},
        {"/home/someone/courses/2024/Pine.kmx", 7, false, ""},
        {"C:\\Games\\Golf\\Courses\\Pine.kmx", 20, true, "C:\\...\\Pine.kmx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tkx::app::AbbreviateName(c.path, c.max, c.atLeastName), c.shown) << c.path << " " << c.max;

    // Add works without a services object, because just ReadList and WriteList need the profile.
    CRecentFileList list(0xE110, "Recent File List", "File%d", 4);
    list.Add("/home/someone/courses/2024/Pine.kmx");
    CString name;
    // 27 is the folder's length including its last slash, exactly where the file name starts.
    EXPECT_TRUE(list.GetDisplayName(name, 0, "/home/someone/courses/2024/", 27));
    EXPECT_EQ(name, "Pine.kmx");
    // Another folder leads to shortening at the default display length of 30.
    EXPECT_TRUE(list.GetDisplayName(name, 0, "/elsewhere/", 11));
    EXPECT_EQ(name, "/.../courses/2024/Pine.kmx");
    // Index 1 lies inside the list but its slot is empty, which also gives FALSE.
    EXPECT_FALSE(list.GetDisplayName(name, 1, "/", 1));
}

TEST_F(WinAppServices, UnregisterRemovesTheProfile)
{
    CWinAppServices app("Converter");
    UseConverterProfile(app);
    app.WriteProfileInt("Settings", "kKey_CourseDataCodec", 1);
    app.WriteProfileInt("Window Pos\\MainFrame", "wp.showCmd", 1);
    HKEY other = nullptr;
    // A sibling of the Converter key, made directly through the registry calls, to prove that the
    // removal doesn't reach beyond the profile.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Quillmark\\Heronmoor Open\\1.0\\Installation", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &other, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(other);
    EXPECT_TRUE(app.Unregister());
    EXPECT_FALSE(KeyExists(kProfileKey));
    EXPECT_TRUE(KeyExists("Software\\Quillmark\\Heronmoor Open\\1.0\\Installation"));
    EXPECT_TRUE(app.Unregister());  // nothing left to remove is no failure

    // With a profile name the registry key goes too once nothing else is in it.
    CWinAppServices named("Converter");
    // This time the profile name stays "Converter", so the registry key is the parent of the
    // profile's key.
    named.SetRegistryKey("Quillmark Tools");
    named.WriteProfileInt("Settings", "x", 1);
    EXPECT_TRUE(KeyExists("Software\\Quillmark Tools\\Converter\\Settings"));
    EXPECT_TRUE(named.Unregister());
    // The Converter key was the sole content of the registry key, so the parent went with it.
    EXPECT_FALSE(KeyExists("Software\\Quillmark Tools"));
}

TEST_F(WinAppServices, ShellFileTypesAreRegisteredAndRemoved)
{
    CWinAppServices app("Converter");
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    const std::string quoted = std::string("\"") + program + "\"";
    // Must come before the registration, which reads the flag to decide on the "/dde" command and
    // the ddeexec key.
    app.EnableShellOpen();
    ASSERT_TRUE(app.RegisterShellFileType(kDocString, 1, TRUE));
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "KMX.Document"), "Kelmara Course");
    // The 1 passed to the registration follows the program's path as the icon index.
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "KMX.Document\\DefaultIcon"), std::string(program) + ",1");
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "KMX.Document\\shell\\open\\command"), quoted + " /dde");
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "KMX.Document\\shell\\open\\ddeexec"), "[open(\"%1\")]");
    // The print and print-to commands are there because the last argument of the registration was
    // TRUE.
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "KMX.Document\\shell\\print\\command"), quoted + " /p \"%1\"");
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "KMX.Document\\shell\\printto\\command"),
              quoted + " /pt \"%1\" \"%2\" \"%3\" \"%4\"");
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, ".kmx"), "KMX.Document");
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, ".kmx\\ShellNew", "NullFile"), "");
    // The same association, written through the classes root, is also found under the current
    // user's Software\Classes.
    EXPECT_EQ(DefaultValue(HKEY_CURRENT_USER, "Software\\Classes\\.kmx"), "KMX.Document");
    // Registering again at the next start changes nothing.
    const std::string before = registry.Text();
    ASSERT_TRUE(app.RegisterShellFileType(kDocString, 1, TRUE));
    // Comparing the whole registry text catches added or altered values anywhere, not just in the
    // keys read above.
    EXPECT_EQ(registry.Text(), before);

    ASSERT_TRUE(app.UnregisterShellFileType(kDocString));
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "KMX.Document"), "<no key>");
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, ".kmx"), "<no key>");
}

TEST_F(WinAppServices, AnExtensionOfAnotherFileTypeIsLeftToIt)
{
    HKEY ext = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, ".kmx", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &ext, nullptr),
              ERROR_SUCCESS);
    // 13 counts the twelve characters of the text and its terminating zero.
    RegSetValueExA(ext, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("Other.Course"), 13);
    RegCloseKey(ext);
    CWinAppServices app("Converter");
    // Neither shell open nor the print verbs are asked for, so the open command takes the file as
    // "%1" and no print command appears.
    ASSERT_TRUE(app.RegisterShellFileType(kDocString, 0, FALSE));
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, ".kmx"), "Other.Course");
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "KMX.Document\\shell\\open\\command"),
              std::string("\"") + program + "\" \"%1\"");
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "KMX.Document\\shell\\print\\command"), "<no key>");
    ASSERT_TRUE(app.UnregisterShellFileType(kDocString));
    // Removing the file type deletes its own key but not the extension, which still names the
    // other type.
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, ".kmx"), "Other.Course");
    EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, "KMX.Document"), "<no key>");
    // A document string without a file type registers nothing.
    EXPECT_TRUE(app.RegisterShellFileType("\nDoc\nDoc\n\n\n\n", 0, TRUE));
    EXPECT_EQ(tkx::shell::DocStringField(kDocString, 3), "Kelmara Courses (*.kmx)");
    // An index past the last field gives an empty text.
    EXPECT_EQ(tkx::shell::DocStringField(kDocString, 9), "");
}
