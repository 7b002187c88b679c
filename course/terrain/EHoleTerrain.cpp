// EHoleTerrain: defaults and the newer terrain record.
#include "course/terrain/EHoleTerrain.h"

#include "course/shapes/EGeometry2D.h"
#include "foundation/core/TKXRuntime.h"
#include "foundation/core/ZByteBuffer.h"
#include "platform/afx/Archive.h"

// Sets up a fixed-size height map with its scales and their reciprocals, and stores or loads its
// samples as one counted byte block. Both directions go through the base grid's byte copies, so
// loading also refreshes the extent.
EHoleTerrain::EHoleTerrain()
    : m_dInvSpacingX(1.0 / kSpacing), m_dInvSpacingY(1.0 / kSpacing), m_dInvHeightUnit(1.0 / kHeightUnit)
{
    m_nGridValues[0] = 0;
    m_nGridValues[1] = -1;
    m_nGridValues[2] = 32767;
    m_dSpacingX = kSpacing;
    m_dSpacingY = kSpacing;
    m_dHeightUnit = kHeightUnit;
    Allocate(kWidth, kHeight);
}

EHoleTerrain::~EHoleTerrain() = default;

void EHoleTerrain::Serialize(CArchive& ar)
{
    TKX_ArchiveVersion(ar, kCourseRecordVersion);
    if (ar.IsStoring()) {
        ZByteBuffer block(static_cast<DWORD>(GetSampleCount() * 2));
        // Any other size counts as out of memory, caught before GetSampleBytes could write past
        // the block.
        if (block.GetSize() != GetSampleCount() * 2)
            AfxThrowMemoryException();
        if (block.GetSize() != 0)
            GetSampleBytes(block.GetData());
        ar << block;
        return;
    }
    ZByteBuffer block;
    ar >> block;
    // A count of 0 skips the call, since SetSampleBytes would refuse it for a non-empty grid.
    if (block.GetSize() != 0 && !SetSampleBytes(block.GetData(), block.GetSize()))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
}

void EHoleTerrain::SerializeKelm(CArchive&) {}
