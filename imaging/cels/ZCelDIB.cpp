// ZCelDIB: construction with its mask as alpha surface, drawing, keyed hit tests, flipping and
// its record.
#include "imaging/cels/ZCelDIB.h"

#include "foundation/core/TKXRuntime.h"
#include "imaging/dib/TKXReadOwned.h"
#include "imaging/dib/ZDIB.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Rect.h"

IMPLEMENT_SERIAL(ZCelDIB, ZCel, VERSIONABLE_SCHEMA | 1)

ZCelDIB::ZCelDIB(int hotX, int hotY, ZDIB* image, ZDIB* mask, ZBlitFX* fx) : m_pImage(image), m_pMask(mask)
{
    m_ptHotSpot = POINT{hotX, hotY};
    if (m_pImage)
        m_rcBounds = RECT{0, 0, m_pImage->GetWidth(), m_pImage->GetHeight()};
    TakeEffects(fx, m_pImage, m_pMask);
}

ZCelDIB::~ZCelDIB()
{
    delete m_pImage;
    delete m_pMask;
}

DWORD ZCelDIB::GetMemorySize()
{
    return 4 + (m_pImage ? m_pImage->GetStoreSize() : 0) + (m_pMask ? m_pMask->GetStoreSize() : 0);
}

void ZCelDIB::Draw(ZSurface* surface, const RECT* destination, const RECT* source, ZBlitFX* fx)
{
    DrawImage(surface, m_pImage, destination, source, fx);
}

BOOL ZCelDIB::HitTest(int x, int y)
{
    if (!PtInRect(&m_rcBounds, POINT{x, y}))
        return FALSE;
    if (!(m_fx.m_flags & (DDBLT_KEYSRC | DDBLT_KEYSRCOVERRIDE)))
        return TRUE;
    // A keyed cel without pixels shows nothing to hit.
    if (!m_pImage || !m_pImage->GetPixi())
        return FALSE;
    return m_pImage->GetPixi()->GetPixel(x, y) != m_fx.m_fx.ddckSrcColorkey.dwColorSpaceLowValue;
}

void ZCelDIB::Flip(SHORT mode)
{
    if (!FlipFields(mode))
        return;
    if (m_pImage)
        m_pImage->MirrorHorizontal();
    if (m_pMask)
        m_pMask->MirrorHorizontal();
}

void ZCelDIB::Serialize(CArchive& ar)
{
    ZCel::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar.Flush();
    if (ar.IsStoring()) {
        ar.WriteObject(m_pImage);
        return;
    }
    // The old image and mask are freed once the new image is read (the mask is not stored);
    // effects that drew through the old mask draw without alpha.
    ZDIB* image = static_cast<ZDIB*>(TKX_ReadOwnedObject(ar, RUNTIME_CLASS(ZDIB)));
    if (m_pMask && m_fx.m_alphaSurface == m_pMask->GetPixi()) {
        m_fx.m_alphaSurface = nullptr;
        m_fx.m_flags &= ~(DDBLT_ALPHASRCSURFACEOVERRIDE | DDBLT_ALPHASRCCONSTOVERRIDE);
    }
    delete m_pImage;
    delete m_pMask;
    m_pImage = image;
    m_pMask = nullptr;
}
