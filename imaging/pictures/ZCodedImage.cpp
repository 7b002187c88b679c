// ZCodedImage and ZCodedImageLZ: the coded-image base and its LZ77 kind.
#include "imaging/pictures/ZCodedImage.h"

#include "foundation/core/TKXRuntime.h"
#include "imaging/pictures/ZPicLZ.h"

// Serial but not created by name.
TKX_IMPLEMENT_RUNTIMECLASS(ZCodedImage, CObject, VERSIONABLE_SCHEMA | 1, nullptr)
IMPLEMENT_SERIAL(ZCodedImageLZ, ZCodedImage, VERSIONABLE_SCHEMA | 1)

int ZCodedImage::Encode(ZDIB&) { return 0; }

int ZCodedImage::Decode(ZDIB&) { return 0; }

void ZCodedImage::Serialize(CArchive& ar)
{
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar.Flush();
}

ZCodedImageLZ::~ZCodedImageLZ() { Free(); }

// Resetting the pointer and size along with the delete means a second call finds nothing left to
// free.
void ZCodedImageLZ::Free()
{
    delete[] m_pBlock;
    m_pBlock = nullptr;
    m_dwSize = 0;
}

int ZCodedImageLZ::Encode(ZDIB& dib)
{
    // The old block goes first because the next call is given the addresses of both members to
    // fill.
    Free();
    return TKX_CompressDIB(dib, &m_pBlock, &m_dwSize);
}

int ZCodedImageLZ::Decode(ZDIB& dib) { return TKX_DecompressDIB(m_pBlock, m_dwSize, dib); }

void ZCodedImageLZ::Serialize(CArchive& ar)
{
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    // Loading frees the old block before reading the new size, so an archive exception leaves a
    // null pointer and size 0.
    if (ar.IsStoring())
        TKX_StoreSizedBlock(ar, m_pBlock, m_dwSize);
    else
        TKX_LoadSizedBlock(ar, m_pBlock, m_dwSize);
    ar.Flush();
}
