// ZCelPic: a cel that keeps a compressed picture and decodes it for every draw; ZCelJPEG is
// the same cel under the name of the JPEG picture kind.
#pragma once

#include "imaging/cels/ZCel.h"

class ZPic;

class ZCelPic : public ZCel {
    DECLARE_SERIAL(ZCelPic)
public:
    ZCelPic() = default;
    // Takes ownership of the picture; the bounds are its size; the effects are copied (a
    // picture cel has no mask, so a request for per-pixel alpha is dropped).
    ZCelPic(int hotX, int hotY, ZPic* picture, ZBlitFX* fx);
    ~ZCelPic() override;

    // 4 and the picture's stored size.
    DWORD GetMemorySize() override;
    void Preload() override;
    // Decodes the picture into a temporary bitmap and draws it like a DIB cel. A picture that
    // does not decode draws nothing, which is logged once per cel.
    void Draw(ZSurface* surface, const RECT* destination, const RECT* source, ZBlitFX* fx) override;
    // The cel record, the version word and the picture (of a ZPic kind on loading).
    void Serialize(CArchive& ar) override;

    ZPic* GetPicture() const { return m_pPicture; }

protected:
    ZPic* m_pPicture = nullptr;
    BOOL m_bDecodeFailureLogged = FALSE;
};

class ZCelJPEG : public ZCelPic {
    DECLARE_SERIAL(ZCelJPEG)
public:
    ZCelJPEG() = default;
};
