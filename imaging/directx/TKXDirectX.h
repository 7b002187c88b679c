// The DirectX layer every DirectDraw user of the library goes through: the retrying wrappers
// of the surface calls, the error logger and its names, CDirectXException, colour matching and
// keys on a surface, loading a bitmap into a surface, and the DirectX version probe.
#pragma once

#include "platform/afx/CString.h"
#include "platform/afx/Exceptions.h"
#include "platform/directx/DDraw.h"

class ZDIB;

// The state of one retry loop.
struct ZDXRetry {
    HRESULT m_firstCode;
    DWORD m_elapsed;  // ms waited so far
    LONG m_timeout;   // ms; -1 none
    ZDXRetry(HRESULT first, LONG timeout) : m_firstCode(first), m_elapsed(0), m_timeout(timeout) {}
    // False for any success code or once the time is up; otherwise waits 50 ms and says go on.
    bool Retry(HRESULT code);
};

// How long the wrappers wait for a busy surface before they give up.
constexpr LONG TKX_DX_RETRY_TIMEOUT = 5000;

class CDirectXException : public CException {
    DECLARE_DYNAMIC(CDirectXException)
public:
    explicit CDirectXException(HRESULT code = DD_OK) : m_hr(code) {}
    // The code's name.
    BOOL GetErrorMessage(LPSTR buffer, UINT maxLength, UINT* helpContext = nullptr) override;

    HRESULT m_hr;
};

// The three surface calls with their policies for lost, busy and unrecoverable results: a lost
// surface is restored once, a busy one waited for (at most TKX_DX_RETRY_TIMEOUT ms, and not at
// all when this program holds its lock or DC), the codes that cannot be recovered thrown.
HRESULT TKX_DX_GetDC(IDirectDrawSurface4* surface, HDC* out);
HRESULT TKX_DX_Lock(IDirectDrawSurface4* surface, RECT* area, DDSURFACEDESC2* desc, DWORD flags, HANDLE event);
HRESULT TKX_DX_Blt(IDirectDrawSurface4* destination, RECT* destinationRect, IDirectDrawSurface4* source,
                   RECT* sourceRect, DWORD flags, DDBLTFX* fx);
// Give back what TKX_DX_Lock and TKX_DX_GetDC handed out; the DirectDraw result.
HRESULT TKX_DX_Unlock(IDirectDrawSurface4* surface, RECT* area);
HRESULT TKX_DX_ReleaseDC(IDirectDrawSurface4* surface, HDC dc);
// Whether a lock or DC of the surface that the wrappers handed out has not been given back.
bool TKX_DX_IsHeld(IDirectDrawSurface4* surface);

// One error line for a failure ("context: DirectX Error: NAME."); nothing for a success.
void TKX_DX_LogError(HRESULT code, const char* context);
[[noreturn]] void TKX_DX_Throw(HRESULT code);
void TKX_DX_ThrowIfFailed(HRESULT code);
// The code's symbolic name; "DDERR_GENERIC" for a code the table does not hold.
CString TKX_DX_ErrorName(HRESULT code);

// The surface's pixel value for the colour; CLR_INVALID (0xFFFFFFFF) when the surface cannot be
// locked. CLR_INVALID as the colour reads the value at (0, 0) as it stands.
DWORD TKX_DX_ColorMatch(IDirectDrawSurface4* surface, COLORREF colour);
// The surface's source colour key becomes the matched value.
HRESULT TKX_DX_SetColorKey(IDirectDrawSurface4* surface, COLORREF colour);
// Draws the bitmap at (0, 0) on the surface through GDI.
HRESULT TKX_LoadSurfaceFromDIB(ZDIB* dib, IDirectDrawSurface4* surface);
// The installed DirectX: version 0, 0x100, 0x200, 0x300, 0x500 or 0x600, and platform 0, 1
// (Windows 95/98) or 2 (Windows NT).
void TKX_GetDXVersion(DWORD* version, DWORD* platform);
