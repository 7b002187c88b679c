// Text forms: line breaking (fixed-pitch font, so a room of n characters is an exact width),
// drawing equal to the lines drawn by hand, clicks falling through, record and customization.
#include <gtest/gtest.h>

#include <cstring>

#include "WidgetTestSupport.h"
#include "ZTestMaster.h"
#include "foundation/gdi/TKXDrawText.h"
#include "framework/forms/ZCustomizeForm.h"
#include "framework/widgets/ZITextForm.h"
#include "framework/widgets/ZWidgetText.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

using namespace widget_test;
using tkx::test::ZTestForm;
using tkx::test::ZTestMaster;

namespace {

using Label = Placed<ZITextForm>;

// Only the face and pitch are replaced; height, weight and the rest stay those of the default
// widget font.
LOGFONTA MonoFont()
{
    LOGFONTA font = TKX_DefaultWidgetFont();
    std::strcpy(font.lfFaceName, "Liberation Mono");
    font.lfPitchAndFamily = FIXED_PITCH;
    return font;
}

// The metrics are copied out, so the temporary font can go when the function returns.
TEXTMETRICA MetricsOf(const LOGFONTA& logFont)
{
    CFont font;
    font.CreateFontIndirect(&logFont);
    TEXTMETRICA tm;
    TKX_GetFontMetrics(&font, &tm);
    return tm;
}

// The lines NextLine cuts from the text for a form `room` characters wide.
std::vector<std::string> Lines(const char* text, int room, bool zeroWidth = false)
{
    ZTestMaster master;
    ZSurfaceDrawGuard guard(master.GetDrawSurface());
    const LOGFONTA logFont = MonoFont();
    CFont font;
    font.CreateFontIndirect(&logFont);
    TEXTMETRICA tm;
    TKX_GetFontMetrics(&font, &tm);
    // The previous font is kept and selected again before returning, because the local font is
    // destroyed before the guard gives up the DC, and a font must not be deleted while selected.
    HGDIOBJ old = ::SelectObject(guard.GetDC(), static_cast<HFONT>(font));
    Label label;
    label.Place({0, 0, room * tm.tmAveCharWidth, 100});
    // The metrics are zeroed only after the form was placed, so the form keeps its true width
    // while NextLine sees an average width of 0.
    if (zeroWidth) {
        tm.tmAveCharWidth = 0;
        tm.tmOverhang = 0;
    }
    CString remaining = text;
    std::vector<std::string> out;
    // NextLine removes what it returns from the remaining text. The limit of 10 rounds ends the
    // loop even if a call were to consume nothing.
    for (int i = 0; i < 10 && !remaining.IsEmpty(); ++i)
        out.push_back(static_cast<LPCSTR>(label.NextLine(guard.GetDC(), remaining, tm)));
    ::SelectObject(guard.GetDC(), old);
    return out;
}

}  // namespace

// The other tests compute widths as characters times tmAveCharWidth, which holds only if narrow,
// wide and mixed strings of eight characters all measure the same.
TEST(TextForm, FixedPitchFontHasOneWidth)
{
    const LOGFONTA logFont = MonoFont();
    const TEXTMETRICA tm = MetricsOf(logFont);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    ZTestMaster master;
    ZSurfaceDrawGuard guard(master.GetDrawSurface());
    CFont font;
    font.CreateFontIndirect(&logFont);
    HGDIOBJ old = ::SelectObject(guard.GetDC(), static_cast<HFONT>(font));
    for (const char* text : {"iiiiiiii", "WWWWWWWW", "Hello wo"}) {
        SIZE extent;
        ::GetTextExtentPoint32(guard.GetDC(), text, 8, &extent);
        EXPECT_EQ(extent.cx, 8 * tm.tmAveCharWidth) << text;
    }
    ::SelectObject(guard.GetDC(), old);
}

TEST(TextForm, NextLineTable)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        int room;
        bool zeroWidth;
        V lines;
    };
    // In a room of 8, "Hello wo" would fit, but the cut goes back to the space, giving "Hello" and
    // then "world" without the space. A word longer than the room has no space to go back to and
    // is cut at the last character that fits.
    const Case cases[] = {
        {"Hello world", 8, false, {"Hello", "world"}},
        {"one\ntwo", 10, false, {"one", "two"}},
        {"abcdefghijkl", 5, false, {"abcde", "fghij", "kl"}},  // a long word cut where it fits
        {"Hello world", 11, false, {"Hello world"}},
        {"Hello   \t", 20, false, {"Hello"}},                 // trailing white space dropped
        {"ab cd\nef", 8, false, {"ab cd", "ef"}},
        {"Hello world", 8, true, {"Hello", "world"}},          // average width 0 counts as 1
        {"abcdefghijkl", 5, true, {"abcde", "fghij", "kl"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lines(c.text, c.room, c.zeroWidth), c.lines) << c.text << " room " << c.room;
}

TEST(TextForm, DrawsTheLinesThatDrawTextDraws)
{
    const LOGFONTA logFont = MonoFont();
    const TEXTMETRICA tm = MetricsOf(logFont);
    // Eight characters wide and two and a half lines high. The text breaks into "Hello", "world"
    // and "and more", and the third line would need three full heights, so only two are drawn.
    const RECT bounds = {10, 10, 10 + 8 * tm.tmAveCharWidth, 10 + 2 * tm.tmHeight + tm.tmHeight / 2};
    // Two masters give two separate surfaces of equal size, one for the form and one for the
    // reference drawing.
    ZTestMaster drawn{SIZE{160, 120}}, expected{SIZE{160, 120}};
    const RECT all = {0, 0, 160, 120};
    drawn.GetDrawSurface()->FillRect(&all, WHITENESS);
    expected.GetDrawSurface()->FillRect(&all, WHITENESS);

    Label label;
    label.Place(bounds);
    label.SetFont(logFont);
    label.SetText("Hello world and more");  // the third line does not fit
    label.SetColour(RGB(255, 0, 0));
    label.DrawSelf(drawn.GetDrawSurface(), &all);
    {
        // The inner block ends the guard's hold on the surface before its pixels are read below.
        ZSurfaceDrawGuard guard(expected.GetDrawSurface());
        HDC dc = guard.GetDC();
        CFont font;
        font.CreateFontIndirect(&logFont);
        HGDIOBJ old = ::SelectObject(dc, static_cast<HFONT>(font));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(255, 0, 0));
        RECT r = bounds;
        ::DrawText(dc, "Hello", -1, &r, 0);
        // The second line starts exactly one tmHeight lower, which is the line step the form has
        // to use as well.
        r.top += tm.tmHeight;
        ::DrawText(dc, "world", -1, &r, 0);
        ::SelectObject(dc, old);
    }
    // The first counter takes every pixel of the form's surface that is not white. It keeps the
    // comparison from passing when both surfaces are blank.
    int red = 0, differ = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            const COLORREF p = drawn.pixel(x, y);
            red += p != RGB(255, 255, 255);
            differ += p != expected.pixel(x, y);
        }
    EXPECT_GT(red, 20);
    EXPECT_EQ(differ, 0);

    // Opaque: the bounds filled with the background colour first.
    label.SetTransparent(0);
    label.DrawSelf(drawn.GetDrawSurface(), &all);
    EXPECT_EQ(drawn.pixel(bounds.right - 1, bounds.bottom - 1), RGB(255, 255, 255));
}

TEST(TextForm, StartedLabelLetsClicksThrough)
{
    ZTestMaster master;
    ZTestForm world("world", {0, 0, 640, 480}, RGB(0, 0, 0));
    auto* below = new ZTestForm("below", {0, 0, 100, 100}, RGB(0, 0, 255));
    auto* label = new Label;
    label->Place({10, 10, 90, 30});
    world.InsertChild(below, -1);
    world.InsertChild(label, -1);
    world.SetParentTree(nullptr);
    world.SetMaster(&master);
    master.SetWorld(&world);
    const POINT p = {20, 20};
    // Before the start the label is hit, since it was inserted after the other form and lies over
    // it.
    EXPECT_EQ(world.FormFromPoint(&p), label);
    world.Start();
    EXPECT_EQ(world.FormFromPoint(&p), below);
    // Asked directly, the label still reports a hit after the start; it is the search from the
    // world that passes over it.
    EXPECT_EQ(label->HitTest(&p), label);
    world.Stop();
}

TEST(TextForm, RecordAndCustomization)
{
    Label label;
    label.SetText("Hi");
    label.SetColour(RGB(1, 2, 3));
    label.SetFont(MonoFont());
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        label.Serialize(ar);
        // Closing flushes the buffered bytes, so the length taken below covers the whole record.
        ar.Close();
    }
    const ULONGLONG size = file.GetLength();
    file.SeekToBegin();
    ZITextForm back;
    {
        CArchive ar(&file, CArchive::load);
        back.Serialize(ar);
    }
    EXPECT_EQ(back.GetText(), "Hi");
    EXPECT_STREQ(back.GetLogFont().lfFaceName, "Liberation Mono");

    // A record cut inside the font fails with an archive error.
    for (ULONGLONG cut : {size - 1, size - 12, size - 40}) {
        file.SetLength(cut);
        file.SeekToBegin();
        ZITextForm partial;
        CArchive ar(&file, CArchive::load);
        bool failed = false;
        try {
            partial.Serialize(ar);
        } catch (CArchiveException* e) {
            // MFC exceptions are caught by pointer and released with Delete, not with the delete
            // operator.
            e->Delete();
            failed = true;
        }
        EXPECT_TRUE(failed) << cut;
    }

    ZCustomizeForm* c = label.CreateCustomization();
    // The kind is asserted first because the static_cast below relies on it.
    ASSERT_TRUE(c && c->IsKindOf(RUNTIME_CLASS(ZCustomizeTextForm)));
    label.SaveCustomization(c);
    EXPECT_EQ(static_cast<ZCustomizeTextForm*>(c)->m_strText, "Hi");
    ZITextForm other;
    other.ApplyCustomization(c);
    EXPECT_EQ(other.GetText(), "Hi");
    EXPECT_STREQ(other.GetLogFont().lfFaceName, "Liberation Mono");
    // The customization object belongs to the caller of CreateCustomization; the second label
    // keeps no hold on it after applying it.
    delete c;
}
