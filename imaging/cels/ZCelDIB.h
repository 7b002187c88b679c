// ZCelDIB: a cel that draws a ZDIB, optionally through an 8-bit alpha mask.
#pragma once

#include "imaging/cels/ZCel.h"

class ZCelDIB : public ZCel {
    DECLARE_SERIAL(ZCelDIB)
public:
    ZCelDIB() = default;
    // Takes ownership of image and mask (either may be null); the bounds are the image's
    // size; the effects are copied (see TakeEffects).
    ZCelDIB(int hotX, int hotY, ZDIB* image, ZDIB* mask, ZBlitFX* fx);
    ~ZCelDIB() override;

    // 4 and the stored sizes of image and mask.
    DWORD GetMemorySize() override;
    void Draw(ZSurface* surface, const RECT* destination, const RECT* source, ZBlitFX* fx) override;
    // Inside the bounds: TRUE unless the effects carry a source key and the image pixel there
    // equals its low value; FALSE for a keyed cel without an image.
    BOOL HitTest(int x, int y) override;
    // Mirroring mirrors image and mask left to right in place; rows are never reordered.
    void Flip(SHORT mode) override;
    // The cel record, the version word and the image; the mask is not stored, so a loaded cel
    // has none.
    void Serialize(CArchive& ar) override;

    ZDIB* GetImage() const { return m_pImage; }
    ZDIB* GetMask() const { return m_pMask; }

protected:
    ZDIB* m_pImage = nullptr;
    ZDIB* m_pMask = nullptr;
};
