// Our GDI's objects: the handle table, stock objects, pixel formats and conversions, bitmaps,
// the virtual screen, system colours, and GetObject/DeleteObject.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/GdiSettings.h"

namespace tkx::gdi::detail {

// Recursive, so a thread that already holds the lock can take it again when one locked function
// calls another. The function-local static is built on first use, which keeps it usable during
// static initialisation.
std::recursive_mutex& Lock()
{
    static std::recursive_mutex lock;
    return lock;
}

namespace {

// Maps a handle to its object. The handle is the object's own address, and a lookup compares the
// key without reading through it, so an unknown pointer is simply not found.
std::unordered_map<const void*, Object*>& Table()
{
    static std::unordered_map<const void*, Object*> table;
    return table;
}

PALETTEENTRY Entry(BYTE r, BYTE g, BYTE b) { return PALETTEENTRY{r, g, b, 0}; }

// The 20 static colours of a palette screen: entries 0 to 9, then 246 to 255.
const std::array<PALETTEENTRY, 20> kStatic = {
    Entry(0, 0, 0),       Entry(128, 0, 0),     Entry(0, 128, 0),   Entry(128, 128, 0),
    Entry(0, 0, 128),     Entry(128, 0, 128),   Entry(0, 128, 128), Entry(192, 192, 192),
    Entry(192, 220, 192), Entry(166, 202, 240), Entry(255, 251, 240), Entry(160, 160, 164),
    Entry(128, 128, 128), Entry(255, 0, 0),     Entry(0, 255, 0),   Entry(255, 255, 0),
    Entry(0, 0, 255),     Entry(255, 0, 255),   Entry(0, 255, 255), Entry(255, 255, 255)};

// Leaves entries 10 to 245 black. The second half of the static colours goes to the top end, so
// white, kStatic[19], lands at 255. Takes the screen as a parameter because TheScreen() calls this
// while its own static is still being built.
void ResetSystemPalette(Screen& s)
{
    for (auto& e : s.system)
        e = Entry(0, 0, 0);
    for (int i = 0; i < 10; ++i) {
        s.system[i] = kStatic[i];
        s.system[246 + i] = kStatic[10 + i];
    }
    s.use = SYSPAL_STATIC;
    s.foreground = nullptr;
}

int BitsOf(DWORD mask)
{
    int n = 0;
    // Each pass clears the lowest set bit, so the loop runs once per set bit: 0x07E0 gives 6.
    for (; mask; mask &= mask - 1)
        ++n;
    return n;
}

int ShiftOf(DWORD mask)
{
    // Without this test a zero mask would never end the loop below. For 0x07E0 the result is 5.
    if (!mask)
        return 0;
    int s = 0;
    while (!((mask >> s) & 1))
        ++s;
    return s;
}

// An n-bit channel widened to 8 bits by repeating its bits.
BYTE Widen(DWORD c, int n)
{
    if (n <= 0)
        return 0;
    // Channels wider than 8 bits keep their top 8 bits.
    if (n >= 8)
        return static_cast<BYTE>(c >> (n - 8));
    // For 4 to 7 bits, one repeat fills the byte. With n = 5, 31 becomes 248 | 7 = 255 and 16
    // becomes 128 | 4 = 132, so full intensity stays full.
    if (2 * n >= 8)
        return static_cast<BYTE>((c << (8 - n)) | (c >> (2 * n - 8)));
    // For 1 to 3 bits a single repeat would leave gaps, so the value is scaled instead: with n =
    // 2, 2 becomes 2 * 255 / 3 = 170.
    DWORD max = (1u << n) - 1;
    return static_cast<BYTE>(c * 255 / max);
}

// Keeps the top n bits of the byte. For 1 to 8 bits this undoes Widen exactly: with n = 5, 132 >>
// 3 gives back 16. Above 8 bits the low bits are filled with zeros.
DWORD Narrow(BYTE c, int n)
{
    if (n <= 0)
        return 0;
    if (n >= 8)
        return static_cast<DWORD>(c) << (n - 8);
    return static_cast<DWORD>(c) >> (8 - n);
}

}  // namespace

// ----- formats ----------------------------------------------------------------------------

bool SameFormat(const Format& a, const Format& b)
{
    if (a.bpp != b.bpp || a.systemIndexed != b.systemIndexed)
        return false;
    // Both formats read the one live system palette, so there are no tables to compare.
    if (a.systemIndexed)
        return true;
    // Tables must agree in length, order and colour; rgbReserved is ignored. The same colours in
    // another order make a different format, since the pixel values would mean different things.
    if (a.bpp <= 8) {
        if (a.table.size() != b.table.size())
            return false;
        for (size_t i = 0; i < a.table.size(); ++i)
            if (a.table[i].rgbRed != b.table[i].rgbRed || a.table[i].rgbGreen != b.table[i].rgbGreen ||
                a.table[i].rgbBlue != b.table[i].rgbBlue)
                return false;
        return true;
    }
    if (a.bpp == 24)
        return true;
    // Only the remaining depths, such as 16 and 32, are told apart by their channel masks.
    return a.masks[0] == b.masks[0] && a.masks[1] == b.masks[1] && a.masks[2] == b.masks[2];
}

Format MonoFormat()
{
    Format f;
    f.bpp = 1;
    f.table = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    return f;
}

// Sets 5-5-5 masks for 16 bits; for other depths the masks keep the defaults of Format.
// ScreenFormat() replaces the 16-bit masks with 5-6-5.
Format TrueColorFormat(int bpp)
{
    Format f;
    f.bpp = bpp;
    if (bpp == 16) {
        f.masks[0] = 0x7C00;
        f.masks[1] = 0x03E0;
        f.masks[2] = 0x001F;
    }
    return f;
}

bool ValidMask(DWORD mask, int bpp)
{
    if (mask == 0)
        return false;
    // The depth is tested first because shifting a 32-bit value by 32 is undefined. A mask with
    // bits above the pixel's depth is refused.
    if (bpp < 32 && (mask >> bpp) != 0)
        return false;
    // Adding 1 to an unbroken run carries out of it: 0x07E0 shifts down to 0x3F, and 0x3F & 0x40
    // is 0. A mask with a gap fails: 0x0500 becomes 5, and 5 & 6 is 4. For 0xFFFFFFFF the sum
    // wraps to 0, so it passes.
    DWORD low = mask >> ShiftOf(mask);
    return (low & (low + 1)) == 0;  // one run of set bits
}

// Bytes per row, rounded up to a multiple of align bytes. Five pixels at 24 bits with align 4 are
// 120 bits, (120 + 31) / 32 * 4 = 16 bytes. The 64-bit arithmetic keeps large widths from
// wrapping, and 0 reports a bad size or a pitch that doesn't fit an int.
int64_t PitchFor(int64_t width, int bpp, int align)
{
    if (width <= 0 || bpp <= 0)
        return 0;
    int64_t bitsAlign = int64_t(align) * 8;
    int64_t pitch = (width * bpp + bitsAlign - 1) / bitsAlign * align;
    return pitch > 0x7FFFFFFF ? 0 : pitch;
}

// ----- pixel views ---------------------------------------------------------------------------

DWORD PixelView::Get(int x, int y) const
{
    // The coordinates are not checked here, so the caller must keep x and y inside the bitmap.
    const BYTE* row = Row(y);
    switch (format->bpp) {
    case 1:
        // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted right by
        // 5.
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        // Even x is the high half of the byte, odd x the low half.
        return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8:
        return row[x];
    case 16:
        return static_cast<DWORD>(row[2 * x] | (row[2 * x + 1] << 8));
    case 24:
        // Bytes are stored blue, green, red, so the value reads as 0xRRGGBB.
        return static_cast<DWORD>(row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16));
    case 32: {
        DWORD v;
        // Copied rather than read through a DWORD pointer, so the row needs no particular
        // alignment.
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
    }
    return 0;
}

// Const because it changes the pixels the view refers to, not the view. Bits of value above the
// pixel's depth are dropped, and at 1 and 4 bits the byte is merged so that neighbouring pixels
// survive.
void PixelView::Set(int x, int y, DWORD value) const
{
    BYTE* row = Row(y);
    switch (format->bpp) {
    case 1: {
        BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
        if (value & 1)
            row[x >> 3] |= bit;
        else
            row[x >> 3] &= static_cast<BYTE>(~bit);
        break;
    }
    case 4:
        if (x & 1)
            row[x >> 1] = static_cast<BYTE>((row[x >> 1] & 0xF0) | (value & 0x0F));
        else
            row[x >> 1] = static_cast<BYTE>((row[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
        break;
    case 8:
        row[x] = static_cast<BYTE>(value);
        break;
    case 16:
        row[2 * x] = static_cast<BYTE>(value);
        row[2 * x + 1] = static_cast<BYTE>(value >> 8);
        break;
    case 24:
        row[3 * x] = static_cast<BYTE>(value);
        row[3 * x + 1] = static_cast<BYTE>(value >> 8);
        row[3 * x + 2] = static_cast<BYTE>(value >> 16);
        break;
    case 32:
        std::memcpy(row + 4 * x, &value, 4);
        break;
    }
}

// ----- colours -------------------------------------------------------------------------------

COLORREF SystemColor(int index)
{
    // The mask wraps any index into 0 to 255, so the array access stays in range.
    const PALETTEENTRY& e = TheScreen().system[static_cast<size_t>(index) & 0xFF];
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

COLORREF ValueToRGB(const Format& f, DWORD value)
{
    if (f.systemIndexed)
        return SystemColor(static_cast<int>(value & 0xFF));
    if (f.bpp <= 8) {
        // A pixel value past the end of a short colour table reads as black.
        if (value >= f.table.size())
            return 0;
        const RGBQUAD& q = f.table[value];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    // The pixel has blue in its low byte while a COLORREF has red there, so the channels are
    // swapped over.
    if (f.bpp == 24)
        return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    BYTE c[3];
    // Masks are in the order red, green, blue. With 5-6-5 masks, 0x07E0 yields a green channel of
    // 63, which widens to 252 | 3 = 255.
    for (int i = 0; i < 3; ++i)
        c[i] = Widen((value & f.masks[i]) >> ShiftOf(f.masks[i]), BitsOf(f.masks[i]));
    return RGB(c[0], c[1], c[2]);
}

namespace {
// Linear search by squared distance in RGB. The accessors let one body serve RGBQUAD and
// PALETTEENTRY, whose fields have different names. An empty table gives 0, which is not a usable
// index.
template <class Entry, class R, class G, class B>
DWORD Nearest(const Entry* table, size_t count, COLORREF rgb, R red, G green, B blue)
{
    int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    DWORD best = 0;
    int bestDistance = 0x7FFFFFFF;
    for (size_t i = 0; i < count; ++i) {
        int dr = red(table[i]) - r, dg = green(table[i]) - g, db = blue(table[i]) - b;
        // At most 3 * 255 * 255 = 195075, so an int is enough.
        int d = dr * dr + dg * dg + db * db;
        // Strictly less, so the lowest index wins when several entries are equally near.
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<DWORD>(i);
            if (d == 0)
                break;
        }
    }
    return best;
}
}  // namespace

DWORD NearestIndex(const RGBQUAD* table, size_t count, COLORREF rgb)
{
    return Nearest(
        table, count, rgb, [](const RGBQUAD& q) { return int(q.rgbRed); },
        [](const RGBQUAD& q) { return int(q.rgbGreen); }, [](const RGBQUAD& q) { return int(q.rgbBlue); });
}

DWORD NearestIndex(const PALETTEENTRY* table, size_t count, COLORREF rgb)
{
    return Nearest(
        table, count, rgb, [](const PALETTEENTRY& e) { return int(e.peRed); },
        [](const PALETTEENTRY& e) { return int(e.peGreen); }, [](const PALETTEENTRY& e) { return int(e.peBlue); });
}

DWORD RGBToValue(const Format& f, COLORREF rgb)
{
    if (f.systemIndexed) {
        // Searches all 256 slots, including those set by realized palettes; ResolveColor is
        // stricter for plain RGB colours.
        const Screen& s = TheScreen();
        return NearestIndex(s.system.data(), s.system.size(), rgb);
    }
    if (f.bpp <= 8)
        return f.table.empty() ? 0 : NearestIndex(f.table.data(), f.table.size(), rgb);
    BYTE c[3] = {GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)};
    if (f.bpp == 24)
        return (DWORD(c[0]) << 16) | (DWORD(c[1]) << 8) | c[2];
    DWORD v = 0;
    // Each channel is cut to its mask's width and moved into place: red 255 with mask 0xF800
    // becomes 31 << 11 = 0xF800.
    for (int i = 0; i < 3; ++i)
        v |= Narrow(c[i], BitsOf(f.masks[i])) << ShiftOf(f.masks[i]);
    return v;
}

Converter::Converter(const Format& from, const Format& to)
    : from_(from), to_(to), identity_(SameFormat(from, to))
{
}

DWORD Converter::operator()(DWORD value)
{
    // Equal formats pass the raw value through. Besides being faster, this keeps indexes intact
    // when a table holds a colour twice; a search would fold them all onto the first.
    if (identity_)
        return value;
    // Only targets of 8 bits or less need a table search, so only those results are worth caching.
    if (to_.bpp > 8)
        return RGBToValue(to_, ValueToRGB(from_, value));
    auto it = cache_.find(value);
    if (it != cache_.end())
        return it->second;
    DWORD out = RGBToValue(to_, ValueToRGB(from_, value));
    // Caps the cache's memory; later new values are still converted, just not remembered. A stored
    // index reflects the palette as it was at that first lookup.
    if (cache_.size() < 65536)
        cache_.emplace(value, out);
    return out;
}

// ----- objects -------------------------------------------------------------------------------

Bitmap::~Bitmap() { std::free(bits); }

// Returns a zero-filled bitmap, or nullptr for a bad size, one over kMaxPixelBytes, or lack of
// memory. The result is not yet in the handle table; a caller that wants it found as a handle must
// register it.
Bitmap* NewBitmap(int width, int height, const Format& format, int rowAlign, bool topDown)
{
    int64_t pitch = PitchFor(width, format.bpp, rowAlign);
    if (width <= 0 || height <= 0 || pitch == 0)
        return nullptr;
    // Both factors are below 2^31, so the 64-bit product cannot overflow before the limit is
    // tested.
    uint64_t size = static_cast<uint64_t>(pitch) * static_cast<uint64_t>(height);
    if (size > kMaxPixelBytes)
        return nullptr;
    // Must come from the malloc family, because ~Bitmap releases it with std::free.
    BYTE* bits = static_cast<BYTE*>(std::calloc(static_cast<size_t>(size), 1));
    if (!bits)
        return nullptr;
    auto* b = new Bitmap;
    b->width = width;
    b->height = height;
    b->pitch = static_cast<int>(pitch);
    b->topDown = topDown;
    b->format = format;
    b->bits = bits;
    b->size = static_cast<size_t>(size);
    return b;
}

BYTE Palette::SystemIndex(size_t entry)
{
    // A realized palette has its slots recorded in map. Without one, the entry's colour is matched
    // against the whole system palette, and an entry beyond the palette gives 0.
    if (entry < map.size())
        return map[entry];
    if (entry >= entries.size())
        return 0;
    const Screen& s = TheScreen();
    const PALETTEENTRY& e = entries[entry];
    return static_cast<BYTE>(NearestIndex(s.system.data(), s.system.size(), RGB(e.peRed, e.peGreen, e.peBlue)));
}

void Register(Object* object) { Table()[object] = object; }

Object* Find(const void* handle, Kind kind)
{
    if (!handle)
        return nullptr;
    auto& t = Table();
    auto it = t.find(handle);
    // The kind must match because callers cast the result to the derived type; a pen's handle
    // looked up as a brush gives nullptr.
    if (it == t.end() || it->second->kind != kind)
        return nullptr;
    return it->second;
}

// Counts one selection of the object. Pair each call with Release, which may free the object.
void Hold(Object* object)
{
    if (object)
        ++object->selections;
}

void Release(Object* object)
{
    if (!object)
        return;
    // The last release frees an object that Destroy marked while it was in use. A pen selected
    // twice and then destroyed survives the first release and goes with the second. The object
    // must not be touched after this call unless another selection holds it.
    if (--object->selections <= 0) {
        object->selections = 0;
        if (object->deleted)
            delete object;
    }
}

void Destroy(Object* object)
{
    // Leaves the table first, so the handle stops working at once even if the memory has to stay
    // for a DC that still uses it.
    Table().erase(object);
    Screen& s = TheScreen();
    // Otherwise the screen would keep a pointer to a palette that may be freed below.
    if (object == s.foreground)
        s.foreground = nullptr;
    if (object->selections > 0)
        object->deleted = true;
    else
        delete object;
}

namespace {
// The stock flag makes DeleteObject report success and leave the object alone, so the static
// pointers of the callers below stay valid. Registering lets the handle be looked up like any
// other.
template <class T>
T* MakeStock(T* object)
{
    object->stock = true;
    Register(object);
    return object;
}
}  // namespace

Brush* StockBrush(int index)
{
    static std::array<Brush*, 6> brushes{};
    // Out of range gives nullptr, which GetStockObject takes as a cue to try the next kind.
    if (index < 0 || index > NULL_BRUSH)
        return nullptr;
    if (!brushes[index]) {
        static const COLORREF colours[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                           RGB(64, 64, 64), RGB(0, 0, 0), 0};
        auto* b = new Brush;
        b->color = colours[index];
        // For NULL_BRUSH the style is what counts; its colour of 0 only fills the slot.
        b->style = index == NULL_BRUSH ? BS_NULL : BS_SOLID;
        brushes[index] = MakeStock(b);
    }
    return brushes[index];
}

Pen* StockPen(int index)
{
    static std::array<Pen*, 3> pens{};
    if (index < WHITE_PEN || index > NULL_PEN)
        return nullptr;
    // A reference to the slot, so the assignment below stores the new pen for later calls.
    Pen*& p = pens[index - WHITE_PEN];
    if (!p) {
        auto* pen = new Pen;
        pen->color = index == WHITE_PEN ? RGB(255, 255, 255) : 0;
        pen->style = index == NULL_PEN ? PS_NULL : PS_SOLID;
        p = MakeStock(pen);
    }
    return p;
}

Font* StockFont(int index)
{
    static std::array<Font*, 8> fonts{};
    // DEFAULT_PALETTE lies inside the range of font indexes, so it is excluded by hand and its
    // slot in the array stays empty.
    if (index < OEM_FIXED_FONT || index > DEFAULT_GUI_FONT || index == DEFAULT_PALETTE)
        return nullptr;
    Font*& f = fonts[index - OEM_FIXED_FONT];
    if (!f) {
        auto* font = new Font;
        LOGFONTA& lf = font->log;
        bool fixed = index == OEM_FIXED_FONT || index == ANSI_FIXED_FONT || index == SYSTEM_FIXED_FONT;
        // In a LOGFONT a negative height is the character height and a positive one the cell
        // height, which includes internal leading.
        lf.lfHeight = index == DEFAULT_GUI_FONT ? -11 : index == ANSI_VAR_FONT ? -12 : 16;
        lf.lfWeight = (index == SYSTEM_FONT || index == DEVICE_DEFAULT_FONT) ? FW_BOLD : FW_NORMAL;
        lf.lfPitchAndFamily = fixed ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
        std::strcpy(lf.lfFaceName, fixed ? "Courier" : index == DEFAULT_GUI_FONT ? "MS Shell Dlg" : "System");
        f = MakeStock(font);
    }
    return f;
}

Palette* DefaultPalette()
{
    static Palette* palette = nullptr;
    if (!palette) {
        auto* p = new Palette;
        // Twenty entries in a row: entries 10 to 19 here are the colours the system palette holds
        // at 246 to 255, so an index into one is not an index into the other.
        p->entries.assign(kStatic.begin(), kStatic.end());
        palette = MakeStock(p);
    }
    return palette;
}

Bitmap* DefaultBitmap()
{
    static Bitmap* bitmap = nullptr;
    if (!bitmap)
        bitmap = MakeStock(NewBitmap(1, 1, MonoFormat(), 2, true));
    return bitmap;
}

// ----- the screen ----------------------------------------------------------------------------

Screen& TheScreen()
{
    // The lambda fills in the palette before the static is set, so no caller sees a screen without
    // its static colours. The object lives until the process ends.
    static Screen* screen = [] {
        auto* s = new Screen;
        ResetSystemPalette(*s);
        return s;
    }();
    return *screen;
}

bool PaletteDevice() { return TheScreen().bpp == 8; }

// Tells whether a system slot is reserved for static colours under the current palette use:
// SYSPAL_NOSTATIC keeps just the first and last, SYSPAL_NOSTATIC256 none, and otherwise ten at
// each end.
bool IsStaticSlot(int index)
{
    switch (TheScreen().use) {
    case SYSPAL_NOSTATIC:
        return index == 0 || index == 255;
    case SYSPAL_NOSTATIC256:
        return false;
    default:
        return index < 10 || index >= 246;
    }
}

const std::array<PALETTEENTRY, 20>& StaticColors() { return kStatic; }

Format ScreenFormat()
{
    const Screen& s = TheScreen();
    if (s.bpp == 8) {
        Format f;
        f.bpp = 8;
        // The format has no table of its own; colours are looked up in the live system palette, so
        // a palette change alters how existing pixels read.
        f.systemIndexed = true;
        return f;
    }
    Format f = TrueColorFormat(s.bpp);
    // A 16-bit screen is 5-6-5, so its format differs from TrueColorFormat(16) and copies between
    // the two are converted.
    if (s.bpp == 16) {
        f.masks[0] = 0xF800;
        f.masks[1] = 0x07E0;
        f.masks[2] = 0x001F;
    }
    return f;
}

// The screen's pixels are allocated on first use, and again after SetScreen has dropped them. The
// result is nullptr if the allocation fails, and a later call tries again.
Bitmap* ScreenFrame()
{
    Screen& s = TheScreen();
    if (!s.frame) {
        s.frame = NewBitmap(s.width, s.height, ScreenFormat(), 4, true);
        if (s.frame)
            s.frame->stock = true;
    }
    return s.frame;
}

// ----- device contexts: shared pieces --------------------------------------------------------

Bitmap* DC::Target() const
{
    // A memory DC draws on its selected bitmap and screen DCs share one frame; other types use
    // their own surface. The result can be null, which Visible() treats as nothing to draw on.
    switch (type) {
    case Type::Memory:
        return s.bitmap;
    case Type::Screen:
        return ScreenFrame();
    default:
        return surface;
    }
}

RECT DC::ToDevice(const RECT& r) const
{
    POINT a = ToDevice(r.left, r.top), b = ToDevice(r.right, r.bottom);
    return RECT{a.x, a.y, b.x, b.y};
}

std::vector<RECT> DC::Visible() const
{
    std::vector<RECT> out;
    Bitmap* t = Target();
    if (!t)
        return out;
    RECT bounds{0, 0, t->width, t->height};
    // A null clip means no clipping, while an empty one hides everything.
    if (!s.clip) {
        out.push_back(bounds);
    } else {
        for (const RECT& r : *s.clip) {
            // Cut to the bitmap so that drawing cannot run outside it: on a 100 by 100 target,
            // {-10, 20, 50, 200} becomes {0, 20, 50, 100}. Rectangles that end up empty are
            // dropped.
            RECT c{std::max(r.left, bounds.left), std::max(r.top, bounds.top), std::min(r.right, bounds.right),
                   std::min(r.bottom, bounds.bottom)};
            if (c.left < c.right && c.top < c.bottom)
                out.push_back(c);
        }
    }
    // The system region is a further limit on top of the clip the DC itself carries.
    if (system)
        out = CombineRects(out, *system, RGN_AND);
    return out;
}

// Turns a COLORREF into plain RGB. Its high byte selects the form: 1 is a palette index, 2 an RGB
// to be matched to the nearest palette entry, and other values are plain RGB with that byte
// removed.
COLORREF ColorOf(DC& dc, COLORREF color)
{
    Palette* p = dc.s.palette ? dc.s.palette : DefaultPalette();
    switch (color >> 24) {
    case 1: {
        size_t i = color & 0xFFFF;
        // An index past the end falls back to the first entry.
        if (i >= p->entries.size())
            i = 0;
        const PALETTEENTRY& e = p->entries[i];
        return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    case 2: {
        size_t i = NearestIndex(p->entries.data(), p->entries.size(), color & 0xFFFFFF);
        const PALETTEENTRY& e = p->entries[i];
        return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    default:
        return color & 0xFFFFFF;
    }
}

DWORD ResolveColor(DC& dc, const Format& target, COLORREF color)
{
    if (!target.systemIndexed)
        return RGBToValue(target, ColorOf(dc, color));
    // A palette screen draws only with its static colours and the DC's realized palette.
    Palette* p = dc.s.palette ? dc.s.palette : DefaultPalette();
    switch (color >> 24) {
    case 1: {
        size_t i = color & 0xFFFF;
        return p->SystemIndex(i < p->entries.size() ? i : 0);
    }
    case 2:
        // Two steps: the nearest entry in the DC's palette, then that entry's system slot.
        // Searching the system palette directly could pick a colour belonging to another palette.
        return p->SystemIndex(NearestIndex(p->entries.data(), p->entries.size(), color & 0xFFFFFF));
    default: {
        const Screen& s = TheScreen();
        DWORD best = 0;
        int bestDistance = 0x7FFFFFFF;
        // A plain RGB may use only static slots. With the standard palette, RGB(100, 0, 0) picks
        // slot 1, (128, 0, 0), at distance 28 * 28 = 784. If no slot is static, the result stays
        // 0.
        for (int i = 0; i < 256; ++i) {
            if (!IsStaticSlot(i))
                continue;
            const PALETTEENTRY& e = s.system[i];
            int dr = e.peRed - GetRValue(color), dg = e.peGreen - GetGValue(color), db = e.peBlue - GetBValue(color);
            int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<DWORD>(i);
            }
        }
        return best;
    }
    }
}

}  // namespace tkx::gdi::detail

using namespace tkx::gdi::detail;

// ----- settings ------------------------------------------------------------------------------

namespace tkx::gdi {

// Checks all arguments before changing anything, so a refused mode leaves the old screen as it
// was.
bool SetScreen(int width, int height, int bitsPerPixel)
{
    TKX_GDI_LOCK;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return false;
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return false;
    Screen& s = TheScreen();
    // The old pixels are lost, and pointers obtained from ScreenFrame() must not be used after
    // this. The next call allocates a frame in the new size and format.
    delete s.frame;
    s.frame = nullptr;
    s.width = width;
    s.height = height;
    s.bpp = bitsPerPixel;
    ResetSystemPalette(s);
    // Realizations belonged to the old system palette.
    for (auto& [handle, object] : Table())
        if (object->kind == Kind::Palette) {
            // With an empty map, SystemIndex goes back to nearest matching until the palette is
            // realized again.
            static_cast<Palette*>(object)->map.clear();
            static_cast<Palette*>(object)->ownSlot.clear();
        }
    return true;
}

int ScreenBitsPerPixel()
{
    TKX_GDI_LOCK;
    return TheScreen().bpp;
}

}  // namespace tkx::gdi

// ----- system colours ------------------------------------------------------------------------

namespace {

std::array<COLORREF, 25>& SysColors()
{
    static std::array<COLORREF, 25> colours = {
        RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
        RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
        RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),       RGB(255, 255, 225)};
    return colours;
}

// Runs parallel to SysColors(): the same index, null until GetSysColorBrush is first asked for
// that colour.
std::array<Brush*, 25>& SysBrushes()
{
    static std::array<Brush*, 25> brushes{};
    return brushes;
}

struct Hooks {
    std::function<void()> sysColorListener;
    unsigned broadcasts = 0;
};
Hooks& TheHooks()
{
    static Hooks hooks;
    return hooks;
}

}  // namespace

DWORD GetSysColor(int index)
{
    TKX_GDI_LOCK;
    if (index < 0 || index >= static_cast<int>(SysColors().size()))
        return 0;
    return SysColors()[static_cast<size_t>(index)];
}

BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colours)
{
    // The listener is copied under the lock and called after the inner block releases it, so the
    // callback does not run inside this function's hold and may replace the listener safely.
    std::function<void()> listener;
    {
        TKX_GDI_LOCK;
        if (count < 0 || (count > 0 && (!indexes || !colours)))
            return FALSE;
        for (int i = 0; i < count; ++i) {
            int index = indexes[i];
            // A bad index is skipped; the other colours are still set and the call returns TRUE.
            if (index < 0 || index >= static_cast<int>(SysColors().size()))
                continue;
            SysColors()[static_cast<size_t>(index)] = colours[i] & 0xFFFFFF;
            // The existing brush is recoloured in place, so handles already given out stay valid
            // and show the new colour.
            if (Brush* b = SysBrushes()[static_cast<size_t>(index)])
                b->color = colours[i] & 0xFFFFFF;
        }
        listener = TheHooks().sysColorListener;
    }
    if (listener)
        listener();
    return TRUE;
}

HBRUSH GetSysColorBrush(int index)
{
    TKX_GDI_LOCK;
    if (index < 0 || index >= static_cast<int>(SysColors().size()))
        return nullptr;
    Brush*& b = SysBrushes()[static_cast<size_t>(index)];
    if (!b) {
        auto* brush = new Brush;
        brush->color = SysColors()[static_cast<size_t>(index)];
        // Stock, so DeleteObject leaves it and the pointer kept in SysBrushes() does not dangle.
        brush->stock = true;
        Register(brush);
        b = brush;
    }
    return reinterpret_cast<HBRUSH>(b);
}

namespace tkx::gdi {

// Replaces the previous listener; an empty function switches notification off.
void SetSysColorChangeListener(std::function<void()> listener)
{
    TKX_GDI_LOCK;
    TheHooks().sysColorListener = std::move(listener);
}

// Changes no colours itself. It counts the broadcast even when no listener is set, then calls the
// listener outside the lock as SetSysColors does; SetSysColors does not add to the count.
void BroadcastSysColorChange()
{
    std::function<void()> listener;
    {
        TKX_GDI_LOCK;
        ++TheHooks().broadcasts;
        listener = TheHooks().sysColorListener;
    }
    if (listener)
        listener();
}

unsigned SysColorChangeBroadcasts()
{
    TKX_GDI_LOCK;
    return TheHooks().broadcasts;
}

}  // namespace tkx::gdi

// ----- GetObject, DeleteObject ---------------------------------------------------------------

namespace {
// Find needs a kind, so each is tried in turn. An object has one kind, so the order does not
// affect the result.
Object* FindAny(const void* handle)
{
    if (!handle)
        return nullptr;
    for (Kind k : {Kind::Bitmap, Kind::Palette, Kind::Brush, Kind::Pen, Kind::Font, Kind::Region, Kind::DC})
        if (Object* o = Find(handle, k))
            return o;
    return nullptr;
}
}  // namespace

HGDIOBJ GetStockObject(int index)
{
    TKX_GDI_LOCK;
    // The index ranges of brushes, pens and fonts do not overlap, so each helper can simply refuse
    // what is not its own. The palette's index falls among the fonts and is handled apart.
    if (index == DEFAULT_PALETTE)
        return DefaultPalette();
    if (Brush* b = StockBrush(index))
        return b;
    if (Pen* p = StockPen(index))
        return p;
    if (Font* f = StockFont(index))
        return f;
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ object)
{
    TKX_GDI_LOCK;
    Object* o = FindAny(object);
    if (!o || o->kind == Kind::DC)
        return FALSE;
    // Stock objects report success but are left untouched.
    if (o->stock)
        return TRUE;
    if (o->kind == Kind::Bitmap && o->selections > 0)
        return FALSE;  // a bitmap selected into a DC stays
    // A selected pen, brush, font or other remaining kind loses its handle now, and its memory is
    // freed by the last Release.
    Destroy(o);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object)
{
    TKX_GDI_LOCK;
    Object* o = FindAny(object);
    if (!o)
        return 0;
    switch (o->kind) {
    case Kind::Bitmap:
        return OBJ_BITMAP;
    case Kind::Palette:
        return OBJ_PAL;
    case Kind::Brush:
        return OBJ_BRUSH;
    case Kind::Pen:
        return OBJ_PEN;
    case Kind::Font:
        return OBJ_FONT;
    case Kind::Region:
        return OBJ_REGION;
    case Kind::DC:
        return static_cast<DC*>(o)->type == DC::Type::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return 0;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer)
{
    TKX_GDI_LOCK;
    Object* o = FindAny(object);
    if (!o || size < 0)
        return 0;
    switch (o->kind) {
    case Kind::Bitmap: {
        auto* b = static_cast<Bitmap*>(o);
        int need = b->dibSection ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
        // A null buffer asks for the size needed, whatever size was passed.
        if (!buffer)
            return need;
        if (size < static_cast<int>(sizeof(BITMAP)))
            return 0;
        BITMAP bm{};
        bm.bmWidth = b->width;
        bm.bmHeight = b->height;
        bm.bmWidthBytes = b->pitch;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(b->format.bpp);
        // The pixel pointer is given out only for DIB sections; other bitmaps report null.
        bm.bmBits = b->dibSection ? b->bits : nullptr;
        // A DIB section asked for with a smaller buffer gets just the BITMAP part, and the
        // returned byte count tells the caller which one was written.
        if (b->dibSection && size >= static_cast<int>(sizeof(DIBSECTION))) {
            DIBSECTION ds{};
            ds.dsBm = bm;
            ds.dsBmih = b->header;
            // Masks have meaning only at these depths; at others the fields stay zero.
            if (b->format.bpp == 16 || b->format.bpp == 32)
                std::memcpy(ds.dsBitfields, b->format.masks, sizeof ds.dsBitfields);
            std::memcpy(buffer, &ds, sizeof ds);
            return static_cast<int>(sizeof ds);
        }
        std::memcpy(buffer, &bm, sizeof bm);
        return static_cast<int>(sizeof bm);
    }
    case Kind::Palette: {
        if (!buffer)
            return 2;
        if (size < 2)
            return 0;
        // A palette reports its number of entries as a 16-bit count, not the entries themselves.
        WORD n = static_cast<WORD>(static_cast<Palette*>(o)->entries.size());
        std::memcpy(buffer, &n, 2);
        return 2;
    }
    case Kind::Brush: {
        if (!buffer)
            return sizeof(LOGBRUSH);
        if (size < static_cast<int>(sizeof(LOGBRUSH)))
            return 0;
        auto* b = static_cast<Brush*>(o);
        LOGBRUSH lb{b->style, b->color, 0};
        std::memcpy(buffer, &lb, sizeof lb);
        return sizeof(LOGBRUSH);
    }
    case Kind::Pen: {
        if (!buffer)
            return sizeof(LOGPEN);
        if (size < static_cast<int>(sizeof(LOGPEN)))
            return 0;
        auto* p = static_cast<Pen*>(o);
        // The pen's width travels in the x of the POINT; y is unused and set to 0.
        LOGPEN lp{static_cast<UINT>(p->style), POINT{p->width, 0}, p->color};
        std::memcpy(buffer, &lp, sizeof lp);
        return sizeof(LOGPEN);
    }
    case Kind::Font: {
        if (!buffer)
            return sizeof(LOGFONTA);
        // Unlike the other kinds, a font accepts a short buffer and fills what fits: 28 bytes get
        // the numeric fields without the face name.
        int n = std::min(size, static_cast<int>(sizeof(LOGFONTA)));
        std::memcpy(buffer, &static_cast<Font*>(o)->log, static_cast<size_t>(n));
        return n;
    }
    // Regions and DCs have no description to return here.
    default:
        return 0;
    }
}

BOOL GdiFlush() { return TRUE; }
