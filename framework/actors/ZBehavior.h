// ZBehavior: the base of everything that drives a form over time. Its transport (play, stop,
// pause, resume, rewind) is the automaton's state word, so state hooks and records carry it.
#pragma once

#include "framework/automata/ZAutomaton.h"

class ZIForm;

class ZBehavior : public ZAutomaton {
    DECLARE_SERIAL(ZBehavior)
public:
    // The behaviour states.
    static constexpr LONG kPaused = 2;
    static constexpr LONG kPlaying = 3;
    static constexpr LONG kStopped = 4;

    ZBehavior() = default;
    explicit ZBehavior(LONG id) : m_nID(id) {}
    ~ZBehavior() override = default;

    // Target := the form, then rewound and paused at the start.
    virtual void Attach(ZIForm* target);
    // Always from the beginning: rewind, then playing.
    virtual void Play();
    virtual void Stop();
    virtual void Pause();
    // Playing again without a rewind.
    virtual void Resume();
    // Paused at the start (subclasses also reset their position and clocks).
    virtual void Rewind();
    virtual BOOL IsStopped();
    virtual BOOL IsPaused();
    // Neither stopped nor paused, and not in state 1 (a behaviour with no state yet plays).
    virtual BOOL IsPlaying();
    virtual void Reset();

    void Tick() override;
    // The automaton words, a version word and the id; the target is not stored.
    void Serialize(CArchive& ar) override;

    LONG GetID() const { return m_nID; }
    ZIForm* GetTarget() const { return m_pTarget; }

    // An owner's list took this behaviour while loading: a second reference to it is refused.
    bool m_bOwned = false;

protected:
    LONG m_nID = 0;
    ZIForm* m_pTarget = nullptr;  // not owned
};
