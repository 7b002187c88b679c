// GIF image banks on files built byte by byte: frame counts and timing, loop extensions, cut
// frames against Pillow's pixels, a file cut at every byte, records, resources and the path road.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SpriteTestSupport.h"
#include "framework/actors/ZAnimationSeq.h"
#include "framework/actors/ZImageBank.h"
#include "imaging/dib/tests/support/ImagingTestSupport.h"
#include "platform/afx/Exceptions.h"
#include "platform/base/Resources.h"
#include "platform/ui/harness/UiHarness.h"

namespace {

using tkx::test::Append16;
using tkx::test::Bytes;

// Builds small GIF files in memory, loads them into image banks and compares what comes out with
// the values they were built from or with another decoder's pixels. The builder notes where images
// start and end, which lets the cutting test work out how many frames a shortened file still has.
// A bank loads once, so tests that need a fresh load make a new bank. Frames come back as separate
// pictures owned by the caller, and MakeAnimation turns the file's delays and loop count into a
// sequence on an actor. Images are 4 x 3 pixels in four colours, which keeps the expected sizes
// easy to work out by hand.
constexpr int kW = 4, kH = 3;

// Pixels of frame f: a pattern over four colours.
int PixelOf(int f, int x, int y) { return (x + 2 * y + f) % 4; }

// One frame: its graphic control, colour table and pixels.
struct Frame {
    int delay = 0;          // hundredths of a second
    int transparent = -1;   // index, -1: none
    bool local = false;     // a local table of its own
};

struct GIFSpec {
    std::vector<Frame> frames;
    // Zero is a real value that repeats without end, so absence needs -1.
    int loops = -1;           // NETSCAPE2.0 loop count; -1: no loop extension
    bool otherApp = false;    // another application's extension before the second image
};

// The salt gives tables different colours, so a frame read with the wrong table shows up. With
// salt 14, entry 1 is 74, 191, 58.
void AppendTable(Bytes& f, int salt)
{
    for (int i = 0; i < 4; ++i)
        f.insert(f.end(), {BYTE(60 * i + salt), BYTE(255 - 50 * i - salt), BYTE(30 * i + 2 * salt)});
}

// Codes of three bits, a clear code before each pixel so the width never grows.
Bytes PixelCodes(int f)
{
    Bytes out;
    unsigned long acc = 0;
    int bits = 0;
    auto put = [&](int code) {
        // GIF packs codes from the low bit upwards, so a new code goes above the bits still
        // waiting and full bytes leave from the bottom.
        acc |= static_cast<unsigned long>(code) << bits;
        bits += 3;
        while (bits >= 8) {
            out.push_back(static_cast<BYTE>(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Code 4 is the clear code for two-bit pixels. It empties the decoder's table, which
            // would otherwise grow and in time ask for four-bit codes.
            put(4);
            put(PixelOf(f, x, y));
        }
    put(5);
    // Twelve pixels of two codes each and the end code make 25 codes or 75 bits: nine full bytes,
    // and three bits that still need a tenth.
    if (bits)
        out.push_back(static_cast<BYTE>(acc));
    return out;
}

// The file, and where each image's 0x2C and end are.
struct Built {
    Bytes bytes;
    // An end is the offset just past the image's closing zero block, so a file of that length
    // holds the whole image.
    std::vector<size_t> starts, ends;
};

Built MakeGIF(const GIFSpec& s)
{
    Built b;
    Bytes& f = b.bytes;
    f = {'G', 'I', 'F', '8', '9', 'a'};
    Append16(f, kW);
    Append16(f, kH);
    // 0x81 announces a global colour table of four entries: the top bit says it is there and the
    // low bits, 1, mean 2 to the power 1 + 1.
    f.insert(f.end(), {0x81, 0, 0});
    AppendTable(f, 0);
    if (s.loops >= 0) {
        f.insert(f.end(), {0x21, 0xFF, 11});
        f.insert(f.end(), {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'});
        f.insert(f.end(), {3, 1, BYTE(s.loops), BYTE(s.loops >> 8), 0});
    }
    for (size_t i = 0; i < s.frames.size(); ++i) {
        const Frame& fr = s.frames[i];
        if (i == 1 && s.otherApp) {
            // The data is split into blocks of 4 and 2 bytes, so a reader has to step from block
            // to block until the zero length to find the next image.
            f.insert(f.end(), {0x21, 0xFF, 11, 'X', 'M', 'P', ' ', 'D', 'a', 't', 'a', 'X', 'M', 'P'});
            f.insert(f.end(), {4, 1, 2, 3, 4, 2, 9, 9, 0});
        }
        // Bit 0 says that the transparent index counts. The 4 in both values is the disposal
        // method that leaves the frame in place.
        f.insert(f.end(), {0x21, 0xF9, 4, BYTE(fr.transparent >= 0 ? 0x05 : 0x04)});
        Append16(f, static_cast<unsigned>(fr.delay));
        f.insert(f.end(), {BYTE(fr.transparent >= 0 ? fr.transparent : 0), 0});
        // Taken after the graphic control, so a file cut inside that control does not count this
        // frame yet.
        b.starts.push_back(f.size());
        f.push_back(0x2C);
        Append16(f, 0);
        Append16(f, 0);
        Append16(f, kW);
        Append16(f, kH);
        f.push_back(fr.local ? 0x81 : 0x00);
        if (fr.local)
            AppendTable(f, static_cast<int>(7 * (i + 1)));
        // The minimum code size of 2 makes 4 the clear code and 5 the end code, starting at three
        // bits, as PixelCodes writes them.
        f.push_back(2);
        const Bytes codes = PixelCodes(static_cast<int>(i));
        // One length byte is enough, since the codes take ten bytes and a block can hold 255.
        f.push_back(static_cast<BYTE>(codes.size()));
        f.insert(f.end(), codes.begin(), codes.end());
        f.push_back(0);
        b.ends.push_back(f.size());
    }
    f.push_back(0x3B);
    return b;
}

// The size may be less than the vector's, which is how the tests shorten a file without copying
// it. The memory file reads the caller's bytes in place.
BOOL LoadBytes(ZImageBankGIF& bank, const Bytes& bytes, size_t size)
{
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(size));
    return bank.LoadFromFile(file);
}

Bytes FramePixels(ZPicGIF& pic)
{
    ZDIB dib;
    // A failed decode gives an empty result, which cannot equal the pixels of a real frame.
    if (pic.ToDIB(dib) != 0)
        return {};
    return tkx::test::RGBOf(dib);
}

const GIFSpec kTwoFrames = {{{5, -1, false}, {0, -1, true}}, 3, false};

TEST(ImageBanks, FrameCountsTimingAndLoops)
{
    struct Case {
        const char* name;
        GIFSpec spec;
        int frames;
        bool looping;
        LONG loopCount;  // of the sequence
        // Delays are hundredths of a second, so 5 becomes 50 ms. A delay of 0 becomes 100 ms in
        // the sequence.
        std::vector<DWORD> durations;
    } cases[] = {
        {"delays 5 and 0, loop 3", kTwoFrames, 2, true, 3, {50, 100}},
        {"loop 0 is forever", {{{0, -1, false}, {5, -1, false}}, 0, false}, 2, true, -1, {100, 50}},
        {"another application extension", {{{1, -1, false}, {2, -1, false}, {3, -1, true}}, 0, true}, 3, true, -1,
         {10, 20, 30}},
        {"no loop extension", {{{5, -1, false}, {5, -1, false}}, -1, false}, 2, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Built gif = MakeGIF(c.spec);
        ZImageBankGIF bank;
        ASSERT_TRUE(LoadBytes(bank, gif.bytes, gif.bytes.size()));
        EXPECT_FALSE(LoadBytes(bank, gif.bytes, gif.bytes.size()));  // loaded once
        EXPECT_EQ(bank.GetFrameCount(), c.frames);
        EXPECT_EQ(bank.GetWidth(), kW);
        EXPECT_EQ(bank.GetHeight(), kH);
        EXPECT_EQ(bank.IsLooping(), c.looping ? TRUE : FALSE);
        ZAnimatedActor actor;
        // An empty sequence under id 0 is there first. A looping bank must replace it, and a bank
        // without a loop extension must leave it with no atoms.
        actor.AddBehavior(new ZAnimationSeq(0));
        ASSERT_EQ(bank.MakeAnimation(&actor), c.looping ? TRUE : FALSE);
        auto* seq = static_cast<ZAnimationSeq*>(actor.FindBehavior(0));
        ASSERT_NE(seq, nullptr);
        EXPECT_EQ(actor.GetBehaviorCount(), 1);  // replaced, not added
        if (!c.looping) {
            EXPECT_EQ(seq->GetAtomCount(), 0);
            continue;
        }
        // The file's loop count 0 turns into the sequence's -1, and other counts pass through
        // unchanged.
        EXPECT_EQ(seq->GetLoopCount(), c.loopCount);
        ASSERT_EQ(seq->GetAtomCount(), static_cast<int>(c.durations.size()));
        for (int i = 0; i < seq->GetAtomCount(); ++i) {
            EXPECT_EQ(seq->GetAtom(i)->m_nFrame, i);
            EXPECT_EQ(seq->GetAtom(i)->m_nDuration, c.durations[i]);
        }
        // The index one past the last frame gives null rather than a picture.
        EXPECT_EQ(bank.GetFrame(c.frames), nullptr);
        std::unique_ptr<ZPicGIF> last(bank.GetFrame(c.frames - 1));
        EXPECT_NE(last, nullptr);
    }
}

TEST(ImageBanks, CutFramesDecodeToPillowsPixels)
{
    tkx::test::TempDir dir;
    // Mixes global and local tables and puts a foreign extension before the second image, so
    // cutting out a frame has to bring along the right colours.
    const Built gif = MakeGIF({{{5, -1, false}, {0, -1, true}, {7, -1, false}}, 0, true});
    const std::string path = dir / "anim.gif";
    tkx::test::WriteFile(path, gif.bytes);
    tkx::test::RunPython(dir,
                         "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                         "for n in range(im.n_frames):\n"
                         "    im.seek(n)\n"
                         "    open(sys.argv[1] + '.%d' % n, 'wb').write(im.convert('RGB').tobytes())\n",
                         path);
    ZImageBankGIF bank;
    ASSERT_TRUE(LoadBytes(bank, gif.bytes, gif.bytes.size()));
    ASSERT_EQ(bank.GetFrameCount(), 3);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        std::unique_ptr<ZPicGIF> frame(bank.GetFrame(n));
        ASSERT_NE(frame, nullptr);
        // The frame keeps the delay as stored, so 0 stays 0 here, unlike in the sequence, where it
        // becomes 100.
        EXPECT_EQ(frame->GetFrameControl()[ZPicGIF::kDelay], n == 0 ? 50u : n == 1 ? 0u : 70u);
        const Bytes pillow = tkx::test::ReadFile(path + "." + std::to_string(n));
        // Four by three pixels of three bytes make 36; the check keeps a failed script from
        // passing as a match.
        ASSERT_EQ(pillow.size(), static_cast<size_t>(kW * kH * 3));
        EXPECT_EQ(FramePixels(*frame), pillow);
    }
}

TEST(ImageBanks, TransparentColourFromTheFramesOwnTable)
{
    // Frame 0 keys index 2 of the global table, frame 1 index 1 of its local one, frame 2 an
    // index past its table (no colour is read).
    const Built gif = MakeGIF({{{0, 2, false}, {0, 1, true}, {0, 200, false}}, -1, false});
    ZImageBankGIF bank;
    ASSERT_TRUE(LoadBytes(bank, gif.bytes, gif.bytes.size()));
    // Entry 2 of the global table has salt 0 and gives 120, 155, 60. Frame 1 has a local table
    // with salt 7 x 2 = 14, so its entry 1 gives 74, 191, 58. Index 200 lies past the four entries
    // and leaves 0.
    const COLORREF expected[] = {RGB(120, 155, 60), RGB(60 + 14, 255 - 50 - 14, 30 + 28), 0};
    for (int n = 0; n < 3; ++n) {
        std::unique_ptr<ZPicGIF> frame(bank.GetFrame(n));
        ASSERT_NE(frame, nullptr);
        // The flag stays set for index 200 as well, so 0 in the colour does not mean that the
        // frame lacks transparency.
        EXPECT_EQ(frame->GetFrameControl()[ZPicGIF::kTransparent], 1u);
        EXPECT_EQ(frame->GetFrameControl()[ZPicGIF::kTransparentRGB], expected[n]) << n;
    }
}

TEST(ImageBanks, AFileCutAtEveryByte)
{
    const Built gif = MakeGIF({{{5, 1, false}, {0, -1, true}}, 3, true});
    ZImageBankGIF whole;
    ASSERT_TRUE(LoadBytes(whole, gif.bytes, gif.bytes.size()));
    std::vector<Bytes> pixels;
    for (int n = 0; n < 2; ++n) {
        std::unique_ptr<ZPicGIF> frame(whole.GetFrame(n));
        ASSERT_NE(frame, nullptr);
        // Pixels from the uncut file are the measure for frames that survive a cut.
        pixels.push_back(FramePixels(*frame));
        ASSERT_FALSE(pixels.back().empty());
    }
    for (size_t k = 0; k <= gif.bytes.size(); ++k) {
        SCOPED_TRACE(k);
        ZImageBankGIF bank;
        // Signature and screen descriptor take 6 + 7 = 13 bytes. Anything shorter is refused; from
        // there on the bank loads even when the colour table is cut.
        if (k < 13) {
            EXPECT_FALSE(LoadBytes(bank, gif.bytes, k));
            EXPECT_EQ(bank.GetFrameCount(), 0);
            continue;
        }
        ASSERT_TRUE(LoadBytes(bank, gif.bytes, k));
        int found = 0;
        // An image counts once its 0x2C byte is inside the cut, so k must be greater than its
        // start.
        for (size_t start : gif.starts)
            found += start < k ? 1 : 0;
        ASSERT_EQ(bank.GetFrameCount(), found);
        for (int n = 0; n < found; ++n) {
            std::unique_ptr<ZPicGIF> frame(bank.GetFrame(n));
            // Three outcomes follow from the length: a whole image must decode as before, one with
            // less than its ten-byte descriptor gives null, and one cut in between may fail or
            // decode to something else.
            if (k >= gif.ends[n]) {
                ASSERT_NE(frame, nullptr);
                EXPECT_EQ(FramePixels(*frame), pixels[n]);
            } else if (k < gif.starts[n] + 10) {
                EXPECT_EQ(frame, nullptr);  // the cut GIF has no whole image descriptor
            } else if (frame) {
                FramePixels(*frame);  // a damaged image decodes or fails, no more
            }
        }
        EXPECT_EQ(bank.GetFrame(found), nullptr);
        ZAnimatedActor actor;
        // The result is left open, because a cut may fall before or after the loop extension; the
        // call just has to return.
        bank.MakeAnimation(&actor);
    }
}

TEST(ImageBanks, RecordsByteForByteAndAStoredSizeBeyondTheData)
{
    using namespace sprite_test;
    const Built gif = MakeGIF(kTwoFrames);
    ZImageBankGIF bank;
    ASSERT_TRUE(LoadBytes(bank, gif.bytes, gif.bytes.size()));
    const Bytes record = Stored([&](CArchive& ar) { ar.WriteObject(&bank); });
    Bytes expected;
    AppendClassHeader(expected, 1, "ZImageBankGIF");
    // Two words come before the file's bytes, and the second is their count.
    Append(expected, {277, static_cast<DWORD>(gif.bytes.size())});
    expected.insert(expected.end(), gif.bytes.begin(), gif.bytes.end());
    EXPECT_EQ(record, expected);

    // Loaded through the base class: the name in the record decides which class is made.
    std::unique_ptr<CObject> loaded(LoadObject(record, RUNTIME_CLASS(ZImageBank)));
    auto* copy = dynamic_cast<ZImageBankGIF*>(loaded.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSize(), gif.bytes.size());
    EXPECT_EQ(copy->GetFrameCount(), 2);
    ZAnimatedActor actor;
    EXPECT_TRUE(copy->MakeAnimation(&actor));

    Bytes lying = record;
    // This is the top byte of the stored size, the last byte before the data, as words are stored
    // low byte first.
    lying[expected.size() - gif.bytes.size() - 1] = 0x7F;  // a size near 2 GB
    EXPECT_EQ(LoadObject(lying, RUNTIME_CLASS(ZImageBank)), nullptr);
    // With one byte missing the size is honest but the data runs out, and loading must fail in the
    // same way.
    Bytes cut(record.begin(), record.end() - 1);
    EXPECT_EQ(LoadObject(cut, RUNTIME_CLASS(ZImageBank)), nullptr);
}

TEST(ImageBanks, ResourcesMissingEmptyAndPresent)
{
    const Built gif = MakeGIF(kTwoFrames);
    ZImageBankGIF bank;
    EXPECT_FALSE(bank.LoadFromResource("NOSUCHBANK"));
    static const unsigned char kNotGIF[] = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const tkx::resources::Entry entries[] = {
        {"GIF", "EMPTYBANK", kNotGIF, 0},
        {"GIF", "NOTAGIF", kNotGIF, sizeof kNotGIF},
        {"GIF", "SPRITEBANK", gif.bytes.data(), static_cast<DWORD>(gif.bytes.size())},
        {"DIB", "WRONGTYPE", gif.bytes.data(), static_cast<DWORD>(gif.bytes.size())},
    };
    tkx::resources::Register(nullptr, entries, 4);
    EXPECT_FALSE(bank.LoadFromResource("EMPTYBANK"));
    EXPECT_FALSE(bank.LoadFromResource("NOTAGIF"));
    // The bytes are a good GIF, but they are registered under another type, so the lookup must
    // match the type as well as the name.
    EXPECT_FALSE(bank.LoadFromResource("WRONGTYPE"));
    ASSERT_TRUE(bank.LoadFromResource("SPRITEBANK"));  // still loadable after the failures
    EXPECT_EQ(bank.GetFrameCount(), 2);
    EXPECT_FALSE(bank.LoadFromResource("SPRITEBANK"));
    ZImageBank base;
    // The base class loads no resource of its own, even under a name that has just worked for the
    // GIF bank.
    EXPECT_FALSE(base.LoadFromResource("SPRITEBANK"));
    EXPECT_EQ(base.GetFrame(0), nullptr);
}

TEST(ImageBanks, ThePathRoadWithTheFileDialog)
{
    tkx::test::TempDir dir;
    const Built gif = MakeGIF(kTwoFrames);
    const std::string path = dir / "bank.gif";
    tkx::test::WriteFile(path, gif.bytes);
    tkx::ui::UiHarness ui;
    // A dialog without a queued answer fails the test, which also proves that the calls with a
    // real path do not open one.
    ui.OnUnanswered([](const std::string& what) { ADD_FAILURE() << "unanswered " << what; });
    ZImageBankGIF bank;
    EXPECT_FALSE(bank.LoadFromPath((dir / "missing.gif").c_str()));
    // Answers are queued before the call, since the dialog opens and closes inside LoadFromPath.
    ui.AnswerFileDialog(IDCANCEL);
    // A null path asks the user. Cancelling fails the load but leaves the bank free to try again.
    EXPECT_FALSE(bank.LoadFromPath(nullptr));
    ui.AnswerFileDialog(IDOK, path);
    ASSERT_TRUE(bank.LoadFromPath(""));
    EXPECT_EQ(bank.GetFrameCount(), 2);
    // Both queued answers were used, so the dialog came up exactly twice.
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    EXPECT_FALSE(bank.LoadFromPath(path.c_str()));  // loaded: no dialog, no file
    ZImageBankGIF direct;
    EXPECT_TRUE(direct.LoadFromPath(path.c_str()));
}

}  // namespace
