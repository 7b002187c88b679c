// A resource source compiled by the build into this test program: its resources are the
// program's own, found without naming a module.
#include <gtest/gtest.h>

#include "platform/afx/CString.h"
#include "platform/base/WinBase.h"
#include "platform/ui/resources/WinResources.h"

TEST(BuiltResources, AreTheProgramsOwn)
{
    CString text;
    ASSERT_TRUE(text.LoadString(61100));
    EXPECT_EQ(text, "compiled at build time");

    tkx::ui::MenuTemplate menu;
    ASSERT_TRUE(tkx::resources::LoadMenuTemplate(nullptr, MAKEINTRESOURCE(61100), menu));
    ASSERT_EQ(menu.items.size(), 1u);
    ASSERT_EQ(menu.items[0].items.size(), 1u);
    EXPECT_EQ(menu.items[0].items[0].text, "&Run\tF5");
    EXPECT_EQ(menu.items[0].items[0].id, 61101u);

    tkx::ui::IconImage icon;
    ASSERT_TRUE(tkx::resources::LoadIconImage(GetModuleHandleA(nullptr), MAKEINTRESOURCE(61100), icon));
    ASSERT_EQ(icon.pixels.size(), 16u);
    EXPECT_EQ(icon.pixels[0], 0xFF000000u);
    EXPECT_EQ(icon.pixels[1], 0x00000000u);
}
