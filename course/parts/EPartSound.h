// EPartSound: a circular area of the hole with an ambient sound (part type 1).
#pragma once

#include "course/parts/EPart.h"

class EPartSound : public EPart {
public:
    // Sound ids: below kCustomStored a stock sound; kCustomSound a custom sound named by the
    // file name.
    static constexpr DWORD kCustomSound = 0xFFFFFFFF;
    static constexpr DWORD kCustomStored = 0xFFFFFFFE;
    // 50 yards, the radius every sound read from the older edition gets.
    static constexpr double kDefaultRadius = kCourseYard * 50.0;

    EPartSound() : EPart(kTypeSound) {}

    // The square around the circle.
    void ComputeBounds() override;
    // Older record: EPart part, centre, a double that is replaced, sound id, file name, extra
    // word; then custom sounds are fixed up, the radius becomes 50 yards and the box is computed.
    void SerializeKelm(CArchive& ar) override;
    // Newer record: version, EPart part, centre, radius, sound id, file name, extra word,
    // stored id. The stored bounding box is kept.
    void SerializeHMO(CArchive& ar) override;

    EPoint2D m_ptCentre;
    double m_dRadius = kDefaultRadius;
    DWORD m_nSoundID = kCustomSound;
    CString m_strFileName;
    DWORD m_nStoredID = kCustomStored;  // the older edition's id of a custom sound
    DWORD m_nExtra = 0;
};
