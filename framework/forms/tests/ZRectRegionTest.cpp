// Dirty regions: the merge and subtraction examples, the gap that subtraction must keep, and
// random sequences checked pixel by pixel against a bitmap model.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "framework/forms/ZRectRegion.h"

namespace {

// A rectangle that can be compared with == and written as a braced list in the tables, which RECT
// does not offer; Rc and Of convert between the two.
struct R {
    LONG l, t, r, b;
    bool operator==(const R&) const = default;
};

// Lets a failed comparison print the coordinates instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const R& r)
{
    return os << "(" << r.l << "," << r.t << "," << r.r << "," << r.b << ")";
}

RECT Rc(const R& r) { return RECT{r.l, r.t, r.r, r.b}; }
R Of(const RECT& r) { return R{r.left, r.top, r.right, r.bottom}; }

// First restarts the walk and Next continues it. The region itself keeps the position, so two
// walks over one region must not be nested.
std::vector<R> List(ZRectRegion& region)
{
    std::vector<R> out;
    for (const RECT* r = region.First(); r; r = region.Next())
        out.push_back(Of(*r));
    return out;
}

enum Op { Add, Sub, Compact, Clip };

// One operation of a scripted sequence; Compact ignores the rectangle.
struct Step {
    Op op;
    R rect;
};

}  // namespace

TEST(RectRegion, ExamplesGiveTheseListsAndBounds)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<R> list;
        R bounds;
    };
    // An add grows only the first rectangle it meets: 5..25 widens 0..10 to 0..25 and leaves
    // 20..30 overlapping until Compact. The hole is cut as a full-height left strip, then the top,
    // right and bottom pieces. Compact may cover a gap, but Subtract must not, or the band from 25
    // to 75 would come back.
    const Case cases[] = {
        {"overlapping adds merge", {{Add, {0, 0, 10, 10}}, {Add, {5, 5, 20, 20}}}, {{0, 0, 20, 20}}, {0, 0, 20, 20}},
        {"apart adds stay two", {{Add, {0, 0, 10, 10}}, {Add, {20, 0, 30, 10}}}, {{0, 0, 10, 10}, {20, 0, 30, 10}}, {0, 0, 30, 10}},
        {"first meeting rectangle grows",
         {{Add, {0, 0, 10, 10}}, {Add, {20, 0, 30, 10}}, {Add, {5, 0, 25, 10}}},
         {{0, 0, 25, 10}, {20, 0, 30, 10}},
         {0, 0, 30, 10}},
        {"compact merges the row",
         {{Add, {0, 0, 10, 10}}, {Add, {20, 0, 30, 10}}, {Add, {5, 0, 25, 10}}, {Compact, {}}},
         {{0, 0, 30, 10}},
         {0, 0, 30, 10}},
        {"compact covers a gap of the same column",
         {{Add, {0, 0, 10, 10}}, {Add, {0, 20, 10, 30}}, {Compact, {}}},
         {{0, 0, 10, 30}},
         {0, 0, 10, 30}},
        {"a hole leaves four pieces in order",
         {{Add, {0, 0, 100, 100}}, {Sub, {25, 25, 75, 75}}},
         {{0, 0, 25, 100}, {25, 0, 100, 25}, {75, 25, 100, 100}, {25, 75, 75, 100}},
         {0, 0, 100, 100}},
        {"a band keeps its gap", {{Add, {0, 0, 100, 100}}, {Sub, {0, 25, 100, 75}}}, {{0, 0, 100, 25}, {0, 75, 100, 100}}, {0, 0, 100, 100}},
        {"a column band keeps its gap",
         {{Add, {0, 0, 100, 100}}, {Sub, {40, 0, 60, 100}}},
         {{0, 0, 40, 100}, {60, 0, 100, 100}},
         {0, 0, 100, 100}},
        {"touching pieces still merge", {{Add, {0, 0, 10, 10}}, {Add, {0, 10, 10, 20}}, {Sub, {50, 50, 60, 60}}}, {{0, 0, 10, 20}}, {0, 0, 10, 20}},
        {"covering subtraction empties", {{Add, {0, 0, 10, 10}}, {Add, {20, 0, 30, 10}}, {Sub, {-5, -5, 40, 40}}}, {}, {0, 0, 0, 0}},
        {"an empty add changes nothing", {{Add, {0, 0, 10, 10}}, {Add, {5, 5, 5, 20}}, {Add, {9, 9, 3, 3}}}, {{0, 0, 10, 10}}, {0, 0, 10, 10}},
        {"clip keeps emptied rectangles", {{Add, {0, 0, 10, 10}}, {Add, {20, 0, 30, 10}}, {Clip, {0, 0, 5, 5}}}, {{0, 0, 5, 5}, {0, 0, 0, 0}}, {0, 0, 5, 5}},
    };
    for (const Case& c : cases) {
        ZRectRegion region;
        for (const Step& s : c.steps) {
            switch (s.op) {
            case Add: region.AddRect(Rc(s.rect)); break;
            case Sub: region.Subtract(Rc(s.rect)); break;
            case Compact: region.Compact(); break;
            case Clip: region.Clip(Rc(s.rect)); break;
            }
        }
        EXPECT_EQ(List(region), c.list) << c.name;
        EXPECT_EQ(Of(region.GetBounds()), c.bounds) << c.name;
        // The count follows the list, so a rectangle emptied by Clip still counts: that row
        // expects 2.
        EXPECT_EQ(region.GetCount(), static_cast<int>(c.list.size())) << c.name;
    }
}

TEST(RectRegion, SplitAroundFillsOnlyTheListAndBoundsRegionKeepsOneRectangle)
{
    ZRectRegion region;
    // The rectangles do not meet, so the first one survives whole and the result is true. Only the
    // list is filled; the bounds stay empty.
    EXPECT_TRUE(region.SplitAround(RECT{0, 0, 10, 10}, RECT{20, 20, 30, 30}));
    EXPECT_EQ(List(region), (std::vector<R>{{0, 0, 10, 10}}));
    EXPECT_EQ(Of(region.GetBounds()), (R{0, 0, 0, 0}));
    // The cutter covers everything: the result is false, and the list from the previous call is
    // gone too.
    EXPECT_FALSE(region.SplitAround(RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10}));
    EXPECT_EQ(region.First(), nullptr);

    ZBoundsRegion bounds;
    // This region holds exactly one rectangle, so its count is 1 even while that rectangle is
    // empty, and callers need IsEmpty to tell.
    EXPECT_EQ(bounds.GetCount(), 1);
    EXPECT_TRUE(bounds.IsEmpty());
    bounds.AddRect(RECT{0, 0, 10, 10});
    bounds.AddRect(RECT{50, 50, 60, 60});
    // Two separate adds become their union, including the space between them.
    EXPECT_EQ(Of(*bounds.First()), (R{0, 0, 60, 60}));
    EXPECT_EQ(bounds.Next(), nullptr);
    bounds.Clip(RECT{100, 100, 200, 200});
    EXPECT_TRUE(bounds.IsEmpty());
    bounds.SetRect(1, 2, 3, 4);
    EXPECT_EQ(Of(bounds.GetBounds()), (R{1, 2, 3, 4}));
    bounds.Reset();
    EXPECT_EQ(Of(bounds.GetBounds()), (R{0, 0, 0, 0}));
}

namespace {

constexpr int kSide = 48;

// A plain pixel model of the covered area, stored row by row, that serves as the reference for the
// region.
struct Bitmap {
    std::vector<bool> px = std::vector<bool>(kSide * kSide, false);
    void Set(const RECT& r, bool v)
    {
        // Coordinates are clamped to the bitmap because the random rectangles reach past it; right
        // and bottom are exclusive.
        for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, kSide); ++y)
            for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, kSide); ++x)
                px[y * kSide + x] = v;
    }
};

// Turns the list into covered pixels, so overlapping rectangles or a different split of the same
// area compare equal.
Bitmap Paint(ZRectRegion& region)
{
    Bitmap b;
    for (const RECT* r = region.First(); r; r = region.Next())
        b.Set(*r, true);
    return b;
}

RECT RandomRect(std::mt19937& rng)
{
    // The range from -4 to 52 lets rectangles cross each edge of the 48-pixel square.
    std::uniform_int_distribution<int> at(-4, kSide + 4);
    RECT r = {at(rng), at(rng), at(rng), at(rng)};
    // Puts the edges in order. Equal edges remain possible, so empty rectangles are tested as
    // well.
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

}  // namespace

TEST(RectRegion, RandomSequencesSubtractExactlyAndNeverLoseAnAddedPixel)
{
    // The fixed seed repeats the same sequence on each run, so the run and step in a failure
    // message can be reproduced.
    std::mt19937 rng(20240611);
    for (int run = 0; run < 300; ++run) {
        ZRectRegion region;
        Bitmap model;  // what must at least be covered; after a subtraction, exactly covered
        for (int step = 0; step < 12; ++step) {
            RECT r = RandomRect(rng);
            // About one step in three subtracts.
            if (rng() % 3 == 0) {
                Bitmap before = Paint(region);
                region.Subtract(r);
                // The expected result is the earlier coverage with the cut pixels cleared, so both
                // a pixel lost outside the cut and one left inside it fail.
                before.Set(r, false);
                Bitmap after = Paint(region);
                ASSERT_EQ(after.px, before.px) << "run " << run << " step " << step;
                model = after;
            } else {
                region.AddRect(r);
                model.Set(r, true);
                Bitmap after = Paint(region);
                // Checks one direction only, because merging may cover more than was added:
                // 0,0,10,10 and 5,5,20,20 become 0,0,20,20, which includes pixel 15,0.
                for (int i = 0; i < kSide * kSide; ++i)
                    ASSERT_TRUE(!model.px[i] || after.px[i]) << "run " << run << " step " << step << " pixel " << i;
                // Takes over the extra pixels too, so later adds must not lose them either.
                model = after;
            }
            // The bounds hold every rectangle of the list.
            for (const RECT* q = region.First(); q; q = region.Next()) {
                // A union equal to the bounds means that q lies inside them; UnionRect ignores
                // empty rectangles, so those pass.
                RECT u;
                ::UnionRect(&u, &region.GetBounds(), q);
                ASSERT_TRUE(::EqualRect(&u, &region.GetBounds()));
            }
        }
    }
}
