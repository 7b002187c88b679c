// ZCelPic and ZCelJPEG: drawing by decoding the picture each time, and their records.
#include "imaging/cels/ZCelPic.h"

#include "foundation/core/TKXRuntime.h"
#include "foundation/log/TKXLog.h"
#include "imaging/dib/TKXReadOwned.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/ZPic.h"
#include "platform/afx/Archive.h"

IMPLEMENT_SERIAL(ZCelPic, ZCel, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(ZCelJPEG, ZCelPic, VERSIONABLE_SCHEMA | 1)

ZCelPic::ZCelPic(int hotX, int hotY, ZPic* picture, ZBlitFX* fx) : m_pPicture(picture)
{
    m_ptHotSpot = POINT{hotX, hotY};
    if (m_pPicture)
        m_rcBounds = RECT{0, 0, m_pPicture->GetWidth(), m_pPicture->GetHeight()};
    TakeEffects(fx, nullptr, nullptr);
}

ZCelPic::~ZCelPic() { delete m_pPicture; }

DWORD ZCelPic::GetMemorySize() { return 4 + (m_pPicture ? m_pPicture->GetStoreSize() : 0); }

void ZCelPic::Preload()
{
    if (m_pPicture)
        m_pPicture->Preload();
}

void ZCelPic::Draw(ZSurface* surface, const RECT* destination, const RECT* source, ZBlitFX* fx)
{
    if (!surface || !m_pPicture)
        return;
    // Emptied first (a failed creation holds nothing), so a picture that decodes nothing is
    // seen as such instead of drawing the bitmap's blank default.
    ZDIB image;
    image.Create(0, 0, 0);
    if (m_pPicture->ToDIB(image) != 0 || !image.GetPixi()) {
        if (!m_bDecodeFailureLogged)
            TKX_LogBold(1, &TKX_LOG_TKX, "ZCelPic::Draw: The picture of cel '%s' could not be decoded, nothing drawn.\n",
                        static_cast<const char*>(m_strName));
        m_bDecodeFailureLogged = TRUE;
        return;
    }
    DrawImage(surface, &image, destination, source, fx);
}

void ZCelPic::Serialize(CArchive& ar)
{
    ZCel::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar.Flush();
    if (ar.IsStoring()) {
        ar.WriteObject(m_pPicture);
        return;
    }
    ZPic* picture = static_cast<ZPic*>(TKX_ReadOwnedObject(ar, RUNTIME_CLASS(ZPic)));
    delete m_pPicture;
    m_pPicture = picture;
    m_bDecodeFailureLogged = FALSE;
}
