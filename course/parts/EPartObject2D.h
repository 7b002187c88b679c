// EPartObject2D: a placed object of the hole with a circular footprint (part type 4).
#pragma once

#include "course/parts/EPart.h"

class EPartObject2D : public EPart {
public:
    EPartObject2D() : EPart(kTypeObject2D) {}

    // The square around the footprint.
    void ComputeBounds() override;
    // Older record: EPart part, then the fields as in the newer record; the box is computed.
    void SerializeKelm(CArchive& ar) override;
    // Newer record: version, EPart part, centre, radius, second double, object id, first
    // byte, second byte. The stored bounding box is kept.
    void SerializeHMO(CArchive& ar) override;

    EPoint2D m_ptCentre;
    double m_dRadius = 0.0;
    double m_dSecond = 0.0;
    WORD m_nObjectID = 0xFFFF;
    BYTE m_nFirstByte = 255;
    BYTE m_nSecondByte = 0;

private:
    void LoadFields(CArchive& ar);
};
