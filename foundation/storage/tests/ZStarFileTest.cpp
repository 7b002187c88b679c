// Star files and their registry: ids, the storage cache, streams, objects loaded with their
// star file's id (restored on every exit), the version record, and registration.
#include <gtest/gtest.h>

#include "StarTestSupport.h"
#include "foundation/storage/ZStarFile.h"
#include "foundation/storage/ZStarFileManager.h"
#include "foundation/storage/ZStarSpec.h"
#include "foundation/storage/ZVersionInfo.h"
#include "platform/afx/Archive.h"
#include "platform/storage/COleException.h"

using namespace tkx::test;

// A record that holds a spec and, while loading, first loads an object of another star file,
// so that loads nest.
static ZStarFile* g_otherFile = nullptr;
class TSpecHolder : public CObject {
    DECLARE_SERIAL(TSpecHolder)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading() && g_otherFile) {
            ZStarSpec inner;
            inner.m_strName = "Inner";
            delete g_otherFile->LoadObject(inner, RUNTIME_CLASS(ZStarSpec));
        }
        m_spec.Serialize(ar);
    }
    ZStarSpec m_spec;
};
IMPLEMENT_SERIAL(TSpecHolder, CObject, 1)

namespace {

ZStarSpec StreamSpec(const char* storage, const char* name, const char* path = "")
{
    ZStarSpec s;
    s.m_nKind = ZStarSpec::kindStream;
    s.m_strStorage = storage;
    s.m_strName = name;
    s.m_path.SetPath(path);
    return s;
}

class StarFile : public StarTest {};

TEST_F(StarFile, IdsCountUpAndTheNameIsTheFileName)
{
    IStorage* a = NewFile("First.course");
    IStorage* b = NewFile("Second.course");
    ZStarFile first(a), second(b);
    EXPECT_EQ(second.GetId(), first.GetId() + 1);
    EXPECT_EQ(first.GetName(), CString("First.course"));
    EXPECT_EQ(first.GetPath().GetFullPath(), CString((dir / "First.course").c_str()));
    EXPECT_EQ(a->Release(), 1u);  // the star file holds the other
    b->Release();
    first.SetStorage(b);
    EXPECT_EQ(first.GetName(), CString("Second.course"));

    // The same root again, held by nobody else: it stays alive and named.
    IStorage* c = NewFile("Third.course");
    ZStarFile third(c);
    c->Release();
    third.SetStorage(third.GetRoot());
    EXPECT_EQ(third.GetName(), CString("Third.course"));
    EXPECT_EQ(third.GetRoot()->AddRef(), 2u);
    third.GetRoot()->Release();
}

TEST_F(StarFile, CachedStoragesCountTheirReferences)
{
    IStorage* root = NewFile("cache.course");
    ZStarFile file(root);
    root->Release();
    IStorage* one = file.GetCachedStorage("Cels");
    IStorage* two = file.GetCachedStorage("Cels");
    EXPECT_EQ(one, two);
    EXPECT_EQ(file.OpenStorage("Cels", STGM_READ), one);  // a third reference
    one->Release();
    EXPECT_EQ(file.GetCachedStorage(""), nullptr);
    IStorage* rootAgain = file.OpenStorage("", STGM_READ);
    EXPECT_EQ(rootAgain, file.GetRoot());
    rootAgain->Release();
    file.ReleaseCachedStorage("Cels");
    file.ReleaseStorage("Cels");
    // No reference is left: the storage can be opened anew.
    IStorage* fresh = nullptr;
    EXPECT_EQ(file.GetRoot()->OpenStorage(u"Cels", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &fresh), S_OK);
    fresh->Release();
    file.ReleaseCachedStorage("Cels");  // not cached: nothing happens
    file.GetCachedStorage("Waves");
    file.CloseAll();
    EXPECT_EQ(file.GetRoot()->OpenStorage(u"Waves", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &fresh), S_OK);
    fresh->Release();
}

TEST_F(StarFile, StreamsStayUsableAfterTheirStorageGoes)
{
    TKX_AddLogCategory(TKX_LOG_TKX, "TKX");
    IStorage* root = NewFile("streams.course");
    ZStarFile file(root);
    root->Release();
    IStorage* cels = TKX_OpenSubStorage(file.GetRoot(), "Cels", STGM_READWRITE);
    PutRaw(cels, "pic", Bytes{5, 6});
    cels->Release();
    IStream* s = file.GetStream(StreamSpec("Cels", "pic"), STGM_READ);
    BYTE got[2] = {};
    ULONG read = 0;
    EXPECT_EQ(s->Read(got, 2, &read), S_OK);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(got[1], 6);
    s->Release();
    try {
        file.GetStream(StreamSpec("Cels", "absent"), STGM_READ)->Release();
        ADD_FAILURE() << "an absent stream opened";
    } catch (CException* e) {
        ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(COleException)));
        EXPECT_EQ(static_cast<COleException*>(e)->m_sc, STG_E_FILENOTFOUND);
        e->Delete();
    }
    EXPECT_EQ(Logged(), "");  // the line is at level 2, above every category's limit
}

TEST_F(StarFile, SpecsLoadedByAStarFileFindItByIdAlsoWhenLoadsNest)
{
    IStorage* rootA = NewFile("A.course");
    IStorage* rootB = NewFile("B.course");
    auto* registry = new ZStarFileManager;
    ZStarFileManager* before = TKX_SetStarFileManager(registry);
    auto* a = new ZStarFile(rootA);
    auto* b = new ZStarFile(rootB);
    registry->Add(a);
    registry->Add(b);
    rootA->Release();
    rootB->Release();

    PutRaw(a->GetRoot(), "Data", Bytes{4, 2});
    TSpecHolder holder;
    holder.m_spec = StreamSpec("", "Data");  // no path: only the id can find file A
    a->StoreObject(StreamSpec("", "Holder"), &holder);
    ZStarSpec inner = StreamSpec("", "x");
    b->StoreObject(StreamSpec("", "Inner"), &inner);
    EXPECT_EQ(TKX_GetLoadingStarFileId(), 0);

    g_otherFile = b;
    auto* loaded = static_cast<TSpecHolder*>(registry->LoadObject(StreamSpec("", "Holder", "A.course"), RUNTIME_CLASS(TSpecHolder)));
    g_otherFile = nullptr;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_spec.m_nStarFileId, a->GetId());
    EXPECT_EQ(TKX_GetLoadingStarFileId(), 0);
    DWORD size = 0;
    BYTE* data = loaded->m_spec.Load(&size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data, data + size), (Bytes{4, 2}));
    delete[] data;
    delete loaded;

    // A load that throws leaves no star file loading.
    try {
        delete a->LoadObject(StreamSpec("", "Holder"), RUNTIME_CLASS(ZVersionInfo));
        ADD_FAILURE() << "a record of the wrong class loaded";
    } catch (CException* e) {
        e->Delete();
    }
    EXPECT_EQ(TKX_GetLoadingStarFileId(), 0);

    // The file of the path's name wins over the one of the id; the default comes last.
    ZStarSpec both = StreamSpec("", "Data", "B.course");
    both.m_nStarFileId = a->GetId();
    EXPECT_EQ(registry->FindStarFile(both, STGM_SHARE_EXCLUSIVE), b);
    ZStarSpec none = StreamSpec("", "Data");
    EXPECT_EQ(registry->FindStarFile(none, STGM_SHARE_EXCLUSIVE), nullptr);
    EXPECT_EQ(registry->FindById(0, 0), nullptr);
    registry->SetDefaultStarFile(a);
    EXPECT_EQ(registry->FindStarFile(none, STGM_SHARE_EXCLUSIVE), a);
    TKX_SetStarFileManager(before);
    delete registry;
}

TEST_F(StarFile, VersionRecordIsStoredInTheRootAndItsAbsenceIsLogged)
{
    TKX_AddLogCategory(TKX_LOG_DEF, "DEF");
    IStorage* root = NewFile("version.course");
    ZStarFile file(root);
    root->Release();
    try {
        delete file.GetStarFileVersionInfo();
        ADD_FAILURE() << "a version record without its stream";
    } catch (CException* e) {
        e->Delete();
    }
    EXPECT_EQ(Logged(), "ZStarFile::GetStarFileVersionInfo: No version stream found");
    PutRaw(file.GetRoot(), "VersionInfo", Bytes{});
    EXPECT_EQ(file.GetStarFileVersionInfo(), nullptr);
    ZVersionInfo info;
    info.m_nSecondNumber = 8;
    file.SetStarFileVersionInfo(&info);
    ZVersionInfo* back = file.GetStarFileVersionInfo();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_nSecondNumber, 8u);
    delete back;
}

TEST_F(StarFile, RegistryActsOnlyOnTheVeryFileItIsGiven)
{
    IStorage* first = NewFile("Same.course");
    std::filesystem::create_directories(dir / "other");
    IStorage* second = TKX_CreateStorageFile((dir / "other/Same.course").c_str(), 0);
    ZStarFileManager registry;
    auto* a = new ZStarFile(first);
    auto* b = new ZStarFile(second);
    registry.Add(a);
    registry.SetDefaultStarFile(a);
    EXPECT_EQ(first->AddRef(), 3u);  // ours, the star file's, this one
    first->Release();
    // A second file of the same name replaces the first, which is deleted, not orphaned.
    registry.Add(b);
    EXPECT_EQ(registry.Lookup("Same.course"), b);
    EXPECT_EQ(registry.GetDefaultStarFile(), nullptr);
    EXPECT_EQ(first->Release(), 0u);
    registry.Add(b);  // the same file again changes nothing
    EXPECT_EQ(registry.Lookup("Same.course"), b);

    // Remove and RemoveAndDelete of another file of that name leave the registered one.
    IStorage* third = TKX_CreateStorageFile("", 0);
    ZStarFile stranger(third);
    third->Release();
    stranger.SetStorage(second);
    registry.Remove(&stranger);
    registry.RemoveAndDelete(&stranger);
    EXPECT_EQ(registry.Lookup("Same.course"), b);
    registry.Remove(b);
    EXPECT_EQ(registry.Lookup("Same.course"), nullptr);
    registry.Add(b);
    registry.RemoveAndDelete(b);
    EXPECT_EQ(registry.Lookup("Same.course"), nullptr);
    EXPECT_EQ(second->Release(), 1u);  // only `stranger` holds it now
    EXPECT_EQ(registry.LookupNonEmpty("", 0), nullptr);
}

}  // namespace
