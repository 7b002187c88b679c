// Collections: array, list and map operations, out-of-range use, and the stored forms.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/Afx.h"
#include "platform/afx/tests/support/CauseOf.h"

namespace collections_test {

// Smallest serializable object: its whole state is one WORD, so the bytes of a stored object array
// can be written out by hand. Serialize handles both directions and must read exactly what it
// writes.
class TItem : public CObject {
    DECLARE_SERIAL(TItem)
public:
    // Loading creates the object through its runtime class before its data is read, which needs a
    // constructor without arguments.
    TItem() = default;
    explicit TItem(WORD v) : value(v) {}
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << value;
        else
            ar >> value;
    }
    WORD value = 0;
};
IMPLEMENT_SERIAL(TItem, CObject, 1)

}  // namespace collections_test

using collections_test::TItem;

namespace {

// Tells whether f throws CInvalidArgException. Another CException gives false, as does a normal
// return; an exception outside that family passes through to the test.
bool ThrowsInvalidArg(const std::function<void()>& f)
{
    try {
        f();
    } catch (CException* e) {
        // The class is checked before Delete, because the exception object may be gone afterwards.
        bool ok = e->IsKindOf(RUNTIME_CLASS(CInvalidArgException));
        e->Delete();
        return ok;
    }
    return false;
}

// Returns the exact bytes that object.Serialize writes, by storing into a memory file and reading
// the file back.
std::vector<BYTE> Store(CObject& object)
{
    CMemFile file;
    {
        // The inner scope ends the archive before the length is taken. CArchive buffers its
        // output, and its destructor flushes the remainder into the file; without the scope the
        // result could be short or empty.
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
    }
    std::vector<BYTE> out(file.GetLength());
    file.SeekToBegin();
    file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// Takes the bytes by value because the memory file works on a writable block that must outlive the
// archive. An exception during loading reaches the caller, with whatever was already loaded still
// in object.
void Load(std::vector<BYTE> bytes, CObject& object)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
}

std::vector<int> Values(const CArray<int, int>& a)
{
    std::vector<int> v;
    for (int i = 0; i < a.GetSize(); ++i)
        v.push_back(a[i]);
    return v;
}

}  // namespace

TEST(Collections, ArrayEditsGrowAndRangeChecks)
{
    CArray<int, int> a;
    EXPECT_EQ(a.GetUpperBound(), -1);
    EXPECT_EQ(a.Add(1), 0);
    EXPECT_EQ(a.Add(2), 1);
    a.InsertAt(1, 9, 2);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 9, 9, 2}));
    // The size is 4 here, so indexes 4 and 5 are filled with zeros and the 5 lands at index 6.
    a.InsertAt(6, 5);  // past the end: grows with zeros first
    EXPECT_EQ(Values(a), (std::vector<int>{1, 9, 9, 2, 0, 0, 5}));
    a.RemoveAt(1, 2);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 0, 0, 5}));
    a.SetAtGrow(6, 7);
    EXPECT_EQ(a.GetSize(), 7);
    a.ElementAt(0) = 4;
    a[1] = 3;
    EXPECT_EQ(a.GetAt(0), 4);
    // The result is the index of the first appended element, which is the old size 7. The source
    // count and data must survive the growth of the same array, so a[13] repeats a[6].
    EXPECT_EQ(a.Append(a), 7);  // appending the array to itself doubles it
    EXPECT_EQ(a.GetSize(), 14);
    EXPECT_EQ(a[13], 7);
    a.SetSize(2);
    EXPECT_EQ(Values(a), (std::vector<int>{4, 3}));
    CArray<int, int> b;
    b.Copy(a);
    b.InsertAt(0, &a);
    EXPECT_EQ(Values(b), (std::vector<int>{4, 3, 4, 3}));
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.GetAt(2); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.SetAt(-1, 0); }));
    // The start index is valid, but two elements from index 1 would reach index 2 in an array of
    // two. The whole call is refused, and the comparison below confirms that none of the refused
    // calls changed the contents.
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.RemoveAt(1, 2); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { a.SetSize(-1); }));
    EXPECT_EQ(Values(a), (std::vector<int>{4, 3}));
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
}

TEST(Collections, ListPositionsWalkInsertAndRemove)
{
    CStringList list;
    list.AddTail("b");
    list.AddHead("a");
    // A position stays usable while neighbours are added, so both inserts below can refer to "c"
    // and the list becomes a, b, b2, c, d.
    POSITION c = list.AddTail("c");
    list.InsertBefore(c, "b2");
    list.InsertAfter(c, "d");
    std::vector<std::string> seen;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        // GetNext returns the current element and moves pos on, so the element's own position has
        // to be saved first to remove it later.
        POSITION here = pos;
        const CString& s = list.GetNext(pos);
        // The text is copied before a possible removal, since s refers to the element inside the
        // list.
        seen.emplace_back(static_cast<const char*>(s));
        if (s == "b2")
            list.RemoveAt(here);  // removing the element just passed keeps the walk valid
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "b2", "c", "d"}));
    EXPECT_EQ(list.GetCount(), 4);
    std::vector<std::string> back;
    for (POSITION pos = list.GetTailPosition(); pos;)
        back.emplace_back(static_cast<const char*>(list.GetPrev(pos)));
    EXPECT_EQ(back, (std::vector<std::string>{"d", "c", "b", "a"}));
    EXPECT_EQ(list.GetAt(list.Find("c")), "c");
    EXPECT_EQ(list.Find("zz"), nullptr);
    EXPECT_EQ(list.Find("a", list.GetHeadPosition()), nullptr);  // the search starts after it
    EXPECT_EQ(list.GetAt(list.FindIndex(1)), "b");
    // The list holds 4 elements, so the valid indexes are 0 to 3 and the count itself already
    // gives null.
    EXPECT_EQ(list.FindIndex(4), nullptr);
    EXPECT_EQ(list.RemoveHead(), "a");
    EXPECT_EQ(list.RemoveTail(), "d");
    EXPECT_EQ(list.GetHead(), "b");
    EXPECT_EQ(list.GetTail(), "c");
    CStringList other;
    other.AddTail("x");
    other.AddTail("y");
    // The other list is copied in its own order and is left intact, which lets it be added twice.
    // The result is x, y, b, c, x, y; inserting its elements one by one at the head would put "y"
    // first.
    list.AddHead(&other);
    list.AddTail(&other);
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list.GetHead(), "x");
    EXPECT_EQ(list.GetTail(), "y");
    list.RemoveAll();
    EXPECT_TRUE(ThrowsInvalidArg([&] { list.RemoveHead(); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { list.GetTail(); }));
    EXPECT_TRUE(ThrowsInvalidArg([&] { list.GetAt(nullptr); }));

    CPtrList parts(10);  // the pointer list of the hole parts
    // Both integers are 0, so the search can tell them apart only by address.
    int x = 0, y = 0;
    parts.AddTail(&x);
    parts.AddTail(&y);
    EXPECT_EQ(parts.GetAt(parts.Find(&y)), &y);
}

TEST(Collections, MapsLookUpSetAndWalk)
{
    CMapStringToPtr map;
    int one = 1, two = 2, three = 3;
    map.SetAt("One", &one);
    // Indexing with an absent key creates the entry and returns a reference to its value, which
    // the assignment then fills.
    map["Two"] = &two;
    map.SetAt("Three", &three);
    map.SetAt("One", &three);  // replaces
    void* found = nullptr;
    EXPECT_TRUE(map.Lookup("One", found));
    EXPECT_EQ(found, &three);
    EXPECT_FALSE(map.Lookup("one", found));  // keys are case-sensitive
    EXPECT_EQ(map.GetCount(), 3);
    // The walk promises no order, so the pairs go into a sorted map before they are compared.
    std::map<std::string, void*> walked;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        CString key;
        void* value;
        // Advances pos to the next entry before returning, and copies the key out, so the loop
        // body may remove this entry and still use its key.
        map.GetNextAssoc(pos, key, value);
        walked[static_cast<const char*>(key)] = value;
        if (key == "Two")
            map.RemoveKey(key);  // the walk goes on after removing the entry it just gave
    }
    // All three entries were visited although "Two" was removed on the way, which is why the map
    // itself now holds only two.
    EXPECT_EQ(walked, (std::map<std::string, void*>{{"One", &three}, {"Three", &three}, {"Two", &two}}));
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_FALSE(map.RemoveKey("Two"));
    map.RemoveAll();
    EXPECT_TRUE(map.IsEmpty());

    CMapWordToPtr words;
    words[7] = &one;
    EXPECT_TRUE(words.Lookup(7, found));
    EXPECT_FALSE(words.Lookup(8, found));
    CMapPtrToPtr ptrs;
    ptrs.SetAt(&one, &two);
    EXPECT_TRUE(ptrs.Lookup(&one, found));
    EXPECT_EQ(found, &two);
}

TEST(Collections, StoredFormsAreCountThenElements)
{
    CStringArray strings;
    strings.Add("ab");
    strings.Add("");
    CDWordArray dwords;
    dwords.Add(1);
    dwords.Add(0xFFFFFFFFu);
    CWordArray words;
    words.Add(0x0102);
    CByteArray bytes;
    bytes.Add(7);
    CStringList stringList;
    stringList.AddTail("z");
    // Each row pairs a filled collection with its expected bytes and a maker for an empty one of
    // the same class. The count comes first as a low-byte-first WORD; a string is a length byte
    // and its characters, so "ab" and "" give 2, 'a', 'b', 0. Likewise the WORD 0x0102 is stored
    // as 0x02, 0x01.
    struct Case {
        CObject* collection;
        std::vector<BYTE> stored;
        std::function<CObject*()> fresh;
    } cases[] = {
        {&strings, {2, 0, 2, 'a', 'b', 0}, [] { return new CStringArray; }},
        {&dwords, {2, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, [] { return new CDWordArray; }},
        {&words, {1, 0, 0x02, 0x01}, [] { return new CWordArray; }},
        {&bytes, {1, 0, 7}, [] { return new CByteArray; }},
        {&stringList, {1, 0, 1, 'z'}, [] { return new CStringList; }},
    };
    for (const Case& c : cases) {
        const char* name = c.collection->GetRuntimeClass()->m_lpszClassName;
        EXPECT_EQ(Store(*c.collection), c.stored) << name;
        std::unique_ptr<CObject> back(c.fresh());
        Load(c.stored, *back);
        // Storing the loaded copy again compares contents without needing an equality test for
        // every collection type.
        EXPECT_EQ(Store(*back), c.stored) << name;
    }
}

TEST(Collections, ObjectArrayStoresReferencesAndDistrustsItsCount)
{
    TItem a(0x1234);
    CObArray array;
    array.Add(&a);
    array.Add(nullptr);
    array.Add(&a);
    // The count 3 leads. The first &a is written in full, with its class name and the value 0x1234
    // as 0x34, 0x12. The null pointer takes two zero bytes, and the second &a becomes a short
    // reference, 2, to the object already written, because the class took number 1.
    std::vector<BYTE> want = {3, 0, 0xFF, 0xFF, 1, 0, 5, 0, 'T', 'I', 't', 'e', 'm', 0x34, 0x12, 0, 0, 2, 0};
    EXPECT_EQ(Store(array), want);
    CObArray back;
    Load(want, back);
    ASSERT_EQ(back.GetSize(), 3);
    // Loading creates the object on the heap, and the array does not delete its elements. Entries
    // 0 and 2 are the same object, so exactly one owner is needed; a second would delete it twice.
    std::unique_ptr<CObject> owned(back[0]);
    EXPECT_EQ(back[2], back[0]);
    EXPECT_EQ(back[1], nullptr);
    EXPECT_EQ(static_cast<TItem*>(back[0])->value, 0x1234);

    // A count far beyond the data: the loading ends at the data, with no huge allocation.
    std::vector<BYTE> lying = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0};
    CObArray partial;
    // Two bytes follow the count, enough for one null reference. The second element finds no data
    // and throws, and the array keeps the one element it had read.
    int cause = tkx::test::CauseOf<CArchiveException>([&] { Load(lying, partial); });
    EXPECT_EQ(cause, CArchiveException::endOfFile);
    EXPECT_EQ(partial.GetSize(), 1);
    EXPECT_EQ(partial[0], nullptr);
    CDWordArray numbers;
    std::vector<BYTE> lyingNumbers = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0};
    EXPECT_EQ(tkx::test::CauseOf<CArchiveException>([&] { Load(lyingNumbers, numbers); }), CArchiveException::endOfFile);
    // The four bytes after the count make up one DWORD, so a single number arrives before the data
    // ends.
    EXPECT_EQ(numbers.GetSize(), 1);
}
