// Frame forms: the picture's size on start, the resizing move, the record's caption bytes,
// border and background in pixels, empty captions, and the customization.
#include <gtest/gtest.h>

#include <algorithm>

#include "WidgetTestSupport.h"
#include "ZFormFixture.h"
#include "ZTestMaster.h"
#include "framework/forms/ZCustomizeForm.h"
#include "framework/widgets/ZIFrameForm.h"
#include "imaging/cels/ZCel.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

using namespace widget_test;
using tkx::test::FormFixtureWriter;
using tkx::test::ZTestMaster;

namespace {

using Frame = Placed<ZIFrameForm>;
// Exercises frame forms from several sides: their bounds after start and move, the pixels they
// draw, the bytes of their record and the round trip through a customization. Pixel tests paint
// the surface black first, so whatever the frame draws in another colour stands out. Record turns
// a form into bytes for the layout test, and also lets the customization test compare two forms as
// a whole.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

std::vector<BYTE> Record(ZIFrameForm& form)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        form.Serialize(ar);
        // Closing flushes the archive's buffer; without it the length taken below could miss the
        // last bytes.
        ar.Close();
    }
    const ULONGLONG size = file.GetLength();
    // Detach hands the buffer over to this function, which must free it after copying.
    BYTE* data = file.Detach();
    std::vector<BYTE> out(data, data + size);
    free(data);
    return out;
}

}  // namespace

TEST(FrameForm, TakesThePicturesSizeAndTheMovedRectangle)
{
    ZTestMaster master;
    FormFixtureWriter writer(master.GetFixtureStarFile());
    const ZStarSpec picture = writer.WritePicture("frame", 64, 32, RGB(0, 0, 255));
    Frame frame;
    frame.SetMaster(&master);
    // A 1 x 1 start size shows that the later size comes from the picture: 10 + 64 = 74 and 10 +
    // 32 = 42.
    frame.Place({10, 10, 11, 11});
    frame.SetPictureSpec(picture);
    frame.Start();
    ASSERT_NE(frame.GetCel(), nullptr);
    EXPECT_EQ(Str(frame.GetBounds()), "10,10,74,42");
    const RECT to = {0, 0, 50, 50};
    frame.MoveToRect(&to);
    EXPECT_EQ(Str(frame.GetBounds()), "0,0,50,50");
    EXPECT_EQ(frame.GetOrigin().x, 0);
    EXPECT_EQ(frame.GetOrigin().y, 0);
    // The origin stays at 0,0 from the move, while the size goes from 50 x 50 back to the
    // picture's 64 x 32.
    frame.Start();  // a second start remakes the cel
    EXPECT_EQ(Str(frame.GetBounds()), "0,0,64,32");
    frame.Stop();
    EXPECT_EQ(frame.GetCel(), nullptr);

    // Without a picture the bounds stay.
    Frame bare;
    bare.SetMaster(&master);
    bare.Place({5, 5, 20, 20});
    bare.Start();
    EXPECT_EQ(Str(bare.GetBounds()), "5,5,20,20");
}

TEST(FrameForm, PictureBorderAndBackgroundInPixels)
{
    ZTestMaster master;
    FormFixtureWriter writer(master.GetFixtureStarFile());
    const ZStarSpec picture = writer.WritePicture("blue", 20, 10, RGB(0, 0, 255));
    ZSurface* surface = master.GetDrawSurface();
    const RECT all = {0, 0, 640, 480};
    surface->FillRect(&all, BLACKNESS);

    Frame frame;
    frame.SetMaster(&master);
    frame.Place({10, 10, 50, 40});  // larger than the picture: white shows below it
    frame.SetPictureSpec(picture);
    frame.SetWhiteBackground(1);
    frame.SetBorder(1);
    frame.SetColour(RGB(255, 0, 0));
    // The 40 x 30 bounds shrink to the 20 x 10 picture, giving 10,10,30,20.
    frame.DrawSelf(surface, &all);  // not started: a temporary cel, bounds from it
    EXPECT_EQ(Str(frame.GetBounds()), "10,10,30,20");

    frame.Place({10, 10, 50, 40});
    frame.Start();
    // Start has taken the picture's size again, so the larger rectangle is put back to leave
    // background around the picture.
    frame.Place({10, 10, 50, 40});
    frame.DrawSelf(surface, &all);
    EXPECT_EQ(master.pixel(10, 10), RGB(255, 0, 0));  // border over the picture
    // Right and bottom edges are exclusive: 49,39 is the last pixel inside 10,10,50,40, and x = 50
    // is already outside.
    EXPECT_EQ(master.pixel(49, 39), RGB(255, 0, 0));
    EXPECT_EQ(master.pixel(15, 15), RGB(0, 0, 255));  // picture
    // The picture ends at x = 30 and y = 20, so this point shows the background.
    EXPECT_EQ(master.pixel(40, 30), kWhite);          // background
    EXPECT_EQ(master.pixel(50, 30), kBlack);          // outside
    EXPECT_EQ(master.pixel(9, 9), kBlack);
    frame.Stop();
}

TEST(FrameForm, EmptyCaptionDrawsNothingEvenOpaque)
{
    ZTestMaster master;
    ZSurface* surface = master.GetDrawSurface();
    const RECT all = {0, 0, 640, 480};
    surface->FillRect(&all, BLACKNESS);
    Frame frame;
    frame.Place({10, 10, 60, 30});
    frame.SetColour(kWhite);
    frame.SetTransparent(0);
    frame.SetCaption("");
    frame.DrawSelf(surface, &all);
    // Samples the first pixel, the middle and the last pixel of the bounds.
    for (POINT p : {POINT{10, 10}, POINT{30, 20}, POINT{59, 29}})
        EXPECT_EQ(master.pixel(p.x, p.y), kBlack);

    // A caption in white on the opaque (here white) background changes pixels.
    frame.SetCaption("Hi");
    frame.DrawSelf(surface, &all);
    // Counts pixels that are no longer black, whether background or letters changed them.
    int changed = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 60; ++x)
            changed += master.pixel(x, y) != kBlack;
    EXPECT_GT(changed, 10);
}

TEST(FrameForm, RecordStoresTheCaptionAfterTheFont)
{
    Frame frame;
    frame.SetCaption("Hi");
    frame.SetColour(RGB(255, 0, 0));
    const std::vector<BYTE> bytes = Record(frame);
    // The record ends: 60 font bytes, 02 'H' 'i', transparent 1, colour 0x0000FF.
    ASSERT_GT(bytes.size(), 71u);
    // The size check above keeps this subtraction and the next from wrapping below zero: 11 + 60 =
    // 71.
    const size_t tail = bytes.size() - 11;
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + tail, bytes.end()),
              (std::vector<BYTE>{0x02, 'H', 'i', 1, 0, 0, 0, 0xFF, 0, 0, 0}));
    const size_t font = tail - 60;
    EXPECT_EQ(bytes[font], 14);  // height
    // The face name follows five 4-byte integers and eight single bytes, hence offset 28.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[font + 28])), "Arial");

    // The file reads straight from the vector's memory, so the vector must outlive it; loading
    // does not write there, which makes the const_cast harmless.
    CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    ZIFrameForm back;
    {
        CArchive ar(&file, CArchive::load);
        back.Serialize(ar);
    }
    EXPECT_EQ(back.GetCaption(), "Hi");
    // Cut anywhere in the font or caption: an archive error.
    for (size_t cut : {bytes.size() - 5, bytes.size() - 12, font + 10}) {
        CMemFile part(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(cut));
        CArchive ar(&part, CArchive::load);
        ZIFrameForm partial;
        bool failed = false;
        try {
            partial.Serialize(ar);
        } catch (CArchiveException* e) {
            // MFC exceptions are thrown as pointers, and the handler that keeps one must delete
            // it.
            e->Delete();
            failed = true;
        }
        EXPECT_TRUE(failed) << cut;
    }
}

TEST(FrameForm, CustomizationCarriesEveryField)
{
    Frame frame;
    frame.SetCaption("Cap");
    frame.SetBorder(1);
    frame.SetWhiteBackground(1);
    frame.SetColour(RGB(1, 2, 3));
    frame.SetTransparent(0);
    // Starts from the frame's own font, so just the height differs.
    LOGFONTA font = frame.GetLogFont();
    font.lfHeight = 20;
    frame.SetFont(font);
    ZCustomizeForm* c = frame.CreateCustomization();
    // Stops the test here if the class is wrong, because the static_cast below relies on it.
    ASSERT_TRUE(c && c->IsKindOf(RUNTIME_CLASS(ZCustomizeFrameForm)));
    frame.SaveCustomization(c);
    auto* f = static_cast<ZCustomizeFrameForm*>(c);
    EXPECT_EQ(f->m_strCaption, "Cap");
    EXPECT_EQ(f->m_bBorder, 1);
    EXPECT_EQ(f->m_bWhiteBackground, 1);
    EXPECT_EQ(f->m_colour, RGB(1, 2, 3));
    EXPECT_EQ(f->m_bTransparentCaption, 0);
    EXPECT_EQ(f->m_captionFont.lfHeight, 20);
    ZIFrameForm other;
    other.ApplyCustomization(c);
    EXPECT_EQ(other.GetCaption(), "Cap");
    EXPECT_EQ(other.GetLogFont().lfHeight, 20);
    // Comparing whole records also covers the border, background, colour and transparency, which
    // are not checked one by one on the second form.
    EXPECT_EQ(Record(other), Record(frame));
    delete c;
}
