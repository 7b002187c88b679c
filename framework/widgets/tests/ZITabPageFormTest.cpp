// Tab pages: front and back pages after start, activation by a click with the exclusive flag,
// other groups untouched, the front page's click passed up, back pages drawing only their tab,
// and the record before version 265.
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "ZFormFixture.h"
#include "ZTestMaster.h"
#include "framework/widgets/ZITabPageForm.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

using namespace widget_test;
using tkx::test::FormFixtureWriter;
using tkx::test::ZTestForm;
using tkx::test::ZTestMaster;

namespace {

using Page = Placed<ZITabPageForm>;
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kBlack = RGB(0, 0, 0);

// world -> P1, P2, P4 (group 2), P3: pages of 100 x 60 at (10, 10), tabs 30 x 20 side by side;
// front faces red, back faces blue.
struct TabScene {
    // The log and the master are declared before the world. Members are destroyed in reverse
    // order, so both outlive the world, which holds the log's address.
    std::vector<std::string> events;
    ZTestMaster master;
    ZTestForm world{"world", RECT{0, 0, 640, 480}, kBlack, &events};
    Page *p1, *p2, *p3, *p4;
    TabScene()
    {
        FormFixtureWriter writer(master.GetFixtureStarFile());
        const ZStarSpec front = writer.WritePicture("front", 100, 60, kRed);
        const ZStarSpec back = writer.WritePicture("back", 100, 60, kBlue);
        // P4 goes in before P3, so P3 is the last child of group 1 and starts as its front page.
        // The tab offsets follow this same order, which puts P4's tab at 0, exactly over P1's.
        Page** pages[] = {&p1, &p2, &p4, &p3};
        const LONG tabs[] = {0, 30, 0, 60};
        for (int i = 0; i < 4; ++i) {
            Page* p = *pages[i] = new Page;
            p->Place({10, 10, 110, 70});
            p->SetGroup(*pages[i] == &*p4 ? 2 : 1);
            p->SetPictureSpec(front);
            p->SetBackFaceSpec(back);
            // The tab rectangle is relative to the page. P2's offset of 30 on a page at x = 10
            // gives the range 40..70 in world coordinates, and y runs from 10 to 30.
            const RECT tab = {tabs[i], 0, tabs[i] + 30, 20};
            p->SetDragHandleRect(&tab);
            world.InsertChild(p, -1);
        }
        p4->SetGroup(2);
        world.SetParentTree(nullptr);
        world.SetMaster(&master);
        master.SetWorld(&world);
        // Start comes last, once the children, the parent links and the master are in place.
        world.Start();
    }
    // The destructor body runs before any member is destroyed, so the world stops while its master
    // and log still exist.
    ~TabScene() { world.Stop(); }
    // The child list from back to front; the page that comes last within its group is the front
    // one.
    std::vector<ZIForm*> Children()
    {
        std::vector<ZIForm*> out;
        for (int i = 0; i < world.GetChildCount(); ++i)
            out.push_back(world.GetChild(i));
        return out;
    }
};

}  // namespace

TEST(TabPage, ClickOnABackTabBringsItToTheFront)
{
    TabScene s;
    EXPECT_TRUE(s.p3->IsFrontPage());
    EXPECT_TRUE(s.p3->IsVisible());
    EXPECT_TRUE(s.p4->IsFrontPage());  // its own group
    EXPECT_TRUE(s.p4->IsVisible());
    for (Page* back : {s.p1, s.p2}) {
        EXPECT_FALSE(back->IsFrontPage());
        EXPECT_FALSE(back->IsVisible());
        // This point lies in the page body, below the tab strip that ends at y = 30, so the hit
        // test is shown not to depend on the tab.
        const POINT inside = {50, 40};
        EXPECT_EQ(back->FormFromPoint(&inside), back);  // still takes clicks
    }

    s.p2->SetExclusive(TRUE);
    s.p2->SetActivateID(0x4321);
    const POINT onTab = {45, 15};
    EXPECT_TRUE(s.p2->OnLButtonDown(0, &onTab));
    // P2 moves to the end and the others keep their relative order: P1, P2, P4, P3 becomes P1, P4,
    // P3, P2.
    EXPECT_EQ(s.Children(), (std::vector<ZIForm*>{s.p1, s.p4, s.p3, s.p2}));
    EXPECT_FALSE(s.p1->IsVisible());
    EXPECT_FALSE(s.p3->IsVisible());
    EXPECT_TRUE(s.p2->IsVisible());
    EXPECT_TRUE(s.p4->IsVisible());
    EXPECT_TRUE(s.p2->UpdateFrontState());
    EXPECT_FALSE(s.p3->UpdateFrontState());
    // P4 stays in front although P3 and P2 now follow it in the child list, because only pages of
    // its own group count.
    EXPECT_TRUE(s.p4->UpdateFrontState());
    ASSERT_FALSE(s.master.routed.empty());
    const auto& r = s.master.routed.back();
    EXPECT_EQ(r.id, 0x4321u);
    EXPECT_EQ(r.route, 1);
    EXPECT_EQ(r.param1, 0);
    EXPECT_EQ(r.sender, s.p2);

    // The front page passes its click to its parent.
    s.events.clear();
    EXPECT_TRUE(s.p2->OnLButtonDown(0, &onTab));
    EXPECT_EQ(s.events, (std::vector<std::string>{"world ldown 45,15"}));
    EXPECT_EQ(s.Children().back(), s.p2);
}

TEST(TabPage, BackPageDrawsOnlyItsTab)
{
    TabScene s;
    ZSurface* surface = s.master.GetDrawSurface();
    const RECT all = {0, 0, 640, 480};
    surface->FillRect(&all, BLACKNESS);
    s.p2->Draw(surface, &all);  // hidden, drawn anyway: only its tab (40..70, 10..30)
    // Right and bottom edges are exclusive, so (69, 29) is the tab's last pixel, while x = 39, x =
    // 70 and y = 30 lie just outside.
    EXPECT_EQ(s.master.pixel(40, 10), kBlue);
    EXPECT_EQ(s.master.pixel(69, 29), kBlue);
    EXPECT_EQ(s.master.pixel(39, 15), kBlack);
    EXPECT_EQ(s.master.pixel(70, 15), kBlack);
    EXPECT_EQ(s.master.pixel(50, 30), kBlack);
    s.p3->Draw(surface, &all);  // the front page: whole front face
    EXPECT_EQ(s.master.pixel(10, 10), kRed);
    EXPECT_EQ(s.master.pixel(109, 69), kRed);
    EXPECT_EQ(s.master.pixel(110, 69), kBlack);
}

TEST(TabPage, RecordBeforeVersion265HasNoActivationId)
{
    ZITabPageForm page;
    page.SetActivateID(7);
    ZStarSpec back;
    back.m_strName = "b";
    page.SetBackFaceSpec(back);
    auto bytesOf = [](auto write) {
        CMemFile file;
        {
            // The archive buffers its output, so it must be closed before the file length is read.
            CArchive ar(&file, CArchive::store);
            write(ar);
            ar.Close();
        }
        const ULONGLONG n = file.GetLength();
        // Detach hands the block over to the caller, who has to free it once the bytes are copied.
        BYTE* data = file.Detach();
        std::vector<BYTE> out(data, data + n);
        free(data);
        return out;
    };
    const std::vector<BYTE> full = bytesOf([&](CArchive& ar) { page.Serialize(ar); });
    // The qualified call writes only the base class part, to which the older record's own fields
    // are appended by hand.
    std::vector<BYTE> old = bytesOf([&](CArchive& ar) { page.ZIFloatingForm::Serialize(ar); });
    const std::vector<BYTE> spec = bytesOf([&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(full.size(), old.size() + 4 + spec.size() + 4);
    // Little-endian: 0x0108 is 264, the last version without an activation id, so nothing follows
    // the back face.
    old.insert(old.end(), {0x08, 0x01, 0, 0});  // version 264
    old.insert(old.end(), spec.begin(), spec.end());

    for (const auto& [bytes, id] : {std::pair{full, 7L}, std::pair{old, 0L}}) {
        CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        ZITabPageForm back2;
        // The preset 99 shows that loading sets the id in both cases: the full record brings 7,
        // and the old one must reset it to 0.
        back2.SetActivateID(99);
        back2.Serialize(ar);
        EXPECT_EQ(back2.GetActivateID(), id);
        EXPECT_TRUE(ar.IsBufferEmpty());  // every byte read, none missing
        EXPECT_EQ(file.GetPosition(), bytes.size());
    }
}
