// Surfaces on real memory DCs and DIB sections: drawing sections and their palette and origin,
// placement of whole-source draws, empty rectangles, the software path and the GDI fallback
// with its log lines, DIB surface creation and palette realization.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SurfaceTestSupport.h"
#include "imaging/blit/ZBlitFX.h"
#include "imaging/palette/ZPalette.h"
#include "imaging/surfaces/ZSurfaceDDFlip.h"
#include "imaging/surfaces/ZSurfaceDIB.h"
#include "platform/afx/Exceptions.h"
#include "platform/gdi/GdiSettings.h"

using tkx::test::LogCapture;
using tkx::test::SurfaceLog;
using tkx::test::MakeDIB8;
using tkx::test::TestColour;
using tkx::test::To555;

namespace {

const char kFromDIB[] = "ZSurfaceDIB(...ZDIB...)::DrawOn: No custom blitter, slow system blitter used.\n";
const char kFromSurface[] = "ZSurfaceDIB(...ZSurface...)::DrawOn: No custom blitter, slow system blitter used.\n";

// A memory DC holding a 32-bit bitmap of the size; both deleted at the end.
struct MemoryDC {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
    MemoryDC(int width, int height)
    {
        dc = CreateCompatibleDC(nullptr);
        HDC screen = GetDC(nullptr);
        bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        previous = SelectObject(dc, bitmap);
    }
    ~MemoryDC()
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

std::unique_ptr<ZSurfaceDIB> MakeSurface(LONG width, LONG height, SHORT bits, ZPalette* palette = nullptr)
{
    auto surface = std::make_unique<ZSurfaceDIB>();
    RECT bounds = {0, 0, width, height};
    surface->Create(&bounds, bits, palette);
    return surface;
}

DWORD PixelAt(ZSurfaceDIB& s, int x, int y) { return s.GetPixi()->GetPixel(x, y); }

// A palette of 256 entries, entry i = (i, 255 - i, 7).
HPALETTE MakePalette()
{
    std::vector<BYTE> block(4 + 256 * 4);
    LOGPALETTE* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        log->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7, 0};
    return CreatePalette(log);
}

}  // namespace

TEST(SurfaceSections, NestedSectionsTakeAndGiveBackTheDCAndPaletteOnce)
{
    MemoryDC memory(8, 8);
    ZPalette palette;
    ASSERT_EQ(palette.SetPalette(MakePalette()), 0);
    HGDIOBJ original = GetCurrentObject(memory.dc, OBJ_PAL);
    ZSurfaceDC surface(memory.dc, &palette);

    EXPECT_FALSE(surface.IsDrawing());
    EXPECT_EQ(surface.GetDC(), nullptr);
    EXPECT_EQ(surface.BeginDraw(), 1u);
    EXPECT_EQ(surface.BeginDraw(), 2u);
    EXPECT_EQ(surface.GetDC(), memory.dc);
    EXPECT_EQ(GetCurrentObject(memory.dc, OBJ_PAL), palette.GetHandle());
    EXPECT_EQ(surface.EndDraw(), 1u);
    // The inner close keeps the DC and its palette.
    EXPECT_TRUE(surface.IsDrawing());
    EXPECT_EQ(GetCurrentObject(memory.dc, OBJ_PAL), palette.GetHandle());
    EXPECT_EQ(surface.EndDraw(), 0u);
    EXPECT_FALSE(surface.HasDC());
    EXPECT_EQ(GetCurrentObject(memory.dc, OBJ_PAL), original);

    // Unmatched closes are ignored: the next section takes the DC again.
    EXPECT_EQ(surface.EndDraw(), 0u);
    EXPECT_EQ(surface.EndDraw(), 0u);
    EXPECT_EQ(surface.BeginDraw(), 1u);
    EXPECT_EQ(GetCurrentObject(memory.dc, OBJ_PAL), palette.GetHandle());
    EXPECT_EQ(surface.EndDraw(), 0u);
    EXPECT_EQ(GetCurrentObject(memory.dc, OBJ_PAL), original);
}

TEST(SurfaceSections, ASurfaceWithoutADCOpensNoSection)
{
    ZSurfaceDC surface;
    EXPECT_EQ(surface.BeginDraw(), 0u);
    EXPECT_FALSE(surface.IsDrawing());
    EXPECT_EQ(surface.EndDraw(), 0u);
    {
        ZSurfaceDrawGuard guard(&surface);
        EXPECT_EQ(guard.GetDC(), nullptr);
    }
    ZSurfaceDrawGuard none(nullptr);
    EXPECT_EQ(none.GetDC(), nullptr);
    EXPECT_EQ(surface.GetNesting(), 0u);
}

TEST(SurfaceSections, TheSectionMovesTheViewportToTheBoundsOrigin)
{
    ZSurfaceDIB surface;
    RECT bounds = {10, 20, 30, 40};
    surface.Create(&bounds, 16, nullptr);
    HDC dc = surface.XGetTemporaryDC();
    POINT origin = {1, 1};
    {
        ZSurfaceDrawGuard guard(&surface);
        EXPECT_EQ(guard.GetDC(), dc);
        GetViewportOrgEx(dc, &origin);
        EXPECT_EQ(origin.x, -10);
        EXPECT_EQ(origin.y, -20);
    }
    GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);

    // A fill of the bounds' top-left pixel in surface coordinates lands on pixel (0, 0).
    ASSERT_EQ(surface.FillRect(nullptr, BLACKNESS), S_OK);
    RECT corner = {10, 20, 11, 21};
    ASSERT_EQ(surface.FillRect(&corner, WHITENESS), S_OK);
    EXPECT_EQ(PixelAt(surface, 0, 0), 0x7FFFu);
    EXPECT_EQ(PixelAt(surface, 1, 0), 0u);
    EXPECT_EQ(PixelAt(surface, 0, 1), 0u);

    // The software path maps the same way: a bitmap drawn at (11, 21) lands on pixel (1, 1).
    ZDIB dib;
    ASSERT_TRUE(dib.Create(16, 1, 1));
    tkx::test::SetPixel(*dib.GetPixi(), 0, 0, 0x1234);
    surface.DrawOn(11, 21, &dib, nullptr);
    EXPECT_EQ(PixelAt(surface, 1, 1), 0x1234u);
    EXPECT_EQ(PixelAt(surface, 0, 0), 0x7FFFu);
}

TEST(SurfaceDC, BoundsAreTheWindowExtentAndDepthTheDisplays)
{
    MemoryDC memory(50, 40);
    ZSurfaceDC surface(memory.dc, nullptr);
    const RECT& b = surface.GetBounds();
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.right, 1);
    EXPECT_EQ(b.bottom, 1);
    EXPECT_EQ(surface.GetDepth(), tkx::gdi::ScreenBitsPerPixel());
    EXPECT_TRUE(surface.GetRealizePalette());
    EXPECT_EQ(surface.GetMemorySize(), 4u);
    // The named kinds exist as class records.
    EXPECT_TRUE(RUNTIME_CLASS(ZSurfaceWindow)->IsDerivedFrom(RUNTIME_CLASS(ZSurfaceDC)));
    EXPECT_TRUE(RUNTIME_CLASS(ZSurfaceDDFlip)->IsDerivedFrom(RUNTIME_CLASS(ZSurfaceDirect)));
    EXPECT_STREQ(RUNTIME_CLASS(ZSurfaceDDFlip)->m_lpszClassName, "ZSurfaceDDFlip");
}

TEST(SurfaceDC, DefaultColoursAreSetOnTheSectionsDC)
{
    MemoryDC memory(4, 4);
    SetTextColor(memory.dc, RGB(1, 2, 3));
    SetBkColor(memory.dc, RGB(4, 5, 6));
    ZSurfaceDC surface(memory.dc, nullptr);
    ZSurfaceDrawGuard guard(&surface);
    surface.SetDefaultColors();
    EXPECT_EQ(GetTextColor(memory.dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(memory.dc), RGB(255, 255, 255));
}

// A 100 x 50 black source drawn at a point covers exactly (x, y, x + 100, y + 50), through the
// software path onto a DIB surface and through GDI onto a DC surface.
TEST(SurfaceDraw, AWholeSourceDrawnAtAPointCoversItsBoundsThere)
{
    auto source = MakeSurface(100, 50, 16);
    ASSERT_EQ(source->FillRect(nullptr, BLACKNESS), S_OK);
    struct Case {
        int x, y;
    } cases[] = {{30, 20}, {0, 0}, {-10, 60}, {150, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        auto dib = MakeSurface(200, 120, 16);
        ASSERT_EQ(dib->FillRect(nullptr, WHITENESS), S_OK);
        dib->DrawOn(c.x, c.y, source.get(), nullptr);
        MemoryDC memory(200, 120);
        ZSurfaceDC dc(memory.dc, nullptr);
        PatBlt(memory.dc, 0, 0, 200, 120, WHITENESS);
        dc.DrawOn(c.x, c.y, source.get(), nullptr);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 200; ++x) {
                bool inside = x >= c.x && x < c.x + 100 && y >= c.y && y < c.y + 50;
                ASSERT_EQ(PixelAt(*dib, x, y), inside ? 0u : 0x7FFFu) << x << "," << y;
                ASSERT_EQ(GetPixel(memory.dc, x, y), inside ? RGB(0, 0, 0) : RGB(255, 255, 255)) << x << "," << y;
            }
    }
}

TEST(SurfaceDraw, ABitmapDrawnAtAPointOnADCSurfaceLandsThereThroughGDI)
{
    std::unique_ptr<ZDIB> dib(MakeDIB8(3, 2, [](int x, int y) { return DWORD(1 + x + 3 * y); }));
    MemoryDC memory(8, 8);
    PatBlt(memory.dc, 0, 0, 8, 8, WHITENESS);
    ZSurfaceDC dc(memory.dc, nullptr);
    ZBlitFX keyed;
    keyed.m_flags = DDBLT_KEYSRCOVERRIDE;
    keyed.m_fx.ddckSrcColorkey = DDCOLORKEY{1, 1};
    dc.DrawOn(4, 5, dib.get(), &keyed);  // GDI ignores effects: the key pixel is drawn too
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool inside = x >= 4 && x < 7 && y >= 5 && y < 7;
            RGBQUAD c = TestColour(inside ? 1 + (x - 4) + 3 * (y - 5) : 0);
            EXPECT_EQ(GetPixel(memory.dc, x, y), inside ? RGB(c.rgbRed, c.rgbGreen, c.rgbBlue) : RGB(255, 255, 255))
                << x << "," << y;
        }
}

TEST(SurfaceDraw, AZeroRectangleOnEitherSideDrawsNothing)
{
    auto source = MakeSurface(4, 4, 16);
    ASSERT_EQ(source->FillRect(nullptr, BLACKNESS), S_OK);
    MemoryDC memory(8, 8);
    ZSurfaceDC dc(memory.dc, nullptr);
    struct Case {
        RECT destination, source;
        bool draws;
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 4, 4}, false},
        {{0, 0, 4, 4}, {0, 0, 0, 0}, false},
        {{5, 5, 5, 5}, {0, 0, 4, 4}, false},  // handed to GDI, which has nothing to fill
        {{0, 0, 4, 4}, {0, 0, 4, 4}, true},
        {{2, 2, 8, 8}, {0, 0, 2, 2}, true},
    };
    for (const Case& c : cases) {
        PatBlt(memory.dc, 0, 0, 8, 8, WHITENESS);
        dc.DrawOn(&c.destination, source.get(), &c.source, nullptr);
        int black = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                black += GetPixel(memory.dc, x, y) == RGB(0, 0, 0);
        RECT d = c.destination;
        EXPECT_EQ(black, c.draws ? (d.right - d.left) * (d.bottom - d.top) : 0);
    }
    // DrawTo draws from this surface into the destination the same way.
    PatBlt(memory.dc, 0, 0, 8, 8, WHITENESS);
    RECT to = {4, 4, 8, 8}, from = {0, 0, 4, 4}, zero = {0, 0, 0, 0};
    source->DrawTo(&dc, &zero, &from, nullptr);
    EXPECT_EQ(GetPixel(memory.dc, 5, 5), RGB(255, 255, 255));
    source->DrawTo(&dc, &to, &from, nullptr);
    EXPECT_EQ(GetPixel(memory.dc, 5, 5), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(memory.dc, 3, 3), RGB(255, 255, 255));
}

// An 8-bit bitmap onto a 16-bit DIB surface: with a colour key the software routine leaves the
// key pixels alone; without one there is no routine, GDI draws every pixel and the fallback is
// logged on the first of every twenty.
TEST(SurfaceDraw, EightBitOntoSixteenBitUsesTheBlitterOnlyWithAKey)
{
    TKX_ResetSurfaceFallbackCounts();
    LogCapture log(SurfaceLog());
    std::unique_ptr<ZDIB> dib(MakeDIB8(6, 4, [](int x, int y) { return DWORD((x + y) % 3); }));
    auto surface = MakeSurface(6, 4, 16);

    ZBlitFX keyed;
    keyed.m_flags = DDBLT_KEYSRCOVERRIDE;
    keyed.m_fx.ddckSrcColorkey = DDCOLORKEY{0, 0};
    ASSERT_EQ(surface->FillRect(nullptr, WHITENESS), S_OK);
    surface->DrawOn(0, 0, dib.get(), &keyed);
    EXPECT_EQ(log.Count(kFromDIB), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            int i = (x + y) % 3;
            RGBQUAD c = TestColour(i);
            EXPECT_EQ(PixelAt(*surface, x, y), i == 0 ? 0x7FFFu : To555(c.rgbRed, c.rgbGreen, c.rgbBlue));
        }

    RECT whole = {0, 0, 6, 4};
    surface->DrawOn(&whole, dib.get(), nullptr);
    EXPECT_EQ(log.Count(kFromDIB), 1);
    RGBQUAD c0 = TestColour(0);
    EXPECT_EQ(PixelAt(*surface, 0, 0), To555(c0.rgbRed, c0.rgbGreen, c0.rgbBlue));
    EXPECT_EQ(PixelAt(*surface, 3, 0), To555(c0.rgbRed, c0.rgbGreen, c0.rgbBlue));

    // Any run of twenty fallbacks logs once, of forty twice.
    int before = log.Count(kFromDIB);
    for (int i = 0; i < 20; ++i)
        surface->DrawOn(&whole, dib.get(), nullptr);
    EXPECT_EQ(log.Count(kFromDIB), before + 1);
    for (int i = 0; i < 40; ++i)
        surface->DrawOn(&whole, dib.get(), nullptr);
    EXPECT_EQ(log.Count(kFromDIB), before + 3);
}

TEST(SurfaceDraw, DIBSurfaceSourcesBlitOtherSourcesGoThroughGDI)
{
    TKX_ResetSurfaceFallbackCounts();
    LogCapture log(SurfaceLog());
    auto destination = MakeSurface(8, 8, 16);
    auto source = MakeSurface(4, 4, 16);
    ASSERT_EQ(source->FillRect(nullptr, BLACKNESS), S_OK);
    ASSERT_EQ(destination->FillRect(nullptr, WHITENESS), S_OK);

    // A keyed 16-bit blit: the key (black) leaves the destination white.
    ZBlitFX keyed;
    keyed.m_flags = DDBLT_KEYSRCOVERRIDE;
    RECT to = {2, 2, 6, 6};
    destination->DrawOn(&to, static_cast<ZSurface*>(source.get()), nullptr, &keyed);
    EXPECT_EQ(PixelAt(*destination, 3, 3), 0x7FFFu);
    destination->DrawOn(&to, static_cast<ZSurface*>(source.get()), nullptr, nullptr);
    EXPECT_EQ(PixelAt(*destination, 3, 3), 0u);
    EXPECT_EQ(PixelAt(*destination, 1, 1), 0x7FFFu);
    EXPECT_EQ(log.Logged(), "");

    // A DC surface source is drawn by GDI, whatever the effects say.
    MemoryDC memory(4, 4);
    PatBlt(memory.dc, 0, 0, 4, 4, BLACKNESS);
    ZSurfaceDC dc(memory.dc, nullptr);
    ASSERT_EQ(destination->FillRect(nullptr, WHITENESS), S_OK);
    RECT from = {0, 0, 4, 4};
    destination->DrawOn(&to, &dc, &from, &keyed);
    EXPECT_EQ(PixelAt(*destination, 3, 3), 0u);
    EXPECT_EQ(PixelAt(*destination, 6, 6), 0x7FFFu);
    EXPECT_EQ(log.Count(kFromSurface), 1);

    // A 16-bit stretch has no routine: GDI stretches it and says so.
    ASSERT_EQ(destination->FillRect(nullptr, WHITENESS), S_OK);
    RECT all = {0, 0, 8, 8};
    destination->DrawOn(&all, source.get(), &from, nullptr);
    EXPECT_EQ(PixelAt(*destination, 7, 7), 0u);
    EXPECT_EQ(log.Count("ZSurfaceDIB::DrawOn(...ZSurfaceDIB...): No custom blitter, slow system blitter used.\n"), 1);
}

TEST(SurfaceDIB, CreationFillsTheColourTableAndKeepsThePaletteOnlyWithATable)
{
    ZPalette palette;
    ASSERT_EQ(palette.SetPalette(MakePalette()), 0);
    auto eight = MakeSurface(5, 3, 8, &palette);
    EXPECT_EQ(eight->GetPalette(), &palette);
    EXPECT_EQ(eight->GetDepth(), 8);
    ZPixi* pixi = eight->GetPixi();
    ASSERT_NE(pixi, nullptr);
    EXPECT_FALSE(pixi->IsTopDown());
    EXPECT_EQ(pixi->GetWidth(), 5);
    EXPECT_EQ(pixi->GetHeight(), 3);
    EXPECT_EQ(pixi->GetBits(), eight->GetBits());
    EXPECT_EQ(eight->LockPixels(), eight->GetBits());
    ASSERT_EQ(pixi->GetNumColorsInTable(), 256);
    for (int i : {0, 1, 100, 255}) {
        EXPECT_EQ(pixi->GetColorTable()[i].rgbRed, i);
        EXPECT_EQ(pixi->GetColorTable()[i].rgbGreen, 255 - i);
        EXPECT_EQ(pixi->GetColorTable()[i].rgbBlue, 7);
    }
    // The section shows the table: index 9 drawn to a DC reads back as entry 9.
    tkx::test::SetPixel(*pixi, 1, 1, 9);
    MemoryDC memory(5, 3);
    ZSurfaceDC dc(memory.dc, nullptr);
    RECT all = {0, 0, 5, 3};
    dc.DrawOn(&all, eight.get(), &all, nullptr);
    EXPECT_EQ(GetPixel(memory.dc, 1, 1), RGB(9, 246, 7));

    auto sixteen = MakeSurface(5, 3, 16, &palette);
    EXPECT_EQ(sixteen->GetPalette(), nullptr);

    // A depth without a format or an empty size leaves the surface empty.
    struct Bad {
        RECT bounds;
        SHORT bits;
    } bad[] = {{{0, 0, 4, 4}, 7}, {{0, 0, 4, 4}, 0}, {{0, 0, 0, 4}, 16}, {{3, 0, 3, 4}, 8}};
    for (const Bad& b : bad) {
        ZSurfaceDIB surface;
        bool thrown = false;
        try {
            surface.Create(&b.bounds, b.bits, nullptr);
        } catch (CException* e) {
            thrown = e->IsKindOf(RUNTIME_CLASS(CMemoryException));
            e->Delete();
        }
        EXPECT_TRUE(thrown) << b.bits;
        EXPECT_EQ(surface.GetPixi(), nullptr);
        EXPECT_EQ(surface.XGetTemporaryDC(), nullptr);
    }
}

// Realizing puts the palette's colours into the system palette of an 8-bit display, and only
// while the surface's flag is set.
TEST(SurfacePalette, ASectionRealizesThePaletteOnlyWithTheFlagSet)
{
    ASSERT_TRUE(tkx::gdi::SetScreen(64, 64, 8));
    {
        MemoryDC memory(4, 4);
        ZPalette palette;
        ASSERT_EQ(palette.SetPalette(MakePalette()), 0);
        ZSurfaceDC surface(memory.dc, &palette);
        auto systemHas = [&](BYTE red) {
            PALETTEENTRY entries[256];
            GetSystemPaletteEntries(memory.dc, 0, 256, entries);
            for (const PALETTEENTRY& e : entries)
                if (e.peRed == red && e.peGreen == 255 - red && e.peBlue == 7)
                    return true;
            return false;
        };
        EXPECT_FALSE(systemHas(100));
        EXPECT_TRUE(surface.SetRealizePalette(FALSE));
        surface.BeginDraw();
        surface.EndDraw();
        EXPECT_FALSE(systemHas(100));
        EXPECT_FALSE(surface.SetRealizePalette(TRUE));
        surface.BeginDraw();
        EXPECT_TRUE(systemHas(100));
        surface.EndDraw();
    }
    ASSERT_TRUE(tkx::gdi::SetScreen(1024, 768, 32));
}
