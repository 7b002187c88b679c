// ZPic: the record every picture begins with, assignment of the shared fields.
#include "imaging/pictures/ZPic.h"

#include "foundation/core/TKXRuntime.h"
#include "imaging/dib/ZDIB.h"

// Serial but abstract: never created by name, so it is not in the class list.
TKX_IMPLEMENT_RUNTIMECLASS(ZPic, CObject, VERSIONABLE_SCHEMA | 1, nullptr)

int ZPic::FromDIB(ZDIB&) { return 0; }

int ZPic::ToDIB(ZDIB&) { return 0; }

void ZPic::Serialize(CArchive& ar)
{
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(static_cast<LONG>(m_nBitCount)) << m_nWidth << m_nHeight;
    } else {
        DWORD bits = 0;
        ar >> bits >> m_nWidth >> m_nHeight;
        m_nBitCount = static_cast<SHORT>(bits & 0xFFFF);
    }
}

ZPic& ZPic::operator=(const ZPic& other)
{
    m_dwFlag = other.m_dwFlag;
    m_nBitCount = other.m_nBitCount;
    m_nWidth = other.m_nWidth;
    m_nHeight = other.m_nHeight;
    return *this;
}

void ZPic::TakeSizes(const ZDIB& dib)
{
    m_nBitCount = static_cast<SHORT>(dib.GetBitCount());
    m_nWidth = dib.GetWidth();
    m_nHeight = dib.GetHeight();
}
