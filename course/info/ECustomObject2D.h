// ECustomObject2D: the record of one object that a course's custom data adds, stored by the
// newer-format writer as one stream per object in "Golf 2D Objects".
#pragma once

#include <vector>

#include "platform/afx/CString.h"

class CArchive;

class ECustomObject2D {
public:
    ECustomObject2D() { Reset(); }
    ECustomObject2D(const ECustomObject2D&) = default;
    ECustomObject2D& operator=(const ECustomObject2D&) = default;
    virtual ~ECustomObject2D() = default;

    // The newer form (SerializeHMO).
    virtual void Serialize(CArchive& ar);
    // The newer form, both directions: version word, name, type, flags, byte 2, byte 1, view
    // count, the five image values, height, half width, block size, block, last word.
    // Loading honours the stored block size; a block shorter than its counts describe, or
    // one longer than the data, is refused with a CArchiveException.
    virtual void SerializeHMO(CArchive& ar);
    // The older edition has no such record: nothing is read or written.
    virtual void SerializeKelm(CArchive& ar);

    // Every field back to its default (no block, type 255, the rest 0 or empty).
    void Reset();

    // The block's word count as the counts describe it: byte 1 x byte 2 x view count + 1.
    DWORD GetBlockWordCount() const;
    bool HasBlock() const { return !m_block.empty(); }

    double m_dHalfWidth;
    double m_dHeight;
    BYTE m_nType;
    BYTE m_nByte1;
    BYTE m_nByte2;
    BYTE m_nViewCount;
    WORD m_nFlags;
    WORD m_nImageHeight;
    WORD m_nImageWidth;
    WORD m_nCanopy;
    WORD m_nHorizontalAnchor;
    WORD m_nExtraValue;
    CString m_strName;
    // The data block, GetBlockWordCount() words when present; empty when there is none.
    // Storing writes exactly that many words (missing ones as 0, surplus ones not at all).
    std::vector<DWORD> m_block;
    DWORD m_nLastWord;
};
