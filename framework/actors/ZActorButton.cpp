// Actor buttons: states, mouse input, clicks made by code, the tracker, customization and records.
#include "framework/actors/ZActorButton.h"

#include "foundation/core/TKXRuntime.h"
#include "foundation/gdi/TKXGdi.h"
#include "framework/actors/ZAnimationSeq.h"
#include "framework/forms/ZCustomizeForm.h"
#include "framework/forms/ZIMaster.h"
#include "platform/afx/Archive.h"
#include "platform/base/WinBase.h"

// Runs two kinds of button as state machines: the mouse handlers, Click and ZButtonTracker only
// change the state, OnEnterState gives each state its look and sound, and Tick completes a click
// by sending the command up the form tree. The plain button shows a cel per state, the animated
// one plays a behaviour per state and lets its click animation end before the command goes out. A
// press normally hands the mouse to a tracker, which fires on release inside; with m_bActOnPress
// the press itself fires. Both kinds share the tracker and the state names.
IMPLEMENT_SERIAL(ZActorButton, ZActor, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZAnimatedActorButton, ZAnimatedActor, VERSIONABLE_SCHEMA | 0)

namespace {

// The slot of a cel role; -1 for a role that has none.
int RoleSlot(int role)
{
    // Slots follow the order of the indexes in the record, not the role numbers: role 5 is slot 3
    // and role 4 is slot 4. Roles 1 and 3 share slot 1, so setting the cel of one changes the
    // other.
    switch (role) {
    case 0: return 0;
    case 1:
    case 3: return 1;
    case 2: return 2;
    case 5: return 3;
    case 4: return 4;
    default: return -1;
    }
}

void PlayIfValid(ZIForm* form, const ZStarSpec& sound)
{
    if (sound.IsValid())
        form->TellMaster([&](ZIMaster* m) { m->PlaySound(sound); });
}

// Used right after a change of look, since SetCurrentCel by itself only invalidates.
void UpdateMaster(ZIForm* form)
{
    form->TellMaster([](ZIMaster* m) { m->UpdateNow(0); });
}

}  // namespace

// ---- ZActorButton ----

LONG ZActorButton::GetOption1() { return m_nOption1; }
void ZActorButton::SetOption1(LONG value) { m_nOption1 = value; }
LONG ZActorButton::GetActOnPress() { return m_bActOnPress; }
void ZActorButton::SetActOnPress(LONG value) { m_bActOnPress = value; }
LONG ZActorButton::GetOption3() { return m_nOption3; }
void ZActorButton::SetOption3(LONG value) { m_nOption3 = value; }
LONG ZActorButton::GetOption2() { return m_nOption2; }
void ZActorButton::SetOption2(LONG value) { m_nOption2 = value; }
// The flag follows the state: entering kButtonDisabled clears it and leaving sets it again.
BOOL ZActorButton::IsEnabled() { return m_bButtonEnabled; }
LONG ZActorButton::GetEnabledAtStart() { return m_bEnabledAtStart; }
void ZActorButton::SetEnabledAtStart(LONG value) { m_bEnabledAtStart = value; }

// Disabling works only from a ready state, so a pressed or firing button ignores it; enabling
// works only from kButtonDisabled. The result is the flag from before the call, read first because
// the state change rewrites it, and it comes back even when nothing changed.
LONG ZActorButton::Enable(LONG enable)
{
    const LONG old = m_bButtonEnabled;
    if (!enable && IsReady())
        SetState(kButtonDisabled, kNoNextState);
    else if (enable && m_nState == kButtonDisabled)
        SetState(kButtonIdle, kNoNextState);
    return old;
}

BOOL ZActorButton::IsReady() { return m_nState == kButtonHover || m_nState == kButtonUp || m_nState == kButtonIdle; }

int ZActorButton::GetStateCelIndex(int role)
{
    const int slot = RoleSlot(role);
    if (slot < 0)
        return -1;
    const int index = m_nCelIndex[slot];
    // Checked against the cels present now: index 3 with three cels gives -1, as does any index
    // while no cels are loaded.
    return index >= 0 && index < GetCelCount() ? index : -1;
}

// The index is stored unchecked, so it can be set before the cels are loaded; GetStateCelIndex
// tests the range on use.
void ZActorButton::SetStateCelIndex(int role, int index)
{
    const int slot = RoleSlot(role);
    if (slot >= 0)
        m_nCelIndex[slot] = index;
}

// A role without a usable cel leaves the current one showing, so a button with no hover cel keeps
// its face under the mouse.
void ZActorButton::ShowStateCel(int role)
{
    const int index = GetStateCelIndex(role);
    if (index != -1)
        SetCurrentCel(index);
}

// 2 is the hover sound and 3 the click sound; other numbers are ignored. The animated button uses
// the same numbers for its hover and click behaviours.
void ZActorButton::SetSound(int which, const ZStarSpec& spec)
{
    if (which == 2)
        m_hoverSound = spec;
    else if (which == 3)
        m_clickSound = spec;
}

// Swaps the cels directly without touching the state. The first update has to come before the
// delay, or the pressed cel could be replaced before it was ever drawn.
void ZActorButton::Flash()
{
    ShowStateCel(1);
    UpdateMaster(this);
    TKX_Delay(75);
    ShowStateCel(0);
    UpdateMaster(this);
}

void ZActorButton::Click(BOOL flash)
{
    // A non-zero answer to Request75 refuses the click, as does a button that is not running.
    if (!IsRunning() || AskMaster(TRUE, [](ZIMaster* m) { return m->Request75(); }) != 0)
        return;
    if (flash)
        Flash();
    SetState(kButtonFire, kNoNextState);
}

// kButtonFire has no case, so the last cel stays until Tick moves on. The explicit Invalidate is
// needed because SetCurrentCel does nothing when the cel is already current or the role has none.
void ZActorButton::OnEnterState(LONG state)
{
    ZActor::OnEnterState(state);
    switch (state) {
    case kButtonPressed:
        ShowStateCel(1);
        Invalidate(nullptr);
        UpdateMaster(this);
        break;
    case kButtonUp:
        ShowStateCel(0);
        Invalidate(nullptr);
        UpdateMaster(this);
        break;
    // Same cel as kButtonUp, but without asking the master for an update.
    case kButtonIdle:
        ShowStateCel(0);
        Invalidate(nullptr);
        break;
    case kButtonDisabled:
        ShowStateCel(4);
        m_bButtonEnabled = 0;
        Invalidate(nullptr);
        UpdateMaster(this);
        break;
    case kButtonHover:
        ShowStateCel(2);
        Invalidate(nullptr);
        UpdateMaster(this);
        PlayIfValid(this, m_hoverSound);
        break;
    default:
        break;
    }
}

void ZActorButton::OnExitState(LONG state)
{
    ZActor::OnExitState(state);
    if (state == kButtonDisabled)
        m_bButtonEnabled = 1;
}

void ZActorButton::Tick()
{
    if (m_nState != kButtonFire)
        return;
    PlayIfValid(this, m_clickSound);
    // The state leaves kButtonFire before the command is sent. A handler that calls Enable(FALSE)
    // then finds a ready button; in kButtonFire that call would have no effect.
    SetState(kButtonUp, kNoNextState);
    Send(static_cast<UINT>(m_nCommandID), 0, ZAutomatonMessage::routeUp);
}

void ZActorButton::Start()
{
    ZActor::Start();
    // Idle must come before the disabling, because Enable(FALSE) acts only on a ready button.
    SetState(kButtonIdle, kNoNextState);
    if (m_bEnabledAtStart == 0)
        Enable(FALSE);
}

void ZActorButton::Stop()
{
    // Done before ZActor::Stop unloads the cels, since entering idle looks up a cel. A disabled
    // button leaves that state here and so gets its enabled flag back.
    if (m_nState != kButtonUp)
        SetState(kButtonIdle, kNoNextState);
    ZActor::Stop();
}

// A change of state during kButtonFire would lose the click, because Tick sends the command only
// while that state holds.
void ZActorButton::OnMouseEnter(const POINT*)
{
    if (m_nState != kButtonFire && m_nState != kButtonDisabled)
        SetState(kButtonHover, kNoNextState);
}

void ZActorButton::OnMouseLeave(const POINT*)
{
    if (m_nState != kButtonFire && m_nState != kButtonDisabled && m_nState != kButtonUp)
        SetState(kButtonUp, kNoNextState);
}

BOOL ZActorButton::OnLButtonDown(UINT, const POINT* point)
{
    if (!IsReady())
        return FALSE;
    if (m_bActOnPress) {
        SetState(kButtonFire, kNoNextState);
        return TRUE;
    }
    // The tracker and the start point live on this stack frame, so tracking has to be over by the
    // time TellMaster returns.
    ZButtonTracker tracker(this);
    const POINT start = *point;
    TellMaster([&](ZIMaster* m) { m->TrackMouse(&tracker, &start, nullptr, nullptr); });
    return TRUE;
}

ZCustomizeForm* ZActorButton::CreateCustomization() { return new (std::nothrow) ZCustomizeActorButton; }

// The dynamic_cast lets a null or a different customization through without copying; the base gets
// its turn in either case.
void ZActorButton::SaveCustomization(ZCustomizeForm* c)
{
    if (auto* b = dynamic_cast<ZCustomizeActorButton*>(c)) {
        b->m_bEnabledAtStart = m_bEnabledAtStart;
        b->m_nCommandID = m_nCommandID;
    }
    ZActor::SaveCustomization(c);
}

void ZActorButton::ApplyCustomization(ZCustomizeForm* c)
{
    if (c && c->IsKindOf(RUNTIME_CLASS(ZCustomizeActorButton))) {
        auto* b = static_cast<ZCustomizeActorButton*>(c);
        // Takes effect at the next Start; the current state is not changed here.
        m_bEnabledAtStart = b->m_bEnabledAtStart;
        m_nCommandID = b->m_nCommandID;
    }
    ZActor::ApplyCustomization(c);
}

void ZActorButton::Serialize(CArchive& ar)
{
    ZActor::Serialize(ar);
    if (ar.IsStoring()) {
        TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
        ar << m_nCommandID << m_bActOnPress << m_nOption1 << m_nOption3 << m_nOption4;
        for (LONG index : m_nCelIndex)
            ar << index;
    } else {
        const DWORD version = TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
        ar >> m_nCommandID >> m_bActOnPress >> m_nOption1 >> m_nOption3 >> m_nOption4;
        ar >> m_nCelIndex[0] >> m_nCelIndex[1] >> m_nCelIndex[2] >> m_nCelIndex[3];
        // Records before 276 carry four indexes. A 275 record therefore leaves slot 4 at -1, and a
        // disabled button keeps the cel it had; from 276 on the fifth index is read.
        m_nCelIndex[4] = -1;
        if (version >= 276)
            ar >> m_nCelIndex[4];
    }
    m_hoverSound.Serialize(ar);
    m_clickSound.Serialize(ar);
}

// ---- ZButtonTracker ----

void ZButtonTracker::OnBegin(const POINT*)
{
    m_bInside = 1;
    m_pOwner->SetState(kButtonPressed, ZAutomaton::kNoNextState);
}

void ZButtonTracker::OnTrack(const POINT* point, DWORD, DWORD)
{
    // Reduced to 0 or 1 so it compares with m_bInside. Only crossing the edge changes the state,
    // so moving about on one side does not restart the look.
    const LONG hit = m_pOwner->FormFromPoint(point) != nullptr ? 1 : 0;
    if (hit == m_bInside)
        return;
    m_pOwner->SetState(hit ? kButtonPressed : kButtonUp, ZAutomaton::kNoNextState);
    m_bInside = hit;
}

void ZButtonTracker::OnEnd(const POINT* point, DWORD a, DWORD b, BOOL aborted)
{
    // Brings m_bInside up to date with the release point. A release outside has then already put
    // the button up, and only one inside fires.
    OnTrack(point, a, b);
    if (!aborted) {
        // An abort puts the button up, except in kButtonFinishing, where a click is under way and
        // Tick still has to send its command.
        if (m_bInside)
            m_pOwner->SetState(kButtonFire, ZAutomaton::kNoNextState);
    } else if (m_pOwner->GetState() != kButtonFinishing) {
        m_pOwner->SetState(kButtonUp, ZAutomaton::kNoNextState);
    }
}

// ---- ZAnimatedActorButton ----

ZAnimatedActorButton::ZAnimatedActorButton() { ZAnimatedActorButton::InitDefaults(); }

// With m_bActOnPress at 0 a new button goes through the tracker and fires on release.
void ZAnimatedActorButton::InitDefaults()
{
    m_nCommandID = 0;
    m_bActOnPress = 0;
    m_nOption1 = 1;
    m_nOption2 = 0;
    m_nOption3 = 1;
    m_nOption4 = 0;
    m_nReserved = -1;
}

LONG ZAnimatedActorButton::GetOption1() { return m_nOption1; }
void ZAnimatedActorButton::SetOption1(LONG value) { m_nOption1 = value; }
LONG ZAnimatedActorButton::GetActOnPress() { return m_bActOnPress; }
void ZAnimatedActorButton::SetActOnPress(LONG value) { m_bActOnPress = value; }
LONG ZAnimatedActorButton::GetOption3() { return m_nOption3; }
void ZAnimatedActorButton::SetOption3(LONG value) { m_nOption3 = value; }
LONG ZAnimatedActorButton::GetOption2() { return m_nOption2; }
void ZAnimatedActorButton::SetOption2(LONG value) { m_nOption2 = value; }

// The states of a click in progress. Mouse enter and leave are ignored in them, so a hover or up
// animation does not cut the click short.
BOOL ZAnimatedActorButton::IsBusy()
{
    return m_nState == kButtonFire || m_nState == kButtonFinishing || m_nState == kButtonFlash;
}

// Everything is stopped first, so a non-exclusive play is enough. An id with no behaviour simply
// leaves all of them stopped.
void ZAnimatedActorButton::PlayOnly(LONG id)
{
    StopBehaviors();
    AttachBehavior(id);
    PlayBehavior(id, FALSE);
}

void ZAnimatedActorButton::SetSound(int which, const ZStarSpec& spec)
{
    if (which == 2)
        m_hoverSound = spec;
    else if (which == 3)
        m_clickSound = spec;
}

void ZAnimatedActorButton::Click(BOOL flash)
{
    if (!IsRunning() || AskMaster(TRUE, [](ZIMaster* m) { return m->Request75(); }) != 0)
        return;
    if (flash) {
        m_nFlashStart = GetTickCount();
        SetState(kButtonFlash, kNoNextState);
    } else {
        // Skips kButtonFire and with it the click sound and animation: with behaviour 3 stopped,
        // the next Tick finds nothing to wait for, goes up and sends the command.
        StopBehaviors();
        SetState(kButtonFinishing, kNoNextState);
    }
}

// Behaviour ids by state: 0 up, 1 pressed or flashing, 2 hover, 3 click. Idle and finishing have
// no case, so what is playing goes on; finishing relies on that to let behaviour 3 run out.
void ZAnimatedActorButton::OnEnterState(LONG state)
{
    ZAnimatedActor::OnEnterState(state);
    switch (state) {
    case kButtonPressed:
    case kButtonFlash:
        PlayOnly(1);
        UpdateMaster(this);
        break;
    case kButtonUp:
        PlayOnly(0);
        UpdateMaster(this);
        break;
    case kButtonFire:
        // The click animation plays alone, after the click sound.
        PlayIfValid(this, m_clickSound);
        PlayOnly(3);
        break;
    case kButtonHover:
        PlayOnly(2);
        UpdateMaster(this);
        PlayIfValid(this, m_hoverSound);
        break;
    default:
        break;
    }
}

void ZAnimatedActorButton::Tick()
{
    // Behaviours tick first, so an animation that ends in this tick is noticed below in the same
    // tick.
    ZAnimatedActor::Tick();
    switch (m_nState) {
    case kButtonFire: {
        // A press that acts at once waits while a pressed animation that never ends plays;
        // anything else (and a pressed animation that ended) goes on to finish the click.
        ZBehavior* pressed = FindBehavior(1);
        auto* seq = dynamic_cast<ZAnimationSeq*>(pressed);
        // One true test is enough to move on, and !seq must stand before the loop count is read.
        // With m_bActOnPress at 0 the first tick already leaves kButtonFire.
        if (m_bActOnPress == 0 || !pressed || !seq || seq->GetLoopCount() > 0 || !IsBehaviorPlaying(1))
            SetState(kButtonFinishing, kNoNextState);
        break;
    }
    case kButtonFlash:
        // GetTickCount counts milliseconds and wraps; the unsigned difference stays right across
        // the wrap. From 0xFFFFFFF0 to 0xD0 gives 0xE0 = 224, which is over 200.
        if (GetTickCount() - m_nFlashStart > 200) {
            StopBehaviors();
            SetState(kButtonFire, kNoNextState);
        }
        break;
    case kButtonFinishing:
        if (!IsBehaviorPlaying(3)) {
            SetState(kButtonUp, kNoNextState);
            Send(static_cast<UINT>(m_nCommandID), 0, ZAutomatonMessage::routeUp);
        }
        break;
    default:
        break;
    }
}

void ZAnimatedActorButton::Start()
{
    ZAnimatedActor::Start();
    // Idle starts no behaviour, so the first one in the list, played by the base Start, carries on
    // as the resting animation.
    SetState(kButtonIdle, kNoNextState);
}

void ZAnimatedActorButton::Stop()
{
    if (m_nState != kButtonUp)
        SetState(kButtonIdle, kNoNextState);
    ZAnimatedActor::Stop();
}

void ZAnimatedActorButton::OnMouseEnter(const POINT*)
{
    if (!IsBusy())
        SetState(kButtonHover, kNoNextState);
}

void ZAnimatedActorButton::OnMouseLeave(const POINT*)
{
    if (!IsBusy())
        SetState(kButtonUp, kNoNextState);
}

BOOL ZAnimatedActorButton::OnLButtonDown(UINT, const POINT* point)
{
    // Narrower than IsReady: idle does not count, so after Start the mouse has to enter before a
    // press is taken.
    if (m_nState != kButtonHover && m_nState != kButtonUp)
        return FALSE;
    if (m_bActOnPress) {
        SetState(kButtonFire, kNoNextState);
        return TRUE;
    }
    ZButtonTracker tracker(this);
    const POINT start = *point;
    TellMaster([&](ZIMaster* m) { m->TrackMouse(&tracker, &start, nullptr, nullptr); });
    return TRUE;
}

ZCustomizeForm* ZAnimatedActorButton::CreateCustomization() { return new (std::nothrow) ZCustomizeAnimatedActorButton; }

void ZAnimatedActorButton::SaveCustomization(ZCustomizeForm* c)
{
    if (auto* b = dynamic_cast<ZCustomizeAnimatedActorButton*>(c))
        b->m_nCommandID = m_nCommandID;
    ZAnimatedActor::SaveCustomization(c);
}

void ZAnimatedActorButton::ApplyCustomization(ZCustomizeForm* c)
{
    if (c && c->IsKindOf(RUNTIME_CLASS(ZCustomizeAnimatedActorButton)))
        m_nCommandID = static_cast<ZCustomizeAnimatedActorButton*>(c)->m_nCommandID;
    ZAnimatedActor::ApplyCustomization(c);
}

// Storing and loading must keep the same field order, with both sounds last. m_nOption2 is not
// part of the record, so loading leaves it as it was.
void ZAnimatedActorButton::Serialize(CArchive& ar)
{
    ZAnimatedActor::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring())
        ar << m_nCommandID << m_bActOnPress << m_nOption1 << m_nOption3 << m_nOption4 << m_nReserved;
    else
        ar >> m_nCommandID >> m_bActOnPress >> m_nOption1 >> m_nOption3 >> m_nOption4 >> m_nReserved;
    m_hoverSound.Serialize(ar);
    m_clickSound.Serialize(ar);
}
