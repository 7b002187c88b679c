// Actors and their buttons: cels from a fixture star file and their links, hits, the behaviour
// list with hide and show, and both buttons driven by scripted gestures on the test master.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "SpriteTestSupport.h"
#include "ZFormFixture.h"
#include "ZTestMaster.h"
#include "framework/actors/ZActorButton.h"
#include "framework/actors/ZAnimationSeq.h"
#include "framework/forms/ZCustomizeForm.h"
#include "imaging/cels/ZCelFactory.h"
#include "platform/base/WinBase.h"

using namespace sprite_test;
using tkx::test::ZTestForm;
using tkx::test::ZTestMaster;

namespace {

// Checks actors from single cels up to animated buttons by playing input and clock ticks and then
// reading states, cels, sounds and routed commands. The button tests share a scene that prepares a
// button, puts it in a world, joins the world to a test master and starts it. A press is handled
// within the mouse call, while the command waits for later ticks, so queued gestures come before
// the press and command counts are read after ticking. Sequences come from one helper whose
// defaults give a single 100 ms step played once.
ZAnimationSeq* Seq(LONG id, LONG frame, DWORD duration = 100, int atoms = 1, LONG loops = 1)
{
    auto* s = new ZAnimationSeq(id);
    for (int i = 0; i < atoms; ++i)
        s->AddAtom(frame, duration);
    s->SetLoopCount(loops);
    return s;
}

// The count runs over everything routed since the master was made. Tests therefore expect running
// totals such as 1, 2 and 3, and an unchanged total means that nothing new was sent.
int SentCount(const ZTestMaster& m, UINT id)
{
    return static_cast<int>(std::count_if(m.routed.begin(), m.routed.end(), [id](const auto& r) { return r.id == id; }));
}

TEST(Actors, CelsFromTheFixtureStarFileAndTheirLinks)
{
    ZTestMaster master;
    tkx::test::FormFixtureWriter writer(master.GetFixtureStarFile());
    writer.WritePicture("red", 8, 6, RGB(255, 0, 0));
    writer.WritePicture("blue", 4, 4, RGB(0, 0, 255));
    ZActor actor;
    actor.AddCelLink(new ZObjectLink("red", "Cels"));
    actor.AddCelLink(new ZObjectLink("missing", "Cels"));
    actor.AddCelLink(new ZObjectLink("blue", "Cels"));
    // Position is set before there are cels. Loading must keep the corner at 30,40 and take the
    // size from the first cel, which is 8 wide.
    actor.SetMaster(&master);
    actor.MoveTo(30, 40);
    actor.LoadCels();
    ASSERT_EQ(actor.GetCelCount(), 2);  // the missing one is passed over
    EXPECT_EQ(actor.GetCurrentCel(), actor.GetCels().GetAt(0));
    EXPECT_EQ(actor.GetBounds().left, 30);
    EXPECT_EQ(actor.GetBounds().right - actor.GetBounds().left, 8);
    // PrepareSave makes the links follow the loaded cels: three links went in, two remain, and
    // blue moves from index 2 to index 1.
    actor.PrepareSave();
    ASSERT_EQ(actor.GetCelSpecCount(), 2);
    EXPECT_STREQ(actor.GetCelLink(0)->m_strObject, "red");
    EXPECT_STREQ(actor.GetCelLink(1)->m_strObject, "blue");
    EXPECT_STREQ(actor.GetCelLink(1)->m_strStorage, "Cels");
    actor.UnloadCels();
    EXPECT_EQ(actor.GetCurrentCel(), nullptr);
}

TEST(Actors, HitsCurrentCelAndDirtyOnlyOnChange)
{
    ZActor actor;
    // The cel misses at x = 3, so a point inside the bounds can still fail to hit the actor.
    actor.InsertCel(new BoxCel("a", 10, 10, 3), -1);
    POINT inside{5, 5}, keyed{3, 5}, outside{12, 5};
    EXPECT_EQ(actor.HitTest(&inside), nullptr);  // no cel yet: bounds empty
    actor.SetCurrentCel(0);
    EXPECT_EQ(actor.HitTest(&inside), &actor);
    EXPECT_EQ(actor.HitTest(&keyed), nullptr);
    EXPECT_EQ(actor.HitTest(&outside), nullptr);
    actor.Show();
    // Cleared after Show, so that what follows measures the two SetCurrentCel calls alone.
    actor.GetDirtyRegion().Reset();
    actor.SetCurrentCel(0);
    EXPECT_TRUE(actor.GetDirtyRegion().IsEmpty());
    // The actor has one cel, so index 5 is out of range and must leave the picture as it was.
    actor.SetCurrentCel(5);
    EXPECT_TRUE(actor.GetDirtyRegion().IsEmpty());
}

TEST(Actors, BehaviourList)
{
    tkx::hooks::SetManualClock(1000, 0);
    ZAnimatedActor actor;
    AddBoxCels(actor, 3);
    auto* first = Seq(5, 0);
    actor.AddBehavior(first);
    actor.AddBehavior(Seq(5, 1));  // the same id replaces the first
    EXPECT_EQ(actor.GetBehaviorCount(), 1);
    EXPECT_NE(actor.FindBehavior(5), nullptr);
    // Behaviours 6 and 7 loop without end, so they cannot run out during the test and be taken for
    // stopped ones.
    actor.AddBehavior(Seq(6, 2, 100, 1, -1));
    actor.AddBehavior(Seq(7, 2, 100, 1, -1));
    actor.Start();
    LONG ids[4] = {};
    // Start sets off the first behaviour in the list; the later ones stay paused until they are
    // asked for.
    EXPECT_EQ(actor.GetPlayingBehaviorIds(ids, 4), 1);
    EXPECT_EQ(ids[0], 5);
    EXPECT_TRUE(actor.FindBehavior(6)->IsPaused());
    actor.PlayBehavior(6, FALSE);
    // TRUE stops the other behaviours, here 5 and 6; FALSE in the call before let the new one play
    // beside them.
    actor.PlayBehavior(7, TRUE);
    EXPECT_TRUE(actor.IsBehaviorPlaying(7));
    EXPECT_TRUE(actor.FindBehavior(5)->IsStopped());
    EXPECT_TRUE(actor.FindBehavior(6)->IsStopped());

    // Hide and show: only what was playing goes on.
    actor.PlayBehavior(6, FALSE);
    // Before hiding there is now one behaviour in each state: 7 playing, 6 paused and 5 stopped.
    // After Hide and Show each must be back in its own state, so Show may not simply resume
    // whatever is paused.
    actor.PauseBehavior(6);
    actor.Show();
    actor.Hide();
    EXPECT_TRUE(actor.FindBehavior(7)->IsPaused());
    actor.Show();
    EXPECT_TRUE(actor.IsBehaviorPlaying(7));
    EXPECT_TRUE(actor.FindBehavior(6)->IsPaused());
    EXPECT_TRUE(actor.FindBehavior(5)->IsStopped());
    actor.RemoveBehavior(7);
    EXPECT_EQ(actor.IndexOfBehavior(7), -1);
    actor.Stop();
    // The manual clock is global, so it is given back for the tests that follow.
    tkx::hooks::ResetClock();
}

// A world with one button at (20,20)-(30,30); cels c0..c4 of 10 x 10.
template <class B>
struct ButtonScene {
    // Members are destroyed in reverse order, so the master outlives the world that points to it.
    ZTestMaster master;
    ZTestForm world{"world", RECT{0, 0, 200, 200}, 0};
    B* button = new B;
    explicit ButtonScene(void (*setup)(B&) = nullptr)
    {
        AddBoxCels(*button, 5);
        button->MoveTo(20, 20);
        button->Show();
        button->m_nCommandID = 0x4242;
        button->SetSound(3, tkx::test::StreamSpec("Sounds", "click"));
        button->SetSound(2, tkx::test::StreamSpec("Sounds", "hover"));
        // The setup runs after the defaults, so it can override them, and before the world starts,
        // so settings read at the start, such as SetEnabledAtStart, take effect.
        if (setup)
            setup(*button);
        world.InsertChild(button, -1);
        world.SetParentTree(nullptr);
        world.SetMaster(&master);
        master.SetWorld(&world);
        world.Start();
    }
    // Stops the world while the master and the button still exist.
    ~ButtonScene() { world.Stop(); }
    // Gives the place in the cel list, so a test can expect cel 2 by its number.
    int Cel() { return button->GetCels().IndexOf(button->GetCurrentCel()); }
};

// In the tests cel 0 shows for idle and up, 1 for pressed, 2 for hover and 4 for disabled. Role 3
// is left unset and reads back as 1 in the record test.
void CelRoles(ZActorButton& b)
{
    b.SetStateCelIndex(0, 0);
    b.SetStateCelIndex(1, 1);
    b.SetStateCelIndex(2, 2);
    b.SetStateCelIndex(4, 4);
}

TEST(ActorButtons, ClickByGesture)
{
    ButtonScene<ZActorButton> s(CelRoles);
    EXPECT_EQ(s.button->GetState(), kButtonIdle);
    s.master.mouse(kFormMouseMove, 25, 25);
    EXPECT_EQ(s.button->GetState(), kButtonHover);
    EXPECT_EQ(s.Cel(), 2);
    ASSERT_EQ(s.master.sounds.size(), 1u);
    // Queued before the press, because the button follows the mouse inside the button-down call
    // and has finished by the time it returns.
    s.master.QueueGesture({{{50, 50}, {25, 25}}});  // out and back in
    const int updates = s.master.updates;
    s.master.mouse(kFormLButtonDown, 25, 25);
    EXPECT_EQ(s.button->GetState(), kButtonFire);
    EXPECT_EQ(s.Cel(), 1);
    EXPECT_GE(s.master.updates, updates + 3);  // pressed, up, pressed
    // The release has just put the button in the fire state. The command goes out on the next
    // tick, not from within the mouse call.
    EXPECT_EQ(SentCount(s.master, 0x4242), 0);
    s.master.tick(1, 10);
    EXPECT_EQ(s.button->GetState(), kButtonUp);
    EXPECT_EQ(s.Cel(), 0);
    EXPECT_EQ(SentCount(s.master, 0x4242), 1);
    // One sound came from entering and the second from the click.
    EXPECT_EQ(s.master.sounds.size(), 2u);
    // A further tick must not send the command again.
    s.master.tick(1, 10);
    EXPECT_EQ(SentCount(s.master, 0x4242), 1);

    // Released outside: up, nothing sent.
    s.master.mouse(kFormMouseMove, 25, 25);
    // The gesture ends at 90,90, outside the button's 20 to 30 square, so the release cancels the
    // click.
    s.master.QueueGesture({{{90, 90}}});
    s.master.mouse(kFormLButtonDown, 25, 25);
    EXPECT_EQ(s.button->GetState(), kButtonUp);
    s.master.tick(2, 10);
    EXPECT_EQ(SentCount(s.master, 0x4242), 1);
}

TEST(ActorButtons, ActOnPressDisabledAndCodeClicks)
{
    ButtonScene<ZActorButton> s([](ZActorButton& b) {
        CelRoles(b);
        // Has to be set before the world starts, which the scene does after this setup.
        b.SetEnabledAtStart(0);
        b.SetStateCelIndex(2, 7);  // off the cels: nothing shown for hover
    });
    EXPECT_EQ(s.button->GetState(), kButtonDisabled);
    EXPECT_EQ(s.Cel(), 4);
    EXPECT_FALSE(s.button->IsEnabled());
    s.master.mouse(kFormMouseMove, 25, 25);  // enter while disabled: no change
    EXPECT_EQ(s.button->GetState(), kButtonDisabled);
    s.button->Enable(TRUE);
    EXPECT_EQ(s.button->GetState(), kButtonIdle);
    EXPECT_TRUE(s.button->IsEnabled());
    s.button->SetActOnPress(1);
    s.master.mouse(kFormMouseMove, 26, 25);
    s.master.mouse(kFormMouseMove, 90, 90);
    // Once the mouse has been over the button, leaving puts it in up rather than back in idle.
    EXPECT_EQ(s.button->GetState(), kButtonUp);
    s.master.mouse(kFormMouseMove, 90, 91);  // leaving while up: no change
    s.master.mouse(kFormLButtonDown, 25, 25);
    EXPECT_EQ(s.button->GetState(), kButtonFire);
    // Acting on press fires at once, so no mouse tracking was begun and no gesture had to be
    // queued.
    EXPECT_TRUE(s.master.tracks.empty());
    s.master.tick(1, 10);
    EXPECT_EQ(SentCount(s.master, 0x4242), 1);

    // A click by code, with the flash: 75 ms on the manual clock at once.
    const DWORD before = GetTickCount();
    s.button->Click(TRUE);
    // The difference is unsigned, so it stays right even if the tick count wraps between the two
    // readings.
    EXPECT_GE(GetTickCount() - before, 75u);
    EXPECT_EQ(s.button->GetState(), kButtonFire);
    s.master.tick(1, 10);
    EXPECT_EQ(SentCount(s.master, 0x4242), 2);
    // With this flag set on the master, a click without the flash ends in up on return instead of
    // waiting in fire for a tick.
    s.master.m_bRequest75 = TRUE;
    s.button->Click(FALSE);
    EXPECT_EQ(s.button->GetState(), kButtonUp);
}

TEST(ActorButtons, RecordOfVersion275AndCustomization)
{
    ZActorButton b;
    CelRoles(b);
    b.m_nCommandID = 9;
    // Serialize is called directly, so the bytes have no class header and begin with the actor's
    // part.
    Bytes stored = Stored([&](CArchive& ar) { b.Serialize(ar); });
    ZActorButton back;
    {
        CMemFile f(stored.data(), static_cast<UINT>(stored.size()));
        CArchive ar(&f, CArchive::load);
        back.Serialize(ar);
    }
    EXPECT_EQ(back.m_nCommandID, 9);
    // The button stored above had no cels, yet its cel indexes were kept. Five cels go in here
    // before the indexes are read.
    back.InsertCel(new BoxCel("a", 1, 1), -1);
    for (int i = 0; i < 4; ++i)
        back.InsertCel(new BoxCel("a", 1, 1), -1);
    EXPECT_EQ(back.GetStateCelIndex(4), 4);
    EXPECT_EQ(back.GetStateCelIndex(3), 1);

    // Version 275: the button's own version word (after the actor record) says 275 and the
    // disabled-cel word is absent; the sounds follow at once.
    const Bytes actorPart = Stored([](CArchive& ar) { ZActor a; a.Serialize(ar); });
    // A plain actor's record has the same length as the actor part of this button, which has no
    // cels or links of its own, so that length tells where the button's words begin.
    Bytes old(stored.begin(), stored.begin() + static_cast<long>(actorPart.size()));
    Append(old, {275, 9, 0, 1, 1, 0, 0, 1, 2, static_cast<DWORD>(-1)});
    // The ten words above take 40 bytes, but 44 are skipped in the new record: its eleventh word
    // is the disabled cel that the older form lacks.
    old.insert(old.end(), stored.begin() + static_cast<long>(actorPart.size()) + 44, stored.end());
    ZActorButton older;
    {
        CMemFile f(old.data(), static_cast<UINT>(old.size()));
        CArchive ar(&f, CArchive::load);
        older.Serialize(ar);
        // Nothing left over shows that the reader did not look for the absent word; had it done
        // so, the sounds would have been read four bytes late.
        EXPECT_EQ(ar.GetBytesLeft(), 0u);
    }
    for (int i = 0; i < 5; ++i)
        older.InsertCel(new BoxCel("a", 1, 1), -1);
    // With no word in the record, the disabled cel stays at -1.
    EXPECT_EQ(older.GetStateCelIndex(4), -1);
    EXPECT_EQ(older.GetStateCelIndex(2), 2);

    ZCustomizeForm* c = b.CreateCustomization();
    ASSERT_TRUE(c && c->IsKindOf(RUNTIME_CLASS(ZCustomizeActorButton)));
    // Changed after the form was made, so the 0 can reach the other button just through
    // SaveCustomization and ApplyCustomization.
    b.SetEnabledAtStart(0);
    b.SaveCustomization(c);
    older.ApplyCustomization(c);
    EXPECT_EQ(older.GetEnabledAtStart(), 0);
    EXPECT_EQ(older.m_nCommandID, 9);
    // The caller owns the form that CreateCustomization returns.
    delete c;
}

// Behaviour numbers match the cels they show: 1 plays while pressed, 2 on hover and 3 after the
// release. The first three loop without end; 3 must end, since the command waits for it.
void AnimatedBehaviours(ZAnimatedActorButton& b)
{
    b.AddBehavior(Seq(0, 0, 100, 1, -1));
    b.AddBehavior(Seq(1, 1, 100, 1, -1));
    b.AddBehavior(Seq(2, 2, 100, 1, -1));
    b.AddBehavior(Seq(3, 3, 100, 2, 1));  // the click animation: 200 ms
}

TEST(AnimatedButtons, ClickAnimationEndsBeforeTheCommand)
{
    ButtonScene<ZAnimatedActorButton> s(AnimatedBehaviours);
    s.master.mouse(kFormMouseMove, 25, 25);
    EXPECT_EQ(s.button->GetState(), kButtonHover);
    EXPECT_TRUE(s.button->IsBehaviorPlaying(2));
    // An empty gesture has no moves, so the release counts as inside the button.
    s.master.QueueGesture({});
    s.master.mouse(kFormLButtonDown, 25, 25);
    EXPECT_EQ(s.button->GetState(), kButtonFire);
    EXPECT_TRUE(s.button->IsBehaviorPlaying(3));
    EXPECT_FALSE(s.button->IsBehaviorPlaying(1));
    EXPECT_EQ(s.Cel(), 3);
    // The first tick moves fire on to finishing, where the button waits for behaviour 3.
    s.master.tick(1, 10);
    EXPECT_EQ(s.button->GetState(), kButtonFinishing);
    s.master.tick(15, 10);  // 160 ms into the animation
    EXPECT_EQ(SentCount(s.master, 0x4242), 0);
    // That makes 21 ticks or 210 ms, past the 200 ms of the click animation, so the command is
    // sent.
    s.master.tick(5, 10);
    EXPECT_EQ(SentCount(s.master, 0x4242), 1);
    EXPECT_EQ(s.button->GetState(), kButtonUp);
}

TEST(AnimatedButtons, ActOnPressCodeClicksAndNoClickAnimation)
{
    // Act on press with a pressed animation that loops for ever: the click still completes.
    ButtonScene<ZAnimatedActorButton> s([](ZAnimatedActorButton& b) {
        AnimatedBehaviours(b);
        b.RemoveBehavior(3);
        b.SetActOnPress(1);
    });
    s.master.mouse(kFormMouseMove, 25, 25);
    s.master.mouse(kFormLButtonDown, 25, 25);
    EXPECT_EQ(s.button->GetState(), kButtonFire);
    s.master.tick(2, 10);  // fire -> finishing -> without a behaviour 3, up and sent
    EXPECT_EQ(SentCount(s.master, 0x4242), 1);

    s.master.mouse(kFormMouseMove, 26, 25);
    s.button->Click(TRUE);
    // With the flash, an animated button does not wait inside Click as the plain one does; it
    // stays in the flash state and ticks carry it on.
    EXPECT_EQ(s.button->GetState(), kButtonFlash);
    s.master.mouse(kFormMouseMove, 90, 90);  // leaving while busy: no change
    // Twenty ticks make exactly 200 ms, which is not yet past the flash.
    s.master.tick(20, 10);
    EXPECT_EQ(SentCount(s.master, 0x4242), 1);
    s.master.tick(3, 10);  // past 200 ms: fire, finishing, sent
    EXPECT_EQ(SentCount(s.master, 0x4242), 2);
    // Without the flash the button is already in finishing on return, so a single tick sends the
    // command.
    s.button->Click(FALSE);
    EXPECT_EQ(s.button->GetState(), kButtonFinishing);
    s.master.tick(1, 10);
    EXPECT_EQ(SentCount(s.master, 0x4242), 3);
}

TEST(AnimatedButtons, RecordRoundTrip)
{
    ZAnimatedActorButton b;
    AnimatedBehaviours(b);
    b.m_nCommandID = 77;
    b.SetActOnPress(1);
    // WriteObject puts the class name before the record, which LoadObject needs to create the
    // object.
    const Bytes bytes = Stored([&](CArchive& ar) { ar.WriteObject(&b); });
    std::unique_ptr<CObject> back(LoadObject(bytes, RUNTIME_CLASS(ZAnimatedActorButton)));
    ASSERT_TRUE(back);
    auto* copy = static_cast<ZAnimatedActorButton*>(back.get());
    EXPECT_EQ(copy->m_nCommandID, 77);
    EXPECT_EQ(copy->GetActOnPress(), 1);
    EXPECT_EQ(copy->GetBehaviorCount(), 4);
    // Tries every seventh length from 0. The result is not compared: loading has to end in an
    // object or null, and deleting either must work.
    for (size_t cut = 0; cut < bytes.size(); cut += 7)
        delete LoadObject(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)), RUNTIME_CLASS(ZAnimatedActorButton));
}

}  // namespace
