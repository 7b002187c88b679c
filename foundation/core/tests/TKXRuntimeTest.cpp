// The archive version word on real files, and class lookup by name.
#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "foundation/core/TKXRuntime.h"
#include "foundation/log/TKXLog.h"
#include "foundation/log/tests/support/TKXLogCapture.h"
#include "platform/afx/Archive.h"

using tkx::test::TempDir;

// Checks class lookup by name, with the log text of a failed lookup, and the 32-bit version word
// that an archive stores and loads. The two probe classes differ in their macros: the serial one
// is found by name, the dynamic one is not. The lookup test has two phases, because a failed
// lookup writes a line only once its log category has been added.
class ZLookupProbe : public CObject {
    DECLARE_SERIAL(ZLookupProbe)
};
IMPLEMENT_SERIAL(ZLookupProbe, CObject, 1)

class ZDynamicProbe : public CObject {
    DECLARE_DYNAMIC(ZDynamicProbe)
};
IMPLEMENT_DYNAMIC(ZDynamicProbe, CObject)

TEST(LookupRuntimeClass, FindsOnlyClassesCreatableByName)
{
    tkx::test::LogCapture log({.file = "lookup.log", .program = "converter"});

    EXPECT_EQ(TKX_LookupRuntimeClass("ZLookupProbe"), RUNTIME_CLASS(ZLookupProbe));
    EXPECT_EQ(TKX_LookupRuntimeClass("zlookupprobe"), nullptr);  // unregistered category: no line
    EXPECT_FALSE(log.Exists());

    TKX_AddLogCategory(TKX_LOG_TKX, "TKX");
    // The name with percent signs must appear unchanged in the logged line, so a lookup may not
    // use the name itself as a format string.
    struct Case {
        const char* name;
    } missing[] = {{"zlookupprobe"}, {"ZDynamicProbe"}, {"CObject"}, {""}, {"100%s%n"}};
    std::string expected;
    for (const Case& c : missing) {
        EXPECT_EQ(TKX_LookupRuntimeClass(c.name), nullptr) << c.name;
        expected += std::string("[TKX|E0]: TKX_LookupRuntimeClass: Warning: Class '") + c.name +
                    "' not defined.\nHINT: Class definition must include DECLARE_SERIAL macros. DECLARE_DYNAMIC\n"
                    "isn't sufficient with our current implementation.\n";
    }
    EXPECT_EQ(log.Logged(), expected);
}

TEST(ArchiveVersion, StoresAndLoadsThirtyTwoBits)
{
    TempDir dir;
    {
        CFile file((dir / "v.bin").c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        EXPECT_EQ(TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION), 277u);
        EXPECT_EQ(TKX_ArchiveVersion(ar, 8), 8u);
        // Flushes the archive's buffer to the file, which is read back below.
        ar.Close();
    }
    // 277 is 0x115, stored low byte first as 15 01 00 00.
    EXPECT_EQ(tkx::test::ReadFile(dir / "v.bin"), (std::vector<unsigned char>{0x15, 0x01, 0, 0, 8, 0, 0, 0}));

    // The first four bytes are 0x113, or 275. The lone fifth byte starts a second word that cannot
    // be completed, so the second load must throw.
    tkx::test::WriteFile(dir / "old.bin", std::vector<unsigned char>{0x13, 0x01, 0x00, 0x00, 0x01});
    CFile file((dir / "old.bin").c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(TKX_ArchiveVersion(ar, 277), 275u);  // what is stored, whatever the caller passes
    try {
        TKX_ArchiveVersion(ar, 277);
        ADD_FAILURE() << "a cut-short word must not load";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        e->Delete();
    }
}
