// EPartPoint: a single point of the hole (part type 2).
#pragma once

#include "course/parts/EPart.h"

class EPartPoint : public EPart {
public:
    EPartPoint() : EPart(kTypePoint) {}

    // The point widened by 1.0 each way.
    void ComputeBounds() override;
    // Older record: EPart part, point; the box is computed.
    void SerializeKelm(CArchive& ar) override;
    // Newer record: version, EPart part, point. The stored bounding box is kept.
    void SerializeHMO(CArchive& ar) override;

    EPoint2D m_ptPoint;
};
