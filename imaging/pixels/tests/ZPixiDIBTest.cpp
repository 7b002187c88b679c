// Pixel-format descriptors of bitmaps: geometry, header checks and normalisation, the
// description block, colour tables and pixel addressing.
#include <gtest/gtest.h>

#include <cstdint>

#include "imaging/pixels/ZPixiDIB.h"
#include "imaging/pixels/tests/support/PixelTestSupport.h"

using namespace tkx::test;

namespace {

// Rows are padded to whole 4-byte units. 33 pixels of 1 bit need two units, hence a pitch of 8;
// three pixels of 24 bits are 72 bits, which take three units, hence 12.
TEST(ZPixiDIB, GeometryOfEveryDepthAndRowOrder)
{
    struct Row {
        SHORT bits;
        LONG width, height;
        LONG pitch;
        int colours;
        DWORD red, green, blue, alpha;
    } rows[] = {
        {1, 33, 2, 8, 2, 0, 0, 0, 0},
        {4, 5, 3, 4, 16, 0, 0, 0, 0},
        {4, 5, -3, 4, 16, 0, 0, 0, 0},
        {8, 7, 4, 8, 256, 0, 0, 0, 0},
        {16, 3, -2, 8, 0, 0x7C00, 0x03E0, 0x001F, 0x8000},
        {24, 3, 2, 12, 0, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        {32, 3, -1, 12, 0, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.bits << " bits " << r.width << "x" << r.height);
        ZPixiDIB p(r.bits, r.width, r.height);
        // The sign of the height carries only the row order; the getters and the description
        // report its absolute value.
        LONG height = r.height < 0 ? -r.height : r.height;
        EXPECT_EQ(p.GetBitCount(), r.bits);
        EXPECT_EQ(p.GetWidth(), r.width);
        EXPECT_EQ(p.GetHeight(), height);
        EXPECT_EQ(p.GetPitch(), r.pitch);
        EXPECT_EQ(p.IsTopDown(), r.height < 0);
        // The row step is what leads from one image row to the one below it, so it is negative
        // when the bottom row comes first in memory.
        EXPECT_EQ(p.GetRowStep(), r.height < 0 ? r.pitch : -r.pitch);
        EXPECT_EQ(p.GetNumColorsInTable(), r.colours);
        EXPECT_EQ(p.GetColorTable() != nullptr, r.colours > 0);
        // The cast comes before the multiplication so that the product is formed in 64 bits.
        EXPECT_EQ(p.GetImageSize(), uint64_t(r.pitch) * height);
        RECT rect;
        EXPECT_EQ(p.GetRect(&rect), &rect);
        EXPECT_EQ(rect.right, r.width);
        EXPECT_EQ(rect.bottom, height);
        const DDSURFACEDESC2* d = p.GetDescription();
        EXPECT_EQ(d->dwSize, 124u);
        EXPECT_EQ(d->dwWidth, DWORD(r.width));
        EXPECT_EQ(d->dwHeight, DWORD(height));
        // The description's own pitch and flags stay zero. Code that needs the pitch has to ask
        // GetPitch.
        EXPECT_EQ(d->lPitch, 0);
        EXPECT_EQ(d->dwFlags, 0u);
        EXPECT_EQ(d->ddpfPixelFormat.dwSize, 32u);
        EXPECT_EQ(d->ddpfPixelFormat.dwRGBBitCount, DWORD(r.bits));
        EXPECT_EQ(d->ddpfPixelFormat.dwRBitMask, r.red);
        EXPECT_EQ(d->ddpfPixelFormat.dwGBitMask, r.green);
        EXPECT_EQ(d->ddpfPixelFormat.dwBBitMask, r.blue);
        // At 24 bits the alpha mask lies above the three stored bytes, so it selects nothing from
        // a pixel.
        EXPECT_EQ(d->ddpfPixelFormat.dwRGBAlphaBitMask, r.alpha);
        // A new header is zeroed, colour table included.
        for (int i = 0; i < r.colours; ++i) {
            DWORD entry;
            // Reading the entry as one number checks the reserved byte along with the three
            // colours.
            std::memcpy(&entry, &p.GetColorTable()[i], 4);
            EXPECT_EQ(entry, 0u);
        }
    }
}

// A constructor cannot return failure, so a refused format shows as a null header, while Create
// reports the same refusal by its result.
TEST(ZPixiDIB, UnusableFormatsLeaveNoHeader)
{
    // Each row breaks one rule. INT32_MIN has no positive counterpart in 32 bits, so it cannot be
    // turned into a row count. 70000 x 70000 pixels of 4 bytes come to 19.6 billion bytes, and a
    // row of 0x7FFFFFFF such pixels needs almost 8 GiB, more than 32 bits can count.
    struct Row {
        SHORT bits;
        LONG width, height;
    } rows[] = {
        {2, 4, 4}, {15, 4, 4}, {0, 4, 4}, {33, 4, 4}, {8, 0, 4}, {8, -4, 4}, {8, 4, 0}, {8, 4, INT32_MIN},
        // Blocks above the cap, and rows whose size would wrap in 32 bits.
        {32, 70000, 70000}, {32, 0x7FFFFFFF, 1}, {1, 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.bits << " bits " << r.width << "x" << r.height);
        ZPixiDIB p(r.bits, r.width, r.height);
        EXPECT_EQ(p.GetInfo(), nullptr);
        EXPECT_EQ(p.GetWidth(), 0);
        EXPECT_EQ(p.GetHeight(), 0);
        // The getters must stay callable without a header. Failure is -1 because 0 is a valid
        // offset.
        EXPECT_EQ(p.GetPixelOffset(0, 0), -1);
        EXPECT_EQ(p.GetColorTable(), nullptr);
        EXPECT_FALSE(p.Create(r.bits, r.width, r.height));
    }
    // The largest accepted block is exactly the cap.
    ZPixiDIB atCap(32, 1 << 14, 1 << 14);
    // 2^14 x 2^14 pixels of 4 bytes are 2^30 bytes, so a block equal to the cap is still accepted.
    EXPECT_EQ(atCap.GetImageSize(), ZPixiDIB::kMaxImageBytes);
}

// Expected offsets are worked out by hand from the memory layout. In a bottom-up image, row y lies
// in memory row height - 1 - y; in a top-down one it lies in memory row y.
TEST(ZPixiDIB, PixelOffsetsAndValues)
{
    // 4-bit bottom-up 5x3: pixel (3, 0) lies in memory row 2, byte 4*2 + 3/2 = 9, low nibble.
    TestImage four(4, 5, 3);
    EXPECT_EQ(four.pixi.GetPixelOffset(3, 0), 9);
    four.bits[9] = 0x5A;
    // Two pixels share the byte, the even x in the high half. Different halves in 0x5A reveal a
    // swap.
    EXPECT_EQ(four.pixi.GetPixel(3, 0), 0xAu);
    EXPECT_EQ(four.pixi.GetPixel(2, 0), 0x5u);

    // 1-bit top-down: pixel (9, 0) is bit 6 of byte 1.
    TestImage one(1, 16, -2);
    one.bits[1] = 0x40;
    // The leftmost pixel is the highest bit: 9 % 8 = 1 and 0x80 >> 1 = 0x40. The neighbours 8 and
    // 10 must read 0, which catches a shift by one.
    EXPECT_EQ(one.pixi.GetPixel(9, 0), 1u);
    EXPECT_EQ(one.pixi.GetPixel(8, 0), 0u);
    EXPECT_EQ(one.pixi.GetPixel(10, 0), 0u);

    // 24-bit: blue, green, red bytes read as 0x00RRGGBB.
    TestImage rgb(24, 3, -1);
    // Pixel 1 starts at byte 1 * 3 = 3. Three different bytes make any change of channel order
    // visible.
    rgb.bits[3] = 0x11;
    rgb.bits[4] = 0x22;
    rgb.bits[5] = 0x33;
    EXPECT_EQ(rgb.pixi.GetPixel(1, 0), 0x332211u);

    // Bottom-up rows: (0, 0) is in the last row of memory.
    TestImage up(8, 4, 3);
    EXPECT_EQ(up.pixi.GetPixelAddress(0, 0), up.bits.data() + 2 * 4);
    TestImage down(8, 4, -3);
    EXPECT_EQ(down.pixi.GetPixelAddress(0, 0), down.bits.data());

    // The image is 4 x 3, so x = 4 and y = 3 are the first positions outside. The test has to be
    // on the coordinates, not on the resulting offset: (-1, 0) would work out as 2 * 4 - 1 = 7, a
    // byte inside the block that belongs to another row. The extreme values must be refused as
    // well, before arithmetic on them can overflow.
    struct Outside {
        int x, y;
    } outside[] = {{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT32_MIN, 0}, {0, INT32_MAX}};
    for (const Outside& o : outside) {
        EXPECT_EQ(up.pixi.GetPixelOffset(o.x, o.y), -1);
        EXPECT_EQ(up.pixi.GetPixelAddress(o.x, o.y), nullptr);
        // Zero is also a valid pixel value, so a caller who must tell the two apart has to look at
        // the offset or the address.
        EXPECT_EQ(up.pixi.GetPixel(o.x, o.y), 0u);
    }

    // No pixel memory: offsets exist, addresses and values do not.
    ZPixiDIB bare(8, 4, 3);
    // Memory row 3 - 1 - 1 = 1 and column 1 give 1 * 4 + 1 = 5, from the header alone.
    EXPECT_EQ(bare.GetPixelOffset(1, 1), 5);
    EXPECT_EQ(bare.GetPixelAddress(1, 1), nullptr);
    EXPECT_EQ(bare.GetPixel(1, 1), 0u);
}

TEST(ZPixiDIB, BitFieldHeadersKeepTheirMasks)
{
    for (BOOL copy : {TRUE, FALSE}) {
        std::vector<BYTE> info = Info565(5, 2);
        ZPixiDIB p(AsInfo(info), copy);
        ASSERT_NE(p.GetInfo(), nullptr);
        // With copy FALSE the descriptor points into the caller's block, which must then outlive
        // it. Here the vector is declared first and so is destroyed last.
        EXPECT_EQ(p.GetInfo() == AsInfo(info), !copy);
        const DDPIXELFORMAT& f = p.GetDescription()->ddpfPixelFormat;
        EXPECT_EQ(f.dwRBitMask, 0xF800u);
        EXPECT_EQ(f.dwGBitMask, 0x07E0u);
        EXPECT_EQ(f.dwBBitMask, 0x001Fu);
        // The three masks together cover all 16 bits, which leaves none for alpha.
        EXPECT_EQ(f.dwRGBAlphaBitMask, 0u);
        // The masks count as part of the header block: 40 + 3 * 4 = 52.
        EXPECT_EQ(p.GetInfoSize(), 52u);
        EXPECT_EQ(std::memcmp(p.GetInfo(), info.data(), 52), 0);
        EXPECT_EQ(p.GetColorTable(), nullptr);
    }
    // A 32-bit bit-field format: the bits outside the masks are alpha.
    std::vector<BYTE> info = MakeInfo(32, 2, 2, BI_BITFIELDS, {0xFF, 0xFF00, 0xFF0000});
    // The masks join to 0x00FFFFFF, leaving 0xFF000000 for alpha. Red is the lowest byte here,
    // unlike in a 32-bit format made from its depth, so the result must come from the header.
    ZPixiDIB p(AsInfo(info), TRUE);
    EXPECT_EQ(p.GetDescription()->ddpfPixelFormat.dwRBitMask, 0xFFu);
    EXPECT_EQ(p.GetDescription()->ddpfPixelFormat.dwRGBAlphaBitMask, 0xFF000000u);
}

// A longer header is rebuilt as the 40-byte form, with the masks or the colour table moved up to
// byte 40. The caller's block cannot serve as it stands, so the held header is a different one
// even with copy FALSE.
TEST(ZPixiDIB, LongerHeadersAreNormalised)
{
    // Header versions of 52, 108 and 124 bytes: masks at byte 40, the table after the header.
    for (DWORD size : {52u, 108u, 124u}) {
        for (BOOL copy : {TRUE, FALSE}) {
            SCOPED_TRACE(testing::Message() << size << " bytes, copy " << copy);
            // Sixteen different entries, from 0x00010203 to 0x00102030, so a table read from the
            // wrong position cannot compare equal.
            std::vector<DWORD> table(16);
            for (DWORD i = 0; i < 16; ++i)
                table[i] = 0x00010203u * (i + 1);
            std::vector<BYTE> info = MakeInfo(4, 3, 3, BI_RGB, {}, size);
            const BYTE* t = reinterpret_cast<const BYTE*>(table.data());
            // MakeInfo got no extra values and its block ends with the header, so the table lands
            // at byte `size`, directly behind it.
            info.insert(info.end(), t, t + 64);
            ZPixiDIB p(AsInfo(info), copy);
            ASSERT_NE(p.GetInfo(), nullptr);
            EXPECT_NE(p.GetInfo(), AsInfo(info));
            EXPECT_EQ(p.GetInfo()->bmiHeader.biSize, 40u);
            EXPECT_EQ(p.GetInfoSize(), 40u + 64u);
            EXPECT_EQ(std::memcmp(p.GetColorTable(), table.data(), 64), 0);

            std::vector<BYTE> fields = MakeInfo(16, 3, 3, BI_BITFIELDS, {}, size);
            DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
            // In these versions the masks are fields within the header, so they are written over
            // bytes 40 to 51 instead of being appended.
            std::memcpy(fields.data() + 40, masks, 12);
            ZPixiDIB q(AsInfo(fields), copy);
            EXPECT_EQ(q.GetInfo()->bmiHeader.biSize, 40u);
            EXPECT_EQ(q.GetDescription()->ddpfPixelFormat.dwRBitMask, 0xF800u);
            // After the rebuild the masks follow the short header: 40 + 12, whatever size came in.
            EXPECT_EQ(q.GetInfoSize(), 52u);
        }
    }
}

TEST(ZPixiDIB, HeaderChecks)
{
    // The 12-byte header still gets a 40-byte block from MakeInfo, so reading the whole structure
    // stays within memory. The huge image would need 4.8 billion bytes, above the cap. A depth of
    // 15 is accepted from a header although Create refuses it. A colour count is limited to 256,
    // and it can give a 24-bit image a table too.
    struct Row {
        const char* what;
        std::vector<BYTE> info;
        bool accepted;
        int colours;
    } rows[] = {
        {"core header", MakeInfo(8, 2, 2, BI_RGB, {}, 12), false, 0},
        {"beyond the fifth version", MakeInfo(8, 2, 2, BI_RGB, {}, 128), false, 0},
        {"zero depth", MakeInfo(0, 2, 2, BI_RGB, {}), false, 0},
        {"negative width", MakeInfo(8, -2, 2, BI_RGB, {}), false, 0},
        {"huge", MakeInfo(24, 40000, 40000, BI_RGB, {}), false, 0},
        {"15 bits", MakeInfo(15, 3, 3, BI_RGB, {}), true, 0},
        {"8 bits, 16 colours used", MakeInfo(8, 2, 2, BI_RGB, std::vector<DWORD>(16), 40, 16), true, 16},
        {"8 bits, 300 colours used", MakeInfo(8, 2, 2, BI_RGB, std::vector<DWORD>(300), 40, 300), true, 256},
        {"24 bits, 16 colours used", MakeInfo(24, 2, 2, BI_RGB, std::vector<DWORD>(16), 40, 16), true, 16},
        {"24 bits, absurd colour count", MakeInfo(24, 2, 2, BI_RGB, std::vector<DWORD>(256), 40, 0x7FFFFFFF), true,
         256},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ZPixiDIB p(AsInfo(r.info), FALSE);
        EXPECT_EQ(p.GetInfo() != nullptr, r.accepted);
        EXPECT_EQ(p.GetNumColorsInTable(), r.colours);
        if (p.GetInfo()) {
            // The held header must not claim more colours than the table has: 300 has to come down
            // to 256 or less. Otherwise code that walks biClrUsed entries would run past the
            // table.
            EXPECT_LE(p.GetInfo()->bmiHeader.biClrUsed, DWORD(r.colours));
        }
    }
    // A null header is valid input and leaves the descriptor empty.
    ZPixiDIB none(nullptr, TRUE);
    EXPECT_EQ(none.GetInfo(), nullptr);
}

// Table entries and colour values have opposite byte orders. 0x00102030 is stored as 30 20 10 00,
// meaning blue 0x30, green 0x20 and red 0x10, so it matches RGB(0x10, 0x20, 0x30).
TEST(ZPixiDIB, FindColor)
{
    std::vector<DWORD> table = {0x00102030, 0x00405060, 0x00102030};
    std::vector<BYTE> info = MakeInfo(8, 2, 2, BI_RGB, table, 40, 3);
    ZPixiDIB p(AsInfo(info), TRUE);
    // Entry 2 holds the same colour; the lowest index wins.
    EXPECT_EQ(p.FindColor(RGB(0x10, 0x20, 0x30)), 0);
    EXPECT_EQ(p.FindColor(RGB(0x40, 0x50, 0x60)), 1);
    // Only an exact match counts: one step away in blue is not found.
    EXPECT_EQ(p.FindColor(RGB(0x40, 0x50, 0x61)), -1);
    ZPixiDIB deep(16, 2, 2);
    EXPECT_EQ(deep.FindColor(RGB(0, 0, 0)), -1);
    EXPECT_EQ(p.GetRGBQuads(), p.GetColorTable());
}

TEST(ZPixiDIB, ColourTablesComeFromPalettes)
{
    // LOGPALETTE already contains one entry, so the block has room for 257, one more than needed.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    // All 256 entries are filled once, and the count alone decides how many a palette takes.
    // Raising it later makes the second palette from the same block.
    lp->palNumEntries = 20;
    for (int i = 0; i < 256; ++i)
        lp->palPalEntry[i] = PALETTEENTRY{BYTE(i), BYTE(2 * i), BYTE(255 - i), PC_NOCOLLAPSE};
    HPALETTE twenty = CreatePalette(lp);
    lp->palNumEntries = 256;
    HPALETTE full = CreatePalette(lp);
    struct Row {
        const char* what;
        std::vector<BYTE> info;
        HPALETTE palette;
        int copied;
        DWORD red;  // the red mask afterwards
    } rows[] = {
        {"8 bits, 20 entries", MakeInfo(8, 2, 2, BI_RGB, std::vector<DWORD>(256)), twenty, 20, 0},
        {"8 bits, 16 used", MakeInfo(8, 2, 2, BI_RGB, std::vector<DWORD>(16), 40, 16), full, 16, 0},
        {"4 bits", MakeInfo(4, 2, 2, BI_RGB, std::vector<DWORD>(16)), full, 16, 0},
        {"16 bits", MakeInfo(16, 2, 2, BI_RGB, {}), full, 0, 0x7C00},
        {"5-6-5 masks stay", Info565(2, 2), full, 0, 0xF800},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ZPixiDIB p(AsInfo(r.info), TRUE);
        // The number copied is the smaller of palette and table: 20 into 256 gives 20, and 256
        // into 16 gives 16. A format without a table takes none and keeps its masks.
        EXPECT_EQ(p.SetColorTable(r.palette), r.copied);
        for (int i = 0; i < r.copied; ++i) {
            const RGBQUAD& q = p.GetColorTable()[i];
            ASSERT_EQ(q.rgbBlue, 255 - i);
            ASSERT_EQ(q.rgbGreen, BYTE(2 * i));
            ASSERT_EQ(q.rgbRed, i);
            // The palette entries carry a non-zero flag, which must not end up in the reserved
            // byte.
            ASSERT_EQ(q.rgbReserved, 0);
        }
        // Entry 7 is (7, 14, 255 - 7 = 248). Seven lies below the smallest copied count, so each
        // row with a table must find it.
        EXPECT_EQ(p.FindColor(RGB(7, 14, 248)), r.copied ? 7 : -1);
        EXPECT_EQ(p.GetDescription()->ddpfPixelFormat.dwRBitMask, r.red);
        // Only the table may change. The header, with its colour count, and any masks must still
        // equal the source bytes.
        EXPECT_EQ(std::memcmp(p.GetInfo(), r.info.data(), 40 + (r.red == 0xF800 ? 12 : 0)), 0);  // header, masks
    }
    // A null palette copies nothing.
    EXPECT_EQ(ZPixiDIB(8, 2, 2).SetColorTable(nullptr), 0);
    DeleteObject(twenty);
    DeleteObject(full);
}

// One descriptor goes from 16 bits to 8 and then to 5-6-5. The 0x7C00 mask of the first format
// must not survive into the 8-bit one, where the masks are zero.
TEST(ZPixiDIB, RecreatingRebuildsTheDescription)
{
    ZPixiDIB p(16, 4, 4);
    ASSERT_TRUE(p.Create(8, 9, 2));
    EXPECT_EQ(p.GetDescription()->dwWidth, 9u);
    EXPECT_EQ(p.GetDescription()->ddpfPixelFormat.dwRGBBitCount, 8u);
    EXPECT_EQ(p.GetDescription()->ddpfPixelFormat.dwRBitMask, 0u);
    std::vector<BYTE> info = Info565(3, 3);
    ASSERT_TRUE(p.SetInfo(AsInfo(info), TRUE));
    EXPECT_EQ(p.GetDescription()->ddpfPixelFormat.dwRBitMask, 0xF800u);
}

}  // namespace
