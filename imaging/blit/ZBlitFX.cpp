// ZBlitFX: default state, replacing and merging effects.
#include "imaging/blit/ZBlitFX.h"

#include <cstring>

#include "foundation/core/TKXRuntime.h"
#include "platform/afx/Archive.h"

// Holds the flags, colour key, alpha and z values of one drawing operation and applies one set of
// effects onto another. Assignment is steered by the object on the right: its merge mode picks
// Replace, Merge or neither, and the mode itself does not travel. The copy constructor calls Reset
// before Replace, because Replace leaves the merge mode alone and it would otherwise stay unset.
// Serialize walks the effects block through one field list in both directions, so the stored and
// the loaded order cannot drift apart.
IMPLEMENT_SERIAL(ZBlitFX, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

// The 25 fields of the effects block in their stored order.
template <class Effects, class Visit>
void ForEachField(Effects& fx, Visit visit)
{
    // Storing passes a const block and loading a writable one, so the pointers become const DWORD*
    // or DWORD* to suit. Reordering this list changes the record format.
    auto fields = {&fx.dwSize, &fx.dwDDFX, &fx.dwROP, &fx.dwDDROP, &fx.dwRotationAngle, &fx.dwZBufferOpCode,
                    &fx.dwZBufferLow, &fx.dwZBufferHigh, &fx.dwZBufferBaseDest, &fx.dwZDestConstBitDepth,
                    &fx.dwZDestConst, &fx.dwZSrcConstBitDepth, &fx.dwZSrcConst, &fx.dwAlphaEdgeBlendBitDepth,
                    &fx.dwAlphaEdgeBlend, &fx.dwReserved, &fx.dwAlphaDestConstBitDepth, &fx.dwAlphaDestConst,
                    &fx.dwAlphaSrcConstBitDepth, &fx.dwAlphaSrcConst, &fx.dwFillColor,
                    &fx.ddckDestColorkey.dwColorSpaceLowValue, &fx.ddckDestColorkey.dwColorSpaceHighValue,
                    &fx.ddckSrcColorkey.dwColorSpaceLowValue, &fx.ddckSrcColorkey.dwColorSpaceHighValue};
    for (auto* field : fields)
        visit(*field);
}

}  // namespace

ZBlitFX::ZBlitFX() { Reset(); }

// Goes through Replace whatever the other's merge mode is, so an object marked MERGE_KEEP is still
// copied; the copy itself starts with MERGE_REPLACE.
ZBlitFX::ZBlitFX(const ZBlitFX& other) : CObject()
{
    Reset();
    Replace(other);
}

ZBlitFX& ZBlitFX::operator=(const ZBlitFX& other)
{
    if (this == &other)
        return *this;
    // MERGE_KEEP matches neither test, so the target stays as it was.
    if (other.m_mergeMode == MERGE_REPLACE)
        Replace(other);
    else if (other.m_mergeMode == MERGE_MERGE)
        Merge(other);
    return *this;
}

void ZBlitFX::Reset()
{
    std::memset(&m_fx, 0, sizeof m_fx);
    m_fx.dwSize = sizeof(DDBLTFX);
    m_flags = 0;
    m_flags2 = 0;
    m_alphaSurface = nullptr;
    m_zBuffer = nullptr;
    m_mergeMode = MERGE_REPLACE;
}

void ZBlitFX::Replace(const ZBlitFX& other)
{
    if (this == &other)
        return;
    m_flags = other.m_flags;
    m_flags2 = other.m_flags2;
    m_fx = other.m_fx;
    m_alphaSurface = other.m_alphaSurface;
    m_zBuffer = other.m_zBuffer;
}

void ZBlitFX::Merge(const ZBlitFX& other)
{
    if (other.m_flags & (DDBLT_KEYSRC | DDBLT_KEYSRCOVERRIDE)) {
        m_flags |= DDBLT_KEYSRCOVERRIDE;
        m_fx.ddckSrcColorkey.dwColorSpaceLowValue = other.m_fx.ddckSrcColorkey.dwColorSpaceLowValue;
        m_fx.ddckSrcColorkey.dwColorSpaceHighValue = other.m_fx.ddckSrcColorkey.dwColorSpaceLowValue;
    }
    // Constant alpha wins when the other has both kinds set; its alpha surface is then not taken
    // over.
    if (other.m_flags & DDBLT_ALPHASRCCONSTOVERRIDE) {
        m_flags |= DDBLT_ALPHASRCCONSTOVERRIDE;
        m_fx.dwAlphaSrcConst = other.m_fx.dwAlphaSrcConst;
    } else if (other.m_flags & DDBLT_ALPHASRCSURFACEOVERRIDE) {
        m_flags |= DDBLT_ALPHASRCSURFACEOVERRIDE;
        m_alphaSurface = other.m_alphaSurface;
    }
    if (other.m_flags & DDBLT_ZBUFFERSRCCONSTOVERRIDE) {
        m_flags |= DDBLT_ZBUFFERSRCCONSTOVERRIDE;
        m_fx.dwZSrcConst = other.m_fx.dwZSrcConst;
        m_zBuffer = other.m_zBuffer;
    }
    if (other.m_flags & ZBLITFX_MIRROR)
        m_flags |= ZBLITFX_MIRROR;
    m_flags2 |= other.m_flags2;
}

BOOL ZBlitFX::IsPlain() const
{
    // Colour key and mirroring do not count: flags of DDBLT_KEYSRC alone still give TRUE.
    return (m_flags & (DDBLT_ZBUFFERSRCCONSTOVERRIDE | DDBLT_ALPHASRCSURFACEOVERRIDE | DDBLT_ALPHASRCCONSTOVERRIDE)) == 0;
}

void ZBlitFX::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring()) {
        ar << m_flags;
        ForEachField(m_fx, [&ar](const DWORD& field) { ar << field; });
        return;
    }
    // Read whole before anything changes, so a short record leaves the effects as they were.
    DWORD flags;
    DDBLTFX fx;
    ar >> flags;
    ForEachField(fx, [&ar](DWORD& field) { ar >> field; });
    // The stored size is read just to keep the following fields in step.
    fx.dwSize = sizeof(DDBLTFX);
    m_fx = fx;
    m_flags = flags & ZBLITFX_KNOWN_FLAGS;
}
