// ZD3D over the software DirectDraw and retained mode: the driver choice by preference and
// display depth, device creation, the render options by depth, and a missing retained mode.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/dll/ZLoadDLL.h"
#include "foundation/log/tests/support/TKXLogCapture.h"
#include "framework/d3d/ZD3D.h"
#include "imaging/directx/ZDDraw.h"
#include "platform/base/Hooks.h"
#include "platform/base/Modules.h"
#include "platform/directx/DirectX.h"

namespace {

using tkx::directx::Driver;

// An arbitrary handle value with no window behind it. Start passes it when it asks for the
// DirectDraw object; later calls pass nullptr to reach the object that already exists.
const HWND kWindow = reinterpret_cast<HWND>(static_cast<intptr_t>(0x4343));

// The display depth of the DirectDraw object, as a mode change would leave it.
struct DisplayBits : ZDDraw {
    // Naming the member through the derived struct satisfies the access rules for a protected
    // member, while the resulting pointer still applies to a plain ZDDraw. No DisplayBits object
    // is created or cast to.
    static void Set(ZDDraw* ddraw, int bits) { ddraw->*(&DisplayBits::m_nDisplayBits) = bits; }
};

// Only the first field varies with n, so equal numbers give equal GUIDs and a test can recognise
// the chosen driver by its number.
GUID Id(int n) { return TKX_MakeGuid(0xD3D00000u + n, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10); }
// By default a driver is RGB and renders at 8, 16, 24 and 32 bits. There is no 15-bit flag among
// the defaults, which one of the selection cases relies on.
Driver Soft(int n, const char* name, DWORD model = D3DCOLOR_RGB, DWORD depths = DDBD_16 | DDBD_24 | DDBD_32 | DDBD_8)
{
    return Driver{Id(n), "software", name, false, model, depths};
}
Driver Hard(int n, const char* name, DWORD model = D3DCOLOR_RGB, DWORD depths = DDBD_16 | DDBD_24 | DDBD_32 | DDBD_8)
{
    return Driver{Id(n), "hardware", name, true, model, depths};
}

// Each test runs between a fresh install of the software DirectX and a full teardown that checks
// for leaks. Tests call Start to get the DirectDraw and ZD3D singletons, then replace the driver
// list or the depth as they need. Surfaces and devices obtained along the way must be released by
// the test itself, or the counts in TearDown fail.
class ZD3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tkx::hooks::SetManualClock(1000, 0);
        log = std::make_unique<tkx::test::LogCapture>(tkx::test::LogCaptureOptions{
            .categories = {{&TKX_LOG_DEF, "DEF", 4}, {&TKX_LOG_TKX, "TKX", 4}}});
        ASSERT_TRUE(tkx::directx::Install());
    }
    void TearDown() override
    {
        // Release runs from the dependent objects down: ZD3D, then DirectDraw, then the
        // retained-mode loader. The driver list and export mask are put back because tests change
        // them, and the leak counts are read last, when nothing should still be held.
        ZD3D::Release();
        ZDDraw::ReleaseInstance();
        ZLoadD3DRM::ReleaseInstance();
        tkx::directx::ResetDrivers();
        tkx::directx::SetRetainedModeExports(tkx::directx::kAllRetainedModeExports);
        tkx::directx::Uninstall();
        log.reset();
        tkx::hooks::ResetClock();
        EXPECT_EQ(tkx::modules::LoadCount("D3DRM.DLL"), 0);
        EXPECT_EQ(tkx::directx::LiveRetainedObjects(), 0) << "retained-mode objects were leaked";
        EXPECT_EQ(tkx::directx::LiveObjects(), 0) << "DirectDraw objects were leaked";
    }
    // Returns the ZD3D singleton on a display of the given depth. The depth is set after
    // InitDisplay so that the test's value is the one that stands, and ZD3D is asked for last
    // because it yields null until the DirectDraw object exists.
    ZD3D* Start(int bits = 32)
    {
        ZDDraw* ddraw = ZDDraw::GetInstance(kWindow);
        // EXPECT with an explicit return is used because gtest's ASSERT macros work only in
        // functions returning void.
        EXPECT_NE(ddraw, nullptr);
        if (!ddraw)
            return nullptr;
        ddraw->InitDisplay();
        DisplayBits::Set(ddraw, bits);
        return ZD3D::Instance();
    }
    // Makes an 8 by 8 system-memory surface that can be a 3-D target. DirectDraw must already
    // exist, since the instance is dereferenced unchecked, and the caller owns the returned
    // reference.
    IDirectDrawSurface* Surface(int bits)
    {
        IDirectDrawSurface* s = nullptr;
        DDSURFACEDESC d{};
        d.dwSize = TKX_DDSURFACEDESC_SIZE;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = d.dwHeight = 8;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY | DDSCAPS_3DDEVICE;
        // A depth of 16 gets 5-6-5 colour masks; other depths get eight bits per channel.
        d.ddpfPixelFormat = {32, DDPF_RGB, 0, DWORD(bits), bits == 16 ? 0xF800u : 0xFF0000u,
                             bits == 16 ? 0x07E0u : 0xFF00u, bits == 16 ? 0x1Fu : 0xFFu, 0};
        EXPECT_EQ(ZDDraw::GetInstance(nullptr)->GetDirectDraw()->CreateSurface(&d, &s, nullptr), DD_OK);
        return s;
    }

    std::unique_ptr<tkx::test::LogCapture> log;
};

TEST_F(ZD3DTest, TheDriverExistsOnlyWithTheDirectDrawObject)
{
    EXPECT_EQ(ZD3D::Instance(), nullptr);
    ZD3D* d3d = Start();
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(ZD3D::Instance(), d3d);
    EXPECT_NE(d3d->GetRetainedMode(), nullptr);
    EXPECT_EQ(tkx::modules::LoadCount("D3DRM.DLL"), 1);
    ZD3D::Release();
    EXPECT_EQ(tkx::modules::LoadCount("D3DRM.DLL"), 0);  // released with it
    EXPECT_EQ(log->Count("Released 'D3DRM.DLL' DLL"), 1);
}

// Colour model outranks hardware: a mono hardware driver loses to an RGB software one when RGB is
// wanted, even with hardware preferred. A display of 8 bits asks for mono whatever the caller
// prefers.
TEST_F(ZD3DTest, ChooseDriverWeighsKindColourModelAndDepth)
{
    struct Case {
        const char* what;
        std::vector<Driver> drivers;
        int bits;
        BOOL preferMono, preferHardware;
        const char* chosen;  // null: no choice
        BOOL mono, hardware;
    };
    // The list ends with eight entries: two that render only at 24 bits, five software drivers
    // that qualify at 16, and one hardware driver. Recording stops at five, so the hardware driver
    // is not considered and "software 0" wins although hardware is preferred.
    std::vector<Driver> seven = {Soft(1, "skipped 1", D3DCOLOR_RGB, DDBD_24), Soft(2, "skipped 2", D3DCOLOR_RGB, DDBD_24)};
    for (int i = 0; i < 5; ++i)
        seven.push_back(Soft(10 + i, ("software " + std::to_string(i)).c_str()));
    seven.push_back(Hard(20, "sixth"));
    const Case cases[] = {
        {"8 bits force mono", {Soft(1, "rgb"), Soft(2, "mono", D3DCOLOR_MONO)}, 8, FALSE, FALSE, "mono", TRUE, FALSE},
        {"hardware preferred", {Soft(1, "soft"), Hard(2, "hard")}, 16, FALSE, TRUE, "hard", FALSE, TRUE},
        {"hardware not preferred", {Soft(1, "soft"), Hard(2, "hard")}, 16, FALSE, FALSE, "soft", FALSE, FALSE},
        {"hardware mono when rgb wanted", {Soft(1, "soft"), Hard(2, "hard", D3DCOLOR_MONO)}, 16, FALSE, TRUE, "soft",
         FALSE, FALSE},
        {"mono preferred", {Soft(1, "rgb"), Soft(2, "mono", D3DCOLOR_MONO)}, 32, TRUE, FALSE, "mono", TRUE, FALSE},
        {"mono not preferred", {Soft(1, "rgb"), Soft(2, "mono", D3DCOLOR_MONO)}, 32, FALSE, FALSE, "rgb", FALSE, FALSE},
        {"the sixth never offered", seven, 16, FALSE, TRUE, "software 0", FALSE, FALSE},
        {"15 bits qualify none", {Soft(1, "rgb")}, 15, FALSE, FALSE, nullptr, FALSE, FALSE},
        {"none at this depth", {Soft(1, "rgb", D3DCOLOR_RGB, DDBD_16)}, 24, FALSE, FALSE, nullptr, FALSE, FALSE},
    };
    ZD3D* d3d = Start();
    ASSERT_NE(d3d, nullptr);
    // One ZD3D object serves all the cases, so each choice must replace the result of the one
    // before. The log is cleared each time to keep the counts per case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log->Clear();
        tkx::directx::SetDrivers(c.drivers);
        DisplayBits::Set(ZDDraw::GetInstance(nullptr), c.bits);
        BOOL chosen = d3d->ChooseDriver(c.preferMono, c.preferHardware);
        // The case must end here, because the name is null and is appended to a std::string below.
        if (!c.chosen) {
            EXPECT_FALSE(chosen);
            EXPECT_EQ(log->Count("ZD3D::ChooseDriver: Could not find a D3D driver which is compatible with this "
                                 "display depth.\n"),
                      1);
            continue;
        }
        ASSERT_TRUE(chosen);
        EXPECT_EQ(log->Count(std::string("ZD3D::ChooseDriver: Selecting D3D Device: <") + c.chosen + ">.\n"), 1);
        EXPECT_EQ(d3d->IsMono(), c.mono);
        EXPECT_EQ(d3d->IsHardware(), c.hardware);
        EXPECT_TRUE(d3d->IsDriverChosen());
        EXPECT_LE(ZD3D::GetDriverCount(), 5);
    }
    // The last enumeration of seven: two skipped, five recorded, the sixth qualifying never met.
    tkx::directx::SetDrivers(seven);
    // The table's last case left the display at 24 bits, where the two 24-bit drivers would
    // qualify. At 16 bits both are skipped, which gives the two log lines expected below.
    DisplayBits::Set(ZDDraw::GetInstance(nullptr), 16);
    log->Clear();
    ASSERT_TRUE(d3d->ChooseDriver(FALSE, TRUE));
    EXPECT_EQ(ZD3D::GetDriverCount(), 5);
    EXPECT_STREQ(ZD3D::GetDriverName(4), "software 4");
    EXPECT_EQ(log->Count("cant render at current depth"), 2);
    EXPECT_EQ(log->Count("sixth"), 0);
    // Id(10) is "software 0": among equally suitable drivers the first one enumerated is kept.
    EXPECT_TRUE(IsEqualGUID(d3d->GetDriver(), Id(10)));
}

// A name of 60 characters keeps its first 49, followed by the terminator.
TEST_F(ZD3DTest, ALongDriverNameIsCutToItsSlot)
{
    ZD3D* d3d = Start();
    ASSERT_NE(d3d, nullptr);
    const std::string sixty(60, 'n');
    tkx::directx::SetDrivers({Soft(1, sixty.c_str())});
    ASSERT_TRUE(d3d->ChooseDriver(FALSE, FALSE));
    EXPECT_EQ(std::strlen(ZD3D::GetDriverName(0)), 49u);
    EXPECT_EQ(log->Count("<" + std::string(49, 'n') + ">"), 2);  // recorded and selected
}

TEST_F(ZD3DTest, DevicesAreMadeOnSurfacesWithTheChosenDriver)
{
    ZD3D* d3d = Start(16);
    ASSERT_NE(d3d, nullptr);
    // A non-null start value shows that a failed call clears the output pointer instead of leaving
    // it alone.
    IDirect3DRMDevice* device = reinterpret_cast<IDirect3DRMDevice*>(1);
    log->Clear();
    EXPECT_EQ(d3d->CreateDeviceFromSurface(&device, nullptr), E_FAIL);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(log->Logged(), "");
    EXPECT_EQ(d3d->CreateDeviceFromClipper(&device), E_FAIL);  // no clipper yet

    // A driver that renders at 16 bits only is used for 16-bit surfaces and refused for others.
    tkx::directx::SetDrivers({Soft(1, "sixteen", D3DCOLOR_RGB, DDBD_16)});
    ASSERT_TRUE(d3d->ChooseDriver(FALSE, FALSE));
    IDirectDrawSurface* s16 = Surface(16);
    IDirectDrawSurface* s32 = Surface(32);
    ASSERT_EQ(d3d->CreateDeviceFromSurface(&device, s16), S_OK);
    EXPECT_EQ(device->GetWidth(), 8u);
    device->Release();
    // Exactly one pair is expected because the call with a null surface logged nothing. The counts
    // are taken before the 32-bit attempt, which could add to them.
    EXPECT_EQ(log->Count("Before ZD3D::CreateDeviceFromSurface\n"), 1);
    EXPECT_EQ(log->Count("After ZD3D::CreateDeviceFromSurface\n"), 1);
    EXPECT_NE(d3d->CreateDeviceFromSurface(&device, s32), S_OK);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(log->Count("Unknown return value\n"), 1);
    s16->Release();
    s32->Release();
}

// The depth handed to ApplyRenderOptions selects the settings. For example, RGB at 16 bits gives
// 32 shades and 64 texture colours, while 24 and 32 bits raise the shades to 256. At 8 bits the
// mono settings apply even with an RGB driver.
TEST_F(ZD3DTest, RenderOptionsFollowTheDepthAndTheColourModel)
{
    struct Case {
        int bits;
        bool mono;
        DWORD shades, textureColours, textureShades;
        BOOL dither;
    };
    // 32 shades, 8 texture colours, 16 texture shades and dithering are what a new device and
    // retained mode start with: "not called" leaves them.
    const Case cases[] = {
        {8, false, 32, 256, 1, FALSE},   {16, true, 32, 256, 1, FALSE}, {16, false, 32, 64, 32, FALSE},
        {24, false, 256, 64, 256, FALSE}, {32, false, 256, 64, 256, FALSE}, {15, false, 32, 8, 16, TRUE},
    };
    ZD3D* d3d = Start();
    ASSERT_NE(d3d, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // The texture defaults live in the retained-mode object, so each case needs a new one.
        // Otherwise the 15-bit case would find the 64 colours and 256 shades left by the 32-bit
        // case, not 8 and 16.
        ZD3D::Release();
        d3d = ZD3D::Instance();
        tkx::directx::SetDrivers({Soft(1, "driver", c.mono ? D3DCOLOR_MONO : D3DCOLOR_RGB, DDBD_32 | DDBD_16)});
        // Display and surface stay at 32 bits in every case, so a driver is found even for the
        // 15-bit row. The sole driver is taken even when it is mono and mono is not preferred.
        DisplayBits::Set(ZDDraw::GetInstance(nullptr), 32);
        ASSERT_TRUE(d3d->ChooseDriver(FALSE, FALSE));
        IDirectDrawSurface* s = Surface(32);
        IDirect3DRMDevice* device = nullptr;
        ASSERT_EQ(d3d->CreateDeviceFromSurface(&device, s), S_OK);
        d3d->ApplyRenderOptions(device, c.bits);
        EXPECT_EQ(device->GetBufferCount(), 2u);
        EXPECT_EQ(device->GetQuality(), DWORD(D3DRMRENDER_GOURAUD));
        EXPECT_EQ(device->GetShades(), c.shades);
        EXPECT_EQ(device->GetDither(), c.dither);
        EXPECT_EQ(d3d->GetRetainedMode()->GetDefaultTextureColors(), c.textureColours);
        EXPECT_EQ(d3d->GetRetainedMode()->GetDefaultTextureShades(), c.textureShades);
        device->Release();
        s->Release();
    }
}

// ZD3D is still created when retained mode cannot be, but it holds a null interface and refuses to
// make devices.
TEST_F(ZD3DTest, WithoutRetainedModeTheDriverStandsEmpty)
{
    struct Case {
        const char* what;
        bool module;
        unsigned exports;
    };
    const Case cases[] = {
        {"no D3DRM.DLL", false, tkx::directx::kAllRetainedModeExports},
        {"no Direct3DRMCreate", true, tkx::directx::kD3DRMVectorRandom | tkx::directx::kD3DRMQuaternionFromRotation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The exports and the module are altered before Start, because creating ZD3D is what tries
        // to obtain the interface.
        tkx::directx::SetRetainedModeExports(c.exports);
        if (!c.module)
            tkx::modules::UnregisterModule("D3DRM.DLL");
        log->Clear();
        ZD3D* d3d = Start();
        ASSERT_NE(d3d, nullptr);
        EXPECT_EQ(d3d->GetRetainedMode(), nullptr);
        EXPECT_EQ(log->Count("Creation of Direct3DRM interface failed.\n"), 1);
        IDirectDrawSurface* s = Surface(32);
        IDirect3DRMDevice* device = nullptr;
        EXPECT_EQ(d3d->CreateDeviceFromSurface(&device, s), E_FAIL);
        EXPECT_EQ(device, nullptr);
        s->Release();
        // Both singletons go before the next case; a surviving ZD3D would be handed back by
        // Instance without a new attempt at creation.
        ZD3D::Release();
        ZDDraw::ReleaseInstance();
        tkx::directx::Install();
    }
}

}  // namespace
