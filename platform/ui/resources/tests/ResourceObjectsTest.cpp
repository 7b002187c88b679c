// The window system's objects built from the converter's resources: menus, accelerator tables
// and icons, and nothing built from damaged bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ResourceFixtures.h"
#include "platform/ui/core/WinUserApi.h"
#include "platform/ui/resources/ResourceCompiler.h"
#include "platform/ui/resources/WinResources.h"

namespace {

// Compiles the converter's real resource source and registers it under one handle. The static
// initialiser runs once, at the first call, so the tests may run in any order and share the
// result.
HMODULE ConverterModule()
{
    static const HMODULE module = [] {
        const std::string folder = std::string(TKX_SOURCE_DIR) + "/converter/res";
        std::ifstream in(folder + "/Converter.tkres", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<tkx::resources::CompiledResource> compiled;
        std::string error;
        // EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a
        // lambda that returns a handle.
        EXPECT_TRUE(tkx::resources::CompileResources(text, folder, "Converter.tkres", compiled, error)) << error;
        const HMODULE m = tkx::test::TestModule(10);
        tkx::test::RegisterCompiled(m, compiled);
        return m;
    }();
    return module;
}

// Gives the text of the item at a zero-based position. The buffer starts zeroed, so a lookup that
// writes nothing yields an empty string.
std::string MenuText(HMENU menu, int position)
{
    char text[128] = {};
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

}  // namespace

TEST(ResourceObjects, TheCourseMenuIsBuiltWithItsItems)
{
    HMENU menu = LoadMenuA(ConverterModule(), MAKEINTRESOURCE(130));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_EQ(MenuText(menu, 2), "&Window");
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(GetMenuItemCount(file), 7);
    EXPECT_EQ(GetMenuItemID(file, 2), 32787u);
    EXPECT_EQ(MenuText(file, 2), "Save As KVHMO &Playable...");
    // Separators take up a position like other items: 3 is the line between the items at 2 and 4.
    EXPECT_NE(GetMenuState(file, 3, MF_BYPOSITION) & MF_SEPARATOR, 0u);
    EXPECT_NE(GetMenuState(file, 4, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_EQ(GetMenuItemID(file, 4), 57616u);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 3), 0), 57664u);
    DestroyMenu(menu);
}

TEST(ResourceObjects, AcceleratorsAndIconsAreBuilt)
{
    HACCEL table = LoadAcceleratorsA(ConverterModule(), MAKEINTRESOURCE(128));
    ASSERT_NE(table, nullptr);
    // With a null target the call only reports the number of entries, which then sizes the vector.
    ASSERT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 15);
    std::vector<ACCEL> entries(15);
    EXPECT_EQ(CopyAcceleratorTableA(table, entries.data(), 15), 15);
    EXPECT_EQ(entries[0].key, 'A');
    EXPECT_EQ(entries[0].cmd, 32780);
    // The first and the last entry are checked, which shows that the order of the source is kept.
    EXPECT_EQ(entries[14].fVirt, FVIRTKEY | FSHIFT);
    EXPECT_EQ(entries[14].key, VK_F6);
    DestroyAcceleratorTable(table);

    for (UINT id : {128u, 130u}) {
        HICON icon = LoadIconA(ConverterModule(), MAKEINTRESOURCE(id));
        EXPECT_NE(icon, nullptr) << id;
        DestroyIcon(icon);
    }
    // The id lies between two icons that exist, so it must not be answered with a neighbour.
    EXPECT_EQ(LoadIconA(ConverterModule(), MAKEINTRESOURCE(129)), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);  // the window system's own
}

TEST(ResourceObjects, DamagedResourcesBuildNothing)
{
    // A handle of its own keeps the damaged entries away from the converter's resources.
    const HMODULE module = tkx::test::TestModule(11);
    // Laid out like a menu: four tag bytes, version 1, then a count of 0xFFFF at offset 6 with a
    // single byte behind it.
    const unsigned char junk[] = {'T', 'K', 'M', 'N', 1, 0, 0xFF, 0xFF, 0};
    const tkx::resources::Entry entries[] = {
        {"#4", "#1", junk, sizeof junk}, {"#9", "#1", junk, sizeof junk}, {"#3", "#1", junk, sizeof junk}};
    tkx::resources::Register(module, entries, 3);
    EXPECT_EQ(LoadMenuA(module, MAKEINTRESOURCE(1)), nullptr);
    EXPECT_EQ(LoadAcceleratorsA(module, MAKEINTRESOURCE(1)), nullptr);
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCE(1)), nullptr);
    // Id 2 was never registered; an absent resource gives null just as a damaged one does.
    EXPECT_EQ(LoadMenuA(module, MAKEINTRESOURCE(2)), nullptr);
}
