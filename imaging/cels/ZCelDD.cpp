// ZCelDD: construction over a filled surface, drawing with restore and reload, keyed hit tests,
// page locks and the record.
#include "imaging/cels/ZCelDD.h"

#include "foundation/core/TKXRuntime.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/directx/TKXDirectX.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Rect.h"

// Holds a counted reference to a DirectDraw surface and draws it through the attached image
// surface. Draw first goes through EnsureSurface, which restores a lost surface and refills it
// from the reload image. The constructor settles the effects once, dropping per-pixel alpha the
// mask cannot serve, and both drawing and hit testing then follow those flags. The destructor
// gives back the reference and deletes both bitmaps.
IMPLEMENT_SERIAL(ZCelDD, ZCel, VERSIONABLE_SCHEMA | 1)

ZCelDD::ZCelDD(int hotX, int hotY, IDirectDrawSurface4* surface, ZDIB* mask, const ZBlitFX* fx)
    : m_pSurface(surface), m_pMask(mask)
{
    m_ptHotSpot = POINT{hotX, hotY};
    if (m_pSurface) {
        m_pSurface->AddRef();
        m_imageSurface.Attach(m_pSurface);
        RECT b = m_imageSurface.GetBounds();
        m_rcBounds = RECT{0, 0, b.right - b.left, b.bottom - b.top};
    }
    if (!fx)
        return;
    m_fx.Replace(*fx);
    if (!(m_fx.m_flags & DDBLT_ALPHASRCSURFACEOVERRIDE))
        return;
    // The mask is read at the source pixel, so it must cover the whole image.
    bool usable = m_pMask && m_pMask->GetPixi() && m_pMask->GetBitCount() == 8 &&
                  m_pMask->GetWidth() >= m_rcBounds.right && m_pMask->GetHeight() >= m_rcBounds.bottom;
    if (usable) {
        m_fx.m_alphaSurface = m_pMask->GetPixi();
    } else {
        // The constant alpha flag goes too, so without a usable mask the cel draws with no alpha
        // at all.
        m_fx.m_flags &= ~(DDBLT_ALPHASRCSURFACEOVERRIDE | DDBLT_ALPHASRCCONSTOVERRIDE);
        m_fx.m_alphaSurface = nullptr;
    }
}

ZCelDD::~ZCelDD()
{
    if (m_pSurface)
        m_pSurface->Release();
    delete m_pMask;
    delete m_pReloadImage;
}

void ZCelDD::SetReloadImage(ZDIB* image)
{
    // Without this check, setting the same image again would delete it and keep the dangling
    // pointer.
    if (image == m_pReloadImage)
        return;
    delete m_pReloadImage;
    m_pReloadImage = image;
}

DWORD ZCelDD::GetMemorySize() { return m_pSurface ? 4 + m_imageSurface.GetMemorySize() : 4; }

BOOL ZCelDD::EnsureSurface()
{
    if (!m_pSurface)
        return FALSE;
    HRESULT lost = m_pSurface->IsLost();
    // DirectDraw reports success as zero or above, so a negative result means the surface is lost
    // or otherwise unusable.
    if (lost >= 0)
        return TRUE;
    HRESULT hr = m_pSurface->Restore();
    TKX_DX_LogError(hr, "ZCelDD::Draw: Restore");
    if (hr < 0)
        return FALSE;
    // A restored surface has lost its content: the picture goes back in.
    if (m_pReloadImage)
        TKX_LoadSurfaceFromDIB(m_pReloadImage, m_pSurface);
    return TRUE;
}

void ZCelDD::Draw(ZSurface* surface, const RECT* destination, const RECT* source, ZBlitFX* fx)
{
    if (!surface || !m_pSurface)
        return;
    if (!EnsureSurface())
        return;
    RECT from = source ? *source : m_rcBounds;
    if (fx) {
        // The merge is done on a copy, so effects given for one call do not stick to the cel.
        ZBlitFX merged(m_fx);
        merged.Merge(*fx);
        surface->DrawOn(destination, &m_imageSurface, &from, &merged);
        return;
    }
    surface->DrawOn(destination, &m_imageSurface, &from, m_fx.m_flags ? &m_fx : nullptr);
}

BOOL ZCelDD::HitTest(int x, int y)
{
    if (!PtInRect(&m_rcBounds, POINT{x, y}))
        return FALSE;
    DWORD key;
    if (m_fx.m_flags & DDBLT_KEYSRC) {
        // The key starts as all ones, so if the surface yields none, no pixel of fewer than 32
        // bits equals it and the point counts as hit.
        DDCOLORKEY k{0xFFFFFFFFu, 0xFFFFFFFFu};
        HRESULT hr = m_pSurface ? m_pSurface->GetColorKey(DDCKEY_SRCBLT, &k) : DDERR_NOCOLORKEY;
        TKX_DX_LogError(hr, "ZCelDD::HitTest");
        key = k.dwColorSpaceLowValue;
    } else if (m_fx.m_flags & DDBLT_KEYSRCOVERRIDE) {
        key = m_fx.m_fx.ddckSrcColorkey.dwColorSpaceLowValue;
    } else {
        return TRUE;
    }
    ZSurfaceLockGuard lock(&m_imageSurface);
    ZPixi* pixi = lock.GetPixi();
    // When the surface gives no pixels to read, the bounds alone decide and the point is a hit.
    if (!pixi)
        return TRUE;
    return pixi->GetPixel(x, y) != key;
}

HRESULT ZCelDD::PageLock() { return m_pSurface ? m_pSurface->PageLock(0) : DDERR_INVALIDOBJECT; }

HRESULT ZCelDD::PageUnlock() { return m_pSurface ? m_pSurface->PageUnlock(0) : DDERR_INVALIDOBJECT; }

void ZCelDD::Serialize(CArchive& ar)
{
    ZCel::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar.Flush();
}
