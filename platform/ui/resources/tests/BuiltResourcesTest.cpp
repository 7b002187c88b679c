// A resource source compiled by the build into this test program: its resources are the
// program's own, found without naming a module.
#include <gtest/gtest.h>

#include "platform/afx/CString.h"
#include "platform/base/WinBase.h"
#include "platform/ui/WinUser.h"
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

// Without a module, the window system's standard names give its own icons and any other name
// is looked for among the program's own resources.
TEST(BuiltResources, IconsWithoutAModuleAreTheStandardOnesOrTheProgramsOwn)
{
    for (LPCSTR name : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK}) {
        HICON standard = tkx::ui::StandardIcon(name);
        ASSERT_NE(standard, nullptr);
        EXPECT_EQ(LoadIconA(nullptr, name), standard);
    }
    HICON own = LoadIconA(nullptr, MAKEINTRESOURCE(61100));
    ASSERT_NE(own, nullptr);
    // The compiled picture: an opaque black corner beside a transparent pixel.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP canvas = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ old = SelectObject(dc, canvas);
    RECT all{0, 0, 4, 4};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(DrawIconEx(dc, 0, 0, own, 4, 4, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    DestroyIcon(own);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCE(61199)), nullptr);
}
