// DirectDraw as the library sees it: the description, colour-key and blit-effect blocks with
// their fixed layouts, the flags and result codes, and the interfaces of versions 1 to 4.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"
#include "platform/storage/ObjBase.h"

// Result codes: MAKE_HRESULT(1, 0x876, code) for DirectDraw's own.
#define TKX_DDHRESULT(code) (static_cast<HRESULT>(0x88760000u + (code)))
// DD_OK is COM's plain success value, while the codes built with TKX_DDHRESULT have the top bit
// set and so count as failures. For example, 450 is 0x1C2, which makes DDERR_SURFACELOST
// 0x887601C2.
#define DD_OK S_OK
#define DDERR_ALREADYINITIALIZED TKX_DDHRESULT(5)
#define DDERR_CANNOTATTACHSURFACE TKX_DDHRESULT(10)
#define DDERR_INVALIDCAPS TKX_DDHRESULT(100)
#define DDERR_INVALIDMODE TKX_DDHRESULT(120)
#define DDERR_INVALIDOBJECT TKX_DDHRESULT(130)
#define DDERR_INVALIDPIXELFORMAT TKX_DDHRESULT(145)
#define DDERR_INVALIDRECT TKX_DDHRESULT(150)
#define DDERR_NOALPHAHW TKX_DDHRESULT(180)
#define DDERR_NOCOOPERATIVELEVELSET TKX_DDHRESULT(212)
#define DDERR_NOCOLORKEY TKX_DDHRESULT(215)
#define DDERR_NOEXCLUSIVEMODE TKX_DDHRESULT(225)
#define DDERR_NOTFOUND TKX_DDHRESULT(255)
#define DDERR_NORASTEROPHW TKX_DDHRESULT(280)
#define DDERR_NOROTATIONHW TKX_DDHRESULT(290)
#define DDERR_NOZBUFFERHW TKX_DDHRESULT(340)
#define DDERR_SURFACEALREADYATTACHED TKX_DDHRESULT(410)
#define DDERR_SURFACEBUSY TKX_DDHRESULT(430)
#define DDERR_SURFACELOST TKX_DDHRESULT(450)
#define DDERR_SURFACENOTATTACHED TKX_DDHRESULT(460)
#define DDERR_TOOBIGSIZE TKX_DDHRESULT(480)
#define DDERR_WASSTILLDRAWING TKX_DDHRESULT(540)
#define DDERR_PRIMARYSURFACEALREADYEXISTS TKX_DDHRESULT(564)
#define DDERR_NOCLIPPERATTACHED TKX_DDHRESULT(568)
#define DDERR_NOTFLIPPABLE TKX_DDHRESULT(582)
#define DDERR_NOTLOCKED TKX_DDHRESULT(584)
#define DDERR_CANTCREATEDC TKX_DDHRESULT(585)
#define DDERR_NODC TKX_DDHRESULT(586)
#define DDERR_WRONGMODE TKX_DDHRESULT(587)
#define DDERR_DCALREADYCREATED TKX_DDHRESULT(620)
// 680 is the highest number used in this list. D3DRM.h builds its own codes with the same macro
// from 781 to 801, so a new code has to avoid those numbers too, or two different errors would
// compare equal.
#define DDERR_NOTPAGELOCKED TKX_DDHRESULT(680)
// These five are aliases of general COM codes, not numbers in DirectDraw's facility. A switch
// cannot list both an alias and its COM name, because the case values would be duplicates.
#define DDERR_GENERIC E_FAIL
#define DDERR_INVALIDPARAMS E_INVALIDARG
#define DDERR_OUTOFMEMORY E_OUTOFMEMORY
#define DDERR_UNSUPPORTED E_NOTIMPL
#define DDERR_NOTINITIALIZED CO_E_NOTINITIALIZED

// The declared sizes of the two description versions (their dwSize values).
#define TKX_DDSURFACEDESC_SIZE 108u
// The 16 bytes over the older size are three more capability words (12) and dwTextureStage (4).
// Use these constants for dwSize rather than sizeof, which also counts the lpSurface member behind
// the laid-out bytes.
#define TKX_DDSURFACEDESC2_SIZE 124u

// A colour-key range, low and high value in the surface's own pixel format.
struct DDCOLORKEY {
    // Both ends belong to the range, so a single colour is given by storing the same value twice.
    // On a 5-6-5 surface pure magenta is 0xF81F in both fields, not 0xFF00FF.
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};

struct DDPIXELFORMAT {
    DWORD dwSize;  // 32
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;  // also the Z-buffer depth of a Z-buffer format
    // The masks say where each channel sits in a pixel. With 0xF800, 0x07E0 and 0x001F, a full
    // 8-bit red of 255 becomes (255 >> 3) << 11 = 0xF800, and a full green becomes (255 >> 2) << 5
    // = 0x07E0.
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};

struct DDSCAPS {
    DWORD dwCaps;
};

// The first word sits where DDSCAPS has its only one, so the DDSCAPS_ flags below fit either type.
// The other three words are what move the end of the description from byte 108 to byte 120, before
// dwTextureStage.
struct DDSCAPS2 {
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCaps3;
    DWORD dwCaps4;
};

// The two descriptions keep DirectDraw's layouts in their first 108 and 124 bytes. The
// surface-memory slot at byte 36 is 32 bits wide there and stays 0: a lock hands the memory
// out in lpSurface, which this host keeps after the laid-out bytes.
struct DDSURFACEDESC {
    DWORD dwSize;  // 108
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    // Bytes from one row to the next, signed, and possibly more than the pixels need. Row y starts
    // at lpSurface + y * lPitch; a 100-pixel row at 16 bits holds 200 bytes of pixels, but
    // stepping by 200 is wrong when the pitch is larger.
    LONG lPitch;
    DWORD dwBackBufferCount;
    // One 32-bit value at byte 24 with several meanings; the bits in dwFlags tell which applies,
    // such as DDSD_ZBUFFERBITDEPTH for the depth.
    union {
        DWORD dwMipMapCount;
        DWORD dwZBufferBitDepth;
        DWORD dwRefreshRate;
    };
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    DWORD dwSurfaceSlot;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
    // With 8-byte pointers this lands at byte 112, after 4 bytes of padding, and the whole struct
    // takes 120. Clearing or copying just dwSize bytes would therefore leave this pointer out.
    LPVOID lpSurface;  // the locked memory (host only)
};

// Matches DDSURFACEDESC up to byte 104, where the capabilities begin, and differs from there on.
// The two are separate types, so an interface method takes one or the other and dwSize has to
// agree with it.
struct DDSURFACEDESC2 {
    DWORD dwSize;  // 124
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    LONG lPitch;
    DWORD dwBackBufferCount;
    // There is no Z-buffer depth name here, unlike in DDSURFACEDESC; the depth travels in
    // ddpfPixelFormat.dwRGBBitCount.
    union {
        DWORD dwMipMapCount;
        DWORD dwRefreshRate;
    };
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    DWORD dwSurfaceSlot;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS2 ddsCaps;
    DWORD dwTextureStage;
    LPVOID lpSurface;  // the locked memory (host only)
};

// The 100-byte blit-effect block. The fields that DirectDraw shares with surface pointers
// are the 32-bit values here; no pointer is ever kept in it.
struct DDBLTFX {
    DWORD dwSize;  // 100
    DWORD dwDDFX;
    DWORD dwROP;
    DWORD dwDDROP;
    DWORD dwRotationAngle;
    DWORD dwZBufferOpCode;
    DWORD dwZBufferLow;
    DWORD dwZBufferHigh;
    DWORD dwZBufferBaseDest;
    DWORD dwZDestConstBitDepth;
    DWORD dwZDestConst;
    DWORD dwZSrcConstBitDepth;
    DWORD dwZSrcConst;
    DWORD dwAlphaEdgeBlendBitDepth;
    DWORD dwAlphaEdgeBlend;
    DWORD dwReserved;
    DWORD dwAlphaDestConstBitDepth;
    DWORD dwAlphaDestConst;
    DWORD dwAlphaSrcConstBitDepth;
    DWORD dwAlphaSrcConst;
    // Lies at byte 80. It is a raw pixel value in the destination's format, so white is 0xFFFF on
    // a 5-6-5 surface and 0x00FFFFFF on a 32-bit one without alpha.
    DWORD dwFillColor;
    DDCOLORKEY ddckDestColorkey;
    DDCOLORKEY ddckSrcColorkey;
};

// These checks stop the build if a type width or a member change moves a field. A 64-bit LONG for
// lPitch, for instance, would push dwSurfaceSlot away from byte 36.
static_assert(sizeof(DDCOLORKEY) == 8 && sizeof(DDPIXELFORMAT) == 32 && sizeof(DDSCAPS2) == 16);
static_assert(offsetof(DDSURFACEDESC, ddsCaps) + sizeof(DDSCAPS) == TKX_DDSURFACEDESC_SIZE);
static_assert(offsetof(DDSURFACEDESC, dwSurfaceSlot) == 36 && offsetof(DDSURFACEDESC, ddpfPixelFormat) == 72);
// Written as "at least" because alignment may add padding: with 8-byte pointers lpSurface starts
// at 128, not 124.
static_assert(offsetof(DDSURFACEDESC2, lpSurface) >= TKX_DDSURFACEDESC2_SIZE);
static_assert(offsetof(DDSURFACEDESC2, dwTextureStage) + sizeof(DWORD) == TKX_DDSURFACEDESC2_SIZE);
static_assert(offsetof(DDSURFACEDESC2, dwSurfaceSlot) == 36);
static_assert(offsetof(DDSURFACEDESC2, ddpfPixelFormat) == 72);
static_assert(offsetof(DDSURFACEDESC2, ddpfPixelFormat) + offsetof(DDPIXELFORMAT, dwRBitMask) == 88);
// 21 single words make 84 bytes and the two colour keys add 16. A native 64-bit pointer in place
// of any word would break this total.
static_assert(sizeof(DDBLTFX) == 100);
static_assert(offsetof(DDBLTFX, dwZSrcConst) == 48 && offsetof(DDBLTFX, dwAlphaSrcConst) == 76);
static_assert(offsetof(DDBLTFX, ddckSrcColorkey) == 92);

// Description fields present.
#define DDSD_CAPS 0x00000001u
#define DDSD_HEIGHT 0x00000002u
#define DDSD_WIDTH 0x00000004u
#define DDSD_PITCH 0x00000008u
#define DDSD_BACKBUFFERCOUNT 0x00000020u
#define DDSD_ZBUFFERBITDEPTH 0x00000040u
#define DDSD_LPSURFACE 0x00000800u
#define DDSD_PIXELFORMAT 0x00001000u
#define DDSD_CKSRCBLT 0x00010000u
// Bit 0 is clear in this mask (the last digit is E), so it does not include DDSD_CAPS; code that
// wants the capabilities as well has to add that bit.
#define DDSD_ALL 0x001FF9EEu

// Pixel-format flags.
#define DDPF_RGB 0x00000040u
#define DDPF_ZBUFFER 0x00000400u

// Surface capabilities.
#define DDSCAPS_BACKBUFFER 0x00000004u
#define DDSCAPS_COMPLEX 0x00000008u
#define DDSCAPS_FLIP 0x00000010u
#define DDSCAPS_FRONTBUFFER 0x00000020u
#define DDSCAPS_OFFSCREENPLAIN 0x00000040u
// Capabilities are combined: a primary surface with a flip chain is DDSCAPS_PRIMARYSURFACE |
// DDSCAPS_FLIP | DDSCAPS_COMPLEX, or 0x218.
#define DDSCAPS_PRIMARYSURFACE 0x00000200u
#define DDSCAPS_SYSTEMMEMORY 0x00000800u
#define DDSCAPS_3DDEVICE 0x00002000u
#define DDSCAPS_VIDEOMEMORY 0x00004000u
#define DDSCAPS_ZBUFFER 0x00020000u

// Blit flags.
#define DDBLT_ALPHADEST 0x00000001u
#define DDBLT_ALPHADESTCONSTOVERRIDE 0x00000002u
#define DDBLT_ALPHADESTNEG 0x00000004u
#define DDBLT_ALPHADESTSURFACEOVERRIDE 0x00000008u
#define DDBLT_ALPHAEDGEBLEND 0x00000010u
#define DDBLT_ALPHASRC 0x00000020u
#define DDBLT_ALPHASRCCONSTOVERRIDE 0x00000040u
#define DDBLT_ALPHASRCNEG 0x00000080u
#define DDBLT_ALPHASRCSURFACEOVERRIDE 0x00000100u
#define DDBLT_ASYNC 0x00000200u
// A fill takes its value from DDBLTFX.dwFillColor instead of from a source surface, so the effect
// block is needed.
#define DDBLT_COLORFILL 0x00000400u
#define DDBLT_DDFX 0x00000800u
#define DDBLT_DDROPS 0x00001000u
#define DDBLT_KEYDEST 0x00002000u
#define DDBLT_KEYDESTOVERRIDE 0x00004000u
#define DDBLT_KEYSRC 0x00008000u
// Takes the key from DDBLTFX.ddckSrcColorkey, whereas DDBLT_KEYSRC uses the one set on the source
// surface with SetColorKey.
#define DDBLT_KEYSRCOVERRIDE 0x00010000u
#define DDBLT_ROP 0x00020000u
#define DDBLT_ROTATIONANGLE 0x00040000u
#define DDBLT_ZBUFFER 0x00080000u
#define DDBLT_ZBUFFERDESTCONSTOVERRIDE 0x00100000u
#define DDBLT_ZBUFFERDESTOVERRIDE 0x00200000u
#define DDBLT_ZBUFFERSRCCONSTOVERRIDE 0x00400000u
#define DDBLT_ZBUFFERSRCOVERRIDE 0x00800000u
// Not the same bit as DDLOCK_WAIT or DDFLIP_WAIT, which are both 1. Passing one of those to Blt
// would mean DDBLT_ALPHADEST instead.
#define DDBLT_WAIT 0x01000000u
#define DDBLT_DEPTHFILL 0x02000000u
// DDBLTFX.dwDDFX
#define DDBLTFX_MIRRORLEFTRIGHT 0x00000002u
// Read from dwDDFX when DDBLT_DDFX is among the blit flags. Both mirrors together (0x6) turn the
// picture by 180 degrees.
#define DDBLTFX_MIRRORUPDOWN 0x00000004u

// Lock flags.
#define DDLOCK_WAIT 0x00000001u
#define DDLOCK_READONLY 0x00000010u
#define DDLOCK_WRITEONLY 0x00000020u
#define DDLOCK_NOSYSLOCK 0x00000800u

// Colour-key kinds.
#define DDCKEY_COLORSPACE 0x00000001u
#define DDCKEY_DESTBLT 0x00000002u
// These kinds are numbered apart from the DDBLT_ key flags: SetColorKey takes DDCKEY_SRCBLT, while
// the blit that uses the key takes DDBLT_KEYSRC.
#define DDCKEY_SRCBLT 0x00000008u

// Cooperative levels.
#define DDSCL_FULLSCREEN 0x00000001u
#define DDSCL_ALLOWREBOOT 0x00000002u
#define DDSCL_NOWINDOWCHANGES 0x00000004u
#define DDSCL_NORMAL 0x00000008u
// DirectDraw expects this together with DDSCL_FULLSCREEN, giving 0x11; DDSCL_NORMAL is the
// windowed alternative.
#define DDSCL_EXCLUSIVE 0x00000010u

// Flip flags.
#define DDFLIP_WAIT 0x00000001u

extern const IID IID_IDirectDraw;
extern const IID IID_IDirectDraw2;
extern const IID IID_IDirectDraw4;
extern const IID IID_IDirectDrawSurface;
extern const IID IID_IDirectDrawSurface2;
extern const IID IID_IDirectDrawSurface3;
extern const IID IID_IDirectDrawSurface4;
extern const IID IID_IDirectDrawClipper;

struct IDirectDrawClipper : IUnknown {
    virtual HRESULT GetHWnd(HWND* window) = 0;
    // Binds the clipper to a window (flags must be 0); blits through it are clipped.
    virtual HRESULT SetHWnd(DWORD flags, HWND window) = 0;
};

// The order of the virtual methods fixes the vtable, so implementers and callers must be built
// against the same declarations. Interfaces handed out through an out parameter carry a reference
// that the caller releases, as COM requires.
struct IDirectDrawSurface : IUnknown {
    virtual HRESULT AddAttachedSurface(IDirectDrawSurface* surface) = 0;
    virtual HRESULT Blt(LPRECT destination, IDirectDrawSurface* source, LPRECT sourceRect, DWORD flags,
                        DDBLTFX* fx) = 0;
    virtual HRESULT Flip(IDirectDrawSurface* target, DWORD flags) = 0;
    virtual HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) = 0;
    virtual HRESULT GetClipper(IDirectDrawClipper** out) = 0;
    virtual HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
    // A device context obtained here has to go back through ReleaseDC on the same surface.
    virtual HRESULT GetDC(HDC* out) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) = 0;
    virtual HRESULT IsLost() = 0;
    // Pairs with Unlock. The memory and its pitch come back in `desc`, and the pointer must not be
    // used after the unlock.
    virtual HRESULT Lock(LPRECT area, DDSURFACEDESC* desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;
    // Brings back the memory of a lost surface but not its picture, so the caller has to draw the
    // content again. It can fail as well, for example with DDERR_WRONGMODE.
    virtual HRESULT Restore() = 0;
    virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
    virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
    virtual HRESULT Unlock(LPVOID memory) = 0;
};

struct IDirectDrawSurface2 : IDirectDrawSurface {
    virtual HRESULT PageLock(DWORD flags) = 0;
    virtual HRESULT PageUnlock(DWORD flags) = 0;
};

// Adds no methods; it gives IID_IDirectDrawSurface3 a type of its own.
struct IDirectDrawSurface3 : IDirectDrawSurface2 {};

// Version 4: the 124-byte description, the four-word capabilities and rectangle unlocking.
struct IDirectDrawSurface4 : IUnknown {
    virtual HRESULT AddAttachedSurface(IDirectDrawSurface4* surface) = 0;
    virtual HRESULT Blt(LPRECT destination, IDirectDrawSurface4* source, LPRECT sourceRect, DWORD flags,
                        DDBLTFX* fx) = 0;
    virtual HRESULT Flip(IDirectDrawSurface4* target, DWORD flags) = 0;
    virtual HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface4** out) = 0;
    virtual HRESULT GetClipper(IDirectDrawClipper** out) = 0;
    virtual HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
    virtual HRESULT GetDC(HDC* out) = 0;
    virtual HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) = 0;
    virtual HRESULT IsLost() = 0;
    virtual HRESULT Lock(LPRECT area, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;
    virtual HRESULT Restore() = 0;
    virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
    virtual HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) = 0;
    // Takes the locked rectangle, not the memory pointer of version 1. A rectangle passed to the
    // version 1 method would still compile, since it converts to LPVOID.
    virtual HRESULT Unlock(LPRECT area) = 0;
    virtual HRESULT PageLock(DWORD flags) = 0;
    virtual HRESULT PageUnlock(DWORD flags) = 0;
};

struct IDirectDraw : IUnknown {
    virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** out, IUnknown* outer) = 0;
    // Takes the 108-byte description only.
    virtual HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, IUnknown* outer) = 0;
    virtual HRESULT GetDisplayMode(DDSURFACEDESC* desc) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits) = 0;
};

struct IDirectDraw2 : IDirectDraw {
    using IDirectDraw::SetDisplayMode;
    // An overload with its own vtable slot, not an override. The using declaration above keeps the
    // three-argument form callable through an IDirectDraw2 pointer, which this declaration would
    // otherwise hide.
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refreshRate, DWORD flags) = 0;
};

// Version 4: surfaces of the 124-byte description and interface version 4.
struct IDirectDraw4 : IUnknown {
    // This version does not derive from IDirectDraw, so a version 1 pointer is turned into this
    // one with QueryInterface and IID_IDirectDraw4, not with a cast.
    virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** out, IUnknown* outer) = 0;
    virtual HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** out, IUnknown* outer) = 0;
    virtual HRESULT GetDisplayMode(DDSURFACEDESC2* desc) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD refreshRate, DWORD flags) = 0;
};

// The module's entry points.
typedef BOOL (*LPDDENUMCALLBACKA)(GUID* guid, LPSTR description, LPSTR name, LPVOID context);
// As with the plain callback, returning FALSE ends the enumeration; this form also receives the
// monitor.
typedef BOOL (*LPDDENUMCALLBACKEXA)(GUID* guid, LPSTR description, LPSTR name, LPVOID context, HMONITOR monitor);
// An address looked up by export name is cast to these types, so the compiler cannot check the
// match; a changed export needs the same change here.
typedef HRESULT (*TKX_DirectDrawCreateProc)(GUID* guid, IDirectDraw** out, IUnknown* outer);
typedef HRESULT (*TKX_DirectDrawEnumerateAProc)(LPDDENUMCALLBACKA callback, LPVOID context);
typedef HRESULT (*TKX_DirectDrawEnumerateExAProc)(LPDDENUMCALLBACKEXA callback, LPVOID context, DWORD flags);

typedef IDirectDraw* LPDIRECTDRAW;
typedef IDirectDrawSurface* LPDIRECTDRAWSURFACE;
// Unrelated to LPDIRECTDRAWSURFACE as a type, so the compiler rejects mixing the two. These are
// plain pointers that release nothing by themselves.
typedef IDirectDrawSurface4* LPDIRECTDRAWSURFACE4;
typedef IDirectDrawClipper* LPDIRECTDRAWCLIPPER;
