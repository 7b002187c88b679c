// ZCel: a drawable image with a name, bounds, a hot spot (the image pixel placed at the drawing
// position) and default effects; the base of the DIB, picture and DirectDraw cels.
#pragma once

#include "foundation/core/ZCmdTargetBase.h"
#include "imaging/blit/ZBlitFX.h"
#include "platform/afx/CString.h"

class ZDIB;
class ZSurface;

class ZCel : public ZCmdTargetBase {
    DECLARE_DYNAMIC(ZCel)
public:
    ~ZCel() override = default;

    // Bytes the cel's images take when stored.
    virtual DWORD GetMemorySize() = 0;
    // Brings the image into memory ahead of drawing.
    virtual void Preload() {}
    virtual BOOL IsCached() const { return m_bCached; }
    virtual void SetCached(BOOL cached);
    // Draws the cel with its hot spot at (x, y).
    virtual void DrawAt(ZSurface* surface, int x, int y, ZBlitFX* fx);
    // Draws a rectangle of the image (null: the bounds) into the destination rectangle. The
    // given effects are applied onto the cel's own by their merge mode.
    virtual void Draw(ZSurface* surface, const RECT* destination, const RECT* source, ZBlitFX* fx);
    // A free slot; nothing calls it.
    virtual void SpareHook(void*, void*, void*) {}
    // Where the cel lands when drawn at (x, y) at a scale; `out` is returned.
    virtual RECT* GetDrawRect(RECT* out, int x, int y, double scale);
    // TRUE when the point lies in the bounds.
    virtual BOOL HitTest(int x, int y);
    // 1 mirror left to right, 2 flip top to bottom, 3 both; the hot spot follows.
    virtual void Flip(SHORT mode);

    // Name, bounds, hot spot, second point, mirrored and flipped, after the version word.
    void Serialize(CArchive& ar) override;

    RECT GetBounds() const { return m_rcBounds; }
    const CString& GetName() const { return m_strName; }
    void SetName(const CString& name) { m_strName = name; }
    POINT GetHotSpot() const { return m_ptHotSpot; }
    const ZBlitFX& GetEffects() const { return m_fx; }
    BOOL IsMirrored() const { return m_dwMirrored != 0; }
    BOOL IsFlipped() const { return m_dwFlipped != 0; }

protected:
    ZCel() = default;
    // Draws an image of the cel the way every DIB-backed cel does.
    void DrawImage(ZSurface* surface, ZDIB* image, const RECT* destination, const RECT* source, ZBlitFX* fx);
    // The cel's copy of the effects; a request for per-pixel alpha keeps its flag only with an
    // 8-bit mask at least the image's size, which becomes the alpha surface.
    void TakeEffects(const ZBlitFX* fx, ZDIB* image, ZDIB* mask);
    // Toggles the fields and moves the hot spot; TRUE when the image must be mirrored.
    BOOL FlipFields(SHORT mode);

    CString m_strName;
    RECT m_rcBounds = {0, 0, 0, 0};
    POINT m_ptHotSpot = {0, 0};
    POINT m_ptSecond = {0, 0};
    ZBlitFX m_fx;
    DWORD m_dwMirrored = 0;
    DWORD m_dwFlipped = 0;
    BOOL m_bCached = FALSE;
};
