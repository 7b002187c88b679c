// DIB sections of every depth and row order: pixel addressing checked against Pillow's decoding
// of the same bits as a bitmap file, and conversions between formats against the model.
#include <sstream>

#include "GdiTestSupport.h"

using namespace gditest;

namespace {

// Pillow's colours of every pixel of a bitmap file, row by row from the top.
std::vector<COLORREF> DecodeWithPillow(const std::string& path)
{
    // The script prints one "r,g,b" word per pixel with y in the outer loop, so pixel (x, y) ends
    // up at index y * width + x of the result, counted from the top row whatever order the file
    // stores its rows in.
    std::string script =
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
        "print(' '.join('%d,%d,%d' % im.getpixel((x, y)) for y in range(im.height) for x in range(im.width)))\n";
    tkx::test::TempDir scratch;
    tkx::test::WriteFile(scratch / "decode.py", script);
    // A failing script is reported here without ending the helper. The shorter list it leaves is
    // then caught by the caller's check on the number of colours.
    int status = 0;
    std::string out = tkx::test::RunCommand(std::string(tkx::test::DebianPython()) + " " + (scratch / "decode.py") +
                                                " " + path,
                                            &status);
    EXPECT_EQ(status, 0);
    std::vector<COLORREF> colours;
    std::istringstream in(out);
    std::string item;
    // Splitting on white space also takes the newline that print adds. A word without three
    // numbers adds no colour, so it too shows up as a wrong count.
    while (in >> item) {
        int r, g, b;
        if (std::sscanf(item.c_str(), "%d,%d,%d", &r, &g, &b) == 3)
            colours.push_back(RGB(r, g, b));
    }
    return colours;
}

// A channel of `bits` bits that an 8-bit value stands for, however the decoder widened it.
int Quantised(int v8, int bits) { return (v8 * ((1 << bits) - 1) + 127) / 255; }

}  // namespace

TEST(PixelFormats, AddressingOfEveryDepthAndRowOrderMatchesPillow)
{
    tkx::test::TempDir dir;
    for (const Layout& l : AllLayouts()) {
        SCOPED_TRACE(std::string(l.name) + (l.topDown ? " top-down" : " bottom-up"));
        // The generator is seeded afresh for each layout, so the data of one layout does not
        // depend on those run before it.
        auto rng = Rng(7);
        // An odd width makes rows end in padding: at 24 bits, 13 pixels take 39 bytes of a 40-byte
        // row. A wrong pitch would therefore shift the rows after the first.
        Dib d(l, 13, 7, &rng);
        // This has to be fatal, because the next step writes through the pixel memory.
        ASSERT_NE(d.bits, nullptr);
        d.Randomize(rng);
        // Our GDI reads each pixel where the test's own addressing put it.
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x)
                ASSERT_EQ(GetPixel(d.dc, x, y), ModelColor(d, d.Get(x, y))) << x << "," << y;
        // The row order is part of the name because both orders of a format share a layout name
        // and this directory.
        std::string path = dir / (std::string(l.name) + (l.topDown ? "td" : "bu") + ".bmp");
        WriteBmp(d, path);
        std::vector<COLORREF> pillow = DecodeWithPillow(path);
        // Also fatal: the loop below indexes the list by pixel and would run past the end of a
        // short one.
        ASSERT_EQ(pillow.size(), size_t(d.width * d.height));
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                COLORREF ours = GetPixel(d.dc, x, y), theirs = pillow[size_t(y * d.width + x)];
                // At 16 bits two decoders may widen a channel differently and both be right, so
                // the channels are compared at their own width. At the other depths the colours
                // must be equal as they are.
                if (l.bpp == 16) {
                    for (int i = 0; i < 3; ++i) {
                        // A COLORREF holds red in its low byte, so i = 0, 1, 2 is red, green, blue
                        // in both the shift by 8 * i and the choice of mask.
                        int bits = Bits(Masked(l, i));
                        int o = int((ours >> (8 * i)) & 255), t = int((theirs >> (8 * i)) & 255);
                        // Our value is cut back to its top bits, while Pillow's is rounded to the
                        // nearest step. For a 6-bit green that means o >> 2 against Quantised(t,
                        // 6).
                        ASSERT_EQ(o >> (8 - bits), Quantised(t, bits)) << x << "," << y << " channel " << i;
                    }
                } else {
                    ASSERT_EQ(ours, theirs) << x << "," << y;
                }
            }
    }
}

TEST(PixelFormats, BitBltBetweenEveryPairOfFormatsConvertsThroughColours)
{
    for (const Layout& ls : AllLayouts())
        for (const Layout& ld : AllLayouts()) {
            SCOPED_TRACE(std::string(ls.name) + (ls.topDown ? "td" : "bu") + " -> " + ld.name + (ld.topDown ? "td" : "bu"));
            // Source and destination take separate generators with different seeds, so filling the
            // source does not change what the destination was built from.
            auto rs = Rng(11), rd = Rng(12);
            Dib src(ls, 9, 5, &rs), dst(ld, 9, 5, &rd);
            src.Randomize(rs);
            ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 9, 5, src.dc, 0, 0, SRCCOPY));
            // With the same masks the raw value has to arrive unchanged. Depths up to 8 are left
            // out, because equal depth does not mean equal colour tables and the index may have to
            // change. Row order plays no part, since Get takes image coordinates.
            bool sameLayout = ls.bpp == ld.bpp && ls.bpp > 8 && Masked(ls, 0) == Masked(ld, 0) &&
                              Masked(ls, 1) == Masked(ld, 1);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 9; ++x) {
                    DWORD v = src.Get(x, y);
                    // In the other cases the expected value takes the long way: source value to
                    // colour through the source's format, then colour to the destination's own
                    // value.
                    DWORD want = sameLayout ? v : ModelValue(dst, ModelColor(src, v));
                    ASSERT_EQ(dst.Get(x, y), want) << x << "," << y;
                }
        }
}

TEST(PixelFormats, SetDIBitsAndGetDIBitsCountScanLinesFromTheBottomOfBottomUpDibs)
{
    HDC screen = GetDC(nullptr);
    // One device bitmap serves the whole loop. Each SetDIBits below replaces all four of its
    // lines, so nothing of the previous layout remains.
    HBITMAP ddb = CreateCompatibleBitmap(screen, 6, 4);
    ASSERT_NE(ddb, nullptr);
    for (const Layout& l : AllLayouts()) {
        SCOPED_TRACE(std::string(l.name) + (l.topDown ? "td" : "bu"));
        auto rng = Rng(3);
        Dib in(l, 6, 4, &rng);
        in.Randomize(rng);
        // The result is the number of scan lines set, so 4 means the whole image went in.
        ASSERT_EQ(SetDIBits(screen, ddb, 0, 4, in.bits, in.info.get(), DIB_RGB_COLORS), 4);
        // Read back scan lines 1 and 2 only, as 24-bit rows in the same order.
        Layout l24{24, l.topDown, {0, 0, 0}, "24"};
        Info out = MakeInfo(l24, 6, 4);
        // 0xEE marks bytes that have not been written. A row of 6 pixels is 18 bytes padded to 20,
        // which makes the buffer 80 bytes, room for the whole image and not just the two lines
        // asked for.
        std::vector<BYTE> rows(size_t(Pitch(6, 24) * 4), 0xEE);
        // Start 1 and count 2 are in scan lines, not image rows. The checks below expect the lines
        // at their own places in the buffer, offsets 20 and 40, not moved to its start.
        ASSERT_EQ(GetDIBits(screen, ddb, 1, 2, rows.data(), out.get(), DIB_RGB_COLORS), 2);
        for (int line = 0; line < 4; ++line) {
            int y = l.topDown ? line : 3 - line;  // image row of the scan line
            const BYTE* row = rows.data() + Pitch(6, 24) * (l.topDown ? y : 3 - y);
            for (int x = 0; x < 6; ++x) {
                if (line == 0 || line == 3) {
                    ASSERT_EQ(row[3 * x], 0xEE);  // not asked for, left alone
                    continue;
                }
                COLORREF c = ModelColor(in, in.Get(x, y));
                // 24-bit pixels are stored blue, green, red, hence the reversed offsets.
                ASSERT_EQ(RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]), c) << x << "," << y;
            }
        }
    }
    DeleteObject(ddb);
    ReleaseDC(nullptr, screen);
}

TEST(PixelFormats, DibRowsKeepTheirImagePlaceAcrossRowOrders)
{
    // Written from a DIB of one row order, read back in the other: every image row stays where
    // it was, and the device bitmap shows it at the same place.
    HDC screen = GetDC(nullptr);
    HBITMAP ddb = CreateCompatibleBitmap(screen, 5, 3);
    HDC mem = CreateCompatibleDC(screen);
    for (bool inTopDown : {false, true}) {
        SCOPED_TRACE(inTopDown ? "top-down in" : "bottom-up in");
        auto rng = Rng(7);
        Layout l{24, inTopDown, {0, 0, 0}, "24"};
        Dib in(l, 5, 3, &rng);
        in.Randomize(rng);
        ASSERT_EQ(SetDIBits(screen, ddb, 0, 3, in.bits, in.info.get(), DIB_RGB_COLORS), 3);
        // GetPixel needs the bitmap in a DC, so it is selected just for this look at the device
        // bitmap.
        HGDIOBJ old = SelectObject(mem, ddb);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(GetPixel(mem, x, y), ModelColor(in, in.Get(x, y))) << x << "," << y;
        // GetDIBits requires that the bitmap is not selected into a DC, so it comes out before the
        // read-back.
        SelectObject(mem, old);
        // The output header has the opposite row order, so a plain copy of the rows would come
        // back upside down.
        Layout lo{24, !inTopDown, {0, 0, 0}, "24"};
        Info out = MakeInfo(lo, 5, 3);
        std::vector<BYTE> rows(size_t(Pitch(5, 24) * 3), 0);
        ASSERT_EQ(GetDIBits(screen, ddb, 0, 3, rows.data(), out.get(), DIB_RGB_COLORS), 3);
        for (int y = 0; y < 3; ++y) {
            // With a bottom-up output, image row 0 is the last of the three buffer rows: 16 * (2 -
            // 0) = byte 32.
            const BYTE* row = rows.data() + Pitch(5, 24) * (lo.topDown ? y : 2 - y);
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]), ModelColor(in, in.Get(x, y)))
                    << x << "," << y;
        }
    }
    DeleteDC(mem);
    DeleteObject(ddb);
    ReleaseDC(nullptr, screen);
}

TEST(PixelFormats, BadDibHeadersAreRefused)
{
    // Some rows are about arithmetic: 40000 * 40000 * 4 is 6.4 billion bytes, more than 32 bits
    // can hold, and at a width of 0x7FFFFFFF a single row already exceeds that. Of the masks,
    // 0xF800 and 0x0FE0 share bit 11, and 0x1F0000 lies wholly above a 16-bit pixel.
    struct Case {
        const char* name;
        LONG width, height;
        WORD bpp;
        DWORD compression, size;
        DWORD masks[3];
    } cases[] = {
        {"zero width", 0, 4, 8, BI_RGB, 40, {}},
        {"negative width", -3, 4, 8, BI_RGB, 40, {}},
        {"zero height", 4, 0, 8, BI_RGB, 40, {}},
        {"depth 2", 4, 4, 2, BI_RGB, 40, {}},
        {"depth 0", 4, 4, 0, BI_RGB, 40, {}},
        {"run-length coding", 4, 4, 8, BI_RLE8, 40, {}},
        {"bit fields at 24 bits", 4, 4, 24, BI_BITFIELDS, 40, {0xFF0000, 0xFF00, 0xFF}},
        {"zero mask", 4, 4, 16, BI_BITFIELDS, 40, {0xF800, 0, 0x1F}},
        {"mask with a gap", 4, 4, 16, BI_BITFIELDS, 40, {0xF100, 0x07E0, 0x1F}},
        {"overlapping masks", 4, 4, 16, BI_BITFIELDS, 40, {0xF800, 0x0FE0, 0x1F}},
        {"mask beyond 16 bits", 4, 4, 16, BI_BITFIELDS, 40, {0x1F0000, 0x07E0, 0x1F}},
        {"header size 20", 4, 4, 8, BI_RGB, 20, {}},
        {"header size beyond the largest version", 4, 4, 8, BI_RGB, 128, {}},
        {"too large", 0x7FFFFFFF, 0x7FFFFFFF, 32, BI_RGB, 40, {}},
        {"huge pixel block", 40000, 40000, 32, BI_RGB, 40, {}},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Info info;
        info.header = BITMAPINFOHEADER{c.size, c.width, c.height, 1, c.bpp, c.compression, 0, 0, 0, 0, 0};
        // Bit-field masks stand directly behind a 40-byte header, where a colour table would
        // otherwise begin. Cases without masks put three zeros there.
        std::memcpy(info.colors, c.masks, sizeof c.masks);
        // The pointer starts non-null so that the check below proves a refused call clears it.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(dc, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
        EXPECT_EQ(bits, nullptr);
        // 64 bytes cover 4 by 4 pixels at 32 bits. The large cases claim far more, so the header
        // has to be refused before pixels are read.
        BYTE pixels[64] = {};
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, pixels, info.get(), DIB_RGB_COLORS, SRCCOPY), 0);
    }
    DeleteDC(dc);
}

TEST(PixelFormats, ColourTablesComeFromPaletteIndexesWithDibPalColors)
{
    LOGPALETTE* lp = static_cast<LOGPALETTE*>(std::calloc(1, sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY)));
    lp->palVersion = 0x300;
    lp->palNumEntries = 3;
    lp->palPalEntry[0] = {10, 20, 30, 0};
    lp->palPalEntry[1] = {40, 50, 60, 0};
    lp->palPalEntry[2] = {70, 80, 90, 0};
    HPALETTE pal = CreatePalette(lp);
    std::free(lp);
    HDC dc = CreateCompatibleDC(nullptr);
    // DIB_PAL_COLORS looks its indexes up in the palette of the DC given to CreateDIBSection, so
    // the palette must be selected before that call.
    SelectPalette(dc, pal, FALSE);
    // With DIB_PAL_COLORS the table behind the header holds 16-bit palette indexes instead of
    // RGBQUADs. Here entry 0 names palette colour 2 and entry 1 colour 1, an order that tells a
    // real lookup from plain use of the pixel value.
    struct {
        BITMAPINFOHEADER h;
        WORD indexes[2];
    } info{{40, 2, 1, 1, 1, BI_RGB, 0, 0, 0, 0, 0}, {2, 1}};
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS, &bits, nullptr, 0);
    ASSERT_NE(b, nullptr);
    static_cast<BYTE*>(bits)[0] = 0x40;  // pixel 0: index 0, pixel 1: index 1
    // This DC does not have the palette selected, so the right colours can only come with the
    // bitmap.
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, b);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(70, 80, 90));
    EXPECT_EQ(GetPixel(mem, 1, 0), RGB(40, 50, 60));
    // The bitmap leaves its DC before it is deleted, and the palette goes last because dc still
    // has it selected.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(b);
    DeleteDC(dc);
    DeleteObject(pal);
}

TEST(PixelFormats, LargerHeadersCarryTheirMasksAndTablesFollowThem)
{
    // A 108-byte header: 5-6-5 masks at offset 40, then a 16-bit pixel.
    std::vector<BYTE> info(108 + 16, 0);
    // Only the 40 bytes of this struct are copied, but its size field says 108, which makes the
    // masks at offset 40 part of the header instead of data behind it.
    BITMAPINFOHEADER h{108, 1, 1, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0};
    std::memcpy(info.data(), &h, sizeof h);
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(info.data() + 40, masks, sizeof masks);
    // Bit 10 tells the layouts apart: it is the top bit of green in 5-6-5 and the lowest bit of
    // red in 5-5-5. The second WORD pads the row to four bytes.
    WORD pixel[2] = {0x07E0, 0};  // all green in 5-6-5 (it would be red and green in 5-5-5)
    Dib d(Layout{32, true, {0, 0, 0}, "32"}, 1, 1);
    ASSERT_EQ(StretchDIBits(d.dc, 0, 0, 1, 1, 0, 0, 1, 1, pixel, reinterpret_cast<BITMAPINFO*>(info.data()),
                            DIB_RGB_COLORS, SRCCOPY),
              1);
    EXPECT_EQ(GetPixel(d.dc, 0, 0), RGB(0, 255, 0));
    // An 8-bit DIB with a 64-byte header: its colour table starts after those 64 bytes.
    std::vector<BYTE> info8(64 + 4 * 256, 0);
    // The 2 is the number of colours used, so the table is just two entries long.
    BITMAPINFOHEADER h8{64, 1, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
    std::memcpy(info8.data(), &h8, sizeof h8);
    // Entries are blue, green, red and a reserved byte, so entry 1 is RGB(10, 20, 30). A table
    // read from offset 40 would find zeros and give black.
    const BYTE table[8] = {1, 2, 3, 0, 30, 20, 10, 0};
    std::memcpy(info8.data() + 64, table, sizeof table);
    BYTE index[4] = {1, 0, 0, 0};
    // The pixel is still green from the first half, so a call that drew nothing would fail the
    // check below.
    StretchDIBits(d.dc, 0, 0, 1, 1, 0, 0, 1, 1, index, reinterpret_cast<BITMAPINFO*>(info8.data()), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(GetPixel(d.dc, 0, 0), RGB(10, 20, 30));
}
