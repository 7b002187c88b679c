// The resource compiler and the loaders: every kind of resource compiled, registered and loaded
// back, the faults of a source reported with their line, and damaged resource bytes refused.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ResourceFixtures.h"
#include "TempDir.h"
#include "platform/afx/CString.h"
#include "platform/ui/resources/ResourceCompiler.h"
#include "platform/ui/resources/ResourceFormat.h"
#include "platform/ui/resources/WinResources.h"

using tkx::resources::CompiledResource;
using tkx::resources::CompileResources;

namespace {

// Compiled whole by two tests. EveryKindOfResourceLoadsBackAsWritten holds the expected values for
// each statement here, and DamagedResourceBytesAreRefused counts its resources, so a change here
// needs a change in both. It is a raw string, so an escape such as \t or \x41 reaches the resource
// compiler as written and is decoded there, not by C++.
const char kSource[] = R"(; a sample of every statement
DEFINE ID_OPEN 0xE101
DEFINE IDC_LIST 1014

STRINGTABLE
    7 "tab\there, quote \" and backslash \\"
    ID_OPEN "Open a file\nOpen"   ; a comment after a string
    9 "\x41\x62"
END

MENU 5
    POPUP "&File"
        ITEM "&Open...\tCtrl+O" ID_OPEN
        SEPARATOR
        POPUP "&More"
            ITEM "Deep" 3 CHECKED INACTIVE
        END
        ITEM "Recent" 57616 GRAYED
    END
    ITEM "&Help" 4 HELP MENUBREAK MENUBARBREAK
END

ACCELERATORS 6
    "Ctrl+O" ID_OPEN
    "shift+ctrl+alt+f12" 2
    "Shift+Insert" 3
    "Alt+Backspace" 4
    "F24" 5
    "Escape" 6
END

DIALOG 8 10 -20 200 100 "Caption"
    STYLE WS_POPUP WS_CAPTION DS_MODALFRAME 0x4
    EXSTYLE WS_EX_TOOLWINDOW
    FONT 9 "Face Name" 700 ITALIC
    MENU 5
    CLASS "MyDialog"
    CONTROL STATIC #12 -1 1 2 3 4 SS_ICON
    CONTROL "custom_class" "Text" 100 -5 6 70 80 NOT WS_VISIBLE WS_BORDER EXSTYLE WS_EX_CLIENTEDGE
    CONTROL combobox "" IDC_LIST 0 0 10 10 CBS_DROPDOWNLIST
    INIT IDC_LIST CB_ADDSTRING "One"
    INIT IDC_LIST 0x180 "Two"
END

TOOLBAR 10 16 15
    BUTTON 1
    SEPARATOR
    BUTTON 2
END

ICON 12 "icon.bmp"
BITMAP 13 "picture.bmp"
BITMAP 14 "palette.bmp"

VERSION 1
    FILEVERSION 1 2 3 4
    PRODUCTVERSION 5 6 7 8
    VALUE "ProductName" "Sample"
END
)";

// Gives each test a fresh folder with the three pictures kSource names, and a Compile that
// resolves file names against that folder. Tests then either register the compiled list and load
// from it, or inspect its bytes directly.
class ResourceCompiler : public ::testing::Test {
protected:
    // Runs before every test, including those that compile no picture, so any source here may name
    // these files.
    void SetUp() override
    {
        // A 2 x 2 icon with a transparent (magenta) pixel, a bitmap stored top down and a
        // paletted one.
        tkx::test::WriteFile(dir / "icon.bmp", tkx::test::BmpFile(2, 2, {0xFF00FF, 0x123456, 0x000000, 0xFFFFFF}));
        // Top down is stored as a negative height, -1 here, and the reader has to give back 1.
        // Three pixels at 24 bits take 9 bytes, padded to a 12-byte row.
        tkx::test::WriteFile(dir / "picture.bmp", tkx::test::BmpFile(3, 1, {0x010203, 0x040506, 0x070809}, 24, true));
        // BmpFile builds a table of the four distinct colours, so the pixels are indices into it.
        // Five one-byte pixels are padded to 8 bytes a row, and the rows are stored bottom up; a
        // reader that ignored either would mix up the two rows.
        tkx::test::WriteFile(dir / "palette.bmp",
                             tkx::test::BmpFile(5, 2, {1, 2, 3, 1, 2, 0xFF0000, 0xFF0000, 3, 3, 1}, 8));
    }

    // Compiles `text` under the name sample.tkres, which is the name the expected error messages
    // begin with. Returns the compiler's own result; `error` may be left out when the message is
    // of no interest.
    bool Compile(const std::string& text, std::string* error = nullptr)
    {
        std::string why;
        // Cleared first, so a loop of compilations never sees resources left from an earlier
        // source.
        compiled.clear();
        bool ok = CompileResources(text, dir.path(), "sample.tkres", compiled, why);
        if (error)
            *error = why;
        return ok;
    }

    tkx::test::TempDir dir;
    std::vector<CompiledResource> compiled;
};

}  // namespace

TEST_F(ResourceCompiler, EveryKindOfResourceLoadsBackAsWritten)
{
    std::string error;
    ASSERT_TRUE(Compile(kSource, &error)) << error;
    // A made-up handle, 0x7000 + 1 * 0x10 = 0x7010, used only as a key for registered resources.
    // Tests that register under different numbers stay apart.
    const HMODULE module = tkx::test::TestModule(1);
    tkx::test::RegisterCompiled(module, compiled);

    char text[64];
    // 33 counts decoded characters without the terminator: the tab, the quote and the backslash
    // are one each, though each is written as two in the source.
    EXPECT_EQ(LoadStringA(module, 7, text, sizeof text), 33);
    EXPECT_STREQ(text, "tab\there, quote \" and backslash \\");
    // A buffer of 5 leaves room for 4 characters and the terminator, so "Open a file..." ends
    // after its first word. The id was given through DEFINE, which shows that the name resolves to
    // 0xE101.
    EXPECT_EQ(LoadStringA(module, 0xE101, text, 5), 4);  // cut to the buffer
    EXPECT_STREQ(text, "Open");
    EXPECT_EQ(LoadStringA(module, 9, text, sizeof text), 2);
    EXPECT_STREQ(text, "Ab");
    // Id 8 lies between two strings that exist. A missing string gives 0 and also empties the
    // buffer, which still held "Ab" from the load before.
    EXPECT_EQ(LoadStringA(module, 8, text, sizeof text), 0);
    EXPECT_STREQ(text, "");

    tkx::ui::MenuTemplate menu;
    ASSERT_TRUE(tkx::resources::LoadMenuTemplate(module, MAKEINTRESOURCE(5), menu));
    // ASSERT rather than EXPECT wherever a count guards the indexing that follows; a short list
    // would otherwise be read past its end.
    ASSERT_EQ(menu.items.size(), 2u);
    const auto& file = menu.items[0];
    EXPECT_TRUE(file.popup);
    EXPECT_EQ(file.text, "&File");
    ASSERT_EQ(file.items.size(), 4u);
    EXPECT_EQ(file.items[0].text, "&Open...\tCtrl+O");
    EXPECT_EQ(file.items[0].id, 0xE101u);
    EXPECT_TRUE(file.items[1].separator);
    ASSERT_EQ(file.items[2].items.size(), 1u);
    EXPECT_TRUE(file.items[2].items[0].checked);
    // CHECKED and INACTIVE are combined on one item, and grayed must stay false: inactive and
    // grayed are separate flags.
    EXPECT_TRUE(file.items[2].items[0].inactive);
    EXPECT_FALSE(file.items[2].items[0].grayed);
    EXPECT_TRUE(file.items[3].grayed);
    EXPECT_EQ(file.items[3].id, 57616u);
    EXPECT_TRUE(menu.items[1].help && menu.items[1].menuBreak && menu.items[1].menuBarBreak);
    EXPECT_FALSE(menu.items[1].popup);

    std::vector<ACCEL> accel;
    ASSERT_TRUE(tkx::resources::LoadAcceleratorTable(module, MAKEINTRESOURCE(6), accel));
    // Expected entries in source order. Modifier names are accepted in any case, and a letter key
    // is stored as its upper-case character code. F24 is the 24th function key, hence VK_F1 + 23.
    struct Key {
        BYTE fVirt;
        WORD key, cmd;
    } keys[] = {{FVIRTKEY | FCONTROL, 'O', 0xE101},
                {FVIRTKEY | FSHIFT | FCONTROL | FALT, VK_F12, 2},
                {FVIRTKEY | FSHIFT, VK_INSERT, 3},
                {FVIRTKEY | FALT, VK_BACK, 4},
                {FVIRTKEY, static_cast<WORD>(VK_F1 + 23), 5},
                {FVIRTKEY, VK_ESCAPE, 6}};
    ASSERT_EQ(accel.size(), std::size(keys));
    for (size_t i = 0; i < accel.size(); ++i) {
        EXPECT_EQ(accel[i].fVirt, keys[i].fVirt) << i;
        EXPECT_EQ(accel[i].key, keys[i].key) << i;
        EXPECT_EQ(accel[i].cmd, keys[i].cmd) << i;
    }

    tkx::ui::DialogTemplate d;
    ASSERT_TRUE(tkx::resources::LoadDialogTemplate(module, MAKEINTRESOURCE(8), d));
    EXPECT_EQ(d.caption, "Caption");
    EXPECT_EQ(d.x, 10);
    EXPECT_EQ(d.y, -20);
    EXPECT_EQ(d.cx, 200);
    EXPECT_EQ(d.cy, 100);
    // The named styles and the plain number 0x4 are or-ed together. FONT adds 0x40 although the
    // STYLE line does not name it, giving 0x80C000C4 in all.
    EXPECT_EQ(d.style, 0x80000000u | 0x00C00000u | 0x80u | 0x4u | 0x40u);  // DS_SETFONT from FONT
    EXPECT_EQ(d.exStyle, 0x80u);
    EXPECT_EQ(d.pointSize, 9);
    EXPECT_EQ(d.weight, 700);
    EXPECT_TRUE(d.italic);
    EXPECT_EQ(d.faceName, "Face Name");
    EXPECT_EQ(d.menuId, 5u);
    EXPECT_EQ(d.className, "MyDialog");
    ASSERT_EQ(d.items.size(), 3u);
    EXPECT_EQ(d.items[0].className, "STATIC");
    // #12 in the text position is kept as a number in textOrdinal, not as the text "#12".
    EXPECT_EQ(d.items[0].textOrdinal, 12);
    EXPECT_EQ(d.items[0].id, -1);
    // The source names only SS_ICON (0x3). WS_CHILD (0x40000000) and WS_VISIBLE (0x10000000) are
    // given to a control by default.
    EXPECT_EQ(d.items[0].style, 0x40000000u | 0x10000000u | 0x3u);
    // A quoted class name keeps its spelling. An unquoted one must be a known class and is stored
    // in upper case, as combobox is below.
    EXPECT_EQ(d.items[1].className, "custom_class");
    EXPECT_EQ(d.items[1].text, "Text");
    EXPECT_EQ(d.items[1].x, -5);
    EXPECT_EQ(d.items[1].cy, 80);
    // NOT removes a default bit: WS_VISIBLE is gone, while the default WS_CHILD remains beside
    // WS_BORDER (0x00800000).
    EXPECT_EQ(d.items[1].style, 0x40000000u | 0x00800000u);  // NOT WS_VISIBLE
    EXPECT_EQ(d.items[1].exStyle, 0x200u);
    EXPECT_EQ(d.items[2].className, "COMBOBOX");
    EXPECT_EQ(d.items[2].id, 1014);
    ASSERT_EQ(d.initData.size(), 2u);
    EXPECT_EQ(d.initData[0].controlId, 1014);
    // A message may be named, as CB_ADDSTRING is for 0x143, or given as a number, as the next
    // entry's 0x180 is.
    EXPECT_EQ(d.initData[0].message, 0x143u);
    EXPECT_EQ(d.initData[1].text, "Two");
    EXPECT_EQ(d.initData[1].message, 0x180u);

    tkx::ui::ToolBarTemplate bar;
    ASSERT_TRUE(tkx::resources::LoadToolBarTemplate(module, MAKEINTRESOURCE(10), bar));
    EXPECT_EQ(bar.imageWidth, 16);
    EXPECT_EQ(bar.imageHeight, 15);
    // A separator is stored as id 0 among the buttons. This is why the compiler refuses BUTTON 0,
    // as the fault cases check.
    EXPECT_EQ(bar.buttons, (std::vector<UINT>{1, 0, 2}));

    tkx::ui::IconImage icon;
    ASSERT_TRUE(tkx::resources::LoadIconImage(module, MAKEINTRESOURCE(12), icon));
    EXPECT_EQ(icon.width, 2);
    // Magenta turns into a fully transparent zero pixel, and the other colours get an alpha of
    // 0xFF. Black becomes 0xFF000000, which keeps it distinct from transparent.
    EXPECT_EQ(icon.pixels, (std::vector<DWORD>{0x00000000, 0xFF123456, 0xFF000000, 0xFFFFFFFF}));

    tkx::resources::BitmapImage picture, palette;
    ASSERT_TRUE(tkx::resources::LoadBitmapImage(module, MAKEINTRESOURCE(13), picture));
    // A bitmap, unlike an icon, carries no alpha: the top byte stays 0 and the colours are as
    // written.
    EXPECT_EQ(picture.pixels, (std::vector<DWORD>{0x010203, 0x040506, 0x070809}));
    ASSERT_TRUE(tkx::resources::LoadBitmapImage(module, MAKEINTRESOURCE(14), palette));
    EXPECT_EQ(palette.width, 5);
    EXPECT_EQ(palette.height, 2);
    EXPECT_EQ(palette.pixels, (std::vector<DWORD>{1, 2, 3, 1, 2, 0xFF0000, 0xFF0000, 3, 3, 1}));
    // The same picture through the Win32-style call. Its bits are read as one 32-bit value a
    // pixel, so index 2 is the third pixel, although the file held 24 bits for each.
    HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCE(13));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObjectA(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(static_cast<const DWORD*>(info.bmBits)[2], 0x070809u);
    DeleteObject(bitmap);

    tkx::resources::VersionInfo version;
    ASSERT_TRUE(tkx::resources::LoadVersionInfo(module, MAKEINTRESOURCE(1), version));
    EXPECT_EQ(version.fileVersion[3], 4);
    EXPECT_EQ(version.productVersion[0], 5);
    ASSERT_EQ(version.values.size(), 1u);
    EXPECT_EQ(version.values[0].second, "Sample");

    // Absent resources, and resources of another type under the same id, are not found.
    EXPECT_FALSE(tkx::resources::LoadMenuTemplate(module, MAKEINTRESOURCE(6), menu));
    // Dialog 8 exists, but under module 1 only; resources are looked up by module as well as by
    // type and id.
    EXPECT_FALSE(tkx::resources::LoadDialogTemplate(tkx::test::TestModule(2), MAKEINTRESOURCE(8), d));
    EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCE(12)), nullptr);
}

TEST_F(ResourceCompiler, TheProgramsOwnStringsLoadIntoACString)
{
    // Two levels of escaping: four backslashes here are two in the source text and one in the
    // loaded string.
    ASSERT_TRUE(Compile("STRINGTABLE\n 61001 \"Quillmark\\\\Converter\"\n 61002 \"\"\nEND\n"));
    // A null module stands for the program itself, and CString::LoadString, which takes no module,
    // finds the strings there.
    tkx::test::RegisterCompiled(nullptr, compiled);
    CString s("before");
    EXPECT_TRUE(s.LoadString(61001));
    EXPECT_EQ(s, "Quillmark\\Converter");
    EXPECT_FALSE(s.LoadString(61002));  // an empty string counts as none
    EXPECT_FALSE(s.LoadString(61003));
    // Both failed loads left the text of the first one in place; a failing LoadString does not
    // clear the string.
    EXPECT_EQ(s, "Quillmark\\Converter");
    char text[8];
    // The buffer of 8 takes 7 characters and the terminator.
    EXPECT_EQ(LoadStringA(nullptr, 61001, text, sizeof text), 7);
}

TEST_F(ResourceCompiler, FaultsOfASourceNameTheirLine)
{
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"FROB 1\n", "sample.tkres:1: unknown statement 'FROB'"},
        {"\n\nMENU 1\n  ITEM \"a\" 1\n", "sample.tkres:3: a block without END"},
        {"MENU 1\n  ITEM \"a\" 1 BOLD\nEND\n", "sample.tkres:2: unknown menu flag 'BOLD'"},
        {"MENU 1\n  ITEM a 1\nEND\n", "sample.tkres:2: expected the item's text as a quoted text"},
        {"MENU 1\n  ITEM \"a\" 70000\nEND\n", "sample.tkres:2: a command id out of range: 70000"},
        {"MENU 0\nEND\n", "sample.tkres:1: a resource id out of range: 0"},
        {"STRINGTABLE\n 1 \"a\"\n 1 \"b\"\nEND\n", "sample.tkres:3: a second resource #1 of the same type"},
        {"STRINGTABLE\n 1 \"abc\nEND\n", "sample.tkres:2: a text without its closing quote"},
        {"STRINGTABLE\n 1 \"a\\q\"\nEND\n", "sample.tkres:2: an unknown escape \\q"},
        {"STRINGTABLE\n 1 \"a\\x00\"\nEND\n", "sample.tkres:2: a zero character in a text"},
        {"STRINGTABLE\n NAME \"a\"\nEND\n", "sample.tkres:2: expected a resource id, found 'NAME'"},
        {"ACCELERATORS 1\n \"Ctrl+Hyper\" 1\nEND\n", "sample.tkres:2: unknown key 'Hyper'"},
        {"ACCELERATORS 1\n \"Meta+A\" 1\nEND\n", "sample.tkres:2: unknown modifier 'META'"},
        {"ACCELERATORS 1\nEND\n", "sample.tkres:1: an accelerator table needs one entry and at most 65535"},
        {"DIALOG 1 0 0 10 10 \"c\"\n STYLE WS_BOGUS\nEND\n", "sample.tkres:2: unknown style 'WS_BOGUS'"},
        {"DIALOG 1 0 0 10 10 \"c\"\n CONTROL WIDGET \"\" 1 0 0 1 1\nEND\n",
         "sample.tkres:2: unknown control class 'WIDGET'"},
        {"DIALOG 1 0 0 40000 10 \"c\"\nEND\n", "sample.tkres:1: a width out of range: 40000"},
        {"DIALOG 1 0 0 10 10 \"c\"\n INIT 5 WM_SETTEXT \"x\"\nEND\n", "sample.tkres:2: unknown message 'WM_SETTEXT'"},
        {"TOOLBAR 1 16 15\n BUTTON 0\nEND\n", "sample.tkres:2: a command id out of range: 0"},
        {"ICON 1 \"missing.bmp\"\n", "cannot read"},
        {"ICON 1 \"bad.bmp\"\n", "bad.bmp: not a BMP file"},
        {"ICON 1 \"big.bmp\"\n", "an icon is at most 256 pixels wide and high"},
        {"MENU 1 2\nEND\n", "sample.tkres:1: unexpected '2'"},
        {"STRINGTABLE\n 1 \"a\" $\nEND\n", "sample.tkres:2: an unexpected character '$'"},
        {"DEFINE X 12z\n", "sample.tkres:1: a bad number '12z'"},
    };
    // At 60 bytes the text is longer than the 54 bytes of the two BMP headers, so it cannot be
    // turned down merely for being short.
    tkx::test::WriteFile(dir / "bad.bmp", std::string("not a picture at all, though long enough for a header ......"));
    // One pixel wider than the 256 an icon may have, and otherwise a well-formed picture.
    tkx::test::WriteFile(dir / "big.bmp", tkx::test::BmpFile(257, 1, std::vector<DWORD>(257, 0)));
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Compile(c.source, &error)) << c.source;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.source << " gave: " << error;
        EXPECT_TRUE(compiled.empty());
    }
}

TEST_F(ResourceCompiler, DamagedResourceBytesAreRefused)
{
    ASSERT_TRUE(Compile(kSource));
    int checked = 0;
    for (const CompiledResource& r : compiled) {
        if (r.type == "#6")
            continue;  // a string's bytes are its text
        const std::vector<BYTE>& b = r.bytes;
        // Picks the reader that matches the type of `r` and tells whether it takes the bytes. The
        // targets are new on each call, so one attempt cannot influence the next. A type not
        // listed falls through to the version reader, so a new kind of resource in kSource needs
        // its own branch.
        auto accepts = [&r](const std::vector<BYTE>& bytes) {
            tkx::ui::MenuTemplate menu;
            std::vector<ACCEL> accel;
            tkx::ui::DialogTemplate dialog;
            tkx::ui::ToolBarTemplate bar;
            tkx::ui::IconImage icon;
            tkx::resources::BitmapImage bitmap;
            tkx::resources::VersionInfo version;
            const BYTE* p = bytes.data();
            const size_t n = bytes.size();
            if (r.type == "#4")
                return tkx::resources::ReadMenu(p, n, menu);
            if (r.type == "#9")
                return tkx::resources::ReadAccelerators(p, n, accel);
            if (r.type == "#5")
                return tkx::resources::ReadDialog(p, n, dialog);
            if (r.type == "#241")
                return tkx::resources::ReadToolBar(p, n, bar);
            if (r.type == "#3")
                return tkx::resources::ReadIcon(p, n, icon);
            if (r.type == "#2")
                return tkx::resources::ReadBitmap(p, n, bitmap);
            return tkx::resources::ReadVersion(p, n, version);
        };
        // The untouched bytes must read first; without that, the refusals below would prove
        // nothing about the damage.
        ASSERT_TRUE(accepts(b)) << r.type;
        // Every shortened form, one byte more, and another tag or version are refused.
        for (size_t cut = 0; cut < b.size(); ++cut)
            EXPECT_FALSE(accepts(std::vector<BYTE>(b.begin(), b.begin() + static_cast<long>(cut)))) << r.type << " " << cut;
        // Even a single zero byte at the end is refused: a reader has to use up its input exactly.
        std::vector<BYTE> longer = b;
        longer.push_back(0);
        EXPECT_FALSE(accepts(longer)) << r.type;
        // Offset 0 lies in the tag and offset 4 in the version. The xor changes the byte whatever
        // its value.
        for (size_t at : {size_t(0), size_t(4)}) {
            std::vector<BYTE> other = b;
            other[at] ^= 0x20;
            EXPECT_FALSE(accepts(other)) << r.type << " at " << at;
        }
        // A count or size at its largest claims more than is there.
        const std::map<std::string, size_t> countAt{{"#4", 6}, {"#9", 6}, {"#241", 10}, {"#3", 6}, {"#2", 8}, {"#16", 22}};
        // Dialogs have no offset in the table and skip this step. The others get 0xFF in two
        // neighbouring bytes, which reads as 65535 in either byte order.
        if (auto it = countAt.find(r.type); it != countAt.end()) {
            std::vector<BYTE> counted = b;
            counted[it->second] = 0xFF;
            counted[it->second + 1] = 0xFF;
            EXPECT_FALSE(accepts(counted)) << r.type;
        }
        ++checked;
    }
    // One menu, accelerator table, dialog, toolbar, icon and version, and two bitmaps. The count
    // shows that the loop really ran over every kind.
    EXPECT_EQ(checked, 8);
    // No bytes at all, with a null pointer, must be refused like any other input that is too
    // short.
    EXPECT_FALSE(tkx::resources::ReadMenu(nullptr, 0, *std::make_unique<tkx::ui::MenuTemplate>()));
}

TEST_F(ResourceCompiler, MenusNestedTooDeeplyAreRefusedBothWays)
{
    // Nine popups in one another, closed by ten END lines, the tenth for MENU itself. The blocks
    // balance, so depth is the only limit the source can break.
    std::string source = "MENU 1\n";
    for (int i = 0; i < 9; ++i)
        source += "POPUP \"p\"\n";
    for (int i = 0; i < 10; ++i)
        source += "END\n";
    std::string error;
    EXPECT_FALSE(Compile(source, &error));
    EXPECT_NE(error.find("menus nested too deeply"), std::string::npos) << error;

    // Bytes that nest one level more than a menu may are refused too.
    tkx::ui::MenuTemplate menu;
    // Points at the innermost item. It stays valid in the loop, because each step grows only the
    // list inside that item, never the list that holds it.
    tkx::ui::MenuItemTemplate* at = nullptr;
    menu.items.emplace_back();
    at = &menu.items.back();
    // The first item is level 1, so starting at 2 leaves the innermost item exactly at
    // kMaxMenuDepth, which both the writer and the reader must still accept.
    for (int depth = 2; depth <= tkx::resources::kMaxMenuDepth; ++depth) {
        at->popup = true;
        at->items.emplace_back();
        at = &at->items.back();
    }
    std::vector<BYTE> bytes;
    ASSERT_TRUE(tkx::resources::WriteMenu(menu, bytes));
    tkx::ui::MenuTemplate back;
    EXPECT_TRUE(tkx::resources::ReadMenu(bytes.data(), bytes.size(), back));
    // Turning the innermost item into a popup with a child adds level kMaxMenuDepth + 1, and here
    // the writer is the one to refuse it.
    at->popup = true;
    at->items.emplace_back();
    EXPECT_FALSE(tkx::resources::WriteMenu(menu, bytes));
}

// Uses hand-made resources and checks only the generated text, so it needs no folder and no
// fixture.
TEST(ResourceTable, TheGeneratedSourceRegistersEveryResource)
{
    // The second resource is empty on purpose: it must still get its own entry, with a size of 0.
    std::vector<CompiledResource> resources{{"#6", "#7", {'a', 'b'}}, {"#4", "#128", {}}};
    const std::string src = tkx::resources::ResourceTableSource(resources, "Converter.tkres");
    EXPECT_NE(src.find("// Generated from Converter.tkres"), std::string::npos);
    EXPECT_NE(src.find("const unsigned char kData0[] = {\n    0x61,0x62,\n};"), std::string::npos);
    // Data arrays are numbered by position in the list, and the last field is the length in bytes,
    // 2 for 'a' and 'b'.
    EXPECT_NE(src.find("{\"#6\", \"#7\", kData0, 2},"), std::string::npos);
    EXPECT_NE(src.find("{\"#4\", \"#128\", kData1, 0},"), std::string::npos);
    EXPECT_NE(src.find("tkx::resources::Registrar kRegistrar"), std::string::npos);
}
