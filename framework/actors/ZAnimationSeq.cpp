// Animation atoms and sequences: the clock-driven advance, the step search and the records.
// Every time test compares the time elapsed since the pass began, so the clock may wrap.
#include "framework/actors/ZAnimationSeq.h"

#include "foundation/core/TKXRuntime.h"
#include "framework/actors/ZActor.h"
#include "imaging/cels/ZCel.h"
#include "platform/afx/Archive.h"
#include "platform/base/WinBase.h"

// Steps an actor through a list of cels by clock time rather than by tick count, so a late tick
// passes over the steps already due. Rewind sets the base time of the pass and turns the durations
// into start offsets; Tick compares the time since that base with the offsets and shows the cel of
// the step it lands on. Steps appended since the last rewind have a start offset of 0, so Play or
// Attach must follow AddAtom before the timing holds.
IMPLEMENT_SERIAL(ZAnimationAtom, CObject, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZAnimationSeq, ZBehavior, VERSIONABLE_SCHEMA | 0)

void ZAnimationAtom::Serialize(CArchive& ar)
{
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring())
        ar << m_nFrame << m_nDuration;
    else
        ar >> m_nFrame >> m_nDuration;
    m_spec.Serialize(ar);
}

ZAnimationSeq::ZAnimationSeq() { Init(); }
ZAnimationSeq::ZAnimationSeq(LONG id) : ZBehavior(id) { Init(); }

void ZAnimationSeq::Init()
{
    m_nLagLimit = 0;
    ZAnimationSeq::Reset();
}

ZAnimationSeq::~ZAnimationSeq() { m_atoms.DeleteAll(); }

ZActor* ZAnimationSeq::TargetActor() const
{
    return m_pTarget && m_pTarget->IsKindOf(RUNTIME_CLASS(ZActor)) ? static_cast<ZActor*>(m_pTarget) : nullptr;
}

void ZAnimationSeq::AddAtom(LONG frame, DWORD duration) { m_atoms.Add(new ZAnimationAtom(frame, duration)); }

void ZAnimationSeq::GoTo(int index)
{
    const int count = m_atoms.GetSize();
    // The equality test comes before the clamp, so Prev(1) on step 0 or Next(1) on the last step
    // gets past it and starts that step's duration again.
    if (count == 0 || index == m_nCurrent)
        return;
    if (index < 0)
        index = 0;
    if (index >= count)
        index = count - 1;
    m_nCurrent = index;
    // Sets the base back so that the elapsed time equals the step's start offset. Durations 100,
    // 200 and 300 start at 0, 100 and 300: GoTo(2) at clock 5000 gives base 4700, and the step
    // ends at clock 5300. A base below zero wraps, and the unsigned subtraction in Tick undoes it.
    m_nBase = timeGetTime() - GetAtom(index)->m_nStart;
    if (ZActor* actor = TargetActor())
        actor->SetCurrentCel(GetAtom(index)->m_nFrame);
}

void ZAnimationSeq::Next(int n) { GoTo(m_nCurrent + n); }
void ZAnimationSeq::Prev(int n) { GoTo(m_nCurrent - n); }
int ZAnimationSeq::GetCurrentIndex() { return m_nCurrent; }
DWORD ZAnimationSeq::GetTotalDuration() { return m_nTotal; }
void ZAnimationSeq::SetLagLimit(DWORD ms) { m_nLagLimit = ms; }

int ZAnimationSeq::IndexAtTime(DWORD time)
{
    const int count = m_atoms.GetSize();
    if (count == 0)
        return -1;
    const DWORD elapsed = time - m_nBase;
    // The search moves a copy of the index, so asking about a time does not move the sequence.
    int i = m_nCurrent;
    int direction = 0;
    for (;;) {
        if (i < 0)
            return 0;
        if (i >= count)
            return count - 1;
        const ZAnimationAtom* a = GetAtom(i);
        int step = 0;
        if (elapsed < a->m_nStart)
            step = -1;
        else if (elapsed > a->m_nStart + a->m_nDuration)
            step = 1;
        // Offsets not yet recomputed can disagree; a turn of direction settles on the step.
        if (step == 0 || step == -direction)
            return i;
        direction = step;
        i += step;
    }
}

void ZAnimationSeq::ComputeStartTimes()
{
    m_nTotal = 0;
    for (int i = 0; i < m_atoms.GetSize(); ++i) {
        ZAnimationAtom* a = GetAtom(i);
        a->m_nStart = m_nTotal;
        m_nTotal += a->m_nDuration;
    }
}

void ZAnimationSeq::Rewind()
{
    SetState(kPaused, kNoNextState);
    m_nCurrent = 0;
    m_nLoopsDone = 0;
    m_nBase = m_nLastTick = timeGetTime();
    if (m_atoms.GetSize() > 0)
        if (ZActor* actor = TargetActor())
            actor->SetCurrentCel(GetAtom(0)->m_nFrame);
    ComputeStartTimes();
}

void ZAnimationSeq::Play()
{
    Rewind();
    SetState(kPlaying, kNoNextState);
}

void ZAnimationSeq::Stop() { SetState(kStopped, kNoNextState); }

void ZAnimationSeq::Reset()
{
    m_nLoopCount = 0;
    Rewind();
}

void ZAnimationSeq::Tick()
{
    ZActor* actor = TargetActor();
    const int count = m_atoms.GetSize();
    if (!IsPlaying() || !actor || count == 0)
        return;
    if (m_nCurrent < 0 || m_nCurrent >= count)
        m_nCurrent = 0;
    const DWORD now = timeGetTime();
    const ZAnimationAtom* a = GetAtom(m_nCurrent);
    // A step of no duration that is current when the tick begins holds here until something such
    // as GoTo moves the index.
    if (a->m_nDuration == 0)
        return;
    if (m_nLagLimit != 0 && now - m_nLastTick > m_nLagLimit && now - m_nBase >= a->m_nStart + a->m_nDuration)
        m_nBase += m_nLagLimit - a->m_nDuration;
    // One tick can cross several steps or passes. With durations 100 and 200, looping forever, at
    // 350 ms elapsed: steps 0 and 1 have ended, the base moves on by 300, 50 ms remain and step 0
    // is current again.
    for (;;) {
        const ZAnimationAtom* c = GetAtom(m_nCurrent);
        if (now - m_nBase < c->m_nStart + c->m_nDuration)
            break;
        if (++m_nCurrent < count)
            continue;
        ++m_nLoopsDone;
        // A count of 3 ends the sequence after the third pass, and 0 still gives one pass. The
        // index goes back to the last step so that the code after the loop can show its cel.
        if (m_nLoopCount != -1 && m_nLoopsDone >= m_nLoopCount) {
            m_nCurrent = count - 1;
            Stop();
            break;
        }
        const ZAnimationAtom* last = GetAtom(count - 1);
        const DWORD shift = last->m_nStart + last->m_nDuration;
        m_nCurrent = 0;
        // A pass that takes no time would come round again at once: wait for the next tick.
        if (shift == 0)
            break;
        // Adding the pass length, rather than setting the base to now, keeps the time left over,
        // so loops do not drift.
        m_nBase += shift;
    }
    const LONG frame = GetAtom(m_nCurrent)->m_nFrame;
    ZOrderedArray& cels = actor->GetCels();
    const CObject* wanted = frame >= 0 && frame < cels.GetSize() ? cels.GetAt(frame) : nullptr;
    if (static_cast<const CObject*>(actor->GetCurrentCel()) != wanted)
        actor->SetCurrentCel(frame);
    m_nLastTick = now;
}

void ZAnimationSeq::Serialize(CArchive& ar)
{
    ZBehavior::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring()) {
        ar << m_nLoopCount;
        ar.WriteCount(static_cast<DWORD>(m_atoms.GetSize()));
        for (int i = 0; i < m_atoms.GetSize(); ++i)
            ar.WriteObject(m_atoms.GetAt(i));
        return;
    }
    ar >> m_nLoopCount;
    m_atoms.DeleteAll();
    const DWORD count = ar.ReadCount();
    // Each atom takes at least a two-byte object reference.
    if (count > ar.GetBytesLeft() / 2)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    for (DWORD i = 0; i < count; ++i) {
        auto* atom = static_cast<ZAnimationAtom*>(ar.ReadObject(RUNTIME_CLASS(ZAnimationAtom)));
        // Null entries are part of the stored count but are dropped here, so the loaded list can
        // be shorter than the count.
        if (!atom)
            continue;
        // An atom has one owner: a back-reference to one already taken would be deleted twice.
        if (atom->m_bOwned)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        atom->m_bOwned = true;
        m_atoms.Add(atom);
    }
    m_nCurrent = 0;
}
