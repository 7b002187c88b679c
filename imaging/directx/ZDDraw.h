// ZDDraw: the library's one DirectDraw object, made when a hosting program first asks with its
// window: display cooperation and modes, and the surfaces, Z-buffer and clipper it makes.
#pragma once

#include "platform/afx/Object.h"
#include "platform/directx/DDraw.h"

class ZSurfaceDD;

class ZDDraw : public CObject {
public:
    // Creates the object the first time a window is given (throws CMemoryException when
    // DirectX 3 or later cannot be used); null before, and for every null window until then.
    static ZDDraw* GetInstance(HWND window);
    static void ReleaseInstance();

    ~ZDDraw() override;

    // Windowed (normal) cooperation.
    virtual BOOL InitDisplay();
    // Exclusive full screen in the given mode.
    virtual BOOL InitDisplay(int bits, int width, int height);
    virtual HRESULT CreateFlippingPrimary(IDirectDrawSurface** front, IDirectDrawSurface** back, BOOL for3D);
    // An offscreen surface of the rectangle's size.
    virtual HRESULT CreateSurface(IDirectDrawSurface** out, const RECT* size, BOOL videoMemory, BOOL for3D);
    virtual HRESULT CreatePrimary(IDirectDrawSurface** out);
    // A clipper bound to the window (the stored one when null), set on the surface when given.
    virtual HRESULT CreateClipper(HWND window, ZSurfaceDD* surface);
    HRESULT CreateZBuffer(IDirectDrawSurface** out, const RECT* size, DWORD depth, BOOL videoMemory);
    void ReleaseClipper();
    BOOL Init();

    IDirectDraw* GetDirectDraw() const { return m_pDirectDraw; }
    IDirectDrawClipper* GetClipper() const { return m_pClipper; }
    HWND GetWindow() const { return m_hWnd; }
    BOOL IsFullScreen() const { return m_bFullScreen; }
    BOOL IsDisplaySet() const { return m_bDisplaySet; }
    int GetDisplayBits() const { return m_nDisplayBits; }

protected:
    explicit ZDDraw(HWND window);

    IDirectDraw* m_pDirectDraw = nullptr;
    IDirectDrawClipper* m_pClipper = nullptr;
    HWND m_hWnd = nullptr;
    BOOL m_bFullScreen = FALSE;
    BOOL m_bDisplaySet = FALSE;
    int m_nDisplayBits = 0;
};

// Writes "Unknown return value" to the log for any nonzero result.
void TKX_DX_CheckResult(HRESULT hr);
