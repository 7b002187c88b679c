// Damaged compound files: each fails to open with a clear result, from a file and from memory,
// without a crash, an endless loop or an allocation beyond what the bytes can hold.
#include <gtest/gtest.h>

#include <functional>

#include "StorageTestHelpers.h"
#include "TempDir.h"

using namespace tkx::test;

namespace {

// Builds one sound compound file, patches a copy of its bytes for each case and expects both ways
// of opening it to give the listed result and a null root. Put16 and Put32 write little-endian
// fields, while Entry and Fat turn an index into a byte offset that holds only for the layout
// SoundFile produces. A separate test nests storages until the library refuses and then reopens
// what was written.
void Put32(Bytes& b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(Bytes& b, size_t at, WORD v)
{
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

// The sound file that every case damages. Its layout: sector 0 FAT, 1-2 directory, 3 mini FAT,
// 4 mini stream, 5-14 "Big". Entries: 0 root, 1 "Big", 2 "Sub" (root of the root's tree),
// 3 "Small", 4 "Inner" (in "Sub"). Mini sectors: "Small" 0-1, "Inner" 2.
Bytes SoundFile(const TempDir& dir)
{
    std::string path = dir / "sound.stg";
    IStorage* root = CreateRoot(path);
    WriteTree(root, {{"Big", Pattern(5000, 1)}, {"Small", Pattern(100, 2)}, {"Sub/Inner", Pattern(10, 3)}});
    // The bytes are read back only after this release, because the last reference to go writes the
    // file.
    root->Release();
    return ReadFile(path);
}

// The header fills the first 512 bytes, so sector n starts at 512 * (n + 1) and the directory, in
// sector 1, at 1024. An entry takes 128 bytes, four to a sector: Entry(4) is 1536, the start of
// sector 2.
size_t Entry(int index) { return 1024 + 128 * static_cast<size_t>(index); }
// Gives the place of a sector's link to the next one in its chain. The FAT is sector 0, at offset
// 512, with four bytes for each sector: Fat(7) is 540.
size_t Fat(int sector) { return 512 + 4 * static_cast<size_t>(sector); }

// One way to break the sound file, and the result that opening from memory and from disk must both
// give.
struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    HRESULT expected;
};

TEST(CompoundFileCorruption, EveryDamagedFileFailsCleanly)
{
    TempDir dir;
    const Bytes sound = SoundFile(dir);
    // Fifteen sectors and the header make 16 blocks. The fixed offsets in the cases rest on this
    // layout, so the test stops here if the size differs.
    ASSERT_EQ(sound.size(), 16u * 512);
    // Offsets within an entry: 64 name length, 66 type, 68 and 72 siblings, 76 child, 116 first
    // sector, 120 size. Offset 2048 is sector 3, the mini FAT, so writing 0 there links mini
    // sector 0 to itself, and 50 points past the three mini sectors in use. Setting Fat(2) to 1
    // turns the directory chain 1, 2 into a loop. A file without the signature gives
    // STG_E_FILEALREADYEXISTS, as a plain text file does.
    const Case cases[] = {
        {"empty file", [](Bytes& b) { b.clear(); }, STG_E_FILEALREADYEXISTS},
        {"bad signature", [](Bytes& b) { b[0] ^= 1; }, STG_E_FILEALREADYEXISTS},
        {"only the signature", [](Bytes& b) { b.resize(8); }, STG_E_INVALIDHEADER},
        {"truncated header", [](Bytes& b) { b.resize(300); }, STG_E_INVALIDHEADER},
        {"unknown version", [](Bytes& b) { Put16(b, 26, 5); }, STG_E_INVALIDHEADER},
        {"bad byte order", [](Bytes& b) { Put16(b, 28, 0xFEFF); }, STG_E_INVALIDHEADER},
        {"sector shift of version 4 in version 3", [](Bytes& b) { Put16(b, 30, 12); }, STG_E_INVALIDHEADER},
        {"bad mini-stream cutoff", [](Bytes& b) { Put32(b, 56, 512); }, STG_E_INVALIDHEADER},
        {"FAT sector count beyond the file", [](Bytes& b) { Put32(b, 44, 0x10000000); }, STG_E_INVALIDHEADER},
        {"no FAT sector", [](Bytes& b) { Put32(b, 44, 0); }, STG_E_INVALIDHEADER},
        {"FAT sector past the end", [](Bytes& b) { Put32(b, 76, 1000); }, STG_E_DOCFILECORRUPT},
        {"second FAT sector missing", [](Bytes& b) { Put32(b, 44, 2); }, STG_E_DOCFILECORRUPT},
        {"FAT sectors beyond the header need DIFAT sectors",
         [](Bytes& b) {
             // The twelve FAT sectors claimed here are sectors 3 to 14, which hold the mini FAT,
             // the mini stream and "Big", so the links read from them are other data.
             Put32(b, 44, 12);
             for (int i = 0; i < 12; ++i)
                 Put32(b, 76 + 4 * i, static_cast<DWORD>(i + 3));
         },
         STG_E_DOCFILECORRUPT},
        {"DIFAT chain past the end",
         [](Bytes& b) {
             // The header has room for 109 FAT sector numbers, so a count of 111 goes with one
             // DIFAT sector, whose number is set to 99999 here.
             Put32(b, 44, 111);
             Put32(b, 72, 1);
             Put32(b, 68, 99999);
         },
         STG_E_INVALIDHEADER},
        {"directory sector past the end", [](Bytes& b) { Put32(b, 48, 5000); }, STG_E_DOCFILECORRUPT},
        {"directory starts in the FAT", [](Bytes& b) { Put32(b, 48, 0); }, STG_E_DOCFILECORRUPT},
        {"directory chain loops", [](Bytes& b) { Put32(b, Fat(2), 1); }, STG_E_DOCFILECORRUPT},
        {"FAT loop in a stream", [](Bytes& b) { Put32(b, Fat(7), 5); }, STG_E_DOCFILECORRUPT},
        {"stream chain ends early", [](Bytes& b) { Put32(b, Fat(9), 0xFFFFFFFE); }, STG_E_DOCFILECORRUPT},
        {"stream chain into a free sector", [](Bytes& b) { Put32(b, Fat(9), 0xFFFFFFFF); }, STG_E_DOCFILECORRUPT},
        {"stream starts in the directory", [](Bytes& b) { Put32(b, Entry(1) + 116, 1); }, STG_E_DOCFILECORRUPT},
        {"mini-stream chain into the FAT", [](Bytes& b) { Put32(b, Entry(0) + 116, 0); }, STG_E_DOCFILECORRUPT},
        {"mini FAT past the mini stream", [](Bytes& b) { Put32(b, 2048, 50); }, STG_E_DOCFILECORRUPT},
        {"mini FAT loop", [](Bytes& b) { Put32(b, 2048, 0); }, STG_E_DOCFILECORRUPT},
        {"two streams share a mini sector", [](Bytes& b) { Put32(b, Entry(4) + 116, 0); }, STG_E_DOCFILECORRUPT},
        {"directory cycle through a sibling", [](Bytes& b) { Put32(b, Entry(1) + 68, 2); }, STG_E_DOCFILECORRUPT},
        {"storage child is the root", [](Bytes& b) { Put32(b, Entry(2) + 76, 0); }, STG_E_DOCFILECORRUPT},
        {"sibling past the directory", [](Bytes& b) { Put32(b, Entry(3) + 72, 77); }, STG_E_DOCFILECORRUPT},
        {"child is an unused entry", [](Bytes& b) { Put32(b, Entry(4) + 68, 6); }, STG_E_DOCFILECORRUPT},
        {"huge stream size", [](Bytes& b) { Put32(b, Entry(1) + 120, 0xFFFFFFF0); }, STG_E_DOCFILECORRUPT},
        {"mini stream size beyond the mini stream", [](Bytes& b) { Put32(b, Entry(3) + 120, 4000); }, STG_E_DOCFILECORRUPT},
        {"huge mini-stream size", [](Bytes& b) { Put32(b, Entry(0) + 120, 0x7FFFFFFF); }, STG_E_DOCFILECORRUPT},
        {"unknown entry type", [](Bytes& b) { b[Entry(3) + 66] = 7; }, STG_E_DOCFILECORRUPT},
        {"root entry is not a root", [](Bytes& b) { b[Entry(0) + 66] = 1; }, STG_E_DOCFILECORRUPT},
        {"second root inside", [](Bytes& b) { b[Entry(3) + 66] = 5; }, STG_E_DOCFILECORRUPT},
        {"name length past the field", [](Bytes& b) { Put16(b, Entry(1) + 64, 66); }, STG_E_DOCFILECORRUPT},
        {"empty name", [](Bytes& b) { Put16(b, Entry(1), 0); }, STG_E_DOCFILECORRUPT},
        {"two siblings of one name",
         [](Bytes& b) {
             // Entry 3 becomes a second "Big" under the root, since names match without case. The
             // fourth unit copied is the terminating zero.
             const char16_t name[] = u"big";
             for (int i = 0; i < 4; ++i)
                 Put16(b, Entry(3) + 2 * i, name[i]);
             // The length field counts bytes and includes the terminating zero: four units of two
             // bytes make 8.
             Put16(b, Entry(3) + 64, 8);
         },
         STG_E_DOCFILECORRUPT},
        {"truncated body", [](Bytes& b) { b.resize(4096); }, STG_E_DOCFILECORRUPT},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damages from adding up.
        Bytes bytes = sound;
        c.damage(bytes);
        IStorage* root = nullptr;
        EXPECT_EQ(TKX_StgOpenStorageOnMemory(bytes.data(), bytes.size(), &root), c.expected) << c.name;
        EXPECT_EQ(root, nullptr) << c.name;
        // One path serves all cases, so a failed open also has to let go of the file for the next
        // case to get its own result.
        std::string path = dir / "damaged.stg";
        WriteFile(path, bytes);
        EXPECT_EQ(StgOpenStorage(W(path).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root),
                  c.expected)
            << c.name;
        EXPECT_EQ(root, nullptr) << c.name;
    }
    // The undamaged file opens, so every failure above comes from its damage.
    IStorage* root = nullptr;
    ASSERT_EQ(TKX_StgOpenStorageOnMemory(sound.data(), sound.size(), &root), S_OK);
    EXPECT_EQ(GetStream(root, "Big"), Pattern(5000, 1));
    root->Release();
}

TEST(CompoundFileCorruption, NestingIsBoundedWhenWrittenAndWhenRead)
{
    TempDir dir;
    IStorage* root = CreateRoot(dir / "deep.stg");
    IStorage* at = root;
    // The variable "at" owns a reference to the storage it names. Taking one for the root too lets
    // the loop release each level in the same way and leaves "root" valid afterwards.
    at->AddRef();
    HRESULT hr = S_OK;
    int depth = 0;
    while (SUCCEEDED(hr)) {
        IStorage* next = nullptr;
        hr = at->CreateStorage(W("d").c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &next);
        // The parent is released whether or not the child was made. After a failure there is no
        // child to hold, so the loop ends with no reference left to drop.
        at->Release();
        at = next;
        if (SUCCEEDED(hr))
            ++depth;
    }
    EXPECT_EQ(hr, STG_E_INVALIDFUNCTION);
    // The root is not counted: 255 storages fit below it, and the attempt at the 256th ends the
    // loop.
    EXPECT_EQ(depth, 255);
    root->Release();
    // The deepest tree that can be written must also be within what the reader accepts.
    root = OpenRoot(dir / "deep.stg");
    ASSERT_NE(root, nullptr);
    root->Release();
}

}  // namespace
