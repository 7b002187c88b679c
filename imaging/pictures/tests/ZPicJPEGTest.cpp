// JPEG pictures: cjpeg's and Pillow's files decode at 24 bits to djpeg's pixels, at 8 bits to
// djpeg's 256-colour quantisation (its own or a given map); 16-bit formats, grey files,
// records and loads, and cut, damaged or unsupported files that fail cleanly.
#include <gtest/gtest.h>

#include <memory>

#include "imaging/dib/tests/support/ImagingTestSupport.h"
#include "imaging/palette/ZPalette.h"
#include "imaging/pictures/ZJPEGDecompress.h"
#include "imaging/pictures/ZPicJPEG.h"

namespace tkx::test {
namespace {

// Checks JPEG pictures and the stand-alone loader against outside programs: cjpeg and Pillow write
// the files, and djpeg's pixels are the reference. MakeFiles has to run first in a test, since
// DJpeg and FileBytes read what it left in the test directory. Held turns file bytes into a loaded
// picture, whose depth and 16-bit format are set before the load, while palette, colour count and
// dithering may follow it. ToDIB then decodes into a bitmap that is compared byte for byte. The
// later tests cover stored records and input that must be refused.
class ZPicJPEGTest : public ImagingTest {
protected:
    // Writes the test files: cjpeg's from a patterned PPM (baseline, progressive, grey, odd
    // size, restart markers) and Pillow's (4:2:0, 4:4:4, progressive, grey, CMYK).
    void MakeFiles()
    {
        // This step comes first because the cjpeg commands below read src.ppm and odd.ppm. Red and
        // blue vary smoothly while green wraps at 256, so the pattern has both soft slopes and
        // hard edges. The white and mid files are uniform, which lets a test state their pixel
        // value outright.
        RunPython(dir, R"(import sys, math
from PIL import Image
d = sys.argv[1]
def pattern(w, h, seed):
    im = Image.new('RGB', (w, h))
    im.putdata([(int(127 + 120 * math.sin((x + seed) / 5.0)), (x * 3 + y * 5 + seed) % 256,
                 int(127 + 120 * math.cos((y - seed) / 7.0))) for y in range(h) for x in range(w)])
    return im
pattern(64, 48, 1).save(d + '/src.ppm')
pattern(37, 23, 2).save(d + '/odd.ppm')
pattern(40, 40, 3).save(d + '/pil420.jpg', quality=80)
pattern(33, 17, 4).save(d + '/pil444.jpg', quality=90, subsampling=0)
pattern(50, 30, 5).save(d + '/pilprog.jpg', quality=75, progressive=True, optimize=True)
pattern(21, 19, 6).convert('L').save(d + '/pilgrey.jpg')
Image.new('CMYK', (8, 8), (10, 20, 30, 40)).save(d + '/cmyk.jpg')
Image.new('L', (16, 8), 255).save(d + '/white.jpg', quality=100)
Image.new('L', (16, 8), 128).save(d + '/mid.jpg', quality=100)
)",
                  dir.path());
        const std::string d = dir.path();
        for (const char* command :
             {"cjpeg -quality 85 -outfile %s/base.jpg %s/src.ppm", "cjpeg -progressive -outfile %s/prog.jpg %s/src.ppm",
              "cjpeg -grayscale -outfile %s/grey.jpg %s/src.ppm", "cjpeg -quality 60 -outfile %s/odd.jpg %s/odd.ppm",
              "cjpeg -restart 1 -outfile %s/restart.jpg %s/src.ppm"}) {
            char line[512];
            // Each command holds exactly two %s, both for the test directory, so d is passed
            // twice. A command added with another number of them would break this call.
            std::snprintf(line, sizeof line, command, d.c_str(), d.c_str());
            int status = -1;
            std::string out = RunCommand(line, &status);
            // ASSERT_EQ returns from MakeFiles only, not from the test that called it, and it
            // compiles here because the method returns void.
            ASSERT_EQ(status, 0) << line << out;
        }
    }

    // djpeg's decode (with its arguments) as RGB rows, read back through Pillow.
    Bytes DJpeg(const std::string& name, const std::string& args)
    {
        // The output name depends on the file name alone, so a second call for the same picture
        // with other arguments writes to the same .pnm. That works because the pixels are read
        // back before the method returns.
        const std::string in = dir / name, out = dir / (name + ".pnm");
        int status = -1;
        // The error stream is joined to the output so that djpeg's own message appears when the
        // status check fails.
        std::string text = RunCommand("djpeg " + args + " -pnm -outfile " + out + " " + in + " 2>&1", &status);
        EXPECT_EQ(status, 0) << text;
        return PillowRGB(dir, out);
    }

    Bytes FileBytes(const std::string& name) { return ReadFile(dir / name); }
};

// Builds a picture that has loaded the given bytes. Callers pass temporaries such as
// FileBytes(...) and decode after those are gone, so the picture must hold its own copy of the
// data.
std::unique_ptr<ZPicJPEG> Held(const Bytes& file, WORD bits, DWORD format = 1)
{
    auto picture = std::make_unique<ZPicJPEG>(bits);
    // The format goes in before the load because Load itself refuses an unknown one, as the 16-bit
    // test shows.
    picture->SetRGB16Format(format);
    // CMemFile attaches to the caller's buffer without copying it and takes a non-const pointer,
    // hence the cast. The load only reads from it.
    CMemFile memory(const_cast<BYTE*>(file.data()), static_cast<UINT>(file.size()));
    // EXPECT is used since ASSERT needs a function that returns void.
    EXPECT_TRUE(picture->Load(memory));
    return picture;
}

// The files whose pixels are compared with djpeg's. The uniform files and the CMYK one are left
// out here, as other tests state their expected results directly.
const char* const kFiles[] = {"base.jpg", "prog.jpg", "grey.jpg", "odd.jpg", "restart.jpg",
                              "pil420.jpg", "pil444.jpg", "pilprog.jpg", "pilgrey.jpg"};

TEST_F(ZPicJPEGTest, DecodesToDjpegsPixelsAtTwentyFourAndEightBits)
{
    MakeFiles();
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        const Bytes file = FileBytes(name);
        const Bytes full = DJpeg(name, "");
        auto picture = Held(file, 24);
        ZDIB dib;
        ASSERT_EQ(picture->ToDIB(dib), 0);
        EXPECT_EQ(dib.GetBitCount(), 24);
        EXPECT_EQ(dib.GetWidth(), picture->GetWidth());
        EXPECT_EQ(RGBOf(dib), full);
        // 8 bits: libjpeg's two-pass quantisation with Floyd-Steinberg dithering, as djpeg's.
        auto eight = Held(file, 8);
        // The same bitmap still holds the 24-bit result, so this decode also has to replace its
        // depth and pixels.
        ASSERT_EQ(eight->ToDIB(dib), 0);
        EXPECT_EQ(dib.GetBitCount(), 8);
        EXPECT_EQ(RGBOf(dib), DJpeg(name, "-colors 256"));
        // The stand-alone loader decodes alike.
        ZJPEGDecompress loader(24);
        CMemFile memory(const_cast<BYTE*>(file.data()), static_cast<UINT>(file.size()));
        ASSERT_TRUE(loader.Load(memory));
        // DetachDIB hands the bitmap over to the caller, who must delete it.
        std::unique_ptr<ZDIB> own(loader.DetachDIB());
        ASSERT_TRUE(own);
        EXPECT_EQ(RGBOf(*own), full);
    }
    // Fewer colours and no dithering, as djpeg's options of the same meaning.
    auto few = Held(FileBytes("base.jpg"), 8);
    // Both settings are made after the load and still take effect, so quantisation happens in
    // ToDIB and not in Load.
    few->SetDesiredColours(17);
    few->SetDither(0);
    ZDIB dib;
    ASSERT_EQ(few->ToDIB(dib), 0);
    EXPECT_EQ(RGBOf(dib), DJpeg("base.jpg", "-colors 17 -dither none"));
    // Entries 17 to 255 must be black. The three channels are unsigned, so their sum is 0 only if
    // each of them is 0.
    for (int i = 17; i < 256; ++i)
        EXPECT_EQ(dib.GetColorTable()[i].rgbRed + dib.GetColorTable()[i].rgbGreen + dib.GetColorTable()[i].rgbBlue, 0);
}

TEST_F(ZPicJPEGTest, EightBitsToAGivenPaletteAsDjpegsMap)
{
    MakeFiles();
    // A palette of 40 distinct colours; djpeg takes the same map from a 40 x 1 image.
    BYTE raw[sizeof(LOGPALETTE) + 40 * sizeof(PALETTEENTRY)] = {};
    // LOGPALETTE already declares one entry, so the buffer has room for 41 and the 40 used here
    // fit.
    LOGPALETTE* log = reinterpret_cast<LOGPALETTE*>(raw);
    log->palVersion = 0x300;
    log->palNumEntries = 40;
    Bytes map;
    for (int i = 0; i < 40; ++i) {
        PALETTEENTRY& e = log->palPalEntry[i];
        // Red and green stay within a byte without wrapping (i = 39 gives 234 and 60), while blue
        // needs the remainder: 39 * 37 = 1443 becomes 163. Red differs for each i, which keeps the
        // colours distinct.
        e = PALETTEENTRY{BYTE(i * 6), BYTE(255 - i * 5), BYTE((i * 37) % 256), 0};
        map.insert(map.end(), {e.peRed, e.peGreen, e.peBlue});
    }
    WritePPM(dir / "map.ppm", 40, 1, map);
    ZPalette palette;
    ASSERT_EQ(palette.SetPalette(CreatePalette(log)), 0);
    auto picture = Held(FileBytes("base.jpg"), 8);
    picture->SetPalette(&palette);
    ZDIB dib;
    ASSERT_EQ(picture->ToDIB(dib), 0);
    EXPECT_EQ(RGBOf(dib), DJpeg("base.jpg", "-map " + (dir / "map.ppm")));
    // Entry 39 is the last one given, with red 234. Entry 40 is the first beyond the palette and
    // must be left at zero.
    EXPECT_EQ(dib.GetColorTable()[39].rgbRed, 39 * 6);
    EXPECT_EQ(dib.GetColorTable()[40].rgbGreen, 0);
    // A palette without entries still gives a map of one (black) entry.
    ZPalette empty;
    ASSERT_EQ(empty.GetEntryCount(), 0);
    picture->SetPalette(&empty);
    ASSERT_EQ(picture->ToDIB(dib), 0);
    // With one black entry as the whole map, each pixel can only become black.
    EXPECT_EQ(RGBOf(dib), Bytes(RGBOf(dib).size(), 0));
}

TEST_F(ZPicJPEGTest, SixteenBitFormatsAndGreyFiles)
{
    MakeFiles();
    struct Case {
        const char* file;
        WORD bits;
        DWORD format;
        DWORD pixel;  // of the uniform grey file
        DWORD compression;
    };
    // Format 2 is 5-6-5 and needs BI_BITFIELDS; format 1 is 5-5-5, which plain BI_RGB means at 16
    // bits. Grey 128 cut to 5 bits is 16 and to 6 bits is 32, so 5-6-5 gives 0x8000 + 0x0400 +
    // 0x0010 = 0x8410 and 5-5-5 gives 0x4000 + 0x0200 + 0x0010 = 0x4210.
    const Case cases[] = {
        {"white.jpg", 16, 2, 0xFFFF, BI_BITFIELDS}, {"mid.jpg", 16, 2, 0x8410, BI_BITFIELDS},
        {"white.jpg", 16, 1, 0x7FFF, BI_RGB},       {"mid.jpg", 16, 1, 0x4210, BI_RGB},
        {"mid.jpg", 24, 1, 0x808080, BI_RGB},
    };
    for (const Case& c : cases) {
        // The label joins depth and format into one number: 16 bits with format 2 reads 162.
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.bits * 10 + c.format));
        ZDIB dib;
        ASSERT_EQ(Held(FileBytes(c.file), c.bits, c.format)->ToDIB(dib), 0);
        EXPECT_EQ(dib.GetHeader()->biCompression, c.compression);
        EXPECT_EQ(dib.GetPixi()->GetPixel(3, 5), c.pixel);
    }
    // Colour files at 16 bits are djpeg's pixels cut to 5 (and 6) bits.
    const Bytes full = DJpeg("base.jpg", "");
    for (DWORD format : {1u, 2u}) {
        ZDIB dib;
        ASSERT_EQ(Held(FileBytes("base.jpg"), 16, format)->ToDIB(dib), 0);
        Bytes rgb = RGBOf(dib);
        ASSERT_EQ(rgb.size(), full.size());
        for (size_t i = 0; i < rgb.size(); ++i) {
            // The bytes run red, green, blue, so i % 3 == 1 is green, the only channel with 6
            // bits, and only in format 2.
            const int bits = format == 2 && i % 3 == 1 ? 6 : 5;
            const int top = full[i] >> (8 - bits);
            // The cut value is spread back over 0 to 255 with integer division. For example 200 at
            // 5 bits is 25, then 25 * 255 / 31 = 205; at 6 bits it is 50, then 50 * 255 / 63 =
            // 202.
            ASSERT_EQ(rgb[i], top * 255 / ((1 << bits) - 1)) << i;
        }
    }
    // Unknown depths and formats decode nothing.
    for (auto [bits, format] : {std::pair{16, 3}, {32, 1}, {4, 1}}) {
        // The first pair has a good depth with an unknown format, the other two a known format
        // with an unsupported depth.
        ZPicJPEG picture(static_cast<WORD>(bits));
        picture.SetRGB16Format(static_cast<DWORD>(format));
        const Bytes file = FileBytes("base.jpg");
        CMemFile memory(const_cast<BYTE*>(file.data()), static_cast<UINT>(file.size()));
        EXPECT_FALSE(picture.Load(memory));
        ZDIB dib;
        EXPECT_EQ(picture.ToDIB(dib), -1);
    }
}

TEST_F(ZPicJPEGTest, RecordsLoadsAndCopies)
{
    MakeFiles();
    const Bytes file = FileBytes("odd.jpg");
    auto picture = Held(file, 16, 2);
    EXPECT_EQ(picture->GetWidth(), 37);
    EXPECT_EQ(picture->GetHeight(), 23);
    Bytes expected = ClassTag("ZPicJPEG");
    // The 24 is stored although the picture was made for 16 bits; that depth and its format are
    // the last two values, 16 and 2. The file's length and bytes follow.
    for (DWORD v : {277u, 24u, 37u, 23u, 277u, 256u, 1u, 16u, 2u})
        Append32(expected, v);
    Append32(expected, static_cast<unsigned long>(file.size()));
    Append(expected, file);
    EXPECT_EQ(StoreRecord(picture.get()), expected);
    CObject* loaded = nullptr;
    // The load asks for the base class, and the tag in the record selects ZPicJPEG. An empty
    // string means no exception was thrown, and the new object belongs to the caller.
    ASSERT_EQ(LoadRecord(expected, RUNTIME_CLASS(ZPic), &loaded), "");
    std::unique_ptr<ZPicJPEG> back(static_cast<ZPicJPEG*>(loaded));
    std::unique_ptr<ZPic> clone(back->Clone());
    // The clone is taken from the loaded picture, so equal records show that both loading and
    // copying keep the settings and the file bytes.
    EXPECT_EQ(StoreRecord(clone.get()), expected);
    ZDIB a, b;
    ASSERT_EQ(picture->ToDIB(a), 0);
    ASSERT_EQ(clone->ToDIB(b), 0);
    EXPECT_EQ(SaveBytes(a), SaveBytes(b));
    // With the last byte dropped, the stored length promises one byte more than the archive holds.
    EXPECT_EQ(LoadRecord(Bytes(expected.begin(), expected.end() - 1), RUNTIME_CLASS(ZPic)), "CArchiveException");

    // A second load keeps the first bytes; loads from files and MakeDIBFromFile.
    ZJPEGDecompress loader;
    ASSERT_TRUE(loader.Load((dir / "odd.jpg").c_str()));
    EXPECT_EQ(loader.GetWidth(), 37u);
    EXPECT_FALSE(loader.Load((dir / "base.jpg").c_str()));
    EXPECT_EQ(Bytes(loader.GetBytes(), loader.GetBytes() + loader.GetSize()), file);
    Bytes holder = ClassTag("ZJPEGDecompress");
    // In an MFC class record the schema follows the two-byte new-class tag, so byte 2 is its low
    // byte.
    holder[2] = 0;  // schema 0
    // Unlike the picture's record, the loader's has no width or height, only these five values
    // before the file.
    for (DWORD v : {277u, 256u, 1u, 16u, 1u})
        Append32(holder, v);
    Append32(holder, static_cast<unsigned long>(file.size()));
    Append(holder, file);
    EXPECT_EQ(StoreRecord(&loader), holder);
    ASSERT_EQ(LoadRecord(holder, RUNTIME_CLASS(ZJPEGDecompress), &loaded), "");
    std::unique_ptr<ZJPEGDecompress> loaderBack(static_cast<ZJPEGDecompress*>(loaded));
    EXPECT_EQ(StoreRecord(loaderBack.get()), holder);
    // The picture is a temporary that dies at the end of this statement, so the returned bitmap
    // must be independent of it and owned by the caller.
    std::unique_ptr<ZDIB> made(ZPicJPEG().MakeDIBFromFile((dir / "odd.jpg").c_str()));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetWidth(), 37);
    EXPECT_EQ(made->GetHeight(), 23);
    ZPicJPEG keeps;
    made.reset(keeps.MakeDIBFromFile((dir / "odd.jpg").c_str()));
    // MakeDIBFromFile also leaves the file held in the picture it is called on.
    EXPECT_EQ(keeps.GetDataSize(), file.size());
    EXPECT_EQ(keeps.GetWidth(), 37);
    made.reset(ZJPEGDecompress(24).MakeDIBFromFile((dir / "odd.jpg").c_str()));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetBitCount(), 24);
    EXPECT_EQ(ZPicJPEG().MakeDIBFromFile((dir / "missing.jpg").c_str()), nullptr);
    EXPECT_EQ(ZPicJPEG().MakeDIBFromResource(9999), nullptr);
    EXPECT_FALSE(ZJPEGDecompress().LoadResource(9999));
    EXPECT_EQ(ZPicJPEG().FromDIB(a), 1);
    EXPECT_EQ(ZPicJPEG().ToDIB(a), -1);

    // Saved files are the held bytes.
    EXPECT_TRUE(loader.Save((dir / "saved.jpg").c_str()));
    EXPECT_EQ(ReadFile(dir / "saved.jpg"), file);
}

TEST_F(ZPicJPEGTest, CutDamagedAndUnsupportedFilesFailCleanly)
{
    MakeFiles();
    const Bytes base = FileBytes("base.jpg");
    // Every cut fails: the source never pads a cut file with an end marker.
    for (const char* name : {"base.jpg", "prog.jpg"}) {
        const Bytes file = FileBytes(name);
        // The first 700 cuts go byte by byte, later ones in steps of 7 to limit the number of
        // decodes. The loop starts with an empty file and stops short of the complete one.
        for (size_t n = 0; n < file.size(); n += (n < 700 ? 1 : 7)) {
            ZPicJPEG picture(24);
            CMemFile memory(const_cast<BYTE*>(file.data()), static_cast<UINT>(n));
            // The result is ignored on purpose: a cut may leave enough for Load to accept, and
            // only the decode has to fail.
            picture.Load(memory);
            ZDIB dib;
            ASSERT_EQ(picture.ToDIB(dib), -1) << name << " " << n;
            // The picture is 64 pixels wide, so a width of 8 shows that nothing of its size
            // reached the bitmap.
            EXPECT_EQ(dib.GetWidth(), 8);
        }
    }
    Bytes huge = base;  // the frame header's height and width set to 65000
    // The search starts behind the two-byte start marker, and i + 8 stays inside the file because
    // the bytes up to there are overwritten.
    for (size_t i = 2; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            // Marker, length and precision take five bytes, so height is at +5 and width at +7,
            // high byte first: 0xFDE8 = 65000. At 24 bits such an image would need about 12.7
            // billion bytes.
            huge[i + 5] = huge[i + 7] = 0xFD;
            huge[i + 6] = huge[i + 8] = 0xE8;
            break;
        }
    Bytes notJPEG = base;
    notJPEG[1] = 0x00;
    const std::pair<const char*, Bytes> cases[] = {
        {"CMYK", FileBytes("cmyk.jpg")},
        {"65000 x 65000", huge},
        {"not JPEG", notJPEG},
        {"two bytes", Bytes{0xFF, 0xD8}},
    };
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        for (WORD bits : {8, 16, 24}) {
            ZPicJPEG picture(bits);
            CMemFile memory(const_cast<BYTE*>(file.data()), static_cast<UINT>(file.size()));
            EXPECT_FALSE(picture.Load(memory));
            EXPECT_EQ(picture.GetDataSize(), 0u);
            ZJPEGDecompress loader(bits);
            // The loader gets a file object of its own, so that it starts at position 0 whatever
            // the picture has read.
            CMemFile again(const_cast<BYTE*>(file.data()), static_cast<UINT>(file.size()));
            EXPECT_FALSE(loader.Load(again));
            EXPECT_EQ(loader.DetachDIB(), nullptr);
        }
    }
    // Stray bytes before the end marker: libjpeg's warning goes to the log, the image decodes.
    Bytes stray(base.begin(), base.end() - 2);
    // None of the stray bytes is 0xFF, so they cannot be taken for a marker. The end marker cut
    // off above is put back behind them.
    stray.insert(stray.end(), 100, 0x11);
    stray.insert(stray.end(), {0xFF, 0xD9});
    ZDIB dib;
    EXPECT_EQ(Held(stray, 24)->ToDIB(dib), 0);
    EXPECT_GE(Count("extraneous bytes before marker"), 1) << Logged();
}

}  // namespace
}  // namespace tkx::test
