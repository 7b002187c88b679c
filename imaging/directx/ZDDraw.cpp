// ZDDraw: creation through the run-time loader after the version check, cooperation and modes,
// and the surfaces it makes from 108-byte descriptions.
#include "imaging/directx/ZDDraw.h"

#include "foundation/dll/ZLoadDLL.h"
#include "foundation/gdi/TKXGdi.h"
#include "foundation/log/TKXLog.h"
#include "imaging/directx/TKXDirectX.h"
#include "imaging/surfaces/ZSurfaceDD.h"
#include "platform/gdi/WinGdi.h"

namespace {
// Owned here: GetInstance fills it and ReleaseInstance deletes it, after which the next
// GetInstance with a window builds a new object.
ZDDraw* g_instance = nullptr;

// DirectDraw reads dwSize to tell which structure it was given, so the surface makers below start
// from this. The rest is zero; a field counts only once its DDSD_ flag is set in dwFlags.
DDSURFACEDESC EmptyDescription()
{
    DDSURFACEDESC d{};
    d.dwSize = TKX_DDSURFACEDESC_SIZE;
    return d;
}
}  // namespace

// Logging only: the callers still return hr themselves. The test is for nonzero, so a success code
// such as S_FALSE is logged too.
void TKX_DX_CheckResult(HRESULT hr)
{
    if (hr != 0)
        TKX_Log("Unknown return value\n");
}

ZDDraw* ZDDraw::GetInstance(HWND window)
{
    // Once the object exists the window is ignored: a second caller with another window gets the
    // object bound to the first.
    if (!g_instance && window) {
        ZDDraw* made = new ZDDraw(window);
        // Reached only when the constructor did not throw. After a throw the pointer is still
        // null, so a later call tries again.
        g_instance = made;
    }
    return g_instance;
}

void ZDDraw::ReleaseInstance()
{
    // Pointers that GetInstance returned earlier are dangling from here on.
    delete g_instance;
    g_instance = nullptr;
}

ZDDraw::ZDDraw(HWND window) : m_hWnd(window)
{
    HDC dc = ::GetDC(window);
    if (dc) {
        // The colour depth of the current desktop; full-screen InitDisplay replaces it with the
        // depth it sets. It stays 0 when no DC is available.
        m_nDisplayBits = GetDeviceCaps(dc, BITSPIXEL);
        ::ReleaseDC(window, dc);
    }
    if (!Init()) {
        // The destructor does not run for an object that throws from its constructor.
        if (m_pDirectDraw)
            m_pDirectDraw->Release();
        m_pDirectDraw = nullptr;
        ZLoadDDraw::ReleaseInstance();
        // The null pointer makes this check throw, which is how a failed Init reaches the caller
        // of GetInstance.
        TKX_CheckAlloc(nullptr);
    }
}

ZDDraw::~ZDDraw()
{
    // Reverse order of creation: the clipper, the DirectDraw object that made it, then the loader
    // that supplied DirectDrawCreate.
    ReleaseClipper();
    if (m_pDirectDraw)
        m_pDirectDraw->Release();
    m_pDirectDraw = nullptr;
    ZLoadDDraw::ReleaseInstance();
}

BOOL ZDDraw::Init()
{
    DWORD version = 0, platform = 0;
    TKX_GetDXVersion(&version, &platform);
    // 0x200 is refused and 0x300 accepted; a probe that finds no DirectX reports 0 and ends here
    // too.
    if (version < 0x300)
        return FALSE;
    ZLoadDDraw* loader = ZLoadDDraw::GetInstance();
    if (!loader || !loader->LoadLibrary() || !loader->DirectDrawCreate)
        return FALSE;
    // The first null selects the active display driver. Both a success code and a non-null object
    // are required.
    return loader->DirectDrawCreate(nullptr, &m_pDirectDraw, nullptr) >= 0 && m_pDirectDraw;
}

BOOL ZDDraw::InitDisplay()
{
    if (m_pDirectDraw->SetCooperativeLevel(m_hWnd, DDSCL_NORMAL) != 0)
        return FALSE;
    TKX_LogMsg(1, &TKX_LOG_TKX, "ZDDraw::InitDisplay: Selecting WINDOWED mode cooperative level.\n");
    m_bDisplaySet = TRUE;
    m_bFullScreen = FALSE;
    return TRUE;
}

BOOL ZDDraw::InitDisplay(int bits, int width, int height)
{
    // Exclusive cooperation comes before SetDisplayMode because DirectDraw ties mode changes to
    // it. The members change only after both calls succeed.
    if (m_pDirectDraw->SetCooperativeLevel(m_hWnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != 0)
        return FALSE;
    TKX_LogMsg(1, &TKX_LOG_TKX, "ZDDraw::InitDisplay: Selecting FULL SCREEN mode cooperative level.\n");
    if (m_pDirectDraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height), static_cast<DWORD>(bits)) != 0)
        return FALSE;
    m_nDisplayBits = bits;
    m_bFullScreen = TRUE;
    m_bDisplaySet = TRUE;
    return TRUE;
}

HRESULT ZDDraw::CreateFlippingPrimary(IDirectDrawSurface** front, IDirectDrawSurface** back, BOOL for3D)
{
    if (!front || !back)
        return DDERR_INVALIDPARAMS;
    *front = *back = nullptr;
    DDSURFACEDESC d = EmptyDescription();
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    // One back buffer beside the front surface, so the chain has two surfaces.
    d.dwBackBufferCount = 1;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | (for3D ? DDSCAPS_3DDEVICE : 0);
    IDirectDrawSurface* made = nullptr;
    HRESULT hr = m_pDirectDraw->CreateSurface(&d, &made, nullptr);
    TKX_DX_CheckResult(hr);
    if (hr != 0)
        return hr;
    // The back buffer was created along with the front one and is looked up by its capability.
    // GetAttachedSurface adds a reference, so the caller releases both outputs.
    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    IDirectDrawSurface* backBuffer = nullptr;
    hr = made->GetAttachedSurface(&caps, &backBuffer);
    if (hr != 0) {
        // The outputs stay null, so the front surface is not handed out either.
        made->Release();
        return hr;
    }
    *front = made;
    *back = backBuffer;
    return 0;
}

HRESULT ZDDraw::CreateSurface(IDirectDrawSurface** out, const RECT* size, BOOL videoMemory, BOOL for3D)
{
    if (!out || !size)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    DDSURFACEDESC d = EmptyDescription();
    d.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    // Right and bottom are exclusive: a rectangle of (10, 20, 110, 70) gives 100 by 50.
    d.dwWidth = static_cast<DWORD>(size->right - size->left);
    d.dwHeight = static_cast<DWORD>(size->bottom - size->top);
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | (videoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY) |
                       (for3D ? DDSCAPS_3DDEVICE : 0);
    HRESULT hr = m_pDirectDraw->CreateSurface(&d, out, nullptr);
    TKX_DX_CheckResult(hr);
    return hr;
}

HRESULT ZDDraw::CreatePrimary(IDirectDrawSurface** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    DDSURFACEDESC d = EmptyDescription();
    d.dwFlags = DDSD_CAPS;
    // No width or height is given, since the primary surface takes its size from the display mode.
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    HRESULT hr = m_pDirectDraw->CreateSurface(&d, out, nullptr);
    TKX_DX_CheckResult(hr);
    return hr;
}

HRESULT ZDDraw::CreateZBuffer(IDirectDrawSurface** out, const RECT* size, DWORD depth, BOOL videoMemory)
{
    if (!out || !size)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    DDSURFACEDESC d = EmptyDescription();
    d.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_ZBUFFERBITDEPTH;
    d.dwWidth = static_cast<DWORD>(size->right - size->left);
    d.dwHeight = static_cast<DWORD>(size->bottom - size->top);
    d.dwZBufferBitDepth = depth;
    d.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | (videoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    HRESULT hr = m_pDirectDraw->CreateSurface(&d, out, nullptr);
    TKX_DX_CheckResult(hr);
    return hr;
}

HRESULT ZDDraw::CreateClipper(HWND window, ZSurfaceDD* surface)
{
    ReleaseClipper();
    HWND target = window ? window : m_hWnd;
    IDirectDraw2* dd2 = nullptr;
    HRESULT hr = m_pDirectDraw->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd2));
    if (hr != 0)
        return hr;
    hr = dd2->CreateClipper(0, &m_pClipper, nullptr);
    // Needed only to make the clipper, so it is released before the result is checked and both
    // paths are covered.
    dd2->Release();
    if (hr != 0)
        return hr;
    // From here a failure returns with the clipper still in m_pClipper; the next ReleaseClipper
    // frees it.
    hr = m_pClipper->SetHWnd(0, target);
    if (hr != 0)
        return hr;
    if (surface && surface->GetSurface()) {
        // The surface takes its own reference to the clipper, so ReleaseClipper gives up only the
        // one held here.
        hr = surface->GetSurface()->SetClipper(m_pClipper);
        if (hr != 0)
            return hr;
    }
    return 0;
}

void ZDDraw::ReleaseClipper()
{
    if (m_pClipper)
        m_pClipper->Release();
    // Cleared so that a repeated call, as from CreateClipper and later the destructor, releases
    // nothing twice.
    m_pClipper = nullptr;
}
