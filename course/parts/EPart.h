// EPart: the base of every course part (a typed record with a bounding box and a name), the
// part type codes, and the string readers of the older part records.
#pragma once

#include "course/shapes/EGeometry2D.h"
#include "platform/afx/CString.h"

class CArchive;

class EPart {
public:
    // Part type codes, one bit each; no other value names a part.
    enum : WORD {
        kTypeSound = 1,
        kTypePoint = 2,
        kTypeObject2D = 4,
        kTypeArea = 8,
        kTypeHole = 16,
        kTypeCourseInfo = 64,
    };

    EPart(const EPart&) = delete;
    EPart& operator=(const EPart&) = delete;
    virtual ~EPart();

    WORD GetType() const { return m_nType; }

    // Sets the bounding box from the part's own geometry; nothing here.
    virtual void ComputeBounds();
    // The newer form (SerializeHMO).
    virtual void Serialize(CArchive& ar);
    // The older form: reads when loading, writes nothing when storing. Here the EPart part of
    // the record: bounding box (32 bytes), name (NUL-terminated).
    virtual void SerializeKelm(CArchive& ar);
    // The newer form, both directions. Here the EPart part of the record: version word,
    // bounding box (32 bytes), name (archive string).
    virtual void SerializeHMO(CArchive& ar);

    ERect2D m_rcBounds;  // all 0.0 after construction
    CString m_strName;   // empty after construction

protected:
    explicit EPart(WORD type) : m_nType(type) {}

private:
    WORD m_nType;  // set by the derived class's constructor, never changed
};

// The string becomes empty, then takes bytes up to a 0 byte, which is consumed and not kept.
void ReadKelmString(CArchive& ar, CString& text);
// The string becomes empty; one length byte n, then n bytes of text.
void ReadPString(CArchive& ar, CString& text);
