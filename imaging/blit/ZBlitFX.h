// ZBlitFX: the effects of one drawing operation (source colour key, z test, constant or
// per-pixel alpha, mirroring) and the rule by which it is applied onto other effects.
#pragma once

#include "imaging/pixels/DDrawTypes.h"
#include "platform/afx/Object.h"

class ZPixi;

// The library's own meaning of blit flag 0x2: mirror the source left to right.
#define ZBLITFX_MIRROR 0x00000002u
// Every flag the library gives a meaning to; a loaded record keeps only these.
#define ZBLITFX_KNOWN_FLAGS                                                                   \
    (ZBLITFX_MIRROR | DDBLT_ALPHASRCCONSTOVERRIDE | DDBLT_ALPHASRCSURFACEOVERRIDE | DDBLT_KEYSRC | \
     DDBLT_KEYSRCOVERRIDE | DDBLT_ZBUFFERSRCCONSTOVERRIDE)
// Bit 0 of the second flag word: low palette indexes draw translucent (8-bit onto 16-bit).
#define ZBLITFX2_LOW_INDEX_TRANSLUCENT 0x00000001u

class ZBlitFX : public CObject {
    DECLARE_SERIAL(ZBlitFX)

public:
    // How this object is applied onto another by operator=.
    enum { MERGE_REPLACE = 0, MERGE_MERGE = 1, MERGE_KEEP = 2 };

    ZBlitFX();
    ZBlitFX(const ZBlitFX& other);
    // By the other's merge mode: replace, merge or keep; assigning to itself changes nothing.
    ZBlitFX& operator=(const ZBlitFX& other);

    // The default state: no effects, merge mode replace.
    void Reset();
    // Copies everything but the merge mode.
    void Replace(const ZBlitFX& other);
    // Adds the other's key, alpha, z test, mirroring and second flags; clears nothing.
    void Merge(const ZBlitFX& other);
    // TRUE when DirectDraw's own blit can do the effects (no z test, no alpha).
    BOOL IsPlain() const;

    // The record: version word, flags, the 100-byte effects block. Loading keeps only the known
    // flags and the block's size 100; the second flags, descriptors and merge mode stay.
    void Serialize(CArchive& ar) override;

    DDBLTFX m_fx;
    DWORD m_flags;
    DWORD m_flags2;
    ZPixi* m_alphaSurface;  // 8 bits per pixel, not owned
    ZPixi* m_zBuffer;       // not owned
    DWORD m_mergeMode;
};
