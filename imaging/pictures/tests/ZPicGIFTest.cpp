// GIF pictures: Pillow's files (plain, interlaced, global and local maps, transparency, several
// frames) decode to Pillow's pixels; the LZW and interlace rules on hand-made files; depths,
// colour keys, records, and damaged files that fail cleanly.
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "imaging/dib/tests/support/ImagingTestSupport.h"
#include "imaging/pictures/TKXGIFReader.h"
#include "imaging/pictures/ZGIF.h"
#include "imaging/pictures/ZPicGIF.h"

namespace tkx::test {
namespace {

// Checks the GIF reader and the two classes built on it, ZPicGIF and ZGIF, at three levels.
// Hand-made files start as code lists in PackCodes, are wrapped by MakeGIF, and reach the bare
// reader through ReadRows or a picture through Loaded. Files written by Pillow supply independent
// pixels for whole images. Record tests compare stored bytes with expected ones, and damage tests
// require failure without changing the caller's bitmap. A GIFSpec is usually copied and altered in
// one field, so a case differs from a working file in one respect.
class ZPicGIFTest : public ImagingTest {};

// LZW codes packed least significant bit first, each with its width.
Bytes PackCodes(const std::vector<std::pair<int, int>>& codes)
{
    // The widths are the caller's responsibility: nothing here follows the growth of the code
    // table. A new code goes above the bits still waiting, so it may straddle two bytes. The six
    // codes of TwoByTwo take 20 bits and come out as 0x44, 0x02, 0x05.
    Bytes out;
    unsigned long acc = 0;
    int bits = 0;
    for (auto [code, width] : codes) {
        acc |= static_cast<unsigned long>(code) << bits;
        bits += width;
        while (bits >= 8) {
            out.push_back(static_cast<BYTE>(acc));
            acc >>= 8;
            bits -= 8;
        }
    }
    // The last partial byte is padded with zero bits at the top.
    if (bits)
        out.push_back(static_cast<BYTE>(acc));
    return out;
}

// Describes one single-image GIF; the defaults give a 2 x 2 picture with a 4-entry global map,
// lacking only its codes. Map lengths must be powers of two from 2 to 256, because the file can
// declare no others and AppendMap writes exactly the number given.
struct GIFSpec {
    unsigned width = 2, height = 2;
    int globalEntries = 4;  // 0: no global map
    int localEntries = 0;   // 0: no local map
    bool interlaced = false;
    int codeSize = 2;
    Bytes data;  // the LZW bytes, cut into sub-blocks of at most 255
    Bytes before;  // blocks placed before the image descriptor
};

// Entry i of a map with `salt`: (10 i + salt, 20 i + salt, 30 i + salt) modulo 256.
void AppendMap(Bytes& f, int entries, int salt)
{
    // Salt 1 marks the global map and salt 5 the local one, so a decoded colour shows which map
    // was used: entry 1 is (11, 21, 31) in the first and (15, 25, 35) in the second.
    for (int i = 0; i < entries; ++i)
        f.insert(f.end(), {BYTE(10 * i + salt), BYTE(20 * i + salt), BYTE(30 * i + salt)});
}

int MapBits(int entries)
{
    // A GIF stores a map length as n, meaning 2 << n entries: 2 gives 0, 4 gives 1 and 256 gives
    // 7.
    int bits = 0;
    while ((2 << bits) < entries)
        ++bits;
    return bits;
}

Bytes MakeGIF(const GIFSpec& s)
{
    // The signature, screen size, flags and two zero bytes take 13 bytes, so a global map starts
    // at offset 13. Tests that patch or cut the map depend on that.
    Bytes f = {'G', 'I', 'F', '8', '9', 'a'};
    Append16(f, s.width);
    Append16(f, s.height);
    f.push_back(static_cast<BYTE>(s.globalEntries ? 0x80 | MapBits(s.globalEntries) : 0));
    f.insert(f.end(), {0, 0});
    if (s.globalEntries)
        AppendMap(f, s.globalEntries, 1);
    Append(f, s.before);
    // The image descriptor: its mark, left and top at 0, then the same size as the screen. A
    // changed width or height in the spec therefore alters both places.
    f.push_back(0x2C);
    Append16(f, 0);
    Append16(f, 0);
    Append16(f, s.width);
    Append16(f, s.height);
    f.push_back(static_cast<BYTE>((s.interlaced ? 0x40 : 0) | (s.localEntries ? 0x80 | MapBits(s.localEntries) : 0)));
    if (s.localEntries)
        AppendMap(f, s.localEntries, 5);
    f.push_back(static_cast<BYTE>(s.codeSize));
    // Each sub-block starts with its length in one byte, hence the limit of 255. Empty data writes
    // no sub-block, just the zero that ends the list.
    for (size_t at = 0; at < s.data.size(); at += 255) {
        size_t n = std::min<size_t>(255, s.data.size() - at);
        f.push_back(static_cast<BYTE>(n));
        f.insert(f.end(), s.data.begin() + static_cast<long>(at), s.data.begin() + static_cast<long>(at + n));
    }
    f.push_back(0);
    f.push_back(0x3B);
    return f;
}

// The 2 x 2 image 0 1 / 1 0 at code size 2: clear, 0, 1, 1 (3 bits), then 0, end (4 bits).
Bytes TwoByTwo() { return PackCodes({{4, 3}, {0, 3}, {1, 3}, {1, 3}, {0, 4}, {5, 4}}); }

// Decodes the first image with the reader alone: rows of indexes (or RGB), top row first.
Bytes ReadRows(const Bytes& file, bool rgb = false, int* error = nullptr)
{
    // The last argument is the zero-based number of the wanted image; -1 selects counting.
    auto source = jinit_read_gif_mem(file.data(), static_cast<DWORD>(file.size()), 0);
    source->expandRGB = rgb;
    Bytes out;
    if (start_input_gif(*source)) {
        for (unsigned y = 0; y < source->image_height; ++y) {
            // Each call yields the next output row, so the order of calls is the order of rows. A
            // null row ends the loop and leaves a short result, which the comparison in the caller
            // then exposes.
            const BYTE* row = get_pixel_rows(*source);
            if (!row)
                break;
            out.insert(out.end(), row, row + source->image_width * (rgb ? 3 : 1));
        }
    }
    if (error)
        *error = source->error;
    return out;
}

Bytes IndexesOf(ZDIB& dib)
{
    Bytes out;
    // Rows are read top first, and at 8 bits GetPixel gives the colour index, so the result lines
    // up with Pillow's index dump.
    for (int y = 0; y < dib.GetHeight(); ++y)
        for (int x = 0; x < dib.GetWidth(); ++x)
            out.push_back(static_cast<BYTE>(dib.GetPixi()->GetPixel(x, y)));
    return out;
}

std::unique_ptr<ZPicGIF> Loaded(const Bytes& file, WORD bits = 8, DWORD format = 1)
{
    auto picture = std::make_unique<ZPicGIF>(bits);
    picture->SetRGB16Format(format);
    // A failed load is recorded as a test failure, but the picture is still returned, so the
    // caller's own checks run too.
    EXPECT_TRUE(picture->LoadFromMemory(file.data(), static_cast<DWORD>(file.size())));
    return picture;
}

TEST_F(ZPicGIFTest, DecodesPillowsFilesToPillowsPixelsAtEveryDepth)
{
    // The script writes each GIF with two dumps, RGB and indexes, taken from the first frame. For
    // local.gif it cuts the map out at offset 13, clears the global map flag and size, then
    // inserts the same colours after the image descriptor and sets the local flag there. The codes
    // stay untouched.
    RunPython(dir, R"(import sys, random
from PIL import Image
d = sys.argv[1]
random.seed(7)
def noise(w, h, colours, seed):
    im = Image.new('P', (w, h))
    im.putpalette([random.randrange(256) for k in range(3 * colours)])
    im.putdata([(x * 7 + y * 13 + seed + random.randrange(3)) % colours for y in range(h) for x in range(w)])
    return im
noise(37, 23, 256, 1).save(d + '/plain.gif', interlace=False)
noise(37, 23, 256, 2).save(d + '/interlaced.gif', interlace=True)
noise(5, 3, 4, 3).save(d + '/small.gif', interlace=False)
noise(300, 200, 256, 4).save(d + '/big.gif', interlace=True)
t = noise(19, 17, 16, 5)
t.save(d + '/transparent.gif', transparency=3, interlace=False)
frames = [noise(24, 20, 64, 6 + k) for k in range(3)]
frames[0].save(d + '/frames.gif', save_all=True, append_images=frames[1:], duration=50, loop=0, optimize=False)
# The global map moved into the image's own map: a file with local maps only.
b = bytearray(open(d + '/small.gif', 'rb').read())
flags = b[10]
n = 3 * (2 << (flags & 7))
table = b[13:13 + n]
b[10] = flags & 0x70
del b[13:13 + n]
at = b.index(0x2C, 13)
b[at + 9] |= 0x80 | (flags & 7)
b[at + 10:at + 10] = table
open(d + '/local.gif', 'wb').write(b)
for name in ['plain', 'interlaced', 'small', 'big', 'transparent', 'frames', 'local']:
    im = Image.open(d + '/' + name + '.gif')
    open(d + '/' + name + '.rgb', 'wb').write(im.convert('RGB').tobytes())
    open(d + '/' + name + '.idx', 'wb').write(im.tobytes())
)",
              dir.path());
    for (const char* name : {"plain", "interlaced", "small", "big", "transparent", "frames", "local"}) {
        SCOPED_TRACE(name);
        const Bytes file = ReadFile(dir / (std::string(name) + ".gif"));
        const Bytes rgb = ReadFile(dir / (std::string(name) + ".rgb"));
        const Bytes idx = ReadFile(dir / (std::string(name) + ".idx"));
        // Five-bit channels drop the low 3 bits, so a value may come back up to 7 lower: 15 >> 3
        // is 1, which stands for 8. The 8-bit and 24-bit results must match exactly.
        for (auto [bits, format, tolerance] : {std::tuple{8, 1, 0}, {16, 1, 7}, {16, 2, 7}, {24, 1, 0}}) {
            SCOPED_TRACE(bits * 10 + format);
            auto picture = Loaded(file, static_cast<WORD>(bits), static_cast<DWORD>(format));
            ZDIB dib;
            ASSERT_EQ(picture->ToDIB(dib), 0);
            EXPECT_EQ(dib.GetBitCount(), bits);
            EXPECT_EQ(dib.GetWidth(), picture->GetWidth());
            EXPECT_EQ(dib.GetHeight(), picture->GetHeight());
            EXPECT_TRUE(Near(RGBOf(dib), rgb, tolerance));
        }
        // The stand-alone holder gives the indexes themselves at 8 bits.
        ZGIF gif(8);
        ASSERT_TRUE(gif.SetData(file.data(), static_cast<DWORD>(file.size())));
        // DetachDIB hands the bitmap to the caller, who has to delete it.
        std::unique_ptr<ZDIB> dib(gif.DetachDIB());
        ASSERT_TRUE(dib);
        EXPECT_EQ(IndexesOf(*dib), idx);
        // Entry 200 has red 200 even for small.gif with its four colours, so this table is not the
        // map from the file. ZPicGIF at 8 bits does use the file's map, which is why its test
        // above compares colours instead.
        EXPECT_EQ(dib->GetColorTable()[200].rgbRed, 200);
    }
    // Counting mode walks every image; a number past the last finds the trailer.
    const Bytes frames = ReadFile(dir / "frames.gif");
    auto counter = jinit_read_gif_mem(frames.data(), static_cast<DWORD>(frames.size()), -1);
    // Counting returns FALSE even on success; the answer is in imageCount, and endSeen tells that
    // the walk reached the trailer.
    EXPECT_FALSE(start_input_gif(*counter));
    EXPECT_EQ(counter->imageCount, 3);
    EXPECT_TRUE(counter->endSeen);
    auto third = jinit_read_gif_mem(frames.data(), static_cast<DWORD>(frames.size()), 2);
    EXPECT_TRUE(start_input_gif(*third));
    auto fourth = jinit_read_gif_mem(frames.data(), static_cast<DWORD>(frames.size()), 3);
    EXPECT_FALSE(start_input_gif(*fourth));
    EXPECT_TRUE(fourth->endSeen);
    // A missing image is not an error: the start fails, yet the error stays 0. Callers must look
    // at endSeen to tell this from damage.
    EXPECT_EQ(fourth->error, 0);
}

TEST_F(ZPicGIFTest, DecodesCodesStringsAndTheirEdgeCases)
{
    struct Case {
        const char* what;
        GIFSpec spec;
        Bytes indexes;
    };
    GIFSpec twoByTwo;
    twoByTwo.data = TwoByTwo();
    GIFSpec kwk;  // 1 x 4: clear, 1, code 6 (not yet in the table: 1 1), 0
    kwk.width = 4;
    kwk.height = 1;
    // At code size 2, 4 is clear, 5 is end and 6 is the first free entry. The first code after a
    // clear adds no entry; code 6 adds itself as the previous string plus its first pixel, and the
    // 0 adds entry 7. The table then has 8 entries, so the end code takes 4 bits.
    kwk.data = PackCodes({{4, 3}, {1, 3}, {6, 3}, {0, 3}, {5, 4}});
    GIFSpec above = kwk;  // a code above the next free entry decodes like it
    above.data = PackCodes({{4, 3}, {1, 3}, {7, 3}, {0, 4}, {5, 4}});
    GIFSpec early = twoByTwo;  // the end code before the last pixels: they are 0
    early.data = PackCodes({{4, 3}, {3, 3}, {5, 3}});
    GIFSpec clears = twoByTwo;  // repeated clears; the code after them is taken
    // The three clears leave the width at 3 bits. Counting starts at the 2: the next two codes add
    // entries 6 and 7, so the last 2 is written with 4 bits.
    clears.data = PackCodes({{4, 3}, {4, 3}, {4, 3}, {2, 3}, {3, 3}, {3, 3}, {2, 4}, {5, 4}});
    GIFSpec extension = twoByTwo;  // extensions before the image are skipped
    // Two extensions: a graphic control block of 4 bytes and a comment of 3, each closed by a
    // zero. The reader has to walk their sub-blocks to find the image descriptor behind them.
    extension.before = {0x21, 0xF9, 4, 1, 10, 0, 2, 0, 0x21, 0xFE, 3, 'a', 'b', 'c', 0};
    GIFSpec split = twoByTwo;  // the codes across one-byte sub-blocks
    const Case cases[] = {
        {"2 x 2", twoByTwo, {0, 1, 1, 0}},
        {"string not yet in the table", kwk, {1, 1, 1, 0}},
        {"code above the next entry", above, {1, 1, 1, 0}},
        {"early end", early, {3, 0, 0, 0}},
        {"clears", clears, {2, 3, 3, 2}},
        {"extensions", extension, {0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadRows(MakeGIF(c.spec)), c.indexes);
    }
    // One-byte sub-blocks: a code straddles two of them.
    Bytes file = MakeGIF(twoByTwo);
    Bytes data = TwoByTwo();
    // Removes the data and three more bytes: the sub-block length before it, and the terminator
    // and trailer after it. This works because the data fits in one sub-block. What remains ends
    // with the code size, ready for new sub-blocks.
    Bytes cut(file.begin(), file.end() - static_cast<long>(data.size()) - 3);
    for (BYTE b : data)
        cut.insert(cut.end(), {1, b});
    cut.insert(cut.end(), {0, 0x3B});
    EXPECT_EQ(ReadRows(cut), (Bytes{0, 1, 1, 0}));
    // RGB rows through the global map; a local map takes its place.
    EXPECT_EQ(ReadRows(file, true), (Bytes{1, 1, 1, 11, 21, 31, 11, 21, 31, 1, 1, 1}));
    split.localEntries = 4;
    EXPECT_EQ(ReadRows(MakeGIF(split), true), (Bytes{5, 5, 5, 15, 25, 35, 15, 25, 35, 5, 5, 5}));
}

TEST_F(ZPicGIFTest, InterlacedRowsComeFromTheirPasses)
{
    // Height 8: output rows 0 ... 7 are stored rows 0, 4, 2, 5, 1, 6, 3, 7.
    GIFSpec s;
    s.width = 1;
    s.height = 8;
    s.interlaced = true;
    s.globalEntries = 8;
    s.codeSize = 3;  // clear 8, end 9; codes widen to 5 bits once entry 15 is made
    std::vector<std::pair<int, int>> codes = {{8, 4}};
    // Each pixel value is its stored row number, so the output shows directly where a row came
    // from. The first free entry is 10 and the first pixel adds none, so pixel i adds entry 9 + i.
    // Pixel 6 makes entry 15, and pixel 7 is the first code of 5 bits.
    for (int i = 0; i < 8; ++i)
        codes.push_back({i, i < 7 ? 4 : 5});
    codes.push_back({9, 5});
    s.data = PackCodes(codes);
    Bytes file = MakeGIF(s);
    auto source = jinit_read_gif_mem(file.data(), static_cast<DWORD>(file.size()), 0);
    ASSERT_TRUE(start_input_gif(*source));
    Bytes rows;
    for (int y = 0; y < 8; ++y)
        rows.push_back(*get_pixel_rows(*source));
    EXPECT_EQ(rows, (Bytes{0, 4, 2, 5, 1, 6, 3, 7}));
    // Each offset is the number of stored rows before that pass. Pass 1 holds row 0, pass 2 row 4,
    // pass 3 rows 2 and 6, and pass 4 the odd rows, so they begin at 0, 1, 2 and 4. Output row 5,
    // for example, is the third row of pass 4, stored row 4 + 2 = 6.
    EXPECT_EQ(source->pass2_offset, 1u);
    EXPECT_EQ(source->pass3_offset, 2u);
    EXPECT_EQ(source->pass4_offset, 4u);
}

TEST_F(ZPicGIFTest, MapsAreZeroedPastTheirLengthAndLocalMapsAlone)
{
    // Index 3 with a 2-entry local map over a 4-entry global one gives black, not the global
    // entry; a file without any map decodes to black.
    GIFSpec s;
    s.width = 1;
    s.height = 1;
    s.localEntries = 2;
    // A code size of 2 permits indexes up to 3 whatever the map length, so a valid code can point
    // past a 2-entry map.
    s.data = PackCodes({{4, 3}, {3, 3}, {5, 3}});
    EXPECT_EQ(ReadRows(MakeGIF(s), true), (Bytes{0, 0, 0}));
    s.localEntries = 0;
    s.globalEntries = 0;
    EXPECT_EQ(ReadRows(MakeGIF(s), true), (Bytes{0, 0, 0}));
    ZDIB dib;
    // The absence of a map is no failure for a picture either.
    EXPECT_EQ(Loaded(MakeGIF(s), 24)->ToDIB(dib), 0);
    // Only a local map: the 8-bit table is that map, the rest zeroed.
    s.localEntries = 4;
    auto picture = Loaded(MakeGIF(s), 8);
    ASSERT_EQ(picture->ToDIB(dib), 0);
    // Entry 3 of the local map is (30 + 5, 60 + 5, 90 + 5) = (35, 65, 95).
    EXPECT_EQ(dib.GetColorTable()[3].rgbRed, 35);
    EXPECT_EQ(dib.GetColorTable()[3].rgbBlue, 95);
    EXPECT_EQ(dib.GetColorTable()[4].rgbRed, 0);
}

TEST_F(ZPicGIFTest, DepthsFormatsAndColourKeys)
{
    GIFSpec s;
    s.data = TwoByTwo();
    const Bytes file = MakeGIF(s);
    const DWORD keyed[6] = {0, 0, 1, 0, 1, 0};
    struct Case {
        WORD bits;
        DWORD format;
        DWORD key;  // the colour of index 1, (11, 21, 31), in the output format
        DWORD compression;
    };
    // The expected keys are (11, 21, 31) packed for each format: the index itself at 8 bits, 1 <<
    // 10 | 2 << 5 | 3 = 1091 at 5-5-5, 1 << 11 | 5 << 5 | 3 = 2211 at 5-6-5, and blue in the low
    // byte at 24 bits. A 16-bit BI_RGB bitmap means 5-5-5, so the second format has to be
    // BI_BITFIELDS.
    const Case cases[] = {
        {8, 1, 1, BI_RGB},
        {16, 1, (11u >> 3) << 10 | (21u >> 3) << 5 | (31u >> 3), BI_RGB},
        {16, 2, (11u >> 3) << 11 | (21u >> 2) << 5 | (31u >> 3), BI_BITFIELDS},
        {24, 1, 31u | 21u << 8 | 11u << 16, BI_RGB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits * 10 + c.format);
        auto picture = Loaded(file, c.bits, c.format);
        picture->SetFrameControl(keyed);
        ZDIB dib;
        ASSERT_EQ(picture->ToDIB(dib), 0);
        EXPECT_EQ(dib.GetHeader()->biCompression, c.compression);
        EXPECT_EQ(dib.GetTransparentColor(), c.key);
        // Pixel (1, 0) has index 1. Its value must equal the key exactly, since a key rounded
        // differently from the pixels would match none of them.
        EXPECT_EQ(dib.GetPixi()->GetPixel(1, 0), c.key);
        // Images are numbered from 0, so a file with one image gives 0.
        EXPECT_EQ(picture->GetHighestImage(), 0);
        ZGIF gif(c.bits);
        gif.SetRGB16Format(c.format);
        gif.SetFrameControl(keyed);
        ASSERT_TRUE(gif.SetData(file.data(), static_cast<DWORD>(file.size())));
        std::unique_ptr<ZDIB> own(gif.DetachDIB());
        ASSERT_TRUE(own);
        EXPECT_EQ(own->GetTransparentColor(), c.key);
        EXPECT_EQ(own->GetPixi()->GetPixel(1, 0), c.key);
    }
    // White and red at 5-6-5.
    s.globalEntries = 2;
    // The two map entries at offset 13 are overwritten with white and red. Full red fills the top
    // five bits, 31 << 11 = 0xF800, and white sets all sixteen.
    Bytes white = MakeGIF(s);
    const size_t map = 13;
    white[map] = white[map + 1] = white[map + 2] = 255;
    white[map + 3] = 255;
    white[map + 4] = white[map + 5] = 0;
    ZDIB dib;
    ASSERT_EQ(Loaded(white, 16, 2)->ToDIB(dib), 0);
    EXPECT_EQ(dib.GetPixi()->GetPixel(0, 0), 0xFFFFu);
    EXPECT_EQ(dib.GetPixi()->GetPixel(1, 0), 0xF800u);
    // Unknown depths and 16-bit formats decode nothing.
    for (auto [bits, format] : {std::pair{16, 3}, {16, 0}, {32, 1}, {4, 1}}) {
        auto picture = std::make_unique<ZPicGIF>(static_cast<WORD>(bits));
        picture->LoadFromMemory(file.data(), static_cast<DWORD>(file.size()));
        // The format is set after the bytes are loaded and still takes effect, because the
        // conversion waits until ToDIB.
        picture->SetRGB16Format(static_cast<DWORD>(format));
        EXPECT_EQ(picture->ToDIB(dib), -1) << bits << " " << format;
    }
    EXPECT_EQ(ZPicGIF().ToDIB(dib), -1);
    // FromDIB reports 1: a GIF picture does not take its contents from a bitmap.
    EXPECT_EQ(ZPicGIF().FromDIB(dib), 1);
}

TEST_F(ZPicGIFTest, RecordsCopiesAndTheHolder)
{
    GIFSpec s;
    s.data = TwoByTwo();
    const Bytes file = MakeGIF(s);
    auto picture = Loaded(file, 16, 2);
    const DWORD control[6] = {2, 1, 0, 70, 3, 0x00030201};
    picture->SetFrameControl(control);
    Bytes expected = ClassTag("ZPicGIF");
    // The picture part comes first and its bit count stays 8, although this picture decodes to 16
    // bits. The chosen depth and 16-bit format are the last two values, 16 and 2. The nine values
    // take 36 bytes, which puts the frame control at offset 36 after the tag.
    for (DWORD v : {277u, 8u, 2u, 2u, 277u, 256u, 1u, 16u, 2u})
        Append32(expected, v);
    for (DWORD v : control)
        Append32(expected, v);
    Append32(expected, static_cast<unsigned long>(file.size()));
    Append(expected, file);
    EXPECT_EQ(StoreRecord(picture.get()), expected);
    CObject* loaded = nullptr;
    ASSERT_EQ(LoadRecord(expected, RUNTIME_CLASS(ZPic), &loaded), "");
    std::unique_ptr<ZPicGIF> back(static_cast<ZPicGIF*>(loaded));
    EXPECT_EQ(StoreRecord(back.get()), expected);
    std::unique_ptr<ZPic> clone(back->Clone());
    EXPECT_EQ(StoreRecord(clone.get()), expected);
    ZDIB a, b;
    ASSERT_EQ(picture->ToDIB(a), 0);
    ASSERT_EQ(clone->ToDIB(b), 0);
    EXPECT_EQ(SaveBytes(a), SaveBytes(b));

    // A version 261 record has no frame-control block; stored again it writes 277 and zeros.
    Bytes old = ClassTag("ZPicGIF");
    // Only the fifth value, the class's own version, differs from the current layout, and the byte
    // count follows the nine values directly. A reader that ignored the version would take the
    // count and file bytes for frame control.
    for (DWORD v : {277u, 8u, 2u, 2u, 261u, 256u, 1u, 16u, 2u})
        Append32(old, v);
    Append32(old, static_cast<unsigned long>(file.size()));
    Append(old, file);
    ASSERT_EQ(LoadRecord(old, RUNTIME_CLASS(ZPic), &loaded), "");
    back.reset(static_cast<ZPicGIF*>(loaded));
    Bytes again = expected;
    // Blanks the six frame-control values, 24 bytes from offset 36, leaving the rest of the
    // current record as expected.
    for (size_t i = 0; i < 24; ++i)
        again[ClassTag("ZPicGIF").size() + 36 + i] = 0;
    EXPECT_EQ(StoreRecord(back.get()), again);
    // A record whose size runs past its data fails as an archive error.
    Bytes cut(expected.begin(), expected.end() - 1);
    EXPECT_EQ(LoadRecord(cut, RUNTIME_CLASS(ZPic)), "CArchiveException");

    // The holder: a second SetData keeps the first bytes and size.
    ZGIF gif;
    ASSERT_TRUE(gif.SetData(file.data(), static_cast<DWORD>(file.size())));
    EXPECT_EQ(gif.GetWidth(), 2u);
    // The second file is one byte longer, so a replaced size would show as well as replaced bytes.
    Bytes other = file;
    other.push_back(0);
    EXPECT_FALSE(gif.SetData(other.data(), static_cast<DWORD>(other.size())));
    EXPECT_EQ(Bytes(gif.GetBytes(), gif.GetBytes() + gif.GetSize()), file);
    gif.SetFrameControl(control);
    Bytes holder = ClassTag("ZGIF");
    // The class tag begins with two marker bytes and then the schema number, whose low byte is at
    // index 2.
    holder[2] = 0;  // schema 0
    // The holder's record has no picture part and no 16-bit format, and its byte count comes
    // before the frame control instead of after it. The two layouts cannot be exchanged.
    for (DWORD v : {277u, 256u, 1u, 16u})
        Append32(holder, v);
    Append32(holder, static_cast<unsigned long>(file.size()));
    for (DWORD v : control)
        Append32(holder, v);
    Append(holder, file);
    EXPECT_EQ(StoreRecord(&gif), holder);
    ASSERT_EQ(LoadRecord(holder, RUNTIME_CLASS(ZGIF), &loaded), "");
    std::unique_ptr<ZGIF> gifBack(static_cast<ZGIF*>(loaded));
    EXPECT_EQ(StoreRecord(gifBack.get()), holder);
    EXPECT_EQ(LoadRecord(Bytes(holder.begin(), holder.end() - 1), RUNTIME_CLASS(ZGIF)), "CArchiveException");
    std::unique_ptr<ZDIB> dib(gifBack->DetachDIB());
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->GetBitCount(), 16);
    // Without a held bitmap the next call decodes again.
    std::unique_ptr<ZDIB> second(gifBack->DetachDIB());
    EXPECT_TRUE(second && second.get() != dib.get());

    // Saved files are the held bytes.
    CFile out;
    ASSERT_TRUE(out.Open((dir / "saved.gif").c_str(), CFile::modeCreate | CFile::modeReadWrite));
    EXPECT_TRUE(picture->Save(out));
    out.Close();
    EXPECT_EQ(ReadFile(dir / "saved.gif"), file);
    EXPECT_TRUE(gif.Save((dir / "holder.gif").c_str()));
    EXPECT_EQ(ReadFile(dir / "holder.gif"), file);
}

TEST_F(ZPicGIFTest, DamagedFilesFailCleanly)
{
    GIFSpec good;
    good.data = TwoByTwo();
    // Builds a file from a changed copy, so one case's damage does not reach the next.
    auto with = [&](auto change) {
        GIFSpec s = good;
        change(s);
        return MakeGIF(s);
    };
    Bytes notGIF = MakeGIF(good);
    notGIF[0] = 'J';
    Bytes shortMap = MakeGIF(good);
    // Keeps 6 of the 12 map bytes, two entries of the four declared.
    shortMap.resize(13 + 6);
    Bytes badLocal = with([](GIFSpec& s) { s.localEntries = 256; });
    badLocal.resize(30);
    // The remaining codes and headers are well formed where a case alters just one field. Code
    // sizes 0, 1, 9 and 12 are refused, while 2 and 3 decode in the tests above. 65535 * 65535 is
    // 4294836225, beyond a signed 32-bit number, and three bytes a pixel also exceed the unsigned
    // range.
    const std::pair<const char*, Bytes> cases[] = {
        {"not GIF", notGIF},
        {"code size 1", with([](GIFSpec& s) { s.codeSize = 1; })},
        {"code size 0", with([](GIFSpec& s) { s.codeSize = 0; })},
        {"code size 9", with([](GIFSpec& s) { s.codeSize = 9; })},
        {"code size 12", with([](GIFSpec& s) { s.codeSize = 12; })},
        {"width 0", with([](GIFSpec& s) { s.width = 0; })},
        {"height 0", with([](GIFSpec& s) { s.height = 0; })},
        {"65535 x 65535", with([](GIFSpec& s) { s.width = s.height = 65535; })},
        {"cut global map", shortMap},
        {"cut local map", badLocal},
        {"trailer first", Bytes{'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0, 0, 0, 0x3B}},
        {"unknown block", Bytes{'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0, 0, 0, 0x99}},
        {"empty", Bytes{}},
    };
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        ZPicGIF picture(24);
        // The result of loading is ignored on purpose: some damage may pass unnoticed until
        // decoding, and the rule tested here is that ToDIB then returns -1.
        picture.LoadFromMemory(file.data(), static_cast<DWORD>(file.size()));
        ZDIB dib;
        EXPECT_EQ(picture.ToDIB(dib), -1);
        // A new ZDIB is 8 pixels wide, so any other width would show that the failed decode had
        // replaced the bitmap.
        EXPECT_EQ(dib.GetWidth(), 8);  // unchanged
        ZGIF gif(24);
        gif.SetData(file.data(), static_cast<DWORD>(file.size()));
        EXPECT_FALSE(gif.Decode());
        EXPECT_EQ(gif.DetachDIB(), nullptr);
    }
    // A Pillow file cut anywhere: each prefix fails, or decodes the whole image.
    RunPython(dir, R"(import sys
from PIL import Image
im = Image.linear_gradient('L').resize((40, 30)).quantize(200)
im.save(sys.argv[1] + '/cut.gif', interlace=True)
)",
              dir.path());
    const Bytes file = ReadFile(dir / "cut.gif");
    ZDIB whole;
    ASSERT_EQ(Loaded(file, 24)->ToDIB(whole), 0);
    const Bytes full = RGBOf(whole);
    for (size_t n = 0; n < file.size(); ++n) {
        ZPicGIF picture(24);
        picture.LoadFromMemory(file.data(), static_cast<DWORD>(n));
        ZDIB dib;
        int result = picture.ToDIB(dib);
        // A prefix lacking 259 bytes or more has to fail: for a file of 1000 bytes, that is each
        // length up to 741. Closer to the end either outcome is allowed, but a success must give
        // the complete image, never one with missing pixels. The unsigned sum avoids a subtraction
        // that could wrap for a short file.
        if (n + 259 <= file.size()) {
            EXPECT_EQ(result, -1) << n;
        } else if (result == 0) {
            EXPECT_EQ(RGBOf(dib), full) << n;
        }
    }
}

}  // namespace
}  // namespace tkx::test
