// Animated meshes under the test master: the behaviour list, the mesh button's life cycles, the
// frame animation on the manual clock against the retained mode's keys and frame, the light
// fade, the random spin, and the key record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "ZFormFixture.h"
#include "ZTestMaster.h"
#include "foundation/dll/ZLoadDLL.h"
#include "framework/actors/ZActorButton.h"
#include "framework/d3d/ZAnimatedD3DMesh.h"
#include "framework/d3d/ZD3D.h"
#include "framework/d3d/ZD3DBehaviors.h"
#include "framework/forms/ZFormLoader.h"
#include "framework/worlds/ZIWorld.h"
#include "imaging/cels/ZCelFactory.h"
#include "imaging/directx/ZDDraw.h"
#include "imaging/surfaces/ZSurfaceDD.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "platform/base/Hooks.h"
#include "platform/directx/DirectX.h"

namespace {

using tkx::test::DrawSurfaceOptions;
using tkx::test::FormFixtureWriter;
using tkx::test::Named;
using tkx::test::StreamSpec;
using tkx::test::ZTestMaster;

// Runs animated meshes and mesh buttons through their life on a hand-set clock and checks
// behaviour states, frame positions, light colours and drawn pixels. Where a test needs a scene,
// Started stores its mesh in a world, loads the world back and starts it, so the checks run on the
// loaded copy and cover the record as well. Behaviours read the clock when they are ticked, so a
// test sets a time, ticks, then looks. The tests share the DirectDraw and retained-mode
// singletons, which have to be released after the master; TearDown ends by counting live objects
// to catch leaks.
const char kCube[] =
    "TKXMESH 1\n8 6\n"
    "-1 -1 -1\n1 -1 -1\n1 1 -1\n-1 1 -1\n-1 -1 1\n1 -1 1\n1 1 1\n-1 1 1\n"
    "4 3 2 1 0 0xFF00FF\n4 6 7 4 5 0x00FF00\n4 2 6 5 1 0x00FF00\n"
    "4 7 3 0 4 0x00FF00\n4 7 6 2 3 0x00FF00\n4 5 4 0 1 0x00FF00\n";

// Times are absolute milliseconds. The fixture and the master both start at 5000, so the tests
// write a moment as 5000 plus the time elapsed.
void Clock(DWORD now) { tkx::hooks::SetManualClock(now, 0); }

// The renderer's model for the front face of the cube scaled by `s` with its frame moved `dx`
// along x, through a viewport of w x h: projected with f = min(w, h) at view depth 20 - s; a
// pixel is the face's when its centre lies inside (no centre falls on an edge in these cases).
bool OnFrontFace(int x, int y, int w, int h, double s, double dx)
{
    // With w = 100, h = 80, s = 3 and dx = 4.25, f is 80 and z is 17. The face then spans x from
    // 55.88 to 84.12 and y from 25.88 to 54.12, which takes in the pixel centres 56.5 to 83.5 and
    // 26.5 to 53.5: 28 columns by 28 rows.
    const double f = std::min(w, h), z = 20.0 - s;
    const double left = w / 2.0 + (dx - s) / z * f, right = w / 2.0 + (dx + s) / z * f;
    const double top = h / 2.0 - s / z * f, bottom = h / 2.0 + s / z * f;
    const double px = x + 0.5, py = y + 0.5;
    EXPECT_TRUE(px != left && px != right && py != top && py != bottom);
    return px > left && px < right && py > top && py < bottom;
}

// Joins the three low bytes of a 32-bit pixel into 0xRRGGBB and leaves out the fourth, so the
// result compares directly with the colours in kCube. The failure value has its top byte set and
// so can't be mistaken for a pixel.
DWORD RawPixel(IDirectDrawSurface* s, int x, int y)
{
    DDSURFACEDESC d{};
    d.dwSize = TKX_DDSURFACEDESC_SIZE;
    if (s->Lock(nullptr, &d, 0, nullptr) != DD_OK)
        return 0xDEADBEEF;
    // Rows lie lPitch bytes apart, which may be more than 4 * width, so the offset has to come
    // from the descriptor that Lock filled in.
    const BYTE* p = static_cast<const BYTE*>(d.lpSurface) + y * d.lPitch;
    const DWORD v = DWORD(p[4 * x] | (p[4 * x + 1] << 8) | (p[4 * x + 2] << 16));
    s->Unlock(nullptr);
    return v;
}

// Builds a frame animation on the heap with its keys and its id. The keys in the braces are
// temporaries that end with the caller's statement, so the behaviour is given heap copies of them.
ZBhvD3DFrameAnim* Anim(LONG id, LONG loops, float duration, std::initializer_list<ZD3DFrameAnimKey> keys)
{
    auto* a = new ZBhvD3DFrameAnim;
    a->m_nLoopCount = loops;
    a->m_fDuration = duration;
    for (const ZD3DFrameAnimKey& k : keys)
        a->AddKey(new ZD3DFrameAnimKey(k.m_nType, k.m_fTime, k.m_fS, k.m_fX, k.m_fY, k.m_fZ));
    // The id is stored in the behaviour's record: set it through one.
    CMemFile file;
    {
        // The inner block matters: the archive buffers what it writes, and its destructor flushes
        // the bytes into the file before the file is rewound and read.
        CArchive out(&file, CArchive::store);
        ZBehavior b(id);
        b.Serialize(out);
    }
    file.SeekToBegin();
    CArchive in(&file, CArchive::load);
    // The qualified call reads the base part alone. The record was written by a plain ZBehavior,
    // so the virtual Serialize would go on to look for animation fields that aren't in it.
    a->ZBehavior::Serialize(in);
    return a;
}

// Gives any behaviour an id by the same store-and-load step as Anim, and returns the pointer with
// its own type, so that a call can be nested inside AddBehavior.
template <class B>
B* WithID(B* b, LONG id)
{
    CMemFile file;
    {
        CArchive out(&file, CArchive::store);
        ZBehavior tmp(id);
        tmp.Serialize(out);
    }
    file.SeekToBegin();
    CArchive in(&file, CArchive::load);
    b->ZBehavior::Serialize(in);
    return b;
}

class D3DAnim : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tkx::directx::Install());
        // Must equal the start time that Started hands to ZTestMaster, since the elapsed times in
        // the tests are counted from it.
        Clock(5000);
    }
    void TearDown() override
    {
        // The master goes first because its world's forms still hold devices, frames and surfaces
        // made through the singletons released below. Uninstall and the leak counts come last,
        // when nothing should be alive any more.
        master.reset();
        ZFormLoader::Release();
        ZCelFactory::ReleaseInstance();
        ZD3D::Release();
        ZDDraw::ReleaseInstance();
        ZLoadD3DRM::ReleaseInstance();
        // Puts back the full export set for the next test, since one test here runs with an export
        // masked out.
        tkx::directx::SetRetainedModeExports(tkx::directx::kAllRetainedModeExports);
        tkx::directx::Uninstall();
        tkx::hooks::ResetClock();
        EXPECT_EQ(tkx::directx::LiveRetainedObjects(), 0) << "retained-mode objects were leaked";
        EXPECT_EQ(tkx::directx::LiveObjects(), 0) << "DirectDraw objects were leaked";
    }
    // The mesh (stored, then loaded with its behaviours) started in a DirectDraw world.
    template <class M>
    M* Started(M* mesh)
    {
        // Takes a new mesh, adds it to a local world and writes that world out. The pointer
        // returned is a different object, owned by the loaded world, and tests must go on with
        // that one. The result is null when the world doesn't load, holds other than one child,
        // holds a child of another class, or refuses to start.
        master = std::make_unique<ZTestMaster>(SIZE{100, 80}, 5000, DrawSurfaceOptions{true, 32});
        FormFixtureWriter writer{master->GetFixtureStarFile()};
        // The - 1 drops the terminating zero of the string literal, so the stream holds the mesh
        // text alone.
        writer.WriteStream("Meshes", "Cube", tkx::test::FixtureBytes(kCube, kCube + sizeof kCube - 1));
        ZIWorld world;
        Named(&world, "Scene", "Worlds");
        Named(mesh, "Cube");
        const RECT bounds = {0, 0, 100, 80};
        mesh->SetBounds(&bounds);
        // The form's own rotation is off, so that what moves in a test comes from its behaviours.
        mesh->m_bRotate = 0;
        // Drawing goes straight into the master's DirectDraw surface, which is where RawPixel
        // reads.
        mesh->m_bUseWorldSurface = 1;
        mesh->m_meshSpec = StreamSpec("Meshes", "Cube");
        world.InsertChild(mesh, -1);
        writer.WriteWorld(&world);
        ZIWorld* loaded = master->LoadWorld("Scene");
        if (!loaded || loaded->GetChildCount() != 1)
            return nullptr;
        auto* m = dynamic_cast<M*>(loaded->GetChild(0));
        if (!m || !master->StartWorld())
            return nullptr;
        return m;
    }
    static D3DVECTOR Position(ZD3DDevice* d)
    {
        // The position is taken relative to the scene, so it includes whatever an animation has
        // done to the model frame.
        D3DVECTOR p = {};
        d->GetModelFrame()->GetPosition(d->GetScene(), &p);
        return p;
    }
    std::unique_ptr<ZTestMaster> master;
};

TEST_F(D3DAnim, TheMeshListKeepsItsOwnRules)
{
    ZAnimatedD3DMesh mesh;
    auto* a = WithID(new ZBehavior, 5);
    mesh.AddBehavior(a);
    mesh.AddBehavior(WithID(new ZBehavior, 5));  // the same id: both stay
    mesh.AddBehavior(WithID(new ZBehavior, 6));
    // A null is dropped without a trace: the count below stays at 3.
    mesh.AddBehavior(nullptr);
    EXPECT_EQ(mesh.GetBehaviorCount(), 3);
    EXPECT_EQ(mesh.FindBehavior(5), a);
    EXPECT_EQ(mesh.IndexOfBehavior(6), 2);
    EXPECT_EQ(mesh.IndexOfBehavior(7), -1);
    mesh.AttachBehaviors();
    struct Step {
        const char* what;
        void (*act)(ZAnimatedD3DMesh&);
        // Expected states in list order: the two behaviours of id 5, then the one of id 6. The
        // values used are 2 for paused, 3 for playing and 4 for stopped.
        LONG states[3];
        BOOL playing5;
    };
    // The steps build on one another, each starting from the states the one before left, so their
    // order can't be changed. The first hide, for example, takes {4, 3, 3} to {4, 2, 2}: the
    // stopped one stays stopped, and the later show brings back just the other two.
    const Step steps[] = {
        {"play 6 leaves the others (no exclusive mode)", [](ZAnimatedD3DMesh& m) { m.PlayBehavior(6); }, {2, 2, 3}, TRUE},
        {"paused counts as playing", [](ZAnimatedD3DMesh& m) { m.StopBehavior(6); }, {2, 2, 4}, TRUE},
        {"resume of every one, stopped too", [](ZAnimatedD3DMesh& m) { m.ResumeBehaviors(); }, {3, 3, 3}, TRUE},
        {"stop the first of id 5", [](ZAnimatedD3DMesh& m) { m.StopBehavior(5); }, {4, 3, 3}, FALSE},
        {"hide pauses what plays", [](ZAnimatedD3DMesh& m) { m.Show(); m.Hide(); }, {4, 2, 2}, FALSE},
        {"pause one while hidden", [](ZAnimatedD3DMesh& m) { m.PauseBehavior(6); }, {4, 2, 2}, FALSE},
        {"show resumes only what the hide paused", [](ZAnimatedD3DMesh& m) { m.Show(); }, {4, 3, 3}, FALSE},
        {"hide and show skip a stopped one", [](ZAnimatedD3DMesh& m) { m.StopBehavior(6); m.Hide(); m.Show(); }, {4, 3, 4}, FALSE},
    };
    for (const Step& s : steps) {
        s.act(mesh);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(mesh.GetBehavior(i)->GetState(), s.states[i]) << s.what << " #" << i;
        // The question by id looks at the first match. From the fourth step on it is false
        // although the second behaviour of id 5 is playing.
        EXPECT_EQ(mesh.IsBehaviorPlaying(5), s.playing5) << s.what;
    }
    // Removes one entry, not all entries of that id, so the list goes from three to two.
    mesh.RemoveBehavior(5);
    EXPECT_EQ(mesh.GetBehaviorCount(), 2);
    EXPECT_EQ(mesh.FindBehavior(5)->GetState(), 3);  // the second of id 5 is now the first

    // Behaviours on a form that is not a 3-D one (or without a scene) do nothing.
    ZIForm plain;
    ZBhvD3DFrameAnim* anim = Anim(1, 1, 100, {{1, 0, 0, 1, 2, 3}});
    ZBhvMeshLights lights;
    ZBhvMeshRotate rotate;
    for (ZBehavior* b : {static_cast<ZBehavior*>(anim), static_cast<ZBehavior*>(&lights),
                         static_cast<ZBehavior*>(&rotate)}) {
        b->Attach(&plain);
        b->Play();
        b->Tick();
        // Four seconds pass between the two ticks, far beyond the 100 ms duration, so the second
        // tick would end a pass if one had been started.
        Clock(9000);
        b->Tick();
        b->Rewind();
        Clock(5000);
    }
    EXPECT_EQ(anim->GetAnimation(), nullptr);
    EXPECT_EQ(lights.Light(), nullptr);
    // This behaviour was never added to a mesh, so the test has to delete it itself; the other two
    // live on the stack.
    delete anim;
}

TEST_F(D3DAnim, StartingPlaysOnlyTheFirstAndStoppingStopsAll)
{
    auto* mesh = new ZAnimatedD3DMesh;
    mesh->AddBehavior(WithID(new ZBhvMeshRotate, 1));
    mesh->AddBehavior(WithID(new ZBhvMeshLights, 2));
    // Moves from 0 to 4 along x in 1000 ms without end, so a quarter of the pass puts the frame at
    // x = 1.
    mesh->AddBehavior(Anim(3, -1, 1000, {{1, 0, 0, 0, 0, 0}, {1, 1000, 0, 4, 0, 0}}));
    ZAnimatedD3DMesh* m = Started(mesh);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetBehaviorCount(), 3);  // loaded from the record
    EXPECT_TRUE(m->FindBehavior(1)->IsPlaying());
    EXPECT_TRUE(m->FindBehavior(2)->IsPaused());
    EXPECT_TRUE(m->FindBehavior(3)->IsPaused());
    for (LONG id : {1, 2, 3})
        EXPECT_TRUE(m->IsBehaviorPlaying(id));
    // Paused behaviours are ticked: the frame animation moves the frame all the same.
    m->Tick();
    // The tick before this one starts the pass at 5000; without it the pass would begin here and
    // the frame would still be at 0.
    Clock(5250);
    m->Tick();
    EXPECT_NEAR(Position(m).x, 1, 1e-4);
    master->StopWorld();
    for (LONG id : {1, 2, 3})
        EXPECT_FALSE(m->IsBehaviorPlaying(id));
    // Stopping the world lets go of the retained-mode animation, while the behaviour itself stays
    // in the list and can still be asked.
    EXPECT_EQ(static_cast<ZBhvD3DFrameAnim*>(m->FindBehavior(3))->GetAnimation(), nullptr);
}

TEST_F(D3DAnim, FrameAnimationsFollowTheClockAndTheirLoopCounts)
{
    struct Case {
        const char* what;
        LONG loops;
        int positionKeys;  // in the retained mode's channel after the attach
        // A pass ends when more than its duration has gone by, not on the exact millisecond, hence
        // 1001 for one pass of 1000 ms and 3001 for three.
        DWORD stopsAfter;  // ms after the first tick; 0: never within the run
        // Open, the frame holds the value of the last key, 10, from 500 ms on. Closed, the key
        // repeated at 1000 ms brings it back to 0 by the end of a pass.
        float xAtStop;
    };
    const Case cases[] = {
        {"once, open: the time-0 key once", 1, 2, 1001, 10},
        {"three passes, closed: the time-0 key also at the end", 3, 3, 3001, 0},
        {"for ever", -1, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* mesh = new ZAnimatedD3DMesh;
        // The key of type 7 carries 99s so that it would show in the position if it were taken for
        // a position key.
        mesh->AddBehavior(Anim(1, c.loops, 1000,
                               {{1, 0, 0, 0, 0, 0}, {1, 500, 0, 10, 0, 0}, {7, 250, 0, 99, 99, 99}}));
        Clock(5000);
        ZAnimatedD3DMesh* m = Started(mesh);
        ASSERT_NE(m, nullptr);
        auto* anim = static_cast<ZBhvD3DFrameAnim*>(m->GetBehavior(0));
        ASSERT_NE(anim->GetAnimation(), nullptr);
        EXPECT_EQ(anim->GetAnimation()->GetKeyCount(D3DRMANIMATION_POSITIONKEY), c.positionKeys);
        EXPECT_EQ(anim->GetAnimation()->GetKeyCount(D3DRMANIMATION_SCALEKEY), 0);
        EXPECT_EQ(anim->GetAnimation()->GetKeyCount(D3DRMANIMATION_ROTATEKEY), 0);  // type 7 adds nothing
        const D3DVECTOR start = Position(m);
        m->Tick();  // the first tick only starts the pass
        Clock(5250);
        m->Tick();
        // Halfway between the keys at 0 and 500 ms, so x is 250 / 500 * 10 = 5, whether the
        // animation is open or closed.
        EXPECT_NEAR(Position(m).x, 5, 1e-4);
        DWORD stopped = 0;
        // Steps by single milliseconds to find the exact stop. The clock goes back from 5250 to
        // 5001 here; the pass still counts from 5000. A result of 0 means that it never stopped.
        for (DWORD t = 1; t <= 4000 && !stopped; ++t) {
            Clock(5000 + t);
            m->Tick();
            if (anim->IsStopped())
                stopped = t;
        }
        EXPECT_EQ(stopped, c.stopsAfter);
        if (stopped) {
            EXPECT_NEAR(Position(m).x, c.xAtStop, 1e-4);
            EXPECT_EQ(anim->GetAnimation(), nullptr);  // released on stopping
            // The animation object is already gone at this point, so the starting place must be
            // kept by the behaviour and not read from the keys.
            anim->Rewind();
            EXPECT_NEAR(Position(m).x, start.x, 1e-6);  // put back where play began
        } else {
            // The run ends at 4000 ms, one millisecond before the fourth pass would be counted.
            EXPECT_EQ(anim->GetLoopsDone(), 3);  // passes ended at 1001, 2001 and 3001 ms
        }
        master->StopWorld();
        // Each case makes a new master, so the old one and then the singletons are released here,
        // in the same order as in TearDown.
        master.reset();
        ZD3D::Release();
        ZDDraw::ReleaseInstance();
    }
}

TEST_F(D3DAnim, AFrameAnimationMovesTheDrawnCubeToTheInterpolatedPlace)
{
    // x from 0 to 8.5 over 1000 ms, once: the face moves 80/17 pixels per unit.
    auto* mesh = new ZAnimatedD3DMesh;
    mesh->m_fScaleX = mesh->m_fScaleY = mesh->m_fScaleZ = 3;
    // The distance is chosen for whole pixels: halfway is 4.25 units, and 4.25 * 80 / 17 is
    // exactly 20, so the face keeps its 28 by 28 pixels after the move.
    mesh->AddBehavior(Anim(1, 1, 1000, {{1, 0, 0, 0, 0, 0}, {1, 1000, 0, 8.5f, 0, 0}}));
    ZAnimatedD3DMesh* m = Started(mesh);
    ASSERT_NE(m, nullptr);
    auto* anim = static_cast<ZBhvD3DFrameAnim*>(m->GetBehavior(0));
    ASSERT_NE(anim->GetAnimation(), nullptr);
    m->Tick();  // starts the pass at 5000
    Clock(5500);
    m->Tick();
    const D3DVECTOR at = Position(m);
    EXPECT_NEAR(at.x, 4.25, 1e-4);
    EXPECT_NEAR(at.y, 0, 1e-6);
    EXPECT_NEAR(at.z, 0, 1e-6);
    master->drawAll();
    IDirectDrawSurface* s = master->GetDDSurface()->GetSurface();
    int face = 0, wrong = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool on = OnFrontFace(x, y, 100, 80, 3, 4.25);
            face += on;
            // Compares with magenta alone instead of the background. Off centre, the cube also
            // shows a strip of its green left side, which counts as not being the face.
            wrong += (RawPixel(s, x, y) == 0xFF00FF) != on;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(face, 28 * 28);  // columns 56..83, rows 26..53: 20 pixels right of the centre

    // The retained mode's own interpolation between the keys, straight from SetTime.
    struct Point {
        float time, x;
    };
    const Point table[] = {{0, 0}, {100, 0.85f}, {250, 2.125f}, {500, 4.25f}, {750, 6.375f}, {1000, 8.5f}};
    for (const Point& p : table) {
        SCOPED_TRACE(p.time);
        // Sets the animation's time directly, past the behaviour and its clock. The expected x is
        // 8.5 * time / 1000, as at 250: 2.125.
        ASSERT_EQ(anim->GetAnimation()->SetTime(p.time), 0);
        const D3DVECTOR q = Position(m);
        EXPECT_NEAR(q.x, p.x, 1e-4);
        EXPECT_NEAR(q.y, 0, 1e-6);
        EXPECT_NEAR(q.z, 0, 1e-6);
    }
    master->StopWorld();
}

TEST_F(D3DAnim, TheFirstRotationKeyStartsFromThePresentSpinUnlessTheExportIsMissing)
{
    for (bool withExport : {true, false}) {
        SCOPED_TRACE(withExport);
        // Has to be set before the world starts, because the seed keys are made while the
        // behaviour is attached.
        tkx::directx::SetRetainedModeExports(withExport ? tkx::directx::kAllRetainedModeExports
                                                        : tkx::directx::kAllRetainedModeExports &
                                                              ~tkx::directx::kD3DRMQuaternionFromRotation);
        auto* mesh = new ZAnimatedD3DMesh;
        // Closed: the seed at 0 and at the end, the key itself at 500.
        mesh->AddBehavior(Anim(1, 2, 1000, {{2, 500, 0, 0, 1, 0}}));
        ZAnimatedD3DMesh* m = Started(mesh);
        ASSERT_NE(m, nullptr);
        auto* anim = static_cast<ZBhvD3DFrameAnim*>(m->GetBehavior(0));
        ASSERT_NE(anim->GetAnimation(), nullptr);
        // With the export the channel holds the seed twice and the key once. Without it no seed
        // can be made, and the key at 500 is left alone.
        EXPECT_EQ(anim->GetAnimation()->GetKeyCount(D3DRMANIMATION_ROTATEKEY), withExport ? 3 : 1);
        master->StopWorld();
        master.reset();
        ZD3D::Release();
        ZDDraw::ReleaseInstance();
        // The loader is released too, so that the next round loads the retained mode again under
        // its own export mask.
        ZLoadD3DRM::ReleaseInstance();
    }
}

TEST_F(D3DAnim, AKeyRecordKeepsItsSecondTripleAndStoredDurationsAreSane)
{
    CMemFile file;
    {
        CArchive out(&file, CArchive::store);
        // The order is a leading DWORD, the type, the time, S, then two triples. All six triple
        // values differ, so reading the wrong triple or a shifted one shows up below.
        out << DWORD(277) << LONG(1) << 250.0f << 0.5f << 1.0f << 2.0f << 3.0f << 4.0f << 5.0f << 6.0f;
    }
    file.SeekToBegin();
    CArchive in(&file, CArchive::load);
    ZD3DFrameAnimKey key;
    key.Serialize(in);
    EXPECT_EQ(key.m_nType, 1);
    EXPECT_EQ(key.m_fTime, 250.0f);
    EXPECT_EQ(key.m_fS, 0.5f);
    EXPECT_EQ(key.m_fX, 4.0f);
    EXPECT_EQ(key.m_fY, 5.0f);
    EXPECT_EQ(key.m_fZ, 6.0f);

    ZBhvD3DFrameAnim anim;
    // Negative, not-a-number and infinite durations are read back as 0, so later arithmetic on the
    // duration gets a finite number.
    for (float d : {-5.0f, NAN, INFINITY}) {
        anim.m_fDuration = d;
        EXPECT_EQ(anim.GetDuration(), 0.0f) << d;
    }
}

TEST_F(D3DAnim, LightsFadeByAtMostNinetyNinePercentAndLeaveTheOldLightAlone)
{
    // A set seed makes the run repeatable. The checks are still ranges, not exact values, so they
    // don't depend on the numbers drawn.
    std::srand(7);
    auto* mesh = new ZAnimatedD3DMesh;
    mesh->AddBehavior(WithID(new ZBhvMeshLights, 1));
    ZAnimatedD3DMesh* m = Started(mesh);
    ASSERT_NE(m, nullptr);
    auto* lights = static_cast<ZBhvMeshLights*>(m->GetBehavior(0));
    IDirect3DRMLight* light = m->GetLight();
    ASSERT_EQ(lights->Light(), light);
    // Must come before the first tick, which works out the fade from the colour the light has at
    // that moment.
    light->SetColor(0xFFCC7F33);  // 0.8, just under 0.5 (8 bits cannot hold 0.5), 0.2
    m->Tick();  // picks the first target
    const float* step = lights->GetStep();
    EXPECT_LE(step[0], 0.0f);  // 0.8 falls
    EXPECT_GE(step[1], 0.0f);  // not above 0.5: rises
    EXPECT_GE(step[2], 0.0f);
    // A step is the change per millisecond, so 5000 of them make a whole fade. A falling channel
    // loses at most 0.99 * 0.8 = 0.792, and a rising one gains at most 0.99 of what it lacks to 1,
    // here about 0.497.
    EXPECT_GE(step[0] * 5000, -0.99f * (204 / 255.0f) - 1e-5f);
    EXPECT_LE(step[1] * 5000, 0.99f * (1 - 127 / 255.0f) + 1e-5f);
    // Shown, hidden and shown again: it keeps fading (paused behaviours are ticked).
    D3DCOLOR last = light->GetColor();
    int changes = 0;
    for (DWORD t = 500; t <= 5000; t += 500) {
        Clock(5000 + t);
        if (t == 1500)
            m->Hide();
        if (t == 3000)
            m->Show();
        m->Tick();
        // The light's colour is held in 8 bits, so a slow fade may show no change between two
        // looks; five changes in ten ticks are enough.
        changes += light->GetColor() != last;
        last = light->GetColor();
    }
    EXPECT_GE(changes, 5);
    const float* c = lights->GetColour();
    // One full fade leaves at least one per cent of 0.8, which is 0.008; a further 0.01 is allowed
    // for rounding.
    EXPECT_GE(c[0], 0.8f * 0.01f - 0.01f);
    EXPECT_LE(c[1], 1.0f);
    master->StopWorld();
    EXPECT_EQ(lights->Light(), nullptr);  // the old light is not reached again
    // Both calls must cope with having no light, as the stop has taken it away.
    lights->Tick();
    lights->Rewind();
}

TEST_F(D3DAnim, LightsWithAZeroPeriodStayFinite)
{
    std::srand(3);
    auto* mesh = new ZAnimatedD3DMesh;
    auto* lights = WithID(new ZBhvMeshLights, 1);
    // A step is a change divided by the period, so a period of 0 could give infinity or
    // not-a-number, which would then stay in the colour for good. It is set before Started so that
    // it is in place when the mesh is stored.
    lights->m_nPeriod = 0;
    mesh->AddBehavior(lights);
    ZAnimatedD3DMesh* m = Started(mesh);
    ASSERT_NE(m, nullptr);
    auto* b = static_cast<ZBhvMeshLights*>(m->GetBehavior(0));
    for (DWORD t = 0; t < 20; ++t) {
        Clock(5000 + t * 3);
        m->Tick();
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::isfinite(b->GetColour()[i]));
            EXPECT_TRUE(std::isfinite(b->GetStep()[i]));
        }
    }
    master->StopWorld();
}

TEST_F(D3DAnim, SpinsTakeAnglesInSteps_NewEachPeriod_AndTheRewindEndsThem)
{
    std::srand(11);
    auto* mesh = new ZAnimatedD3DMesh;
    mesh->AddBehavior(WithID(new ZBhvMeshRotate, 1));
    ZAnimatedD3DMesh* m = Started(mesh);
    ASSERT_NE(m, nullptr);
    // The orientation before the first tick is the one that Rewind has to restore.
    D3DVECTOR dir0, up0;
    m->GetModelFrame()->GetOrientation(m->GetScene(), &dir0, &up0);
    int picks = 0;
    // No spin has this angle, so the first tick counts as a pick.
    D3DVALUE lastAngle = -1;
    for (DWORD t = 0; t <= 50000; t += 2500) {
        Clock(5000 + t);
        m->Tick();
        D3DVECTOR axis;
        D3DVALUE angle = 0;
        m->GetModelFrame()->GetRotation(m->GetScene(), &axis, &angle);
        // Allowed angles are 0.125 + k * 0.005 with k a whole number from 0 to 74, the last being
        // 0.495. Here k is recovered from the angle and must lie next to an integer.
        const double k = (angle - 0.125) / 0.005;
        EXPECT_NEAR(k, std::round(k), 1e-3) << angle;
        EXPECT_GE(angle, 0.125f - 1e-6f);
        EXPECT_LE(angle, 0.495f + 1e-6f);
        // A new spin that happens to repeat the last angle isn't counted, so the test asks for 5
        // out of the ten periods and not for all of them.
        picks += angle != lastAngle;
        lastAngle = angle;
    }
    EXPECT_GE(picks, 5);  // a new spin every period (5000 ms, ticks every 2500)
    auto* rotate = m->GetBehavior(0);
    rotate->Rewind();
    D3DVECTOR dir, up, axis;
    // Starts at a value other than 0, so that the 0 expected below has to come from GetRotation.
    D3DVALUE angle = 1;
    m->GetModelFrame()->GetOrientation(m->GetScene(), &dir, &up);
    m->GetModelFrame()->GetRotation(m->GetScene(), &axis, &angle);
    EXPECT_EQ(angle, 0);
    EXPECT_NEAR(dir.x, dir0.x, 1e-5);
    EXPECT_NEAR(dir.z, dir0.z, 1e-5);
    master->StopWorld();
}

TEST_F(D3DAnim, MeshButtonsClickThroughTheirStates)
{
    struct Case {
        const char* what;
        bool clickAnimation;  // a behaviour 3 of 100 ms
        bool flash;
    };
    const Case cases[] = {{"by code, flash, no click animation", false, true},
                          {"by code, flash, with a click animation", true, true},
                          {"by code, no flash, with a click animation", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clock(5000);
        auto* button = new ZAnimatedD3DMeshButton;
        button->m_bRotate = 1;
        button->m_nCommandID = 42;
        button->AddBehavior(WithID(new ZBhvMeshRotate, 0));
        // Id 3 is the behaviour that the button plays when it fires; the checks by id below rely
        // on it.
        if (c.clickAnimation)
            button->AddBehavior(Anim(3, 1, 100, {{1, 0, 0, 0, 0, 0}, {1, 100, 0, 1, 0, 0}}));
        ZAnimatedD3DMeshButton* b = Started(button);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->m_bRotate, 0);
        EXPECT_EQ(b->GetState(), kButtonUp);
        // With a flash the button goes through flash, fire and finishing. Without one it starts at
        // finishing, skips the fire step, and the single tick further down takes it to up even
        // when it has a behaviour 3.
        b->Click(c.flash);
        EXPECT_EQ(b->GetState(), c.flash ? kButtonFlash : kButtonFinishing);
        // Entering or leaving while busy changes nothing.
        b->OnMouseEnter(nullptr);
        b->OnMouseLeave(nullptr);
        EXPECT_EQ(b->GetState(), c.flash ? kButtonFlash : kButtonFinishing);
        if (c.flash) {
            Clock(5200);
            b->Tick();
            EXPECT_EQ(b->GetState(), kButtonFlash);  // 200 ms is not more than 200
            Clock(5201);
            b->Tick();
            EXPECT_EQ(b->GetState(), kButtonFire);
            EXPECT_EQ(b->IsBehaviorPlaying(3), c.clickAnimation);
            // The clock stands still here: leaving the fire state takes one tick, not any length
            // of time.
            b->Tick();
            EXPECT_EQ(b->GetState(), kButtonFinishing);
        }
        b->Tick();
        if (c.clickAnimation && c.flash) {
            // Finishing waits for the click animation to end.
            EXPECT_EQ(b->GetState(), kButtonFinishing);
            // The 100 ms animation ends well before 5400. The limit keeps the test from hanging if
            // the button never leaves finishing.
            for (DWORD t = 5202; t < 5400 && b->GetState() == kButtonFinishing; ++t) {
                Clock(t);
                b->Tick();
            }
            EXPECT_TRUE(b->FindBehavior(3)->IsStopped());
        }
        EXPECT_EQ(b->GetState(), kButtonUp);
        b->OnMouseEnter(nullptr);
        EXPECT_EQ(b->GetState(), kButtonHover);
        b->OnMouseLeave(nullptr);
        EXPECT_EQ(b->GetState(), kButtonUp);

        // Saved after the start, it stores rotate 0.
        CMemFile file;
        {
            CArchive out(&file, CArchive::store);
            out.WriteObject(b);
        }
        file.SeekToBegin();
        {
            CArchive in(&file, CArchive::load);
            // ReadObject hands back a newly made object, so the test owns it and lets the
            // unique_ptr delete it.
            std::unique_ptr<CObject> copy(in.ReadObject(RUNTIME_CLASS(ZAnimatedD3DMeshButton)));
            auto* loaded = dynamic_cast<ZAnimatedD3DMeshButton*>(copy.get());
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->m_bRotate, 0);
            EXPECT_EQ(loaded->m_nCommandID, 42);
            EXPECT_EQ(loaded->GetBehaviorCount(), c.clickAnimation ? 2 : 1);
        }
        master->StopWorld();
        master.reset();
        ZD3D::Release();
        ZDDraw::ReleaseInstance();
    }
}

TEST_F(D3DAnim, MeshButtonsFollowScriptedGestures)
{
    // The device takes the world's bounds, 100 x 80: (150,120) is outside it.
    struct Case {
        const char* what;
        bool actOnPress;
        bool clickAnimation;  // a behaviour 3 of 100 ms
        // The points the pointer visits between press and release, then whether tracking is
        // aborted. Left empty, the release comes where the press was.
        tkx::test::Gesture gesture;
        LONG afterPress;
        int sent;
    };
    const Case cases[] = {
        {"press and release inside", false, false, {}, kButtonFire, 1},
        {"press and release inside, with a click animation", false, true, {}, kButtonFire, 1},
        {"press, out, release outside", false, false, {{{150, 120}}}, kButtonUp, 0},
        {"press, out, release outside, with a click animation", false, true, {{{150, 120}}}, kButtonUp, 0},
        {"press, out and back in, release inside", false, true, {{{150, 120}, {30, 30}}}, kButtonFire, 1},
        {"press inside, aborted", false, false, {{{30, 31}}, true}, kButtonUp, 0},
        {"act on press", true, false, {}, kButtonFire, 1},
        {"act on press, with a click animation", true, true, {}, kButtonFire, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clock(5000);
        auto* button = new ZAnimatedD3DMeshButton;
        button->m_nCommandID = 0x4242;
        button->m_bActOnPress = c.actOnPress ? 1 : 0;
        if (c.clickAnimation)
            button->AddBehavior(Anim(3, 1, 100, {{1, 0, 0, 0, 0, 0}, {1, 100, 0, 1, 0, 0}}));
        ZAnimatedD3DMeshButton* b = Started(button);
        ASSERT_NE(b, nullptr);
        const auto sent = [&] {
            // Counts by id and by sender, so a command from another form can't pass for the
            // button's own.
            return std::count_if(master->routed.begin(), master->routed.end(),
                                 [&](const tkx::test::RoutedRecord& r) { return r.id == 0x4242 && r.sender == b; });
        };
        master->mouse(kFormMouseMove, 30, 30);
        EXPECT_EQ(b->GetState(), kButtonHover);
        // Has to be queued before the press: the button tracks the mouse inside its press handler,
        // so the whole gesture is over when the next line returns.
        master->QueueGesture(c.gesture);
        master->mouse(kFormLButtonDown, 30, 30);
        EXPECT_EQ(b->GetState(), c.afterPress);
        EXPECT_EQ(master->tracks.empty(), c.actOnPress);  // acting on press tracks nothing
        EXPECT_EQ(sent(), 0);  // never within the press itself
        if (c.afterPress == kButtonFire) {
            EXPECT_EQ(b->IsBehaviorPlaying(3), c.clickAnimation);
        }
        // While the click animation runs, nothing is sent; the command follows its end.
        for (int i = 0; i < 40; ++i) {
            master->tick(1, 10);
            if (c.clickAnimation && b->IsBehaviorPlaying(3)) {
                EXPECT_EQ(sent(), 0) << "tick " << i;
            }
        }
        EXPECT_EQ(sent(), c.sent);
        // Up and not hover, even where the release was inside, because no mouse move follows the
        // click.
        EXPECT_EQ(b->GetState(), kButtonUp);
        if (c.clickAnimation) {
            EXPECT_TRUE(b->FindBehavior(3)->IsStopped());
        }
        master->StopWorld();
        master.reset();
        ZD3D::Release();
        ZDDraw::ReleaseInstance();
    }
}

}  // namespace
