// Bitmap files: the exact bytes ZDIB writes, reading them back, interchange with Pillow and
// netpbm both ways, OS/2 and bit-field headers, the file position rule and damaged files.
#include <gtest/gtest.h>

#include "ImagingTestSupport.h"
#include "imaging/dib/ZDIB.h"

namespace tkx::test {
namespace {

// Builds bitmaps in memory, turns them into file bytes with SaveBytes and feeds those bytes, often
// patched at fixed offsets, back through ZDIB::Load. Equality is mostly judged by saving again and
// comparing whole byte vectors, which covers header, colour table, rows and padding in one check.
// Where an independent decoder is wanted, Pillow or netpbm reads or writes a file in the directory
// `dir` and the RGB pixels are compared. Failure cases also read the log, so the log has to be
// cleared between cases.
class ZDIBFileTest : public ImagingTest {};

// The expected sizes follow from the layout: 14 file header bytes, 40 info header bytes and 256 x
// 4 table bytes put the pixels at 1078, and 960 x 320 bytes of rows bring the file to 308278.
TEST_F(ZDIBFileTest, SavesTheHeaderTableAndRowsExactly)
{
    ZDIB dib;
    ASSERT_TRUE(dib.Create(8, 960, 320));
    dib.GetBits()[0] = 7;
    // RGBQUAD stores blue first, so this entry is the bytes 1, 2, 3, 0, which read back as the
    // little-endian number 0x030201 below.
    dib.GetColorTable()[3] = RGBQUAD{1, 2, 3, 0};
    Bytes file = SaveBytes(dib);
    ASSERT_EQ(file.size(), 308278u);
    EXPECT_EQ(Get16(file, 0), 0x4D42u);
    EXPECT_EQ(Get32(file, 2), 308278u);
    EXPECT_EQ(Get32(file, 6), 0u);
    EXPECT_EQ(Get32(file, 10), 1078u);
    // Header size, width and height are consecutive 32-bit fields at offsets 14, 18 and 22.
    const unsigned long header[] = {40, 960, 320};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Get32(file, 14 + 4 * i), header[i]);
    EXPECT_EQ(Get16(file, 26), 1u);
    EXPECT_EQ(Get16(file, 28), 8u);
    // The six fields from compression at 30 to important colours at 50 are zero. A colour count of
    // zero means the full table for the depth, so all 256 entries are still written.
    for (size_t at = 30; at < 54; at += 4)
        EXPECT_EQ(Get32(file, at), 0u) << at;
    // The table starts at 54, and entry 3 lies 3 x 4 = 12 bytes into it.
    EXPECT_EQ(Get32(file, 54 + 12), 0x030201u);
    EXPECT_EQ(file[1078], 7);
    // The inline record counts the pixels, the 40 + 1024 bytes of BITMAPINFO and 18 bytes more.
    EXPECT_EQ(dib.GetStoreSize(), 307200u + 1064u + 18u);

    ZDIB rgb;
    ASSERT_TRUE(rgb.Create(24, 3, 2));
    // Three 24-bit pixels take 9 bytes, and rows are padded to a multiple of four, giving 12. Two
    // rows after 54 header bytes make the 78-byte file; with no colour table the pixels start at
    // 54.
    EXPECT_EQ(rgb.GetPitch(), 12);
    Bytes small = SaveBytes(rgb);
    EXPECT_EQ(small.size(), 78u);
    EXPECT_EQ(Get32(small, 10), 54u);
}

TEST_F(ZDIBFileTest, EveryDepthAndRowOrderRoundTripsAndDecodesInPillowAndNetpbm)
{
    // Two bits per pixel is absent because Create refuses that depth. The width of 13 leaves
    // padding or unused bits in the rows of most depths: 39 bytes become 40 at 24 bits, and 13
    // bits become 4 bytes at 1 bit.
    const WORD depths[] = {1, 4, 8, 16, 24, 32};
    for (WORD bits : depths) {
        for (int height : {5, -5}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, height " << height);
            ZDIB dib;
            MakePatterned(dib, bits, 13, height, bits * 7 + (height < 0));
            Bytes file = SaveBytes(dib);
            std::string path = dir / ("d" + std::to_string(bits) + "_" + std::to_string(height) + ".bmp");
            WriteFile(path, file);

            ZDIB back;
            ASSERT_TRUE(LoadBytes(back, file));
            // Comparing the second save with the first file proves that nothing was normalised on
            // the way in, padding bytes included.
            EXPECT_EQ(SaveBytes(back), file);
            // GetHeight is always positive, so the row order can only be checked in the header,
            // where a negative height marks top-down rows.
            EXPECT_EQ(back.GetHeader()->biHeight, height);

            // Decoders may widen a five-bit channel differently: 31 becomes 248 by shifting alone
            // and 255 by scaling, a gap of 7. The other depths hold exact eight-bit colours and
            // get no tolerance.
            const int tolerance = bits == 16 ? 8 : 0;
            EXPECT_TRUE(Near(PillowRGB(dir, path), RGBOf(dib), tolerance));
            if (height > 0) {
                // netpbm reads bottom-up files only.
                RunCommand("bmptopnm " + path + " 2>/dev/null | ppmtoppm > " + path + ".ppm");
                // Both start at zero, so if ReadPPM sets nothing the size checks fail.
                int w = 0, h = 0;
                Bytes ppm = ReadPPM(path + ".ppm", &w, &h);
                EXPECT_EQ(w, 13);
                EXPECT_EQ(h, 5);
                EXPECT_TRUE(Near(ppm, RGBOf(dib), tolerance));
            }
        }
    }
}

TEST_F(ZDIBFileTest, LoadsTheFilesPillowWrites)
{
    // Pillow saves one pattern in five modes, then reopens each file and dumps its own RGB
    // decoding. That dump is the reference, because converting to grey, palette or 1-bit loses the
    // original colours. The alpha of 200 in the RGBA file is dropped by the conversion to RGB and
    // so takes no part in the comparison.
    RunPython(dir, R"(import sys
from PIL import Image
w, h = 11, 7
def px(x, y): return ((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y * 13) % 256)
rgb = Image.new('RGB', (w, h))
for y in range(h):
    for x in range(w): rgb.putpixel((x, y), px(x, y))
rgb.save(sys.argv[1] + '/rgb.bmp')
rgba = rgb.convert('RGBA'); rgba.putalpha(200); rgba.save(sys.argv[1] + '/rgba.bmp')
rgb.convert('L').save(sys.argv[1] + '/l.bmp')
rgb.convert('P', palette=Image.ADAPTIVE, colors=50).save(sys.argv[1] + '/p.bmp')
rgb.convert('1').save(sys.argv[1] + '/one.bmp')
for n in ['rgb', 'rgba', 'l', 'p', 'one']:
    open(sys.argv[1] + '/' + n + '.rgb', 'wb').write(Image.open(sys.argv[1] + '/' + n + '.bmp').convert('RGB').tobytes())
)",
              dir.path());
    // The width of 11 makes padding matter here too: a 24-bit row has 33 bytes of pixels and
    // occupies 36.
    for (const char* name : {"rgb", "rgba", "l", "p", "one"}) {
        SCOPED_TRACE(name);
        ZDIB dib;
        ASSERT_TRUE(LoadBytes(dib, ReadFile(dir / (std::string(name) + ".bmp"))));
        EXPECT_EQ(dib.GetWidth(), 11);
        EXPECT_EQ(dib.GetHeight(), 7);
        EXPECT_TRUE(Near(RGBOf(dib), ReadFile(dir / (std::string(name) + ".rgb")), 0));
    }
}

TEST_F(ZDIBFileTest, LoadsTheFilesNetpbmWritesWindowsAndOS2)
{
    const int w = 9, h = 6;
    Bytes rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Two colours for the 1-bit file, sixteen for the rest.
            int k = (x * 3 + y) % 16;
            // k stays within 0 to 15, so no channel overflows a byte: k = 15 gives (240, 135, 75).
            // The sixteen distinct colours just fit a 4-bit table, which keeps the 4-bit files
            // lossless.
            rgb.insert(rgb.end(), {static_cast<BYTE>(k * 16), static_cast<BYTE>(255 - k * 8), static_cast<BYTE>(k * 5)});
        }
    Bytes two;
    for (int i = 0; i < w * h; ++i) {
        // The remainder is zero exactly when i is a multiple of 3, and since the width is 9,
        // columns 0, 3 and 6 are black in each row.
        BYTE v = ((i * 7) % 3) ? 255 : 0;
        two.insert(two.end(), {v, v, v});
    }
    WritePPM(dir / "many.ppm", w, h, rgb);
    WritePPM(dir / "two.ppm", w, h, two);
    // The options are handed to ppmtobmp, source names the PPM file to convert, and bits is the
    // depth the loaded bitmap must report.
    struct Case {
        const char* options;
        const char* source;
        WORD bits;
    };
    const Case cases[] = {{"-bpp 1", "two", 1},        {"-bpp 4", "many", 4},        {"-bpp 8", "many", 8},
                          {"-bpp 24", "many", 24},     {"-os2 -bpp 1", "two", 1},    {"-os2 -bpp 4", "many", 4},
                          {"-os2 -bpp 8", "many", 8},  {"-os2 -bpp 24", "many", 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::string out = dir / "out.bmp";
        int status = -1;
        RunCommand(std::string("ppmtobmp ") + c.options + " " + (dir / c.source) + ".ppm > " + out + " 2>/dev/null", &status);
        ASSERT_EQ(status, 0);
        Bytes file = ReadFile(out);
        // Checks the tool's output before ZDIB is tried: the info header size is 12 for OS/2 and
        // 40 for Windows. Without this, an ignored option would let the OS/2 cases pass on Windows
        // files.
        ASSERT_EQ(Get32(file, 14), std::string(c.options).find("os2") != std::string::npos ? 12u : 40u);
        ZDIB dib;
        ASSERT_TRUE(LoadBytes(dib, file));
        EXPECT_EQ(dib.GetBitCount(), c.bits);
        // Whatever the file had, the bitmap in memory carries the 40-byte Windows header.
        EXPECT_EQ(dib.GetHeader()->biSize, 40u);
        EXPECT_TRUE(Near(RGBOf(dib), std::string(c.source) == "two" ? two : rgb, 0));
    }
}

// An OS/2 file: 14 + 12 header bytes, three-byte colour entries, then the rows.
Bytes OS2File(WORD bits, int width, int height, int colours)
{
    // Rounds the row up to whole 32-bit units: 5 pixels of 8 bits give (40 + 31) >> 3 = 8, already
    // a multiple of four, and one 1-bit pixel gives 4.
    int pitch = ((width * bits + 31) >> 3) & ~3;
    Bytes f(26 + 3 * colours, 0);
    f[0] = 'B';
    f[1] = 'M';
    // At this point the vector holds just headers and table, so its size is the pixel offset: 26 +
    // 3 x 256 = 794 for a full 8-bit table. Appending the rows earlier would make it wrong.
    Put32(f, 10, static_cast<unsigned long>(f.size()));
    Put32(f, 14, 12);
    // The OS/2 header keeps width and height as 16-bit fields, unlike the 32-bit ones of the
    // Windows header.
    Put16(f, 18, width);
    Put16(f, 20, height);
    Put16(f, 22, 1);
    Put16(f, 24, bits);
    for (int i = 0; i < colours; ++i) {
        // Entries are blue, green, red without a fourth byte, so entry i sits at 26 + 3i.
        f[26 + 3 * i] = static_cast<BYTE>(i);
        f[27 + 3 * i] = static_cast<BYTE>(255 - i);
        f[28 + 3 * i] = static_cast<BYTE>(i / 2);
    }
    for (int i = 0; i < pitch * height; ++i)
        f.push_back(static_cast<BYTE>(i * 3));
    // The total size can be filled in only once the rows are there: 794 + 8 x 3 = 818 for the 5 x
    // 3 bitmap.
    Put32(f, 2, static_cast<unsigned long>(f.size()));
    return f;
}

TEST_F(ZDIBFileTest, ReadsOS2HeadersIntoWindowsOnes)
{
    ZDIB dib;
    ASSERT_TRUE(LoadBytes(dib, OS2File(8, 5, 3, 256)));
    const BITMAPINFOHEADER* h = dib.GetHeader();
    EXPECT_EQ(h->biSize, 40u);
    EXPECT_EQ(h->biWidth, 5);
    EXPECT_EQ(h->biHeight, 3);
    EXPECT_EQ(h->biCompression, 0u);
    EXPECT_EQ(h->biSizeImage, 0u);
    ASSERT_EQ(dib.GetNumColors(), 256);
    // Entry 10 was written as 10, 245, 5. Reading the table with four-byte steps would shift every
    // entry after the first.
    EXPECT_EQ(dib.GetColorTable()[10].rgbBlue, 10);
    EXPECT_EQ(dib.GetColorTable()[10].rgbGreen, 245);
    EXPECT_EQ(dib.GetColorTable()[10].rgbRed, 5);
    EXPECT_EQ(dib.GetColorTable()[10].rgbReserved, 0);
    // The fifth byte of the first stored row is 4 x 3 = 12.
    EXPECT_EQ(dib.GetBits()[4], 12);

    // A whole OS/2 file shorter than a Windows header loads.
    Bytes tiny = OS2File(1, 1, 1, 2);
    // The file has 26 + 6 + 4 = 36 bytes, so a reader that demanded 54 header bytes up front would
    // reject it.
    ASSERT_LT(tiny.size(), 54u);
    ZDIB one;
    EXPECT_TRUE(LoadBytes(one, tiny));
    EXPECT_EQ(one.GetNumColors(), 2);
}

TEST_F(ZDIBFileTest, KeepsBitFieldMasksSoTheFileSavesAgain)
{
    ZDIB source;
    // Saved plainly, these pixels are 5-5-5. Any 16-bit value is also a valid 5-6-5 pixel, so the
    // rows can be kept and only the header changed.
    MakePatterned(source, 16, 7, 4, 3);
    // A 5-6-5 file: the header, three masks, the rows.
    Bytes file = SaveBytes(source);
    Put32(file, 14 + 16, BI_BITFIELDS);
    Bytes masks(12);
    Put32(masks, 0, 0xF800);
    Put32(masks, 4, 0x07E0);
    Put32(masks, 8, 0x001F);
    // The masks go directly after the 40-byte header, pushing the pixels from 54 to 54 + 12 = 66.
    file.insert(file.begin() + 54, masks.begin(), masks.end());
    Put32(file, 2, static_cast<unsigned long>(file.size()));
    Put32(file, 10, 66);

    ZDIB dib;
    ASSERT_TRUE(LoadBytes(dib, file));
    const DDPIXELFORMAT& f = dib.GetPixi()->GetDescription()->ddpfPixelFormat;
    EXPECT_EQ(f.dwRBitMask, 0xF800u);
    EXPECT_EQ(f.dwGBitMask, 0x07E0u);
    Bytes again = SaveBytes(dib);
    // Equality needs the masks, the compression field, the pixel offset and the file size all to
    // be written again as they were read.
    EXPECT_EQ(again, file);
    WriteFile(dir / "565.bmp", again);
    EXPECT_TRUE(Near(PillowRGB(dir, dir / "565.bmp"), RGBOf(dib), 8));
}

TEST_F(ZDIBFileTest, ReadsFromTheMiddleOfAFileAndStopsAfterThePixels)
{
    ZDIB source;
    MakePatterned(source, 8, 6, 3, 9);
    Bytes bitmap = SaveBytes(source);
    // A bitmap whose bfSize claims more than its rows, and one that claims nothing.
    Bytes padded = bitmap;
    // bfSize now includes eight filler bytes that belong to no row.
    padded.insert(padded.end(), 8, 0xEE);
    Put32(padded, 2, static_cast<unsigned long>(padded.size()));
    Bytes unsized = bitmap;
    Put32(unsized, 2, 0);
    for (const Bytes* inner : {&bitmap, &padded, &unsized}) {
        // Seventeen bytes before the bitmap and five after it show whether offsets are taken from
        // the start of the bitmap and whether reading runs too far.
        Bytes file(17, 0x55);
        Append(file, *inner);
        file.insert(file.end(), 5, 0x66);
        CMemFile mem(file.data(), static_cast<UINT>(file.size()));
        mem.Seek(17, CFile::begin);
        ZDIB dib;
        ASSERT_TRUE(dib.Load(&mem));
        // The bitmap has 1078 + 3 x 8 = 1102 bytes, so the position is 1119 when bfSize is exact
        // or zero. For the padded one bfSize is honoured and the position moves past the filler to
        // 1127.
        EXPECT_EQ(mem.GetPosition(), 17u + (inner == &padded ? padded.size() : bitmap.size()));
        EXPECT_EQ(SaveBytes(dib), bitmap);
    }
}

TEST_F(ZDIBFileTest, RefusesDamagedFilesAndKeepsTheOldBitmap)
{
    ZDIB source;
    MakePatterned(source, 8, 5, 4, 1);
    const Bytes good = SaveBytes(source);
    // Patches a fresh copy of the good file, so each case has a single defect. The width is the
    // field's size in bytes: 4 by default, 2 for the signature, planes and bit count.
    auto with = [&](size_t at, unsigned long v, int width = 4) {
        Bytes b = good;
        if (width == 4)
            Put32(b, at, v);
        else
            Put16(b, at, v);
        return b;
    };
    // The logged text is only a fragment that must occur in the log, and it tells which check
    // refused the file.
    struct Case {
        const char* name;
        Bytes bytes;
        const char* logged;
    };
    // The patched offsets are 2 file size, 10 pixel offset, 14 header size, 18 width, 22 height,
    // 26 planes, 28 bit count, 30 compression and 46 colours used. The huge values aim at size
    // arithmetic: a width of 0x40000000 at 8 bits is 2^33 bits per row, which no longer fits 32
    // bits.
    std::vector<Case> cases = {
        {"empty", {}, "Failed to read file header"},
        {"not BM", with(0, 0x4142, 2), "not a bitmap file format"},
        {"header size 108", with(14, 108), "File is not Windows or PM DIB format"},
        {"header size 124", with(14, 124), "File is not Windows or PM DIB format"},
        {"width 0", with(18, 0), "Invalid bitmap header"},
        {"negative width", with(18, 0xFFFFFFFF), "Invalid bitmap header"},
        {"height 0", with(22, 0), "Invalid bitmap header"},
        {"two planes", with(26, 2, 2), "Invalid bitmap header"},
        {"3 bits", with(28, 3, 2), "Invalid bitmap header"},
        {"64 bits", with(28, 64, 2), "Invalid bitmap header"},
        {"run-length 8", with(30, BI_RLE8), "Unsupported compression 1"},
        {"bit fields at 8 bits", with(30, BI_BITFIELDS), "Unsupported compression 3"},
        {"JPEG", with(30, 4), "Unsupported compression 4"},
        {"257 colours", with(46, 257), "Too many color table entries"},
        {"huge", with(22, 0x7FFFFFFF), "Invalid bitmap header"},
        {"huge width", with(18, 0x40000000), "Invalid bitmap header"},
        {"bits past the end", with(10, 0xFFFFFF00), "Failed to read bits"},
        {"bfSize past the end", with(2, static_cast<unsigned long>(good.size() + 1)), "Failed to read bits"},
    };
    // Truncated inside every header field, the colour table and the pixel rows.
    const size_t cuts[] = {1, 2, 5, 9, 13, 15, 17, 20, 24, 27, 29, 33, 40, 48, 53, 54, 300, 1077, 1078, good.size() - 1};
    // Runs parallel to cuts and must keep its length and order. Five cuts fall before byte 14, ten
    // inside the info header up to 53, three in the table from 54 to 1077, and two in the rows. A
    // cut at a boundary, such as 54 or 1078, blames the part that is then wholly absent.
    const char* cutLogs[] = {"file header", "file header", "file header", "file header", "file header",
                             "BITMAPINFOHEADER", "BITMAPINFOHEADER", "BITMAPINFOHEADER", "BITMAPINFOHEADER",
                             "BITMAPINFOHEADER", "BITMAPINFOHEADER", "BITMAPINFOHEADER", "BITMAPINFOHEADER",
                             "BITMAPINFOHEADER", "BITMAPINFOHEADER", "color table", "color table", "color table",
                             "bits", "bits"};
    for (size_t i = 0; i < std::size(cuts); ++i)
        cases.push_back({"truncated", Bytes(good.begin(), good.begin() + static_cast<long>(cuts[i])), cutLogs[i]});
    Bytes core = OS2File(8, 5, 3, 256);
    // Twenty bytes leave 6 of the 12 header bytes, and the 100 bytes of the next case leave 74 of
    // the 768 table bytes.
    cases.push_back({"OS/2 header cut", Bytes(core.begin(), core.begin() + 20), "Failed to read BITMAPCOREHEADER"});
    cases.push_back({"OS/2 table cut", Bytes(core.begin(), core.begin() + 100), "Failed to read RGBTRIPLE"});

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.bytes.size());
        ZDIB dib;
        // The old bitmap differs from the files in depth and size, so a partly applied load would
        // show up in its saved bytes.
        MakePatterned(dib, 4, 3, 3, 2);
        Bytes before = SaveBytes(dib);
        EXPECT_FALSE(LoadBytes(dib, c.bytes));
        EXPECT_EQ(SaveBytes(dib), before);
        EXPECT_NE(Logged().find(c.logged), std::string::npos) << Logged();
        // Several cases expect the same message, so one left in the log could satisfy a later
        // case.
        TKX_ClearLog("test.log");
    }
}

TEST_F(ZDIBFileTest, ReadsTheWholeImageWhateverBfSizeClaims)
{
    ZDIB source;
    // A row of 15 bytes is padded to 16, and four rows make a file of 118 bytes.
    MakePatterned(source, 24, 5, 4, 4);
    Bytes file = SaveBytes(source);
    // bfSize gives only the first row: the whole image is read all the same.
    Put32(file, 2, 54 + 16);
    ZDIB dib;
    ASSERT_TRUE(LoadBytes(dib, file));
    EXPECT_EQ(SaveBytes(dib), SaveBytes(source));
    // A small file never makes a large bitmap: rows the file does not hold fail the load.
    Bytes sparse = file;
    // The header now claims 24000 x 30000 = 720,000,000 bytes of rows, while the file still has
    // 64.
    Put32(sparse, 18, 8000);
    Put32(sparse, 22, 30000);
    EXPECT_FALSE(LoadBytes(dib, sparse));
    // The refused load leaves the bitmap from the successful load before it.
    EXPECT_EQ(SaveBytes(dib), SaveBytes(source));
}

TEST_F(ZDIBFileTest, LoadsAndSavesFilesByName)
{
    ZDIB source;
    MakePatterned(source, 8, 4, 4, 5);
    std::string path = dir / "named.bmp";
    WriteFile(path, SaveBytes(source));
    ZDIB dib;
    EXPECT_TRUE(dib.Load(path.c_str()));
    EXPECT_EQ(SaveBytes(dib), SaveBytes(source));
    // A missing file is reported by the return value alone here; the name is not empty, so no
    // dialog is involved.
    EXPECT_FALSE(dib.Load((dir / "missing.bmp").c_str()));
    // No name and a cancelled dialog.
    EXPECT_FALSE(dib.Load(static_cast<const char*>(nullptr)));
}

}  // namespace
}  // namespace tkx::test
