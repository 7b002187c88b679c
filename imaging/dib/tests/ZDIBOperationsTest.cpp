// Bitmap operations: creation and attachment, colour keys, mirroring and flipping, palette
// mapping, drawing, resource loads, a bitmap without descriptor, and ZBitmapInfo.
#include <gtest/gtest.h>

#include "ImagingTestSupport.h"
#include "imaging/dib/TKXDIBMirror.h"
#include "imaging/dib/ZBitmapInfo.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/palette/ZPalette.h"
#include "platform/base/Resources.h"
#include "platform/gdi/CGdiObject.h"

namespace tkx::test {
namespace {

// Calls the operations of ZDIB on small bitmaps and checks single pixels, colour table entries and
// return values, with saved bytes as the measure where a whole bitmap must match. Tests that need
// an untouched original make a deep copy by saving a bitmap and loading the bytes into another.
// Palettes come from MakePalette, whose entries follow a simple formula, so expected matches can
// be worked out by hand. GDI handles made by a test are plain handles, and a selected bitmap has
// to be deselected before it is deleted.
class ZDIBOperationsTest : public ImagingTest {};

TEST_F(ZDIBOperationsTest, StartsAsAnEightByEightBitmapAndCreatesZeroedOnes)
{
    ZDIB dib;
    EXPECT_EQ(dib.GetWidth(), 8);
    EXPECT_EQ(dib.GetHeight(), 8);
    EXPECT_EQ(dib.GetBitCount(), 8);
    EXPECT_EQ(dib.GetTransparentColor(), 0xFFFFFFFFu);
    EXPECT_EQ(dib.m_dwStorageMode, 0u);
    EXPECT_TRUE(dib.OwnsBits());
    ASSERT_TRUE(dib.Create(24, 5, -3));
    // The range is pitch x height, here 16 x 3 = 48 bytes, so the padding byte of each row must be
    // zero as well.
    EXPECT_TRUE(std::all_of(dib.GetBits(), dib.GetBits() + dib.GetImageSize(), [](BYTE b) { return b == 0; }));
    // Descriptor and bitmap have to refer to the same pixels, since the descriptor is what reads
    // and draws them.
    EXPECT_EQ(dib.GetPixi()->GetBits(), dib.GetBits());
    EXPECT_TRUE(dib.GetPixi()->IsTopDown());

    // With a palette, its colours fill the table.
    BYTE block[8 + 4 * 3] = {};
    // LOGPALETTE is four bytes of version and count followed by the entries.
    LOGPALETTE* log = reinterpret_cast<LOGPALETTE*>(block);
    log->palVersion = 0x300;
    log->palNumEntries = 3;
    log->palPalEntry[0] = PALETTEENTRY{10, 20, 30, 0};
    // The structure declares an array of one entry, so later ones are reached from byte 4 of the
    // block. Entry 1 stays zero.
    reinterpret_cast<PALETTEENTRY*>(block + 4)[2] = PALETTEENTRY{40, 50, 60, 0};
    HPALETTE palette = CreatePalette(log);
    ASSERT_TRUE(dib.Create(8, 2, 2, palette));
    // PALETTEENTRY starts with red and RGBQUAD with blue, so filling the table must swap the
    // channels; a raw copy would give 30 for red.
    EXPECT_EQ(dib.GetColorTable()[0].rgbRed, 10);
    EXPECT_EQ(dib.GetColorTable()[0].rgbBlue, 30);
    EXPECT_EQ(dib.GetColorTable()[2].rgbGreen, 50);

    // The palette object's handle serves the same; none leaves the table black.
    ZPalette owner;
    ASSERT_EQ(owner.SetPalette(palette), 0);
    ASSERT_TRUE(dib.Create(4, 3, 3, &owner));
    EXPECT_EQ(dib.GetColorTable()[2].rgbRed, 40);
    // The cast selects the ZPalette overload, because a bare nullptr would fit the HPALETTE one
    // equally well.
    ASSERT_TRUE(dib.Create(4, 3, 3, static_cast<ZPalette*>(nullptr)));
    EXPECT_EQ(dib.GetColorTable()[2].rgbRed, 0);
}

TEST_F(ZDIBOperationsTest, AttachCopiesTheHeaderAndTakesThePixels)
{
    ZDIB source;
    MakePatterned(source, 8, 6, 2, 4);
    // The block must come from malloc because an owning Attach releases it with free. After the
    // call it belongs to the bitmap, so the test does not free it.
    BYTE* bits = static_cast<BYTE*>(std::malloc(source.GetImageSize()));
    std::memcpy(bits, source.GetBits(), source.GetImageSize());
    ZDIB dib;
    EXPECT_TRUE(dib.Attach(source.GetInfo(), bits, TRUE));
    // The header and table are a copy, so the two bitmaps can change or die independently, while
    // the pixel pointer is taken over as it is.
    EXPECT_NE(dib.GetInfo(), source.GetInfo());
    EXPECT_EQ(dib.GetBits(), bits);
    EXPECT_EQ(SaveBytes(dib), SaveBytes(source));

    // Borrowed pixels stay the caller's.
    std::vector<BYTE> borrowed(source.GetImageSize(), 9);
    // Declared after the vector, the view is destroyed first, so its pixels remain valid for its
    // whole life.
    ZDIB view;
    EXPECT_TRUE(view.Attach(source.GetInfo(), borrowed.data(), FALSE));
    EXPECT_FALSE(view.OwnsBits());
    // Changing borrowed pixels is allowed too; not owning them only means not freeing them.
    view.FlipVertical();
}

TEST_F(ZDIBOperationsTest, ColourKeysFollowThePixelFormat)
{
    ZDIB dib;
    struct Case {
        WORD bits;
        COLORREF colour;
        DWORD key;
    };
    // At 16 bits each channel keeps its top five: (8, 16, 248) gives 1, 2 and 31, packed as 0x0400
    // + 0x0040 + 0x001F = 0x045F. At 24 and 32 bits the key has red in the high byte, the reverse
    // of COLORREF. The new 8-bit bitmap has an all-black table, so magenta is not found and the
    // key means none.
    const Case cases[] = {
        {16, RGB(255, 0, 255), 0x7C1F}, {16, RGB(8, 16, 248), 0x045F},
        {24, RGB(255, 0, 255), 0xFF00FF}, {24, RGB(255, 0, 0), 0xFF0000}, {32, RGB(1, 2, 3), 0x010203},
        {8, RGB(255, 0, 255), 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, colour " << std::hex << c.colour);
        ASSERT_TRUE(dib.Create(c.bits, 2, 2));
        dib.SetTransparentColor(c.colour);
        EXPECT_EQ(dib.GetTransparentColor(), c.key);
    }
    ASSERT_TRUE(dib.Create(4, 2, 2));
    // Two entries share the colour, and the lower index must win.
    dib.GetColorTable()[5] = RGBQUAD{255, 0, 255, 0};
    dib.GetColorTable()[9] = RGBQUAD{255, 0, 255, 0};
    dib.SetTransparentColor(RGB(255, 0, 255));
    EXPECT_EQ(dib.GetTransparentColor(), 5u);

    // A 5-6-5 bitmap packs its key by its own masks.
    Bytes file = SaveBytes(dib);
    ZDIB source;
    ASSERT_TRUE(source.Create(16, 2, 2));
    file = SaveBytes(source);
    Put32(file, 30, BI_BITFIELDS);
    Bytes masks(12);
    Put32(masks, 0, 0xF800);
    Put32(masks, 4, 0x07E0);
    Put32(masks, 8, 0x001F);
    // Putting the three masks after the header moves the pixels to 66 and turns the plain 16-bit
    // file into a 5-6-5 one.
    file.insert(file.begin() + 54, masks.begin(), masks.end());
    Put32(file, 10, 66);
    Put32(file, 2, static_cast<unsigned long>(file.size()));
    ASSERT_TRUE(LoadBytes(dib, file));
    dib.SetTransparentColor(RGB(255, 0, 255));
    // Red 31 now sits eleven bits up, giving 0xF800 + 0x1F. The same colour in a 5-5-5 bitmap is
    // 0x7C1F, so a fixed layout would fail here.
    EXPECT_EQ(dib.GetTransparentColor(), 0xF81Fu);
}

TEST_F(ZDIBOperationsTest, MirrorsRowsOfEveryDepthAndRowOrder)
{
    // Packed rows: abcde000 -> edcba000 for 1 bit, nibbles 1 2 3 -> 3 2 1 for 4 bits.
    struct Packed {
        WORD bits;
        int width;
        Bytes row;
        Bytes mirrored;
    };
    // Pixels start at the high bit of the first byte, so reversing bits is not enough when the
    // width leaves bits over. Reversing 0xB0 gives 0x0D, which must move up three places to become
    // 0x68. The bits beyond the width come out as zero, as the fourth 2-bit pixel shows.
    const Packed packed[] = {
        {1, 5, {0xB0, 0, 0, 0}, {0x68, 0, 0, 0}},          // 10110 -> 01101
        {1, 10, {0x80, 0x40, 0, 0}, {0x80, 0x40, 0, 0}},     // 1000000001 mirrored is itself
        {1, 11, {0xC0, 0x20, 0, 0}, {0x80, 0x60, 0, 0}},     // 11000000001 -> 10000000011
        {2, 3, {0x1B, 0, 0, 0}, {0x90, 0, 0, 0}},            // 0 1 2 (3) -> 2 1 0
        {4, 3, {0x12, 0x30, 0, 0}, {0x32, 0x10, 0, 0}},
    };
    for (const Packed& p : packed) {
        SCOPED_TRACE(testing::Message() << p.bits << " bits, width " << p.width);
        // Clearing the header leaves compression and colour counts at zero, a plain uncompressed
        // bitmap.
        BITMAPINFOHEADER h{};
        h.biSize = 40;
        h.biWidth = p.width;
        h.biHeight = 1;
        h.biPlanes = 1;
        h.biBitCount = p.bits;
        Bytes row = p.row;
        // The function is called directly with a header and one row, which also reaches 2-bit
        // pixels, a depth for which no ZDIB can be created.
        TKX_DIBMirror(&h, row.data());
        EXPECT_EQ(row, p.mirrored);
    }
    for (WORD bits : {1, 4, 8, 16, 24, 32}) {
        for (int height : {3, -3}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, height " << height);
            ZDIB dib;
            MakePatterned(dib, bits, 7, height, bits);
            ZDIB copy;
            ASSERT_TRUE(LoadBytes(copy, SaveBytes(dib)));
            copy.MirrorHorizontal();
            // With seven columns, column 0 trades places with 6 and the middle column 3 stays, for
            // top-down and bottom-up rows alike.
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 7; ++x)
                    ASSERT_EQ(copy.GetPixi()->GetPixel(x, y), dib.GetPixi()->GetPixel(6 - x, y)) << x << "," << y;
        }
    }
}

TEST_F(ZDIBOperationsTest, FlipsRowsInMemory)
{
    // One row must stay as it is, two rows swap, and five swap in two pairs around an unmoved
    // middle row.
    for (int height : {1, 2, 5}) {
        ZDIB dib;
        MakePatterned(dib, 8, 3, height, 6);
        ZDIB flipped;
        ASSERT_TRUE(LoadBytes(flipped, SaveBytes(dib)));
        flipped.FlipVertical();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(flipped.GetPixi()->GetPixel(x, y), dib.GetPixi()->GetPixel(x, height - 1 - y));
    }
}

// A palette of `count` entries: entry i is (i, 255 - i, i / 2).
HPALETTE MakePalette(int count)
{
    // The block is four bytes larger than the version, the count and the entries need.
    std::vector<BYTE> block(8 + 4 * static_cast<size_t>(count));
    LOGPALETTE* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(count);
    for (int i = 0; i < count; ++i)
        reinterpret_cast<PALETTEENTRY*>(block.data() + 4)[i] =
            PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
    // The caller owns the handle and deletes it with DeleteObject.
    return CreatePalette(log);
}

TEST_F(ZDIBOperationsTest, MapsPixelsToThePalettesNearestColours)
{
    HPALETTE palette = MakePalette(256);
    // 8 bits: each index becomes the palette entry of its colour.
    ZDIB dib;
    ASSERT_TRUE(dib.Create(8, 4, 1));
    // Written blue first, this is the colour (200, 55, 100), exactly palette entry 200, so the
    // match has distance zero.
    dib.GetColorTable()[1] = RGBQUAD{100, 55, 200, 0};  // entry 200
    dib.GetColorTable()[2] = RGBQUAD{3, 248, 7, 0};     // entry 7
    dib.GetBits()[0] = 1;
    dib.GetBits()[1] = 2;
    ASSERT_TRUE(dib.MapToPalette(palette));
    EXPECT_EQ(dib.GetBits()[0], 200);
    EXPECT_EQ(dib.GetBits()[1], 7);
    // The indices mean something only together with the new table; with the old one, index 200
    // would still be black.
    EXPECT_EQ(dib.GetColorTable()[200].rgbRed, 200);

    // 4 bits: only the first 16 entries are candidates, so every nibble stays a nibble; the
    // colour of entry 200 goes to entry 15, the nearest of those.
    ASSERT_TRUE(dib.Create(4, 4, 1));
    // The table equals the first 16 palette entries, so each index maps to itself except 3,
    // changed just below.
    for (int i = 0; i < 16; ++i)
        dib.GetColorTable()[i] = RGBQUAD{static_cast<BYTE>(i / 2), static_cast<BYTE>(255 - i), static_cast<BYTE>(i), 0};
    dib.GetColorTable()[3] = RGBQUAD{100, 55, 200, 0};
    dib.GetBits()[0] = 0x93;
    dib.GetBits()[1] = 0x5A;
    ASSERT_TRUE(dib.MapToPalette(palette));
    // The first byte holds pixels 9 and 3: 9 keeps its index and 3 becomes 15, giving 0x9F. Pixels
    // 5 and 10 in the next byte are unaffected.
    EXPECT_EQ(dib.GetBits()[0], 0x9F);
    EXPECT_EQ(dib.GetBits()[1], 0x5A);
    EXPECT_EQ(dib.GetColorTable()[3].rgbRed, 3);

    // 24 bits: each pixel becomes its nearest palette colour.
    ASSERT_TRUE(dib.Create(24, 1, 1));
    dib.GetBits()[0] = 1;    // blue
    dib.GetBits()[1] = 140;  // green
    dib.GetBits()[2] = 118;  // red: entry 116 (116, 139, 58) or so
    ASSERT_TRUE(dib.MapToPalette(palette));
    // Every palette entry has red + green = 255 and blue = red / 2, so these two checks accept any
    // entry without naming one. The unmapped pixel fails both: 118 + 140 is 258, and its blue is 1
    // rather than 59.
    EXPECT_EQ(dib.GetBits()[2] + dib.GetBits()[1], 255);
    EXPECT_EQ(dib.GetBits()[0], dib.GetBits()[2] / 2);

    // A palette of more than 256 entries: only the first 256 take part, so the colour of entry
    // 260 (4, 251, 130) maps to its nearest among those, entry 32.
    HPALETTE large = MakePalette(300);
    ASSERT_TRUE(dib.Create(8, 2, 1));
    dib.GetColorTable()[1] = RGBQUAD{130, 251, 4, 0};
    dib.GetBits()[0] = 1;
    ASSERT_TRUE(dib.MapToPalette(large));
    // By plain squared distance entry 32, which is (32, 223, 16), scores 28² + 28² + 114² = 14564,
    // just ahead of entry 34 with 14569. Entry 260 would match exactly but has no 8-bit index.
    EXPECT_EQ(dib.GetBits()[0], 32);
    EXPECT_EQ(dib.GetColorTable()[255].rgbRed, 255);
    DeleteObject(large);

    ASSERT_TRUE(dib.Create(1, 8, 1));
    // One-bit pixels cannot be remapped and give FALSE, although the palette is valid.
    EXPECT_FALSE(dib.MapToPalette(palette));
    EXPECT_FALSE(dib.MapToPalette(static_cast<CPalette*>(nullptr)));
    EXPECT_NE(Logged().find("No palette to map to"), std::string::npos);
    DeleteObject(palette);
}

TEST_F(ZDIBOperationsTest, DrawsThroughTheBlitterAndGdi)
{
    ZDIB dib;
    MakePatterned(dib, 24, 5, 4, 8);
    const RECT none = {0, 0, 0, 0};
    const RECT whole = {0, 0, 5, 4};

    // An 8-bit bitmap into a 24-bit descriptor; the blitter has no 24 to 24 routine.
    ZDIB indexed;
    MakePatterned(indexed, 8, 5, 4, 9);
    ZPixiDIB target(24, 5, 4);
    std::vector<BYTE> pixels(static_cast<size_t>(target.GetImageSize()), 0);
    // The descriptor has no pixels of its own, so it is given a buffer of 16 x 4 = 64 bytes before
    // anything is drawn.
    target.SetBits(pixels.data());
    // An empty rectangle, whether destination or source, draws nothing and returns FALSE, and the
    // buffer must still be all zero afterwards.
    EXPECT_FALSE(indexed.Draw(&target, &none));
    EXPECT_FALSE(indexed.Draw(&target, &whole, &none));
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](BYTE b) { return b == 0; }));
    EXPECT_TRUE(indexed.Draw(&target, &whole));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const RGBQUAD& q = indexed.GetColorTable()[indexed.GetPixi()->GetPixel(x, y)];
            // A 24-bit pixel value has red in its high byte, so the expected number is assembled
            // from the table entry in that order.
            EXPECT_EQ(target.GetPixel(x, y), static_cast<DWORD>(q.rgbRed << 16 | q.rgbGreen << 8 | q.rgbBlue));
        }
    EXPECT_FALSE(dib.Draw(&target, &whole));

    HDC dc = CreateCompatibleDC(nullptr);
    void* sectionBits = nullptr;
    // The section is made from the bitmap's own header, so it has the same size and depth and the
    // pixels can be compared exactly.
    HBITMAP section = CreateDIBSection(dc, dib.GetInfo(), DIB_RGB_COLORS, &sectionBits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    EXPECT_EQ(dib.Draw(dc, &none), 0);
    // The result is the number of scan lines, 4 for the full height, against 0 for the empty
    // rectangle.
    EXPECT_EQ(dib.DrawAt(dc, 0, 0), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            DWORD v = dib.GetPixi()->GetPixel(x, y);
            // The pixel value is taken apart and rebuilt with RGB because COLORREF keeps red in
            // the low byte.
            EXPECT_EQ(GetPixel(dc, x, y), RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF)) << x << "," << y;
        }
    // The lower-right 2 x 2 source pixels, drawn at the origin.
    const RECT corner = {3, 2, 5, 4};
    const RECT at = {0, 0, 2, 2};
    EXPECT_EQ(dib.Draw(dc, &at, &corner), 2);
    // Source rectangles count rows from the top, so the corner's first pixel is (3, 2). Counted
    // from the bottom, as bottom-up rows are stored, the same rectangle would select the top two
    // rows.
    DWORD v = dib.GetPixi()->GetPixel(3, 2);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
}

TEST_F(ZDIBOperationsTest, LoadsResourcesThroughTheCheckedReader)
{
    ZDIB source;
    MakePatterned(source, 8, 3, 3, 10);
    const Bytes good = SaveBytes(source);
    Bytes bad = good;
    Put32(bad, 22, 0);  // height 0
    // A name of # and digits is how Windows spells an integer resource id, which lets Load(701)
    // find the first entry.
    const tkx::resources::Entry entries[] = {{"DIB", "#701", good.data(), static_cast<DWORD>(good.size())},
                                             {"DIB", "#702", bad.data(), static_cast<DWORD>(bad.size())}};
    tkx::resources::Register(nullptr, entries, 2);

    ZDIB dib;
    ASSERT_TRUE(dib.Load(701u));
    EXPECT_EQ(SaveBytes(dib), good);
    MakePatterned(dib, 4, 2, 2, 1);
    Bytes before = SaveBytes(dib);
    // Resource 702 exists but its header is refused, whereas 703 was never registered. Both must
    // leave the current bitmap alone.
    EXPECT_FALSE(dib.Load(702u));
    EXPECT_FALSE(dib.Load(703u));
    EXPECT_EQ(SaveBytes(dib), before);
    EXPECT_NE(Logged().find("ZDIB::Load():Could not find or load DIB resource.\n"), std::string::npos);
}

TEST_F(ZDIBOperationsTest, ABitmapWithoutDescriptorDoesNothing)
{
    ZDIB dib;
    // Two bits per pixel is refused, and the failure also discards the 8 x 8 bitmap the
    // constructor made, leaving no descriptor and no pixels.
    EXPECT_FALSE(dib.Create(2, 4, 4));
    EXPECT_EQ(dib.GetPixi(), nullptr);
    EXPECT_EQ(dib.GetBits(), nullptr);
    CMemFile file;
    EXPECT_FALSE(dib.Save(&file));
    // Saving gives up before writing, so no partial header is left in the file.
    EXPECT_EQ(file.GetLength(), 0u);
    const RECT r = {0, 0, 4, 4};
    ZPixiDIB target(8, 4, 4);
    EXPECT_FALSE(dib.Draw(&target, &r));
    // The cast chooses between the HDC and CDC overloads; the missing descriptor alone makes the
    // result 0.
    EXPECT_EQ(dib.DrawAt(static_cast<HDC>(nullptr), 0, 0), 0);
    HPALETTE palette = MakePalette(4);
    EXPECT_FALSE(dib.MapToPalette(palette));
    DeleteObject(palette);
    dib.MirrorHorizontal();
    dib.FlipVertical();
    dib.SetTransparentColor(RGB(1, 2, 3));
    // With no pixel format to pack the colour in, the key stays at none.
    EXPECT_EQ(dib.GetTransparentColor(), 0xFFFFFFFFu);
    EXPECT_EQ(dib.GetStoreSize(), 0u);
    // A later creation brings it back.
    EXPECT_TRUE(dib.Create(8, 2, 2));
    EXPECT_TRUE(dib.Save(&file));
}

TEST_F(ZDIBOperationsTest, BitmapInfoBlocksOwnOrBorrow)
{
    ZBitmapInfo one(1, 9, 4);
    ASSERT_NE(one.GetInfo(), nullptr);
    // One bit per pixel gives two table entries: 40 + 2 x 4 = 48 bytes.
    EXPECT_EQ(one.GetSize(), 48u);
    // A ramp of raw index values: 0 and 1 for 1 bit.
    EXPECT_EQ(one.GetInfo()->bmiColors[1].rgbRed, 1);
    ZBitmapInfo eight(8, 2, 2);
    EXPECT_EQ(eight.GetNumColors(), 256);
    EXPECT_EQ(eight.GetInfo()->bmiColors[200].rgbGreen, 200);
    ZBitmapInfo deep(32, 2, 2);
    // No block is made for 32 bits and its size is 0, unlike 24 bits, where the block is the bare
    // 40-byte header.
    EXPECT_EQ(deep.GetInfo(), nullptr);
    EXPECT_EQ(deep.GetSize(), 0u);
    ZBitmapInfo rgb(24, 2, 2);
    EXPECT_EQ(rgb.GetSize(), 40u);

    ZBitmapInfo copy(one.GetInfo(), TRUE);
    EXPECT_NE(copy.GetInfo(), one.GetInfo());
    EXPECT_TRUE(copy.OwnsInfo());
    // The copy is a separate block with the same 48 bytes, table included.
    EXPECT_EQ(std::memcmp(copy.GetInfo(), one.GetInfo(), 48), 0);
    // Without ownership the object refers to the block inside `one`, which must outlive it;
    // destruction in reverse order of declaration ensures that here.
    ZBitmapInfo borrowed(one.GetInfo(), FALSE);
    EXPECT_EQ(borrowed.GetInfo(), one.GetInfo());
    EXPECT_FALSE(borrowed.OwnsInfo());
}

}  // namespace
}  // namespace tkx::test
