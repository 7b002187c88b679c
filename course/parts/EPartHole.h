// EPartHole: one hole of a course (part type 16): a header of settings, the hole's own parts in
// a part list, and the border frame around the hole area.
#pragma once

#include "course/parts/EPart.h"
#include "course/parts/EPartList.h"
#include "course/terrain/EHoleBorder.h"

class EPartHole : public EPart {
public:
    static constexpr int kSets = 4;
    // Holes stored inside holes deeper than this are refused as damaged data.
    static constexpr int kMaxNesting = 8;

    // The default bounding box (0, 0, 640 yd - 1, 212 yd - 1) and header.
    EPartHole();
    // Deletes the parts.
    ~EPartHole() override;

    // Nothing: a hole's box is fixed.
    void ComputeBounds() override;
    // Older record, read only: EPart part, older header, then parts (u16 type, older record)
    // until the data ends; a part type that names no part ends the list too.
    void SerializeKelm(CArchive& ar) override;
    // Newer record: version, EPart part, header, u32 part count, then per part its u16 type
    // and newer record. Loading logs a damaged part and goes on with the next; the end of the
    // data ends the list.
    void SerializeHMO(CArchive& ar) override;
    // The header alone (SerializeHeaderHMO).
    virtual void SerializeHeader(CArchive& ar);
    // Older header alone, read only: EPart part and header.
    virtual void SerializeHeaderKelm(CArchive& ar);
    // Newer header alone: version, EPart part, header.
    virtual void SerializeHeaderHMO(CArchive& ar);

    EPartList& GetParts() { return m_parts; }
    const EPartList& GetParts() const { return m_parts; }
    const EHoleBorder& GetBorder() const { return m_border; }

    // Header fields (their meaning is the game's; the records fix order, widths, defaults).
    BYTE m_nFirstByte = 0;
    BYTE m_nSecondByte = 0;
    // Four sets (set i: word i, byte i, point i), as the course's four distances and pars.
    WORD m_nSetWords[kSets] = {0, 0, 0, 0};
    BYTE m_nSetBytes[kSets] = {0, 0, 0, 0};
    EPoint2D m_ptSets[kSets];
    EPoint2D m_ptThree[3];
    // Shaped as the course's sky and horizon choices.
    BYTE m_nPairByte1 = 255;
    CString m_strPair1;
    BYTE m_nPairByte2 = 255;
    CString m_strPair2;
    double m_dPairDouble = 0.0;
    BYTE m_nByteMap[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    BYTE m_nFiveBytes[5] = {0, 0, 0, 0, 0};
    BYTE m_nLoneByte = 0;
    BYTE m_nThreeBytes[3] = {98, 60, 26};
    DWORD m_nPartCount = 0;  // not stored: the count read from a newer record
    BYTE m_nLastByte1 = 255;
    BYTE m_nLastByte2 = 0;
    EPoint2D m_ptLast;
    double m_dLast = -1.0;
    DWORD m_nLastWords[5] = {0, 0, 0, 0, 0};
    EPoint2D m_ptFirst;
    double m_dFirst = 0.0;
    DWORD m_nFirstWord = 0;

private:
    // The header rows, storing in the newer form or loading either form.
    void SerializeHeaderFields(CArchive& ar, bool older);
    void LoadPartsKelm(CArchive& ar);
    void LoadPartsHMO(CArchive& ar);
    void StoreParts(CArchive& ar);
    // Set bytes 1 to 3 take set byte 0.
    void CopySetByte();

    EPartList m_parts;
    EHoleBorder m_border;
};
