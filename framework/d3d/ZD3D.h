// ZD3D: the process-wide owner of Direct3D retained mode (from "D3DRM.DLL"), which chooses a
// Direct3D driver for the display's depth and makes retained-mode devices on DirectDraw
// surfaces or on the main window's clipper.
#pragma once

#include "platform/afx/Object.h"
#include "platform/directx/D3DRM.h"

class ZD3D : public CObject {
public:
    // Made on first use once the DirectDraw object exists; null before.
    static ZD3D* Instance();
    // Deletes the object (which unloads D3DRM.DLL) and clears the pointer.
    static void Release();

    ~ZD3D() override;

    // Picks, among the drivers that render at the display's depth, the one nearest to the
    // preferences; FALSE when none qualifies.
    virtual BOOL ChooseDriver(BOOL preferMono, BOOL preferHardware);
    virtual HRESULT CreateDeviceFromSurface(IDirect3DRMDevice** out, IDirectDrawSurface* surface);
    // A device over the main window's client area.
    virtual HRESULT CreateDeviceFromClipper(IDirect3DRMDevice** out);

    BOOL Init();
    // The DDBD_ flag of a depth; 0 for a depth no driver renders at.
    static DWORD BPPToDDBD(int bits);
    static HRESULT enumDeviceFunc(GUID* guid, LPSTR description, LPSTR name, D3DDEVICEDESC* hardware,
                                  D3DDEVICEDESC* software, LPVOID context);
    // The device settings the display's depth and the driver's colour model call for: buffer
    // count, quality, shades, dither and the retained mode's texture colours and shades.
    void ApplyRenderOptions(IDirect3DRMDevice* device, int displayBits) const;

    IDirect3DRM* GetRetainedMode() const { return m_pD3DRM; }
    BOOL IsMono() const { return m_bMono; }
    BOOL IsHardware() const { return m_bHardware; }
    BOOL IsDriverChosen() const { return m_bDriverChosen; }
    const GUID& GetDriver() const { return m_driver; }

    // The driver list of the last enumeration.
    enum { kMostDrivers = 5, kDriverNameSize = 50 };
    static int GetDriverCount();
    static const char* GetDriverName(int index);

protected:
    ZD3D();

    IDirect3DRM* m_pD3DRM = nullptr;
    BOOL m_bMono = FALSE;
    BOOL m_bHardware = FALSE;
    BOOL m_bDriverChosen = FALSE;
    GUID m_driver = {};
};
