// ZIWorld: the host form at the top of a screen: it fills its background white, paints its
// picture centred on the drawing surface, and names the palette and colour depth its surface
// uses. Worlds are stored by name in "Worlds".
#pragma once

#include "framework/worlds/ZIHostForm.h"

class ZIWorld : public ZIHostForm {
    DECLARE_SERIAL(ZIWorld)
public:
    // Focusable: a world takes the key focus when none of its forms wants it.
    ZIWorld();
    // Gives the kept picture back.
    ~ZIWorld() override;
    // The world assignment: the host part, the palette spec and the colour depth.
    ZIWorld& operator=(const ZIWorld& other);
    ZIWorld(const ZIWorld&) = delete;

    // The world itself; the arguments are not used.
    virtual ZIWorld* GetWorldObject(DWORD a, DWORD b);
    virtual void WorldHook1(DWORD a, DWORD b);
    virtual void WorldHook2(DWORD a, DWORD b);

    BOOL IsWorld() override;
    // White over the clip, then the picture centred on the surface. Its cel is kept from pass
    // to pass and made again only when the picture spec (or the source) has changed.
    void DrawBackgroundSelf(ZSurface* surface, const RECT* clip) override;
    // The host form's record, then a version word, the palette spec and the 16-bit depth.
    void Serialize(CArchive& ar) override;

    ZStarSpec m_paletteSpec;  // the palette of the world's surface
    WORD m_nColorDepth = 8;

protected:
    // The picture's cel for the spec and source it was made from; none when it did not load.
    ZCel* PictureCel();

    ZCel* m_pPictureCel = nullptr;  // uncached, owned
    CString m_strPictureKey;
    ZStarFileManager* m_pPictureSource = nullptr;
};
