// The DirectX layer against the software DirectDraw: the wrappers' policies for lost, busy and
// unrecoverable surfaces, the error names and lines, colour matching and the version probe.
#include <gtest/gtest.h>

#include "imaging/directx/TKXDirectX.h"
#include "imaging/directx/tests/support/TKXDXFixture.h"
#include "platform/base/WinBase.h"
#include "platform/gdi/WinGdi.h"

namespace {

using tkx::directx::Call;

// Runs the surface wrappers against surfaces whose next calls are told to fail, then checks the
// returned or thrown code, the clock and the log lines. Thrown turns an exception into a
// comparable code.
class TKXDirectXTest : public tkx::test::DXFixture {
protected:
    // The code of the CDirectXException that `f` throws, or 0.
    template <class F>
    static HRESULT Thrown(F f)
    {
        try {
            f();
        } catch (CException* e) {
            // 1 stands for an exception of another class. It matches none of the failure codes the
            // tests expect, so the wrong class fails the comparison.
            HRESULT hr = e->IsKindOf(RUNTIME_CLASS(CDirectXException)) ? static_cast<CDirectXException*>(e)->m_hr : 1;
            // MFC exceptions caught by pointer are freed through Delete.
            e->Delete();
            return hr;
        }
        return 0;
    }
    static DDSURFACEDESC2 Desc()
    {
        DDSURFACEDESC2 d{};
        // Lock needs the size filled in to recognise the structure.
        d.dwSize = TKX_DDSURFACEDESC2_SIZE;
        return d;
    }
};

TEST(ZDXRetry, WaitsInFiftyMillisecondStepsUntilTheTimeoutOrASuccess)
{
    // With the clock set by hand, the waits can be measured exactly from 0.
    tkx::hooks::SetManualClock(0, 0);
    ZDXRetry retry(DDERR_SURFACEBUSY, 100);
    EXPECT_TRUE(retry.Retry(DDERR_SURFACEBUSY));
    EXPECT_EQ(retry.m_elapsed, 50u);
    EXPECT_TRUE(retry.Retry(DDERR_SURFACEBUSY));
    EXPECT_EQ(retry.m_elapsed, 100u);
    // The elapsed time goes 0, 50, 100. At 100 the timeout is reached, so this call refuses
    // without another wait and the clock stays at 100.
    EXPECT_FALSE(retry.Retry(DDERR_SURFACEBUSY));
    EXPECT_EQ(timeGetTime(), 100u);
    // A timeout of -1 sets no time limit, but a success code still ends the loop.
    ZDXRetry forever(DDERR_SURFACEBUSY, -1);
    EXPECT_FALSE(forever.Retry(DD_OK));
    EXPECT_FALSE(forever.Retry(S_FALSE));  // any success ends the loop
    tkx::hooks::ResetClock();
}

TEST(TKXDXErrorName, NamesEveryFamilyAndFallsBackToGeneric)
{
    // The codes are kept unsigned because those with the top bit set do not fit a signed 32-bit
    // literal; the cast below makes them HRESULTs.
    const struct {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0, "DD_OK"},
        {0x80070057u, "DDERR_INVALIDPARAMS"},
        {0x887602BCu, "D3DERR_BADMAJORVERSION"},
        {0x887601C2u, "DDERR_SURFACELOST"},
        {0x8876024Bu, "DDERR_WRONGMODE"},
        {0x8000000Au, "DPERR_PENDING"},
        {0x80070005u, "DIERR_OTHERAPPHASPRIO"},
        {0x80040110u, "DIERR_NOAGGREGATION"},
        {0x88760816u, "D3DERR_ZBUFFER_NOTPRESENT"},
        {0x88770820u, "DPERR_LOGONDENIED"},
        {0x887800AAu, "DSERR_UNINITIALIZED"},
        {0x80004005u, "DDERR_GENERIC"},    // E_FAIL itself
        {0x8876030Du, "DDERR_GENERIC"},    // a retained-mode code
        {0x00000001u, "DDERR_GENERIC"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(TKX_DX_ErrorName(static_cast<HRESULT>(c.code)), c.name) << std::hex << c.code;

    CDirectXException e(DDERR_SURFACEBUSY);
    // Eight bytes hold seven characters and the terminator, so the name is cut to "DDERR_S" and
    // the call still returns TRUE.
    char small[8];
    EXPECT_TRUE(e.GetErrorMessage(small, sizeof small, nullptr));
    EXPECT_STREQ(small, "DDERR_S");
}

TEST_F(TKXDirectXTest, TheLoggerWritesFailuresOnlyAndItsContextAsData)
{
    TKX_DX_LogError(0, "quiet");
    // A positive code is a success as well, so it must stay as silent as 0.
    TKX_DX_LogError(1, "quiet");
    EXPECT_EQ(log->Count("quiet"), 0);
    // The context holds format specifiers on purpose. They must come out unchanged, which fails if
    // the context is ever used as the format string.
    TKX_DX_LogError(E_FAIL, "Ctx %s %n");
    TKX_DX_LogError(DDERR_SURFACELOST, nullptr);
    EXPECT_EQ(log->Count("Ctx %s %n: DirectX Error: DDERR_GENERIC.\n"), 1);
    // With a null context the line goes from the prefix straight to the error name.
    EXPECT_EQ(log->Count("[TKX|E1]: DirectX Error: DDERR_SURFACELOST.\n"), 1);
}

TEST_F(TKXDirectXTest, ALostLockIsRestoredOnceAndRetriedQuietly)
{
    IDirectDrawSurface4* s = MakeSurface(4, 4);
    // With no further arguments the surface is lost but its restore succeeds.
    tkx::directx::LoseSurface(s);
    DDSURFACEDESC2 d = Desc();
    EXPECT_EQ(TKX_DX_Lock(s, nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_NE(d.lpSurface, nullptr);
    EXPECT_TRUE(TKX_DX_IsHeld(s));
    EXPECT_EQ(TKX_DX_Unlock(s, nullptr), DD_OK);
    EXPECT_FALSE(TKX_DX_IsHeld(s));
    // A loss repaired by one restore leaves no trace in the log.
    EXPECT_EQ(log->Logged(), "");

    // A restore that keeps failing reaches the plain failure line and is returned.
    tkx::directx::LoseSurface(s, 5, DDERR_OUTOFMEMORY);
    // The caller gets the restore's own code rather than DDERR_SURFACELOST, and nothing is thrown.
    EXPECT_EQ(TKX_DX_Lock(s, nullptr, &d, 0, nullptr), DDERR_OUTOFMEMORY);
    EXPECT_EQ(log->Count("TKX_DX_Lock:: DirectX Error: DDERR_OUTOFMEMORY."), 1);
    s->Release();
}

TEST_F(TKXDirectXTest, ABusyLockIsWaitedForWithOneLine)
{
    IDirectDrawSurface4* s = MakeSurface(4, 4);
    // Two busy results and then a success: three Lock calls with a 50 ms wait between them, 100 ms
    // in all.
    tkx::directx::FailCalls(s, Call::Lock, 2, DDERR_SURFACEBUSY);
    DWORD start = timeGetTime();
    DDSURFACEDESC2 d = Desc();
    EXPECT_EQ(TKX_DX_Lock(s, nullptr, &d, 0, nullptr), DD_OK);
    EXPECT_EQ(timeGetTime() - start, 100u);
    EXPECT_EQ(tkx::directx::CallCount(s, Call::Lock), 3);
    // Two busy results give a single line, so a long wait does not flood the log.
    EXPECT_EQ(log->Count("DDERR_SURFACEBUSY"), 1);
    EXPECT_EQ(log->Count("TKX_DX_Lock: Retrying"), 1);
    TKX_DX_Unlock(s, nullptr);
    s->Release();
}

TEST_F(TKXDirectXTest, ASurfaceBusyForeverTimesOutAndThrows)
{
    IDirectDrawSurface4* s = MakeSurface(4, 4);
    // Far more failures than the loop can use up: 5000 ms in steps of 50 is 100 waits.
    tkx::directx::FailCalls(s, Call::Blt, 1000000, DDERR_SURFACEBUSY);
    DWORD start = timeGetTime();
    EXPECT_EQ(Thrown([&] { TKX_DX_Blt(s, nullptr, s, nullptr, DDBLT_WAIT, nullptr); }), DDERR_SURFACEBUSY);
    EXPECT_EQ(timeGetTime() - start, static_cast<DWORD>(TKX_DX_RETRY_TIMEOUT));
    EXPECT_EQ(log->Count("TKX_DX_Blt: Retry timed out! THROWING!!!: DirectX Error: DDERR_SURFACEBUSY."), 1);
    s->Release();
}

// Waiting would be pointless when the lock is held by the caller itself, since it cannot be given
// back during the wait. The wrappers therefore return the busy code without throwing, and the
// clock must not move.
TEST_F(TKXDirectXTest, ASurfaceThisProgramHoldsFailsAtOnce)
{
    IDirectDrawSurface4* s = MakeSurface(4, 4);
    DDSURFACEDESC2 d = Desc();
    ASSERT_EQ(TKX_DX_Lock(s, nullptr, &d, 0, nullptr), DD_OK);
    DWORD start = timeGetTime();
    DDSURFACEDESC2 again = Desc();
    EXPECT_EQ(TKX_DX_Lock(s, nullptr, &again, 0, nullptr), DDERR_SURFACEBUSY);
    HDC dc = nullptr;
    EXPECT_EQ(TKX_DX_GetDC(s, &dc), DDERR_SURFACEBUSY);
    EXPECT_EQ(TKX_DX_Blt(s, nullptr, s, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(timeGetTime(), start);
    // One line each for the second Lock, GetDC and Blt.
    EXPECT_EQ(log->Count("Busy with a lock or DC of this program"), 3);
    TKX_DX_Unlock(s, nullptr);
    // The same rule with the roles changed: a DC that was handed out blocks a Lock until
    // ReleaseDC.
    ASSERT_EQ(TKX_DX_GetDC(s, &dc), DD_OK);
    EXPECT_EQ(TKX_DX_Lock(s, nullptr, &again, 0, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(TKX_DX_ReleaseDC(s, dc), DD_OK);
    EXPECT_FALSE(TKX_DX_IsHeld(s));
    s->Release();
}

// Whether a code is thrown depends on the wrapper: GetDC throws DDERR_CANTCREATEDC, while Lock
// logs and returns the same code.
TEST_F(TKXDirectXTest, GetDCRetriesStillDrawingAndThrowsWhatCannotRecover)
{
    IDirectDrawSurface4* s = MakeSurface(4, 4);
    tkx::directx::FailCalls(s, Call::GetDC, 1, DDERR_WASSTILLDRAWING);
    HDC dc = nullptr;
    ASSERT_EQ(TKX_DX_GetDC(s, &dc), DD_OK);
    TKX_DX_ReleaseDC(s, dc);
    tkx::directx::FailCalls(s, Call::GetDC, 1, DDERR_CANTCREATEDC);
    EXPECT_EQ(Thrown([&] { TKX_DX_GetDC(s, &dc); }), DDERR_CANTCREATEDC);
    EXPECT_EQ(log->Count("TKX_DX_GetDC: Bad Failure. THROWING!!!: DirectX Error: DDERR_CANTCREATEDC."), 1);
    tkx::directx::FailCalls(s, Call::Lock, 1, DDERR_CANTCREATEDC);
    DDSURFACEDESC2 d = Desc();
    // The inner check covers the returned code, and the outer 0 shows that nothing was thrown.
    EXPECT_EQ(Thrown([&] { EXPECT_EQ(TKX_DX_Lock(s, nullptr, &d, 0, nullptr), DDERR_CANTCREATEDC); }), 0);
    EXPECT_EQ(log->Count("TKX_DX_Lock:: DirectX Error: DDERR_CANTCREATEDC."), 1);
    // Lock does throw this one, so the previous case is not just a wrapper that never throws.
    tkx::directx::FailCalls(s, Call::Lock, 1, DDERR_WRONGMODE);
    EXPECT_EQ(Thrown([&] { TKX_DX_Lock(s, nullptr, &d, 0, nullptr); }), DDERR_WRONGMODE);
    s->Release();
}

TEST_F(TKXDirectXTest, ALostBlitRestoresBothSurfacesEvenWhenARestoreFails)
{
    IDirectDrawSurface4* dst = MakeSurface(4, 4);
    IDirectDrawSurface4* src = MakeSurface(4, 4);
    // A known colour, so the last pixel check can tell drawn content from what a restore leaves
    // behind.
    FillSurface(src, nullptr, 0x123456);
    // Only the first restore fails, and with a code different from DDERR_SURFACELOST. The result
    // below therefore shows that the second blit's code is returned, not the restore's.
    tkx::directx::LoseSurface(dst, 1, DDERR_WRONGMODE);
    tkx::directx::LoseSurface(src);
    // The destination's restore fails, the source's succeeds, and the second blit finds the
    // destination still lost.
    EXPECT_EQ(TKX_DX_Blt(dst, nullptr, src, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(tkx::directx::CallCount(dst, Call::Restore), 1);
    // The source is restored even though the destination's restore has already failed.
    EXPECT_EQ(tkx::directx::CallCount(src, Call::Restore), 1);
    EXPECT_EQ(src->IsLost(), DD_OK);
    EXPECT_EQ(log->Count("TKX_DX_Blt:: DirectX Error: DDERR_SURFACELOST."), 1);
    // Lost again, both restores succeed and the blit runs.
    EXPECT_EQ(TKX_DX_Blt(dst, nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(PixelAt(dst, 2, 2), 0xCDCDCDCDu);  // the restored source has lost its content
    src->Release();
    dst->Release();
}

TEST_F(TKXDirectXTest, ColorMatchMasksToTheSurfaceDepthAndLeavesThePixel)
{
    IDirectDrawSurface4* s16 = MakeSurface(2, 2, 16);
    IDirectDrawSurface4* s32 = MakeSurface(2, 2, 32);
    FillSurface(s16, nullptr, 0x1234);
    // The top byte is set so that the next check proves all 32 bits are read back.
    FillSurface(s32, nullptr, 0xAB123456);
    EXPECT_EQ(TKX_DX_ColorMatch(s32, CLR_INVALID), 0xAB123456u);
    // Red takes five bits from bit 10: 31 << 10 is 0x7C00. Green below is 31 << 5, or 0x03E0.
    EXPECT_EQ(TKX_DX_ColorMatch(s16, RGB(255, 0, 0)), 0x7C00u);
    // A COLORREF keeps blue in its high byte (0xFF0000) while the surface keeps it in the low one,
    // so the match swaps the order.
    EXPECT_EQ(TKX_DX_ColorMatch(s32, RGB(0, 0, 255)), 0x0000FFu);
    // Matching red went through the surface, yet the pixel at (0, 0) has its old value again.
    EXPECT_EQ(PixelAt(s16, 0, 0), 0x1234u);
    ASSERT_EQ(TKX_DX_SetColorKey(s16, RGB(0, 255, 0)), DD_OK);
    DDCOLORKEY key{};
    ASSERT_EQ(s16->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    // Low and high are equal, so the key covers exactly one colour.
    EXPECT_EQ(key.dwColorSpaceLowValue, 0x03E0u);
    EXPECT_EQ(key.dwColorSpaceHighValue, 0x03E0u);
    tkx::directx::LoseSurface(s16);
    // A lost surface cannot be locked, which gives CLR_INVALID instead of a pixel value.
    EXPECT_EQ(TKX_DX_ColorMatch(s16, RGB(1, 2, 3)), CLR_INVALID);
    s16->Release();
    s32->Release();
}

// Installs and removes the software DirectDraw within the test itself, because the probe must also
// be seen without it.
class TKXGetDXVersionTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        tkx::hooks::ResetWindowsVersion();
        tkx::directx::Uninstall();
        // The probe has to release whatever DirectDraw objects it creates; one left over fails
        // here.
        EXPECT_EQ(tkx::directx::LiveObjects(), 0);
    }
    static std::pair<DWORD, DWORD> Probe()
    {
        // 99 is not a value the probe reports, so an output it left unwritten shows up in the
        // comparison.
        DWORD version = 99, platform = 99;
        TKX_GetDXVersion(&version, &platform);
        return {version, platform};
    }
};

// The steps build on each other: a changed Windows version or a removed module stays in force
// until a later step replaces it.
TEST_F(TKXGetDXVersionTest, ReportsWhatTheSystemAndItsModulesOffer)
{
    tkx::directx::Install();
    EXPECT_EQ(Probe(), std::make_pair(DWORD(0x600), DWORD(2)));
    tkx::hooks::SetWindowsVersion(4, 10, 1998, VER_PLATFORM_WIN32_WINDOWS);
    EXPECT_EQ(Probe(), std::make_pair(DWORD(0x600), DWORD(1)));
    tkx::hooks::SetWindowsVersion(4, 0, 1381, VER_PLATFORM_WIN32_NT);
    // On NT 4.0 the answer stops at 0x300, though the installed modules are the same as for 0x600
    // above.
    EXPECT_EQ(Probe(), std::make_pair(DWORD(0x300), DWORD(2)));
    tkx::modules::UnregisterModule("DINPUT.DLL");
    EXPECT_EQ(Probe(), std::make_pair(DWORD(0x200), DWORD(2)));
    tkx::hooks::SetWindowsVersion(3, 51, 1057, VER_PLATFORM_WIN32_NT);
    // Before NT 4.0 even the platform is reported as 0.
    EXPECT_EQ(Probe(), std::make_pair(DWORD(0), DWORD(0)));
    tkx::hooks::SetWindowsVersion(5, 0, 2195, VER_PLATFORM_WIN32_NT);
    // DINPUT.DLL is still unregistered from the step above, so the newer system does not raise the
    // version.
    EXPECT_EQ(Probe(), std::make_pair(DWORD(0x200), DWORD(2)));  // DirectDraw without DirectInput
    tkx::directx::Uninstall();
    EXPECT_EQ(Probe(), std::make_pair(DWORD(0), DWORD(0)));
    tkx::directx::Install();
    // The module is there again but creating the object fails, which counts as no DirectX at all.
    tkx::directx::FailDirectDrawCreate(1, E_FAIL);
    EXPECT_EQ(Probe(), std::make_pair(DWORD(0), DWORD(0)));
}

}  // namespace
