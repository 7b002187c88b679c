// Tests of ECourseCatalog: the newer record both ways, the older record with and without the
// type remap, the has-custom flag, and refused counts and short records.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/afx/tests/support/CauseOf.h"
#include "KelmCourseRecords.h"
#include "RecordBytes.h"
#include "course/info/ECourseCatalog.h"
#include "foundation/log/TKXLog.h"
#include "foundation/log/tests/support/TKXLogCapture.h"

using tkx::test::CauseOf;
using tkx::test::KelmCatalogBytes;
using tkx::test::KelmCatalogEntry;
using tkx::test::LoadRecord;
using tkx::test::RecordBytes;
using tkx::test::RecordImage;
using tkx::test::StoreRecord;

namespace {

using Entries = std::vector<std::pair<int, std::string>>;

// Leaves out `extra`, so tests that care about it check it separately.
Entries EntriesOf(const ECourseCatalog& c)
{
    Entries out;
    for (int i = 0; i < c.GetSize(); ++i)
        out.emplace_back(c.GetAt(i).type, std::string(c.GetAt(i).name));
    return out;
}

// Replaces the entries but does not touch the has-custom flag, even for type 1. What HasCustom()
// reports in these tests therefore comes from loads alone.
void Fill(ECourseCatalog& c, const Entries& entries)
{
    c.m_entries.SetSize(0);
    for (const auto& [type, name] : entries)
        c.m_entries.Add(ECatalogEntry{CString(name), type, 0});
}

// Goes through Serialize, so each store also covers its forwarding to SerializeHMO.
RecordImage Store(ECourseCatalog& c)
{
    return StoreRecord([&](CArchive& ar) { c.Serialize(ar); });
}

// Returns the number of bytes left unread, so 0 means that the record was used up exactly.
uint64_t LoadHMO(ECourseCatalog& c, const RecordImage& bytes)
{
    return LoadRecord(bytes, [&](CArchive& ar) { c.SerializeHMO(ar); });
}

uint64_t LoadKelm(ECourseCatalog& c, const RecordImage& bytes, bool remap)
{
    return LoadRecord(bytes, [&](CArchive& ar) { c.SerializeKelm(ar, remap); });
}

}  // namespace

TEST(CourseCatalog, EmptyCatalogStoresVersionAndZeroCount)
{
    ECourseCatalog c;
    EXPECT_FALSE(c.HasCustom());
    EXPECT_EQ(c.GetSize(), 0);
    // Six bytes: the 32-bit version 8, then a 16-bit count of 0, both low byte first.
    EXPECT_EQ(Store(c), (RecordImage{0x08, 0, 0, 0, 0, 0}));
}

TEST(CourseCatalog, NewerRecordGoldenBytesAndByteIdenticalRoundTrip)
{
    ECourseCatalog c;
    // 0x12345 does not fit the 16-bit type field, which shows that storing drops the high bits.
    Fill(c, {{1, "Oak"}, {0, "Rock"}, {0x12345, "Wide"}});
    // Version, i16 count, then per entry the type's low 16 bits and the archive string.
    const RecordImage golden =
        RecordBytes().U32(8).U16(3).U16(1).Str("Oak").U16(0).Str("Rock").U16(0x2345).Str("Wide").bytes;
    ASSERT_EQ(Store(c), golden);
    // Each string takes one length byte plus its characters: 4 + 2 + 6 + 7 + 7 = 26 bytes.
    EXPECT_EQ(golden.size(), 4u + 2 + (2 + 4) + (2 + 5) + (2 + 5));

    ECourseCatalog back;
    EXPECT_EQ(LoadHMO(back, golden), 0u);
    // 0x2345 has its sign bit clear, so widening it from 16 bits leaves it positive.
    EXPECT_EQ(EntriesOf(back), (Entries{{1, "Oak"}, {0, "Rock"}, {0x2345, "Wide"}}));
    for (int i = 0; i < back.GetSize(); ++i)
        EXPECT_EQ(back.GetAt(i).extra, 0);
    EXPECT_TRUE(back.HasCustom());
    EXPECT_EQ(Store(back), golden);
}

TEST(CourseCatalog, NewerLoadWidensTypesWithSignResizesAndNeverClearsCustom)
{
    ECourseCatalog c;
    // Three entries before a record of two: the load has to shrink the array, and the 99 in the
    // first `extra` must be overwritten with 0.
    Fill(c, {{5, "a"}, {6, "b"}, {7, "c"}});
    c.m_entries.ElementAt(0).extra = 99;
    // A version word that is not 8 is read and not checked.
    LoadHMO(c, RecordBytes().U32(277).U16(2).U16(0xFFFF).Str("neg").U16(1).Str("custom").bytes);
    // 0xFFFF is read into a signed 16-bit value, hence -1 and not 65535.
    EXPECT_EQ(EntriesOf(c), (Entries{{-1, "neg"}, {1, "custom"}}));
    EXPECT_EQ(c.GetAt(0).extra, 0);
    EXPECT_TRUE(c.HasCustom());

    // A later load without a type-1 entry keeps the flag; 0 entries empty the array.
    LoadHMO(c, RecordBytes().U32(8).U16(1).U16(0).Str("plain").bytes);
    EXPECT_EQ(EntriesOf(c), (Entries{{0, "plain"}}));
    EXPECT_TRUE(c.HasCustom());
    LoadHMO(c, RecordBytes().U32(8).U16(0).bytes);
    EXPECT_EQ(c.GetSize(), 0);
    EXPECT_TRUE(c.HasCustom());
}

// The flag follows the type after the remap, not the stored one. "Tree" alone goes from 1 to 0 and
// leaves it unset; adding "Rock", which goes from 0 to 1, sets it.
TEST(CourseCatalog, OlderRecordWithAndWithoutRemap)
{
    struct Case {
        std::vector<KelmCatalogEntry> stored;
        bool remap;
        Entries loaded;
        bool hasCustom;
    };
    const std::vector<Case> cases = {
        {{{1, "Tree"}, {0, "Rock"}}, false, {{1, "Tree"}, {0, "Rock"}}, true},
        {{{1, "Tree"}, {0, "Rock"}}, true, {{0, "Tree"}, {1, "Rock"}}, true},
        {{{1, "Tree"}}, true, {{0, "Tree"}}, false},
        {{{0, "Rock"}}, false, {{0, "Rock"}}, false},
        // Every type other than 1 becomes 1 under the remap, negative ones too.
        {{{5, "x"}, {-3, "y"}, {1, "z"}}, true, {{1, "x"}, {1, "y"}, {0, "z"}}, true},
        {{{-3, "y"}, {300, ""}}, false, {{-3, "y"}, {300, ""}}, false},
        {{}, true, {}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // A fresh catalog for each case, since a flag set by one load would carry over into the
        // next.
        ECourseCatalog c;
        const RecordImage bytes = KelmCatalogBytes(cases[i].stored);
        EXPECT_EQ(LoadKelm(c, bytes, cases[i].remap), 0u);
        EXPECT_EQ(EntriesOf(c), cases[i].loaded);
        EXPECT_EQ(c.HasCustom(), cases[i].hasCustom);
        for (int k = 0; k < c.GetSize(); ++k)
            EXPECT_EQ(c.GetAt(k).extra, 0);
    }
}

// The older-form tests build their input with this encoder, so its layout is pinned here against
// bytes written by hand. -2 appears as FE FF, and an empty name as its NUL alone.
TEST(CourseCatalog, OlderRecordBytesAsTheEncoderWritesThem)
{
    // The fixture encoder's layout: i16 count, then per entry i16 type and NUL-terminated name.
    EXPECT_EQ(KelmCatalogBytes({{1, "ab"}, {-2, ""}}), (RecordImage{2, 0, 1, 0, 'a', 'b', 0, 0xFE, 0xFF, 0}));
    EXPECT_EQ(RecordBytes().U16(1).U16(7).NulStr("Pine").bytes, KelmCatalogBytes({{7, "Pine"}}));
}

TEST(CourseCatalog, OlderFormDoesNothingWhenStoring)
{
    ECourseCatalog c;
    Fill(c, {{1, "Tree"}});
    EXPECT_TRUE(StoreRecord([&](CArchive& ar) { c.SerializeKelm(ar, true); }).empty());
    // With the remap applied the type would now be 0, so this also shows that the entries were not
    // touched.
    EXPECT_EQ(EntriesOf(c), (Entries{{1, "Tree"}}));
}

// The cases fail at two stages. ReadCount refuses a negative count first, then one needing more
// than the bytes left at 3 per entry: "one entry too many" needs 6 and has 4. The cut-short
// records pass that check, as "second type cut short" has 8 bytes for a count of 2, and run out
// later while an entry is being read.
TEST(CourseCatalog, RefusedAndShortRecords)
{
    struct Case {
        const char* what;
        bool older;
        RecordImage bytes;
        int cause;
    };
    const int eof = CArchiveException::endOfFile, bad = CArchiveException::badIndex;
    const std::vector<Case> cases = {
        {"newer: empty", false, {}, eof},
        {"newer: version only", false, RecordBytes().U32(8).bytes, eof},
        {"newer: negative count", false, RecordBytes().U32(8).U16(0xFFFF).bytes, bad},
        {"newer: count -32768", false, RecordBytes().U32(8).U16(0x8000).Fill(300).bytes, bad},
        {"newer: count the data cannot hold", false, RecordBytes().U32(8).U16(0x7FFF).U16(1).Str("a").bytes, eof},
        {"newer: one entry too many", false, RecordBytes().U32(8).U16(2).U16(1).Str("a").bytes, eof},
        {"newer: name cut short", false, RecordBytes().U32(8).U16(1).U16(1).U8(5).Raw("ab").bytes, eof},
        {"newer: second type cut short", false, RecordBytes().U32(8).U16(2).U16(0).Str("abcd").U8(0).bytes, eof},
        {"older: empty", true, {}, eof},
        {"older: negative count", true, RecordBytes().U16(0xFFFE).Fill(64).bytes, bad},
        {"older: count the data cannot hold", true, KelmCatalogBytes({{0, "a"}}, 1000), eof},
        {"older: name without its NUL", true, RecordBytes().U16(1).U16(0).Raw("abc").bytes, eof},
        {"older: second type cut short", true, RecordBytes().U16(2).U16(0).NulStr("abcd").U8(0).bytes, eof},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ECourseCatalog c;
        // Starting entries that appear in none of the records, so it is clear afterwards whether
        // they survived.
        Fill(c, {{4, "kept"}, {5, "also kept"}});
        const int cause = CauseOf<CArchiveException>([&] {
            if (k.older)
                LoadKelm(c, k.bytes, false);
            else
                LoadHMO(c, k.bytes);
        });
        EXPECT_EQ(cause, k.cause);
        // A refused count leaves the entries as they were: no resize by it.
        const std::string what = k.what;
        // The label text selects the cases checked here, so a new case with a refused count needs
        // one of these phrases unless its cause is badIndex. The others are left out because the
        // array may already have been resized when they fail.
        if (k.cause == bad || what.find("cannot hold") != std::string::npos || what.find("too many") != std::string::npos) {
            EXPECT_EQ(EntriesOf(c), (Entries{{4, "kept"}, {5, "also kept"}}));
        }
    }
}

TEST(CourseCatalog, ShortRecordKeepsTheEntriesReadSoFar)
{
    ECourseCatalog c;
    // Count 2 needs 6 bytes and 14 follow, so the count is accepted. The second name then
    // announces 9 characters where only 3 remain.
    const RecordImage bytes = RecordBytes().U32(8).U16(2).U16(1).Str("first").U16(0).U8(9).Raw("cut").bytes;
    EXPECT_EQ(CauseOf<CArchiveException>([&] { LoadHMO(c, bytes); }), CArchiveException::endOfFile);
    // The array gets its full size before the first entry is read, so the size is 2 although the
    // second entry never completed.
    ASSERT_EQ(c.GetSize(), 2);
    EXPECT_EQ(EntriesOf(c)[0], (std::pair<int, std::string>{1, "first"}));
    // The flag is set entry by entry, so the first one counts despite the failure after it.
    EXPECT_TRUE(c.HasCustom());
}

TEST(CourseCatalog, StoringMoreEntriesThanTheCountCanNameIsRefused)
{
    ECourseCatalog c;
    // 32768 is one more than a signed 16-bit count can hold; cast to short it would become -32768,
    // which a load refuses.
    c.m_entries.SetSize(0x8000);
    CMemFile file;
    // A value other than the expected cause, so the test fails if nothing is thrown.
    int cause = -2;
    try {
        CArchive ar(&file, CArchive::store);
        c.Serialize(ar);
        ar.Close();
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, CArchiveException::generic);
    // The size check runs before the version word is written, so the file stays empty.
    EXPECT_EQ(file.GetLength(), 0u);

    c.m_entries.SetSize(0x7FFF);
    const RecordImage bytes = Store(c);
    // A default entry is a 2-byte type and a zero length byte, the least an entry can take. The
    // load below is thus the tightest case for ReadCount: 98301 bytes needed and exactly 98301
    // left.
    EXPECT_EQ(bytes.size(), 6u + 0x7FFF * 3);
    ECourseCatalog back;
    EXPECT_EQ(LoadHMO(back, bytes), 0u);
    EXPECT_EQ(back.GetSize(), 0x7FFF);
}

TEST(CourseCatalog, LogLinesGoToTheCourseCategory)
{
    {
        // Unregistered, as in the converter: nothing reaches the log.
        tkx::test::LogCapture log;
        ECourseCatalog c;
        // The argument is evaluated first, so this stores and then loads, passing both log calls
        // of the newer form.
        LoadHMO(c, Store(c));
        EXPECT_EQ(log.Count("ECourseCatalog"), 0);
    }
    // Created after the first capture has gone out of scope. The level 3 given here matches the
    // level the catalog logs at.
    tkx::test::LogCapture log({.categories = {{&GUID_LogCourse, "COURSE", 3}}});
    ECourseCatalog c;
    LoadHMO(c, Store(c));
    // An empty catalog is enough, as the line is logged before the count is read.
    LoadKelm(c, KelmCatalogBytes({}), false);
    // One store, one newer load and one older load: each message must appear exactly once, which
    // also shows that neither direction logs the other's line.
    EXPECT_EQ(log.Count("ECourseCatalog::SerializeHMO: writing course catalog\n"), 1);
    EXPECT_EQ(log.Count("ECourseCatalog::SerializeHMO: reading course catalog\n"), 1);
    EXPECT_EQ(log.Count("ECourseCatalog::SerializeKelm: reading course catalog\n"), 1);
}
