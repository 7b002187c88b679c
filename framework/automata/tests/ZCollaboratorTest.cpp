// Collaborators: links kept on both sides, notification of every observer, and the links
// forgotten on destruction from either side.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/log/ZOrderedArray.h"
#include "framework/automata/ZCollaborator.h"

namespace {

// Checks that subscribing keeps the lists of observer and subject in step, and that notification
// and destruction use those lists correctly. Observer records what each notification delivered and
// can drop its own link from inside the callback, so the sender's list changes in the middle of
// its walk. The tests then count links on both sides, because a link left on one side alone would
// be a stale pointer after a destruction.
class Observer : public ZCollaborator {
public:
    struct Call {
        ZCollaborator* sender;
        DWORD code;
        void* param;
        DWORD value;
    };
    void OnNotify(ZCollaborator* sender, DWORD code, void* param) override
    {
        // The word is copied while the call runs, so a test can check it after Notify returns;
        // 0xDEAD marks a null param and cannot be mistaken for the expected zero.
        calls.push_back({sender, code, param, param ? *static_cast<DWORD*>(param) : 0xDEADu});
        if (unsubscribeOnNotify)
            Unsubscribe(sender);
    }
    std::vector<Call> calls;
    bool unsubscribeOnNotify = false;
};

// A null array counts as zero links, so callers need not know whether the list was deleted or
// merely lacks the entry.
int Count(ZOrderedArray* array, ZCollaborator* c)
{
    int n = 0;
    for (int i = 0; array && i < array->GetSize(); ++i)
        n += array->GetAt(i) == c;
    return n;
}

}  // namespace

TEST(Collaborator, SubscribeLinksBothSidesAndUnsubscribeDeletesEmptyArrays)
{
    ZCollaborator a, b;
    EXPECT_EQ(a.GetSubjects(), nullptr);
    EXPECT_EQ(b.GetObservers(), nullptr);
    a.Subscribe(&b);
    EXPECT_EQ(Count(b.GetObservers(), &a), 1);
    EXPECT_EQ(Count(a.GetSubjects(), &b), 1);
    EXPECT_EQ(a.GetObservers(), nullptr);
    a.Unsubscribe(&b);
    EXPECT_EQ(a.GetSubjects(), nullptr);
    EXPECT_EQ(b.GetObservers(), nullptr);
    a.Unsubscribe(nullptr);  // only this side, nothing to forget
    EXPECT_STREQ(a.GetRuntimeClass()->m_lpszClassName, "ZCollaborator");
    EXPECT_STREQ(a.GetRuntimeClass()->m_pBaseClass->m_lpszClassName, "CCmdTarget");
}

TEST(Collaborator, NotifyReachesEveryObserverInOrderWithAZeroWordForNone)
{
    ZCollaborator subject;
    Observer first, second;
    first.Subscribe(&subject);
    second.Subscribe(&subject);
    first.Subscribe(&subject);  // twice: notified twice
    DWORD word = 42;
    subject.Notify(7, &word);
    // Two links give first two calls, while second, linked once, gets one from the same Notify.
    ASSERT_EQ(first.calls.size(), 2u);
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(first.calls[0].sender, &subject);
    EXPECT_EQ(first.calls[0].code, 7u);
    EXPECT_EQ(first.calls[0].param, &word);
    subject.Notify(8, nullptr);
    ASSERT_EQ(second.calls.size(), 2u);
    EXPECT_NE(second.calls[1].param, nullptr);
    EXPECT_EQ(second.calls[1].value, 0u);
    // One Unsubscribe removes one of the two links on each side.
    first.Unsubscribe(&subject);
    EXPECT_EQ(Count(subject.GetObservers(), &first), 1);
    EXPECT_EQ(Count(first.GetSubjects(), &subject), 1);
}

TEST(Collaborator, AnObserverLeavingDuringNotifyIsNotCalledTwiceNorSkipsPastTheEnd)
{
    ZCollaborator subject;
    Observer leaving, staying;
    leaving.unsubscribeOnNotify = true;
    leaving.Subscribe(&subject);
    staying.Subscribe(&subject);
    subject.Notify(1, nullptr);
    EXPECT_EQ(leaving.calls.size(), 1u);
    EXPECT_EQ(Count(subject.GetObservers(), &leaving), 0);
    // The last observer leaving deletes the array while the walk is on it.
    staying.unsubscribeOnNotify = true;
    subject.Notify(2, nullptr);
    EXPECT_EQ(subject.GetObservers(), nullptr);
}

TEST(Collaborator, DestroyingEitherSideLeavesNoReferenceBehind)
{
    ZCollaborator observer;
    {
        // The subject dies at the closing brace with two links standing; a null list afterwards
        // shows that both went, not just the first match.
        ZCollaborator subject;
        observer.Subscribe(&subject);
        observer.Subscribe(&subject);
    }
    EXPECT_EQ(observer.GetSubjects(), nullptr);
    // Declared after observer, so it is destroyed before it, with their link still in place.
    ZCollaborator subject;
    {
        ZCollaborator dying;
        dying.Subscribe(&subject);
        observer.Subscribe(&subject);
    }
    EXPECT_EQ(Count(subject.GetObservers(), &observer), 1);
    EXPECT_EQ(subject.GetObservers()->GetSize(), 1);
}
