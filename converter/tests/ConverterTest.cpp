// The converter driven headless as a user drives it: start-up, opening a course, the three
// roads of conversion (the menu with its save dialog, Ctrl+drop, "/pt" in a child process), the
// progress dialog's prompts and bar, "Converter.log", the preferences and the coding they
// choose, a full disk, and what the screen shows; on an X server, its windows and a drop from
// another client.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CourseFixture.h"
#include "TempDir.h"
#include "platform/base/Hooks.h"
#include "converter/ConvertApp.h"
#include "converter/DocKelm.h"
#include "converter/Frames.h"
#include "converter/InstallPaths.h"
#include "converter/Resource.h"
#include "imaging/dib/tests/support/ImagingTestSupport.h"
#include "platform/ui/app/CommandLineInfo.h"
#include "platform/ui/backend/ImageFiles.h"
#include "platform/ui/backend/X11Backend.h"
#include "platform/ui/core/UiTrace.h"
#include "platform/ui/harness/UiHarness.h"
#include "platform/ui/registry/WinReg.h"
#include "platform/ui/registry/tests/support/TempRegistry.h"
// Xlib last: its macros stay out of the headers above.
#include "platform/ui/backend/tests/support/XdndSource.h"
#include "platform/ui/backend/tests/support/XvfbServer.h"

namespace fs = std::filesystem;
using tkx::ui::TraceKind;

namespace {

// Runs the converter's application object inside the test process and checks what a user would
// notice: windows, prompts, files, log and profile. The Converter fixture gives each test its own
// registry, folders and program path; Start and Stop enclose one run of the program, and dialogs
// are answered by replies queued before the command that opens them. Tests of exit codes, a full
// disk or a lost display start the real executable as a child process. ConverterOnX11 repeats the
// in-process approach on a private X server, which must outlive the back end connected to it.
const std::string kExpectations = TKX_CONVERTER_EXPECTATIONS;
const std::string kConverter = TKX_CONVERTER_EXE;
const char kInstallKey[] = "Software\\Quillmark\\Heronmoor Open\\1.0\\Installation";

// Reads in binary mode, so course files can be searched for byte sequences as well as logs for
// text. A file that cannot be opened reads as empty text.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A final line break adds no empty last line: "a\nb\n" gives "a" and "b".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);)
        lines.push_back(line);
    return lines;
}

// The streams of a compound file as an independent reader lists them ("a/b" paths), empty when
// it refuses the file.
std::vector<std::string> OleStreams(const std::string& path)
{
    // The raised defect level makes olefile refuse files that it would otherwise tolerate. Its
    // error text is discarded, so a refusal shows up as an empty list.
    std::string command = "/usr/bin/python3 -c \"import olefile,sys; f=olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT); "
                          "print('\\n'.join('/'.join(e) for e in f.listdir()))\" '" + path + "' 2>/dev/null";
    std::vector<std::string> streams;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return streams;
    char line[512];
    // fgets keeps the line break, which is stripped below so that names compare equal to plain
    // strings.
    while (fgets(line, sizeof line, pipe)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        streams.push_back(s);
    }
    pclose(pipe);
    return streams;
}

bool ButtonEnabled(CToolBar& bar, UINT id) { return bar.SendMessage(TB_ISBUTTONENABLED, id) != 0; }

bool Has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

void ExpectScreen(const tkx::ui::UiHarness& ui, const std::string& name, const std::string& scratch)
{
    // An empty result means that the screen matches the stored picture; any other text appears in
    // the failure message.
    EXPECT_EQ(ui.CompareScreen(kExpectations + "/" + name, scratch), "");
}

// One isolated installation of the converter per test. SetUp prepares what a normal start needs,
// the "txtrobj.dat" table and the registry value naming its folder; a test then adds courses and
// calls Start. TearDown ends a run that the test has left open.
class Converter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A dialog or message box for which no reply was queued fails the test, so unexpected
        // messages are noticed everywhere.
        ui.OnUnanswered([](const std::string& what) { ADD_FAILURE() << "no answer for " << what; });
        // A program folder of this test's own, for "Converter.log".
        fs::create_directories(dir / "program");
        // GetProgramFolder, and with it LogFile, follows this path. It is set before any start,
        // because the start-up already opens the log.
        tkx::hooks::SetProgramPath(dir / "program/Converter");
        data = dir / "data";
        courses = dir / "courses";
        fs::create_directories(data + "/Courses");
        ASSERT_TRUE(tkx::test::WriteTxtrObj(data + "/txtrobj.dat"));
        SetLocalDataPath(data);
    }
    void TearDown() override
    {
        // Tests that call Stop themselves leave app null, so the program is not ended twice.
        if (app)
            Stop();
        tkx::app::SetCommandLine(0, nullptr);
        tkx::hooks::SetProgramPath("");
    }

    void SetLocalDataPath(const std::string& path)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kInstallKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The size counts the terminating zero, as REG_SZ data should: 4 characters are stored as
        // 5 bytes.
        RegSetValueExA(key, "LocalDataPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>(path.size() + 1));
        RegCloseKey(key);
    }
    // The name chooses only the folder below courses. The course file in it is called "Pine.kmx"
    // whatever the folder, which is why conversions of "A", "B" or "Target" arrive as
    // "Pine.course".
    std::string Course(int holes, bool custom, const std::string& name = "Pine")
    {
        return Write(tkx::test::SampleCourse(holes, custom), name);
    }
    std::string Write(const tkx::test::FixtureCourse& course, const std::string& name = "Pine")
    {
        std::string folder = courses + "/" + name;
        fs::create_directories(folder);
        return tkx::test::WriteFixtureCourse(folder, course);
    }
    // The converter's profile, read and written as the program does.
    static std::unique_ptr<CWinAppServices> Profile()
    {
        auto profile = std::make_unique<CWinAppServices>("Converter");
        profile->SetRegistryKey("Quillmark\\Heronmoor Open\\1.0\\Converter");
        // The profile name is heap memory: the old one goes to free and the new one comes from
        // strdup. It is replaced after SetRegistryKey, because in MFC that call sets the profile
        // name itself.
        free(const_cast<char*>(profile->m_pszProfileName));
        profile->m_pszProfileName = strdup("");
        return profile;
    }

    // The application started in this process with these arguments; false when the start-up
    // ended it (as "/pt" does).
    bool Start(std::vector<std::string> args = {})
    {
        // The program name takes the first place, as in a real argv, so tests list only the
        // arguments proper.
        args.insert(args.begin(), "Converter");
        // These pointers lead into the strings of args, so args must not change once they have
        // been collected.
        std::vector<const char*> argv;
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        tkx::app::SetCommandLine(static_cast<int>(argv.size()), argv.data());
        app = std::make_unique<CConvertApp>();
        // InitInstance runs only if InitApplication succeeded, the order in which the framework
        // starts a program. On failure app stays set, so that Stop can still fetch the exit code.
        bool running = app->InitApplication() && app->InitInstance();
        if (running) {
            frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
            // Messages pumped by the harness pass through the application's PreTranslateMessage
            // first, as they would in its own message loop; otherwise keyboard shortcuts would not
            // be translated.
            ui.SetMessageFilter([this](MSG& msg) { return app->PreTranslateMessage(&msg) != 0; });
            Idle();
        }
        return running;
    }
    int Stop()
    {
        // The filter uses app, so it goes before app is destroyed.
        ui.SetMessageFilter(nullptr);
        // After a failed start there may be no main window, and one that is already gone must not
        // be destroyed again.
        if (app->m_pMainWnd && IsWindow(app->m_pMainWnd->m_hWnd))
            app->m_pMainWnd->DestroyWindow();
        int code = app->ExitInstance();
        app.reset();
        // The quit message the main window's end posted belongs to the run that ended.
        MSG msg;
        // Left in the queue, WM_QUIT would reach the next run of a test that starts the program
        // twice.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        frame = nullptr;
        return code;
    }
    void Idle()
    {
        ui.Pump();
        // OnIdle is called with a rising count until it reports that no idle work remains; tool
        // bar and menu states are brought up to date there.
        for (LONG count = 0; app->OnIdle(count); ++count) {
        }
        ui.Pump();  // what the idle time changed is painted
    }
    // Lists the open child frames from the topmost down, so the first entry is the active course.
    // An empty list means that no document is open.
    std::vector<HWND> Children() const
    {
        std::vector<HWND> children;
        for (HWND c = GetTopWindow(frame->m_hWndMDIClient); c; c = GetNextWindow(c, GW_HWNDNEXT))
            children.push_back(c);
        return children;
    }
    std::string LogFile() const { return static_cast<const char*>(GetProgramFolder() + "Converter.log"); }
    // Collects every bar position since the last ClearTrace, in order, so a test can check the
    // start, the end and the number of steps.
    std::vector<long long> Positions() const
    {
        std::vector<long long> positions;
        for (const auto& e : ui.Events())
            if (e.kind == TraceKind::Progress)
                positions.push_back(e.value);
        return positions;
    }
    std::vector<std::string> Prompts() const
    {
        std::vector<std::string> prompts;
        // Only the conversion's own texts are kept, so titles and status bar texts in the same
        // trace do not disturb the comparison.
        for (const auto& e : ui.Events())
            if (e.kind == TraceKind::Text && (e.text.rfind("Writing...", 0) == 0 || e.text == "Optimizing..."))
                prompts.push_back(e.text);
        return prompts;
    }

    // Members are destroyed in reverse order: registry, folders and harness come before app, so
    // they are still there when the application goes.
    tkx::test::TempRegistry registry;
    tkx::test::TempDir dir;
    tkx::ui::UiHarness ui;
    std::string data, courses;
    std::unique_ptr<CConvertApp> app;
    // Not owned here: the pointer is valid only between a successful Start and Stop.
    CMainFrame* frame = nullptr;
};

TEST_F(Converter, StartsWithAnEmptyMainWindowAndAFreshLog)
{
    // A line is planted in the log first, so the empty log checked below proves that the start
    // clears the old one.
    std::ofstream(LogFile()) << "a line of an earlier run\n";
    ASSERT_TRUE(Start());
    EXPECT_EQ(ui.Title(frame->m_hWnd), "Converter");
    EXPECT_TRUE(Children().empty());
    // 0xFFFFFFFF is the answer for a command that the menu does not contain: without a course the
    // conversion is not offered at all.
    EXPECT_EQ(ui.MenuState(frame->m_hWnd, ID_FILE_SAVE_AS_PLAYABLE), 0xFFFFFFFFu);
    EXPECT_EQ(tkx::ui::UiHarness::StatusText(frame->m_wndStatusBar.m_hWnd), "Ready");
    EXPECT_EQ(ReadText(LogFile()), "");
    // New makes nothing and says nothing.
    EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_FILE_NEW));
    Idle();
    EXPECT_TRUE(Children().empty());
    EXPECT_EQ(Stop(), 0);
}

TEST_F(Converter, WithoutAUsableTableItSaysSoAndEnds)
{
    // Missing, then damaged: the same message and a clean end with exit code 1.
    fs::remove(data + "/txtrobj.dat");
    // The first round runs without the table. The end of the loop body then writes a file without
    // valid content, which the second round has to refuse in the same way.
    for (int round = 0; round < 2; ++round) {
        ui.AnswerMessageBox(IDOK, "Can't find the txtrobj.dat file on this system. The program will now exit.");
        EXPECT_FALSE(Start());
        EXPECT_EQ(ui.PendingAnswers(), 0u);
        // Start returned false but left the application object in place, so its exit code can
        // still be read.
        EXPECT_EQ(Stop(), 1);
        std::ofstream(data + "/txtrobj.dat") << "no chunks in here";
    }
}

TEST_F(Converter, TheMenuConvertsTheOpenCourseWithItsProgress)
{
    const std::string source = Course(18, false);
    ASSERT_TRUE(Start({source}));
    ASSERT_EQ(Children().size(), 1u);
    EXPECT_EQ(ui.Title(Children()[0]), "Pine : Course Overview");
    // Saving is unavailable while a course is active, by menu, tool bar and Ctrl+S alike.
    EXPECT_NE(ui.MenuState(frame->m_hWnd, ID_FILE_SAVE_AS_PLAYABLE), 0xFFFFFFFFu);
    EXPECT_FALSE(ButtonEnabled(frame->m_wndToolBar, ID_FILE_SAVE));
    ExpectScreen(ui, "course-open.png", dir.path());

    const std::string destination = dir / "Pine.course";
    // Drops the events of opening the course, so that prompts and positions below belong to the
    // conversion alone.
    ui.ClearTrace();
    // Replies are queued before the command, because the command returns only after its dialogs
    // have closed.
    ui.AnswerFileDialog(IDOK, destination);
    EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_FILE_SAVE_AS_PLAYABLE));
    Idle();
    std::vector<std::string> expected{"Writing...Course Info"};
    for (int hole = 1; hole <= 18; ++hole)
        expected.push_back("Writing...Hole " + std::to_string(hole));
    expected.push_back("Optimizing...");
    EXPECT_EQ(Prompts(), expected);
    std::vector<long long> positions = Positions();
    ASSERT_FALSE(positions.empty());
    // From 1 to 21 in 20 steps.
    EXPECT_EQ(positions.front(), 1);
    EXPECT_EQ(positions.back(), 21);
    // The course information, 18 holes and the final optimizing make 20 steps; with the starting
    // position, 21 positions are recorded.
    EXPECT_EQ(positions.size(), 21u);

    // An independent reader opens the result, so the check does not rely on the code that wrote
    // it.
    std::vector<std::string> streams = OleStreams(destination);
    EXPECT_TRUE(Has(streams, "Golf Info"));
    EXPECT_TRUE(Has(streams, "Golf Hole18/Terrain"));
    EXPECT_EQ(Stop(), 0);
    // Compared as a whole and after Stop: the closing line of asterisks is written only when the
    // program ends.
    EXPECT_EQ(Lines(ReadText(LogFile())),
              (std::vector<std::string>{std::string(59, '*'), "Opening course file: " + source + ".",
                                        "Converting course data to HMO format...",
                                        "Finished creating course file: " + destination + ".", std::string(59, '*')}));
}

TEST_F(Converter, CustomDataAddsItsStepAndPrompts)
{
    const std::string source = Course(2, true);
    ASSERT_TRUE(Start({source}));
    ui.ClearTrace();
    ui.AnswerFileDialog(IDOK, dir / "Pine.course");
    EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_FILE_SAVE_AS_PLAYABLE));
    std::vector<std::string> prompts = Prompts();
    ASSERT_GE(prompts.size(), 5u);
    EXPECT_TRUE(Has(prompts, "Writing...Custom Data"));
    EXPECT_TRUE(Has(prompts, "Writing...Custom Sound 1"));
    EXPECT_EQ(prompts.back(), "Optimizing...");
    // Without custom data 18 holes end at 21, so 2 holes would end at 5; custom data adds one and
    // gives 6. The prompts for its separate items, such as "Custom Sound 1", do not move the bar
    // further.
    EXPECT_EQ(Positions().back(), 2 + 1 + 1 + 2);
}

TEST_F(Converter, ADestinationThatIsAFileOfTheOpenCourseIsRefused)
{
    const std::string source = Course(1, false);
    const std::string before = ReadText(source);
    ASSERT_TRUE(Start({source}));
    // Both kinds of file are tried: the course file itself and a hole file next to it.
    for (const std::string& target : {source, (fs::path(source).parent_path() / "Hole01.hol").string()}) {
        ui.AnswerFileDialog(IDOK, target);
        // The overwrite question comes first and is answered with yes, so the refusal that follows
        // is the program's own check.
        ui.AnswerMessageBox(IDYES, "already exists");
        ui.AnswerMessageBox(IDOK, "is a file of an open course");
        EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_FILE_SAVE_AS_PLAYABLE));
        // No reply left over proves that all three dialogs appeared.
        EXPECT_EQ(ui.PendingAnswers(), 0u);
    }
    // The course file is compared byte for byte with its content before the attempts.
    EXPECT_EQ(ReadText(source), before);
}

TEST_F(Converter, CtrlDropConvertsEachFileAndGoesOnAfterACorruptOne)
{
    const std::string a = Course(1, false, "A"), b = Course(1, false, "B");
    const std::string bad = dir / "Broken.kmx";
    std::ofstream(bad) << "not a chunk file";
    ASSERT_TRUE(Start());
    // One reply is queued for three files, so a message for either good course would fail the test
    // as unanswered.
    ui.AnswerMessageBox(IDOK, "This file is not a valid Heronmoor Open or Kelmara '.kmx' course file.");
    // The broken file stands in the middle, so the batch has to continue past it to reach the last
    // course.
    EXPECT_TRUE(ui.Drop(frame->m_hWnd, {a, bad, b}, true));
    Idle();
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    EXPECT_FALSE(OleStreams(data + "/Courses/Pine.course").empty());
    EXPECT_TRUE(Children().empty());  // the documents opened for the conversions are closed again
    // Without Ctrl the files open as documents.
    EXPECT_TRUE(ui.Drop(frame->m_hWnd, {a}, false));
    Idle();
    EXPECT_EQ(Children().size(), 1u);
}

TEST_F(Converter, ConvertingACourseTheUserHasOpenLeavesItOpen)
{
    const std::string source = Course(1, false);
    ASSERT_TRUE(Start({source}));
    ASSERT_EQ(Children().size(), 1u);
    // The course dropped for conversion is the very one shown in the open window.
    EXPECT_TRUE(ui.Drop(frame->m_hWnd, {source}, true));
    Idle();
    // A batch conversion closes the documents that it opened itself; this one was there before and
    // has to stay.
    EXPECT_EQ(Children().size(), 1u);
    EXPECT_FALSE(OleStreams(data + "/Courses/Pine.course").empty());
}

TEST_F(Converter, ThePreferencesChooseTheCodingSavedAtExit)
{
    const std::string source = Course(1, false);
    ASSERT_TRUE(Start({source}));
    auto choose = [&](int index) {
        // The lambda runs while the modal sheet is open. It has to end by pressing OK, or the
        // command would not return.
        ui.AnswerDialog(
            [index](HWND sheet) {
                HWND list = nullptr;
                // The list belongs to a page and the page is a child of the sheet, so each child
                // is searched until one contains the control.
                for (HWND c = GetTopWindow(sheet); c && !list; c = GetNextWindow(c, GW_HWNDNEXT))
                    list = GetDlgItem(c, IDC_COURSE_CODEC);
                ASSERT_NE(list, nullptr);
                // An index of -1 clears the selection, the case of OK with nothing chosen.
                SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
                SendMessageA(GetDlgItem(sheet, IDOK), BM_CLICK, 0, 0);
            },
            "Preferences");
        EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_APP_PREFERENCES));
    };
    choose(0);
    EXPECT_EQ(app->m_settings.m_nCourseDataCodec, 0);
    // OK with nothing chosen keeps the coding.
    choose(-1);
    EXPECT_EQ(app->m_settings.m_nCourseDataCodec, 0);
    // -99 is the default handed in, so getting it back shows that the entry does not exist yet.
    EXPECT_EQ(app->GetProfileInt("Settings", "kKey_CourseDataCodec", -99), -99);  // only at exit
    const std::string destination = dir / "Pine.course";
    ui.AnswerFileDialog(IDOK, destination);
    EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_FILE_SAVE_AS_PLAYABLE));
    Stop();
    // The hole data is stored uncoded.
    std::string parts = ReadText(destination);
    EXPECT_NE(parts.find("NONE"), std::string::npos);
    // Read through a separate profile object after Stop, so the value must really have reached the
    // registry.
    EXPECT_EQ(Profile()->GetProfileInt("Settings", "kKey_CourseDataCodec", -99), 0);
}

TEST_F(Converter, AnUnknownCodingLogsItsWarningAndWritesUncoded)
{
    // Stored before the start, because the program reads its settings while starting. No coding
    // has the number 5.
    Profile()->WriteProfileInt("Settings", "kKey_CourseDataCodec", 5);
    const std::string source = Course(1, false);
    ASSERT_TRUE(Start({source}));
    ui.AnswerFileDialog(IDOK, dir / "Pine.course");
    EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_FILE_SAVE_AS_PLAYABLE));
    Stop();
    // The log is read after Stop, when the program has finished with it.
    std::vector<std::string> lines = Lines(ReadText(LogFile()));
    EXPECT_TRUE(Has(lines, "ERROR: An unknown compression format was specified. Disabling compression."));
    // The hole data is stored uncoded.
    const std::string written = ReadText(dir / "Pine.course");
    EXPECT_NE(written.find("NONE"), std::string::npos);
    // The mark of coded data must be absent as well, so a file mixing coded and uncoded parts
    // would fail.
    EXPECT_EQ(written.find("QDLg"), std::string::npos);
}

TEST_F(Converter, TheOverviewFitsItsPictureAndTheHeightMapsScaleTheSamples)
{
    tkx::test::FixtureCourse course = tkx::test::SampleCourse(2, false);
    course.courseInfoPicture = tkx::test::FixturePicture(200, 40, 3);
    // Equal samples leave no range to scale: the highest pixel of this map has to be 0.
    course.holes[0].samples.assign(tkx::test::kTerrainSamples, 500);  // flat
    std::vector<uint16_t>& spread = course.holes[1].samples;
    spread.assign(tkx::test::kTerrainSamples, 0);
    spread[1] = 500;
    spread[2] = 1000;
    // A row holds 960 samples, so index 961 is row 1, column 1: 1 * 960 + 1.
    spread[961] = 1000;  // (1, 1)
    const std::string source = Write(course);
    ASSERT_TRUE(Start({source}));
    ASSERT_EQ(Children().size(), 1u);
    // The frame holds the picture's width and at least 60 rows, plus twice the border height.
    HWND view = GetTopWindow(Children()[0]);
    RECT client{};
    GetClientRect(Children()[0], &client);
    // The width of 200 is above the minimum of 60 and is kept; the height of 40 is raised to 60.
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 60 + 2 * GetSystemMetrics(SM_CYBORDER));
    EXPECT_NE(view, nullptr);

    const std::string maps = dir / "maps";
    fs::create_directories(maps);
    // The first dialog supplies the folder and the next two the file of each hole, so the replies
    // must be queued in this order.
    ui.AnswerFileDialog(IDOK, maps + "/multiple files");
    ui.AnswerFileDialog(IDOK, maps + "/HoleMap01.bmp");
    ui.AnswerFileDialog(IDOK, maps + "/HoleMap02.bmp");
    frame->SendMessage(WM_COMMAND, ID_EXPORT_HEIGHT_MAPS);
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    const std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                                "a=Image.open(sys.argv[1]); b=Image.open(sys.argv[2]); "
                                "print(a.size[0], a.size[1], max(a.getdata()), b.getpixel((0,0)), b.getpixel((1,0)), b.getpixel((2,0)), b.getpixel((1,1)))\" '" +
                                maps + "/HoleMap01.bmp' '" + maps + "/HoleMap02.bmp'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    pclose(pipe);
    // The size comes first, then the flat map's maximum of 0. The second map spreads 0 to 1000
    // over 0 to 255: 0 gives 0, 500 gives 127.5, rounded to 128, and 1000 gives 255 at both of its
    // places.
    EXPECT_STREQ(line, "960 320 0 0 128 255 255\n");
}

TEST_F(Converter, TheMainWindowKeepsItsPlaceOnlyWhenClosedInItsNormalState)
{
    ASSERT_TRUE(Start());
    frame->MoveWindow(40, 30, 600, 400);
    Stop();
    EXPECT_EQ(Profile()->GetProfileInt("Window Pos\\MainFrame", "wp.left", -1), 40);
    // The stored rectangle holds edges, not sizes: top 30 plus height 400 gives 430.
    EXPECT_EQ(Profile()->GetProfileInt("Window Pos\\MainFrame", "wp.bottom", -1), 430);
    ASSERT_TRUE(Start());
    CRect rect;
    frame->GetWindowRect(&rect);
    // The second start has to come up at exactly the stored place: left 40 plus width 600 gives
    // the right edge 640.
    EXPECT_EQ(rect, CRect(40, 30, 640, 430));
    // Closed maximised: the stored place stays.
    frame->ShowWindow(SW_MAXIMIZE);
    Stop();
    EXPECT_EQ(Profile()->GetProfileInt("Window Pos\\MainFrame", "wp.left", -1), 40);
    // A place off the screen is not taken.
    {
        auto profile = Profile();
        for (const char* entry : {"wp.left", "wp.top"})
            profile->WriteProfileInt("Window Pos\\MainFrame", entry, -500);
        // With left and top at -500 the stored rectangle is 400 x 400 and lies wholly above and to
        // the left of the screen.
        for (const char* entry : {"wp.right", "wp.bottom"})
            profile->WriteProfileInt("Window Pos\\MainFrame", entry, -100);
    }
    ASSERT_TRUE(Start());
    frame->GetWindowRect(&rect);
    EXPECT_GE(rect.left, 0);
    // The about box closes with Enter and with Escape.
    for (int key : {VK_RETURN, VK_ESCAPE}) {
        // The key is pressed from within the modal box. If it did not close the box, the command
        // below would not return.
        ui.AnswerDialog([this, key](HWND) { ui.Key(key); }, "About Converter");
        EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_APP_ABOUT));
        EXPECT_EQ(ui.PendingAnswers(), 0u);
    }
}

TEST_F(Converter, TheProgressDialogLooksAsStored)
{
    const std::string source = Course(2, false);
    ASSERT_TRUE(Start({source}));
    bool taken = false;
    // The dialog exists only while the conversion runs inside the command, so the picture has to
    // be taken from a trace callback.
    int sink = tkx::ui::AddTraceSink([&](const tkx::ui::TraceEvent& e) {
        // The bar starts at 1, so position 3 comes after two steps. The flag keeps a repeated
        // event from taking a second picture.
        if (!taken && e.kind == TraceKind::Progress && e.value == 3) {
            taken = true;
            ExpectScreen(ui, "progress.png", dir.path());
        }
    });
    ui.AnswerFileDialog(IDOK, dir / "Pine.course");
    EXPECT_TRUE(ui.Command(frame->m_hWnd, ID_FILE_SAVE_AS_PLAYABLE));
    // The sink refers to local variables of this test and must be gone before they are.
    tkx::ui::RemoveTraceSink(sink);
    EXPECT_TRUE(taken);
}

TEST_F(Converter, ADroppedLinkConvertsTheCourseItPointsTo)
{
    const std::string source = Course(1, false, "Target");
    const std::string link = dir / "Shortcut.kmx";
    fs::create_symlink(source, link);
    ASSERT_TRUE(Start());
    EXPECT_TRUE(ui.Drop(frame->m_hWnd, {link}, true));
    Idle();
    EXPECT_FALSE(OleStreams(data + "/Courses/Pine.course").empty());
    // The output is named after the link's target: "Pine.course" appears and no "Shortcut.course".
    EXPECT_FALSE(fs::exists(data + "/Courses/Shortcut.course"));
}

// "/pt" in a child process of the real program, as a script runs it: its exit code, with what it
// says on standard error in `errors` and its temporary files in `temporary`. `environment` holds
// "NAME=value" to set and "NAME" to unset; by default the program runs headless whatever
// display the tests may have.
int RunConverter(const std::vector<std::string>& args, const std::string& registryDir, const std::string& errors,
                 const std::string& temporary, rlim_t fileLimit = RLIM_INFINITY,
                 const std::vector<std::string>& environment = {"TKX_DISPLAY_BACKEND=headless"})
{
    fs::create_directories(temporary);
    pid_t child = fork();
    if (child == 0) {
        // The child finds the test's own registry through this variable, so it sees the same
        // "LocalDataPath" and leaves the user's settings alone.
        setenv("TKX_REGISTRY_DIR", registryDir.c_str(), 1);
        setenv("TMPDIR", temporary.c_str(), 1);
        for (const std::string& e : environment) {
            const size_t equals = e.find('=');
            if (equals == std::string::npos)
                unsetenv(e.c_str());
            else
                setenv(e.substr(0, equals).c_str(), e.substr(equals + 1).c_str(), 1);
        }
        if (FILE* err = freopen(errors.c_str(), "w", stderr); !err)
            _exit(126);
        if (fileLimit != RLIM_INFINITY) {
            rlimit limit{fileLimit, fileLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            // Going over the file size limit normally kills the process. With the signal ignored,
            // which also holds after execv, the write fails with an error that the program can
            // report.
            signal(SIGXFSZ, SIG_IGN);
        }
        std::vector<char*> argv{const_cast<char*>(kConverter.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(kConverter.c_str(), argv.data());
        // Reached only when execv fails. _exit ends the child without running the test program's
        // own exit handlers.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // -1 stands for an end by a signal, which no exit code can be confused with.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Converter, PrintToConvertsInAChildProcessWithItsExitCode)
{
    const std::string source = Course(3, true);
    const std::string out = dir / "out";
    const std::string errors = dir / "errors.txt", temporary = dir / "tmp";
    const std::string destination = out + "/Pine.course";
    fs::create_directories(out);
    // The registry folder is passed on, so the child works with the table and settings prepared in
    // SetUp.
    EXPECT_EQ(RunConverter({"/pt", source, destination}, registry.dir.path(), errors, temporary), 0);
    EXPECT_TRUE(Has(OleStreams(destination), "Golf Hole03/Parts"));
    // A course that is not there: its message, no destination, exit code 1.
    EXPECT_EQ(RunConverter({"/pt", dir / "absent.kmx", out + "/absent.course"}, registry.dir.path(), errors, temporary), 1);
    EXPECT_FALSE(fs::exists(out + "/absent.course"));
    // Without a destination there is nothing to do: said so, exit code 1.
    EXPECT_EQ(RunConverter({"/pt", source}, registry.dir.path(), errors, temporary), 1);
    EXPECT_NE(ReadText(errors).find("Usage: Converter /pt"), std::string::npos);
    // The folder is shared by all three runs, so neither the success nor the two failures may
    // leave a temporary file behind.
    EXPECT_TRUE(fs::is_empty(temporary));
}

TEST_F(Converter, AFullDiskSaysSoAndKeepsTheEarlierDestination)
{
    const std::string source = Course(3, true);
    const std::string destination = dir / "Pine.course";
    const std::string errors = dir / "errors.txt", temporary = dir / "tmp";
    std::ofstream(destination) << "the earlier file";
    // No file may grow beyond 64 * 1024 = 65536 bytes, which stands in for the full disk; the
    // sample course needs more.
    EXPECT_EQ(RunConverter({"/pt", source, destination}, registry.dir.path(), errors, temporary, 64 * 1024), 1);
    EXPECT_NE(ReadText(errors).find("Disk is Full, operation failed."), std::string::npos) << ReadText(errors);
    // The earlier file has to survive with its content, so a failed conversion must not have
    // touched the destination.
    EXPECT_EQ(ReadText(destination), "the earlier file");
    EXPECT_TRUE(fs::is_empty(temporary));
}

TEST_F(Converter, PrintToRunsHeadlessWithoutADisplay)
{
    const std::string source = Course(1, false);
    const std::string errors = dir / "errors.txt", temporary = dir / "tmp";
    struct Case {
        std::vector<std::string> environment;
        const char* says;  // on standard error
    } cases[] = {
        {{"DISPLAY", "TKX_DISPLAY_BACKEND"}, ""},
        {{"DISPLAY=:64998", "TKX_DISPLAY_BACKEND"}, ""},  // a display nobody serves
        {{"DISPLAY=:64998", "TKX_DISPLAY_BACKEND=x11"}, "cannot open the X display \":64998\"; running without a display"},
    };
    int round = 0;
    for (const Case& c : cases) {
        // Each case writes a file of its own, "Pine1.course" to "Pine3.course", so a result of an
        // earlier case cannot pass for a later one.
        const std::string destination = dir / ("Pine" + std::to_string(++round) + ".course");
        EXPECT_EQ(RunConverter({"/pt", source, destination}, registry.dir.path(), errors, temporary, RLIM_INFINITY,
                               c.environment),
                  0)
            << ReadText(errors);
        EXPECT_TRUE(Has(OleStreams(destination), "Golf Hole01/Parts")) << destination;
        EXPECT_NE(ReadText(errors).find(c.says), std::string::npos) << ReadText(errors);
    }
}

// The converter on a private X server, driven as on the headless screen, its windows read back
// from the server.
class ConverterOnX11 : public Converter {
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp at once. TearDown still runs and finds app null and no back
        // end to close.
        if (!server.Running())
            GTEST_SKIP() << server.Why();
        Converter::SetUp();
        std::string why;
        auto backend = tkx::ui::X11Backend::Open(server.Name().c_str(), false, &why);
        ASSERT_TRUE(backend) << why;
        // Kept as a plain pointer, because ownership moves to the user interface layer in the next
        // statement. It is valid only until SetBackend is called again.
        x11 = backend.get();
        tkx::ui::SetBackend(std::move(backend));
    }
    void TearDown() override
    {
        // The program ends while the back end still exists, so its windows can be removed from the
        // server in the normal way.
        if (app)
            Stop();
        source.reset();
        // The back end goes while its server is still there.
        tkx::ui::SetBackend(nullptr);
        Converter::TearDown();
    }
    // Takes X input and dispatches it until `done` holds (or a few seconds went by).
    bool PumpUntil(const std::function<bool()>& done, int ms = 10000)
    {
        // A steady clock is used, so a change of the system time neither shortens nor prolongs the
        // wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            // The drag source is a second client in this same process and has to be served in
            // turn, or both sides would wait for each other.
            if (source)
                source->Poll();
            x11->WaitForInput(10);
            ui.Pump();
            // The condition is tested before the deadline, so it is checked at least once even
            // with a very short time.
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
        }
    }

    tkx::test::XvfbServer server;
    tkx::ui::X11Backend* x11 = nullptr;
    std::unique_ptr<tkx::test::XdndSource> source;
};

TEST_F(ConverterOnX11, TheMainWindowAndTheOverviewShowAsOnTheHeadlessScreen)
{
    tkx::test::FixtureCourse course = tkx::test::SampleCourse(2, false);
    course.courseInfoPicture = tkx::test::FixturePicture(200, 40, 3);
    const std::string source = Write(course);
    ASSERT_TRUE(Start({source}));
    ASSERT_EQ(Children().size(), 1u);
    Idle();
    x11->Sync();
    // A condition that never holds turns this into a fixed wait of 100 ms, in which late events of
    // the server are still handled.
    PumpUntil([] { return false; }, 100);
    // The main window is an X window at the frame's place, with its title.
    CRect rect;
    frame->GetWindowRect(&rect);
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(x11->XDisplay(), x11->XWindowOf(frame->m_hWnd), &a));
    EXPECT_EQ(CRect(a.x, a.y, a.x + a.width, a.y + a.height), rect);
    EXPECT_EQ(a.map_state, IsViewable);
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(x11->XDisplay(), x11->XWindowOf(frame->m_hWnd), &name));
    EXPECT_STREQ(name, "Converter - Pine.kmx");
    XFree(name);

    // The server's screen shows the pixels the headless screen shows of the same windows: as
    // the back end reads the root, and as xwd dumps it (through netpbm's xwdtopnm).
    tkx::ui::ScreenImage shown;
    // Both pictures of the server's screen are taken now, because the back end is given up before
    // the headless picture is made.
    ASSERT_TRUE(x11->Screenshot(shown));
    const std::string dumped = dir / "root.ppm";
    int status = -1;
    tkx::test::RunCommand("xwd -root -silent -display " + server.Name() + " | xwdtopnm > " + dumped + " 2>/dev/null",
                          &status);
    ASSERT_EQ(status, 0) << "xwd or xwdtopnm failed";
    int dumpedWidth = 0, dumpedHeight = 0;
    const tkx::test::Bytes dump = tkx::test::ReadPPM(dumped, &dumpedWidth, &dumpedHeight);
    // Switches the same windows back to the headless screen. It also destroys the X back end, so
    // x11 must not be used after this.
    tkx::ui::SetBackend(nullptr);
    const tkx::ui::ScreenImage headless = ui.Screenshot();
    ASSERT_EQ(shown.width, headless.width);
    ASSERT_EQ(shown.height, headless.height);
    ASSERT_EQ(dumpedWidth, headless.width);
    ASSERT_EQ(dumpedHeight, headless.height);
    // The dump holds three bytes per pixel; this confirms that the index computed below stays
    // within it.
    ASSERT_EQ(dump.size(), size_t(dumpedWidth) * size_t(dumpedHeight) * 3);
    int differ = 0, differDumped = 0;
    // Only the main window's rectangle is compared; the rest of the two screens does not count.
    for (LONG y = rect.top; y < rect.bottom; ++y)
        for (LONG x = rect.left; x < rect.right; ++x) {
            differ += shown.At(x, y) != headless.At(x, y);
            // Row times width plus column, times three bytes: in a dump 100 wide, the pixel (2, 1)
            // starts at (100 + 2) * 3 = 306.
            const size_t at = (size_t(y) * size_t(dumpedWidth) + size_t(x)) * 3;
            // Packs red, green and blue as 0xRRGGBB, the layout of the screen image's pixels.
            const DWORD rgb = DWORD(dump[at]) << 16 | DWORD(dump[at + 1]) << 8 | dump[at + 2];
            differDumped += rgb != headless.At(x, y);
        }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(differDumped, 0);
    // The course's overview is in it: its picture's colours, not the MDI client's grey.
    HWND view = GetTopWindow(Children()[0]);
    POINT inside{20, 20};
    ClientToScreen(view, &inside);
    EXPECT_EQ(shown.At(inside.x, inside.y), headless.At(inside.x, inside.y));
    EXPECT_NE(shown.At(inside.x, inside.y), 0x808080u);
    if (differ != 0) {
        tkx::ui::WritePng(dir / "x11.png", shown);
        ADD_FAILURE() << "the server's screen is in " << (dir / "x11.png");
    }
}

TEST_F(ConverterOnX11, ACtrlDropFromAnotherClientConvertsTheCourse)
{
    const std::string course = Course(1, false);
    ASSERT_TRUE(Start());
    // The path becomes a file URI in which spaces are written as %20.
    std::string uri = "file://";
    for (char c : course)
        uri += c == ' ' ? std::string("%20") : std::string(1, c);
    // In a URI list a line starting with "#" is a comment, which the receiver has to skip; lines
    // end in CR and LF.
    source = std::make_unique<tkx::test::XdndSource>(server.Name(), "# dropped\r\n" + uri + "\r\n");
    ASSERT_TRUE(source->Ok());
    CRect rect;
    frame->GetWindowRect(&rect);
    // Ctrl is held from before the drag until the drop has been handled, because OnDropFiles looks
    // at the key only when the message arrives.
    source->HoldKey(XK_Control_L, true);
    source->Enter(x11->XWindowOf(frame->m_hWnd));
    source->Position(rect.CenterPoint().x, rect.CenterPoint().y);
    // XDND requires the target's answer to a position before the drop, so the test waits for the
    // first status.
    ASSERT_TRUE(PumpUntil([&] { return source->statuses > 0; }));
    EXPECT_TRUE(source->accepted);
    source->Drop();
    // The target reports the end of the transfer by itself; only then is the source done with its
    // data.
    ASSERT_TRUE(PumpUntil([&] { return source->finished; }));
    EXPECT_TRUE(source->finishedAccepted);
    PumpUntil([] { return false; }, 50);
    source->HoldKey(XK_Control_L, false);
    Idle();
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    EXPECT_TRUE(Has(OleStreams(data + "/Courses/Pine.course"), "Golf Hole01/Terrain"));
    EXPECT_TRUE(Children().empty());  // converted, not opened
}

TEST_F(ConverterOnX11, TheProgramEndsCleanlyWhenItsServerGoesAway)
{
    const std::string source = Course(1, false);
    const std::string errors = dir / "errors.txt";
    // The real program on the server, waiting for its user.
    pid_t child = fork();
    // The child needs the private server and the test's registry. The back end variable is
    // removed, so the program chooses its display from DISPLAY alone.
    if (child == 0) {
        setenv("TKX_REGISTRY_DIR", registry.dir.path().c_str(), 1);
        setenv("DISPLAY", server.Name().c_str(), 1);
        unsetenv("TKX_DISPLAY_BACKEND");
        if (!freopen(errors.c_str(), "w", stderr))
            _exit(126);
        execl(kConverter.c_str(), kConverter.c_str(), source.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    // Its windows come up on the server.
    Display* peer = x11->XDisplay();
    // Counts the visible top-level windows on the server. This test opens none itself, so one that
    // appears belongs to the child.
    auto windows = [peer] {
        ::Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0, mapped = 0;
        XQueryTree(peer, DefaultRootWindow(peer), &rootReturn, &parent, &children, &count);
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(peer, children[i], &a) && a.map_state == IsViewable)
                ++mapped;
        }
        if (children)
            XFree(children);
        return mapped;
    };
    // Starting a whole program takes an unknown time: the windows are looked for every 20 ms, for
    // at most 20 seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (windows() == 0 && std::chrono::steady_clock::now() < until)
        usleep(20000);
    EXPECT_GT(windows(), 0u);
    int status = 0;
    // With WNOHANG a result of 0 means that the child is still running.
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the program ended by itself";
    // The server goes: the program's loop ends, with exit code 1 and why.
    tkx::ui::SetBackend(nullptr);
    server.Stop();
    pid_t ended = 0;
    // 1000 rounds of 10 ms give the program about ten seconds to notice the loss and end.
    for (int i = 0; i < 1000 && (ended = waitpid(child, &status, WNOHANG)) == 0; ++i)
        usleep(10000);
    if (ended == 0) {
        // A child that hangs is killed and then waited for, so it does not remain after the test.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the program went on without its server";
    }
    // An end by a signal would be a crash; the program has to leave through its normal exit.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadText(errors).find("[display] the connection to the X server was lost"), std::string::npos)
        << ReadText(errors);
}

}  // namespace
