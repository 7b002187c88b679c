// Form core: the tree and its references, look-ups, phases with registration, visibility and
// parking, movement, copies, and every master call tolerated without a master.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZTestMaster.h"
#include "foundation/storage/ZStarFileManager.h"
#include "platform/base/WinBase.h"

using tkx::test::ZTestForm;
using tkx::test::ZTestMaster;

namespace {

// Returns a new form without a parent; inserting it into a tree passes its ownership to that tree.
// The default id 0 is the one that look-ups by id ignore.
ZIForm* Named(const char* name, LONG id = 0)
{
    auto* f = new ZIForm;
    f->m_spec.m_strName = name;
    f->SetID(id);
    return f;
}

// Lists the names in child order, so a comparison checks both membership and position.
std::vector<std::string> Names(ZIForm& parent)
{
    std::vector<std::string> out;
    for (int i = 0; i < parent.GetChildCount(); ++i)
        out.emplace_back(static_cast<LPCSTR>(parent.GetChild(i)->GetName()));
    return out;
}

// Counts its destructions.
class Counted : public ZIForm {
public:
    explicit Counted(int* deaths) : deaths_(deaths) {}
    ~Counted() override { ++*deaths_; }

private:
    // Belongs to the test and must outlive the form, since the destructor writes through it.
    int* deaths_;
};

}  // namespace

TEST(FormTree, InsertChildPlacesByIndexAndTakesAReference)
{
    ZIForm root;
    struct Case {
        const char* name;
        int index;
        std::vector<std::string> after;
    };
    // The rows build on each other in a single root, so each expected list includes the children
    // of the rows before it. Index 3 for "d" equals the child count at that moment and appends;
    // index 2 for "e" pushes "c" and "d" back.
    const Case cases[] = {
        {"a", -1, {"a"}},
        {"b", 0, {"b", "a"}},      // inside: inserted there
        {"c", 5, {"b", "a", "c"}}, // past the end: appended
        {"d", 3, {"b", "a", "c", "d"}},
        {"e", 2, {"b", "a", "e", "c", "d"}},
    };
    // The master is set before the first insertion, so each child has to receive it from
    // InsertChild itself.
    ZTestMaster master;
    root.SetMaster(&master);
    for (const Case& c : cases) {
        ZIForm* child = Named(c.name);
        root.InsertChild(child, c.index);
        EXPECT_EQ(Names(root), c.after) << c.name;
        EXPECT_EQ(child->m_nRefCount, 1);
        EXPECT_EQ(child->GetMaster(), &master);
        EXPECT_EQ(child->GetParent(), nullptr);  // parents come from SetParentTree
    }
    root.SetParentTree(nullptr);
    EXPECT_EQ(root.GetChild(0)->GetParent(), &root);
}

TEST(FormTree, LookupsIgnoreEmptyNamesAndIdZero)
{
    ZIForm root;
    // A child with an empty name and id 0 really is in the list, so the null results below show
    // that such keys are refused, not merely absent.
    root.InsertChild(Named("", 0), -1);
    root.InsertChild(Named("Ok", 4), -1);
    root.InsertChild(Named("ok", 5), -1);
    EXPECT_EQ(root.FindChildByName(""), nullptr);
    EXPECT_EQ(root.FindChildByID(0), nullptr);
    // "Ok" stands earlier in the list, so a search that ignored case would return id 4 here.
    EXPECT_EQ(root.FindChildByName("ok")->GetID(), 5);  // case-sensitive
    EXPECT_EQ(root.FindChildByName("Ok")->GetID(), 4);
    EXPECT_EQ(root.FindChildByID(5)->GetName(), "ok");
    EXPECT_EQ(root.FindChildByName("OK"), nullptr);
}

TEST(FormTree, ReleaseDeletesUnheldChildrenOnceAndDestroyChildLeavesTheChildToItsCaller)
{
    int deaths = 0;
    auto* kept = new Counted(&deaths);
    {
        ZIForm root;
        auto* twice = new Counted(&deaths);
        root.InsertChild(twice, -1);
        root.InsertChild(twice, -1);  // two references, one object
        root.InsertChild(kept, -1);
        // Raises the count of this child to 2: the root's release takes it back to 1, and the
        // object outlives the root.
        TKX_HoldCmdTarget(kept);  // someone else holds it too
        root.InsertChild(new Counted(&deaths), -1);
    }
    EXPECT_EQ(deaths, 2);  // the twice-held child once, and the plain one
    EXPECT_EQ(kept->m_nRefCount, 1);

    ZTestMaster master;
    ZIForm root;
    root.SetMaster(&master);
    std::vector<std::string> events;
    auto* child = new ZTestForm("child", RECT{10, 10, 20, 20}, RGB(1, 2, 3), &events);
    root.InsertChild(child, -1);
    root.SetParentTree(nullptr);
    root.Start();
    child->RegisterWithMaster();
    // Drops what the insertion and start may have left, so that the region read below holds only
    // what DestroyChild adds.
    root.GetDirtyRegion().Clear();
    // Detaches a live child completely: it is stopped, hidden and unregistered, its bounds are
    // marked dirty in the parent so that its old place is repainted, and the parent's reference is
    // dropped without deleting the object.
    root.DestroyChild(child);
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_FALSE(child->IsRunning());
    EXPECT_FALSE(child->IsVisible());
    EXPECT_EQ(events, std::vector<std::string>{"child hidden"});
    EXPECT_EQ(master.registrations, (std::vector<std::string>{"register child", "unregister child"}));
    RECT dirty = root.GetDirtyRegion().GetBounds();
    EXPECT_TRUE(::EqualRect(&dirty, &child->GetBounds()));
    EXPECT_EQ(child->m_nRefCount, 0);
    delete child;  // still the caller's
    root.DestroyChild(kept);  // not a child: nothing happens
    EXPECT_EQ(kept->m_nRefCount, 1);
    delete kept;
}

TEST(FormTree, PhasesRunOverTheSubtreeAndStopUnregistersOnce)
{
    ZTestMaster master;
    ZIForm root;
    root.m_spec.m_strName = "root";
    ZIForm* child = Named("child");
    ZIForm* grandchild = Named("grandchild");
    root.InsertChild(child, -1);
    child->InsertChild(grandchild, -1);
    root.SetMaster(&master);
    EXPECT_EQ(grandchild->GetMaster(), &master);
    root.PreStart();
    root.Start();
    root.PostStart();
    EXPECT_TRUE(grandchild->IsRunning());
    // The master numbers registrations from 1 in order of request. A repeated call returns the
    // number already held and does not reach the master, so the log below has one entry per form.
    EXPECT_EQ(child->RegisterWithMaster(), 1u);
    EXPECT_EQ(child->RegisterWithMaster(), 1u);  // once
    EXPECT_EQ(grandchild->RegisterWithMaster(), 2u);
    // Makes the master refuse to unregister. Each form is still asked, parent before child, but
    // keeps its registration, so a later PreStop can try again.
    master.m_bUnregisterAnswer = FALSE;
    root.PreStop();  // the root never registered: the master is not asked for it
    EXPECT_EQ(master.registrations,
              (std::vector<std::string>{"register child", "register grandchild", "unregister child", "unregister grandchild"}));
    EXPECT_EQ(child->GetRegistration(), 1);  // refused: kept as registered
    master.m_bUnregisterAnswer = TRUE;
    // This second pass is accepted, and only now does the registration fall to 0.
    root.PreStop();
    EXPECT_EQ(child->GetRegistration(), 0);
    root.Stop();
    root.PostStop();
    EXPECT_FALSE(child->IsRunning());
    EXPECT_FALSE(grandchild->IsRunning());
    // Suspend works on the running state directly: 0 sets it even after the stop phases, and any
    // form it is called on with 1 stops running.
    child->Suspend(0);
    EXPECT_TRUE(child->IsRunning());
    child->Suspend(1);
    EXPECT_FALSE(child->IsRunning());
}

TEST(FormTree, TickReachesRunningChildrenOnly)
{
    ZTestMaster master;
    ZIForm world;
    auto* running = new ZTestForm("running", RECT{}, 0);
    auto* stopped = new ZTestForm("stopped", RECT{}, 0);
    auto* deep = new ZTestForm("deep", RECT{}, 0);
    world.InsertChild(running, -1);
    world.InsertChild(stopped, -1);
    running->InsertChild(deep, -1);
    world.Start();
    // Start reached the whole subtree, so this form alone is taken out of the running state again.
    stopped->Stop();
    master.SetWorld(&world);
    // Three ticks of 10 ms each. The tick passes through a running form to its own children, so
    // "deep" also counts 3.
    master.tick(3, 10);
    EXPECT_EQ(running->m_nTicks, 3);
    EXPECT_EQ(deep->m_nTicks, 3);
    EXPECT_EQ(stopped->m_nTicks, 0);
    world.Stop();
    master.tick(1, 10);  // the master ticks a running world only
    EXPECT_EQ(running->m_nTicks, 3);
    // 30 ms come from the first call and 10 from the second, so the clock stood at 1000 before. It
    // moves on even while the world is stopped.
    EXPECT_EQ(timeGetTime(), 1040u);  // the manual clock moved by 4 x 10 ms
}

TEST(FormVisibility, ShowHideToggleAndParking)
{
    // Declared before the root, so that it is destroyed after the forms that log into it.
    std::vector<std::string> events;
    ZIForm root;
    auto* a = new ZTestForm("a", RECT{0, 0, 10, 10}, 0, &events);
    auto* b = new ZTestForm("b", RECT{0, 0, 10, 10}, 0, &events);
    root.InsertChild(a, -1);
    a->InsertChild(b, -1);
    root.SetParentTree(nullptr);

    // Stopped: the word flips and the children hear of it, but a's own hooks do not run.
    EXPECT_TRUE(a->Hide());
    EXPECT_EQ(events, std::vector<std::string>{"b hidden"});
    events.clear();
    EXPECT_FALSE(a->Hide());  // already hidden: nothing
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(b->IsVisibleInTree());
    EXPECT_TRUE(a->Show());
    EXPECT_EQ(events, std::vector<std::string>{"b shown"});

    // Running: a's hooks run before the word changes; a hidden child hears nothing.
    root.Start();
    events.clear();
    // Hiding b first sets up the next step: when a is hidden afterwards, b is already hidden and
    // gets no event of its own.
    b->Hide();
    EXPECT_EQ(events, std::vector<std::string>{"b hidden"});
    events.clear();
    a->Hide();
    EXPECT_EQ(events, std::vector<std::string>{"a hidden"});
    events.clear();
    a->Show();
    EXPECT_EQ(events, std::vector<std::string>{"a shown"});
    // Under a hidden parent, a running form's toggle is not seen.
    b->Show();
    a->Hide();
    events.clear();
    b->Hide();
    EXPECT_TRUE(events.empty());
    // Both forms are made visible again, b first and then a, because parking below must produce a
    // hidden event for each of them.
    b->Show();
    a->Show();

    events.clear();
    a->SetParked(TRUE);
    // A repeated call must neither log again nor disturb the state that unparking restores.
    a->SetParked(TRUE);  // hides once
    EXPECT_TRUE(a->IsParked());
    EXPECT_FALSE(a->IsVisible());
    EXPECT_EQ(events, (std::vector<std::string>{"a hidden", "b hidden"}));  // own hook first
    a->SetParked(FALSE);
    EXPECT_FALSE(a->IsParked());
    EXPECT_TRUE(a->IsVisible());
    // Shown and hidden both dirty the whole bounds.
    RECT dirty = a->GetDirtyRegion().GetBounds();
    EXPECT_TRUE(::EqualRect(&dirty, &a->GetBounds()));
}

TEST(FormMovement, PlainFormsMoveOnlyTheirChildrenAndBringToFrontReorders)
{
    ZIForm root;
    root.m_ptOrigin = {10, 10};
    auto* drawn = new ZTestForm("drawn", RECT{20, 20, 30, 30}, 0);
    root.InsertChild(drawn, -1);
    root.InsertChild(Named("other"), -1);
    root.SetParentTree(nullptr);
    // The children move by the distance between the root's origin and the target: from 10,10 to
    // 15,17 is 5,7, which takes the child from 20,20 to 25,27.
    root.MoveTo(15, 17);
    EXPECT_EQ(root.GetOrigin().x, 10);  // a plain form keeps its own origin and bounds
    EXPECT_EQ(drawn->GetOrigin().x, 25);
    EXPECT_EQ(drawn->GetOrigin().y, 27);
    RECT expected = {25, 27, 35, 37};
    EXPECT_TRUE(::EqualRect(&drawn->GetBounds(), &expected));
    // The last child in the list is the front one. Moving it there must leave the reference count
    // at 1, so the reordering neither leaks a reference nor deletes the child.
    drawn->BringToFront();
    EXPECT_EQ(Names(root), (std::vector<std::string>{"other", "drawn"}));
    EXPECT_EQ(drawn->m_nRefCount, 1);
    drawn->BringToFront();  // already last
    EXPECT_EQ(Names(root), (std::vector<std::string>{"other", "drawn"}));
    RECT to = {0, 0, 5, 5};
    drawn->MoveToRect(&to);
    EXPECT_EQ(drawn->GetOrigin().x, 0);
}

TEST(FormCopy, AssignCopiesTheStoredPartOnly)
{
    ZIForm source;
    source.m_spec.m_strName = "source";
    source.SetID(9);
    source.SetGroup(3);
    source.Enable(0);
    source.SetInputEnabled(0);
    RECT bounds = {1, 2, 3, 4};
    source.SetBounds(&bounds);
    source.m_ptOrigin = {1, 2};
    source.SetSize(2, 2);
    source.m_strClassOverride = "ZOther";
    const BYTE blob[] = {1, 2, 3};
    source.m_blob.Set(blob, 3);
    source.m_bFocusable = 1;
    // Parking also clears visibility. The target must therefore end up hidden, since the visible
    // word is copied, yet not parked, since the parked state is not.
    source.SetParked(TRUE);  // hides too

    ZIForm target;
    // The target starts with a group and a child of its own, so the checks can tell what Assign
    // leaves alone (group 5 stays, although records store it) from what it discards (the old
    // child).
    target.SetGroup(5);
    target.InsertChild(Named("old"), -1);
    EXPECT_TRUE(target.Assign(&source));
    EXPECT_EQ(target.GetName(), "source");
    EXPECT_EQ(target.GetID(), 9);
    EXPECT_EQ(target.GetGroup(), 5);  // not copied
    EXPECT_EQ(target.IsEnabled(), 0);
    EXPECT_FALSE(target.IsInputEnabled());
    EXPECT_EQ(target.IsVisible(), 0);
    EXPECT_FALSE(target.IsParked());
    EXPECT_EQ(target.m_bFocusable, 0);
    EXPECT_TRUE(::EqualRect(&target.GetBounds(), &bounds));
    EXPECT_EQ(target.GetSize().cx, 2);
    EXPECT_EQ(target.m_strClassOverride, "ZOther");
    EXPECT_EQ(target.m_blob.GetSize(), 3u);
    EXPECT_EQ(target.GetChildCount(), 0);
    // Assigning a form to itself reports success and must not wipe the fields it would be copying
    // from.
    EXPECT_TRUE(target.Assign(&target));
    EXPECT_EQ(target.GetID(), 9);
}

TEST(FormMaster, EveryMasterCallIsToleratedWithoutAMaster)
{
    ZIForm orphan;
    EXPECT_EQ(orphan.GetSource(), nullptr);
    EXPECT_EQ(orphan.ForwardToMaster(42), 0u);
    EXPECT_EQ(orphan.RegisterWithMaster(), 0u);
    EXPECT_EQ(orphan.GetRegistration(), 0);
    // Without a master, capture and release report success, so a form outside a running tree can
    // go through its mouse handling unchanged, while registration and forwarding answer 0.
    EXPECT_TRUE(orphan.CaptureMouse());
    EXPECT_TRUE(orphan.ReleaseMouse());
    orphan.UnregisterFromMaster();
    orphan.PreStop();
    EXPECT_EQ(orphan.SendUp(1, 2, 3), 0);

    ZTestMaster master;
    orphan.SetMaster(&master);
    EXPECT_EQ(orphan.GetSource(), master.GetSource());
    EXPECT_NE(orphan.GetSource()->GetDefaultStarFile(), nullptr);
    EXPECT_EQ(orphan.ForwardToMaster(42), 42u);
    EXPECT_TRUE(orphan.CaptureMouse());
    // The logged entry ends in a blank because the form has no name.
    EXPECT_EQ(master.captures, std::vector<std::string>{"capture "});
    EXPECT_TRUE(master.IsKindOf(RUNTIME_CLASS(ZIMaster)));
    EXPECT_FALSE(orphan.IsKindOf(RUNTIME_CLASS(ZIMaster)));
    // The master class takes part in run-time type checks only: it has no creation function and is
    // not serial, so an archive cannot create one.
    EXPECT_EQ(RUNTIME_CLASS(ZIMaster)->m_pfnCreateObject, nullptr);
    EXPECT_FALSE(RUNTIME_CLASS(ZIMaster)->IsSerial());
    // 0 stands for "not registered", so a master that hands out 0 has refused.
    master.m_nNextRegistration = 0;
    EXPECT_EQ(orphan.RegisterWithMaster(), 0u);  // refused
}
