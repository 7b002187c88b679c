// Pixel addressing of every depth and row order checked by an independent reader: pixels
// written through the descriptor, saved as a bitmap file and decoded by Pillow.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "TempDir.h"
#include "imaging/pixels/tests/support/PixelTestSupport.h"

using namespace tkx::test;

namespace {

// The colour Pillow should show for a pixel value, as (red, green, blue); 16-bit channels
// compared by their five bits, since decoders widen them differently.
void ExpectedColour(ZPixi& p, DWORD v, int rgb[3])
{
    // For depths up to 8 the value is an index into the colour table, so it must be below the
    // entry count. FillRandom keeps to this by masking each value to the bit count.
    switch (p.GetBitCount()) {
    case 1:
    case 4:
    case 8: {
        const RGBQUAD& q = p.GetColorTable()[v];
        rgb[0] = q.rgbRed;
        rgb[1] = q.rgbGreen;
        rgb[2] = q.rgbBlue;
        break;
    }
    // Five bits per channel with red highest: 0x7C1F gives (31, 0, 31). Bit 15 belongs to no
    // colour and is dropped.
    case 16:
        rgb[0] = (v >> 10) & 31;
        rgb[1] = (v >> 5) & 31;
        rgb[2] = v & 31;
        break;
    // In 32-bit pixels the top byte is left out of the comparison.
    default:
        rgb[0] = (v >> 16) & 255;
        rgb[1] = (v >> 8) & 255;
        rgb[2] = v & 255;
        break;
    }
}

TEST(ZPixiDIBFile, PillowReadsEveryPixelWhereTheDescriptorPutIt)
{
    TempDir dir;
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    const std::string script =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1]).convert('RGB')\n"
        "print(im.size[0], im.size[1])\n"
        "print(im.tobytes().hex())\n";
    WriteFile(dir / "decode.py", script);
    for (SHORT bits : {1, 4, 8, 16, 24, 32}) {
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << (topDown ? "top-down" : "bottom-up"));
            // Thirteen pixels leave a partly used last byte at 1 and 4 bits, and row padding at
            // every depth except 32: at 24 bits a row has 39 bytes and takes 40.
            const LONG width = 13, height = 7;
            TestImage image(bits, width, topDown ? -height : height);
            FillRandom(image.pixi, rng);
            // FillRandom writes all four bytes of an entry, so the reserved byte has to be cleared
            // afterwards.
            if (RGBQUAD* t = image.pixi.GetColorTable())
                for (int i = 0; i < image.pixi.GetNumColorsInTable(); ++i)
                    t[i].rgbReserved = 0;
            std::string path = dir / ("image" + std::to_string(bits) + (topDown ? "t" : "b") + ".bmp");
            WriteFile(path, BitmapFile(image.pixi));

            int status = -1;
            std::string out =
                RunCommand(std::string(DebianPython()) + " " + (dir / "decode.py") + " " + path, &status);
            ASSERT_EQ(status, 0) << out;
            std::istringstream lines(out);
            int w = 0, h = 0;
            std::string hex;
            lines >> w >> h >> hex;
            ASSERT_EQ(w, width);
            ASSERT_EQ(h, height);
            // Six hex digits per pixel make 546 here. Checking this first keeps the substr
            // positions below in range.
            ASSERT_EQ(hex.size(), size_t(width * height * 6));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    int expected[3];
                    // SetPixel and GetPixel share the descriptor's addressing and could agree on a
                    // wrong place; only the decoded file can show that.
                    ExpectedColour(image.pixi, image.pixi.GetPixel(x, y), expected);
                    for (int c = 0; c < 3; ++c) {
                        // Pixel (2, 1), channel 1 starts at digit (13 + 2) * 6 + 2 = 92.
                        int got = std::stoi(hex.substr(size_t((y * width + x) * 6 + c * 2), 2), nullptr, 16);
                        // The top five bits survive either way of widening: 31 may come back as
                        // 248 or 255, and both shift down to 31.
                        if (bits == 16)
                            got >>= 3;
                        ASSERT_EQ(got, expected[c]) << "pixel (" << x << ", " << y << ") channel " << c;
                    }
                }
        }
    }
}

}  // namespace
