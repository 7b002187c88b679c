// Form input: hit tests and mouse targets (hidden, input while hidden, input off, overlap
// order), mouse-over tracking, the mouse hooks and capture through the master, the key filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZTestMaster.h"

using tkx::test::ZTestForm;
using tkx::test::ZTestMaster;

namespace {

using Log = std::vector<std::string>;

// world (0,0,200,200) -> back (10,10,110,110) with inner (20,20,40,40); front (60,60,160,160)
struct Scene {
    // Declared first, so that it is built before the forms that are given its address and
    // destroyed after them.
    Log events;
    ZTestForm world{"world", RECT{0, 0, 200, 200}, 0, &events};
    ZTestForm* back;
    ZTestForm* inner;
    ZTestForm* front;
    ZTestMaster master;
    Scene()
    {
        back = new ZTestForm("back", RECT{10, 10, 110, 110}, 0, &events);
        inner = new ZTestForm("inner", RECT{20, 20, 40, 40}, 0, &events);
        front = new ZTestForm("front", RECT{60, 60, 160, 160}, 0, &events);
        // Insertion order decides the overlap: front goes in after back and so lies on top from
        // (60, 60) to (110, 110).
        world.InsertChild(back, -1);
        world.InsertChild(front, -1);
        back->InsertChild(inner, -1);
        world.SetParentTree(nullptr);
        world.SetMaster(&master);
        master.SetWorld(&world);
        world.Start();
    }
};

// A miss becomes the text "none", so that the tables can name it like a form.
std::string NameOf(ZIForm* f) { return f ? std::string(static_cast<LPCSTR>(f->GetName())) : "none"; }

}  // namespace

// Compares two searches over the same tree: FormFromPoint, which can find a child under a parent
// whose input is off, and MouseTargetFromPoint, which does not go past such a parent.
TEST(FormInput, HitTestsAndMouseTargets)
{
    struct Case {
        const char* name;
        void (*setup)(Scene&);
        POINT at;
        const char* formFromPoint;
        const char* mouseTarget;
    };
    // Right and bottom edges are exclusive, as in PtInRect: back ends at x = 110, so (110, 50)
    // already belongs to world.
    const Case cases[] = {
        {"overlap: the later child first", [](Scene&) {}, {80, 80}, "front", "front"},
        {"the deepest form", [](Scene&) {}, {25, 25}, "inner", "inner"},
        {"the parent around a child", [](Scene&) {}, {50, 15}, "back", "back"},
        {"right and bottom edges are outside", [](Scene&) {}, {110, 50}, "world", "world"},
        {"outside everything", [](Scene&) {}, {300, 300}, "none", "none"},
        {"a hidden form is passed over, its children too",
         [](Scene& s) { s.back->Hide(); },
         {25, 25},
         "world",
         "world"},
        {"a hidden form with input while hidden is found",
         [](Scene& s) {
             s.back->Hide();
             s.back->m_bInputWhileHidden = 1;
         },
         {50, 15},
         "back",
         "back"},
        {"input off: its children are still found by FormFromPoint, not as mouse targets",
         [](Scene& s) { s.back->SetInputEnabled(0); },
         {25, 25},
         "inner",
         "world"},
        {"input off on the form itself", [](Scene& s) { s.back->SetInputEnabled(0); }, {50, 15}, "world", "world"},
        {"a hidden child under an input-while-hidden parent keeps its own rule",
         [](Scene& s) {
             // Inner's own flag is enough for FormFromPoint. The mouse target search stops at the
             // hidden back, which lacks the flag, and falls through to world.
             s.back->Hide();
             s.inner->m_bInputWhileHidden = 1;
         },
         {25, 25},
         "inner",
         "world"},
        {"the front child brought back", [](Scene& s) { s.back->BringToFront(); }, {80, 80}, "back", "back"},
    };
    for (const Case& c : cases) {
        // The setups change the tree, so every case starts from a new scene.
        Scene s;
        c.setup(s);
        EXPECT_EQ(NameOf(s.world.FormFromPoint(&c.at)), c.formFromPoint) << c.name;
        EXPECT_EQ(NameOf(s.world.MouseTargetFromPoint(kFormMouseMove, 0, &c.at)), c.mouseTarget) << c.name;
    }
    // A plain form is never hit itself.
    ZIForm plain;
    POINT p = {0, 0};
    EXPECT_EQ(plain.HitTest(&p), nullptr);
    EXPECT_EQ(plain.FormFromPoint(&p), nullptr);
}

TEST(FormInput, MouseOverIsTrackedPerFormWithEnterAndLeave)
{
    Scene s;
    s.master.mouse(kFormMouseMove, 80, 80);
    // Children before parents, first to last; overlapping forms are both "over".
    EXPECT_EQ(s.events, (Log{"back enter 80,80", "front enter 80,80", "world enter 80,80", "front move 80,80"}));
    EXPECT_TRUE(s.back->IsMouseOver());
    s.events.clear();
    // The same forms are under the mouse at (82, 80) as at (80, 80), so only the move itself is
    // logged.
    s.master.mouse(kFormMouseMove, 82, 80);
    EXPECT_EQ(s.events, Log{"front move 82,80"});
    s.events.clear();
    s.front->SetInputEnabled(0);  // input off counts as not over
    s.master.mouse(kFormMouseMove, 25, 25);
    // Back and world contain both the old and the new point and log nothing. Front still gets its
    // leave although its input is already off.
    EXPECT_EQ(s.events, (Log{"inner enter 25,25", "front leave 25,25", "inner move 25,25"}));
    s.events.clear();
    s.master.mouse(kFormMouseMove, 500, 500);
    // No form is at (500, 500), so there is no move line, just the leaves, children before
    // parents.
    EXPECT_EQ(s.events, (Log{"inner leave 500,500", "back leave 500,500", "world leave 500,500"}));
    EXPECT_FALSE(s.world.IsMouseOver());
}

TEST(FormInput, MouseMessagesReachTheirHooksAndCaptureRedirectsThem)
{
    Scene s;
    struct Case {
        UINT message;
        const char* logged;  // nullptr: no hook of the test form
    };
    const Case cases[] = {{kFormLButtonDown, "inner ldown 25,25"},
                          {kFormLButtonUp, "inner lup 25,25"},
                          {kFormRButtonDown, "inner rdown 25,25"},
                          {kFormLButtonDblClk, nullptr},
                          {0x207, nullptr}};
    for (const Case& c : cases) {
        s.events.clear();
        POINT p = {25, 25};
        // Dispatching straight to inner bypasses the target search, so only the choice of hook is
        // tested. The result is TRUE exactly when a hook logged something.
        const BOOL r = s.inner->DispatchMouse(c.message, 0, &p);
        EXPECT_EQ(r, c.logged != nullptr) << c.message;
        EXPECT_EQ(s.events, c.logged ? Log{c.logged} : Log{}) << c.message;
    }
    s.events.clear();
    s.inner->SetInputEnabled(0);
    POINT p = {25, 25};
    // Input off is checked in the dispatch too, not just in the search for a target.
    EXPECT_FALSE(s.inner->DispatchMouse(kFormLButtonDown, 0, &p));
    EXPECT_TRUE(s.events.empty());
    s.inner->SetInputEnabled(1);

    // Captured: every message goes to the form, wherever the mouse is.
    EXPECT_TRUE(s.inner->CaptureMouse());
    s.events.clear();
    // (150, 150) lies in front and far outside inner, so only the capture can bring the message
    // here.
    EXPECT_EQ(s.master.mouse(kFormLButtonDown, 150, 150), s.inner);
    EXPECT_EQ(s.master.mouse(kFormMouseMove, 151, 150), s.inner);
    // A captured message goes to one common hook with its number: 513 is the button press, 512 the
    // move.
    EXPECT_EQ(s.events, (Log{"inner captured 513 150,150", "inner captured 512 151,150"}));
    EXPECT_TRUE(s.inner->ReleaseMouse());
    EXPECT_EQ(s.master.captures, (Log{"capture inner", "release inner"}));
    s.events.clear();
    // After the release the position decides again, and front is the form there.
    EXPECT_EQ(s.master.mouse(kFormLButtonDown, 150, 150), s.front);
    EXPECT_EQ(s.events, Log{"front ldown 150,150"});
}

// The key filter passes key-down codes 0x22 to 0x28 and 0x70 to 0x87; the cases sit on and just
// beyond the ends of both ranges. The character messages tried here all pass, even 0x0D, which is
// stopped as a key-down.
TEST(FormInput, KeysPassThroughTheFilterToTheFocusForm)
{
    Scene s;
    EXPECT_EQ(s.master.key(kFormKeyDown, 0x22), nullptr);  // nothing focusable
    s.world.m_bFocusable = 1;
    struct Case {
        UINT message;
        UINT key;
        // The low word is the repeat count and bits 16 to 23 are the scan code: 0x001E0003 logs
        // repeat 3 and scan code 30. The key-down hook logs only the scan code, so 0x00510001
        // gives 81.
        DWORD data;
        const char* logged;
    };
    const Case cases[] = {
        {kFormKeyDown, 0x21, 0x00490001, nullptr},  // Page Up is not passed
        {kFormKeyDown, 0x22, 0x00510001, "world keydown 34 81"},
        {kFormKeyDown, 0x23, 1, "world keydown 35 0"},
        {kFormKeyDown, 0x28, 1, "world keydown 40 0"},
        {kFormKeyDown, 0x29, 1, nullptr},
        {kFormKeyDown, 0x6F, 1, nullptr},
        {kFormKeyDown, 0x70, 1, "world keydown 112 0"},
        {kFormKeyDown, 0x87, 1, "world keydown 135 0"},
        {kFormKeyDown, 0x88, 1, nullptr},
        {kFormKeyDown, 'A', 1, nullptr},
        {kFormKeyDown, 0x0D, 1, nullptr},
        {kFormChar, 'A', 0x001E0003, "world char 65 3 30"},
        {kFormChar, 0x0D, 0x001C0001, "world char 13 1 28"},
        {0x101, 0x22, 1, nullptr},  // key up: ignored
    };
    for (const Case& c : cases) {
        s.events.clear();
        // The focus form is returned even for a key that was filtered out, so only the log shows
        // whether the key arrived.
        EXPECT_EQ(s.master.key(c.message, c.key, c.data), &s.world);
        EXPECT_EQ(s.events, c.logged ? Log{c.logged} : Log{}) << c.key;
    }
    // Input state plays no part.
    s.world.SetInputEnabled(0);
    s.events.clear();
    s.master.key(kFormKeyDown, 0x24, 1);
    // 0x24 (36) is inside the first range, and a data word of 1 has scan code 0.
    EXPECT_EQ(s.events, Log{"world keydown 36 0"});
}
