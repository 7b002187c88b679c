// The registry calls: keys and values, names without regard to case, access and handles, and
// the hive file shared by processes (restarts, two writers, another process's change, damage).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TempRegistry.h"
#include "platform/ui/registry/WinReg.h"

namespace {

// Drives the registry calls against a registry folder of the test's own and checks the return
// codes, the values and often the exact file text. Small helpers set, read and create. For the
// tests about several processes, Child builds a shell command that starts this same program again
// with an order in the environment; the RegistryChild test carries it out, writing values or
// dumping a key to a file that the parent then reads. Tests that need a restart, two writers or a
// foreign change all go through that path.
LONG SetString(HKEY key, const char* name, const std::string& value)
{
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
}

// Hands over the number's bytes as they lie in memory, which on a little-endian machine is the
// order that the file's dword form stands for.
LONG SetDword(HKEY key, const char* name, DWORD value)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

std::string GetString(HKEY key, const char* name, LONG* rc = nullptr)
{
    // The buffer starts as zeros and the call is told one byte less, so the text ends in a zero
    // even if the stored value has none. A failed read returns its code as "<2>" or the like,
    // which shows up in a failed comparison.
    char buf[512] = {};
    DWORD size = sizeof buf - 1, type = 0;
    LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    if (rc)
        *rc = r;
    return r == ERROR_SUCCESS ? std::string(buf) : std::string("<") + std::to_string(r) + ">";
}

// Uses EXPECT because ASSERT can only be used in functions that return nothing. A failure is
// therefore noted and the test goes on; the caller has to close the key.
HKEY Create(HKEY base, const char* path, DWORD* disposition = nullptr)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(base, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition), ERROR_SUCCESS)
        << path;
    return key;
}

// On Linux this link leads to the running program, so the child runs the same build of the code.
std::string Self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// Runs the child test of this program with an order in TKX_REGISTRY_CHILD.
std::string Child(const tkx::test::TempRegistry& r, const std::string& order)
{
    // The single quotes keep the shell from taking '|' for a pipe and '\' for an escape; none of
    // the parts may hold a single quote itself. The child's output is thrown away, so its exit
    // status and its files are all the parent gets.
    return "TKX_REGISTRY_DIR='" + r.dir.path() + "' TKX_REGISTRY_CHILD='" + order + "' '" + Self() +
           "' --gtest_also_run_disabled_tests --gtest_filter=RegistryChild.DISABLED_Run >/dev/null 2>&1";
}

}  // namespace

// What a child process does: "write|<key>|<prefix>|<count>" writes count values prefix<i> = i
// one call at a time; "dump|<key>|<file>" writes every value of the key, a line each, to a file.
TEST(RegistryChild, DISABLED_Run)
{
    // Being disabled, the test is left out of ordinary runs, where no order is set; run without
    // one it fails here.
    const char* order = std::getenv("TKX_REGISTRY_CHILD");
    ASSERT_NE(order, nullptr);
    std::vector<std::string> parts;
    std::stringstream in(order);
    for (std::string p; std::getline(in, p, '|');)
        parts.push_back(p);
    ASSERT_GE(parts.size(), 3u);
    if (parts[0] == "write") {
        ASSERT_EQ(parts.size(), 4u);
        // Taken before the first write, with the steady clock, whose readings can be compared
        // between processes on one Linux machine.
        const auto start = std::chrono::steady_clock::now().time_since_epoch().count();
        HKEY key = Create(HKEY_CURRENT_USER, parts[1].c_str());
        // The pause of 2 ms after each value stretches 60 writes to at least 120 ms, which gives
        // two writers time to overlap.
        for (int i = 0; i < std::atoi(parts[3].c_str()); ++i) {
            ASSERT_EQ(SetDword(key, (parts[2] + std::to_string(i)).c_str(), static_cast<DWORD>(i)), ERROR_SUCCESS);
            ::usleep(2000);
        }
        RegCloseKey(key);
        // When this writer ran, for the parent to see that two ran at once.
        const auto end = std::chrono::steady_clock::now().time_since_epoch().count();
        // The file lies in the registry folder itself, so a test that lists the folder has to
        // remove it first.
        std::ofstream(std::string(std::getenv("TKX_REGISTRY_DIR")) + "/span-" + parts[2]) << start << " " << end;
    } else if (parts[0] == "dump") {
        HKEY key = nullptr;
        std::ofstream out(parts[2]);
        if (RegOpenKeyExA(HKEY_CURRENT_USER, parts[1].c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            // A missing key still ends the child with status 0. The parent tells it from a key
            // without values by the content: "no key" against an empty file.
            out << "no key\n";
            return;
        }
        char name[256];
        BYTE data[256];
        for (DWORD i = 0;; ++i) {
            // Both sizes are set again for every value, since the call replaces them with the
            // lengths it found.
            DWORD nameLength = sizeof name, size = sizeof data, type = 0;
            if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
                break;
            // The data is written by its size, not as a zero-terminated text, so the zeros of a
            // number reach the file.
            out << name << "=" << type << ":" << std::string(reinterpret_cast<char*>(data), size) << "\n";
        }
        RegCloseKey(key);
    }
}

class Registry : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one has its own instance, kept until
    // the test is over.
    tkx::test::TempRegistry registry;
};

TEST_F(Registry, KeysAndValuesKeepTheirSpellingAndAreFoundInAnyCase)
{
    DWORD disposition = 0;
    // One call makes all three levels, and the disposition speaks for the last of them.
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Quillmark\\Converter", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(SetString(key, "LocalDataPath", "/games/golf/"), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(key, "kKey_CourseDataCodec", 7), ERROR_SUCCESS);
    RegCloseKey(key);

    // The path in other letters must open the same key; a second key would be reported as created.
    HKEY again = Create(HKEY_CURRENT_USER, "SOFTWARE\\quillmark\\CONVERTER", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(GetString(again, "localdatapath"), "/games/golf/");
    DWORD value = 0, size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueExA(again, "KKEY_COURSEDATACODEC", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 7u);
    // Setting a value under another spelling replaces it and keeps the first spelling.
    EXPECT_EQ(SetDword(again, "KKEY_COURSEDATACODEC", 1), ERROR_SUCCESS);
    RegCloseKey(again);

    // The whole file is compared, so a second section or value left under the other spelling would
    // show. The dword is 1, though it was set as "KKEY_...", and its name is the first one.
    EXPECT_EQ(registry.Text(),
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\Software]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Quillmark]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Quillmark\\Converter]\n"
              "\"LocalDataPath\"=\"/games/golf/\"\n"
              "\"kKey_CourseDataCodec\"=dword:00000001\n\n");
}

TEST_F(Registry, QueriesReportSizesAndShortBuffers)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Sizes");
    ASSERT_EQ(SetString(key, "Name", "abcdef"), ERROR_SUCCESS);
    DWORD size = 0, type = 0;
    // With no buffer the call succeeds and reports the size: six letters and the closing zero make
    // 7.
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(type, REG_SZ);
    char small[4] = {'x', 'x', 'x', 'x'};
    // Four bytes cannot hold seven, so the call reports the size needed in place of the size
    // given.
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    // A buffer without a size is refused, as the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(small), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // The default value has the empty name, reached by null as well.
    ASSERT_EQ(SetString(key, nullptr, "default"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, ""), "default");
    // The line feed is a control character, which IsValidValueName does not allow.
    EXPECT_EQ(RegSetValueExA(key, "bad\nname", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_INVALID_PARAMETER);
    // Null data is refused when a length of 4 claims that there are bytes to read.
    EXPECT_EQ(RegSetValueExA(key, "null", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(Registry, EnumeratesSubkeysInNameOrderAndValuesInTheirOrder)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\List");
    // Made in an order that is neither alphabetical nor the order of the bytes, where "Alpha"
    // would differ from its folded place only by luck. Each handle is closed at once, as the
    // parent's is enough for listing.
    for (const char* name : {"beta", "Alpha", "gamma"})
        RegCloseKey(Create(key, name));
    for (const char* name : {"z", "a", "m"})
        SetDword(key, name, 1);
    std::vector<std::string> keys, values;
    char name[64];
    DWORD length = sizeof name;
    // The comma expression sets the length back to the full buffer before every call, because the
    // call leaves the length of the last name in it. Without that, a short name would make the
    // next longer one fail.
    for (DWORD i = 0; (length = sizeof name, RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr)) ==
                      ERROR_SUCCESS;
         ++i) {
        EXPECT_EQ(length, std::strlen(name));
        keys.push_back(name);
    }
    for (DWORD i = 0; (length = sizeof name, RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr)) ==
                      ERROR_SUCCESS;
         ++i)
        values.push_back(name);
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(values, (std::vector<std::string>{"z", "a", "m"}));
    length = 3;  // "Alpha" and its zero need 6
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    length = sizeof name;
    // The three keys have the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(RegEnumKeyExA(key, 3, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

TEST_F(Registry, DeletesValuesAndKeysWithoutSubkeys)
{
    // Makes Del and Inner together; the handle belongs to Inner and stays open while that key is
    // deleted below.
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Del\\Inner");
    SetDword(key, "v", 1);
    // Deleting goes by the folded name, and the second try shows that the value is really gone.
    EXPECT_EQ(RegDeleteValueA(key, "V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "v"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Del"), ERROR_ACCESS_DENIED);  // has a subkey
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\del\\INNER"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Del\\Inner"), ERROR_FILE_NOT_FOUND);
    // The handle of a deleted key still closes, and every other call says the key is gone.
    EXPECT_EQ(SetDword(key, "v", 2), ERROR_KEY_DELETED);
    LONG rc = 0;
    GetString(key, "v", &rc);
    EXPECT_EQ(rc, ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Closing gives the handle up, so the same number is no longer valid afterwards, which is a
    // different answer from that of a deleted key.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Del\\Inner", 0, KEY_READ, &opened), ERROR_FILE_NOT_FOUND);
    // Still null from its initialization: a failed open hands out no handle.
    EXPECT_EQ(opened, nullptr);
    // Inner is gone, so Del has no subkeys now and may be deleted through its own handle.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Del", 0, KEY_READ, &opened), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(opened, ""), ERROR_SUCCESS);  // the key itself
    RegCloseKey(opened);
    // The root of the hive cannot be deleted the way a key below it can.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
}

TEST_F(Registry, AccessRootsAndBadArgumentsAreRefused)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Access");
    RegCloseKey(key);
    HKEY reader = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Access", 0, KEY_READ, &reader), ERROR_SUCCESS);
    // KEY_READ is 0x20019 and KEY_SET_VALUE is 0x2; they share no bit, so this handle may not
    // write. KEY_CREATE_SUB_KEY, 0x4, is not in it either, which the refused "Sub" below shows.
    EXPECT_EQ(SetDword(reader, "v", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(reader, "v"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExA(reader, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED);
    RegCloseKey(reader);
    HKEY writer = nullptr;
    // The reverse case: a handle with only the right to set values can write "v" but not read it
    // back.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Access", 0, KEY_SET_VALUE, &writer), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(writer, "v", 1), ERROR_SUCCESS);
    LONG rc = 0;
    GetString(writer, "v", &rc);
    EXPECT_EQ(rc, ERROR_ACCESS_DENIED);
    RegCloseKey(writer);

    HKEY machine = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &machine), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &machine,
                              nullptr),
              ERROR_ACCESS_DENIED);
    // A known root that is not supported is refused with "access denied", while a number that is
    // no handle at all, as on the next line, is called invalid.
    EXPECT_EQ(SetDword(HKEY_USERS, "v", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetDword(reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234)), "v", 1), ERROR_INVALID_HANDLE);
    // A path is relative to its key, so it may not begin with a backslash, nor have an empty name
    // in the middle as in the next case.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &machine), ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\\\Access", 0, KEY_READ, &machine), ERROR_BAD_PATHNAME);
    // 256 characters are one more than kMaxKeyNameLength allows.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, std::string(256, 'k').c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &machine, nullptr),
              ERROR_INVALID_PARAMETER);
    // A trailing backslash names the same key.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Access\\", 0, KEY_READ, &machine), ERROR_SUCCESS);
    RegCloseKey(machine);
}

TEST_F(Registry, ClassesRootIsTheUsersSoftwareClassesKey)
{
    HKEY ext = nullptr;
    // Opening never makes a key, so the first try has to fail before Create adds it.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, ".kmx", 0, KEY_READ, &ext), ERROR_FILE_NOT_FOUND);
    ext = Create(HKEY_CLASSES_ROOT, ".kmx");
    ASSERT_EQ(SetString(ext, nullptr, "KMX.Document"), ERROR_SUCCESS);
    RegCloseKey(ext);
    HKEY same = nullptr;
    // Reaches the key by its full path under the user's root and in other letters, to show that
    // both roots lead to one key.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Classes\\.KMX", 0, KEY_READ, &same), ERROR_SUCCESS);
    EXPECT_EQ(GetString(same, nullptr), "KMX.Document");
    RegCloseKey(same);
    // The section must be followed directly by its default value, and it keeps the spelling ".kmx"
    // it was made with.
    EXPECT_NE(registry.Text().find("[HKEY_CURRENT_USER\\Software\\Classes\\.kmx]\n@=\"KMX.Document\"\n"),
              std::string::npos);
}

TEST_F(Registry, ValuesSurviveARestartOfTheProcess)
{
    // Starts at -1 so that a command which sets no status cannot pass for a success.
    int status = -1;
    // Writes v0, v1 and v2 with the values 0, 1 and 2, then ends, so that only the file can carry
    // them on.
    tkx::test::RunCommand(Child(registry, "write|Software\\Quillmark\\Restart|v|3"), &status);
    ASSERT_EQ(status, 0);
    // A new process that never saw the writer reads what it wrote.
    tkx::test::RunCommand(Child(registry, "dump|software\\quillmark\\restart|" + (registry.dir / "dump")), &status);
    ASSERT_EQ(status, 0);
    std::vector<unsigned char> dump = tkx::test::ReadFile(registry.dir / "dump");
    // Each line is 10 bytes: five for "v0=4:", four of data with the lowest first, and the line
    // feed. Three lines make the 30 given, without which the string would end at its first zero.
    EXPECT_EQ(std::string(dump.begin(), dump.end()),
              std::string("v0=4:\0\0\0\0\nv1=4:\1\0\0\0\nv2=4:\2\0\0\0\n", 30));
    // And so does this process.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Quillmark\\Restart", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD v = 0, size = sizeof v;
    EXPECT_EQ(RegQueryValueExA(key, "v2", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 2u);
    RegCloseKey(key);
}

TEST_F(Registry, TwoProcessesWritingAtOnceBothKeepTheirValues)
{
    // This handle stays open while the children write, so that the reads below also test a handle
    // older than their changes.
    HKEY mine = Create(HKEY_CURRENT_USER, "Software\\Shared");
    ASSERT_EQ(SetString(mine, "parent", "before"), ERROR_SUCCESS);
    int status = -1;
    // Both children run in the background and the shell waits for the two. The final "exit 0"
    // hides their own results, so failures show only in the spans and values checked below.
    tkx::test::RunCommand("(" + Child(registry, "write|Software\\Shared|a|60") + " & " +
                              Child(registry, "write|Software\\Shared|b|60") + " & wait) ; exit 0",
                          &status);
    long long startA = 0, endA = 0, startB = 0, endB = 0;
    std::ifstream(registry.dir / "span-a") >> startA >> endA;
    std::ifstream(registry.dir / "span-b") >> startB >> endB;
    // Two spans overlap when each starts before the other ends: 10-50 and 30-90 do, since 10 < 90
    // and 30 < 50; 10-20 and 30-40 do not, since 30 is not below 20. If a span file is missing its
    // times stay 0 and the check fails.
    EXPECT_TRUE(startA < endB && startB < endA) << "the writers did not run at the same time";
    for (const char* span : {"span-a", "span-b"})
        std::filesystem::remove(registry.dir / span);
    // This process's open handle sees both children's values, and its own change keeps them.
    ASSERT_EQ(SetString(mine, "parent", "after"), ERROR_SUCCESS);
    for (const char* prefix : {"a", "b"})
        for (int i = 0; i < 60; ++i) {
            // 99 lies outside the 0 to 59 that were written, so a number the call left untouched
            // cannot pass.
            DWORD v = 99, size = sizeof v;
            const std::string name = prefix + std::to_string(i);
            ASSERT_EQ(RegQueryValueExA(mine, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
                      ERROR_SUCCESS)
                << name;
            EXPECT_EQ(v, static_cast<DWORD>(i));
        }
    EXPECT_EQ(GetString(mine, "parent"), "after");
    RegCloseKey(mine);
    // Nothing is left beside the file but its lock.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(registry.dir.path()))
        names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
}

TEST_F(Registry, AnotherProcessesChangeIsSeenAtTheNextCall)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Seen");
    LONG rc = 0;
    // Reads once before the child runs, so this process has already looked at the hive and must
    // notice that the file has changed since.
    GetString(key, "x0", &rc);
    EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
    int status = -1;
    tkx::test::RunCommand(Child(registry, "write|Software\\Seen|x|1"), &status);
    ASSERT_EQ(status, 0);
    DWORD v = 99, size = sizeof v;
    EXPECT_EQ(RegQueryValueExA(key, "x0", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 0u);
    RegCloseKey(key);
}

TEST_F(Registry, ADamagedFileIsSetAsideAndTheHiveStartsEmpty)
{
    // "zz" has no hex digit, so the dword is refused and with it the whole file, although the
    // section before it is sound.
    const std::string damaged = "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\X]\n\"v\"=dword:zz\n";
    tkx::test::WriteFile(registry.File(), damaged);
    HKEY key = nullptr;
    // The caller sees an ordinary missing key, not an error about the file.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\X", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // Reading alone writes no new file: the name stays free until the first change.
    EXPECT_FALSE(std::filesystem::exists(registry.File()));
    std::vector<unsigned char> aside = tkx::test::ReadFile(registry.File() + ".corrupt");
    EXPECT_EQ(std::string(aside.begin(), aside.end()), damaged);

    // The registry goes on: a change writes a sound file.
    key = Create(HKEY_CURRENT_USER, "Software\\X");
    EXPECT_EQ(SetDword(key, "v", 5), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_NE(registry.Text().find("\"v\"=dword:00000005"), std::string::npos);

    // Damage found while changing the hive, and any bytes at all, are handled the same way;
    // an earlier damaged file is kept.
    tkx::test::WriteFile(registry.File(), std::vector<unsigned char>{0xff, 0x00, 0x5b, 0x0a, 0x22});
    // Here the damage is met by a call that makes a key. The zero among the bytes is enough for
    // the parser to refuse them.
    key = Create(HKEY_CURRENT_USER, "Software\\Y");
    RegCloseKey(key);
    EXPECT_TRUE(std::filesystem::exists(registry.File() + ".corrupt"));
    EXPECT_TRUE(std::filesystem::exists(registry.File() + ".corrupt-2"));
    // Software\X from the file before is absent: the hive starts again from nothing and holds only
    // what this call made.
    EXPECT_EQ(registry.Text(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Y]\n\n");

    // A hive file that cannot be read at all (here a folder) is set aside too, never replaced.
    std::filesystem::remove(registry.File());
    std::filesystem::create_directory(registry.File());
    key = Create(HKEY_CURRENT_USER, "Software\\W");
    RegCloseKey(key);
    EXPECT_TRUE(std::filesystem::is_directory(registry.File() + ".corrupt-3"));
    EXPECT_NE(registry.Text().find("[HKEY_CURRENT_USER\\Software\\W]"), std::string::npos);
}

TEST_F(Registry, KeysNestedBeyondWhatTheFileHoldsAreRefused)
{
    // "Software" and 300 keys below it make a path of 301 levels, which is within kMaxKeyDepth,
    // 512.
    std::string deep = "Software";
    for (int i = 0; i < 300; ++i)
        deep += "\\k";
    HKEY key = Create(HKEY_CURRENT_USER, deep.c_str());
    HKEY deeper = nullptr;
    // The depth counts from the root, not from the handle: 301 levels below a key that is itself
    // at 301 make 602.
    EXPECT_EQ(RegCreateKeyExA(key, deep.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deeper, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
    // substr(8) drops "Software" and leaves the 300 levels after it, so this single path has 301 +
    // 300 + 300 = 901.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (deep + deep.substr(8) + deep.substr(8)).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &deeper, nullptr),
              ERROR_INVALID_PARAMETER);
    // What was written reads back in a new process as it stands.
    int status = -1;
    tkx::test::RunCommand(Child(registry, "dump|" + deep + "|" + (registry.dir / "dump")), &status);
    EXPECT_EQ(status, 0);
    // An empty dump means that the key was found and has no values; a missing one would have left
    // "no key" in the file.
    EXPECT_EQ(tkx::test::ReadFile(registry.dir / "dump").size(), 0u);
    // Had the file held more levels than the parser takes, reading it would have set it aside.
    EXPECT_FALSE(std::filesystem::exists(registry.File() + ".corrupt"));
}

TEST_F(Registry, AChangeThatCannotBeWrittenFailsAndLeavesNothing)
{
    // The registry folder lies beneath a plain file, so it can never be made.
    tkx::test::WriteFile(registry.dir / "file", std::string("x"));
    ::setenv("TKX_REGISTRY_DIR", (registry.dir / "file/registry").c_str(), 1);
    HKEY key = nullptr;
    // The result of the write reaches the caller: making a key fails when the file cannot be
    // written.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Z", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_CANTWRITE);
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, "v", 1), ERROR_CANTWRITE);
    DWORD size = 0;
    // The value whose write just failed must not be found afterwards, so the failed change has not
    // stayed behind in memory. Reading without a usable folder behaves like reading an empty hive.
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "v", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

namespace {

// Puts an environment variable back as it was.
class SavedVariable {
public:
    // Reads the value at once, so it has to be constructed before the variable is changed.
    explicit SavedVariable(const char* name) : name_(name)
    {
        if (const char* v = std::getenv(name))
            value_ = v;
    }
    // Runs when the scope ends, even after a failed check, so later tests find the variable as it
    // was.
    ~SavedVariable()
    {
        if (value_)
            ::setenv(name_, value_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    // Empty when the variable was not set, which is not the same as set to an empty text: the
    // first is removed again, the second restored.
    std::optional<std::string> value_;
};

}  // namespace

TEST(RegistryFolder, IsNamedForTheProgramUnderTheConfigFolder)
{
    // All three are saved before any is changed, since the folder depends on each of them.
    SavedVariable dir("TKX_REGISTRY_DIR"), xdg("XDG_CONFIG_HOME"), home("HOME");
    ::unsetenv("TKX_REGISTRY_DIR");
    ::setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    // The last part is the file title of the running program, so this test depends on the name the
    // test program is built under.
    EXPECT_EQ(tkx::registry::RegistryFolder(), "/somewhere/config/platform_ui_registry_tests/");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(tkx::registry::RegistryFolder(), "/home/someone/.config/platform_ui_registry_tests/");
    ::setenv("TKX_REGISTRY_DIR", "/tmp/reg", 1);
    // This variable wins over the two others, which are still set. It names the folder itself:
    // only the closing slash is added, not the program's name.
    EXPECT_EQ(tkx::registry::RegistryFolder(), "/tmp/reg/");
    EXPECT_EQ(tkx::registry::CurrentUserFile(), "/tmp/reg/HKEY_CURRENT_USER.reg");
}
