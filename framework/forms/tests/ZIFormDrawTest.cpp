// Form drawing: the two passes over overlapping forms checked pixel by pixel against a model,
// dirty collection and clipped redraws, visible regions, and the debug frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZTestMaster.h"
#include "imaging/surfaces/ZSurfaceDIB.h"

using tkx::test::ZTestForm;
using tkx::test::ZTestMaster;

namespace {

using Log = std::vector<std::string>;

constexpr COLORREF kWhite = RGB(255, 255, 255);

// world 160 x 120 (white background) -> a, b (overlapping), c inside b
struct DrawScene {
    Log events;
    ZTestMaster master{SIZE{160, 120}};
    ZTestForm world{"world", RECT{0, 0, 160, 120}, RGB(200, 200, 200), &events};
    ZTestForm *a, *b, *c;
    DrawScene()
    {
        world.m_background = kWhite;
        world.m_colour = kWhite;
        a = new ZTestForm("a", RECT{10, 10, 70, 60}, RGB(255, 0, 0), &events);
        b = new ZTestForm("b", RECT{40, 30, 120, 90}, RGB(0, 255, 0), &events);
        c = new ZTestForm("c", RECT{50, 40, 60, 50}, RGB(0, 0, 255), &events);
        world.InsertChild(a, -1);
        world.InsertChild(b, -1);
        b->InsertChild(c, -1);
        world.SetParentTree(nullptr);
        world.SetMaster(&master);
        master.SetWorld(&world);
        world.Start();
    }
    // The picture the tree should give: painter's order, hidden forms (and their subtrees) left out.
    COLORREF Model(int x, int y)
    {
        COLORREF out = kWhite;
        const POINT p = {x, y};
        for (ZTestForm* f : {a, b, c}) {
            if (f->IsVisibleInTree() && ::PtInRect(&f->GetBounds(), p))
                out = f->m_colour;
        }
        return out;
    }
    int Mismatches()
    {
        int bad = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                bad += master.pixel(x, y) != Model(x, y);
        return bad;
    }
};

}  // namespace

TEST(FormDrawing, PassesDrawLaterFormsOverEarlierOnesAndSkipHiddenSubtrees)
{
    DrawScene s;
    s.master.drawAll();
    EXPECT_EQ(s.Mismatches(), 0);
    EXPECT_EQ(s.events, (Log{"world draw", "a draw", "b draw", "c draw"}));

    // Hidden b: its child c is hidden in the tree too, and neither draws its content.
    s.b->Hide();
    s.events.clear();
    s.master.drawAll();
    EXPECT_EQ(s.events, (Log{"world draw", "a draw"}));
    EXPECT_EQ(s.Mismatches(), 0);
    EXPECT_EQ(s.master.pixel(100, 80), kWhite);
}

TEST(FormDrawing, DirtyAreasAreCollectedFromTheTreeAndRedrawnClipped)
{
    DrawScene s;
    s.master.drawAll();
    // A marker outside anything that changes: a clipped redraw leaves it alone.
    tkx::test::FillSurfaceRect(s.master.GetDrawSurface(), RECT{150, 110, 151, 111}, RGB(9, 9, 9));
    s.a->MoveTo(20, 70);  // from (10,10,70,60) to (20,70,80,120)
    s.c->Hide();          // dirty in c, a hidden form: collected all the same
    const std::vector<RECT> drawn = s.master.draw();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(s.master.pixel(150, 110), RGB(9, 9, 9));
    EXPECT_EQ(s.master.pixel(15, 15), kWhite);
    EXPECT_EQ(s.master.pixel(25, 100), RGB(255, 0, 0));
    EXPECT_EQ(s.master.pixel(55, 45), RGB(0, 255, 0));
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) {
            if (x == 150 && y == 110)
                continue;
            ASSERT_EQ(s.master.pixel(x, y), s.Model(x, y)) << x << "," << y;
        }
    }
    // Everything is clean afterwards; nothing more to draw.
    EXPECT_TRUE(s.master.draw().empty());
}

TEST(FormDrawing, TakeDirtyRectHandsOnTheBoundsAndLeavesTheFormClean)
{
    ZIForm f;
    RECT r1 = {0, 0, 10, 10}, r2 = {50, 50, 60, 60};
    f.Invalidate(&r1);
    f.Invalidate(&r2);
    EXPECT_EQ(f.GetDirtyRegion().GetCount(), 2);
    RECT out = {0, 0, 0, 0};
    f.TakeDirtyRect(&out);
    RECT expected = {0, 0, 60, 60};
    EXPECT_TRUE(::EqualRect(&out, &expected));
    EXPECT_TRUE(f.GetDirtyRegion().IsEmpty());
    // A region gets only the bounding rectangle of each form's region.
    ZIForm parent;
    auto* child = new ZIForm;
    parent.InsertChild(child, -1);
    child->Invalidate(&r1);
    child->Invalidate(&r2);
    ZRectRegion region;
    parent.CollectDirtyRegion(&region);
    ASSERT_EQ(region.GetCount(), 1);
    EXPECT_TRUE(::EqualRect(region.First(), &expected));
    RECT total;
    RECT cb = {5, 5, 300, 6};
    child->SetBounds(&cb);
    parent.GetTotalBounds(&total);
    EXPECT_TRUE(::EqualRect(&total, &cb));
}

TEST(FormDrawing, VisibleRegionLeavesOutOpaqueLaterSiblingsOnly)
{
    DrawScene s;
    ZRectRegion region;
    // b lies above a but is not opaque: a is wholly visible within the clip.
    RECT clip = {0, 0, 50, 50};
    EXPECT_TRUE(s.a->GetVisibleRegion(&clip, &region));
    ASSERT_EQ(region.GetCount(), 1);
    RECT expected = {10, 10, 50, 50};
    EXPECT_TRUE(::EqualRect(region.First(), &expected));
    // Opaque b hides its part of a.
    s.b->m_bOpaque = true;
    EXPECT_TRUE(s.a->GetVisibleRegion(nullptr, &region));
    std::vector<RECT> pieces;
    for (const RECT* r = region.First(); r; r = region.Next())
        pieces.push_back(*r);
    ASSERT_EQ(pieces.size(), 2u);
    RECT left = {10, 10, 40, 60}, top = {40, 10, 70, 30};
    EXPECT_TRUE(::EqualRect(&pieces[0], &left));
    EXPECT_TRUE(::EqualRect(&pieces[1], &top));
    // A band across the middle of a form: the band is hidden, not covered by a merge.
    ZIForm parent;
    auto* under = new ZTestForm("under", RECT{0, 0, 100, 100}, 0);
    auto* band = new ZTestForm("band", RECT{0, 25, 100, 75}, 0);
    band->m_bOpaque = true;
    parent.InsertChild(under, -1);
    parent.InsertChild(band, -1);
    parent.SetParentTree(nullptr);
    ASSERT_TRUE(under->GetVisibleRegion(nullptr, &region));
    bool bandShown = false;
    for (const RECT* r = region.First(); r; r = region.Next())
        bandShown |= ::PtInRect(r, POINT{50, 50}) != FALSE;
    EXPECT_FALSE(bandShown);
    EXPECT_EQ(region.GetCount(), 2);
    // The only later sibling hides nothing opaque; the earlier ones never count.
    EXPECT_TRUE(band->GetVisibleRegion(nullptr, &region));
    EXPECT_EQ(region.GetCount(), 1);
    // Wholly covered, or clipped away: FALSE.
    band->m_bOpaque = false;
    under->m_bOpaque = true;
    parent.GetChild(0)->BringToFront();
    EXPECT_FALSE(band->GetVisibleRegion(nullptr, &region));
    RECT away = {200, 200, 300, 300};
    EXPECT_FALSE(under->GetVisibleRegion(&away, &region));
}

TEST(FormDrawing, DebugInfoFramesTheBoundsInRed)
{
    DrawScene s;
    s.master.drawAll();
    RECT clip = {0, 0, 160, 120};
    s.b->DrawDebugInfo(s.master.GetDrawSurface(), &clip);
    EXPECT_EQ(s.master.pixel(40, 30), RGB(255, 0, 0));
    EXPECT_EQ(s.master.pixel(119, 89), RGB(255, 0, 0));
    EXPECT_EQ(s.master.pixel(80, 30), RGB(255, 0, 0));
    EXPECT_EQ(s.master.pixel(39, 30), s.Model(39, 30));  // outside the frame: untouched
    EXPECT_NE(s.master.pixel(41, 31), RGB(0, 255, 0));  // the text's rectangle was filled
    // A clip that misses the form, or a surface without a device context, draws nothing.
    s.master.drawAll();
    RECT away = {0, 0, 5, 5};
    s.b->DrawDebugInfo(s.master.GetDrawSurface(), &away);
    EXPECT_EQ(s.master.pixel(40, 30), RGB(0, 255, 0));
    ZSurfaceDIB empty;
    s.b->DrawDebugInfo(&empty, &clip);
}
