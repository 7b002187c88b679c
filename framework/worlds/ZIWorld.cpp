// Worlds: the world assignment, the background pass and the record.
#include "framework/worlds/ZIWorld.h"

#include "foundation/core/TKXRuntime.h"
#include "foundation/gdi/TKXGdi.h"
#include "imaging/cels/ZCel.h"
#include "imaging/cels/ZCelFactory.h"
#include "imaging/cels/ZCelSpec.h"
#include "imaging/surfaces/ZSurface.h"
#include "platform/afx/Archive.h"

IMPLEMENT_SERIAL(ZIWorld, ZIHostForm, VERSIONABLE_SCHEMA | 0)

ZIWorld::ZIWorld() { m_bFocusable = 1; }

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
    surface->FillRect(clip ? clip : &all, WHITENESS);
    if (!m_pictureSpec.IsValid())
        return;
    ZCelSpec* spec = LoadCelSpec(m_pictureSpec);
    if (!spec)
        return;
    ZCel* cel = ZCelFactory::GetInstance()->Manufacture(spec, FALSE);
    delete spec;
    if (!cel)
        return;
    const RECT celBounds = cel->GetBounds();
    const RECT size = {0, 0, celBounds.right - celBounds.left, celBounds.bottom - celBounds.top};
    RECT dest;
    TKX_CenterRect(&dest, &size, &all);
    // The whole picture, not clipped to the pass's clip.
    cel->Draw(surface, &dest, nullptr, nullptr);
    ZCelFactory::Release(cel);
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
