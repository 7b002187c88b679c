// ZSurfaceDD: creation through the DirectDraw object, 108-byte locks, DirectDraw fills and
// blits between DirectDraw surfaces, and the GDI fallbacks with their log lines.
#include "imaging/surfaces/ZSurfaceDD.h"

#include "foundation/gdi/ZRectMapper.h"
#include "imaging/directx/TKXDirectX.h"
#include "imaging/directx/ZDDraw.h"
#include "imaging/pixels/ZPixiDD.h"

// Each object owns one offscreen DirectDraw surface and a pixel descriptor for it. Until Create
// succeeds, locks and DCs come back null and fills fail. A lock hands the pixel address to the
// descriptor and the unlock takes it away, so the descriptor points at memory just while the lock
// is held. Callers give rectangles in the coordinates of m_rcBounds, and these are shifted to a
// zero origin before DirectDraw sees them, while the GDI path gets them unshifted.
IMPLEMENT_DYNAMIC(ZSurfaceDD, ZSurfaceDirect)

namespace {
DWORD fallbackFromSurface = 0;
DWORD fallbackFromDIB = 0;

// Four zeros mean "draw nothing"; an empty rectangle elsewhere, such as (5, 5, 5, 5), does not
// match.
bool IsZeroRect(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }
// With b at (10, 20), the rectangle (15, 25, 30, 40) becomes (5, 5, 20, 20); the size is kept.
RECT Shifted(const RECT& r, const RECT& b) { return RECT{r.left - b.left, r.top - b.top, r.right - b.left, r.bottom - b.top}; }
}  // namespace

void TKX_ResetDDSurfaceFallbackCounts() { fallbackFromSurface = fallbackFromDIB = 0; }

ZSurfaceDD::~ZSurfaceDD()
{
    // The lock has to end first, because UnlockPixels still uses both the surface and the
    // descriptor.
    if (m_pLocked)
        UnlockPixels();
    if (m_pSurface)
        m_pSurface->Release();
    delete m_pPixi;
}

HRESULT ZSurfaceDD::Create(const RECT* rect, BOOL videoMemory, BOOL for3D)
{
    ZDDraw* ddraw = ZDDraw::GetInstance(nullptr);
    if (!ddraw || !rect)
        return E_FAIL;
    IDirectDrawSurface* surface = nullptr;
    HRESULT hr = ddraw->CreateSurface(&surface, rect, videoMemory, for3D);
    if (hr < 0 || !surface)
        return hr < 0 ? hr : E_FAIL;
    // The new surface and descriptor are both complete before the old pair is let go, so a failure
    // here leaves the object as it was. When the descriptor throws, the new surface has no other
    // owner yet and is released by hand.
    ZPixiDD* pixi = nullptr;
    try {
        pixi = new ZPixiDD(surface);
    } catch (CException*) {
        surface->Release();
        throw;
    }
    if (m_pSurface)
        m_pSurface->Release();
    delete m_pPixi;
    m_pSurface = surface;
    m_pPixi = pixi;
    m_nDepth = pixi->GetBitCount();
    m_rcBounds = *rect;
    return S_OK;
}

ZPixi* ZSurfaceDD::GetPixi() { return m_pPixi; }

void* ZSurfaceDD::LockPixels()
{
    if (!m_pSurface || !m_pPixi)
        return nullptr;
    DDSURFACEDESC desc{};
    desc.dwSize = TKX_DDSURFACEDESC_SIZE;
    desc.dwFlags = DDSD_ALL;
    if (m_pSurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) == DD_OK) {
        m_pLocked = desc.lpSurface;
    } else {
        m_pLocked = nullptr;
    }
    // Runs after a failed lock too, so the descriptor is set to null rather than left with an old
    // address.
    m_pPixi->SetBits(m_pLocked);
    return m_pLocked;
}

void ZSurfaceDD::UnlockPixels()
{
    if (m_pSurface && m_pLocked)
        m_pSurface->Unlock(m_pLocked);
    m_pLocked = nullptr;
    if (m_pPixi)
        m_pPixi->SetBits(nullptr);
}

HRESULT ZSurfaceDD::FillRect(const RECT* rect, DWORD rop)
{
    if (!m_pSurface)
        return E_FAIL;
    RECT r = Shifted(rect ? *rect : m_rcBounds, m_rcBounds);
    DDBLTFX fx{};
    fx.dwSize = sizeof(DDBLTFX);
    fx.dwROP = rop;
    return m_pSurface->Blt(&r, nullptr, nullptr, DDBLT_ROP | DDBLT_WAIT, &fx);
}

HDC ZSurfaceDD::XGetTemporaryDC()
{
    HDC dc = nullptr;
    if (!m_pSurface || m_pSurface->GetDC(&dc) != DD_OK)
        return nullptr;
    return dc;
}

void ZSurfaceDD::XReleaseTemporaryDC(HDC dc)
{
    if (m_pSurface && dc)
        m_pSurface->ReleaseDC(dc);
}

void ZSurfaceDD::DrawOn(const RECT* destination, ZSurface* source, const RECT* sourceRect, ZBlitFX*)
{
    if (!source)
        return;
    RECT d = destination ? *destination : m_rcBounds;
    RECT s = sourceRect ? *sourceRect : source->GetBounds();
    if (IsZeroRect(d) || IsZeroRect(s))
        return;
    if (source->IsKindOf(RUNTIME_CLASS(ZSurfaceDD))) {
        ZSurfaceDD* from = static_cast<ZSurfaceDD*>(source);
        if (!m_pSurface || !from->m_pSurface)
            return;
        // Clipped to this surface, the source kept inside its own, as the software blitter does.
        ZRectMapper mapper(&m_rcBounds, &from->m_rcBounds);
        RECT md, ms;
        if (!mapper.Map(&d, &s, &md, &ms))
            return;
        // The mapper clips in surface coordinates, so the shift to pixels must come after it.
        md = Shifted(md, m_rcBounds);
        ms = Shifted(ms, from->m_rcBounds);
        m_pSurface->Blt(&md, from->m_pSurface, &ms, DDBLT_WAIT, nullptr);
        return;
    }
    DrawOnGDI(&d, source, &s);
    TKX_LogSurfaceFallback(fallbackFromSurface,
                           "ZSurfaceDD(...ZSurface...)::DrawOn: No DD blit, No custom blitter, slow system blitter used.\n");
}

void ZSurfaceDD::DrawOn(const RECT* destination, ZDIB* dib, const RECT* sourceRect, ZBlitFX*)
{
    if (!dib)
        return;
    DrawOnGDI(destination, dib, sourceRect);
    TKX_LogSurfaceFallback(fallbackFromDIB, "ZSurfaceDD(...ZDIB...)::DrawOn: No custom blitter, slow system blitter used.\n");
}
