// Our GDI's bitmaps and blits: DDBs and DIB sections, caller DIBs described by a BITMAPINFO,
// GetDIBits/SetDIBits, BitBlt/StretchBlt/PatBlt/StretchDIBits with ternary raster operations.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/GdiInternal.h"

using namespace tkx::gdi::detail;

namespace tkx::gdi::detail {

// Moves pixels between images of different depths and layouts. An image is seen through a
// PixelView, and a Converter translates values between two formats. ParseDibInfo checks a caller's
// BITMAPINFO and turns it into the DibDesc on which the DIB calls base their sizes. The blits map
// their origins to device coordinates and meet in Transfer, which clips, scales, mirrors and
// applies the raster operation, while GetDIBits and SetDIBits copy unscaled through CopyScanLines.
// The public calls take TKX_GDI_LOCK or forward to one that does, and the helpers rely on it being
// held.
bool ParseDibInfo(const BITMAPINFO* info, UINT usage, DC* dc, DibDesc& out)
{
    if (!info)
        return false;
    DWORD headerSize;
    // Only the size field is common to both header families, so it is read alone before the rest
    // is interpreted.
    std::memcpy(&headerSize, info, 4);
    const BYTE* base = reinterpret_cast<const BYTE*>(info);
    int64_t width, height;
    int bpp;
    DWORD compression = BI_RGB, clrUsed = 0;
    bool core = headerSize == 12;
    // The old core header has 16-bit unsigned sizes, so its height cannot be negative and such a
    // DIB is bottom-up. It has no compression field either, so BI_RGB stands.
    if (core) {
        BITMAPCOREHEADER c;
        std::memcpy(&c, info, sizeof c);
        width = c.bcWidth;
        height = c.bcHeight;
        bpp = c.bcBitCount;
    } else if (headerSize >= 40 && headerSize <= 124) {  // up to the largest header version
        const BITMAPINFOHEADER& h = info->bmiHeader;
        width = h.biWidth;
        height = h.biHeight;
        bpp = h.biBitCount;
        compression = h.biCompression;
        clrUsed = h.biClrUsed;
    } else {
        return false;
    }
    // A negative height marks a top-down image. INT32_MIN is refused because its magnitude, 2^31,
    // does not fit the int height stored in the result.
    if (width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    // Run-length and other packed forms are refused, so later code can address every pixel by row
    // and column.
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
        return false;
    // TrueColorFormat is asked for a depth above 8 even for indexed images; the real depth is put
    // back on the next line.
    Format f = TrueColorFormat(bpp > 8 ? bpp : 32);
    f.bpp = bpp;
    const BYTE* table = base + headerSize;
    if (compression == BI_BITFIELDS) {
        // Masks follow a 40-byte header; larger headers carry them at offset 40.
        const BYTE* m = headerSize >= 52 ? base + 40 : table;
        std::memcpy(f.masks, m, sizeof f.masks);
        for (DWORD mask : f.masks)
            if (!ValidMask(mask, bpp))
                return false;
        // A pixel bit may belong to one channel only. F800, 07E0 and 001F pass, as each pair ANDs
        // to 0.
        if ((f.masks[0] & f.masks[1]) || (f.masks[0] & f.masks[2]) || (f.masks[1] & f.masks[2]))
            return false;
    }
    if (bpp <= 8) {
        size_t max = size_t(1) << bpp;
        // Zero means a full table and larger counts are cut to it: at 8 bits a count of 16 gives
        // 16 entries, while 0 or 300 gives 256.
        size_t n = (clrUsed && clrUsed < max) ? clrUsed : max;
        f.table.resize(n);
        for (size_t i = 0; i < n; ++i) {
            RGBQUAD q{0, 0, 0, 0};
            // Here the table holds 16-bit indexes into the DC's palette, or the default palette
            // without one. An index past the palette's end leaves the entry black.
            if (usage == DIB_PAL_COLORS) {
                WORD index;
                std::memcpy(&index, table + 2 * i, 2);
                Palette* p = dc && dc->s.palette ? dc->s.palette : DefaultPalette();
                if (index < p->entries.size()) {
                    const PALETTEENTRY& e = p->entries[index];
                    q = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
                }
            } else if (core) {
                // Core tables have three bytes per entry, blue first, with no fourth byte, hence
                // the step of 3 where the newer headers use 4.
                q = RGBQUAD{table[3 * i], table[3 * i + 1], table[3 * i + 2], 0};
            } else {
                std::memcpy(&q, table + 4 * i, 4);
            }
            f.table[i] = q;
        }
    }
    int64_t rows = height < 0 ? -height : height;
    // DIB rows are padded to 4 bytes: 10 pixels at 24 bits need 30 bytes and get a pitch of 32.
    int64_t pitch = PitchFor(width, bpp, 4);
    if (pitch == 0 || rows > 0x7FFFFFFF)
        return false;
    // Multiplied in 64 bits so that a huge size cannot wrap to a small one and pass the limit.
    uint64_t bytes = static_cast<uint64_t>(pitch) * static_cast<uint64_t>(rows);
    if (bytes > kMaxPixelBytes)
        return false;
    // The result is written only after every check has passed, so a failed parse leaves the
    // caller's DibDesc untouched.
    out.format = std::move(f);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(rows);
    out.pitch = static_cast<int>(pitch);
    out.topDown = height < 0;
    out.imageBytes = bytes;
    return true;
}

}  // namespace tkx::gdi::detail

namespace {

// A 32-bit shift of a 32-bit value is undefined in C++, so full depth is handled apart. A depth of
// 8 gives FF.
DWORD ValueMask(int bpp) { return bpp >= 32 ? 0xFFFFFFFFu : ((1u << bpp) - 1); }

// Source pixels of one destination pixel along one axis: first and count.
struct Span {
    int64_t first;
    int64_t count;
};

// Maps destination offsets 0..dst-1 onto source offsets 0..src-1 (nearest sample at the
// pixel's centre), or onto the run of source pixels a shrink folds together.
// Sizes are below 2^32, so every product fits in 64 bits.
Span SourceSpan(int64_t i, int64_t dst, int64_t src, bool fold)
{
    if (dst == src)
        return Span{i, 1};
    if (fold && src > dst) {
        // Each run starts where the previous one ends, so no source pixel is skipped. Shrinking 10
        // to 4 gives runs starting at 0, 2, 5 and 7 with lengths 2, 3, 2 and 3.
        int64_t a = i * src / dst, b = (i + 1) * src / dst;
        return Span{a, std::max<int64_t>(1, b - a)};
    }
    // Doubling the terms keeps the half-pixel centre in integers. Stretching 2 to 4 picks source
    // pixels 0, 0, 1, 1; shrinking 4 to 2 picks 1 and 3.
    return Span{((2 * i + 1) * src) / (2 * dst), 1};
}

// A rectangle with signed extents made positive, in 64 bits so that no extent wraps.
struct Region2 {
    int64_t x, y, w, h;
    bool flipX, flipY;
};

// For x = 10 and w = -4 the result is x = 6, w = 4 with flipX set, covering columns 6 to 9. The
// flag keeps the sign so that Transfer can compare both sides.
Region2 Normalise(int64_t x, int64_t y, int64_t w, int64_t h)
{
    Region2 r{x, y, w, h, false, false};
    if (r.w < 0) {
        r.x += r.w;
        r.w = -r.w;
        r.flipX = true;
    }
    if (r.h < 0) {
        r.y += r.h;
        r.h = -r.h;
        r.flipY = true;
    }
    return r;
}

// Draws into the DC's target: destination (device coordinates, signed extents), optional
// source view and region (signed extents; a sign different from the destination's mirrors),
// raster operation with the DC's brush as pattern.
BOOL Transfer(DC& dc, int x, int y, int w, int h, const PixelView* srcView, int sx, int sy, int sw, int sh,
              DWORD rop)
{
    Bitmap* target = dc.Target();
    if (!target)
        return FALSE;
    // An empty destination is a success that draws nothing. Returning here also keeps SourceSpan
    // from dividing by a zero size.
    if (w == 0 || h == 0)
        return TRUE;
    Region2 d = Normalise(x, y, w, h);
    bool useSource = RopUsesSource(rop) && srcView;
    if (RopUsesSource(rop) && !srcView)
        return FALSE;
    Region2 s{0, 0, d.w, d.h, false, false};
    if (useSource) {
        if (sw == 0 || sh == 0)
            return TRUE;
        s = Normalise(sx, sy, sw, sh);
    }
    // Only differing signs mirror. When source and destination are both negative, the two flips
    // cancel out.
    bool mirrorX = d.flipX != s.flipX, mirrorY = d.flipY != s.flipY;
    const Format& df = *target->View().format;
    PixelView dst = target->View();

    // A source that is the destination's own memory is read from a copy.
    std::vector<BYTE> copy;
    PixelView src;
    if (useSource) {
        src = *srcView;
        // The copy is taken before the first write. Without it, moving an image one column right
        // would read back pixels just written and smear the first column across the row.
        if (src.bits == dst.bits) {
            size_t bytes = static_cast<size_t>(src.pitch) * static_cast<size_t>(src.height);
            copy.assign(src.bits, src.bits + bytes);
            src.bits = copy.data();
        }
    }
    // With no source the converter still needs two formats, so it gets the target's twice and goes
    // unused.
    Converter convert(useSource ? *src.format : df, df);

    Brush* brush = dc.s.brush;
    bool usePattern = RopUsesPattern(rop);
    if (usePattern && (!brush || brush->style == BS_NULL))
        return TRUE;  // a hollow brush paints nothing
    DWORD pattern = usePattern ? ResolveColor(dc, df, brush->color) : 0;
    // The operation's truth table sits in bits 16 to 23: SRCCOPY, 00CC0020, gives CC.
    BYTE code = static_cast<BYTE>(rop >> 16);
    DWORD mask = ValueMask(df.bpp);
    // Black and white are looked up because in an indexed format black need not be value 0, nor
    // white the highest value.
    DWORD black = ResolveColor(dc, df, RGB(0, 0, 0)), white = ResolveColor(dc, df, RGB(255, 255, 255));
    int mode = dc.s.stretchMode;
    // Only these two modes combine the pixels that a shrink drops; the others take the nearest
    // sample.
    bool fold = (mode == BLACKONWHITE || mode == WHITEONBLACK) && useSource;

    // Zero for depths below 8, where a pixel is not a whole number of bytes; this rules out the
    // row copy below.
    int bytesPerPixel = df.bpp >= 8 ? df.bpp / 8 : 0;
    bool plainCopy = useSource && code == 0xCC && convert.Identity() && !mirrorX && !mirrorY && s.w == d.w &&
                     s.h == d.h && bytesPerPixel > 0;

    // Source columns of the destination columns inside the target only, so that a huge
    // destination rectangle costs no more than the part of it that can be drawn.
    int64_t dRight = d.x + d.w, dBottom = d.y + d.h;
    int cx0 = static_cast<int>(std::max<int64_t>(d.x, 0)), cx1 = static_cast<int>(std::min<int64_t>(dRight, dst.width));
    std::vector<int64_t> columnFirst;
    std::vector<int64_t> columnCount;
    // The column mapping is the same for every row, so it is worked out once and reused.
    if (useSource && cx0 < cx1) {
        columnFirst.resize(static_cast<size_t>(cx1 - cx0));
        columnCount.resize(static_cast<size_t>(cx1 - cx0));
        for (int px = cx0; px < cx1; ++px) {
            int64_t i = px - d.x;
            // Mirroring counts from the far edge: with a width of 4, offset 0 reads as 3.
            Span span = SourceSpan(mirrorX ? d.w - 1 - i : i, d.w, s.w, fold);
            columnFirst[static_cast<size_t>(px - cx0)] = s.x + span.first;
            columnCount[static_cast<size_t>(px - cx0)] = span.count;
        }
    }

    for (const RECT& clip : dc.Visible()) {
        // The column tables cover only the target's own columns, so this relies on the visible
        // rectangles lying inside the target.
        int x0 = static_cast<int>(std::max<int64_t>(clip.left, d.x)), x1 = static_cast<int>(std::min<int64_t>(clip.right, dRight));
        int y0 = static_cast<int>(std::max<int64_t>(clip.top, d.y)), y1 = static_cast<int>(std::min<int64_t>(clip.bottom, dBottom));
        if (x0 >= x1 || y0 >= y1)
            continue;
        for (int py = y0; py < y1; ++py) {
            int64_t j = py - d.y;
            int64_t rowFirst = 0, rowCount = 1;
            if (useSource) {
                Span rows = SourceSpan(mirrorY ? d.h - 1 - j : j, d.h, s.h, fold);
                rowFirst = s.y + rows.first;
                rowCount = rows.count;
            }
            if (plainCopy) {
                // A row that falls outside the source leaves the destination row as it was,
                // matching the pixel loop below.
                if (rowFirst < 0 || rowFirst >= src.height)
                    continue;
                // Destination column c reads source column c + shift, so c must lie from -shift up
                // to, but not including, src.width - shift. With s.x = 5 and d.x = 20 the shift is
                // -15, and column 20 reads column 5.
                int64_t shift = s.x - d.x;  // source column minus destination column
                int first = static_cast<int>(std::max<int64_t>(x0, -shift));
                int last = static_cast<int>(std::min<int64_t>(x1, src.width - shift));
                if (first >= last)
                    continue;
                std::memmove(dst.Row(py) + static_cast<ptrdiff_t>(first) * bytesPerPixel,
                             src.Row(static_cast<int>(rowFirst)) + static_cast<ptrdiff_t>(first + shift) * bytesPerPixel,
                             static_cast<size_t>(last - first) * static_cast<size_t>(bytesPerPixel));
                continue;
            }
            for (int px = x0; px < x1; ++px) {
                DWORD sv = 0;
                if (useSource) {
                    // The folded source pixels that lie inside the source.
                    int64_t c0 = columnFirst[static_cast<size_t>(px - cx0)];
                    // A run that crosses the source's edge is cut to the part inside, so the outer
                    // pixels do not affect the result.
                    int xFirst = static_cast<int>(std::max<int64_t>(c0, 0));
                    int xEnd = static_cast<int>(std::min<int64_t>(c0 + columnCount[static_cast<size_t>(px - cx0)], src.width));
                    int yFirst = static_cast<int>(std::max<int64_t>(rowFirst, 0));
                    int yEnd = static_cast<int>(std::min<int64_t>(rowFirst + rowCount, src.height));
                    bool any = false;
                    DWORD acc = mode == WHITEONBLACK ? 0 : 0xFFFFFFFFu;
                    for (int yy = yFirst; yy < yEnd; ++yy) {
                        for (int xx = xFirst; xx < xEnd; ++xx) {
                            DWORD v = src.Get(xx, yy);
                            // The first sample replaces the starting value and later ones are
                            // combined with it: bits 0 and 1 fold to 1 under WHITEONBLACK and to 0
                            // otherwise.
                            if (!any) {
                                acc = v;
                                any = true;
                            } else if (mode == WHITEONBLACK) {
                                acc |= v;
                            } else {
                                acc &= v;
                            }
                        }
                    }
                    if (!any)
                        continue;  // outside the source: left as it was
                    // Folding works on source values, so conversion to the target's format comes
                    // last and happens once per pixel.
                    sv = convert(acc);
                }
                DWORD out;
                switch (code) {
                case 0xCC:
                    out = sv;
                    break;
                case 0xF0:
                    out = pattern;
                    break;
                case 0x00:
                    out = black;
                    break;
                case 0xFF:
                    out = white;
                    break;
                default:
                    // Only this branch reads the destination. The mask drops bits above the
                    // pixel's depth: inverting 0F in 32 bits gives FFFFFFF0, of which an 8-bit
                    // pixel keeps F0.
                    out = ApplyRop3(code, pattern, sv, dst.Get(px, py)) & mask;
                    break;
                }
                dst.Set(px, py, out);
            }
        }
    }
    return TRUE;
}

// A caller's DIB as a read-only view.
bool DibView(const BITMAPINFO* info, const void* bits, UINT usage, DC* dc, DibDesc& desc, PixelView& view)
{
    if (!bits || !ParseDibInfo(info, usage, dc, desc))
        return false;
    // The view points at desc.format, so desc must live as long as the view. The const_cast only
    // fits the field's type; callers use this view for reading.
    view = PixelView{const_cast<BYTE*>(static_cast<const BYTE*>(bits)), desc.width, desc.height, desc.pitch,
                     desc.topDown, &desc.format};
    return true;
}

Format CompatibleFormat(DC* dc)
{
    // A memory DC takes the format of its selected bitmap, not the screen's, so the bitmap
    // selected at that moment decides the depth of the new one.
    if (dc && dc->type == DC::Type::Memory && dc->s.bitmap)
        return dc->s.bitmap->format;
    if (dc && dc->type == DC::Type::Surface && dc->surface)
        return dc->surface->format;
    return ScreenFormat();
}

// The VGA colours of 4-bit device bitmaps and tables.
std::vector<RGBQUAD> SixteenColors()
{
    const auto& st = StaticColors();
    std::vector<RGBQUAD> t;
    // The first eight and last eight of the static colours, leaving out 8 to 11, so entry 8 of the
    // result is static colour 12.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19})
        t.push_back(RGBQUAD{st[static_cast<size_t>(i)].peBlue, st[static_cast<size_t>(i)].peGreen,
                            st[static_cast<size_t>(i)].peRed, 0});
    return t;
}

// Copies scan lines start.. of one image to the other, converting pixels. Scan lines are
// numbered by the DIB's row order (from the bottom row of a bottom-up DIB, from the top of a
// top-down one) and name the same image row on both sides. The number of lines copied.
int CopyScanLines(const PixelView& in, const PixelView& out, bool dibTopDown, UINT start, UINT lines)
{
    Converter convert(*in.format, *out.format);
    int height = std::min(in.height, out.height);
    // Added in 64 bits, so a large start plus lines cannot wrap. A start at or past the height
    // makes the loop copy nothing and return 0.
    uint64_t end = std::min<uint64_t>(uint64_t(start) + lines, static_cast<uint64_t>(height));
    int width = std::min(in.width, out.width);
    int copied = 0;
    for (uint64_t line = start; line < end; ++line) {
        int n = static_cast<int>(line);
        int y = dibTopDown ? n : height - 1 - n;
        for (int x = 0; x < width; ++x)
            out.Set(x, y, convert(in.Get(x, y)));
        ++copied;
    }
    return copied;
}

// The handle is the bitmap's address; the entry points look it up with FindBitmap before using it.
HBITMAP AsHandle(Bitmap* b) { return reinterpret_cast<HBITMAP>(b); }

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT, UINT bitCount, const void* bits)
{
    TKX_GDI_LOCK;
    if (width < 0 || height < 0)
        return nullptr;
    // An empty size is no error: the caller gets the shared default bitmap, and nothing new is
    // registered.
    if (width == 0 || height == 0)
        return AsHandle(DefaultBitmap());
    Format f;
    switch (bitCount) {
    case 1:
        f = MonoFormat();
        break;
    case 4:
        f.bpp = 4;
        f.table = SixteenColors();
        break;
    // No table is stored: the values are indexes into the system palette, which GetDIBits reads
    // for such a bitmap.
    case 8:
        f.bpp = 8;
        f.systemIndexed = true;
        break;
    case 16:
        // Red and green are replaced to give green six bits, while blue keeps the mask it came
        // with.
        f = TrueColorFormat(16);
        f.masks[0] = 0xF800;
        f.masks[1] = 0x07E0;
        break;
    case 24:
    case 32:
        f = TrueColorFormat(static_cast<int>(bitCount));
        break;
    default:
        return nullptr;
    }
    // Device bitmaps are top-down with rows padded to 2 bytes, unlike the 4 of a DIB. A row of 3
    // pixels at 8 bits takes 4 bytes.
    Bitmap* b = NewBitmap(width, height, f, 2, true);
    if (!b)
        return nullptr;
    // Copies the whole image, so the caller's buffer must use that same row padding and hold
    // b->size bytes.
    if (bits)
        std::memcpy(b->bits, bits, b->size);
    Register(b);
    return AsHandle(b);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || width < 0 || height < 0)
        return nullptr;
    if (width == 0 || height == 0)
        return AsHandle(DefaultBitmap());
    Bitmap* b = NewBitmap(width, height, CompatibleFormat(dc), 2, true);
    if (!b)
        return nullptr;
    Register(b);
    return AsHandle(b);
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    TKX_GDI_LOCK;
    // Cleared before any check, so the caller sees null after every failure.
    if (bits)
        *bits = nullptr;
    // A DC is optional, since only a table of palette indexes needs one.
    DC* dc = hdc ? FindDC(hdc) : nullptr;
    DibDesc desc;
    if (section || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) || !ParseDibInfo(info, usage, dc, desc))
        return nullptr;
    Bitmap* b = NewBitmap(desc.width, desc.height, desc.format, 4, desc.topDown);
    if (!b)
        return nullptr;
    b->dibSection = true;
    DWORD headerSize;
    std::memcpy(&headerSize, info, 4);
    if (headerSize >= 40) {
        // Keeps the first 40 bytes of whatever header came in, which is why biSize is set to 40
        // below even for a longer one.
        std::memcpy(&b->header, info, sizeof b->header);
    } else {
        b->header.biWidth = desc.width;
        b->header.biHeight = desc.topDown ? -desc.height : desc.height;
        b->header.biPlanes = 1;
        b->header.biBitCount = static_cast<WORD>(desc.format.bpp);
    }
    b->header.biSize = 40;
    b->header.biSizeImage = static_cast<DWORD>(b->size);
    Register(b);
    // This is the bitmap's own memory, so what the caller writes there is what later blits read.
    if (bits)
        *bits = b->bits;
    return AsHandle(b);
}

namespace {
Bitmap* SelectedDIB(HDC hdc)
{
    DC* dc = FindDC(hdc);
    Bitmap* b = dc ? dc->Target() : nullptr;
    // Only an indexed DIB section has a colour table to give; other bitmaps yield null and the
    // callers return 0.
    return (b && b->dibSection && b->format.bpp <= 8) ? b : nullptr;
}
}  // namespace

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colours)
{
    TKX_GDI_LOCK;
    Bitmap* b = SelectedDIB(hdc);
    if (!b || !colours || start >= b->format.table.size())
        return 0;
    // The count is cut to the entries left: a table of 16 read from 10 with a count of 20 gives 6.
    // The check above keeps the subtraction from wrapping.
    UINT n = std::min<UINT>(count, static_cast<UINT>(b->format.table.size()) - start);
    std::memcpy(colours, b->format.table.data() + start, n * sizeof(RGBQUAD));
    return n;
}

UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colours)
{
    TKX_GDI_LOCK;
    Bitmap* b = SelectedDIB(hdc);
    if (!b || !colours || start >= b->format.table.size())
        return 0;
    UINT n = std::min<UINT>(count, static_cast<UINT>(b->format.table.size()) - start);
    // The pixels hold indexes, so changing entries recolours what is already drawn. The table
    // never grows here.
    std::memcpy(b->format.table.data() + start, colours, n * sizeof(RGBQUAD));
    return n;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    Bitmap* b = FindBitmap(hbm);
    if (!dc || !b || !info || info->bmiHeader.biSize < 40)
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    // A depth of zero asks for a description only: the header is filled in, no pixels are copied
    // and the height is returned.
    if (h.biBitCount == 0) {
        // Describe the bitmap only.
        h.biWidth = b->width;
        h.biHeight = b->height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(b->format.bpp);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(PitchFor(b->width, b->format.bpp, 4) * b->height);
        h.biClrUsed = 0;
        // Plain 16-bit RGB means five bits per channel, so any other green mask has to be
        // reported. The three masks go behind the header, where the caller must have room for 12
        // bytes.
        if (b->format.bpp == 16 && b->format.masks[1] != 0x03E0) {
            h.biCompression = BI_BITFIELDS;
            std::memcpy(info->bmiColors, b->format.masks, sizeof b->format.masks);
        }
        return b->height;
    }
    // The colour table the caller gets for an indexed request.
    if (h.biBitCount <= 8 && (h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8)) {
        size_t n = size_t(1) << h.biBitCount;
        std::vector<RGBQUAD> t;
        // The bitmap's own table fits only when the depths agree and it does not index the system
        // palette.
        if (!b->format.systemIndexed && b->format.bpp == h.biBitCount)
            t = b->format.table;
        else if (h.biBitCount == 1)
            t = MonoFormat().table;
        else if (h.biBitCount == 4)
            t = SixteenColors();
        else
            for (int i = 0; i < 256; ++i) {  // 8 bits: the system palette's colours
                COLORREF c = SystemColor(i);
                t.push_back(RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0});
            }
        // Filled up with black to the full 2^depth entries. At 8 bits the copy below writes 256
        // entries, 1024 bytes, so the caller's structure must be that large.
        t.resize(n, RGBQUAD{0, 0, 0, 0});
        if (usage == DIB_RGB_COLORS)
            std::memcpy(info->bmiColors, t.data(), n * sizeof(RGBQUAD));
        h.biClrUsed = 0;
    }
    DibDesc desc;
    // Runs after the table is written, because it reads the table back to build the format for
    // conversion. The width must match the bitmap's, while the height may differ.
    if (!ParseDibInfo(info, DIB_RGB_COLORS, dc, desc) || desc.width != b->width)
        return 0;
    h.biSizeImage = static_cast<DWORD>(desc.imageBytes);
    // Without a buffer the call only reports the size and colours, so a caller can allocate
    // biSizeImage bytes and call again.
    if (!bits)
        return b->height;
    PixelView out{static_cast<BYTE*>(bits), desc.width, desc.height, desc.pitch, desc.topDown, &desc.format};
    return CopyScanLines(b->View(), out, desc.topDown, start, lines);
}

int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    TKX_GDI_LOCK;
    DC* dc = hdc ? FindDC(hdc) : nullptr;
    Bitmap* b = FindBitmap(hbm);
    DibDesc desc;
    PixelView in;
    // Checks the bitmap before the DIB is parsed; a width that does not match copies nothing and
    // returns 0.
    if (!b || !DibView(info, bits, usage, dc, desc, in) || desc.width != b->width)
        return 0;
    return CopyScanLines(in, b->View(), desc.topDown, start, lines);
}

int StretchDIBits(HDC hdc, int xDst, int yDst, int wDst, int hDst, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    DibDesc desc;
    PixelView view;
    if (!dc || !DibView(info, bits, usage, dc, desc, view))
        return 0;
    // Source rows of a bottom-up DIB count from its bottom row.
    int64_t top = desc.topDown ? ySrc : int64_t(desc.height) - ySrc - hSrc;
    if (top < INT32_MIN || top > INT32_MAX)
        return 0;
    POINT p = dc->ToDevice(xDst, yDst);
    if (!Transfer(*dc, p.x, p.y, wDst, hDst, &view, xSrc, static_cast<int>(top), wSrc, hSrc, rop))
        return 0;
    // The count is the source height asked for, even where clipping drew less.
    return hSrc < 0 ? -hSrc : hSrc;
}

int SetDIBitsToDevice(HDC hdc, int xDst, int yDst, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    DibDesc desc;
    PixelView view;
    if (!dc || !DibView(info, bits, usage, dc, desc, view) || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return 0;
    // The buffer holds `lines` scan lines starting at scan line `startScan`.
    if (lines == 0 || startScan >= static_cast<UINT>(desc.height))
        return 0;
    int n = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(desc.height) - startScan));
    PixelView part = view;
    // The view is cut to the band the buffer really holds, so Transfer treats rows beyond it as
    // outside the source and leaves the destination alone there.
    part.height = n;
    int w = static_cast<int>(width), h = static_cast<int>(height);
    int64_t top = desc.topDown ? int64_t(ySrc) - startScan : int64_t(n) - (int64_t(ySrc) - startScan) - h;
    if (top < INT32_MIN || top > INT32_MAX)
        return 0;
    POINT p = dc->ToDevice(xDst, yDst);
    if (!Transfer(*dc, p.x, p.y, w, h, &part, xSrc, static_cast<int>(top), w, h, SRCCOPY))
        return 0;
    return n;
}

BOOL BitBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, DWORD rop)
{
    // Equal source and destination extents make the mapping one to one, so negative sizes cancel
    // and do not mirror.
    return StretchBlt(hdst, x, y, width, height, hsrc, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int xSrc, int ySrc, int wSrc, int hSrc,
                DWORD rop)
{
    TKX_GDI_LOCK;
    DC* dst = FindDC(hdst);
    if (!dst)
        return FALSE;
    // Only the origin goes through the DC's mapping; width and height are used as device pixels.
    POINT p = dst->ToDevice(x, y);
    // Without a source the source DC is never looked up, so it may be null for PATCOPY or
    // BLACKNESS.
    if (!RopUsesSource(rop))
        return Transfer(*dst, p.x, p.y, width, height, nullptr, 0, 0, 0, 0, rop);
    DC* src = FindDC(hsrc);
    Bitmap* sb = src ? src->Target() : nullptr;
    if (!sb)
        return FALSE;
    PixelView view = sb->View();
    // The source origin is mapped by the source DC, whose origin can differ from the
    // destination's.
    POINT q = src->ToDevice(xSrc, ySrc);
    return Transfer(*dst, p.x, p.y, width, height, &view, q.x, q.y, wSrc, hSrc, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    // Transfer would refuse such an operation too, but only if the DC has a target.
    if (!dc || RopUsesSource(rop))
        return FALSE;
    POINT p = dc->ToDevice(x, y);
    return Transfer(*dc, p.x, p.y, width, height, nullptr, 0, 0, 0, 0, rop);
}

namespace {
// The target and device point of a logical point when it is visible, else null.
Bitmap* VisiblePoint(HDC hdc, int x, int y, DC** dcOut, POINT* p)
{
    // Once there is a target, both outputs are set even if the point turns out clipped, so callers
    // must go by the returned bitmap.
    DC* dc = FindDC(hdc);
    Bitmap* t = dc ? dc->Target() : nullptr;
    if (!t)
        return nullptr;
    *p = dc->ToDevice(x, y);
    *dcOut = dc;
    for (const RECT& r : dc->Visible())
        if (p->x >= r.left && p->x < r.right && p->y >= r.top && p->y < r.bottom)
            return t;
    return nullptr;
}
}  // namespace

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour)
{
    TKX_GDI_LOCK;
    DC* dc = nullptr;
    POINT p;
    Bitmap* t = VisiblePoint(hdc, x, y, &dc, &p);
    if (!t)
        return CLR_INVALID;
    DWORD v = ResolveColor(*dc, t->format, colour);
    t->View().Set(p.x, p.y, v);
    // Reads the colour back from the stored value, so the caller learns what rounding or palette
    // matching made of it.
    return ValueToRGB(t->format, v);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF colour) { return SetPixel(hdc, x, y, colour) != CLR_INVALID; }

COLORREF GetPixel(HDC hdc, int x, int y)
{
    TKX_GDI_LOCK;
    DC* dc = nullptr;
    POINT p;
    Bitmap* t = VisiblePoint(hdc, x, y, &dc, &p);
    return t ? ValueToRGB(t->format, t->View().Get(p.x, p.y)) : CLR_INVALID;
}

namespace tkx::gdi::detail {

// Lends the DC another brush for one fill and puts the old one back. A null brush means the DC's
// own. The rectangle is already in device coordinates, so no mapping is applied.
void FillDevice(DC& dc, const RECT& r, DWORD rop, Brush* brush)
{
    Brush* old = dc.s.brush;
    if (brush)
        dc.s.brush = brush;
    Transfer(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr, 0, 0, 0, 0, rop);
    dc.s.brush = old;
}

// The caller passes the visible list, so many points can share one. The value is a finished pixel
// value of the target's format and not a COLORREF, and the first rectangle holding the point ends
// the search.
void PlotDevice(DC& dc, const std::vector<RECT>& visible, int x, int y, DWORD value)
{
    Bitmap* t = dc.Target();
    if (!t)
        return;
    for (const RECT& r : visible)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            t->View().Set(x, y, value);
            return;
        }
}

}  // namespace tkx::gdi::detail
