// DirectDraw surfaces against the software DirectDraw: ZDDraw's creation and surfaces,
// ZSurfaceDD4's sizes, fills and drawing paths with their fallbacks, and surfaces in use.
#include <gtest/gtest.h>

#include "imaging/blit/ZBlitFX.h"
#include "imaging/directx/ZDDraw.h"
#include "imaging/directx/tests/support/TKXDXFixture.h"
#include "imaging/surfaces/ZSurfaceDD.h"
#include "imaging/surfaces/ZSurfaceDD4.h"
#include "imaging/directx/TKXDirectX.h"
#include "platform/afx/Exceptions.h"
#include "platform/base/WinBase.h"

namespace {

// The path a draw took is read from its traces: pixel values, the number of Blt calls and the
// lines in the log. The tests release the reference they get from MakeSurface once Attach has
// taken its own, so the ZSurfaceDD4 object keeps the surface alive. TearDown drops the shared
// ZDDraw instance and the Windows version a test may have set, so that neither reaches the next
// test.
const HWND kWindow = reinterpret_cast<HWND>(static_cast<intptr_t>(0x4242));

class ZSurfaceDD4Test : public tkx::test::DXFixture {
protected:
    void TearDown() override
    {
        ZDDraw::ReleaseInstance();
        tkx::hooks::ResetWindowsVersion();
        DXFixture::TearDown();
    }
};

TEST_F(ZSurfaceDD4Test, TheDirectDrawObjectIsMadeOnlyWithAWindow)
{
    // A null window just looks the object up. None has been made yet, so the Create below has no
    // DirectDraw object to ask and fails.
    EXPECT_EQ(ZDDraw::GetInstance(nullptr), nullptr);
    ZSurfaceDD none;
    RECT r = {0, 0, 4, 4};
    EXPECT_EQ(none.Create(&r, FALSE, FALSE), E_FAIL);
    ZDDraw* ddraw = ZDDraw::GetInstance(kWindow);
    ASSERT_NE(ddraw, nullptr);
    EXPECT_EQ(ZDDraw::GetInstance(nullptr), ddraw);
    ASSERT_TRUE(ddraw->InitDisplay());
    IDirectDrawSurface* s = nullptr;
    // Only the size matters: 110 - 10 = 100 wide and 70 - 20 = 50 high, wherever the rectangle
    // lies.
    RECT size = {10, 20, 110, 70};
    ASSERT_EQ(ddraw->CreateSurface(&s, &size, FALSE, FALSE), DD_OK);
    DDSURFACEDESC d{};
    d.dwSize = TKX_DDSURFACEDESC_SIZE;
    ASSERT_EQ(s->GetSurfaceDesc(&d), DD_OK);
    EXPECT_EQ(d.dwWidth, 100u);
    EXPECT_EQ(d.dwHeight, 50u);
    s->Release();
    ASSERT_EQ(ddraw->CreateClipper(nullptr, nullptr), DD_OK);
    // No window was named for the clipper, so it is expected to use the one the object was made
    // with.
    HWND bound = nullptr;
    ddraw->GetClipper()->GetHWnd(&bound);
    EXPECT_EQ(bound, kWindow);
    // Must come before the surface below is created, whose depth of 16 follows the display.
    ASSERT_TRUE(ddraw->InitDisplay(16, 640, 480));
    EXPECT_EQ(ddraw->GetDisplayBits(), 16);
    EXPECT_TRUE(ddraw->IsFullScreen());

    ZSurfaceDD surface;
    ASSERT_EQ(surface.Create(&r, FALSE, FALSE), S_OK);
    EXPECT_EQ(surface.GetDepth(), 16);
    EXPECT_NE(surface.LockPixels(), nullptr);
    surface.UnlockPixels();
}

TEST_F(ZSurfaceDD4Test, WithoutDirectX3TheObjectIsNotMade)
{
    tkx::hooks::SetWindowsVersion(4, 0, 1381, VER_PLATFORM_WIN32_NT);
    tkx::modules::UnregisterModule("DINPUT.DLL");
    bool thrown = false;
    try {
        ZDDraw::GetInstance(kWindow);
    } catch (CException* e) {
        thrown = e->IsKindOf(RUNTIME_CLASS(CMemoryException));
        // An MFC exception caught by pointer belongs to the catcher, which has to delete it.
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    // The failed attempt must not leave a half-made instance behind.
    EXPECT_EQ(ZDDraw::GetInstance(nullptr), nullptr);
}

TEST_F(ZSurfaceDD4Test, SizesAndFills)
{
    IDirectDrawSurface4* s = MakeSurface(10, 4, 24);
    ZSurfaceDD4 surface;
    surface.Attach(s);
    s->Release();
    EXPECT_EQ(surface.GetMemorySize(), 4u * 32 + 4);  // four rows of 32 bytes and 4
    // Attaching a second surface lets go of the first and replaces its depth and bounds.
    surface.Attach(MakeSurface(10, 4, 32));
    surface.GetSurface()->Release();
    EXPECT_EQ(surface.GetBounds().right, 10);
    // 10 pixels of 32 bits are exactly 40 bytes, so these rows need no padding.
    EXPECT_EQ(surface.GetMemorySize(), 4u * 40 + 4);
    FillSurface(surface.GetSurface(), nullptr, 0x123456);
    // Right and bottom are exclusive: (1, 1) is the last pixel filled and (2, 2) keeps its colour.
    RECT part = {0, 0, 2, 2};
    EXPECT_EQ(surface.FillRect(&part, 0x00000042), DD_OK);  // BLACKNESS
    EXPECT_EQ(PixelAt(surface.GetSurface(), 1, 1), 0u);
    EXPECT_EQ(PixelAt(surface.GetSurface(), 2, 2), 0x123456u);
    EXPECT_EQ(surface.FillRect(nullptr, 0x00FF0062), DD_OK);  // WHITENESS
    EXPECT_EQ(PixelAt(surface.GetSurface(), 9, 3), 0xFFFFFFu);
}

TEST_F(ZSurfaceDD4Test, DrawingBetweenSurfacesPrefersDirectDrawAndFallsBackWithLines)
{
    // The counters are shared by the whole process. Without the reset, fallbacks of earlier tests
    // would shift which draw writes a line.
    TKX_ResetSurfaceFallbackCounts();
    ZSurfaceDD4 from, to;
    from.Attach(MakeSurface(4, 4, 32));
    from.GetSurface()->Release();
    to.Attach(MakeSurface(8, 8, 32));
    to.GetSurface()->Release();
    FillSurface(from.GetSurface(), nullptr, 0xAA);
    // Taken before the draw, so that only the Blt calls made by it are compared.
    int blits = tkx::directx::CallCount(to.GetSurface(), tkx::directx::Call::Blt);
    to.DrawOn(2, 2, &from, nullptr);
    EXPECT_EQ(tkx::directx::CallCount(to.GetSurface(), tkx::directx::Call::Blt), blits + 1);
    // The 4 by 4 source drawn at (2, 2) covers 2 to 5 both ways, so this is its last corner.
    EXPECT_EQ(PixelAt(to.GetSurface(), 5, 5), 0xAAu);
    // A rectangle reaching past the surface is clipped, not refused.
    RECT past = {6, 6, 10, 10};
    FillSurface(from.GetSurface(), nullptr, 0xBB);
    to.DrawOn(&past, &from, nullptr);
    EXPECT_EQ(PixelAt(to.GetSurface(), 7, 7), 0xBBu);
    // Nothing for an empty source rectangle, and no line.
    RECT zero = {0, 0, 0, 0};
    to.DrawOn(&past, &from, &zero, nullptr);
    // Constant alpha between 32-bit surfaces has no routine: GDI, logged 1st, 21st, ...
    ZBlitFX alpha;
    alpha.m_flags = DDBLT_ALPHASRCCONSTOVERRIDE;
    alpha.m_fx.dwAlphaSrcConst = 128;
    for (int i = 0; i < 21; ++i)
        to.DrawOn(0, 0, &from, &alpha);
    EXPECT_EQ(log->Count("ZSurfaceDD4(...ZSurfaceDD4...)::DrawOn: No custom blitter, slow system blitter used.\n"), 2);
    // The locks were released before GDI asked for its DC; otherwise the fallback would have
    // logged busy errors.
    EXPECT_EQ(log->Count("DirectX Error"), 0);
    // Mirroring reaches DirectDraw as its mirror effect.
    for (int x = 0; x < 4; ++x) {
        RECT column = {x, 0, x + 1, 4};
        // The columns hold 0x10 to 0x13 from left to right, so a mirrored copy starts with 0x13
        // and has 0x10 in its fourth column.
        FillSurface(from.GetSurface(), &column, 0x10 + x);
    }
    ZBlitFX mirror;
    mirror.m_flags = ZBLITFX_MIRROR;
    to.DrawOn(0, 0, &from, &mirror);
    EXPECT_EQ(PixelAt(to.GetSurface(), 0, 0), 0x13u);
    EXPECT_EQ(PixelAt(to.GetSurface(), 3, 0), 0x10u);
}

TEST_F(ZSurfaceDD4Test, ASurfaceDrawnOntoItselfAndASurfaceInADrawingSection)
{
    ZSurfaceDD4 s;
    s.Attach(MakeSurface(6, 1, 16));
    s.GetSurface()->Release();
    for (int x = 0; x < 6; ++x) {
        RECT column = {x, 0, x + 1, 1};
        FillSurface(s.GetSurface(), &column, x + 1);
    }
    // The two rectangles overlap in pixels 2 and 3. The source 1 2 3 4 must arrive whole; a copy
    // that read its own output would repeat 1 2 instead.
    RECT from = {0, 0, 4, 1}, to = {2, 0, 6, 1};
    s.DrawOn(&to, &s, &from, nullptr);
    const DWORD expected[] = {1, 2, 1, 2, 3, 4};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(PixelAt(s.GetSurface(), x, 0), expected[x]);
    // With constant alpha the software blitter draws it through one nested lock.
    ZBlitFX alpha;
    alpha.m_flags = DDBLT_ALPHASRCCONSTOVERRIDE;
    alpha.m_fx.dwAlphaSrcConst = 255;
    s.DrawOn(&to, &s, &from, &alpha);
    // The row is now 1 2 1 2 3 4. Its first four pixels go to 2 to 5 at full alpha, so pixel 5
    // gets the 2 from pixel 3.
    EXPECT_EQ(PixelAt(s.GetSurface(), 5, 0), 2u);
    // Source and destination are the same surface, and a second real lock would have been refused
    // as busy.
    EXPECT_EQ(log->Count("DDERR_SURFACEBUSY"), 0);

    // Inside a drawing section the DC is held: a blit fails at once instead of waiting.
    DWORD start = timeGetTime();
    {
        ZSurfaceDrawGuard section(&s);
        ASSERT_NE(section.GetDC(), nullptr);
        s.DrawOn(&to, &s, &from, nullptr);
    }
    // The clock has not moved, so the blit did not wait, although it asks for DDBLT_WAIT.
    EXPECT_EQ(timeGetTime(), start);
    EXPECT_EQ(log->Count("Busy with a lock or DC of this program"), 1);
    // The guard has given its DC back at the end of the scope, so the surface is free again.
    EXPECT_FALSE(TKX_DX_IsHeld(s.GetSurface()));
}

TEST_F(ZSurfaceDD4Test, ALostDestinationDrawsNothingWithOneLine)
{
    ZSurfaceDD4 from, to;
    from.Attach(MakeSurface(2, 2, 32));
    from.GetSurface()->Release();
    to.Attach(MakeSurface(2, 2, 32));
    to.GetSurface()->Release();
    tkx::directx::LoseSurface(to.GetSurface());
    to.DrawOn(0, 0, &from, nullptr);
    EXPECT_EQ(log->Count("ZSurfaceDD4::DrawOn(...ZSurfaceDD4...): Surface is lost: DirectX Error: DDERR_SURFACELOST."), 1);
    // The lost state is checked before the blit, so DirectDraw is never asked to draw.
    EXPECT_EQ(tkx::directx::CallCount(to.GetSurface(), tkx::directx::Call::Blt), 0);
}

}  // namespace
