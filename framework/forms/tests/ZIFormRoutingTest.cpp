// Form message routing: route 0, 1 and 2 through the tree and to the master, handlers that stop
// a message or change it for later forms, trees without a master, and command routing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZTestMaster.h"

using tkx::test::ZTestMaster;

namespace {

constexpr UINT kMsg = 500;
constexpr UINT kCommand = 600;

// A form whose handler logs the message and can stop it, change param1 or set the result.
class Handling : public ZIForm {
public:
    Handling(const char* name, std::vector<std::string>* log) : log_(log) { m_spec.m_strName = name; }
    void OnMsg(ZAutomatonMessage* m)
    {
        log_->push_back(std::string(static_cast<LPCSTR>(GetName())) + ":" + std::to_string(m->lParam1));
        if (setParam)
            m->lParam1 = setParam;
        if (stop)
            m->nRoute = 0;
        m->lResult += 1;
    }
    void OnCommand() { log_->push_back(std::string(static_cast<LPCSTR>(GetName())) + ":command"); }
    LPARAM setParam = 0;
    bool stop = false;
    DECLARE_MESSAGE_MAP()

private:
    std::vector<std::string>* log_;
};

BEGIN_MESSAGE_MAP(Handling, ZIForm)
    ON_AUTOMATON_MESSAGE(kMsg, OnMsg)
END_MESSAGE_MAP()

// The same without a handler of its own, but a command.
class Commanded : public Handling {
public:
    using Handling::Handling;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Commanded, Handling)
    ON_COMMAND(kCommand, OnCommand)
END_MESSAGE_MAP()

// root -> a (a1, a2), b (b1)
struct Tree {
    std::vector<std::string> log;
    Handling root{"root", &log};
    Handling *a, *a1, *a2, *b, *b1;
    Tree()
    {
        a = new Handling("a", &log);
        a1 = new Handling("a1", &log);
        a2 = new Handling("a2", &log);
        b = new Commanded("b", &log);
        b1 = new Commanded("b1", &log);
        root.InsertChild(a, -1);
        root.InsertChild(b, -1);
        a->InsertChild(a1, -1);
        a->InsertChild(a2, -1);
        b->InsertChild(b1, -1);
        root.SetParentTree(nullptr);
    }
};

using Log = std::vector<std::string>;

}  // namespace

TEST(FormRouting, RoutesVisitTheSenderThenUpOrDownTheTree)
{
    struct Case {
        const char* name;
        char from;  // 'r' root, '1' a1, 'a' a
        LONG route;
        Log visits;
        size_t atMaster;
    };
    const Case cases[] = {
        {"route 0 stays", '1', 0, {"a1:7"}, 0},
        {"route 1 climbs to the master", '1', 1, {"a1:7", "a:7", "root:7"}, 1},
        {"route 2 walks the subtree depth first", 'r', 2, {"root:7", "a:7", "a1:7", "a2:7", "b:7", "b1:7"}, 0},
        {"route 2 from a middle form", 'a', 2, {"a:7", "a1:7", "a2:7"}, 0},
        {"other routes stay", 'a', 9, {"a:7"}, 0},
    };
    for (const Case& c : cases) {
        Tree t;
        ZTestMaster master;
        t.root.SetMaster(&master);
        Handling* from = c.from == 'r' ? &t.root : c.from == 'a' ? t.a : t.a1;
        const LRESULT result = from->Send(kMsg, 7, c.route);
        EXPECT_EQ(t.log, c.visits) << c.name;
        EXPECT_EQ(result, static_cast<LRESULT>(c.visits.size())) << c.name;  // each handler added 1
        ASSERT_EQ(master.routed.size(), c.atMaster) << c.name;
        if (c.atMaster) {
            EXPECT_EQ(master.routed[0].id, kMsg);
            EXPECT_EQ(master.routed[0].sender, from);
            EXPECT_EQ(master.routed[0].param1, 7);
        }
    }
}

TEST(FormRouting, SendUpAndSendDownCarryParam2AndTheMastersAnswerIsOrEd)
{
    Tree t;
    ZTestMaster master;
    t.root.SetMaster(&master);
    EXPECT_EQ(t.b1->SendUp(kMsg, 1, 99), 3);
    ASSERT_EQ(master.routed.size(), 1u);
    EXPECT_EQ(master.routed[0].route, 1);
    EXPECT_EQ(master.routed[0].param2, 99);
    t.log.clear();
    EXPECT_EQ(t.b->SendDown(kMsg, 2, 3), 2);
    EXPECT_EQ(t.log, (Log{"b:2", "b1:2"}));

    // Route's own answer: handled anywhere, or the master's answer at the top.
    ZIForm plain;
    auto* child = new ZIForm;
    plain.InsertChild(child, -1);
    plain.SetParentTree(nullptr);
    plain.SetMaster(&master);
    ZAutomatonMessage up{kMsg, child, 1, 0, 0, 0};
    EXPECT_FALSE(child->Route(&up));
    master.m_bRouteAnswer = TRUE;
    ZAutomatonMessage again{kMsg, child, 1, 0, 0, 0};
    EXPECT_TRUE(child->Route(&again));
    ZAutomatonMessage handled{kMsg, t.a1, 1, 0, 0, 0};
    master.m_bRouteAnswer = FALSE;
    EXPECT_TRUE(t.a1->Route(&handled));
}

TEST(FormRouting, AHandlerThatStopsOrChangesTheMessageAffectsEveryLaterForm)
{
    {
        // Stopped at the sender: its parent's handlers never run, the master sees nothing.
        Tree t;
        ZTestMaster master;
        t.root.SetMaster(&master);
        t.a1->stop = true;
        t.a1->SendUp(kMsg, 1, 0);
        EXPECT_EQ(t.log, Log{"a1:1"});
        EXPECT_TRUE(master.routed.empty());
    }
    {
        // In a downward walk the record is shared: a's handler stops it, so a's siblings still
        // run their own handlers but pass it no further; a changed param reaches them.
        Tree t;
        t.a->stop = true;
        t.a->setParam = 42;
        t.root.SendDown(kMsg, 1, 0);
        EXPECT_EQ(t.log, (Log{"root:1", "a:1", "b:42"}));
    }
    {
        // A param changed by a1 is what a2 and later forms read.
        Tree t;
        t.a1->setParam = 5;
        t.root.SendDown(kMsg, 1, 0);
        EXPECT_EQ(t.log, (Log{"root:1", "a:1", "a1:1", "a2:5", "b:5", "b1:5"}));
    }
}

TEST(FormRouting, ATreeWithoutAMasterStopsAtItsTop)
{
    Tree t;
    EXPECT_EQ(t.a1->Send(kMsg, 3, 1), 3);
    EXPECT_EQ(t.log, (Log{"a1:3", "a:3", "root:3"}));
    ZIForm lone;
    ZAutomatonMessage m{kMsg, &lone, 1, 0, 0, 0};
    EXPECT_FALSE(lone.Route(&m));
}

TEST(FormRouting, CommandsGoToTheOwnMapThenEachChildUntilOneTakesThem)
{
    Tree t;
    EXPECT_TRUE(t.root.OnCmdMsg(kCommand, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(t.log, Log{"b:command"});  // b takes it before b1 is asked
    t.log.clear();
    EXPECT_TRUE(t.b->OnCmdMsg(kCommand, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(t.log, Log{"b:command"});
    EXPECT_FALSE(t.a->OnCmdMsg(kCommand, CN_COMMAND, nullptr, nullptr));
    AFX_CMDHANDLERINFO info;
    EXPECT_TRUE(t.root.OnCmdMsg(kCommand, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, t.b);
    EXPECT_EQ(t.log, Log{"b:command"});  // asked, not called
}
