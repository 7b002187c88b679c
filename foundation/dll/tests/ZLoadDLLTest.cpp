// DirectX module loaders over registered in-process modules: loading once, failed binds that
// free the module again, missing modules, the singletons and their log lines.
#include <gtest/gtest.h>

#include <string>

#include "foundation/dll/ZLoadDLL.h"
#include "foundation/log/TKXLog.h"
#include "foundation/log/tests/support/TKXLogCapture.h"
#include "platform/base/Modules.h"
#include "platform/base/WinBase.h"

namespace {

// Runs the loaders against modules registered in the process, with the fakes below as their
// exports, so no DirectX is needed. The fakes do no work; the tests compare their addresses with
// the pointers that the loaders bound. Return values, module load counts and exact log text show
// whether a module was loaded, kept or given back. The fixture captures the log and clears the
// shared loaders and registered modules after each test, so that nothing carries over into the
// next.
HRESULT FakeCreate(GUID*, IDirectDraw**, IUnknown*) { return 0; }
HRESULT FakeEnumerate(LPDDENUMCALLBACKA, LPVOID) { return 0; }
HRESULT FakeEnumerateEx(LPDDENUMCALLBACKEXA, LPVOID, DWORD) { return 0; }
HRESULT FakeRMCreate(IDirect3DRM**) { return 0; }
_D3DVECTOR* FakeRandom(_D3DVECTOR* v) { return v; }

// A loader that counts its binds.
class CountingLoader : public ZLoadDLL {
public:
    CountingLoader() : ZLoadDLL("COUNT.DLL") {}
    int binds = 0;

protected:
    // The comma expression counts the call and then yields 1, so binding succeeds whatever the
    // count is.
    int BindEntryPoints() override { return ++binds, 1; }
};

// The shared loaders and the modules are let go while the log still takes their lines.
class Loaders : public ::testing::Test, protected tkx::test::LogCapture {
protected:
    Loaders() : LogCapture({.file = "dll.log", .program = "converter", .categories = {{&TKX_LOG_TKX, "TKX"}}}) {}
    void TearDown() override
    {
        // A shared loader that still holds its module frees it here, so this comes before the
        // modules are unregistered. A loader that was never made is fine too, since deleting null
        // does nothing.
        ZLoadDDraw::ReleaseInstance();
        ZLoadD3DRM::ReleaseInstance();
        for (const char* m : {"DDRAW.DLL", "D3DRM.DLL", "COUNT.DLL"})
            tkx::modules::UnregisterModule(m);
    }
};

}  // namespace

TEST_F(Loaders, AUsableLoaderLoadsAndBindsOnceAndReleasesWithALine)
{
    tkx::modules::RegisterModule("COUNT.DLL", {});
    // Starts from a known mode of 0 and keeps the earlier one, which the last line of the test
    // puts back.
    UINT mode = SetErrorMode(0);
    {
        CountingLoader loader;
        EXPECT_EQ(loader.LoadLibrary(), 1);
        // The module is already held, so this call returns at once; that is why two loads give one
        // bind and a load count of 1.
        EXPECT_EQ(loader.LoadLibrary(), 1);
        EXPECT_EQ(loader.binds, 1);
        EXPECT_EQ(tkx::modules::LoadCount("COUNT.DLL"), 1);
        // SetErrorMode returns the previous mode, so setting 0 again is also the way to read what
        // the loader left behind.
        EXPECT_EQ(SetErrorMode(0), 0u);  // the loading left the error mode as it was
    }
    // The loader's destructor ran at the end of the block; it freed the module and wrote the line
    // checked next.
    EXPECT_EQ(tkx::modules::LoadCount("COUNT.DLL"), 0);
    EXPECT_EQ(Logged(), "[TKX|L1]: ZLoadDLL::ReleaseLibrary: Released 'COUNT.DLL' DLL.\n");
    SetErrorMode(mode);
}

TEST_F(Loaders, RequiredEntryPointsDecideAndOptionalOnesMayBeMissing)
{
    struct Case {
        const char* name;
        tkx::modules::Exports exports;
        // Serves as the expected load count too: 1 while the loader holds the module, 0 after a
        // failed bind has given it back.
        int result;
        bool enumerateEx;
    } cases[] = {
        {"all three", {{"DirectDrawCreate", tkx::modules::Export(&FakeCreate)},
                       {"DirectDrawEnumerateA", tkx::modules::Export(&FakeEnumerate)},
                       {"DirectDrawEnumerateExA", tkx::modules::Export(&FakeEnumerateEx)}}, 1, true},
        {"no extended enumeration", {{"DirectDrawCreate", tkx::modules::Export(&FakeCreate)},
                                     {"DirectDrawEnumerateA", tkx::modules::Export(&FakeEnumerate)}}, 1, false},
        {"no enumeration", {{"DirectDrawCreate", tkx::modules::Export(&FakeCreate)}}, 0, false},
        {"no create", {{"DirectDrawEnumerateA", tkx::modules::Export(&FakeEnumerate)}}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tkx::modules::RegisterModule("DDRAW.DLL", c.exports);
        // The log grows from case to case, so a failing case compares just the text added after
        // this point. A successful loader writes its release line when it is destroyed at the end
        // of its pass, before the next case takes its copy.
        std::string before = Logged();
        ZLoadDDraw loader;
        EXPECT_EQ(loader.LoadLibrary(), c.result);
        EXPECT_EQ(loader.GetModule() != nullptr, c.result == 1);
        EXPECT_EQ(tkx::modules::LoadCount("DDRAW.DLL"), c.result);
        EXPECT_EQ(loader.DirectDrawEnumerateExA != nullptr, c.enumerateEx);
        if (c.result)
            EXPECT_EQ(loader.DirectDrawCreate, &FakeCreate);
        else
            EXPECT_EQ(Logged().substr(before.size()), "[TKX|L1]: ZLoadDLL::ReleaseLibrary: Released 'DDRAW.DLL' DLL.\n");
    }
    tkx::modules::RegisterModule("D3DRM.DLL", {{"Direct3DRMCreate", tkx::modules::Export(&FakeRMCreate)},
                                               {"D3DRMVectorRandom", tkx::modules::Export(&FakeRandom)}});
    ZLoadD3DRM rm;
    EXPECT_EQ(rm.LoadLibrary(), 1);
    // This module does not export the optional function, so the pointer is null although the load
    // returned 1.
    EXPECT_EQ(rm.D3DRMQuaternionFromRotation, nullptr);
    EXPECT_EQ(rm.D3DRMVectorRandom, &FakeRandom);
}

TEST_F(Loaders, WithoutDirectXEveryLoadFailsWithALineAndTriesAgainLater)
{
    ZLoadDDraw* ddraw = ZLoadDDraw::GetInstance();  // loads at once, and fails
    ASSERT_NE(ddraw, nullptr);
    // The second call returns the existing loader without another load, so the log holds one line
    // and not two.
    EXPECT_EQ(ZLoadDDraw::GetInstance(), ddraw);
    const std::string line = "[TKX|E0]: ZLoadDLL::LoadLibrary(): Can't load library 'DDRAW.DLL'.\n";
    EXPECT_EQ(Logged(), line);
    // The failed load left no module held, so an explicit call tries again and adds a second,
    // identical line.
    EXPECT_EQ(ddraw->LoadLibrary(), 0);
    EXPECT_EQ(Logged(), line + line);
    // A module that appears later is picked up by the next try.
    tkx::modules::RegisterModule("DDRAW.DLL", {{"DirectDrawCreate", tkx::modules::Export(&FakeCreate)},
                                               {"DirectDrawEnumerateA", tkx::modules::Export(&FakeEnumerate)}});
    // The same loader object succeeds now, because an earlier failure leaves nothing behind that
    // would block a later load.
    EXPECT_EQ(ddraw->LoadLibrary(), 1);
    ZLoadDDraw::ReleaseInstance();
    EXPECT_EQ(tkx::modules::LoadCount("DDRAW.DLL"), 0);
}

TEST_F(Loaders, TheRetainedModeLoaderIsMadeWithoutLoadingAndAnEmptyNameIsLogged)
{
    ZLoadD3DRM* rm = ZLoadD3DRM::GetInstance();
    ASSERT_NE(rm, nullptr);
    // Unlike the DirectDraw loader, this one is not loaded by GetInstance, so it holds no module
    // yet.
    EXPECT_EQ(rm->GetModule(), nullptr);
    ZLoadD3DRM::ReleaseInstance();
    // Nothing is logged, since no load was tried and releasing a loader without a module returns
    // before its log line.
    EXPECT_EQ(Logged(), "");
    // ZLoadDLL is abstract, so a small derived class is needed to reach its constructor. The bind
    // is there only to make the class complete; it does not run, as LoadLibrary is not called.
    class Nameless : public ZLoadDLL {
    public:
        Nameless() : ZLoadDLL("") {}

    protected:
        int BindEntryPoints() override { return 1; }
    } nameless;
    EXPECT_EQ(Logged(), "[TKX|E0]: ZLoadDLL::ZLoadDLL(): Invalid DLL name supplied to constructor.\n");
}
