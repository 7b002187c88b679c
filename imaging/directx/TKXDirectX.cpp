// The DirectX layer: retry state, the exception, the wrappers' policies, the logger, colour
// matching and keys, bitmap loading and the version probe.
#include "imaging/directx/TKXDirectX.h"

#include <cstring>
#include <map>

#include "foundation/log/TKXLog.h"
#include "imaging/dib/ZDIB.h"
#include "platform/base/Modules.h"
#include "platform/base/WinBase.h"
#include "platform/directx/DInput.h"
#include "platform/gdi/WinGdi.h"

// Wraps DirectDraw surface calls so that lost, busy and failing surfaces are handled in one way,
// and adds colour matching, bitmap loading and a version probe. GetDC, Lock and Blt make the call,
// restore a lost surface once and pass a remaining failure to Settle, which waits, throws or logs
// according to the call's Policy. Successful locks and DCs are counted per surface, so that a wait
// on this program's own lock is recognised as hopeless. They must therefore be given back through
// TKX_DX_Unlock and TKX_DX_ReleaseDC. Colour matching and bitmap loading call the surface directly
// and leave that count alone.
IMPLEMENT_DYNAMIC(CDirectXException, CException)

namespace {

// Locks and DCs the wrappers handed out and that were not given back yet, per surface.
std::map<const IDirectDrawSurface4*, int>& Held()
{
    // Keyed by address only; the map takes no reference on the surface.
    static std::map<const IDirectDrawSurface4*, int> held;
    return held;
}

void Hold(const IDirectDrawSurface4* surface, int delta)
{
    auto& held = Held();
    // operator[] starts an unknown surface at 0. A release with no matching hold goes to -1 and is
    // erased at once, so no negative count stays behind. The erase ends the life of n, so it must
    // come last.
    int& n = held[surface];
    n += delta;
    if (n <= 0)
        held.erase(surface);
}

struct Policy {
    const char* name;  // "TKX_DX_Lock"
    // A call with a single code in a group repeats it to fill both places, as kLock and kBlt do.
    HRESULT busy[2];
    HRESULT fatal[2];
    bool IsBusy(HRESULT hr) const { return hr == busy[0] || hr == busy[1]; }
    bool IsFatal(HRESULT hr) const { return hr == fatal[0] || hr == fatal[1]; }
};

const Policy kGetDC = {"TKX_DX_GetDC", {DDERR_SURFACEBUSY, DDERR_WASSTILLDRAWING}, {DDERR_WRONGMODE, DDERR_CANTCREATEDC}};
// Unlike kGetDC, this policy does not wait on DDERR_WASSTILLDRAWING: Lock logs that code and
// returns it to the caller.
const Policy kLock = {"TKX_DX_Lock", {DDERR_SURFACEBUSY, DDERR_SURFACEBUSY}, {DDERR_WRONGMODE, DDERR_WRONGMODE}};
const Policy kBlt = {"TKX_DX_Blt", {DDERR_SURFACEBUSY, DDERR_SURFACEBUSY}, {DDERR_WRONGMODE, DDERR_WRONGMODE}};

void LogWith(HRESULT hr, const Policy& p, const char* what)
{
    CString context;
    context.Format("%s%s", p.name, what);
    TKX_DX_LogError(hr, context);
}

// Steps 3 to 5 of every wrapper, after the call and the restore of a lost surface: wait for a
// busy surface (not when this program holds it), throw what cannot be recovered, log the rest.
template <class CallF>
HRESULT Settle(const Policy& p, HRESULT hr, bool heldHere, CallF call)
{
    if (p.IsBusy(hr)) {
        if (heldHere) {
            // Waiting would never end: the lock or DC is this program's own.
            LogWith(hr, p, ": Busy with a lock or DC of this program, not retrying:");
            return hr;
        }
        LogWith(hr, p, ": Retrying (up to 5000 ms) due to:");
        ZDXRetry retry(hr, TKX_DX_RETRY_TIMEOUT);
        // Retry sleeps before it returns true, so each new call comes 50 ms after the last one. A
        // 5000 ms limit counted from zero allows 100 further calls. The loop also ends when the
        // code changes to something other than busy.
        while (p.IsBusy(hr) && retry.Retry(hr))
            hr = call();
        if (hr >= 0)
            return hr;
        // Still busy here means the time ran out. Any other failure that turned up while waiting
        // falls through to the fatal test and the plain log below.
        if (p.IsBusy(hr)) {
            LogWith(hr, p, ": Retry timed out! THROWING!!!");
            TKX_DX_ThrowIfFailed(hr);
        }
    }
    if (p.IsFatal(hr)) {
        LogWith(hr, p, ": Bad Failure. THROWING!!!");
        TKX_DX_Throw(hr);
    }
    LogWith(hr, p, ":");
    return hr;
}

}  // namespace

bool ZDXRetry::Retry(HRESULT code)
{
    if (code >= 0)
        return false;
    // A negative timeout means no limit. The elapsed time is the sum of the sleeps, not a clock
    // reading, so time spent inside the retried call does not count.
    if (m_timeout >= 0 && m_elapsed >= static_cast<DWORD>(m_timeout))
        return false;
    Sleep(50);
    m_elapsed += 50;
    return true;
}

BOOL CDirectXException::GetErrorMessage(LPSTR buffer, UINT maxLength, UINT*)
{
    if (!buffer || maxLength == 0)
        return TRUE;
    CString name = TKX_DX_ErrorName(m_hr);
    // lstrcpynA counts the terminator in maxLength and cuts a longer name: with 8, at most 7
    // characters are copied.
    lstrcpynA(buffer, name, static_cast<int>(maxLength));
    return TRUE;
}

void TKX_DX_LogError(HRESULT code, const char* context)
{
    // Success codes log nothing, so callers may pass a result without testing it first, as
    // TKX_LoadSurfaceFromDIB does.
    if (code >= 0)
        return;
    CString line;
    CString name = TKX_DX_ErrorName(code);
    if (context)
        line.Format("%s: DirectX Error: %s.\n", context, static_cast<const char*>(name));
    else
        line.Format("DirectX Error: %s.\n", static_cast<const char*>(name));
    // The composed line is data: a '%' in a context must not be read as a conversion.
    TKX_LogError(1, &TKX_LOG_TKX, "%s", static_cast<const char*>(line));
}

// Thrown as a pointer in the MFC manner; whoever catches it and does not pass it on calls
// Delete().
void TKX_DX_Throw(HRESULT code) { throw new CDirectXException(code); }

void TKX_DX_ThrowIfFailed(HRESULT code)
{
    if (code < 0)
        TKX_DX_Throw(code);
}

// Presence alone is enough, because Hold erases an entry as soon as its count drops to zero.
bool TKX_DX_IsHeld(IDirectDrawSurface4* surface) { return Held().count(surface) != 0; }

HRESULT TKX_DX_GetDC(IDirectDrawSurface4* surface, HDC* out)
{
    if (!surface || !out)
        return DDERR_INVALIDPARAMS;
    auto call = [&] { return surface->GetDC(out); };
    HRESULT hr = call();
    if (hr == DDERR_SURFACELOST) {
        // Restore's own result replaces the lost code, so if restoring fails, that is the error
        // Settle judges.
        hr = surface->Restore();
        if (hr >= 0)
            hr = call();
    }
    if (hr < 0)
        hr = Settle(kGetDC, hr, TKX_DX_IsHeld(surface), call);
    // Tested again because Settle may have turned the failure into a success by waiting.
    if (hr >= 0)
        Hold(surface, 1);
    return hr;
}

HRESULT TKX_DX_Lock(IDirectDrawSurface4* surface, RECT* area, DDSURFACEDESC2* desc, DWORD flags, HANDLE event)
{
    if (!surface)
        return DDERR_INVALIDPARAMS;
    auto call = [&] { return surface->Lock(area, desc, flags, event); };
    HRESULT hr = call();
    if (hr == DDERR_SURFACELOST) {
        hr = surface->Restore();
        if (hr >= 0)
            hr = call();
    }
    if (hr < 0)
        hr = Settle(kLock, hr, TKX_DX_IsHeld(surface), call);
    if (hr >= 0)
        Hold(surface, 1);
    return hr;
}

HRESULT TKX_DX_Blt(IDirectDrawSurface4* destination, RECT* destinationRect, IDirectDrawSurface4* source,
                   RECT* sourceRect, DWORD flags, DDBLTFX* fx)
{
    if (!destination)
        return DDERR_INVALIDPARAMS;
    auto call = [&] { return destination->Blt(destinationRect, source, sourceRect, flags, fx); };
    HRESULT hr = call();
    if (hr >= 0)
        return hr;
    if (hr == DDERR_SURFACELOST) {
        // Either surface may be the lost one, so both are restored. Their results are not looked
        // at; the repeated Blt shows whether it worked.
        destination->Restore();
        if (source)
            source->Restore();
        hr = call();
        if (hr >= 0)
            return hr;
    }
    // A lock or DC on either side can keep the blit busy, so holding the source counts as much as
    // holding the destination.
    bool held = TKX_DX_IsHeld(destination) || (source && TKX_DX_IsHeld(source));
    return Settle(kBlt, hr, held, call);
}

HRESULT TKX_DX_Unlock(IDirectDrawSurface4* surface, RECT* area)
{
    if (!surface)
        return DDERR_INVALIDPARAMS;
    HRESULT hr = surface->Unlock(area);
    // DDERR_NOTLOCKED also lowers the count, since the surface says there is no lock left to give
    // back. After other failures the lock may still stand, so it stays counted.
    if (hr >= 0 || hr == DDERR_NOTLOCKED)
        Hold(surface, -1);
    return hr;
}

HRESULT TKX_DX_ReleaseDC(IDirectDrawSurface4* surface, HDC dc)
{
    if (!surface)
        return DDERR_INVALIDPARAMS;
    HRESULT hr = surface->ReleaseDC(dc);
    // The same rule for DCs: DDERR_NODC means none is out, so the count drops as it does on
    // success.
    if (hr >= 0 || hr == DDERR_NODC)
        Hold(surface, -1);
    return hr;
}

// Finds the surface's raw value for a colour by letting GDI write it to pixel (0,0), reading that
// pixel's bytes under a lock and then putting the old pixel back. With CLR_INVALID nothing is
// written, and the value already in that pixel is returned.
DWORD TKX_DX_ColorMatch(IDirectDrawSurface4* surface, COLORREF colour)
{
    if (!surface)
        return CLR_INVALID;
    DWORD result = CLR_INVALID;
    COLORREF saved = CLR_INVALID;
    HDC dc = nullptr;
    if (colour != CLR_INVALID && surface->GetDC(&dc) == DD_OK) {
        saved = GetPixel(dc, 0, 0);
        SetPixel(dc, 0, 0, colour);
        surface->ReleaseDC(dc);
    }
    DDSURFACEDESC2 desc{};
    desc.dwSize = TKX_DDSURFACEDESC2_SIZE;
    HRESULT hr = surface->Lock(nullptr, &desc, 0, nullptr);
    // A surface still drawing is asked again at once, a bounded number of times.
    for (int tries = 0; hr == DDERR_WASSTILLDRAWING && tries < 1000; ++tries)
        hr = surface->Lock(nullptr, &desc, 0, nullptr);
    if (hr == DD_OK) {
        if (desc.lpSurface) {
            BYTE bytes[4] = {0, 0, 0, 0};
            DWORD bits = desc.ddpfPixelFormat.dwRGBBitCount;
            // Copies only the bytes one pixel takes, 2 for 16 bits and 3 for 24, and leaves the
            // rest zero. At 16 bits the bytes 1F F8 become 0xF81F.
            std::memcpy(bytes, desc.lpSurface, bits >= 32 || bits == 0 ? 4 : (bits + 7) / 8);
            result = static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) |
                     (static_cast<DWORD>(bytes[2]) << 16) | (static_cast<DWORD>(bytes[3]) << 24);
            // The test also keeps the shift below 32, where it would be undefined.
            if (bits < 32)
                result &= (1u << bits) - 1;
        }
        // The lock has to go before the pixel is put back, because DirectDraw gives no DC for a
        // locked surface.
        surface->Unlock(nullptr);
    }
    if (colour != CLR_INVALID && surface->GetDC(&dc) == DD_OK) {
        SetPixel(dc, 0, 0, saved);
        surface->ReleaseDC(dc);
    }
    return hr == DD_OK ? result : CLR_INVALID;
}

HRESULT TKX_DX_SetColorKey(IDirectDrawSurface4* surface, COLORREF colour)
{
    if (!surface)
        return DDERR_INVALIDPARAMS;
    DDCOLORKEY key;
    // Equal low and high values make the key a single colour. Passing CLR_INVALID as the colour
    // takes the key from the surface's own pixel (0,0).
    key.dwColorSpaceLowValue = key.dwColorSpaceHighValue = TKX_DX_ColorMatch(surface, colour);
    return surface->SetColorKey(DDCKEY_SRCBLT, &key);
}

HRESULT TKX_LoadSurfaceFromDIB(ZDIB* dib, IDirectDrawSurface4* surface)
{
    if (!dib || !surface)
        return DDERR_INVALIDPARAMS;
    HDC dc = nullptr;
    // Asked of the surface directly, so a lost or busy surface is neither restored nor waited for:
    // the failure is logged and returned.
    HRESULT hr = surface->GetDC(&dc);
    TKX_DX_LogError(hr, "TKX_LoadSurfaceFromDIB");
    if (hr < 0)
        return hr;
    dib->DrawAt(dc, 0, 0);
    surface->ReleaseDC(dc);
    return hr;
}

namespace {

void ProbeLine(const char* line) { TKX_LogMsg(1, &TKX_LOG_TKX, "%s", line); }

// DirectInput is present when its module exports its creation entry point.
bool HasDirectInput()
{
    HMODULE input = LoadLibraryA("DINPUT.DLL");
    if (!input) {
        ProbeLine("TKX_GetDXVersion: Couldn't LoadLibrary DInput\r\n");
        return false;
    }
    FARPROC create = GetProcAddress(input, "DirectInputCreateA");
    // The entry point is only compared with null afterwards and never called, so the module can be
    // freed first.
    FreeLibrary(input);
    if (!create) {
        ProbeLine("TKX_GetDXVersion: Couldn't GetProcAddress DInputCreate\r\n");
        return false;
    }
    return true;
}

}  // namespace

void TKX_GetDXVersion(DWORD* versionOut, DWORD* platformOut)
{
    DWORD version = 0, platform = 0;
    // Every way out passes through here. Either pointer may be null when the caller does not want
    // that value.
    auto done = [&] {
        if (versionOut)
            *versionOut = version;
        if (platformOut)
            *platformOut = platform;
    };
    OSVERSIONINFOA os{};
    os.dwOSVersionInfoSize = sizeof os;
    if (!GetVersionExA(&os))
        return done();
    if (os.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        platform = VER_PLATFORM_WIN32_NT;
        if (os.dwMajorVersion < 4) {
            platform = 0;
            return done();
        }
        // NT 4 is answered without touching DDraw: 0x300 with DirectInput, otherwise 0x200. Later
        // NT versions go on to the same probe as the Windows 9x line.
        if (os.dwMajorVersion == 4) {
            version = 0x200;
            if (HasDirectInput())
                version = 0x300;
            return done();
        }
    } else {
        platform = VER_PLATFORM_WIN32_WINDOWS;
    }

    HMODULE ddraw = LoadLibraryA("DDRAW.DLL");
    if (!ddraw) {
        version = platform = 0;
        return done();
    }
    auto create = tkx::modules::ProcAs<TKX_DirectDrawCreateProc>(GetProcAddress(ddraw, "DirectDrawCreate"));
    if (!create) {
        version = platform = 0;
        FreeLibrary(ddraw);
        ProbeLine("TKX_GetDXVersion: Couldn't LoadLibrary DDraw\r\n");
        return done();
    }
    IDirectDraw* dd = nullptr;
    if (create(nullptr, &dd, nullptr) < 0 || !dd) {
        version = platform = 0;
        FreeLibrary(ddraw);
        ProbeLine("TKX_GetDXVersion: Couldn't create DDraw\r\n");
        return done();
    }
    // Every interface the probe obtains is released before the module is freed.
    auto finish = [&](const char* line) {
        // The object's code lives in the module, so it must be released before FreeLibrary.
        dd->Release();
        FreeLibrary(ddraw);
        if (line)
            ProbeLine(line);
        done();
    };
    // From here the version rises as each test passes, so a failed query leaves the last level
    // proven. Without IDirectDraw2, for instance, 0x100 is reported.
    version = 0x100;
    IDirectDraw2* dd2 = nullptr;
    if (dd->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd2)) < 0)
        return finish("TKX_GetDXVersion: Couldn't QI DDraw2\r\n");
    dd2->Release();
    version = 0x200;
    if (!HasDirectInput())
        return finish(nullptr);
    version = 0x300;
    // A cooperative level must be set before a surface can be created. Failing here or at
    // CreateSurface resets the version to 0 but keeps the platform.
    if (dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL) < 0) {
        version = 0;
        return finish("TKX_GetDXVersion: Couldn't Set coop level\r\n");
    }
    DDSURFACEDESC desc{};
    desc.dwSize = TKX_DDSURFACEDESC_SIZE;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface* primary = nullptr;
    if (dd->CreateSurface(&desc, &primary, nullptr) < 0 || !primary) {
        version = 0;
        return finish("TKX_GetDXVersion: Couldn't CreateSurface\r\n");
    }
    IDirectDrawSurface3* three = nullptr;
    // The surface's interfaces tell the later levels apart: neither leaves 0x300,
    // IDirectDrawSurface3 gives 0x500, and IDirectDrawSurface4 on top of it gives 0x600, the
    // highest value reported.
    if (primary->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<void**>(&three)) >= 0 && three) {
        version = 0x500;
        three->Release();
        IDirectDrawSurface4* four = nullptr;
        if (primary->QueryInterface(IID_IDirectDrawSurface4, reinterpret_cast<void**>(&four)) >= 0 && four) {
            version = 0x600;
            four->Release();
        }
    }
    // Released before finish, which lets go of the DirectDraw object and then its module.
    primary->Release();
    finish(nullptr);
}
