// ZAutomaton: the base of forms and behaviours: a small state machine with enter and exit hooks,
// synchronous messages routed through the class's message map, and the process-wide queue of
// posted messages.
#pragma once

#include "framework/automata/ZCollaborator.h"

class ZAutomaton;

// A message record: built by the sender, shared by every automaton the route reaches.
struct ZAutomatonMessage {
    enum { routeSelf = 0, routeUp = 1, routeDown = 2 };

    UINT nID = 0;
    CCmdTarget* pSender = nullptr;  // the automaton that built it
    LONG nRoute = routeSelf;        // 0 the receiver only, 1 up the tree, 2 down to every child
    LPARAM lParam1 = 0;
    LPARAM lParam2 = 0;
    LRESULT lResult = 0;  // 0 when built; handlers set it
};

// A queued message and the automaton it is for; owned by the queue.
struct ZPostedMessage {
    ZAutomaton* pTarget = nullptr;
    DWORD dwReserved = 0;
    ZAutomatonMessage message;
    ULONGLONG nSerial = 0;  // the queue's count at posting: delivery takes only older records
};

// Handlers in a message map: ON_AUTOMATON_MESSAGE(id, OnSomething) with
// void OnSomething(ZAutomatonMessage* message).
#define ON_AUTOMATON_MESSAGE(id, memberFxn) ON_MESSAGE_RECORD(id, memberFxn)

class ZAutomaton : public ZCollaborator {
    DECLARE_SERIAL(ZAutomaton)
public:
    // The reserved state values.
    static constexpr LONG kNoState = -32766;
    static constexpr LONG kNoNextState = -32768;

    ZAutomaton();
    // Purges the queue of every record this automaton is the target or the sender of.
    ~ZAutomaton() override;

    // Steps the automaton; empty here (subclasses read the clock themselves).
    virtual void Tick();
    // Exit hook of the current state, previous := current, enter hook of the new one (the
    // current state is still the old one during it), then current := state, next := next.
    virtual void SetState(LONG state, LONG next);
    // To the next state, or to no state when there is none; the new next is none.
    virtual void AdvanceState();
    // Every state word to no state, not in transition.
    virtual void ResetState();
    virtual void OnEnterState(LONG state);
    virtual void OnExitState(LONG state);
    // TRUE while SetState runs.
    virtual BOOL IsInTransition();
    // Builds a message from this automaton, routes it here and returns its result word.
    virtual LRESULT Send(UINT id, LPARAM param1, LONG route);
    // Queues a message for this automaton as target.
    virtual void PostEx(UINT id, LPARAM param1, LPARAM param2, LONG route);
    virtual void Post(UINT id, LPARAM param1, LONG route);
    // Send with the given param2, route down or up.
    virtual LRESULT SendDown(UINT id, LPARAM param1, LPARAM param2);
    virtual LRESULT SendUp(UINT id, LPARAM param1, LPARAM param2);
    // The message map of this automaton's class and its bases; TRUE when a handler took it.
    // This base never forwards.
    virtual BOOL Route(ZAutomatonMessage* message);

    // Five 32-bit words: current, next, previous, the fourth and the fifth state word.
    void Serialize(CArchive& ar) override;

    LONG GetState() const { return m_nState; }
    LONG GetNextState() const { return m_nNextState; }
    LONG GetPreviousState() const { return m_nPreviousState; }

    // Host side of the queue: takes the records queued when the call starts, one at a time
    // under the lock, and routes each to its target outside the lock; a record whose target
    // or sender is destroyed meanwhile is purged and never delivered. The number delivered.
    // Records are routed on the calling thread: the host calls it where its automata live.
    static int DeliverPosted();
    // The number of queued records, and of those for one target.
    static int GetPostedCount(const ZAutomaton* target = nullptr);

protected:
    LONG m_nState = kNoState;
    LONG m_nNextState = kNoState;
    LONG m_nPreviousState = kNoState;
    LONG m_nStateWord4 = kNoState;  // set by ResetState, otherwise only stored
    LONG m_nStateWord5 = 0;         // only stored
    LONG m_bInTransition = 0;
};
