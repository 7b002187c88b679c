// The software DirectDraw's surfaces: pixel memory in GDI DIB sections (so that GetDC gives a
// DC of our GDI over the very pixels), locks, colour keys, attachments, flips and blits with
// colour fills, raster operations, colour keys, stretching and mirroring.
#include "platform/directx/SoftSurface.h"

#include <algorithm>
#include <cstring>

namespace tkx::directx::detail {

namespace {

// Only these eight codes are emulated. BltFrom sorts them into those that read a source and those
// that do not, and answers DDERR_NORASTEROPHW for any other code.
const DWORD ROP_SRCCOPY = 0x00CC0020, ROP_SRCPAINT = 0x00EE0086, ROP_SRCAND = 0x008800C6,
            ROP_SRCINVERT = 0x00660046, ROP_NOTSRCCOPY = 0x00330008, ROP_BLACKNESS = 0x00000042,
            ROP_WHITENESS = 0x00FF0062, ROP_DSTINVERT = 0x00550009;

// Flags this DirectDraw has no emulation for.
const DWORD kAlphaFlags = 0x000001FFu;
const DWORD kZFlags = DDBLT_ZBUFFER | DDBLT_ZBUFFERDESTCONSTOVERRIDE | DDBLT_ZBUFFERDESTOVERRIDE |
                      DDBLT_ZBUFFERSRCCONSTOVERRIDE | DDBLT_ZBUFFERSRCOVERRIDE | DDBLT_DEPTHFILL;
// A flag outside this set is a caller error (DDERR_INVALIDPARAMS). The alpha, Z and rotation flags
// are inside it so that BltFrom can refuse them with their own "no hardware" codes. DDBLT_ASYNC
// and DDBLT_WAIT are accepted without effect, since the blit is finished before the call returns.
const DWORD kKnownFlags = kAlphaFlags | kZFlags | DDBLT_ASYNC | DDBLT_COLORFILL | DDBLT_DDFX | DDBLT_DDROPS |
                          DDBLT_KEYDEST | DDBLT_KEYDESTOVERRIDE | DDBLT_KEYSRC | DDBLT_KEYSRCOVERRIDE | DDBLT_ROP |
                          DDBLT_ROTATIONANGLE | DDBLT_WAIT;

// Assembles a little-endian pixel byte by byte, so 24-bit pixels need no alignment and no byte
// past the pixel is read. The bytes 0x34 0x12 at 16 bits give 0x1234. Any depth other than 16 or
// 24 is read as four bytes.
DWORD ReadPixel(const BYTE* p, int bits)
{
    switch (bits) {
    case 16: return static_cast<DWORD>(p[0] | (p[1] << 8));
    case 24: return static_cast<DWORD>(p[0] | (p[1] << 8) | (p[2] << 16));
    // Each byte is widened to DWORD before the shift, because a top byte of 0x80 or more shifted
    // by 24 would not fit in a signed int.
    default: return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
                    (static_cast<DWORD>(p[3]) << 24);
    }
}

// Writes exactly 2, 3 or 4 bytes. At 24 bits a fourth byte would spill into the next pixel or past
// the end of the row.
void WritePixel(BYTE* p, int bits, DWORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    if (bits >= 24)
        p[2] = static_cast<BYTE>(v >> 16);
    if (bits == 32)
        p[3] = static_cast<BYTE>(v >> 24);
}

// 32 bits is a separate case because shifting a 32-bit value by 32 is undefined. 16 gives 0xFFFF
// and 24 gives 0xFFFFFF.
DWORD AllBits(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

// Compares the whole pixel as one number, with both ends included, not channel by channel. A key
// whose low and high are equal matches exactly one value.
bool Matches(const DDCOLORKEY& key, DWORD v) { return v >= key.dwColorSpaceLowValue && v <= key.dwColorSpaceHighValue; }

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// An empty or inverted rectangle counts as outside, so callers that pass this test have a width
// and height of at least 1. The right and bottom edges are exclusive and may equal the surface
// size.
bool Within(const RECT& r, int width, int height)
{
    return !IsEmpty(r) && r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}

// Clips the destination to (0, 0, width, height) and moves the source with it, scaled by the
// ratio of the two rectangles; false when nothing is left.
bool ClipScaled(RECT& d, RECT& s, int width, int height)
{
    // Example: d = (-10, 0, 30, 40) with s = (0, 0, 20, 20) on a 100 x 100 surface. c becomes (0,
    // 0, 30, 40). The 10 columns cut off on the left are 10 * 20 / 40 = 5 source columns, so the
    // source becomes (5, 0, 20, 20).
    RECT c = {std::max<LONG>(d.left, 0), std::max<LONG>(d.top, 0), std::min<LONG>(d.right, width),
              std::min<LONG>(d.bottom, height)};
    if (IsEmpty(c))
        return false;
    // These are divisors below, so the caller must pass a non-empty destination; BltFrom checks
    // that first. The 64-bit type keeps the products of offset and size from overflowing.
    int64_t dw = int64_t(d.right) - d.left, dh = int64_t(d.bottom) - d.top;
    int64_t sw = int64_t(s.right) - s.left, sh = int64_t(s.bottom) - s.top;
    RECT n = {static_cast<LONG>(s.left + (c.left - d.left) * sw / dw), static_cast<LONG>(s.top + (c.top - d.top) * sh / dh),
              static_cast<LONG>(s.left + (c.right - d.left) * sw / dw),
              static_cast<LONG>(s.top + (c.bottom - d.top) * sh / dh)};
    if (IsEmpty(n))
        return false;
    // Both rectangles are replaced only here, after n has been worked out from the old d and s. On
    // a false return they are untouched.
    d = c;
    s = n;
    return true;
}

}  // namespace

Format ModeFormat(int bits)
{
    Format f;
    f.bits = bits;
    // 16 bits gets the 5-6-5 layout. Other depths keep the masks that Format starts with.
    if (bits == 16) {
        f.r = 0xF800;
        f.g = 0x07E0;
        f.b = 0x001F;
    }
    return f;
}

// ---- clipper

HRESULT Clipper::QueryInterface(REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IDirectDrawClipper))
        return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IDirectDrawClipper*>(this);
    return S_OK;
}

ULONG Clipper::Release()
{
    // The count is kept in a local because the member is gone once the object has deleted itself.
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT Clipper::GetHWnd(HWND* window)
{
    if (!window)
        return DDERR_INVALIDPARAMS;
    *window = m_window;
    return DD_OK;
}

HRESULT Clipper::SetHWnd(DWORD flags, HWND window)
{
    if (flags != 0)
        return DDERR_INVALIDPARAMS;
    // BltFrom asks only whether a clipper is attached and clips to the surface's own bounds, not
    // to this window.
    m_window = window;
    return DD_OK;
}

// ---- surface

Surface* Surface::From(IUnknown* any)
{
    if (!any)
        return nullptr;
    if (auto* s = dynamic_cast<Surface*>(any))
        return s;
    if (auto* v = dynamic_cast<Surface::V4*>(any))
        return v->s;
    return nullptr;
}

Surface::Surface(Object* owner, int width, int height, const Format& format, bool fromMode, DWORD caps)
    : m_owner(owner), m_width(width), m_height(height), m_format(format), m_fromMode(fromMode),
      m_modeBits(owner->ModeBits()), m_caps(caps)
{
    CountObject(1);
    // The inner version 4 object needs this back pointer before its first use, as its methods
    // reach the surface through it.
    v4.s = this;
    // The surface keeps its owner alive. The destructor gives this reference back as one of its
    // last steps.
    m_owner->AddRef();
    MakeMemory();
}

Surface::~Surface()
{
    // A DC that was never released still has the DIB section selected, and GDI does not delete a
    // bitmap that is selected into a DC. The DC therefore has to go before FreeMemory.
    if (m_dc) {
        SelectObject(m_dc, m_dcPrevious);
        DeleteDC(m_dc);
    }
    // Gives back the one reference that the surface holds on each attachment, such as the one
    // Attach takes.
    for (Surface* s : m_attached)
        s->Release();
    if (m_clipper)
        m_clipper->Release();
    FreeMemory();
    // The owner must be told before its reference is dropped, because that Release may destroy it.
    m_owner->SurfaceGone(this);
    m_owner->Release();
    CountObject(-1);
}

// Z-buffers live in a plain byte vector and colour surfaces in a DIB section. Both pad rows to 4
// bytes, so the rest of the code needs only m_bits and m_pitch. Returns false, with no section
// kept, when GDI cannot create the bitmap.
bool Surface::MakeMemory()
{
    if (m_format.zbuffer) {
        // Rounds the row up to a multiple of 4: 101 pixels of 16 bits are 202 bytes, and (202 + 3)
        // & ~3 gives 204.
        m_pitch = static_cast<LONG>((static_cast<int64_t>(m_width) * (m_format.bits / 8) + 3) & ~int64_t(3));
        m_zmemory.assign(static_cast<size_t>(m_pitch) * static_cast<size_t>(m_height), 0);
        m_bits = m_zmemory.data();
        return true;
    }
    // BI_BITFIELDS expects the three colour masks directly behind the header, which is how this
    // struct lays them out.
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = m_width;
    info.header.biHeight = -m_height;  // rows top-down, as DirectDraw lays them out
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(m_format.bits);
    // A 24-bit DIB has a fixed channel layout and takes no masks, so it has to be BI_RGB.
    info.header.biCompression = m_format.bits == 24 ? BI_RGB : BI_BITFIELDS;
    info.masks[0] = m_format.r;
    info.masks[1] = m_format.g;
    info.masks[2] = m_format.b;
    void* bits = nullptr;
    m_section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_section || !bits) {
        if (m_section)
            DeleteObject(m_section);
        m_section = nullptr;
        return false;
    }
    // The pixels belong to the section and go away with it; m_bits is never freed by itself.
    m_bits = static_cast<BYTE*>(bits);
    // GDI's own row size, which must agree with the section: 5 pixels of 24 bits are 120 bits,
    // (120 + 31) / 32 = 4 DWORDs, so 16 bytes.
    m_pitch = static_cast<LONG>(((static_cast<int64_t>(m_width) * m_format.bits + 31) / 32) * 4);
    return true;
}

void Surface::FreeMemory()
{
    if (m_section)
        DeleteObject(m_section);
    m_section = nullptr;
    m_zmemory.clear();
    // m_bits pointed into the section or the vector, both of which have just been given up.
    m_bits = nullptr;
}

HRESULT Surface::QueryInterface(REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Versions 1 to 3 and IUnknown share one pointer, since each version only adds methods after
    // the earlier ones. Asking for IUnknown here gives the same address each time, as COM identity
    // requires.
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IDirectDrawSurface) ||
        IsEqualGUID(riid, IID_IDirectDrawSurface2) || IsEqualGUID(riid, IID_IDirectDrawSurface3)) {
        AddRef();
        *out = static_cast<IDirectDrawSurface3*>(this);
        return S_OK;
    }
    // Version 4 has different method signatures, so it is a separate inner object. The reference
    // is still counted on the surface that contains it.
    if (IsEqualGUID(riid, IID_IDirectDrawSurface4)) {
        AddRef();
        *out = static_cast<IDirectDrawSurface4*>(&v4);
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG Surface::Release()
{
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

// Counts a call and decides whether it is to fail. A failure armed for this particular call is
// used up before one armed for Call::Any, and one call uses at most one of them. After
// Inject(Call::Blt, 2, code), two blits return code and the third runs normally. Callers must ask
// this before they change any state.
HRESULT Surface::Injected(Call which)
{
    ++m_counts[static_cast<int>(which)];
    ++m_counts[static_cast<int>(Call::Any)];
    for (Call c : {which, Call::Any}) {
        Injection& i = m_injected[static_cast<int>(c)];
        if (i.calls > 0) {
            --i.calls;
            return i.code;
        }
    }
    return DD_OK;
}

void Surface::Inject(Call which, int calls, HRESULT code) { m_injected[static_cast<int>(which)] = {calls, code}; }

// Simulates a lost surface: the next failedRestores calls of Restore return restoreCode before one
// can succeed. Attached back buffers are lost along with it, while attached Z-buffers are not.
void Surface::Lose(int failedRestores, HRESULT restoreCode)
{
    m_lost = true;
    m_failedRestores = failedRestores;
    m_restoreCode = restoreCode;
    for (Surface* s : m_attached)
        if (s->m_caps & DDSCAPS_BACKBUFFER)
            s->Lose(failedRestores, restoreCode);
}

void Surface::ModeChanged(int bits)
{
    m_lost = true;
    // Only a surface that took its format from the display mode depends on the depth. One made at
    // 16 bits is marked here when the mode goes to 32, while a surface with a format of its own is
    // merely lost.
    m_wrongMode = m_fromMode && bits != m_modeBits;
}

// The attachment is kept with a reference that the destructor releases, so the caller may drop its
// own. Back buffers do not come in this way, because anything but a Z-buffer is refused.
HRESULT Surface::Attach(Surface* surface)
{
    if (!surface)
        return DDERR_INVALIDOBJECT;
    if (std::find(m_attached.begin(), m_attached.end(), surface) != m_attached.end())
        return DDERR_SURFACEALREADYATTACHED;
    // Only Z-buffers of the same size attach to another surface.
    if (!surface->m_format.zbuffer || surface == this || surface->m_width != m_width || surface->m_height != m_height)
        return DDERR_CANNOTATTACHSURFACE;
    surface->AddRef();
    m_attached.push_back(surface);
    return DD_OK;
}

// Returns the first attachment that shares at least one bit with caps; it need not have them all,
// and caps of 0 finds nothing. No reference is added, so a method that hands the result to a
// client must call AddRef.
Surface* Surface::FindAttached(DWORD caps)
{
    for (Surface* s : m_attached)
        if (s->m_caps & caps)
            return s;
    return nullptr;
}

HRESULT Surface::GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out)
{
    if (!caps || !out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    Surface* s = FindAttached(caps->dwCaps);
    if (!s)
        return DDERR_NOTFOUND;
    s->AddRef();
    *out = s;
    return DD_OK;
}

HRESULT Surface::FlipTo(Surface* target, bool foreignTarget, DWORD)
{
    if (foreignTarget)
        return DDERR_INVALIDOBJECT;
    if (!(m_caps & DDSCAPS_FLIP) || !(m_caps & DDSCAPS_FRONTBUFFER))
        return DDERR_NOTFLIPPABLE;
    // Without a target the first attached back buffer is used. A named target must be among the
    // attachments.
    Surface* back = target ? target : FindAttached(DDSCAPS_BACKBUFFER);
    if (!back || std::find(m_attached.begin(), m_attached.end(), back) == m_attached.end())
        return DDERR_INVALIDPARAMS;
    if (m_lost || back->m_lost)
        return DDERR_SURFACELOST;
    // A client holding a lock has a raw pointer into the pixels, which the swap below would move
    // to the other surface.
    if (Busy() || back->Busy())
        return DDERR_SURFACEBUSY;
    // The pixels change places while the Surface objects stay, so a client's front and back
    // pointers keep their roles after a flip. Pitch and size are not exchanged, so both surfaces
    // must have the same layout.
    std::swap(m_section, back->m_section);
    std::swap(m_bits, back->m_bits);
    return DD_OK;
}

HRESULT Surface::Flip(IDirectDrawSurface* target, DWORD flags)
{
    // The second argument tells a null target, which means the default back buffer, from a target
    // that is not one of our surfaces.
    return FlipTo(From(target), target && !From(target), flags);
}

HRESULT Surface::GetClipper(IDirectDrawClipper** out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = m_clipper;
    if (!m_clipper)
        return DDERR_NOCLIPPERATTACHED;
    m_clipper->AddRef();
    return DD_OK;
}

HRESULT Surface::SetClipper(IDirectDrawClipper* clipper)
{
    // The new clipper is referenced before the old one is released. Setting the same clipper again
    // could otherwise destroy it in between.
    if (clipper)
        clipper->AddRef();
    if (m_clipper)
        m_clipper->Release();
    m_clipper = clipper;
    return DD_OK;
}

HRESULT Surface::GetColorKey(DWORD flags, DDCOLORKEY* key)
{
    if (!key)
        return DDERR_INVALIDPARAMS;
    if (flags == DDCKEY_SRCBLT) {
        if (!m_hasSrcKey)
            return DDERR_NOCOLORKEY;
        *key = m_srcKey;
        return DD_OK;
    }
    if (flags == DDCKEY_DESTBLT) {
        if (!m_hasDestKey)
            return DDERR_NOCOLORKEY;
        *key = m_destKey;
        return DD_OK;
    }
    return DDERR_INVALIDPARAMS;
}

HRESULT Surface::SetColorKey(DWORD flags, DDCOLORKEY* key)
{
    // DDCKEY_COLORSPACE only says that the key is a range, so it is taken off before the kind is
    // compared. Asking for both kinds in one call is refused.
    DWORD kind = flags & ~DDCKEY_COLORSPACE;
    if (kind != DDCKEY_SRCBLT && kind != DDCKEY_DESTBLT)
        return DDERR_INVALIDPARAMS;
    bool& has = kind == DDCKEY_SRCBLT ? m_hasSrcKey : m_hasDestKey;
    DDCOLORKEY& k = kind == DDCKEY_SRCBLT ? m_srcKey : m_destKey;
    // A null key removes the colour key of that kind.
    if (!key) {
        has = false;
        return DD_OK;
    }
    k = *key;
    // A single colour unless a range is asked for.
    if (!(flags & DDCKEY_COLORSPACE))
        k.dwColorSpaceHighValue = k.dwColorSpaceLowValue;
    has = true;
    return DD_OK;
}

// Fills the fields that both descriptor versions have, through pointers so that one body serves
// the two layouts. It overwrites *flags, so callers must add flags of their own after this call,
// as GetSurfaceDesc and Lock do.
void Surface::Describe(DWORD* flags, DWORD* height, DWORD* width, LONG* pitch, DDCOLORKEY* srcKey,
                       DDPIXELFORMAT* format, DWORD* caps, DWORD* backBuffers) const
{
    *flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    *height = static_cast<DWORD>(m_height);
    *width = static_cast<DWORD>(m_width);
    *pitch = m_pitch;
    *format = DDPIXELFORMAT{};
    format->dwSize = sizeof(DDPIXELFORMAT);
    // Set for Z-buffers too, because this field shares its storage with the Z depth in
    // DDPIXELFORMAT.
    format->dwRGBBitCount = static_cast<DWORD>(m_format.bits);
    if (m_format.zbuffer) {
        format->dwFlags = DDPF_ZBUFFER;
    } else {
        format->dwFlags = DDPF_RGB;
        format->dwRBitMask = m_format.r;
        format->dwGBitMask = m_format.g;
        format->dwBBitMask = m_format.b;
    }
    if (m_hasSrcKey) {
        *flags |= DDSD_CKSRCBLT;
        *srcKey = m_srcKey;
    }
    *caps = m_caps;
    *backBuffers = 0;
    for (Surface* s : m_attached)
        if (s->m_caps & DDSCAPS_BACKBUFFER)
            ++*backBuffers;
    if (*backBuffers)
        *flags |= DDSD_BACKBUFFERCOUNT;
}

HRESULT Surface::GetSurfaceDesc(DDSURFACEDESC* desc)
{
    // dwSize is how DirectDraw recognises the structure version. A wrong size is refused before
    // anything is written, since the caller's memory might be smaller.
    if (!desc || desc->dwSize != TKX_DDSURFACEDESC_SIZE)
        return DDERR_INVALIDPARAMS;
    *desc = DDSURFACEDESC{};
    desc->dwSize = TKX_DDSURFACEDESC_SIZE;
    Describe(&desc->dwFlags, &desc->dwHeight, &desc->dwWidth, &desc->lPitch, &desc->ddckCKSrcBlt,
             &desc->ddpfPixelFormat, &desc->ddsCaps.dwCaps, &desc->dwBackBufferCount);
    if (m_format.zbuffer) {
        desc->dwFlags |= DDSD_ZBUFFERBITDEPTH;
        desc->dwZBufferBitDepth = static_cast<DWORD>(m_format.bits);
    }
    return DD_OK;
}

// The common part of both Lock versions. The area must be non-empty and lie wholly inside the
// surface; null means all of it. The area and pointer are remembered so that UnlockArea can check
// them.
HRESULT Surface::LockArea(LPRECT area, LPVOID* memory)
{
    if (HRESULT hr = Injected(Call::Lock))
        return hr;
    if (m_lost)
        return DDERR_SURFACELOST;
    if (Busy())
        return DDERR_SURFACEBUSY;
    RECT r = area ? *area : RECT{0, 0, m_width, m_height};
    if (!Within(r, m_width, m_height))
        return DDERR_INVALIDRECT;
    m_locked = true;
    m_lockedArea = r;
    m_lockedMemory = Pixel(r.left, r.top);
    *memory = m_lockedMemory;
    return DD_OK;
}

// Versions 1 to 3 unlock by the pointer they were given, version 4 by the rectangle. A null
// argument is accepted in either case. On a mismatch the surface stays locked.
HRESULT Surface::UnlockArea(const RECT* area, LPVOID memory, bool byPointer)
{
    if (!m_locked)
        return DDERR_NOTLOCKED;
    if (byPointer && memory && memory != m_lockedMemory)
        return DDERR_INVALIDPARAMS;
    // RECT is four LONGs with no padding, so comparing bytes compares the values. A lock of the
    // whole surface was stored as its full rectangle, so naming that rectangle here also matches.
    if (!byPointer && area && std::memcmp(area, &m_lockedArea, sizeof(RECT)) != 0)
        return DDERR_INVALIDRECT;
    m_locked = false;
    m_lockedMemory = nullptr;
    return DD_OK;
}

HRESULT Surface::Lock(LPRECT area, DDSURFACEDESC* desc, DWORD, HANDLE)
{
    // The descriptor is checked before LockArea; refusing it afterwards would leave the surface
    // locked.
    if (!desc || desc->dwSize != TKX_DDSURFACEDESC_SIZE)
        return DDERR_INVALIDPARAMS;
    LPVOID memory = nullptr;
    if (HRESULT hr = LockArea(area, &memory))
        return hr;
    // This clears the whole descriptor, so the surface pointer and its flag can only be filled in
    // afterwards.
    GetSurfaceDesc(desc);
    desc->dwFlags |= DDSD_LPSURFACE;
    desc->lpSurface = memory;
    return DD_OK;
}

HRESULT Surface::Unlock(LPVOID memory) { return UnlockArea(nullptr, memory, true); }

HRESULT Surface::GetDC(HDC* out)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if (HRESULT hr = Injected(Call::GetDC))
        return hr;
    if (m_lost)
        return DDERR_SURFACELOST;
    if (m_dc)
        return DDERR_DCALREADYCREATED;
    if (m_locked)
        return DDERR_SURFACEBUSY;
    // Z-buffers have no DIB section, so GDI has nothing to draw on.
    if (!m_section)
        return DDERR_CANTCREATEDC;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return DDERR_CANTCREATEDC;
    // The bitmap that was in the DC is kept, because it must be selected back before the DC is
    // deleted.
    m_dcPrevious = SelectObject(dc, m_section);
    m_dc = dc;
    *out = dc;
    return DD_OK;
}

HRESULT Surface::ReleaseDC(HDC dc)
{
    if (!m_dc)
        return DDERR_NODC;
    if (dc != m_dc)
        return DDERR_INVALIDPARAMS;
    // GDI batches its drawing. The flush makes sure it has reached the DIB memory before a lock or
    // blit touches the pixels directly.
    GdiFlush();
    SelectObject(m_dc, m_dcPrevious);
    DeleteDC(m_dc);
    m_dc = nullptr;
    m_dcPrevious = nullptr;
    return DD_OK;
}

// Failures come in a fixed order: an injected one, then those counted by Lose, then a wrong
// display mode. A surface that is not lost succeeds at once and keeps its content.
HRESULT Surface::Restore()
{
    if (HRESULT hr = Injected(Call::Restore))
        return hr;
    if (!m_lost)
        return DD_OK;
    if (m_failedRestores > 0) {
        --m_failedRestores;
        return m_restoreCode;
    }
    // The current mode is asked again, so going back to the old depth is enough. A surface made at
    // 16 bits fails here while the mode is 32 and can be restored once it is 16 again.
    if (m_wrongMode && m_owner->ModeBits() != m_modeBits)
        return DDERR_WRONGMODE;
    // The memory came back, its content did not.
    if (m_bits)
        std::memset(m_bits, 0xCD, static_cast<size_t>(m_pitch) * static_cast<size_t>(m_height));
    m_lost = m_wrongMode = false;
    for (Surface* s : m_attached)
        if (s->m_caps & DDSCAPS_BACKBUFFER)
            s->Restore();
    return DD_OK;
}

HRESULT Surface::PageLock(DWORD flags)
{
    if (flags != 0)
        return DDERR_INVALIDPARAMS;
    // Only a counter: nothing is pinned, but PageUnlock can report a call that has no matching
    // PageLock.
    ++m_pageLocks;
    return DD_OK;
}

HRESULT Surface::PageUnlock(DWORD flags)
{
    if (flags != 0)
        return DDERR_INVALIDPARAMS;
    if (m_pageLocks == 0)
        return DDERR_NOTPAGELOCKED;
    --m_pageLocks;
    return DD_OK;
}

HRESULT Surface::Blt(LPRECT d, IDirectDrawSurface* src, LPRECT sr, DWORD flags, DDBLTFX* fx)
{
    return BltFrom(d, From(src), src && !From(src), sr, flags, fx);
}

// The one blit behind both interface versions. All checks come first, in an order that decides
// which error a caller sees when several apply, and no pixel is written until they have passed.
// Then the rectangles are settled and clipped, the source is copied, and each destination pixel is
// computed in turn.
HRESULT Surface::BltFrom(LPRECT dRect, Surface* src, bool foreignSource, LPRECT sRect, DWORD flags, DDBLTFX* fx)
{
    if (HRESULT hr = Injected(Call::Blt))
        return hr;
    if (foreignSource)
        return DDERR_INVALIDOBJECT;
    if (flags & ~kKnownFlags)
        return DDERR_INVALIDPARAMS;
    // Lists the flags that make fx necessary. The tests below rely on this when they read fx
    // without a null check. DDBLT_KEYSRC and DDBLT_KEYDEST are not in it, as they use the keys
    // stored in the surfaces.
    bool needsFx = flags & (DDBLT_COLORFILL | DDBLT_DDFX | DDBLT_ROP | DDBLT_KEYSRCOVERRIDE | DDBLT_KEYDESTOVERRIDE |
                            DDBLT_ROTATIONANGLE | kAlphaFlags | kZFlags);
    if (needsFx && (!fx || fx->dwSize != sizeof(DDBLTFX)))
        return DDERR_INVALIDPARAMS;
    if (flags & kAlphaFlags)
        return DDERR_NOALPHAHW;
    if (flags & kZFlags)
        return DDERR_NOZBUFFERHW;
    if (flags & (DDBLT_ROTATIONANGLE | DDBLT_DDROPS))
        return DDERR_NOROTATIONHW;
    if (m_lost || (src && src->m_lost))
        return DDERR_SURFACELOST;
    if (Busy() || (src && src->Busy()))
        return DDERR_SURFACEBUSY;
    if (m_format.zbuffer || (src && src->m_format.zbuffer))
        return DDERR_INVALIDPIXELFORMAT;

    // The operation on each pixel: fill, raster operation or copy.
    DWORD rop = ROP_SRCCOPY;
    bool fill = flags & DDBLT_COLORFILL;
    if (flags & DDBLT_ROP) {
        rop = fx->dwROP;
        // These operations depend on the destination alone, so a source passed with them is
        // dropped below and its format and rectangle do not matter.
        bool sourceless = rop == ROP_BLACKNESS || rop == ROP_WHITENESS || rop == ROP_DSTINVERT;
        bool withSource = rop == ROP_SRCCOPY || rop == ROP_SRCPAINT || rop == ROP_SRCAND || rop == ROP_SRCINVERT ||
                          rop == ROP_NOTSRCCOPY;
        if (!sourceless && !withSource)
            return DDERR_NORASTEROPHW;
        if (withSource && !src)
            return DDERR_INVALIDPARAMS;
        if (sourceless)
            src = nullptr;
    }
    // A colour fill wins over a raster operation given with it, and a source passed to a fill is
    // not read.
    bool usesSource = !fill && src && !(rop == ROP_BLACKNESS || rop == ROP_WHITENESS || rop == ROP_DSTINVERT);
    if (!fill && !(flags & DDBLT_ROP) && !src)
        return DDERR_INVALIDPARAMS;
    // Pixels are copied as raw values with no conversion, so both formats must be equal.
    if (usesSource && !(src->m_format == m_format))
        return DDERR_INVALIDPIXELFORMAT;

    RECT d = dRect ? *dRect : RECT{0, 0, m_width, m_height};
    // Without a source, s is a copy of d, which gives ClipScaled a valid ratio of 1 to work with.
    RECT s = usesSource ? (sRect ? *sRect : RECT{0, 0, src->m_width, src->m_height}) : d;
    // The source must always lie inside its surface. Only the destination may reach out, and then
    // only with a clipper.
    if (IsEmpty(d) || (usesSource && !Within(s, src->m_width, src->m_height)))
        return DDERR_INVALIDRECT;
    if (!Within(d, m_width, m_height)) {
        // Only a clipper lets a blit reach past the surface; the source follows the clip.
        if (!m_clipper)
            return DDERR_INVALIDRECT;
        // A blit that is clipped away completely is a success that draws nothing.
        if (!ClipScaled(d, s, m_width, m_height))
            return DD_OK;
    }

    const int bits = m_format.bits, bytes = bits / 8;
    // valueMask covers all bits stored for a pixel, colorMask the bits given by the format's
    // ColorMask. Whiteness and the inverting operations use colorMask, so inversion leaves the
    // remaining bits as they were.
    const DWORD valueMask = AllBits(bits), colorMask = m_format.ColorMask();
    // DDBLT_KEYSRC on a source without a key has no effect, and every pixel is copied. An override
    // key in fx is used whether or not the surface has one, and takes precedence over it.
    bool srcKeyed = usesSource && (((flags & DDBLT_KEYSRC) && src->m_hasSrcKey) || (flags & DDBLT_KEYSRCOVERRIDE));
    DDCOLORKEY srcKey = (flags & DDBLT_KEYSRCOVERRIDE) ? fx->ddckSrcColorkey : (src ? src->m_srcKey : DDCOLORKEY{});
    bool destKeyed = ((flags & DDBLT_KEYDEST) && m_hasDestKey) || (flags & DDBLT_KEYDESTOVERRIDE);
    DDCOLORKEY destKey = (flags & DDBLT_KEYDESTOVERRIDE) ? fx->ddckDestColorkey : m_destKey;
    bool mirrorX = (flags & DDBLT_DDFX) && (fx->dwDDFX & DDBLTFX_MIRRORLEFTRIGHT);
    bool mirrorY = (flags & DDBLT_DDFX) && (fx->dwDDFX & DDBLTFX_MIRRORUPDOWN);

    const int dw = d.right - d.left, dh = d.bottom - d.top;
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    // A source that is this very surface is read from a copy, so no pixel is read after it
    // has been written.
    std::vector<BYTE> copy;
    const BYTE* sBase = nullptr;
    LONG sPitch = 0;
    // The copy is taken for every source, not only for this surface itself. It holds just the
    // source rectangle without row padding, so its pitch is sw * bytes and its first pixel is
    // index 0.
    if (usesSource) {
        sPitch = static_cast<LONG>(sw * bytes);
        copy.resize(static_cast<size_t>(sPitch) * static_cast<size_t>(sh));
        for (int y = 0; y < sh; ++y)
            std::memcpy(copy.data() + static_cast<size_t>(y) * sPitch, src->Pixel(s.left, s.top + y), sPitch);
        sBase = copy.data();
    }
    // Source pixels per destination pixel in 16.16 fixed point. Stretching 2 pixels to 4 gives a
    // step of 32768, and columns 0 to 3 read source columns 0, 0, 1, 1. The step is rounded down,
    // so the last index stays below sw. The nearest lower pixel is taken, without blending.
    const int64_t stepX = usesSource ? (int64_t(sw) << 16) / dw : 0;
    const int64_t stepY = usesSource ? (int64_t(sh) << 16) / dh : 0;
    const DWORD fillValue = fill ? (fx->dwFillColor & valueMask) : 0;
    for (int j = 0; j < dh; ++j) {
        BYTE* row = Pixel(d.left, d.top + j);
        const BYTE* srow = nullptr;
        if (usesSource) {
            int sy = static_cast<int>((j * stepY) >> 16);
            // Mirroring turns the index round inside the source rectangle: with sh = 4, row 0
            // reads row 3.
            if (mirrorY)
                sy = sh - 1 - sy;
            srow = sBase + static_cast<ptrdiff_t>(sy) * sPitch;
        }
        for (int i = 0; i < dw; ++i) {
            BYTE* p = row + i * bytes;
            DWORD old = ReadPixel(p, bits);
            // A destination key lets the blit write only where the existing pixel matches. This is
            // the reverse of the source key below, whose matching pixels are skipped.
            if (destKeyed && !Matches(destKey, old & valueMask))
                continue;
            DWORD v;
            if (fill) {
                v = fillValue;
            } else if (!usesSource) {
                // The destination-only operations; old ^ colorMask is what remains for
                // ROP_DSTINVERT.
                v = rop == ROP_BLACKNESS ? 0 : rop == ROP_WHITENESS ? colorMask : (old ^ colorMask);
            } else {
                int sx = static_cast<int>((i * stepX) >> 16);
                if (mirrorX)
                    sx = sw - 1 - sx;
                DWORD sv = ReadPixel(srow + sx * bytes, bits) & valueMask;
                if (srcKeyed && Matches(srcKey, sv))
                    continue;
                switch (rop) {
                case ROP_SRCPAINT: v = old | sv; break;
                case ROP_SRCAND: v = old & sv; break;
                case ROP_SRCINVERT: v = old ^ sv; break;
                case ROP_NOTSRCCOPY: v = sv ^ colorMask; break;
                default: v = sv; break;
                }
            }
            WritePixel(p, bits, v & valueMask);
        }
    }
    return DD_OK;
}

// ---- version 4

HRESULT Surface::V4::AddAttachedSurface(IDirectDrawSurface4* surface) { return s->Attach(From(surface)); }

HRESULT Surface::V4::Blt(LPRECT d, IDirectDrawSurface4* src, LPRECT sr, DWORD flags, DDBLTFX* fx)
{
    return s->BltFrom(d, From(src), src && !From(src), sr, flags, fx);
}

// As in the older interface, a null target picks the default back buffer and a foreign one is
// refused by FlipTo.
HRESULT Surface::V4::Flip(IDirectDrawSurface4* target, DWORD flags)
{
    return s->FlipTo(From(target), target && !From(target), flags);
}

HRESULT Surface::V4::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface4** out)
{
    if (!caps || !out)
        return DDERR_INVALIDPARAMS;
    *out = nullptr;
    Surface* found = s->FindAttached(caps->dwCaps);
    if (!found)
        return DDERR_NOTFOUND;
    // The client receives the inner version 4 object, but the reference is taken on the surface
    // that contains it and keeps both alive.
    found->AddRef();
    *out = &found->v4;
    return DD_OK;
}

HRESULT Surface::V4::GetSurfaceDesc(DDSURFACEDESC2* desc)
{
    if (!desc || desc->dwSize != TKX_DDSURFACEDESC2_SIZE)
        return DDERR_INVALIDPARAMS;
    *desc = DDSURFACEDESC2{};
    desc->dwSize = TKX_DDSURFACEDESC2_SIZE;
    // DDSURFACEDESC2 has no Z depth field of its own, so the depth of a Z-buffer is given only in
    // the pixel format.
    s->Describe(&desc->dwFlags, &desc->dwHeight, &desc->dwWidth, &desc->lPitch, &desc->ddckCKSrcBlt,
                &desc->ddpfPixelFormat, &desc->ddsCaps.dwCaps, &desc->dwBackBufferCount);
    return DD_OK;
}

HRESULT Surface::V4::Lock(LPRECT area, DDSURFACEDESC2* desc, DWORD, HANDLE)
{
    if (!desc || desc->dwSize != TKX_DDSURFACEDESC2_SIZE)
        return DDERR_INVALIDPARAMS;
    LPVOID memory = nullptr;
    if (HRESULT hr = s->LockArea(area, &memory))
        return hr;
    // This is the version 4 GetSurfaceDesc, which clears the descriptor, so the pointer is stored
    // after it.
    GetSurfaceDesc(desc);
    desc->dwFlags |= DDSD_LPSURFACE;
    desc->lpSurface = memory;
    return DD_OK;
}

HRESULT Surface::V4::Unlock(LPRECT area) { return s->UnlockArea(area, nullptr, false); }

}  // namespace tkx::directx::detail
