// The world's picture across background passes: its cel is kept until the picture spec
// changes, and a partial pass paints only the part of the picture inside its clip.
#include <gtest/gtest.h>

#include "ZFormFixture.h"
#include "ZTestMaster.h"
#include "framework/worlds/ZIWorld.h"
#include "imaging/surfaces/ZSurface.h"

namespace {

using tkx::test::ZTestMaster;

constexpr COLORREF kBlue = RGB(0, 0, 255), kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kWhite = RGB(255, 255, 255);

struct PictureWorld {
    ZTestMaster master;
    tkx::test::FormFixtureWriter writer{master.GetFixtureStarFile()};
    ZIWorld world;
    PictureWorld()
    {
        world.SetPictureSpec(writer.WritePicture("picture", 200, 100, kBlue));
        world.SetMaster(&master);
        master.SetWorld(&world);
    }
    ~PictureWorld() { master.SetWorld(nullptr); }
    void Pass(const RECT& clip) { world.DrawBackgroundSelf(master.GetDrawSurface(), &clip); }
};

TEST(WorldPicture, TheCelIsKeptUntilTheSpecChanges)
{
    PictureWorld w;
    w.master.drawAll();
    EXPECT_EQ(w.master.pixel(220, 190), kBlue);
    // The stored picture changes under the same spec: the kept cel still shows the old one.
    w.writer.WritePicture("picture", 200, 100, kRed);
    w.master.drawAll();
    EXPECT_EQ(w.master.pixel(300, 200), kBlue);
    // A new spec makes the cel again; so does going back to the first name.
    w.world.SetPictureSpec(w.writer.WritePicture("other", 200, 100, kGreen));
    w.master.drawAll();
    EXPECT_EQ(w.master.pixel(300, 200), kGreen);
    w.world.SetPictureSpec(tkx::test::StreamSpec("Cels", "picture"));
    w.world.SetPictureSpec(w.writer.WritePicture("picture", 200, 100, kRed));
    w.master.drawAll();
    EXPECT_EQ(w.master.pixel(300, 200), kRed);
    // Without a valid spec only white remains.
    w.world.SetPictureSpec(ZStarSpec());
    w.master.drawAll();
    EXPECT_EQ(w.master.pixel(300, 200), kWhite);
}

TEST(WorldPicture, APartialPassPaintsOnlyInsideItsClip)
{
    PictureWorld w;
    tkx::test::FillSurfaceRect(w.master.GetDrawSurface(), RECT{0, 0, 640, 480}, kRed);
    w.Pass(RECT{200, 180, 240, 200});  // over the picture's top left corner (220, 190)
    struct Probe {
        int x, y;
        COLORREF colour;
    } probes[] = {
        {200, 180, kWhite}, {219, 190, kWhite}, {220, 190, kBlue}, {239, 199, kBlue},
        {240, 199, kRed},   {239, 200, kRed},   {300, 250, kRed},  {199, 180, kRed},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(w.master.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    w.Pass(RECT{0, 0, 10, 10});  // away from the picture
    EXPECT_EQ(w.master.pixel(5, 5), kWhite);
    EXPECT_EQ(w.master.pixel(300, 250), kRed);
}

}  // namespace
