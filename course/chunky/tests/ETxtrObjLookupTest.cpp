// "txtrobj.dat": both tables load, raw or coded; a missing table or a damaged count fails the
// whole load and leaves both tables empty.
#include <gtest/gtest.h>

#include "ChunkWriter.h"
#include "TempDir.h"
#include "course/chunky/ETxtrObjLookup.h"

using namespace tkx::test;

namespace {

// The first word is the count the loader reads and the rest are entries. Nothing ties the two
// together, so a case can announce more than it supplies: {3} is a count of three with no entry
// behind it, and {2, 5} lacks one.
ChunkBytes Table(std::vector<uint32_t> words)
{
    ChunkBytes b;
    for (uint32_t w : words)
        PutU32(b, w);
    return b;
}

std::vector<DWORD> Entries(const CDWordArray& a)
{
    std::vector<DWORD> v;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        v.push_back(a[i]);
    return v;
}

TEST(TxtrObjLookup, LoadsBothTablesOrNeither)
{
    TempDir dir;
    // sky and horizon hold what the lookup must report after Open. A count that runs past its
    // value still loads, with zeros for the absent entries, so {2, 5} gives {5, 0}. A failing row
    // expects both lists empty even where one table was sound, as with the sky entry 4 in "horizon
    // without table".
    struct Case {
        const char* what;
        Chunk root;
        bool ok;
        std::vector<DWORD> sky, horizon;
    } cases[] = {
        {"raw and coded", Group("Root", {Group("Sky", {Value("Table", Table({2, 7, 9}))}),
                                         Group("Horizon", {Coded("Table", Table({1, 300}))})}),
         true, {7, 9}, {300}},
        {"empty table", Group("Root", {Group("Sky", {Value("Table", Table({0}))}),
                                       Group("Horizon", {Value("Table", Table({0}))})}),
         true, {}, {}},
        {"count past the value", Group("Root", {Group("Sky", {Value("Table", Table({3}))}),
                                                Group("Horizon", {Value("Table", Table({2, 5}))})}),
         true, {0, 0, 0}, {5, 0}},
        {"horizon without table", Group("Root", {Group("Sky", {Value("Table", Table({1, 4}))}),
                                                 Group("Horizon", {Value("Other", Table({1, 4}))})}),
         false, {}, {}},
        {"no sky", Group("Root", {Group("Horizon", {Value("Table", Table({1, 4}))})}), false, {}, {}},
        {"value shorter than its count", Group("Root", {Group("Sky", {Value("Table", {1, 0})}),
                                                        Group("Horizon", {Value("Table", Table({0}))})}),
         false, {}, {}},
        {"huge count", Group("Root", {Group("Sky", {Value("Table", Table({0xFFFFFFFFu, 1}))}),
                                      Group("Horizon", {Value("Table", Table({0}))})}),
         false, {}, {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteChunkFile(dir / "txtrobj.dat", c.root));
        ETxtrObjLookup* lookup = ETxtrObjLookup::GetInstance();
        ASSERT_NE(lookup, nullptr);
        EXPECT_EQ(ETxtrObjLookup::GetInstance(), lookup);
        EXPECT_EQ(lookup->Open((dir / "txtrobj.dat").c_str()), c.ok);
        EXPECT_EQ(lookup->GetFile().IsLoaded(), c.ok);
        EXPECT_EQ(Entries(lookup->GetFile().GetSkyTable()), c.sky);
        EXPECT_EQ(Entries(lookup->GetFile().GetHorizonTable()), c.horizon);
        // Each case ends by dropping the shared instance, so tables loaded for one row cannot
        // stand in for those of the next.
        ETxtrObjLookup::DeleteInstance();
    }
    ETxtrObjLookup* lookup = ETxtrObjLookup::GetInstance();
    EXPECT_FALSE(lookup->Open((dir / "missing.dat").c_str()));
    ETxtrObjLookup::DeleteInstance();
    // No instance is left by now, so this call checks that deleting twice in a row is harmless.
    ETxtrObjLookup::DeleteInstance();
}

}  // namespace
