// The overview picture's road, pixel by pixel: an 8-bit cel keyed on index 0 drawn onto a white
// 16-bit DIB surface, copied to a window-sized memory DC, saved as a bitmap file that Pillow
// reads back; the software routine and the GDI fallback agree wherever both draw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "imaging/cels/ZCelDIB.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/surfaces/ZSurfaceDIB.h"
#include "imaging/surfaces/tests/support/SurfaceTestSupport.h"
#include "platform/afx/File.h"

using tkx::test::LogCapture;
using tkx::test::SurfaceLog;
using tkx::test::MakeDIB8;
using tkx::test::TestColour;
using tkx::test::To555;

namespace {

const int kWidth = 23, kHeight = 17;  // odd sizes: padded rows on both sides

DWORD CoursePixel(int x, int y) { return DWORD((x * 7 + y * 13) % 37 == 0 ? 0 : 1 + (x * 5 + y * 3) % 200); }

// A channel of a 5-5-5 value as the display shows it (the five bits repeated into eight).
BYTE Widen5(DWORD v) { return static_cast<BYTE>((v << 3) | (v >> 2)); }

COLORREF Shown(WORD v555) { return RGB(Widen5((v555 >> 10) & 31), Widen5((v555 >> 5) & 31), Widen5(v555 & 31)); }

// What the overview shows at (x, y): white for the key, else the colour cut to 5-5-5.
COLORREF ExpectedColour(int x, int y)
{
    DWORD i = CoursePixel(x, y);
    if (i == 0)
        return RGB(255, 255, 255);
    RGBQUAD c = TestColour(static_cast<int>(i));
    return Shown(To555(c.rgbRed, c.rgbGreen, c.rgbBlue));
}

std::unique_ptr<ZSurfaceDIB> OverviewSurface()
{
    auto surface = std::make_unique<ZSurfaceDIB>();
    RECT bounds = {0, 0, kWidth, kHeight};
    surface->Create(&bounds, 16, nullptr);
    EXPECT_EQ(surface->FillRect(nullptr, WHITENESS), S_OK);
    return surface;
}

}  // namespace

TEST(OverviewDraw, AKeyedEightBitCelShowsItsColoursOverWhite)
{
    TKX_ResetSurfaceFallbackCounts();
    LogCapture log(SurfaceLog());
    ZBlitFX key;
    key.m_flags = DDBLT_KEYSRCOVERRIDE;
    key.m_fx.ddckSrcColorkey = DDCOLORKEY{0, 0};
    ZCelDIB cel(0, 0, MakeDIB8(kWidth, kHeight, CoursePixel), nullptr, &key);
    RECT picture = {0, 0, kWidth, kHeight};

    // The software routine, as the view renders.
    auto software = OverviewSurface();
    cel.Draw(software.get(), &picture, nullptr, nullptr);
    EXPECT_EQ(log.Logged(), "");

    // The GDI fallback: the same cel without its key has no routine and goes through GDI.
    ZCelDIB unkeyed(0, 0, MakeDIB8(kWidth, kHeight, CoursePixel), nullptr, nullptr);
    auto gdi = OverviewSurface();
    unkeyed.Draw(gdi.get(), &picture, nullptr, nullptr);
    EXPECT_EQ(log.Count("ZSurfaceDIB(...ZDIB...)::DrawOn: No custom blitter, slow system blitter used.\n"), 1);

    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            DWORD s = software->GetPixi()->GetPixel(x, y);
            DWORD g = gdi->GetPixi()->GetPixel(x, y);
            DWORD i = CoursePixel(x, y);
            RGBQUAD c = TestColour(static_cast<int>(i));
            ASSERT_EQ(s, i == 0 ? 0x7FFFu : To555(c.rgbRed, c.rgbGreen, c.rgbBlue)) << x << "," << y;
            // GDI has no key, so it draws index 0 too; elsewhere both paths agree.
            ASSERT_EQ(g, To555(c.rgbRed, c.rgbGreen, c.rgbBlue)) << x << "," << y;
        }

    // The window: a memory DC of the window's size, wrapped in a DC surface for the copy.
    HDC screen = GetDC(nullptr);
    HDC window = CreateCompatibleDC(screen);
    HBITMAP backing = CreateCompatibleBitmap(screen, kWidth + 10, kHeight + 6);
    ReleaseDC(nullptr, screen);
    HGDIOBJ previous = SelectObject(window, backing);
    PatBlt(window, 0, 0, kWidth + 10, kHeight + 6, BLACKNESS);
    {
        ZSurfaceDC view(window, nullptr);
        view.DrawOn(&picture, software.get(), &picture, nullptr);
    }
    for (int y = 0; y < kHeight + 6; ++y)
        for (int x = 0; x < kWidth + 10; ++x) {
            COLORREF expected = x < kWidth && y < kHeight ? ExpectedColour(x, y) : RGB(0, 0, 0);
            ASSERT_EQ(GetPixel(window, x, y), expected) << x << "," << y;
        }

    // Saved as a bitmap file of the window's pixels, Pillow reads the same colours.
    ZDIB shot;
    ASSERT_TRUE(shot.Create(24, kWidth + 10, kHeight + 6));
    for (int y = 0; y < kHeight + 6; ++y)
        for (int x = 0; x < kWidth + 10; ++x) {
            COLORREF c = GetPixel(window, x, y);
            tkx::test::SetPixel(*shot.GetPixi(), x, y, DWORD(GetBValue(c)) | GetGValue(c) << 8 | GetRValue(c) << 16);
        }
    SelectObject(window, previous);
    DeleteObject(backing);
    DeleteDC(window);

    std::string bmp = log.dir / "overview.bmp";
    {
        CFile file;
        ASSERT_TRUE(file.Open(bmp.c_str(), CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(shot.Save(&file));
        file.Close();
    }
    std::string script = log.dir / "read.py";
    tkx::test::WriteFile(script, std::string("import sys\nfrom PIL import Image\n"
                                             "im = Image.open(sys.argv[1]).convert('RGB')\n"
                                             "w, h = im.size\nprint(w, h)\n"
                                             "for y in range(h):\n"
                                             "    print(' '.join('%02x%02x%02x' % im.getpixel((x, y)) for x in range(w)))\n"));
    int status = -1;
    std::string out = tkx::test::RunCommand(std::string(tkx::test::DebianPython()) + " " + script + " " + bmp, &status);
    ASSERT_EQ(status, 0) << out;
    std::ostringstream expected;
    expected << kWidth + 10 << " " << kHeight + 6 << "\n";
    for (int y = 0; y < kHeight + 6; ++y) {
        for (int x = 0; x < kWidth + 10; ++x) {
            COLORREF c = x < kWidth && y < kHeight ? ExpectedColour(x, y) : RGB(0, 0, 0);
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
            expected << (x ? " " : "") << hex;
        }
        expected << "\n";
    }
    EXPECT_EQ(out, expected.str());
}
