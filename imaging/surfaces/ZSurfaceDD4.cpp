// ZSurfaceDD4: attaching a surface, nested locks through the wrappers, fills and temporary
// DCs, and the drawing paths (DirectDraw, software blitter, GDI) with their fallback lines.
#include "imaging/surfaces/ZSurfaceDD4.h"

#include <algorithm>

#include "foundation/gdi/ZRectMapper.h"
#include "imaging/blit/TKXBlit.h"
#include "imaging/blit/ZBlitFX.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/directx/TKXDirectX.h"
#include "imaging/pixels/ZPixiDD.h"
#include "imaging/surfaces/ZSurfaceDD.h"
#include "imaging/surfaces/ZSurfaceDIB.h"

// Drawing picks a path by the kind of source and by the effects. Plain draws between DirectDraw
// surfaces use Blt, while DIBs and draws with other effects lock the pixels for TKX_Blit and go to
// GDI when it returns false. Locks are counted in m_nLocks, so a surface can be source and
// destination of one software blit. Attach must come first, since the object has no surface,
// descriptor or bounds of its own before it. Failed DirectDraw calls are mostly logged rather than
// reported, but a failed DC request throws.
IMPLEMENT_DYNAMIC(ZSurfaceDD4, ZSurfaceDirect)

namespace {
// One counter for each kind of source, so a frequent fallback of one kind does not use up the log
// lines of another.
DWORD fallbackFromDIB = 0;
DWORD fallbackFromDIBSurface = 0;
DWORD fallbackFromDD = 0;

bool IsZeroRect(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }
RECT Shifted(const RECT& r, const RECT& b) { return RECT{r.left - b.left, r.top - b.top, r.right - b.left, r.bottom - b.top}; }

// The blit flags DirectDraw gives a meaning to that the effects may carry; the effects' own
// mirror bit becomes DirectDraw's mirroring effect instead of reaching it as an alpha flag.
const DWORD kDirectDrawFlags = DDBLT_KEYSRC | DDBLT_KEYSRCOVERRIDE;
}  // namespace

void TKX_ResetDD4SurfaceFallbackCounts() { fallbackFromDIB = fallbackFromDIBSurface = fallbackFromDD = 0; }

ZSurfaceDD4::~ZSurfaceDD4()
{
    // However many locks are still open, DirectDraw holds just one. Setting the count to 1 makes a
    // single UnlockPixels reach it, and this must happen while m_pSurface is still held.
    if (m_nLocks > 0) {
        m_nLocks = 1;
        UnlockPixels();
    }
    if (m_pSurface)
        m_pSurface->Release();
    delete m_pPixi;
}

void ZSurfaceDD4::Attach(IDirectDrawSurface4* surface)
{
    // The new reference is taken before the old one is dropped. If the same surface is attached
    // again and this object holds its last reference, the other order would destroy it.
    if (surface)
        surface->AddRef();
    if (m_pSurface)
        m_pSurface->Release();
    delete m_pPixi;
    m_pPixi = nullptr;
    m_pSurface = surface;
    if (!surface)
        return;
    // Depth and bounds come from the descriptor, so it has to exist before they are set.
    m_pPixi = new ZPixiDD4(surface);
    m_nDepth = m_pPixi->GetBitCount();
    m_rcBounds = RECT{0, 0, m_pPixi->GetWidth(), m_pPixi->GetHeight()};
}

// With no surface attached this is false, so callers that go on to use m_pSurface test it for null
// themselves.
BOOL ZSurfaceDD4::IsLost() { return m_pSurface && m_pSurface->IsLost() < 0; }

ZPixi* ZSurfaceDD4::GetPixi() { return m_pPixi; }

DWORD ZSurfaceDD4::GetMemorySize()
{
    // Negative sizes count as 0, and the 64-bit type keeps the products below from overflowing
    // before the final cast.
    uint64_t width = static_cast<uint64_t>(std::max<LONG>(m_rcBounds.right - m_rcBounds.left, 0));
    uint64_t height = static_cast<uint64_t>(std::max<LONG>(m_rcBounds.bottom - m_rcBounds.top, 0));
    uint64_t bits = static_cast<uint64_t>(std::max<SHORT>(m_nDepth, 0));
    // Rows are rounded up to whole 32-bit units. For 10 by 4 pixels at 24 bits, 240 + 31 = 271,
    // 271 / 32 = 8 units or 32 bytes, times 4 rows is 128, plus 4 gives 132.
    return static_cast<DWORD>(((width * bits + 31) / 32) * 4 * height + 4);
}

RECT ZSurfaceDD4::ToPixels(const RECT* rect) const { return Shifted(rect ? *rect : m_rcBounds, m_rcBounds); }

void ZSurfaceDD4::LostLine(const char* context) { TKX_DX_LogError(DDERR_SURFACELOST, context); }

void* ZSurfaceDD4::LockPixels()
{
    if (!m_pSurface || !m_pPixi)
        return nullptr;
    // An inner lock gets the address of the outer one, and the surface stays locked until as many
    // unlocks have come.
    if (m_nLocks > 0) {
        ++m_nLocks;
        return m_pLocked;
    }
    DDSURFACEDESC2 desc{};
    desc.dwSize = TKX_DDSURFACEDESC2_SIZE;
    desc.dwFlags = DDSD_ALL;
    HRESULT hr = TKX_DX_Lock(m_pSurface, nullptr, &desc, DDLOCK_WAIT | DDLOCK_NOSYSLOCK, nullptr);
    TKX_DX_LogError(hr, "ZSurfaceDD4::LockPixels");
    m_pLocked = hr == DD_OK ? desc.lpSurface : nullptr;
    // Success without an address is treated as not locked. The caller sees null and will not
    // unlock, so the lock is given back here and m_nLocks stays 0.
    if (hr == DD_OK && !m_pLocked)
        TKX_DX_Unlock(m_pSurface, nullptr);
    m_pPixi->SetBits(m_pLocked);
    if (m_pLocked)
        m_nLocks = 1;
    return m_pLocked;
}

void ZSurfaceDD4::UnlockPixels()
{
    // An unlock too many is ignored at count 0. At count 2 it drops to 1 and returns; at count 1
    // it drops to 0 and goes on to DirectDraw.
    if (m_nLocks <= 0 || --m_nLocks > 0)
        return;
    HRESULT hr = TKX_DX_Unlock(m_pSurface, nullptr);
    TKX_DX_LogError(hr, "ZSurfaceDD4::UnlockPixels");
    m_pLocked = nullptr;
    if (m_pPixi)
        m_pPixi->SetBits(nullptr);
}

HRESULT ZSurfaceDD4::FillRect(const RECT* rect, DWORD rop)
{
    if (!m_pSurface)
        return E_FAIL;
    // A null rectangle becomes the whole surface here. The raster operation travels in dwROP,
    // which Blt reads because DDBLT_ROP is set.
    RECT r = ToPixels(rect);
    DDBLTFX fx{};
    fx.dwSize = sizeof(DDBLTFX);
    fx.dwROP = rop;
    return TKX_DX_Blt(m_pSurface, &r, nullptr, nullptr, DDBLT_ROP | DDBLT_WAIT, &fx);
}

HDC ZSurfaceDD4::XGetTemporaryDC()
{
    if (!m_pSurface)
        return nullptr;
    HDC dc = nullptr;
    HRESULT hr = TKX_DX_GetDC(m_pSurface, &dc);
    // Logged before the throw, so the line is written even when a caller catches the exception.
    TKX_DX_LogError(hr, "ZSurfaceDD4::XGetTemporaryDC");
    TKX_DX_ThrowIfFailed(hr);
    return dc;
}

void ZSurfaceDD4::XReleaseTemporaryDC(HDC dc)
{
    if (!m_pSurface || !dc)
        return;
    TKX_DX_LogError(TKX_DX_ReleaseDC(m_pSurface, dc), "ZSurfaceDD4::XReleaseTemporaryDC");
}

// Overrides the form inherited from ZSurfaceDC, which would go to GDI and ignore the effects.
void ZSurfaceDD4::DrawOn(int x, int y, ZDIB* dib, ZBlitFX* fx) { ZSurface::DrawOn(x, y, dib, fx); }

void ZSurfaceDD4::DrawOn(const RECT* destination, ZSurface* source, const RECT* sourceRect, ZBlitFX* fx)
{
    if (!source)
        return;
    if (source->IsKindOf(RUNTIME_CLASS(ZSurfaceDD4))) {
        ZSurfaceDD4* from = static_cast<ZSurfaceDD4*>(source);
        DrawOn(destination, from, from->m_pSurface, sourceRect, fx);
        return;
    }
    if (source->IsKindOf(RUNTIME_CLASS(ZSurfaceDD))) {
        ZSurfaceDD* from = static_cast<ZSurfaceDD*>(source);
        // Stays null when there is no surface or it lacks version 4 of the interface. Effects that
        // need the software blitter can still be drawn then, since that path locks the source
        // object instead; a plain draw does nothing.
        IDirectDrawSurface4* four = nullptr;
        if (from->GetSurface())
            from->GetSurface()->QueryInterface(IID_IDirectDrawSurface4, reinterpret_cast<void**>(&four));
        DrawOn(destination, from, four, sourceRect, fx);
        // QueryInterface added a reference that belongs to this call, and it is given back once
        // the draw is done.
        if (four)
            four->Release();
        return;
    }
    if (source->IsKindOf(RUNTIME_CLASS(ZSurfaceDIB))) {
        DrawOn(destination, static_cast<ZSurfaceDIB*>(source), sourceRect, fx);
        return;
    }
    if (IsLost()) {
        LostLine("ZSurfaceDD4::DrawOn(...ZSurfaceDD4...): Surface is lost");
        return;
    }
    RECT d = destination ? *destination : m_rcBounds;
    RECT s = sourceRect ? *sourceRect : source->GetBounds();
    if (IsZeroRect(d) || IsZeroRect(s))
        return;
    DrawOnGDI(&d, source, &s);
}

void ZSurfaceDD4::DrawOn(const RECT* destination, ZDIB* dib, const RECT* sourceRect, ZBlitFX* fx)
{
    if (!dib || !dib->GetPixi() || !m_pSurface)
        return;
    HRESULT lost = m_pSurface->IsLost();
    if (lost < 0) {
        TKX_DX_LogError(lost, "ZSurfaceDD4::DrawOn(): Surface is lost");
        return;
    }
    RECT s = sourceRect ? *sourceRect : RECT{0, 0, dib->GetWidth(), dib->GetHeight()};
    bool drawn = false;
    {
        // The inner scope ends the lock before the GDI fallback below, which needs a DC, and
        // DirectDraw gives none while the surface is locked.
        ZSurfaceLockGuard lock(this);
        if (ZPixi* pixi = lock.GetPixi()) {
            RECT d = ToPixels(destination);
            drawn = TKX_Blit(pixi, &d, dib->GetPixi(), &s, fx);
        }
    }
    if (drawn)
        return;
    // Gets the caller's destination, not the shifted copy made for the blitter.
    DrawOnGDI(destination, dib, &s);
    TKX_LogSurfaceFallback(fallbackFromDIB,
                           "ZSurfaceDD4(...ZDIB...)::DrawOn: No custom blitter, slow system blitter used.\n");
}

void ZSurfaceDD4::DrawOn(const RECT* destination, ZSurfaceDIB* source, const RECT* sourceRect, ZBlitFX* fx)
{
    if (!source || !m_pSurface)
        return;
    if (IsLost()) {
        LostLine("ZSurfaceDD4::DrawOn(...ZSurfaceDD4...): Surface is lost");
        return;
    }
    RECT d = destination ? *destination : m_rcBounds;
    RECT s = sourceRect ? *sourceRect : source->GetBounds();
    if (IsZeroRect(d) || IsZeroRect(s))
        return;
    bool drawn = false;
    {
        // Both guards must hold a lock before pixels are touched. If either has none, its GetPixi
        // is null and the draw falls through to GDI with both locks released.
        ZSurfaceLockGuard from(source);
        ZSurfaceLockGuard to(this);
        if (to.GetPixi() && from.GetPixi()) {
            RECT pd = ToPixels(&d);
            RECT ps = Shifted(s, source->GetBounds());
            drawn = TKX_Blit(to.GetPixi(), &pd, from.GetPixi(), &ps, fx);
        }
    }
    if (drawn)
        return;
    DrawOnGDI(&d, static_cast<ZSurface*>(source), &s);
    TKX_LogSurfaceFallback(fallbackFromDIBSurface,
                           "ZSurfaceDD4(...ZSurfaceDIB...)::DrawOn: No custom blitter, slow system blitter used.\n");
}

void ZSurfaceDD4::DrawOn(const RECT* destination, ZSurfaceDirect* source, IDirectDrawSurface4* sourceSurface,
                         const RECT* sourceRect, ZBlitFX* fx)
{
    if (!source || !m_pSurface)
        return;
    if (IsLost()) {
        LostLine("ZSurfaceDD4::DrawOn(...ZSurfaceDD4...): Surface is lost");
        return;
    }
    RECT d = destination ? *destination : m_rcBounds;
    RECT s = sourceRect ? *sourceRect : source->GetBounds();
    if (IsZeroRect(d) || IsZeroRect(s))
        return;

    if (fx && !fx->IsPlain()) {
        // Alpha and z tests are the software blitter's; a source that is this surface shares
        // the one (nested) lock, and the blitter reads it before writing.
        bool drawn = false;
        {
            ZSurfaceLockGuard from(source);
            ZSurfaceLockGuard to(this);
            if (to.GetPixi() && from.GetPixi()) {
                RECT pd = ToPixels(&d);
                RECT ps = Shifted(s, source->GetBounds());
                drawn = TKX_Blit(to.GetPixi(), &pd, from.GetPixi(), &ps, fx);
            }
        }
        if (drawn)
            return;
        DrawOnGDI(&d, static_cast<ZSurface*>(source), &s);
        TKX_LogSurfaceFallback(fallbackFromDD,
                               "ZSurfaceDD4(...ZSurfaceDD4...)::DrawOn: No custom blitter, slow system blitter used.\n");
        return;
    }
    if (!sourceSurface)
        return;
    // Both bounds go in because the destination is clipped to this surface and the source to its
    // own. On an 8 by 8 surface a destination of (6, 6, 10, 10) is cut to (6, 6, 8, 8); when
    // nothing is left, Map returns false and no blit is made.
    ZRectMapper mapper(&m_rcBounds, &source->GetBounds());
    RECT md, ms;
    if (!mapper.Map(&d, &s, &md, &ms))
        return;
    md = Shifted(md, m_rcBounds);
    ms = Shifted(ms, source->GetBounds());
    HRESULT hr;
    if (!fx) {
        hr = TKX_DX_Blt(m_pSurface, &md, sourceSurface, &ms, DDBLT_WAIT, nullptr);
    } else {
        // A copy, so that setting the size and the mirror bit does not change the caller's
        // effects, which may be used for further draws.
        DDBLTFX block = fx->m_fx;
        block.dwSize = sizeof(DDBLTFX);
        // Only the colour key bits pass through; the mirror bit is translated below, and
        // DDBLT_WAIT is added for each blit.
        DWORD flags = (fx->m_flags & kDirectDrawFlags) | DDBLT_WAIT;
        if (fx->m_flags & ZBLITFX_MIRROR) {
            flags |= DDBLT_DDFX;
            block.dwDDFX |= DDBLTFX_MIRRORLEFTRIGHT;
        }
        hr = TKX_DX_Blt(m_pSurface, &md, sourceSurface, &ms, flags, &block);
    }
    // A failed Blt ends here with a log line; this path does not fall back to GDI.
    TKX_DX_LogError(hr, "ZSurfaceDD4(...ZSurfaceDD4...)::DrawOn()");
}
