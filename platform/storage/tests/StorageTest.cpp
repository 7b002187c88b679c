// Compound files through the storage interfaces: round trips of every stream size class,
// names and their order, reference counts, exclusive sharing, access modes and CopyTo.
#include <gtest/gtest.h>

#include <algorithm>

#include "StorageTestHelpers.h"
#include "TempDir.h"

using namespace tkx::test;

namespace {

// Exercises the storage interfaces on files in a temporary folder, largely by writing a tree,
// releasing it, reopening the file and comparing. Releases matter as much as writes: the last
// reference to a root or to an element below it completes the file and ends its exclusive use, so
// a reopen has to come after it. Both mode constants ask for exclusive sharing and differ only in
// the right to write.
const DWORD kRW = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
const DWORD kR = STGM_READ | STGM_SHARE_EXCLUSIVE;

TEST(CompoundFile, StreamsOfEverySizeClassSurviveWriteAndRead)
{
    TempDir dir;
    std::string path = dir / "sizes.stg";
    // 65 is the first size to need a second mini sector, and 4096 the first outside the mini
    // stream. 100000 bytes take 196 sectors, more than the 128 links of one FAT sector.
    const size_t sizes[] = {0, 1, 63, 64, 65, 511, 512, 513, 4095, 4096, 4097, 100000};
    std::vector<Item> items;
    for (size_t size : sizes)
        items.push_back({"s" + std::to_string(size), Pattern(size, static_cast<unsigned>(size))});
    items.push_back({"Sub/Deeper/inner", Pattern(700, 7)});
    items.push_back({"Sub/big", Pattern(9000, 8)});
    items.push_back({"Empty/", {}});

    IStorage* root = CreateRoot(path);
    WriteTree(root, items);
    EXPECT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    // Zero shows that neither writing the tree nor the commit left a reference behind, which would
    // keep the file open and make the reopen fail.
    EXPECT_EQ(root->Release(), 0u);

    root = OpenRoot(path);
    for (const Item& item : items) {
        // GetStream looks for a name in one storage, so items with a path are left to the tree
        // comparison below.
        if (item.path.find('/') != std::string::npos)
            continue;
        HRESULT hr;
        EXPECT_EQ(GetStream(root, item.path, &hr), item.data) << item.path;
        EXPECT_EQ(hr, S_OK);
    }
    std::vector<Item> tree;
    ReadTree(root, "", tree);
    root->Release();
    // The tree also holds storages that the items only imply, such as "Sub/". The search therefore
    // goes from item to tree and does not compare the sizes of the lists.
    for (const Item& item : items) {
        auto it = std::find_if(tree.begin(), tree.end(), [&](const Item& t) { return t.path == item.path; });
        ASSERT_NE(it, tree.end()) << item.path;
        EXPECT_EQ(it->data, item.data) << item.path;
    }
}

TEST(CompoundFile, ElementsEnumerateByLengthThenUpperCaseNameAndMatchWithoutCase)
{
    TempDir dir;
    IStorage* root = CreateRoot(dir / "order.stg");
    for (const char* name : {"beta", "Alpha", "c", "ALPHB", "zz", "a"})
        ASSERT_EQ(PutStream(root, name, Bytes{1}), S_OK);
    std::vector<Item> tree;
    ReadTree(root, "", tree);
    std::vector<std::string> names;
    for (const Item& i : tree)
        names.push_back(i.path);
    // Length decides first, so "zz" comes before "beta". Between names of five letters the
    // upper-case forms decide, and ALPHA is below ALPHB; a plain comparison would put "ALPHB"
    // first, because 'L' is less than 'l'.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "c", "zz", "beta", "Alpha", "ALPHB"}));

    HRESULT hr;
    EXPECT_EQ(GetStream(root, "BETA", &hr), Bytes{1});
    EXPECT_EQ(hr, S_OK);
    IStream* s = nullptr;
    // Without STGM_CREATE an existing element is not replaced, and "ALPHA" counts as the existing
    // "Alpha".
    EXPECT_EQ(root->CreateStream(W("ALPHA").c_str(), kRW, 0, 0, &s), STG_E_FILEALREADYEXISTS);
    root->Release();
}

TEST(CompoundFile, NamesAreCheckedAtEveryEntryPoint)
{
    TempDir dir;
    IStorage* root = CreateRoot(dir / "names.stg");
    IStream* s = nullptr;
    IStorage* g = nullptr;
    // A directory entry has room for 32 units including the terminating zero, so 32 characters are
    // one too many, and the 31 used further down are the longest name allowed.
    const std::string bad[] = {"", std::string(32, 'x'), "a\\b", "a/b", "a:b", "a!b"};
    for (const std::string& name : bad) {
        EXPECT_EQ(root->CreateStream(W(name).c_str(), kRW, 0, 0, &s), STG_E_INVALIDNAME) << name;
        EXPECT_EQ(root->CreateStorage(W(name).c_str(), kRW, 0, 0, &g), STG_E_INVALIDNAME) << name;
        EXPECT_EQ(s, nullptr);
    }
    // A null name has a result of its own, apart from that of an empty one.
    EXPECT_EQ(root->CreateStream(nullptr, kRW, 0, 0, &s), STG_E_INVALIDPOINTER);
    EXPECT_EQ(PutStream(root, std::string(31, 'y'), Bytes{2}), S_OK);
    // A control character at the start is allowed; names of property set streams begin this way.
    EXPECT_EQ(PutStream(root, "\x05SummaryInformation", Bytes{3}), S_OK);
    ASSERT_EQ(PutStream(root, "k", Bytes{4}), S_OK);
    // The refused rename must leave "k" as it was, since the next line still has to find it.
    EXPECT_EQ(root->RenameElement(W("k").c_str(), W("a:b").c_str()), STG_E_INVALIDNAME);
    EXPECT_EQ(root->RenameElement(W("K").c_str(), W("renamed").c_str()), S_OK);
    EXPECT_EQ(GetStream(root, "Renamed"), Bytes{4});
    root->Release();
}

TEST(CompoundFile, MissingElementsAndWrongKinds)
{
    TempDir dir;
    IStorage* root = CreateRoot(dir / "missing.stg");
    ASSERT_EQ(PutStream(root, "stream", Bytes{1}), S_OK);
    IStorage* g = nullptr;
    ASSERT_EQ(root->CreateStorage(W("store").c_str(), kRW, 0, 0, &g), S_OK);
    // The storage is closed at once, because an open element could not be replaced by the stream
    // of the same name below.
    g->Release();

    IStream* s = nullptr;
    EXPECT_EQ(root->OpenStream(W("absent").c_str(), nullptr, kR, 0, &s), STG_E_FILENOTFOUND);
    // An element of the wrong kind gives the same result as one that does not exist.
    EXPECT_EQ(root->OpenStream(W("store").c_str(), nullptr, kR, 0, &s), STG_E_FILENOTFOUND);
    EXPECT_EQ(root->OpenStorage(W("stream").c_str(), nullptr, kR, nullptr, 0, &g), STG_E_FILENOTFOUND);
    EXPECT_EQ(root->OpenStorage(W("absent").c_str(), nullptr, kR, nullptr, 0, &g), STG_E_FILENOTFOUND);
    EXPECT_EQ(root->DestroyElement(W("absent").c_str()), STG_E_FILENOTFOUND);
    EXPECT_EQ(root->DestroyElement(W("STREAM").c_str()), S_OK);
    EXPECT_EQ(root->OpenStream(W("stream").c_str(), nullptr, kR, 0, &s), STG_E_FILENOTFOUND);
    // STGM_CREATE replaces an element of the other kind.
    EXPECT_EQ(PutStream(root, "store", Bytes{9}), S_OK);
    EXPECT_EQ(GetStream(root, "store"), Bytes{9});
    root->Release();
}

TEST(CompoundFile, ReferenceCountsAreExactAndStreamsOutliveTheirStorages)
{
    TempDir dir;
    std::string path = dir / "refs.stg";
    IStorage* root = CreateRoot(path);
    // Creation gave the first reference, and both AddRef and Release return the count after the
    // change.
    EXPECT_EQ(root->AddRef(), 2u);
    EXPECT_EQ(root->AddRef(), 3u);
    EXPECT_EQ(root->Release(), 2u);
    EXPECT_EQ(root->Release(), 1u);

    IStorage* child = nullptr;
    ASSERT_EQ(root->CreateStorage(W("Child").c_str(), kRW, 0, 0, &child), S_OK);
    IStream* s = nullptr;
    ASSERT_EQ(child->CreateStream(W("data").c_str(), kRW, 0, 0, &s), S_OK);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(s->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    // The IUnknown pointer holds a second reference to the same object, so "s" remains usable
    // after this release.
    EXPECT_EQ(s->Release(), 1u);
    EXPECT_EQ(child->Release(), 0u);
    // The root reaches zero although the stream is open: a stream does not count as a reference to
    // its storages, but keeps the file alive by itself.
    EXPECT_EQ(root->Release(), 0u);
    // The stream still writes into the file; the last release writes a direct file.
    Bytes data = Pattern(5000, 3);
    ULONG written = 0;
    EXPECT_EQ(s->Write(data.data(), static_cast<ULONG>(data.size()), &written), S_OK);
    EXPECT_EQ(written, data.size());
    EXPECT_EQ(unknown->Release(), 0u);

    root = OpenRoot(path);
    ASSERT_EQ(root->OpenStorage(W("child").c_str(), nullptr, kR, nullptr, 0, &child), S_OK);
    EXPECT_EQ(GetStream(child, "DATA"), data);
    child->Release();
    root->Release();
}

TEST(CompoundFile, OpenElementsAreExclusive)
{
    TempDir dir;
    std::string path = dir / "share.stg";
    IStorage* root = CreateRoot(path);
    ASSERT_EQ(PutStream(root, "s", Bytes{1, 2}), S_OK);
    IStorage* g = nullptr;
    ASSERT_EQ(root->CreateStorage(W("g").c_str(), kRW, 0, 0, &g), S_OK);
    IStream* inner = nullptr;
    ASSERT_EQ(g->CreateStream(W("inner").c_str(), kRW, 0, 0, &inner), S_OK);
    // The storage is closed while its stream stays open, which sets up the DestroyElement check
    // further down.
    g->Release();

    IStream* a = nullptr;
    IStream* b = nullptr;
    ASSERT_EQ(root->OpenStream(W("s").c_str(), nullptr, kRW, 0, &a), S_OK);
    // The other spelling names the same element, so the hold of "a" applies, even to a reader.
    EXPECT_EQ(root->OpenStream(W("S").c_str(), nullptr, kR, 0, &b), STG_E_ACCESSDENIED);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(root->DestroyElement(W("s").c_str()), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->CreateStream(W("s").c_str(), kRW | STGM_CREATE, 0, 0, &b), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->RenameElement(W("s").c_str(), W("t").c_str()), STG_E_ACCESSDENIED);
    a->Release();
    ASSERT_EQ(root->OpenStream(W("s").c_str(), nullptr, kR, 0, &b), S_OK);
    b->Release();
    // A storage whose stream is still open cannot go, even though the storage itself is closed.
    EXPECT_EQ(root->DestroyElement(W("g").c_str()), STG_E_ACCESSDENIED);
    inner->Release();
    EXPECT_EQ(root->DestroyElement(W("g").c_str()), S_OK);

    // The file itself is open once per process.
    IStorage* again = nullptr;
    // A second open is refused even for reading. The create call below must also fail, because
    // STGM_CREATE would otherwise replace the contents of a file in use.
    EXPECT_EQ(StgOpenStorage(W(path).c_str(), nullptr, kR, nullptr, 0, &again), STG_E_SHAREVIOLATION);
    EXPECT_EQ(StgCreateDocfile(W(path).c_str(), kRW | STGM_CREATE, 0, &again), STG_E_SHAREVIOLATION);
    root->Release();
    again = OpenRoot(path);
    again->Release();
}

TEST(CompoundFile, ReadOnlyAccessRefusesEveryChange)
{
    TempDir dir;
    std::string path = dir / "ro.stg";
    IStorage* root = CreateRoot(path);
    ASSERT_EQ(PutStream(root, "s", Bytes{1}), S_OK);
    root->Release();

    root = OpenRoot(path, kR);
    IStream* s = nullptr;
    IStorage* g = nullptr;
    // The requested mode alone would allow writing; the read-only root decides, for new elements
    // and for opening existing ones.
    EXPECT_EQ(root->CreateStream(W("new").c_str(), kRW, 0, 0, &s), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->CreateStorage(W("new").c_str(), kRW, 0, 0, &g), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->DestroyElement(W("s").c_str()), STG_E_ACCESSDENIED);
    EXPECT_EQ(root->OpenStream(W("s").c_str(), nullptr, kRW, 0, &s), STG_E_ACCESSDENIED);
    ASSERT_EQ(root->OpenStream(W("s").c_str(), nullptr, kR, 0, &s), S_OK);
    BYTE x = 5;
    ULARGE_INTEGER size;
    size.QuadPart = 10;
    // The size pointer is null, as the caller may leave it out. The refusal comes from the mode in
    // which the stream was opened.
    EXPECT_EQ(s->Write(&x, 1, nullptr), STG_E_ACCESSDENIED);
    EXPECT_EQ(s->SetSize(size), STG_E_ACCESSDENIED);
    s->Release();
    // A commit with nothing to write is no change, so it succeeds on a read-only root too.
    EXPECT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root->Release();
}

TEST(CompoundFile, StreamSeekSizeAndRead)
{
    TempDir dir;
    IStorage* root = CreateRoot(dir / "seek.stg");
    IStream* s = nullptr;
    ASSERT_EQ(root->CreateStream(W("s").c_str(), kRW, 0, 0, &s), S_OK);
    LARGE_INTEGER move;
    ULARGE_INTEGER at;
    // Seeking past the end of an empty stream is allowed. The stream grows only with the write, to
    // 10 + 3 = 13 bytes.
    move.QuadPart = 10;
    ASSERT_EQ(s->Seek(move, STREAM_SEEK_SET, &at), S_OK);
    BYTE b[3] = {7, 8, 9};
    ASSERT_EQ(s->Write(b, 3, nullptr), S_OK);  // bytes 0-9 read as zero
    // Two before the end of 13 bytes is 11.
    move.QuadPart = -2;
    ASSERT_EQ(s->Seek(move, STREAM_SEEK_END, &at), S_OK);
    EXPECT_EQ(at.QuadPart, 11u);
    // From 11 this would lead to -1, before the start of the stream. The same distance with origin
    // 7 is refused as well, since 7 is none of the three origins.
    move.QuadPart = -12;
    EXPECT_EQ(s->Seek(move, STREAM_SEEK_CUR, &at), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(s->Seek(move, 7, &at), STG_E_INVALIDFUNCTION);
    // A position past the largest one is refused, not wrapped around.
    move.QuadPart = 0x7FFFFFFFFFFFFFFFll;
    ASSERT_EQ(s->Seek(move, STREAM_SEEK_SET, &at), S_OK);
    move.QuadPart = 1;
    EXPECT_EQ(s->Seek(move, STREAM_SEEK_CUR, &at), STG_E_INVALIDFUNCTION);
    // Bytes 11 and 12 hold 8 and 9. Eight bytes are asked for and two are left, and such a short
    // read still returns S_OK, so the caller has to look at the count.
    move.QuadPart = 11;
    ASSERT_EQ(s->Seek(move, STREAM_SEEK_SET, &at), S_OK);
    BYTE got[8] = {};
    ULONG read = 0;
    ASSERT_EQ(s->Read(got, 8, &read), S_OK);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(got[0], 8);
    EXPECT_EQ(got[1], 9);
    ULARGE_INTEGER size;
    // Cutting the stream to four bytes leaves the first of the ten zeros before the written data.
    size.QuadPart = 4;
    ASSERT_EQ(s->SetSize(size), S_OK);
    s->Release();
    EXPECT_EQ(GetStream(root, "s"), (Bytes{0, 0, 0, 0}));

    // Cloned streams share the element, each with its own position.
    ASSERT_EQ(root->OpenStream(W("s").c_str(), nullptr, kRW, 0, &s), S_OK);
    IStream* twin = nullptr;
    ASSERT_EQ(s->Clone(&twin), S_OK);
    // Both positions are 0 when the clone is made. This write moves only that of "s", so the twin
    // reads from the start and gets 7, 8, 9 and the old zero.
    ASSERT_EQ(s->Write(b, 3, nullptr), S_OK);
    ASSERT_EQ(twin->Read(got, 8, &read), S_OK);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(got[0], 7);
    twin->Release();
    s->Release();
    root->Release();
}

TEST(CompoundFile, CopyToMergesStoragesReplacesStreamsAndHonoursExclusions)
{
    TempDir dir;
    IStorage* src = CreateRoot(dir / "src.stg");
    WriteTree(src, {{"a", Pattern(10, 1)}, {"Sub/x", Pattern(5000, 2)}, {"Sub/y", Pattern(3, 3)}, {"skip", Bytes{1}}});
    IStorage* dst = CreateRoot(dir / "dst.stg");
    WriteTree(dst, {{"A", Bytes{0}}, {"Sub/keep", Bytes{4}}, {"Sub/X", Bytes{5}}});

    // The list of excluded names ends with a null pointer, and "SKIP" matches the element "skip".
    OLECHAR skip[] = u"SKIP";
    LPOLESTR names[] = {skip, nullptr};
    ASSERT_EQ(src->CopyTo(0, nullptr, names, dst), S_OK);
    std::vector<Item> tree;
    ReadTree(dst, "", tree);
    std::vector<std::string> paths;
    for (const Item& i : tree)
        paths.push_back(i.path);
    // "Sub/keep" survives because storages are merged. "A" and "Sub/X" keep the spelling of the
    // destination but take the bytes of the source, as the next two checks show.
    EXPECT_EQ(paths, (std::vector<std::string>{"A", "Sub/", "Sub/X", "Sub/y", "Sub/keep"}));
    EXPECT_EQ(tree[0].data, Pattern(10, 1));
    EXPECT_EQ(tree[2].data, Pattern(5000, 2));

    // Writing the copy leaves the source alone.
    ASSERT_EQ(PutStream(dst, "a", Bytes{42}), S_OK);
    EXPECT_EQ(GetStream(src, "a"), Pattern(10, 1));

    // A storage copied into its own child copies what it held before the copy, once.
    IStorage* sub = nullptr;
    ASSERT_EQ(src->OpenStorage(W("Sub").c_str(), nullptr, kRW, nullptr, 0, &sub), S_OK);
    // The destination lies inside the source, so a copy that read while it wrote would meet its
    // own output again.
    ASSERT_EQ(src->CopyTo(0, nullptr, nullptr, sub), S_OK);
    tree.clear();
    ReadTree(sub, "", tree);
    EXPECT_EQ(tree.size(), 7u);  // x, y, a, skip, Sub/, Sub/x, Sub/y
    sub->Release();

    // The list names the kinds to leave out, so excluding streams leaves the storages.
    IID onlyStorages[] = {IID_IStream};
    IStorage* third = CreateRoot(dir / "third.stg");
    ASSERT_EQ(src->CopyTo(1, onlyStorages, nullptr, third), S_OK);
    tree.clear();
    ReadTree(third, "", tree);
    ASSERT_FALSE(tree.empty());
    // "a" has the shorter name and would come before "Sub/", so finding "Sub/" at index 0 shows
    // that the stream was left out.
    EXPECT_EQ(tree[0].path, "Sub/");
    third->Release();
    src->Release();
    dst->Release();
}

TEST(CompoundFile, StorageFileCheckAndStatNames)
{
    TempDir dir;
    std::string path = dir / "stat.stg";
    IStorage* root = CreateRoot(path);
    STATSTG st;
    ASSERT_EQ(root->Stat(&st, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(TKX_WideToAnsi(st.pwcsName), path);
    EXPECT_EQ(st.type, static_cast<DWORD>(STGTY_STORAGE));
    // Stat allocates the name, and the caller has to free it.
    CoTaskMemFree(st.pwcsName);
    root->Release();

    WriteFile(dir / "plain.txt", std::string("not a compound file"));
    EXPECT_EQ(StgIsStorageFile(W(path).c_str()), S_OK);
    // S_FALSE counts as success for SUCCEEDED, so a caller has to compare with S_OK to learn
    // whether the file is a compound file.
    EXPECT_EQ(StgIsStorageFile(W(dir / "plain.txt").c_str()), S_FALSE);
    EXPECT_EQ(StgIsStorageFile(W(dir / "absent").c_str()), STG_E_FILENOTFOUND);
    IStorage* other = nullptr;
    EXPECT_EQ(StgOpenStorage(W(dir / "plain.txt").c_str(), nullptr, kR, nullptr, 0, &other), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(StgOpenStorage(W(dir / "absent").c_str(), nullptr, kR, nullptr, 0, &other), STG_E_FILENOTFOUND);
    // The mode lacks STGM_CREATE, so the existing file is kept. A missing folder, on the next
    // line, has a result different from that of a missing file.
    EXPECT_EQ(StgCreateDocfile(W(path).c_str(), kRW, 0, &other), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(StgCreateDocfile(W(dir / "no/such/folder.stg").c_str(), kRW | STGM_CREATE, 0, &other), STG_E_PATHNOTFOUND);
    // The failed calls above left the pointer null, so there is nothing to release.
    EXPECT_EQ(other, nullptr);
}

}  // namespace
