// Painting: update regions, children clipped to their visible part, synchronous UpdateWindow, our
// frames, and screenshots of the presented windows (exact pixels; PNG and BMP read back).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "TempDir.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/backend/ImageFiles.h"
#include "platform/ui/harness/MessageRecorder.h"
#include "platform/ui/harness/UiHarness.h"

using tkx::ui::MessageRecorder;
using tkx::ui::ScreenImage;

namespace {

DWORD Px(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

class Painting : public ::testing::Test {
protected:
    tkx::ui::UiHarness ui;
    MessageRecorder rec{"TkxPaintTest"};
    std::vector<RECT> painted;  // rcPaint of each WM_PAINT, by window order of `colors`
    std::map<HWND, COLORREF> colors;

    void SetUp() override
    {
        rec.SetHandler([this](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
            if (m == WM_ERASEBKGND) {
                *r = 1;  // the paint below covers everything
                return true;
            }
            if (m != WM_PAINT)
                return false;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            painted.push_back(ps.rcPaint);
            RECT all{-1000, -1000, 1000, 1000};
            HBRUSH b = CreateSolidBrush(colors.count(h) ? colors[h] : RGB(255, 255, 255));
            FillRect(dc, &all, b);  // clipped to what it may draw on
            DeleteObject(b);
            EndPaint(h, &ps);
            *r = 0;
            return true;
        });
    }

    HWND Make(DWORD style, RECT r, HWND parent, COLORREF color, DWORD ex = 0)
    {
        HWND h = CreateWindowExA(ex, rec.ClassName(), "Paint", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 parent, nullptr, nullptr, nullptr);
        colors[h] = color;
        return h;
    }
};

}  // namespace

TEST_F(Painting, ScreenshotShowsThePaintedWindowsInZOrderOverTheDesktop)
{
    HWND a = Make(WS_POPUP | WS_VISIBLE, RECT{10, 10, 110, 60}, nullptr, RGB(255, 0, 0));
    HWND b = Make(WS_POPUP | WS_VISIBLE, RECT{60, 30, 160, 80}, nullptr, RGB(0, 0, 255));
    ui.Pump();
    ScreenImage s = ui.Screenshot();
    ASSERT_EQ(s.width, 1024);
    ASSERT_EQ(s.height, 768);
    DWORD desktop = Px(GetSysColor(COLOR_DESKTOP));
    EXPECT_EQ(s.At(5, 5), desktop);
    EXPECT_EQ(s.At(10, 10), 0xFF0000u);
    EXPECT_EQ(s.At(109, 29), 0xFF0000u);
    EXPECT_EQ(s.At(59, 59), 0xFF0000u);
    EXPECT_EQ(s.At(110, 10), desktop);
    EXPECT_EQ(s.At(70, 40), 0x0000FFu);  // b is on top where they overlap
    EXPECT_EQ(s.At(159, 79), 0x0000FFu);
    EXPECT_EQ(s.At(160, 80), desktop);

    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    s = ui.Screenshot();
    EXPECT_EQ(s.At(70, 40), 0xFF0000u);
    ShowWindow(a, SW_HIDE);
    s = ui.Screenshot();
    EXPECT_EQ(s.At(20, 20), desktop);
    EXPECT_EQ(s.At(70, 40), 0x0000FFu);
    MoveWindow(b, 300, 300, 100, 50, TRUE);
    s = ui.Screenshot();
    EXPECT_EQ(s.At(70, 40), desktop);
    EXPECT_EQ(s.At(300, 300), 0x0000FFu);
    DestroyWindow(b);
    s = ui.Screenshot();
    EXPECT_EQ(s.At(300, 300), desktop);
}

TEST_F(Painting, UpdateRegionsAndSynchronousUpdate)
{
    HWND w = Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100}, nullptr, RGB(0, 128, 0));
    ui.Pump();
    painted.clear();
    RECT r{10, 20, 30, 40};
    InvalidateRect(w, &r, FALSE);
    RECT u;
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
    EXPECT_TRUE(EqualRect(&u, &r));
    colors[w] = RGB(255, 255, 0);
    UpdateWindow(w);  // paints at once, without a message loop
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_TRUE(EqualRect(&painted[0], &r));
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
    ScreenImage s = ui.Screenshot();
    EXPECT_EQ(s.At(10, 20), 0xFFFF00u);  // only the invalid part was drawn on
    EXPECT_EQ(s.At(29, 39), 0xFFFF00u);
    EXPECT_EQ(s.At(30, 40), 0x008000u);
    EXPECT_EQ(s.At(9, 20), 0x008000u);
    UpdateWindow(w);
    EXPECT_EQ(painted.size(), 1u);  // nothing left to paint
    ValidateRect(w, nullptr);
    InvalidateRect(w, nullptr, TRUE);
    ValidateRect(w, nullptr);
    ui.Pump();
    EXPECT_EQ(painted.size(), 1u);
}

TEST_F(Painting, ChildrenAreClippedToTheirVisiblePart)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, RECT{100, 100, 300, 200}, nullptr, RGB(255, 255, 255));
    // A child reaching beyond its parent, and an overlapping sibling that clips siblings.
    HWND c1 = Make(WS_CHILD | WS_VISIBLE, RECT{150, 10, 250, 60}, top, RGB(255, 0, 0));
    HWND c2 = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, RECT{10, 10, 60, 60}, top, RGB(0, 255, 0));
    HWND c3 = Make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, RECT{40, 40, 90, 90}, top, RGB(0, 0, 255));
    ui.Pump();
    ScreenImage s = ui.Screenshot();
    EXPECT_EQ(s.At(100 + 199, 100 + 10), 0xFF0000u);  // c1 up to the parent's edge
    EXPECT_EQ(s.At(100 + 200, 100 + 10), Px(GetSysColor(COLOR_DESKTOP)));
    EXPECT_EQ(s.At(100 + 45, 100 + 45), 0x00FF00u);  // c2 is above c3 (earlier in the z-order)
    EXPECT_EQ(s.At(100 + 70, 100 + 70), 0x0000FFu);
    EXPECT_EQ(s.At(100 + 100, 100 + 80), 0xFFFFFFu);  // the parent, clipped around its children

    // Hiding a child exposes what was under it; the parent repaints there.
    ShowWindow(c2, SW_HIDE);
    UpdateWindow(top);
    s = ui.Screenshot();
    EXPECT_EQ(s.At(100 + 20, 100 + 20), 0xFFFFFFu);
    EXPECT_EQ(s.At(100 + 45, 100 + 45), 0x0000FFu);
    (void)c1;
    (void)c3;
}

TEST_F(Painting, FramesAreDrawnInTheWindowsPixels)
{
    HWND w = CreateWindowExA(0, rec.ClassName(), "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    colors[w] = RGB(255, 255, 255);
    ui.Pump();
    ScreenImage s = ui.Screenshot();
    // Outer edge: light grey top-left, black bottom-right; the active caption colour below it.
    EXPECT_EQ(s.At(20, 20), Px(GetSysColor(COLOR_3DLIGHT)));
    EXPECT_EQ(s.At(20 + 299, 20 + 199), Px(GetSysColor(COLOR_3DDKSHADOW)));
    EXPECT_EQ(s.At(20 + 150, 20 + 4 + 1), Px(GetSysColor(COLOR_ACTIVECAPTION)));
    EXPECT_EQ(s.At(20 + 150, 20 + 4 + 19 + 5), 0xFFFFFFu);
    // Another active window turns this caption inactive.
    HWND other = CreateWindowExA(0, rec.ClassName(), "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 20, 200, 100,
                                 nullptr, nullptr, nullptr, nullptr);
    ui.Pump();
    s = ui.Screenshot();
    EXPECT_EQ(s.At(20 + 150, 20 + 4 + 1), Px(GetSysColor(COLOR_INACTIVECAPTION)));
    (void)other;
}

TEST_F(Painting, ScreenshotFilesReadBackAsTheSamePixels)
{
    Make(WS_POPUP | WS_VISIBLE, RECT{1, 2, 5, 4}, nullptr, RGB(12, 34, 56));
    ui.Pump();
    tkx::test::TempDir dir;
    std::string png = dir / "shot.png", bmp = dir / "shot.bmp";
    ASSERT_TRUE(ui.SaveScreenshot(png));
    ASSERT_TRUE(ui.SaveScreenshot(bmp));
    ScreenImage s = ui.Screenshot();
    // An independent reader (Pillow) checks both files.
    std::string script = dir / "check.py";
    std::ofstream(script) << "import sys\n"
                             "from PIL import Image\n"
                             "for name in sys.argv[1:]:\n"
                             "    im = Image.open(name).convert('RGB')\n"
                             "    print(im.size[0], im.size[1], *im.getpixel((1, 2)), *im.getpixel((0, 0)), *im.getpixel((4, 3)))\n";
    std::string command = "/usr/bin/python3 " + script + " " + png + " " + bmp + " > " + (dir / "out.txt");
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir / "out.txt");
    DWORD desktop = s.At(0, 0);
    for (int file = 0; file < 2; ++file) {
        int w = 0, h = 0, r = 0, g = 0, b = 0, r0 = 0, g0 = 0, b0 = 0, r4 = 0, g4 = 0, b4 = 0;
        in >> w >> h >> r >> g >> b >> r0 >> g0 >> b0 >> r4 >> g4 >> b4;
        EXPECT_EQ(w, 1024) << file;
        EXPECT_EQ(h, 768) << file;
        EXPECT_EQ((r << 16) | (g << 8) | b, 0x0C2238) << file;
        EXPECT_EQ(static_cast<DWORD>((r0 << 16) | (g0 << 8) | b0), desktop) << file;
        EXPECT_EQ(static_cast<DWORD>((r4 << 16) | (g4 << 8) | b4), s.At(4, 3)) << file;
    }
    EXPECT_TRUE(tkx::ui::EncodePng(ScreenImage{}).empty());
}

// A scroll moves what is drawn and repaints only what it uncovers; where the picture cannot be
// moved (part hidden, or children inside) the area is painted afresh. Either way the screen shows
// the content at its new offset, and children move with it.
TEST_F(Painting, ScrollingMovesThePictureAndRepaintsWhatItUncovers)
{
    POINT offset{0, 0};  // the scrolled content's origin
    HWND child = nullptr;
    auto content = [&](int x, int y) {
        return RGB(((x + offset.x) / 10) * 16 & 0xFF, ((y + offset.y) / 10) * 16 & 0xFF, 128);
    };
    rec.SetHandler([&](HWND h, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m == WM_ERASEBKGND) {
            *r = 1;
            return true;
        }
        if (m != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (h == child) {
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dc, &ps.rcPaint, red);
            DeleteObject(red);
        } else {
            painted.push_back(ps.rcPaint);
            for (int y = ps.rcPaint.top; y < ps.rcPaint.bottom; ++y)
                for (int x = ps.rcPaint.left; x < ps.rcPaint.right; ++x)
                    SetPixelV(dc, x, y, content(x, y));
        }
        EndPaint(h, &ps);
        *r = 0;
        return true;
    });
    struct Case {
        const char* name;
        int dx, dy;
        bool clipped;    // the view reaches beyond its parent
        bool withChild;  // a child moves with the content
        RECT uncovered;  // what a movable picture leaves to paint
    } cases[] = {
        {"down the content", 0, -15, false, false, RECT{0, 85, 200, 100}},
        {"back up", 0, 20, false, false, RECT{0, 0, 200, 20}},
        {"sideways", -30, 0, false, false, RECT{170, 0, 200, 100}},
        {"part hidden", 7, -9, true, false, RECT{}},
        {"with a child", 0, -15, false, true, RECT{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        offset = POINT{0, 0};
        HWND top = Make(WS_POPUP | WS_VISIBLE, RECT{50, 50, 350, 250}, nullptr, RGB(255, 255, 255));
        HWND view = Make(WS_CHILD | WS_VISIBLE, c.clipped ? RECT{150, 150, 350, 250} : RECT{20, 20, 220, 120}, top, 0);
        child = c.withChild ? Make(WS_CHILD | WS_VISIBLE, RECT{40, 30, 60, 50}, view, RGB(255, 0, 0)) : nullptr;
        UpdateWindow(top);
        painted.clear();
        RECT update{};
        int kind = ScrollWindowEx(view, c.dx, c.dy, nullptr, nullptr, nullptr, &update,
                                  SW_INVALIDATE | SW_ERASE | SW_SCROLLCHILDREN);
        offset = POINT{offset.x - c.dx, offset.y - c.dy};
        UpdateWindow(top);
        if (!IsRectEmpty(&c.uncovered)) {
            EXPECT_EQ(kind, SIMPLEREGION);
            EXPECT_TRUE(EqualRect(&update, &c.uncovered));
            ASSERT_EQ(painted.size(), 1u);
            EXPECT_TRUE(EqualRect(&painted[0], &c.uncovered));
        }
        POINT origin{0, 0};
        ClientToScreen(view, &origin);
        RECT shown{};
        GetClientRect(view, &shown);
        shown.right = std::min<LONG>(shown.right, 350 - origin.x);  // the parent's edge
        shown.bottom = std::min<LONG>(shown.bottom, 250 - origin.y);
        RECT childAt{};
        if (child) {
            GetWindowRect(child, &childAt);
            OffsetRect(&childAt, -origin.x, -origin.y);
            EXPECT_EQ(childAt.top, 30 + c.dy);
        }
        ScreenImage s = ui.Screenshot();
        int wrong = 0;
        for (int y = 0; y < shown.bottom; ++y)
            for (int x = 0; x < shown.right; ++x) {
                POINT p{x, y};
                DWORD want = child && PtInRect(&childAt, p) ? 0xFF0000u : Px(content(x, y));
                wrong += s.At(origin.x + x, origin.y + y) != want;
            }
        EXPECT_EQ(wrong, 0);
        DestroyWindow(top);
    }
}
