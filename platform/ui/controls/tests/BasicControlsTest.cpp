// Statics, buttons and progress bars: changed texts and positions paint and present at once,
// their pixels compared with the same drawing through our GDI, and clicking buttons.
#include <gtest/gtest.h>

#include "platform/ui/WinUser.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/core/UiInput.h"
#include "platform/ui/harness/MessageRecorder.h"
#include "platform/ui/harness/UiHarness.h"

using tkx::ui::MessageRecorder;
using tkx::ui::ScreenImage;

namespace {

DWORD Px(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// The dialog font as dialogs make it: 8 points of "MS Sans Serif", at 96 pixels per inch.
HFONT DialogFont() { return CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif"); }

// What a left-aligned static of this size shows: its text in the window-text colour on the
// face colour, drawn here through our GDI into a bitmap of its own.
std::vector<DWORD> ExpectedStatic(const std::string& text, int width, int height, HFONT font)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    RECT r{0, 0, width, height};
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextA(dc, text.c_str(), -1, &r, DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS);
    GdiFlush();
    std::vector<DWORD> out(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + width * height);
    for (DWORD& p : out)
        p &= 0xFFFFFF;
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBmp);
    DeleteObject(bmp);
    DeleteDC(dc);
    return out;
}

std::vector<DWORD> Region(const ScreenImage& s, RECT r)
{
    std::vector<DWORD> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            out.push_back(s.At(x, y));
    return out;
}

class BasicControls : public ::testing::Test {
protected:
    tkx::ui::UiHarness ui;
    MessageRecorder rec{"TkxControlsParent"};
    HWND parent = nullptr;
    HFONT font = DialogFont();

    void SetUp() override
    {
        parent = CreateWindowExA(0, rec.ClassName(), "Parent", WS_POPUP | WS_VISIBLE, 100, 100, 400, 200, nullptr, nullptr,
                                 nullptr, nullptr);
        ui.Pump();
    }
    void TearDown() override { DeleteObject(font); }

    HWND Make(const char* cls, const char* text, DWORD style, RECT r, int id)
    {
        HWND h = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                                 nullptr);
        SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return h;
    }
};

}  // namespace

TEST_F(BasicControls, AVisibleStaticRepaintsAndPresentsAtOnce)
{
    HWND s = Make("STATIC", "Prompt Goes Here...", SS_LEFT, RECT{10, 8, 278, 20}, 1165);
    ui.Pump();
    ui.ClearTrace();
    // No message loop from here on: the conversion pumps nothing.
    SetWindowTextA(s, "Writing...Hole 3");
    std::vector<std::string> lines;
    for (const std::string& l : ui.Trace())
        if (l.find("STATIC#1165") != std::string::npos || l.rfind("present", 0) == 0)
            lines.push_back(l.substr(0, l.find(' ')));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "text");
    EXPECT_EQ(lines[1], "paint");
    EXPECT_EQ(lines[2], "present");
    ScreenImage shot = ui.Screenshot();
    EXPECT_EQ(Region(shot, RECT{110, 108, 378, 120}), ExpectedStatic("Writing...Hole 3", 268, 12, font));

    // A hidden static only keeps its text.
    ShowWindow(s, SW_HIDE);
    ui.ClearTrace();
    SetWindowTextA(s, "Hidden");
    EXPECT_TRUE(ui.Trace("paint ").empty());
    EXPECT_EQ(tkx::ui::UiHarness::Text(s), "Hidden");
}

TEST_F(BasicControls, AProgressBarRepaintsAtEveryPositionAndStepsAsAskedSynchronously)
{
    HWND bar = Make(PROGRESS_CLASSA, "", WS_BORDER, RECT{10, 40, 212, 56}, 1166);
    EXPECT_EQ(SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(1, 21)), MAKELONG(0, 100));
    SendMessageA(bar, PBM_SETSTEP, 1, 0);
    ui.Pump();
    ui.ClearTrace();
    for (int i = 0; i < 20; ++i)
        SendMessageA(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 21);
    std::vector<std::string> progress = ui.Trace("progress ");
    ASSERT_EQ(progress.size(), 20u);
    EXPECT_EQ(progress.front(), "progress msctls_progress32#1166 2 (1..21)");
    EXPECT_EQ(progress.back(), "progress msctls_progress32#1166 21 (1..21)");
    EXPECT_EQ(ui.Trace("paint msctls_progress32#1166").size(), 20u);
    PBRANGE range{};
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 1);
    EXPECT_EQ(range.iHigh, 21);

    // Full: the blocks run to the end of the bar inside its edge; half: half of it. The
    // control is 202 x 16 with a border and a static edge: client 198 x 12, the bar 196 x 10
    // inside a one-pixel margin, blocks 6 wide with gaps of 2.
    ScreenImage shot = ui.Screenshot();
    DWORD bar_colour = Px(GetSysColor(COLOR_HIGHLIGHT)), face = Px(GetSysColor(COLOR_3DFACE));
    int x0 = 100 + 10 + 2 + 1, y0 = 100 + 40 + 2 + 1;
    EXPECT_EQ(shot.At(x0, y0), bar_colour);
    EXPECT_EQ(shot.At(x0 + 5, y0 + 9), bar_colour);
    EXPECT_EQ(shot.At(x0 + 6, y0 + 5), face);  // the gap after the first block
    EXPECT_EQ(shot.At(x0 + 8, y0 + 5), bar_colour);
    EXPECT_EQ(shot.At(x0 + 195, y0 + 5), bar_colour);
    EXPECT_EQ(shot.At(x0 - 1, y0 - 1), face);  // the margin around the bar
    EXPECT_EQ(shot.At(x0, y0 + 10), face);
    SendMessageA(bar, PBM_SETPOS, 11, 0);  // half way
    shot = ui.Screenshot();
    EXPECT_EQ(shot.At(x0 + 90, y0 + 5), bar_colour);
    EXPECT_EQ(shot.At(x0 + 120, y0 + 5), face);
    // Positions outside the range are clamped; a step past the end starts over.
    EXPECT_EQ(SendMessageA(bar, PBM_SETPOS, 99, 0), 11);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 21);
    SendMessageA(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 2);
}

TEST_F(BasicControls, ButtonsClickCheckAndNotify)
{
    HWND check = Make("BUTTON", "&Check", BS_AUTOCHECKBOX | WS_TABSTOP, RECT{10, 10, 110, 30}, 10);
    HWND r1 = Make("BUTTON", "One", BS_AUTORADIOBUTTON | WS_GROUP, RECT{10, 40, 110, 60}, 11);
    HWND r2 = Make("BUTTON", "Two", BS_AUTORADIOBUTTON, RECT{10, 60, 110, 80}, 12);
    HWND push = Make("BUTTON", "Push", BS_PUSHBUTTON, RECT{200, 10, 275, 33}, 13);
    ui.Pump();
    rec.Clear();
    ui.Click(check, POINT{5, 5});
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(GetFocus(), check);
    ui.Key(VK_SPACE);
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    size_t clicks = 0;
    for (const auto& e : rec.Entries())
        if (e.message == WM_COMMAND && LOWORD(e.wParam) == 10 && HIWORD(e.wParam) == BN_CLICKED &&
            reinterpret_cast<HWND>(e.lParam) == check)
            ++clicks;
    EXPECT_EQ(clicks, 2u);

    ui.Click(r1, POINT{5, 5});
    ui.Click(r2, POINT{5, 5});
    EXPECT_EQ(SendMessageA(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(r2, BM_GETCHECK, 0, 0), BST_CHECKED);

    // A press released outside the button is no click; a disabled button takes none.
    rec.Clear();
    POINT in{10, 10};
    ClientToScreen(push, &in);
    POINT away{in.x + 150, in.y + 100};
    tkx::ui::DeliverMouse(WM_LBUTTONDOWN, in, MK_LBUTTON);
    tkx::ui::DeliverMouse(WM_MOUSEMOVE, away, MK_LBUTTON);
    tkx::ui::DeliverMouse(WM_LBUTTONUP, away, 0);
    ui.Pump();
    EnableWindow(push, FALSE);
    ui.Click(push, POINT{10, 10});
    SendMessageA(push, BM_CLICK, 0, 0);
    EXPECT_EQ(rec.Count(WM_COMMAND), 0u);
    EnableWindow(push, TRUE);
    SendMessageA(push, BM_CLICK, 0, 0);
    EXPECT_EQ(rec.Count(WM_COMMAND), 1u);
}
