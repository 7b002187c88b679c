// Test helper: the software DirectDraw installed with one DirectDraw object (versions 1 and 4)
// in windowed cooperation, the log captured with the "TKX" category up to level 4, a manual
// clock (so that retries do not sleep), and no DirectDraw object left alive afterwards.
#pragma once

#include <gtest/gtest.h>

#include "foundation/log/tests/support/TKXLogCapture.h"
#include "platform/base/Hooks.h"
#include "platform/base/Modules.h"
#include "platform/directx/DirectX.h"

namespace tkx::test {

// Gives each test a fresh software DirectDraw with its log and clock under control, and checks at
// the end that no object is left. SetUp builds in order: clock, log, installation, module, then
// the version 1 object and its version 4 interface. TearDown releases the interfaces before it
// unloads the module and uninstalls. MakeSurface works on dd4 and hands its reference to the
// caller, while FillSurface and PixelAt use just the surface they are given.
class DXFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        tkx::hooks::SetManualClock(1000, 0);
        log = std::make_unique<LogCapture>(LogCaptureOptions{.categories = {{&TKX_LOG_TKX, "TKX", 4}}});
        ASSERT_TRUE(tkx::directx::Install());
        module = LoadLibraryA("DDRAW.DLL");
        ASSERT_NE(module, nullptr);
        auto create = tkx::modules::ProcAs<TKX_DirectDrawCreateProc>(GetProcAddress(module, "DirectDrawCreate"));
        ASSERT_EQ(create(nullptr, &dd, nullptr), DD_OK);
        ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
        // QueryInterface adds a reference of its own, so dd and dd4 each need a Release.
        ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)), DD_OK);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when an ASSERT has ended SetUp early, so each of these
        // pointers may still be null here.
        if (dd4)
            dd4->Release();
        if (dd)
            dd->Release();
        if (module)
            FreeLibrary(module);
        tkx::directx::ResetFailures();
        tkx::directx::Uninstall();
        log.reset();
        tkx::hooks::ResetClock();
        EXPECT_EQ(tkx::directx::LiveObjects(), 0) << "DirectDraw objects were leaked";
    }

    // An offscreen version-4 surface of `bits` bits (0: the display's format).
    IDirectDrawSurface4* MakeSurface(int width, int height, int bits = 32)
    {
        DDSURFACEDESC2 d{};
        d.dwSize = TKX_DDSURFACEDESC2_SIZE;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = static_cast<DWORD>(width);
        d.dwHeight = static_cast<DWORD>(height);
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        if (bits) {
            d.dwFlags |= DDSD_PIXELFORMAT;
            d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
            d.ddpfPixelFormat.dwFlags = DDPF_RGB;
            d.ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(bits);
            // 16 bits means 5-5-5 here: red in bits 10 to 14, green in 5 to 9, blue in 0 to 4.
            // Other depths get 8 bits for each colour.
            d.ddpfPixelFormat.dwRBitMask = bits == 16 ? 0x7C00 : 0xFF0000;
            d.ddpfPixelFormat.dwGBitMask = bits == 16 ? 0x03E0 : 0x00FF00;
            d.ddpfPixelFormat.dwBBitMask = bits == 16 ? 0x001F : 0x0000FF;
        }
        IDirectDrawSurface4* s = nullptr;
        EXPECT_EQ(dd4->CreateSurface(&d, &s, nullptr), DD_OK);
        return s;
    }
    // The pixel value at (x, y) of a 16- or 32-bit surface.
    static DWORD PixelAt(IDirectDrawSurface4* s, int x, int y)
    {
        DDSURFACEDESC2 d{};
        d.dwSize = TKX_DDSURFACEDESC2_SIZE;
        if (s->Lock(nullptr, &d, 0, nullptr) != DD_OK)
            return 0xDEADBEEF;
        // lPitch counts bytes from row to row and can exceed the width times the pixel size, so
        // the width must not be used here.
        const BYTE* p = static_cast<const BYTE*>(d.lpSurface) + y * d.lPitch;
        // The lowest byte comes first: bytes 0x1F 0x7C give 0x7C1F.
        DWORD v = d.ddpfPixelFormat.dwRGBBitCount == 16
                      ? DWORD(p[2 * x] | (p[2 * x + 1] << 8))
                      : DWORD(p[4 * x] | (p[4 * x + 1] << 8) | (p[4 * x + 2] << 16) | (DWORD(p[4 * x + 3]) << 24));
        s->Unlock(nullptr);
        return v;
    }
    static void FillSurface(IDirectDrawSurface4* s, const RECT* r, DWORD value)
    {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = value;
        // A null r fills the whole surface. A failed ASSERT leaves just this helper; the calling
        // test goes on.
        ASSERT_EQ(s->Blt(const_cast<RECT*>(r), nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    }

    std::unique_ptr<LogCapture> log;
    HMODULE module = nullptr;
    IDirectDraw* dd = nullptr;
    IDirectDraw4* dd4 = nullptr;
};

}  // namespace tkx::test
