// ZOrderedArray: every reordering operation on a three-element array, lookup and delete-all.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/log/ZOrderedArray.h"

namespace {

// Checks the array by giving each object a one-letter name and reading the order back as text.
// Order turns an array into a string such as "XYZ", so the table of cases can state each result as
// a word. Named can also add to a counter when it is destroyed, which shows whether a call deletes
// objects and how often.
class Named : public CObject {
public:
    Named(char name, int* deaths = nullptr) : m_name(name), m_deaths(deaths) {}
    ~Named() override
    {
        if (m_deaths)
            ++*m_deaths;
    }
    char m_name;
    int* m_deaths;
};

// A null element is shown as '-'. The cast holds only because these tests put nothing but Named
// objects into the arrays.
std::string Order(const ZOrderedArray& a)
{
    std::string s;
    for (int i = 0; i < static_cast<int>(a.GetSize()); ++i)
        s += a.GetAt(i) ? static_cast<Named*>(a.GetAt(i))->m_name : '-';
    return s;
}

}  // namespace

TEST(ZOrderedArray, Reordering)
{
    // These objects live on the stack, so no case may call DeleteAll. The array's destructor
    // leaves its elements alone, which lets all the cases share them.
    Named x('X'), y('Y'), z('Z'), absent('A');
    // Positions outside the array are ignored, not clamped: with three elements the last index is
    // 2, so moving X to 3 or to -1 keeps "XYZ".
    struct Case {
        const char* name;
        std::function<void(ZOrderedArray&)> op;
        const char* expected;
    } cases[] = {
        {"MoveToFront Z", [&](ZOrderedArray& a) { a.MoveToFront(&z); }, "ZXY"},
        {"MoveToFront X", [&](ZOrderedArray& a) { a.MoveToFront(&x); }, "XYZ"},
        {"MoveToBack X", [&](ZOrderedArray& a) { a.MoveToBack(&x); }, "YZX"},
        {"MoveToBack Z", [&](ZOrderedArray& a) { a.MoveToBack(&z); }, "XYZ"},
        {"MoveBack X", [&](ZOrderedArray& a) { a.MoveBack(&x); }, "XYZ"},
        {"MoveBack Z", [&](ZOrderedArray& a) { a.MoveBack(&z); }, "XZY"},
        {"MoveForward X", [&](ZOrderedArray& a) { a.MoveForward(&x); }, "YXZ"},
        {"MoveForward Z", [&](ZOrderedArray& a) { a.MoveForward(&z); }, "XYZ"},
        {"MoveTo X 2", [&](ZOrderedArray& a) { a.MoveTo(&x, 2); }, "YZX"},
        {"MoveTo Z 0", [&](ZOrderedArray& a) { a.MoveTo(&z, 0); }, "ZXY"},
        {"MoveTo X 3", [&](ZOrderedArray& a) { a.MoveTo(&x, 3); }, "XYZ"},
        {"MoveTo X -1", [&](ZOrderedArray& a) { a.MoveTo(&x, -1); }, "XYZ"},
        {"MoveTo absent", [&](ZOrderedArray& a) { a.MoveTo(&absent, 0); }, "XYZ"},
        {"MoveToFront absent", [&](ZOrderedArray& a) { a.MoveToFront(&absent); }, "XYZ"},
        {"MoveForward absent", [&](ZOrderedArray& a) { a.MoveForward(&absent); }, "XYZ"},
        {"Move 0 2", [&](ZOrderedArray& a) { a.Move(0, 2); }, "YZX"},
        {"Move 2 0", [&](ZOrderedArray& a) { a.Move(2, 0); }, "ZXY"},
        {"Move 1 1", [&](ZOrderedArray& a) { a.Move(1, 1); }, "XYZ"},
        {"Move 0 5", [&](ZOrderedArray& a) { a.Move(0, 5); }, "XYZ"},
        {"Move -1 0", [&](ZOrderedArray& a) { a.Move(-1, 0); }, "XYZ"},
        {"Remove Y", [&](ZOrderedArray& a) { EXPECT_TRUE(a.Remove(&y)); }, "XZ"},
        {"Remove absent", [&](ZOrderedArray& a) { EXPECT_FALSE(a.Remove(&absent)); }, "XYZ"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new X, Y, Z, so its result does not depend on the cases before
        // it.
        ZOrderedArray a;
        a.Add(&x);
        a.Add(&y);
        a.Add(&z);
        c.op(a);
        EXPECT_EQ(Order(a), c.expected) << c.name;
    }
}

TEST(ZOrderedArray, LookupAndDeleteAll)
{
    int deaths = 0;
    ZOrderedArray a;
    Named* first = new Named('X', &deaths);
    Named* second = new Named('Y', &deaths);
    a.Add(first);
    a.Add(nullptr);
    a.Add(second);
    a.Add(first);  // a pointer may stand twice; lookup finds the first place
    Named other('O');
    EXPECT_EQ(a.IndexOf(first), 0);
    EXPECT_EQ(a.IndexOf(second), 2);
    EXPECT_EQ(a.IndexOf(&other), -1);
    EXPECT_TRUE(a.Contains(second));
    EXPECT_FALSE(a.Contains(&other));
    // Only the first place is taken out: X, null, Y, X becomes null, Y, X, and the object stays
    // alive for its second place.
    EXPECT_TRUE(a.Remove(first));
    EXPECT_EQ(Order(a), "-YX");
    a.DeleteAll();
    // Two deaths, one for X and one for Y, show that Remove deleted nothing and that the null was
    // skipped.
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(a.GetSize(), 0);
    a.DeleteAll();
    a.MoveToBack(&other);  // on an empty array nothing happens
    EXPECT_EQ(a.GetSize(), 0);

    // An object held twice is deleted once.
    Named* twice = new Named('T', &deaths);
    a.Add(twice);
    a.Add(twice);
    a.DeleteAll();
    // The counter goes on from 2, so 3 means a single deletion for the two places.
    EXPECT_EQ(deaths, 3);
}
