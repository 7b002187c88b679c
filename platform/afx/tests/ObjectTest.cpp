// Run-time classes: type tests along the base chain, dynamic creation, the serial class list.
#include <gtest/gtest.h>

#include <memory>

#include "platform/afx/Afx.h"

namespace {

// Exercises the run-time class records that the DYNAMIC and DYNCREATE macros attach to CObject
// classes. The two small classes differ in one ability: TDynBase can only be identified, while its
// child TDynCreated can also be made through its record. The tests compare answers along that
// chain, create objects from the records, and walk the shared class list, which must hold serial
// classes only.
class TDynBase : public CObject {
    DECLARE_DYNAMIC(TDynBase)
};
class TDynCreated : public TDynBase {
    DECLARE_DYNCREATE(TDynCreated)
public:
    int value = 7;
};

}  // namespace

IMPLEMENT_DYNAMIC(TDynBase, CObject)
IMPLEMENT_DYNCREATE(TDynCreated, TDynBase)

TEST(RuntimeClass, TypeTestsFollowTheBaseChain)
{
    TDynCreated obj;
    EXPECT_STREQ(obj.GetRuntimeClass()->m_lpszClassName, "TDynCreated");
    EXPECT_EQ(obj.GetRuntimeClass()->m_nObjectSize, static_cast<int>(sizeof(TDynCreated)));
    EXPECT_TRUE(obj.IsKindOf(RUNTIME_CLASS(TDynCreated)));
    EXPECT_TRUE(obj.IsKindOf(RUNTIME_CLASS(TDynBase)));
    EXPECT_TRUE(obj.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(obj.IsKindOf(RUNTIME_CLASS(CException)));
    EXPECT_FALSE(RUNTIME_CLASS(TDynBase)->IsDerivedFrom(RUNTIME_CLASS(TDynCreated)));
    EXPECT_FALSE(obj.IsSerializable());
    // 0xFFFF is the schema value of a class without serial support.
    EXPECT_EQ(RUNTIME_CLASS(TDynBase)->m_wSchema, 0xFFFFu);
}

TEST(RuntimeClass, CreatesOnlyDynCreateClasses)
{
    std::unique_ptr<CObject> made(RUNTIME_CLASS(TDynCreated)->CreateObject());
    ASSERT_NE(made, nullptr);
    // This must be an ASSERT, because the static_cast below is valid only when the object really
    // is a TDynCreated.
    ASSERT_TRUE(made->IsKindOf(RUNTIME_CLASS(TDynCreated)));
    EXPECT_EQ(static_cast<TDynCreated*>(made.get())->value, 7);
    EXPECT_EQ(RUNTIME_CLASS(TDynBase)->CreateObject(), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
}

TEST(RuntimeClass, ClassListHoldsOnlySerialClasses)
{
    // The walk happens under the list's lock. The checks in the loop are EXPECTs because a failing
    // ASSERT would return from the test with the lock still held.
    AfxLockGlobals(CRIT_RUNTIMECLASSLIST);
    for (CRuntimeClass* c = AfxGetFirstRuntimeClass(); c; c = c->m_pNextClass) {
        EXPECT_TRUE(c->IsSerial()) << c->m_lpszClassName;
        EXPECT_NE(c, RUNTIME_CLASS(TDynCreated));
        EXPECT_NE(c, RUNTIME_CLASS(CFileException));
    }
    AfxUnlockGlobals(CRIT_RUNTIMECLASSLIST);
    EXPECT_EQ(CRuntimeClass::FromName("TDynCreated"), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CObject"), nullptr);
    // A dynamic class handed to the list by hand is still left out.
    AfxClassInit(RUNTIME_CLASS(TDynBase));
    EXPECT_EQ(CRuntimeClass::FromName("TDynBase"), nullptr);
}
