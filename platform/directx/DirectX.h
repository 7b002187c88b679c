// Our software DirectDraw, Direct3D retained mode and the DirectInput probe: installing their
// modules ("DDRAW.DLL", "D3DRM.DLL", "DINPUT.DLL") in the in-process DLL table, and the
// switches tests drive them with.
#pragma once

#include <string>
#include <vector>

#include "platform/directx/D3DRM.h"
#include "platform/directx/DDraw.h"

namespace tkx::directx {

// The environment variable that keeps DirectX out: when it is set to anything but "" or "0",
// Install registers nothing and the library takes its road without DirectX.
inline constexpr const char* kDisableVariable = "TKX_NO_DIRECTX";

// Registers the modules with their exports, unless the variable above says otherwise; TRUE
// when they were registered. A program that wants DirectDraw calls it once at start.
bool Install();
// Takes the modules out of the table again (handles already loaded stay usable).
void Uninstall();
bool IsInstalled();

// DirectDraw objects, surfaces, clippers and Direct3D interfaces alive now (0 once everything
// is released).
int LiveObjects();
// Retained-mode objects (the retained mode, frames, lights, mesh builders, devices, viewports,
// animations) alive now.
int LiveRetainedObjects();

// The exports "D3DRM.DLL" offers; a change re-registers the module at once when installed.
enum RetainedModeExport : unsigned {
    kDirect3DRMCreate = 1,
    kD3DRMVectorRandom = 2,
    kD3DRMQuaternionFromRotation = 4,
    kAllRetainedModeExports = 7
};
void SetRetainedModeExports(unsigned exports);

// One Direct3D driver as the DirectDraw object enumerates it.
struct Driver {
    GUID guid;
    std::string description, name;
    bool hardware = false;
    DWORD colorModel = D3DCOLOR_RGB;
    DWORD renderDepths = 0;  // DDBD_ flags
};
// The drivers EnumDevices offers, in order; `fail`: EnumDevices answers E_FAIL. ResetDrivers
// gives back the default: one software RGB driver that renders at every depth.
void SetDrivers(std::vector<Driver> drivers, bool fail = false);
void ResetDrivers();

// Which surface calls an injected failure answers.
enum class Call { Lock, GetDC, Blt, Restore, Any };

// Makes the surface lost, as a display-mode change does: its pixel memory is gone (its content
// is undefined after the restore: 0xCD bytes) and every call that needs it answers
// DDERR_SURFACELOST until Restore succeeds. The first `failedRestores` restores answer
// `restoreCode` instead. `surface` is any interface of the surface.
void LoseSurface(IUnknown* surface, int failedRestores = 0, HRESULT restoreCode = DDERR_WRONGMODE);
// The next `calls` calls of that kind on the surface answer `code` without doing anything
// (DDERR_SURFACEBUSY or DDERR_WASSTILLDRAWING: busy for that many calls).
void FailCalls(IUnknown* surface, Call which, int calls, HRESULT code);
// How many calls of that kind the surface has answered (injected answers included).
int CallCount(IUnknown* surface, Call which);
// The next `calls` surface creations of any DirectDraw object, or DirectDrawCreate calls,
// answer `code`.
void FailCreateSurface(int calls, HRESULT code);
void FailDirectDrawCreate(int calls, HRESULT code);
// Forgets every injected failure that has not been used.
void ResetFailures();

}  // namespace tkx::directx
