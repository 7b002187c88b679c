// ZD3D: loading retained mode, the driver enumeration and choice, device creation and the
// render options by display depth.
#include "framework/d3d/ZD3D.h"

#include <cstring>

#include "foundation/dll/ZLoadDLL.h"
#include "foundation/log/TKXLog.h"
#include "imaging/directx/ZDDraw.h"
#include "platform/ui/core/WinUserApi.h"

namespace {

// Holds the one retained-mode object and the table of drivers able to draw at the display's depth.
// The constructor clears the table and loads the library; ChooseDriver then enumerates, and the
// static callback fills the table while keeping the best index so far through its context pointer.
// The winner's GUID and traits are copied into the object, where the device creators and
// ApplyRenderOptions read them. Choose a driver first, or devices are made with a null driver id
// and the colour model counts as not mono.
ZD3D* g_instance = nullptr;

// The driver list the enumeration callback fills, kept for the life of the process.
struct DriverList {
    // Slot i of ids and names describes the same driver; only the first count slots are valid.
    GUID ids[ZD3D::kMostDrivers];
    char names[ZD3D::kMostDrivers][ZD3D::kDriverNameSize];
    int count;
    int current;
    int displayBits;
    // Traits of the driver at current, kept so the callback can compare each newcomer with it.
    int currentMono, currentHardware;
    int preferHardware, preferMono;
};
DriverList g_drivers;

}  // namespace

ZD3D* ZD3D::Instance()
{
    // Without DirectDraw nothing is made and null comes back; a later call tries again.
    if (!g_instance && ZDDraw::GetInstance(nullptr))
        g_instance = new ZD3D;
    return g_instance;
}

void ZD3D::Release()
{
    delete g_instance;
    g_instance = nullptr;
}

ZD3D::ZD3D()
{
    std::memset(&g_drivers, 0, sizeof g_drivers);
    // The result is not kept: after a failure the object lives on with a null interface, which the
    // device creators test for.
    Init();
}

ZD3D::~ZD3D()
{
    if (m_pD3DRM)
        m_pD3DRM->Release();
    m_pD3DRM = nullptr;
    // Comes last because the interface released above runs code inside that library.
    ZLoadD3DRM::ReleaseInstance();
}

BOOL ZD3D::Init()
{
    ZLoadD3DRM* loader = ZLoadD3DRM::GetInstance();
    // Preset to failure, so a missing library or entry point takes the same path as a failed call.
    HRESULT hr = E_FAIL;
    if (loader && loader->LoadLibrary() && loader->Direct3DRMCreate)
        hr = loader->Direct3DRMCreate(&m_pD3DRM);
    if (hr < 0) {
        m_pD3DRM = nullptr;
        TKX_Log("Creation of Direct3DRM interface failed.\n");
        return FALSE;
    }
    return TRUE;
}

DWORD ZD3D::BPPToDDBD(int bits)
{
    switch (bits) {
    case 1: return DDBD_1;
    case 2: return DDBD_2;
    case 4: return DDBD_4;
    case 8: return DDBD_8;
    case 16: return DDBD_16;
    case 24: return DDBD_24;
    case 32: return DDBD_32;
    // A depth outside the list, such as 15, gives an empty mask, and the callback then rejects
    // every driver.
    default: return 0;
    }
}

int ZD3D::GetDriverCount() { return g_drivers.count; }

const char* ZD3D::GetDriverName(int index)
{
    // The name points into the shared table, which the next ChooseDriver writes over.
    return index >= 0 && index < g_drivers.count ? g_drivers.names[index] : nullptr;
}

HRESULT ZD3D::enumDeviceFunc(GUID* guid, LPSTR, LPSTR name, D3DDEVICEDESC* hardware, D3DDEVICEDESC* software,
                             LPVOID context)
{
    int* current = static_cast<int*>(context);
    // The list is full: an enumerator that goes on after being told to stop records nothing.
    if (g_drivers.count >= kMostDrivers)
        return D3DENUMRET_CANCEL;
    const char* shown = name ? name : "";
    // A hardware description without a colour model means no hardware support, so the software one
    // is judged instead.
    const D3DDEVICEDESC* desc = hardware && hardware->dcmColorModel ? hardware : software;
    if (!desc || !(desc->dwDeviceRenderBitDepth & BPPToDDBD(g_drivers.displayBits))) {
        TKX_LogMsg(3, &TKX_LOG_TKX, "ZD3D::enumDeviceFunc: D3D Device <%s> cant render at current depth.\n", shown);
        return D3DENUMRET_OK;
    }
    const int index = g_drivers.count;
    g_drivers.ids[index] = guid ? *guid : GUID{};
    // At most 49 characters and the terminator fit a slot.
    std::strncpy(g_drivers.names[index], shown, kDriverNameSize - 1);
    g_drivers.names[index][kDriverNameSize - 1] = '\0';
    TKX_LogMsg(2, &TKX_LOG_TKX, "ZD3D::enumDeviceFunc: D3D Device #%d: <%s>.\n", index, g_drivers.names[index]);

    const bool isHardware = desc == hardware;
    const bool mono = (desc->dcmColorModel & D3DCOLOR_MONO) != 0;
    bool becomes = false;
    // The first usable driver is taken whatever the preferences, so a choice exists as soon as one
    // driver qualifies.
    if (*current == -1) {
        becomes = true;
    } else if (isHardware && !g_drivers.currentHardware && g_drivers.preferHardware) {
        // Hardware displaces software only when wanted and of the preferred colour model. With
        // hardware and colour preferred, a software mono driver in slot 0 gives way to a hardware
        // colour driver in slot 1. Software never displaces hardware.
        becomes = (mono && g_drivers.preferMono) || (!mono && !g_drivers.preferMono);
    } else if (isHardware == (g_drivers.currentHardware != 0)) {
        // Between two of the same kind, the newcomer wins only by having the preferred colour
        // model where the current one lacks it; on a tie the earlier stays.
        becomes = (mono && !g_drivers.currentMono && g_drivers.preferMono) ||
                  (!mono && g_drivers.currentMono && !g_drivers.preferMono);
    }
    if (becomes) {
        *current = index;
        g_drivers.currentHardware = isHardware;
        g_drivers.currentMono = static_cast<int>(desc->dcmColorModel & 1);
    }
    ++g_drivers.count;
    // Recording the fifth driver fills the table, so the enumeration is told to stop there.
    return g_drivers.count == kMostDrivers ? D3DENUMRET_CANCEL : D3DENUMRET_OK;
}

BOOL ZD3D::ChooseDriver(BOOL preferMono, BOOL preferHardware)
{
    ZDDraw* ddraw = ZDDraw::GetInstance(nullptr);
    if (!ddraw || !ddraw->GetDirectDraw())
        return FALSE;
    IDirect3D* d3d = nullptr;
    if (ddraw->GetDirectDraw()->QueryInterface(IID_IDirect3D, reinterpret_cast<void**>(&d3d)) != S_OK || !d3d) {
        TKX_Log("Creation of Direct3D interface failed.\n");
        return FALSE;
    }
    g_drivers.preferHardware = preferHardware ? 1 : 0;
    // Below 16 bits mono is preferred even if the caller asked for colour: an 8-bit display sets 1
    // for a FALSE argument.
    g_drivers.preferMono = (preferMono || ddraw->GetDisplayBits() < 16) ? 1 : 0;
    g_drivers.count = 0;
    // Marks that nothing is chosen yet; the traits from an earlier run are not read until the
    // first accepted driver has replaced them.
    g_drivers.current = -1;
    g_drivers.displayBits = ddraw->GetDisplayBits();
    HRESULT hr = d3d->EnumDevices(&ZD3D::enumDeviceFunc, &g_drivers.current);
    // Released before the result is looked at, so every exit below is free of it.
    d3d->Release();
    if (hr != 0) {
        TKX_Log("Enumeration of drivers failed.\n");
        return FALSE;
    }
    if (g_drivers.count == 0 || g_drivers.current < 0) {
        TKX_LogMsg(1, &TKX_LOG_TKX,
                   "ZD3D::ChooseDriver: Could not find a D3D driver which is compatible with this display depth.\n");
        return FALSE;
    }
    TKX_LogMsg(1, &TKX_LOG_TKX, "ZD3D::ChooseDriver: Selecting D3D Device: <%s>.\n",
               g_drivers.names[g_drivers.current]);
    // Reached only on success; after a failed call the members still describe the previous choice.
    m_bDriverChosen = TRUE;
    m_bMono = g_drivers.currentMono;
    m_bHardware = g_drivers.currentHardware;
    m_driver = g_drivers.ids[g_drivers.current];
    return TRUE;
}

HRESULT ZD3D::CreateDeviceFromSurface(IDirect3DRMDevice** out, IDirectDrawSurface* surface)
{
    // Cleared before the checks, so a caller never finds an old pointer after one of the early
    // failures.
    if (out)
        *out = nullptr;
    ZDDraw* ddraw = ZDDraw::GetInstance(nullptr);
    if (!out || !surface || !m_pD3DRM || !ddraw)
        return E_FAIL;
    TKX_Log("Before ZD3D::CreateDeviceFromSurface\n");
    HRESULT hr = m_pD3DRM->CreateDeviceFromSurface(m_bDriverChosen ? &m_driver : nullptr, ddraw->GetDirectDraw(),
                                                   surface, out);
    TKX_DX_CheckResult(hr);
    TKX_Log("After ZD3D::CreateDeviceFromSurface\n");
    return hr;
}

HRESULT ZD3D::CreateDeviceFromClipper(IDirect3DRMDevice** out)
{
    if (out)
        *out = nullptr;
    ZDDraw* ddraw = ZDDraw::GetInstance(nullptr);
    if (!out || !m_pD3DRM || !ddraw || !ddraw->GetWindow() || !ddraw->GetClipper())
        return E_FAIL;
    RECT client = {0, 0, 0, 0};
    GetClientRect(ddraw->GetWindow(), &client);
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    HRESULT hr = m_pD3DRM->CreateDeviceFromClipper(ddraw->GetClipper(), m_bDriverChosen ? &m_driver : nullptr,
                                                   client.right, client.bottom, out);
    TKX_DX_CheckResult(hr);
    return hr;
}

void ZD3D::ApplyRenderOptions(IDirect3DRMDevice* device, int displayBits) const
{
    if (!device)
        return;
    device->SetBufferCount(2);
    device->SetQuality(D3DRMRENDER_GOURAUD);
    // A mono driver gets the 8-bit settings at any depth. Depths in neither branch, such as 4,
    // keep only the buffer count and quality set above.
    if (displayBits == 8 || m_bMono) {
        if (m_pD3DRM) {
            m_pD3DRM->SetDefaultTextureColors(256);
            m_pD3DRM->SetDefaultTextureShades(1);
        }
        device->SetDither(FALSE);
    } else if (displayBits == 16 || displayBits == 24 || displayBits == 32) {
        // 16 bits gives 32 shades, 24 and 32 bits give 256; device and texture defaults share the
        // figure.
        const DWORD shades = displayBits == 16 ? 32 : 256;
        device->SetShades(shades);
        if (m_pD3DRM) {
            m_pD3DRM->SetDefaultTextureColors(64);
            m_pD3DRM->SetDefaultTextureShades(shades);
        }
        device->SetDither(FALSE);
    }
}
