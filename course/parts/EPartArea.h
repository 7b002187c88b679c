// EPartArea: a region of the hole bounded by a smoothed outline of its control polygon (part
// type 8); its layer orders areas in a part list.
#pragma once

#include "course/parts/EPart.h"
#include "course/shapes/EPolygon2D.h"

class EPartArea : public EPart {
public:
    EPartArea() : EPart(kTypeArea) {}

    // The control polygon's bounding box.
    void ComputeBounds() override;
    // Older record: EPart part, older control polygon, value, layer, text (NUL-terminated).
    void SerializeKelm(CArchive& ar) override;
    // Newer record: version, EPart part, newer control polygon, value, layer, text. Loading
    // either form rebuilds the outline and the bounding box.
    void SerializeHMO(CArchive& ar) override;
    // The outline smoothed from the control polygon.
    void BuildOutline();

    EPolygon2D m_polyControl;  // the stored vertices
    EPolygon2D m_polyOutline;  // built from the control polygon, never stored
    WORD m_nValue = 0;
    CString m_strText;
    signed char m_nLayer = 0;
};
