// The compound file format: the in-memory element tree and its reading from and writing to
// file bytes (version 3 written: 512-byte sectors, 64-byte mini sectors, cutoff 4096).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/OleStorage.h"

namespace tkx::cfb {

constexpr size_t kMaxNameChars = 31;
// A version 3 stream holds at most 2 GB.
constexpr ULONGLONG kMaxStreamSize = 0x80000000ull;
// Storages nest at most this deep below the root (each level costs stack when a tree goes).
constexpr size_t kMaxDepth = 256;

// The key of an element among its siblings: the upper-cased name.
std::u16string UpperName(const std::u16string& name);
// Sibling order of the format: shorter names first, then by upper-cased code units.
struct SiblingOrder {
    bool operator()(const std::u16string& a, const std::u16string& b) const
    {
        if (a.size() != b.size())
            return a.size() < b.size();
        return a < b;
    }
};

// STG_E_INVALIDNAME unless the name has 1 to 31 characters and none of \ / : !.
HRESULT CheckElementName(const OLECHAR* name);

struct Node;
using NodePtr = std::shared_ptr<Node>;
using Bytes = std::vector<BYTE>;

// One element: a storage with children, or a stream whose bytes are shared copy-on-write, so
// that copying a tree does not copy data until one side writes.
struct Node {
    std::u16string name;
    bool storage = false;
    CLSID clsid{};
    DWORD stateBits = 0;
    FILETIME created{};
    FILETIME modified{};
    std::shared_ptr<Bytes> data;
    std::map<std::u16string, NodePtr, SiblingOrder> children;  // keyed by UpperName
    int opens = 0;  // live interface objects on this element

    static NodePtr MakeStorage(const std::u16string& name);
    static NodePtr MakeStream(const std::u16string& name);

    NodePtr Find(const std::u16string& name) const;
    void Insert(const NodePtr& child);
    void Erase(const std::u16string& name);
    ULONGLONG Size() const { return data ? data->size() : 0; }
    const Bytes& Data() const;
    Bytes& MutableData();
    // True when this element or one below it is open.
    bool AnyOpen() const;
    // A copy of the tree whose streams share their bytes with this one.
    NodePtr Clone() const;
};

// Parses compound-file bytes into a tree. Every size, sector number and chain is checked
// against the bytes: STG_E_FILEALREADYEXISTS when the signature is not there,
// STG_E_INVALIDHEADER for a bad header, STG_E_DOCFILECORRUPT for a bad structure.
HRESULT Parse(const BYTE* bytes, size_t size, NodePtr& root);

// Where laid-out bytes go; Write returns a failure HRESULT to stop.
class Sink {
public:
    virtual ~Sink() = default;
    virtual HRESULT Write(const BYTE* bytes, size_t size) = 0;
};

// The file size that Write will produce for this tree.
ULONGLONG LaidOutSize(const Node& root);
// Lays the tree out and writes the whole file.
HRESULT Write(const Node& root, Sink& sink);

}  // namespace tkx::cfb
