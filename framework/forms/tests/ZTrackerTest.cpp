// Trackers: a scripted drag through the master moves the form with the grabbed point, the
// toggle shows the start and the last place, and the master clamps to the limit rectangle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZTestMaster.h"
#include "framework/forms/ZTracker.h"

using tkx::test::Gesture;
using tkx::test::ZTestForm;
using tkx::test::ZTestMaster;

namespace {

using Log = std::vector<std::string>;

struct DragScene {
    Log events;
    ZTestForm world{"world", RECT{0, 0, 640, 480}, RGB(255, 255, 255), &events};
    ZTestForm* panel;
    ZTestMaster master;
    DragScene()
    {
        panel = new ZTestForm("panel", RECT{100, 50, 140, 80}, RGB(0, 0, 255), &events);
        panel->m_bDragOnPress = true;
        world.InsertChild(panel, -1);
        world.SetParentTree(nullptr);
        world.SetMaster(&master);
        master.SetWorld(&world);
        world.Start();
        master.drawAll();
    }
};

}  // namespace

TEST(Trackers, BaseFlagsAndEmptyHooks)
{
    ZTracker t;
    EXPECT_EQ(t.GetId(), -1);
    EXPECT_EQ(t.IsActive(), 0);
    EXPECT_EQ(t.GetFlag(), 1);
    t.ReservedHook();
    EXPECT_EQ(t.DoToggle(), 1);
    EXPECT_EQ(t.Toggle(), 0);
}

TEST(Trackers, AScriptedDragMovesTheFormWithTheGrabbedPointAndRedrawsAtOnce)
{
    DragScene s;
    s.master.QueueGesture(Gesture{{{120, 70}, {150, 90}}});
    EXPECT_EQ(s.master.mouse(kFormLButtonDown, 110, 60), s.panel);
    EXPECT_EQ(s.master.tracks, (Log{"begin 110,60", "track 120,70", "track 150,90", "end 150,90"}));
    EXPECT_EQ(s.panel->GetOrigin().x, 140);
    EXPECT_EQ(s.panel->GetOrigin().y, 80);
    RECT moved = {140, 80, 180, 110};
    EXPECT_TRUE(::EqualRect(&s.panel->GetBounds(), &moved));
    EXPECT_EQ(s.master.updates, 3);  // begin and each move
    // Drawn at once: the form at its new place, the old place back to the background.
    EXPECT_EQ(s.master.pixel(150, 90), RGB(0, 0, 255));
    EXPECT_EQ(s.master.pixel(105, 55), RGB(255, 255, 255));
    EXPECT_TRUE(s.panel->GetDirtyRegion().IsEmpty());
}

TEST(Trackers, ToggleShowsTheStartThenTheLastTrackedPlace)
{
    DragScene s;
    ZDragTracker tracker(s.panel);
    POINT start = {110, 60}, a = {150, 90};
    tracker.OnBegin(&start);
    EXPECT_EQ(tracker.GetGrabOffset().x, 10);
    EXPECT_EQ(tracker.GetGrabOffset().y, 10);
    EXPECT_EQ(s.panel->GetOrigin().x, 100);  // the begin leaves the form where it is
    tracker.TrackAndRecord(&a, 0, 0);
    EXPECT_EQ(s.panel->GetOrigin().x, 140);
    EXPECT_EQ(tracker.DoToggle(), 1);  // inactive: back to the start, now active
    EXPECT_EQ(s.panel->GetOrigin().x, 100);
    EXPECT_EQ(s.panel->GetOrigin().y, 50);
    EXPECT_EQ(s.master.pixel(105, 55), RGB(0, 0, 255));
    EXPECT_EQ(tracker.DoToggle(), 0);  // active: to the last tracked place
    EXPECT_EQ(s.panel->GetOrigin().x, 140);
    EXPECT_EQ(s.panel->GetOrigin().y, 80);
    POINT end = {0, 0};
    tracker.OnEnd(&end, 0, 0, FALSE);  // nothing: the form stays
    EXPECT_EQ(s.panel->GetOrigin().x, 140);

    // Without a master the drag still moves the form.
    ZTestForm lone("lone", RECT{0, 0, 10, 10}, 0);
    ZDragTracker t2(&lone);
    POINT p = {5, 5}, q = {25, 15};
    t2.OnBegin(&p);
    t2.OnTrack(&q, 0, 0);
    EXPECT_EQ(lone.GetOrigin().x, 20);
    EXPECT_EQ(lone.GetOrigin().y, 10);
}

TEST(Trackers, TheMasterClampsEveryPointToTheLimitRectangle)
{
    DragScene s;
    s.master.m_bDrawOnUpdate = FALSE;
    ZDragTracker tracker(s.panel);
    s.master.QueueGesture(Gesture{{{300, 300}, {-50, 20}}, true});
    POINT start = {110, 60};
    RECT limit = {0, 0, 200, 100};
    s.master.TrackMouse(&tracker, &start, &limit, nullptr);
    EXPECT_EQ(s.master.tracks, (Log{"begin 110,60", "track 199,99", "track 0,20", "abort 0,20"}));
    EXPECT_EQ(s.panel->GetOrigin().x, -10);
    EXPECT_EQ(tracker.GetLastPoint().y, 20);
}
