// ZCelDD: a cel whose image is a DirectDraw surface (version 4), drawn through a ZSurfaceDD4
// that wraps it, with an optional 8-bit mask as per-pixel alpha.
#pragma once

#include "imaging/cels/ZCel.h"
#include "imaging/surfaces/ZSurfaceDD4.h"

class ZCelDD : public ZCel {
    DECLARE_SERIAL(ZCelDD)
public:
    ZCelDD() = default;
    // Adds a reference to the surface and takes ownership of the mask; the bounds are the
    // surface's; the effects are copied, per-pixel alpha kept only with a mask that covers it.
    ZCelDD(int hotX, int hotY, IDirectDrawSurface4* surface, ZDIB* mask, const ZBlitFX* fx);
    ~ZCelDD() override;

    // The bitmap the surface was filled from (owned): a surface that has been lost is
    // restored and filled from it again before it is drawn.
    void SetReloadImage(ZDIB* image);

    // 4, and 4 + the image surface's size with a surface.
    DWORD GetMemorySize() override;
    void Draw(ZSurface* surface, const RECT* destination, const RECT* source, ZBlitFX* fx) override;
    // Inside the bounds: TRUE unless the cel draws with a key and the pixel there equals it.
    BOOL HitTest(int x, int y) override;
    virtual HRESULT PageLock();
    virtual HRESULT PageUnlock();
    // The cel record and the version word; a loaded cel has no surface and draws nothing.
    void Serialize(CArchive& ar) override;

    IDirectDrawSurface4* GetSurface() const { return m_pSurface; }
    ZSurfaceDD4* GetImageSurface() { return &m_imageSurface; }
    ZDIB* GetMask() const { return m_pMask; }

protected:
    // Restores a lost surface and reloads its picture; FALSE when it stays lost.
    BOOL EnsureSurface();

    IDirectDrawSurface4* m_pSurface = nullptr;
    ZSurfaceDD4 m_imageSurface;
    ZDIB* m_pMask = nullptr;
    ZDIB* m_pReloadImage = nullptr;
};
