// With TKX_WRITE_FUZZ_SEEDS set to a folder, writes the sprite records made by the fixture
// writer there as fuzz seeds: behaviours and sequences as automaton objects (form_records
// selector 0), actors and buttons as a world's linked child "C" (selector 4), and an image
// bank record (gif_bank selector 3).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ZFormFixture.h"
#include "ZTestMaster.h"
#include "framework/actors/ZActorButton.h"
#include "framework/actors/ZAnimationSeq.h"
#include "framework/actors/ZImageBank.h"
#include "platform/afx/File.h"

namespace {

// Builds sprites in memory on a picture kept in a fixture star file, stores them through the
// fixture writer, reads the stored streams back and saves them behind a selector byte. The four
// actor kinds share the stream name C, so a stream has to be read before the next kind is written.
// Without the folder variable the records are still made and checked for being non-empty.
void Save(const char* name, BYTE selector, const tkx::test::FixtureBytes& bytes)
{
    // A failed ASSERT here leaves just this helper; the calling test goes on to its next record.
    ASSERT_FALSE(bytes.empty());
    const char* folder = std::getenv("TKX_WRITE_FUZZ_SEEDS");
    if (!folder)
        return;
    // Binary mode matters: in text mode Windows would turn a 0x0A byte of the record into two
    // bytes.
    std::FILE* f = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputc(selector, f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Both steps show cel 0, so a pass lasts 150 ms and repeats without end. The test deletes the one
// it keeps and hands the others to AddBehavior.
ZAnimationSeq* TwoStepSeq(LONG id)
{
    auto* seq = new ZAnimationSeq(id);
    seq->AddAtom(0, 100);
    seq->AddAtom(0, 50);
    seq->SetLoopCount(-1);
    return seq;
}

// An actor (or button) of one cel "P", the picture the form_records target writes.
template <class A>
A* WithCel(A* actor, tkx::test::ZTestMaster& master)
{
    // The link and the master go in before LoadCels, and the picture P must already be in the
    // master's star file.
    actor->AddCelLink(new ZObjectLink("P", "Cels"));
    actor->SetMaster(&master);
    actor->LoadCels();
    return actor;
}

TEST(SpriteFuzzSeeds, ComeFromTheFixtureWriter)
{
    // Declared before the writer, which works on this master's star file, so the master is
    // destroyed after it.
    tkx::test::ZTestMaster master;
    tkx::test::FormFixtureWriter writer(master.GetFixtureStarFile());
    writer.WritePicture("P", 4, 3, RGB(1, 2, 3));

    ZBehavior behavior(7);
    writer.WriteObject("Objects", "B", &behavior);
    Save("seed_behavior", 0, writer.ReadStream("Objects", "B"));
    std::unique_ptr<ZAnimationSeq> seq(TwoStepSeq(1));
    writer.WriteObject("Objects", "S", seq.get());
    Save("seed_sequence", 0, writer.ReadStream("Objects", "S"));

    ZActor* actor = WithCel(tkx::test::Named(new ZActor, "C"), master);
    writer.WriteForm(actor);
    Save("seed_actor", 4, writer.ReadStream("Forms", "C"));
    delete actor;

    ZAnimatedActor* animated = WithCel(tkx::test::Named(new ZAnimatedActor, "C"), master);
    animated->AddBehavior(TwoStepSeq(0));
    writer.WriteForm(animated);
    Save("seed_animated_actor", 4, writer.ReadStream("Forms", "C"));
    delete animated;

    ZActorButton* button = WithCel(tkx::test::Named(new ZActorButton, "C"), master);
    writer.WriteForm(button);
    Save("seed_actor_button", 4, writer.ReadStream("Forms", "C"));
    delete button;

    ZAnimatedActorButton* animatedButton = WithCel(tkx::test::Named(new ZAnimatedActorButton, "C"), master);
    for (LONG id = 1; id <= 3; ++id)
        animatedButton->AddBehavior(TwoStepSeq(id));
    writer.WriteForm(animatedButton);
    Save("seed_animated_button", 4, writer.ReadStream("Forms", "C"));
    delete animatedButton;

    static const BYTE kGIF[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                                0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
    ZImageBankGIF bank;
    CMemFile file(const_cast<BYTE*>(kGIF), sizeof kGIF);
    ASSERT_TRUE(bank.LoadFromFile(file));
    writer.WriteObject("Objects", "G", &bank);
    Save("seed_record", 3, writer.ReadStream("Objects", "G"));
}

}  // namespace
