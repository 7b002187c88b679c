// Floating forms: cel slots and their references, drag handle and limits, opaque rectangle,
// hits through the cel and the face cut at the form's edges.
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "ZFormFixture.h"
#include "ZTestMaster.h"
#include "imaging/cels/ZCelFactory.h"
#include "imaging/surfaces/ZSurfaceDIB.h"

using namespace widget_test;
using tkx::test::Gesture;
using tkx::test::ZTestForm;
using tkx::test::ZTestMaster;

// The slots are reachable so that a test can empty a slot that holds a cel twice.
struct Floating : Placed<ZIFloatingForm> {
    using ZIFloatingForm::m_cels;
};

TEST(FloatingForm, CelSlotsScanToTheFirstEmptySlot)
{
    int deleted = 0;
    auto* a = new PaintCel(10, 10, 0, -1, &deleted);
    auto* x = new PaintCel(10, 10, 0, -1, &deleted);
    auto* b = new PaintCel(10, 10, 0, -1, &deleted);
    {
        Floating form;
        EXPECT_EQ(form.AddCel(a), 0);
        EXPECT_EQ(form.AddCel(x), 1);
        EXPECT_EQ(form.AddCel(b), 2);
        EXPECT_EQ(form.AddCel(x), 1);  // already held
        form.ReleaseCel(1);            // [a, none, b]: x given back (deleted, uncached)
        EXPECT_EQ(deleted, 1);
        // The scan stops at the empty slot: b is stored a second time, a is found at 0.
        EXPECT_EQ(form.AddCel(b), 1);
        EXPECT_EQ(form.GetCel(1), b);
        EXPECT_EQ(form.GetCel(2), b);
        EXPECT_EQ(form.AddCel(a), 0);
        EXPECT_EQ(form.GetCelCount(), 3);
        EXPECT_EQ(form.GetCel(-1), nullptr);
        EXPECT_EQ(form.GetCel(7), nullptr);
        form.ReleaseCel(-1);
        form.ReleaseCel(9);
        form.m_cels.SetAt(1, nullptr);  // the second copy holds no reference of its own
    }
    EXPECT_EQ(deleted, 3);  // the destructor gave a and b back
}

TEST(FloatingForm, ReleasedCurrentSlotShowsItsReplacement)
{
    Floating form;
    auto* a = new PaintCel(10, 10);
    form.SelectCel(form.AddCel(a));
    EXPECT_EQ(form.GetCurrentCel(), a);
    form.ReleaseCel(0);
    EXPECT_EQ(form.GetCurrentCel(), nullptr);
    EXPECT_EQ(form.GetCurrentCelIndex(), 0);
    auto* c = new PaintCel(10, 10);
    form.SetCelAt(0, c);
    EXPECT_EQ(form.GetCurrentCel(), c);
    form.ReleaseAllCels();
    EXPECT_EQ(form.GetCurrentCelIndex(), -1);
    EXPECT_EQ(form.GetCelCount(), 0);
    // A face that cannot be loaded adds nothing.
    EXPECT_EQ(form.LoadCelFromSpec(ZStarSpec()), -1);
    EXPECT_EQ(form.AddCelFromCelSpec(nullptr), -1);
    EXPECT_EQ(form.GetCelCount(), 0);
}

TEST(FloatingForm, DragHandleAndDragLimits)
{
    ZTestMaster master;
    ZTestForm world("world", {0, 0, 640, 480}, RGB(0, 0, 0));
    master.SetWorld(&world);
    Floating form;
    form.SetMaster(&master);
    form.Place({100, 100, 200, 150});
    form.SetDraggable(TRUE);
    const RECT handle = {0, 0, 100, 20};
    form.SetDragHandleRect(&handle);
    RECT limits;
    form.GetDragLimits(&limits);
    EXPECT_EQ(Str(limits), "5,5,635,475");

    // The handle covers the 20 rows below the origin: a press in row 20 starts no drag.
    POINT below = {150, 120}, onHandle = {199, 119};
    EXPECT_FALSE(form.OnLButtonDown(0, &below));
    EXPECT_TRUE(master.tracks.empty());
    EXPECT_TRUE(form.OnLButtonDown(0, &onHandle));
    EXPECT_EQ(master.tracks.front(), "begin 199,119");
    master.tracks.clear();

    // A handle-less form drags from anywhere. Pushed past every edge, the mouse stays within
    // x -45..685, y -25..495.
    const RECT none = {0, 0, 0, 0};
    form.SetDragHandleRect(&none);
    form.Place({100, 100, 200, 150});
    master.QueueGesture(Gesture{{{-1000, -1000}, {2000, 2000}, {2000, -1000}}});
    POINT press = {150, 120};
    EXPECT_TRUE(form.OnLButtonDown(0, &press));
    const std::vector<std::string> tracks = {"begin 150,120", "track -45,-25", "track 684,494", "track 684,-25",
                                             "end 684,-25"};
    EXPECT_EQ(master.tracks, tracks);
    EXPECT_EQ(Str(form.GetBounds()), "634,-45,734,5");  // a 5-pixel strip stays in the world
    form.Place({100, 100, 200, 150});

    // Without a world: empty limits, and the drag runs unclamped.
    master.SetWorld(nullptr);
    form.GetDragLimits(&limits);
    EXPECT_TRUE(::IsRectEmpty(&limits));
    master.tracks.clear();
    master.QueueGesture(Gesture{{{-1000, -1000}}});
    EXPECT_TRUE(form.OnLButtonDown(0, &press));
    EXPECT_EQ(master.tracks[1], "track -1000,-1000");
    form.SetMaster(nullptr);
    form.GetDragLimits(&limits);
    EXPECT_TRUE(::IsRectEmpty(&limits));
    EXPECT_TRUE(form.OnLButtonDown(0, &press));  // no master: nothing to track with
}

TEST(FloatingForm, OpaqueRectFromTheFaceEffects)
{
    struct Case {
        const char* what;
        DWORD fx;
        bool hidden;
        bool opaque;
    };
    const Case cases[] = {
        {"opaque", 0, false, true},          {"hidden", 0, true, false},
        {"keyed src", 0x8000, false, false}, {"keyed dest", 0x10000, false, false},
        {"constant alpha", 0x40, false, false}, {"alpha surface", 0x100, false, false},
        {"mirrored only", 0x2, false, true},
    };
    for (const Case& c : cases) {
        Floating form;
        form.Place({10, 20, 60, 70});
        form.SelectCel(form.AddCel(new PaintCel(50, 50, c.fx)));
        if (c.hidden)
            form.Hide();
        RECT r;
        form.GetOpaqueRect(&r);
        EXPECT_EQ(Str(r), c.opaque ? "10,20,60,70" : "0,0,0,0") << c.what;
    }
    Floating faceless;
    faceless.Place({10, 20, 60, 70});
    RECT r;
    faceless.GetOpaqueRect(&r);
    EXPECT_TRUE(::IsRectEmpty(&r));
}

TEST(FloatingForm, HitsThroughTheCelAndHiddenInput)
{
    Floating form;
    form.Place({100, 100, 200, 150});
    POINT inside = {130, 110}, keyed = {103, 110}, outside = {99, 110};
    EXPECT_EQ(form.HitTest(&inside), &form);  // no face: the bounds
    EXPECT_EQ(form.HitTest(&keyed), &form);
    form.SelectCel(form.AddCel(new PaintCel(100, 50, 0x8000, 3)));
    EXPECT_EQ(form.HitTest(&inside), &form);
    EXPECT_EQ(form.HitTest(&keyed), nullptr);
    EXPECT_EQ(form.HitTest(&outside), nullptr);
    EXPECT_EQ(form.FormFromPoint(&inside), &form);
    form.Hide();
    EXPECT_EQ(form.FormFromPoint(&inside), nullptr);
    form.m_bInputWhileHidden = 1;
    EXPECT_EQ(form.FormFromPoint(&inside), &form);
}

TEST(FloatingForm, FaceDrawnCutAtTheFormsEdges)
{
    ZTestMaster master;
    ZSurface* surface = master.GetDrawSurface();
    const RECT all = {0, 0, 640, 480};
    surface->FillRect(&all, BLACKNESS);
    Floating form;
    form.Place({20, 30, 60, 50});  // 40 x 20; the face is 100 x 10
    auto* cel = new PaintCel(100, 10);
    form.SelectCel(form.AddCel(cel));
    const RECT clip = {0, 0, 50, 480};
    form.DrawSelf(surface, &clip);
    ASSERT_EQ(cel->m_draws.size(), 1u);
    EXPECT_EQ(Str(cel->m_draws[0].first), "20,30,50,40");
    EXPECT_EQ(Str(cel->m_draws[0].second), "0,0,30,10");
    EXPECT_EQ(master.pixel(20, 30), RGB(255, 255, 255));
    EXPECT_EQ(master.pixel(49, 39), RGB(255, 255, 255));
    EXPECT_EQ(master.pixel(50, 35), RGB(0, 0, 0));  // cut by the clip
    EXPECT_EQ(master.pixel(30, 40), RGB(0, 0, 0));  // below the face
    EXPECT_EQ(master.pixel(19, 35), RGB(0, 0, 0));
    const RECT away = {300, 300, 400, 400};
    form.DrawSelf(surface, &away);
    EXPECT_EQ(cel->m_draws.size(), 1u);
}

TEST(FloatingForm, CachedFaceLoadedTwiceHoldsOneReference)
{
    ZTestMaster master;
    tkx::test::FormFixtureWriter writer(master.GetFixtureStarFile());
    const ZStarSpec picture = writer.WritePicture("face", 8, 8, RGB(0, 255, 0));
    Floating form;
    form.SetMaster(&master);
    const int first = form.LoadCelFromSpec(picture);
    ASSERT_EQ(first, 0);
    EXPECT_EQ(form.LoadCelFromSpec(picture), 0);  // the cached cel, already held
    ZCel* cel = form.GetCel(0);
    ZCelCache& cache = ZCelFactory::GetInstance()->GetCache();
    EXPECT_TRUE(cache.Knows(cel));
    form.ReleaseAllCels();
    EXPECT_FALSE(cache.Knows(cel));  // the last reference went with the slot
}
