// ECourseCatalog: the object or texture names a course uses, each with a type; read from the
// older course file ("ObjectLookup", "TextureLookup") and stored as "Golf Catalog Object2D" and
// "Golf Catalog Terrain".
#pragma once

#include "platform/afx/CString.h"
#include "platform/afx/Collections.h"

class CArchive;

struct ECatalogEntry {
    CString name;
    int type = 0;
    int extra = 0;
};

class ECourseCatalog {
public:
    ECourseCatalog() = default;
    ECourseCatalog(const ECourseCatalog&) = delete;
    ECourseCatalog& operator=(const ECourseCatalog&) = delete;
    virtual ~ECourseCatalog() = default;

    // The newer form (SerializeHMO).
    virtual void Serialize(CArchive& ar);
    // The newer form, both directions: version word, i16 count, then per entry u16 type and
    // name. Storing more entries than an i16 count can name is refused.
    virtual void SerializeHMO(CArchive& ar);
    // The older form, read only: i16 count, then per entry i16 type and NUL-terminated name.
    // With `remap`, type 1 becomes 0 and every other type 1. Nothing happens when storing.
    virtual void SerializeKelm(CArchive& ar, bool remap);

    int GetSize() const { return m_entries.GetSize(); }
    const ECatalogEntry& GetAt(int index) const { return m_entries.ElementAt(index); }
    bool HasCustom() const { return m_bHasCustom; }

    CArray<ECatalogEntry, const ECatalogEntry&> m_entries;
    // Set when an entry of type 1 is loaded; no load clears it.
    bool m_bHasCustom = false;

private:
    // The stored count, checked: a negative one, or one the rest of the data cannot hold, is
    // refused before the entries are resized.
    static int ReadCount(CArchive& ar);
};
