// ZByteBuffer: copying, and its archive form written to and read from real files, including
// stored sizes that the data cannot hold.
#include <gtest/gtest.h>

#include <vector>

#include "TempDir.h"
#include "foundation/core/ZByteBuffer.h"
#include "platform/afx/Archive.h"

using tkx::test::TempDir;

namespace {

// Exercises the buffer's ownership of its bytes and its archive form, through real files and a
// memory file. Pattern makes repeatable content from a size and a seed, and Holds compares a
// buffer with such content. ArchiveCause turns a thrown archive exception into a number, and
// LoadCause uses it to load one buffer from a file of given bytes, so malformed inputs can be
// listed in a table.
std::vector<BYTE> Pattern(DWORD size, BYTE seed)
{
    std::vector<BYTE> bytes(size);
    for (DWORD i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>(seed + i * 7);
    return bytes;
}

bool Holds(const ZByteBuffer& buffer, const std::vector<BYTE>& bytes)
{
    if (buffer.GetSize() != bytes.size())
        return false;
    // An empty buffer must have a null pointer as well as size 0; a block left behind would fail
    // here.
    return bytes.empty() ? buffer.GetData() == nullptr : std::equal(bytes.begin(), bytes.end(), buffer.GetData());
}

// Runs `load`; the cause of the archive exception it raises, or -1 when it raises none.
template <typename Load>
int ArchiveCause(Load load)
{
    try {
        load();
    } catch (CArchiveException* e) {
        // The cause is copied out first, because Delete frees the exception object.
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

// Loads one buffer from a file holding exactly `bytes`.
int LoadCause(const std::string& path, const std::vector<unsigned char>& bytes, ZByteBuffer& buffer)
{
    tkx::test::WriteFile(path, bytes);
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    return ArchiveCause([&] { ar >> buffer; });
}

}  // namespace

TEST(ZByteBuffer, SetCopyAndAssign)
{
    const std::vector<BYTE> bytes = Pattern(10, 3);
    ZByteBuffer empty(bytes.data(), 0);
    EXPECT_TRUE(Holds(empty, {}));
    EXPECT_TRUE(empty.Set(bytes.data(), 0));
    EXPECT_TRUE(Holds(empty, {}));

    ZByteBuffer a(bytes.data(), 10);
    EXPECT_TRUE(Holds(a, bytes));
    EXPECT_NE(a.GetData(), bytes.data());
    // Assigning through a reference is still a self-assignment, but avoids the warning that
    // compilers can give for a = a. An assignment that freed its own block before copying would
    // lose the bytes.
    ZByteBuffer& self = a;
    a = self;
    EXPECT_TRUE(Holds(a, bytes));

    ZByteBuffer b(a);
    ZByteBuffer c(2);
    c = a;
    // Freeing the source after both copies shows that b and c own blocks of their own.
    a.Free();
    EXPECT_TRUE(Holds(a, {}));
    EXPECT_TRUE(Holds(b, bytes));
    EXPECT_TRUE(Holds(c, bytes));
    EXPECT_NE(b.GetData(), c.GetData());

    EXPECT_EQ(c.Alloc(0), nullptr);
    EXPECT_EQ(c.GetSize(), 0u);
    EXPECT_NE(c.Alloc(5), nullptr);
    EXPECT_EQ(c.GetSize(), 5u);
}

TEST(ZByteBuffer, ArchiveFormIsSizeThenBytes)
{
    TempDir dir;
    {
        CFile file((dir / "b.bin").c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        // The empty buffer still writes its size word, hence the four leading zeros expected
        // below. The explicit 3 leaves out the literal's terminating zero.
        ar << ZByteBuffer() << ZByteBuffer(reinterpret_cast<const BYTE*>("\x01\x02\x03"), 3);
        ar.Close();
    }
    EXPECT_EQ(tkx::test::ReadFile(dir / "b.bin"),
              (std::vector<unsigned char>{0, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3}));
}

TEST(ZByteBuffer, RoundTripsAcrossTheArchiveBuffer)
{
    // Sizes below, at and beyond the archive's 4,096-byte buffer, one after another, so that
    // every load starts with bytes the archive has already read ahead.
    const DWORD sizes[] = {0, 3, 4096, 1, 5000, 4095, 0, 70000};
    TempDir dir;
    {
        CFile file((dir / "many.bin").c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        BYTE seed = 1;
        for (DWORD size : sizes) {
            // The seed advances with each size, and the loading loop counts it the same way, so
            // both sides build the same pattern for each buffer.
            std::vector<BYTE> bytes = Pattern(size, seed++);
            ar << ZByteBuffer(bytes.data(), size);
        }
        // A value after the last buffer shows that the loads consumed exactly what was stored; a
        // load that took one byte too many or too few would shift it.
        ar << static_cast<DWORD>(0xC0FFEE);
        ar.Close();
    }
    CFile file((dir / "many.bin").c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    BYTE seed = 1;
    // Starts with 9 bytes and is reused for each load. The first stored size is 0, so that load
    // must drop the old contents.
    ZByteBuffer buffer(9);
    for (DWORD size : sizes) {
        ar >> buffer;
        EXPECT_TRUE(Holds(buffer, Pattern(size, seed++))) << size;
    }
    DWORD marker = 0;
    ar >> marker;
    EXPECT_EQ(marker, 0xC0FFEEu);
}

TEST(ZByteBuffer, StoredSizeBeyondTheDataIsAnEndOfFile)
{
    TempDir dir;
    // The second case announces 4 bytes and supplies 3. The third announces 4,294,967,280 and also
    // supplies 3, and the last announces 4,294,967,295 with nothing after it.
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"size word cut short", {5, 0}},
        {"one byte missing", {4, 0, 0, 0, 1, 2, 3}},
        {"huge size", {0xF0, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
        {"largest size", {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        // Starts with 4 bytes, so the check after the load proves that a failed load empties the
        // buffer.
        ZByteBuffer buffer(4);
        EXPECT_EQ(LoadCause(dir / "bad.bin", c.bytes, buffer), CArchiveException::endOfFile) << c.name;
        EXPECT_TRUE(Holds(buffer, {})) << c.name;
    }
    ZByteBuffer exact;
    EXPECT_EQ(LoadCause(dir / "ok.bin", {2, 0, 0, 0, 9, 8}, exact), -1);
    EXPECT_TRUE(Holds(exact, {9, 8}));
}

TEST(ZByteBuffer, LoadsFromAMemoryFile)
{
    // The first buffer takes 4 + 2 = 6 bytes. The second announces 7 bytes with only one left, so
    // it must fail even though the first loaded well.
    BYTE stored[] = {2, 0, 0, 0, 0xAA, 0xBB, 7, 0, 0, 0, 1};
    CMemFile file(stored, sizeof stored);
    CArchive ar(&file, CArchive::load);
    ZByteBuffer first;
    ar >> first;
    EXPECT_TRUE(Holds(first, {0xAA, 0xBB}));
    ZByteBuffer second;
    EXPECT_EQ(ArchiveCause([&] { ar >> second; }), CArchiveException::endOfFile);
    EXPECT_TRUE(Holds(second, {}));
}
