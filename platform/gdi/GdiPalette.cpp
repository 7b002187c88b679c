// Our GDI's palettes: logical palettes, animation of reserved entries, nearest-colour lookup,
// selection and realization into the system palette of a palette screen, static colour use.
#include <algorithm>
#include <cstring>

#include "platform/gdi/GdiInternal.h"

using namespace tkx::gdi::detail;

namespace {
HPALETTE AsHandle(Palette* p) { return reinterpret_cast<HPALETTE>(p); }
constexpr size_t kMaxEntries = 65535;
}  // namespace

// The entries are copied, so the caller may free its LOGPALETTE straight after the call. An empty
// palette or a version other than 0x300 gives null.
HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    TKX_GDI_LOCK;
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0)
        return nullptr;
    auto* p = new Palette;
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    Register(p);
    return AsHandle(p);
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries)
{
    TKX_GDI_LOCK;
    Palette* p = FindPalette(palette);
    if (!p)
        return 0;
    // A null buffer asks for the size of the whole palette, whatever start and count say.
    if (!entries)
        return static_cast<UINT>(p->entries.size());
    if (start >= p->entries.size())
        return 0;
    // start is below the size here, so the subtraction cannot wrap. With 16 entries, start 10 and
    // count 20, n is 6.
    UINT n = std::min<UINT>(count, static_cast<UINT>(p->entries.size()) - start);
    std::memcpy(entries, p->entries.data() + start, n * sizeof(PALETTEENTRY));
    return n;
}

// Only the logical entries change here; the system palette keeps its colours until RealizePalette
// runs again. Stock palettes are refused.
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries)
{
    TKX_GDI_LOCK;
    Palette* p = FindPalette(palette);
    if (!p || p->stock || !entries || start >= p->entries.size())
        return 0;
    UINT n = std::min<UINT>(count, static_cast<UINT>(p->entries.size()) - start);
    std::memcpy(p->entries.data() + start, entries, n * sizeof(PALETTEENTRY));
    return n;
}

BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries)
{
    TKX_GDI_LOCK;
    Palette* p = FindPalette(palette);
    if (!p || !entries)
        return FALSE;
    if (start >= p->entries.size())
        return TRUE;
    Screen& screen = TheScreen();
    UINT n = std::min<UINT>(count, static_cast<UINT>(p->entries.size()) - start);
    for (UINT i = 0; i < n; ++i) {
        PALETTEENTRY& e = p->entries[start + i];
        if (!(e.peFlags & PC_RESERVED))
            continue;
        e.peRed = entries[i].peRed;
        e.peGreen = entries[i].peGreen;
        e.peBlue = entries[i].peBlue;
        size_t k = start + i;
        // The screen changes at once only through a slot this palette owns as the foreground
        // palette. The size test matters because ResizePalette and UnrealizeObject empty ownSlot,
        // after which map has no element k to read.
        if (screen.foreground == p && k < p->ownSlot.size() && p->ownSlot[k]) {
            PALETTEENTRY& slot = screen.system[p->map[k]];
            slot.peRed = e.peRed;
            slot.peGreen = e.peGreen;
            slot.peBlue = e.peBlue;
        }
    }
    return TRUE;
}

BOOL ResizePalette(HPALETTE palette, UINT count)
{
    TKX_GDI_LOCK;
    Palette* p = FindPalette(palette);
    if (!p || p->stock || count == 0 || count > kMaxEntries)
        return FALSE;
    p->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
    // Both tables hold one element per entry of the last realization, so they no longer fit; the
    // next RealizePalette rebuilds them.
    p->map.clear();
    p->ownSlot.clear();
    return TRUE;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour)
{
    TKX_GDI_LOCK;
    Palette* p = FindPalette(palette);
    if (!p || p->entries.empty())
        return CLR_INVALID;
    // The mask drops the high byte, where PALETTERGB and PALETTEINDEX put their marker, so only
    // red, green and blue are compared.
    return NearestIndex(p->entries.data(), p->entries.size(), colour & 0xFFFFFF);
}

COLORREF GetNearestColor(HDC hdc, COLORREF colour)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    Bitmap* t = dc ? dc->Target() : nullptr;
    if (!t)
        return CLR_INVALID;
    // The colour goes through the target's pixel format and back, so the answer is what a pixel of
    // that surface can hold.
    return ValueToRGB(t->format, ResolveColor(*dc, t->format, colour));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    Palette* p = FindPalette(palette);
    if (!dc || !p)
        return nullptr;
    Palette* old = dc->s.palette;
    // The new palette is held before the old one is released, so that selecting the palette
    // already in the DC does not let go of its last reference in between.
    Hold(p);
    dc->s.palette = p;
    dc->s.paletteBackground = forceBackground != FALSE;
    Release(old);
    return AsHandle(old);
}

UINT RealizePalette(HDC hdc)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return GDI_ERROR;
    if (!PaletteDevice())
        return 0;  // true colour: entries are drawn with their own colours
    Palette* p = dc->s.palette ? dc->s.palette : DefaultPalette();
    Screen& screen = TheScreen();
    size_t n = p->entries.size();
    // Both tables are reset to one element per entry before any branch, so the default and
    // background cases leave with no owned slots.
    p->map.assign(n, 0);
    p->ownSlot.assign(n, false);
    auto nearestSystem = [&](const PALETTEENTRY& e) {
        return static_cast<BYTE>(NearestIndex(screen.system.data(), screen.system.size(), RGB(e.peRed, e.peGreen, e.peBlue)));
    };
    if (p == DefaultPalette()) {
        // Entries 0 to 9 go to slots 0 to 9 and the rest to the top end: entry 10 maps to 246,
        // entry 19 to 255.
        for (size_t i = 0; i < n; ++i)
            p->map[i] = static_cast<BYTE>(i < 10 ? i : 236 + i);
        return 0;
    }
    if (dc->s.paletteBackground) {
        // A background palette takes no slot and alters no system colour; each entry settles for
        // the closest colour present now.
        for (size_t i = 0; i < n; ++i)
            p->map[i] = nearestSystem(p->entries[i]);
        return 0;
    }
    // Foreground: the palette takes every slot that is not static.
    if (screen.foreground && screen.foreground != p)
        screen.foreground->ownSlot.assign(screen.foreground->ownSlot.size(), false);
    // The former foreground palette has just lost its owned slots, so AnimatePalette on it can no
    // longer recolour slots that now belong to p.
    screen.foreground = p;
    std::vector<int> free;
    for (int i = 0; i < 256; ++i)
        if (!IsStaticSlot(i))
            free.push_back(i);
    size_t next = 0;
    std::vector<int> shareable;  // slots whose colours other entries may share
    for (int i = 0; i < 256; ++i)
        if (IsStaticSlot(i))
            shareable.push_back(i);
    UINT changed = 0;
    auto same = [](const PALETTEENTRY& a, const PALETTEENTRY& b) {
        return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
    };
    for (size_t i = 0; i < n; ++i) {
        const PALETTEENTRY& e = p->entries[i];
        if (e.peFlags & PC_EXPLICIT) {
            // An explicit entry names a system slot in peRed instead of a colour, so it uses up no
            // free slot.
            p->map[i] = e.peRed;
            continue;
        }
        bool own = (e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE)) != 0;
        if (!own) {
            auto it = std::find_if(shareable.begin(), shareable.end(),
                                   [&](int s) { return same(screen.system[static_cast<size_t>(s)], e); });
            if (it != shareable.end()) {
                p->map[i] = static_cast<BYTE>(*it);
                continue;
            }
        }
        if (next < free.size()) {
            // Free slots are handed out in ascending order, so early entries win when there are
            // more entries than slots. changed counts only slots whose colour differs, so
            // realizing the same palette twice in a row returns 0 the second time.
            int slot = free[next++];
            PALETTEENTRY& s = screen.system[static_cast<size_t>(slot)];
            if (!same(s, e))
                ++changed;
            s = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
            p->map[i] = static_cast<BYTE>(slot);
            p->ownSlot[i] = true;
            // A reserved slot stays out of shareable, because animating it would also recolour
            // every entry that had been matched to it.
            if (!(e.peFlags & PC_RESERVED))
                shareable.push_back(slot);
            continue;
        }
        p->map[i] = nearestSystem(e);
    }
    return changed;
}

BOOL UnrealizeObject(HGDIOBJ object)
{
    TKX_GDI_LOCK;
    if (Palette* p = FindPalette(object)) {
        p->map.clear();
        p->ownSlot.clear();
        return TRUE;
    }
    return FindBrush(object) ? TRUE : FALSE;
}

UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, LPPALETTEENTRY entries)
{
    TKX_GDI_LOCK;
    if (!FindDC(hdc) || !PaletteDevice())
        return 0;
    if (!entries)
        return 256;
    if (start >= 256)
        return 0;
    UINT n = std::min<UINT>(count, 256 - start);
    for (UINT i = 0; i < n; ++i) {
        entries[i] = TheScreen().system[start + i];
        entries[i].peFlags = 0;
    }
    return n;
}

UINT SetSystemPaletteUse(HDC hdc, UINT use)
{
    TKX_GDI_LOCK;
    if (!FindDC(hdc) || !PaletteDevice() || use < SYSPAL_STATIC || use > SYSPAL_NOSTATIC256)
        return SYSPAL_ERROR;
    Screen& s = TheScreen();
    UINT old = s.use;
    s.use = use;
    const auto& st = StaticColors();
    if (use == SYSPAL_STATIC) {
        // st holds the lower ten colours first: st[0] to st[9] go to slots 0 to 9, st[10] to
        // st[19] to slots 246 to 255.
        for (int i = 0; i < 10; ++i) {
            s.system[static_cast<size_t>(i)] = st[static_cast<size_t>(i)];
            s.system[static_cast<size_t>(246 + i)] = st[static_cast<size_t>(10 + i)];
        }
    } else if (use == SYSPAL_NOSTATIC) {
        // Only the two end slots are restored here; SYSPAL_NOSTATIC256 reaches neither branch and
        // writes no slot.
        s.system[0] = st[0];
        s.system[255] = st[19];
    }
    return old;
}

UINT GetSystemPaletteUse(HDC hdc)
{
    TKX_GDI_LOCK;
    if (!FindDC(hdc) || !PaletteDevice())
        return SYSPAL_ERROR;
    return TheScreen().use;
}
