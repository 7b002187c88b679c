// Inside the software DirectDraw: the DirectDraw object, its surfaces over GDI DIB sections
// and its clippers. Only platform/directx includes this.
#pragma once

#include <vector>

#include "platform/directx/DDraw.h"
#include "platform/directx/DirectX.h"
#include "platform/gdi/WinGdi.h"

namespace tkx::directx::detail {

// Objects alive, for the leak count.
void CountObject(int delta);

// A surface's pixel layout: RGB with masks, or a Z-buffer of `bits` bits.
struct Format {
    int bits = 32;
    DWORD r = 0xFF0000, g = 0x00FF00, b = 0x0000FF;
    bool zbuffer = false;
    DWORD ColorMask() const { return r | g | b; }
    bool operator==(const Format& o) const
    {
        return bits == o.bits && r == o.r && g == o.g && b == o.b && zbuffer == o.zbuffer;
    }
};
Format ModeFormat(int bits);

class Object;

class Clipper : public IDirectDrawClipper {
public:
    Clipper() { CountObject(1); }
    HRESULT QueryInterface(REFIID riid, void** out) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT GetHWnd(HWND* window) override;
    HRESULT SetHWnd(DWORD flags, HWND window) override;

protected:
    ~Clipper() override { CountObject(-1); }

private:
    ULONG m_refs = 1;
    HWND m_window = nullptr;
};

// A surface; its version-1 to version-3 interfaces are this object, version 4 the adapter
// `v4`, and both share one reference count.
class Surface : public IDirectDrawSurface3 {
public:
    struct V4 : IDirectDrawSurface4 {
        Surface* s = nullptr;
        HRESULT QueryInterface(REFIID riid, void** out) override { return s->QueryInterface(riid, out); }
        ULONG AddRef() override { return s->AddRef(); }
        ULONG Release() override { return s->Release(); }
        HRESULT AddAttachedSurface(IDirectDrawSurface4* surface) override;
        HRESULT Blt(LPRECT d, IDirectDrawSurface4* src, LPRECT sr, DWORD flags, DDBLTFX* fx) override;
        HRESULT Flip(IDirectDrawSurface4* target, DWORD flags) override;
        HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface4** out) override;
        HRESULT GetClipper(IDirectDrawClipper** out) override { return s->GetClipper(out); }
        HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) override { return s->GetColorKey(flags, key); }
        HRESULT GetDC(HDC* out) override { return s->GetDC(out); }
        HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc) override;
        HRESULT IsLost() override { return s->IsLost(); }
        HRESULT Lock(LPRECT area, DDSURFACEDESC2* desc, DWORD flags, HANDLE event) override;
        HRESULT ReleaseDC(HDC dc) override { return s->ReleaseDC(dc); }
        HRESULT Restore() override { return s->Restore(); }
        HRESULT SetClipper(IDirectDrawClipper* clipper) override { return s->SetClipper(clipper); }
        HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override { return s->SetColorKey(flags, key); }
        HRESULT Unlock(LPRECT area) override;
        HRESULT PageLock(DWORD flags) override { return s->PageLock(flags); }
        HRESULT PageUnlock(DWORD flags) override { return s->PageUnlock(flags); }
    };

    // The surface behind any of its interfaces, or null for another object.
    static Surface* From(IUnknown* any);

    // Pixels of the size and format; `fromMode`: the format is the display mode's.
    Surface(Object* owner, int width, int height, const Format& format, bool fromMode, DWORD caps);
    // Zero when the pixel memory could not be had.
    bool HasMemory() const { return m_bits != nullptr; }

    HRESULT QueryInterface(REFIID riid, void** out) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT AddAttachedSurface(IDirectDrawSurface* surface) override { return Attach(From(surface)); }
    HRESULT Blt(LPRECT d, IDirectDrawSurface* src, LPRECT sr, DWORD flags, DDBLTFX* fx) override;
    HRESULT Flip(IDirectDrawSurface* target, DWORD flags) override;
    HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) override;
    HRESULT GetClipper(IDirectDrawClipper** out) override;
    HRESULT GetColorKey(DWORD flags, DDCOLORKEY* key) override;
    HRESULT GetDC(HDC* out) override;
    HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override;
    HRESULT IsLost() override { return m_lost ? DDERR_SURFACELOST : DD_OK; }
    HRESULT Lock(LPRECT area, DDSURFACEDESC* desc, DWORD flags, HANDLE event) override;
    HRESULT ReleaseDC(HDC dc) override;
    HRESULT Restore() override;
    HRESULT SetClipper(IDirectDrawClipper* clipper) override;
    HRESULT SetColorKey(DWORD flags, DDCOLORKEY* key) override;
    HRESULT Unlock(LPVOID memory) override;
    HRESULT PageLock(DWORD flags) override;
    HRESULT PageUnlock(DWORD flags) override;

    // Shared by both interface versions.
    HRESULT Attach(Surface* surface);
    HRESULT BltFrom(LPRECT d, Surface* src, bool foreignSource, LPRECT sr, DWORD flags, DDBLTFX* fx);
    HRESULT FlipTo(Surface* target, bool foreignTarget, DWORD flags);
    Surface* FindAttached(DWORD caps);
    // The description's common part (flags, size, pitch, format, keys, caps) and a lock.
    void Describe(DWORD* flags, DWORD* height, DWORD* width, LONG* pitch, DDCOLORKEY* srcKey, DDPIXELFORMAT* format,
                  DWORD* caps, DWORD* backBuffers) const;
    HRESULT LockArea(LPRECT area, LPVOID* memory);
    HRESULT UnlockArea(const RECT* area, LPVOID memory, bool byPointer);

    // The test switches.
    void Lose(int failedRestores, HRESULT restoreCode);
    // The display mode changed: surfaces of the mode's format are lost and need the old mode.
    void ModeChanged(int bits);
    void Inject(Call which, int calls, HRESULT code);
    int Count(Call which) const { return m_counts[static_cast<int>(which)]; }
    // Counts the call and answers an injected failure, or 0 to go on.
    HRESULT Injected(Call which);

    V4 v4;

protected:
    ~Surface() override;

private:
    void FreeMemory();
    bool MakeMemory();
    BYTE* Pixel(int x, int y) const { return m_bits + static_cast<ptrdiff_t>(y) * m_pitch + x * (m_format.bits / 8); }
    bool Busy() const { return m_locked || m_dc != nullptr; }

    ULONG m_refs = 1;
    Object* m_owner;
    int m_width, m_height;
    Format m_format;
    bool m_fromMode;
    int m_modeBits;
    DWORD m_caps;
    HBITMAP m_section = nullptr;
    std::vector<BYTE> m_zmemory;  // Z-buffers keep plain memory
    BYTE* m_bits = nullptr;
    LONG m_pitch = 0;
    bool m_lost = false;
    bool m_wrongMode = false;
    int m_failedRestores = 0;
    HRESULT m_restoreCode = DD_OK;
    bool m_locked = false;
    BYTE* m_lockedMemory = nullptr;
    RECT m_lockedArea = {0, 0, 0, 0};
    HDC m_dc = nullptr;
    HGDIOBJ m_dcPrevious = nullptr;
    bool m_hasSrcKey = false, m_hasDestKey = false;
    DDCOLORKEY m_srcKey = {0, 0}, m_destKey = {0, 0};
    IDirectDrawClipper* m_clipper = nullptr;
    std::vector<Surface*> m_attached;  // one reference each
    int m_pageLocks = 0;
    struct Injection {
        int calls = 0;
        HRESULT code = DD_OK;
    } m_injected[5];
    int m_counts[5] = {0, 0, 0, 0, 0};

    friend class Object;
};

// The DirectDraw object: version 1 and 2 interfaces are this object, version 4 the adapter.
class Object : public IDirectDraw2 {
public:
    struct V4 : IDirectDraw4 {
        Object* o = nullptr;
        HRESULT QueryInterface(REFIID riid, void** out) override { return o->QueryInterface(riid, out); }
        ULONG AddRef() override { return o->AddRef(); }
        ULONG Release() override { return o->Release(); }
        HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** out, IUnknown* outer) override
        {
            return o->CreateClipper(flags, out, outer);
        }
        HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** out, IUnknown* outer) override;
        HRESULT GetDisplayMode(DDSURFACEDESC2* desc) override;
        HRESULT RestoreDisplayMode() override { return o->RestoreDisplayMode(); }
        HRESULT SetCooperativeLevel(HWND window, DWORD flags) override { return o->SetCooperativeLevel(window, flags); }
        HRESULT SetDisplayMode(DWORD w, DWORD h, DWORD bits, DWORD, DWORD) override
        {
            return o->SetDisplayMode(w, h, bits);
        }
    };

    Object();

    HRESULT QueryInterface(REFIID riid, void** out) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** out, IUnknown* outer) override;
    HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, IUnknown* outer) override;
    HRESULT GetDisplayMode(DDSURFACEDESC* desc) override;
    HRESULT RestoreDisplayMode() override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits, DWORD, DWORD) override
    {
        return SetDisplayMode(width, height, bits);
    }

    // What both CreateSurface versions ask for, from either description.
    struct Request {
        DWORD flags = 0, width = 0, height = 0, caps = 0, backBuffers = 0, zbits = 0;
        DDPIXELFORMAT format{};
    };
    HRESULT Create(const Request& request, Surface** out);
    void SurfaceGone(Surface* surface);
    int ModeBits() const { return m_bits; }

    V4 v4;

protected:
    ~Object() override;

private:
    void ChangeMode(int width, int height, int bits);

    ULONG m_refs = 1;
    HWND m_window = nullptr;
    DWORD m_level = 0;
    int m_width, m_height, m_bits;
    int m_desktopWidth, m_desktopHeight, m_desktopBits;
    Surface* m_primary = nullptr;       // not held
    std::vector<Surface*> m_surfaces;  // every surface alive, not held
};

}  // namespace tkx::directx::detail
