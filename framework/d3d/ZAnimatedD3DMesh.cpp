// Animated meshes: the behaviour list, its life with the form, records; the mesh button's states.
#include "framework/d3d/ZAnimatedD3DMesh.h"

#include <algorithm>

#include "foundation/core/TKXRuntime.h"
#include "framework/actors/ZActorButton.h"
#include "framework/actors/ZBehavior.h"
#include "framework/forms/ZIMaster.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/base/WinBase.h"

// Runs a mesh's list of owned behaviours and builds a push button on top of it. Start brings up
// the scene, attaches the behaviours and plays the first; Tick then advances them until Stop. The
// button is a state machine over that list: entering a state picks the behaviour to play, and Tick
// moves the state on when time runs out or a behaviour ends. A press or a coded click ends in the
// finishing state, which returns the button to up and sends its command.
IMPLEMENT_SERIAL(ZAnimatedD3DMesh, ZD3DMesh, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZAnimatedD3DMeshButton, ZAnimatedD3DMesh, VERSIONABLE_SCHEMA | 0)

// ---- ZAnimatedD3DMesh ----

ZAnimatedD3DMesh::~ZAnimatedD3DMesh() { m_behaviors.DeleteAll(); }

// The list hands back untyped entries; the cast holds because AddBehavior and Serialize put only
// behaviours in.
ZBehavior* ZAnimatedD3DMesh::GetBehavior(int index) const
{
    return static_cast<ZBehavior*>(m_behaviors.GetAt(index));
}

void ZAnimatedD3DMesh::AttachBehaviors()
{
    for (int i = 0; i < m_behaviors.GetSize(); ++i)
        GetBehavior(i)->Attach(this);
}

void ZAnimatedD3DMesh::AttachBehavior(LONG id)
{
    if (ZBehavior* b = FindBehavior(id))
        b->Attach(this);
}

void ZAnimatedD3DMesh::PlayBehaviors()
{
    for (int i = 0; i < m_behaviors.GetSize(); ++i)
        GetBehavior(i)->Play();
}

void ZAnimatedD3DMesh::PlayBehavior(LONG id)
{
    if (ZBehavior* b = FindBehavior(id))
        b->Play();
}

void ZAnimatedD3DMesh::StopBehaviors()
{
    for (int i = 0; i < m_behaviors.GetSize(); ++i)
        GetBehavior(i)->Stop();
}

void ZAnimatedD3DMesh::StopBehavior(LONG id)
{
    if (ZBehavior* b = FindBehavior(id))
        b->Stop();
}

void ZAnimatedD3DMesh::PauseBehaviors()
{
    for (int i = 0; i < m_behaviors.GetSize(); ++i)
        GetBehavior(i)->Pause();
}

void ZAnimatedD3DMesh::PauseBehavior(LONG id)
{
    if (ZBehavior* b = FindBehavior(id))
        b->Pause();
}

void ZAnimatedD3DMesh::ResumeBehaviors()
{
    for (int i = 0; i < m_behaviors.GetSize(); ++i)
        GetBehavior(i)->Resume();
}

void ZAnimatedD3DMesh::ResumeBehavior(LONG id)
{
    if (ZBehavior* b = FindBehavior(id))
        b->Resume();
}

BOOL ZAnimatedD3DMesh::IsBehaviorPlaying(LONG id)
{
    ZBehavior* b = FindBehavior(id);
    return b && !b->IsStopped();
}

void ZAnimatedD3DMesh::AddBehavior(ZBehavior* behavior)
{
    // Null is dropped here, so the loops over the list can use each entry without a test.
    if (behavior)
        m_behaviors.Add(behavior);
}

void ZAnimatedD3DMesh::RemoveAllBehaviors()
{
    // Walking from the end means RemoveAt never shifts an entry that is still to be visited.
    for (int i = m_behaviors.GetSize() - 1; i >= 0; --i) {
        ZBehavior* b = GetBehavior(i);
        b->Stop();
        m_behaviors.RemoveAt(i);
        delete b;
    }
    // These pointers are borrowed from the list just emptied; keeping them would make the next
    // show touch deleted behaviours.
    m_hiddenPaused.clear();
}

void ZAnimatedD3DMesh::RemoveBehavior(LONG id)
{
    const int index = IndexOfBehavior(id);
    if (index < 0)
        return;
    ZBehavior* b = GetBehavior(index);
    b->Stop();
    m_behaviors.RemoveAt(index);
    // Must come before the delete: ToggleVisible calls through these pointers when the mesh is
    // shown again.
    m_hiddenPaused.erase(std::remove(m_hiddenPaused.begin(), m_hiddenPaused.end(), b), m_hiddenPaused.end());
    delete b;
}

ZBehavior* ZAnimatedD3DMesh::FindBehavior(LONG id)
{
    const int index = IndexOfBehavior(id);
    return index < 0 ? nullptr : GetBehavior(index);
}

int ZAnimatedD3DMesh::IndexOfBehavior(LONG id)
{
    for (int i = 0; i < m_behaviors.GetSize(); ++i)
        if (GetBehavior(i)->GetID() == id)
            return i;
    return -1;
}

void ZAnimatedD3DMesh::Tick()
{
    for (int i = 0; i < m_behaviors.GetSize(); ++i)
        GetBehavior(i)->Tick();
    ZD3DMesh::Tick();
}

void ZAnimatedD3DMesh::Start()
{
    // The scene has to exist before the attach, since a frame animation attached without one
    // builds nothing to play.
    ZD3DMesh::Start();
    AttachBehaviors();
    if (m_behaviors.GetSize() > 0)
        GetBehavior(0)->Play();
}

void ZAnimatedD3DMesh::Stop()
{
    // Stopped while the scene is still there, because behaviours hold objects bound to its frames.
    StopBehaviors();
    m_hiddenPaused.clear();
    ZD3DMesh::Stop();
}

void ZAnimatedD3DMesh::ToggleVisible()
{
    // The flag is flipped first, so the test below sees the new state. That test covers the
    // parents too: a mesh switched on under a hidden parent still takes the pausing path.
    ZD3DMesh::ToggleVisible();
    if (IsVisibleInTree()) {
        // Only what the hide paused goes on: a behaviour stopped or paused before it stays so.
        for (ZBehavior* b : m_hiddenPaused)
            if (b->IsPaused())
                b->Resume();
        m_hiddenPaused.clear();
        return;
    }
    for (int i = 0; i < m_behaviors.GetSize(); ++i) {
        ZBehavior* b = GetBehavior(i);
        // With A playing and B paused by its caller, a hide lists only A, and the next show
        // resumes A and leaves B paused.
        if (b->IsStopped() || b->IsPaused())
            continue;
        b->Pause();
        // Two hides can follow each other with no show between them, so a behaviour resumed in the
        // meantime may already be listed.
        if (std::find(m_hiddenPaused.begin(), m_hiddenPaused.end(), b) == m_hiddenPaused.end())
            m_hiddenPaused.push_back(b);
    }
}

void ZAnimatedD3DMesh::Serialize(CArchive& ar)
{
    ZD3DMesh::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar.Flush();
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_behaviors.GetSize()));
        for (int i = 0; i < m_behaviors.GetSize(); ++i)
            ar.WriteObject(m_behaviors.GetAt(i));
        return;
    }
    m_hiddenPaused.clear();
    m_behaviors.DeleteAll();
    const DWORD count = ar.ReadCount();
    // Each entry is taken to need at least two bytes, so a damaged count fails before the loop:
    // with 10 bytes left, 5 is accepted and 6 refused.
    if (count > ar.GetBytesLeft() / 2)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    for (DWORD i = 0; i < count; ++i) {
        auto* b = static_cast<ZBehavior*>(ar.ReadObject(RUNTIME_CLASS(ZBehavior)));
        // A null entry is skipped, so the loaded list can be shorter than the stored count.
        if (!b)
            continue;
        // One owner per behaviour: a back-reference to one already owned is refused.
        if (b->m_bOwned)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        b->m_bOwned = true;
        m_behaviors.Add(b);
    }
}

// ---- ZAnimatedD3DMeshButton ----

namespace {

void PlayIfValid(ZIForm* form, const ZStarSpec& sound)
{
    if (sound.IsValid())
        form->TellMaster([&](ZIMaster* m) { m->PlaySound(sound); });
}

void UpdateMaster(ZIForm* form)
{
    form->TellMaster([](ZIMaster* m) { m->UpdateNow(0); });
}

}  // namespace

BOOL ZAnimatedD3DMeshButton::IsBusy()
{
    // While one of these states lasts, the mouse handlers leave the state alone, so moving the
    // pointer away cannot cancel a command on its way. Pressed is not among them.
    return m_nState == kButtonFire || m_nState == kButtonFinishing || m_nState == kButtonFlash;
}

void ZAnimatedD3DMeshButton::PlayOnly(LONG id)
{
    // Stopping makes a frame animation release what it built, so the chosen behaviour must be
    // attached again before it can play. An id that is not in the list leaves everything stopped.
    StopBehaviors();
    AttachBehavior(id);
    PlayBehavior(id);
}

void ZAnimatedD3DMeshButton::SetSound(int which, const ZStarSpec& spec)
{
    if (which == 2)
        m_hoverSound = spec;
    else if (which == 3)
        m_clickSound = spec;
}

void ZAnimatedD3DMeshButton::Click(BOOL flash)
{
    // A non-zero answer from the master refuses the click.
    if (!IsRunning() || AskMaster(TRUE, [](ZIMaster* m) { return m->Request75(); }) != 0)
        return;
    if (flash) {
        // Taken before the state change, so the 200 ms run from the press. This path goes through
        // flash, fire and finishing, with click sound and animation.
        m_nFlashStart = GetTickCount();
        SetState(kButtonFlash, kNoNextState);
    } else {
        // With behaviour 3 stopped, the next tick finds nothing to wait for and sends the command
        // at once, without sound or animation.
        StopBehaviors();
        SetState(kButtonFinishing, kNoNextState);
    }
}

void ZAnimatedD3DMeshButton::OnEnterState(LONG state)
{
    ZAnimatedD3DMesh::OnEnterState(state);
    // The states map to behaviour ids: 0 up, 1 pressed or flash, 2 hover, 3 fire. Finishing has no
    // case, so behaviour 3 plays on undisturbed.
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
        // The click animation plays alone, after the click sound; finishing waits for its end.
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

void ZAnimatedD3DMeshButton::Tick()
{
    // Behaviours advance first, so one that ends in this tick moves the button on in the same
    // tick.
    ZAnimatedD3DMesh::Tick();
    switch (m_nState) {
    case kButtonFire:
        if (!(m_bActOnPress && IsBehaviorPlaying(1)))
            SetState(kButtonFinishing, kNoNextState);
        break;
    case kButtonFlash:
        // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFFF0 to 0xD0
        // gives 224, which is past 200.
        if (GetTickCount() - m_nFlashStart > 200) {
            StopBehaviors();
            SetState(kButtonFire, kNoNextState);
        }
        break;
    case kButtonFinishing:
        if (!IsBehaviorPlaying(3)) {
            // Handlers of the command see the button already up.
            SetState(kButtonUp, kNoNextState);
            // The state has already left finishing, so later ticks do not send the command again.
            Send(static_cast<UINT>(m_nCommandID), 0, ZAutomatonMessage::routeUp);
        }
        break;
    default:
        break;
    }
}

void ZAnimatedD3DMeshButton::Start()
{
    m_bRotate = 0;
    ZAnimatedD3DMesh::Start();
    // The mesh's start played the first behaviour by position; entering up replaces it with the
    // one whose id is 0.
    SetState(kButtonUp, kNoNextState);
}

void ZAnimatedD3DMeshButton::Stop()
{
    // Entering up starts behaviour 0 again, so this precedes the mesh's Stop, which then stops it.
    // A click still in progress is dropped without its command.
    if (m_nState != kButtonUp)
        SetState(kButtonUp, kNoNextState);
    ZAnimatedD3DMesh::Stop();
}

void ZAnimatedD3DMeshButton::OnMouseEnter(const POINT*)
{
    if (!IsBusy())
        SetState(kButtonHover, kNoNextState);
}

void ZAnimatedD3DMeshButton::OnMouseLeave(const POINT*)
{
    if (!IsBusy())
        SetState(kButtonUp, kNoNextState);
}

BOOL ZAnimatedD3DMeshButton::OnLButtonDown(UINT, const POINT* point)
{
    if (m_nState != kButtonHover && m_nState != kButtonUp)
        return FALSE;
    if (m_bActOnPress) {
        SetState(kButtonFire, kNoNextState);
        return TRUE;
    }
    // The tracker and the copied point live on the stack, so they serve only for the length of the
    // TrackMouse call.
    ZButtonTracker tracker(this);
    const POINT start = *point;
    TellMaster([&](ZIMaster* m) { m->TrackMouse(&tracker, &start, nullptr, nullptr); });
    return TRUE;
}

void ZAnimatedD3DMeshButton::Serialize(CArchive& ar)
{
    ZAnimatedD3DMesh::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar.Flush();
    if (ar.IsStoring()) {
        ar << m_nCommandID << m_bActOnPress << m_nOption1 << m_nOption2;
        for (LONG w : m_nReserved)
            ar << w;
    } else {
        // Fields are read in exactly the order they were written; the reserved words are carried
        // through so that the record keeps its length.
        ar >> m_nCommandID >> m_bActOnPress >> m_nOption1 >> m_nOption2;
        for (LONG& w : m_nReserved)
            ar >> w;
    }
    m_hoverSound.Serialize(ar);
    m_clickSound.Serialize(ar);
}
