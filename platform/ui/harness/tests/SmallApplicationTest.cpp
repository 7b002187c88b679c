// A small MDI application (menu, accelerators, tool bar, status bar, modeless progress dialog,
// modal dialog, dropped files) driven through the harness and checked by trace and screenshot.
#include <gtest/gtest.h>

#include <cstdio>

#include "TempDir.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/harness/UiHarness.h"
#include "platform/ui/shell/ShellApi.h"

namespace {

// These ids tie a menu item, a tool bar button or an accelerator to its case in FrameProc. They
// must stay below 0xFF00, where the MDI client starts numbering its child windows.
constexpr UINT kNew = 100, kConvert = 101, kPreferences = 102;
constexpr int kToolBar = 59392, kStatusBar = 59393;

// The application's state, as its window procedure keeps it.
struct App {
    // FrameProc fills these four during WM_CREATE, so they are valid once the frame's
    // CreateWindowExA returns. Until then DefFrameProcA is handed a null client.
    HWND frame = nullptr, client = nullptr, toolBar = nullptr, statusBar = nullptr;
    // Must be set before the frame is created, since WM_CREATE passes it to the MDI client. It is
    // a submenu of the menu bar and is destroyed with it.
    HMENU windowMenu = nullptr;
    HACCEL accel = nullptr;
    HBITMAP images = nullptr;
    // Counts the courses opened and is never lowered. It numbers the titles and decides whether
    // converting is allowed.
    int children = 0;
    // An index into the preferences combo box: 0 is "None", 1 is "Compact".
    int compression = 1;
    // One entry for each file, in drop order, with "convert " or "open " before the path.
    std::vector<std::string> dropped;
};
// The window procedures reach the running test's state through this pointer. It must be set before
// the frame exists and stay set until the frame is destroyed, because FrameProc dereferences it
// without a check.
App* app = nullptr;

tkx::ui::DialogItemTemplate Item(const char* cls, const char* text, DWORD style, short x, short y, short cx, short cy, int id)
{
    tkx::ui::DialogItemTemplate i;
    i.className = cls;
    i.text = text;
    i.style = WS_VISIBLE | style;
    i.x = x;
    i.y = y;
    i.cx = cx;
    i.cy = cy;
    i.id = id;
    return i;
}

// The style leaves out WS_VISIBLE, so the dialog stays hidden until Convert has filled in its
// title and first text. The progress test finds both controls in the trace by their ids, 1165 and
// 1166.
tkx::ui::DialogTemplate ProgressTemplate()
{
    tkx::ui::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    t.cx = 282;
    t.cy = 47;
    t.caption = "Working...";
    t.pointSize = 8;
    t.faceName = "MS Sans Serif";
    t.items.push_back(Item("STATIC", "Prompt Goes Here...", SS_LEFT, 7, 8, 268, 10, 1165));
    t.items.push_back(Item(PROGRESS_CLASSA, "", WS_BORDER, 7, 26, 268, 14, 1166));
    return t;
}

tkx::ui::DialogTemplate PreferencesTemplate()
{
    tkx::ui::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 203;
    t.cy = 89;
    t.caption = "Preferences";
    t.pointSize = 8;
    t.faceName = "MS Sans Serif";
    t.items.push_back(Item("STATIC", "Course Data Compression:", SS_LEFT, 7, 18, 84, 8, -1));
    // Without CBS_SORT the entries keep the order in which initData adds them, and
    // App::compression relies on that order.
    t.items.push_back(Item("COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 98, 16, 84, 61, 1014));
    t.items.push_back(Item("BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 68, 50, 14, IDOK));
    t.items.push_back(Item("BUTTON", "Cancel", WS_TABSTOP, 110, 68, 50, 14, IDCANCEL));
    t.initData.push_back(tkx::ui::DialogInitEntry{1014, CB_ADDSTRING, "None"});
    t.initData.push_back(tkx::ui::DialogInitEntry{1014, CB_ADDSTRING, "Compact"});
    return t;
}

// Only OK stores the selection; Cancel closes the dialog and leaves the setting alone. The
// selection is read before EndDialog, while the combo box still exists.
INT_PTR PreferencesProc(HWND d, UINT m, WPARAM w, LPARAM)
{
    if (m == WM_INITDIALOG) {
        SendDlgItemMessageA(d, 1014, CB_SETCURSEL, static_cast<WPARAM>(app->compression), 0);
        // TRUE lets the dialog manager set the initial focus itself.
        return TRUE;
    }
    if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
        if (LOWORD(w) == IDOK)
            app->compression = static_cast<int>(SendDlgItemMessageA(d, 1014, CB_GETCURSEL, 0, 0));
        EndDialog(d, LOWORD(w));
        return TRUE;
    }
    return FALSE;
}

// A conversion: the progress dialog advances step by step, nothing pumped meanwhile.
void Convert(const std::string& name)
{
    tkx::ui::DialogTemplate t = ProgressTemplate();
    // There is no owner and no dialog procedure: Convert drives the dialog entirely by messages,
    // and the frame stays enabled.
    HWND d = CreateDialogIndirectParamA(nullptr, &t, nullptr, nullptr, 0);
    // The bar starts at 1 and is stepped five times: once before the loop (2), once for each hole
    // (3, 4, 5) and once for "Optimizing..." (6). Another hole would need a larger upper limit.
    SendDlgItemMessageA(d, 1166, PBM_SETRANGE, 0, MAKELPARAM(1, 6));
    SendDlgItemMessageA(d, 1166, PBM_SETSTEP, 1, 0);
    SetDlgItemTextA(d, 1165, "Writing...Course Info");
    SetWindowTextA(d, ("Converting '" + name + "' to KVHMO game format...").c_str());
    ShowWindow(d, SW_SHOWNORMAL);
    // Paints at once instead of waiting for a WM_PAINT from the queue, which nobody reads during
    // the conversion.
    UpdateWindow(d);
    SendDlgItemMessageA(d, 1166, PBM_STEPIT, 0, 0);
    for (int hole = 1; hole <= 3; ++hole) {
        char prompt[32];
        std::snprintf(prompt, sizeof prompt, "Writing...Hole %d", hole);
        SetDlgItemTextA(d, 1165, prompt);
        SendDlgItemMessageA(d, 1166, PBM_STEPIT, 0, 0);
    }
    SetDlgItemTextA(d, 1165, "Optimizing...");
    SendDlgItemMessageA(d, 1166, PBM_STEPIT, 0, 0);
    // A modeless dialog is ended with DestroyWindow; EndDialog is for modal ones.
    DestroyWindow(d);
}

void SetStatus(const char* text) { SendMessageA(app->statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text)); }

// MDI children need this default procedure instead of DefWindowProcA, as it does their share of
// activation and menu handling.
LRESULT ChildProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefMDIChildProcA(h, m, w, l); }

// Messages that leave the switch go to DefFrameProcA, which the MDI frame depends on. Unknown
// WM_COMMAND ids go there too, so choosing a child in the Window menu activates it.
LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_CREATE: {
        app->frame = h;
        // Created with no size, because WM_SIZE lays out the bars and the client later. A child
        // window's id travels in the menu parameter, hence the cast.
        app->toolBar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, h,
                                       reinterpret_cast<HMENU>(static_cast<intptr_t>(kToolBar)), nullptr, nullptr);
        // With a null instance, the second member is taken as a bitmap handle, not a resource id.
        // The bitmap must therefore exist before the frame is created.
        TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(app->images)};
        SendMessageA(app->toolBar, TB_ADDBITMAP, 2, reinterpret_cast<LPARAM>(&add));
        TBBUTTON b[] = {{0, static_cast<int>(kNew), TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
                        {1, static_cast<int>(kConvert), TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0}};
        SendMessageA(app->toolBar, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(b));
        app->statusBar = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, h,
                                         reinterpret_cast<HMENU>(static_cast<intptr_t>(kStatusBar)), nullptr, nullptr);
        // Right edges of the panes: 0 to 300, 300 to 340, 340 to 380, and -1 to run to the end of
        // the bar. The parts must be set before pane 1 gets its text.
        int parts[] = {300, 340, 380, -1};
        SendMessageA(app->statusBar, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(parts));
        SendMessageA(app->statusBar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>("CAP"));
        SetStatus("Ready");
        // The client lists its children in this menu and numbers them from 0xFF00, so the second
        // child gets 0xFF01.
        CLIENTCREATESTRUCT ccs{app->windowMenu, 0xFF00};
        app->client = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                      0, 0, 0, h, nullptr, nullptr, &ccs);
        DragAcceptFiles(h, TRUE);
        return 0;
    }
    // The bars size themselves first, then the client takes the height left over: of 400 pixels,
    // bars of 30 and 20 would leave 350. Returning 0 keeps the message from DefFrameProcA, which
    // would stretch the client over the whole frame.
    case WM_SIZE: {
        SendMessageA(app->toolBar, TB_AUTOSIZE, 0, 0);
        SendMessageA(app->statusBar, WM_SIZE, w, l);
        RECT tb, sb, c;
        GetWindowRect(app->toolBar, &tb);
        GetWindowRect(app->statusBar, &sb);
        GetClientRect(h, &c);
        MoveWindow(app->client, 0, tb.bottom - tb.top, c.right, c.bottom - (tb.bottom - tb.top) - (sb.bottom - sb.top), TRUE);
        return 0;
    }
    case WM_INITMENUPOPUP:
        // The update step: converting needs an open course.
        EnableMenuItem(reinterpret_cast<HMENU>(w), kConvert, MF_BYCOMMAND | (app->children ? MF_ENABLED : MF_GRAYED));
        return 0;
    // A high word of 0xFFFF with no menu handle means the menu has closed, which brings "Ready"
    // back. Items other than New leave the status text as it is.
    case WM_MENUSELECT:
        if (HIWORD(w) == 0xFFFF && !l)
            SetStatus("Ready");
        else if (LOWORD(w) == kNew)
            SetStatus("Create a new course window");
        return 0;
    case WM_COMMAND:
        // The high word tells a menu choice from an accelerator, so only the low word is compared
        // and every source shares one case.
        switch (LOWORD(w)) {
        case kNew: {
            char title[32];
            // The count goes up before it is printed, so the first child is "Course 1".
            std::snprintf(title, sizeof title, "Course %d", ++app->children);
            CreateMDIWindowA("TkxAppChild", title, 0, CW_USEDEFAULT, CW_USEDEFAULT, 200, 150, app->client, nullptr, 0);
            return 0;
        }
        // The check is repeated here because the tool bar button stays enabled and does not pass
        // through the menu's update step.
        case kConvert:
            if (app->children)
                Convert("Valley.kmx");
            return 0;
        case kPreferences: {
            tkx::ui::DialogTemplate t = PreferencesTemplate();
            // Returns only after the dialog has ended, so the local template lives long enough.
            // The result is ignored because PreferencesProc has already stored the choice.
            DialogBoxIndirectParamA(nullptr, &t, h, PreferencesProc, 0);
            return 0;
        }
        default:
            break;
        }
        break;
    case WM_DROPFILES: {
        HDROP drop = reinterpret_cast<HDROP>(w);
        // The high bit of the returned SHORT means the key is down, which makes the value
        // negative.
        bool control = GetAsyncKeyState(VK_CONTROL) < 0;
        // The index 0xFFFFFFFF asks for the number of files instead of a path.
        UINT n = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            char path[MAX_PATH];
            DragQueryFileA(drop, i, path, sizeof path);
            app->dropped.push_back(std::string(control ? "convert " : "open ") + path);
        }
        // Frees the drop, so it must come after the last query.
        DragFinish(drop);
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(h);
        return 0;
    default:
        break;
    }
    return DefFrameProcA(h, app->client, m, w, l);
}

// Builds a strip of two 16 by 15 images, the left one green and the right one red. The negative
// height puts the top row first, so pixel (x, y) is at y * 32 + x. The caller owns the bitmap, and
// TearDown deletes it.
HBITMAP Images()
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 32;
    info.bmiHeader.biHeight = -15;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 32; ++x)
            static_cast<DWORD*>(bits)[y * 32 + x] = x < 16 ? 0x00A000u : 0xA00000u;
    return b;
}

class SmallApplication : public ::testing::Test {
protected:
    tkx::ui::UiHarness ui;
    App state;

    // The order matters: the images, the menu and the accelerator table must be ready before the
    // frame is created, because WM_CREATE already uses the first two.
    void SetUp() override
    {
        app = &state;
        // A modal window that no test scripted fails the test instead of quietly taking its
        // default.
        ui.OnUnanswered([](const std::string& what) { ADD_FAILURE() << "unanswered: " << what; });
        WNDCLASSA wc{};
        wc.lpfnWndProc = FrameProc;
        wc.lpszClassName = "TkxAppFrame";
        // A system colour used as a class brush is passed as its index plus one, so that index 0
        // is not mistaken for no brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_APPWORKSPACE + 1));
        RegisterClassA(&wc);
        wc.lpfnWndProc = ChildProc;
        wc.lpszClassName = "TkxAppChild";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
        RegisterClassA(&wc);
        state.images = Images();
        tkx::ui::MenuTemplate menu;
        tkx::ui::MenuItemTemplate file, window;
        file.text = "&File";
        file.popup = true;
        // The text after the tab is only displayed; the accelerator table below makes Ctrl+N work.
        // The first entry names its type so that the list's type can be deduced.
        for (auto [text, id] : {std::pair<const char*, UINT>{"&New\tCtrl+N", kNew}, {"&Convert...", kConvert},
                                {"&Preferences...", kPreferences}}) {
            tkx::ui::MenuItemTemplate i;
            i.text = text;
            i.id = id;
            file.items.push_back(i);
        }
        window.text = "&Window";
        window.popup = true;
        tkx::ui::MenuItemTemplate cascade;
        cascade.text = "&Cascade";
        cascade.id = 57650;
        window.items.push_back(cascade);
        menu.items = {file, window};
        HMENU bar = tkx::ui::CreateMenuFromTemplate(menu);
        // Position 1 is the Window popup, so this depends on the order of menu.items.
        state.windowMenu = GetSubMenu(bar, 1);
        ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'N', static_cast<WORD>(kNew)}};
        state.accel = CreateAcceleratorTableA(keys, 1);
        // MDI keys such as Ctrl+F6 are tried first, then the application's own. True means the
        // message has been used up. The handles are read from state at each call, so the filter
        // can be set before the frame exists.
        ui.SetMessageFilter([this](MSG& m) {
            return TranslateMDISysAccel(state.client, &m) || TranslateAcceleratorA(state.frame, state.accel, &m);
        });
        // The returned handle is not needed, as WM_CREATE stores it. The screenshot test relies on
        // the position (10, 10).
        CreateWindowExA(0, "TkxAppFrame", "Converter", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 640, 480, nullptr, bar,
                        nullptr, nullptr);
        ui.Pump();
    }
    void TearDown() override
    {
        // The frame goes first, while app is still set for its last messages and the tool bar
        // still has its bitmap.
        DestroyWindow(state.frame);
        DestroyAcceleratorTable(state.accel);
        DeleteObject(state.images);
        app = nullptr;
    }
};

}  // namespace

TEST_F(SmallApplication, StartsReadyAndShowsWhatItDrew)
{
    EXPECT_EQ(ui.Title(state.frame), "Converter");
    EXPECT_EQ(ui.StatusText(state.statusBar), "Ready");
    EXPECT_EQ(ui.StatusText(state.statusBar, 1), "CAP");
    tkx::ui::ScreenImage shot = ui.Screenshot();
    // The status pane's text, as our GDI draws it with the same font into a bitmap of its own.
    RECT pane;
    // The pane's rectangle is relative to the status bar, so its corner is converted to screen
    // coordinates before it is used to index the screenshot.
    SendMessageA(state.statusBar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&pane));
    POINT origin{pane.left, pane.top};
    ClientToScreen(state.statusBar, &origin);
    int w = pane.right - pane.left, h = pane.bottom - pane.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(dc, bmp);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT text{3, 0, w - 3, h};
    DrawTextA(dc, "Ready", -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    // GDI may batch its drawing, so it is flushed before the bitmap's memory is read directly.
    GdiFlush();
    // Counts the pixels that differ. The mask drops the unused top byte, leaving 0xRRGGBB as the
    // screenshot returns it.
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += (static_cast<DWORD*>(bits)[y * w + x] & 0xFFFFFF) != shot.At(origin.x + x, origin.y + y);
    EXPECT_EQ(differing, 0);
    // The bitmap is still selected into the device context, so the context is deleted first.
    DeleteDC(dc);
    DeleteObject(bmp);

    // The tool bar's second image, the active caption.
    RECT item;
    // Index 1 is the Convert button, which uses image 1, so its centre must be red.
    SendMessageA(state.toolBar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(state.toolBar, &centre);
    EXPECT_EQ(shot.At(centre.x, centre.y), 0xA00000u);
    COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
    // The point lies 300 pixels right of and 6 below the frame's corner. A COLORREF keeps red in
    // its low byte, so the channels are swapped: 0x800000, a dark blue, becomes 0x000080.
    EXPECT_EQ(shot.At(10 + 300, 10 + 4 + 2), (GetRValue(caption) << 16) | (GetGValue(caption) << 8) | GetBValue(caption));
    tkx::test::TempDir dir;
    EXPECT_TRUE(ui.SaveScreenshot(dir / "start.png"));
}

TEST_F(SmallApplication, CommandsFollowTheUpdateStepAndTheMenuPromptsShowInTheStatusBar)
{
    // No course yet: converting is greyed, from the menu as from the harness.
    EXPECT_EQ(ui.MenuState(state.frame, kConvert), MF_GRAYED);
    EXPECT_FALSE(ui.Command(state.frame, kConvert));
    EXPECT_TRUE(ui.Trace("dialog ").empty());

    std::vector<std::string> prompts;
    ui.ClearTrace();
    // The accelerator sends WM_COMMAND without any menu selection. That is why two new courses
    // leave only one pair of prompts in the trace, from the Command call.
    ui.Key('N', true);  // the accelerator
    EXPECT_EQ(state.children, 1);
    EXPECT_TRUE(ui.Command(state.frame, kNew));
    EXPECT_EQ(state.children, 2);
    for (const std::string& line : ui.Trace("status "))
        prompts.push_back(line.substr(line.find("0 '")));
    EXPECT_EQ(prompts, (std::vector<std::string>{"0 'Create a new course window'", "0 'Ready'"}));
    EXPECT_EQ(ui.MenuState(state.frame, kConvert), MF_ENABLED);

    // The Window menu lists the children, the active one checked.
    char text[64];
    // Position 0 is Cascade and 1 the separator that the MDI client adds, so Course 1 is at 2 and
    // Course 2 at 3.
    GetMenuStringA(state.windowMenu, 3, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&2 Course 2");
    EXPECT_EQ(GetMenuState(state.windowMenu, 3, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);
    // Ctrl+F6 is handled by TranslateMDISysAccel in the message filter. From Course 2 it moves on
    // to Course 1, so the check mark goes to position 2.
    ui.Key(VK_F6, true);  // the next child
    EXPECT_EQ(GetMenuState(state.windowMenu, 2, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);
}

TEST_F(SmallApplication, TheProgressDialogRepaintsEveryStepWithoutAMessageLoop)
{
    // Converting needs an open course, otherwise the Command below would be refused.
    ui.Command(state.frame, kNew);
    ui.ClearTrace();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(ui.Command(state.frame, kConvert));
    std::string echo = testing::internal::GetCapturedStderr();
    // What the dialog showed once it was shown, in order: every text and position was painted
    // (and presented) before the next change.
    std::vector<std::string> shown;
    // The latest change that has not been painted yet. A paint of the label or the bar moves it to
    // shown; another change arriving first fails the test. Paints with nothing pending, such as
    // the first one after showing, are skipped.
    std::string pending;
    bool visible = false;
    for (const std::string& line : ui.Trace()) {
        // Calling rfind with position 0 tests for a prefix. Changes made before the dialog
        // appears, "Writing...Course Info" among them, are left out.
        if (line.rfind("show #32770 'Converting", 0) == 0)
            visible = true;
        if (!visible)
            continue;
        if (line.rfind("text STATIC#1165", 0) == 0 || line.rfind("progress ", 0) == 0) {
            EXPECT_TRUE(pending.empty()) << pending << " was not painted before " << line;
            pending = line;
        } else if (!pending.empty() && (line.rfind("paint STATIC#1165", 0) == 0 || line.rfind("paint msctls", 0) == 0)) {
            shown.push_back(pending);
            pending.clear();
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"progress msctls_progress32#1166 2 (1..6)",
                                               "text STATIC#1165 'Writing...Hole 1'",
                                               "progress msctls_progress32#1166 3 (1..6)",
                                               "text STATIC#1165 'Writing...Hole 2'",
                                               "progress msctls_progress32#1166 4 (1..6)",
                                               "text STATIC#1165 'Writing...Hole 3'",
                                               "progress msctls_progress32#1166 5 (1..6)",
                                               "text STATIC#1165 'Optimizing...'",
                                               "progress msctls_progress32#1166 6 (1..6)"}));
    // The status echo of a run without a screen: one line per change.
    EXPECT_NE(echo.find("[status] Converting 'Valley.kmx' to KVHMO game format...: Writing...Hole 2 | 3/6\n"),
              std::string::npos);
    // The text changes before the bar steps, so "Hole 2" is first echoed at 3/6, and
    // "Optimizing..." reaches 6/6 only with the last step.
    EXPECT_NE(echo.find("[status] Converting 'Valley.kmx' to KVHMO game format...: Optimizing... | 6/6\n"), std::string::npos);
}

TEST_F(SmallApplication, AModalDialogGetsItsScriptedChoiceWhileTheFrameIsDisabled)
{
    bool frameDisabled = false;
    // The action runs inside the Command call below, while the dialog is open, so capturing locals
    // by reference works.
    ui.AnswerDialog(
        [&](HWND d) {
            frameDisabled = !IsWindowEnabled(state.frame);
            // The setting starts at 1, so "Compact" shows that WM_INITDIALOG ran before the
            // action.
            EXPECT_EQ(tkx::ui::UiHarness::Text(GetDlgItem(d, 1014)), "Compact");
            SetFocus(GetDlgItem(d, 1014));
            // Moves the selection from index 1 to 0, which PreferencesProc stores when Return
            // presses OK.
            ui.Key(VK_UP);      // "None"
            ui.Key(VK_RETURN);  // the default button
        },
        "Preferences");
    EXPECT_TRUE(ui.Command(state.frame, kPreferences));
    EXPECT_TRUE(frameDisabled);
    EXPECT_EQ(state.compression, 0);
    EXPECT_TRUE(IsWindowEnabled(state.frame));
    // Dropped files do not reach a frame under a modal dialog.
    ui.AnswerDialog([&](HWND d) {
        EXPECT_FALSE(ui.Drop(state.frame, {"/data/a.kmx"}, true, POINT{100, 100}));
        // No button is pressed this time, so the action must end the dialog itself.
        EndDialog(d, IDCANCEL);
    });
    ui.Command(state.frame, kPreferences);
    EXPECT_TRUE(state.dropped.empty());
}

TEST_F(SmallApplication, DroppedFilesArriveInOrderWithTheCtrlKeyAsItWas)
{
    EXPECT_TRUE(ui.Drop(state.frame, {"/data/Valley.kmx", "/data/Pine.kmx"}, true, POINT{100, 100}));
    // The second drop comes without Ctrl and must be recorded as "open", which shows that the key
    // held for the first drop was released.
    EXPECT_TRUE(ui.Drop(state.frame, {"/home/user/Oak.kmx"}, false, POINT{100, 100}));
    EXPECT_EQ(state.dropped,
              (std::vector<std::string>{"convert /data/Valley.kmx", "convert /data/Pine.kmx", "open /home/user/Oak.kmx"}));
}
