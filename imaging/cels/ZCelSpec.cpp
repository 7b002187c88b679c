// ZCelSpec: defaults, deep copy, merging by change mask, and the stored record.
#include "imaging/cels/ZCelSpec.h"

#include "foundation/core/TKXRuntime.h"
#include "imaging/dib/TKXReadOwned.h"
#include "imaging/pictures/ZPic.h"
#include "platform/afx/Archive.h"

// Holds a cel's description as a value that can be copied, merged and stored. The spec owns its
// two pictures, and the destructor, assignment and loading all free them through DeleteObjects.
// The nine DWORD settings travel as a group: Merge picks among them by the other spec's change
// mask, assignment reuses Merge with every one selected, and Serialize writes them in a fixed
// order. The change mask itself is neither assigned nor stored; loading sets it to select
// everything.
IMPLEMENT_SERIAL(ZCelSpec, CObject, VERSIONABLE_SCHEMA | 1)

ZCelSpec::ZCelSpec() : m_rcSource{0, 0, 0, 0}, m_ptHotSpot{0, 0}, m_ptSecond{0, 0}
{
    m_spec.m_nKind = ZStarSpec::kindStream;
    m_spec.m_strStorage = "Cels";
    Reset();
}

ZCelSpec::~ZCelSpec() { DeleteObjects(); }

// The constructor calls this while the picture pointers are still uninitialised, so they are
// overwritten and not deleted. On a spec that holds pictures, call DeleteObjects first or the
// pointers are lost.
void ZCelSpec::Reset()
{
    m_nBitCount = 0;
    m_dwKind = kindDIB;
    m_dwMemory = 0;
    m_dwReserved1 = 0;
    m_dwReserved2 = 0;
    m_dwTransparencyMode = 0;
    m_dwAlphaMode = alphaNone;
    m_dwReserved3 = 0;
    m_dwTransparentColor = 0xFFFFFFFFu;
    m_dwAlphaValue = 0;
    m_pImage = nullptr;
    m_pMask = nullptr;
    m_dwChangeMask = changeAll;
}

void ZCelSpec::DeleteObjects()
{
    delete m_pImage;
    delete m_pMask;
    m_pImage = nullptr;
    m_pMask = nullptr;
}

ZCelSpec& ZCelSpec::operator=(const ZCelSpec& other)
{
    // Without this test, self-assignment would delete the very pictures it is about to clone.
    if (this == &other)
        return *this;
    DeleteObjects();
    if (other.m_pImage)
        m_pImage = other.m_pImage->Clone();
    if (other.m_pMask)
        m_pMask = other.m_pMask->Clone();
    m_spec = other.m_spec;
    m_rcSource = other.m_rcSource;
    m_ptHotSpot = other.m_ptHotSpot;
    m_ptSecond = other.m_ptSecond;
    m_nBitCount = other.m_nBitCount;
    Merge(other, true);
    return *this;
}

void ZCelSpec::Merge(const ZCelSpec& other, bool all)
{
    // Example: a mask of 0x021 takes only the kind and the alpha mode, while 0xFFFF takes all nine
    // settings.
    bool every = all || other.m_dwChangeMask == changeAll;
    auto take = [&](DWORD bit, DWORD& field, DWORD value) {
        if (every || (other.m_dwChangeMask & bit))
            field = value;
    };
    take(changeKind, m_dwKind, other.m_dwKind);
    take(changeMemory, m_dwMemory, other.m_dwMemory);
    take(changeReserved1, m_dwReserved1, other.m_dwReserved1);
    take(changeReserved2, m_dwReserved2, other.m_dwReserved2);
    take(changeTransparency, m_dwTransparencyMode, other.m_dwTransparencyMode);
    take(changeAlphaMode, m_dwAlphaMode, other.m_dwAlphaMode);
    take(changeReserved3, m_dwReserved3, other.m_dwReserved3);
    take(changeTransparentColor, m_dwTransparentColor, other.m_dwTransparentColor);
    take(changeAlphaValue, m_dwAlphaValue, other.m_dwAlphaValue);
}

void ZCelSpec::SetImage(ZPic* picture)
{
    // Passing the picture already held keeps it and just refreshes bit count and size; null leaves
    // 0 bits and an empty rectangle.
    if (picture != m_pImage)
        delete m_pImage;
    m_pImage = picture;
    m_nBitCount = picture ? picture->GetBitCount() : 0;
    m_rcSource = RECT{0, 0, picture ? picture->GetWidth() : 0, picture ? picture->GetHeight() : 0};
}

void ZCelSpec::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    m_spec.Serialize(ar);
    // The order here is the order in the record, for storing and loading alike, so changing it
    // makes stored specs unreadable.
    DWORD* settings[] = {&m_dwKind,      &m_dwMemory,          &m_dwReserved1,   &m_dwReserved2, &m_dwTransparencyMode,
                         &m_dwAlphaMode, &m_dwReserved3,       &m_dwTransparentColor, &m_dwAlphaValue};
    if (ar.IsStoring()) {
        ar << m_rcSource.left << m_rcSource.top << m_rcSource.right << m_rcSource.bottom;
        ar << m_ptHotSpot.x << m_ptHotSpot.y << m_ptSecond.x << m_ptSecond.y;
        ar << static_cast<DWORD>(static_cast<LONG>(m_nBitCount));
        for (DWORD* field : settings)
            ar << *field;
        ar.WriteObject(m_pImage);
        ar.WriteObject(m_pMask);
        return;
    }
    m_dwChangeMask = changeAll;
    ar >> m_rcSource.left >> m_rcSource.top >> m_rcSource.right >> m_rcSource.bottom;
    ar >> m_ptHotSpot.x >> m_ptHotSpot.y >> m_ptSecond.x >> m_ptSecond.y;
    DWORD bits = 0;
    ar >> bits;
    // Stored sign-extended to 32 bits, so the low half restores the value: -1 is written as
    // 0xFFFFFFFF and comes back as -1.
    m_nBitCount = static_cast<SHORT>(bits & 0xFFFF);
    for (DWORD* field : settings)
        ar >> *field;
    // The pictures held before are freed once the new ones are read, so that nothing read can
    // name a freed object; each picture must be an object of its own.
    ZPic* image = static_cast<ZPic*>(TKX_ReadOwnedObject(ar, RUNTIME_CLASS(ZPic)));
    ZPic* mask = nullptr;
    try {
        mask = static_cast<ZPic*>(TKX_ReadOwnedObject(ar, RUNTIME_CLASS(ZPic)));
    } catch (...) {
        // The first picture belongs to nobody yet when reading the second throws; the spec still
        // holds its old pair.
        delete image;
        throw;
    }
    DeleteObjects();
    m_pImage = image;
    m_pMask = mask;
}
