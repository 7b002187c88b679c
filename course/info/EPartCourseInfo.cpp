// EPartCourseInfo: the newer "Golf Info" record and the reading of the older course file's
// named values.
#include "course/info/EPartCourseInfo.h"

#include <bit>
#include <cstdint>

#include "course/chunky/EFileChunky.h"
#include "course/shapes/EGeometry2D.h"
#include "foundation/core/TKXRuntime.h"
#include "platform/afx/Archive.h"

namespace {

// Reads the named value over the field's little-endian bytes: at most the field's size is
// placed, bytes beyond a shorter value keep the field's own, a missing value changes nothing.
template <class T>
void ReadField(EFileChunky& file, DWORD chunk, const char* name, T& field)
{
    // The value travels in a 64-bit integer; a wider type would lose bytes and shift past its
    // width.
    static_assert(sizeof(T) <= 8);
    uint64_t bits = 0;
    // A double must keep its bit pattern: plain conversion would turn 1.5 into 1. Narrower
    // integers simply widen.
    if constexpr (sizeof(T) == 8)
        bits = std::bit_cast<uint64_t>(field);
    else
        bits = field;
    // Seeded with the present value, so a short stored value replaces only the low bytes: 0x1234
    // overlaid with the single byte 0x56 becomes 0x1256.
    BYTE bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<BYTE>(bits >> (8 * i));
    if (file.ReadNamed(chunk, name, bytes, sizeof(T)) == 0)
        return;
    bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= uint64_t(bytes[i]) << (8 * i);
    if constexpr (sizeof(T) == 8)
        field = std::bit_cast<T>(bits);
    else
        field = static_cast<T>(bits);
}

// Reads into a local string first, so the field is assigned only when ReadString reports success.
void ReadText(EFileChunky& file, DWORD chunk, const char* name, CString& field)
{
    CString text;
    if (file.ReadString(chunk, name, text))
        field = text;
}

}  // namespace

// The fields have their defaults in the class; the box belongs to the base and has to be set here.
EPartCourseInfo::EPartCourseInfo() : EPart(kTypeCourseInfo)
{
    m_rcBounds = ERect2D{0.0, 0.0, kDefaultSide, kDefaultSide};
}

// Being empty, it keeps the box that the constructor set or a load brought in.
void EPartCourseInfo::ComputeBounds() {}

void EPartCourseInfo::Serialize(CArchive& ar) { SerializeHMO(ar); }

void EPartCourseInfo::SerializeKelm(CArchive&) {}

// The two limits differ: 20 holes become 18, the nearest allowed value, while a flag of 7 falls
// back to 0 and 4 stays. Storing does not call this, so values set in memory are written as they
// are.
void EPartCourseInfo::ApplyLimits()
{
    if (m_nNumHoles > kMaxHoles)
        m_nNumHoles = kMaxHoles;
    if (m_nFlag >= kFlagLimit)
        m_nFlag = 0;
}

void EPartCourseInfo::SerializeHMO(CArchive& ar)
{
    // The version word precedes the base part's data in both directions, so this call must stay
    // ahead of the base call.
    TKX_ArchiveVersion(ar, kCourseRecordVersion);
    EPart::SerializeHMO(ar);
    if (ar.IsStoring()) {
        // The order and width of these fields are the file layout. The load below must list them
        // in the same order, or every later value shifts.
        ar << m_nNumHoles << m_nBaseAltitude << m_nSlope << m_nRating << m_nFileID << m_nVersion;
        ar << m_nFlag << m_nSky << m_nHorizon << m_dHorizonRotation;
        ar << m_strDescription << m_strSkyN << m_strThingName << m_strHorizonN << m_strDesignerN << m_strDesignerD;
        // Distance and par alternate set by set, 2 + 1 bytes each, so the four sets take 12 bytes.
        for (int i = 0; i < kSetCount; ++i)
            ar << m_nDistance[i] << m_nPar[i];
        return;
    }
    ar >> m_nNumHoles >> m_nBaseAltitude >> m_nSlope >> m_nRating >> m_nFileID >> m_nVersion;
    ar >> m_nFlag >> m_nSky >> m_nHorizon >> m_dHorizonRotation;
    ar >> m_strDescription >> m_strSkyN >> m_strThingName >> m_strHorizonN >> m_strDesignerN >> m_strDesignerD;
    for (int i = 0; i < kSetCount; ++i)
        ar >> m_nDistance[i] >> m_nPar[i];
    // Runs only after a complete read; an exception on the way leaves the values unlimited.
    ApplyLimits();
}

void EPartCourseInfo::ReadKelm(EFileChunkyPlus& file, DWORD chunk)
{
    // A missing "BoundingBox" keeps the box (the rectangle reader would give zeros).
    if (file.FindChild(chunk, "BoundingBox") != 0) {
        double box[4] = {};
        file.ReadRect(chunk, "BoundingBox", box);
        m_rcBounds = ERect2D{box[0], box[1], box[2], box[3]};
    }
    // "name" further down fills the same field, so when both values are present that later one
    // wins.
    ReadText(file, chunk, "ThingName", m_strThingName);
    // Without this a course lacking a version would keep the constructor's 260 (0x0104), and a
    // one-byte value of 5 would merge with its high byte into 0x0105, or 261.
    m_nVersion = 0;
    ReadField(file, chunk, "NumHoles", m_nNumHoles);
    ReadField(file, chunk, "BaseAltitude", m_nBaseAltitude);
    ReadField(file, chunk, "Slope", m_nSlope);
    ReadField(file, chunk, "Rating", m_nRating);
    ReadField(file, chunk, "FileID", m_nFileID);
    ReadField(file, chunk, "Version", m_nVersion);
    ReadField(file, chunk, "Flag", m_nFlag);
    ReadField(file, chunk, "Sky", m_nSky);
    ReadField(file, chunk, "Horizon", m_nHorizon);
    ReadField(file, chunk, "HorizonRotation", m_dHorizonRotation);
    ReadText(file, chunk, "Description", m_strDescription);
    ReadText(file, chunk, "SkyN", m_strSkyN);
    ReadText(file, chunk, "name", m_strThingName);
    ReadText(file, chunk, "HorizonN", m_strHorizonN);
    ReadText(file, chunk, "DesignerN", m_strDesignerN);
    ReadText(file, chunk, "DesignerD", m_strDesignerD);
    for (int i = 0; i < kSetCount; ++i) {
        CString name;
        // Gives Distance0 to Distance3, and Par0 to Par3 below; the numbering starts at 0.
        name.Format("%s%d", "Distance", i);
        ReadField(file, chunk, name, m_nDistance[i]);
        name.Format("%s%d", "Par", i);
        ReadField(file, chunk, name, m_nPar[i]);
    }
    ApplyLimits();
}
