// Reading and writing the compound file format over the in-memory element tree.
#include "platform/storage/CompoundFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tkx::cfb {

namespace {

// Converts between the bytes of a compound file and a tree of Node objects in memory. Parse runs a
// Reader that checks the header, loads the FAT, directory, mini FAT and mini stream, then walks
// the directory entries to build nodes; later steps rely on the tables of earlier ones. Write lets
// MakeLayout fix the sector numbers first and then emits the parts in exactly that order, so the
// two must change together. Reading accepts versions 3 and 4, while writing produces version 3.
constexpr DWORD kMaxRegSect = 0xFFFFFFFA;
constexpr DWORD kDifSect = 0xFFFFFFFC;
constexpr DWORD kFatSect = 0xFFFFFFFD;
constexpr DWORD kEndOfChain = 0xFFFFFFFE;
constexpr DWORD kFreeSect = 0xFFFFFFFF;
constexpr DWORD kNoStream = 0xFFFFFFFF;
// The header size and the sector size of written files. The reader uses ss_ for sectors instead,
// because version 4 files have 4096-byte ones.
constexpr DWORD kSector = 512;
constexpr DWORD kMiniSector = 64;
// Streams below this size live in the mini stream: 4095 bytes go there, 4096 bytes get regular
// sectors.
constexpr DWORD kCutoff = 4096;
constexpr DWORD kEntrySize = 128;
// The FAT sector numbers that fit in the header after offset 76: (512 - 76) / 4 = 109.
constexpr DWORD kHeaderDifat = 109;
const BYTE kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Passed as the wanted chain length when the length is unknown and the end mark decides.
const size_t kUntilEnd = std::numeric_limits<size_t>::max();

// The Get and Put helpers work byte by byte in little-endian order, so neither alignment nor the
// byte order of the host matters.
WORD Get16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
DWORD Get32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
ULONGLONG Get64(const BYTE* p) { return ULONGLONG(Get32(p)) | ULONGLONG(Get32(p + 4)) << 32; }
void Put16(BYTE* p, WORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
void Put32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}
void Put64(BYTE* p, ULONGLONG v)
{
    Put32(p, static_cast<DWORD>(v));
    Put32(p + 4, static_cast<DWORD>(v >> 32));
}
void GetGuid(const BYTE* p, GUID& g)
{
    // The first three fields are little-endian numbers, while Data4 is a plain run of bytes.
    g.Data1 = Get32(p);
    g.Data2 = Get16(p + 4);
    g.Data3 = Get16(p + 6);
    std::memcpy(g.Data4, p + 8, 8);
}
void PutGuid(BYTE* p, const GUID& g)
{
    Put32(p, g.Data1);
    Put16(p + 4, g.Data2);
    Put16(p + 6, g.Data3);
    std::memcpy(p + 8, g.Data4, 8);
}
void GetTime(const BYTE* p, FILETIME& t)
{
    t.dwLowDateTime = Get32(p);
    t.dwHighDateTime = Get32(p + 4);
}
void PutTime(BYTE* p, const FILETIME& t)
{
    Put32(p, t.dwLowDateTime);
    Put32(p + 4, t.dwHighDateTime);
}

// Simple upper-casing of one code unit: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic.
WCHAR Upper(WCHAR c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - 32) : c;
    // 0xF7 is the division sign, which sits among the lower-case letters but has no upper case.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<WCHAR>(c - 32);
    // The capital of this letter lies outside Latin-1, so no fixed offset reaches it.
    if (c == 0xFF)
        return 0x178;
    // In these ranges capitals have even codes, so 0x101 becomes 0x100.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c & 1) ? static_cast<WCHAR>(c - 1) : c;
    // Here the parity is reversed and capitals are odd: 0x13A becomes 0x139.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : static_cast<WCHAR>(c - 1);
    // Final sigma, 0x3C2, stays as it is, because subtracting 32 would give an unassigned code.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)
        return static_cast<WCHAR>(c - 32);
    if (c >= 0x430 && c <= 0x44F)
        return static_cast<WCHAR>(c - 32);
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<WCHAR>(c - 80);
    return c;
}

// Rounds up: 512 bytes need one 512-byte sector, 513 need two, and 0 need none.
ULONGLONG CeilDiv(ULONGLONG a, ULONGLONG b) { return (a + b - 1) / b; }

// ---------------------------------------------------------------------------------------
// Reading.

struct Entry {
    std::u16string name;
    BYTE type = 0;
    // These are directory indices, not sector numbers; kNoStream means there is no such neighbour
    // or child.
    DWORD left = kNoStream, right = kNoStream, child = kNoStream;
    CLSID clsid{};
    DWORD stateBits = 0;
    FILETIME created{}, modified{};
    // A regular sector or a mini sector, depending on whether size reaches kCutoff.
    DWORD start = 0;
    ULONGLONG size = 0;
};

// Decodes one file image. The bytes are borrowed, so the caller's buffer must stay alive until Run
// returns.
class Reader {
public:
    Reader(const BYTE* bytes, size_t size) : b_(bytes), n_(size) {}
    HRESULT Run(NodePtr& root);

private:
    HRESULT ReadHeader();
    HRESULT ReadFat();
    HRESULT Chain(DWORD start, size_t want, std::vector<DWORD>& out);
    void CopySector(DWORD sector, size_t offset, size_t count, BYTE* out) const;
    HRESULT ReadChainBytes(DWORD start, ULONGLONG size, Bytes& out);
    HRESULT DecodeEntry(DWORD index, Entry& e) const;
    HRESULT ReadStream(const Entry& e, Node& node);

    const BYTE* b_;
    size_t n_;
    int major_ = 3;
    DWORD shift_ = 9;
    size_t ss_ = kSector;
    // Number of sectors after the header; valid sector numbers lie below it.
    DWORD nsect_ = 0;
    DWORD numFat_ = 0, firstDir_ = 0, firstMiniFat_ = 0, numMiniFat_ = 0, firstDifat_ = 0, numDifat_ = 0;
    std::vector<DWORD> fat_;
    // One map for FAT sectors, DIFAT sectors and regular chains together, so two structures that
    // claim the same sector are caught.
    std::vector<bool> owned_;
    std::vector<DWORD> miniFat_;
    std::vector<bool> miniOwned_;
    Bytes dir_;
    // The whole mini stream, zero-padded to full mini sectors so that ReadStream can copy from it
    // without a length check.
    Bytes mini_;
    DWORD nMini_ = 0;
};

HRESULT Reader::ReadHeader()
{
    // Data without the signature is reported as not being a storage file at all, whereas later
    // failures here mean a bad header.
    if (n_ < sizeof kSignature || std::memcmp(b_, kSignature, sizeof kSignature) != 0)
        return STG_E_FILEALREADYEXISTS;
    if (n_ < kSector)
        return STG_E_INVALIDHEADER;
    major_ = Get16(b_ + 26);
    if (major_ != 3 && major_ != 4)
        return STG_E_INVALIDHEADER;
    shift_ = Get16(b_ + 30);
    // The sector shift must agree with the version: 9 gives 512 bytes for version 3, 12 gives 4096
    // for version 4. The mini sector shift of 6 gives the 64 bytes of kMiniSector.
    if (Get16(b_ + 28) != 0xFFFE || shift_ != (major_ == 3 ? 9u : 12u) || Get16(b_ + 32) != 6 ||
        Get32(b_ + 56) != kCutoff)
        return STG_E_INVALIDHEADER;
    ss_ = size_t(1) << shift_;
    // The header takes up a whole sector, so a version 4 file needs at least 4096 bytes; the
    // subtraction below relies on this.
    if (n_ < ss_)
        return STG_E_INVALIDHEADER;
    // A partial last sector counts; what it lacks reads as zeroes.
    ULONGLONG total = CeilDiv(n_ - ss_, ss_);
    // The cap keeps special marks such as kEndOfChain at or above nsect_, so a plain range test
    // rejects them, and it makes the narrowing lossless.
    nsect_ = static_cast<DWORD>(std::min<ULONGLONG>(total, ULONGLONG(kMaxRegSect) + 1));
    numFat_ = Get32(b_ + 44);
    firstDir_ = Get32(b_ + 48);
    firstMiniFat_ = Get32(b_ + 60);
    numMiniFat_ = Get32(b_ + 64);
    firstDifat_ = Get32(b_ + 68);
    numDifat_ = Get32(b_ + 72);
    // Bounding the counts by the real number of sectors also bounds the memory that ReadFat
    // reserves from them.
    if (numFat_ == 0 || numFat_ > nsect_ || numDifat_ > nsect_)
        return STG_E_INVALIDHEADER;
    return S_OK;
}

void Reader::CopySector(DWORD sector, size_t offset, size_t count, BYTE* out) const
{
    // Sector 0 follows the header, hence the added one: with 512-byte sectors, sector 2 starts at
    // byte 1536.
    size_t at = (size_t(sector) + 1) * ss_ + offset;
    // The comparison comes first because n_ - at would wrap around for a sector that begins past
    // the end.
    size_t have = at < n_ ? std::min(count, n_ - at) : 0;
    if (have)
        std::memcpy(out, b_ + at, have);
    if (have < count)
        std::memset(out + have, 0, count - have);
}

HRESULT Reader::ReadFat()
{
    owned_.assign(nsect_, false);
    std::vector<DWORD> fatSectors;
    fatSectors.reserve(numFat_);
    // Accepts a FAT sector once and marks it as owned; a number out of range or already taken
    // makes the file corrupt.
    auto take = [&](DWORD s) {
        if (s >= nsect_ || owned_[s])
            return false;
        owned_[s] = true;
        fatSectors.push_back(s);
        return true;
    };
    for (DWORD i = 0; i < std::min(numFat_, kHeaderDifat); ++i)
        if (!take(Get32(b_ + 76 + 4 * i)))
            return STG_E_DOCFILECORRUPT;
    DWORD d = firstDifat_;
    // The last DWORD of a DIFAT sector links to the next one, which leaves 127 entries in a
    // 512-byte sector and 1023 in a 4096-byte one.
    DWORD perDifat = static_cast<DWORD>(ss_ / 4 - 1);
    std::vector<BYTE> sector(ss_);
    // Runs until numFat_ sectors are known. The declared DIFAT count and the ownership map stop a
    // list that is too short or loops.
    for (DWORD k = 0; fatSectors.size() < numFat_; ++k) {
        if (k >= numDifat_ || d >= nsect_ || owned_[d])
            return STG_E_DOCFILECORRUPT;
        owned_[d] = true;
        CopySector(d, 0, ss_, sector.data());
        for (DWORD j = 0; j < perDifat && fatSectors.size() < numFat_; ++j)
            if (!take(Get32(sector.data() + 4 * j)))
                return STG_E_DOCFILECORRUPT;
        d = Get32(sector.data() + 4 * perDifat);
    }
    size_t per = ss_ / 4;
    // The FAT sectors are joined in list order, so fat_[s] is the successor of sector s.
    fat_.resize(size_t(numFat_) * per);
    for (size_t i = 0; i < fatSectors.size(); ++i) {
        CopySector(fatSectors[i], 0, ss_, sector.data());
        for (size_t j = 0; j < per; ++j)
            fat_[i * per + j] = Get32(sector.data() + 4 * j);
    }
    return S_OK;
}

// The sectors of a chain in `table`: exactly `want` of them, or up to the end-of-chain mark.
// A sector at or past `limit`, a special value or a sector that another chain holds is
// corruption, which also ends every loop.
HRESULT FollowChain(const std::vector<DWORD>& table, std::vector<bool>& owned, DWORD limit, DWORD start,
                    size_t want, std::vector<DWORD>& out)
{
    DWORD s = start;
    while (want == kUntilEnd || out.size() < want) {
        // The end mark is welcome only when the length is open. With a fixed length, a chain that
        // ends early fails the range test below.
        if (s == kEndOfChain && want == kUntilEnd)
            break;
        if (s >= limit || owned[s])
            return STG_E_DOCFILECORRUPT;
        owned[s] = true;
        out.push_back(s);
        // A sector that the table does not cover reads as free, which is an error only if the
        // chain still has to go on.
        s = s < table.size() ? table[s] : kFreeSect;
    }
    return S_OK;
}

HRESULT Reader::Chain(DWORD start, size_t want, std::vector<DWORD>& out)
{
    return FollowChain(fat_, owned_, nsect_, start, want, out);
}

HRESULT Reader::ReadChainBytes(DWORD start, ULONGLONG size, Bytes& out)
{
    // Checked before anything is allocated, so a false size in the file cannot ask for more memory
    // than its sectors could fill.
    if (size > ULONGLONG(nsect_) * ss_)
        return STG_E_DOCFILECORRUPT;
    std::vector<DWORD> chain;
    HRESULT hr = Chain(start, static_cast<size_t>(CeilDiv(size, ss_)), chain);
    if (FAILED(hr))
        return hr;
    out.resize(static_cast<size_t>(size));
    size_t at = 0;
    for (DWORD s : chain) {
        // The last sector may be used in part: 5000 bytes take ten 512-byte sectors, with 392
        // bytes from the tenth.
        size_t count = std::min<size_t>(ss_, out.size() - at);
        CopySector(s, 0, count, out.data() + at);
        at += count;
    }
    return S_OK;
}

HRESULT Reader::DecodeEntry(DWORD index, Entry& e) const
{
    // The caller must pass an index below the number of entries in dir_; it is not checked here.
    const BYTE* p = dir_.data() + size_t(index) * kEntrySize;
    WORD nameBytes = Get16(p + 64);
    // The stored length is in bytes and includes the terminating zero, so 4 means one character
    // and 64 means 31.
    if (nameBytes < 4 || nameBytes > 64 || (nameBytes & 1))
        return STG_E_DOCFILECORRUPT;
    e.name.clear();
    // Leaves out the terminator: a length of 10 bytes yields at most four characters.
    for (size_t i = 0; i + 1 < nameBytes / 2u; ++i) {
        WCHAR c = Get16(p + 2 * i);
        if (c == 0)
            break;
        e.name.push_back(c);
    }
    if (e.name.empty())
        return STG_E_DOCFILECORRUPT;
    e.type = p[66];
    // Type 5 is the root entry; Run demands it at index 0 and refuses it elsewhere.
    if (e.type != STGTY_STORAGE && e.type != STGTY_STREAM && e.type != 5)
        return STG_E_DOCFILECORRUPT;
    e.left = Get32(p + 68);
    e.right = Get32(p + 72);
    e.child = Get32(p + 76);
    GetGuid(p + 80, e.clsid);
    e.stateBits = Get32(p + 96);
    GetTime(p + 100, e.created);
    GetTime(p + 108, e.modified);
    e.start = Get32(p + 116);
    // Version 3 files keep a 32-bit size; writers leave the high half undefined.
    e.size = major_ == 3 ? Get32(p + 120) : Get64(p + 120);
    return S_OK;
}

HRESULT Reader::ReadStream(const Entry& e, Node& node)
{
    node.data = std::make_shared<Bytes>();
    // The start field of an empty stream is ignored, whatever it holds.
    if (e.size == 0)
        return S_OK;
    if (e.size >= kCutoff)
        return ReadChainBytes(e.start, e.size, *node.data);
    size_t want = static_cast<size_t>(CeilDiv(e.size, kMiniSector));
    if (want > nMini_)
        return STG_E_DOCFILECORRUPT;
    std::vector<DWORD> chain;
    // Mini sectors are numbered apart from regular ones, so they need their own table and
    // ownership map.
    HRESULT hr = FollowChain(miniFat_, miniOwned_, nMini_, e.start, want, chain);
    if (FAILED(hr))
        return hr;
    Bytes& out = *node.data;
    out.resize(static_cast<size_t>(e.size));
    size_t at = 0;
    for (DWORD s : chain) {
        size_t count = std::min<size_t>(kMiniSector, out.size() - at);
        std::memcpy(out.data() + at, mini_.data() + size_t(s) * kMiniSector, count);
        at += count;
    }
    return S_OK;
}

HRESULT Reader::Run(NodePtr& rootOut)
{
    HRESULT hr = ReadHeader();
    if (FAILED(hr))
        return hr;
    // Must come before the first Chain call, which needs fat_ and owned_. It also claims the FAT's
    // own sectors, so no stream can contain them.
    if (FAILED(hr = ReadFat()))
        return hr;

    std::vector<DWORD> chain;
    // The length of the directory is not taken from the file, so its chain is followed to the end
    // mark.
    if (FAILED(hr = Chain(firstDir_, kUntilEnd, chain)))
        return hr;
    if (chain.empty())
        return STG_E_DOCFILECORRUPT;
    dir_.resize(chain.size() * ss_);
    for (size_t i = 0; i < chain.size(); ++i)
        CopySector(chain[i], 0, ss_, dir_.data() + i * ss_);
    // The cap keeps kNoStream from ever being a valid index.
    DWORD entries = static_cast<DWORD>(std::min<size_t>(dir_.size() / kEntrySize, kNoStream - 1));

    Entry rootEntry;
    if (FAILED(hr = DecodeEntry(0, rootEntry)))
        return hr;
    if (rootEntry.type != 5)
        return STG_E_DOCFILECORRUPT;

    chain.clear();
    // Two ways of saying that there is no mini FAT are accepted: the end mark, or the free mark
    // together with a count of zero.
    bool noMiniFat = firstMiniFat_ == kEndOfChain || (firstMiniFat_ == kFreeSect && numMiniFat_ == 0);
    if (!noMiniFat) {
        if (FAILED(hr = Chain(firstMiniFat_, kUntilEnd, chain)))
            return hr;
        size_t per = ss_ / 4;
        miniFat_.resize(chain.size() * per);
        std::vector<BYTE> sector(ss_);
        for (size_t i = 0; i < chain.size(); ++i) {
            CopySector(chain[i], 0, ss_, sector.data());
            for (size_t j = 0; j < per; ++j)
                miniFat_[i * per + j] = Get32(sector.data() + 4 * j);
        }
    }
    // The root entry's start and size describe the mini stream, which is held in regular sectors
    // even when it is shorter than kCutoff.
    if (rootEntry.size > 0) {
        if (FAILED(hr = ReadChainBytes(rootEntry.start, rootEntry.size, mini_)))
            return hr;
        // Rounds up to whole mini sectors; a mini stream of 100 bytes grows to 128.
        mini_.resize(static_cast<size_t>(CeilDiv(mini_.size(), kMiniSector) * kMiniSector), 0);
        nMini_ = static_cast<DWORD>(mini_.size() / kMiniSector);
        miniOwned_.assign(nMini_, false);
    }

    // The root gets this fixed name; the one stored in the file is decoded but not kept.
    NodePtr root = Node::MakeStorage(u"Root Entry");
    root->clsid = rootEntry.clsid;
    root->stateBits = rootEntry.stateBits;
    root->created = rootEntry.created;
    root->modified = rootEntry.modified;

    // Walk the sibling trees without recursion; every entry may be met once only.
    struct Work {
        Node* parent;
        DWORD entry;
        size_t depth;
    };
    std::vector<bool> seen(entries, false);
    seen[0] = true;
    // Depth counts nested storages: siblings keep the depth of their entry, and children get one
    // more.
    std::vector<Work> work{{root.get(), rootEntry.child, 1}};
    while (!work.empty()) {
        Work w = work.back();
        work.pop_back();
        if (w.entry == kNoStream)
            continue;
        if (w.entry >= entries || seen[w.entry])
            return STG_E_DOCFILECORRUPT;
        seen[w.entry] = true;
        Entry e;
        if (FAILED(hr = DecodeEntry(w.entry, e)))
            return hr;
        // Insert would silently replace a sibling whose name differs only in case, so a duplicate
        // has to be refused beforehand.
        if (e.type == 5 || w.parent->Find(e.name))
            return STG_E_DOCFILECORRUPT;
        NodePtr node = e.type == STGTY_STORAGE ? Node::MakeStorage(e.name) : Node::MakeStream(e.name);
        node->clsid = e.clsid;
        node->stateBits = e.stateBits;
        node->created = e.created;
        node->modified = e.modified;
        if (e.type == STGTY_STREAM) {
            if (FAILED(hr = ReadStream(e, *node)))
                return hr;
        } else {
            // Limiting the nesting also bounds the recursion of Node::AnyOpen and Node::Clone on
            // the finished tree.
            if (w.depth >= kMaxDepth)
                return STG_E_DOCFILECORRUPT;
            work.push_back({node.get(), e.child, w.depth + 1});
        }
        // Nodes are filed by name, so the order of the stored sibling tree is not verified. The
        // parent now also keeps alive the node whose raw pointer was pushed above.
        w.parent->Insert(node);
        work.push_back({w.parent, e.left, w.depth});
        work.push_back({w.parent, e.right, w.depth});
    }
    // Set on success alone, so a failed parse leaves the caller's pointer as it was.
    rootOut = root;
    return S_OK;
}

// ---------------------------------------------------------------------------------------
// Writing.

struct Layout {
    std::vector<const Node*> nodes;  // directory order; 0 is the root
    // Parallel to nodes. For a stream, start is a mini sector below kCutoff, a regular sector from
    // there on, and kEndOfChain when empty.
    std::vector<DWORD> left, right, child, start;
    std::vector<BYTE> color;  // 0 red, 1 black
    DWORD miniSectors = 0;
    ULONGLONG dirSect = 0, miniFatSect = 0, miniStreamSect = 0, bigSect = 0, fatSect = 0, difatSect = 0;
    ULONGLONG total = 0;  // sectors after the header
    ULONGLONG firstDir = 0, firstMiniFat = 0, firstMiniStream = 0;
};

// A balanced tree over nodes [lo, hi) of the layout; the deepest level is red when it is not
// full, which keeps every path's count of black nodes equal.
DWORD BuildTree(Layout& l, DWORD lo, DWORD hi, int depth, int redDepth)
{
    if (lo >= hi)
        return kNoStream;
    // Takes the lower middle: nodes 1 to 3 get root 2, nodes 1 and 2 get root 1. Children must
    // already be in sibling order, since the tree is built from positions alone.
    DWORD mid = lo + (hi - lo - 1) / 2;
    l.color[mid] = depth == redDepth ? 0 : 1;
    l.left[mid] = BuildTree(l, lo, mid, depth + 1, redDepth);
    l.right[mid] = BuildTree(l, mid + 1, hi, depth + 1, redDepth);
    return mid;
}

HRESULT MakeLayout(const Node& root, Layout& l)
{
    l.nodes.push_back(&root);
    // Lists the tree breadth first. The vector grows inside the loop, so it is walked by index and
    // its size is read afresh each time.
    for (size_t k = 0; k < l.nodes.size(); ++k) {
        const Node* n = l.nodes[k];
        if (!n->storage)
            continue;
        for (const auto& c : n->children)
            l.nodes.push_back(c.second.get());
        if (l.nodes.size() >= kNoStream - 1)
            return STG_E_MEDIUMFULL;
    }
    size_t count = l.nodes.size();
    l.left.assign(count, kNoStream);
    l.right.assign(count, kNoStream);
    l.child.assign(count, kNoStream);
    l.start.assign(count, kEndOfChain);
    l.color.assign(count, 1);
    // Children of one storage are consecutive in the directory, in sibling order.
    DWORD next = 1;
    // Repeats the order of the first loop, so next lands on the children of each storage. With
    // three children in the root they are 1 to 3, and the children of the first non-empty storage
    // among them start at 4.
    for (size_t k = 0; k < count; ++k) {
        const Node* n = l.nodes[k];
        if (!n->storage || n->children.empty())
            continue;
        DWORD m = static_cast<DWORD>(n->children.size());
        int height = 0;  // depth of the deepest level
        // A tree of height h holds 2^(h+1) - 1 nodes, so one child gives 0, three give 1 and five
        // give 2. Five do not fill their seven places, so level 2 becomes red.
        while ((2ull << height) - 1 < m)
            ++height;
        bool full = (2ull << height) - 1 == m;
        // No level has depth -1, so a full tree is black throughout.
        l.child[k] = BuildTree(l, next, next + m, 0, full ? -1 : height);
        next += m;
    }

    ULONGLONG big = 0;
    for (size_t k = 1; k < count; ++k) {
        const Node* n = l.nodes[k];
        if (n->storage)
            continue;
        ULONGLONG size = n->Size();
        if (size > kMaxStreamSize)
            return STG_E_MEDIUMFULL;
        // An empty stream takes no sector and keeps kEndOfChain as its start.
        if (size == 0)
            continue;
        if (size < kCutoff) {
            // Mini sectors are handed out in directory order: streams of 100 and 50 bytes get 0 to
            // 1 and 2.
            l.start[k] = l.miniSectors;
            ULONGLONG ms = l.miniSectors + CeilDiv(size, kMiniSector);
            if (ms > kMaxRegSect)
                return STG_E_MEDIUMFULL;
            l.miniSectors = static_cast<DWORD>(ms);
        } else {
            // Large streams are only counted for now; their start depends on the FAT size, which
            // is not known yet.
            big += CeilDiv(size, kSector);
        }
    }
    l.dirSect = CeilDiv(count, kSector / kEntrySize);
    l.miniFatSect = CeilDiv(l.miniSectors, kSector / 4);
    l.miniStreamSect = CeilDiv(ULONGLONG(l.miniSectors) * kMiniSector, kSector);
    l.bigSect = big;
    ULONGLONG data = l.dirSect + l.miniFatSect + l.miniStreamSect + l.bigSect;
    // The FAT also has to describe its own sectors and the DIFAT's, so its size is raised until it
    // suffices. With 128 data sectors the first guess is 1, but 129 entries need 2; two FAT
    // sectors then cover all 130.
    ULONGLONG f = CeilDiv(data, kSector / 4);
    for (;;) {
        ULONGLONG x = f > kHeaderDifat ? CeilDiv(f - kHeaderDifat, kSector / 4 - 1) : 0;
        ULONGLONG need = CeilDiv(data + f + x, kSector / 4);
        if (need <= f) {
            l.fatSect = f;
            l.difatSect = x;
            break;
        }
        f = need;
    }
    l.total = l.fatSect + l.difatSect + data;
    if (l.total > kMaxRegSect)
        return STG_E_MEDIUMFULL;
    // Fixes the file order: FAT from sector 0, DIFAT, directory, mini FAT, mini stream, large
    // streams. Write depends on exactly this order.
    l.firstDir = l.fatSect + l.difatSect;
    l.firstMiniFat = l.firstDir + l.dirSect;
    l.firstMiniStream = l.firstMiniFat + l.miniFatSect;
    ULONGLONG cursor = l.firstMiniStream + l.miniStreamSect;
    // Assigns consecutive runs in directory order, the order in which Write later emits the large
    // streams.
    for (size_t k = 1; k < count; ++k) {
        const Node* n = l.nodes[k];
        if (!n->storage && n->Size() >= kCutoff) {
            l.start[k] = static_cast<DWORD>(cursor);
            cursor += CeilDiv(n->Size(), kSector);
        }
    }
    return S_OK;
}

// Collects output into large blocks before handing it to the sink.
class Out {
public:
    explicit Out(Sink& sink) : sink_(sink) { buf_.reserve(kBlock); }
    HRESULT Put(const BYTE* p, size_t n)
    {
        if (FAILED(hr_))
            return hr_;
        // A large block goes straight to the sink without being copied, but the buffered bytes
        // must go out first to keep the order.
        if (n >= kBlock) {
            if (FAILED(Flush()))
                return hr_;
            hr_ = sink_.Write(p, n);
            return hr_;
        }
        // Flushing beforehand keeps the buffer within the capacity reserved at the start.
        if (buf_.size() + n > kBlock && FAILED(Flush()))
            return hr_;
        buf_.insert(buf_.end(), p, p + n);
        return S_OK;
    }
    HRESULT Zeros(size_t n)
    {
        static const BYTE zero[kSector] = {};
        while (n > 0 && SUCCEEDED(hr_)) {
            size_t k = std::min<size_t>(n, kSector);
            Put(zero, k);
            n -= k;
        }
        return hr_;
    }
    HRESULT Word(DWORD v)
    {
        BYTE b[4];
        Put32(b, v);
        return Put(b, 4);
    }
    // There is no flush on destruction, so the last bytes reach the sink only if the owner calls
    // this at the end.
    HRESULT Flush()
    {
        if (SUCCEEDED(hr_) && !buf_.empty())
            hr_ = sink_.Write(buf_.data(), buf_.size());
        buf_.clear();
        return hr_;
    }

private:
    static constexpr size_t kBlock = 1 << 20;
    Sink& sink_;
    std::vector<BYTE> buf_;
    // The first failure sticks and turns later output into a no-op, which lets Write ignore single
    // results and look at the final Flush.
    HRESULT hr_ = S_OK;
};

void PutEntry(BYTE* p, const Layout& l, size_t k)
{
    const Node* n = l.nodes[k];
    // Fields not set below stay zero, including the terminator of the name and the class, state
    // bits and times of a stream.
    std::memset(p, 0, kEntrySize);
    // The conditional yields a temporary string, which the reference keeps alive until the
    // function returns.
    const std::u16string& name = k == 0 ? std::u16string(u"Root Entry") : n->name;
    size_t chars = std::min<size_t>(name.size(), kMaxNameChars);
    for (size_t i = 0; i < chars; ++i)
        Put16(p + 2 * i, name[i]);
    // The length is in bytes and counts the terminator, so the ten characters of "Root Entry" give
    // 22.
    Put16(p + 64, static_cast<WORD>((chars + 1) * 2));
    p[66] = k == 0 ? 5 : (n->storage ? STGTY_STORAGE : STGTY_STREAM);
    p[67] = l.color[k];
    Put32(p + 68, l.left[k]);
    Put32(p + 72, l.right[k]);
    Put32(p + 76, l.child[k]);
    if (n->storage) {
        PutGuid(p + 80, n->clsid);
        Put32(p + 96, n->stateBits);
        // The root's creation time is left at zero, so a value read from a file is not written
        // back.
        if (k != 0)
            PutTime(p + 100, n->created);
        PutTime(p + 108, n->modified);
    }
    if (k == 0) {
        // For the root, start and size locate the mini stream, with the size counted in whole mini
        // sectors.
        Put32(p + 116, l.miniSectors ? static_cast<DWORD>(l.firstMiniStream) : kEndOfChain);
        Put64(p + 120, ULONGLONG(l.miniSectors) * kMiniSector);
    } else if (!n->storage) {
        Put32(p + 116, l.start[k]);
        Put64(p + 120, n->Size());
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------

std::u16string UpperName(const std::u16string& name)
{
    // Produces the key under which children are stored and found, which makes sibling names
    // independent of case. The mapping goes one code unit at a time, so the length stays the same.
    std::u16string up(name);
    for (WCHAR& c : up)
        c = Upper(c);
    return up;
}

HRESULT CheckElementName(const OLECHAR* name)
{
    if (!name)
        return STG_E_INVALIDPOINTER;
    size_t n = 0;
    // The length is tested at each character, so a name of exactly kMaxNameChars passes and the
    // scan stops at the next character.
    for (const OLECHAR* p = name; *p; ++p, ++n)
        if (n >= kMaxNameChars || *p == u'\\' || *p == u'/' || *p == u':' || *p == u'!')
            return STG_E_INVALIDNAME;
    return n == 0 ? STG_E_INVALIDNAME : S_OK;
}

NodePtr Node::MakeStorage(const std::u16string& name)
{
    auto n = std::make_shared<Node>();
    n->name = name;
    n->storage = true;
    return n;
}

NodePtr Node::MakeStream(const std::u16string& name)
{
    auto n = std::make_shared<Node>();
    n->name = name;
    n->data = std::make_shared<Bytes>();
    return n;
}

NodePtr Node::Find(const std::u16string& name) const
{
    auto it = children.find(UpperName(name));
    return it == children.end() ? nullptr : it->second;
}

// The key is computed at this moment, so a child whose name changes later would still be filed
// under the old one. A child with an equal key is replaced.
void Node::Insert(const NodePtr& child) { children[UpperName(child->name)] = child; }

void Node::Erase(const std::u16string& name) { children.erase(UpperName(name)); }

const Bytes& Node::Data() const
{
    static const Bytes empty;
    return data ? *data : empty;
}

Bytes& Node::MutableData()
{
    // Copy on write: bytes shared with a clone are duplicated before they are handed out for
    // change. A reference obtained earlier from Data may then still show the old bytes.
    if (!data)
        data = std::make_shared<Bytes>();
    else if (data.use_count() > 1)
        data = std::make_shared<Bytes>(*data);
    return *data;
}

bool Node::AnyOpen() const
{
    // Counts open uses of this node and of everything below it.
    if (opens > 0)
        return true;
    for (const auto& c : children)
        if (c.second->AnyOpen())
            return true;
    return false;
}

NodePtr Node::Clone() const
{
    // The open count is not copied, so the clone does not inherit the uses of the original.
    auto n = std::make_shared<Node>();
    n->name = name;
    n->storage = storage;
    n->clsid = clsid;
    n->stateBits = stateBits;
    n->created = created;
    n->modified = modified;
    // The bytes are shared, which keeps a clone cheap; MutableData separates the two on the first
    // change.
    n->data = data;
    for (const auto& c : children)
        n->children[c.first] = c.second->Clone();
    return n;
}

HRESULT Parse(const BYTE* bytes, size_t size, NodePtr& root)
{
    // A null pointer with size 0 passes here and is then refused by the signature check, which
    // tests the length before it reads.
    if (!bytes && size)
        return STG_E_INVALIDPOINTER;
    try {
        Reader reader(bytes, size);
        return reader.Run(root);
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

ULONGLONG LaidOutSize(const Node& root)
{
    Layout l;
    if (FAILED(MakeLayout(root, l)))
        return 0;
    // Adds one sector for the header. A lone empty root needs one FAT and one directory sector,
    // giving 1536 bytes, so 0 can only mean that the layout failed.
    return (l.total + 1) * kSector;
}

HRESULT Write(const Node& root, Sink& sink)
{
    try {
        Layout l;
        // The layout is complete before the first byte goes out, so a tree that is too large
        // leaves the sink untouched.
        HRESULT hr = MakeLayout(root, l);
        if (FAILED(hr))
            return hr;
        Out out(sink);

        BYTE header[kSector] = {};
        std::memcpy(header, kSignature, sizeof kSignature);
        Put16(header + 24, 0x003E);
        Put16(header + 26, 3);
        Put16(header + 28, 0xFFFE);
        Put16(header + 30, 9);
        Put16(header + 32, 6);
        Put32(header + 44, static_cast<DWORD>(l.fatSect));
        Put32(header + 48, static_cast<DWORD>(l.firstDir));
        Put32(header + 56, kCutoff);
        Put32(header + 60, l.miniFatSect ? static_cast<DWORD>(l.firstMiniFat) : kEndOfChain);
        Put32(header + 64, static_cast<DWORD>(l.miniFatSect));
        Put32(header + 68, l.difatSect ? static_cast<DWORD>(l.fatSect) : kEndOfChain);
        Put32(header + 72, static_cast<DWORD>(l.difatSect));
        // The FAT occupies the first sectors, so FAT sector i is simply sector i; unused places
        // hold the free mark.
        for (DWORD i = 0; i < kHeaderDifat; ++i)
            Put32(header + 76 + 4 * i, i < l.fatSect ? i : kFreeSect);
        out.Put(header, sizeof header);

        // FAT: every chain is a run of consecutive sectors.
        std::vector<DWORD> fat(static_cast<size_t>(l.fatSect * (kSector / 4)), kFreeSect);
        for (ULONGLONG s = 0; s < l.fatSect; ++s)
            fat[s] = kFatSect;
        for (ULONGLONG s = 0; s < l.difatSect; ++s)
            fat[l.fatSect + s] = kDifSect;
        // Chains a block of neighbouring sectors: run(10, 3) sets 10 to 11, 11 to 12 and 12 to the
        // end mark. A count of 0 writes nothing.
        auto run = [&](ULONGLONG first, ULONGLONG count) {
            for (ULONGLONG i = 0; i < count; ++i)
                fat[first + i] = i + 1 < count ? static_cast<DWORD>(first + i + 1) : kEndOfChain;
        };
        run(l.firstDir, l.dirSect);
        run(l.firstMiniFat, l.miniFatSect);
        run(l.firstMiniStream, l.miniStreamSect);
        // Must select the same streams as MakeLayout, or a chain would be missing or start at a
        // wrong sector.
        for (size_t k = 1; k < l.nodes.size(); ++k)
            if (!l.nodes[k]->storage && l.nodes[k]->Size() >= kCutoff)
                run(l.start[k], CeilDiv(l.nodes[k]->Size(), kSector));
        for (DWORD v : fat)
            out.Word(v);

        // DIFAT sectors: the FAT sectors after the header's 109, 127 to a sector.
        ULONGLONG fatIndex = kHeaderDifat;
        for (ULONGLONG d = 0; d < l.difatSect; ++d) {
            for (DWORD j = 0; j < kSector / 4 - 1; ++j, ++fatIndex)
                out.Word(fatIndex < l.fatSect ? static_cast<DWORD>(fatIndex) : kFreeSect);
            // Links to the next DIFAT sector; these sectors directly follow the FAT, hence the
            // offset by fatSect.
            out.Word(d + 1 < l.difatSect ? static_cast<DWORD>(l.fatSect + d + 1) : kEndOfChain);
        }

        BYTE entry[kEntrySize];
        for (size_t k = 0; k < l.nodes.size(); ++k) {
            PutEntry(entry, l, k);
            out.Put(entry, sizeof entry);
        }
        // Fills the last directory sector with unused entries, whose links must be kNoStream
        // because 0 would point to the root. Five nodes leave three such entries.
        std::memset(entry, 0, sizeof entry);
        Put32(entry + 68, kNoStream);
        Put32(entry + 72, kNoStream);
        Put32(entry + 76, kNoStream);
        for (ULONGLONG k = l.nodes.size(); k < l.dirSect * (kSector / kEntrySize); ++k)
            out.Put(entry, sizeof entry);

        // Mini FAT and mini stream, in directory order.
        ULONGLONG written = 0;
        for (size_t k = 1; k < l.nodes.size(); ++k) {
            const Node* n = l.nodes[k];
            if (n->storage || n->Size() == 0 || n->Size() >= kCutoff)
                continue;
            ULONGLONG count = CeilDiv(n->Size(), kMiniSector);
            // Links are mini sector numbers: a stream that starts at 2 and has three mini sectors
            // writes 3, 4 and the end mark.
            for (ULONGLONG i = 0; i < count; ++i)
                out.Word(i + 1 < count ? static_cast<DWORD>(l.start[k] + i + 1) : kEndOfChain);
            written += count;
        }
        // Marks the rest of the last mini FAT sector as free, so that the mini stream starts on a
        // sector boundary.
        for (; written < l.miniFatSect * (kSector / 4); ++written)
            out.Word(kFreeSect);
        // Uses the same filter and order as the loop above, so the bytes end up where the mini FAT
        // says they are.
        for (size_t k = 1; k < l.nodes.size(); ++k) {
            const Node* n = l.nodes[k];
            if (n->storage || n->Size() == 0 || n->Size() >= kCutoff)
                continue;
            out.Put(n->Data().data(), n->Data().size());
            // Pads to a whole mini sector: 100 bytes are followed by 28 zeros.
            out.Zeros(static_cast<size_t>(CeilDiv(n->Size(), kMiniSector) * kMiniSector - n->Size()));
        }
        // Fills up the last regular sector of the mini stream; three mini sectors are 192 bytes
        // and need 320 more.
        out.Zeros(static_cast<size_t>(l.miniStreamSect * kSector - ULONGLONG(l.miniSectors) * kMiniSector));

        // Follows the order in which MakeLayout advanced its cursor, with each stream padded to a
        // full sector so that the next one begins at its recorded start.
        for (size_t k = 1; k < l.nodes.size(); ++k) {
            const Node* n = l.nodes[k];
            if (n->storage || n->Size() < kCutoff)
                continue;
            out.Put(n->Data().data(), n->Data().size());
            out.Zeros(static_cast<size_t>(CeilDiv(n->Size(), kSector) * kSector - n->Size()));
        }
        // Sends the remaining bytes and returns the first failure of any earlier output.
        return out.Flush();
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
}

}  // namespace tkx::cfb
