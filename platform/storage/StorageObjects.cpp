// The interface objects over the element tree (IStorage, IStream, IEnumSTATSTG) and the Stg*
// entry points that make root storages.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

#include "platform/base/WinBase.h"
#include "platform/storage/Document.h"
#include "platform/storage/OleStorage.h"
#include "platform/storage/WideText.h"

// Implements the storage, stream and enumerator interfaces as thin handles over a shared in-memory
// element tree. The Stg* functions check their arguments, get a Document, and wrap it in a root
// StorageImpl; child storages and streams are then made through Create and Open, each holding the
// Document and its own Node. Edits go straight into the tree and are marked with Touch, while
// Commit and Revert do real work only on the root. The opens count in a Node enforces exclusive
// opening, and the generation copied at construction lets a child handle notice that the tree it
// belongs to has been reverted.
const IID IID_ISequentialStream =
    TKX_MakeGuid(0x0C733A30, 0x2A1C, 0x11CE, 0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D);
const IID IID_IStorage = TKX_MakeGuid(0x0000000B, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
const IID IID_IStream = TKX_MakeGuid(0x0000000C, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
const IID IID_IEnumSTATSTG = TKX_MakeGuid(0x0000000D, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

using tkx::cfb::Bytes;
using tkx::cfb::Document;
using tkx::cfb::Node;
using tkx::cfb::NodePtr;

namespace {

// The low two bits of a mode hold the access: 0 read, 1 write, 2 both. For example STGM_READWRITE
// | STGM_SHARE_EXCLUSIVE is 0x12, and 0x12 & 3 is 2.
constexpr DWORD kAccessMask = 3;

// Value 3 would pass both this test and CanWrite, so modes from callers go through CheckMode
// before they are kept.
bool CanRead(DWORD mode) { return (mode & kAccessMask) != STGM_WRITE; }
bool CanWrite(DWORD mode) { return (mode & kAccessMask) != STGM_READ; }

// Returns task memory that the receiver must free, with one extra character for the terminator, or
// null when the allocation fails.
LPOLESTR CopyName(const std::u16string& name)
{
    auto* p = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
    if (p) {
        std::copy(name.begin(), name.end(), p);
        p[name.size()] = 0;
    }
    return p;
}

// What Stat and the enumerator report of one element.
struct Element {
    std::u16string name;
    DWORD type = STGTY_STREAM;
    ULONGLONG size = 0;
    FILETIME created{}, modified{};
    CLSID clsid{};
    DWORD stateBits = 0;
};

// Takes a copy by value, so later changes to the node do not show in an Element already made.
Element Describe(const Node& n)
{
    Element e;
    e.name = n.name;
    e.type = n.storage ? STGTY_STORAGE : STGTY_STREAM;
    e.size = n.Size();
    e.created = n.created;
    e.modified = n.modified;
    e.clsid = n.clsid;
    e.stateBits = n.stateBits;
    return e;
}

// Fills `stat` from an Element; `mode` is the access mode of the asking handle, since a Node has
// none of its own.
HRESULT FillStat(const Element& e, DWORD mode, DWORD flags, STATSTG* stat)
{
    if (!stat)
        return STG_E_INVALIDPOINTER;
    // Clearing first leaves atime, the lock field and reserved at zero, and keeps pwcsName null
    // both for STATFLAG_NONAME and when the name cannot be allocated.
    std::memset(stat, 0, sizeof *stat);
    if (!(flags & STATFLAG_NONAME)) {
        stat->pwcsName = CopyName(e.name);
        if (!stat->pwcsName)
            return STG_E_INSUFFICIENTMEMORY;
    }
    stat->type = e.type;
    stat->cbSize.QuadPart = e.size;
    stat->mtime = e.modified;
    stat->ctime = e.created;
    stat->grfMode = mode;
    stat->clsid = e.clsid;
    stat->grfStateBits = e.stateBits;
    return S_OK;
}

// Rejects the one access value, 3, that is neither read, write nor read-write. Sharing and the
// other mode bits are not looked at.
HRESULT CheckMode(DWORD mode)
{
    if ((mode & kAccessMask) == kAccessMask)
        return STG_E_INVALIDFLAG;
    return S_OK;
}

// Reference counting and QueryInterface shared by the interface objects: Release returns
// the count left and deletes the object at zero.
template <class Interface>
class Counted : public Interface {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The count is kept in a local because `this` may be gone by the time it is returned. The
        // count is a plain integer, so callers on several threads need their own locking.
        ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    // Hands out the same pointer for each listed IID, which works because the interfaces derive
    // from one another in a single line. An unknown IID nulls the output.
    HRESULT Answer(REFIID riid, void** object, std::initializer_list<const IID*> iids)
    {
        if (!object)
            return E_POINTER;
        for (const IID* iid : iids)
            if (riid == *iid) {
                *object = static_cast<Interface*>(this);
                // The caller receives a reference of its own and must release it.
                AddRef();
                return S_OK;
            }
        *object = nullptr;
        return E_NOINTERFACE;
    }

private:
    // Starts at 1: a new object already carries its creator's reference, so the factories return
    // it without calling AddRef.
    ULONG refs_ = 1;
};

class StorageImpl;

// A handle on one stream node with its own position. Clones share the node and so see each other's
// writes at once, but they move independently.
class StreamImpl final : public Counted<IStream> {
public:
    StreamImpl(std::shared_ptr<Document> doc, NodePtr node, DWORD mode)
        : doc_(std::move(doc)), node_(std::move(node)), mode_(mode), gen_(doc_->generation)
    {
        // Marks the node as open until the destructor takes the mark back; StorageImpl::Open
        // refuses a node whose count is above zero.
        ++node_->opens;
    }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return Answer(riid, object, {&IID_IUnknown, &IID_ISequentialStream, &IID_IStream});
    }

    HRESULT Read(void* buffer, ULONG count, ULONG* read) override
    {
        if (read)
            *read = 0;
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        if (!CanRead(mode_))
            return STG_E_ACCESSDENIED;
        if (!buffer && count)
            return STG_E_INVALIDPOINTER;
        const Bytes& data = node_->Data();
        // The position may lie beyond the end after a Seek or a shrink, so it is compared before
        // the subtraction, which is unsigned and would wrap. With 10 bytes, position 8 and count
        // 5, n is 2; at or past the end it is 0 and Read still returns S_OK.
        ULONG n = pos_ >= data.size() ? 0 : static_cast<ULONG>(std::min<ULONGLONG>(count, data.size() - pos_));
        if (n)
            std::memcpy(buffer, data.data() + pos_, n);
        pos_ += n;
        if (read)
            *read = n;
        return S_OK;
    }

    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override
    {
        if (written)
            *written = 0;
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        if (!CanWrite(mode_))
            return STG_E_ACCESSDENIED;
        if (!buffer && count)
            return STG_E_INVALIDPOINTER;
        if (count == 0)
            return S_OK;
        // The sum cannot wrap: Seek keeps the position within the signed 64-bit range and count
        // has 32 bits.
        if (pos_ + count > tkx::cfb::kMaxStreamSize)
            return STG_E_MEDIUMFULL;
        try {
            Bytes& data = node_->MutableData();
            // Only a write that passes the end grows the data. With 10 bytes, position 15 and
            // count 5, the size becomes 20 and the new bytes land at 15 to 19.
            if (data.size() < pos_ + count) {
                // Growing to at least twice the old capacity keeps a run of small appends from
                // reallocating each time: with capacity 100 and 101 bytes needed, 200 are
                // reserved.
                if (data.capacity() < pos_ + count)
                    data.reserve(std::max<size_t>(pos_ + count, data.capacity() * 2));
                data.resize(static_cast<size_t>(pos_ + count));
            }
            std::memcpy(data.data() + pos_, buffer, count);
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        // Reached only after the copy succeeded, so a failed allocation leaves the position where
        // it was.
        pos_ += count;
        doc_->Touch();
        if (written)
            *written = count;
        return S_OK;
    }

    // Moves the position without touching the data. Going past the end is allowed, and the stream
    // grows only if something is then written there.
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override
    {
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        LONGLONG base;
        switch (origin) {
        case STREAM_SEEK_SET:
            base = 0;
            break;
        case STREAM_SEEK_CUR:
            base = static_cast<LONGLONG>(pos_);
            break;
        case STREAM_SEEK_END:
            base = static_cast<LONGLONG>(node_->Size());
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        LONGLONG to = 0;
        // Both overflow and a negative target are refused before pos_ changes. From position 5 a
        // move of -8 gives -3, so the call fails and the position stays 5; from the end of 10
        // bytes a move of -4 gives 6.
        if (__builtin_add_overflow(base, move.QuadPart, &to) || to < 0)
            return STG_E_INVALIDFUNCTION;
        pos_ = static_cast<ULONGLONG>(to);
        if (newPosition)
            newPosition->QuadPart = pos_;
        return S_OK;
    }

    // Shrinks or extends the data but leaves the position alone, so after a shrink it can lie past
    // the end; Read then returns no bytes.
    HRESULT SetSize(ULARGE_INTEGER newSize) override
    {
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        if (!CanWrite(mode_))
            return STG_E_ACCESSDENIED;
        if (newSize.QuadPart > tkx::cfb::kMaxStreamSize)
            return STG_E_MEDIUMFULL;
        // An unchanged size returns early, so the document is not marked as changed.
        if (newSize.QuadPart == node_->Size())
            return S_OK;
        try {
            node_->MutableData().resize(static_cast<size_t>(newSize.QuadPart));
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        doc_->Touch();
        return S_OK;
    }

    HRESULT CopyTo(IStream* destination, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                   ULARGE_INTEGER* written) override
    {
        if (read)
            read->QuadPart = 0;
        if (written)
            written->QuadPart = 0;
        if (!destination)
            return STG_E_INVALIDPOINTER;
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        if (!CanRead(mode_))
            return STG_E_ACCESSDENIED;
        ULONGLONG size = node_->Size();
        // The amount is clamped to what is left and fixed before the loop, so a destination that
        // lengthens the same data through a clone does not lengthen the copy.
        ULONGLONG n = pos_ >= size ? 0 : std::min<ULONGLONG>(count.QuadPart, size - pos_);
        // A copy of the bytes: the destination may be this very stream.
        std::vector<BYTE> chunk;
        ULONGLONG done = 0, put = 0;
        HRESULT hr = S_OK;
        while (done < n) {
            // Works in pieces of at most 1 MiB to bound the extra memory: 2.5 MiB goes as two full
            // pieces and one of 524288 bytes.
            ULONG k = static_cast<ULONG>(std::min<ULONGLONG>(n - done, 1 << 20));
            try {
                // The data is fetched anew on each pass because a Write to the same node may have
                // moved its buffer.
                chunk.assign(node_->Data().begin() + static_cast<ptrdiff_t>(pos_ + done),
                             node_->Data().begin() + static_cast<ptrdiff_t>(pos_ + done + k));
            } catch (const std::bad_alloc&) {
                hr = STG_E_INSUFFICIENTMEMORY;
                break;
            }
            ULONG w = 0;
            hr = destination->Write(chunk.data(), k, &w);
            // The whole piece counts as read even if the destination took less or failed; `put`
            // separately adds up what the destination reported as written.
            done += k;
            put += w;
            if (FAILED(hr))
                break;
        }
        pos_ += done;
        if (read)
            read->QuadPart = done;
        if (written)
            written->QuadPart = put;
        return hr;
    }

    // Writes are already in the shared tree, so there is nothing to flush or undo for one stream.
    // Both calls only report whether the handle is still valid.
    HRESULT Commit(DWORD) override { return Check(); }
    HRESULT Revert() override { return Check(); }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

    HRESULT Stat(STATSTG* stat, DWORD flags) override
    {
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        return FillStat(Describe(*node_), mode_, flags, stat);
    }

    HRESULT Clone(IStream** stream) override
    {
        if (!stream)
            return STG_E_INVALIDPOINTER;
        *stream = nullptr;
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        // The clone counts as a further open of the node, so the element stays closed to others
        // until the original and all clones are released.
        auto* copy = new (std::nothrow) StreamImpl(doc_, node_, mode_);
        if (!copy)
            return STG_E_INSUFFICIENTMEMORY;
        copy->pos_ = pos_;
        *stream = copy;
        return S_OK;
    }

private:
    // Private, so a handle can end only through Release, which reaches this destructor virtually.
    // The open count drops here and nowhere else.
    ~StreamImpl() override { --node_->opens; }
    // Once the document's generation differs from the one saved at construction, this handle stays
    // unusable for good; the element has to be opened again.
    HRESULT Check() const { return gen_ == doc_->generation ? S_OK : STG_E_REVERTED; }

    // Shared ownership keeps the document alive after the root is released. It must stay declared
    // before gen_, whose initializer reads through this member.
    std::shared_ptr<Document> doc_;
    NodePtr node_;
    DWORD mode_;
    unsigned long long gen_;
    ULONGLONG pos_ = 0;
};

// Walks a fixed list of Elements taken when the enumeration began. Clones share that list, which
// is const, and differ only in position.
class EnumImpl final : public Counted<IEnumSTATSTG> {
public:
    explicit EnumImpl(std::shared_ptr<const std::vector<Element>> elements) : elements_(std::move(elements)) {}

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return Answer(riid, object, {&IID_IUnknown, &IID_IEnumSTATSTG});
    }

    // Hands out up to `count` elements whose names the caller must free. With five elements and a
    // count of 3, the first call gives 3 and S_OK, the second 2 and S_FALSE.
    HRESULT Next(ULONG count, STATSTG* elements, ULONG* fetched) override
    {
        if (fetched)
            *fetched = 0;
        if (!elements && count)
            return STG_E_INVALIDPOINTER;
        ULONG n = 0;
        while (n < count && pos_ < elements_->size()) {
            HRESULT hr = FillStat((*elements_)[pos_], 0, STATFLAG_DEFAULT, &elements[n]);
            if (FAILED(hr)) {
                for (ULONG i = 0; i < n; ++i)
                    CoTaskMemFree(elements[i].pwcsName);
                return hr;
            }
            ++n;
            ++pos_;
        }
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        // The position never exceeds the list size, so this cannot wrap. With 5 elements at
        // position 3, skipping 4 leaves 2 to pass over, stops at 5 and returns S_FALSE.
        size_t left = elements_->size() - pos_;
        pos_ += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        pos_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumSTATSTG** enumerator) override
    {
        if (!enumerator)
            return STG_E_INVALIDPOINTER;
        auto* copy = new (std::nothrow) EnumImpl(elements_);
        if (!copy)
            return STG_E_INSUFFICIENTMEMORY;
        copy->pos_ = pos_;
        *enumerator = copy;
        return S_OK;
    }

private:
    ~EnumImpl() override = default;
    std::shared_ptr<const std::vector<Element>> elements_;
    size_t pos_ = 0;
};

// Compares upper-cased names, so letter case in the exclusion list does not matter. A null list
// excludes nothing.
bool Excluded(SNB names, const std::u16string& name)
{
    if (!names)
        return false;
    std::u16string key = tkx::cfb::UpperName(name);
    for (LPOLESTR* p = names; *p; ++p)
        if (tkx::cfb::UpperName(*p) == key)
            return true;
    return false;
}

// Searches all levels below `tree` by node identity, not by name. The tree's own top node does not
// count as contained.
bool Contains(const Node& tree, const Node* node)
{
    for (const auto& c : tree.children)
        if (c.second.get() == node || Contains(*c.second, node))
            return true;
    return false;
}

// Copies the children of `src` into `dst`: a stream replaces one of the same name, a storage
// is merged into one of the same name.
HRESULT Merge(const Node& src, Node& dst, SNB names, bool streams, bool storages)
{
    for (const auto& entry : src.children) {
        const NodePtr& c = entry.second;
        if (Excluded(names, c->name) || (c->storage ? !storages : !streams))
            continue;
        NodePtr e = dst.Find(c->name);
        // A stream and a storage cannot be merged, so the old element makes way for a new one of
        // the right type, unless it is in use.
        if (e && e->storage != c->storage) {
            if (e->AnyOpen())
                return STG_E_ACCESSDENIED;
            dst.Erase(e->name);
            e = nullptr;
        }
        if (!e) {
            e = c->storage ? Node::MakeStorage(c->name) : Node::MakeStream(c->name);
            dst.Insert(e);
        }
        if (c->storage) {
            e->clsid = c->clsid;
            e->stateBits = c->stateBits;
            // Exclusions hold for the top level only: below it, each name and both element types
            // are copied.
            HRESULT hr = Merge(*c, *e, nullptr, true, true);
            if (FAILED(hr))
                return hr;
        } else {
            // An existing stream keeps its node and gets new contents, so handles already open on
            // it stay attached.
            e->data = c->data;
        }
    }
    return S_OK;
}

// A handle on one storage, or on the document root when node_ is null. CreateStream, CreateStorage
// and their opening counterparts all lead to the shared Create and Open below.
class StorageImpl final : public Counted<IStorage> {
public:
    // `node` null: the root of the document.
    StorageImpl(std::shared_ptr<Document> doc, NodePtr node, DWORD mode, size_t depth = 0)
        : doc_(std::move(doc)), node_(std::move(node)), mode_(mode), gen_(doc_->generation), depth_(depth)
    {
        if (node_)
            ++node_->opens;
    }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return Answer(riid, object, {&IID_IUnknown, &IID_IStorage});
    }

    HRESULT CreateStream(const OLECHAR* name, DWORD mode, DWORD, DWORD, IStream** stream) override
    {
        return Create(name, mode, false, reinterpret_cast<void**>(stream));
    }
    HRESULT OpenStream(const OLECHAR* name, void*, DWORD mode, DWORD, IStream** stream) override
    {
        return Open(name, mode, false, reinterpret_cast<void**>(stream));
    }
    HRESULT CreateStorage(const OLECHAR* name, DWORD mode, DWORD, DWORD, IStorage** storage) override
    {
        return Create(name, mode, true, reinterpret_cast<void**>(storage));
    }
    HRESULT OpenStorage(const OLECHAR* name, IStorage*, DWORD mode, SNB, DWORD, IStorage** storage) override
    {
        return Open(name, mode, true, reinterpret_cast<void**>(storage));
    }

    HRESULT CopyTo(DWORD excludeIidCount, const IID* excludeIids, SNB excludeNames,
                   IStorage* destination) override
    {
        if (!destination || (excludeIidCount && !excludeIids))
            return STG_E_INVALIDPOINTER;
        // The merge works on nodes directly, so the destination must be a StorageImpl too, though
        // it may belong to another document.
        auto* dest = dynamic_cast<StorageImpl*>(destination);
        if (!dest)
            return STG_E_INVALIDPARAMETER;
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        if (HRESULT hr = dest->Check(); FAILED(hr))
            return hr;
        if (!dest->Writable())
            return STG_E_ACCESSDENIED;
        bool streams = true, storages = true;
        // Only these two IIDs have an effect: IID_IStream leaves out the streams and IID_IStorage
        // the child storages at the top level. Others are ignored.
        for (DWORD i = 0; i < excludeIidCount; ++i) {
            if (excludeIids[i] == IID_IStream)
                streams = false;
            if (excludeIids[i] == IID_IStorage)
                storages = false;
        }
        Node* src = Self();
        Node* dst = dest->Self();
        if (src == dst)
            return S_OK;
        NodePtr snapshot;
        // Copying a storage into one of its own descendants would keep feeding Merge the elements
        // it had just made and never end, so it reads from a detached clone instead.
        if (Contains(*src, dst)) {
            snapshot = src->Clone();
            src = snapshot.get();
        }
        HRESULT hr;
        try {
            hr = Merge(*src, *dst, excludeNames, streams, storages);
        } catch (const std::bad_alloc&) {
            hr = STG_E_INSUFFICIENTMEMORY;
        }
        dst->clsid = src->clsid;
        // Elements merged before a failure stay in the destination, so it is marked as changed
        // whatever the result.
        dest->doc_->Touch();
        if (SUCCEEDED(hr))
            hr = dest->doc_->Reserve();
        return hr;
    }

    HRESULT MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*, DWORD) override
    {
        return STG_E_UNIMPLEMENTEDFUNCTION;
    }

    HRESULT Commit(DWORD) override
    {
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        // A child storage has no pending state of its own, even if opened as transacted: its edits
        // are in the shared tree and reach the file through the root.
        return node_ ? S_OK : doc_->Commit();
    }

    HRESULT Revert() override
    {
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        return node_ ? S_OK : doc_->Revert();
    }

    HRESULT EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** enumerator) override
    {
        if (!enumerator)
            return STG_E_INVALIDPOINTER;
        *enumerator = nullptr;
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        try {
            // The list is built up front, so elements can be added, renamed or destroyed during
            // the enumeration without disturbing it.
            auto list = std::make_shared<std::vector<Element>>();
            for (const auto& c : Self()->children)
                list->push_back(Describe(*c.second));
            *enumerator = new EnumImpl(list);
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        return S_OK;
    }

    HRESULT DestroyElement(const OLECHAR* name) override
    {
        NodePtr e;
        if (HRESULT hr = Find(name, e); FAILED(hr))
            return hr;
        if (!Writable())
            return STG_E_ACCESSDENIED;
        if (e->AnyOpen())
            return STG_E_ACCESSDENIED;
        // `e` still owns the node here, which keeps the name passed to Erase valid while the
        // parent lets go of it.
        Self()->Erase(e->name);
        doc_->Touch();
        return S_OK;
    }

    HRESULT RenameElement(const OLECHAR* oldName, const OLECHAR* newName) override
    {
        NodePtr e;
        if (HRESULT hr = Find(oldName, e); FAILED(hr))
            return hr;
        if (HRESULT hr = tkx::cfb::CheckElementName(newName); FAILED(hr))
            return hr;
        if (!Writable())
            return STG_E_ACCESSDENIED;
        NodePtr other = Self()->Find(newName);
        // Finding the element itself is no clash, as when the old and new names are the same.
        if (other && other != e)
            return STG_E_FILEALREADYEXISTS;
        if (e->AnyOpen())
            return STG_E_ACCESSDENIED;
        // The element leaves the tree under its old name before the name changes, then goes back
        // in under the new one, so the parent's lookup stays in step.
        Self()->Erase(e->name);
        e->name = newName;
        Self()->Insert(e);
        doc_->Touch();
        return S_OK;
    }

    HRESULT SetElementTimes(const OLECHAR* name, const FILETIME* created, const FILETIME*,
                            const FILETIME* modified) override
    {
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        if (!Writable())
            return STG_E_ACCESSDENIED;
        // A null name means this storage itself. A null time leaves that field as it was, the
        // access time is ignored, and for a stream the call succeeds without changing anything.
        Node* target = Self();
        NodePtr e;
        if (name) {
            if (HRESULT hr = Find(name, e); FAILED(hr))
                return hr;
            target = e.get();
        }
        // Streams keep no times in the file.
        if (target->storage) {
            if (created)
                target->created = *created;
            if (modified)
                target->modified = *modified;
            doc_->Touch();
        }
        return S_OK;
    }

    HRESULT SetClass(REFCLSID clsid) override
    {
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        if (!Writable())
            return STG_E_ACCESSDENIED;
        Self()->clsid = clsid;
        doc_->Touch();
        return S_OK;
    }

    HRESULT SetStateBits(DWORD bits, DWORD mask) override
    {
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        if (!Writable())
            return STG_E_ACCESSDENIED;
        // Only bits set in the mask change. State 0xF0 with mask 0x3C and bits 0x0C keeps 0xC0 and
        // takes 0x0C, giving 0xCC.
        Self()->stateBits = (Self()->stateBits & ~mask) | (bits & mask);
        doc_->Touch();
        return S_OK;
    }

    HRESULT Stat(STATSTG* stat, DWORD flags) override
    {
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        Element e = Describe(*Self());
        // The root reports the document's display name in place of its node's own name.
        if (!node_)
            e.name = doc_->displayName;
        return FillStat(e, mode_, flags, stat);
    }

private:
    ~StorageImpl() override
    {
        if (node_)
            --node_->opens;
    }
    // The root is looked up through the document on each call rather than held, so a root handle
    // follows whatever tree the document currently has.
    Node* Self() const { return node_ ? node_.get() : doc_->root.get(); }
    // Both the handle's own mode and the document must allow writing.
    bool Writable() const { return CanWrite(mode_) && doc_->writable; }
    // Root handles are exempt from the generation test, which is what lets them go on working
    // after a Revert while child handles fail.
    HRESULT Check() const { return !node_ || gen_ == doc_->generation ? S_OK : STG_E_REVERTED; }

    HRESULT Find(const OLECHAR* name, NodePtr& e) const
    {
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        if (!name)
            return STG_E_INVALIDPOINTER;
        // Files from elsewhere may hold names that we would not make; they can still be opened.
        e = Self()->Find(name);
        return e ? S_OK : STG_E_FILENOTFOUND;
    }

    // Shared by CreateStream and CreateStorage. The checks come before any change to the tree, so
    // a refused call leaves an existing element of that name in place.
    HRESULT Create(const OLECHAR* name, DWORD mode, bool storage, void** out)
    {
        if (!out)
            return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (HRESULT hr = Check(); FAILED(hr))
            return hr;
        if (HRESULT hr = tkx::cfb::CheckElementName(name); FAILED(hr))
            return hr;
        if (HRESULT hr = CheckMode(mode); FAILED(hr))
            return hr;
        // Transacted mode is accepted for child storages but not for streams, and
        // delete-on-release for neither.
        if ((mode & STGM_DELETEONRELEASE) || (!storage && (mode & STGM_TRANSACTED)))
            return STG_E_INVALIDFUNCTION;
        if (!Writable())
            return STG_E_ACCESSDENIED;
        // The root has depth 0 and each child one more than its parent, so the deepest storage
        // that can be made here is at kMaxDepth - 1.
        if (storage && depth_ + 1 >= tkx::cfb::kMaxDepth)
            return STG_E_INVALIDFUNCTION;
        NodePtr e = Self()->Find(name);
        // With STGM_CREATE the old element is dropped whatever its type, so a stream may be
        // replaced by a storage. One that is in use is never replaced.
        if (e) {
            if (!(mode & STGM_CREATE))
                return STG_E_FILEALREADYEXISTS;
            if (e->AnyOpen())
                return STG_E_ACCESSDENIED;
            Self()->Erase(e->name);
        }
        try {
            e = storage ? Node::MakeStorage(name) : Node::MakeStream(name);
            Self()->Insert(e);
            doc_->Touch();
            // The cast to the interface type comes before the pointer is stored as void*, because
            // the caller reads this slot back as an IStorage* or IStream*.
            if (storage)
                *out = static_cast<IStorage*>(new StorageImpl(doc_, e, mode, depth_ + 1));
            else
                *out = static_cast<IStream*>(new StreamImpl(doc_, e, mode));
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        return S_OK;
    }

    HRESULT Open(const OLECHAR* name, DWORD mode, bool storage, void** out)
    {
        if (!out)
            return STG_E_INVALIDPOINTER;
        *out = nullptr;
        if (HRESULT hr = CheckMode(mode); FAILED(hr))
            return hr;
        if (mode & (STGM_CREATE | STGM_DELETEONRELEASE | STGM_CONVERT))
            return STG_E_INVALIDFLAG;
        NodePtr e;
        if (HRESULT hr = Find(name, e); FAILED(hr))
            return hr;
        // An element of the other type is reported as not found, just like a missing name.
        if (e->storage != storage)
            return STG_E_FILENOTFOUND;
        // Only this node's own count is tested, so a released storage can be opened again while a
        // stream from inside it is still in use.
        if (e->opens > 0)
            return STG_E_ACCESSDENIED;
        // A child cannot gain write access that its parent storage lacks.
        if (CanWrite(mode) && !Writable())
            return STG_E_ACCESSDENIED;
        try {
            if (storage)
                *out = static_cast<IStorage*>(new StorageImpl(doc_, e, mode, depth_ + 1));
            else
                *out = static_cast<IStream*>(new StreamImpl(doc_, e, mode));
        } catch (const std::bad_alloc&) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        return S_OK;
    }

    std::shared_ptr<Document> doc_;
    NodePtr node_;
    DWORD mode_;
    unsigned long long gen_;
    size_t depth_;
};

// Wraps the document in a root handle with a null node. The callers have already checked that
// `storage` is not null.
HRESULT MakeRoot(std::shared_ptr<Document> doc, DWORD mode, IStorage** storage)
{
    auto* root = new (std::nothrow) StorageImpl(std::move(doc), nullptr, mode);
    if (!root)
        return STG_E_INSUFFICIENTMEMORY;
    *storage = root;
    return S_OK;
}

}  // namespace

HRESULT StgCreateDocfile(const OLECHAR* name, DWORD mode, DWORD, IStorage** storage)
{
    if (!storage)
        return STG_E_INVALIDPOINTER;
    *storage = nullptr;
    if (HRESULT hr = CheckMode(mode); FAILED(hr))
        return hr;
    // A new file must be writable, so a read-only mode is refused, as is conversion of an existing
    // file.
    if (!CanWrite(mode) || (mode & STGM_CONVERT))
        return STG_E_INVALIDFLAG;
    if (name && !*name)
        return STG_E_INVALIDNAME;
    std::shared_ptr<Document> doc;
    HRESULT hr;
    // Both the name conversion and the document may run out of memory; the exception is turned
    // into an HRESULT here so that none crosses the interface.
    try {
        hr = Document::Create(name ? TKX_WideToAnsi(name) : std::string(), mode, doc);
    } catch (const std::bad_alloc&) {
        hr = STG_E_INSUFFICIENTMEMORY;
    }
    return FAILED(hr) ? hr : MakeRoot(std::move(doc), mode, storage);
}

// The priority storage, the exclusion list and the reserved value are accepted but ignored. Unlike
// StgCreateDocfile, this needs a name.
HRESULT StgOpenStorage(const OLECHAR* name, IStorage*, DWORD mode, SNB, DWORD, IStorage** storage)
{
    if (!storage)
        return STG_E_INVALIDPOINTER;
    *storage = nullptr;
    if (!name || !*name)
        return STG_E_INVALIDNAME;
    if (HRESULT hr = CheckMode(mode); FAILED(hr))
        return hr;
    if (mode & (STGM_CREATE | STGM_CONVERT | STGM_DELETEONRELEASE))
        return STG_E_INVALIDFLAG;
    std::shared_ptr<Document> doc;
    HRESULT hr;
    try {
        hr = Document::Open(TKX_WideToAnsi(name), mode, doc);
    } catch (const std::bad_alloc&) {
        hr = STG_E_INSUFFICIENTMEMORY;
    }
    return FAILED(hr) ? hr : MakeRoot(std::move(doc), mode, storage);
}

HRESULT TKX_StgOpenStorageOnMemory(const BYTE* data, size_t size, IStorage** storage)
{
    if (!storage)
        return STG_E_INVALIDPOINTER;
    *storage = nullptr;
    std::shared_ptr<Document> doc;
    HRESULT hr = Document::OnMemory(data, size, doc);
    // The fixed read mode makes Writable false for this root, and so for each child opened under
    // it.
    return FAILED(hr) ? hr : MakeRoot(std::move(doc), STGM_READ | STGM_SHARE_EXCLUSIVE, storage);
}

// Looks only at the first eight bytes, so S_OK does not promise that StgOpenStorage will accept
// the rest of the file.
HRESULT StgIsStorageFile(const OLECHAR* name)
{
    if (!name || !*name)
        return STG_E_INVALIDNAME;
    std::string path = TKX_NativePath(TKX_WideToAnsi(name).c_str());
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A path that runs through something other than a directory counts as not found as well; other
    // failures keep their own error code.
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? STG_E_FILENOTFOUND : tkx::cfb::HresultFromErrno(errno);
    static const BYTE signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    BYTE head[8];
    ssize_t n;
    do
        n = ::read(fd, head, sizeof head);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    // A file shorter than eight bytes, or one whose read fails, ends as S_FALSE rather than as an
    // error.
    return n == static_cast<ssize_t>(sizeof head) && std::memcmp(head, signature, sizeof head) == 0 ? S_OK : S_FALSE;
}
