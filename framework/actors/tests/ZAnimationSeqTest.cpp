// Behaviours and animation sequences: the transport, the timing of the advance on the manual
// clock (also across the clock's wrap), the step search, and the records.
#include <gtest/gtest.h>

#include <memory>

#include "SpriteTestSupport.h"
#include "framework/actors/ZAnimationSeq.h"

using namespace sprite_test;

namespace {

struct SeqFixture : ::testing::Test {
    void TearDown() override { tkx::hooks::ResetClock(); }
};

// An actor with four cels and a sequence of the given 100-ms atoms attached to it.
struct Rig {
    ZActor actor;
    ZAnimationSeq* seq;  // owned by the rig
    std::unique_ptr<ZAnimationSeq> own;
    Rig(int atoms, LONG loops, DWORD duration = 100) : own(new ZAnimationSeq(1))
    {
        seq = own.get();
        AddBoxCels(actor, 4);
        for (int i = 0; i < atoms; ++i)
            seq->AddAtom(i, duration);
        seq->SetLoopCount(loops);
        seq->Attach(&actor);
    }
    int Cel() const
    {
        ZOrderedArray& cels = const_cast<ZActor&>(actor).GetCels();
        return cels.IndexOf(const_cast<ZActor&>(actor).GetCurrentCel());
    }
};

TEST_F(SeqFixture, BehaviorTransportThroughTheStateWord)
{
    ZBehavior b(4);
    EXPECT_TRUE(b.IsPlaying());
    EXPECT_FALSE(b.IsPaused());
    EXPECT_FALSE(b.IsStopped());
    b.Resume();
    ZActor actor;
    b.Attach(&actor);
    EXPECT_TRUE(b.IsPaused());
    EXPECT_EQ(b.GetTarget(), &actor);
    b.Resume();
    EXPECT_EQ(b.GetState(), ZBehavior::kPlaying);
    b.Stop();
    EXPECT_TRUE(b.IsStopped());
    EXPECT_FALSE(b.IsPlaying());
}

TEST_F(SeqFixture, PauseResumeKeepsThePositionPlayRestarts)
{
    for (DWORD start : {1000u, 0xFFFFFF00u}) {  // also with the clock wrapping in the middle
        SCOPED_TRACE(start);
        ClockAt(start);
        Rig r(3, -1);
        r.seq->Play();
        ClockAt(start + 150);
        r.seq->Tick();
        EXPECT_EQ(r.seq->GetCurrentIndex(), 1);
        r.seq->Pause();
        r.seq->Resume();
        r.seq->Tick();
        EXPECT_EQ(r.seq->GetCurrentIndex(), 1);
        r.seq->Pause();
        r.seq->Play();
        EXPECT_EQ(r.seq->GetCurrentIndex(), 0);
        EXPECT_EQ(r.Cel(), 0);
    }
}

// Three (or four) atoms of 100 ms played at t; a tick at t + dt.
struct TimingCase {
    const char* what;
    int atoms;
    LONG loops;
    DWORD dt;
    int index;
    bool stopped;
    LONG loopsDone;
};

TEST_F(SeqFixture, TimingTable)
{
    const TimingCase cases[] = {
        {"loop 1 at 250", 3, 1, 250, 2, false, 0},
        {"loop 1 at 300", 3, 1, 300, 2, true, 1},
        {"loop 1 long after", 3, 1, 5000, 2, true, 1},
        {"loop 0 as 1", 3, 0, 300, 2, true, 1},
        {"loop 2 at 450", 3, 2, 450, 1, false, 1},
        {"loop 2 at 600", 3, 2, 600, 2, true, 2},
        {"forever at 950", 3, -1, 950, 0, false, 3},
        {"a 1,000-ms gap, 4 steps, forever", 4, -1, 1000, 2, false, 2},
        {"a 1,000-ms gap, 4 steps, 2 passes", 4, 2, 1000, 3, true, 2},
        {"end of a step is the next one", 3, 1, 100, 1, false, 0},
        {"just before", 3, 1, 99, 0, false, 0},
    };
    for (DWORD start : {5000u, 0xFFFFFFC0u}) {
        for (const TimingCase& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(start);
            ClockAt(start);
            Rig r(c.atoms, c.loops);
            r.seq->Play();
            ClockAt(start + c.dt);
            r.seq->Tick();
            EXPECT_EQ(r.seq->GetCurrentIndex(), c.index);
            EXPECT_EQ(r.seq->IsStopped() != FALSE, c.stopped);
            EXPECT_EQ(r.seq->GetLoopsDone(), c.loopsDone);
            EXPECT_EQ(r.Cel(), c.index);
            if (c.loops == -1) {
                EXPECT_EQ(r.seq->GetBase(), start + static_cast<DWORD>(c.loopsDone) * r.seq->GetTotalDuration());
            }
        }
    }
}

TEST_F(SeqFixture, StepByStepAcrossTheWrap)
{
    // Ticks every 10 ms from just before the wrap: the steps come one after another on time.
    ClockAt(0xFFFFFFF0u);
    Rig r(3, 1);
    r.seq->Play();
    int changes = 0, last = 0;
    for (DWORD t = 10; t <= 400; t += 10) {
        ClockAt(0xFFFFFFF0u + t);
        r.seq->Tick();
        if (r.seq->GetCurrentIndex() != last) {
            ++changes;
            last = r.seq->GetCurrentIndex();
            EXPECT_EQ(t, 100u * static_cast<DWORD>(last));
        }
    }
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(r.seq->IsStopped());
}

TEST_F(SeqFixture, ZeroDurationHaltsWhilePlaying)
{
    ClockAt(100);
    Rig r(0, -1);
    r.seq->AddAtom(0, 100);
    r.seq->AddAtom(1, 0);
    r.seq->AddAtom(2, 100);
    r.seq->Play();
    ClockAt(250);
    r.seq->Tick();
    EXPECT_EQ(r.seq->GetCurrentIndex(), 2);  // passed over in the advance
    r.seq->GoTo(1);                          // the step it rests on
    ClockAt(10000);
    r.seq->Tick();
    EXPECT_EQ(r.seq->GetCurrentIndex(), 1);
    EXPECT_TRUE(r.seq->IsPlaying());
    EXPECT_EQ(r.seq->GetLastTick(), 250u);
}

TEST_F(SeqFixture, AtomsAddedAfterARewindKeepStartZero)
{
    ClockAt(100);
    Rig r(0, -1);
    r.seq->Play();
    // Start offsets stay 0 until the next rewind; a last duration of 0 must not loop for ever.
    r.seq->AddAtom(0, 100);
    r.seq->AddAtom(1, 0);
    ClockAt(350);
    r.seq->Tick();
    EXPECT_TRUE(r.seq->IsPlaying());
    EXPECT_EQ(r.seq->GetAtom(1)->m_nStart, 0u);
    r.seq->Rewind();
    EXPECT_EQ(r.seq->GetAtom(1)->m_nStart, 100u);
    EXPECT_EQ(r.seq->GetTotalDuration(), 100u);
}

TEST_F(SeqFixture, GoToClampsAndKeepsTheStateAndTime)
{
    ClockAt(1000);
    Rig r(3, 1);
    r.seq->GoTo(7);
    EXPECT_EQ(r.seq->GetCurrentIndex(), 2);
    EXPECT_EQ(r.Cel(), 2);
    EXPECT_TRUE(r.seq->IsPaused());
    EXPECT_EQ(r.seq->GetBase(), 1000u - 200u);
    ClockAt(1050);
    r.seq->GoTo(2);  // the current index: not even the step's time restarts
    EXPECT_EQ(r.seq->GetBase(), 800u);
    r.seq->Prev(5);
    EXPECT_EQ(r.seq->GetCurrentIndex(), 0);
    EXPECT_EQ(r.seq->GetBase(), 1050u);
    r.seq->Next(1);
    EXPECT_EQ(r.seq->GetCurrentIndex(), 1);

    ZAnimationSeq empty;
    empty.Attach(&r.actor);
    empty.GoTo(3);
    EXPECT_EQ(empty.GetCurrentIndex(), 0);
    EXPECT_EQ(empty.IndexAtTime(5), -1);
    empty.Play();
    empty.Tick();
    EXPECT_TRUE(empty.IsPlaying());
}

TEST_F(SeqFixture, IndexAtTimeOnElapsedTime)
{
    for (DWORD start : {1000u, 0xFFFFFF80u}) {
        ClockAt(start);
        Rig r(3, 1);
        struct {
            DWORD at;
            int index;
        } const cases[] = {{0, 0}, {100, 0}, {101, 1}, {250, 2}, {300, 2}, {301, 2}, {9999, 2}};
        for (auto c : cases)
            EXPECT_EQ(r.seq->IndexAtTime(start + c.at), c.index) << c.at;
        r.seq->GoTo(2);
        EXPECT_EQ(r.seq->IndexAtTime(r.seq->GetBase() + 50), 0);
    }
}

TEST_F(SeqFixture, LagLimitShiftsTheBase)
{
    ClockAt(1000);
    Rig r(3, -1);
    r.seq->SetLagLimit(50);
    r.seq->Play();
    ClockAt(1400);  // a 400-ms gap: the base moves by the limit less the step's duration
    r.seq->Tick();
    // 450 ms into passes of 300: the second pass (base + 300), step 1.
    EXPECT_EQ(r.seq->GetBase(), 1000u + 50u - 100u + 300u);
    EXPECT_EQ(r.seq->GetCurrentIndex(), 1);
    EXPECT_EQ(r.seq->GetLoopsDone(), 1);
    ClockAt(1420);  // a normal gap: no shift
    r.seq->Tick();
    EXPECT_EQ(r.seq->GetBase(), 1250u);
}

TEST_F(SeqFixture, NoTargetOrANonActorTargetChangesNothing)
{
    ClockAt(1000);
    ZAnimationSeq seq(2);
    seq.AddAtom(0, 100);
    seq.AddAtom(1, 100);
    seq.Play();
    ClockAt(1150);
    seq.Tick();
    EXPECT_EQ(seq.GetCurrentIndex(), 0);
    ZIForm plain;
    seq.Attach(&plain);
    seq.Play();
    ClockAt(1500);
    seq.Tick();
    seq.GoTo(1);
    EXPECT_EQ(seq.GetCurrentIndex(), 1);
    EXPECT_TRUE(seq.IsPlaying());
}

TEST_F(SeqFixture, UnchangedFrameIsNotShownAgain)
{
    ClockAt(1000);
    Rig r(0, -1);
    r.seq->AddAtom(0, 100);
    r.seq->AddAtom(0, 100);
    r.actor.Show();
    r.seq->Play();
    r.actor.GetDirtyRegion().Reset();
    ClockAt(1150);
    r.seq->Tick();
    EXPECT_EQ(r.seq->GetCurrentIndex(), 1);
    EXPECT_TRUE(r.actor.GetDirtyRegion().IsEmpty());
}

// Hand-built records: a behaviour stored playing, and a two-atom sequence whose second atom
// names its class by a back-reference.
TEST_F(SeqFixture, HandBuiltRecords)
{
    Bytes b;
    AppendClassHeader(b, 0, "ZBehavior");
    Append(b, {3, static_cast<DWORD>(-32768), 2, 0, 0, 277, 9});
    std::unique_ptr<CObject> loaded(LoadObject(b, RUNTIME_CLASS(ZBehavior)));
    ASSERT_TRUE(loaded);
    auto* behavior = static_cast<ZBehavior*>(loaded.get());
    EXPECT_EQ(behavior->GetState(), 3);
    EXPECT_EQ(behavior->GetID(), 9);
    EXPECT_TRUE(behavior->IsPlaying());

    Bytes s;
    AppendClassHeader(s, 0, "ZAnimationSeq");
    Append(s, {2, static_cast<DWORD>(-32768), 2, 0, 0, 277, 5, 277, 3});
    s.insert(s.end(), {2, 0});
    AppendClassHeader(s, 0, "ZAnimationAtom");
    Append(s, {277, 4, 120});
    const Bytes spec = Stored([](CArchive& ar) { ZStarSpec().Serialize(ar); });
    s.insert(s.end(), spec.begin(), spec.end());
    // The class index of "ZAnimationAtom" in the archive's table (sequence class 1, sequence
    // 2, atom class 3).
    s.insert(s.end(), {0x03, 0x80});
    Append(s, {277, 6, 80});
    s.insert(s.end(), spec.begin(), spec.end());
    std::unique_ptr<CObject> seqObject(LoadObject(s, RUNTIME_CLASS(ZAnimationSeq)));
    ASSERT_TRUE(seqObject);
    auto* seq = static_cast<ZAnimationSeq*>(seqObject.get());
    EXPECT_EQ(seq->GetLoopCount(), 3);
    EXPECT_EQ(seq->GetID(), 5);
    ASSERT_EQ(seq->GetAtomCount(), 2);
    EXPECT_EQ(seq->GetAtom(1)->m_nFrame, 6);
    EXPECT_EQ(seq->GetAtom(1)->m_nDuration, 80u);
    EXPECT_EQ(seq->GetAtom(1)->m_nStart, 0u);  // until the first rewind

    // The same bytes as a store writes them, and a damaged copy refused.
    EXPECT_EQ(Stored([seq](CArchive& ar) { ar.WriteObject(seq); }), s);
    for (size_t cut = 0; cut < s.size(); ++cut)
        EXPECT_FALSE(LoadObject(Bytes(s.begin(), s.begin() + cut), RUNTIME_CLASS(ZAnimationSeq))) << cut;
}

}  // namespace
