// PCX pictures: Pillow's 8-bit files decode to Pillow's pixels, the header and run-length
// rules, records that keep no file, copies, and damaged or unsupported files.
#include <gtest/gtest.h>

#include "foundation/core/ZByteBuffer.h"
#include "imaging/dib/tests/support/ImagingTestSupport.h"
#include "imaging/pictures/ZPicPCX.h"

namespace tkx::test {
namespace {

// Checks PCX decoding against Pillow's pixels and against small files built by hand. MakePCX
// assembles a file with chosen header fields, Loaded puts it into a picture, and ToDIB does the
// decoding. Loading checks little, so most bad files are accepted there and refused by ToDIB,
// which must then leave the target bitmap as it was. Records carry the sizes without the file, so
// a picture read back from one cannot decode.
class ZPicPCXTest : public ImagingTest {};

// A PCX file: the 128-byte header, the run-length data, the marker and a colour map whose
// entry i is (i, 255 - i, i / 2).
Bytes MakePCX(int width, int height, unsigned bytesPerLine, const Bytes& data, int bits = 8, int planes = 1,
              BYTE marker = 0x0C)
{
    Bytes f;
    // 769 is the marker byte plus 256 entries of 3 bytes.
    f.reserve(128 + data.size() + 769);
    // The header starts as zeros, so the left and top coordinates at offsets 4 and 6 are 0.
    f.resize(128);
    f[0] = 10;
    f[1] = 5;
    f[2] = 1;
    f[3] = static_cast<BYTE>(bits);
    // The header holds the last column, not the width, so 320 is written as 319. The mask lets bad
    // sizes through as 16-bit values: width 0 becomes 0xFFFF and height -5 becomes 0xFFFA.
    Put16(f, 8, static_cast<unsigned>(width - 1) & 0xFFFF);
    Put16(f, 10, static_cast<unsigned>(height - 1) & 0xFFFF);
    f[65] = static_cast<BYTE>(planes);
    Put16(f, 66, bytesPerLine);
    Append(f, data);
    f.push_back(marker);
    for (int i = 0; i < 256; ++i)
        f.insert(f.end(), {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2)});
    return f;
}

// Expects the load to succeed even for files that cannot be decoded, so callers see the refusal
// from ToDIB.
std::unique_ptr<ZPicPCX> Loaded(const Bytes& file)
{
    auto picture = std::make_unique<ZPicPCX>();
    EXPECT_TRUE(picture->LoadFromMemory(file.data(), static_cast<DWORD>(file.size())));
    return picture;
}

// Reads one byte per pixel, so it suits 8-bit bitmaps only. Row 0 is the top row.
Bytes Row(ZDIB& dib, int y)
{
    const BYTE* p = dib.GetPixi()->GetPixelAddress(0, y);
    return Bytes(p, p + dib.GetWidth());
}

TEST_F(ZPicPCXTest, DecodesPillowsEightBitFilesToPillowsPixels)
{
    // The sizes include odd widths and a single pixel. In the 130-pixel rows the left 65 share the
    // value 200, more than the 63 that one run can hold. As 200 is 0xC8, it could not be written
    // as a literal anyway, because bytes from 0xC0 up announce a run.
    RunPython(dir, R"(import sys
from PIL import Image
sizes = [(7, 5), (13, 4), (1, 1), (130, 3), (64, 9)]
for i, (w, h) in enumerate(sizes):
    im = Image.new('P', (w, h))
    im.putpalette([(k * 7 + i) % 256 for k in range(768)])
    for y in range(h):
        for x in range(w):
            # long runs, single pixels and bytes of 0xC0 and more
            im.putpixel((x, y), 200 if x < w // 2 else (x * 31 + y * 17 + i) % 256)
    im.save('%s/p%d.pcx' % (sys.argv[1], i))
    Image.open('%s/p%d.pcx' % (sys.argv[1], i)).convert('RGB').save('%s/p%d.ppm' % (sys.argv[1], i))
g = Image.linear_gradient('L').resize((21, 6))
g.save(sys.argv[1] + '/l.pcx')
Image.open(sys.argv[1] + '/l.pcx').convert('RGB').save(sys.argv[1] + '/l.ppm')
)",
              dir.path());
    for (const char* name : {"p0", "p1", "p2", "p3", "p4", "l"}) {
        SCOPED_TRACE(name);
        ZPicPCX picture;
        ASSERT_TRUE(picture.Load((dir / (std::string(name) + ".pcx")).c_str()));
        ZDIB dib;
        ASSERT_EQ(picture.ToDIB(dib), 0);
        int w = 0, h = 0;
        Bytes expected = ReadPPM(dir / (std::string(name) + ".ppm"), &w, &h);
        EXPECT_EQ(dib.GetWidth(), w);
        EXPECT_EQ(dib.GetHeight(), h);
        // The tolerance is 0, so the pixels must be equal.
        EXPECT_TRUE(Near(RGBOf(dib), expected, 0));
    }
}

TEST_F(ZPicPCXTest, ReadsTheHeaderSizesAndEvenBytesPerLine)
{
    // Only the header matters here, so the file has no image data. An odd 319 bytes per line is
    // read as 320.
    auto picture = Loaded(MakePCX(320, 200, 319, {}));
    EXPECT_EQ(picture->GetWidth(), 320);
    EXPECT_EQ(picture->GetHeight(), 200);
    EXPECT_EQ(picture->GetBitCount(), 8);
    EXPECT_EQ(picture->GetBytesPerLine(), 320u);
    // 0xFFFF rounds up to 0x10000, not to 0.
    EXPECT_EQ(Loaded(MakePCX(4, 1, 0xFFFF, {}))->GetBytesPerLine(), 0x10000u);
    // One bit in each of four planes counts as 4 bits per pixel.
    EXPECT_EQ(Loaded(MakePCX(4, 1, 2, {}, 1, 4))->GetBitCount(), 4);
}

TEST_F(ZPicPCXTest, DecodesRunsLiteralsAndLineEnds)
{
    struct Case {
        int width, height;
        unsigned bytesPerLine;
        Bytes data;
        std::vector<Bytes> rows;  // top row first
    };
    // The low six bits of a run byte are its length. In the second case 0xC3 asks for three bytes
    // but the line has two, so one is dropped and 0x22 starts the next line. In the third, 3 bytes
    // per line round up to 4: the 9 is read and dropped, and the run of four 7s fills three
    // pixels.
    const Case cases[] = {
        // 0xC0 0x55 writes nothing, 0xC3 0x55 three bytes, 0xBF is a literal.
        {4, 1, 4, {0xC0, 0x55, 0xC3, 0x55, 0xBF}, {{0x55, 0x55, 0x55, 0xBF}}},
        // A run never continues into the next line.
        {2, 2, 2, {0xC3, 0x11, 0x22, 0x33}, {{0x11, 0x11}, {0x22, 0x33}}},
        // Bytes of a line beyond the row (the even padding) are not stored.
        {3, 2, 3, {1, 2, 3, 9, 0xC4, 7}, {{1, 2, 3}, {7, 7, 7}}},
    };
    for (const Case& c : cases) {
        auto picture = Loaded(MakePCX(c.width, c.height, c.bytesPerLine, c.data));
        ZDIB dib;
        ASSERT_EQ(picture->ToDIB(dib), 0);
        for (int y = 0; y < c.height; ++y)
            EXPECT_EQ(Row(dib, y), c.rows[static_cast<size_t>(y)]) << y;
        // Entry 9 of the map is (9, 255 - 9, 9 / 2) = (9, 246, 4), which also proves that red and
        // blue are not swapped.
        EXPECT_EQ(dib.GetColorTable()[9].rgbRed, 9);
        EXPECT_EQ(dib.GetColorTable()[9].rgbGreen, 246);
        EXPECT_EQ(dib.GetColorTable()[9].rgbBlue, 4);
    }
}

TEST_F(ZPicPCXTest, RecordsKeepTheSizesButNoFileAndClonesDecodeAlike)
{
    // Three pixels per row with four bytes per line, so 4 and 8 are padding.
    auto loadedPicture = Loaded(MakePCX(3, 2, 4, {1, 2, 3, 4, 5, 6, 7, 8}));
    ZPicPCX& picture = *loadedPicture;
    std::unique_ptr<ZPic> clone(picture.Clone());
    ZDIB a, b;
    ASSERT_EQ(picture.ToDIB(a), 0);
    // Decoding needs the file, so the clone must have taken it along.
    ASSERT_EQ(clone->ToDIB(b), 0);
    EXPECT_EQ(SaveBytes(a), SaveBytes(b));
    EXPECT_EQ(clone->GetDataSize(), picture.GetDataSize());

    Bytes expected = ClassTag("ZPicPCX");
    // The record ends after these five values, with neither a length nor file bytes.
    for (DWORD v : {277u, 8u, 3u, 2u, 277u})
        Append32(expected, v);
    StarFile star(dir / "pcx.course");
    EXPECT_EQ(star.Store(&picture, "PCX"), expected);
    std::unique_ptr<CObject> loaded(star.Load("PCX", RUNTIME_CLASS(ZPic)));
    ZPicPCX* back = dynamic_cast<ZPicPCX*>(loaded.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetWidth(), 3);
    EXPECT_EQ(back->GetHeight(), 2);
    EXPECT_EQ(back->GetFile(), nullptr);
    // The sizes survived, but with no file held the decode answers -1.
    EXPECT_EQ(back->ToDIB(a), -1);
}

TEST_F(ZPicPCXTest, RefusesDamagedAndUnsupportedFilesAndKeepsTheBitmap)
{
    // A run of four 9s, one complete row of a picture 4 pixels wide.
    const Bytes line = {0xC4, 9};
    struct Case {
        const char* name;
        Bytes file;
    };
    // This file is complete, with its marker; the cases use only its first 600 or 128 bytes. A
    // header and colour map alone need 128 + 769 = 897.
    Bytes noMarker = MakePCX(4, 1, 4, line);
    // Two full rows, then a run byte whose value is missing. The marker comes next in the file,
    // and the decoder must not take it for that value.
    Bytes cut = MakePCX(4, 3, 4, {0xC4, 9, 0xC4, 9, 0xC3});
    const Case cases[] = {
        {"no colour-map marker", MakePCX(4, 1, 4, line, 8, 1, 0x0B)},
        {"four bits", MakePCX(4, 1, 4, line, 4, 1)},
        {"three planes", MakePCX(4, 1, 4, line, 8, 3)},
        {"data ends before the last line", cut},
        {"run cut at the colour map", MakePCX(4, 2, 4, {0xC4, 9, 0xC4})},
        {"bytes per line below the width", MakePCX(4, 1, 2, line)},
        {"width 0 or less", MakePCX(0, 1, 4, line)},
        {"negative height", MakePCX(4, -5, 4, line)},
        {"huge", MakePCX(32767, 32767, 32768, line)},
        {"no room for the colour map", Bytes(noMarker.begin(), noMarker.begin() + 600)},
        {"header only", Bytes(noMarker.begin(), noMarker.begin() + 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = Loaded(c.file);
        ZDIB dib;
        MakePatterned(dib, 4, 3, 3, 2);
        Bytes before = SaveBytes(dib);
        // The result is above 0, not -1, since a file is held and it is the decoding that fails.
        EXPECT_GT(picture->ToDIB(dib), 0);
        EXPECT_EQ(SaveBytes(dib), before);
    }

    // Not PCX at all: nothing is held.
    ZPicPCX picture;
    // No bytes at all, a wrong first byte, and a right first byte in data one short of the
    // 128-byte header.
    const Bytes notPCX[] = {{}, {11, 5, 1, 8}, Bytes(127, 10)};
    for (const Bytes& b : notPCX)
        EXPECT_FALSE(picture.LoadFromMemory(b.data(), static_cast<DWORD>(b.size())));
    EXPECT_EQ(picture.GetFile(), nullptr);
    WriteFile(dir / "empty.pcx", Bytes{});
    EXPECT_FALSE(picture.Load((dir / "empty.pcx").c_str()));
    ZDIB dib;
    EXPECT_EQ(picture.ToDIB(dib), -1);
}

TEST_F(ZPicPCXTest, RefusesPillowsOtherKinds)
{
    // Pillow writes the RGB image with three planes and the black-and-white one with one bit per
    // pixel, neither of which is decoded.
    RunPython(dir, R"(import sys
from PIL import Image
Image.new('RGB', (5, 3), (1, 2, 3)).save(sys.argv[1] + '/rgb.pcx')
Image.new('1', (9, 3), 1).save(sys.argv[1] + '/one.pcx')
)",
              dir.path());
    for (const char* name : {"rgb.pcx", "one.pcx"}) {
        ZPicPCX picture;
        // The load accepts both files, so the refusal has to come from ToDIB.
        ASSERT_TRUE(picture.Load((dir / name).c_str())) << name;
        ZDIB dib;
        EXPECT_EQ(picture.ToDIB(dib), 1) << name;
        EXPECT_EQ(dib.GetWidth(), 8);
    }
}

}  // namespace
}  // namespace tkx::test
