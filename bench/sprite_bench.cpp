// Sprite drawing on the test master: a 640 x 480 world with a picture and 100 actors of
// 30 x 30, 10 of them animating; after each tick the dirty-region draw is timed against a
// full repaint in the same run, with the dirty pixel share beside the time share.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "ZFormFixture.h"
#include "ZTestMaster.h"
#include "framework/actors/ZActor.h"
#include "framework/actors/ZAnimationSeq.h"
#include "framework/worlds/ZIWorld.h"

namespace {

using Clock = std::chrono::steady_clock;

// Holds the scene for one whole benchmark run. The constructor fills the world, hands it to the
// master, starts it and paints everything once, so the first full paint lies outside the timings.
// The destructor undoes this in reverse.
struct SpriteWorld {
    tkx::test::ZTestMaster master;
    ZIWorld* world = new ZIWorld;

    SpriteWorld()
    {
        tkx::test::FormFixtureWriter writer(master.GetFixtureStarFile());
        world->SetPictureSpec(writer.WritePicture("picture", 640, 480, RGB(40, 90, 160)));
        writer.WritePicture("a0", 30, 30, RGB(255, 0, 0));
        writer.WritePicture("a1", 30, 30, RGB(0, 255, 0));
        const RECT screen = {0, 0, 640, 480};
        world->SetBounds(&screen);
        for (int i = 0; i < 100; ++i) {
            auto* actor = new ZAnimatedActor;
            actor->AddCelLink(new ZObjectLink("a0", "Cels"));
            actor->AddCelLink(new ZObjectLink("a1", "Cels"));
            // Columns lie 62 apart and rows 46 apart: actor 0 stands at (10, 10) and actor 99 at
            // (568, 424), so its picture ends at (598, 454). No two actors overlap and none leaves
            // the world.
            actor->MoveTo(10 + (i % 10) * 62, 10 + (i / 10) * 46);
            if (i % 10 == 3) {  // one animating actor in each row
                auto* seq = new ZAnimationSeq(0);
                seq->AddAtom(0, 10);
                seq->AddAtom(1, 10);
                seq->SetLoopCount(-1);
                actor->AddBehavior(seq);
            }
            actor->Show();
            world->InsertChild(actor, -1);
        }
        world->SetParentTree(nullptr);
        world->SetMaster(&master);
        master.SetWorld(world);
        master.StartWorld();
        master.drawAll();
    }
    ~SpriteWorld()
    {
        // The master outlives this body as a member, so it must let go of the world before the
        // delete.
        master.StopWorld();
        master.SetWorld(nullptr);
        delete world;
    }
};

void BM_DirtyDrawAgainstFullRepaint(benchmark::State& state)
{
    SpriteWorld scene;
    double dirtyNs = 0, fullNs = 0, dirtyPixels = 0, rects = 0;
    for (auto _ : state) {
        // Both draws follow the same kind of tick, and the ticks stay outside the timed spans.
        scene.master.tick(1, 10);
        const auto t0 = Clock::now();
        const std::vector<RECT> drawn = scene.master.draw();
        const auto t1 = Clock::now();
        scene.master.tick(1, 10);
        const auto t2 = Clock::now();
        scene.master.drawAll();
        const auto t3 = Clock::now();
        dirtyNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        fullNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
        rects += static_cast<double>(drawn.size());
        for (const RECT& r : drawn)
            dirtyPixels += double(r.right - r.left) * (r.bottom - r.top);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["dirty_us"] = dirtyNs / n / 1000;
    state.counters["full_us"] = fullNs / n / 1000;
    // Ten rectangles of 30 x 30 per draw would be 9,000 of 307,200 pixels, about 2.9 percent.
    state.counters["pixel_share_pct"] = 100 * dirtyPixels / n / (640.0 * 480.0);
    // Each iteration adds one draw to either sum, so the totals divide directly without n.
    state.counters["time_share_pct"] = 100 * dirtyNs / fullNs;
    state.counters["rects"] = rects / n;
}
BENCHMARK(BM_DirtyDrawAgainstFullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
