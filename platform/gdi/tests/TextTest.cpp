// Fonts and text: metrics read from the font file, extents, and DrawText/ExtTextOut pixels:
// deterministic, placed by the format flags, clipped and filled as asked.
#include <cstdlib>
#include <sstream>

#include "GdiTestSupport.h"

using namespace gditest;

namespace {

// In this format a pixel reads as 0x00RRGGBB, the reverse of a COLORREF's byte order. The raw
// values compared in these tests are written that way.
const Layout k32{32, true, {0, 0, 0}, "32"};

// A negative height asks for an em size and a positive one for a cell height, as in LOGFONT. The
// caller owns the font and has to select it out of its DCs before deleting it.
HFONT Font(LONG height, LONG weight = FW_NORMAL, const char* face = "Arial")
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    // At most LF_FACESIZE - 1 characters are copied into a zeroed struct, so a longer name is cut
    // and still ends in a zero.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// The font file's own numbers, read by a small reader of its tables: units per em, OS/2
// average width and Windows ascent and descent, hhea line gap.
std::vector<int> FontNumbers(const std::string& file)
{
    // Font files are big-endian, with a 16-byte record per table from offset 12 on. The five
    // numbers are printed in the order that MetricsComeFromTheFontFile picks them by index. The
    // Windows descent is unsigned, a distance below the baseline, so it can be added to the
    // ascent.
    std::string script =
        "import struct, sys\nd = open(sys.argv[1], 'rb').read()\nn = struct.unpack('>H', d[4:6])[0]\nt = {}\n"
        "for i in range(n):\n    tag, cs, off, ln = struct.unpack('>4sIII', d[12 + 16 * i:28 + 16 * i]); t[tag] = off\n"
        "h = t[b'head']; o = t[b'OS/2']; hh = t[b'hhea']\n"
        "print(struct.unpack('>H', d[h + 18:h + 20])[0], struct.unpack('>h', d[o + 2:o + 4])[0],\n"
        "      *struct.unpack('>HH', d[o + 74:o + 78]), struct.unpack('>h', d[hh + 8:hh + 10])[0])\n";
    tkx::test::TempDir dir;
    tkx::test::WriteFile(dir / "tables.py", script);
    // The exit status is not asked for. A failed script yields fewer numbers, which the caller
    // catches by requiring exactly five.
    std::istringstream in(tkx::test::RunCommand(std::string(tkx::test::DebianPython()) + " " + (dir / "tables.py") + " " + file));
    std::vector<int> v;
    int x;
    while (in >> x)
        v.push_back(x);
    return v;
}

struct Ink {
    int pixels = 0;
    // The box starts inside out, so the first pixel found sets all four sides. Without ink it
    // stays that way, which is why tests also look at the pixel count.
    RECT box{1 << 20, 1 << 20, -1, -1};
};

// The background is a raw pixel value of the DIB, as Get returns it, not a COLORREF.
Ink InkOf(const Dib& d, DWORD background)
{
    Ink ink;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            if (d.Get(x, y) != background) {
                ++ink.pixels;
                ink.box.left = std::min<LONG>(ink.box.left, x);
                ink.box.top = std::min<LONG>(ink.box.top, y);
                // Right and bottom lie one past the last pixel, as in a RECT, so they compare
                // directly with the rectangles given to the drawing calls.
                ink.box.right = std::max<LONG>(ink.box.right, x + 1);
                ink.box.bottom = std::max<LONG>(ink.box.bottom, y + 1);
            }
    return ink;
}

// Lists the pixels row by row from the top, so two DIBs of the same size can be compared in one
// check.
std::vector<DWORD> Pixels(const Dib& d)
{
    std::vector<DWORD> v;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            v.push_back(d.Get(x, y));
    return v;
}

// White reads back as 0xFFFFFF in the 32-bit DIBs used here, the background value that the ink and
// colour checks expect.
void Clear(Dib& d) { PatBlt(d.dc, 0, 0, d.width, d.height, WHITENESS); }

}  // namespace

TEST(Text, MetricsComeFromTheFontFile)
{
    std::vector<int> n = FontNumbers(tkx::gdi::FontFile());
    ASSERT_EQ(n.size(), 5u);
    double upem = n[0], avg = n[1], ascent = n[2], descent = n[3], gap = n[4];
    // Adding a half and cutting off rounds to nearest for values that are not negative.
    auto round = [](double v) { return LONG(v + 0.5); };
    HDC dc = CreateCompatibleDC(nullptr);
    for (LONG height : {-9, -12, -13, -16, -24, -40, 14, 20, 33}) {
        SCOPED_TRACE(height);
        HFONT f = Font(height);
        HGDIOBJ old = SelectObject(dc, f);
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetrics(dc, &tm));
        // A negative height gives the pixels per em directly. A positive one is the whole cell,
        // ascent plus descent, and has to be converted: with 2048 units per em and a cell of 2288
        // units, height 20 gives 20 * 2048 / 2288, about 17.9 pixels per em.
        double ppem = height < 0 ? -height : height * upem / (ascent + descent);
        EXPECT_EQ(tm.tmAscent, round(ascent * ppem / upem));
        // For an em size, ascent and descent are rounded separately and the height is their sum.
        // For a cell height the total must be exact, so the descent is what the rounded ascent
        // leaves over and may differ from its own rounding.
        if (height < 0) {
            EXPECT_EQ(tm.tmDescent, round(descent * ppem / upem));
            // Internal leading is the cell height less the em size, and height is negative here: a
            // cell of 18 at -16 leaves 2.
            EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight + height);
        } else {
            EXPECT_EQ(tm.tmHeight, height);
        }
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_EQ(tm.tmAveCharWidth, round(avg * ppem / upem));
        EXPECT_EQ(tm.tmExternalLeading, round(gap * ppem / upem));
        EXPECT_EQ(tm.tmOverhang, 0);
        EXPECT_EQ(tm.tmWeight, FW_NORMAL);
        // TMPF_FIXED_PITCH has the opposite sense of its name: the bit is set for fonts of
        // variable pitch, as expected here.
        EXPECT_EQ(tm.tmPitchAndFamily & (TMPF_FIXED_PITCH | TMPF_TRUETYPE), TMPF_FIXED_PITCH | TMPF_TRUETYPE);
        SelectObject(dc, old);
        DeleteObject(f);
    }
    DeleteDC(dc);
}

TEST(Text, ExtentsAddUpAndFollowTheGlyphs)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT f = Font(-16);
    SelectObject(dc, f);
    TEXTMETRICA tm{};
    GetTextMetrics(dc, &tm);
    SIZE a{}, b{}, ab{}, none{};
    ASSERT_TRUE(GetTextExtentPoint32(dc, "Golf", 4, &a));
    ASSERT_TRUE(GetTextExtentPoint32(dc, " Course", 7, &b));
    ASSERT_TRUE(GetTextExtentPoint32(dc, "Golf Course", 11, &ab));
    ASSERT_TRUE(GetTextExtentPoint32(dc, "", 0, &none));
    // The sum holds only if advances are whole pixels and no pair is adjusted across the join
    // between "f" and the space.
    EXPECT_EQ(ab.cx, a.cx + b.cx);
    EXPECT_EQ(ab.cy, tm.tmHeight);
    EXPECT_EQ(none.cx, 0);
    SIZE thin{}, wide{};
    GetTextExtentPoint32(dc, "iiii", 4, &thin);
    GetTextExtentPoint32(dc, "WWWW", 4, &wide);
    // A fixed-pitch face would make these equal, so this also shows that a proportional font is in
    // use.
    EXPECT_LT(thin.cx, wide.cx);
    // A negative length must be refused, not taken as "up to the terminating zero" the way
    // DrawText takes -1.
    EXPECT_FALSE(GetTextExtentPoint32(dc, "x", -1, &a));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
    DeleteDC(dc);
}

TEST(Text, DrawTextGivesTheSamePixelsEveryTime)
{
    const char* text = "Pine Valley\r\nHole 7\tPar 4";
    std::vector<DWORD> first;
    for (int run = 0; run < 3; ++run) {
        Dib d(k32, 160, 60);
        Clear(d);
        // Runs 0 and 2 leave the weight at 0, "don't care", and run 1 asks for FW_NORMAL. The
        // pixels have to match all the same.
        HFONT f = Font(-14, run == 1 ? FW_NORMAL : 0);  // a new font object each time
        SelectObject(d.dc, f);
        SetTextColor(d.dc, RGB(0, 0, 128));
        RECT r{4, 4, 156, 56};
        int height = DrawText(d.dc, text, -1, &r, DT_EXPANDTABS);
        TEXTMETRICA tm{};
        GetTextMetrics(d.dc, &tm);
        // The result is the height of the two lines, not of the box; the carriage return and line
        // feed count as a single break.
        EXPECT_EQ(height, 2 * tm.tmHeight);
        Ink ink = InkOf(d, 0xFFFFFF);
        EXPECT_GT(ink.pixels, 100);
        EXPECT_GE(ink.box.left, 4);
        EXPECT_GE(ink.box.top, 4);
        EXPECT_LE(ink.box.bottom, 4 + 2 * tm.tmHeight);
        // The text colour RGB(0, 0, 128) reads as 0x000080 in the DIB. Any third value would be a
        // blended edge.
        for (DWORD v : Pixels(d))
            ASSERT_TRUE(v == 0xFFFFFF || v == 0x000080) << std::hex << v;  // unsmoothed
        if (run == 0)
            first = Pixels(d);
        else
            EXPECT_EQ(Pixels(d), first);
        SelectObject(d.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(f);
    }
    // Another run of the program draws the same pixels: this test, started again, compares.
    std::vector<unsigned char> bytes(first.size() * 4);
    std::memcpy(bytes.data(), first.data(), bytes.size());
    // With the variable set, this process is the second run: it compares with the file and returns
    // before the part that starts a process, so the test does not go on launching itself.
    if (const char* earlier = std::getenv("TKX_TEXT_PIXELS")) {
        EXPECT_EQ(tkx::test::ReadFile(earlier), bytes);
        return;
    }
    tkx::test::TempDir dir;
    tkx::test::WriteFile(dir / "pixels", bytes);
    // Starting from -1 keeps the check below from passing if the command leaves the status unset.
    int status = -1;
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The filter limits the second run to this one test. Its output is thrown away, so the exit
    // status, non-zero when a test failed, is what carries the result.
    tkx::test::RunCommand("TKX_TEXT_PIXELS='" + (dir / "pixels") + "' '" + self +
                              "' --gtest_filter=Text.DrawTextGivesTheSamePixelsEveryTime >/dev/null 2>&1",
                          &status);
    EXPECT_EQ(status, 0);
}

TEST(Text, DrawTextPlacesLinesByItsFormat)
{
    // The expected placement is given apart from the flags because the two can differ: DT_VCENTER
    // has an effect only together with DT_SINGLELINE, so alone it is expected at the top.
    struct Case {
        const char* name;
        UINT format;
        int horizontal;  // -1 left, 0 centred, 1 right
        int vertical;    // -1 top, 0 centred, 1 bottom
    } cases[] = {
        {"left top", DT_LEFT, -1, -1},
        {"centre", DT_CENTER | DT_SINGLELINE, 0, -1},
        {"right", DT_RIGHT | DT_SINGLELINE, 1, -1},
        {"vcentre single", DT_VCENTER | DT_SINGLELINE, -1, 0},
        {"bottom single", DT_BOTTOM | DT_SINGLELINE, -1, 1},
        {"vcentre alone stays at the top", DT_VCENTER, -1, -1},
        {"centre both", DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dib d(k32, 200, 80);
        Clear(d);
        HFONT f = Font(-16);
        SelectObject(d.dc, f);
        TEXTMETRICA tm{};
        GetTextMetrics(d.dc, &tm);
        SIZE ext{};
        GetTextExtentPoint32(d.dc, "Fairway", 7, &ext);
        RECT r{10, 5, 190, 75};
        int ret = DrawText(d.dc, "Fairway", -1, &r, c.format);
        // The box is 180 wide and 70 high. For a text 52 wide and 18 high, centring gives left 10
        // + 64 = 74 and top 5 + 26 = 31, while right and bottom alignment give 138 and 57.
        int left = c.horizontal < 0 ? 10 : c.horizontal == 0 ? 10 + (180 - ext.cx) / 2 : 190 - ext.cx;
        int top = c.vertical < 0 ? 5 : c.vertical == 0 ? 5 + (70 - tm.tmHeight) / 2 : 75 - tm.tmHeight;
        // The same text output at the expected cell gives the same pixels.
        Dib e(k32, 200, 80);
        Clear(e);
        SelectObject(e.dc, f);
        ExtTextOut(e.dc, left, top, 0, nullptr, "Fairway", 7, nullptr);
        EXPECT_EQ(Pixels(d), Pixels(e));
        // For a single line centred or set at the bottom, DrawText returns the distance from the
        // top of the box to the bottom of the text. With a text height of 18 that is 31 + 18 - 5 =
        // 44 centred and 70, the full box, at the bottom. Otherwise it is the line height.
        EXPECT_EQ(ret, (c.format & DT_SINGLELINE) && c.vertical >= 0 ? top + tm.tmHeight - 5 : tm.tmHeight);
        // The font is selected in both DCs and has to leave both before it is deleted.
        SelectObject(d.dc, GetStockObject(SYSTEM_FONT));
        SelectObject(e.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(f);
    }
}

TEST(Text, ExpandedTabsDrawAsBlankSpaceToTheNextStop)
{
    Dib d(k32, 300, 30), e(k32, 300, 30);
    HFONT f = Font(-16);
    for (Dib* dib : {&d, &e})
        SelectObject(dib->dc, f);
    TEXTMETRICA tm{};
    GetTextMetrics(d.dc, &tm);
    SIZE hole{};
    GetTextExtentPoint32(d.dc, "Hole", 4, &hole);
    // Stops lie 8 average characters apart, and the tab moves to the first one strictly after the
    // text. With stops every 56 pixels, a text of 34 goes on at 56, and one ending exactly at 56
    // goes on at 112.
    int tab = 8 * tm.tmAveCharWidth, stop = (hole.cx / tab + 1) * tab;
    // Where `after` is empty, the picture must show the text before the tab and nothing else, so a
    // tab drawn as a glyph would fail.
    struct Case {
        const char* text;
        const char* before;  // drawn at the left, then `after` at the tab stop
        const char* after;
    } cases[] = {{"\t", "", ""}, {"Hole\t7", "Hole", "7"}, {"Hole\t", "Hole", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Clear(d);
        Clear(e);
        RECT r{0, 0, 300, 30};
        DrawText(d.dc, c.text, -1, &r, DT_EXPANDTABS);
        // The box given to DrawText starts at 0, so stops counted from its left edge are also x
        // positions in the DIB.
        ExtTextOut(e.dc, 0, 0, 0, nullptr, c.before, UINT(std::strlen(c.before)), nullptr);
        ExtTextOut(e.dc, stop, 0, 0, nullptr, c.after, UINT(std::strlen(c.after)), nullptr);
        EXPECT_EQ(Pixels(d), Pixels(e));
    }
    for (Dib* dib : {&d, &e})
        SelectObject(dib->dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(Text, CalcRectMeasuresTabsPrefixesBreaksAndLines)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT f = Font(-12);
    SelectObject(dc, f);
    TEXTMETRICA tm{};
    GetTextMetrics(dc, &tm);
    // Expected widths are measured with the font selected in dc, so the font must be selected
    // before the table below is built.
    auto width = [&](const char* s) {
        SIZE e{};
        GetTextExtentPoint32(dc, s, int(std::strlen(s)), &e);
        return int(e.cx);
    };
    // The box widths sit close to the limits. "aaa bbb" plus one pixel holds two words but not the
    // third, and the space at the break adds nothing to the width. One pixel less than "green
    // fairway" forces the break before "fairway". A word wider than the box is not split; the
    // rectangle grows to it instead. With DT_SINGLELINE the line feed takes no width, hence
    // "onetwo".
    struct Case {
        const char* name;
        const char* text;
        UINT format;
        int boxWidth;
        int wantWidth, wantLines;
    } cases[] = {
        {"tab expanded to the next stop", "a\tb", DT_EXPANDTABS, 400, 8 * tm.tmAveCharWidth + width("b"), 1},
        {"prefix removed", "&File", 0, 400, width("File"), 1},
        {"double prefix", "Tee && Green", 0, 400, width("Tee & Green"), 1},
        {"no prefix", "&File", DT_NOPREFIX, 400, width("&File"), 1},
        {"own line ends", "one\ntwo two\r\nthree", 0, 400, width("two two"), 3},
        {"single line keeps one line", "one\ntwo", DT_SINGLELINE, 400, width("onetwo"), 1},
        {"word break", "aaa bbb ccc", DT_WORDBREAK, width("aaa bbb") + 1, width("aaa bbb"), 2},
        {"word break gives the widest line", "tee green fairway", DT_WORDBREAK, width("green fairway") - 1,
         std::max(width("tee green"), width("fairway")), 2},
        {"word break of a short text", "tee", DT_WORDBREAK, 400, width("tee"), 1},
        {"word break with own line ends", "rough\nout of bounds", DT_WORDBREAK, width("out of") + 2,
         std::max(width("rough"), std::max(width("out of"), width("bounds"))), 3},
        {"long word stays whole", "abcdefghij", DT_WORDBREAK, width("abc"), width("abcdefghij"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The box starts at (3, 2), so code that stored plain sizes in right and bottom would fail
        // the differences below.
        RECT r{3, 2, 3 + c.boxWidth, 500};
        // DT_CALCRECT draws nothing and writes the measured size back into r, replacing the
        // generous bottom of 500.
        int h = DrawText(dc, c.text, -1, &r, c.format | DT_CALCRECT);
        EXPECT_EQ(h, c.wantLines * tm.tmHeight);
        EXPECT_EQ(r.bottom - r.top, c.wantLines * tm.tmHeight);
        EXPECT_EQ(r.right - r.left, c.wantWidth);
    }
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
    DeleteDC(dc);
}

TEST(Text, OpaqueAndClippedOutput)
{
    Dib d(k32, 120, 40);
    Clear(d);
    HFONT f = Font(-20);
    SelectObject(d.dc, f);
    SetBkColor(d.dc, RGB(0, 255, 0));
    // An opaque output of nothing still fills its rectangle.
    RECT fill{5, 5, 25, 15};
    EXPECT_TRUE(ExtTextOut(d.dc, 5, 5, ETO_OPAQUE, &fill, "", 0, nullptr));
    Ink green = InkOf(d, 0xFFFFFF);
    // 20 by 10 pixels: right and bottom of the rectangle are not filled.
    EXPECT_EQ(green.pixels, 200);
    EXPECT_EQ(green.box.left, 5);
    EXPECT_EQ(green.box.bottom, 15);
    // Clipped text stays inside its rectangle; transparent mode leaves the background.
    Clear(d);
    // The background colour is still green and a DC starts out opaque, so without this call the
    // text cell would be filled inside the clip.
    SetBkMode(d.dc, TRANSPARENT);
    RECT clip{10, 10, 30, 18};
    // The text starts at (8, 4), left of and above the clip rectangle, so the left and top edges
    // have to cut as well.
    ExtTextOut(d.dc, 8, 4, ETO_CLIPPED, &clip, "WWWW", 4, nullptr);
    Ink ink = InkOf(d, 0xFFFFFF);
    EXPECT_GT(ink.pixels, 0);
    EXPECT_GE(ink.box.left, 10);
    EXPECT_GE(ink.box.top, 10);
    EXPECT_LE(ink.box.right, 30);
    EXPECT_LE(ink.box.bottom, 18);
    for (DWORD v : Pixels(d))
        EXPECT_NE(v, 0x00FF00u);
    // Opaque mode fills the text cell with the background colour.
    Clear(d);
    SetBkMode(d.dc, OPAQUE);
    TextOut(d.dc, 0, 0, "ab", 2);
    SIZE ext{};
    GetTextExtentPoint32(d.dc, "ab", 2, &ext);
    int cell = 0;
    // Both the green background and the text colour differ from white, so the count covers the
    // whole cell. It equals width times height only if no glyph reaches outside the cell.
    for (DWORD v : Pixels(d))
        cell += v != 0xFFFFFF;
    EXPECT_EQ(cell, ext.cx * ext.cy);
    SelectObject(d.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(Text, TheFontFileSettingReplacesTheFace)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // The path is kept so that the end of the test can tell whether the default has come back.
    std::string sans = tkx::gdi::FontFile();
    EXPECT_NE(sans.find("LiberationSans-Regular.ttf"), std::string::npos);
    HFONT before = Font(-30);
    SelectObject(dc, before);
    TEXTMETRICA a{};
    GetTextMetrics(dc, &a);
    std::string mono = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";
    // The setting is made before the next font is created. That font still asks for Arial, so a
    // change in its metrics comes from the file and not from the face name.
    tkx::gdi::SetFontFile(mono);
    EXPECT_EQ(tkx::gdi::FontFile(), mono);
    HFONT after = Font(-30);
    SelectObject(dc, after);
    TEXTMETRICA b{};
    GetTextMetrics(dc, &b);
    SIZE i{}, w{};
    GetTextExtentPoint32(dc, "i", 1, &i);
    GetTextExtentPoint32(dc, "W", 1, &w);
    // The narrowest and the widest letter now take the same advance.
    EXPECT_EQ(i.cx, w.cx);  // a fixed-pitch file now
    EXPECT_NE(a.tmAveCharWidth, b.tmAveCharWidth);
    // The setting outlives this test within the process, so it has to be undone here and again at
    // the end, or later tests would measure with the wrong file.
    tkx::gdi::SetFontFile("");
    EXPECT_EQ(tkx::gdi::FontFile(), sans);
    // A file that cannot be read leaves plain cell metrics and draws nothing.
    tkx::gdi::SetFontFile("/nonexistent/font.ttf");
    HFONT missing = Font(-10);
    SelectObject(dc, missing);
    TEXTMETRICA m{};
    EXPECT_TRUE(GetTextMetrics(dc, &m));
    // Without a readable font there is no ascent or descent to add, so a height of -10 gives a
    // cell of exactly 10.
    EXPECT_EQ(m.tmHeight, 10);
    tkx::gdi::SetFontFile("");
    // Selecting the stock font frees the last of the three fonts. The other two left the DC when
    // their successors were selected, so all three can be deleted.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    for (HFONT h : {before, after, missing})
        DeleteObject(h);
    DeleteDC(dc);
}
