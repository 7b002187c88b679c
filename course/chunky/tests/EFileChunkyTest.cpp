// Chunk files: opening and header checks, the child search, raw and coded values, typed reads,
// damaged headers read as missing chunks, and pictures read into bitmaps, span pictures and cels.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

#include "ChunkWriter.h"
#include "foundation/log/tests/support/TKXLogCapture.h"
#include "TempDir.h"
#include "course/chunky/EFileChunky.h"
#include "foundation/core/ZByteBuffer.h"
#include "imaging/cels/ZCelDIB.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/ZPicTSpan.h"
#include "platform/afx/File.h"

using namespace tkx::test;

namespace {

// Builds chunk trees in memory, writes them to a temporary folder and compares what the reader
// returns, the status it leaves and the lines it logs. Open serialises a tree, while OpenBytes
// takes bytes a test has already patched. Both replace the one reader held in file_, so a
// reference from an earlier call is dead after the next, and Path works on the latest file. Damage
// is made either by override fields on a chunk before writing or by changing the serialised bytes.
class ChunkyTest : public ::testing::Test {
protected:
    // Writes the root as a chunk file and opens it.
    EFileChunkyPlus& Open(const Chunk& root)
    {
        // The counter gives each opened tree its own file, so a case cannot read what an earlier
        // one left.
        path_ = dir / ("f" + std::to_string(count_++) + ".kmx");
        EXPECT_TRUE(WriteChunkFile(path_, root));
        file_ = std::make_unique<EFileChunkyPlus>();
        EXPECT_EQ(file_->Open(path_.c_str()), 0);
        return *file_;
    }
    EFileChunkyPlus& OpenBytes(const ChunkBytes& bytes)
    {
        path_ = dir / ("f" + std::to_string(count_++) + ".kmx");
        tkx::test::WriteFile(path_, bytes);
        file_ = std::make_unique<EFileChunkyPlus>();
        EXPECT_EQ(file_->Open(path_.c_str()), 0);
        return *file_;
    }
    DWORD Path(std::initializer_list<const char*> names)
    {
        DWORD at = file_->GetRootChunk();
        // A missing name gives 0, and searching under 0 gives 0 again, so a broken path needs no
        // test inside the loop.
        for (const char* n : names)
            at = file_->FindChild(at, n);
        return at;
    }

    // Declared first and so destroyed last: the reader in file_ closes its file before the folder
    // object goes.
    TempDir dir;
    std::string path_;
    int count_ = 0;
    std::unique_ptr<EFileChunkyPlus> file_;
};

ChunkBytes Seq(size_t n, uint8_t from = 1)
{
    ChunkBytes b(n);
    // Values count up from the start and wrap after 255, so a shifted or cut copy shows up in a
    // comparison.
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(from + i);
    return b;
}

TEST_F(ChunkyTest, OpenChecksTheFileHeader)
{
    Chunk root = Group("Root");
    ChunkBytes good = ChunkFileBytes(root);
    // The lengths 192 and 193 sit on either side of the header size. A bare header opens with
    // status 0 because Open does not read the root chunk; a missing root shows up at the first
    // lookup.
    struct Case {
        const char* what;
        ChunkBytes bytes;
        int status;
    } cases[] = {
        {"192 bytes", ChunkBytes(good.begin(), good.begin() + 192), 7},
        {"second word 999", ChunkFileBytes(root, 1000, 999), 9},
        {"first word 1001", ChunkFileBytes(root, 1001, 1000), 9},
        {"header alone", ChunkBytes(good.begin(), good.begin() + 193), 0},
        {"good", good, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tkx::test::WriteFile(dir / "h.kmx", c.bytes);
        EFileChunky f;
        EXPECT_EQ(f.Open((dir / "h.kmx").c_str()), c.status);
        EXPECT_EQ(f.GetLastError(), c.status);
        // A failed header check must also close the stream, not just return a status.
        EXPECT_EQ(f.IsOpen(), c.status == 0);
        EXPECT_EQ(f.GetRootChunk(), 193u);
    }
    EFileChunky missing;
    EXPECT_EQ(missing.Open((dir / "none.kmx").c_str()), 8);
    EXPECT_FALSE(missing.IsOpen());
    // A folder or a FIFO of that name cannot be opened (and never waits for a writer).
    EXPECT_EQ(missing.Open(dir.path().c_str()), 8);
    // Nobody writes to this pipe, so a blocking open would hang the test. The non-blocking open
    // returns at once and the file type is then refused.
    ASSERT_EQ(::mkfifo((dir / "pipe.kmx").c_str(), 0600), 0);
    EXPECT_EQ(missing.Open((dir / "pipe.kmx").c_str()), 8);
    // Case-different names are found as the rest of the system finds them.
    tkx::test::WriteFile(dir / "Pine.KMX", good);
    EFileChunky other;
    EXPECT_EQ(other.Open((dir / "pine.kmx").c_str()), 0);
    // The path is kept as the caller spelt it, not as the file is named on disk.
    EXPECT_EQ(other.GetPath(), CString((dir / "pine.kmx").c_str()));
}

TEST_F(ChunkyTest, FindChildMatchesWholeStoredNamesAmongDirectChildren)
{
    Chunk noNul = Value("Abd", {1});
    noNul.omitNul = true;  // name length 3: never found
    Chunk root = Group("Root", {Value("Abc", {1}), noNul, Value("Dup", {1}), Value("Dup", {2}),
                                Group("Inner", {Value("Deep", {3})})});
    EFileChunkyPlus& f = Open(root);
    const DWORD r = f.GetRootChunk();
    // The first child follows the root's 8-byte header and the five bytes of "Root" with its NUL.
    EXPECT_EQ(f.FindChild(r, "Abc"), r + 8 + 5);
    EXPECT_EQ(f.FindChild(r, "abc"), 0u);
    // This wants three bytes, as many as the entry stored without a NUL has, so the lengths agree
    // there and the comparison must fail on the third byte, 'd' against NUL.
    EXPECT_EQ(f.FindChild(r, "Ab"), 0u);
    // The search wants four bytes with the NUL and the stored name has three, so the lengths
    // already differ.
    EXPECT_EQ(f.FindChild(r, "Abd"), 0u);
    EXPECT_EQ(f.FindChild(r, nullptr), 0u);
    // "Deep" exists one level further down; the search must not descend into "Inner".
    EXPECT_EQ(f.FindChild(r, "Deep"), 0u);
    EXPECT_EQ(f.FindChild(0, "Abc"), 0u);
    BYTE v = 0;
    // Two children share this name with values 1 and 2, and the first in file order wins.
    EXPECT_EQ(f.ReadNamed(r, "Dup", &v, 1), 1u);
    EXPECT_EQ(v, 1);
    EXPECT_NE(Path({"Inner", "Deep"}), 0u);

    // This replaces the reader behind f, so only the new reference is used from here on.
    EFileChunkyPlus& empty = Open(Group("Root"));
    EXPECT_EQ(empty.FindChild(193, "Abc"), 0u);
    // A root with neither children nor value has size 0, which must stay distinct from the -1 for
    // no chunk.
    EXPECT_EQ(empty.GetDataSize(193), 0);
    EXPECT_EQ(empty.GetDataSize(0), -1);
    EXPECT_EQ(empty.GetType(0), 0);
}

TEST_F(ChunkyTest, ValuesAreReadRawOrExpandedAndCutOnlyWhenRaw)
{
    Chunk root = Group("Root", {Value("Raw20", Seq(20)), Coded("Coded20", Seq(20)), Value("Three", {7, 8, 9}),
                                Value("One", {7}), Value("Empty", {}), Coded("CodedEmpty", {}),
                                Value("Typed", {1, 2}, 0x05), Group("Kids", {Value("A", {1})})});
    EFileChunkyPlus& f = Open(root);
    const DWORD r = f.GetRootChunk();
    BYTE buf[32] = {};
    // The buffer is larger than the size passed, so the cut comes from the argument: 16 of the 20
    // bytes.
    EXPECT_EQ(f.ReadNamed(r, "Raw20", buf, 16), 16u);
    EXPECT_EQ(0, std::memcmp(buf, Seq(16).data(), 16));
    std::memset(buf, 0xEE, sizeof buf);
    // The same request on the coded twin gives 0, because a coded value is delivered whole or not
    // at all; with room for 20 it succeeds.
    EXPECT_EQ(f.ReadNamed(r, "Coded20", buf, 16), 0u);
    EXPECT_EQ(f.ReadNamed(r, "Coded20", buf, 20), 20u);
    EXPECT_EQ(0, std::memcmp(buf, Seq(20).data(), 20));
    EXPECT_EQ(f.GetValueSize(r, "Coded20"), 20u);
    // This is the stored length, the four-byte size word plus the packed stream, so the test asks
    // only that a stream follows the word.
    EXPECT_GT(f.GetDataSize(f.FindChild(r, "Coded20")), 4);
    EXPECT_EQ(f.GetType(f.FindChild(r, "Coded20")), 0x80);
    EXPECT_EQ(f.GetType(f.FindChild(r, "Typed")), 0x05);
    EXPECT_EQ(f.GetValueSize(r, "Raw20"), 20u);
    EXPECT_EQ(f.GetValueSize(r, "Missing"), 0u);
    EXPECT_EQ(f.GetDataSize(f.FindChild(r, "Kids")), 0);
    EXPECT_EQ(f.ReadNamed(r, "Missing", buf, 16), 0u);

    // The low byte comes first: 7 and 8 make 0x0807, and the third byte is ignored.
    EXPECT_EQ(f.ReadWord(r, "Three", 42), 0x0807);
    // One byte is too few for a word, so the default comes back instead of a half-filled value.
    EXPECT_EQ(f.ReadWord(r, "One", 42), 42);
    EXPECT_EQ(f.ReadWord(r, "Missing", 42), 42);

    std::unique_ptr<ZByteBuffer> block(f.ReadValueBlock(r, "Coded20"));
    ASSERT_TRUE(block);
    EXPECT_EQ(ChunkBytes(block->GetData(), block->GetData() + block->GetSize()), Seq(20));
    // A value that exists but is empty gives null just like a missing one, in both the raw and the
    // coded form.
    EXPECT_EQ(f.ReadValueBlock(r, "Empty"), nullptr);
    EXPECT_EQ(f.ReadValueBlock(r, "CodedEmpty"), nullptr);
    EXPECT_EQ(f.ReadValueBlock(r, "Missing"), nullptr);
}

TEST_F(ChunkyTest, StringsStopAtTheirFirstNulAndAreNeverExpanded)
{
    Chunk root = Group("Root", {Value("Split", {'a', 'b', 0, 'c', 'd'}), Value("NoNul", {'x', 'y', 'z'}),
                                Value("Empty", {}), Coded("Coded", {'q', 0}), Group("Kids", {Value("A", {1})})});
    EFileChunkyPlus& f = Open(root);
    CString text = "unchanged";
    EXPECT_TRUE(f.ReadString(193, "Split", text));
    EXPECT_EQ(text, CString("ab"));
    EXPECT_TRUE(f.ReadString(193, "NoNul", text));
    EXPECT_EQ(text, CString("xyz"));
    // The text is set again so that the three failing reads can be shown to leave it alone.
    text = "unchanged";
    EXPECT_FALSE(f.ReadString(193, "Empty", text));
    EXPECT_FALSE(f.ReadString(193, "Kids", text));
    EXPECT_FALSE(f.ReadString(193, "Missing", text));
    EXPECT_EQ(text, CString("unchanged"));
    // The coded bytes as stored: its size word first.
    EXPECT_TRUE(f.ReadString(193, "Coded", text));
    // The size word for two bytes is stored as 2, 0, 0, 0, so the text ends after its first byte.
    EXPECT_EQ(text, CString("\x02"));
}

TEST_F(ChunkyTest, RectanglesAreFourFloatsWithMissingOnesZero)
{
    // Half a rectangle: two of the four floats.
    ChunkBytes eight;
    PutFloat(eight, 1.5f);
    PutFloat(eight, -2.25f);
    EFileChunkyPlus& f = Open(Group("Root", {Rect("Box", 1, 2, 3.5f, -4), Value("Short", eight)}));
    // Starting from 9 shows that the missing numbers are really written as zero and not merely
    // left alone.
    double r[4] = {9, 9, 9, 9};
    EXPECT_TRUE(f.ReadRect(193, "Box", r));
    EXPECT_EQ(r[0], 1.0);
    EXPECT_EQ(r[2], 3.5);
    EXPECT_EQ(r[3], -4.0);
    EXPECT_TRUE(f.ReadRect(193, "Short", r));
    EXPECT_EQ(r[0], 1.5);
    EXPECT_EQ(r[1], -2.25);
    EXPECT_EQ(r[2], 0.0);
    EXPECT_EQ(r[3], 0.0);
    // A missing rectangle is still a success with zeros, so callers cannot use the result to
    // detect absence.
    EXPECT_TRUE(f.ReadRect(193, "Missing", r));
    EXPECT_EQ(r[0], 0.0);
}

// Coded values that lie about their size, or do not expand to it, give nothing.
TEST_F(ChunkyTest, DamagedCodedValuesPlaceNothing)
{
    ChunkBytes good = QdlgBlock(Seq(100));
    ChunkBytes bigWord = good;
    // The word becomes 0x7F000064, above both the 200-byte buffer and the 64 MiB cap, so it is
    // refused before anything is expanded.
    bigWord[3] = 0x7F;  // claims about 2 GB
    ChunkBytes smallWord = good;
    smallWord[0] = 50;  // the stream holds more than its word
    ChunkBytes largerWord = good;
    largerWord[0] = 101;  // the stream ends before its word
    // Eight bytes leave the size word and only four bytes of the stream.
    ChunkBytes cut(good.begin(), good.begin() + 8);
    // The block is stored as given under type 0x80, so the reader takes these prepared bytes for a
    // coded value.
    auto raw = [](const char* n, ChunkBytes b) { Chunk c = Value(n, std::move(b), 0x80); return c; };
    EFileChunkyPlus& f = Open(Group("Root", {raw("Big", bigWord), raw("Small", smallWord), raw("Larger", largerWord),
                                             raw("Cut", cut), raw("Three", {1, 2, 3}), raw("Good", good)}));
    // With room for 200 bytes, the claims of 50, 100 and 101 all fit, so those cases are decided
    // by the expansion and not by the buffer size.
    std::vector<BYTE> buf(200, 0);
    for (const char* n : {"Big", "Small", "Larger", "Cut", "Three"}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(f.ReadNamed(193, n, buf.data(), 200), 0u);
        // The block reader must also give null where the size word looks reasonable, as with
        // "Small", whose claim of 50 is allocated and then fails to expand.
        std::unique_ptr<ZByteBuffer> block(f.ReadValueBlock(193, n));
        EXPECT_EQ(block, nullptr);
    }
    // A claim above the cap is reported as size 0, so a caller that allocates from this number
    // does not ask for 2 GB.
    EXPECT_EQ(f.GetValueSize(193, "Big"), 0u);
    EXPECT_EQ(f.GetValueSize(193, "Three"), 0u);
    EXPECT_EQ(f.ReadNamed(193, "Good", buf.data(), 200), 100u);
}

// Every header field out of range is read as no chunk, never followed.
TEST_F(ChunkyTest, DamagedChunkHeadersReadAsMissingChunks)
{
    // The damaged chunk sits between two good ones: "Before" must stay reachable, and "After"
    // shows whether the search could step over the damage.
    auto withChild = [](Chunk child) { return Group("Root", {Value("Before", {1}), std::move(child), Value("After", {2})}); };
    auto mod = [](auto fn) { Chunk c = Value("Bad", {5, 6, 7, 8}); fn(c); return c; };
    struct Case {
        const char* what;
        Chunk root;
        bool afterFound;
    } cases[] = {
        {"name length 0", withChild(mod([](Chunk& c) { c.nameLengthOverride = 0; })), false},
        {"negative name length", withChild(mod([](Chunk& c) { c.nameLengthOverride = -3; })), false},
        {"name longer than the chunk", withChild(mod([](Chunk& c) { c.nameLengthOverride = 100; })), false},
        {"size below its header", withChild(mod([](Chunk& c) { c.sizeOverride = 7; })), false},
        {"size 0", withChild(mod([](Chunk& c) { c.sizeOverride = 0; })), false},
        {"size past the file", withChild(mod([](Chunk& c) { c.sizeOverride = 100000; })), false},
        {"size that wraps", withChild(mod([](Chunk& c) { c.sizeOverride = 0xFFFFFFF0u; })), false},
        {"child count past its children", withChild(Group("Bad", {Value("X", {1})})), true},
        {"negative child count", withChild(mod([](Chunk& c) { c.countOverride = -5; })), true},
    };
    // The index refers to the "child count past its children" row, so it must follow any
    // reordering of the table. The chunk claims 30000 children but holds one.
    cases[7].root.children[1].countOverride = 30000;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EFileChunkyPlus& f = Open(c.root);
        EXPECT_NE(f.FindChild(193, "Before"), 0u);
        DWORD bad = f.FindChild(193, "Bad");
        BYTE buf[16];
        if (bad == 0) {
            // The rejected header leaves the short-read status, which tells damage from a name
            // that is simply absent.
            EXPECT_EQ(f.GetLastError(), 7);
        } else {
            EXPECT_EQ(f.FindChild(bad, "Y"), 0u);
            // The results are not compared: with a false count these calls only have to return
            // without leaving the file.
            f.ReadNamed(bad, "X", buf, 16);
            f.GetDataSize(bad);
        }
        // A bad name length or size gives no step to the next chunk, so the search ends there. A
        // bad count leaves the size intact, so "After" is still found.
        EXPECT_EQ(f.FindChild(193, "After") != 0, c.afterFound);
        EXPECT_EQ(f.FindChild(193, "Missing"), 0u);
    }

    // Children that overlap their parent's end are not followed.
    Chunk outer = Group("Outer", {Value("A", Seq(8))});
    ChunkBytes bytes = ChunkFileBytes(Group("Root", {outer, Value("Next", {1})}));
    // The root's header and name take 13 bytes, so "Outer" starts at 206; its own header and
    // six-byte name put child "A" at 220.
    const size_t outerAt = 193 + 8 + 5;
    const size_t childAt = outerAt + 8 + 6;
    // "A" really takes 8 + 2 + 8 = 18 bytes and ends with its parent at 238. Changing the low size
    // byte to 40 makes it claim to end at 260.
    bytes[childAt] = 40;  // the child claims more than its parent holds
    EFileChunkyPlus& f = OpenBytes(bytes);
    DWORD o = f.FindChild(193, "Outer");
    ASSERT_NE(o, 0u);
    EXPECT_EQ(f.FindChild(o, "A"), 0u);
    // The parent's own size is intact, so its sibling is still reached.
    EXPECT_NE(f.FindChild(193, "Next"), 0u);
}

TEST_F(ChunkyTest, TruncationAtEveryByteFailsCleanly)
{
    ChunkPicture pic = MakePicture(4, 2, Seq(8));
    Chunk root = Group("Root", {U16("FileVersion", 259), Group("Tree", {Text("Name", "Pine"), Coded("Data", Seq(40))}),
                                Picture("Pic", pic)});
    ChunkBytes bytes = ChunkFileBytes(root);
    // The cuts start at 193 because a shorter file already fails in Open, and stop one byte before
    // the full length.
    for (size_t n = 193; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        tkx::test::WriteFile(dir / "t.kmx", ChunkBytes(bytes.begin(), bytes.begin() + static_cast<long>(n)));
        EFileChunkyPlus f;
        ASSERT_EQ(f.Open((dir / "t.kmx").c_str()), 0);
        BYTE buf[64];
        CString s;
        // In a cut file this is 0, and the two reads after it must accept that as a parent. Their
        // results are ignored; the point is that they return.
        DWORD tree = f.FindChild(193, "Tree");
        f.ReadNamed(tree, "Data", buf, 64);
        f.ReadString(tree, "Name", s);
        // The root itself reaches past a cut file, so nothing below it is followed.
        EXPECT_EQ(f.ReadWord(193, "FileVersion", 1), 1);
        ZDIB dib;
        f.ReadBitmap(193, "Pic", dib);
        // Holding the result in a unique_ptr frees the cel should one be returned against
        // expectation.
        std::unique_ptr<ZCelDIB> cel(f.ReadCel(193, "Pic"));
        EXPECT_EQ(cel, nullptr);
    }
}

TEST_F(ChunkyTest, PlainPicturesBecomeBitmapsThatPillowReadsBack)
{
    LogCapture log({.categories = {{&GUID_LogCourse, "Course"}}});
    ChunkPicture pic = MakePicture(5, 3, {});
    // The indexes run 1, 17, 33 up to 225, so they fit a byte, differ from one another and avoid
    // 0.
    for (int i = 0; i < 15; ++i)
        pic.pixels.push_back(static_cast<uint8_t>(i * 16 + 1));
    ChunkPicture top = pic;
    // The same pixel bytes are described as top-down, so the finished image must match the plain
    // one if the reader carries the sign through.
    top.height = -3;  // rows stored top first
    ChunkPicture coded = pic;
    coded.codeBits = true;
    ChunkPicture noPalette = pic;
    noPalette.hasPalette = false;
    EFileChunkyPlus& f = Open(Group("Root", {Picture("Plain", pic), Picture("Top", top), Picture("Coded", coded),
                                             Picture("NoPalette", noPalette)}));
    for (const char* name : {"Plain", "Top", "Coded"}) {
        SCOPED_TRACE(name);
        ZDIB dib;
        ASSERT_TRUE(f.ReadBitmap(193, name, dib));
        EXPECT_EQ(dib.GetWidth(), 5);
        EXPECT_EQ(dib.GetHeight(), 3);
        EXPECT_EQ(dib.GetBitCount(), 8);
        const std::string bmp = dir / (std::string(name) + ".bmp");
        CFile out(bmp.c_str(), CFile::modeCreate | CFile::modeWrite);
        ASSERT_TRUE(dib.Save(&out));
        // The file is closed before the script opens it, so the script sees all the bytes.
        out.Close();
        int status = -1;
        const std::string script = dir / "px.py";
        // An independent decoder prints the pixels row by row from the top, so a flipped image or
        // a wrong palette order shows as different text.
        tkx::test::WriteFile(script, std::string("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
                                                 "print(' '.join('%d,%d,%d' % im.getpixel((x, y)) for y in range(im.height) for x in range(im.width)))\n"));
        std::string got = RunCommand(std::string(DebianPython()) + " " + script + " " + bmp, &status);
        ASSERT_EQ(status, 0);
        std::string want;
        // The expected colour follows from the index: 17 gives 8,238,17. The order of pic.pixels
        // is the top-down order the script prints.
        for (uint8_t p : pic.pixels)
            want += (want.empty() ? "" : " ") + std::to_string(p / 2) + "," + std::to_string(255 - p) + "," + std::to_string(p);
        EXPECT_EQ(got, want + "\n");
    }
    // Without the palette flag no "Palette" is read: the colour table is zero.
    ZDIB plain;
    ASSERT_TRUE(f.ReadBitmap(193, "NoPalette", plain));
    // With a palette following the formula above, index 200 would have red 100, so 0 shows that
    // the table was cleared.
    EXPECT_EQ(plain.GetColorTable()[200].rgbRed, 0);
    EXPECT_EQ(log.Logged(), "");
}

TEST_F(ChunkyTest, DamagedPicturesFailWithTheirLineAndLeaveTheBitmap)
{
    LogCapture log({.showTag = false, .categories = {{&GUID_LogCourse, "Course"}}});
    ChunkPicture pic = MakePicture(4, 2, Seq(8));
    // Removes one named child from an otherwise good picture, so a failure can be tied to that
    // child.
    auto without = [&](const char* child) {
        Chunk c = Picture("P", pic);
        std::erase_if(c.children, [&](const Chunk& k) { return k.name == child; });
        return c;
    };
    auto withHeader = [&](auto fn) {
        ChunkPicture p = pic;
        fn(p);
        return Picture("P", p);
    };
    Chunk shortPalette = Picture("P", pic);
    // The palette needs all 1024 bytes; 1000 must be refused rather than padded.
    shortPalette.Find("Palette")->value.resize(1000);
    // The picture is 4 by 2 with 8 pixel bytes, so a count of 9 is more than "Bits" holds and 4 is
    // less than the rows need. Both end in the same logged line.
    struct Case {
        const char* what;
        Chunk picture;
        const char* line;
    } cases[] = {
        {"no header", without("Header"), ""},
        {"no palette", without("Palette"), "EFileChunkyPlus::ReadBitmap: Unable to read all the palette data.\n"},
        {"short palette", shortPalette, "EFileChunkyPlus::ReadBitmap: Unable to read all the palette data.\n"},
        {"no bits", without("Bits"), "EFileChunkyPlus::ReadBitmap: Unable to read all the pixel data.\n"},
        {"count above bits", withHeader([](ChunkPicture& p) { p.byteCountOverride = 9; }),
         "EFileChunkyPlus::ReadBitmap: Unable to read all the pixel data.\n"},
        {"huge count", withHeader([](ChunkPicture& p) { p.byteCountOverride = 0xFFFFFFF0u; }),
         "EFileChunkyPlus::ReadBitmap: Unable to read all the pixel data.\n"},
        {"count below the rows", withHeader([](ChunkPicture& p) { p.byteCountOverride = 4; }),
         "EFileChunkyPlus::ReadBitmap: Unable to read all the pixel data.\n"},
        {"width 0", withHeader([](ChunkPicture& p) { p.width = 0; }), "EFileChunkyPlus::ReadBitmap: Invalid picture size [0,2].\n"},
        {"negative width", withHeader([](ChunkPicture& p) { p.width = -4; }),
         "EFileChunkyPlus::ReadBitmap: Invalid picture size [-4,2].\n"},
        {"height 0", withHeader([](ChunkPicture& p) { p.height = 0; }), "EFileChunkyPlus::ReadBitmap: Invalid picture size [4,0].\n"},
        {"width past the cap", withHeader([](ChunkPicture& p) { p.width = 4097; p.byteCountOverride = 8; }),
         "EFileChunkyPlus::ReadBitmap: Invalid picture size [4097,2].\n"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        EFileChunkyPlus& f = Open(Group("Root", {c.picture}));
        ZDIB dib;
        // A bitmap of another size is put in first, so the width of 3 afterwards shows that the
        // failed read did not replace it.
        dib.Create(8, 3, 3);
        EXPECT_FALSE(f.ReadBitmap(193, "P", dib));
        EXPECT_EQ(dib.GetWidth(), 3);
        // The log is compared before ReadCel runs, because that call goes through the same reader
        // and would log the line again.
        EXPECT_EQ(log.Logged(), c.line);
        std::unique_ptr<ZCelDIB> cel(f.ReadCel(193, "P"));
        EXPECT_EQ(cel, nullptr);
    }
    // A header shorter than 14 bytes reads as zeros past its end: width and height only.
    Chunk shortHeader = Picture("P", pic);
    // Five bytes still cover width and height. The byte count and flags read as 0, so the palette
    // is skipped and 0 is less than the 8 bytes the rows need, which gives the pixel line.
    shortHeader.Find("Header")->value.resize(5);
    EFileChunkyPlus& f = Open(Group("Root", {shortHeader}));
    log.Clear();
    ZDIB dib;
    EXPECT_FALSE(f.ReadBitmap(193, "P", dib));
    EXPECT_EQ(log.Logged(), "EFileChunkyPlus::ReadBitmap: Unable to read all the pixel data.\n");
}

TEST_F(ChunkyTest, SpanPicturesAndCels)
{
    LogCapture log({.showTag = false, .categories = {{&GUID_LogCourse, "Course"}}});
    // Index 0 around a shape: the spans keep only the shape.
    ChunkPicture pic = MakePicture(6, 3,
                                   {0, 3, 4, 0, 0, 0,  //
                                    0, 0, 0, 0, 0, 0,  //
                                    9, 9, 9, 9, 9, 8});
    pic.span = true;
    ChunkPicture coded = pic;
    coded.codeBits = true;
    Chunk withBits = Picture("WithBits", pic);
    // An empty "Bits" would fail the plain reader, so success shows that the span flag selects the
    // other path.
    withBits.Add(Value("Bits", {}));  // never looked at for a span picture
    ChunkPicture plain = pic;
    plain.span = false;
    Chunk shortSpans = Picture("ShortSpans", pic);
    // Three rows need 24 bytes of records; 16 cover two.
    shortSpans.Find("SpanData")->value.resize(16);
    EFileChunkyPlus& f = Open(Group("Root", {Picture("Span", pic), Picture("CodedSpan", coded), withBits,
                                             Picture("Plain", plain), shortSpans}));
    for (const char* name : {"Span", "CodedSpan", "WithBits", "Plain"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<ZCelDIB> cel(f.ReadCel(193, name));
        ASSERT_TRUE(cel);
        ZDIB* dib = cel->GetImage();
        ASSERT_TRUE(dib);
        ASSERT_EQ(dib->GetWidth(), 6);
        ASSERT_EQ(dib->GetHeight(), 3);
        // Bitmap rows lie bottom first, so picture row 0 is bitmap row 2. Rows are stepped by the
        // pitch, which can exceed the width of 6.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(dib->GetBits()[(2 - y) * dib->GetPitch() + x], pic.pixels[y * 6 + x]) << x << "," << y;
        EXPECT_EQ(cel->GetEffects().m_flags & DDBLT_KEYSRCOVERRIDE, DDBLT_KEYSRCOVERRIDE);
        EXPECT_EQ(cel->GetEffects().m_fx.ddckSrcColorkey.dwColorSpaceHighValue, 0u);
        // The pixel at 0,0 has index 0 and lets the hit through; its neighbour at 1,0 has index 3
        // and counts as solid.
        EXPECT_FALSE(cel->HitTest(0, 0));
        EXPECT_TRUE(cel->HitTest(1, 0));
    }
    ZPicTSpan span;
    EXPECT_TRUE(f.ReadBitmapTSpan(f.FindChild(193, "Span"), span));
    // Three 8-byte row records, then the two solid pixels of the first row and the six of the
    // last; the middle row adds none, for 32 bytes in all.
    EXPECT_EQ(span.GetSpans()->GetSize(), 8u * 3 + 2 + 6);
    EXPECT_EQ(log.Logged(), "");
    // Two different checks give the same line: here the data is shorter than one record a row, and
    // in the next call the plain picture has no "SpanData" at all.
    EXPECT_FALSE(f.ReadBitmapTSpan(f.FindChild(193, "ShortSpans"), span));
    EXPECT_FALSE(f.ReadBitmapTSpan(f.FindChild(193, "Plain"), span));
    EXPECT_EQ(log.Logged(), "EFileChunkyPlus::ReadBitmapTSpan: Unable to read span data.\n"
                          "EFileChunkyPlus::ReadBitmapTSpan: Unable to read span data.\n");
}

}  // namespace
