// Inside our GDI: the objects behind the handles, pixel formats and views over pixel memory,
// device-context state and the virtual screen. Only platform/gdi includes this.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/gdi/WinGdi.h"

namespace tkx::gdi::detail {

// One lock for the whole layer: every public call holds it.
std::recursive_mutex& Lock();
#define TKX_GDI_LOCK std::lock_guard<std::recursive_mutex> tkxGdiGuard(::tkx::gdi::detail::Lock())

// Largest pixel block a bitmap may have.
constexpr uint64_t kMaxPixelBytes = uint64_t(1) << 29;

enum class Kind { Bitmap, Palette, Brush, Pen, Font, Region, DC };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
    bool deleted = false;  // DeleteObject ran while still selected: freed when deselected
    int selections = 0;    // DC states (current and saved) that hold it
};

// Pixel layout: depth, colour masks (16 and 32 bits), colour table (1, 4 and 8 bits), or,
// for device bitmaps of a palette screen, indexes of the system palette.
struct Format {
    int bpp = 32;
    DWORD masks[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    std::vector<RGBQUAD> table;
    bool systemIndexed = false;
};
bool SameFormat(const Format& a, const Format& b);
Format MonoFormat();
Format TrueColorFormat(int bpp);  // 16 (5-5-5), 24 or 32
bool ValidMask(DWORD mask, int bpp);

// Row pitch padded to `align` bytes; 0 when the row does not fit.
int64_t PitchFor(int64_t width, int bpp, int align);

// Pixel memory seen through a format.
struct PixelView {
    BYTE* bits = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    bool topDown = true;
    const Format* format = nullptr;

    BYTE* Row(int y) const { return bits + static_cast<ptrdiff_t>(topDown ? y : height - 1 - y) * pitch; }
    DWORD Get(int x, int y) const;
    void Set(int x, int y, DWORD value) const;
};

// Colour conversions. RGB values are COLORREFs (0x00BBGGRR).
COLORREF SystemColor(int index);  // the system palette entry
COLORREF ValueToRGB(const Format& f, DWORD value);
DWORD NearestIndex(const RGBQUAD* table, size_t count, COLORREF rgb);
DWORD NearestIndex(const PALETTEENTRY* table, size_t count, COLORREF rgb);
// Colour to pixel value; indexed formats take the nearest entry.
DWORD RGBToValue(const Format& f, COLORREF rgb);
// Converts pixel values from one format to another, remembering indexed lookups.
class Converter {
public:
    Converter(const Format& from, const Format& to);
    DWORD operator()(DWORD value);
    bool Identity() const { return identity_; }

private:
    const Format& from_;
    const Format& to_;
    bool identity_;
    std::unordered_map<DWORD, DWORD> cache_;
};

struct DC;

struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    ~Bitmap() override;
    int width = 1, height = 1, pitch = 4;
    bool topDown = true;
    bool dibSection = false;
    Format format;
    BYTE* bits = nullptr;
    size_t size = 0;
    BITMAPINFOHEADER header{};  // DIB sections: the header they were made from
    DC* selectedIn = nullptr;
    PixelView View() { return PixelView{bits, width, height, pitch, topDown, &format}; }
};
// A bitmap with zeroed pixels, or null when the size is refused.
Bitmap* NewBitmap(int width, int height, const Format& format, int rowAlign, bool topDown);

struct Palette : Object {
    Palette() : Object(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
    // Palette screens: logical entry -> system index, and which system slots the palette got
    // in its last foreground realization (empty until realized).
    std::vector<BYTE> map;
    std::vector<bool> ownSlot;
    BYTE SystemIndex(size_t entry);
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct FontFace;
struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTA log{};
    std::shared_ptr<FontFace> face;  // made on first use
};

// A set of disjoint rectangles in canonical bands (top to bottom, left to right).
struct Region : Object {
    Region() : Object(Kind::Region) {}
    std::vector<RECT> rects;
    int Complexity() const { return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
};
std::vector<RECT> CanonicalRects(const std::vector<RECT>& rects);
std::vector<RECT> CombineRects(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode);
RECT BoundsOf(const std::vector<RECT>& rects);

struct DCState {
    Bitmap* bitmap = nullptr;
    Brush* brush = nullptr;
    Pen* pen = nullptr;
    Font* font = nullptr;
    Palette* palette = nullptr;
    bool paletteBackground = false;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int mapMode = MM_TEXT;
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    POINT position{0, 0};
    std::optional<std::vector<RECT>> clip;  // target coordinates; none: the whole surface
};

struct DC : Object {
    enum class Type { Memory, Screen, Surface };
    DC() : Object(Kind::DC) {}
    Type type = Type::Memory;
    DCState s;
    std::vector<DCState> saved;
    Bitmap* surface = nullptr;  // the fixed target of surface DCs
    // A window DC's place in its bitmap: device coordinates start at `origin`, and drawing
    // stays within `system` (bitmap coordinates), whatever the DC's own clipping says.
    POINT origin{0, 0};
    std::optional<std::vector<RECT>> system;
    // What the DC draws on: the selected bitmap, the screen, or the fixed bitmap.
    Bitmap* Target() const;
    // Logical to device coordinates (of the target bitmap).
    POINT ToDevice(int x, int y) const
    {
        return POINT{x - s.windowOrg.x + s.viewportOrg.x + origin.x, y - s.windowOrg.y + s.viewportOrg.y + origin.y};
    }
    RECT ToDevice(const RECT& r) const;
    // The rectangles drawing may touch: the clip region within the surface (and within the
    // system region of a window DC).
    std::vector<RECT> Visible() const;
};

// Handle table.
void Register(Object* object);
Object* Find(const void* handle, Kind kind);
template <class T>
T* FindAs(const void* handle, Kind kind)
{
    return static_cast<T*>(Find(handle, kind));
}
inline Bitmap* FindBitmap(const void* h) { return FindAs<Bitmap>(h, Kind::Bitmap); }
inline Palette* FindPalette(const void* h) { return FindAs<Palette>(h, Kind::Palette); }
inline Brush* FindBrush(const void* h) { return FindAs<Brush>(h, Kind::Brush); }
inline Pen* FindPen(const void* h) { return FindAs<Pen>(h, Kind::Pen); }
inline Font* FindFont(const void* h) { return FindAs<Font>(h, Kind::Font); }
inline Region* FindRegion(const void* h) { return FindAs<Region>(h, Kind::Region); }
inline DC* FindDC(const void* h) { return FindAs<DC>(h, Kind::DC); }
// Selection bookkeeping: frees an object whose deletion waited for its last deselection.
void Hold(Object* object);
void Release(Object* object);
void Destroy(Object* object);

// Stock objects.
Brush* StockBrush(int index);
Pen* StockPen(int index);
Font* StockFont(int index);
Palette* DefaultPalette();
Bitmap* DefaultBitmap();  // the 1 x 1 monochrome bitmap of new memory DCs

// The virtual screen.
struct Screen {
    int width = 1024, height = 768, bpp = 32;
    Bitmap* frame = nullptr;
    std::array<PALETTEENTRY, 256> system{};
    UINT use = SYSPAL_STATIC;
    Palette* foreground = nullptr;
};
Screen& TheScreen();
bool PaletteDevice();
Format ScreenFormat();
Bitmap* ScreenFrame();
bool IsStaticSlot(int index);
const std::array<PALETTEENTRY, 20>& StaticColors();  // entries 0-9 then 246-255

// The pixel value a DC draws a colour reference with on its target.
DWORD ResolveColor(DC& dc, const Format& target, COLORREF color);
// What colour a COLORREF stands for in a DC (palette references looked up).
COLORREF ColorOf(DC& dc, COLORREF color);

// Ternary raster operation on pixel values.
inline DWORD ApplyRop3(BYTE rop, DWORD p, DWORD s, DWORD d)
{
    DWORD r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((rop >> i) & 1))
            continue;
        DWORD term = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        r |= term;
    }
    return r;
}
inline bool RopUsesSource(DWORD rop) { return (((rop >> 2) ^ rop) & 0x330000) != 0; }
inline bool RopUsesPattern(DWORD rop) { return (((rop >> 4) ^ rop) & 0x0F0000) != 0; }

// Fills device rectangle `r` (clipped to the visible area) with a ternary operation whose
// pattern is the given brush (null: the DC's brush).
void FillDevice(DC& dc, const RECT& r, DWORD rop, Brush* brush);
// Sets one device pixel to a pixel value when it is visible.
void PlotDevice(DC& dc, const std::vector<RECT>& visible, int x, int y, DWORD value);

// Parses a caller's BITMAPINFO: format, size and row order. DIB_PAL_COLORS tables are looked
// up in the DC's palette. False for anything that is not a usable uncompressed DIB.
struct DibDesc {
    Format format;
    int width = 0, height = 0, pitch = 0;
    bool topDown = false;
    uint64_t imageBytes = 0;
};
bool ParseDibInfo(const BITMAPINFO* info, UINT usage, DC* dc, DibDesc& out);

// Text rendering for ExtTextOut and DrawText (GdiText.cpp).
Font* SelectedFont(DC& dc);

}  // namespace tkx::gdi::detail
