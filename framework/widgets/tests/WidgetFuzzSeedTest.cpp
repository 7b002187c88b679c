// With TKX_WRITE_FUZZ_SEEDS set to a folder, writes the five widget records made by the fixture
// writer there as form_records seeds (a world's linked child "C", selector 4); always checks the
// tail of each record against its layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ZFormFixture.h"
#include "ZTestMaster.h"
#include "framework/widgets/ZIFrameForm.h"
#include "framework/widgets/ZIMenuForm.h"
#include "framework/widgets/ZITabPageForm.h"
#include "framework/widgets/ZITextForm.h"

namespace {

using tkx::test::FixtureBytes;

// Builds five widget forms with known values, has the fixture writer store each, reads the stream
// back and compares its last bytes with the expected layout. Each record then goes to Save, which
// writes a file when the environment variable names a folder and otherwise returns, so the layout
// checks run either way. Save puts the selector byte 4 in front of the record.
void Save(const char* name, const FixtureBytes& bytes)
{
    ASSERT_FALSE(bytes.empty());
    const char* folder = std::getenv("TKX_WRITE_FUZZ_SEEDS");
    if (!folder)
        return;
    std::FILE* f = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputc(4, f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The record must hold at least n bytes, or the start would lie before its beginning.
FixtureBytes Tail(const FixtureBytes& bytes, size_t n) { return FixtureBytes(bytes.end() - n, bytes.end()); }

TEST(WidgetFuzzSeeds, ComeFromTheFixtureWriter)
{
    tkx::test::ZTestMaster master;
    // The five forms share the name "C" in one star file, so each stream is read back before the
    // next form is written.
    tkx::test::FormFixtureWriter writer(master.GetFixtureStarFile());
    const ZStarSpec picture = writer.WritePicture("P", 4, 3, RGB(1, 2, 3));

    auto* floating = tkx::test::Named(new ZIFloatingForm, "C");
    floating->SetPictureSpec(picture);
    const RECT handle = {0, 0, 4, 2};
    floating->SetDragHandleRect(&handle);
    floating->SetDraggable(TRUE);
    writer.WriteForm(floating);
    // The 24 bytes are a 4-byte version, four 4-byte edges and a 4-byte flag. Low bytes come
    // first: 0x15, 1 is 0x0115 = 277.
    FixtureBytes bytes = writer.ReadStream("Forms", "C");
    // version 277, handle 0,0,4,2, draggable 1
    EXPECT_EQ(Tail(bytes, 24), (FixtureBytes{0x15, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}));
    Save("seed_floating", bytes);
    delete floating;

    auto* menu = tkx::test::Named(new ZIMenuForm, "C");
    menu->SetPictureSpec(picture);
    menu->SetCloseAfterChoice(0);
    writer.WriteForm(menu);
    bytes = writer.ReadStream("Forms", "C");
    EXPECT_EQ(Tail(bytes, 8), (FixtureBytes{0x15, 1, 0, 0, 0, 0, 0, 0}));  // version, close after choice 0
    Save("seed_menu", bytes);
    delete menu;

    auto* page = tkx::test::Named(new ZITabPageForm, "C");
    page->SetPictureSpec(picture);
    page->SetBackFaceSpec(picture);
    // Two different non-zero bytes make the byte order visible: 0x0102 is stored as 2, 1, 0, 0.
    page->SetActivateID(0x0102);
    writer.WriteForm(page);
    bytes = writer.ReadStream("Forms", "C");
    EXPECT_EQ(Tail(bytes, 4), (FixtureBytes{2, 1, 0, 0}));  // activation id after the back face spec
    Save("seed_tab_page", bytes);
    delete page;

    auto* frame = tkx::test::Named(new ZIFrameForm, "C");
    frame->SetPictureSpec(picture);
    frame->SetCaption("Hi");
    frame->SetBorder(1);
    frame->SetColour(RGB(255, 0, 0));
    writer.WriteForm(frame);
    bytes = writer.ReadStream("Forms", "C");
    // The 11 bytes are the caption's length 2, its two characters, a 4-byte transparent flag and
    // the colour. RGB keeps red in the low byte, so 0xFF comes first.
    EXPECT_EQ(Tail(bytes, 11), (FixtureBytes{2, 'H', 'i', 1, 0, 0, 0, 0xFF, 0, 0, 0}));
    Save("seed_frame", bytes);
    delete frame;

    auto* text = tkx::test::Named(new ZITextForm, "C");
    // The text has 13 characters with the line feed, so the tail is 1 + 13 + 4 + 4 = 22 bytes.
    text->SetText("one two\nthree");
    text->SetTransparent(0);
    writer.WriteForm(text);
    bytes = writer.ReadStream("Forms", "C");
    // ... 60 font bytes, the text, transparent 0, colour 0
    EXPECT_EQ(Tail(bytes, 22), (FixtureBytes{13, 'o', 'n', 'e', ' ', 't', 'w', 'o', '\n', 't', 'h', 'r', 'e', 'e', 0, 0,
                                             0, 0, 0, 0, 0, 0}));
    // Stepping back 60 more bytes reaches the start of the font, whose first field is the height;
    // a font record of another length would fail here.
    EXPECT_EQ(Tail(bytes, 22 + 60)[0], 14);  // font height
    Save("seed_text", bytes);
    delete text;
}

}  // namespace
