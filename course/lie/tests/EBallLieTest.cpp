// Tests of the ball-lie tables: record sizes and layouts, lies that name their surfaces, texts
// that fit their fields, every surface value inside its parameter's range, and the listed rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "course/lie/EBallLie.h"

namespace {

// The field holds a NUL within its size and only zeros after it.
template <size_t N>
bool FitsZeroFilled(const char (&field)[N])
{
    // The search stops at the field's size, so a text without a NUL is reported instead of being
    // read past its end.
    const void* nul = std::memchr(field, 0, N);
    if (!nul)
        return false;
    // Starts at the NUL itself. For "dirt" in a 16-byte name, bytes 4 to 15 must be zero.
    for (size_t i = static_cast<size_t>(static_cast<const char*>(nul) - field); i < N; ++i)
        if (field[i] != 0)
            return false;
    return true;
}

// Compares whole names, so "desert" does not find "desert rough". Returns the row number, or -1
// when no row has the name.
int SurfaceNamed(const std::string& name)
{
    for (int i = 0; i < kLieSurfaceCount; ++i)
        if (name == g_lieSurfaceTable[i].name)
            return i;
    return -1;
}

}  // namespace

TEST(BallLieTables, RecordSizesAndCounts)
{
    EXPECT_EQ(sizeof(ELieRecord), 60u);
    EXPECT_EQ(sizeof(ELieParameter), 64u);
    EXPECT_EQ(sizeof(ELieSurface), 152u);
    // The sizes of whole tables check row count and row size together: 1380, 1024 and 3800 bytes.
    // Adding a row needs a new count here as well as in the header.
    EXPECT_EQ(sizeof(kLieTable), 23u * 60);
    EXPECT_EQ(sizeof(kLieParameterTable), 16u * 64);
    EXPECT_EQ(sizeof(g_lieSurfaceTable), 25u * 152);
}

TEST(BallLieTables, EveryLieNamesASurfaceRowAndItsOwnSurfaceByText)
{
    for (int i = 0; i < kLieCount; ++i) {
        const ELieRecord& lie = kLieTable[i];
        SCOPED_TRACE(lie.text);
        // Both surface words must be valid row numbers, because they are used to index a table of
        // 25 rows.
        EXPECT_LT(lie.surface, static_cast<DWORD>(kLieSurfaceCount));
        EXPECT_LT(lie.secondSurface, static_cast<DWORD>(kLieSurfaceCount));
        for (BYTE f : lie.flags)
            EXPECT_LE(f, 1);
        // A text that ends in a surface's whole name uses that surface.
        const std::string text = lie.text;
        for (int s = 0; s < kLieSurfaceCount; ++s) {
            const std::string name = g_lieSurfaceTable[s].name;
            // The longer-than check comes first so that the subtractions cannot wrap below zero.
            // The space before the name rules out a match in the middle of a word. In "in the
            // fairway", 14 characters long, "fairway" starts at 7 and the space is at 6.
            const bool endsWith = text == name || (text.size() > name.size() &&
                                                   text.compare(text.size() - name.size(), name.size(), name) == 0 &&
                                                   text[text.size() - name.size() - 1] == ' ');
            if (endsWith) {
                EXPECT_EQ(static_cast<int>(lie.surface), s) << name;
            }
        }
    }
    struct Pair {
        const char* lie;
        const char* surface;
    };
    // Adds lies that the rule above cannot reach, such as "in tee area" and "in the rough", whose
    // texts do not end in a surface name. A few that it does reach are listed too.
    for (const Pair& p : std::vector<Pair>{{"in the fairway", "fairway"},
                                           {"in lava", "lava"},
                                           {"plugged", "plugged"},
                                           {"in tee area", "tee"},
                                           {"in the rough", "light rough"},
                                           {"on wrong green", "green"},
                                           {"teed up", "teed up"}}) {
        // Without this flag a misspelt or removed text would match no lie and the pair would pass
        // unchecked.
        bool found = false;
        for (const ELieRecord& lie : kLieTable)
            if (std::string(lie.text) == p.lie) {
                found = true;
                EXPECT_EQ(static_cast<int>(lie.surface), SurfaceNamed(p.surface)) << p.lie;
            }
        EXPECT_TRUE(found) << p.lie;
    }
    // Only "plugged" has a second surface: "teed up".
    for (const ELieRecord& lie : kLieTable)
        EXPECT_EQ(static_cast<int>(lie.secondSurface), std::string(lie.text) == "plugged" ? SurfaceNamed("teed up") : 0)
            << lie.text;
}

TEST(BallLieTables, NamesAndTextsFitTheirFieldsZeroFilled)
{
    for (const ELieRecord& lie : kLieTable)
        EXPECT_TRUE(FitsZeroFilled(lie.text)) << lie.text;
    for (const ELieParameter& p : kLieParameterTable)
        EXPECT_TRUE(FitsZeroFilled(p.name)) << p.name;
    for (const ELieSurface& s : g_lieSurfaceTable)
        EXPECT_TRUE(FitsZeroFilled(s.name)) << s.name;
    EXPECT_STREQ(kLieTable[0].text, "in tee area");
    // Checking the last entry catches a table with too few rows: the array would still have its
    // declared size, but its last text would be empty.
    EXPECT_STREQ(kLieTable[22].text, "teed up");
    EXPECT_STREQ(kLieParameterTable[0].name, "LieLoBounceRestitution");
    EXPECT_STREQ(kLieParameterTable[15].name, "thickness");
    EXPECT_STREQ(g_lieSurfaceTable[0].name, "green");
    EXPECT_STREQ(g_lieSurfaceTable[24].name, "plugged");
}

TEST(BallLieTables, EverySurfaceValueLiesInItsParametersRange)
{
    // An empty or reversed range would make the checks below meaningless, so the limits are tested
    // first.
    for (const ELieParameter& p : kLieParameterTable)
        EXPECT_LT(p.least, p.greatest) << p.name;
    EXPECT_EQ(kLieParameterTable[15].greatest, 0.01);
    for (const ELieSurface& s : g_lieSurfaceTable)
        for (int k = 0; k < kLieParameterCount; ++k) {
            // Value k belongs to parameter k. The bounds are inclusive, since many values are
            // exactly 0 or 1 and the thickness of "teed up" equals its limit.
            EXPECT_GE(s.values[k], kLieParameterTable[k].least) << s.name << " " << kLieParameterTable[k].name;
            EXPECT_LE(s.values[k], kLieParameterTable[k].greatest) << s.name << " " << kLieParameterTable[k].name;
        }
}

TEST(BallLieTables, ListedSurfaceRows)
{
    struct Row {
        const char* name;
        std::vector<double> values;
        LONG flags, number;
    };
    // The numbers are written out again instead of being shared with the table, so a change there
    // must be repeated here on purpose. Five of the rows below use this list.
    const std::vector<double> lightRough = {0.93, 0.83, 0, 0.5, 0.6, 1, 0.5, 0.8, 0.35, 0.25, 0.75, 0.5, 0.5, 0.97, 0.9, 0.0035};
    const std::vector<double> green = {1, 0.85, 0, 0, 1, 1, 0.6, 1, 0.9, 0.1, 0.5, 0.83, 0.5, 0.95, 0.9, 0.002};
    const std::vector<Row> rows = {
        {"green", green, 1, 12},
        {"fairway", {1, 0.85, 0, 0, 1, 1, 0.6, 0.9, 0.7, 0.35, 0.6, 0.65, 0.6, 0.95, 0.9, 0.002}, 1, 10},
        {"heavy rough", {0.92, 0.8, 0, 0.6, 0.5, 1, 0.4, 0.75, 0.2, 0.2, 0.8, 0.45, 0.5, 1, 0.9, 0.004}, 1, 6},
        {"water", {0.88, 0.85, 0, 0.6, 0, 1, 0, 0, 0, 0, 0.9, 0.01, 0.9, 1, 0, 0.005}, 257, 30},
        {"sand", {0.87, 0.75, 0, 0.9, 1, 0.8, 0.2, 0.2, 0, 0, 0.8, 0.3, 0.2, 1, 0, 0.005}, 257, 26},
        {"cartpath", {0.95, 0.85, 0, 0.2, 0.5, 1, 0.9, 0.95, 0.9, 0.99, 0.4, 0.99, 0.2, 0, 0, 0.001}, 1, 5},
        {"flagpole", {0.88, 0.85, 0, 0.6, 0.4, 1, 0.4, 0.8, 0.4, 0.5, 0.5, 0.7, 0.5, 0, 0, 0.0001}, 0, 11},
        {"teed up", {1, 1, 0, 0, 1, 1, 0.7, 0.9, 0.5, 0.99, 0.8, 0.99, 0.2, 0, 0, 0.01}, 0, 0},
        {"plugged", {0.75, 0.4, 0, 0.9, 0.9, 0.6, 0.2, 0.2, 0, 0, 0.9, 0.3, 0.2, 1, 0, 0.005}, 257, 0},
        {"sandy rough", lightRough, 1, 7},
        {"desert rough", lightRough, 1, 7},
        {"desert", lightRough, 1, 7},
        {"topsoil", lightRough, 1, 7},
        {"dirt", lightRough, 1, 7},
        {"cup rim", green, 0, 12},
    };
    for (const Row& r : rows) {
        const int i = SurfaceNamed(r.name);
        // Must be fatal: with -1 the next line would index in front of the table.
        ASSERT_GE(i, 0) << r.name;
        const ELieSurface& s = g_lieSurfaceTable[i];
        // Exact comparison of doubles works because both sides come from the same decimal literals
        // without any arithmetic.
        EXPECT_EQ(std::vector<double>(s.values, s.values + kLieParameterCount), r.values) << r.name;
        EXPECT_EQ(s.flags, r.flags) << r.name;
        EXPECT_EQ(s.number, r.number) << r.name;
    }
    // Lies refer to surfaces by number, so positions matter as well as contents: "in sandy rough"
    // holds 5 and would point at another surface if the rows were reordered.
    EXPECT_EQ(SurfaceNamed("sandy rough"), 5);
    EXPECT_EQ(SurfaceNamed("dirt"), 9);
    EXPECT_EQ(SurfaceNamed("cup rim"), 19);
}
