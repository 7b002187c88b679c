// ZAnimationAtom and ZAnimationSeq: the behaviour that animates an actor through a list of
// steps (a cel index and how long it shows), worked out from the millisecond clock on every tick.
#pragma once

#include "foundation/log/ZOrderedArray.h"
#include "foundation/storage/ZStarSpec.h"
#include "framework/actors/ZBehavior.h"

class ZActor;

class ZAnimationAtom : public CObject {
    DECLARE_SERIAL(ZAnimationAtom)
public:
    ZAnimationAtom() = default;
    ZAnimationAtom(LONG frame, DWORD duration) : m_nFrame(frame), m_nDuration(duration) {}
    ~ZAnimationAtom() override = default;

    // Version word, frame, duration and the spec's record.
    void Serialize(CArchive& ar) override;

    LONG m_nFrame = 0;      // cel index in the target actor
    DWORD m_nDuration = 0;  // ms; 0 halts the sequence on this step
    DWORD m_nStart = 0;     // ms from the start of a pass; computed on rewind, not stored
    ZStarSpec m_spec;       // carried and stored only

    // A sequence took this atom while loading: a second reference to it is refused.
    bool m_bOwned = false;
};

class ZAnimationSeq : public ZBehavior {
    DECLARE_SERIAL(ZAnimationSeq)
public:
    ZAnimationSeq();
    explicit ZAnimationSeq(LONG id);
    // Deletes every atom.
    ~ZAnimationSeq() override;

    // Appends a step; start offsets are recomputed on the next rewind.
    virtual void AddAtom(LONG frame, DWORD duration);
    // The step (clamped to the list) begins its full duration now; the state is not changed.
    // Nothing for the current index or an empty list.
    virtual void GoTo(int index);
    virtual void Next(int n);
    virtual void Prev(int n);
    virtual int GetCurrentIndex();
    // The step due at the time, searched from the current one; -1 with no steps.
    virtual int IndexAtTime(DWORD time);
    virtual DWORD GetTotalDuration();
    // 0: no lag correction; else the longest gap between ticks taken as normal.
    virtual void SetLagLimit(DWORD ms);
    virtual void ComputeStartTimes();

    void Tick() override;
    void Play() override;
    void Stop() override;
    // Paused at step 0, loops done 0, clocks at now, the target showing the first step.
    void Rewind() override;
    // Loop count 0, then rewind.
    void Reset() override;
    // The behaviour's record, a version word, the loop count and the atom list.
    void Serialize(CArchive& ar) override;

    int GetAtomCount() const { return m_atoms.GetSize(); }
    ZAnimationAtom* GetAtom(int index) const { return static_cast<ZAnimationAtom*>(m_atoms.GetAt(index)); }
    LONG GetLoopCount() const { return m_nLoopCount; }
    void SetLoopCount(LONG count) { m_nLoopCount = count; }
    LONG GetLoopsDone() const { return m_nLoopsDone; }
    DWORD GetBase() const { return m_nBase; }
    DWORD GetLastTick() const { return m_nLastTick; }

protected:
    // The target when it is an actor; a sequence drives nothing else.
    ZActor* TargetActor() const;
    void Init();

    ZOrderedArray m_atoms;  // owned
    LONG m_nLoopCount = 0;  // -1 forever; up to 1 one pass; n passes
    LONG m_nLoopsDone = 0;
    int m_nCurrent = 0;
    DWORD m_nBase = 0;      // clock at which the current pass began
    DWORD m_nLastTick = 0;
    DWORD m_nLagLimit = 0;
    DWORD m_nTotal = 0;
};
