// Text drawing for the forms: the filled rectangle, the text from its top left, the font kept.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/gdi/TKXDrawText.h"

namespace {

// A 32-bit top-down bitmap in a memory DC, read back pixel by pixel.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    DWORD* bits = nullptr;
    CBitmap* previous = nullptr;
    Canvas(int w, int h) : width(w), height(h)
    {
        dc.CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{40, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* p = nullptr;
        bitmap.Attach(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0));
        bits = static_cast<DWORD*>(p);
        previous = dc.SelectObject(&bitmap);
        dc.PatBlt(0, 0, w, h, WHITENESS);
    }
    ~Canvas() { dc.SelectObject(previous); }
    std::vector<DWORD> Pixels() const { return std::vector<DWORD>(bits, bits + width * height); }
    int width, height;
};

LOGFONTA Arial(LONG height)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    std::strcpy(lf.lfFaceName, "Arial");
    return lf;
}

}  // namespace

TEST(TKXDrawText, FillsTheRectangleDrawsFromItsTopLeftAndKeepsTheFont)
{
    CFont font;
    LOGFONTA lf = Arial(14);
    font.CreateFontIndirect(&lf);
    for (const char* text : {"", "Name: Pine", "Class: ZITextForm\nsecond line"}) {
        SCOPED_TRACE(text);
        Canvas c(120, 50);
        c.dc.SetBkColor(RGB(0, 0, 255));
        HGDIOBJ before = GetCurrentObject(c.dc, OBJ_FONT);
        RECT r{10, 5, 110, 45};
        TKX_DrawTextInRect(text, &c.dc, &r, &font);
        EXPECT_EQ(GetCurrentObject(c.dc, OBJ_FONT), before);
        // The same as filling, then drawing from the top left with the font.
        Canvas e(120, 50);
        e.dc.SetBkColor(RGB(0, 0, 255));
        e.dc.FillSolidRect(&r, RGB(0, 0, 255));
        CFont* old = e.dc.SelectObject(&font);
        RECT r2 = r;
        e.dc.DrawText(text, -1, &r2, DT_LEFT);
        e.dc.SelectObject(old);
        EXPECT_EQ(c.Pixels(), e.Pixels());
        int filled = 0;
        for (DWORD v : c.Pixels())
            filled += v != 0xFFFFFF;
        EXPECT_EQ(filled, 100 * 40);  // text only inside the filled rectangle
    }
}

TEST(TKXDrawText, FontMetricsComeFromAScreenCompatibleDCAndLeaveNothingSelected)
{
    CFont font;
    LOGFONTA lf = Arial(14);
    font.CreateFontIndirect(&lf);
    TEXTMETRICA tm{};
    TKX_GetFontMetrics(&font, &tm);
    EXPECT_EQ(tm.tmHeight, 14);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_EQ(tm.tmOverhang, 0);
    HGDIOBJ handle = font.m_hObject;
    EXPECT_TRUE(font.DeleteObject());  // not held by any DC any more
    EXPECT_EQ(GetObjectType(handle), 0u);
}
