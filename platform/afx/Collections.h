// The framework's collections: the CArray/CList/CMap templates and the named arrays, lists and
// maps built on them. Lists and maps are walked with POSITION values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/CString.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/Object.h"

// An opaque place in a list or map; null means none (before the first or after the last).
struct __POSITION {};
// List nodes and map entries derive from __POSITION, so a POSITION is simply the node's address
// and is cast back without a search. It must come from the same collection, and it dies with its
// node.
typedef __POSITION* POSITION;
// An all-ones address that is no node. CList::Node and CMap::GetNextAssoc refuse it just as they
// refuse null.
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(-1))

// ---------------------------------------------------------------------------------------------
// CArray: a growable array. Indices outside the array throw CInvalidArgException.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    ~CArray() override = default;

    int GetSize() const { return static_cast<int>(m_data.size()); }
    int GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    // Gives -1 for an empty array, so a loop running up to and including this bound does not
    // start.
    int GetUpperBound() const { return GetSize() - 1; }
    // New elements are value-initialised (zero for numbers and pointers).
    void SetSize(int newSize, int growBy = -1)
    {
        if (newSize < 0)
            AfxThrowInvalidArgException();
        if (growBy >= 0)
            m_growBy = growBy;
        // Shrinking destroys the elements at the end, while growing keeps the present ones and
        // appends new ones.
        Resize(static_cast<size_t>(newSize));
    }
    // Asks the vector to give back spare capacity. The elements stay, but their addresses may
    // change.
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); }

    // Returns a copy, unlike ElementAt, whose reference lets the caller change the element in
    // place.
    TYPE GetAt(int index) const { return m_data[Check(index)]; }
    void SetAt(int index, ARG_TYPE element) { m_data[Check(index)] = element; }
    // The reference holds only until the array is reallocated or the element is removed; a later
    // Add can move every element.
    TYPE& ElementAt(int index) { return m_data[Check(index)]; }
    const TYPE& ElementAt(int index) const { return m_data[Check(index)]; }
    TYPE operator[](int index) const { return GetAt(index); }
    TYPE& operator[](int index) { return ElementAt(index); }
    // Valid until the next reallocation. For an empty array the pointer must not be read through,
    // and it may be null.
    const TYPE* GetData() const { return m_data.data(); }
    TYPE* GetData() { return m_data.data(); }

    void SetAtGrow(int index, ARG_TYPE element)
    {
        if (index < 0)
            AfxThrowInvalidArgException();
        // With 3 elements, SetAtGrow(5, x) resizes to 6: indices 3 and 4 become value-initialised
        // and index 5 takes x. An index already inside the array overwrites without changing the
        // size.
        if (index >= GetSize())
            Resize(static_cast<size_t>(index) + 1);
        m_data[static_cast<size_t>(index)] = element;
    }
    int Add(ARG_TYPE element)
    {
        // The present size is the first free index, so SetAtGrow extends the array by exactly one.
        int index = GetSize();
        SetAtGrow(index, element);
        return index;
    }
    // Appends a copy of `other`'s elements; the index of the first one.
    int Append(const CArray& other)
    {
        int old = GetSize();
        std::vector<TYPE> copy(other.m_data);  // `other` may be this array
        // Appending an array to itself doubles it: 1, 2 becomes 1, 2, 1, 2, and 2 is returned.
        m_data.insert(m_data.end(), copy.begin(), copy.end());
        return old;
    }
    void Copy(const CArray& other)
    {
        if (&other != this)
            m_data = other.m_data;
    }
    // Inserts `count` copies; an index past the end grows the array first.
    void InsertAt(int index, ARG_TYPE element, int count = 1)
    {
        if (index < 0 || count < 0)
            AfxThrowInvalidArgException();
        TYPE value = element;  // `element` may refer into this array
        // With 2 elements, InsertAt(4, x, 2) first resizes to 4, then puts x at indices 4 and 5,
        // for a size of 6. An index equal to the size appends without padding.
        if (index > GetSize())
            Resize(static_cast<size_t>(index));
        m_data.insert(m_data.begin() + index, static_cast<size_t>(count), value);
    }
    void InsertAt(int startIndex, const CArray* other)
    {
        if (!other || startIndex < 0)
            AfxThrowInvalidArgException();
        // Taken before Resize, so when `other` is this array the copy has its original elements
        // and none of the padding, and the insertion does not read from storage it is moving.
        std::vector<TYPE> copy(other->m_data);
        if (startIndex > GetSize())
            Resize(static_cast<size_t>(startIndex));
        m_data.insert(m_data.begin() + startIndex, copy.begin(), copy.end());
    }
    void RemoveAt(int index, int count = 1)
    {
        // The sum is formed in size_t because two large int values could overflow. A range ending
        // exactly at the size is allowed, so a count of 0 at the end removes nothing.
        if (index < 0 || count < 0 || static_cast<size_t>(index) + static_cast<size_t>(count) > m_data.size())
            AfxThrowInvalidArgException();
        m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
    }

protected:
    // The bounds test behind GetAt, SetAt, ElementAt and both index operators. The sign is tested
    // first, since a negative index cast to size_t would become a huge number.
    size_t Check(int index) const
    {
        if (index < 0 || static_cast<size_t>(index) >= m_data.size())
            AfxThrowInvalidArgException();
        return static_cast<size_t>(index);
    }
    // Turns the standard library's allocation failures into the framework's memory exception, so
    // callers that catch CException pointers see them. length_error covers a size beyond what the
    // vector can ever hold.
    void Resize(size_t n)
    {
        try {
            m_data.resize(n);
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        } catch (const std::length_error&) {
            AfxThrowMemoryException();
        }
    }

    std::vector<TYPE> m_data;
    int m_growBy = -1;
};

// ---------------------------------------------------------------------------------------------
// CList: a doubly linked list. A POSITION names a node until that node is removed.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    // Deriving from __POSITION lets a node pointer be returned as a POSITION without a cast.
    struct CNode : __POSITION {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
        CNode(ARG_TYPE value) : pNext(nullptr), pPrev(nullptr), data(value) {}
    };

public:
    explicit CList(int blockSize = 10) : m_nBlockSize(blockSize) {}
    // Frees the nodes. Where TYPE is a pointer, what it points to stays with its owner.
    ~CList() override { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // On an empty list the head is null, and NonEmpty throws instead of letting it be
    // dereferenced.
    TYPE& GetHead() { return NonEmpty(m_pHead)->data; }
    const TYPE& GetHead() const { return NonEmpty(m_pHead)->data; }
    TYPE& GetTail() { return NonEmpty(m_pTail)->data; }
    const TYPE& GetTail() const { return NonEmpty(m_pTail)->data; }

    TYPE RemoveHead()
    {
        CNode* node = NonEmpty(m_pHead);
        // Copied out first, because Unlink deletes the node and its data with it.
        TYPE value = node->data;
        Unlink(node);
        return value;
    }
    TYPE RemoveTail()
    {
        CNode* node = NonEmpty(m_pTail);
        TYPE value = node->data;
        Unlink(node);
        return value;
    }
    POSITION AddHead(ARG_TYPE value) { return LinkBefore(m_pHead, value); }
    POSITION AddTail(ARG_TYPE value) { return LinkAfter(m_pTail, value); }
    void AddHead(const CList* other)
    {
        if (!other)
            AfxThrowInvalidArgException();
        // The values are gathered before the first insertion, so a list can be added to itself.
        std::vector<TYPE> copy;
        for (CNode* n = other->m_pHead; n; n = n->pNext)
            copy.push_back(n->data);
        // Each AddHead goes in front of the last, so running backwards keeps the order: adding 3,
        // 4 to 1, 2 gives 3, 4, 1, 2.
        for (auto it = copy.rbegin(); it != copy.rend(); ++it)
            AddHead(*it);
    }
    void AddTail(const CList* other)
    {
        if (!other)
            AfxThrowInvalidArgException();
        // Without this copy, adding a list to itself would keep lengthening the chain being walked
        // and never reach its end.
        std::vector<TYPE> copy;
        for (CNode* n = other->m_pHead; n; n = n->pNext)
            copy.push_back(n->data);
        for (const TYPE& v : copy)
            AddTail(v);
    }
    void RemoveAll()
    {
        // Unlink moves m_pHead to the following node, so the loop ends with head and tail null and
        // the count at 0.
        while (m_pHead)
            Unlink(m_pHead);
    }

    POSITION GetHeadPosition() const { return m_pHead; }
    POSITION GetTailPosition() const { return m_pTail; }
    // The element at `pos`; `pos` moves to the next (previous) one, null after the last.
    TYPE& GetNext(POSITION& pos)
    {
        CNode* node = Node(pos);
        // The step is taken before the element is handed out, so a caller that kept the old
        // position can remove that node and go on from `pos`.
        pos = node->pNext;
        return node->data;
    }
    const TYPE& GetNext(POSITION& pos) const
    {
        CNode* node = Node(pos);
        pos = node->pNext;
        return node->data;
    }
    TYPE& GetPrev(POSITION& pos)
    {
        CNode* node = Node(pos);
        // At the head pPrev is null, which ends a backward walk begun at GetTailPosition.
        pos = node->pPrev;
        return node->data;
    }
    const TYPE& GetPrev(POSITION& pos) const
    {
        CNode* node = Node(pos);
        pos = node->pPrev;
        return node->data;
    }
    TYPE& GetAt(POSITION pos) { return Node(pos)->data; }
    const TYPE& GetAt(POSITION pos) const { return Node(pos)->data; }
    void SetAt(POSITION pos, ARG_TYPE value) { Node(pos)->data = value; }
    // Both the position and any reference to its element are dead afterwards; neighbouring
    // positions stay valid.
    void RemoveAt(POSITION pos) { Unlink(Node(pos)); }
    // A null position means the front here and the back in InsertAfter, so either call also works
    // on an empty list.
    POSITION InsertBefore(POSITION pos, ARG_TYPE value) { return pos ? LinkBefore(Node(pos), value) : AddHead(value); }
    POSITION InsertAfter(POSITION pos, ARG_TYPE value) { return pos ? LinkAfter(Node(pos), value) : AddTail(value); }

    // The first element equal to `value` after `startAfter` (from the head when null).
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const
    {
        // The search begins one past `startAfter`, so passing the last result back in finds the
        // next match rather than the same one again.
        CNode* n = startAfter ? Node(startAfter)->pNext : m_pHead;
        for (; n; n = n->pNext)
            if (n->data == value)
                return n;
        return nullptr;
    }
    // The position of the index-th element (from 0), null when there is none.
    POSITION FindIndex(int index) const
    {
        if (index < 0 || index >= m_nCount)
            return nullptr;
        // The chain has no index, so this takes `index` steps from the head; for walking a whole
        // list, GetNext avoids repeating them.
        CNode* n = m_pHead;
        while (index--)
            n = n->pNext;
        return n;
    }

protected:
    CNode* Node(POSITION pos) const
    {
        // Catches only the two values that are never nodes. A position from another list, or one
        // whose node was removed, is not detected, so the caller must keep positions current.
        if (!pos || pos == BEFORE_START_POSITION)
            AfxThrowInvalidArgException();
        return static_cast<CNode*>(pos);
    }
    static CNode* NonEmpty(CNode* node)
    {
        if (!node)
            AfxThrowInvalidArgException();
        return node;
    }
    // `next` may be null only for an empty list, where the new node becomes both head and tail.
    // Given the head, pPrev is null and m_pHead moves to the new node.
    CNode* LinkBefore(CNode* next, ARG_TYPE value)
    {
        // Created before a link is touched, so if the allocation or the copy of the value throws,
        // the list is unchanged.
        CNode* node = new CNode(value);
        node->pNext = next;
        node->pPrev = next ? next->pPrev : nullptr;
        if (node->pPrev)
            node->pPrev->pNext = node;
        else
            m_pHead = node;
        if (next)
            next->pPrev = node;
        else
            m_pTail = node;
        ++m_nCount;
        return node;
    }
    // The mirror of LinkBefore: `prev` is null only for an empty list, and linking after the tail
    // moves m_pTail.
    CNode* LinkAfter(CNode* prev, ARG_TYPE value)
    {
        CNode* node = new CNode(value);
        node->pPrev = prev;
        node->pNext = prev ? prev->pNext : nullptr;
        if (node->pNext)
            node->pNext->pPrev = node;
        else
            m_pTail = node;
        if (prev)
            prev->pNext = node;
        else
            m_pHead = node;
        ++m_nCount;
        return node;
    }
    // Joins the two neighbours, with m_pHead or m_pTail standing in where there is none. Removing
    // the head of a two-node list makes the second node the head and sets its pPrev to null.
    void Unlink(CNode* node)
    {
        (node->pPrev ? node->pPrev->pNext : m_pHead) = node->pNext;
        (node->pNext ? node->pNext->pPrev : m_pTail) = node->pPrev;
        --m_nCount;
        delete node;
    }

    CNode* m_pHead = nullptr;
    CNode* m_pTail = nullptr;
    int m_nCount = 0;
    int m_nBlockSize;
};

// ---------------------------------------------------------------------------------------------
// CMap: a hash map. GetStartPosition/GetNextAssoc walk it; removing the entry just returned by
// GetNextAssoc keeps the walk valid.
template <class KEY>
struct TKX_MapHash {
    size_t operator()(const KEY& key) const { return std::hash<KEY>()(key); }
};
template <>
struct TKX_MapHash<CString> {
    // Hashes the characters rather than an address, so a key built from another buffer with the
    // same text finds the same entry.
    size_t operator()(const CString& key) const { return std::hash<std::string>()(key.str()); }
};

// Each entry is reached in two ways: m_index finds it by key, and the chain from m_pHead to
// m_pTail gives the walk in insertion order. The chain's nodes are what the map owns and the index
// only points at them, so each change must keep both in step.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
    struct CAssoc : __POSITION {
        CAssoc* pNext;
        CAssoc* pPrev;
        KEY key;
        VALUE value;
        // value() zero-fills numbers and pointers, so a key just added through operator[] reads as
        // zero or null.
        CAssoc(CAssoc* prev, const KEY& k) : pNext(nullptr), pPrev(prev), key(k), value() {}
    };

public:
    explicit CMap(int blockSize = 10) : m_nBlockSize(blockSize) {}
    ~CMap() override { RemoveAll(); }

    int GetCount() const { return static_cast<int>(m_index.size()); }
    int GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_index.empty(); }

    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        // Builds a KEY from the argument type; in the string maps an LPCSTR becomes a temporary
        // CString for the search.
        auto it = m_index.find(KEY(key));
        if (it == m_index.end())
            return FALSE;
        // Reached only on a hit; on a miss the caller's variable keeps what it had.
        value = it->second->value;
        return TRUE;
    }
    // The value of `key`, added (value-initialised) when absent.
    VALUE& operator[](ARG_KEY key)
    {
        KEY k(key);
        auto it = m_index.find(k);
        if (it != m_index.end())
            return it->second->value;
        // New entries join at the tail. They live outside the hash table, so references and
        // positions survive a rehash and end only when the entry is removed.
        CAssoc* a = new CAssoc(m_pTail, k);
        (m_pTail ? m_pTail->pNext : m_pHead) = a;
        m_pTail = a;
        m_index.emplace(k, a);
        return a->value;
    }
    // An existing key gets the new value but keeps its place in the walk; an absent one is added
    // at the end.
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
    BOOL RemoveKey(ARG_KEY key)
    {
        auto it = m_index.find(KEY(key));
        if (it == m_index.end())
            return FALSE;
        // The node pointer is taken before the erase, which invalidates the iterator it comes
        // from.
        CAssoc* a = it->second;
        m_index.erase(it);
        (a->pPrev ? a->pPrev->pNext : m_pHead) = a->pNext;
        (a->pNext ? a->pNext->pPrev : m_pTail) = a->pPrev;
        delete a;
        return TRUE;
    }
    void RemoveAll()
    {
        // The index holds bare pointers, so clearing it frees no entries; the loop below deletes
        // them along the chain.
        m_index.clear();
        while (m_pHead) {
            // Read before the delete, since the link is part of the node being freed.
            CAssoc* next = m_pHead->pNext;
            delete m_pHead;
            m_pHead = next;
        }
        m_pTail = nullptr;
    }

    POSITION GetStartPosition() const { return m_pHead; }
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const
    {
        if (!pos || pos == BEFORE_START_POSITION)
            AfxThrowInvalidArgException();
        CAssoc* a = static_cast<CAssoc*>(pos);
        key = a->key;
        value = a->value;
        // `pos` already names the following entry when the call returns, null after the last. An
        // entry added while `pos` is not null joins the tail and is still visited.
        pos = a->pNext;
    }
    // Makes room for that many entries ahead of time. Rehashing moves no CAssoc, so positions stay
    // valid.
    void InitHashTable(UINT hashSize, BOOL = TRUE) { m_index.reserve(hashSize); }
    UINT GetHashTableSize() const { return static_cast<UINT>(m_index.bucket_count()); }

protected:
    std::unordered_map<KEY, CAssoc*, TKX_MapHash<KEY>> m_index;
    CAssoc* m_pHead = nullptr;
    CAssoc* m_pTail = nullptr;
    int m_nBlockSize;
};

// ---------------------------------------------------------------------------------------------
// The named collections. Serialize stores the element count (WriteCount), then the elements:
// objects as object references, strings in the string form, numbers little-endian.

class CObArray : public CArray<CObject*, CObject*> {
    // Holds object pointers without owning them: removing elements or destroying the array deletes
    // no object.
    DECLARE_SERIAL(CObArray)
public:
    void Serialize(CArchive& ar) override;
};

// Declares no Serialize of its own, unlike CObArray, whose elements can be written as objects.
class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
};

class CStringArray : public CArray<CString, const CString&> {
    DECLARE_SERIAL(CStringArray)
public:
    void Serialize(CArchive& ar) override;
};

class CDWordArray : public CArray<DWORD, DWORD> {
    DECLARE_SERIAL(CDWordArray)
public:
    void Serialize(CArchive& ar) override;
};

class CWordArray : public CArray<WORD, WORD> {
    DECLARE_SERIAL(CWordArray)
public:
    void Serialize(CArchive& ar) override;
};

class CByteArray : public CArray<BYTE, BYTE> {
    DECLARE_SERIAL(CByteArray)
public:
    void Serialize(CArchive& ar) override;
};

class CUIntArray : public CArray<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
};

class CObList : public CList<CObject*, CObject*> {
    DECLARE_SERIAL(CObList)
public:
    // The default argument makes this the default constructor as well.
    explicit CObList(int blockSize = 10) : CList(blockSize) {}
    void Serialize(CArchive& ar) override;
};

class CPtrList : public CList<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
public:
    explicit CPtrList(int blockSize = 10) : CList(blockSize) {}
};

class CStringList : public CList<CString, const CString&> {
    DECLARE_SERIAL(CStringList)
public:
    explicit CStringList(int blockSize = 10) : CList(blockSize) {}
    void Serialize(CArchive& ar) override;
};

// Keys are kept as CString copies, so the caller's LPCSTR need not outlive the call. The values
// are plain pointers that the map never frees.
class CMapStringToPtr : public CMap<CString, LPCSTR, void*, void*> {
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    explicit CMapStringToPtr(int blockSize = 10) : CMap(blockSize) {}
};

class CMapStringToOb : public CMap<CString, LPCSTR, CObject*, CObject*> {
    DECLARE_DYNAMIC(CMapStringToOb)
public:
    explicit CMapStringToOb(int blockSize = 10) : CMap(blockSize) {}
};

// Keys are compared and hashed as addresses; what they point to is never looked at.
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    explicit CMapPtrToPtr(int blockSize = 10) : CMap(blockSize) {}
};

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
    DECLARE_DYNAMIC(CMapWordToPtr)
public:
    explicit CMapWordToPtr(int blockSize = 10) : CMap(blockSize) {}
};
