// Cel specs: defaults, deep copies, merging by change mask, record bytes against records built
// field by field, a spec stored in the "Cels" storage of a real star file and read back by
// olefile, and loading (used specs, wrong classes, truncated records).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "CelTestSupport.h"
#include "TempDir.h"
#include "foundation/storage/TKXStorage.h"
#include "imaging/blit/ZBlitFX.h"
#include "imaging/cels/ZCelDIB.h"
#include "imaging/cels/ZCelSpec.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/ZPicBMP.h"
#include "imaging/surfaces/ZSurfaceDIB.h"
#include "imaging/surfaces/tests/support/SurfaceTestSupport.h"
#include "platform/storage/WideText.h"

using tkx::test::ByteWriter;
using tkx::test::Bytes;
using tkx::test::LoadRecord;
using tkx::test::StoreRecord;
using tkx::test::TestColour;
using tkx::test::To555;

namespace {

// Pixel (x, y) of the test picture, counted from the top: index 0 is the transparent one.
DWORD PicturePixel(int x, int y) { return DWORD((x * 3 + y * 5) % 7); }

// A 5 x 3 8-bit bitmap file written by the test itself: file header, 40-byte header, the
// 256-entry colour table of TestColour, then bottom-up rows padded to 8 bytes.
Bytes HandMadeBitmapFile()
{
    const int width = 5, height = 3, pitch = 8;
    ByteWriter w;
    DWORD offBits = 14 + 40 + 256 * 4;
    w.u16(0x4D42).u32(offBits + pitch * height).u16(0).u16(0).u32(offBits);
    w.u32(40).u32(width).u32(height).u16(1).u16(8).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    for (int i = 0; i < 256; ++i) {
        RGBQUAD c = TestColour(i);
        w.bytes.insert(w.bytes.end(), {c.rgbBlue, c.rgbGreen, c.rgbRed, 0});
    }
    for (int row = height - 1; row >= 0; --row)
        for (int x = 0; x < pitch; ++x)
            w.bytes.push_back(x < width ? static_cast<unsigned char>(PicturePixel(x, row)) : 0);
    return w.bytes;
}

ZPicBMP* HandMadePicture()
{
    Bytes file = HandMadeBitmapFile();
    auto* picture = new ZPicBMP;
    EXPECT_TRUE(picture->LoadFromMemory(file.data(), static_cast<DWORD>(file.size())));
    return picture;
}

// The spec the course writer stores for a picture named "Tee" with transparent index 0.
void MakeCourseSpec(ZCelSpec& spec)
{
    spec.m_spec.m_strName = "Tee";
    spec.SetImage(HandMadePicture());
    spec.m_dwTransparencyMode = 4;
    spec.m_dwTransparentColor = 0;
}

// The stream of that spec, built from the record tables.
Bytes ExpectedCourseSpecStream()
{
    Bytes file = HandMadeBitmapFile();
    ByteWriter w;
    w.newClass("ZCelSpec").u32(277);
    // Location: version word, stored version, kind Stream, name, storage, path record.
    w.u32(277).u32(277).u32(1).str("Tee").str("Cels").u32(277).u32(256).str("");
    w.u32(0).u32(0).u32(5).u32(3);  // source rectangle
    w.u32(0).u32(0).u32(0).u32(0);  // hot spot, second point
    w.u32(8);                       // bit count
    w.u32(0).u32(0).u32(0).u32(0);  // kind, memory placement, reserved 1 and 2
    w.u32(4).u32(0).u32(0);         // transparency mode, alpha mode, reserved 3
    w.u32(0).u32(0);                // transparent colour, alpha value
    w.newClass("ZPicBMP").u32(277).u32(8).u32(5).u32(3).u32(277).u32(static_cast<unsigned long>(file.size()));
    w.raw(file);
    w.u16(0);  // no mask
    return w.bytes;
}

// The spec's image drawn as a keyed DIB cel onto a white 16-bit surface, as 5-5-5 values.
std::vector<DWORD> DrawnPixels(const ZCelSpec& spec)
{
    auto* dib = new ZDIB;
    EXPECT_EQ(spec.m_pImage->ToDIB(*dib), 0);
    ZBlitFX fx;
    fx.m_flags = DDBLT_KEYSRCOVERRIDE;
    fx.m_fx.ddckSrcColorkey = DDCOLORKEY{spec.m_dwTransparentColor, spec.m_dwTransparentColor};
    ZCelDIB cel(spec.m_ptHotSpot.x, spec.m_ptHotSpot.y, dib, nullptr, &fx);
    ZSurfaceDIB surface;
    RECT bounds = {0, 0, 5, 3};
    surface.Create(&bounds, 16, nullptr);
    surface.FillRect(nullptr, WHITENESS);
    cel.Draw(&surface, &bounds, nullptr, nullptr);
    std::vector<DWORD> out;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            out.push_back(surface.GetPixi()->GetPixel(x, y));
    return out;
}

std::string Hex(const Bytes& b)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : b) {
        s.push_back(digits[c >> 4]);
        s.push_back(digits[c & 15]);
    }
    return s;
}

void SetSettings(ZCelSpec& s, DWORD base)
{
    s.m_dwKind = base + 1;
    s.m_dwMemory = base + 2;
    s.m_dwReserved1 = base + 3;
    s.m_dwReserved2 = base + 4;
    s.m_dwTransparencyMode = base + 5;
    s.m_dwAlphaMode = base + 6;
    s.m_dwReserved3 = base + 7;
    s.m_dwTransparentColor = base + 8;
    s.m_dwAlphaValue = base + 9;
}

std::vector<DWORD> Settings(const ZCelSpec& s)
{
    return {s.m_dwKind,        s.m_dwMemory,    s.m_dwReserved1,        s.m_dwReserved2, s.m_dwTransparencyMode,
            s.m_dwAlphaMode, s.m_dwReserved3, s.m_dwTransparentColor, s.m_dwAlphaValue};
}

}  // namespace

TEST(CelSpec, ANewSpecIsAnUnnamedStreamInCelsWithoutKeyOrPictures)
{
    ZCelSpec spec;
    EXPECT_EQ(spec.m_spec.m_nKind, ZStarSpec::kindStream);
    EXPECT_EQ(spec.m_spec.m_strStorage, CString("Cels"));
    EXPECT_EQ(spec.m_spec.m_strName, CString(""));
    EXPECT_EQ(spec.m_dwTransparentColor, 0xFFFFFFFFu);
    EXPECT_EQ(spec.m_dwChangeMask, 0xFFFFu);
    EXPECT_EQ(spec.m_nBitCount, 0);
    EXPECT_EQ(Settings(spec), (std::vector<DWORD>{0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFFu, 0}));
    EXPECT_EQ(spec.m_pImage, nullptr);
    EXPECT_EQ(spec.m_pMask, nullptr);
}

TEST(CelSpec, MergeTakesTheSettingsTheOtherChangeMaskSelects)
{
    struct Case {
        DWORD mask;
        bool all;
        DWORD taken;  // bit i: setting i comes from the other spec
    } cases[] = {
        {0, false, 0},          {0, true, 0x1FF},     {0xFFFF, false, 0x1FF}, {0x1FF, false, 0x1FF},
        {0x001, false, 0x001},  {0x090, false, 0x090}, {0x100, false, 0x100}, {0xFFFE, false, 0x1FE},
        {0x10000, false, 0},    {0x155, true, 0x1FF},
    };
    for (const Case& c : cases) {
        ZCelSpec target, other;
        SetSettings(target, 100);
        SetSettings(other, 200);
        other.m_dwChangeMask = c.mask;
        other.m_ptHotSpot = POINT{7, 8};
        other.m_nBitCount = 24;
        target.Merge(other, c.all);
        std::vector<DWORD> got = Settings(target);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(got[i], DWORD((c.taken >> i) & 1 ? 200 + i + 1 : 100 + i + 1))
                << "mask " << c.mask << " setting " << i;
        EXPECT_EQ(target.m_ptHotSpot.x, 0);
        EXPECT_EQ(target.m_nBitCount, 0);
        EXPECT_EQ(target.m_dwChangeMask, 0xFFFFu);
    }
}

TEST(CelSpec, AssignmentCopiesEverythingWithClonesOfThePictures)
{
    auto source = std::make_unique<ZCelSpec>();
    MakeCourseSpec(*source);
    source->m_pMask = HandMadePicture();
    source->m_ptHotSpot = POINT{2, 1};
    source->m_ptSecond = POINT{-4, 9};
    source->m_dwChangeMask = 0;  // assignment takes every setting whatever the mask
    SetSettings(*source, 10);
    source->m_spec.m_path.SetPath("/x/course.course");

    ZCelSpec copy;
    copy.m_dwChangeMask = 0x12;
    copy.SetImage(HandMadePicture());
    copy = *source;
    ASSERT_NE(copy.m_pImage, nullptr);
    ASSERT_NE(copy.m_pMask, nullptr);
    EXPECT_NE(copy.m_pImage, source->m_pImage);
    EXPECT_NE(copy.m_pMask, source->m_pMask);
    EXPECT_EQ(copy.m_spec.m_strName, CString("Tee"));
    EXPECT_EQ(copy.m_spec.ToString(), source->m_spec.ToString());
    EXPECT_EQ(copy.m_rcSource.right, 5);
    EXPECT_EQ(copy.m_rcSource.bottom, 3);
    EXPECT_EQ(copy.m_ptSecond.x, -4);
    EXPECT_EQ(copy.m_ptSecond.y, 9);
    EXPECT_EQ(copy.m_nBitCount, 8);
    EXPECT_EQ(Settings(copy), Settings(*source));
    EXPECT_EQ(copy.m_dwChangeMask, 0x12u);
    Bytes before = StoreRecord(source.get());

    // The copy stands alone once the source is gone; assigning to itself keeps the pictures.
    source.reset();
    ZPic* image = copy.m_pImage;
    copy = copy;
    EXPECT_EQ(copy.m_pImage, image);
    ZCelSpec again;
    again = copy;
    again.m_dwChangeMask = 0;
    copy.m_dwChangeMask = 0xFFFF;
    EXPECT_EQ(StoreRecord(&again), before);

    // A source without pictures leaves the copy without any.
    ZCelSpec empty;
    again = empty;
    EXPECT_EQ(again.m_pImage, nullptr);
    EXPECT_EQ(again.m_pMask, nullptr);
}

TEST(CelSpec, SetImageTakesTheBitCountAndSizeAndKeepsTheRest)
{
    ZCelSpec spec;
    spec.m_dwTransparencyMode = 4;
    spec.m_pMask = HandMadePicture();
    spec.m_rcSource = RECT{9, 9, 9, 9};
    spec.SetImage(HandMadePicture());
    EXPECT_EQ(spec.m_nBitCount, 8);
    EXPECT_EQ(spec.m_rcSource.left, 0);
    EXPECT_EQ(spec.m_rcSource.top, 0);
    EXPECT_EQ(spec.m_rcSource.right, 5);
    EXPECT_EQ(spec.m_rcSource.bottom, 3);
    EXPECT_NE(spec.m_pMask, nullptr);
    EXPECT_EQ(spec.m_dwTransparencyMode, 4u);
    spec.SetImage(spec.m_pImage);  // the same picture again stays held
    ASSERT_NE(spec.m_pImage, nullptr);
    EXPECT_EQ(spec.m_pImage->GetWidth(), 5);
    spec.DeleteObjects();
    EXPECT_EQ(spec.m_pImage, nullptr);
    EXPECT_EQ(spec.m_pMask, nullptr);
}

// The stored record equals the record built from the tables; in a real star file olefile
// reads the same bytes from "Cels/Tee"; loaded back, the spec draws the same pixels.
TEST(CelSpec, TheCourseWritersSpecMatchesTheRecordTablesInAStarFile)
{
    ZCelSpec spec;
    MakeCourseSpec(spec);
    Bytes expected = ExpectedCourseSpecStream();
    ASSERT_EQ(StoreRecord(&spec), expected);

    tkx::test::TempDir dir;
    std::string path = dir / "pine.course";
    IStorage* root = TKX_CreateStorageFile(path.c_str(), 0);
    ASSERT_NE(root, nullptr);
    TKX_StoreObject(&spec, root, "Tee", "Cels");
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root->Release();

    std::string script = dir / "read.py";
    tkx::test::WriteFile(script, std::string("import olefile, sys\n"
                                             "ole = olefile.OleFileIO(sys.argv[1])\n"
                                             "print(ole.openstream('Cels/Tee').read().hex())\n"));
    int status = -1;
    std::string out = tkx::test::RunCommand(std::string(tkx::test::DebianPython()) + " " + script + " " + path, &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, Hex(expected) + "\n");

    IStorage* opened = nullptr;
    ASSERT_EQ(StgOpenStorage(TKX_AnsiToWide(path).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &opened),
              S_OK);
    std::unique_ptr<CObject> object(TKX_LoadObject(opened, "Tee", "Cels", RUNTIME_CLASS(ZCelSpec)));
    opened->Release();
    ASSERT_NE(object, nullptr);
    auto* loaded = static_cast<ZCelSpec*>(object.get());
    EXPECT_EQ(loaded->m_spec.m_strName, CString("Tee"));
    EXPECT_EQ(loaded->m_dwChangeMask, 0xFFFFu);
    ASSERT_NE(loaded->m_pImage, nullptr);
    EXPECT_TRUE(loaded->m_pImage->IsKindOf(RUNTIME_CLASS(ZPicBMP)));
    EXPECT_EQ(loaded->m_pMask, nullptr);

    std::vector<DWORD> drawn = DrawnPixels(*loaded);
    EXPECT_EQ(drawn, DrawnPixels(spec));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            int i = static_cast<int>(PicturePixel(x, y));
            RGBQUAD c = TestColour(i);
            EXPECT_EQ(drawn[y * 5 + x], i == 0 ? 0x7FFFu : To555(c.rgbRed, c.rgbGreen, c.rgbBlue)) << x << "," << y;
        }
}

TEST(CelSpec, RecordFieldsStoreAndLoadAsTheTablesSay)
{
    ZCelSpec spec;
    spec.m_nBitCount = 16;
    spec.m_dwKind = 7;  // no kind of its own, still a valid record
    Bytes stored = StoreRecord(&spec);
    // Class tag (14), version word, location (4 + 4 + 4 + 1 + 5 + 4 + 4 + 1), rectangles.
    size_t bitsAt = 14 + 4 + 27 + 16 + 16;
    ASSERT_EQ(stored.size(), bitsAt + 40 + 4);
    EXPECT_EQ(Bytes(stored.begin() + bitsAt, stored.begin() + bitsAt + 8), (Bytes{0x10, 0, 0, 0, 7, 0, 0, 0}));
    // Without pictures the record ends with a null object each.
    EXPECT_EQ(Bytes(stored.end() - 4, stored.end()), (Bytes{0, 0, 0, 0}));

    struct Case {
        DWORD storedBits;
        SHORT loaded;
    } cases[] = {{0x10008, 8}, {16, 16}, {0xFFFFFFFFu, -1}, {0x00FF0020, 32}};
    for (const Case& c : cases) {
        Bytes b = stored;
        for (int i = 0; i < 4; ++i)
            b[bitsAt + i] = static_cast<unsigned char>(c.storedBits >> (8 * i));
        std::unique_ptr<CObject> object = tkx::test::LoadStored(b, RUNTIME_CLASS(ZCelSpec));
        ASSERT_NE(object, nullptr);
        auto* loaded = static_cast<ZCelSpec*>(object.get());
        EXPECT_EQ(loaded->m_nBitCount, c.loaded);
        EXPECT_EQ(loaded->m_dwKind, 7u);
        EXPECT_EQ(loaded->m_pImage, nullptr);
        EXPECT_EQ(loaded->m_pMask, nullptr);
    }
}

TEST(CelSpec, LoadingReplacesHeldPicturesAndRefusesWhatIsNotAPicture)
{
    ZCelSpec source;
    MakeCourseSpec(source);
    source.m_dwAlphaMode = 2;
    source.m_pMask = HandMadePicture();
    Bytes stored = StoreRecord(&source);
    // The record read into a spec that already holds pictures.
    ZCelSpec used;
    used.SetImage(HandMadePicture());
    used.m_pMask = HandMadePicture();
    used.m_dwChangeMask = 3;
    tkx::test::LoadInto(used, stored);
    EXPECT_EQ(StoreRecord(&used), stored);
    EXPECT_EQ(used.m_dwChangeMask, 0xFFFFu);

    // An image object of a class that is not a picture.
    ZCelSpec plain;
    Bytes bad = StoreRecord(&plain);
    bad.resize(bad.size() - 4);
    ZBlitFX fx;
    ByteWriter w;
    w.raw(bad).raw(StoreRecord(&fx)).u16(0);
    EXPECT_EQ(LoadRecord(w.bytes, RUNTIME_CLASS(ZCelSpec)), "CArchiveException");

    // A mask that names the image object again would be owned twice.
    Bytes twice = ExpectedCourseSpecStream();
    twice.resize(twice.size() - 2);
    ByteWriter again;
    again.raw(twice).u16(4);  // object 4: the picture (1 spec class, 2 spec, 3 picture class)
    EXPECT_EQ(LoadRecord(again.bytes, RUNTIME_CLASS(ZCelSpec)), "CArchiveException");

    // Every truncation of a full record fails with an archive exception, never more.
    for (size_t n = 0; n < stored.size(); n += 7) {
        Bytes cut(stored.begin(), stored.begin() + n);
        std::string thrown = LoadRecord(cut, RUNTIME_CLASS(ZCelSpec));
        EXPECT_TRUE(thrown == "CArchiveException" || (n == 0 && thrown.empty())) << n << " " << thrown;
    }
}
