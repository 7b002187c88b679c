// Star specs: their text form, validity, stored record, and loading each kind of blob.
#include <gtest/gtest.h>

#include <memory>

#include "StarTestSupport.h"
#include "foundation/storage/ZStarFile.h"
#include "foundation/storage/ZStarFileManager.h"
#include "foundation/storage/ZStarSpec.h"
#include "platform/afx/Archive.h"
#include "platform/base/Resources.h"
#include "platform/storage/COleException.h"

using namespace tkx::test;

namespace {

// The registry pointer and star file id keep their constructor values; a test that needs them sets
// them itself.
ZStarSpec Spec(LONG kind, const char* path, const char* storage, const char* name)
{
    ZStarSpec s;
    s.m_nKind = kind;
    s.m_path.SetPath(path);
    s.m_strStorage = storage;
    s.m_strName = name;
    return s;
}

class StarSpec : public StarTest {};

TEST_F(StarSpec, TextFormAndValidity)
{
    // Only the file name of the path enters the text, so "D:\Data\Courses\Mine.course" shows as
    // "Mine.course". A file spec leaves out storage and name even when they are set, and its
    // validity hangs on the path. An unknown kind such as 9 is treated like kindNone.
    struct Case {
        ZStarSpec spec;
        const char* text;
        BOOL valid;
    } cases[] = {
        {Spec(ZStarSpec::kindStream, "D:\\Data\\Courses\\Mine.course", "Cels", "__Preview"), "Stream:Mine.course:Cels:__Preview", TRUE},
        {Spec(ZStarSpec::kindStream, "", "", ""), "Stream:::", FALSE},
        {Spec(ZStarSpec::kindRez, "C:\\Game\\game.exe", "DIB", "#128"), "Rez:game.exe:DIB:#128", TRUE},
        {Spec(ZStarSpec::kindFile, "/data/sky.pcx", "x", "y"), "File:sky.pcx", TRUE},
        {Spec(ZStarSpec::kindFile, "", "", "name"), "File:", FALSE},
        {Spec(ZStarSpec::kindNone, "a.b", "", "n"), "Invalid:a.b:n", FALSE},
        {Spec(9, "a.b", "", "n"), "Invalid:a.b:n", FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.spec.ToString(), CString(c.text));
        EXPECT_EQ(c.spec.IsValid(), c.valid) << c.text;
    }
    // A file spec without a path is invalid, and Load reports that with an exception, not with the
    // null it returns for a file that is absent.
    ZStarSpec invalid = Spec(ZStarSpec::kindFile, "", "", "");
    try {
        delete[] invalid.Load();
        ADD_FAILURE() << "an invalid spec loaded";
    } catch (CException* e) {
        EXPECT_STREQ(e->GetRuntimeClass()->m_lpszClassName, "CUserException");
        e->Delete();
    }
}

TEST_F(StarSpec, StoredRecordKeepsKindNameStorageAndPathOnly)
{
    IStorage* root = NewFile("spec.stg");
    ZStarFileManager registry;
    ZStarSpec spec = Spec(ZStarSpec::kindStream, "D:\\Data\\Courses\\Mine.course", "Cels", "__Preview");
    // Both are set to values other than the defaults, so the null and 0 found after loading prove
    // that the record does not carry them.
    spec.m_pRegistry = &registry;
    spec.m_nStarFileId = 42;
    TKX_StoreObject(&spec, root, "Spec", "");
    Bytes raw = GetRaw(root, "Spec");
    // Object header (schema 0), 277 twice, kind 1, then the name.
    Bytes head = {0xFF, 0xFF, 0x00, 0x00, 0x09, 0x00, 'Z', 'S', 't', 'a', 'r', 'S', 'p', 'e', 'c',
                  0x15, 0x01, 0, 0, 0x15, 0x01, 0, 0, 1, 0, 0, 0, 9};
    // The size is checked first because the range below would otherwise run past the end. The head
    // has 28 bytes: 15 of object header, three 4-byte numbers and the length byte 9 of
    // "__Preview".
    ASSERT_GE(raw.size(), head.size());
    EXPECT_EQ(Bytes(raw.begin(), raw.begin() + static_cast<long>(head.size())), head);

    auto* back = static_cast<ZStarSpec*>(TKX_LoadObject(root, "Spec", "", RUNTIME_CLASS(ZStarSpec)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_nKind, ZStarSpec::kindStream);
    EXPECT_EQ(back->m_strName, CString("__Preview"));
    EXPECT_EQ(back->m_strStorage, CString("Cels"));
    EXPECT_EQ(back->m_path.GetFullPath(), CString("D:\\Data\\Courses\\Mine.course"));
    EXPECT_EQ(back->m_pRegistry, nullptr);
    EXPECT_EQ(back->m_nStarFileId, 0);  // loaded outside any star file's load
    EXPECT_EQ(back->m_nStoredVersion, 277);
    delete back;
    root->Release();
}

TEST_F(StarSpec, LoadsStreamsResourcesAndFiles)
{
    // A stream, found through the default registry by the path's file name.
    IStorage* root = NewFile("Mine.course");
    IStorage* cels = TKX_OpenSubStorage(root, "Cels", STGM_READWRITE);
    PutRaw(cels, "__Preview", Bytes{1, 2, 3});
    cels->Release();
    auto* registry = new ZStarFileManager;
    // The earlier registry is kept so that it can be put back; the setting is global and would
    // otherwise reach other tests.
    ZStarFileManager* before = TKX_SetStarFileManager(registry);
    // The registry owns the star file from here on, and the star file holds its own reference to
    // the root, so the test can release its one.
    registry->Add(new ZStarFile(root));
    root->Release();

    // The folder does not match the real one in the temporary folder; the file name alone decides.
    ZStarSpec stream = Spec(ZStarSpec::kindStream, "D:\\Elsewhere\\Mine.course", "Cels", "__Preview");
    DWORD size = 0;
    // Load hands over a new[] buffer, which the array form of unique_ptr frees with delete[].
    std::unique_ptr<BYTE[]> data(stream.Load(&size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data.get(), data.get() + size), (Bytes{1, 2, 3}));
    stream.m_strName = "Absent";
    HRESULT sc = S_OK;
    try {
        delete[] stream.Load(&size);
    } catch (CException* e) {
        ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(COleException)));
        sc = static_cast<COleException*>(e)->m_sc;
        e->Delete();
    }
    // If nothing was thrown, sc is still S_OK and this check fails, so the try block needs no
    // failure line of its own.
    EXPECT_EQ(sc, STG_E_FILENOTFOUND);
    // A spec whose star file nobody has: nothing to read, and nothing read through null.
    ZStarSpec unknown = Spec(ZStarSpec::kindStream, "Other.course", "", "x");
    EXPECT_EQ(unknown.Load(&size), nullptr);
    // The global pointer is switched back before the registry is deleted, so it never refers to a
    // freed object. The second load then runs against the earlier setting.
    TKX_SetStarFileManager(before);
    delete registry;
    EXPECT_EQ(unknown.Load(&size), nullptr);

    // A resource of the program.
    const unsigned char bytes[] = {9, 8, 7, 6};
    tkx::resources::Entry entry{"JPEG", "#300", bytes, 4};
    tkx::resources::Register(nullptr, &entry, 1);
    // For a resource the storage field carries the type and the name field the resource name; the
    // empty path means the program itself.
    ZStarSpec rez = Spec(ZStarSpec::kindRez, "", "JPEG", "#300");
    data.reset(rez.Load(&size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data.get(), data.get() + size), (Bytes{9, 8, 7, 6}));
    // A missing resource throws a CFileException, whereas the missing file at the end of this test
    // gives null.
    rez.m_strName = "#301";
    try {
        delete[] rez.Load(&size);
        ADD_FAILURE() << "a missing resource loaded";
    } catch (CException* e) {
        EXPECT_STREQ(e->GetRuntimeClass()->m_lpszClassName, "CFileException");
        e->Delete();
    }

    // A plain file, and one that is not there.
    WriteFile(dir / "sky.pcx", std::string("PCX bytes"));
    ZStarSpec file = Spec(ZStarSpec::kindFile, (dir / "sky.pcx").c_str(), "", "");
    // The reset also frees the resource's buffer from the step before.
    data.reset(file.Load(&size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.get()), size), "PCX bytes");
    file.m_path.SetPath((dir / "none.pcx").c_str());
    EXPECT_EQ(file.Load(&size), nullptr);
}

}  // namespace
