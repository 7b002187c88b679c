// ZCmdTargetBase: the holders' reference rule with and without the auto-delete flag.
#include <gtest/gtest.h>

#include "foundation/core/ZCmdTargetBase.h"

namespace {

// Checks the holders' reference rule with a target whose destructor raises a counter owned by the
// test, so a deletion can still be seen once the object is gone.
class Shared : public ZCmdTargetBase {
public:
    explicit Shared(int* deaths, bool autoDelete) : m_deaths(deaths) { m_bAutoDelete = autoDelete ? 1 : 0; }
    ~Shared() override { ++*m_deaths; }
    int* m_deaths;
};

}  // namespace

TEST(ZCmdTargetBase, StartsUncountedAndIsACommandTarget)
{
    int deaths = 0;
    Shared s(&deaths, false);
    EXPECT_EQ(s.m_nRefCount, 0);
    EXPECT_TRUE(s.IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    EXPECT_FALSE(s.OnCmdMsg(1, 0, nullptr, nullptr));
}

TEST(ZCmdTargetBase, WithoutTheFlagTheLastReleaseLeavesTheObjectToItsOwner)
{
    int deaths = 0;
    // This object lives on the stack, so the flag must stay off: a release that deleted it would
    // free memory that did not come from new.
    Shared s(&deaths, false);
    TKX_HoldCmdTarget(&s);
    EXPECT_FALSE(TKX_ReleaseCmdTarget(&s));
    EXPECT_EQ(s.m_nRefCount, 0);
    EXPECT_EQ(deaths, 0);
}

TEST(ZCmdTargetBase, WithTheFlagTheLastReleaseDeletesExactlyOnce)
{
    int deaths = 0;
    Shared* s = new Shared(&deaths, true);
    TKX_HoldCmdTarget(s);
    TKX_HoldCmdTarget(s);
    TKX_HoldCmdTarget(s);
    EXPECT_FALSE(TKX_ReleaseCmdTarget(s));
    EXPECT_FALSE(TKX_ReleaseCmdTarget(s));
    EXPECT_EQ(deaths, 0);
    // The count has gone from 3 to 1, and this release takes it to 0 and deletes the object; s
    // must not be used afterwards.
    EXPECT_TRUE(TKX_ReleaseCmdTarget(s));
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(TKX_ReleaseCmdTarget(nullptr));
}
