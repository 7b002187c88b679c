// In-process modules: loading by file name, reference counts, entry points, missing modules.
#include <gtest/gtest.h>

#include "platform/base/Modules.h"
#include "platform/base/WinBase.h"

namespace {
// Exercises the module registry with two tiny functions serving as exports. Each test registers a
// module, loads it, calls an export through the returned handle, and then releases its references.
// The registry is shared by the whole process, so the tests use different module names and
// unregister them.
int Seven() { return 7; }
int Eight() { return 8; }
}  // namespace

TEST(Modules, LoadsByFileNameCountsReferencesAndFindsEntryPoints)
{
    tkx::modules::RegisterModule("TESTMOD.DLL", {{"Seven", tkx::modules::Export(&Seven)}});
    struct Case {
        const char* name;
    } names[] = {{"TESTMOD.DLL"}, {"testmod.dll"}, {"testmod"}, {"C:\\Windows\\System\\TestMod.dll"}, {"/opt/x/TESTMOD"}};
    HMODULE first = nullptr;
    // Folder, letter case and a missing extension must not matter: all five spellings yield one
    // handle, and each successful load adds a reference.
    for (const Case& c : names) {
        SCOPED_TRACE(c.name);
        HMODULE m = LoadLibraryA(c.name);
        ASSERT_NE(m, nullptr);
        if (!first)
            first = m;
        EXPECT_EQ(m, first);
    }
    EXPECT_EQ(tkx::modules::LoadCount("testmod.dll"), 5);
    auto seven = tkx::modules::ProcAs<int (*)()>(GetProcAddress(first, "Seven"));
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven(), 7);
    // Cleared first so that an older error cannot satisfy the check below.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(first, "seven"), nullptr);  // names are case-sensitive
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
    // Win32 lets a small integer stand in for the name pointer; it must be refused without being
    // read as text.
    EXPECT_EQ(GetProcAddress(first, reinterpret_cast<LPCSTR>(1)), nullptr);  // ordinals
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(tkx::modules::LoadCount("TESTMOD.DLL"), 0);
    // The module is still registered here, so the failure comes from the reference count having
    // reached zero.
    EXPECT_FALSE(FreeLibrary(first));  // unloaded
    EXPECT_EQ(GetProcAddress(first, "Seven"), nullptr);
    tkx::modules::UnregisterModule("TESTMOD.DLL");
}

TEST(Modules, UnregisteredAndDirectXModulesAreMissing)
{
    for (const char* name : {"DDRAW.DLL", "D3DRM.DLL", "DINPUT.DLL", "NOSUCH.DLL", ""}) {
        SCOPED_TRACE(name);
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(name), nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
    }
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    // A module unregistered while loaded keeps working until its last reference goes.
    tkx::modules::RegisterModule("LATE.DLL", {{"Eight", tkx::modules::Export(&Eight)}});
    HMODULE m = LoadLibraryA("late.dll");
    ASSERT_NE(m, nullptr);
    // Unregistering while m holds a reference blocks new loads, yet the export must still resolve
    // and run through the existing handle.
    tkx::modules::UnregisterModule("LATE.DLL");
    EXPECT_EQ(LoadLibraryA("late.dll"), nullptr);
    auto eight = tkx::modules::ProcAs<int (*)()>(GetProcAddress(m, "Eight"));
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(eight(), 8);
    EXPECT_TRUE(FreeLibrary(m));
}
