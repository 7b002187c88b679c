// Resource blocks over the program's own resources (generated from resources.list at build
// time) and over resources the tests register.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/resource/ZResourceBlock.h"
#include "platform/afx/Exceptions.h"
#include "platform/base/WinBase.h"

namespace {

// Tests the module resource calls first and then ZResourceBlock on top of them. Most cases use the
// program's generated table, which has a 20-byte entry under number 128 and a 10-byte one under
// the name SPLASH. One test registers its own entry under a made-up module handle so that it can
// change the data while a block is in use. Text takes an explicit size, so bytes after an embedded
// zero are compared too.
std::string Text(const void* data, DWORD size) { return std::string(static_cast<const char*>(data), size); }

TEST(ModuleResources, GeneratedTableAnswersByIdNameAndTypeWithoutCase)
{
    // Number 128 is also found as "#128", and the case of the type does not matter. The size is
    // given apart because the splash bytes contain a zero: 6 letters and 4 more bytes make 10.
    // Entry 200 is empty but must still be found.
    struct Case {
        LPCSTR name;
        LPCSTR type;
        const char* bytes;
        DWORD size;
    } cases[] = {
        {MAKEINTRESOURCE(128), "DIB", "BM-tiny-bitmap-bytes", 20},
        {"#128", "dib", "BM-tiny-bitmap-bytes", 20},
        {"SPLASH", "jpeg", "splash\0\1\2\xff", 10},
        {MAKEINTRESOURCE(7), RT_RCDATA, "BM-tiny-bitmap-bytes", 20},
        {MAKEINTRESOURCE(200), "GIF", "", 0},
    };
    for (const Case& c : cases) {
        HRSRC found = FindResourceA(nullptr, c.name, c.type);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(SizeofResource(nullptr, found), c.size);
        void* data = LockResource(LoadResource(nullptr, found));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(Text(data, c.size), std::string(c.bytes, c.size));
    }
    // Reset so that the checks below see the error of the failed search and not an older one.
    SetLastError(0);
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(129), "DIB"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(128), "BMP"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    // The program's table belongs to the program's module only.
    static int otherTag;
    // The address of a static variable serves as a handle that differs from the program's own.
    HMODULE other = reinterpret_cast<HMODULE>(&otherTag);
    EXPECT_EQ(FindResourceA(other, MAKEINTRESOURCE(128), "DIB"), nullptr);
    EXPECT_NE(FindResourceA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(128), "DIB"), nullptr);
}

TEST(ResourceBlock, NumericTypeSearchesTheIdentifierAndSizeNeedsGetData)
{
    // 10 is the numeric value of RT_RCDATA, the type under which entry 7 is listed.
    ZResourceBlock block(7, MAKEINTRESOURCE(10));
    EXPECT_EQ(block.GetSize(), 0u);
    void* data = block.GetData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(block.GetSize(), 20u);
    EXPECT_EQ(Text(data, 20), "BM-tiny-bitmap-bytes");
    EXPECT_EQ(block.GetModule(), nullptr);
}

TEST(ResourceBlock, DataIsFoundOnceUntilReleased)
{
    const unsigned char first[] = "first";
    const unsigned char second[] = "second!";
    static int moduleTag;
    HMODULE module = reinterpret_cast<HMODULE>(&moduleTag);
    // The size of 5 leaves out the literal's terminating zero. The block asks for "one" and
    // "Bank", so the search must ignore case for names as well as types.
    tkx::resources::Entry entry{"BANK", "ONE", first, 5};
    tkx::resources::Register(module, &entry, 1);
    ZResourceBlock block("one", "Bank", module);
    void* a = block.GetData();
    ASSERT_NE(a, nullptr);
    // Replaces the data behind the block's back. The block goes on answering with the old pointer
    // and size 5, and sees the 7 new bytes only after Release.
    entry = {"BANK", "ONE", second, 7};
    tkx::resources::Register(module, &entry, 1);
    EXPECT_EQ(block.GetData(), a);  // not searched again
    EXPECT_EQ(block.GetSize(), 5u);
    block.Release();
    EXPECT_EQ(block.GetSize(), 0u);
    void* b = block.GetData();
    EXPECT_EQ(block.GetSize(), 7u);
    EXPECT_EQ(Text(b, 7), "second!");
}

TEST(ResourceBlock, NameStringAfterNumericNameIsSearched)
{
    ZResourceBlock block(128, "JPEG");
    EXPECT_EQ(block.GetData(), nullptr);
    // No Release is needed here: the failed search kept no handle, so the next GetData looks for
    // the new name.
    block.SetName("Splash");
    EXPECT_NE(block.GetData(), nullptr);
    EXPECT_EQ(block.GetSize(), 10u);
    // CopyData allocates with new[], which the array form of unique_ptr matches with delete[].
    std::unique_ptr<BYTE[]> copy(block.CopyData());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(copy.get(), "splash\0\1\2\xff", 10), 0);
    // Back to a numeric name: the string goes.
    block.Release();
    block.SetNameId(128);
    block.SetType("DIB");
    // Changing the name and type does not search by itself, so the size stays 0 until GetData
    // runs.
    EXPECT_EQ(block.GetSize(), 0u);
    ASSERT_NE(block.GetData(), nullptr);
    EXPECT_EQ(block.GetSize(), 20u);
}

TEST(ResourceBlock, MissingResourceIsReportedAsMissing)
{
    struct Case {
        ZResourceBlock* block;
        const char* reported;
    };
    ZResourceBlock byId(999, "DIB");
    ZResourceBlock byName("Nowhere", "GIF");
    for (const Case& c : {Case{&byId, "#999"}, Case{&byName, "Nowhere"}}) {
        // GetData reports a missing resource quietly with null, while CopyData below must throw.
        EXPECT_EQ(c.block->GetData(), nullptr);
        EXPECT_EQ(c.block->GetSize(), 0u);
        try {
            delete[] c.block->CopyData();
            ADD_FAILURE() << "a missing resource was copied";
        } catch (CException* e) {
            // Stops the test on any other exception class, because the cast below is valid only
            // for a CFileException.
            ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(CFileException)));
            auto* fe = static_cast<CFileException*>(e);
            EXPECT_EQ(fe->m_cause, CFileException::fileNotFound);
            EXPECT_STREQ(fe->m_strFileName, c.reported);
            e->Delete();
        }
    }
}

}  // namespace
