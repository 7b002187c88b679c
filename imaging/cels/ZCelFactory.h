// ZCelFactory: turns cel specs into cels (effects from the spec's key and alpha settings, the
// cel class from its kind), optionally through ZCelCache, which shares one cel per location.
#pragma once

#include "imaging/cels/ZCelSpec.h"
#include "platform/afx/Collections.h"
#include "platform/directx/DDraw.h"

class ZBlitFX;
class ZCel;
class ZStarFile;

struct ZCelCacheEntry {
    DWORD m_nRefs = 0;
    ZCel* m_pCel = nullptr;  // owned
    ZCelSpec m_spec;         // a copy of the spec the cel was made from
    CString m_strKey;
    ~ZCelCacheEntry();
};

// Entries are keyed by the full text of the spec's location (file, storage and stream name,
// without regard to case), so that cels of the same name in two files never share.
class ZCelCache : public CObject {
public:
    ZCelCache() : m_map(10) {}
    ~ZCelCache() override { Clear(); }
    ZCelCache(const ZCelCache&) = delete;
    ZCelCache& operator=(const ZCelCache&) = delete;

    static CString KeyOf(const ZStarSpec& location);

    // FALSE when full or the key is taken; otherwise the cache owns the cel (count 1).
    BOOL Insert(const ZCelSpec* spec, ZCel* cel);
    // The cel under the key, its count increased; null when none.
    ZCel* Lookup(const ZCelSpec* spec);
    ZCel* Lookup(const CString& key);
    // FALSE when the cache does not hold this very cel; the last release deletes it.
    BOOL Release(ZCel* cel);
    BOOL Knows(ZCel* cel) const;
    // Deletes every entry, whatever its count.
    void Clear();
    // The cels held now (for the shutdown's record).
    template <class F>
    void ForEachCel(F f) const
    {
        POSITION pos = m_byCel.GetStartPosition();
        while (pos) {
            void* cel;
            void* entry;
            m_byCel.GetNextAssoc(pos, cel, entry);
            f(static_cast<ZCel*>(cel));
        }
    }

    DWORD GetCount() const { return m_nCount; }
    DWORD m_nCapacity = 0;  // 0: unbounded

private:
    CMapStringToPtr m_map;  // key -> ZCelCacheEntry*
    CMapPtrToPtr m_byCel;   // ZCel* -> ZCelCacheEntry*
    DWORD m_nCount = 0;
};

class ZCelFactory : public CObject {
public:
    static ZCelFactory* GetInstance();
    // Deletes the factory and every cached cel; a cel given back after this is not deleted again.
    static void ReleaseInstance();

    // A cel for the spec stored at the location of the star file (a location without a file
    // names one in that star file); null when no spec could be loaded.
    virtual ZCel* Manufacture(const ZStarSpec* location, ZStarFile* starFile, BOOL useCache);
    // A cel for the spec; cached cels are shared and counted.
    virtual ZCel* Manufacture(ZCelSpec* spec, BOOL useCache);
    // Gives a cel back: the cache's count drops, or an uncached cel is deleted.
    static void Release(ZCel* cel);

    // The DirectDraw interface that cel specs of the DirectDraw kind make surfaces with (one
    // reference held); without one, the DirectDraw object's when a program made it.
    void SetDirectDraw(IDirectDraw* directDraw);
    IDirectDraw* GetDirectDraw() const { return m_pDirectDraw; }
    ZCelCache& GetCache() { return m_cache; }

protected:
    ZCelFactory() = default;
    ~ZCelFactory() override;
    ZCel* ManufactureDD(ZCelSpec* spec, IDirectDraw* directDraw, ZBlitFX* fx);

    IDirectDraw* m_pDirectDraw = nullptr;
    ZCelCache m_cache;
};
