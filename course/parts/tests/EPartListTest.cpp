// EPartList: the fixed order of ordered insertion, counting, cached positions and ownership.
#include "course/parts/EPartList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "course/parts/EPartArea.h"
#include "course/parts/EPartHole.h"
#include "course/parts/EPartObject2D.h"
#include "course/parts/EPartPoint.h"
#include "course/parts/EPartSound.h"

namespace {

// A part of any type code that names itself and counts its deletion.
class TaggedPart : public EPart {
public:
    // Parts built by Make pass no counter, so deleted_ stays null and the destructor writes
    // nothing. A counter that is passed in must outlive the part, since the destructor increments
    // through the pointer.
    TaggedPart(WORD type, int* deleted = nullptr) : EPart(type), deleted_(deleted) {}
    ~TaggedPart() override
    {
        if (deleted_)
            ++*deleted_;
    }

private:
    int* deleted_;
};

// "S", "P", "O", "H", "I" for a sound, point, object, hole, course info; "A<layer>" for an area;
// a name given through m_strName tells equal parts apart ("A3a").
EPart* Make(const std::string& code)
{
    EPart* part = nullptr;
    // Only the first character picks the class. Text after S, P, O or H just makes the name
    // distinct, so "P2" is an ordinary point.
    switch (code[0]) {
    case 'S': part = new EPartSound; break;
    case 'P': part = new EPartPoint; break;
    case 'O': part = new EPartObject2D; break;
    case 'H': part = new EPartHole; break;
    case 'A': {
        auto* area = new EPartArea;
        // std::stoi stops at the first character that is not part of the number, so "A3old" and
        // "A3new" both give layer 3 and "A-128" gives -128. Layers must stay within -128 to 127 to
        // survive the cast.
        area->m_nLayer = static_cast<signed char>(std::stoi(code.substr(1)));
        part = area;
        break;
    }
    // Any other letter needs a number after it, because std::stoi throws when there are no digits;
    // "T32" becomes a part of type 32.
    default: part = new TaggedPart(static_cast<WORD>(std::stoi(code.substr(1)))); break;
    }
    // The whole code becomes the name, so the lists of codes in the tests can be compared directly
    // with Names.
    part->m_strName = code.c_str();
    return part;
}

std::vector<std::string> Names(const EPartList& list)
{
    std::vector<std::string> out;
    // GetNextPart returns the part at pos and moves pos on, so the loop ends when pos turns null
    // after the tail.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.emplace_back(static_cast<LPCSTR>(list.GetNextPart(pos)->m_strName));
    return out;
}

// Higher type codes come first, and areas among themselves go by rising layer. Ties differ: equal
// areas put the newest first, other equal types the oldest. In the first case A5 goes before O,
// A3old before A5, then A3new before A3old.
TEST(EPartList, OrderedInsertionTable)
{
    struct Case {
        const char* what;
        std::vector<std::string> inserted;
        std::vector<std::string> want;
    } cases[] = {
        {"area 3 goes before the areas of its layer and before higher layers",
         {"O", "A5", "A3old", "A3new"}, {"A3new", "A3old", "A5", "O"}},
        {"a point goes between an object and a sound", {"S", "O", "P"}, {"O", "P", "S"}},
        {"a second sound goes after the first", {"S", "O", "P", "S2"}, {"O", "P", "S", "S2"}},
        {"an area of layer 0 goes right after the hole", {"H", "A0a", "A0b", "A0c"}, {"H", "A0c", "A0b", "A0a"}},
        {"equal types keep their order of insertion", {"P1", "P2", "P3"}, {"P1", "P2", "P3"}},
        {"descending types whatever the order of insertion", {"S", "P", "O", "A0", "H"}, {"H", "A0", "O", "P", "S"}},
        {"a larger type into the middle", {"H", "S", "O"}, {"H", "O", "S"}},
        {"negative layers come first", {"A0", "A-1", "A5", "A-128", "A127"}, {"A-128", "A-1", "A0", "A5", "A127"}},
        {"an area with no area at the candidate goes after it", {"H", "O", "A2"}, {"H", "A2", "O"}},
        {"unknown types order as numbers", {"T32", "S", "T0", "T64"}, {"T64", "T32", "S", "T0"}},
        {"course info before a hole", {"H", "T64"}, {"T64", "H"}},
    };
    for (const Case& c : cases) {
        EPartList list;
        for (const std::string& s : c.inserted)
            list.InsertOrdered(Make(s));
        EXPECT_EQ(Names(list), c.want) << c.what;
    }
}

TEST(EPartList, CountsAndCachedPositions)
{
    EPartList list;
    EXPECT_EQ(list.GetObjectCount(), 0u);
    for (const char* s : {"S", "O", "A1", "O", "A0", "P"})
        list.InsertOrdered(Make(s));
    // AddTail ignores the order, so this object and area land behind the sound. That puts the last
    // area at index 7, after the last object at index 6, which a cache relying on sorted order
    // would miss.
    list.AddTail(Make("O"));
    list.AddTail(Make("A9"));
    EXPECT_EQ(list.GetObjectCount(), 3u);
    EXPECT_EQ(list.GetAreaCount(), 3u);
    EXPECT_FALSE(list.IsCacheValid());

    list.CachePositions();
    EXPECT_TRUE(list.IsCacheValid());
    // A0 A1 O O P S O A9
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A0", "A1", "O", "O", "P", "S", "O", "A9"}));
    EXPECT_EQ(list.GetFirstArea(), list.FindIndex(0));
    EXPECT_EQ(list.GetLastArea(), list.FindIndex(7));
    EXPECT_EQ(list.GetFirstObject(), list.FindIndex(2));
    EXPECT_EQ(list.GetLastObject(), list.FindIndex(6));

    // Any insertion clears the cache.
    list.AddTail(Make("P"));
    EXPECT_FALSE(list.IsCacheValid());
    // The list still holds areas and objects here; null means that the old positions are no longer
    // handed out.
    EXPECT_EQ(list.GetFirstArea(), nullptr);
    EXPECT_EQ(list.GetLastObject(), nullptr);

    EPartList none;
    none.InsertOrdered(Make("S"));
    none.CachePositions();
    // Null from a getter is ambiguous: this cache is valid, yet there is no area or object to
    // find. IsCacheValid tells the two situations apart.
    EXPECT_TRUE(none.IsCacheValid());
    EXPECT_EQ(none.GetFirstArea(), nullptr);
    EXPECT_EQ(none.GetFirstObject(), nullptr);
}

TEST(EPartList, DeleteAllAndDestructionDeleteTheParts)
{
    // Declared outside the inner block because the list's destructor still increments it when that
    // block ends.
    int deleted = 0;
    {
        EPartList list;
        list.InsertOrdered(new TaggedPart(EPart::kTypeObject2D, &deleted));
        list.AddTail(new TaggedPart(EPart::kTypeArea, &deleted));
        list.CachePositions();
        list.DeleteAll();
        EXPECT_EQ(deleted, 2);
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(list.GetObjectCount(), 0u);
        EXPECT_EQ(list.GetAreaCount(), 0u);
        EXPECT_FALSE(list.IsCacheValid());
        // Added after DeleteAll, so only the list's destructor can raise the count from 2 to 3. It
        // also shows that an emptied list can be filled again.
        list.AddTail(new TaggedPart(EPart::kTypePoint, &deleted));
    }
    EXPECT_EQ(deleted, 3);
    EPartList list;
    bool refused = false;
    try {
        list.InsertOrdered(nullptr);
    } catch (CException* e) {
        // MFC exceptions are thrown by pointer, so the handler has to release them with Delete.
        refused = true;
        e->Delete();
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
