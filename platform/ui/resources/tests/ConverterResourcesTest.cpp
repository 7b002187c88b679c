// The converter's resource source: it compiles, and every resource the converter uses loads
// with its ids, texts, items, styles and controls.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ResourceFixtures.h"
#include "platform/ui/resources/ResourceCompiler.h"
#include "platform/ui/resources/WinResources.h"
#include "platform/ui/shell/ShellRegistration.h"

namespace {

// kCaption already contains the kBorder bit (0x00C00000 includes 0x00800000). The low bits depend
// on the window's class, so 0x80 is kModalFrame on a dialog but something else on a STATIC
// control.
constexpr DWORD kPopup = 0x80000000, kChild = 0x40000000, kVisible = 0x10000000, kCaption = 0x00C00000,
                kBorder = 0x00800000, kVScroll = 0x00200000, kSysMenu = 0x00080000, kTabStop = 0x00010000,
                kModalFrame = 0x80, kSetFont = 0x40, kCenter = 0x800;

// Compiles the converter's resource source once for the whole suite and registers the result under
// a test module. The tests then read it back through the public loaders, so each one covers both
// the compiler's writing and the loader's reading. They only read the shared state and can run in
// any order.
class ConverterResources : public ::testing::Test {
protected:
    // The steps depend on each other: the source is read, compiled into the list, and only then
    // registered. A failed assertion leaves this function at once, so nothing is registered after
    // a compile error, and the compiler's message is printed.
    static void SetUpTestSuite()
    {
        const std::string folder = std::string(TKX_SOURCE_DIR) + "/converter/res";
        std::ifstream in(folder + "/Converter.tkres", std::ios::binary);
        ASSERT_TRUE(in) << folder;
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration. The binary mode above leaves line ends as they are in the file.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        // The list must exist before the compile call, which fills it through the reference.
        compiled = new std::vector<tkx::resources::CompiledResource>;
        ASSERT_TRUE(tkx::resources::CompileResources(text, folder, "Converter.tkres", *compiled, error)) << error;
        tkx::test::RegisterCompiled(module, *compiled);
    }
    // Deleting is harmless when setup stopped before the allocation, because the pointer is then
    // still null. Resetting it lets a repeated run of the suite start from the same state.
    static void TearDownTestSuite()
    {
        delete compiled;
        compiled = nullptr;
    }

    // The returned count is ignored: for a missing id LoadStringA leaves an empty string, which
    // then fails the comparison in the test. A text over 511 characters would come back cut, so
    // longer strings need a larger buffer here.
    static std::string String(UINT id)
    {
        char text[512];
        LoadStringA(module, id, text, sizeof text);
        return text;
    }

    // What a menu item should be. Id 0 doubles as the separator mark, so a real command cannot be
    // listed with id 0.
    struct Item {
        std::string text;
        UINT id;  // 0 for a separator
        bool grayed = false;
    };

    // Checks one popup and its direct items; a nested popup among them fails the last check. The
    // size assertion returns from this helper only, so the calling test goes on to its next popup.
    static void ExpectItems(const tkx::ui::MenuItemTemplate& popup, const std::string& name,
                            const std::vector<Item>& items)
    {
        // Adds the popup's name to each failure below, since the index alone would not tell which
        // menu it belongs to.
        SCOPED_TRACE(name);
        EXPECT_TRUE(popup.popup);
        EXPECT_EQ(popup.text, name);
        // The sizes must match before the loop, which indexes both lists with the same i.
        ASSERT_EQ(popup.items.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            const tkx::ui::MenuItemTemplate& got = popup.items[i];
            EXPECT_EQ(got.separator, items[i].id == 0) << i;
            EXPECT_EQ(got.text, items[i].text) << i;
            EXPECT_EQ(got.id, items[i].id) << i;
            EXPECT_EQ(got.grayed, items[i].grayed) << i;
            EXPECT_FALSE(got.popup) << i;
        }
    }

    // Every loader call in the suite must pass this module, as the compiled resources are
    // registered under it and not under the program's own.
    static inline const HMODULE module = tkx::test::TestModule(9);
    // A pointer, so that the list is built in SetUpTestSuite and released in TearDownTestSuite and
    // not at program start and exit.
    static inline std::vector<tkx::resources::CompiledResource>* compiled = nullptr;
};

}  // namespace

TEST_F(ConverterResources, TheStringTableHoldsEveryStringTheConverterUses)
{
    struct Entry {
        UINT id;
        const char* text;
    } entries[] = {
        {100, "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
        {128, "Converter"},
        {130, "\nKelmara Course\nKelmara Course\nKelmara Courses (*.kmx)\n.kmx\nKMX.Document\nKelmara Course"},
        {226, "Software\\Quillmark\\Heronmoor Open\\1.0\\Installation"},
        {228, "Quillmark\\Heronmoor Open\\1.0\\Converter"},
        {3011, "This file is not a valid Heronmoor Open or Kelmara '.kmx' course file."},
        {3014, "Could not load terrain for this hole."},
        {3020, "Can't find the txtrobj.dat file on this system. The program will now exit."},
        {3021, "Disk is Full, operation failed."},
        {32775, "Set application defaults and preferences."},
        {32780, "Force view to rerender and repaint."},
        {57344, "Converter"},
        {57345, "Ready"},
        {59137, "CAP"},
        {59138, "NUM"},
        {59139, "SCRL"},
    };
    // The comparison is exact, including double spaces and line feeds, so any edit of these texts
    // in the resource source must be repeated in the table.
    for (const Entry& e : entries)
        EXPECT_EQ(String(e.id), e.text) << e.id;
    // The document string's fields, as the document template and the shell read them.
    const CString doc(String(130).c_str());
    // Fields are separated by line feeds. String 130 starts with one, so field 0 is empty, field 1
    // is "Kelmara Course" and field 4 is ".kmx"; its six line feeds give seven fields.
    const char* fields[] = {"", "Kelmara Course", "Kelmara Course", "Kelmara Courses (*.kmx)", ".kmx",
                            "KMX.Document", "Kelmara Course"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(tkx::shell::DocStringField(doc, i), fields[i]) << i;
    // Every menu and tool-bar command of the framework has its prompt.
    for (UINT id : {57600u, 57601u, 57602u, 57603u, 57607u, 57616u, 57665u, 57643u, 57635u, 57634u, 57637u, 57648u,
                    57649u, 57650u, 57651u, 57664u, 59392u, 59393u})
        EXPECT_FALSE(String(id).empty()) << id;
}

// Loads the two menus, 128 and 130, and compares each top-level popup in order. The counts are
// asserted first because the popups are then reached by fixed index.
TEST_F(ConverterResources, MenusHaveTheirItemsAndCommands)
{
    tkx::ui::MenuTemplate main, course;
    ASSERT_TRUE(tkx::resources::LoadMenuTemplate(module, MAKEINTRESOURCE(128), main));
    ASSERT_EQ(main.items.size(), 3u);
    // A label holds the text and, after a tab, the shortcut shown beside it. That is only text:
    // the keys themselves come from the accelerator table. The third value marks an item grayed,
    // here the recent-file placeholder.
    ExpectItems(main.items[0], "&File",
                {{"&Open...\tCtrl+O", 57601}, {"", 0}, {"Recent File", 57616, true}, {"", 0}, {"E&xit", 57665}});
    ExpectItems(main.items[1], "&View",
                {{"&Toolbar", 59392}, {"&Status Bar", 59393}, {"", 0}, {"Preferences...", 32775}});
    ExpectItems(main.items[2], "&Help", {{"&About Converter...", 57664}});

    ASSERT_TRUE(tkx::resources::LoadMenuTemplate(module, MAKEINTRESOURCE(130), course));
    ASSERT_EQ(course.items.size(), 4u);
    ExpectItems(course.items[0], "&File",
                {{"&Open...\tCtrl+O", 57601},
                 {"&Close", 57602},
                 {"Save As KVHMO &Playable...", 32787},
                 {"", 0},
                 {"Recent File", 57616, true},
                 {"", 0},
                 {"E&xit", 57665}});
    ExpectItems(course.items[1], "&Edit",
                {{"&Undo\tCtrl+Z", 57643},
                 {"", 0},
                 {"Cu&t\tCtrl+X", 57635},
                 {"&Copy\tCtrl+C", 57634},
                 {"&Paste\tCtrl+V", 57637},
                 {"", 0},
                 {"Preferences...", 32775}});
    ExpectItems(course.items[2], "&Window",
                {{"&Toolbar", 59392},
                 {"&Status Bar", 59393},
                 {"", 0},
                 {"&New Window", 57648},
                 {"&Cascade", 57650},
                 {"&Tile", 57651},
                 {"&Arrange Icons", 57649}});
    ExpectItems(course.items[3], "&Help", {{"&About Converter...", 57664}});
}

// Compares the table entry by entry, so the order counts as well as the content. Several keys may
// give one command, as Ctrl+C and Ctrl+Insert both give 57634, and some commands, such as 32783,
// are in neither menu.
TEST_F(ConverterResources, AcceleratorsMapTheirKeys)
{
    std::vector<ACCEL> table;
    ASSERT_TRUE(tkx::resources::LoadAcceleratorTable(module, MAKEINTRESOURCE(128), table));
    struct Key {
        BYTE modifiers;
        WORD key, cmd;
    } keys[] = {
        {FCONTROL, 'A', 32780},      {FCONTROL, 'C', 57634},     {FCONTROL, VK_INSERT, 57634},
        {FCONTROL, 'L', 32783},      {FCONTROL, 'N', 57600},     {FCONTROL, 'O', 57601},
        {FCONTROL, 'S', 57603},      {FCONTROL, 'V', 57637},     {FSHIFT, VK_INSERT, 57637},
        {FALT, VK_BACK, 57643},      {FCONTROL, 'Z', 57643},     {FSHIFT, VK_DELETE, 57635},
        {FCONTROL, 'X', 57635},      {0, VK_F6, 57680},          {FSHIFT, VK_F6, 57681},
    };
    ASSERT_EQ(table.size(), std::size(keys));
    for (size_t i = 0; i < table.size(); ++i) {
        // Each entry must be a virtual-key one, whatever its modifiers: plain F6 expects FVIRTKEY
        // alone, Ctrl+A expects FVIRTKEY with FCONTROL. Letters work as keys because the
        // virtual-key code of a letter is its capital character.
        EXPECT_EQ(table[i].fVirt, FVIRTKEY | keys[i].modifiers) << i;
        EXPECT_EQ(table[i].key, keys[i].key) << i;
        EXPECT_EQ(table[i].cmd, keys[i].cmd) << i;
    }
}

TEST_F(ConverterResources, DialogsHaveTheirControls)
{
    struct Control {
        const char* className;
        // Signed, since -1 is shared by the controls that need no id of their own; such controls
        // are told apart only by their position in the list.
        int id;
        // Null means that the text only has to be non-empty; an empty string means that it must be
        // empty.
        const char* text;
        short x, y, cx, cy;
        DWORD style;  // beyond WS_CHILD and WS_VISIBLE
    };
    struct Dialog {
        UINT id;
        const char* caption;
        short cx, cy;
        // The complete style, unlike a control's, which leaves out the two bits added at the
        // comparison.
        DWORD style;
        std::vector<Control> controls;
    } dialogs[] = {
        {100,
         "About Converter",
         231,
         170,
         kModalFrame | kPopup | kCaption | kSysMenu | kSetFont,
         {{"STATIC", -1, "", 11, 17, 20, 20, 0x3},
          {"STATIC", -1, "Course Converter\tVersion 1.0.0.1", 40, 17, 138, 8, 0x80},
          {"STATIC", -1, nullptr, 40, 29, 135, 10, 0x80},
          {"STATIC", -1, nullptr, 13, 47, 205, 32, 0x80},
          {"STATIC", -1, nullptr, 13, 82, 205, 32, 0x80},
          {"STATIC", -1, nullptr, 13, 117, 205, 32, 0x80},
          {"BUTTON", 1, "OK", 192, 7, 32, 14, 0x1 | 0x00020000 | kTabStop}}},
        {404,
         "Working...",
         282,
         47,
         kModalFrame | kCenter | kPopup | kCaption | kSetFont,
         {{"STATIC", 1165, "Prompt Goes Here...", 7, 8, 268, 10, 0},
          {"msctls_progress32", 1166, "", 7, 26, 268, 14, kBorder}}},
        {421,
         "General",
         203,
         89,
         kChild | kCaption | kSetFont,
         {{"STATIC", -1, "Course Data Compression:", 7, 18, 84, 8, 0},
          {"COMBOBOX", 1014, "", 98, 16, 84, 61, 0x3 | kVScroll | kTabStop}}},
    };
    // Assertions here stand in the test body itself, so a dialog that fails to load or has a wrong
    // number of controls ends the whole test.
    for (const Dialog& want : dialogs) {
        SCOPED_TRACE(want.id);
        tkx::ui::DialogTemplate d;
        ASSERT_TRUE(tkx::resources::LoadDialogTemplate(module, MAKEINTRESOURCE(want.id), d));
        EXPECT_EQ(d.caption, want.caption);
        EXPECT_EQ(d.x, 0);
        EXPECT_EQ(d.y, 0);
        EXPECT_EQ(d.cx, want.cx);
        EXPECT_EQ(d.cy, want.cy);
        // Bits must match exactly, so an extra one fails too: the about box expects 0x80C800C0.
        EXPECT_EQ(d.style, want.style);
        EXPECT_EQ(d.pointSize, 8);
        EXPECT_EQ(d.faceName, "MS Sans Serif");
        EXPECT_EQ(d.style & kVisible, 0u);  // no dialog is visible at creation
        ASSERT_EQ(d.items.size(), want.controls.size());
        for (size_t i = 0; i < d.items.size(); ++i) {
            const tkx::ui::DialogItemTemplate& got = d.items[i];
            const Control& c = want.controls[i];
            EXPECT_EQ(got.className, c.className) << i;
            EXPECT_EQ(got.id, c.id) << i;
            // The null case must be split off first, because a string cannot be compared with a
            // null pointer.
            if (c.text)
                EXPECT_EQ(got.text, c.text) << i;
            else
                EXPECT_FALSE(got.text.empty()) << i;
            EXPECT_EQ(got.x, c.x) << i;
            EXPECT_EQ(got.y, c.y) << i;
            EXPECT_EQ(got.cx, c.cx) << i;
            EXPECT_EQ(got.cy, c.cy) << i;
            // The OK button's 0x1, 0x00020000 and kTabStop become 0x50030001 once the child and
            // visible bits are added.
            EXPECT_EQ(got.style, kChild | kVisible | c.style) << i;
        }
    }
    // Details the table has no column for: the picture a control names by number, and the initial
    // contents of the combo box.
    tkx::ui::DialogTemplate about, prefs;
    ASSERT_TRUE(tkx::resources::LoadDialogTemplate(module, MAKEINTRESOURCE(100), about));
    EXPECT_EQ(about.items[0].textOrdinal, 128);  // the application's icon
    ASSERT_TRUE(tkx::resources::LoadDialogTemplate(module, MAKEINTRESOURCE(421), prefs));
    // Two entries, in the order they are listed in the box. The size is asserted because both are
    // indexed below.
    ASSERT_EQ(prefs.initData.size(), 2u);
    EXPECT_EQ(prefs.initData[0].controlId, 1014);
    EXPECT_EQ(prefs.initData[0].message, 0x0143u);  // CB_ADDSTRING
    EXPECT_EQ(prefs.initData[0].text, "None");
    EXPECT_EQ(prefs.initData[1].text, "Compact");
}

TEST_F(ConverterResources, TheToolBarIconsAndVersionAreThere)
{
    tkx::ui::ToolBarTemplate bar;
    ASSERT_TRUE(tkx::resources::LoadToolBarTemplate(module, MAKEINTRESOURCE(128), bar));
    EXPECT_EQ(bar.imageWidth, 16);
    EXPECT_EQ(bar.imageHeight, 15);
    // The zeros are separators and have no image. Ten entries less two separators leave eight
    // buttons, hence the bitmap width of 8 * 16 = 128 pixels checked below; a new button needs a
    // new image in the strip.
    EXPECT_EQ(bar.buttons, (std::vector<UINT>{57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57607, 57664}));
    // One image per button, side by side.
    tkx::resources::BitmapImage images;
    ASSERT_TRUE(tkx::resources::LoadBitmapImage(module, MAKEINTRESOURCE(128), images));
    EXPECT_EQ(images.width, 8 * 16);
    EXPECT_EQ(images.height, 15);

    for (UINT id : {128u, 130u}) {
        tkx::ui::IconImage icon;
        ASSERT_TRUE(tkx::resources::LoadIconImage(module, MAKEINTRESOURCE(id), icon)) << id;
        EXPECT_EQ(icon.width, 32);
        EXPECT_EQ(icon.height, 32);
        size_t transparent = 0;
        // Alpha is the top byte of a pixel, and the comparison adds 1 for each fully transparent
        // one.
        for (DWORD p : icon.pixels)
            transparent += (p >> 24) == 0;
        EXPECT_GT(transparent, 0u) << id;
        // Of the 1024 pixels of a 32 by 32 icon, between 1 and 923 may be transparent. Adding 100
        // on the left avoids subtracting from an unsigned size, which would wrap for a very small
        // picture.
        EXPECT_LT(transparent + 100, icon.pixels.size()) << id;  // a picture, not only background
    }

    tkx::resources::VersionInfo version;
    ASSERT_TRUE(tkx::resources::LoadVersionInfo(module, MAKEINTRESOURCE(1), version));
    // The arrays are copied into vectors because comparing plain arrays would compare addresses
    // and not the four parts.
    EXPECT_EQ(std::vector<WORD>(version.fileVersion, version.fileVersion + 4), (std::vector<WORD>{1, 0, 0, 1}));
    EXPECT_EQ(std::vector<WORD>(version.productVersion, version.productVersion + 4), (std::vector<WORD>{1, 0, 0, 1}));
    auto value = [&version](const std::string& name) {
        for (const auto& [n, v] : version.values)
            if (n == name)
                return v;
        return std::string("<none>");
    };
    EXPECT_EQ(value("InternalName"), "Converter");
    EXPECT_EQ(value("ProductName"), "Converter Application");
    // This text is stored apart from the four numbers checked above, so a version change has to be
    // made in both.
    EXPECT_EQ(value("FileVersion"), "1.0.0.1");
}
