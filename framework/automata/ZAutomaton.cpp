// ZAutomaton: states, message sending and routing through the message map, and the posted
// queue with its single lock.
#include "framework/automata/ZAutomaton.h"

#include "platform/afx/Archive.h"
#include "platform/afx/Collections.h"
#include "platform/base/WinBase.h"

IMPLEMENT_SERIAL(ZAutomaton, CCmdTarget, VERSIONABLE_SCHEMA | 0)

namespace {

// The process-wide queue and its lock. Made on first use and never destroyed, so that an
// automaton that dies during static destruction still finds them.
struct PostedQueue {
    CRITICAL_SECTION lock;
    CPtrArray records;  // ZPostedMessage*, oldest first
    ULONGLONG posted = 0;  // records ever queued
    PostedQueue() { InitializeCriticalSection(&lock); }
};

PostedQueue& Queue()
{
    static PostedQueue* queue = new PostedQueue;
    return *queue;
}

// Holds the queue's lock for one operation.
class QueueLock {
public:
    QueueLock() : m_cs(&Queue().lock) { EnterCriticalSection(m_cs); }
    ~QueueLock() { LeaveCriticalSection(m_cs); }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;

private:
    LPCRITICAL_SECTION m_cs;
};

}  // namespace

ZAutomaton::ZAutomaton()
{
    m_nStateWord5 = 0;
    ResetState();
}

ZAutomaton::~ZAutomaton()
{
    QueueLock hold;
    CPtrArray& records = Queue().records;
    for (int i = records.GetSize() - 1; i >= 0; --i) {
        auto* record = static_cast<ZPostedMessage*>(records.GetAt(i));
        if (record->pTarget == this || record->message.pSender == this) {
            records.RemoveAt(i);
            delete record;
        }
    }
}

void ZAutomaton::Tick() {}

void ZAutomaton::SetState(LONG state, LONG next)
{
    m_bInTransition = 1;
    OnExitState(m_nState);
    m_nPreviousState = m_nState;
    OnEnterState(state);
    m_nState = state;
    m_nNextState = next;
    m_bInTransition = 0;
}

void ZAutomaton::AdvanceState()
{
    if (m_nNextState == kNoNextState)
        SetState(kNoState, kNoNextState);
    else
        SetState(m_nNextState, kNoNextState);
}

void ZAutomaton::ResetState()
{
    m_bInTransition = 0;
    m_nState = m_nNextState = m_nPreviousState = m_nStateWord4 = kNoState;
}

void ZAutomaton::OnEnterState(LONG) {}
void ZAutomaton::OnExitState(LONG) {}
BOOL ZAutomaton::IsInTransition() { return m_bInTransition; }

LRESULT ZAutomaton::Send(UINT id, LPARAM param1, LONG route)
{
    ZAutomatonMessage message{id, this, route, param1, 0, 0};
    Route(&message);
    return message.lResult;
}

void ZAutomaton::PostEx(UINT id, LPARAM param1, LPARAM param2, LONG route)
{
    auto* record = new ZPostedMessage{this, 0, ZAutomatonMessage{id, this, route, param1, param2, 0}, 0};
    QueueLock hold;
    record->nSerial = ++Queue().posted;
    Queue().records.Add(record);
}

void ZAutomaton::Post(UINT id, LPARAM param1, LONG route) { PostEx(id, param1, 0, route); }

LRESULT ZAutomaton::SendDown(UINT id, LPARAM param1, LPARAM param2)
{
    ZAutomatonMessage message{id, this, ZAutomatonMessage::routeDown, param1, param2, 0};
    Route(&message);
    return message.lResult;
}

LRESULT ZAutomaton::SendUp(UINT id, LPARAM param1, LPARAM param2)
{
    ZAutomatonMessage message{id, this, ZAutomatonMessage::routeUp, param1, param2, 0};
    Route(&message);
    return message.lResult;
}

BOOL ZAutomaton::Route(ZAutomatonMessage* message)
{
    // The base dispatch, not an override of command routing: only this class's map and its bases'.
    return CCmdTarget::OnCmdMsg(message->nID, CN_MESSAGE_RECORD, message, nullptr);
}

void ZAutomaton::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nState << m_nNextState << m_nPreviousState << m_nStateWord4 << m_nStateWord5;
    } else {
        ar >> m_nState >> m_nNextState >> m_nPreviousState >> m_nStateWord4 >> m_nStateWord5;
    }
}

int ZAutomaton::DeliverPosted()
{
    ULONGLONG last;
    {
        QueueLock hold;
        last = Queue().posted;
    }
    int delivered = 0;
    for (;;) {
        ZPostedMessage* record;
        {
            QueueLock hold;
            CPtrArray& records = Queue().records;
            if (records.GetSize() == 0)
                break;
            record = static_cast<ZPostedMessage*>(records.GetAt(0));
            if (record->nSerial > last)
                break;  // posted during this delivery: left for the next
            records.RemoveAt(0);
        }
        // Routed outside the lock: a handler may post, or destroy automata (which purge).
        try {
            record->pTarget->Route(&record->message);
        } catch (...) {
            delete record;
            throw;
        }
        delete record;
        ++delivered;
    }
    return delivered;
}

int ZAutomaton::GetPostedCount(const ZAutomaton* target)
{
    QueueLock hold;
    const CPtrArray& records = Queue().records;
    if (!target)
        return records.GetSize();
    int n = 0;
    for (int i = 0; i < records.GetSize(); ++i)
        n += static_cast<ZPostedMessage*>(records.GetAt(i))->pTarget == target;
    return n;
}
