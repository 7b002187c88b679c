// The cel factory and its cache: effects from specs, the road without DirectX, sharing by full
// location, counts and releases (also after shutdown), and the DirectDraw branch.
#include <gtest/gtest.h>

#include "foundation/storage/ZStarFile.h"
#include "imaging/cels/ZCelDD.h"
#include "imaging/cels/ZCelDIB.h"
#include "imaging/cels/ZCelFactory.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/directx/TKXDirectX.h"
#include "imaging/directx/tests/support/TKXDXFixture.h"
#include "imaging/pictures/ZPicBMP.h"
#include "imaging/surfaces/ZSurfaceDD4.h"
#include "imaging/surfaces/ZSurfaceDIB.h"
#include "imaging/surfaces/tests/support/SurfaceTestSupport.h"
#include "platform/storage/OleStorage.h"
#include "platform/storage/WideText.h"

namespace {

using tkx::test::MakeDIB8;

// The 8-bit picture of every test: index (x + 2y) % 5, so index 0 (the key) is spread about.
ZPic* Picture(int width = 6, int height = 4)
{
    ZDIB* dib = MakeDIB8(width, height, [](int x, int y) { return (x + 2 * y) % 5; });
    auto* pic = new ZPicBMP;
    EXPECT_EQ(pic->FromDIB(*dib), 0);
    // The bitmap goes away here, so the picture must not depend on it after the conversion.
    delete dib;
    return pic;
}

// Fills a fresh spec. SetImage also sets the bit count and source rectangle. Any non-zero
// transparency makes index 0 the key colour; zero stores 0xFFFFFFFF, meaning no key.
void MakeSpec(ZCelSpec& spec, const char* name, DWORD kind, DWORD transparency = 0)
{
    spec.m_spec.m_strName = name;
    spec.SetImage(Picture());
    spec.m_dwKind = kind;
    spec.m_dwTransparencyMode = transparency;
    spec.m_dwTransparentColor = transparency ? 0 : 0xFFFFFFFFu;
}

// A cel that counts its destructions.
struct CountedCel : ZCelDIB {
    explicit CountedCel(int* deaths) : m_deaths(deaths) {}
    ~CountedCel() override { ++*m_deaths; }
    // Points at a counter in the test, which must outlive the cel because the destructor writes to
    // it.
    int* m_deaths;
};

class ZCelFactoryTest : public tkx::test::DXFixture {
protected:
    // The factory is a single shared instance, so it is released after every test to keep cached
    // cels and counts from reaching the next one. This happens before the base fixture is torn
    // down, since the factory may still hold a reference to the fixture's DirectDraw interface.
    void TearDown() override
    {
        for (ZStarFile* f : files)
            delete f;
        ZCelFactory::ReleaseInstance();
        DXFixture::TearDown();
    }
    // A star file holding the spec as "Cels/<name>".
    ZStarFile* StarFileWith(const char* file, ZCelSpec& spec)
    {
        IStorage* root = nullptr;
        std::u16string path = TKX_AnsiToWide(log->dir / file);
        EXPECT_EQ(StgCreateDocfile(reinterpret_cast<const OLECHAR*>(path.c_str()),
                                   STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root),
                  S_OK);
        auto* star = new ZStarFile(root);
        // Gives up the creator's reference; the star file goes on using the storage through its
        // own.
        root->Release();
        // The spec's constructor already set the stream kind and the storage "Cels", so together
        // with the name from MakeSpec this is the place that Location names.
        star->StoreObject(spec.m_spec, &spec);
        // TearDown deletes the star file, so a test must not.
        files.push_back(star);
        return star;
    }
    // Leaves the file name empty, which makes the location refer to whichever star file is passed
    // to Manufacture with it.
    static ZStarSpec Location(const char* name)
    {
        ZStarSpec where;
        where.m_nKind = ZStarSpec::kindStream;
        where.m_strStorage = "Cels";
        where.m_strName = name;
        return where;
    }
    std::vector<ZStarFile*> files;
};

TEST_F(ZCelFactoryTest, WithoutDirectXTheDirectDrawKindGoesPlain)
{
    tkx::directx::Uninstall();
    ZCelSpec spec;
    MakeSpec(spec, "Tee", ZCelSpec::kindDD, 4);
    ZCel* cel = ZCelFactory::GetInstance()->Manufacture(&spec, FALSE);
    ASSERT_NE(cel, nullptr);
    EXPECT_TRUE(cel->IsKindOf(RUNTIME_CLASS(ZCelDIB)));
    EXPECT_EQ(cel->GetName(), CString("Tee"));
    // A plain cel carries its key in the effects, hence the override flag and index 0 as the
    // colour. The surface cel made from the same settings has DDBLT_KEYSRC instead.
    EXPECT_EQ(cel->GetEffects().m_flags, DDBLT_KEYSRCOVERRIDE);
    EXPECT_EQ(cel->GetEffects().m_fx.ddckSrcColorkey.dwColorSpaceLowValue, 0u);
    EXPECT_EQ(log->Count("ZCelFactory::Manufacture: No DirectDraw interface available for RTTI. Going plain.\n"), 1);
    ZCelFactory::Release(cel);
}

TEST_F(ZCelFactoryTest, AlphaFromAMaskNeedsTheMask)
{
    ZCelSpec spec;
    MakeSpec(spec, "Flag", ZCelSpec::kindDIB);
    spec.m_dwAlphaMode = ZCelSpec::alphaMask;
    ZCel* bare = ZCelFactory::GetInstance()->Manufacture(&spec, FALSE);
    // Mask alpha without a mask is dropped, and the cel is still made, with no effects at all.
    EXPECT_EQ(bare->GetEffects().m_flags, 0u);
    ZCelFactory::Release(bare);
    // The spec owns this mask from here on and frees it in its destructor.
    spec.m_pMask = Picture();
    ZCel* masked = ZCelFactory::GetInstance()->Manufacture(&spec, FALSE);
    EXPECT_EQ(masked->GetEffects().m_flags, DDBLT_ALPHASRCSURFACEOVERRIDE);
    // The effects must point at the pixels of the mask held by the cel itself, not at anything
    // belonging to the spec.
    EXPECT_EQ(masked->GetEffects().m_alphaSurface, static_cast<ZCelDIB*>(masked)->GetMask()->GetPixi());
    ZCelFactory::Release(masked);
}

TEST_F(ZCelFactoryTest, CachedCelsAreSharedPerFileAndDeletedByTheLastRelease)
{
    ZCelSpec spec;
    MakeSpec(spec, "Tee", ZCelSpec::kindDIB);
    ZStarFile* first = StarFileWith("One.course", spec);
    ZStarFile* second = StarFileWith("Two.course", spec);
    ZCelFactory* factory = ZCelFactory::GetInstance();
    ZStarSpec where = Location("Tee");
    ZCel* a = factory->Manufacture(&where, first, TRUE);
    ZCel* b = factory->Manufacture(&where, first, TRUE);
    ZCel* other = factory->Manufacture(&where, second, TRUE);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other);  // the same name in another file is another cel
    // Three requests give two creations, one per file, and one hit: the second request on the
    // first file. The first file's cel now has count 2, the other has count 1.
    EXPECT_EQ(log->Count("Created cel 'Tee'"), 2);
    EXPECT_EQ(log->Count("Cel cache hit on 'Tee'"), 1);
    EXPECT_EQ(factory->GetCache().GetCount(), 2u);
    EXPECT_TRUE(a->IsCached());

    ZCelFactory::Release(a);
    EXPECT_TRUE(factory->GetCache().Knows(a));
    // Both variables hold the same pointer, so this is the second release of one cel. It takes the
    // count from 1 to 0 and deletes the cel, after which the pointer serves only as an address to
    // look up.
    ZCelFactory::Release(b);
    EXPECT_FALSE(factory->GetCache().Knows(a));
    ZCelFactory::Release(other);
    EXPECT_EQ(factory->GetCache().GetCount(), 0u);

    ZStarSpec missing = Location("Nothing");
    // A failed load returns null, and the log names the location by kind, storage and name.
    EXPECT_EQ(factory->Manufacture(&missing, first, TRUE), nullptr);
    EXPECT_EQ(log->Count("ZCelFactory::Manufacture: Cel spec 'Stream::Cels:Nothing' could not be loaded.\n"), 1);
}

TEST_F(ZCelFactoryTest, UncachedCelsAreNewEachTimeAndAStrangerOfTheSameNameIsNotTheCachedOne)
{
    ZCelSpec spec;
    MakeSpec(spec, "Tee", ZCelSpec::kindDIB);
    ZCelFactory* factory = ZCelFactory::GetInstance();
    ZCel* a = factory->Manufacture(&spec, FALSE);
    ZCel* b = factory->Manufacture(&spec, FALSE);
    EXPECT_NE(a, b);
    ZCel* cached = factory->Manufacture(&spec, TRUE);
    int deaths = 0;
    auto* stranger = new CountedCel(&deaths);
    stranger->SetName("Tee");
    // Release must go by the cel's address and not by its name: the stranger is deleted as
    // uncached, while the cached "Tee" keeps its entry.
    ZCelFactory::Release(stranger);
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(factory->GetCache().Knows(cached));
    ZCelFactory::Release(a);
    ZCelFactory::Release(b);
    ZCelFactory::Release(cached);
}

TEST_F(ZCelFactoryTest, ACelGivenBackAfterShutdownIsNotDeletedTwice)
{
    int deaths = 0;
    auto* cel = new CountedCel(&deaths);
    ZCelSpec spec;
    MakeSpec(spec, "Late", ZCelSpec::kindDIB);
    // Inserting directly hands the counted cel to the cache with count 1, so that its deletion can
    // be observed.
    ASSERT_TRUE(ZCelFactory::GetInstance()->GetCache().Insert(&spec, cel));
    ZCelFactory::ReleaseInstance();
    EXPECT_EQ(deaths, 1);
    // The cel is already gone, so Release has to recognise the address without touching the
    // object. The counter staying at 1 shows that no second deletion ran.
    ZCelFactory::Release(cel);
    EXPECT_EQ(deaths, 1);
}

class ZCelFactoryDDTest : public ZCelFactoryTest {
protected:
    void SetUp() override
    {
        // The base runs first because the DirectDraw interface comes from its fixture. The factory
        // created here is released by the inherited TearDown.
        ZCelFactoryTest::SetUp();
        ZCelFactory::GetInstance()->SetDirectDraw(dd);
    }
    // The pixels (as 0xRRGGBB) a cel leaves on a 32-bit surface filled with `ground`.
    static std::vector<DWORD> DrawnDD(ZCel* cel, IDirectDrawSurface4* target, DWORD ground)
    {
        FillSurface(target, nullptr, ground);
        ZSurfaceDD4 surface;
        surface.Attach(target);
        // At (1, 1) the 6 by 4 picture leaves a border one pixel wide on the 8 by 6 target, so
        // drawing outside the bounds would show up too.
        cel->DrawAt(&surface, 1, 1, nullptr);
        std::vector<DWORD> out;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                out.push_back(PixelAt(target, x, y) & 0xFFFFFF);
        return out;
    }
    static std::vector<DWORD> DrawnDIB(ZCel* cel, DWORD ground)
    {
        ZSurfaceDIB surface;
        RECT bounds = {0, 0, 8, 6};
        surface.Create(&bounds, 32, nullptr);
        DWORD* bits = reinterpret_cast<DWORD*>(surface.GetBits());
        // 48 is 8 times 6 pixels. Rows of 32-bit pixels need no padding, so one run covers the
        // whole surface.
        std::fill(bits, bits + 48, ground);
        cel->DrawAt(&surface, 1, 1, nullptr);
        std::vector<DWORD> out;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                out.push_back(surface.GetPixi()->GetPixel(x, y) & 0xFFFFFF);
        // Same order and same 24-bit masking as DrawnDD, so the two lists can be compared
        // directly.
        return out;
    }
};

TEST_F(ZCelFactoryDDTest, TheDirectDrawKindMakesAKeyedSurfaceCelThatDrawsLikeTheDIBCel)
{
    ZCelSpec spec;
    MakeSpec(spec, "Tee", ZCelSpec::kindDD, 4);
    ZCel* ddCel = ZCelFactory::GetInstance()->Manufacture(&spec, FALSE);
    ASSERT_TRUE(ddCel && ddCel->IsKindOf(RUNTIME_CLASS(ZCelDD)));
    EXPECT_EQ(log->Count("Going plain"), 0);
    // Transparency mode 4 keys the surface with the spec's colour (index 0 of the picture).
    EXPECT_EQ(ddCel->GetEffects().m_flags, DDBLT_KEYSRC);
    // The picture is 8-bit but the surface holds colours, so key index 0 must have become the
    // colour of palette entry 0, as 0xRRGGBB.
    RGBQUAD c0 = tkx::test::TestColour(0);
    EXPECT_EQ(ddCel->GetEffects().m_fx.ddckSrcColorkey.dwColorSpaceLowValue,
              DWORD(c0.rgbRed) << 16 | DWORD(c0.rgbGreen) << 8 | c0.rgbBlue);
    EXPECT_FALSE(ddCel->HitTest(0, 0));  // index 0
    EXPECT_TRUE(ddCel->HitTest(1, 0));
    EXPECT_FALSE(ddCel->HitTest(6, 0));  // outside

    // Only the kind changes; the spec still owns its picture after the first cel was made, so it
    // can serve for a second.
    spec.m_dwKind = ZCelSpec::kindDIB;
    ZCel* dibCel = ZCelFactory::GetInstance()->Manufacture(&spec, FALSE);
    IDirectDrawSurface4* target = MakeSurface(8, 6, 32);
    std::vector<DWORD> viaDD = DrawnDD(ddCel, target, 0x0F0F0F);
    EXPECT_EQ(viaDD, DrawnDIB(dibCel, 0x0F0F0F));
    // Entries are y * 8 + x: entry 0 is the border, and entry 9 is the picture's own (0, 0), which
    // has index 0.
    EXPECT_EQ(viaDD[0], 0x0F0F0Fu);
    EXPECT_EQ(viaDD[1 * 8 + 1], 0x0F0F0Fu);  // keyed: the ground shows

    // A lost cel surface is restored and its picture loaded again before it is drawn.
    tkx::directx::LoseSurface(static_cast<ZCelDD*>(ddCel)->GetSurface());
    // DrawnDD fills the target again first, so pixels left from the earlier draw cannot make this
    // pass.
    EXPECT_EQ(DrawnDD(ddCel, target, 0x0F0F0F), viaDD);
    target->Release();
    ZCelFactory::Release(ddCel);
    ZCelFactory::Release(dibCel);
}

TEST_F(ZCelFactoryDDTest, ASurfaceThatCannotBeMadeGivesADIBCel)
{
    ZCelSpec spec;
    MakeSpec(spec, "Tee", ZCelSpec::kindDD, 1);
    // Here the interface is present but creating the surface fails. The factory logs the error and
    // falls back to a DIB cel, so the caller still gets one.
    tkx::directx::FailCreateSurface(1, DDERR_OUTOFMEMORY);
    ZCel* cel = ZCelFactory::GetInstance()->Manufacture(&spec, FALSE);
    ASSERT_NE(cel, nullptr);
    EXPECT_TRUE(cel->IsKindOf(RUNTIME_CLASS(ZCelDIB)));
    EXPECT_EQ(log->Count("ZCelFactory::Manufacture: DirectX Error: DDERR_OUTOFMEMORY."), 1);
    ZCelFactory::Release(cel);
}

TEST_F(ZCelFactoryDDTest, APerPixelAlphaCelWithoutAMaskDrawsWithoutAlpha)
{
    IDirectDrawSurface4* s = MakeSurface(4, 4, 32);
    ZBlitFX fx;
    fx.m_flags = DDBLT_ALPHASRCSURFACEOVERRIDE | DDBLT_ALPHASRCCONSTOVERRIDE;
    ZCelDD cel(0, 0, s, nullptr, &fx);
    // With a null mask both alpha flags are dropped, the constant one included.
    EXPECT_EQ(cel.GetEffects().m_flags, 0u);
    // 16 pixels of 4 bytes make 64, and with the two fixed fours the size is 72.
    EXPECT_EQ(cel.GetMemorySize(), 4u + 4 * 4 * 4 + 4);
    // Unlocking before any lock must report the error; only the pair that follows succeeds.
    EXPECT_EQ(cel.PageUnlock(), DDERR_NOTPAGELOCKED);
    EXPECT_EQ(cel.PageLock(), DD_OK);
    EXPECT_EQ(cel.PageUnlock(), DD_OK);
    EXPECT_TRUE(cel.HitTest(1, 1));  // no key: no lock either
    EXPECT_EQ(tkx::directx::CallCount(s, tkx::directx::Call::Lock), 0);
    // Drops the test's own reference. The cel is destroyed after this, at the end of the scope, so
    // it needs a reference of its own.
    s->Release();
}

}  // namespace
