// ZCelFactory and ZCelCache: effects and cel classes from specs, the DirectDraw branch, the
// shared cache with its counts, and the record of cels freed by the shutdown.
#include "imaging/cels/ZCelFactory.h"

#include <set>

#include "foundation/log/TKXLog.h"
#include "foundation/storage/ZStarFile.h"
#include "imaging/cels/ZCelDD.h"
#include "imaging/cels/ZCelDIB.h"
#include "imaging/cels/ZCelPic.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/directx/TKXDirectX.h"
#include "imaging/directx/ZDDraw.h"
#include "imaging/pictures/ZPic.h"

namespace {

// Builds picture, DirectDraw or DIB cels from specs and shares them through a counted cache. Both
// Manufacture overloads try the cache when asked, build on a miss and then insert the new cel; the
// one taking a location first loads the spec and hands it to the other. Callers give cels back
// through Release, which tries the cache, then the retired set, and otherwise deletes.
// ReleaseInstance fills that set before it destroys the cache, so the order of its steps matters.
ZCelFactory* g_factory = nullptr;

// Cels the shutdown deleted while someone still held them; giving one back later is ignored.
std::set<const ZCel*>& Retired()
{
    static std::set<const ZCel*> retired;
    return retired;
}

// A bitmap of the picture, or null without one or when it does not decode.
ZDIB* Decode(ZPic* picture)
{
    if (!picture)
        return nullptr;
    ZDIB* dib = new ZDIB;
    // A result other than zero means the picture did not decode, and the half-made bitmap is
    // dropped.
    if (picture->ToDIB(*dib) != 0) {
        delete dib;
        return nullptr;
    }
    return dib;
}

// A pixel value of the bitmap's own format as the colour it shows.
COLORREF ColourOf(ZDIB* dib, DWORD value)
{
    switch (dib->GetBitCount()) {
    case 1:
    case 4:
    case 8: {
        RGBQUAD* table = dib->GetColorTable();
        int entries = dib->GetPixi() ? dib->GetPixi()->GetNumColorsInTable() : 0;
        // A value beyond the table has no colour, which ManufactureDD takes as a reason not to set
        // a key.
        if (!table || value >= static_cast<DWORD>(entries))
            return CLR_INVALID;
        return RGB(table[value].rgbRed, table[value].rgbGreen, table[value].rgbBlue);
    }
    case 16: {
        // The top bits are repeated at the bottom so that the full range is reached: 31 becomes
        // 255, 16 becomes 132 and 0 stays 0.
        auto five = [](DWORD c) { return static_cast<BYTE>((c << 3) | (c >> 2)); };
        return RGB(five((value >> 10) & 31), five((value >> 5) & 31), five(value & 31));
    }
    default: return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    }
}

}  // namespace

// ---- cache

ZCelCacheEntry::~ZCelCacheEntry() { delete m_pCel; }

CString ZCelCache::KeyOf(const ZStarSpec& location)
{
    // Upper case makes locations that differ only in letter case share one entry.
    CString key = location.ToString();
    key.MakeUpper();
    return key;
}

BOOL ZCelCache::Insert(const ZCelSpec* spec, ZCel* cel)
{
    if (!spec || !cel)
        return FALSE;
    // A capacity of 0 means no limit. A refused cel stays outside the cache and belongs to the
    // caller alone.
    if (m_nCapacity != 0 && m_nCount >= m_nCapacity)
        return FALSE;
    CString key = KeyOf(spec->m_spec);
    void* found = nullptr;
    // The key and the cel must both be new, since the two maps have to stay in step, with one
    // entry for each cel.
    if (m_map.Lookup(key, found) || m_byCel.Lookup(cel, found))
        return FALSE;
    ZCelCacheEntry* entry = new ZCelCacheEntry;
    entry->m_pCel = cel;
    entry->m_spec = *spec;
    entry->m_strKey = key;
    cel->SetCached(TRUE);
    // The first count belongs to the caller that inserted the cel; Lookup adds one per hit, and
    // each must be matched by a Release.
    entry->m_nRefs = 1;
    m_map[key] = entry;
    m_byCel[cel] = entry;
    ++m_nCount;
    return TRUE;
}

ZCel* ZCelCache::Lookup(const ZCelSpec* spec) { return spec ? Lookup(KeyOf(spec->m_spec)) : nullptr; }

ZCel* ZCelCache::Lookup(const CString& key)
{
    void* found = nullptr;
    if (!m_map.Lookup(key, found))
        return nullptr;
    ZCelCacheEntry* entry = static_cast<ZCelCacheEntry*>(found);
    ++entry->m_nRefs;
    return entry->m_pCel;
}

BOOL ZCelCache::Knows(ZCel* cel) const
{
    void* found = nullptr;
    return cel && m_byCel.Lookup(cel, found);
}

BOOL ZCelCache::Release(ZCel* cel)
{
    void* found = nullptr;
    if (!cel || !m_byCel.Lookup(cel, found))
        return FALSE;
    ZCelCacheEntry* entry = static_cast<ZCelCacheEntry*>(found);
    // A cel inserted and then found once has a count of 2: the first release leaves 1 and keeps
    // it, the second reaches 0 and removes it.
    if (--entry->m_nRefs > 0)
        return TRUE;
    m_map.RemoveKey(entry->m_strKey);
    m_byCel.RemoveKey(cel);
    --m_nCount;
    // This must precede the deletion of the entry, whose destructor deletes the cel.
    cel->SetCached(FALSE);
    delete entry;
    return TRUE;
}

void ZCelCache::Clear()
{
    // Each round starts again from the beginning, because the map has changed since the last one.
    // Entries go whatever their counts are.
    while (POSITION pos = m_map.GetStartPosition()) {
        CString key;
        void* found = nullptr;
        m_map.GetNextAssoc(pos, key, found);
        // If the key cannot be removed, the loop stops, as it would otherwise find the same entry
        // for ever.
        if (!m_map.RemoveKey(key))
            break;
        ZCelCacheEntry* entry = static_cast<ZCelCacheEntry*>(found);
        m_byCel.RemoveKey(entry->m_pCel);
        --m_nCount;
        delete entry;
    }
}

// ---- factory

ZCelFactory* ZCelFactory::GetInstance()
{
    if (!g_factory)
        g_factory = new ZCelFactory;
    return g_factory;
}

void ZCelFactory::ReleaseInstance()
{
    if (!g_factory)
        return;
    // The addresses must be noted before the factory is deleted, because its destructor clears the
    // cache and deletes the cels.
    g_factory->m_cache.ForEachCel([](ZCel* cel) { Retired().insert(cel); });
    delete g_factory;
    g_factory = nullptr;
}

ZCelFactory::~ZCelFactory()
{
    m_cache.Clear();
    if (m_pDirectDraw)
        m_pDirectDraw->Release();
}

void ZCelFactory::SetDirectDraw(IDirectDraw* directDraw)
{
    // Adding the new reference first keeps the object alive when the same interface is set again.
    if (directDraw)
        directDraw->AddRef();
    if (m_pDirectDraw)
        m_pDirectDraw->Release();
    m_pDirectDraw = directDraw;
}

void ZCelFactory::Release(ZCel* cel)
{
    if (!cel)
        return;
    if (g_factory && g_factory->m_cache.Release(cel))
        return;
    if (Retired().erase(cel))
        return;
    delete cel;
}

ZCel* ZCelFactory::Manufacture(ZCelSpec* spec, BOOL useCache)
{
    if (!spec)
        return nullptr;
    if (useCache) {
        if (ZCel* cel = m_cache.Lookup(spec))
            return cel;
    }
    ZBlitFX fx;
    // This key holds the raw pixel value from the spec; the DirectDraw branch replaces it with the
    // key of its surface.
    if (spec->m_dwTransparencyMode != 0) {
        fx.m_flags |= DDBLT_KEYSRCOVERRIDE;
        fx.m_fx.ddckSrcColorkey.dwColorSpaceLowValue = spec->m_dwTransparentColor;
        fx.m_fx.ddckSrcColorkey.dwColorSpaceHighValue = spec->m_dwTransparentColor;
    }
    if (spec->m_dwAlphaMode == ZCelSpec::alphaConstant) {
        fx.m_flags |= DDBLT_ALPHASRCCONSTOVERRIDE;
        fx.m_fx.dwAlphaSrcConst = spec->m_dwAlphaValue;
    } else if (spec->m_dwAlphaMode == ZCelSpec::alphaMask) {
        fx.m_flags |= DDBLT_ALPHASRCSURFACEOVERRIDE;
        // The flag is only a request at this point: the cel's constructor fills in the mask's
        // pixels, or clears the flag when the mask does not fit.
        fx.m_alphaSurface = nullptr;
    }

    DWORD kind = spec->m_dwKind;
    IDirectDraw* directDraw = nullptr;
    if (kind == ZCelSpec::kindDD) {
        // An interface set on the factory goes before the one of the shared ZDDraw instance.
        directDraw = m_pDirectDraw;
        if (!directDraw) {
            ZDDraw* ddraw = ZDDraw::GetInstance(nullptr);
            directDraw = ddraw ? ddraw->GetDirectDraw() : nullptr;
        }
        if (!directDraw) {
            TKX_LogBoldColor3(1, &TKX_LOG_TKX,
                              "ZCelFactory::Manufacture: No DirectDraw interface available for RTTI. Going plain.\n");
            kind = ZCelSpec::kindDIB;
        }
    }

    ZCel* cel = nullptr;
    if (kind == ZCelSpec::kindPic) {
        // The cel gets a clone, so the spec keeps its own picture and can be deleted
        // independently.
        cel = new ZCelPic(spec->m_ptHotSpot.x, spec->m_ptHotSpot.y, spec->m_pImage ? spec->m_pImage->Clone() : nullptr,
                          &fx);
    } else if (kind == ZCelSpec::kindDD) {
        cel = ManufactureDD(spec, directDraw, &fx);
    }
    // This serves DIB specs and is also the fallback when ManufactureDD returns null. That method
    // gives up before it touches the effects, so the key and alpha set above still hold.
    if (!cel) {
        cel = new ZCelDIB(spec->m_ptHotSpot.x, spec->m_ptHotSpot.y, Decode(spec->m_pImage), Decode(spec->m_pMask), &fx);
    }
    cel->SetName(spec->m_spec.m_strName);
    // An address the shutdown retired belongs to this new cel now.
    Retired().erase(cel);
    // A refused insert is not an error: the cel is returned all the same, and Release later
    // deletes it directly.
    if (useCache)
        m_cache.Insert(spec, cel);
    return cel;
}

ZCel* ZCelFactory::ManufactureDD(ZCelSpec* spec, IDirectDraw* directDraw, ZBlitFX* fx)
{
    ZDIB* image = Decode(spec->m_pImage);
    if (!image)
        return nullptr;
    // A 124-byte description belongs to the version-4 interface.
    IDirectDraw4* dd4 = nullptr;
    HRESULT hr = directDraw->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4));
    IDirectDrawSurface4* surface = nullptr;
    if (hr >= 0 && dd4) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = TKX_DDSURFACEDESC2_SIZE;
        desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        // 0 asks for system memory and 2 for video memory; other values leave the choice to
        // DirectDraw.
        if (spec->m_dwMemory == 0)
            desc.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
        else if (spec->m_dwMemory == 2)
            desc.ddsCaps.dwCaps |= DDSCAPS_VIDEOMEMORY;
        desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        desc.dwWidth = static_cast<DWORD>(image->GetWidth());
        desc.dwHeight = static_cast<DWORD>(image->GetHeight());
        hr = dd4->CreateSurface(&desc, &surface, nullptr);
        // The version-4 interface was needed only to create the surface, which lives on without
        // this reference.
        dd4->Release();
    }
    TKX_DX_LogError(hr, "ZCelFactory::Manufacture");
    if (hr < 0 || !surface) {
        delete image;
        return nullptr;
    }
    if (TKX_LoadSurfaceFromDIB(image, surface) < 0) {
        surface->Release();
        delete image;
        return nullptr;
    }

    DWORD mode = spec->m_dwTransparencyMode;
    if (mode != 0) {
        // Mode 1 keys white, 2 black and 3 the top-left pixel; higher modes turn the spec's pixel
        // value into a colour through the bitmap.
        COLORREF colour = mode == 1   ? RGB(255, 255, 255)
                          : mode == 2 ? RGB(0, 0, 0)
                          : mode == 3 ? CLR_INVALID  // the top-left pixel as it stands
                                      : ColourOf(image, spec->m_dwTransparentColor);
        // In mode 3 CLR_INVALID is passed on purpose, while in higher modes it means that no
        // colour was found and no key is set.
        if (mode < 4 || colour != CLR_INVALID)
            TKX_DX_LogError(TKX_DX_SetColorKey(surface, colour), "ZCelFactory::Manufacture");
        DDCOLORKEY key{};
        HRESULT keyed = surface->GetColorKey(DDCKEY_SRCBLT, &key);
        // The override key gives way to the key read back from the surface, which is in the
        // surface's own pixel format. If the surface has none, the cel is drawn without a key.
        fx->m_flags &= ~DDBLT_KEYSRCOVERRIDE;
        if (keyed >= 0) {
            fx->m_flags |= DDBLT_KEYSRC;
            fx->m_fx.ddckSrcColorkey.dwColorSpaceLowValue = key.dwColorSpaceLowValue;
            fx->m_fx.ddckSrcColorkey.dwColorSpaceHighValue = key.dwColorSpaceLowValue;
        }
    }
    ZCelDD* cel = new ZCelDD(spec->m_ptHotSpot.x, spec->m_ptHotSpot.y, surface, Decode(spec->m_pMask), fx);
    // The cel added its own reference, so the one from creation is given back here.
    surface->Release();
    // Ownership of the decoded bitmap passes to the cel, which refills a restored surface from it.
    cel->SetReloadImage(image);
    return cel;
}

ZCel* ZCelFactory::Manufacture(const ZStarSpec* location, ZStarFile* starFile, BOOL useCache)
{
    if (!location)
        return nullptr;
    // A location without a file names a stream of this star file.
    ZStarSpec where(*location);
    if (!where.HasPath() && starFile)
        where.m_path = starFile->GetPath();
    // The key is taken after the path is filled in, so a bare stream name and the full location of
    // the same stream find the same cel.
    CString key = ZCelCache::KeyOf(where);
    if (useCache) {
        if (ZCel* cel = m_cache.Lookup(key)) {
            TKX_LogBoldColor3(4, &TKX_LOG_TKX, "ZCelFactory::Manufacture: Cel cache hit on '%s'.\n",
                              static_cast<const char*>(cel->GetName()));
            return cel;
        }
    }
    CObject* loaded = nullptr;
    if (starFile) {
        try {
            loaded = starFile->LoadObject(*location, RUNTIME_CLASS(ZCelSpec));
        } catch (CException* e) {
            // A failed load is turned into a null spec, so the caller gets null and no exception
            // of this kind.
            e->Delete();
            loaded = nullptr;
        }
    }
    ZCelSpec* spec = loaded && loaded->IsKindOf(RUNTIME_CLASS(ZCelSpec)) ? static_cast<ZCelSpec*>(loaded) : nullptr;
    if (!spec) {
        delete loaded;
        TKX_LogBold(1, &TKX_LOG_TKX, "ZCelFactory::Manufacture: Cel spec '%s' could not be loaded.\n",
                    static_cast<const char*>(location->ToString()));
        return nullptr;
    }
    // Insert builds its key from the spec's own location, so without the path streams of the same
    // name in different files would collide.
    if (!spec->m_spec.HasPath())
        spec->m_spec.m_path = where.m_path;
    // Caching is off for the inner call, because the lookup is already done and the insert follows
    // below.
    ZCel* cel = Manufacture(spec, FALSE);
    if (cel) {
        TKX_LogMsg(4, &TKX_LOG_TKX, "ZCelFactory::Manufacture: Created cel '%s'.\n",
                   static_cast<const char*>(cel->GetName()));
        if (useCache)
            m_cache.Insert(spec, cel);
    }
    // The cel was built from decoded or cloned pictures, so the loaded spec is no longer needed.
    delete spec;
    return cel;
}
