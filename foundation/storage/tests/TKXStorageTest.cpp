// Storage utilities and stream archives: compound files and child storages, whole-stream
// reads, the one-object record byte by byte, display names and the mended failure paths.
#include <gtest/gtest.h>

#include <filesystem>

#include "StarTestSupport.h"
#include "foundation/storage/ZStreamArchive.h"
#include "foundation/storage/ZVersionInfo.h"
#include "platform/afx/Archive.h"
#include "platform/storage/COleException.h"

using namespace tkx::test;

namespace {

// Whatever is thrown as a CException, deleted; null when nothing was thrown.
template <class F>
std::string Thrown(F f, HRESULT* sc = nullptr, CString* fileName = nullptr)
{
    try {
        f();
    } catch (CException* e) {
        std::string name = e->GetRuntimeClass()->m_lpszClassName;
        // For a CFileException the code comes from m_lOsError, so a test can compare either class
        // with an STG_E value. Other classes leave sc as the caller set it.
        if (sc && e->IsKindOf(RUNTIME_CLASS(COleException)))
            *sc = static_cast<COleException*>(e)->m_sc;
        if (sc && e->IsKindOf(RUNTIME_CLASS(CFileException)))
            *sc = static_cast<CFileException*>(e)->m_lOsError;
        if (fileName && e->IsKindOf(RUNTIME_CLASS(CFileException)))
            *fileName = static_cast<CFileException*>(e)->m_strFileName;
        // The exception was caught by pointer, so the handler must delete it; all that the caller
        // wants has been copied out by now.
        e->Delete();
        return name;
    }
    return "";
}

class Storage : public StarTest {};

TEST_F(Storage, UnnamedStorageFileVanishesAfterItsLastRelease)
{
    IStorage* temp = TKX_CreateStorageFile("", 0);
    // Taken while the storage is alive, since the path is needed after the last release to see
    // whether the file is gone.
    CString name = TKX_GetStorageName(temp);
    ASSERT_FALSE(name.IsEmpty());
    PutRaw(temp, "x", Bytes{1});
    EXPECT_EQ(temp->Commit(STGC_DEFAULT), S_OK);
    EXPECT_TRUE(std::filesystem::exists(static_cast<const char*>(name)));
    // The returned count of 0 shows that neither the name lookup nor PutRaw left a reference
    // behind, so this release is the one that removes the file.
    EXPECT_EQ(temp->Release(), 0u);
    EXPECT_FALSE(std::filesystem::exists(static_cast<const char*>(name)));
}

TEST_F(Storage, NamedStorageFileReplacesAnOldOneAndFailuresAreLoggedAndThrown)
{
    // These bytes are no compound file, so the StgIsStorageFile check below passes only if the old
    // content was really replaced.
    WriteFile(dir / "old.course", std::string("old bytes"));
    IStorage* file = NewFile("old.course");
    EXPECT_EQ(TKX_GetStorageName(file), CString((dir / "old.course").c_str()));
    file->Release();
    EXPECT_EQ(StgIsStorageFile(TKX_AnsiToWide(dir / "old.course").c_str()), S_OK);

    TKX_AddLogCategory(TKX_LOG_TKX, "TKX");
    HRESULT sc = S_OK;
    // The folder "missing" is never made, hence the path error and not a file error.
    std::string folder = dir / "missing/x.course";
    EXPECT_EQ(Thrown([&] { TKX_CreateStorageFile(folder.c_str(), 0); }, &sc), "COleException");
    EXPECT_EQ(sc, STG_E_PATHNOTFOUND);
    EXPECT_EQ(Logged(), "TKX_CreateStorageFile: Failed to create storage file '" + folder + "'\n");
}

TEST_F(Storage, SubStorageIsOpenedOrCreatedAndRefusedUnderAReadOnlyParent)
{
    IStorage* root = NewFile("sub.stg");
    // The child does not exist yet, so this call has to create it under the writable root.
    IStorage* cels = TKX_OpenSubStorage(root, "Cels", STGM_READWRITE);
    PutRaw(cels, "a", Bytes{7});
    EXPECT_EQ(cels->Release(), 0u);
    // Opened with other letter case on purpose: the lookup finds the same child, and its reported
    // name stays "Cels", as it was created.
    cels = TKX_OpenSubStorage(root, "CELS", STGM_READ);
    EXPECT_EQ(GetRaw(cels, "a"), Bytes{7});
    EXPECT_EQ(TKX_GetStorageName(cels), CString("Cels"));
    cels->Release();
    root->Release();

    TKX_AddLogCategory(TKX_LOG_TKX, "TKX");
    // Exclusive sharing requires that the first root was released before. An absent child would
    // have to be created, which a root opened with STGM_READ refuses, so the result is access
    // denied and not "file not found".
    StgOpenStorage(TKX_AnsiToWide(dir / "sub.stg").c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root);
    HRESULT sc = S_OK;
    EXPECT_EQ(Thrown([&] { TKX_OpenSubStorage(root, "Absent", STGM_READ); }, &sc), "COleException");
    EXPECT_EQ(sc, STG_E_ACCESSDENIED);
    EXPECT_EQ(Logged(), "TKX_OpenSubStorage: unable to create/open child storage 'Absent'.\n");
    root->Release();
}

TEST_F(Storage, WholeStreamReadsFailOnShortReadsAndMissingStreams)
{
    IStorage* root = NewFile("read.stg");
    Bytes data(5000, 0x5A);
    PutRaw(root, "data", data);
    EXPECT_EQ(GetRaw(root, "data"), data);

    IStream* s = nullptr;
    ASSERT_EQ(root->OpenStream(u"data", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s), S_OK);
    EXPECT_EQ(TKX_GetStreamSize(s), 5000u);
    BYTE skip[10];
    s->Read(skip, sizeof skip, nullptr);
    // Ten bytes are gone: the stream is no longer there whole.
    HRESULT sc = S_OK;
    // The size is still 5000 but only 4990 bytes lie after the read position, so a whole read
    // comes up short. The delete[] matters only if the call returns a buffer after all.
    EXPECT_EQ(Thrown([&] { delete[] TKX_ReadWholeStream(s, nullptr); }, &sc), "COleException");
    EXPECT_EQ(sc, STG_E_READFAULT);
    s->Release();
    EXPECT_EQ(Thrown([&] { delete[] TKX_ReadStreamData(root, "absent", nullptr); }, &sc), "COleException");
    EXPECT_EQ(sc, STG_E_FILENOTFOUND);
    // Null arguments give zero and an empty name instead of an exception.
    EXPECT_EQ(TKX_GetStreamSize(nullptr), 0u);
    EXPECT_EQ(TKX_GetStorageName(nullptr), CString());
    root->Release();
}

TEST_F(Storage, StoredVersionRecordHasTheFrameworkObjectLayout)
{
    IStorage* root = NewFile("record.stg");
    ZVersionInfo info;
    info.m_strNotice = "(c)";
    info.m_nFirstNumber = 277;
    info.m_nSecondNumber = 8;
    info.m_strDescription = "Fmt";
    info.m_formatId = TKX_MakeGuid(0x39137544, 0x91CF, 0x11D2, 0xA5, 0xCC, 0x00, 0x10, 0x4B, 0xCD, 0x42, 0xC5);
    info.m_fileId = TKX_MakeGuid(0x01020304, 0x0506, 0x0708, 9, 10, 11, 12, 13, 14, 15, 16);
    // Sixteen different values, 0xE0 to 0xEF, so that a shifted or swapped byte shows in the
    // comparison.
    for (int i = 0; i < 16; ++i)
        info.m_extra[i] = static_cast<BYTE>(0xE0 + i);
    TKX_StoreObject(&info, root, "VersionInfo", "");
    // The archive's header for a class seen first: the tag 0xFFFF, schema 1 and the name length
    // 12, each a 16-bit little-endian word, followed by the name without a terminator.
    Bytes expected = {0xFF, 0xFF, 0x01, 0x00, 0x0C, 0x00};
    for (char c : std::string("ZVersionInfo"))
        expected.push_back(static_cast<unsigned char>(c));
    // Numbers are little-endian: 0x15, 0x01 is 21 + 256 = 277, once as the version word and once
    // as m_nFirstNumber. Strings have a length byte in front. In the GUIDs the first three parts
    // are byte-swapped, 0x39137544 becoming 44 75 13 39, while the last eight bytes keep their
    // order.
    Bytes rest = {0x15, 0x01, 0x00, 0x00, 3, '(', 'c', ')', 0x15, 0x01, 0, 0, 8, 0, 0, 0, 3, 'F', 'm', 't',
                  0x44, 0x75, 0x13, 0x39, 0xCF, 0x91, 0xD2, 0x11, 0xA5, 0xCC, 0x00, 0x10, 0x4B, 0xCD, 0x42, 0xC5,
                  4, 3, 2, 1, 6, 5, 8, 7, 9, 10, 11, 12, 13, 14, 15, 16};
    expected.insert(expected.end(), rest.begin(), rest.end());
    for (int i = 0; i < 16; ++i)
        expected.push_back(static_cast<unsigned char>(0xE0 + i));
    EXPECT_EQ(GetRaw(root, "VersionInfo"), expected);
    root->Release();
}

TEST_F(Storage, LoadObjectGivesNullForAnEmptyStreamAndChecksTheClass)
{
    IStorage* root = NewFile("load.stg");
    PutRaw(root, "empty", Bytes{});
    EXPECT_EQ(TKX_LoadObject(root, "empty", "", RUNTIME_CLASS(ZVersionInfo)), nullptr);

    ZVersionInfo info;
    info.m_strDescription = "in a child";
    // Storing creates the child storage "Nested", which nothing has made before.
    TKX_StoreObject(&info, root, "Record", "Nested");
    CObject* loaded = TKX_LoadObject(root, "Record", "Nested", RUNTIME_CLASS(ZVersionInfo));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(static_cast<ZVersionInfo*>(loaded)->m_strDescription, CString("in a child"));
    delete loaded;
    // The stream holds a ZVersionInfo, so asking for a CFile must fail in the archive's class
    // check.
    EXPECT_EQ(Thrown([&] { delete TKX_LoadObject(root, "Record", "Nested", RUNTIME_CLASS(CFile)); }), "CArchiveException");
    root->Release();
}

TEST_F(Storage, StreamArchivesNameTheStreamAndLoadingNeverCreatesAChildStorage)
{
    IStorage* root = NewFile("names.stg");
    IStorage* cels = TKX_OpenSubStorage(root, "Cels", STGM_READWRITE);
    cels->Release();
    struct Case {
        const char* child;
        // An empty child name still keeps both separators, which gives two backslashes in a row.
        const char* display;
    } cases[] = {{"Cels", "<star>\\Cels\\__Preview"}, {"", "<star>\\\\__Preview"}};
    for (const Case& c : cases) {
        EXPECT_EQ(TKX_StreamDisplayName("__Preview", c.child), CString(c.display));
        HRESULT sc = S_OK;
        CString name;
        // This must come before the storing archive below, which creates the stream; afterwards
        // the load would succeed.
        EXPECT_EQ(Thrown([&] { ZStreamLoadingArchive a(root, "__Preview", c.child); }, &sc, &name), "CFileException");
        EXPECT_EQ(sc, STG_E_FILENOTFOUND);
        EXPECT_EQ(name, CString(c.display));
        ZStreamStoringArchive store(root, "__Preview", c.child);
        EXPECT_EQ(store.m_pArchive->m_strFileName, CString(c.display));
    }
    HRESULT sc = S_OK;
    // A missing child storage surfaces as a COleException, unlike the missing stream above, which
    // gives a CFileException.
    EXPECT_EQ(Thrown([&] { ZStreamLoadingArchive a(root, "x", "Absent"); }, &sc), "COleException");
    EXPECT_EQ(sc, STG_E_FILENOTFOUND);
    // Opening directly shows that the failed load left no child behind.
    IStorage* absent = nullptr;
    EXPECT_EQ(root->OpenStorage(u"Absent", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &absent),
              STG_E_FILENOTFOUND);
    // The archives hold the root while they live.
    {
        ZStreamLoadingArchive a(root, "__Preview", "Cels");
        // Three references: the test's own, the archive's and the one just added, which is given
        // back at once.
        EXPECT_EQ(root->AddRef(), 3u);
        root->Release();
    }
    EXPECT_EQ(root->Release(), 0u);
}

}  // namespace

// An object whose storing makes the stream unusable before the archive's last bytes go out.
static IStorage* g_revertRoot = nullptr;
class TRevertingRecord : public CObject {
    DECLARE_SERIAL(TRevertingRecord)
public:
    void Serialize(CArchive& ar) override
    {
        ar << DWORD(277);
        // The four bytes still wait in the archive's buffer here. Reverting the root invalidates
        // the stream, so the error appears only when the buffer is flushed after Serialize has
        // returned.
        g_revertRoot->Revert();
    }
};
IMPLEMENT_SERIAL(TRevertingRecord, CObject, 1)

namespace {

TEST_F(Storage, StoreObjectReportsAWriteErrorOfTheFinalFlush)
{
    // Transacted mode is needed for Revert to have something to discard and to cut off the streams
    // opened below the root.
    g_revertRoot = NewFile("flush.stg", STGM_TRANSACTED);
    TRevertingRecord record;
    HRESULT sc = S_OK;
    EXPECT_EQ(Thrown([&] { TKX_StoreObject(&record, g_revertRoot, "Record", ""); }, &sc), "CFileException");
    EXPECT_EQ(sc, STG_E_REVERTED);
    g_revertRoot->Release();
    g_revertRoot = nullptr;
}

}  // namespace
