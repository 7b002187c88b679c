// Behaviours: the transport through the state word and the record.
#include "framework/actors/ZBehavior.h"

#include "foundation/core/TKXRuntime.h"
#include "platform/afx/Archive.h"

// Play, stop, pause, resume and rewind each write the state word, and the queries read it back, so
// there is no second flag to keep in step. Play and Attach call Rewind virtually, which lets a
// subclass reset its own position and clocks.
IMPLEMENT_SERIAL(ZBehavior, ZAutomaton, VERSIONABLE_SCHEMA | 0)

void ZBehavior::Attach(ZIForm* target)
{
    m_pTarget = target;
    Rewind();
    // Leaves the behaviour paused even when an override of Rewind sets another state.
    Pause();
}

void ZBehavior::Play()
{
    Rewind();
    SetState(kPlaying, kNoNextState);
}

void ZBehavior::Stop() { SetState(kStopped, kNoNextState); }
void ZBehavior::Pause() { SetState(kPaused, kNoNextState); }
void ZBehavior::Resume() { SetState(kPlaying, kNoNextState); }
void ZBehavior::Rewind() { SetState(kPaused, kNoNextState); }
BOOL ZBehavior::IsStopped() { return m_nState == kStopped; }
BOOL ZBehavior::IsPaused() { return m_nState == kPaused; }
BOOL ZBehavior::IsPlaying() { return !IsStopped() && !IsPaused() && m_nState != 1; }
void ZBehavior::Reset() {}
void ZBehavior::Tick() {}

void ZBehavior::Serialize(CArchive& ar)
{
    ZAutomaton::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring()) {
        ar.Flush();
        ar << m_nID;
    } else {
        ar >> m_nID;
    }
}
