// The software DirectDraw object (cooperative levels, display modes, surface creation from
// either description version, clippers, its Direct3D interface), the module entry points, the
// DirectInput probe, the module installation and the test switches.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/base/Modules.h"
#include "platform/directx/DInput.h"
#include "platform/directx/SoftD3DRM.h"
#include "platform/directx/SoftSurface.h"

const IID IID_IDirectDraw = TKX_MakeGuid(0x6C14DB80, 0xA733, 0x11CE, 0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60);
const IID IID_IDirectDraw2 = TKX_MakeGuid(0xB3A6F3E0, 0x2B43, 0x11CF, 0xA2, 0xDE, 0x00, 0xAA, 0x00, 0xB9, 0x33, 0x56);
const IID IID_IDirectDraw4 = TKX_MakeGuid(0x9C59509A, 0x39BD, 0x11D1, 0x8C, 0x4A, 0x00, 0xC0, 0x4F, 0xD9, 0x30, 0xC5);
const IID IID_IDirectDrawSurface =
    TKX_MakeGuid(0x6C14DB81, 0xA733, 0x11CE, 0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60);
const IID IID_IDirectDrawSurface2 =
    TKX_MakeGuid(0x57805885, 0x6EEC, 0x11CF, 0x94, 0x41, 0xA8, 0x23, 0x03, 0xC1, 0x0E, 0x27);
const IID IID_IDirectDrawSurface3 =
    TKX_MakeGuid(0xDA044E00, 0x69B2, 0x11D0, 0xA1, 0xD5, 0x00, 0xAA, 0x00, 0xB8, 0xDF, 0xBB);
const IID IID_IDirectDrawSurface4 =
    TKX_MakeGuid(0x0B2B8630, 0xAD35, 0x11D0, 0x8E, 0xA6, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B);
const IID IID_IDirectDrawClipper =
    TKX_MakeGuid(0x6C14DB85, 0xA733, 0x11CE, 0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60);

namespace tkx::directx::detail {

namespace {

// Atomic, so that objects made and destroyed on different threads do not lose a count.
std::atomic<int> g_live{0};
// A failure armed for a number of calls: with calls = 2, two Takes return the code and the third
// returns DD_OK.
struct Pending {
    int calls = 0;
    HRESULT code = DD_OK;
    HRESULT Take()
    {
        if (calls <= 0)
            return DD_OK;
        --calls;
        // The callers test the result for non-zero, so an armed code of DD_OK uses up a call
        // without failing it.
        return code;
    }
};
Pending g_failCreateSurface, g_failDirectDrawCreate;
bool g_installed = false;

const int kLargestSide = 16384;
// Counted at 4 bytes a pixel whatever the format: 8192 x 8192 x 4 is exactly 2^28 and still fits.
const uint64_t kLargestSurface = uint64_t(1) << 28;

bool ModeBitsValid(DWORD bits) { return bits == 16 || bits == 24 || bits == 32; }

// A pixel format asked for by a description: RGB of 16, 24 or 32 bits with disjoint masks.
bool FormatFrom(const DDPIXELFORMAT& pf, Format* out)
{
    // The bit count has to pass here before the shift below may use it.
    if (pf.dwSize != sizeof(DDPIXELFORMAT) || !(pf.dwFlags & DDPF_RGB) || !ModeBitsValid(pf.dwRGBBitCount))
        return false;
    // Shifting a 32-bit value by 32 is undefined, so the full mask is written out; 16 bits give
    // 0xFFFF.
    DWORD all = pf.dwRGBBitCount == 32 ? 0xFFFFFFFFu : (1u << pf.dwRGBBitCount) - 1;
    DWORD r = pf.dwRBitMask, g = pf.dwGBitMask, b = pf.dwBBitMask;
    // Each channel needs a bit of its own, no bit may serve two channels, and none may lie above
    // the pixel: at 16 bits a red mask of 0x1F0000 is refused.
    if (!r || !g || !b || (r & g) || (r & b) || (g & b) || ((r | g | b) & ~all))
        return false;
    // Filled apart from *out, which therefore keeps its old value whenever the answer is false.
    Format f;
    f.bits = static_cast<int>(pf.dwRGBBitCount);
    f.r = r;
    f.g = g;
    f.b = b;
    // Rows of 24 bits keep the blue-green-red order of a DIB.
    if (f.bits == 24 && !(r == 0xFF0000 && g == 0xFF00 && b == 0xFF))
        return false;
    *out = f;
    return true;
}

}  // namespace

void CountObject(int delta) { g_live += delta; }

Object::Object()
{
    CountObject(1);
    // The version 4 interface is a member that reaches this object through o, so the link must
    // exist before QueryInterface hands v4 out.
    v4.o = this;
    // The desktop's mode is the screen's.
    HDC screen = ::GetDC(nullptr);
    // Without a screen context the desktop counts as 640 x 480 at 32 bits.
    m_desktopWidth = screen ? GetDeviceCaps(screen, HORZRES) : 640;
    m_desktopHeight = screen ? GetDeviceCaps(screen, VERTRES) : 480;
    m_desktopBits = screen ? GetDeviceCaps(screen, BITSPIXEL) : 32;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    // A desktop of another depth, such as 8 bits, is treated as 32, so the current mode is always
    // one that ModeBitsValid accepts.
    if (!ModeBitsValid(static_cast<DWORD>(m_desktopBits)))
        m_desktopBits = 32;
    // Both sides are replaced even if just one is bad, so the pair stays a sensible mode.
    if (m_desktopWidth <= 0 || m_desktopHeight <= 0) {
        m_desktopWidth = 640;
        m_desktopHeight = 480;
    }
    m_width = m_desktopWidth;
    m_height = m_desktopHeight;
    m_bits = m_desktopBits;
}

Object::~Object() { CountObject(-1); }

HRESULT Object::QueryInterface(REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // IUnknown and the two older versions share one pointer, while version 4 gets the embedded v4;
    // both answers count their reference on this object.
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDirectDraw) || IsEqualGUID(riid, IID_IDirectDraw2)) {
        AddRef();
        *out = static_cast<IDirectDraw2*>(this);
        return S_OK;
    }
    if (IsEqualGUID(riid, IID_IDirectDraw4)) {
        AddRef();
        *out = static_cast<IDirectDraw4*>(&v4);
        return S_OK;
    }
    // No reference is added here: the result and the pointer are whatever MakeDirect3D gives.
    if (IsEqualGUID(riid, IID_IDirect3D))
        return MakeDirect3D(static_cast<IDirectDraw2*>(this), out);
    return E_NOINTERFACE;
}

ULONG Object::Release()
{
    // The count is kept in a local because the member is gone once the object deletes itself.
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT Object::CreateClipper(DWORD flags, IDirectDrawClipper** out, IUnknown* outer)
{
    if (!out || flags != 0)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    *out = new Clipper;
    return DD_OK;
}

HRESULT Object::SetCooperativeLevel(HWND window, DWORD flags)
{
    bool exclusive = flags & DDSCL_EXCLUSIVE;
    bool fullScreen = flags & DDSCL_FULLSCREEN;
    bool normal = flags & DDSCL_NORMAL;
    // Exactly one of NORMAL and EXCLUSIVE must be set, EXCLUSIVE and FULLSCREEN go together, and
    // exclusive use needs a window. NORMAL with FULLSCREEN fails on the second test.
    if (normal == exclusive || exclusive != fullScreen || (exclusive && !window))
        return DDERR_INVALIDPARAMS;
    // Leaving exclusive mode gives the desktop its own mode back.
    if (!exclusive && (m_level & DDSCL_EXCLUSIVE))
        RestoreDisplayMode();
    // Stored after the restore above, which depends on the old level. An accepted level is never
    // zero, and Create relies on that to tell that one was set.
    m_window = window;
    m_level = flags;
    return DD_OK;
}

void Object::ChangeMode(int width, int height, int bits)
{
    // Setting the mode already in force returns early, so no surface is lost for it.
    if (width == m_width && height == m_height && bits == m_bits)
        return;
    // The new mode is in place before any surface hears of the change.
    m_width = width;
    m_height = height;
    m_bits = bits;
    // A mode change loses every surface; those of the old format cannot come back in this mode.
    for (Surface* s : m_surfaces)
        s->ModeChanged(bits);
}

HRESULT Object::SetDisplayMode(DWORD width, DWORD height, DWORD bits)
{
    if (!(m_level & DDSCL_EXCLUSIVE))
        return DDERR_NOEXCLUSIVEMODE;
    // The upper bound also keeps the casts to int below in range.
    if (!ModeBitsValid(bits) || width == 0 || height == 0 || width > 4096 || height > 4096)
        return DDERR_INVALIDMODE;
    ChangeMode(static_cast<int>(width), static_cast<int>(height), static_cast<int>(bits));
    return DD_OK;
}

HRESULT Object::RestoreDisplayMode()
{
    // Works at any cooperative level, and does nothing when the desktop's mode is already current.
    ChangeMode(m_desktopWidth, m_desktopHeight, m_desktopBits);
    return DD_OK;
}

HRESULT Object::GetDisplayMode(DDSURFACEDESC* desc)
{
    // The caller's dwSize is the one field read; it must be checked before the structure is wiped.
    if (!desc || desc->dwSize != TKX_DDSURFACEDESC_SIZE)
        return DDERR_INVALIDPARAMS;
    *desc = DDSURFACEDESC{};
    desc->dwSize = TKX_DDSURFACEDESC_SIZE;
    desc->dwFlags = DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(m_width);
    desc->dwHeight = static_cast<DWORD>(m_height);
    // Rows are rounded up to whole 32-bit words: 641 pixels at 24 bits take 1923 bytes, and the
    // pitch is 1924.
    desc->lPitch = ((m_width * m_bits + 31) / 32) * 4;
    Format f = ModeFormat(m_bits);
    desc->ddpfPixelFormat = DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, static_cast<DWORD>(m_bits), f.r, f.g, f.b, 0};
    return DD_OK;
}

HRESULT Object::V4::GetDisplayMode(DDSURFACEDESC2* desc)
{
    if (!desc || desc->dwSize != TKX_DDSURFACEDESC2_SIZE)
        return DDERR_INVALIDPARAMS;
    DDSURFACEDESC one{};
    one.dwSize = TKX_DDSURFACEDESC_SIZE;
    // The result can be ignored: the call fails only on a null pointer or a wrong size, and
    // neither is possible with this local.
    o->GetDisplayMode(&one);
    *desc = DDSURFACEDESC2{};
    desc->dwSize = TKX_DDSURFACEDESC2_SIZE;
    desc->dwFlags = one.dwFlags;
    desc->dwWidth = one.dwWidth;
    desc->dwHeight = one.dwHeight;
    desc->lPitch = one.lPitch;
    desc->ddpfPixelFormat = one.ddpfPixelFormat;
    return DD_OK;
}

void Object::SurfaceGone(Surface* surface)
{
    // The list holds plain pointers, so a surface must leave it before its memory goes, or
    // ChangeMode would call into a dead object. A surface that was never listed changes nothing.
    m_surfaces.erase(std::remove(m_surfaces.begin(), m_surfaces.end(), surface), m_surfaces.end());
    // With the pointer cleared, a new primary surface can be created.
    if (m_primary == surface)
        m_primary = nullptr;
}

// Checks the request, settles size and format, then allocates. The surface list and the primary
// pointer change only once all memory is there, and *out stays null on every failure.
HRESULT Object::Create(const Request& q, Surface** out)
{
    *out = nullptr;
    // Taken before the checks below, so a request they would refuse still uses up an armed
    // failure.
    if (HRESULT hr = g_failCreateSurface.Take())
        return hr;
    if (m_level == 0)
        return DDERR_NOCOOPERATIVELEVELSET;
    if (!(q.flags & DDSD_CAPS))
        return DDERR_INVALIDPARAMS;
    DWORD caps = q.caps;
    if ((caps & DDSCAPS_SYSTEMMEMORY) && (caps & DDSCAPS_VIDEOMEMORY))
        return DDERR_INVALIDCAPS;
    // A request that names no memory gets video memory.
    if (!(caps & (DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY)))
        caps |= DDSCAPS_VIDEOMEMORY;

    Format format = ModeFormat(m_bits);
    // Stays true while the format is the display mode's; a Z-buffer or a pixel format in the
    // request clears it.
    bool fromMode = true;
    int width = static_cast<int>(q.width), height = static_cast<int>(q.height);
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        // A primary surface takes its size and format from the mode, so a request may not state
        // them.
        if (q.flags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT))
            return DDERR_INVALIDPARAMS;
        if (m_primary)
            return DDERR_PRIMARYSURFACEALREADYEXISTS;
        bool flipping = caps & DDSCAPS_FLIP;
        // A flipping chain is exactly one front and one back buffer, and must be declared complex.
        if (flipping && (!(caps & DDSCAPS_COMPLEX) || !(q.flags & DDSD_BACKBUFFERCOUNT) || q.backBuffers != 1))
            return DDERR_INVALIDPARAMS;
        if (flipping && !(m_level & DDSCL_EXCLUSIVE))
            return DDERR_NOEXCLUSIVEMODE;
        width = m_width;
        height = m_height;
    } else {
        // Sizes of 0x80000000 and more turned negative in the cast to int, so the tests against
        // zero refuse them too.
        if (!(q.flags & DDSD_WIDTH) || !(q.flags & DDSD_HEIGHT) || width <= 0 || height <= 0)
            return DDERR_INVALIDPARAMS;
        // The product is taken in 64 bits: 16384 x 4096 just fits, 16384 x 4097 does not.
        if (width > kLargestSide || height > kLargestSide || uint64_t(width) * uint64_t(height) * 4 > kLargestSurface)
            return DDERR_TOOBIGSIZE;
        if (caps & (DDSCAPS_FLIP | DDSCAPS_BACKBUFFER))
            return DDERR_INVALIDCAPS;
        if (caps & DDSCAPS_ZBUFFER) {
            DWORD depth = q.zbits;
            // A depth given directly wins; the pixel format is asked only when that is zero.
            if (!depth && (q.flags & DDSD_PIXELFORMAT) && (q.format.dwFlags & DDPF_ZBUFFER))
                depth = q.format.dwRGBBitCount;
            if (depth != 16 && depth != 24 && depth != 32)
                return DDERR_INVALIDPIXELFORMAT;
            format = Format{};
            format.bits = static_cast<int>(depth);
            // Depths have no colour channels, hence the empty masks.
            format.r = format.g = format.b = 0;
            format.zbuffer = true;
            fromMode = false;
        } else if (q.flags & DDSD_PIXELFORMAT) {
            if (!FormatFrom(q.format, &format))
                return DDERR_INVALIDPIXELFORMAT;
            fromMode = false;
        }
    }

    DWORD frontCaps = caps | ((caps & DDSCAPS_FLIP) ? DDSCAPS_FRONTBUFFER : 0);
    Surface* s = new Surface(this, width, height, format, fromMode, frontCaps);
    // The constructor cannot return an error, so its allocation is checked here and the surface
    // dropped again.
    if (!s->HasMemory()) {
        s->Release();
        return DDERR_OUTOFMEMORY;
    }
    if (caps & DDSCAPS_FLIP) {
        // The back buffer keeps the other capabilities of the front, such as its kind of memory,
        // but is never primary itself.
        DWORD backCaps = (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
        Surface* back = new Surface(this, width, height, format, fromMode, backCaps);
        // Neither surface is listed or attached yet, so both have to be released here.
        if (!back->HasMemory()) {
            back->Release();
            s->Release();
            return DDERR_OUTOFMEMORY;
        }
        // The back buffer lives as long as the front holds it.
        s->m_attached.push_back(back);
        // Listed on its own as well, so that a mode change reaches it directly and not through the
        // front.
        m_surfaces.push_back(back);
    }
    if (caps & DDSCAPS_PRIMARYSURFACE)
        m_primary = s;
    m_surfaces.push_back(s);
    *out = s;
    return DD_OK;
}

HRESULT Object::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, IUnknown* outer)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!desc || desc->dwSize != TKX_DDSURFACEDESC_SIZE)
        return DDERR_INVALIDPARAMS;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    Request q;
    q.flags = desc->dwFlags;
    q.width = desc->dwWidth;
    q.height = desc->dwHeight;
    q.caps = desc->ddsCaps.dwCaps;
    q.backBuffers = desc->dwBackBufferCount;
    // The depth field counts only when its flag is set; otherwise it may hold leftovers.
    q.zbits = (desc->dwFlags & DDSD_ZBUFFERBITDEPTH) ? desc->dwZBufferBitDepth : 0;
    q.format = desc->ddpfPixelFormat;
    Surface* s = nullptr;
    HRESULT hr = Create(q, &s);
    *out = s;
    return hr;
}

HRESULT Object::V4::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** out, IUnknown* outer)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (!desc || desc->dwSize != TKX_DDSURFACEDESC2_SIZE)
        return DDERR_INVALIDPARAMS;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // Version 4 descriptions carry no Z depth field of their own: the pixel format says it.
    if (desc->dwFlags & DDSD_ZBUFFERBITDEPTH)
        return DDERR_INVALIDPARAMS;
    Request q;
    q.flags = desc->dwFlags;
    q.width = desc->dwWidth;
    q.height = desc->dwHeight;
    q.caps = desc->ddsCaps.dwCaps;
    q.backBuffers = desc->dwBackBufferCount;
    q.format = desc->ddpfPixelFormat;
    Surface* s = nullptr;
    HRESULT hr = o->Create(q, &s);
    // The address of v4 may be formed only from a real surface; after a failure *out keeps its
    // null.
    if (s)
        *out = &s->v4;
    return hr;
}

}  // namespace tkx::directx::detail

namespace {

using tkx::directx::detail::Object;
using tkx::directx::detail::Surface;

// The driver GUID is ignored: every choice gives the same software object.
HRESULT SoftDirectDrawCreate(GUID*, IDirectDraw** out, IUnknown* outer)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // Bad arguments return earlier, so they do not use up an armed failure.
    if (HRESULT hr = tkx::directx::detail::g_failDirectDrawCreate.Take())
        return hr;
    *out = new Object;
    return DD_OK;
}

// Writable arrays, because the callbacks take their strings as non-const pointers.
char kDriverDescription[] = "Primary Display Driver";
char kDriverName[] = "display";

HRESULT SoftDirectDrawEnumerateA(LPDDENUMCALLBACKA callback, LPVOID context)
{
    if (!callback)
        return DDERR_INVALIDPARAMS;
    // A null GUID stands for the primary display driver. The callback's answer, whether to go on,
    // does not matter with one driver to report.
    callback(nullptr, kDriverDescription, kDriverName, context);
    return DD_OK;
}

HRESULT SoftDirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, LPVOID context, DWORD)
{
    if (!callback)
        return DDERR_INVALIDPARAMS;
    callback(nullptr, kDriverDescription, kDriverName, context, nullptr);
    return DD_OK;
}

// DirectInput is only probed for: the entry point exists, its devices do not.
HRESULT SoftDirectInputCreateA(HINSTANCE, DWORD, void** out, IUnknown*)
{
    if (out)
        *out = nullptr;
    return E_NOTIMPL;
}

Surface* SurfaceOf(IUnknown* any) { return Surface::From(any); }

}  // namespace

namespace tkx::directx {

bool Install()
{
    const char* off = std::getenv(kDisableVariable);
    // Unset, empty and "0" allow the installation; any other value, even "false", prevents it.
    if (off && *off && std::strcmp(off, "0") != 0)
        return false;
    using tkx::modules::Export;
    tkx::modules::RegisterModule("DDRAW.DLL", {{"DirectDrawCreate", Export(&SoftDirectDrawCreate)},
                                               {"DirectDrawEnumerateA", Export(&SoftDirectDrawEnumerateA)},
                                               {"DirectDrawEnumerateExA", Export(&SoftDirectDrawEnumerateExA)}});
    tkx::modules::RegisterModule("DINPUT.DLL", {{"DirectInputCreateA", Export(&SoftDirectInputCreateA)}});
    detail::RegisterRetainedMode();
    // Set last, so the flag is true only after every registration has been made.
    detail::g_installed = true;
    return true;
}

void Uninstall()
{
    tkx::modules::UnregisterModule("DDRAW.DLL");
    tkx::modules::UnregisterModule("DINPUT.DLL");
    detail::UnregisterRetainedMode();
    detail::g_installed = false;
}

bool IsInstalled() { return detail::g_installed; }

int LiveObjects() { return detail::g_live; }

// Accepts any interface that Surface::From recognises; when it gives null the call does nothing.
void LoseSurface(IUnknown* surface, int failedRestores, HRESULT restoreCode)
{
    if (Surface* s = SurfaceOf(surface))
        s->Lose(failedRestores, restoreCode);
}

void FailCalls(IUnknown* surface, Call which, int calls, HRESULT code)
{
    if (Surface* s = SurfaceOf(surface))
        s->Inject(which, calls, code);
}

int CallCount(IUnknown* surface, Call which)
{
    Surface* s = SurfaceOf(surface);
    // Zero may mean that the call was never made or that the pointer is no surface of this kind.
    return s ? s->Count(which) : 0;
}

// Arming replaces what was left of an earlier setting and does not add to it.
void FailCreateSurface(int calls, HRESULT code) { detail::g_failCreateSurface = {calls, code}; }
void FailDirectDrawCreate(int calls, HRESULT code) { detail::g_failDirectDrawCreate = {calls, code}; }

// Clears the two creation failures only; those given to single surfaces by FailCalls or
// LoseSurface stay with them.
void ResetFailures()
{
    detail::g_failCreateSurface = {};
    detail::g_failDirectDrawCreate = {};
}

}  // namespace tkx::directx
