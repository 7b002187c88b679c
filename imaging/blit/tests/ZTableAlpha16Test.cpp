// The alpha table: the integer blend identity for every entry, the process-wide instance
// and the stored record with its checks.
#include <gtest/gtest.h>

#include "TempDir.h"
#include "imaging/blit/ZTableAlpha16.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "platform/afx/tests/support/CauseOf.h"

using namespace tkx::test;

namespace {

// Recomputes each table entry from the blend formula and checks it against what Build, the shared
// instance or a loaded record supplies. A table is a run of levels of 1024 bytes, each with 32
// rows for the source and 32 columns for the destination, so an entry lies at level * 1024 +
// source * 32 + destination. The record tests put a header of version, level bits and size before
// those bytes and load it through an archive, expecting either the same table or an empty one.
void ExpectIdentity(const ZTableAlpha16& t, DWORD bits)
{
    DWORD levels = DWORD(1) << bits;
    ASSERT_EQ(t.GetLevelBits(), bits);
    ASSERT_EQ(t.GetSize(), levels * 1024);
    for (DWORD a = 0; a < levels; ++a)
        for (DWORD s = 0; s < 32; ++s)
            for (DWORD d = 0; d < 32; ++d)
                ASSERT_EQ(t.GetTable()[a * 1024 + s * 32 + d], (s * a + d * (levels - a)) >> bits)
                    << "level " << a << " source " << s << " destination " << d;
}

TEST(ZTableAlpha16, EveryEntryIsTheIntegerBlend)
{
    // Eight bits is the largest size accepted, giving 256 levels. Zero bits gives a single level
    // that returns the destination.
    for (DWORD bits = 0; bits <= 8; ++bits) {
        SCOPED_TRACE(bits);
        ZTableAlpha16 t;
        t.Build(bits);
        ExpectIdentity(t, bits);
    }
    ZTableAlpha16 t;
    t.Build(5);
    // Level 16 of 32 halves: 31 over 0 and 0 over 31 both give 15; level 0 keeps d.
    EXPECT_EQ(t.GetLevel(16)[31 * 32 + 0], 15);
    EXPECT_EQ(t.GetLevel(16)[0 * 32 + 31], 15);
    for (DWORD s = 0; s < 32; ++s)
        EXPECT_EQ(t.GetLevel(0)[s * 32 + 9], 9);
    // Levels run from 0 to 31, so 32 is already outside. The source therefore never gets full
    // weight: at level 31, 31 over 0 gives 961 / 32 = 30.
    EXPECT_EQ(t.GetLevel(32), nullptr);
    // A refused size also discards the five-bit table built before it.
    t.Build(9);
    EXPECT_EQ(t.GetTable(), nullptr);
    EXPECT_EQ(t.GetSize(), 0u);
    EXPECT_EQ(t.GetLevel(0), nullptr);
}

TEST(ZTableAlpha16, InstanceHas32Levels)
{
    ZTableAlpha16* t = ZTableAlpha16::GetInstance();
    EXPECT_EQ(ZTableAlpha16::GetInstance(), t);
    ExpectIdentity(*t, 5);
    ZTableAlpha16::ReleaseInstance();
    ZTableAlpha16::ReleaseInstance();
    // A new instance is made after the release, so the pointer is fetched again instead of reusing
    // the old one.
    t = ZTableAlpha16::GetInstance();
    ExpectIdentity(*t, 5);
    EXPECT_STREQ(t->GetRuntimeClass()->m_lpszClassName, "ZTableAlpha16");
    EXPECT_EQ(t->GetRuntimeClass()->m_wSchema, VERSIONABLE_SCHEMA | 277);
}

// The size in the header and the number of filler bytes after it are separate, so a record can
// promise more than it holds.
std::vector<unsigned char> Record(DWORD bits, DWORD size, size_t bytes)
{
    std::vector<unsigned char> r;
    for (DWORD v : {277u, bits, size})
        for (int i = 0; i < 4; ++i)
            r.push_back(static_cast<unsigned char>(v >> (8 * i)));
    r.resize(12 + bytes, 0x11);
    return r;
}

// Gives the cause of the archive exception, or -1 when loading ends without one.
int Load(const std::string& path, ZTableAlpha16& t)
{
    return CauseOf<CArchiveException>([&] {
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        t.Serialize(ar);
    });
}

TEST(ZTableAlpha16, RecordRoundTrip)
{
    TempDir dir;
    ZTableAlpha16 t;
    t.Build(3);
    {
        CFile file((dir / "table").c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        t.Serialize(ar);
        ar.Close();
    }
    std::vector<unsigned char> bytes = ReadFile(dir / "table");
    ASSERT_EQ(bytes.size(), 12u + 8 * 1024);
    EXPECT_EQ(bytes, [&] {
        std::vector<unsigned char> want = Record(3, 8192, 0);
        want.insert(want.end(), t.GetTable(), t.GetTable() + t.GetSize());
        return want;
    }());
    ZTableAlpha16 loaded;
    // Starts from a table of another size, so loading has to replace both the bytes and the level
    // count.
    loaded.Build(1);
    EXPECT_EQ(Load(dir / "table", loaded), -1);
    ExpectIdentity(loaded, 3);
}

TEST(ZTableAlpha16, BadRecordsLeaveTheTableEmpty)
{
    TempDir dir;
    // A complete record whose numbers disagree loads quietly as empty, while one that runs out of
    // data throws. Two level bits need 4096 bytes, not 3072. With 31 bits the product wraps to 0
    // in 32 bits and would match the stored size, so the level bits need a limit of their own.
    struct Row {
        const char* what;
        DWORD bits, size;
        size_t bytes;
        int cause;
    } rows[] = {
        {"a level short", 2, 3 * 1024, 3 * 1024, -1},
        {"nine level bits", 9, 512 * 1024, 512 * 1024, -1},
        {"level bits beyond any shift", 40, 1024, 1024, -1},
        {"a size that wraps", 31, 0, 0, -1},
        {"a size beyond the data", 8, 1u << 30, 100, CArchiveException::endOfFile},
        {"the table cut short", 5, 32 * 1024, 1000, CArchiveException::endOfFile},
        {"no table at all", 5, 32 * 1024, 0, CArchiveException::endOfFile},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        WriteFile(dir / "bad", Record(r.bits, r.size, r.bytes));
        ZTableAlpha16 t;
        // Filled first, so the empty table afterwards is the work of the load.
        t.Build(5);
        EXPECT_EQ(Load(dir / "bad", t), r.cause);
        EXPECT_EQ(t.GetTable(), nullptr);
        EXPECT_EQ(t.GetSize(), 0u);
        EXPECT_EQ(t.GetLevelBits(), 0u);
    }
}

}  // namespace
