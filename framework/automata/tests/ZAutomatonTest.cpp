// Automata: state sequences with their hooks, the twenty-byte record, messages through the
// message map, and the posted queue (purge, delivery, threads).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/automata/ZAutomaton.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

namespace {

using Bytes = std::vector<BYTE>;

// Records the hooks with the states they saw.
class Hooked : public ZAutomaton {
public:
    // When SetState(5, 7) runs on a fresh automaton this logs "enter 5 cur -32766 prev -32766 T":
    // previous is already assigned, while current changes only after the hook returns.
    void OnEnterState(LONG state) override
    {
        log.push_back("enter " + std::to_string(state) + " cur " + std::to_string(m_nState) + " prev " +
                      std::to_string(m_nPreviousState) + (IsInTransition() ? " T" : ""));
    }
    // Runs before SetState assigns anything except the transition flag, so the state passed in is
    // still the current one.
    void OnExitState(LONG state) override
    {
        log.push_back("exit " + std::to_string(state) + (IsInTransition() ? " T" : ""));
    }
    std::vector<std::string> log;
};

// Two handlers that leave different traces, so a test can tell which map entry took a message.
class Base : public ZAutomaton {
public:
    std::vector<std::string> got;
    void OnPing(ZAutomatonMessage* m)
    {
        got.push_back("base ping " + std::to_string(m->lParam1));
        // A fixed non-zero result, distinct from the 0 a message holds when no handler sets it.
        m->lResult = 5;
    }
    void OnBase(ZAutomatonMessage*) { got.push_back("base only"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Base, ZAutomaton)
    ON_AUTOMATON_MESSAGE(100, OnPing)
    ON_AUTOMATON_MESSAGE(101, OnBase)
END_MESSAGE_MAP()

// Overrides 100 and routes ordinary commands elsewhere: Route must not use that override.
class Derived : public Base {
public:
    void OnPingAgain(ZAutomatonMessage* m)
    {
        got.push_back("derived ping");
        // The sum shows that both parameters arrive: SendUp(100, 3, 4) must give 7, whereas Send
        // leaves the second parameter at 0.
        m->lResult = m->lParam1 + m->lParam2;
    }
    // Counts calls and refuses them all. Route names CCmdTarget::OnCmdMsg explicitly; a virtual
    // call would land here, return FALSE and leave the handlers unreached.
    BOOL OnCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*) override
    {
        ++overrideCalls;
        return FALSE;
    }
    int overrideCalls = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Derived, Base)
    ON_AUTOMATON_MESSAGE(100, OnPingAgain)
END_MESSAGE_MAP()

// Delivery order and handlers that destroy others.
class Receiver : public ZAutomaton {
public:
    explicit Receiver(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    // One handler serves all five ids, so the shared log shows the delivery order across
    // receivers; ids 3 and 4 also act on the queue.
    void OnAny(ZAutomatonMessage* m)
    {
        log_->push_back(name_ + " " + std::to_string(m->nID) + " " + std::to_string(m->lParam1));
        // The victim's destructor takes the queue lock and purges its records while DeliverPosted
        // is still looping. That loop keeps no index between steps and reads the first record
        // afresh each time, so the removal cannot upset it.
        if (m->nID == 3 && victim) {
            delete victim;
            victim = nullptr;
        }
        if (m->nID == 4)
            Post(5, 0, 0);  // posted during delivery: waits for the next call
    }
    ZAutomaton* victim = nullptr;
    DECLARE_MESSAGE_MAP()

private:
    std::vector<std::string>* log_;
    std::string name_;
};

BEGIN_MESSAGE_MAP(Receiver, ZAutomaton)
    ON_AUTOMATON_MESSAGE(1, OnAny)
    ON_AUTOMATON_MESSAGE(2, OnAny)
    ON_AUTOMATON_MESSAGE(3, OnAny)
    ON_AUTOMATON_MESSAGE(4, OnAny)
    ON_AUTOMATON_MESSAGE(5, OnAny)
END_MESSAGE_MAP()

Bytes Store(ZAutomaton& a)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        a.Serialize(ar);
        // Closing flushes what the archive has buffered into the file; the length and the bytes
        // are taken only after that.
        ar.Close();
    }
    const ULONGLONG size = file.GetLength();
    // Detach hands the buffer over to the caller, hence the free once the bytes are copied.
    BYTE* data = file.Detach();
    Bytes out(data, data + size);
    free(data);
    return out;
}

void Load(ZAutomaton& a, const Bytes& bytes)
{
    // The file covers exactly the given bytes, so a short vector makes the archive run out of data
    // in the middle of Serialize.
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    a.Serialize(ar);
}

// Leaves the queue as a fresh process has it, whatever a failed test left.
struct QueueTest : ::testing::Test {
    void SetUp() override
    {
        // One call takes only the records queued when it starts, so handlers that post may need
        // several rounds. The second condition ends the loop if a call delivers nothing, and the
        // assertion then reports what is left.
        while (ZAutomaton::GetPostedCount() > 0 && ZAutomaton::DeliverPosted() > 0) {
        }
        ASSERT_EQ(ZAutomaton::GetPostedCount(), 0);
    }
};

}  // namespace

TEST(Automaton, StateSequencesCallTheHooksInOrder)
{
    Hooked a;
    EXPECT_EQ(a.GetState(), ZAutomaton::kNoState);
    EXPECT_EQ(a.GetNextState(), ZAutomaton::kNoState);
    EXPECT_FALSE(a.IsInTransition());
    // The fields cur, nxt and prev are the states expected after the step, and hooks is the exact
    // log it must leave.
    struct Step {
        const char* op;
        LONG state, next;  // for "set"
        LONG cur, nxt, prev;
        std::vector<std::string> hooks;
    };
    // The rows run on one automaton, each starting where the last ended. After set 5, 7 the first
    // advance enters 7 and leaves next at -32768; the second finds that marker and enters -32766.
    // Hooks run even when the state does not change, as from 1 to 1. Reset calls no hooks and sets
    // next to -32766, not -32768.
    const Step steps[] = {
        {"set", 5, 7, 5, 7, -32766, {"exit -32766 T", "enter 5 cur -32766 prev -32766 T"}},
        {"advance", 0, 0, 7, -32768, 5, {"exit 5 T", "enter 7 cur 5 prev 5 T"}},
        {"advance", 0, 0, -32766, -32768, 7, {"exit 7 T", "enter -32766 cur 7 prev 7 T"}},
        {"advance", 0, 0, -32766, -32768, -32766, {"exit -32766 T", "enter -32766 cur -32766 prev -32766 T"}},
        {"set", 1, 1, 1, 1, -32766, {"exit -32766 T", "enter 1 cur -32766 prev -32766 T"}},
        {"advance", 0, 0, 1, -32768, 1, {"exit 1 T", "enter 1 cur 1 prev 1 T"}},
        {"reset", 0, 0, -32766, -32766, -32766, {}},
    };
    for (const Step& s : steps) {
        a.log.clear();
        if (std::string(s.op) == "set")
            a.SetState(s.state, s.next);
        else if (std::string(s.op) == "advance")
            a.AdvanceState();
        else
            a.ResetState();
        EXPECT_EQ(a.GetState(), s.cur) << s.op;
        EXPECT_EQ(a.GetNextState(), s.nxt) << s.op;
        EXPECT_EQ(a.GetPreviousState(), s.prev) << s.op;
        EXPECT_EQ(a.log, s.hooks) << s.op;
        EXPECT_FALSE(a.IsInTransition());
    }
}

TEST(Automaton, RecordIsFiveWordsWithoutVersion)
{
    ZAutomaton a;
    a.SetState(1, 2);
    a.SetState(3, 2);  // previous := 1
    a.SetState(1, 2);  // previous := 3
    // Current 1, next 2, previous 3.
    const Bytes expected = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0x02, 0x80, 0xFF, 0xFF, 0, 0, 0, 0};
    // Each word is stored low byte first. The fourth is still -32766, or 0xFFFF8002, hence 02 80
    // FF FF; the fifth is 0.
    EXPECT_EQ(Store(a), expected);

    ZAutomaton back;
    Load(back, expected);
    EXPECT_EQ(back.GetState(), 1);
    EXPECT_EQ(back.GetNextState(), 2);
    EXPECT_EQ(back.GetPreviousState(), 3);
    // Storing again also checks the fourth and fifth words, which have no getter.
    EXPECT_EQ(Store(back), expected);

    // A cut record is an archive error, not a read past the end.
    ZAutomaton cut;
    // Thirteen bytes hold three words and one byte of the fourth. The archive exception is thrown
    // as a pointer, so it is turned into a standard one that EXPECT_THROW can match; any other
    // CException is swallowed and fails the check.
    EXPECT_THROW(
        {
            try {
                Load(cut, Bytes(expected.begin(), expected.begin() + 13));
            } catch (CException* e) {
                // The kind is read first because Delete may destroy the exception object.
                const bool archive = e->IsKindOf(RUNTIME_CLASS(CArchiveException));
                e->Delete();
                if (archive)
                    throw std::runtime_error("archive");
            }
        },
        std::runtime_error);
    EXPECT_STREQ(a.GetRuntimeClass()->m_lpszClassName, "ZAutomaton");
    // The runtime chain follows what IMPLEMENT_SERIAL names, so it goes straight to CCmdTarget
    // although the C++ base is ZCollaborator.
    EXPECT_STREQ(a.GetRuntimeClass()->m_pBaseClass->m_lpszClassName, "CCmdTarget");
    EXPECT_EQ(a.GetRuntimeClass()->m_wSchema, VERSIONABLE_SCHEMA);
}

TEST(Automaton, RouteSearchesTheClassMapThenItsBasesWithoutTheRoutingOverride)
{
    Derived d;
    // The derived entry wins for 100; 101 comes from the base's map; 102 has none.
    EXPECT_EQ(d.SendUp(100, 3, 4), 7);
    EXPECT_EQ(d.got, std::vector<std::string>{"derived ping"});
    // Built by hand, in the order id, sender, route, two parameters and result, because Send
    // returns only the result word and hides whether a handler was found.
    ZAutomatonMessage m{101, &d, 0, 0, 0, 0};
    EXPECT_TRUE(d.Route(&m));
    ZAutomatonMessage none{102, &d, 0, 0, 0, 0};
    EXPECT_FALSE(d.Route(&none));
    EXPECT_EQ(d.Send(102, 1, 0), 0);  // the result word, while Route answered FALSE
    EXPECT_EQ(d.overrideCalls, 0);
    Base b;
    EXPECT_EQ(b.Send(100, 9, 0), 5);
    EXPECT_EQ(b.got, std::vector<std::string>{"base ping 9"});
    // The message's sender and route are the sending automaton's.
    EXPECT_EQ(b.SendDown(100, 1, 2), 5);
}

TEST_F(QueueTest, DestroyingAnAutomatonPurgesItsRecordsAndKeepsOthers)
{
    auto a = std::make_unique<ZAutomaton>();
    ZAutomaton other;
    a->Post(1, 0, 0);
    a->PostEx(2, 5, 6, 1);
    a->Post(3, 0, 0);
    other.Post(4, 0, 0);
    EXPECT_EQ(ZAutomaton::GetPostedCount(a.get()), 3);
    EXPECT_EQ(ZAutomaton::GetPostedCount(), 4);
    // Removes the three records that have this automaton as target and sender; only message 4 of
    // the other remains.
    a.reset();
    EXPECT_EQ(ZAutomaton::GetPostedCount(), 1);
    EXPECT_EQ(ZAutomaton::GetPostedCount(&other), 1);
    EXPECT_EQ(ZAutomaton::DeliverPosted(), 1);
    EXPECT_EQ(ZAutomaton::GetPostedCount(), 0);
}

TEST_F(QueueTest, DeliveryRoutesInOrderAndNeverReachesATargetDestroyedMeanwhile)
{
    std::vector<std::string> log;
    Receiver first(&log, "first");
    // Held by a plain pointer because the handler of message 3 deletes it.
    auto* second = new Receiver(&log, "second");
    first.victim = second;
    first.Post(1, 10, 0);
    second->Post(2, 20, 0);
    first.Post(3, 30, 0);  // its handler destroys `second`
    second->Post(2, 21, 0);
    first.Post(4, 40, 0);  // its handler posts 5
    // Five records are queued, but handling message 3 purges the second one for `second`, so four
    // are delivered. Message 5 gets a serial above the limit read at the start and stays queued.
    EXPECT_EQ(ZAutomaton::DeliverPosted(), 4);
    EXPECT_EQ(log, (std::vector<std::string>{"first 1 10", "second 2 20", "first 3 30", "first 4 40"}));
    EXPECT_EQ(ZAutomaton::GetPostedCount(), 1);  // the 5 posted during delivery
    log.clear();
    EXPECT_EQ(ZAutomaton::DeliverPosted(), 1);
    EXPECT_EQ(log, std::vector<std::string>{"first 5 0"});
    EXPECT_EQ(ZAutomaton::DeliverPosted(), 0);
}

// Counts the deliveries of its message 7.
class Counter : public ZAutomaton {
public:
    void OnSeven(ZAutomatonMessage*) { ++count; }
    std::atomic<int> count{0};
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Counter, ZAutomaton)
    ON_AUTOMATON_MESSAGE(7, OnSeven)
END_MESSAGE_MAP()

TEST_F(QueueTest, ThreadsPostWhileAutomataDieAndTheHostDelivers)
{
    // Worker threads post through automata that outlive them; meanwhile this thread makes
    // automata, posts through them, delivers and destroys them, so purges, appends and
    // deliveries interleave under the one lock.
    constexpr int kThreads = 4, kPosts = 500;
    // Held by pointer so that each Counter keeps its address for the thread that posts through it.
    std::vector<std::unique_ptr<Counter>> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.push_back(std::make_unique<Counter>());
    // Holds the workers back until all are started, so that their posts overlap with the loop
    // below.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&go, w = workers[t].get()] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < kPosts; ++i)
                w->PostEx(7, i, 0, 0);
        });
    }
    go = true;
    int dyingDelivered = 0, dyingPosted = 0;
    for (int round = 0; round < 200; ++round) {
        Counter dying;
        for (int i = 0; i < 3; ++i, ++dyingPosted)
            dying.Post(7, i, 0);
        // The three posts above were numbered before this call reads its limit, so all three are
        // delivered here, however many worker records lie between them.
        ZAutomaton::DeliverPosted();
        dying.Post(7, 99, 0);  // purged with it, never delivered
        // Read before the round ends, when the destructor purges message 99. Over 200 rounds both
        // totals must reach 600.
        dyingDelivered += dying.count;
    }
    for (std::thread& t : threads)
        t.join();
    // With the workers joined and no handler posting, the queue can only shrink, so this ends once
    // it is empty.
    while (ZAutomaton::DeliverPosted() > 0) {
    }
    EXPECT_EQ(dyingDelivered, dyingPosted);
    for (auto& w : workers)
        EXPECT_EQ(w->count, kPosts);  // each record delivered exactly once
    EXPECT_EQ(ZAutomaton::GetPostedCount(), 0);
}
