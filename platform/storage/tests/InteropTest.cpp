// Interoperation with independent compound-file tools: what we write opens in olefile (with
// defects of the "incorrect" class raised) and in gsf with the same names, sizes and bytes;
// what gsf makes opens in our reader with the content of the folder it was made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "StorageTestHelpers.h"
#include "TempDir.h"

using namespace tkx::test;

namespace {

// Runs other tools as child processes and compares their view of a compound file with ours. Both
// sides are brought to one form, items with a path and data where a storage ends with '/', and
// sorted, so the order in which a tool lists elements does not matter. This script hands its
// result over in a folder: list.txt names the elements, and numbered .bin files hold the stream
// bytes apart from the text. One more test reads the header's sector counts directly.
const char* kOlefileDump = R"PY(
import olefile, os, sys
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
out = sys.argv[2]
with open(os.path.join(out, 'list.txt'), 'w') as f:
    for i, entry in enumerate(ole.listdir(streams=True, storages=True)):
        path = '/'.join(entry)
        if ole.get_type(entry) == olefile.STGTY_STORAGE:
            f.write('D %s/\n' % path)
        else:
            data = ole.openstream(entry).read()
            with open(os.path.join(out, '%d.bin' % i), 'wb') as b:
                b.write(data)
            f.write('S %d %s\n' % (i, path))
ole.close()
)PY";

bool ByPath(const Item& a, const Item& b) { return a.path < b.path; }

// The tree that olefile reads from `file`; fails the test when olefile raises.
std::vector<Item> ReadWithOlefile(const TempDir& dir, const std::string& file)
{
    std::string out = dir / "olefile-out";
    std::filesystem::create_directories(out);
    WriteFile(dir / "dump.py", std::string(kOlefileDump));
    // The start value of -1 keeps a status that was never set from passing as success.
    int status = -1;
    // Error output is merged into the log, so a Python traceback shows in the failure message.
    std::string log = RunCommand(std::string(DebianPython()) + " '" + (dir / "dump.py") + "' '" + file + "' '" + out + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << log;
    std::vector<Item> items;
    std::ifstream list(out + "/list.txt");
    std::string line;
    while (std::getline(list, line)) {
        Item item;
        if (line.rfind("S ", 0) == 0) {
            // The path is everything after the second space, so names with spaces stay whole. In
            // "S 0 Golf Info" that space is at index 3, which gives the number "0" and the path
            // "Golf Info".
            size_t space = line.find(' ', 2);
            item.data = ReadFile(out + "/" + line.substr(2, space - 2) + ".bin");
            item.path = line.substr(space + 1);
        } else {
            item.path = line.substr(2);
        }
        items.push_back(item);
    }
    // The folder name is the same for each call, so it is removed to keep old .bin files out of a
    // later result.
    std::filesystem::remove_all(out);
    return items;
}

// Names and sizes as `gsf list` shows them ("path" -> size; storages end with '/').
std::vector<std::pair<std::string, size_t>> ListWithGsf(const std::string& file)
{
    int status = -1;
    std::string text = RunCommand("gsf list '" + file + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << text;
    std::vector<std::pair<std::string, size_t>> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Element lines start with "f " or "d ". Headings and messages, which are in the text
        // because error output is merged in, are passed over.
        if (line.size() < 2 || (line[0] != 'f' && line[0] != 'd') || line[1] != ' ')
            continue;
        // Fixed columns: the size ends at column 34, the name starts at column 36.
        if (line.size() < 36)
            continue;
        // The columns named above count from one, so column 36 is index 35.
        std::string name = line.substr(35);
        std::istringstream head(line.substr(0, 34));
        std::string size;
        // The empty body leaves the last word before the name in "size", however many words come
        // first. The read that fails at the end does not change the string.
        while (head >> size) {
        }
        // The root is a line of its own in the listing but no element of the tree to compare.
        if (name == "*root*")
            continue;
        out.emplace_back(name + (line[0] == 'd' ? "/" : ""), std::stoul(size));
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct Scenario {
    const char* name;
    std::vector<Item> items;
};

std::vector<Scenario> Scenarios()
{
    std::vector<Scenario> all;
    all.push_back({"empty", {}});
    all.push_back({"one stream", {{"Golf Info", Pattern(300, 1)}}});
    Scenario sizes{"size classes", {}};
    // 64 bytes fill a mini sector, 512 fill a sector, and at 4096 a stream moves from the mini
    // stream to sectors of its own. The sizes next to these limits show rounding errors.
    for (size_t size : {0, 63, 64, 4095, 4096, 4097, 511, 512, 513})
        sizes.items.push_back({"s" + std::to_string(size), Pattern(size, static_cast<unsigned>(size))});
    all.push_back(sizes);
    all.push_back({"nested storages",
                   {{"Cels/__Preview", Pattern(20000, 2)},
                    {"Cels/Small", Pattern(40, 3)},
                    {"Golf Hole01/Parts", Pattern(5000, 4)},
                    {"Golf Hole01/Terrain", Pattern(100, 5)},
                    {"Golf Hole01/Deep/Deeper/leaf", Pattern(4096, 6)},
                    {"Waves/", {}},
                    {"VersionInfo", Pattern(90, 7)}}});
    Scenario many{"2000 streams", {}};
    // Streams with a number divisible by 7 have 5000 bytes or more and get their own sectors:
    // number 7 has 5007. The others stay below 300 and share the mini stream: number 302 has 2
    // bytes, and number 300 is empty.
    for (unsigned i = 0; i < 2000; ++i)
        many.items.push_back({"Stream" + std::to_string(i), Pattern(i % 7 == 0 ? 5000 + i : i % 300, i)});
    all.push_back(many);
    all.push_back({"8 MB stream", {{"Big", Pattern(8u << 20, 9)}, {"tail", Pattern(10, 10)}}});
    return all;
}

TEST(CompoundFileInterop, FilesWeWriteReadTheSameInOlefileAndGsf)
{
    for (const Scenario& sc : Scenarios()) {
        SCOPED_TRACE(sc.name);
        TempDir dir;
        std::string file = dir / "ours.stg";
        IStorage* root = CreateRoot(file);
        WriteTree(root, sc.items);
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
        root->Release();

        // "Golf Hole01/Deep/Deeper/leaf" adds "Golf Hole01/", "Golf Hole01/Deep/" and "Golf
        // Hole01/Deep/Deeper/", each once however many streams pass through it. The loop walks
        // sc.items and not this copy, because appending to a vector can invalidate its iterators.
        std::vector<Item> expected = sc.items;
        // Storages on the way to a stream are elements too.
        for (const Item& item : sc.items)
            for (size_t slash = item.path.find('/'); slash != std::string::npos && slash + 1 < item.path.size() + 1;
                 slash = item.path.find('/', slash + 1))
                if (std::none_of(expected.begin(), expected.end(),
                                 [&](const Item& e) { return e.path == item.path.substr(0, slash + 1); }))
                    expected.push_back({item.path.substr(0, slash + 1), {}});
        std::sort(expected.begin(), expected.end(), ByPath);

        std::vector<Item> seen = ReadWithOlefile(dir, file);
        std::sort(seen.begin(), seen.end(), ByPath);
        // The loop below indexes both lists by the same number, so a difference in size has to end
        // the test here.
        ASSERT_EQ(seen.size(), expected.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].path, expected[i].path);
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of data; the
            // path is enough to find it.
            EXPECT_TRUE(seen[i].data == expected[i].data) << seen[i].path;
        }

        std::vector<std::pair<std::string, size_t>> listed = ListWithGsf(file), want;
        std::string names;
        Bytes concatenated;
        for (const Item& e : expected) {
            // gsf lists a storage without children as a file (it does so with its own files).
            bool empty = e.path.back() == '/' &&
                         std::none_of(expected.begin(), expected.end(), [&](const Item& o) {
                             // The length test keeps a storage from counting as its own child.
                             return o.path.size() > e.path.size() && o.path.rfind(e.path, 0) == 0;
                         });
            want.emplace_back(empty ? e.path.substr(0, e.path.size() - 1) : e.path, e.data.size());
            if (e.path.back() != '/') {
                // The bytes are gathered in the same order as the names, since the joined output
                // follows the order of the arguments. The quotes hold names with spaces together.
                names += " '" + e.path + "'";
                concatenated.insert(concatenated.end(), e.data.begin(), e.data.end());
            }
        }
        // Sorted again, because removing the slash from an empty storage can change its place, and
        // the listing is ordered by the names as gsf gives them.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(listed, want);
        // The "empty" scenario has no stream to name on the command line.
        if (!names.empty()) {
            RunCommand("gsf cat '" + file + "'" + names + " > '" + (dir / "cat.bin") + "'");
            EXPECT_TRUE(ReadFile(dir / "cat.bin") == concatenated);
        }
    }
}

// 8 MB is 16384 sectors of 512 bytes. A FAT sector holds 128 links, so the data alone needs 128
// FAT sectors, more than the 109 whose numbers fit in the header, and the rest must be listed in a
// DIFAT sector.
TEST(CompoundFileInterop, EightMegabyteStreamNeedsDifatSectors)
{
    TempDir dir;
    std::string file = dir / "big.stg";
    IStorage* root = CreateRoot(file);
    ASSERT_EQ(PutStream(root, "Big", Pattern(8u << 20, 1)), S_OK);
    root->Release();
    Bytes bytes = ReadFile(file);
    ASSERT_GE(bytes.size(), 512u);
    auto word = [&](size_t at) { return DWORD(bytes[at]) | DWORD(bytes[at + 1]) << 8 | DWORD(bytes[at + 2]) << 16 | DWORD(bytes[at + 3]) << 24; };
    EXPECT_GT(word(44), 109u);  // FAT sectors
    EXPECT_GE(word(72), 1u);    // DIFAT sectors
    root = OpenRoot(file);
    EXPECT_TRUE(GetStream(root, "Big") == Pattern(8u << 20, 1));
    root->Release();
}

TEST(CompoundFileInterop, FilesThatGsfMakesReadTheSameInOurReader)
{
    TempDir dir;
    std::string src = dir / "tree";
    // "a" is an empty stream and "many/" a storage, told apart by the slash. As "many/" is listed
    // here, only "sub/" and "sub/deeper/" have to be added to the expected tree later.
    std::vector<Item> items = {{"a", {}},
                               {"b", Pattern(100, 1)},
                               {"c", Pattern(5000, 2)},
                               {"sub/d", Pattern(4096, 3)},
                               {"sub/deeper/e", Pattern(70000, 4)},
                               {"sub/deeper/f", Pattern(4095, 5)},
                               {"many/", {}}};
    // The sizes run from 0 to 39 * 37 = 1443 bytes, so these streams all lie in the mini stream.
    for (unsigned i = 0; i < 40; ++i)
        items.push_back({"many/m" + std::to_string(i), Pattern(i * 37, i)});
    for (const Item& item : items) {
        // The parent of "many/" is the folder "many" itself, because of the slash, while the
        // parent of "sub/d" is "sub". One call therefore serves storages and streams.
        std::filesystem::create_directories(std::filesystem::path(src + "/" + item.path).parent_path());
        if (item.path.back() != '/')
            WriteFile(src + "/" + item.path, item.data);
    }
    int status = -1;
    // Running inside the source folder makes the arguments plain names, which become the elements
    // directly under the root.
    std::string log = RunCommand("cd '" + src + "' && gsf createole '" + (dir / "gsf.ole") + "' a b c sub many 2>&1", &status);
    ASSERT_EQ(status, 0) << log;

    IStorage* root = OpenRoot(dir / "gsf.ole");
    ASSERT_NE(root, nullptr);
    std::vector<Item> seen;
    ReadTree(root, "", seen);
    root->Release();
    std::vector<Item> expected = items;
    expected.push_back({"sub/", {}});
    expected.push_back({"sub/deeper/", {}});
    std::sort(expected.begin(), expected.end(), ByPath);
    std::sort(seen.begin(), seen.end(), ByPath);
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].path, expected[i].path);
        EXPECT_TRUE(seen[i].data == expected[i].data) << seen[i].path;
    }
}

}  // namespace
