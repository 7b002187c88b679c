// The document/view framework driven as a person uses a small MDI program: opening notes through
// the file dialog, the same file twice, refused and failed opens, the menu swap and Window list,
// update handlers on menus, accelerators and tool-bar buttons, status-bar prompts and indicators,
// dropped files, recent files, shell commands, titles and the end of the message loop.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/tests/support/TempDir.h"
#include "platform/ui/harness/UiHarness.h"
#include "platform/base/Hooks.h"
#include "platform/ui/mfc/AfxWin.h"
#include "platform/ui/registry/tests/support/TempRegistry.h"

namespace {

// Runs a small notes program inside the test process and checks what its user would see. SetUp
// starts the application by hand, InitApplication and then InitInstance, which registers one
// document template and builds the main frame with its bars. The tests then send commands, keys,
// drops and dialog answers through the harness and read back windows, menus and files. An answer
// has to be queued before the call that opens its dialog, because that call returns only after the
// dialog has closed. The switches below are shared by document, frame and tests: SetUp resets
// three of them, and the test that changes toolBarId puts it back.
constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT IDR_NOTETYPE = 130;

// While true, OnNewDocument fails after the base class has done its part, so File New ends without
// a document or window. SetUp sets it and no test clears it.
bool refuseNew = true;
bool saveDisabled = false;
// Counts the direct print commands that reach the main frame. The shell command test zeroes it
// before each case.
int printed = 0;

// A note: the text of a small file; "BAD" at its start is not a note.
class CNoteDoc : public CDocument {
    DECLARE_DYNCREATE(CNoteDoc)
public:
    std::string text;
    BOOL OnNewDocument() override { return CDocument::OnNewDocument() && !refuseNew; }
    // The file holds the bare text with no length or header, which lets the tests compare the file
    // on disk with `text` directly.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar.Write(text.data(), static_cast<UINT>(text.size()));
            return;
        }
        char buffer[256];
        text.clear();
        // Read returns the bytes it really got and 0 at the end, which stops the loop. A file of
        // 600 bytes arrives as 256, 256 and 88.
        while (UINT n = ar.Read(buffer, sizeof buffer))
            text.append(buffer, n);
        // Searching backwards from position 0 can match only at the very start, so "BAD note" is
        // refused but "not BAD" loads, and so does an empty file. The throw makes the open fail
        // although the text has already been read.
        if (text.rfind("BAD", 0) == 0)
            AfxThrowArchiveException(CArchiveException::badSchema);
    }
    void OnUpdateFileSave(CCmdUI* ui) { ui->Enable(!saveDisabled); }
    // Thrown by pointer, as the framework's handlers expect; whoever catches it has to delete it.
    // The file name is what the test looks for in the message box.
    void OnFilePrint() { throw new CFileException(CFileException::accessDenied, -1, "printer.note"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CNoteDoc, CDocument)
BEGIN_MESSAGE_MAP(CNoteDoc, CDocument)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
    ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
END_MESSAGE_MAP()

class CNoteView : public CView {
    DECLARE_DYNCREATE(CNoteView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CNoteView, CView)

class CNoteChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(CNoteChild)
};
IMPLEMENT_DYNCREATE(CNoteChild, CMDIChildWnd)

const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

UINT toolBarId = IDR_MAINFRAME;

class CNoteFrame : public CMDIFrameWnd {
public:
    CToolBar toolBar;
    CStatusBar statusBar;
    // Returning -1 from window creation makes LoadFrame fail, so a bar that cannot be made takes
    // the whole frame with it.
    int OnCreate(LPCREATESTRUCT cs)
    {
        if (CMDIFrameWnd::OnCreate(cs) == -1)
            return -1;
        if (!toolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP) || !toolBar.LoadToolBar(toolBarId))
            return -1;
        // The 4 is the length of `indicators`. Pane 0 is the separator, which carries the prompt
        // text, and panes 1 to 3 are the key indicators; the tests read the panes by these
        // positions.
        if (!statusBar.Create(this) || !statusBar.SetIndicators(indicators, 4))
            return -1;
        // The old style is read and kept, and the new bits are added to it. The tool tip and
        // fly-by prompt checks depend on the first two.
        toolBar.SetBarStyle(toolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
        // Docking must be enabled on the bar and on the frame before DockControlBar can place the
        // bar.
        toolBar.EnableDocking(CBRS_ALIGN_ANY);
        EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&toolBar);
        return 0;
    }
    void OnPrintDirect() { ++printed; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNoteFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_FILE_PRINT_DIRECT, OnPrintDirect)
END_MESSAGE_MAP()

class CNotesApp : public CWinApp {
public:
    CNoteFrame* frame = nullptr;
    int exceptions = 0;
    // Counts the exception and passes it on, so the user still gets the base class's message box
    // and the test can tell that the exception came this way.
    LRESULT ProcessWndProcException(CException* e, const MSG* msg) override
    {
        ++exceptions;
        return CWinApp::ProcessWndProcException(e, msg);
    }
    BOOL InitInstance() override
    {
        // The registry key comes first because LoadStdProfileSettings reads the recent files from
        // the place it selects. The 4 is the length of that list.
        SetRegistryKey("Framework Tests");
        LoadStdProfileSettings(4);
        AddDocTemplate(new CMultiDocTemplate(IDR_NOTETYPE, RUNTIME_CLASS(CNoteDoc), RUNTIME_CLASS(CNoteChild),
                                             RUNTIME_CLASS(CNoteView)));
        frame = new CNoteFrame;
        if (!frame->LoadFrame(IDR_MAINFRAME))
            return FALSE;
        // Set only once the frame has loaded, since a frame that fails to load deletes itself and
        // would leave a dangling pointer here.
        m_pMainWnd = frame;
        frame->DragAcceptFiles();
        frame->ShowWindow(m_nCmdShow);
        frame->UpdateWindow();
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNotesApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
END_MESSAGE_MAP()

class DocViewTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the application goes while the harness, the
    // temporary registry and the directory still exist.
    tkx::test::TempDir dir;
    tkx::test::TempRegistry registry;
    tkx::ui::UiHarness ui;
    CNotesApp app;
    CNoteFrame* frame = nullptr;
    HWND main = nullptr;

    void SetUp() override
    {
        refuseNew = true;
        saveDisabled = false;
        printed = 0;
        ui.OnUnanswered([](const std::string& what) { ADD_FAILURE() << "unanswered: " << what; });
        ASSERT_TRUE(app.InitApplication());
        ASSERT_TRUE(app.InitInstance());
        frame = app.frame;
        main = frame->m_hWnd;
        // The tests pump messages through the harness instead of the application's loop. Without
        // this filter PreTranslateMessage would not run and keys such as Ctrl+S would not become
        // commands.
        ui.SetMessageFilter([this](MSG& msg) { return app.PreTranslateMessage(&msg) != 0; });
        Idle();
    }
    void TearDown() override
    {
        // The filter goes first because it refers to this fixture's application.
        ui.SetMessageFilter(nullptr);
        app.CloseAllDocuments(FALSE);
        // Tests that close the main window have destroyed it already.
        if (IsWindow(main))
            DestroyWindow(main);
        MSG msg;
        // Empties the queue, a pending quit message included, so that nothing left over reaches
        // the next test.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void Idle()
    {
        ui.Pump();
        // OnIdle gets a rising count and is called until it returns 0, which means that no idle
        // work is left. This is where tool-bar buttons and indicators are brought up to date, so
        // tests call Idle before reading them.
        for (LONG n = 0; app.OnIdle(n); ++n) {
        }
    }
    std::string Note(const std::string& name, const std::string& text)
    {
        std::string path = dir / name;
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the path is returned. An existing file of that name is overwritten.
        std::ofstream(path) << text;
        return path;
    }
    int Children() const
    {
        int n = 0;
        // Document frames are direct children of the MDI client, and walking the siblings counts
        // them. With none open the first GetWindow returns null and the result is 0.
        for (HWND h = GetWindow(frame->m_hWndMDIClient, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            ++n;
        return n;
    }
    // The cast is unchecked and holds because InitInstance adds one template, of this type.
    CMultiDocTemplate* Template() const { return static_cast<CMultiDocTemplate*>(app.m_pDocManager->m_templateList.front()); }
    std::string MenuText(HMENU menu, int position)
    {
        char text[256] = {};
        GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
        return text;
    }
};

}  // namespace

TEST_F(DocViewTest, OpeningSwapsMenusListsWindowsAndTitlesTheFrames)
{
    EXPECT_EQ(ui.Title(main), "Notes");
    EXPECT_EQ(GetMenu(main), frame->m_hMenuDefault);
    std::string a = Note("a.note", "alpha"), b = Note("b.note", "beta");

    ui.AnswerFileDialog(IDOK, a);
    ASSERT_TRUE(ui.Command(main, ID_FILE_OPEN));
    ASSERT_EQ(Children(), 1);
    auto* doc = dynamic_cast<CNoteDoc*>(frame->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->text, "alpha");
    EXPECT_EQ(GetMenu(main), Template()->m_hMenuShared);
    EXPECT_EQ(ui.Title(main), "Notes - a.note");

    // The same file again is the same document, in no new frame.
    EXPECT_EQ(app.OpenDocumentFile(a.c_str()), doc);
    EXPECT_EQ(Children(), 1);

    CDocument* second = app.OpenDocumentFile(b.c_str());
    ASSERT_NE(second, nullptr);
    HMENU window = CMDIFrameWnd::GetWindowMenuPopup(GetMenu(main));
    ASSERT_NE(window, nullptr);
    // The window list stands at the end of the menu, so with two documents open its entries are at
    // n - 2 and n - 1.
    int n = GetMenuItemCount(window);
    EXPECT_EQ(MenuText(window, n - 2), "&1 a.note");
    EXPECT_EQ(MenuText(window, n - 1), "&2 b.note");

    // A second window on a document numbers both.
    ASSERT_TRUE(ui.Command(main, ID_WINDOW_NEW));
    EXPECT_EQ(Children(), 3);
    // The window number appears in the child's own title, while the main frame shows the plain
    // document name until the child is maximised.
    EXPECT_EQ(tkx::ui::UiHarness::Text(frame->MDIGetActive()->m_hWnd), "b.note:2");
    EXPECT_EQ(ui.Title(main), "Notes - b.note");

    // Maximised, the child's title joins the frame's.
    frame->MDIMaximize(frame->MDIGetActive());
    ui.Pump();
    EXPECT_EQ(ui.Title(main), "Notes - [b.note:2]");

    app.CloseAllDocuments(FALSE);
    Idle();
    EXPECT_EQ(Children(), 0);
    EXPECT_EQ(GetMenu(main), frame->m_hMenuDefault);
    EXPECT_EQ(ui.Title(main), "Notes");
}

TEST_F(DocViewTest, RefusedAndFailedDocumentsLeaveNothingBehind)
{
    // A document that refuses to be new: no window, no message.
    ui.Command(main, ID_FILE_NEW);
    // Ctrl+N goes through the accelerator, after the menu command above, so both ways in are tried
    // before the counts are checked.
    ui.Key('N', true);
    EXPECT_EQ(Children(), 0);
    EXPECT_EQ(Template()->m_docList.size(), 0u);

    // The first case fails before anything is read, the second inside Serialize. Both must end
    // with no document, no window and the default menu.
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {{dir / "missing.note", "could not be found"},
                 {Note("bad.note", "BAD note"), "Unexpected file format."}};
    for (const Case& c : cases) {
        ui.AnswerMessageBox(IDOK, c.message);
        EXPECT_EQ(app.OpenDocumentFile(c.path.c_str()), nullptr) << c.path;
        // An answer that was never used would still be queued, so zero proves that the message box
        // appeared.
        EXPECT_EQ(ui.PendingAnswers(), 0u) << c.path;
        EXPECT_EQ(Children(), 0) << c.path;
        EXPECT_EQ(Template()->m_docList.size(), 0u) << c.path;
        EXPECT_EQ(GetMenu(main), frame->m_hMenuDefault) << c.path;
    }
}

TEST_F(DocViewTest, UpdateHandlersRuleMenusAcceleratorsAndToolBarButtons)
{
    CToolBar& bar = frame->toolBar;
    // Asks the tool-bar control for its present state, which is whatever the last idle pass set.
    auto enabled = [&](UINT id) { return bar.SendMessage(TB_ISBUTTONENABLED, id) != 0; };
    // Without a document Save has no handler: grey at idle; Open has the application's.
    EXPECT_FALSE(enabled(ID_FILE_SAVE));
    EXPECT_TRUE(enabled(ID_FILE_OPEN));
    EXPECT_FALSE(enabled(ID_EDIT_CUT));

    std::string a = Note("a.note", "alpha");
    auto* doc = dynamic_cast<CNoteDoc*>(app.OpenDocumentFile(a.c_str()));
    ASSERT_NE(doc, nullptr);
    Idle();
    EXPECT_TRUE(enabled(ID_FILE_SAVE));
    EXPECT_NE(ui.MenuState(main, ID_EDIT_COPY) & MF_GRAYED, 0u);  // no handler anywhere
    EXPECT_EQ(ui.MenuState(main, ID_FILE_CLOSE) & MF_GRAYED, 0u);

    // Disabled by its update handler: grey in the menu and on the bar, and Ctrl+S writes nothing.
    saveDisabled = true;
    // The file tells whether a save ran: it holds "alpha" while saving is blocked and "changed"
    // after the second Ctrl+S.
    doc->text = "changed";
    Idle();
    EXPECT_FALSE(enabled(ID_FILE_SAVE));
    EXPECT_NE(ui.MenuState(main, ID_FILE_SAVE) & MF_GRAYED, 0u);
    ui.Key('S', true);
    std::stringstream before;
    before << std::ifstream(a).rdbuf();
    EXPECT_EQ(before.str(), "alpha");
    saveDisabled = false;
    // Idle is not called after the switch is cleared, so the accelerator has to consult the update
    // handler itself and not the button's last state.
    ui.Key('S', true);
    std::stringstream after;
    after << std::ifstream(a).rdbuf();
    EXPECT_EQ(after.str(), "changed");

    // The bars' own commands check and toggle them.
    EXPECT_NE(ui.MenuState(main, ID_VIEW_TOOLBAR) & MF_CHECKED, 0u);
    ASSERT_TRUE(ui.Command(main, ID_VIEW_TOOLBAR));
    EXPECT_FALSE(bar.IsVisible());
    EXPECT_EQ(ui.MenuState(main, ID_VIEW_TOOLBAR) & MF_CHECKED, 0u);
    ASSERT_TRUE(ui.Command(main, ID_VIEW_TOOLBAR));
    EXPECT_TRUE(bar.IsVisible());
}

TEST_F(DocViewTest, StatusBarShowsPromptsTipsAndKeyIndicators)
{
    HWND status = frame->statusBar.m_hWnd;
    EXPECT_EQ(tkx::ui::UiHarness::StatusText(status, 0), "Ready");
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_FILE_OPEN, 0), reinterpret_cast<LPARAM>(GetSubMenu(GetMenu(main), 0)));
    EXPECT_EQ(tkx::ui::UiHarness::StatusText(status, 0), "Open a note");
    // Flags of 0xFFFF with a null menu are how Windows says that the menu has closed, and the
    // prompt then goes back to "Ready".
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(tkx::ui::UiHarness::StatusText(status, 0), "Ready");

    // The bars lie along the frame's edges, the MDI client between them.
    CRect client, barRect, statusRect, mdi;
    frame->GetClientRect(&client);
    frame->toolBar.GetWindowRect(&barRect);
    frame->statusBar.GetWindowRect(&statusRect);
    GetWindowRect(frame->m_hWndMDIClient, &mdi);
    EXPECT_EQ(mdi.top, barRect.bottom);
    EXPECT_EQ(mdi.bottom, statusRect.top);

    // Fly-by prompt and tool tip of a button.
    RECT open{};
    // GetItemRect takes a button's position, not its command id, hence the conversion.
    frame->toolBar.GetItemRect(frame->toolBar.CommandToIndex(ID_FILE_OPEN), &open);
    tkx::hooks::SetManualClock(1000, 0);
    ui.MoveMouse(frame->toolBar.m_hWnd, POINT{(open.left + open.right) / 2, (open.top + open.bottom) / 2});
    EXPECT_EQ(tkx::ui::UiHarness::StatusText(status, 0), "Open a note");
    // Waits longer than the tip's initial delay, then pumps so that the tip can appear.
    Sleep(600);
    ui.Pump();
    HWND tips = reinterpret_cast<HWND>(frame->toolBar.SendMessage(TB_GETTOOLTIPS));
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tkx::ui::UiHarness::Text(tips), "Open");
    tkx::hooks::ResetClock();

    // Indicators show while their keys are toggled on.
    struct Case {
        int key;
        int pane;
        const char* text;
    } cases[] = {{VK_CAPITAL, 1, "CAP"}, {VK_NUMLOCK, 2, "NUM"}};
    for (const Case& c : cases) {
        // The low bit is the toggle state, which may be on when the test starts, so the expected
        // texts swap. If Caps Lock was on, the first press must empty the pane and the second must
        // show "CAP" again, leaving the key as it was found.
        bool on = (GetKeyState(c.key) & 1) != 0;
        ui.Key(c.key);
        Idle();
        EXPECT_EQ(tkx::ui::UiHarness::StatusText(status, c.pane), on ? "" : c.text);
        ui.Key(c.key);
        Idle();
        EXPECT_EQ(tkx::ui::UiHarness::StatusText(status, c.pane), on ? c.text : "");
    }
}

TEST_F(DocViewTest, DroppedFilesOpenAndJoinTheRecentFileMenu)
{
    // An empty list shows the grey placeholder.
    EXPECT_NE(ui.MenuState(main, ID_FILE_MRU_FILE1) & MF_GRAYED, 0u);
    std::string a = Note("a.note", "alpha"), b = Note("b.note", "beta");
    ASSERT_TRUE(ui.Drop(main, {a, b}));
    EXPECT_EQ(Children(), 2);
    EXPECT_EQ(ui.MenuState(main, ID_FILE_MRU_FILE1) & MF_GRAYED, 0u);
    // Fetched after the drop, because opening a document has replaced the main menu and a handle
    // taken earlier would belong to the default one.
    HMENU file = GetSubMenu(GetMenu(main), 0);
    char text[256] = {};
    GetMenuStringA(file, ID_FILE_MRU_FILE1, text, sizeof text, MF_BYCOMMAND);
    EXPECT_EQ(std::string(text).rfind("&1 ", 0), 0u);
    EXPECT_NE(std::string(text).find("b.note"), std::string::npos);

    // A recent file that is gone is reported and leaves the list.
    app.CloseAllDocuments(FALSE);
    std::remove(a.c_str());
    ui.AnswerMessageBox(IDOK, "could not be found");
    // b.note was opened last and heads the list, so the missing a.note is the second entry, at
    // offset 1.
    ASSERT_TRUE(ui.Command(main, ID_FILE_MRU_FILE1 + 1));
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    // This is the value Windows gives for an item that does not exist: the entry is gone, not just
    // grey.
    EXPECT_EQ(ui.MenuState(main, ID_FILE_MRU_FILE1 + 1), 0xFFFFFFFFu);
    EXPECT_EQ(Children(), 0);
}

TEST_F(DocViewTest, ShellCommandsOpenPrintUnregisterOrDoNothing)
{
    std::string a = Note("a.note", "alpha");
    // The file type is registered with the print verbs, and the unregistration removes it.
    auto registered = [] {
        HKEY key = nullptr;
        bool found = RegOpenKeyExA(HKEY_CLASSES_ROOT, "Note.Document\\shell\\print\\command", 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (key)
            RegCloseKey(key);
        return found;
    };
    app.EnableShellOpen();
    app.RegisterShellFileTypes(TRUE);
    EXPECT_TRUE(registered());
    // `result` says whether the program should go on running, not whether a document was made:
    // FileNew gives TRUE although the note refuses. FilePrint opens the file, prints once, closes
    // it and gives FALSE, leaving 0 children and printed at 1.
    struct Case {
        int command;
        BOOL result;
        int children;
        int printed;
        bool withFile = true;
    } cases[] = {{CCommandLineInfo::FileNothing, TRUE, 0, 0},     {CCommandLineInfo::FileNew, TRUE, 0, 0},
                 {CCommandLineInfo::FileOpen, TRUE, 1, 0},        {CCommandLineInfo::FilePrint, FALSE, 0, 1},
                 {CCommandLineInfo::FilePrintTo, FALSE, 0, 1},    {CCommandLineInfo::FileDDE, TRUE, 1, 0},
                 {CCommandLineInfo::FileDDE, TRUE, 0, 0, false}, {CCommandLineInfo::AppUnregister, FALSE, 0, 0}};
    for (const Case& c : cases) {
        printed = 0;
        CCommandLineInfo info;
        info.m_nShellCommand = static_cast<decltype(info.m_nShellCommand)>(c.command);
        if (c.withFile)
            info.m_strFileName = a.c_str();
        EXPECT_EQ(app.ProcessShellCommand(info), c.result) << c.command;
        EXPECT_EQ(Children(), c.children) << c.command;
        EXPECT_EQ(printed, c.printed) << c.command;
        // Closes what the case opened, so that the next count starts from 0.
        app.CloseAllDocuments(FALSE);
    }
    // Holds because the AppUnregister case is the last in the table; cases added after it would
    // run unregistered.
    EXPECT_FALSE(registered());
    std::string command = "[open(\"" + a + "\")]";
    EXPECT_TRUE(app.OnDDECommand(command.data()));
    EXPECT_EQ(Children(), 1);
}

TEST_F(DocViewTest, ClosingTheMainWindowEndsTheMessageLoop)
{
    ASSERT_NE(app.OpenDocumentFile(Note("a.note", "alpha").c_str()), nullptr);
    // Posted, not sent, so that the close is handled inside Run and the loop sees the quit that
    // follows.
    frame->PostMessage(WM_CLOSE);
    app.Run();
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(Template()->m_docList.size(), 0u);
}

TEST_F(DocViewTest, ClosingAsksAboutModifiedDocumentsAndCancelKeepsEverything)
{
    EXPECT_STREQ(AfxGetAppName(), "Notes");  // from the title string
    std::string a = Note("a.note", "alpha");
    auto* doc = dynamic_cast<CNoteDoc*>(app.OpenDocumentFile(a.c_str()));
    ASSERT_NE(doc, nullptr);
    doc->text = "edited";
    // Without the flag the document would close with no question and the new text would be lost.
    doc->SetModifiedFlag();

    // Closing the document's own frame asks; Cancel keeps it.
    ui.AnswerMessageBox(IDCANCEL, "Save changes to a.note?");
    frame->MDIGetActive()->SendMessage(WM_CLOSE);
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    EXPECT_EQ(Children(), 1);

    // The main window asks about every modified document; Yes saves, then all close.
    ui.AnswerMessageBox(IDYES, "Save changes to a.note?");
    // Cancel left the document modified, so the same question comes a second time.
    frame->PostMessage(WM_CLOSE);
    app.Run();
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    EXPECT_FALSE(IsWindow(main));
    std::stringstream saved;
    saved << std::ifstream(a).rdbuf();
    EXPECT_EQ(saved.str(), "edited");
}

TEST_F(DocViewTest, ExceptionsReachTheApplicationAndWaitCursorsNest)
{
    ASSERT_NE(app.OpenDocumentFile(Note("a.note", "alpha").c_str()), nullptr);
    ui.AnswerMessageBox(IDOK, "printer.note");
    // The exception must be caught inside the window procedure, so that SendMessage returns
    // normally and the checks below can run.
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    EXPECT_EQ(app.exceptions, 1);
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    EXPECT_TRUE(IsWindow(main));

    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    {
        CWaitCursor outer;
        EXPECT_EQ(GetCursor(), wait);
        // The wait count goes from 1 to 2 and back to 1 here. The old cursor returns only when
        // `outer` leaves its scope and the count reaches 0.
        frame->BeginWaitCursor();
        frame->EndWaitCursor();
        EXPECT_EQ(GetCursor(), wait);  // still inside the outer wait
    }
    EXPECT_NE(GetCursor(), wait);
    EXPECT_EQ(app.WaitCount(), 0);
}

namespace {

// An application whose start-up makes a plain frame and then fails.
class CFailingApp : public CWinApp {
public:
    // Keeps the bare handle, since the frame object is gone by the time the test asks about its
    // window.
    HWND made = nullptr;
    CString title;
    BOOL InitInstance() override
    {
        auto* frame = new CFrameWnd;
        if (!frame->LoadFrame(IDR_MAINFRAME))
            return FALSE;
        m_pMainWnd = frame;
        made = frame->m_hWnd;
        // A frame of its own puts the document first.
        frame->m_nWindow = 2;
        frame->UpdateFrameTitleForDocument("a.note");
        // Read now, because the failed start destroys the window before the test could ask.
        frame->GetWindowText(title);
        return FALSE;
    }
    // The added 7 lets the test tell this result from a plain 0 or a general failure code.
    int ExitInstance() override { return CWinApp::ExitInstance() + 7; }
};

}  // namespace

TEST(WinMainTest, AFailedStartDestroysTheMainWindowAndEndsWithExitInstance)
{
    tkx::test::TempRegistry registry;
    tkx::ui::UiHarness ui;
    CFailingApp app;
    char name[] = "notes";
    char* argv[] = {name};
    EXPECT_EQ(AfxWinMain(1, argv), 7);
    ASSERT_NE(app.made, nullptr);
    EXPECT_FALSE(IsWindow(app.made));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_STREQ(app.title, "a.note:2 - Notes");
}

TEST(WinMainTest, AFrameWhoseToolBarIsMissingIsRefusedAndGone)
{
    tkx::ui::UiHarness ui;
    toolBarId = 999;
    auto* frame = new CNoteFrame;
    EXPECT_FALSE(frame->LoadFrame(IDR_MAINFRAME));  // the refused frame has deleted itself
    toolBarId = IDR_MAINFRAME;
    // Counts the visible top-level windows, which shows that the refused frame left none on the
    // screen.
    int windows = 0;
    for (HWND h = GetTopWindow(nullptr); h; h = GetNextWindow(h, GW_HWNDNEXT))
        windows += IsWindowVisible(h) ? 1 : 0;
    EXPECT_EQ(windows, 0);
}
