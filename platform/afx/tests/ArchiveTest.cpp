// CArchive: the stored bytes of values, strings, counts and object references, reading them
// back, corrupt records, the flush rule of a loading archive and files shorter than the buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/afx/Afx.h"
#include "platform/afx/tests/support/CauseOf.h"

using tkx::test::ReadFile;
using tkx::test::TempDir;
using tkx::test::WriteFile;

namespace archive_test {

// A plain serial class (schema 1, not versionable) that counts its live objects.
class TPoint : public CObject {
    DECLARE_SERIAL(TPoint)
public:
    // CreateObject, which IMPLEMENT_SERIAL defines, runs this constructor, so objects made during
    // loading are counted as well. Each constructor must raise the count that the destructor
    // lowers.
    TPoint() { ++live; }
    TPoint(LONG x_, LONG y_) : x(x_), y(y_) { ++live; }
    ~TPoint() override { --live; }
    void Serialize(CArchive& ar) override
    {
        // Both branches must keep the same field order, because the record holds only the two
        // values, with nothing to tell them apart.
        if (ar.IsStoring())
            ar << x << y;
        else
            ar >> x >> y;
    }
    LONG x = 0, y = 0;
    static int live;
};
int TPoint::live = 0;

// A versionable class holding a name and an owned child object.
class TNode : public CObject {
    DECLARE_SERIAL(TNode)
public:
    TNode() { ++live; }
    ~TNode() override
    {
        // The node owns its child, so deleting the outermost node frees a whole chain. A null
        // child is harmless to delete.
        delete child;
        --live;
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << name;
            // The child goes out as an object reference, so a null child is stored as the 16-bit
            // value 0.
            ar << child;
        } else {
            // The schema is asked for twice on purpose: the first answer must be the stored schema
            // and the second UINT(-1), which the tests check through these two fields.
            schemaSeen = ar.GetObjectSchema();
            schemaAgain = ar.GetObjectSchema();
            ar >> name;
            ar >> child;
        }
    }
    CString name;
    CObject* child = nullptr;
    UINT schemaSeen = 0, schemaAgain = 0;
    static int live;
};
int TNode::live = 0;

// Loads a child that may fail, swallows the failure, then reads one more reference.
class TCatcher : public CObject {
    DECLARE_SERIAL(TCatcher)
public:
    void Serialize(CArchive& ar) override
    {
        // Nothing is stored for this class; the test that uses it builds the bytes by hand.
        if (ar.IsStoring())
            return;
        try {
            ar >> first;
        } catch (CException* e) {
            // The exception arrives by pointer, so the handler that swallows it must also release
            // it.
            e->Delete();
        }
        // This read stands outside the try block, so its failure leaves Serialize and reaches the
        // test.
        ar >> second;
    }
    CObject* first = nullptr;
    CObject* second = nullptr;
};

// The macros define each class's record and add it to the class list at static initialisation, so
// that it can be found by name. The listed name is the bare macro argument, "TPoint", without the
// namespace, and the expected bytes spell it that way.
IMPLEMENT_SERIAL(TPoint, CObject, 1)
IMPLEMENT_SERIAL(TNode, CObject, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(TCatcher, CObject, 0)

}  // namespace archive_test

using archive_test::TCatcher;
using archive_test::TNode;
using archive_test::TPoint;

namespace {

// Builds expected bytes: little-endian values, raw text, class headers.
struct Bytes {
    std::vector<BYTE> v;
    Bytes& u8(BYTE b)
    {
        v.push_back(b);
        return *this;
    }
    // Low byte first: u16(0x0203) appends 03 02. u32 builds on this by sending the low word first.
    Bytes& u16(WORD w) { return u8(static_cast<BYTE>(w)).u8(static_cast<BYTE>(w >> 8)); }
    Bytes& u32(DWORD d) { return u16(static_cast<WORD>(d)).u16(static_cast<WORD>(d >> 16)); }
    Bytes& raw(const std::string& s)
    {
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& cls(WORD schema, const std::string& name)
    {
        // A new class is announced by 0xFFFF, then its schema, the name length and the name
        // without a terminator. cls(1, "TPoint") gives FF FF 01 00 06 00 and six letters, 12 bytes
        // in all.
        return u16(0xFFFF).u16(schema).u16(static_cast<WORD>(name.size())).raw(name);
    }
    Bytes& point(LONG x, LONG y) { return u32(static_cast<DWORD>(x)).u32(static_cast<DWORD>(y)); }
};

std::vector<BYTE> Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        // The archive is closed inside its own scope, before the file is measured and read, so
        // that no bytes are still waiting in its buffer.
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    std::vector<BYTE> out(file.GetLength());
    // Writing left the file position at the end, so it must go back to the start for the read to
    // return anything.
    file.SeekToBegin();
    file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

void Load(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& read)
{
    // The input is const and CMemFile works on a writable buffer, so it gets a copy. The copy is
    // declared first and therefore outlives both the file and the archive, even when read throws.
    std::vector<BYTE> copy(bytes);
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    read(ar);
}

int ArchiveCause(const std::function<void()>& f) { return tkx::test::CauseOf<CArchiveException>(f); }

}  // namespace

TEST(Archive, ValuesAreLittleEndianFieldByField)
{
    auto bytes = Store([](CArchive& ar) {
        ar << static_cast<BYTE>(0x01) << static_cast<WORD>(0x0203) << static_cast<LONG>(-2) << static_cast<DWORD>(0x04050607u)
           << static_cast<short>(-1) << 'c' << 1.0f << 2.0 << static_cast<LONGLONG>(-3) << static_cast<ULONGLONG>(0x0102030405060708ull);
    });
    Bytes want;
    // Negative values appear as their two's complement bits, so -2 as a LONG is 0xFFFFFFFE. 1.0f
    // is the IEEE pattern 0x3F800000.
    want.u8(0x01).u16(0x0203).u32(0xFFFFFFFEu).u32(0x04050607u).u16(0xFFFF).u8('c').u32(0x3F800000u);
    // Eight-byte values are spelled low half first: 2.0 is 0x4000000000000000, hence 0 and then
    // 0x40000000.
    want.u32(0).u32(0x40000000u).u32(0xFFFFFFFDu).u32(0xFFFFFFFFu).u32(0x05060708u).u32(0x01020304u);
    EXPECT_EQ(bytes, want.v);
    Load(bytes, [](CArchive& ar) {
        BYTE b;
        WORD w;
        LONG l;
        DWORD d;
        short s;
        char c;
        float f;
        double g;
        LONGLONG ll;
        ULONGLONG ull;
        ar >> b >> w >> l >> d >> s >> c >> f >> g >> ll >> ull;
        EXPECT_EQ(b, 1);
        EXPECT_EQ(w, 0x0203);
        EXPECT_EQ(l, -2);
        EXPECT_EQ(d, 0x04050607u);
        EXPECT_EQ(s, -1);
        EXPECT_EQ(c, 'c');
        EXPECT_EQ(f, 1.0f);
        EXPECT_EQ(g, 2.0);
        EXPECT_EQ(ll, -3);
        EXPECT_EQ(ull, 0x0102030405060708ull);
        // The ten values used up all 42 bytes, so one more byte must fail.
        EXPECT_EQ(ArchiveCause([&] { ar >> b; }), CArchiveException::endOfFile);
    });
}

TEST(Archive, StringLengthFormsAtEachBoundary)
{
    // The prefix grows with the length: one byte up to 254, then 0xFF and a 16-bit length, then
    // 0xFF, 0xFFFF and a 32-bit length. The cases sit on both sides of each change.
    struct Case {
        DWORD length;
        Bytes prefix;
    } cases[] = {
        {0, Bytes().u8(0)},
        {254, Bytes().u8(0xFE)},
        {255, Bytes().u8(0xFF).u16(255)},
        {65533, Bytes().u8(0xFF).u16(0xFFFD)},
        {65534, Bytes().u8(0xFF).u16(0xFFFF).u32(0xFFFE)},  // 0xFFFE takes the 32-bit form
        {65535, Bytes().u8(0xFF).u16(0xFFFF).u32(0xFFFF)},
        {70000, Bytes().u8(0xFF).u16(0xFFFF).u32(70000)},
    };
    for (const Case& c : cases) {
        std::string text(c.length, 'k');
        // Every 97th letter is changed so that a lost or shifted block is likely to show: at i =
        // 97 the letter is 'a' + 19 = 't'. No character is zero, so the CString built from c_str()
        // keeps the full length.
        for (size_t i = 0; i < text.size(); i += 97)
            text[i] = static_cast<char>('a' + i % 26);
        CString s(text.c_str());
        auto bytes = Store([&](CArchive& ar) { ar << s; });
        std::vector<BYTE> want = c.prefix.v;
        want.insert(want.end(), text.begin(), text.end());
        EXPECT_EQ(bytes, want) << c.length;
        Load(bytes, [&](CArchive& ar) {
            CString back;
            ar >> back;
            EXPECT_EQ(back, s) << c.length;
        });
    }
}

TEST(Archive, CountFormsAtTheEscape)
{
    // 0xFFFF announces a 32-bit count, so the count 0xFFFF itself needs the long form, while
    // 0xFFFE still fits in two bytes. String lengths differ here: they switch one value earlier.
    struct Case {
        DWORD count;
        Bytes bytes;
    } cases[] = {
        {0, Bytes().u16(0)},
        {0xFFFE, Bytes().u16(0xFFFE)},
        {0xFFFF, Bytes().u16(0xFFFF).u32(0xFFFF)},
        {0x12345, Bytes().u16(0xFFFF).u32(0x12345)},
    };
    for (const Case& c : cases) {
        auto bytes = Store([&](CArchive& ar) { ar.WriteCount(c.count); });
        EXPECT_EQ(bytes, c.bytes.v) << c.count;
        Load(bytes, [&](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), c.count); });
    }
}

TEST(Archive, ObjectReferencesUseClassTagsAndBackReferences)
{
    // Classes and objects share one run of indices starting at 1, in the order they are first met.
    // Two points of one class are needed to see the class header written once and then replaced by
    // a tag.
    TPoint a(1, 2), b(3, 4);
    TNode n;
    n.name = "Hole01";
    auto bytes = Store([&](CArchive& ar) {
        ar << &a;            // new class (index 1), object a (2)
        ar << &a;            // back reference to 2
        ar << &b;            // known class 0x8001, object b (3)
        ar << static_cast<CObject*>(nullptr);
        ar.WriteObject(&n);  // new class (4), object n (5), child null
    });
    Bytes want;
    // 0x8001 is the class bit 0x8000 with class index 1, and a new object of that class follows.
    // Without the bit, the 2 names object a again and no data follows it.
    want.cls(1, "TPoint").point(1, 2).u16(2).u16(0x8001).point(3, 4).u16(0);
    want.cls(2, "TNode").u8(6).raw("Hole01").u16(0);
    EXPECT_EQ(bytes, want.v);

    Load(bytes, [&](CArchive& ar) {
        TPoint *pa = nullptr, *pa2 = nullptr, *pb = nullptr;
        // Starts out non-null, so the check below proves that the stored null was really assigned.
        CObject* none = &a;
        ar >> pa >> pa2 >> pb >> none;
        // pa2 gets no owner because it is the same object as pa; a second owner would delete it
        // twice.
        std::unique_ptr<TPoint> ownA(pa), ownB(pb);
        ASSERT_NE(pa, nullptr);
        EXPECT_EQ(pa, pa2);
        EXPECT_EQ(pa->x, 1);
        EXPECT_EQ(pa->y, 2);
        ASSERT_NE(pb, nullptr);
        EXPECT_EQ(pb->x, 3);
        EXPECT_EQ(none, nullptr);
        std::unique_ptr<CObject> node(ar.ReadObject(RUNTIME_CLASS(TNode)));
        ASSERT_TRUE(node && node->IsKindOf(RUNTIME_CLASS(TNode)));
        auto* tn = static_cast<TNode*>(node.get());
        EXPECT_EQ(tn->name, "Hole01");
        EXPECT_EQ(tn->schemaSeen, 2u);
        EXPECT_EQ(tn->schemaAgain, static_cast<UINT>(-1));  // once per object
    });
}

TEST(Archive, BigIndicesUseTheEscapeWithTheClassBit)
{
    std::vector<TPoint> filler(0x7FFD);  // indices 1..0x7FFD
    TPoint a(5, 6), b(7, 8);
    TNode c, d;
    auto bytes = Store([&](CArchive& ar) {
        // Mapping takes an index without writing a byte: the expected bytes start directly with
        // the class header of a.
        for (TPoint& p : filler)
            ar.MapObject(&p);
        ar << &a;  // class 0x7FFE, a 0x7FFF
        ar << &a;  // object escape
        ar << &b;  // class 0xFFFE tag, b 0x8000
        ar << &c;  // class 0x8001, c 0x8002
        ar << &d;  // class escape with bit 31
    });
    Bytes want;
    want.cls(1, "TPoint").point(5, 6);
    // Object index 0x7FFF equals the escape value itself, so it cannot be stored in 16 bits and
    // follows as a 32-bit number.
    want.u16(0x7FFF).u32(0x7FFF);
    // Class index 0x7FFE is the last that fits the short form: with the class bit it is 0xFFFE,
    // and the next would collide with the new-class tag 0xFFFF.
    want.u16(0xFFFE).point(7, 8);
    want.cls(2, "TNode").u8(0).u16(0);
    // In the long form the class bit moves to bit 31: 0x80000000 | 0x8001 = 0x80008001.
    want.u16(0x7FFF).u32(0x80008001u).u8(0).u16(0);
    EXPECT_EQ(bytes, want.v);

    Load(bytes, [&](CArchive& ar) {
        // Indices follow from the order of loading, so the loader must map just as many objects
        // first, or the stored references would point elsewhere.
        for (TPoint& p : filler)
            ar.MapObject(&p);
        CObject *ra, *ra2, *rb, *rc, *rd;
        ar >> ra >> ra2 >> rb >> rc >> rd;
        std::unique_ptr<CObject> own[] = {std::unique_ptr<CObject>(ra), std::unique_ptr<CObject>(rb),
                                          std::unique_ptr<CObject>(rc), std::unique_ptr<CObject>(rd)};
        EXPECT_EQ(ra, ra2);
        EXPECT_EQ(static_cast<TPoint*>(rb)->x, 7);
        EXPECT_TRUE(rd->IsKindOf(RUNTIME_CLASS(TNode)));
        EXPECT_NE(rc, rd);
    });
}

TEST(Archive, CorruptRecordsGiveArchiveExceptionsAndLeakNothing)
{
    std::string name64(64, 'N');
    std::string name63(63, 'N');
    // A complete, valid record: class index 1, object index 2. Cases that put something after it
    // test the second read against these two indices.
    Bytes point = Bytes().cls(1, "TPoint").point(1, 2);
    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
        const CRuntimeClass* expected;  // for every read but a leading plain one
        bool plainFirst;
    } cases[] = {
        {"empty", Bytes(), CArchiveException::endOfFile, nullptr, false},
        {"half a tag", Bytes().u8(0xFF), CArchiveException::endOfFile, nullptr, false},
        {"no name length", Bytes().u16(0xFFFF).u16(1), CArchiveException::endOfFile, nullptr, false},
        {"name cut", Bytes().u16(0xFFFF).u16(1).u16(6).raw("TPo"), CArchiveException::endOfFile, nullptr, false},
        {"data cut", Bytes().cls(1, "TPoint").u32(1).u16(0), CArchiveException::endOfFile, nullptr, false},
        {"object index absent", Bytes().u16(5), CArchiveException::badIndex, nullptr, false},
        {"class index absent", Bytes().u16(0x8003), CArchiveException::badIndex, nullptr, false},
        {"class index zero", Bytes().u16(0x8000), CArchiveException::badIndex, nullptr, false},
        {"big class index absent", Bytes().u16(0x7FFF).u32(0x90000000u), CArchiveException::badIndex, nullptr, false},
        {"big object index absent", Bytes().u16(0x7FFF).u32(0x7FFFFFFFu), CArchiveException::badIndex, nullptr, false},
        {"class index used as object", Bytes(point).u16(1), CArchiveException::badIndex, nullptr, false},
        {"object index used as class", Bytes(point).u16(0x8002).point(0, 0), CArchiveException::badIndex, nullptr, false},
        {"unknown class", Bytes().cls(1, "TNoSuch").point(0, 0), CArchiveException::badClass, nullptr, false},
        {"dynamic-only class", Bytes().cls(0xFFFF, "CFileException"), CArchiveException::badClass, nullptr, false},
        {"name of 64 bytes", Bytes().cls(1, name64), CArchiveException::badClass, nullptr, false},
        {"name of 63 bytes", Bytes().cls(1, name63), CArchiveException::badClass, nullptr, false},
        {"zero inside the name", Bytes().cls(1, std::string("TPoint\0x", 8)), CArchiveException::badClass, nullptr, false},
        {"wrong schema, not versionable", Bytes().cls(2, "TPoint").point(0, 0), CArchiveException::badSchema, nullptr, false},
        {"unexpected class", Bytes(point), CArchiveException::badClass, RUNTIME_CLASS(TNode), false},
        {"back reference of another class", Bytes(point).u16(2), CArchiveException::badClass, RUNTIME_CLASS(TNode),
         true},
        {"huge string length", Bytes().cls(2, "TNode").u8(0xFF).u16(0xFFFF).u32(0xFFFFFFF0u).raw("short"),
         CArchiveException::endOfFile, nullptr, false},
        {"child cut short", Bytes().cls(7, "TNode").u8(1).raw("x").cls(1, "TPoint").u32(9), CArchiveException::endOfFile,
         nullptr, false},
    };
    for (const Case& c : cases) {
        // The first failing read ends the case by exception, and the unique_ptrs inside free what
        // earlier reads returned.
        int cause = ArchiveCause([&] {
            Load(c.bytes.v, [&](CArchive& ar) {
                // With plainFirst the first read passes null and accepts the point; the second
                // then names that same point while asking for a TNode, so the class check on back
                // references is what fails.
                std::unique_ptr<CObject> first(ar.ReadObject(c.plainFirst ? nullptr : c.expected));
                std::unique_ptr<CObject> second(ar.ReadObject(c.expected));
                std::unique_ptr<CObject> third(ar.ReadObject(c.expected));
            });
        });
        EXPECT_EQ(cause, c.cause) << c.what;
        // In cases such as "data cut" the object exists when its data runs out, but ReadObject has
        // not returned it. A count of zero therefore shows that the archive itself freed it.
        EXPECT_EQ(TPoint::live, 0) << c.what;
        EXPECT_EQ(TNode::live, 0) << c.what;
    }
}

TEST(Archive, VersionableClassAcceptsAnyStoredSchema)
{
    // The outer node's child is an inner node of the same, already met class.
    auto bytes = Bytes().cls(7, "TNode").u8(1).raw("a").u16(0x8001).u8(1).raw("b").u16(0);
    Load(bytes.v, [](CArchive& ar) {
        std::unique_ptr<CObject> outer(ar.ReadObject(RUNTIME_CLASS(TNode)));
        auto* n = static_cast<TNode*>(outer.get());
        // TNode is declared with schema 2, yet the stored 7 is accepted and handed over because
        // its record carries VERSIONABLE_SCHEMA.
        EXPECT_EQ(n->schemaSeen, 7u);
        ASSERT_NE(n->child, nullptr);
        auto* inner = static_cast<TNode*>(n->child);
        EXPECT_EQ(inner->name, "b");
        EXPECT_EQ(inner->schemaSeen, 7u);  // a known class keeps the schema stored with it
    });
    // The inner node was freed through its owner, the outer node.
    EXPECT_EQ(TNode::live, 0);
}

TEST(Archive, NestingIsBoundedAndAFailedObjectIsNeverNamedAgain)
{
    Bytes deep = Bytes().cls(2, "TNode").u8(0);
    // Each round adds a node as the child of the one before: a tag for known class 1 and an empty
    // name.
    for (int i = 0; i < 600; ++i)
        deep.u16(0x8001).u8(0);
    // The last child is null, so the bytes are well formed and only the depth of nesting can make
    // the load fail.
    deep.u16(0);
    EXPECT_EQ(ArchiveCause([&] { Load(deep.v, [](CArchive& ar) { delete ar.ReadObject(nullptr); }); }),
              CArchiveException::generic);
    EXPECT_EQ(TNode::live, 0);

    // The catcher (index 2) swallows the failure of its first child (a node, index 4, whose
    // own child is of an unknown class), then names index 4 again: that must fail, never hand
    // out the freed node.
    Bytes named = Bytes().cls(0, "TCatcher").cls(2, "TNode").u8(0).cls(1, "TNoSuch").u16(0x0004);
    int cause = ArchiveCause([&] { Load(named.v, [](CArchive& ar) { delete ar.ReadObject(nullptr); }); });
    EXPECT_EQ(cause, CArchiveException::badIndex);
}

TEST(Archive, CreatedObjectsListWhatALoaderMustFreeAfterAFailure)
{
    Bytes bytes = Bytes().cls(1, "TPoint").point(3, 4).cls(2, "TNode").u8(0).cls(1, "TNoSuch");
    Load(bytes.v, [](CArchive& ar) {
        // Counted as live too, but destroyed when the lambda ends, before the final checks.
        // Mapping it shifts the later indices, which does no harm because these bytes hold no back
        // reference.
        TPoint given;
        ar.MapObject(&given);  // mapped, not created: never listed
        CObject* first = ar.ReadObject(nullptr);
        // The node is created first, then its child's unknown class makes the load fail.
        EXPECT_EQ(ArchiveCause([&] { ar.ReadObject(nullptr); }), CArchiveException::badClass);
        std::vector<CObject*> created = ar.GetCreatedObjects();
        EXPECT_EQ(created, std::vector<CObject*>{first});  // the failed node is already gone
        // Being listed does not mean being owned by the archive: the caller deletes these objects,
        // and the final count would show any left over.
        for (CObject* object : created)
            delete object;
    });
    EXPECT_EQ(TNode::live, 0);
    EXPECT_EQ(TPoint::live, 0);
}

TEST(Archive, FlushOnLoadPutsTheFileWhereReadingStands)
{
    TempDir dir;
    // Larger than the 4096 bytes read ahead, so the later reads have to refill the buffer.
    std::vector<BYTE> data(10000);
    // Neighbouring bytes differ by 7 modulo 256, so a position that is off by one shows up.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<BYTE>(i * 7);
    WriteFile(dir / "big.bin", data);
    CFile file((dir / "big.bin").c_str(), CFile::modeRead | CFile::shareDenyWrite);
    CArchive ar(&file, CArchive::load);
    DWORD version;
    ar >> version;
    EXPECT_EQ(file.GetPosition(), 4096u);  // one buffer read ahead
    // Bytes still in the buffer count as left: 4092 buffered and 5904 still in the file make 9996.
    EXPECT_EQ(ar.GetBytesLeft(), 10000u - 4);
    // Gives back the 4092 unread bytes, so the file moves from 4096 to 4 and can be read directly.
    ar.Flush();
    EXPECT_EQ(file.GetPosition(), 4u);
    EXPECT_TRUE(ar.IsBufferEmpty());
    BYTE next;
    file.Read(&next, 1);
    EXPECT_EQ(next, data[4]);
    ar >> next;  // the archive goes on from the file's position
    EXPECT_EQ(next, data[5]);
    std::vector<BYTE> rest(20000);
    // More is asked for than remains. Bytes 0 to 5 are gone, so 9994 are returned without an
    // exception, and rest[9993] is data[9999].
    EXPECT_EQ(ar.Read(rest.data(), static_cast<UINT>(rest.size())), 10000u - 6);
    EXPECT_EQ(rest[0], data[6]);
    EXPECT_EQ(rest[9993], data[9999]);
    EXPECT_EQ(ar.GetBytesLeft(), 0u);
}

TEST(Archive, StoringFlushWritesTheBufferAndShortFilesLoad)
{
    TempDir dir;
    std::string path = dir / "short.bin";
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        // Declared after the file, so it is destroyed first and can still write into the open
        // file.
        CArchive ar(&file, CArchive::store);
        ar << static_cast<DWORD>(277) << static_cast<WORD>(8);
        // The six bytes written so far are still in the archive's buffer.
        EXPECT_EQ(file.GetLength(), 0u);
        ar.Flush();
        EXPECT_EQ(file.GetLength(), 6u);
        ar << static_cast<BYTE>(9);
        EXPECT_TRUE(ar.IsStoring());
        // Reading from a storing archive must fail by exception, and the byte written just before
        // must survive it.
        EXPECT_EQ(ArchiveCause([&] {
                      BYTE b;
                      ar >> b;
                  }),
                  CArchiveException::writeOnly);
    }  // the destructor writes the rest
    // 277 is 0x0115, hence 15 01 00 00; the WORD 8 gives 08 00, and the last byte is the 9 written
    // after the flush.
    EXPECT_EQ(ReadFile(path), (std::vector<unsigned char>{0x15, 0x01, 0, 0, 8, 0, 9}));
    CFile file(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    CArchive ar(&file, CArchive::load);
    DWORD v;
    WORD w;
    BYTE b;
    ar >> v >> w >> b;
    EXPECT_EQ(v, 277u);
    EXPECT_EQ(ar.GetFile(), &file);
    EXPECT_EQ(ArchiveCause([&] { ar >> b; }), CArchiveException::endOfFile);
    EXPECT_EQ(ArchiveCause([&] { ar << b; }), CArchiveException::readOnly);
}

TEST(Archive, ACallersBufferIsNeverUsedPastItsSize)
{
    // A buffer too small for the archive's largest single piece is left alone, not overrun.
    BYTE block[64];
    // The fill marks the surroundings: the archive is offered only bytes 24 to 39, leaving 24
    // guard bytes on each side.
    std::memset(block, 0xAB, sizeof block);
    TPoint a(1, 2);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store, 16, block + 24);
        // This comes to 61 bytes, 20 for the point with its class header and 41 for the string,
        // far more than the 16 offered.
        ar << &a << CString(std::string(40, 's').c_str());
        ar.Close();
    }
    for (size_t i = 0; i < 24; ++i)
        EXPECT_EQ(block[i], 0xAB) << i;
    for (size_t i = 40; i < sizeof block; ++i)
        EXPECT_EQ(block[i], 0xAB) << i;
    Bytes want;
    // The stored bytes must be the same as with an ordinary buffer, so leaving the small one alone
    // may not lose or reorder data.
    want.cls(1, "TPoint").point(1, 2).u8(40).raw(std::string(40, 's'));
    std::vector<BYTE> stored(file.GetLength());
    file.SeekToBegin();
    file.Read(stored.data(), static_cast<UINT>(stored.size()));
    EXPECT_EQ(stored, want.v);
}

TEST(Archive, TextLinesDropTheirLineEnds)
{
    auto bytes = Store([](CArchive& ar) {
        // WriteString adds neither a length nor a line end, so the stored bytes are exactly the
        // text given.
        ar.WriteString("first\r\nsecond\n");
        ar.WriteString("third");
    });
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first\r\nsecond\nthird");
    Load(bytes, [](CArchive& ar) {
        CString line;
        ASSERT_TRUE(ar.ReadString(line));
        EXPECT_EQ(line, "first");
        // Room for three characters and the terminator, so the second line is cut to "sec" and its
        // rest, "ond", stays for the next read.
        char buf[4];
        ASSERT_NE(ar.ReadString(buf, sizeof buf), nullptr);
        EXPECT_STREQ(buf, "sec");
        ASSERT_TRUE(ar.ReadString(line));
        EXPECT_EQ(line, "ond");
        ASSERT_TRUE(ar.ReadString(line));
        // The last line counts even without a line end. Only the reads after it report the end, by
        // FALSE or null and not by an exception.
        EXPECT_EQ(line, "third");
        EXPECT_FALSE(ar.ReadString(line));
        EXPECT_EQ(ar.ReadString(buf, sizeof buf), nullptr);
    });
}
