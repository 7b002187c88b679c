// Menu forms: capture while running, outside presses close, button messages reach the owner with
// the menu as sender, other messages and stopped menus reach no one, parking there and back.
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "ZTestMaster.h"
#include "framework/actors/ZActorButton.h"
#include "framework/automata/ZAutomaton.h"
#include "framework/widgets/ZIMenuForm.h"

using namespace widget_test;
using tkx::test::ZTestForm;
using tkx::test::ZTestMaster;

namespace {

using Menu = Placed<ZIMenuForm>;

// world -> owner -> menu (100, 50, 180, 150) -> an actor button, an animated button and a plain form.
struct MenuScene {
    ZTestMaster master;
    ZTestForm world{"world", RECT{0, 0, 640, 480}, 0};
    ZTestForm* owner = new ZTestForm("owner", RECT{0, 0, 300, 300}, 0);
    Menu* menu = new Menu;
    ZActorButton* button = new ZActorButton;
    ZAnimatedActorButton* animated = new ZAnimatedActorButton;
    ZTestForm* plain = new ZTestForm("plain", RECT{110, 60, 120, 70}, 0);
    MenuScene()
    {
        menu->Place({100, 50, 180, 150});
        menu->m_spec.m_strName = "menu";
        menu->InsertChild(button, -1);
        menu->InsertChild(animated, -1);
        menu->InsertChild(plain, -1);
        owner->InsertChild(menu, -1);
        world.InsertChild(owner, -1);
        world.SetParentTree(nullptr);
        world.SetMaster(&master);
        master.SetWorld(&world);
        world.Start();
    }
    ~MenuScene() { world.Stop(); }
};

int Count(const ZTestMaster& m, UINT id, CCmdTarget* sender)
{
    int n = 0;
    for (const auto& r : m.routed)
        n += r.id == id && r.sender == sender;
    return n;
}

}  // namespace

TEST(MenuForm, CapturesWhileRunningAndClosesOnOutsidePresses)
{
    MenuScene s;
    EXPECT_EQ(s.master.GetCaptured(), s.menu);
    // Inside: left to the button under it.
    s.master.mouse(kFormLButtonDown, 120, 60);
    EXPECT_FALSE(s.menu->IsClosed());
    s.master.mouse(kFormMouseMove, 500, 400);  // moves and releases are ignored
    s.master.mouse(kFormLButtonUp, 500, 400);
    EXPECT_FALSE(s.menu->IsClosed());
    s.master.mouse(0x204, 500, 400);  // right press outside
    EXPECT_TRUE(s.menu->IsClosed());
    EXPECT_EQ(s.master.GetCaptured(), nullptr);
    EXPECT_EQ(Str(s.menu->GetBounds()), "-200,50,-120,150");
    s.menu->ParkMenu(FALSE);
    EXPECT_EQ(Str(s.menu->GetBounds()), "100,50,180,150");
    EXPECT_EQ(s.master.GetCaptured(), s.menu);
    for (UINT message : {0x201u, 0x203u, 0x206u}) {
        s.menu->ParkMenu(FALSE);
        s.master.mouse(message, 5, 5);
        EXPECT_TRUE(s.menu->IsClosed()) << message;
    }
    s.world.Stop();
    EXPECT_EQ(s.master.GetCaptured(), nullptr);
}

TEST(MenuForm, ButtonMessagesReachTheOwnerAsTheMenus)
{
    MenuScene s;
    s.button->Send(0x4242, 0, ZAutomatonMessage::routeUp);
    EXPECT_EQ(Count(s.master, 0x4242, s.menu), 1);
    EXPECT_EQ(Count(s.master, 0x4242, s.button), 0);
    EXPECT_TRUE(s.menu->IsClosed());
    ASSERT_FALSE(s.master.redraws.empty());
    EXPECT_FALSE(s.master.redraws.back().has_value());

    // Close after choice 0: stays open, the owner still gets it.
    s.menu->ParkMenu(FALSE);
    s.menu->SetCloseAfterChoice(0);
    s.animated->Send(0x4343, 0, ZAutomatonMessage::routeUp);
    EXPECT_EQ(Count(s.master, 0x4343, s.menu), 1);
    EXPECT_FALSE(s.menu->IsClosed());

    // Not a button: FALSE, nowhere.
    const size_t before = s.master.routed.size();
    s.plain->Send(0x4444, 0, ZAutomatonMessage::routeUp);
    ZAutomatonMessage direct;
    direct.nID = 0x4545;
    direct.pSender = s.owner;
    direct.nRoute = ZAutomatonMessage::routeUp;
    EXPECT_FALSE(s.menu->Route(&direct));
    EXPECT_EQ(s.master.routed.size(), before);

    // A stopped menu: FALSE for every message.
    s.world.Stop();
    direct.pSender = s.button;
    EXPECT_FALSE(s.menu->Route(&direct));
    EXPECT_EQ(s.master.routed.size(), before);
}

TEST(MenuForm, ParkingLeavesTheWorldEvenFromANegativeLeftEdge)
{
    struct Case {
        RECT from, world, parked;
    };
    const Case cases[] = {
        {{100, 50, 180, 150}, {0, 0, 640, 480}, {-200, 50, -120, 150}},
        {{-50, 50, 30, 150}, {0, 0, 640, 480}, {-100, 50, -20, 150}},   // offset 0 would stay
        {{-300, 0, -250, 10}, {-200, 0, 640, 480}, {-270, 0, -220, 10}},  // world starts at -200
    };
    for (const Case& c : cases) {
        ZTestMaster master;
        ZTestForm world("world", c.world, 0);
        master.SetWorld(&world);
        Menu menu;
        menu.SetMaster(&master);
        menu.Place(c.from);
        menu.ParkMenu(TRUE);
        EXPECT_EQ(Str(menu.GetBounds()), Str(c.parked)) << Str(c.from);
        menu.ParkMenu(TRUE);  // already closed: nothing
        EXPECT_EQ(Str(menu.GetBounds()), Str(c.parked));
        menu.ParkMenu(FALSE);
        EXPECT_EQ(Str(menu.GetBounds()), Str(c.from));
    }
    Menu alone;  // no master, no world: 20 pixels left of 0
    alone.Place({-50, 0, 30, 10});
    alone.ParkMenu(TRUE);
    EXPECT_EQ(Str(alone.GetBounds()), "-100,0,-20,10");
}
