// EPartCourseInfo: the course information part (type 64): hole count, ratings, sky and horizon
// choices, texts and the per-set distances and pars; stored as the root stream "Golf Info".
#pragma once

#include "course/parts/EPart.h"

class EFileChunkyPlus;

class EPartCourseInfo : public EPart {
public:
    static constexpr BYTE kMaxHoles = 18;
    // Flags from this value up are not flags: a load makes them 0.
    static constexpr BYTE kFlagLimit = 5;
    static constexpr int kSetCount = 4;
    // The bounding box side after construction.
    static constexpr double kDefaultSide = 2349.0;

    EPartCourseInfo();
    ~EPartCourseInfo() override = default;

    // Nothing: the course information has no geometry of its own.
    void ComputeBounds() override;
    void Serialize(CArchive& ar) override;
    // The older edition keeps these values as named chunk values (ReadKelm), not as an
    // archive record: nothing is read or written.
    void SerializeKelm(CArchive& ar) override;
    // The newer form, both directions: version word, the part base, then every field. A load
    // limits the hole count to 18 and makes a flag of 5 or more 0.
    void SerializeHMO(CArchive& ar) override;
    // The values of the older course file's "Course" chunk, read by name; a missing value
    // leaves its field as it was, except that Version becomes 0 first. Offset 0 reads nothing.
    virtual void ReadKelm(EFileChunkyPlus& file, DWORD chunk);

    DWORD m_nFileID = 0;
    WORD m_nVersion = 260;
    BYTE m_nNumHoles = 0;
    WORD m_nDistance[kSetCount] = {};
    BYTE m_nPar[kSetCount] = {};
    WORD m_nBaseAltitude = 0;
    WORD m_nSlope = 0;
    WORD m_nRating = 0;
    BYTE m_nFlag = 0;
    BYTE m_nSky = 0;
    BYTE m_nHorizon = 0;
    double m_dHorizonRotation = 0.0;
    CString m_strThingName;
    CString m_strDescription;
    CString m_strSkyN;
    CString m_strHorizonN;
    CString m_strDesignerN;
    CString m_strDesignerD;

private:
    // The limits every load enforces.
    void ApplyLimits();
};
