// ZPixiDD and ZPixiDD4: reading a surface's description, and the logged pixel addressing of
// version 4.
#include "imaging/pixels/ZPixiDD.h"

#include "foundation/log/TKXLog.h"
#include "imaging/directx/TKXDirectX.h"

// Fills a descriptor from a DirectDraw surface's own description; both classes do so through Read,
// which borrows the interface and keeps no reference. A null surface leaves a ZPixiDD at its
// defaults, while ZPixiDD4 logs it as a failed read.
ZPixiDD::ZPixiDD(IDirectDrawSurface* surface)
{
    if (!surface)
        return;
    IDirectDrawSurface4* four = nullptr;
    TKX_DX_ThrowIfFailed(surface->QueryInterface(IID_IDirectDrawSurface4, reinterpret_cast<void**>(&four)));
    Read(four, "ZPixiDD::ZPixiDD");
    four->Release();
}

void ZPixiDD::Read(IDirectDrawSurface4* surface, const char* context)
{
    m_description = DDSURFACEDESC2{};
    m_description.dwSize = TKX_DDSURFACEDESC2_SIZE;
    m_description.dwFlags = DDSD_ALL;
    HRESULT hr = surface ? surface->GetSurfaceDesc(&m_description) : DDERR_INVALIDPARAMS;
    TKX_DX_LogError(hr, context);
    if (hr < 0) {
        // A failed call may have filled part of the block; zero width and height put every pixel
        // outside.
        m_description = DDSURFACEDESC2{};
        m_description.dwSize = TKX_DDSURFACEDESC2_SIZE;
    }
    // Pixel memory is valid only under a lock, so SetBits must supply the pointer later.
    m_description.lpSurface = nullptr;
    m_nBitCount = static_cast<SHORT>(m_description.ddpfPixelFormat.dwRGBBitCount);
}

ZPixiDD4::ZPixiDD4(IDirectDrawSurface4* surface) { Read(surface, "ZPixiDD4::ZPixiDD4"); }

LONG ZPixiDD4::GetPixelOffset(int x, int y) const
{
    LONG offset = ZPixi::GetPixelOffset(x, y);
    // Tested apart from the offset, since -1 can also mean an unsupported depth, which is not
    // logged.
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        TKX_LogError(0, &TKX_LOG_TKX,
                     "ZPixiDD4::GetPixelOffset: Pixel (%d,%d) is not in surface [valid pixels: (0,0) - (%d,%d)].\n", x, y,
                     static_cast<int>(GetWidth() - 1), static_cast<int>(GetHeight() - 1));
    return offset;
}

DWORD ZPixiDD4::GetPixel(int x, int y) const { return ZPixi::GetPixel(x, y); }
