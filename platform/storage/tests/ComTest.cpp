// COM basics: GUID creation (random, or a test sequence), the start-up counters, and the one
// Windows-1252 table between 8-bit and wide text.
#include <gtest/gtest.h>

#include <set>

#include "platform/storage/ComHooks.h"
#include "platform/storage/ObjBase.h"
#include "platform/storage/WideText.h"

namespace {

// Checks id creation, start-up counting and text conversion through the public calls. The first
// two tests work on state that outlives them, so each puts it back: one resets the GUID source,
// the other matches its start-up calls with the same number of shut-down calls. The conversion
// test depends on nothing but its own strings.
TEST(Com, GuidsAreRandomVersionFourUnlessASequenceIsSet)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        GUID g;
        ASSERT_EQ(CoCreateGuid(&g), S_OK);
        EXPECT_EQ(g.Data3 >> 12, 4);
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
        seen.insert(TKX_GuidToString(g));
    }
    EXPECT_EQ(seen.size(), 100u);
    tkx::hooks::SetGuidSequence(0x10);
    GUID a, b;
    CoCreateGuid(&a);
    CoCreateGuid(&b);
    tkx::hooks::ResetGuids();
    EXPECT_EQ(TKX_GuidToString(a), "{00000010-0000-0000-0000-000000000000}");
    EXPECT_EQ(TKX_GuidToString(b), "{00000011-0000-0000-0000-000000000000}");
    EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

TEST(Com, StartUpCallsCountNesting)
{
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    // Both kinds of start-up share one count, so CoInitialize after two OleInitialize calls is a
    // nested start. Three shut-down calls bring the count to zero, and the next start gives S_OK
    // again.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    OleUninitialize();
    OleUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

TEST(WideText, EveryByteRoundTripsAndOtherCharactersBecomeQuestionMarks)
{
    std::string all;
    // Byte 0 is left out, so the byte c stands at index c - 1 below.
    for (int c = 1; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    std::u16string wide = TKX_AnsiToWide(all);
    ASSERT_EQ(wide.size(), 255u);
    EXPECT_EQ(wide[0x80 - 1], u'\u20AC');
    EXPECT_EQ(wide[0x9F - 1], u'\u0178');
    EXPECT_EQ(wide[0x81 - 1], u'\u0081');
    EXPECT_EQ(wide[0xE9 - 1], u'\u00E9');
    EXPECT_EQ(TKX_WideToAnsi(wide), all);
    EXPECT_EQ(TKX_WideToAnsi(u"a\u4E2D\u0100b"), "a??b");
    EXPECT_EQ(TKX_AnsiToWide(static_cast<const char*>(nullptr)), u"");
    EXPECT_EQ(TKX_WideToAnsi(static_cast<const WCHAR*>(nullptr)), "");
}

}  // namespace
