// The version record: a full round trip, and the short form of version word 275.
#include <gtest/gtest.h>

#include <cstring>

#include "StarTestSupport.h"
#include "foundation/storage/ZVersionInfo.h"
#include "platform/afx/Exceptions.h"

using namespace tkx::test;

namespace {

// Checks the stored form of ZVersionInfo through real storage, from both directions. One test
// writes a record and loads it back to compare the fields; the other places hand-built bytes in
// the stream, so the layout is pinned independently of the writing code. Loaded objects belong to
// the test, which deletes them before it releases the storage.
class VersionInfo : public StarTest {};

TEST_F(VersionInfo, WrittenAndReadBackKeepsEveryField)
{
    IStorage* root = NewFile("v.stg");
    ZVersionInfo info;
    info.m_strNotice = "Copyright notice";
    info.m_nFirstNumber = 277;
    info.m_nSecondNumber = 8;
    info.m_strDescription = std::string(300, 'd').c_str();  // a long string form
    info.m_formatId = TKX_MakeGuid(0x39137544, 0x91CF, 0x11D2, 0xA5, 0xCC, 0x00, 0x10, 0x4B, 0xCD, 0x42, 0xC5);
    CoCreateGuid(&info.m_fileId);
    // Sixteen different values, 0x00, 0x11 up to 0xFF, so a shifted, swapped or dropped byte shows
    // in the memcmp.
    for (int i = 0; i < 16; ++i)
        info.m_extra[i] = static_cast<BYTE>(i * 17);
    TKX_StoreObject(&info, root, "VersionInfo", "");
    auto* back = static_cast<ZVersionInfo*>(TKX_LoadObject(root, "VersionInfo", "", RUNTIME_CLASS(ZVersionInfo)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_strNotice, info.m_strNotice);
    EXPECT_EQ(back->m_nFirstNumber, 277u);
    EXPECT_EQ(back->m_nSecondNumber, 8u);
    EXPECT_EQ(back->m_strDescription, info.m_strDescription);
    EXPECT_EQ(back->m_formatId, info.m_formatId);
    EXPECT_EQ(back->m_fileId, info.m_fileId);
    EXPECT_EQ(std::memcmp(back->m_extra, info.m_extra, 16), 0);
    delete back;
    root->Release();
}

TEST_F(VersionInfo, WordOf275EndsAfterTheDescription)
{
    IStorage* root = NewFile("v275.stg");
    // Archive header of a new class: tag 0xFFFF, schema 1 and name length 12, each a little-endian
    // word, then the twelve letters of the name.
    Bytes record = {0xFF, 0xFF, 0x01, 0x00, 0x0C, 0x00};
    for (char c : std::string("ZVersionInfo"))
        record.push_back(static_cast<unsigned char>(c));
    // 0x13, 0x01, 0, 0 is 0x0113 = 275. Then come the length-prefixed "n", the numbers 7 and 9,
    // and "ds" with length 2; the record stops there.
    Bytes rest = {0x13, 0x01, 0, 0, 1, 'n', 7, 0, 0, 0, 9, 0, 0, 0, 2, 'd', 's'};
    record.insert(record.end(), rest.begin(), rest.end());
    PutRaw(root, "VersionInfo", record);
    auto* back = static_cast<ZVersionInfo*>(TKX_LoadObject(root, "VersionInfo", "", RUNTIME_CLASS(ZVersionInfo)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_strNotice, CString("n"));
    EXPECT_EQ(back->m_nFirstNumber, 7u);
    EXPECT_EQ(back->m_nSecondNumber, 9u);
    EXPECT_EQ(back->m_strDescription, CString("ds"));
    EXPECT_EQ(back->m_formatId, GUID_NULL);
    EXPECT_EQ(back->m_fileId, GUID_NULL);
    const BYTE zero[16] = {};
    EXPECT_EQ(std::memcmp(back->m_extra, zero, 16), 0);
    delete back;

    // Any other word reads the full form: here it ends early, which the archive reports.
    record[record.size() - rest.size()] = 0x14;
    // Only the low byte of the version word changed, making it 0x0114 = 276; the reader now
    // expects fields after "ds" and runs out of bytes.
    PutRaw(root, "VersionInfo", record);
    try {
        delete TKX_LoadObject(root, "VersionInfo", "", RUNTIME_CLASS(ZVersionInfo));
        ADD_FAILURE() << "a cut record loaded";
    } catch (CException* e) {
        EXPECT_STREQ(e->GetRuntimeClass()->m_lpszClassName, "CArchiveException");
        e->Delete();
    }
    root->Release();
}

}  // namespace
