// Window DCs on a bitmap: drawing starts at the DC's origin and stays inside its visible
// region, whatever clip region or viewport origin the program sets.
#include <gtest/gtest.h>

#include "platform/gdi/GdiSettings.h"
#include "platform/gdi/WinGdi.h"

namespace {

struct Backing {
    HBITMAP bitmap = nullptr;
    DWORD* bits = nullptr;
    int width = 40, height = 30;
    Backing()
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<DWORD*>(p);
    }
    ~Backing() { DeleteObject(bitmap); }
    DWORD At(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }
    int Count(DWORD colour) const
    {
        int n = 0;
        for (int i = 0; i < width * height; ++i)
            n += (bits[i] & 0xFFFFFF) == colour;
        return n;
    }
};

}  // namespace

TEST(WindowDC, DrawsFromItsOriginInsideItsVisibleRegionOnly)
{
    Backing b;
    HDC dc = tkx::gdi::CreateDCOnBitmap(b.bitmap);
    ASSERT_TRUE(dc);
    RECT visible{10, 5, 30, 25};
    ASSERT_TRUE(tkx::gdi::SetWindowDCGeometry(dc, POINT{10, 5}, &visible, 1));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{-100, -100, 100, 100};
    FillRect(dc, &all, red);
    EXPECT_EQ(b.Count(0xFF0000), 20 * 20);  // pixels are 0x00RRGGBB
    EXPECT_EQ(b.At(10, 5), 0xFF0000u);
    EXPECT_EQ(b.At(9, 5), 0u);

    // A removed clip region and a moved viewport do not widen it; a clip region counts from
    // the origin and narrows it.
    SelectClipRgn(dc, nullptr);
    SetViewportOrgEx(dc, -50, -50, nullptr);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &all, green);
    EXPECT_EQ(b.Count(0x00FF00), 20 * 20);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    HRGN r = CreateRectRgn(0, 0, 5, 5);
    SelectClipRgn(dc, r);
    FillRect(dc, &all, red);
    EXPECT_EQ(b.Count(0xFF0000), 25);
    EXPECT_EQ(b.At(14, 9), 0xFF0000u);
    EXPECT_EQ(b.At(15, 10), 0x00FF00u);
    HRGN back = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(GetClipRgn(dc, back), 1);
    RECT box;
    GetRgnBox(back, &box);
    EXPECT_EQ(box.right, 5);
    EXPECT_EQ(box.left, 0);
    RECT clip;
    GetClipBox(dc, &clip);
    EXPECT_EQ(clip.left, 0);
    EXPECT_EQ(clip.right, 5);
    POINT p{3, 4};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));

    DeleteObject(back);
    DeleteObject(r);
    DeleteObject(red);
    DeleteObject(green);
    DeleteDC(dc);
    HDC memory = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(tkx::gdi::SetWindowDCGeometry(memory, POINT{0, 0}, nullptr, 0));
    DeleteDC(memory);
}
