// Worlds stored in real star files by the fixture writer: loaded by name, realised, children
// placed by their host's origin and drawn; the loader's override rules; a drag in an arrange
// world; links resolved in their holder's star file; failed and repeated child loading.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ZFormFixture.h"
#include "ZTestMaster.h"
#include "foundation/storage/ZStarFile.h"
#include "foundation/storage/ZStarFileManager.h"
#include "framework/forms/ZCustomizeForm.h"
#include "framework/forms/ZFormLoader.h"
#include "framework/forms/ZObjectLink.h"
#include "framework/worlds/ZArrangeWorld.h"
#include "framework/worlds/ZIWorld.h"
#include "imaging/cels/ZCelFactory.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

using tkx::test::FormFixtureWriter;
using tkx::test::Named;
using tkx::test::StreamSpec;
using tkx::test::ZStoredTestForm;
using tkx::test::ZTestMaster;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class StoredWorld : public ::testing::Test {
protected:
    void TearDown() override
    {
        ZCelFactory::ReleaseInstance();
        ZFormLoader::Release();
        ZStoredTestForm::Events().clear();
    }
    ZTestMaster master;
    FormFixtureWriter writer{master.GetFixtureStarFile()};
};

// "Main": a world at origin (100, 50) with a 200 x 100 picture, palette spec and depth 16;
// children: "Box" (0, 0, 20, 20) red, host "Panel" at (10, 10) holding "Dot" (0, 0, 4, 4)
// green, and "Box" again with its own place (30, 0, 50, 20).
void WriteMainWorld(FormFixtureWriter& writer, const char* overrideName = "")
{
    ZIWorld world;
    Named(&world, "Main", "Worlds");
    world.m_ptOrigin = {100, 50};
    world.SetPictureSpec(writer.WritePicture("Backdrop", 200, 100, kBlue));
    world.m_paletteSpec = StreamSpec("Palettes", "Warm");
    world.m_nColorDepth = 16;
    world.m_strClassOverride = overrideName;
    auto* box = new ZStoredTestForm("Box", {0, 0, 20, 20}, kRed);
    box->SetID(5);
    auto* panel = Named(new ZIHostForm, "Panel");
    panel->m_ptOrigin = {10, 10};
    panel->InsertChild(new ZStoredTestForm("Dot", {0, 0, 4, 4}, kGreen), -1);
    auto* again = new ZStoredTestForm("Box", {30, 0, 50, 20}, kRed);
    again->m_ptOrigin = {30, 0};
    world.InsertChild(box, -1);
    world.InsertChild(panel, -1);
    world.InsertChild(again, -1);
    writer.WriteWorld(&world);
}

}  // namespace

TEST_F(StoredWorld, ARealisedWorldPlacesItsChildrenByItsOriginAndDrawsPixelForPixel)
{
    WriteMainWorld(writer);
    ZIWorld* world = master.LoadWorld("Main");
    ASSERT_NE(world, nullptr);
    EXPECT_STREQ(world->GetRuntimeClass()->m_lpszClassName, "ZIWorld");
    EXPECT_EQ(world->m_nColorDepth, 16);
    EXPECT_EQ(world->m_paletteSpec.m_strName, "Warm");
    ASSERT_EQ(world->GetChildCount(), 3);
    ZIForm* box = world->GetChild(0);
    ZIForm* panel = world->GetChild(1);
    ZIForm* again = world->GetChild(2);
    EXPECT_STREQ(panel->GetRuntimeClass()->m_lpszClassName, "ZIHostForm");
    EXPECT_EQ(box->GetID(), 5);
    const RECT expectBox = {100, 50, 120, 70}, expectAgain = {130, 50, 150, 70}, expectDot = {110, 60, 114, 64};
    EXPECT_TRUE(::EqualRect(&box->GetBounds(), &expectBox));
    EXPECT_TRUE(::EqualRect(&again->GetBounds(), &expectAgain));
    ASSERT_EQ(panel->GetChildCount(), 1);
    EXPECT_TRUE(::EqualRect(&panel->GetChild(0)->GetBounds(), &expectDot));
    // Parents, master and source are set through the whole tree.
    EXPECT_EQ(panel->GetChild(0)->GetParent(), panel);
    EXPECT_EQ(panel->GetChild(0)->GetMaster(), &master);
    EXPECT_EQ(world->GetParent(), nullptr);
    EXPECT_EQ(master.GetWorld(), world);

    master.StartWorld();
    master.drawAll();
    struct Probe {
        int x, y;
        COLORREF colour;
    } probes[] = {
        {0, 0, kWhite},       {639, 479, kWhite},   {220, 190, kBlue},   {419, 289, kBlue},   {219, 190, kWhite},
        {420, 289, kWhite},   {220, 189, kWhite},   {220, 290, kWhite},  {100, 50, kRed},     {119, 69, kRed},
        {120, 70, kWhite},    {110, 60, kGreen},    {113, 63, kGreen},   {114, 64, kRed},     {130, 50, kRed},
        {149, 69, kRed},      {150, 50, kWhite},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(master.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    master.tick(2, 10);
    master.StopWorld();
}

TEST_F(StoredWorld, LinksSharingOneCustomizationSurviveTheStarFile)
{
    ZIForm holder;
    Named(&holder, "Holder");
    ZStoredTestForm box("Box", {1, 2, 3, 4}, kRed);
    auto* first = new ZFormLink(&box);
    holder.AddLink(first);
    holder.AddLink(new ZFormLink(*first));
    writer.WriteObject("Forms", "Holder", &holder);
    writer.WriteObject("Forms", "Box", &box);
    ZIForm* loaded = ZFormLoader::Instance()->LoadForm(StreamSpec("Forms", "Holder"), master.GetSource());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetLinkCount(), 2);
    ZCustomizeForm* shared = loaded->GetLink(0)->GetCustomization();
    EXPECT_EQ(loaded->GetLink(1)->GetCustomization(), shared);
    EXPECT_EQ(shared->m_nRefCount, 2);
    loaded->Realize(&master);
    ASSERT_EQ(loaded->GetChildCount(), 2);
    EXPECT_NE(loaded->GetChild(0), loaded->GetChild(1));
    EXPECT_EQ(loaded->GetChild(1)->GetBounds().right, 3);
    ZFormLink keeper(*loaded->GetLink(1));
    delete loaded;
    EXPECT_EQ(keeper.GetCustomization()->m_nRefCount, 1);
    EXPECT_EQ(keeper.GetCustomization()->m_rcBounds.bottom, 4);
}

TEST_F(StoredWorld, TheLoaderHonoursOverridesOnlyForClassesOfTheRightBranch)
{
    struct Case {
        const char* overrideName;
        const char* expectedClass;
    } cases[] = {{"ZIHostForm", "ZIHostForm"}, {"ZCelSpec", "ZIForm"}, {"NoSuchClass", "ZIForm"}, {"", "ZIForm"}};
    for (const Case& c : cases) {
        ZIForm form;
        Named(&form, "Odd");
        form.SetID(12);
        form.m_strClassOverride = c.overrideName;
        writer.WriteObject("Forms", "Odd", &form);
        std::unique_ptr<ZIForm> back(ZFormLoader::Instance()->LoadForm(StreamSpec("Forms", "Odd"), master.GetSource()));
        ASSERT_NE(back, nullptr) << c.overrideName;
        EXPECT_STREQ(back->GetRuntimeClass()->m_lpszClassName, c.expectedClass) << c.overrideName;
        EXPECT_EQ(back->GetID(), 12) << c.overrideName;
        EXPECT_EQ(back->GetClassOverride(), c.overrideName);
    }
    // A form that is not a world under "Worlds", a missing world and a stream of another class.
    ZIForm plain;
    writer.WriteObject("Worlds", "Flat", &plain);
    EXPECT_EQ(ZFormLoader::Instance()->LoadWorldObject("Flat", master.GetSource()), nullptr);
    EXPECT_EQ(ZFormLoader::Instance()->LoadWorld("Missing", master.GetSource()), nullptr);
    ZStarSpec notAForm;
    writer.WriteObject("Forms", "Spec", &notAForm);
    EXPECT_EQ(ZFormLoader::Instance()->LoadForm(StreamSpec("Forms", "Spec"), master.GetSource()), nullptr);
    // The arrange world has the stored form part and a new world's defaults.
    WriteMainWorld(writer, "ZArrangeWorld");
    std::unique_ptr<ZIWorld> arranged(ZFormLoader::Instance()->LoadWorld("Main", master.GetSource()));
    ASSERT_NE(arranged, nullptr);
    // (Naming the class here also keeps it linked, as the start-up's force-link table does.)
    EXPECT_EQ(arranged->GetRuntimeClass(), RUNTIME_CLASS(ZArrangeWorld));
    EXPECT_EQ(arranged->GetOrigin().x, 100);
    EXPECT_EQ(arranged->GetLinkCount(), 3);
    EXPECT_EQ(arranged->m_nColorDepth, 8);
    EXPECT_TRUE(arranged->m_paletteSpec.m_strName.IsEmpty());
    EXPECT_FALSE(arranged->GetPictureSpec()->IsValid());
    ZIWorld into;
    EXPECT_TRUE(ZFormLoader::Instance()->LoadWorldInto(&into, "Main", master.GetSource()));
    EXPECT_EQ(into.m_nColorDepth, 8);
    EXPECT_FALSE(ZFormLoader::Instance()->LoadWorldInto(&into, "Flat", master.GetSource()));
    ZFormLoader::Release();
    ZFormLoader::Release();
    // An arrange world is never read from a stream as such.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << WORD(0xFFFF) << WORD(0) << WORD(13);
        ar.Write("ZArrangeWorld", 13);
        ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    try {
        delete ar.ReadObject(nullptr);
        ADD_FAILURE() << "an arrange world was read";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::badClass);
        e->Delete();
    }
}

TEST_F(StoredWorld, AnArrangeWorldDragsTheFormUnderALeftPress)
{
    WriteMainWorld(writer, "ZArrangeWorld");
    ZIWorld* world = master.LoadWorld("Main");
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->GetRuntimeClass(), RUNTIME_CLASS(ZArrangeWorld));
    world->GetChild(0)->Hide();
    master.StartWorld();
    EXPECT_TRUE(world->GetChild(0)->IsVisible());
    EXPECT_FALSE(world->IsRunning());
    master.QueueGesture({{{115, 60}, {205, 100}}});
    EXPECT_EQ(master.mouse(kFormLButtonDown, 105, 55), world);
    const RECT moved = {200, 95, 220, 115};
    EXPECT_TRUE(::EqualRect(&world->GetChild(0)->GetBounds(), &moved));
    // Nothing under the point: no drag.
    const size_t tracks = master.tracks.size();
    EXPECT_EQ(master.mouse(kFormLButtonDown, 600, 400), world);
    EXPECT_EQ(master.tracks.size(), tracks);
}

TEST_F(StoredWorld, LinksResolveInTheStarFileOfTheFormHoldingThem)
{
    ZStarFile* second = master.AddStarFile("second.star");
    ASSERT_NE(second, nullptr);
    FormFixtureWriter other(second);
    // "Child" exists in both files, with different ids; "Parent" only in the second.
    ZStoredTestForm inDefault("Child", {0, 0, 5, 5}, kRed);
    inDefault.SetID(1);
    writer.WriteForm(&inDefault);
    ZIForm parent;
    Named(&parent, "Parent");
    auto* child = new ZStoredTestForm("Child", {0, 0, 5, 5}, kRed);
    child->SetID(2);
    parent.InsertChild(child, -1);
    other.WriteForm(&parent);
    // The second file's own "Child" has id 2 stored; the customization says 2 as well.
    ZIWorld world;
    Named(&world, "Main", "Worlds");
    world.InsertChild(new ZStoredTestForm("Child", {0, 0, 5, 5}, kRed), -1);
    writer.WriteWorld(&world);

    ZIWorld* loaded = master.LoadWorld("Main");
    ASSERT_NE(loaded, nullptr);
    ZStarSpec spec = StreamSpec("Forms", "Parent");
    spec.m_path = second->GetPath();
    ZIForm* added = loaded->AddChildFromSpec(spec);
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->GetChildCount(), 1);
    // Its stored record (id 2) came from the second file, not the default one (id 1): the
    // stored test form keeps its own record's id when the customization says the same.
    ZIForm* grandChild = added->GetChild(0);
    EXPECT_EQ(grandChild->GetID(), 2);
    EXPECT_EQ(grandChild->m_spec.m_nStarFileId, second->GetId());
    // A world's own links stay in the default file.
    EXPECT_EQ(loaded->GetChild(0)->m_spec.m_nStarFileId, master.GetFixtureStarFile()->GetId());
}

TEST_F(StoredWorld, AChildWhoseStartFailsIsTakenOutBeforeItIsDeleted)
{
    ZStoredTestForm failing("Bad", {0, 0, 5, 5}, kRed);
    failing.m_bFailInStart = 1;
    writer.WriteForm(&failing);
    ZIWorld world;
    Named(&world, "Main", "Worlds");
    writer.WriteWorld(&world);
    ZIWorld* loaded = master.LoadWorld("Main");
    ASSERT_NE(loaded, nullptr);
    master.StartWorld();
    const int live = ZStoredTestForm::s_nLive;
    EXPECT_EQ(loaded->AddChildFromSpec(StreamSpec("Forms", "Bad")), nullptr);
    EXPECT_EQ(loaded->GetChildCount(), 0);
    EXPECT_EQ(ZStoredTestForm::s_nLive, live);
    // It was stopped before it went.
    const auto& events = ZStoredTestForm::Events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[events.size() - 3], "Bad prestop");
    EXPECT_EQ(events.back(), "Bad poststop");
    master.drawAll();
    master.StopWorld();
}

TEST_F(StoredWorld, RealisingARunningFormAgainStopsTheOldChildrenFirst)
{
    WriteMainWorld(writer);
    ZIWorld* world = master.LoadWorld("Main");
    ASSERT_NE(world, nullptr);
    master.StartWorld();
    ZStoredTestForm::Events().clear();
    world->Realize(&master);
    const std::vector<std::string> expected = {"Box prestop", "Dot prestop", "Box prestop", "Box stop", "Dot stop",
                                               "Box stop",    "Box poststop", "Dot poststop", "Box poststop"};
    EXPECT_EQ(ZStoredTestForm::Events(), expected);
    ASSERT_EQ(world->GetChildCount(), 3);
    EXPECT_FALSE(world->GetChild(0)->IsRunning());  // the new children are not started
    EXPECT_TRUE(world->IsRunning());
    master.StopWorld();
}

// With TKX_WRITE_FUZZ_SEEDS set to a folder, writes the form_records seeds made by the
// fixture writer there: a world's stream (selector 3) and a linked child's (selector 4).
TEST_F(StoredWorld, FuzzSeedsComeFromTheFixtureWriter)
{
    WriteMainWorld(writer, "ZArrangeWorld");
    const char* folder = std::getenv("TKX_WRITE_FUZZ_SEEDS");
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
    save("seed_world", 3, writer.ReadStream("Worlds", "Main"));
    save("seed_child", 4, writer.ReadStream("Forms", "Panel"));
}
