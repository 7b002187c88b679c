// The window forms' records in the form_records fuzz seeds: a world holding each kind through
// links with their customizations, and a control form's own stream, written by the fixture
// writer (with TKX_WRITE_FUZZ_SEEDS set to a folder).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ZFormFixture.h"
#include "ZTestMaster.h"
#include "framework/forms/ZCustomizeForm.h"
#include "framework/forms/ZFormLoader.h"
#include "framework/forms/ZObjectLink.h"
#include "framework/wndforms/ZWndCtrlForm.h"
#include "framework/worlds/ZIWorld.h"
#include "imaging/cels/ZCelFactory.h"
#include "platform/ui/harness/UiHarness.h"

using tkx::test::Named;

// Builds a world in memory, writes it through the fixture writer and loads it again by name, so
// the records are proven readable before they are saved as seeds. The streams saved at the end are
// the very ones that were loaded.
TEST(WndFormSeeds, TheWindowFormsJoinTheFormRecordSeeds)
{
    tkx::ui::UiHarness ui;
    tkx::test::ZTestMaster master;
    // Writes into the master's own star file, which is why LoadWorld can find the result by name
    // afterwards.
    tkx::test::FormFixtureWriter writer(master.GetFixtureStarFile());
    {
        // The world lives in this block only. It is gone before the load, so what is checked later
        // comes from the stored records.
        ZIWorld world;
        Named(&world, "W", "Worlds");
        const RECT area = {0, 0, 64, 48};
        world.SetBounds(&area);
        world.SetPictureSpec(writer.WritePicture("P", 4, 3, RGB(1, 2, 3)));
        // Inserting at -1 appends, so the children are Plain 0, Edit 1, List 2, Combo 3 and C 4.
        // The indexes 4 and 1 used below depend on this order.
        world.InsertChild(Named(new ZWndForm, "Plain"), -1);
        auto* edit = Named(new ZEditForm, "Edit");
        edit->m_bTransparent = 1;
        world.InsertChild(edit, -1);
        world.InsertChild(Named(new ZWndListForm, "List"), -1);
        auto* combo = Named(new ZWndCtrlForm, "Combo");
        combo->m_strControlClass = "CComboBox";
        combo->m_strItemList = "a\r\n\r\nb";
        world.InsertChild(combo, -1);
        auto* rich = Named(new ZWndCtrlForm, "C");
        rich->m_strControlClass = "CRichEditCtrl";
        rich->m_strWindowText = "Tee";
        rich->SetData(reinterpret_cast<const BYTE*>("{\\rtf1 Fore!}"), 12);
        world.InsertChild(rich, -1);
        writer.WriteWorld(&world);
    }
    // Both load back whole, the customizations with them.
    ZIWorld* loaded = master.LoadWorld("W");
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetChildCount(), 5);
    auto* rich = dynamic_cast<ZWndCtrlForm*>(loaded->GetChild(4));
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->GetData().GetSize(), 12u);
    EXPECT_EQ(rich->m_strWindowText, CString("Tee"));
    ASSERT_GE(loaded->GetLinkCount(), 5);
    // The control form's link must carry the derived kind of customization, whereas the edit
    // form's link, number 1, carries the general window form's.
    EXPECT_TRUE(loaded->GetLink(4)->GetCustomization()->IsKindOf(RUNTIME_CLASS(ZCustomizeWndCtrlForm)));
    EXPECT_TRUE(loaded->GetLink(1)->GetCustomization()->IsKindOf(RUNTIME_CLASS(ZCustomizeWndForm)));
    // One start, draw and stop shows that the loaded forms also work as live windows.
    master.StartWorld();
    master.drawAll();
    master.StopWorld();

    // Without the variable nothing is written, yet both streams are still read and must not be
    // empty.
    const char* folder = std::getenv("TKX_WRITE_FUZZ_SEEDS");
    // A failed assertion in here leaves the lambda, not the test, so the second seed is still
    // tried. A seed is one selector byte followed by the raw stream.
    auto save = [&](const char* name, BYTE selector, const tkx::test::FixtureBytes& bytes) {
        ASSERT_FALSE(bytes.empty());
        if (!folder)
            return;
        std::FILE* f = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputc(selector, f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    save("seed_wnd_world", 3, writer.ReadStream("Worlds", "W"));
    save("seed_wnd_ctrl_child", 4, writer.ReadStream("Forms", "C"));
    ZCelFactory::ReleaseInstance();
    ZFormLoader::Release();
}
