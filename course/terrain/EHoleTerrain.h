// EHoleTerrain: the height map of one hole, 960 x 320 samples two feet apart, each step a
// hundredth of a foot, with its newer record.
#pragma once

#include "course/terrain/EHeightGrid.h"

class CArchive;

class EHoleTerrain : public EHeightGrid {
public:
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 320;
    static constexpr double kSpacing = 0.6096;     // metres: 2 feet
    static constexpr double kHeightUnit = 0.003048; // metres a sample step: 0.01 feet

    // A zero-filled 960 x 320 grid (0 x 0 when it cannot be allocated).
    EHoleTerrain();
    ~EHoleTerrain() override;

    // Newer record: version, then the samples as a byte buffer (u32 byte count, the bytes).
    // Loading a count of 0 leaves the samples as they were; any other count than the grid's
    // byte size gives CArchiveException and leaves them as they were too.
    virtual void Serialize(CArchive& ar);
    // Older form: nothing (the older edition keeps the samples as a chunk value).
    virtual void SerializeKelm(CArchive& ar);

    double m_dInvSpacingX;
    double m_dInvSpacingY;
    double m_dInvHeightUnit;
    BYTE m_nFlag = 0;
};
