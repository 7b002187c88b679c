// Cels on real DIB surfaces: placement by hot spot and scale, keyed hit tests, flips, alpha
// masks, effects given at draw time, picture cels that decode or fail to, and cel records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "CelTestSupport.h"
#include "imaging/cels/ZCelDIB.h"
#include "imaging/cels/ZCelPic.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/ZPicBMP.h"
#include "imaging/pictures/ZPicPCX.h"
#include "imaging/surfaces/ZSurfaceDIB.h"
#include "imaging/surfaces/tests/support/SurfaceTestSupport.h"

using tkx::test::ByteWriter;
using tkx::test::Bytes;
using tkx::test::LoadRecord;
using tkx::test::LogCapture;
using tkx::test::SurfaceLog;
using tkx::test::MakeDIB8;
using tkx::test::StoreRecord;
using tkx::test::TestColour;
using tkx::test::To555;

namespace {

// The low and high ends of the colour key are the same value, so exactly one pixel value is
// transparent. The merge mode stays at its default, which the draw test below relies on to replace
// a cel's own key.
ZBlitFX Keyed(DWORD key)
{
    ZBlitFX fx;
    fx.m_flags = DDBLT_KEYSRCOVERRIDE;
    fx.m_fx.ddckSrcColorkey = DDCOLORKEY{key, key};
    return fx;
}

// The default depth of 16 bits makes white read back as 0x7FFF, the value PaintedArea compares
// against. Tests that measure a painted area must keep that depth.
std::unique_ptr<ZSurfaceDIB> WhiteSurface(LONG width, LONG height, SHORT bits = 16)
{
    auto s = std::make_unique<ZSurfaceDIB>();
    RECT b = {0, 0, width, height};
    s->Create(&b, bits, nullptr);
    s->FillRect(nullptr, WHITENESS);
    return s;
}

// A 16-bit bitmap whose every pixel is the value.
ZDIB* MakeDIB16(int width, int height, WORD value)
{
    // The bitmap goes back as a raw pointer: callers either pass it to a cel constructor or put it
    // in a unique_ptr themselves.
    auto* dib = new ZDIB;
    dib->Create(16, width, height, static_cast<HPALETTE>(nullptr));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            tkx::test::SetPixel(*dib->GetPixi(), x, y, value);
    return dib;
}

// An 8-bit mask of the size whose every value is `alpha`.
ZDIB* MakeMask(int width, int height, BYTE alpha, WORD bits = 8)
{
    // The depth can be changed so that the alpha test can build a mask of the right size but the
    // wrong format.
    auto* dib = new ZDIB;
    dib->Create(bits, width, height, static_cast<HPALETTE>(nullptr));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            tkx::test::SetPixel(*dib->GetPixi(), x, y, alpha);
    return dib;
}

RECT Rect(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }

::testing::AssertionResult SameRect(const RECT& a, const RECT& b)
{
    if (a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.left << "," << a.top << "," << a.right << "," << a.bottom
                                         << ") != (" << b.left << "," << b.top << "," << b.right << "," << b.bottom << ")";
}

// The area of a 16-bit surface that is not white.
RECT PaintedArea(ZSurfaceDIB& s)
{
    // The rectangle starts inside out, so the first painted pixel sets all four sides. A surface
    // with nothing painted returns these start values unchanged, and the picture cel test compares
    // against them to prove that nothing was drawn.
    RECT r = {100000, 100000, -100000, -100000};
    ZPixi* p = s.GetPixi();
    for (int y = 0; y < p->GetHeight(); ++y)
        for (int x = 0; x < p->GetWidth(); ++x)
            if (p->GetPixel(x, y) != 0x7FFF) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                // Right and bottom are exclusive, as in other Windows rectangles: a single painted
                // pixel at (2, 1) gives (2, 1, 3, 2).
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r;
}

}  // namespace

// The hot spot is the point of the cel that lands on (x, y), and it is scaled along with the size.
// In the second case hot spot (20, 30) at scale 0.5 becomes (10, 15), so the corner is (100 - 10,
// 50 - 15) = (90, 35), and the 20 x 15 size ends at (110, 50).
TEST(CelGeometry, HotSpotAndScalePlaceTheCel)
{
    struct Case {
        int width, height, hotX, hotY, x, y;
        double scale;
        RECT expected;
    } cases[] = {
        {40, 30, 20, 30, 100, 50, 1.0, Rect(80, 20, 120, 50)},
        {40, 30, 20, 30, 100, 50, 0.5, Rect(90, 35, 110, 50)},
        {40, 30, 0, 0, 7, 9, 1.0, Rect(7, 9, 47, 39)},
        {40, 30, 5, 3, 0, 0, 2.0, Rect(-10, -6, 70, 54)},
        {5, 3, 1, 1, 10, 10, 0.3, Rect(10, 10, 11, 10)},    // 0.3 and 0.9 truncate to 0, 1.5 to 1
        {40, 30, -3, 7, 10, 10, 1.5, Rect(14, 0, 74, 45)},  // -4.5 truncates towards zero
    };
    for (const Case& c : cases) {
        ZCelDIB cel(c.hotX, c.hotY, MakeDIB16(c.width, c.height, 0), nullptr, nullptr);
        RECT out;
        // The function returns the pointer it was given, which lets the next test dereference the
        // call directly.
        EXPECT_EQ(cel.GetDrawRect(&out, c.x, c.y, c.scale), &out);
        EXPECT_TRUE(SameRect(out, c.expected)) << c.width << " at scale " << c.scale;
        // DrawAt takes no scale, so only the unscaled cases can be compared with real pixels.
        // Their rectangles lie wholly inside the 200 x 120 surface; clipping would otherwise make
        // the painted area smaller than the computed one.
        if (c.scale == 1.0) {
            auto surface = WhiteSurface(200, 120);
            cel.DrawAt(surface.get(), c.x, c.y, nullptr);
            EXPECT_TRUE(SameRect(PaintedArea(*surface), c.expected));
        }
    }
}

// Stored bounds and hot spots at the ends of the 32-bit range place, scale and flip without
// overflowing: every result is clamped to that range.
TEST(CelGeometry, StoredExtremesStayWithinTheIntegerRange)
{
    // The cels built by constructor in these tests take their bounds from the image, so bounds
    // this extreme have to come in through a hand-built record. The image itself is only 2 x 2.
    std::unique_ptr<ZDIB> image(MakeDIB16(2, 2, 0));
    ByteWriter record;
    record.newClass("ZCelDIB").u32(277).str("");
    record.u32(0x80000000u).u32(0x80000000u).u32(0x7FFFFFFF).u32(0x7FFFFFFF);  // bounds
    record.u32(0x80000000u).u32(0x7FFFFFFF).u32(0).u32(0);                     // hot spot, second point
    record.u32(0).u32(0).u32(277).raw(StoreRecord(image.get()));
    ZCelDIB cel;
    tkx::test::LoadInto(cel, record.bytes);
    RECT out;
    // At scale 1.0 each edge is bound plus position minus hot spot. The left edge is -2^31 + 1 +
    // 2^31 = 1, although 1 + 2^31 alone does not fit in 32 bits; clamping that partial sum would
    // give -1. The top falls far below the range and stops at INT32_MIN.
    EXPECT_TRUE(SameRect(*cel.GetDrawRect(&out, 1, 1, 1.0), Rect(1, INT32_MIN, INT32_MAX, 1)));
    EXPECT_TRUE(SameRect(*cel.GetDrawRect(&out, 1, 1, 2.0), Rect(INT32_MAX, INT32_MIN, INT32_MAX, 3)));
    // A scale that is not a number counts as no extent and no hot spot offset, leaving an empty
    // rectangle at the given position.
    EXPECT_TRUE(SameRect(*cel.GetDrawRect(&out, 1, 1, std::nan("")), Rect(1, 1, 1, 1)));
    auto surface = WhiteSurface(4, 4);
    // No pixels are checked here; the draw only has to get through with such bounds.
    cel.DrawAt(surface.get(), 1, 1, nullptr);
    cel.Flip(3);
    // The flipped hot spot is the extent minus the old one. The true height, 2^32 - 1, is limited
    // to INT32_MAX first, so y becomes INT32_MAX - INT32_MAX = 0. Without that first limit y would
    // be 2^31 and clamp to INT32_MAX instead.
    EXPECT_EQ(cel.GetHotSpot().x, INT32_MAX);
    EXPECT_EQ(cel.GetHotSpot().y, 0);
}

TEST(CelHitTest, KeyedCelsAreHitOnlyWhereThePixelIsNotTheKey)
{
    ZBlitFX key0 = Keyed(0);
    ZCelDIB keyed(0, 0, MakeDIB8(4, 3, [](int x, int y) { return DWORD(x == y ? 0 : 5); }), nullptr, &key0);
    // Every pixel here is index 0, the value that is transparent in the keyed cel. With no key
    // set, any point inside the bounds still counts as a hit.
    ZCelDIB plain(0, 0, MakeDIB8(4, 3, [](int, int) { return DWORD(0); }), nullptr, nullptr);
    // A keyed cel that loaded a record without an image keeps its bounds but has no pixels.
    ZBlitFX keyFromSurface;
    // This flag takes the key from the source surface instead of from the effects, so the hit test
    // has to cope with there being no surface to ask.
    keyFromSurface.m_flags = DDBLT_KEYSRC;
    ZCelDIB noImage(0, 0, MakeDIB8(4, 3, [](int, int) { return DWORD(5); }), nullptr, &keyFromSurface);
    ByteWriter record;
    // Bounds of 4 x 3 followed by a null object tag for the image. The record holds no effects, so
    // the key flag given to the constructor stays in force after loading. Point (1, 1) is inside
    // the bounds, which means its miss comes from the missing image.
    record.newClass("ZCelDIB").u32(277).str("").u32(0).u32(0).u32(4).u32(3).u32(0).u32(0).u32(0).u32(0);
    record.u32(0).u32(0).u32(277).u16(0);
    tkx::test::LoadInto(noImage, record.bytes);
    ASSERT_EQ(noImage.GetImage(), nullptr);
    struct Case {
        ZCel* cel;
        int x, y;
        BOOL hit;
    } cases[] = {
        {&keyed, 0, 0, FALSE}, {&keyed, 1, 1, FALSE}, {&keyed, 1, 0, TRUE},  {&keyed, 3, 2, TRUE},
        {&keyed, 4, 0, FALSE}, {&keyed, -1, 0, FALSE}, {&keyed, 0, 3, FALSE}, {&plain, 0, 0, TRUE},
        {&plain, 3, 2, TRUE},  {&plain, 4, 2, FALSE},  {&noImage, 1, 1, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.cel->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

// Mode 1 mirrors left to right, 2 flips top to bottom and 3 does both; other values, -1 included,
// change nothing, so the mode is not read as a plain bit mask. On a 40 x 30 cel the hot spot (10,
// 5) moves to 40 - 10 = 30 and 30 - 5 = 25.
TEST(CelFlip, FlipsToggleTheFieldsMoveTheHotSpotAndMirrorOnlyLeftToRight)
{
    struct Case {
        SHORT mode;
        POINT hot;
        BOOL mirrored, flipped;
    } cases[] = {
        {1, {30, 5}, TRUE, FALSE}, {2, {10, 25}, FALSE, TRUE}, {3, {30, 25}, TRUE, TRUE},
        {0, {10, 5}, FALSE, FALSE}, {4, {10, 5}, FALSE, FALSE}, {-1, {10, 5}, FALSE, FALSE},
    };
    // Values run on along each row and differ between neighbouring rows, so a shifted or reversed
    // row shows up. The remainder keeps them within an 8-bit index.
    auto pixel = [](int x, int y) { return DWORD(x + 40 * y) % 251; };
    for (const Case& c : cases) {
        ZCelDIB cel(10, 5, MakeDIB8(40, 30, pixel), MakeMask(40, 30, 9), nullptr);
        // One odd value in the corner of an otherwise even mask shows whether the mask is mirrored
        // together with the image.
        cel.GetMask()->GetPixi()->GetPixelAddress(0, 0)[0] = 200;
        cel.Flip(c.mode);
        EXPECT_EQ(cel.GetHotSpot().x, c.hot.x) << c.mode;
        EXPECT_EQ(cel.GetHotSpot().y, c.hot.y) << c.mode;
        EXPECT_EQ(cel.IsMirrored(), c.mirrored);
        EXPECT_EQ(cel.IsFlipped(), c.flipped);
        // This pointer is used again after the second Flip, so mirroring has to work on the pixels
        // in place and not replace the image.
        ZPixi* image = cel.GetImage()->GetPixi();
        bool allMatch = true;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                allMatch &= image->GetPixel(x, y) == pixel(c.mirrored ? 39 - x : x, y);
        // The expected value never swaps rows: a top to bottom flip is recorded in the flag and
        // the hot spot while the stored pixels stay as they are.
        EXPECT_TRUE(allMatch) << c.mode;
        EXPECT_EQ(cel.GetMask()->GetPixi()->GetPixel(c.mirrored ? 39 : 0, 0), 200u);
        // The same flip again restores the cel.
        cel.Flip(c.mode);
        EXPECT_EQ(cel.GetHotSpot().x, 10);
        EXPECT_EQ(cel.GetHotSpot().y, 5);
        EXPECT_FALSE(cel.IsMirrored());
        EXPECT_FALSE(cel.IsFlipped());
        // The corner holds 1199 % 251 = 195. Were the row still mirrored it would read 1160 % 251
        // = 156.
        EXPECT_EQ(image->GetPixel(39, 29), pixel(39, 29));
    }
}

// Per-pixel alpha needs an 8-bit mask at least the image's size; without one the cel draws
// opaque, never with a stale or too small alpha surface.
TEST(CelAlpha, AMaskBecomesTheAlphaSurfaceOnlyWhenItCanServe)
{
    struct Case {
        const char* name;
        int maskWidth, maskHeight;
        WORD maskBits;
        bool hasMask;
        bool blended;
    } cases[] = {
        {"fitting mask", 4, 4, 8, true, true},  {"larger mask", 6, 5, 8, true, true},
        {"no mask", 0, 0, 8, false, false},     {"narrow mask", 3, 4, 8, true, false},
        {"short mask", 4, 2, 8, true, false},   {"16-bit mask", 4, 4, 16, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZBlitFX fx;
        fx.m_flags = DDBLT_ALPHASRCSURFACEOVERRIDE;
        ZDIB* mask = c.hasMask ? MakeMask(c.maskWidth, c.maskHeight, 128, c.maskBits) : nullptr;
        ZCelDIB cel(0, 0, MakeDIB16(4, 4, 0), mask, &fx);
        EXPECT_EQ((cel.GetEffects().m_flags & DDBLT_ALPHASRCSURFACEOVERRIDE) != 0, c.blended);
        // The effects point at the mask's own pixels, not at a copy, so they are valid only as
        // long as the cel keeps that mask.
        EXPECT_EQ(cel.GetEffects().m_alphaSurface, c.blended ? mask->GetPixi() : nullptr);
        auto surface = WhiteSurface(4, 4);
        cel.DrawAt(surface.get(), 0, 0, nullptr);
        DWORD p = surface->GetPixi()->GetPixel(2, 2);
        // Half-strength black over white must land strictly between the two. The exact shade is
        // left open, so the test does not depend on how the blend rounds.
        if (c.blended)
            EXPECT_TRUE(p != 0 && p != 0x7FFF) << p;
        else
            EXPECT_EQ(p, 0u);
    }
    // Constant alpha goes with a refused mask; alone it is kept.
    ZBlitFX both;
    // No mask is passed, so both alpha flags must go while the colour key, which needs no mask,
    // stays.
    both.m_flags = DDBLT_ALPHASRCSURFACEOVERRIDE | DDBLT_ALPHASRCCONSTOVERRIDE | DDBLT_KEYSRCOVERRIDE;
    ZCelDIB refused(0, 0, MakeDIB16(4, 4, 0), nullptr, &both);
    EXPECT_EQ(refused.GetEffects().m_flags, DDBLT_KEYSRCOVERRIDE);
    ZBlitFX constant;
    constant.m_flags = DDBLT_ALPHASRCCONSTOVERRIDE;
    ZCelDIB kept(0, 0, MakeDIB16(4, 4, 0), nullptr, &constant);
    EXPECT_EQ(kept.GetEffects().m_flags, DDBLT_ALPHASRCCONSTOVERRIDE);
}

// Effects given at draw time apply onto the cel's own by their merge mode.
TEST(CelDraw, GivenEffectsReplaceOrMergeIntoTheCelsOwn)
{
    auto image = [] { return MakeDIB8(3, 1, [](int x, int) { return DWORD(x); }); };
    auto colour = [](int i) {
        RGBQUAD c = TestColour(i);
        return DWORD(To555(c.rgbRed, c.rgbGreen, c.rgbBlue));
    };
    // All three given effects carry key 1 and differ only in merge mode. Replacing and merging
    // both let key 1 win over the cel's key 0; keeping leaves key 0 in force.
    ZBlitFX key0 = Keyed(0), key1 = Keyed(1), merging = Keyed(1), keeping = Keyed(1);
    merging.m_mergeMode = ZBlitFX::MERGE_MERGE;
    keeping.m_mergeMode = ZBlitFX::MERGE_KEEP;
    struct Case {
        const char* name;
        ZBlitFX* own;
        ZBlitFX* given;
        // Pixel x of the image has index x, so the single 0x7FFF in each row marks which index was
        // keyed out and left the white surface showing.
        DWORD expected[3];
    } cases[] = {
        {"own key", &key0, nullptr, {0x7FFF, colour(1), colour(2)}},
        {"replaced key", &key0, &key1, {colour(0), 0x7FFF, colour(2)}},
        {"merged key", &key0, &merging, {colour(0), 0x7FFF, colour(2)}},
        {"kept key", &key0, &keeping, {0x7FFF, colour(1), colour(2)}},
        {"key given to a plain cel", nullptr, &key1, {colour(0), 0x7FFF, colour(2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each cel gets a fresh image because it takes over the bitmap passed to it.
        ZCelDIB cel(0, 0, image(), nullptr, c.own);
        auto surface = WhiteSurface(3, 1);
        RECT all = {0, 0, 3, 1};
        cel.Draw(surface.get(), &all, nullptr, c.given);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(surface->GetPixi()->GetPixel(x, 0), c.expected[x]) << x;
    }
    // A source rectangle picks part of the image; nothing without a surface or an image.
    ZCelDIB cel(0, 0, image(), nullptr, nullptr);
    auto surface = WhiteSurface(3, 1);
    // Source column 2 is drawn to column 0. Key 0 is given as well, but index 2 does not match it
    // and the pixel is painted.
    RECT from = {2, 0, 3, 1}, to = {0, 0, 1, 1};
    cel.Draw(surface.get(), &to, &from, &key0);
    EXPECT_EQ(surface->GetPixi()->GetPixel(0, 0), colour(2));
    cel.Draw(nullptr, &to, nullptr, nullptr);
    ZCelDIB empty;
    empty.Draw(surface.get(), &to, nullptr, nullptr);
    // An empty cel reports a fixed 4 bytes, and a held image adds its stored size to that.
    EXPECT_EQ(empty.GetMemorySize(), 4u);
    EXPECT_EQ(cel.GetMemorySize(), 4 + cel.GetImage()->GetStoreSize());
}

TEST(CelPic, APictureCelDrawsItsDecodedPictureAndNothingWhenItCannotDecode)
{
    LogCapture log(SurfaceLog());
    std::unique_ptr<ZDIB> dib(MakeDIB8(6, 2, [](int x, int y) { return DWORD((x + y) % 4); }));
    ZBlitFX key0 = Keyed(0);
    ZCelPic picCel(1, 1, new ZPicBMP(*dib), &key0);
    // The same pixels in a DIB cel serve as the reference: both kinds must place and key
    // identically, pixel for pixel.
    ZCelDIB dibCel(1, 1, MakeDIB8(6, 2, [](int x, int y) { return DWORD((x + y) % 4); }), nullptr, &key0);
    EXPECT_TRUE(SameRect(picCel.GetBounds(), Rect(0, 0, 6, 2)));
    auto a = WhiteSurface(10, 6), b = WhiteSurface(10, 6);
    picCel.DrawAt(a.get(), 3, 2, nullptr);
    dibCel.DrawAt(b.get(), 3, 2, nullptr);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(a->GetPixi()->GetPixel(x, y), b->GetPixi()->GetPixel(x, y)) << x << "," << y;
    // Hot spot (1, 1) drawn at (3, 2) puts the corner at (2, 1), and the 6 x 2 size ends at (8,
    // 3). Key 0 hides some pixels, yet every outer row and column keeps at least one that is
    // painted, so the area is not reduced.
    EXPECT_TRUE(SameRect(PaintedArea(*a), Rect(2, 1, 8, 3)));
    EXPECT_EQ(picCel.GetMemorySize(), 4 + picCel.GetPicture()->GetStoreSize());

    // A picture with no data (a PCX picture keeps only its sizes) draws nothing, and a cel
    // says so once however often it is drawn.
    auto* pcx = new ZPicPCX;
    pcx->FromDIB(*dib);
    ZCelPic broken(0, 0, pcx, nullptr);
    broken.SetName("Flag");
    auto c = WhiteSurface(10, 6);
    for (int i = 0; i < 3; ++i)
        broken.DrawAt(c.get(), 0, 0, nullptr);
    EXPECT_TRUE(SameRect(PaintedArea(*c), Rect(100000, 100000, -100000, -100000)));
    // The count matches the whole message, cel name and line end included, so a change to the
    // wording in ZCelPic::Draw must be made here too.
    EXPECT_EQ(log.Count("ZCelPic::Draw: The picture of cel 'Flag' could not be decoded, nothing drawn.\n"), 1);

    // A picture cel has no mask: a request for per-pixel alpha is dropped.
    ZBlitFX alpha;
    alpha.m_flags = DDBLT_ALPHASRCSURFACEOVERRIDE | DDBLT_KEYSRCOVERRIDE;
    ZCelPic noMask(0, 0, new ZPicBMP(*dib), &alpha);
    EXPECT_EQ(noMask.GetEffects().m_flags, DDBLT_KEYSRCOVERRIDE);
}

// The record runs: class tag, version word, name, bounds, hot spot, second point, mirrored,
// flipped, 277, image object. The cached flag is set before storing but has no field, so it comes
// back clear.
TEST(CelRecords, CelRecordsMatchTheTablesAndLoadWithStoredBounds)
{
    std::unique_ptr<ZDIB> dib(MakeDIB8(3, 2, [](int x, int) { return DWORD(x); }));
    ZBlitFX fx = Keyed(0);
    ZCelDIB cel(2, 1, MakeDIB8(3, 2, [](int x, int) { return DWORD(x); }), MakeMask(3, 2, 50), &fx);
    cel.SetName("Ball");
    // On a height of 2 the hot spot's y of 1 becomes 2 - 1 = 1, so only the flipped field changes
    // in the record.
    cel.Flip(2);
    cel.SetCached(TRUE);

    // A bitmap stored alone has the same bytes as one stored inside the cel, because in both
    // archives its class appears for the first time and its tag is written in full.
    Bytes image = StoreRecord(cel.GetImage());
    ByteWriter w;
    w.newClass("ZCelDIB").u32(277).str("Ball").u32(0).u32(0).u32(3).u32(2).u32(2).u32(1).u32(0).u32(0);
    w.u32(0).u32(1).u32(277).raw(image);
    Bytes stored = StoreRecord(&cel);
    EXPECT_EQ(stored, w.bytes);

    // Bounds are taken as stored, not from the image; the mask is not stored.
    Bytes changed = stored;
    // The class tag is 13 bytes: three 2-byte words and the 7 letters of the name. The string
    // "Ball" takes a length byte plus 4, and left and top take 8. Numbers are stored low byte
    // first, so changing this one byte turns 3 into 9.
    changed[13 + 4 + 5 + 8] = 9;  // bounds.right, after the class tag, version word and name
    std::unique_ptr<CObject> object = tkx::test::LoadStored(changed, RUNTIME_CLASS(ZCel));
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->IsKindOf(RUNTIME_CLASS(ZCelDIB)));
    auto* loaded = static_cast<ZCelDIB*>(object.get());
    EXPECT_EQ(loaded->GetName(), CString("Ball"));
    EXPECT_TRUE(SameRect(loaded->GetBounds(), Rect(0, 0, 9, 2)));
    EXPECT_EQ(loaded->GetHotSpot().y, 1);
    EXPECT_TRUE(loaded->IsFlipped());
    EXPECT_FALSE(loaded->IsCached());
    EXPECT_EQ(loaded->GetMask(), nullptr);
    ASSERT_NE(loaded->GetImage(), nullptr);
    EXPECT_EQ(loaded->GetImage()->GetWidth(), 3);

    // Loading into a cel that draws through its mask lets the mask and its alpha go.
    ZBlitFX alpha;
    alpha.m_flags = DDBLT_ALPHASRCSURFACEOVERRIDE;
    ZCelDIB used(0, 0, MakeDIB16(3, 2, 0), MakeMask(3, 2, 50), &alpha);
    tkx::test::LoadInto(used, stored);
    EXPECT_EQ(used.GetMask(), nullptr);
    // This pointer referred to the pixels of the mask that loading discards; left in place, the
    // next draw would read freed memory.
    EXPECT_EQ(used.GetEffects().m_alphaSurface, nullptr);
    EXPECT_EQ(used.GetEffects().m_flags & DDBLT_ALPHASRCSURFACEOVERRIDE, 0u);

    // Picture cels store their picture; the JPEG cel is the same record under its own name.
    ZCelJPEG jpeg;
    ByteWriter j;
    j.newClass("ZCelJPEG").u32(277).str("").u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    j.u32(0).u32(0).u32(277).u16(0);
    EXPECT_EQ(StoreRecord(&jpeg), j.bytes);
    ZCelPic pic(0, 0, new ZPicBMP(*dib), nullptr);
    std::unique_ptr<CObject> again = tkx::test::LoadStored(StoreRecord(&pic), RUNTIME_CLASS(ZCel));
    ASSERT_NE(again, nullptr);
    auto* loadedPic = static_cast<ZCelPic*>(again.get());
    ASSERT_NE(loadedPic->GetPicture(), nullptr);
    EXPECT_TRUE(loadedPic->GetPicture()->IsKindOf(RUNTIME_CLASS(ZPicBMP)));
    // Comparing the bytes of a second store covers every stored field, not just the picture's
    // class checked above.
    EXPECT_EQ(StoreRecord(loadedPic), StoreRecord(&pic));

    // A DIB cel whose image object is not a bitmap is refused.
    ByteWriter bad;
    bad.newClass("ZCelDIB").u32(277).str("").u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    // A picture is a valid object in its own right, so the refusal comes from the class check on
    // the image field and not from damaged data.
    ZPicBMP notABitmap(*dib);
    bad.u32(0).u32(0).u32(277).raw(StoreRecord(&notABitmap));
    EXPECT_EQ(LoadRecord(bad.bytes, RUNTIME_CLASS(ZCel)), "CArchiveException");
}

// One archive: a bitmap stored LZ-coded (its picture, object 4, is freed once decoded), then a
// cel whose picture names that object: refused, never handed out or looked at.
TEST(CelRecords, APictureNamingAnObjectReadBeforeIsRefused)
{
    std::unique_ptr<ZDIB> dib(MakeDIB8(3, 2, [](int x, int) { return DWORD(x); }));
    dib->m_dwStorageMode = ZDIB::kStoreLZ;
    ByteWriter w;
    // Archive numbers count classes and objects together from 1: bitmap class, bitmap, picture
    // class, picture. That makes the picture object 4, the number the cel record names below.
    w.raw(StoreRecord(dib.get()));
    w.newClass("ZCelPic").u32(277).str("").u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    w.u32(0).u32(0).u32(277).u16(4);
    CMemFile file(w.bytes.data(), static_cast<UINT>(w.bytes.size()));
    CArchive ar(&file, CArchive::load);
    // The bitmap must be read first and through the same archive, since that is what fills the
    // archive's object table up to number 4. LoadRecord handles a single record, so the archive is
    // set up by hand here.
    std::unique_ptr<CObject> bitmap(ar.ReadObject(RUNTIME_CLASS(ZDIB)));
    ASSERT_NE(bitmap, nullptr);
    std::string thrown;
    try {
        delete ar.ReadObject(RUNTIME_CLASS(ZCel));
    } catch (CException* e) {
        // The class name is taken before Delete, which ends the life of the exception object.
        thrown = e->GetRuntimeClass()->m_lpszClassName;
        e->Delete();
    }
    EXPECT_EQ(thrown, "CArchiveException");
}

TEST(CelRecords, TheAbstractCelHasItsClassRecord)
{
    EXPECT_STREQ(RUNTIME_CLASS(ZCel)->m_lpszClassName, "ZCel");
    EXPECT_EQ(RUNTIME_CLASS(ZCel)->m_pBaseClass, RUNTIME_CLASS(CObject));
    // The class has a schema, so its derived cels can be read through it, yet being abstract it
    // cannot create an object of its own.
    EXPECT_EQ(RUNTIME_CLASS(ZCel)->m_wSchema, VERSIONABLE_SCHEMA | 0);
    EXPECT_EQ(RUNTIME_CLASS(ZCel)->CreateObject(), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(ZCelJPEG)->m_pBaseClass, RUNTIME_CLASS(ZCelPic));
    ZCelDIB cel;
    // A value with many bits set must read back as exactly 1, so the argument is not simply stored
    // and returned.
    cel.SetCached(0x1234501);
    EXPECT_EQ(cel.IsCached(), 1);
    cel.SetCached(FALSE);
    EXPECT_FALSE(cel.IsCached());
}
