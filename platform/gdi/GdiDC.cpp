// Our GDI's device contexts: memory, screen and bitmap DCs, their capabilities, saved states,
// selected objects, coordinate origins and drawing modes.
#include <cstring>
#include <strings.h>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/GdiSettings.h"

using namespace tkx::gdi::detail;

namespace {

// Device contexts live on the heap behind their handles, and calls here look the handle up under
// the layer's recursive lock before touching one. A DC's current state and its saved copies count
// their holds on selected objects separately, so selecting, saving, restoring and deleting must
// keep those counts balanced. Memory DCs draw on a selected bitmap, surface DCs on a fixed one,
// and screen DCs on the screen. DCs for a window come from two callbacks that have to be installed
// first; until then those requests fail. Origins, colours and modes are plain fields of the
// current state, so they are saved and restored along with the objects.
struct Providers {
    tkx::gdi::WindowDCGetter get;
    tkx::gdi::WindowDCReleaser release;
};
Providers& TheProviders()
{
    static Providers p;
    return p;
}

// Takes one hold per object for a single state, to be paired with one ReleaseState. The stock
// bitmap gets no back pointer because many memory DCs share it.
void HoldState(DC* dc, DCState& s)
{
    Hold(s.bitmap);
    if (s.bitmap && !s.bitmap->stock)
        s.bitmap->selectedIn = dc;
    Hold(s.brush);
    Hold(s.pen);
    Hold(s.font);
    Hold(s.palette);
}

void ReleaseBitmap(Bitmap* b)
{
    if (!b)
        return;
    // The count is tested before Release, which may free the bitmap. A bitmap in the current state
    // and one saved state has two selections: dropping one leaves it tied to its DC, dropping the
    // last lets another DC select it.
    if (b->selections == 1)
        b->selectedIn = nullptr;
    Release(b);
}

void ReleaseState(DCState& s)
{
    ReleaseBitmap(s.bitmap);
    Release(s.brush);
    Release(s.pen);
    Release(s.font);
    Release(s.palette);
    // Cleared pointers keep a released state from giving up the same holds twice.
    s.bitmap = nullptr;
    s.brush = nullptr;
    s.pen = nullptr;
    s.font = nullptr;
    s.palette = nullptr;
}

DC* NewDC(DC::Type type, Bitmap* surface)
{
    auto* dc = new DC;
    dc->type = type;
    dc->surface = surface;
    // Only memory DCs start with a selected bitmap. The others keep this field null and find their
    // target elsewhere, so code that needs the target goes through Target().
    dc->s.bitmap = type == DC::Type::Memory ? DefaultBitmap() : nullptr;
    dc->s.brush = StockBrush(WHITE_BRUSH);
    dc->s.pen = StockPen(BLACK_PEN);
    dc->s.font = StockFont(SYSTEM_FONT);
    dc->s.palette = DefaultPalette();
    HoldState(dc, dc->s);
    // The surface is held outside DCState, so saving and restoring leave it alone and DeleteDC
    // releases it exactly once.
    if (surface)
        Hold(surface);
    Register(dc);
    return dc;
}

// The handle is the object's own address; NewDC registers it so that FindDC can recognise it
// later.
HDC AsHDC(DC* dc) { return reinterpret_cast<HDC>(dc); }

template <class T>
T Swap(T& field, T value)
{
    T old = field;
    field = value;
    return old;
}

}  // namespace

namespace tkx::gdi {

void SetWindowDCProvider(WindowDCGetter get, WindowDCReleaser release)
{
    TKX_GDI_LOCK;
    TheProviders().get = std::move(get);
    TheProviders().release = std::move(release);
}

// The bitmap is held for the DC's whole life but not marked as selected in it, so several surface
// DCs can draw on one bitmap.
HDC CreateDCOnBitmap(HBITMAP bitmap)
{
    TKX_GDI_LOCK;
    Bitmap* b = FindBitmap(bitmap);
    if (!b)
        return nullptr;
    return AsHDC(NewDC(DC::Type::Surface, b));
}

BOOL SetWindowDCGeometry(HDC hdc, POINT origin, const RECT* visible, size_t count)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || dc->type != DC::Type::Surface || (count > 0 && !visible))
        return FALSE;
    // The origin shifts device coordinates to the window's place in the bitmap.
    dc->origin = origin;
    // A non-null pointer with a count of zero stores an empty list, which leaves no area to draw
    // on. A null pointer removes the limit altogether.
    if (visible)
        dc->system = CanonicalRects(std::vector<RECT>(visible, visible + count));
    else
        dc->system.reset();
    return TRUE;
}

}  // namespace tkx::gdi

// The reference DC is only checked for validity; none of its settings or objects carry over. Null
// is accepted.
HDC CreateCompatibleDC(HDC dc)
{
    TKX_GDI_LOCK;
    if (dc && !FindDC(dc))
        return nullptr;
    return AsHDC(NewDC(DC::Type::Memory, nullptr));
}

HDC CreateDCA(LPCSTR driver, LPCSTR, LPCSTR, const void*)
{
    TKX_GDI_LOCK;
    if (!driver || strcasecmp(driver, "DISPLAY") != 0)
        return nullptr;
    return AsHDC(NewDC(DC::Type::Screen, nullptr));
}

BOOL DeleteDC(HDC hdc)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return FALSE;
    // The current state and every saved one own separate holds, so all of them are released before
    // the DC is destroyed.
    ReleaseState(dc->s);
    for (DCState& s : dc->saved)
        ReleaseState(s);
    dc->saved.clear();
    if (dc->surface)
        Release(dc->surface);
    Destroy(dc);
    return TRUE;
}

HDC GetDC(HWND window)
{
    tkx::gdi::WindowDCGetter get;
    {
        TKX_GDI_LOCK;
        if (!window)
            return AsHDC(NewDC(DC::Type::Screen, nullptr));
        // The callback is copied under the lock and run after this scope has let go of it, so
        // window code does not run inside the lock taken here.
        get = TheProviders().get;
    }
    return get ? get(window) : nullptr;
}

int ReleaseDC(HWND window, HDC hdc)
{
    tkx::gdi::WindowDCReleaser release;
    {
        TKX_GDI_LOCK;
        if (!window) {
            DC* dc = FindDC(hdc);
            // Without a window only screen DCs are accepted, so a memory or surface DC passed here
            // by mistake survives and the call returns 0.
            if (!dc || dc->type != DC::Type::Screen)
                return 0;
            // DeleteDC takes the lock again, which works because the mutex is recursive.
            DeleteDC(hdc);
            return 1;
        }
        release = TheProviders().release;
    }
    return release ? release(window, hdc) : 0;
}

// The answers describe the virtual screen whatever the type of DC; the handle only has to be
// valid. Palette answers apply at 8 bits per pixel.
int GetDeviceCaps(HDC hdc, int index)
{
    TKX_GDI_LOCK;
    if (!FindDC(hdc))
        return 0;
    const Screen& s = TheScreen();
    bool palette = s.bpp == 8;
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        // An inch is 25.4 mm, hence 254 / 960 per pixel. A width of 1024 gives 270 after integer
        // division.
        return s.width * 254 / 960;  // millimetres at 96 pixels per inch
    case VERTSIZE:
        return s.height * 254 / 960;
    case HORZRES:
        return s.width;
    case VERTRES:
        return s.height;
    case BITSPIXEL:
        return s.bpp;
    case PLANES:
        return 1;
    case NUMBRUSHES:
    case NUMPENS:
        return -1;
    case NUMFONTS:
        return 0;
    case NUMCOLORS:
        return palette ? 20 : -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT |
               RC_STRETCHDIB | (palette ? RC_PALETTE : 0);
    case ASPECTX:
    case ASPECTY:
        return 36;
    case ASPECTXY:
        // The diagonal of a 36 by 36 pixel: the square root of 2592 is about 50.9, rounded to 51.
        return 51;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
        return palette ? 256 : 0;
    case NUMRESERVED:
        return palette ? 20 : 0;
    case COLORRES:
        return palette ? 18 : 24;
    default:
        return 0;
    }
}

int SaveDC(HDC hdc)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->s);
    // The copy above duplicated bare pointers, so it needs holds of its own. Without them,
    // restoring or deleting would release objects more often than they were held.
    HoldState(dc, dc->saved.back());
    // The level is the new stack depth, so the first save returns 1 and 0 is left to mean failure.
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int savedDC)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // Negative values count back from the newest save. With three saved states, -1 means level 3
    // and -3 means level 1; -4 gives 0 and is refused, as is a plain 0.
    int target = savedDC < 0 ? n + 1 + savedDC : savedDC;
    if (target < 1 || target > n)
        return FALSE;
    // Levels above the target are discarded together with their holds. Restoring level 1 of three
    // drops levels 3 and 2 here.
    while (static_cast<int>(dc->saved.size()) > target) {
        ReleaseState(dc->saved.back());
        dc->saved.pop_back();
    }
    // The current holds must go before the assignment overwrites the pointers to them.
    ReleaseState(dc->s);
    dc->s = dc->saved.back();  // the saved state's holds pass to the current one
    dc->saved.pop_back();
    if (dc->s.bitmap && !dc->s.bitmap->stock)
        dc->s.bitmap->selectedIn = dc;
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || !object)
        return nullptr;
    if (Bitmap* b = FindBitmap(object)) {
        if (dc->type != DC::Type::Memory)
            return nullptr;
        // Selecting the bitmap that is already current changes no counts.
        if (b == dc->s.bitmap)
            return b;
        if (!b->stock && b->selectedIn && b->selectedIn != dc)
            return nullptr;  // a bitmap lives in one DC at a time
        Bitmap* old = dc->s.bitmap;
        // The new bitmap is held before the old one is released, and the old one goes through
        // ReleaseBitmap so that its back pointer is cleared with its last hold.
        Hold(b);
        if (!b->stock)
            b->selectedIn = dc;
        dc->s.bitmap = b;
        ReleaseBitmap(old);
        return old;
    }
    auto swap = [](auto*& field, auto* value) -> HGDIOBJ {
        auto* old = field;
        // Holding first matters when the same object is selected again: releasing first could free
        // a brush whose deletion was waiting for its last deselection.
        Hold(value);
        field = value;
        Release(old);
        return old;
    };
    if (Brush* b = FindBrush(object))
        return swap(dc->s.brush, b);
    if (Pen* p = FindPen(object))
        return swap(dc->s.pen, p);
    if (Font* f = FindFont(object))
        return swap(dc->s.font, f);
    // A region is applied as clipping, and the integer result of that call is returned in the
    // handle type. It is not an object to select back.
    if (FindRegion(object))
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(object))));
    // Palettes also end up here, since no branch above accepts them.
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_BITMAP:
        // Screen and surface DCs have no bitmap in their state, so the answer comes from the
        // drawing target.
        return dc->Target();
    case OBJ_BRUSH:
        return dc->s.brush;
    case OBJ_PEN:
        return dc->s.pen;
    case OBJ_FONT:
        return dc->s.font;
    case OBJ_PAL:
        return dc->s.palette;
    default:
        return nullptr;
    }
}

// ----- coordinates ---------------------------------------------------------------------------

namespace {
// The member pointer picks the viewport or window origin. Offsetting (10, 5) by (3, -2) stores
// (13, 3) and reports (10, 5) as the previous value.
BOOL SetOrigin(HDC hdc, POINT DCState::*field, int x, int y, LPPOINT previous, bool offset)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return FALSE;
    POINT& p = dc->s.*field;
    if (previous)
        *previous = p;
    p = offset ? POINT{p.x + x, p.y + y} : POINT{x, y};
    return TRUE;
}

BOOL GetOrigin(HDC hdc, POINT DCState::*field, LPPOINT out)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || !out)
        return FALSE;
    *out = dc->s.*field;
    return TRUE;
}
}  // namespace

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    return SetOrigin(dc, &DCState::viewportOrg, x, y, previous, false);
}
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin) { return GetOrigin(dc, &DCState::viewportOrg, origin); }
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous)
{
    return SetOrigin(dc, &DCState::viewportOrg, dx, dy, previous, true);
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
    return SetOrigin(dc, &DCState::windowOrg, x, y, previous, false);
}
BOOL GetWindowOrgEx(HDC dc, LPPOINT origin) { return GetOrigin(dc, &DCState::windowOrg, origin); }

// Mapping only shifts coordinates, one logical unit to one pixel, so both extents are 1 by 1.
BOOL GetWindowExtEx(HDC hdc, LPSIZE extent)
{
    TKX_GDI_LOCK;
    if (!FindDC(hdc) || !extent)
        return FALSE;
    *extent = SIZE{1, 1};
    return TRUE;
}

BOOL GetViewportExtEx(HDC hdc, LPSIZE extent) { return GetWindowExtEx(hdc, extent); }

BOOL LPtoDP(HDC hdc, LPPOINT points, int count)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || (count > 0 && !points))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        points[i] = dc->ToDevice(points[i].x, points[i].y);
        // ToDevice yields bitmap coordinates, while callers expect them relative to the window, so
        // the origin is taken off again. With window origin 10, viewport origin 30 and DC origin
        // 100, x = 5 becomes 125 and then 25.
        points[i].x -= dc->origin.x;
        points[i].y -= dc->origin.y;
    }
    return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT points, int count)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || (count > 0 && !points))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        // The reverse shift leaves out the DC origin, as LPtoDP does: 25 + 10 - 30 gives back 5.
        points[i].x += dc->s.windowOrg.x - dc->s.viewportOrg.x;
        points[i].y += dc->s.windowOrg.y - dc->s.viewportOrg.y;
    }
    return TRUE;
}

// ----- modes ---------------------------------------------------------------------------------

namespace {
// Replaces one field of the DC's state; `failure` for a bad DC or a refused value.
template <class T>
T SetField(HDC hdc, T DCState::*field, T value, T failure, bool valid = true)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || !valid)
        return failure;
    return Swap(dc->s.*field, value);
}

// The failure value is chosen per field to lie outside its accepted values, such as 0 for the
// modes that start at 1.
template <class T>
T GetField(HDC hdc, T DCState::*field, T failure)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    return dc ? dc->s.*field : failure;
}
}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF colour) { return SetField(dc, &DCState::textColor, colour, CLR_INVALID); }
COLORREF GetTextColor(HDC dc) { return GetField(dc, &DCState::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF colour) { return SetField(dc, &DCState::bkColor, colour, CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return GetField(dc, &DCState::bkColor, CLR_INVALID); }
int SetBkMode(HDC dc, int mode)
{
    return SetField(dc, &DCState::bkMode, mode, 0, mode == TRANSPARENT || mode == OPAQUE);
}
int GetBkMode(HDC dc) { return GetField(dc, &DCState::bkMode, 0); }
// The accepted range is 1 to 16, which RopFromRop2 turns into a four-bit table.
int SetROP2(HDC dc, int mode) { return SetField(dc, &DCState::rop2, mode, 0, mode >= R2_BLACK && mode <= R2_WHITE); }
int GetROP2(HDC dc) { return GetField(dc, &DCState::rop2, 0); }
int SetStretchBltMode(HDC dc, int mode)
{
    return SetField(dc, &DCState::stretchMode, mode, 0, mode >= BLACKONWHITE && mode <= HALFTONE);
}
int GetStretchBltMode(HDC dc) { return GetField(dc, &DCState::stretchMode, 0); }
UINT SetTextAlign(HDC dc, UINT align) { return SetField(dc, &DCState::textAlign, align, GDI_ERROR); }
UINT GetTextAlign(HDC dc) { return GetField(dc, &DCState::textAlign, GDI_ERROR); }
int SetMapMode(HDC dc, int mode) { return SetField(dc, &DCState::mapMode, mode, 0, mode >= MM_TEXT && mode <= MM_ANISOTROPIC); }
int GetMapMode(HDC dc) { return GetField(dc, &DCState::mapMode, 0); }
