// Worlds: the world assignment, the background pass and the record.
#include "framework/worlds/ZIWorld.h"

#include <cstdio>

#include "foundation/core/TKXRuntime.h"
#include "foundation/gdi/TKXGdi.h"
#include "imaging/cels/ZCel.h"
#include "imaging/cels/ZCelFactory.h"
#include "imaging/cels/ZCelSpec.h"
#include "imaging/surfaces/ZSurface.h"
#include "platform/afx/Archive.h"

// Paints a world's background and keeps the picture's cel between passes. DrawBackgroundSelf asks
// PictureCel for the cel on each pass; PictureCel compares the present spec and source with those
// last used, and rebuilds on a difference. Neither assignment nor Serialize touches that kept
// state, so a changed spec takes effect at the next draw.
IMPLEMENT_SERIAL(ZIWorld, ZIHostForm, VERSIONABLE_SCHEMA | 0)

ZIWorld::ZIWorld() { m_bFocusable = 1; }

ZIWorld::~ZIWorld() { ZCelFactory::Release(m_pPictureCel); }

ZIWorld& ZIWorld::operator=(const ZIWorld& other)
{
    if (&other == this)
        return *this;
    AssignHost(other);
    m_paletteSpec = other.m_paletteSpec;
    m_nColorDepth = other.m_nColorDepth;
    return *this;
}

ZIWorld* ZIWorld::GetWorldObject(DWORD, DWORD) { return this; }
void ZIWorld::WorldHook1(DWORD, DWORD) {}
void ZIWorld::WorldHook2(DWORD, DWORD) {}
BOOL ZIWorld::IsWorld() { return TRUE; }

void ZIWorld::DrawBackgroundSelf(ZSurface* surface, const RECT* clip)
{
    if (!surface)
        return;
    const RECT all = surface->GetBounds();
    // Without a clip the whole surface is filled; the white stays when there is no picture.
    surface->FillRect(clip ? clip : &all, WHITENESS);
    ZCel* cel = PictureCel();
    if (!cel)
        return;
    const RECT celBounds = cel->GetBounds();
    const RECT size = {0, 0, celBounds.right - celBounds.left, celBounds.bottom - celBounds.top};
    RECT dest;
    TKX_CenterRect(&dest, &size, &all);
    // Only the part inside the pass's clip: a partial pass must leave the pixels outside it.
    RECT part = dest;
    if (clip && !::IntersectRect(&part, &dest, clip))
        return;
    // Moves the clipped part back into cel coordinates. On a 640 x 480 surface a 200 x 100 cel
    // lands at (220, 190, 420, 290); a clip of (0, 0, 300, 240) leaves (220, 190, 300, 240), which
    // reads (0, 0, 80, 50) from a cel whose bounds start at zero.
    const RECT from = {celBounds.left + part.left - dest.left, celBounds.top + part.top - dest.top,
                       celBounds.left + part.right - dest.left, celBounds.top + part.bottom - dest.top};
    cel->Draw(surface, &part, &from, nullptr);
}

ZCel* ZIWorld::PictureCel()
{
    if (!m_pictureSpec.IsValid()) {
        ZCelFactory::Release(m_pPictureCel);
        m_pPictureCel = nullptr;
        m_strPictureKey.Empty();
        return nullptr;
    }
    // The star file id is part of the key, so a spec pointing to another star file gives a
    // different key even when its text is the same.
    CString key = m_pictureSpec.ToString();
    key += ":";
    char id[16];
    std::snprintf(id, sizeof id, "%ld", static_cast<long>(m_pictureSpec.m_nStarFileId));
    key += id;
    ZStarFileManager* source = GetSource();
    // The cel must exist as well as match, so a picture that failed to load is tried again on
    // every pass.
    if (m_pPictureCel && key == m_strPictureKey && source == m_pPictureSource)
        return m_pPictureCel;
    ZCelFactory::Release(m_pPictureCel);
    m_pPictureCel = nullptr;
    m_strPictureKey = key;
    m_pPictureSource = source;
    ZCelSpec* spec = LoadCelSpec(m_pictureSpec);
    if (!spec)
        return nullptr;
    m_pPictureCel = ZCelFactory::GetInstance()->Manufacture(spec, FALSE);
    delete spec;
    return m_pPictureCel;
}

void ZIWorld::Serialize(CArchive& ar)
{
    ZIHostForm::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    m_paletteSpec.Serialize(ar);
    if (ar.IsStoring())
        ar << m_nColorDepth;
    else
        ar >> m_nColorDepth;
}
