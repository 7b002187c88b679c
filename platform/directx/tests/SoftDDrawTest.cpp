// The software DirectDraw through its module entry point: creation by description version,
// locks and DCs over the same pixels, blits, colour keys, lost and busy surfaces, leaks.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/Modules.h"
#include "platform/directx/DirectX.h"
#include "platform/gdi/WinGdi.h"

namespace {

using tkx::directx::Call;

// The fixture installs the modules, creates a first-version DirectDraw object through the exported
// creation function and asks it for its version 4 interface; the tests use both. Make creates
// surfaces, Fill writes them with a colour-fill blit and Pixel reads them back through a lock, so
// tests can check stored pixels as well as return codes. TearDown expects no live objects at the
// end, so a test must release the surfaces it makes. The last test stands outside the fixture
// because it controls installation itself.
class SoftDDrawTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, but TearDown still runs, which is why it checks
    // dd4 and dd for null.
    void SetUp() override
    {
        ASSERT_TRUE(tkx::directx::Install());
        module = LoadLibraryA("ddraw");
        ASSERT_NE(module, nullptr);
        auto create = tkx::modules::ProcAs<TKX_DirectDrawCreateProc>(GetProcAddress(module, "DirectDrawCreate"));
        ASSERT_NE(create, nullptr);
        ASSERT_EQ(create(nullptr, &dd, nullptr), DD_OK);
        ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
        ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)), DD_OK);
    }
    void TearDown() override
    {
        // dd4 came from QueryInterface with a reference of its own. It goes first, so that dd
        // holds the last one and its Release must bring the count to 0.
        if (dd4)
            dd4->Release();
        if (dd) {
            EXPECT_EQ(dd->Release(), 0u);
        }
        FreeLibrary(module);
        // FailCreateSurface names no object, so an answer left unused could outlast this test's dd
        // and reach the next test.
        tkx::directx::ResetFailures();
        tkx::directx::Uninstall();
        EXPECT_EQ(tkx::directx::LiveObjects(), 0);
    }

    // An offscreen surface of version 4, of the display's format or of `bits` bits.
    IDirectDrawSurface4* Make(int width, int height, int bits = 0)
    {
        DDSURFACEDESC2 d{};
        d.dwSize = TKX_DDSURFACEDESC2_SIZE;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = width;
        d.dwHeight = height;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        // With `bits` at 0 the format flag stays clear and the description names no format. 16
        // selects 5-6-5 masks, and any other value gets the 8-8-8 masks, so pass only 0, 16 or 32.
        if (bits) {
            d.dwFlags |= DDSD_PIXELFORMAT;
            d.ddpfPixelFormat.dwSize = 32;
            d.ddpfPixelFormat.dwFlags = DDPF_RGB;
            d.ddpfPixelFormat.dwRGBBitCount = bits;
            d.ddpfPixelFormat.dwRBitMask = bits == 16 ? 0xF800 : 0xFF0000;
            d.ddpfPixelFormat.dwGBitMask = bits == 16 ? 0x07E0 : 0xFF00;
            d.ddpfPixelFormat.dwBBitMask = bits == 16 ? 0x001F : 0xFF;
        }
        IDirectDrawSurface4* s = nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(dd4->CreateSurface(&d, &s, nullptr), DD_OK);
        return s;
    }
    // Works for 32-bit surfaces only, since x is scaled by 4 bytes. The row offset uses lPitch
    // because a row may be longer than its visible pixels. The surface must be neither locked nor
    // lent out as a DC; the lock is undone before returning, so calls can follow one another.
    static DWORD Pixel(IDirectDrawSurface4* s, int x, int y)
    {
        DDSURFACEDESC2 d{};
        d.dwSize = TKX_DDSURFACEDESC2_SIZE;
        EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        const BYTE* p = static_cast<const BYTE*>(d.lpSurface) + y * d.lPitch + x * 4;
        // The lowest byte comes first: bytes 1E 14 0A 00 give 0x000A141E.
        DWORD v = p[0] | (p[1] << 8) | (p[2] << 16) | (DWORD(p[3]) << 24);
        EXPECT_EQ(s->Unlock(nullptr), DD_OK);
        return v;
    }
    // A null rectangle fills the whole surface. The value is a raw pixel in the surface's own
    // format, not a COLORREF. A failed assertion leaves only this helper, and the calling test
    // goes on.
    static void Fill(IDirectDrawSurface4* s, const RECT* r, DWORD value)
    {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = value;
        ASSERT_EQ(s->Blt(const_cast<RECT*>(r), nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    }

    HMODULE module = nullptr;
    IDirectDraw* dd = nullptr;
    IDirectDraw4* dd4 = nullptr;
};

TEST_F(SoftDDrawTest, EachInterfaceVersionTakesOnlyItsOwnDescriptionSize)
{
    DDSURFACEDESC2 two{};
    two.dwSize = TKX_DDSURFACEDESC2_SIZE;
    two.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    two.dwWidth = two.dwHeight = 4;
    two.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    IDirectDrawSurface* one = nullptr;
    // The cast hands the larger description to the first-version interface, which must tell by
    // dwSize alone that it is the wrong one and leave the out pointer null.
    EXPECT_EQ(dd->CreateSurface(reinterpret_cast<DDSURFACEDESC*>(&two), &one, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(one, nullptr);

    DDSURFACEDESC d{};
    d.dwSize = TKX_DDSURFACEDESC_SIZE;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = 10;
    d.dwHeight = 4;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    ASSERT_EQ(dd->CreateSurface(&d, &one, nullptr), DD_OK);
    IDirectDrawSurface4* four = nullptr;
    // The second interface reaches the same surface: the 10 by 4 given through the first version
    // is read back through version 4 below.
    ASSERT_EQ(one->QueryInterface(IID_IDirectDrawSurface4, reinterpret_cast<void**>(&four)), DD_OK);
    DDSURFACEDESC2 got{};
    got.dwSize = TKX_DDSURFACEDESC_SIZE;
    EXPECT_EQ(four->GetSurfaceDesc(&got), DDERR_INVALIDPARAMS);
    got.dwSize = TKX_DDSURFACEDESC2_SIZE;
    ASSERT_EQ(four->GetSurfaceDesc(&got), DD_OK);
    EXPECT_EQ(got.dwWidth, 10u);
    EXPECT_EQ(got.dwHeight, 4u);
    // The request named no kind of memory, so the surface itself reports video memory. lpSurface
    // stays null because the surface is not locked.
    EXPECT_EQ(got.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY, DDSCAPS_VIDEOMEMORY);
    EXPECT_EQ(got.lpSurface, nullptr);
    four->Release();
    EXPECT_EQ(one->Release(), 0u);
}

TEST_F(SoftDDrawTest, TheDCDrawsIntoTheLockedPixels)
{
    IDirectDrawSurface4* s = Make(8, 8, 32);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    HDC again = nullptr;
    // A DC holds the surface until ReleaseDC: a second GetDC and a Lock are both refused
    // meanwhile, each with its own error.
    EXPECT_EQ(s->GetDC(&again), DDERR_DCALREADYCREATED);
    DDSURFACEDESC2 d{};
    d.dwSize = TKX_DDSURFACEDESC2_SIZE;
    EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACEBUSY);
    SetPixel(dc, 3, 2, RGB(10, 20, 30));
    ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
    // A COLORREF keeps red in the low byte, while this surface keeps it in bits 16 to 23, so
    // RGB(10, 20, 30) must be stored as 0x0A141E. The top byte is masked off because the format
    // assigns it to no colour.
    EXPECT_EQ(Pixel(s, 3, 2) & 0xFFFFFF, 0x0A141Eu);
    // Pixel has already undone its own lock, so one more Unlock has nothing to release.
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
    s->Release();
}

TEST_F(SoftDDrawTest, BlitsFillCopyKeyStretchAndMirror)
{
    IDirectDrawSurface4* src = Make(4, 1, 32);
    IDirectDrawSurface4* dst = Make(8, 2, 32);
    // Gives each source column its own value, 0x100 to 0x103, so that the results show which
    // column each pixel came from.
    for (int x = 0; x < 4; ++x) {
        RECT r = {x, 0, x + 1, 1};
        Fill(src, &r, 0x100 + x);
    }
    Fill(dst, nullptr, 7);
    // Without DDCKEY_COLORSPACE the key is a single colour, the low value, so the high value of 0
    // does not matter.
    DDCOLORKEY key = {0x101, 0};
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    RECT to = {0, 0, 8, 1};
    // Four source pixels stretch over eight, so each lands twice. Source column 1 matches the key
    // and is skipped, which leaves the earlier fill of 7 in columns 2 and 3.
    ASSERT_EQ(dst->Blt(&to, src, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr), DD_OK);
    const DWORD stretched[] = {0x100, 0x100, 7, 7, 0x102, 0x102, 0x103, 0x103};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(Pixel(dst, x, 0), stretched[x]) << x;

    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwDDFX = DDBLTFX_MIRRORLEFTRIGHT;
    // Four wide like the source, so this copy mirrors without stretching: column 0 takes source
    // column 3, and column 3 takes source column 0.
    RECT row1 = {0, 1, 4, 2};
    ASSERT_EQ(dst->Blt(&row1, src, nullptr, DDBLT_DDFX, &fx), DD_OK);
    EXPECT_EQ(Pixel(dst, 0, 1), 0x103u);
    EXPECT_EQ(Pixel(dst, 3, 1), 0x100u);

    fx.dwROP = 0x00000042;  // BLACKNESS
    ASSERT_EQ(dst->Blt(&row1, nullptr, nullptr, DDBLT_ROP, &fx), DD_OK);
    // The mirrored copy had put source column 1, 0x101, here, so a 0 shows that the raster
    // operation wrote the pixel.
    EXPECT_EQ(Pixel(dst, 2, 1), 0u);
    fx.dwROP = 0x00F00021;  // PATCOPY: no pattern here
    EXPECT_EQ(dst->Blt(&row1, nullptr, nullptr, DDBLT_ROP, &fx), DDERR_NORASTEROPHW);
    fx.dwAlphaSrcConst = 128;
    EXPECT_EQ(dst->Blt(&row1, src, nullptr, DDBLT_ALPHASRCCONSTOVERRIDE, &fx), DDERR_NOALPHAHW);
    IDirectDrawSurface4* other = Make(4, 1, 16);
    // Blits do not convert between formats: a 16-bit source is refused by a 32-bit destination.
    EXPECT_EQ(dst->Blt(&row1, other, nullptr, 0, nullptr), DDERR_INVALIDPIXELFORMAT);
    other->Release();
    src->Release();
    dst->Release();
}

TEST_F(SoftDDrawTest, RectanglesOutsideAreRefusedUnlessAClipperClipsThem)
{
    IDirectDrawSurface4* s = Make(4, 4, 32);
    Fill(s, nullptr, 1);
    // Right and bottom are exclusive, so this covers columns and rows 2 to 5 of a surface that
    // ends at 3.
    RECT outside = {2, 2, 6, 6};
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 9;
    EXPECT_EQ(s->Blt(&outside, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDRECT);
    RECT inside = {0, 0, 2, 2};
    // The source rectangle is checked against the surface too, even when the destination fits.
    EXPECT_EQ(s->Blt(&inside, s, &outside, 0, nullptr), DDERR_INVALIDRECT);
    // A refused fill must write nothing, not even the part of the rectangle that lies inside.
    EXPECT_EQ(Pixel(s, 3, 3), 1u);

    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
    ASSERT_EQ(s->SetClipper(clipper), DD_OK);
    // The surface has to keep its own reference, because the next Blt relies on the clipper after
    // this release.
    clipper->Release();
    // The same call now succeeds, cut down to the 2 by 2 corner that lies on the surface; pixel
    // (1, 1) stays untouched.
    EXPECT_EQ(s->Blt(&outside, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    EXPECT_EQ(Pixel(s, 3, 3), 9u);
    EXPECT_EQ(Pixel(s, 1, 1), 1u);
    s->Release();
}

TEST_F(SoftDDrawTest, ASurfaceBlittedOntoItselfReadsEveryPixelBeforeWritingIt)
{
    IDirectDrawSurface4* s = Make(6, 1, 32);
    for (int x = 0; x < 6; ++x) {
        RECT r = {x, 0, x + 1, 1};
        Fill(s, &r, x + 1);
    }
    // Source and destination share columns 2 and 3. A plain left-to-right copy would read columns
    // it had just written and end in 1 2 1 2 1 2 instead of the expected 1 2 1 2 3 4.
    RECT from = {0, 0, 4, 1}, to = {2, 0, 6, 1};
    ASSERT_EQ(s->Blt(&to, s, &from, DDBLT_WAIT, nullptr), DD_OK);
    const DWORD expected[] = {1, 2, 1, 2, 3, 4};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(Pixel(s, x, 0), expected[x]);
    s->Release();
}

TEST_F(SoftDDrawTest, LostSurfacesAnswerLostUntilRestoredAndComeBackWithoutTheirContent)
{
    IDirectDrawSurface4* s = Make(2, 2, 32);
    Fill(s, nullptr, 5);
    // Arranges for one Restore to fail with the given error. The first Restore below returns it
    // and the second succeeds.
    tkx::directx::LoseSurface(s, 1, DDERR_WRONGMODE);
    EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
    HDC dc = nullptr;
    EXPECT_EQ(s->GetDC(&dc), DDERR_SURFACELOST);
    DDSURFACEDESC2 d{};
    d.dwSize = TKX_DDSURFACEDESC2_SIZE;
    EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(s->Restore(), DDERR_WRONGMODE);
    EXPECT_EQ(s->Restore(), DD_OK);
    EXPECT_EQ(s->IsLost(), DD_OK);
    // Restoring brings back the memory but not the fill of 5; the pixel holds a filler pattern
    // instead.
    EXPECT_EQ(Pixel(s, 1, 1), 0xCDCDCDCDu);
    s->Release();
}

TEST_F(SoftDDrawTest, AModeChangeLosesSurfacesAndOldFormatsCannotComeBack)
{
    // SetUp left the object at the normal cooperative level, which may not change the mode.
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 16), DDERR_NOEXCLUSIVEMODE);
    // Any non-null value serves as the handle here; no window is created.
    HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234));
    ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 32), DD_OK);
    // No bit count is given, so the surface takes the 32-bit format of the current mode. In 16-bit
    // mode it cannot be restored, and going back to 32 bits makes Restore work again.
    IDirectDrawSurface4* s = Make(2, 2);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 16), DD_OK);
    EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(s->Restore(), DDERR_WRONGMODE);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 32), DD_OK);
    EXPECT_EQ(s->Restore(), DD_OK);
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 8), DDERR_INVALIDMODE);
    s->Release();
}

TEST_F(SoftDDrawTest, InjectedAnswersAreCountedAndRunOut)
{
    IDirectDrawSurface4* s = Make(2, 2, 32);
    // Two locks get the injected answer and the third reaches the surface. All three count as
    // calls, so the count below is 3, not 1.
    tkx::directx::FailCalls(s, Call::Lock, 2, DDERR_SURFACEBUSY);
    DDSURFACEDESC2 d{};
    d.dwSize = TKX_DDSURFACEDESC2_SIZE;
    EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DD_OK);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    EXPECT_EQ(tkx::directx::CallCount(s, Call::Lock), 3);
    tkx::directx::FailCreateSurface(1, DDERR_OUTOFMEMORY);
    DDSURFACEDESC2 c{};
    c.dwSize = TKX_DDSURFACEDESC2_SIZE;
    c.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    c.dwWidth = c.dwHeight = 1;
    c.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    IDirectDrawSurface4* none = nullptr;
    EXPECT_EQ(dd4->CreateSurface(&c, &none, nullptr), DDERR_OUTOFMEMORY);
    // A failed creation must leave the caller's pointer null.
    EXPECT_EQ(none, nullptr);
    s->Release();
}

TEST_F(SoftDDrawTest, FlippingChainsNeedExclusiveModeAndSwapTheirBuffers)
{
    // No width or height is given: the primary surface takes its size from the display mode, hence
    // the width of 64 checked below.
    DDSURFACEDESC d{};
    d.dwSize = TKX_DDSURFACEDESC_SIZE;
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.dwBackBufferCount = 1;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    IDirectDrawSurface* front = nullptr;
    EXPECT_EQ(dd->CreateSurface(&d, &front, nullptr), DDERR_NOEXCLUSIVEMODE);
    HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234));
    ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(64, 48, 32), DD_OK);
    ASSERT_EQ(dd->CreateSurface(&d, &front, nullptr), DD_OK);
    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    IDirectDrawSurface* back = nullptr;
    // GetAttachedSurface hands out a reference, so back needs its own Release before front's can
    // return 0.
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0x42;
    ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    // Flip exchanges the pixels behind the two interfaces, not the pointers: front now shows what
    // was filled through back.
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    DDSURFACEDESC l{};
    l.dwSize = TKX_DDSURFACEDESC_SIZE;
    ASSERT_EQ(front->Lock(nullptr, &l, 0, nullptr), DD_OK);
    EXPECT_EQ(l.dwWidth, 64u);
    // Reads only the first byte, which is the low byte of the fill value 0x42.
    EXPECT_EQ(*static_cast<BYTE*>(l.lpSurface), 0x42);
    EXPECT_EQ(front->Unlock(l.lpSurface), DD_OK);
    back->Release();
    EXPECT_EQ(front->Release(), 0u);
}

TEST(SoftDDrawInstall, TheSettingKeepsTheModulesOut)
{
    setenv(tkx::directx::kDisableVariable, "1", 1);
    // Install looks at the variable on each call rather than remembering it, as the second Install
    // succeeds once the variable is gone.
    EXPECT_FALSE(tkx::directx::Install());
    EXPECT_EQ(LoadLibraryA("DDRAW.DLL"), nullptr);
    EXPECT_EQ(LoadLibraryA("DINPUT.DLL"), nullptr);
    unsetenv(tkx::directx::kDisableVariable);
    ASSERT_TRUE(tkx::directx::Install());
    HMODULE input = LoadLibraryA("DINPUT.DLL");
    ASSERT_NE(input, nullptr);
    EXPECT_NE(GetProcAddress(input, "DirectInputCreateA"), nullptr);
    FreeLibrary(input);
    tkx::directx::Uninstall();
    // After Uninstall the name no longer resolves, just as when the setting was on.
    EXPECT_EQ(LoadLibraryA("DDRAW.DLL"), nullptr);
}

}  // namespace
