// The world dialog through the window system: loading its world when its window is made (and
// refusing what it cannot host), timer ticks, paints through the test master and what the
// screen shows; a transparent edit over a world's picture on the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/log/tests/support/TKXLogCapture.h"
#include "ZFormFixture.h"
#include "ZTestMaster.h"
#include "framework/forms/ZFormLoader.h"
#include "framework/wndforms/ZWndForm.h"
#include "framework/wndforms/ZWorldDialog.h"
#include "framework/worlds/ZIHostForm.h"
#include "framework/worlds/ZIWorld.h"
#include "imaging/cels/ZCelFactory.h"
#include "imaging/palette/ZPalette.h"
#include "imaging/surfaces/ZSurfaceDIB.h"
#include "platform/ui/harness/UiHarness.h"
#include "platform/ui/mfc/WndClasses.h"

using tkx::test::FormFixtureWriter;
using tkx::test::Named;
using tkx::test::StreamSpec;
using tkx::test::ZStoredTestForm;
using tkx::test::ZTestMaster;

namespace {

// The picture and the box get different pure colours, so a single pixel tells which of the two was
// drawn.
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr UINT_PTR kTimer = 7;

// The test master counting its ticks.
class CountingMaster : public ZTestMaster {
public:
    using ZTestMaster::ZTestMaster;
    // Counts first and then lets the base do the real tick, so a started world still runs.
    void Tick() override
    {
        ++ticks;
        ZTestMaster::Tick();
    }
    int ticks = 0;
};

// The dialog with the test master as its master.
class TestWorldDialog : public ZWorldDialog {
public:
    explicit TestWorldDialog(ZIMaster* master) : m_pTestMaster(master) {}
    // Hands over the fixture's master instead of making one, so the test can look into the same
    // master the dialog uses.
    ZIMaster* CreateMaster() override { return m_pTestMaster; }
    void OnTickRedraw() override { ++tickRedraws; }
    int tickRedraws = 0;
    ZIMaster* m_pTestMaster;
};

class WorldDialogs : public ::testing::Test {
protected:
    // Runs while the fixture's members still exist, so the shared factory and loader are released
    // before master and window system go. The event list is shared as well and must not carry over
    // to the next test.
    void TearDown() override
    {
        ZCelFactory::ReleaseInstance();
        ZFormLoader::Release();
        ZStoredTestForm::Events().clear();
    }
    // "Worlds/<name>": a world of 64 x 48 over a blue picture, a red box at (10, 10, 30, 20).
    void WriteWorld(const char* name, WORD depth, bool palette)
    {
        ZIWorld world;
        Named(&world, name, "Worlds");
        const RECT area = {0, 0, 64, 48};
        world.SetBounds(&area);
        // The writer stores the picture and answers its spec, which makes the world refer to it by
        // name.
        world.SetPictureSpec(writer.WritePicture("Backdrop", 64, 48, kBlue));
        world.m_nColorDepth = depth;
        // Without this the world has no palette spec, which is the very case the palette test
        // needs at 8 bits.
        if (palette) {
            ZPalette colours;
            colours.CreateCube(0);
            writer.WriteObject("Palettes", "Cube", &colours);
            world.m_paletteSpec = StreamSpec("Palettes", "Cube");
        }
        world.InsertChild(new ZStoredTestForm("Box", {10, 10, 30, 20}, kRed), -1);
        writer.WriteWorld(&world);
    }
    // The names, source and timer id have to be in place before CreateEx, because the world is
    // loaded while the window is being created. A refused world therefore shows as a FALSE answer
    // here.
    static BOOL Open(TestWorldDialog& dialog, const char* name, ZStarFileManager* source)
    {
        dialog.m_strWorldName = name;
        dialog.m_strStorageName = "Worlds";
        dialog.m_pSource = source;
        dialog.m_nTimerID = kTimer;
        // A borderless popup at the screen's origin, so a pixel of the world has the same
        // coordinates in a screenshot.
        return dialog.CreateEx(0, AFX_WND, "World", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr);
    }

    tkx::test::LogCapture log{tkx::test::LogCaptureOptions{
        .showTag = false, .categories = {{&TKX_LOG_DEF, "DEF", 4}, {&TKX_LOG_TKX, "TKX", 4}}}};
    tkx::ui::UiHarness ui;
    CountingMaster master{SIZE{64, 48}};
    // Declared after the master, from whose star file it is constructed.
    FormFixtureWriter writer{master.GetFixtureStarFile()};
};

const char kPaletteLine[] =
    "Worlds with 256 colors require a palette. A temporary palette has been created but you should assign one.";

// Pixels of a PNG as Pillow reads them: "x y r g b" lines for the points asked.
std::string PixelsByPillow(const std::string& png, const std::string& points)
{
    // The script and its output are put beside the picture, named after it.
    const std::string script = png + ".py";
    {
        std::ofstream py(script);
        py << "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
              "pts = sys.argv[2].split(';')\nprint(im.size[0], im.size[1])\n"
              "for p in pts:\n    x, y = map(int, p.split(','))\n    r, g, b = im.getpixel((x, y))\n"
              "    print(x, y, r, g, b)\n";
    }
    // The points are quoted because they are separated by semicolons, which the shell would
    // otherwise take as the end of the command.
    const std::string command = "/usr/bin/python3 '" + script + "' '" + png + "' '" + points + "' > '" + png + ".txt'";
    // If Python or Pillow fails, the empty answer makes the caller's comparison fail instead of
    // passing unnoticed.
    if (std::system(command.c_str()) != 0)
        return std::string();
    std::ifstream in(png + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Opens worlds that differ in depth and palette, and counts the log line that belongs to the 8-bit
// world without one.
TEST_F(WorldDialogs, AnEightBitWorldWithoutPaletteGetsACubeAndItsLogLine)
{
    struct Case {
        const char* name;
        WORD depth;
        bool palette;
        int lines;
    } cases[] = {{"Plain8", 8, false, 1}, {"Coloured8", 8, true, 0}, {"Deep16", 16, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWorld(c.name, c.depth, c.palette);
        // Clears what writing the world may have logged, so the count covers the opening alone.
        log.Clear();
        TestWorldDialog dialog(&master);
        ASSERT_TRUE(Open(dialog, c.name, master.GetSource()));
        ASSERT_NE(dialog.GetWorldForm(), nullptr);
        EXPECT_EQ(master.GetWorld(), dialog.GetWorldForm());
        EXPECT_EQ(log.Count(kPaletteLine), c.lines) << log.Logged();
        // Both 8-bit worlds end with a palette, one with the temporary cube and one with its own.
        // The 16-bit world has none.
        EXPECT_EQ(dialog.GetPalette() != nullptr, c.depth == 8);
        ASSERT_NE(dialog.GetDrawSurface(), nullptr);
        EXPECT_EQ(dialog.GetDrawSurface()->GetBounds().right, 64);
        EXPECT_EQ(dialog.GetDrawSurface()->GetBounds().bottom, 48);
        EXPECT_EQ(dialog.GetSecondSurface(), nullptr);
        dialog.DestroyWindow();
    }
}

// Writes worlds with one defect each next to two good ones. A refusal must give its own log line
// and leave no window, surface or world behind.
TEST_F(WorldDialogs, EachWorldItCannotHostMakesOnCreateAnswerMinusOne)
{
    WriteWorld("Good", 16, false);
    ZStoredTestForm plain("NotAHost", {0, 0, 10, 10}, kRed);
    writer.WriteWorld(Named(&plain, "NotAHost", "Worlds"));
    ZIHostForm host;
    Named(&host, "LostPicture", "Worlds");
    // The spec points at a picture that was never written, so the host loads and its picture does
    // not.
    host.SetPictureSpec(StreamSpec("Cels", "Nowhere"));
    writer.WriteWorld(&host);
    ZIHostForm pictured;
    Named(&pictured, "PicturedHost", "Worlds");
    const RECT area = {0, 0, 64, 48};
    // A host form that is no ZIWorld: it loads too, so the dialog asks for a host and not for a
    // world.
    pictured.SetBounds(&area);
    pictured.SetPictureSpec(writer.WritePicture("HostPicture", 64, 48, kBlue));
    writer.WriteWorld(&pictured);
    ZIWorld empty;
    Named(&empty, "Empty", "Worlds");
    // The depth is valid, so the lack of bounds and picture is what gets this world refused.
    empty.m_nColorDepth = 16;
    writer.WriteWorld(&empty);
    ZIWorld odd;
    Named(&odd, "Odd", "Worlds");
    odd.SetBounds(&area);
    // The bounds are valid, so the depth alone decides here.
    odd.m_nColorDepth = 15;
    writer.WriteWorld(&odd);

    struct Case {
        const char* name;
        bool loads;
        const char* line;
    } cases[] = {
        {"Good", true, ""},
        {"PicturedHost", true, ""},
        {"Missing", false, "ZWorldDialog::LoadWorld: The world 'Missing' could not be loaded."},
        {"NotAHost", false, "ZWorldDialog::LoadWorld: 'NotAHost' is not a host form."},
        {"LostPicture", false, "ZWorldDialog::LoadWorld: The picture of 'LostPicture' could not be loaded."},
        {"Empty", false, "ZWorldDialog::LoadWorld: 'Empty' is empty."},
        {"Odd", false, "ZWorldDialog::LoadWorld: 'Odd' has a colour depth of 15."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        TestWorldDialog dialog(&master);
        EXPECT_EQ(Open(dialog, c.name, master.GetSource()), c.loads);
        EXPECT_EQ(dialog.GetWorldForm() != nullptr, c.loads);
        EXPECT_EQ(dialog.GetDrawSurface() != nullptr, c.loads);
        EXPECT_EQ(dialog.m_hWnd != nullptr, c.loads);
        if (!c.loads) {
            EXPECT_EQ(log.Count(c.line), 1) << log.Logged();
            // A failed opening must not leave a half-loaded world with the master, which the next
            // row will use again.
            EXPECT_EQ(master.GetWorld(), nullptr);
        }
        if (dialog.m_hWnd)
            dialog.DestroyWindow();
    }
    // No source at all: the world does not load.
    TestWorldDialog sourceless(&master);
    EXPECT_FALSE(Open(sourceless, "Good", nullptr));
}

// Sends timer messages with its own id, a neighbouring one and 0, and counts what reaches master
// and dialog.
TEST_F(WorldDialogs, OnlyItsOwnTimerTicksTheWorld)
{
    WriteWorld("Main", 16, false);
    TestWorldDialog dialog(&master);
    // Switched on so that a tick also calls OnTickRedraw, which is why both counters are compared
    // with the same number.
    dialog.m_bRedrawOnTick = 1;
    ASSERT_TRUE(Open(dialog, "Main", master.GetSource()));
    master.StartWorld();
    struct Case {
        UINT_PTR id;
        int ticks;
    } cases[] = {{kTimer, 1}, {kTimer + 1, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        master.ticks = 0;
        dialog.tickRedraws = 0;
        // SendMessage returns after the message has been handled, so no waiting for a real timer
        // is needed before the counts are read.
        dialog.SendMessage(WM_TIMER, c.id);
        EXPECT_EQ(master.ticks, c.ticks);
        EXPECT_EQ(dialog.tickRedraws, c.ticks);
    }
    master.StopWorld();
    dialog.DestroyWindow();
}

// Follows a paint from the invalidated dialog to the master's redraw, and compares the surface it
// drew with the screen.
TEST_F(WorldDialogs, APaintRedrawsAndTheScreenShowsTheDrawSurface)
{
    WriteWorld("Main", 16, false);
    TestWorldDialog dialog(&master);
    ASSERT_TRUE(Open(dialog, "Main", master.GetSource()));
    master.StartWorld();
    // Names the window into which the master's redraw goes.
    master.m_pRedrawTarget = &dialog;
    master.redraws.clear();
    dialog.Invalidate();
    dialog.UpdateWindow();
    ui.Pump();
    ASSERT_FALSE(master.redraws.empty());
    // The paint must pass on a rectangle, and as the whole client was invalidated that rectangle
    // reaches to 64 x 48.
    ASSERT_TRUE(master.redraws[0].has_value());
    EXPECT_EQ(master.redraws[0]->right, 64);
    EXPECT_EQ(master.redraws[0]->bottom, 48);

    const std::string png = log.dir / "world.png";
    ASSERT_TRUE(ui.SaveScreenshot(png));
    std::string points, expected;
    // Every third pixel in both directions: 22 columns by 16 rows, 352 points. Points and expected
    // lines are built in the same loop, so their order agrees.
    for (int y = 0; y < 48; y += 3)
        for (int x = 0; x < 64; x += 3) {
            points += (points.empty() ? "" : ";") + std::to_string(x) + "," + std::to_string(y);
            const COLORREF c = master.pixel(x, y);
            expected += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(GetRValue(c)) + " " +
                        std::to_string(GetGValue(c)) + " " + std::to_string(GetBValue(c)) + "\n";
        }
    // Two fixed points, one in the box and one beside it. They keep the comparison below from
    // succeeding on a surface that was never drawn.
    EXPECT_EQ(master.pixel(15, 15), kRed);
    EXPECT_EQ(master.pixel(40, 30), kBlue);
    // The first line is the size of the whole screen. No offset is needed for the points, the
    // dialog being at the origin.
    EXPECT_EQ(PixelsByPillow(png, points), "1024 768\n" + expected);
    master.StopWorld();
    dialog.DestroyWindow();
}

// Puts an edit form over a blue picture, once transparent and once not, and samples the screen
// outside the edit, inside it and where its text stands.
TEST_F(WorldDialogs, ATransparentEditShowsTheWorldsPictureAroundItsText)
{
    struct Case {
        LONG transparent;
        COLORREF around;
    } cases[] = {{1, kBlue}, {0, RGB(255, 255, 255)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transparent);
        // Each row has its own master and star file, so worlds of the same name do not meet.
        ZTestMaster screen{SIZE{200, 100}};
        FormFixtureWriter files{screen.GetFixtureStarFile()};
        ZIWorld world;
        Named(&world, "Edit", "Worlds");
        const RECT area = {0, 0, 200, 100};
        world.SetBounds(&area);
        world.SetPictureSpec(files.WritePicture("Backdrop", 200, 100, kBlue));
        world.m_nColorDepth = 24;
        auto* edit = Named(new ZEditForm, "Entry");
        edit->m_bTransparent = c.transparent;
        edit->m_nWindowStyle = ES_MULTILINE;  // no border: the edit's whole client shows
        const RECT at = {20, 20, 180, 80};
        edit->SetBounds(&at);
        world.InsertChild(edit, -1);
        files.WriteWorld(&world);
        ZIWorld* loaded = screen.LoadWorld("Edit");
        ASSERT_NE(loaded, nullptr);
        screen.StartWorld();
        auto* form = static_cast<ZEditForm*>(loaded->GetChild(0));
        ASSERT_NE(form->GetWindow(), nullptr);
        screen.GetHostWindow()->ShowWindow(SW_SHOW);
        screen.m_pRedrawTarget = screen.GetHostWindow();  // the world onto the host window
        // The world goes onto the host window first and the edit is repainted after it, so its
        // painting is the last one on the screen.
        screen.Redraw(nullptr, 1);
        form->GetWindow()->SetWindowText("Wm");
        form->GetWindow()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        ui.Pump();
        const tkx::ui::ScreenImage shot = ui.Screenshot();
        // The screenshot holds red in the high byte and blue in the low one, a COLORREF the other
        // way round. Blue is 0x0000FF in the shot and becomes 0xFF0000 here, equal to kBlue.
        auto colour = [&](int x, int y) {
            const DWORD p = shot.At(x, y);
            return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        };
        EXPECT_EQ(colour(10, 10), kBlue);     // the picture outside the edit
        // The edit covers (20, 20) to (180, 80), so this point and the next lie inside it, to the
        // right of and below the short text.
        EXPECT_EQ(colour(150, 60), c.around);  // inside, away from the text
        EXPECT_EQ(colour(100, 75), c.around);
        int ink = 0;  // the text itself, at the top left of the edit
        for (int y = 20; y < 40; ++y)
            for (int x = 20; x < 50; ++x)
                ink += colour(x, y) != c.around;
        // Out of 30 * 20 = 600 pixels more than ten must differ from the background. The exact
        // shape of the letters depends on the font and is left open.
        EXPECT_GT(ink, 10);
        screen.StopWorld();
    }
}
