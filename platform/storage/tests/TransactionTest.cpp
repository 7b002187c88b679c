// How roots reach their files: transacted roots only at Commit (through a renamed temporary
// file), direct roots at Commit and at their last release, unnamed delete-on-release roots
// never after their last release; a full disk is reported and leaves the old file alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "StorageTestHelpers.h"
#include "TempDir.h"
#include "platform/base/Hooks.h"

using namespace tkx::test;

namespace {

// Carries neither STGM_CREATE nor STGM_TRANSACTED, so it can open existing elements as it stands,
// and each test adds the bits it is about.
const DWORD kRW = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// Sorted because directory_iterator gives no particular order; callers compare the whole list, so
// a leftover temporary file shows up as an extra name.
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The tree of a file as it is on disk now, read past the in-process sharing rule.
std::vector<Item> TreeOnDisk(const std::string& path)
{
    // The buffer lives until the function returns, so it outlasts the root opened on it.
    Bytes bytes = ReadFile(path);
    IStorage* root = nullptr;
    std::vector<Item> tree;
    // EXPECT rather than ASSERT, since gtest's fatal checks need a void function. A failed open
    // therefore gives an empty tree, and the null check below keeps it from being walked.
    EXPECT_EQ(TKX_StgOpenStorageOnMemory(bytes.data(), bytes.size(), &root), S_OK);
    if (root) {
        ReadTree(root, "", tree);
        root->Release();
    }
    return tree;
}

// Drops the stream bytes but keeps the order of the tree; storages can still be told from streams
// by their trailing '/'.
std::vector<std::string> Paths(const std::vector<Item>& tree)
{
    std::vector<std::string> p;
    for (const Item& i : tree)
        p.push_back(i.path);
    return p;
}

// Leaves a closed file holding "Old", "Keep/" and "Keep/x". The root is direct, so its release is
// enough to write it without a Commit. No test here reuses these names, so old content can't be
// mistaken for new.
std::string MakeOldFile(const TempDir& dir)
{
    std::string path = dir / "course.stg";
    IStorage* old = CreateRoot(path);
    WriteTree(old, {{"Old", Pattern(6000, 1)}, {"Keep/x", Pattern(30, 2)}});
    old->Release();
    return path;
}

// Compares raw bytes rather than trees, so even a rewrite with equal content would be noticed. The
// file is checked both while changes are pending and after the release that drops them; the 0 from
// Release proves no other reference still holds the root.
TEST(CompoundFileTransactions, UncommittedTransactedRootLeavesTheOldFileByteIdentical)
{
    TempDir dir;
    std::string path = MakeOldFile(dir);
    Bytes before = ReadFile(path);
    IStorage* root = CreateRoot(path, STGM_TRANSACTED | STGM_CREATE | kRW);
    WriteTree(root, {{"New", Pattern(100000, 3)}});
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(root->Release(), 0u);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"course.stg"});
}

TEST(CompoundFileTransactions, CommitReplacesTheFileAndRevertReturnsToTheCommittedState)
{
    TempDir dir;
    std::string path = MakeOldFile(dir);
    IStorage* root = CreateRoot(path, STGM_TRANSACTED | STGM_CREATE | kRW);
    ASSERT_EQ(PutStream(root, "A", Pattern(10, 1)), S_OK);
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    EXPECT_EQ(Paths(TreeOnDisk(path)), std::vector<std::string>{"A"});
    // Commit goes through a temporary file, so a single name in the folder shows that it was
    // renamed and not left behind.
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"course.stg"});

    ASSERT_EQ(PutStream(root, "B", Pattern(10, 2)), S_OK);
    IStream* open = nullptr;
    ASSERT_EQ(root->OpenStream(W("A").c_str(), nullptr, kRW, 0, &open), S_OK);
    // Revert drops "B", which came after the commit, and also cuts off the stream opened earlier:
    // "A" itself survives, but the old pointer answers STG_E_REVERTED and still has to be
    // released.
    ASSERT_EQ(root->Revert(), S_OK);
    BYTE b = 0;
    EXPECT_EQ(open->Write(&b, 1, nullptr), STG_E_REVERTED);
    open->Release();
    std::vector<Item> tree;
    ReadTree(root, "", tree);
    EXPECT_EQ(Paths(tree), std::vector<std::string>{"A"});
    root->Release();
    EXPECT_EQ(Paths(TreeOnDisk(path)), std::vector<std::string>{"A"});

    // A transacted open of an existing file works the same way.
    root = OpenRoot(path, STGM_TRANSACTED | kRW);
    // The deletion is tried twice: Revert brings "A" back with its bytes, then a release without
    // Commit leaves "A" in the file.
    ASSERT_EQ(root->DestroyElement(W("A").c_str()), S_OK);
    ASSERT_EQ(root->Revert(), S_OK);
    EXPECT_EQ(GetStream(root, "A"), Pattern(10, 1));
    ASSERT_EQ(root->DestroyElement(W("A").c_str()), S_OK);
    root->Release();
    EXPECT_EQ(Paths(TreeOnDisk(path)), std::vector<std::string>{"A"});
}

TEST(CompoundFileTransactions, DirectRootIsWrittenAtCommitAndAtItsLastRelease)
{
    TempDir dir;
    std::string path = MakeOldFile(dir);
    IStorage* root = CreateRoot(path, STGM_CREATE | kRW);
    // Creating replaces the old file with an empty compound file at once.
    EXPECT_TRUE(TreeOnDisk(path).empty());
    ASSERT_EQ(PutStream(root, "one", Pattern(10, 1)), S_OK);
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    EXPECT_EQ(Paths(TreeOnDisk(path)), std::vector<std::string>{"one"});
    // "two" and "late" both come after the Commit, so neither may be on disk until the last
    // reference goes.
    ASSERT_EQ(PutStream(root, "two", Pattern(10, 2)), S_OK);
    IStream* late = nullptr;
    ASSERT_EQ(root->CreateStream(W("late").c_str(), kRW, 0, 0, &late), S_OK);
    root->Release();
    // The stream still holds the file open: it is written when the stream goes.
    EXPECT_EQ(Paths(TreeOnDisk(path)), std::vector<std::string>{"one"});
    // Writing through the stream must still work although the caller has given up the root.
    ASSERT_EQ(late->Write("xyz", 3, nullptr), S_OK);
    late->Release();
    // The release of "late" writes everything pending, not just that stream: "two" arrives with
    // it.
    EXPECT_EQ(Paths(TreeOnDisk(path)), (std::vector<std::string>{"one", "two", "late"}));
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"course.stg"});
}

TEST(CompoundFileTransactions, UnnamedDeleteOnReleaseFileIsGoneAfterItsLastRelease)
{
    TempDir dir;
    // Points unnamed files at this test's own folder, so the checks on its content see them.
    tkx::hooks::SetTempFolder(dir.path());
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_DELETEONRELEASE | kRW, 0, &root), S_OK);
    STATSTG st;
    // STATFLAG_DEFAULT asks for the name as well, the only way here to learn the path of an
    // unnamed root; the caller frees that string.
    ASSERT_EQ(root->Stat(&st, STATFLAG_DEFAULT), S_OK);
    std::string file = TKX_WideToAnsi(st.pwcsName);
    CoTaskMemFree(st.pwcsName);
    EXPECT_EQ(std::filesystem::path(file).parent_path(), std::filesystem::path(dir.path()));
    ASSERT_EQ(PutStream(root, "data", Pattern(9000, 1)), S_OK);
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    EXPECT_EQ(StgIsStorageFile(W(file).c_str()), S_OK);
    IStream* s = nullptr;
    ASSERT_EQ(root->OpenStream(W("data").c_str(), nullptr, kRW, 0, &s), S_OK);
    // The count of 0 covers the root object alone. The open stream keeps the file in existence,
    // and deletion waits for the stream's release.
    EXPECT_EQ(root->Release(), 0u);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(s->Release(), 0u);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(FolderNames(dir.path()).empty());
    tkx::hooks::SetTempFolder("");
}

// Lowers the file-size limit of this process for one scope (SIGXFSZ ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Ignored before the limit drops: by default SIGXFSZ ends the process, while an ignored
        // one lets the write fail with EFBIG, which the storage code can report.
        old_signal_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit now = old_;
        // Only the soft limit changes, so the destructor may raise it again without privileges.
        now.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &now);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order, so the signal gets its former handler only once the low limit
        // is gone.
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, old_signal_);
    }

private:
    rlimit old_{};
    sighandler_t old_signal_;
};

TEST(CompoundFileTransactions, FullDiskFailsCopyToAndCommitAndLeavesTheOldFileIntact)
{
    TempDir dir;
    std::string path = MakeOldFile(dir);
    Bytes before = ReadFile(path);
    tkx::hooks::SetTempFolder(dir.path());
    IStorage* temp = nullptr;
    ASSERT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_DELETEONRELEASE | kRW, 0, &temp), S_OK);
    std::vector<Item> items;
    // The streams add up to 16 * 250000 + 100 * 120 = 4012000 bytes, nearly four times the 1048576
    // bytes allowed below. The tree is written before the limit applies, so filling it isn't what
    // fails.
    for (unsigned i = 0; i < 16; ++i)
        items.push_back({"Hole" + std::to_string(i) + "/Terrain", Pattern(250000 + i * 100, i)});
    items.push_back({"small", Pattern(100, 99)});
    WriteTree(temp, items);
    {
        FileSizeLimit limit(1 << 20);
        IStorage* dest = CreateRoot(path, STGM_TRANSACTED | STGM_CREATE | kRW);
        EXPECT_EQ(temp->CopyTo(0, nullptr, nullptr, dest), STG_E_MEDIUMFULL);
        EXPECT_EQ(dest->Commit(STGC_DEFAULT), STG_E_MEDIUMFULL);
        dest->Release();
        // The same for a commit of the direct temporary file itself.
        EXPECT_EQ(temp->Commit(STGC_DEFAULT), STG_E_MEDIUMFULL);
    }
    // Released after the scope has restored the limit. The temporary file shares the folder with
    // the old one, so the final name check covers its deletion too.
    temp->Release();
    tkx::hooks::SetTempFolder("");
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"course.stg"});
}

}  // namespace
