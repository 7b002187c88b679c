// Our GDI's fonts and text: logical fonts over FreeType faces (Liberation by default, or the
// configured file), metrics from the font file, unsmoothed glyphs, ExtTextOut and DrawText.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <tuple>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/GdiSettings.h"

using namespace tkx::gdi::detail;

namespace tkx::gdi::detail {

struct Glyph {
    int left = 0, top = 0, width = 0, rows = 0, pitch = 0, advance = 0;
    std::vector<BYTE> bits;  // one bit a pixel, most significant first
};

// One sized face with its metrics and a cache of up to 256 glyphs, filled by GlyphOf. It owns ft
// and closes it when the last shared_ptr goes; fonts with the same FaceKey share one.
struct FontFace {
    FT_Face ft = nullptr;
    TEXTMETRICA tm{};
    int underlinePosition = 0, underlineThickness = 1;  // below the baseline, pixels
    int strikePosition = 0, strikeThickness = 1;        // above the baseline
    std::array<std::unique_ptr<Glyph>, 256> glyphs;
    ~FontFace()
    {
        if (ft)
            FT_Done_Face(ft);
    }
    const Glyph& GlyphOf(BYTE c);
};

}  // namespace tkx::gdi::detail

namespace {

const char* const kFontFolder = "/usr/share/fonts/truetype/liberation2/";

std::string& OverrideFile()
{
    static std::string path;
    return path;
}

FT_Library Library()
{
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        return l;
    }();
    return library;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Lower(const char* text, size_t max)
{
    std::string s(text, strnlen(text, max));
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The font file for a logical font.
std::string FileFor(const LOGFONTA& lf)
{
    if (!OverrideFile().empty())
        return OverrideFile();
    std::string face = Lower(lf.lfFaceName, LF_FACESIZE);
    int pitch = lf.lfPitchAndFamily & 3, family = lf.lfPitchAndFamily & 0xF0;
    std::string kind = "Sans";
    // The name decides first; pitch and family count only when it is empty. "serif" must open the
    // name, so "MS Sans Serif" stays Sans.
    if (face.find("courier") != std::string::npos || face.find("mono") != std::string::npos ||
        face.find("fixed") != std::string::npos || (face.empty() && (pitch == FIXED_PITCH || family == FF_MODERN)))
        kind = "Mono";
    else if (face.find("times") != std::string::npos || face.find("serif") == 0 ||
             (face.empty() && family == FF_ROMAN))
        kind = "Serif";
    bool bold = lf.lfWeight >= FW_SEMIBOLD, italic = lf.lfItalic != 0;
    std::string style = bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular";
    // Tried in order: the wanted family and style, Sans in that style, then plain Sans. With none
    // present the last path is still returned and FT_New_Face fails on it in MakeFace.
    for (const std::string& candidate : {std::string(kFontFolder) + "Liberation" + kind + "-" + style + ".ttf",
                                         std::string(kFontFolder) + "LiberationSans-" + style + ".ttf",
                                         std::string(kFontFolder) + "LiberationSans-Regular.ttf"})
        if (Exists(candidate))
            return candidate;
    return std::string(kFontFolder) + "LiberationSans-Regular.ttf";
}

// Windows-1252 bytes 0x80 to 0x9F; the rest are their own code points.
FT_ULong Unicode(BYTE c)
{
    static const unsigned short high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return (c >= 0x80 && c < 0xA0) ? high[c - 0x80] : c;
}

LONG Round(double v) { return static_cast<LONG>(std::lround(v)); }

// Plain metrics are filled in first and replaced once a font file has opened and been sized, so
// the early returns still leave a face that can be measured. Height and width are turned into
// pixels per em, by which the font's own units are then scaled.
std::shared_ptr<FontFace> MakeFace(const LOGFONTA& lf)
{
    auto face = std::make_shared<FontFace>();
    TEXTMETRICA& tm = face->tm;
    // Height 0 means 16 pixels; the sign is dropped here and comes back into play when ppem is
    // chosen. The clamp keeps the cell from 1 to 2048.
    LONG cell = lf.lfHeight == 0 ? 16 : std::abs(lf.lfHeight);
    cell = std::clamp<LONG>(cell, 1, 2048);
    tm.tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    tm.tmCharSet = lf.lfCharSet;
    // Without a usable font file: plain cell metrics, and text draws nothing.
    tm.tmHeight = cell;
    tm.tmAscent = cell * 4 / 5;
    tm.tmDescent = cell - tm.tmAscent;
    tm.tmAveCharWidth = std::max<LONG>(1, cell / 2);
    tm.tmMaxCharWidth = cell;
    tm.tmPitchAndFamily = TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE | FF_SWISS;

    FT_Library lib = Library();
    FT_Face ft = nullptr;
    if (!lib || FT_New_Face(lib, FileFor(lf).c_str(), 0, &ft) != 0 || !FT_IS_SCALABLE(ft))
        return face;
    face->ft = ft;
    double upem = ft->units_per_EM ? ft->units_per_EM : 2048;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
    double ascent = os2 ? os2->usWinAscent : ft->ascender;
    double descent = os2 ? os2->usWinDescent : -ft->descender;
    // ascent + descent is a divisor below, so a font without usable values gets an 80 to 20 split
    // of the em.
    if (ascent + descent <= 0) {
        ascent = upem * 0.8;
        descent = upem * 0.2;
    }
    // Negative heights give the em size, positive ones the cell height.
    double ppem = lf.lfHeight < 0 ? cell : cell * upem / (ascent + descent);
    double avgUnits = (os2 && os2->xAvgCharWidth > 0) ? os2->xAvgCharWidth : upem / 2;
    // A given width is the wanted average character width, so only the horizontal size departs
    // from ppem. Width 10 with 2000 units per em and an average of 1000 gives ppemX 20.
    double ppemX = lf.lfWidth > 0 ? std::min(2048.0, lf.lfWidth * upem / avgUnits) : ppem;
    // Sizes are passed in 1/64 points; at 72 dpi a point is one pixel, so ppem arrives unchanged.
    // If this fails, the plain metrics set above remain.
    if (FT_Set_Char_Size(ft, static_cast<FT_F26Dot6>(std::lround(ppemX * 64)),
                         static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72) != 0)
        return face;
    double scale = ppem / upem, scaleX = ppemX / upem;
    tm.tmAscent = Round(ascent * scale);
    // A cell height must be met exactly, so descent is what ascent leaves of it. With 2000 units
    // per em, ascent 1800 and descent 700, height 20 gives ppem 16, ascent 14 and descent 6;
    // height -20 gives ppem 20, ascent 18, descent 7 and tmHeight 25.
    if (lf.lfHeight > 0 || lf.lfHeight == 0) {
        tm.tmHeight = cell;
        tm.tmDescent = std::max<LONG>(0, cell - tm.tmAscent);
    } else {
        tm.tmDescent = Round(descent * scale);
        tm.tmHeight = tm.tmAscent + tm.tmDescent;
    }
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - Round(ppem));
    // The line gap is what the hhea line height has beyond the ascent and descent used here;
    // Descender is negative, so subtracting it adds. Negative results become 0.
    double lineGap = hhea ? (hhea->Ascender - hhea->Descender + hhea->Line_Gap) - (ascent + descent) : 0;
    tm.tmExternalLeading = std::max<LONG>(0, Round(lineGap * scale));
    tm.tmAveCharWidth = std::max<LONG>(1, Round(avgUnits * scaleX));
    tm.tmMaxCharWidth = std::max<LONG>(1, Round((ft->bbox.xMax - ft->bbox.xMin) * scaleX));
    bool fixed = FT_IS_FIXED_WIDTH(ft);
    // TMPF_FIXED_PITCH works the other way round from its name: Win32 sets it for variable-pitch
    // fonts.
    tm.tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                            (fixed ? FF_MODERN : FF_SWISS));
    // FreeType counts the underline position upwards, so it is negated. The lower limit of 1 keeps
    // the line off the baseline and visible at small sizes.
    face->underlinePosition = std::max<int>(1, Round(-ft->underline_position * scale));
    face->underlineThickness = std::max<int>(1, Round(ft->underline_thickness * scale));
    if (os2 && os2->yStrikeoutSize > 0) {
        face->strikePosition = Round(os2->yStrikeoutPosition * scale);
        face->strikeThickness = std::max<int>(1, Round(os2->yStrikeoutSize * scale));
    } else {
        face->strikePosition = tm.tmAscent / 3;
    }
    return face;
}

}  // namespace

// Renders a character on first use and keeps it. The slot is filled before loading, so a failed
// character is also kept, as a blank with the average width, and is not tried again.
const Glyph& FontFace::GlyphOf(BYTE c)
{
    std::unique_ptr<Glyph>& slot = glyphs[c];
    if (slot)
        return *slot;
    slot = std::make_unique<Glyph>();
    Glyph& g = *slot;
    g.advance = tm.tmAveCharWidth;
    if (!ft || FT_Load_Char(ft, Unicode(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
        return g;
    FT_GlyphSlot s = ft->glyph;
    // The advance is in 1/64 pixels; adding 32 rounds to the nearest pixel: 480, or 7.5 pixels,
    // becomes 8.
    g.advance = static_cast<int>((s->advance.x + 32) >> 6);
    const FT_Bitmap& bm = s->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO || bm.width == 0 || bm.rows == 0)
        return g;
    g.left = s->bitmap_left;
    g.top = s->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    // Rows are packed tightly here, 9 pixels in 2 bytes, while FreeType's own pitch may be padded,
    // so rows are copied one by one.
    g.pitch = (g.width + 7) / 8;
    g.bits.resize(static_cast<size_t>(g.pitch) * static_cast<size_t>(g.rows));
    for (int y = 0; y < g.rows; ++y) {
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        std::memcpy(g.bits.data() + static_cast<size_t>(y) * static_cast<size_t>(g.pitch), row,
                    static_cast<size_t>(g.pitch));
    }
    return g;
}

namespace {

using FaceKey = std::tuple<std::string, LONG, LONG, LONG, BYTE, BYTE, std::string>;

// A font holds on to its face after the first use, so SetFontFile affects only fonts that have not
// been measured or drawn yet. Entries stay in the cache for the life of the process.
std::shared_ptr<FontFace> FaceOf(Font& font)
{
    if (font.face)
        return font.face;
    static std::map<FaceKey, std::shared_ptr<FontFace>> cache;
    const LOGFONTA& lf = font.log;
    // The key has to cover each LOGFONT field MakeFace uses, or fonts would share wrong metrics.
    // Underline and strikeout are in it because their flags live in the shared tm.
    FaceKey key{FileFor(lf), lf.lfHeight, lf.lfWidth, lf.lfWeight, lf.lfItalic, lf.lfCharSet,
                std::string(1, static_cast<char>(lf.lfUnderline ? 1 : 0)) + (lf.lfStrikeOut ? "s" : "")};
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, MakeFace(lf)).first;
    font.face = it->second;
    return font.face;
}

FontFace& FaceOf(DC& dc) { return *FaceOf(*SelectedFont(dc)); }

int WidthOf(FontFace& face, const char* text, size_t count)
{
    int w = 0;
    for (size_t i = 0; i < count; ++i)
        w += face.GlyphOf(static_cast<BYTE>(text[i])).advance;
    return w;
}

std::vector<RECT> Intersect(const std::vector<RECT>& visible, const RECT* clip)
{
    if (!clip)
        return visible;
    return CombineRects(visible, {*clip}, RGN_AND);
}

// Draws glyphs with their top-left cell corner at device (x, y); advances from dx when given.
// `underline` names one character position to underline (-1: none). The width drawn.
int DrawRun(DC& dc, FontFace& face, int x, int y, const char* text, size_t count, const INT* dx,
            const RECT* clip, bool opaqueCells, int underline)
{
    Bitmap* t = dc.Target();
    if (!t)
        return 0;
    std::vector<RECT> visible = Intersect(dc.Visible(), clip);
    const TEXTMETRICA& tm = face.tm;
    int width = 0;
    for (size_t i = 0; i < count; ++i)
        width += dx ? dx[i] : face.GlyphOf(static_cast<BYTE>(text[i])).advance;
    // The background of the whole run is filled before any glyph; filling cell by cell would erase
    // the parts of a glyph that overhang its neighbour.
    if (opaqueCells && width > 0) {
        Brush bk;
        bk.color = dc.s.bkColor;
        for (const RECT& v : visible) {
            RECT cell{std::max<LONG>(v.left, x), std::max<LONG>(v.top, y), std::min<LONG>(v.right, x + width),
                      std::min<LONG>(v.bottom, y + tm.tmHeight)};
            if (cell.left < cell.right && cell.top < cell.bottom)
                FillDevice(dc, cell, PATCOPY, &bk);
        }
    }
    DWORD ink = ResolveColor(dc, t->format, dc.s.textColor);
    int baseline = y + tm.tmAscent;
    int pen = x;
    auto hline = [&](int x0, int x1, int top, int thickness) {
        for (int yy = top; yy < top + thickness; ++yy)
            for (int xx = x0; xx < x1; ++xx)
                PlotDevice(dc, visible, xx, yy, ink);
    };
    for (size_t i = 0; i < count; ++i) {
        const Glyph& g = face.GlyphOf(static_cast<BYTE>(text[i]));
        // left and top are FreeType's bearings: top counts up from the baseline to the first row,
        // so it is subtracted.
        int gx = pen + g.left, gy = baseline - g.top;
        for (int row = 0; row < g.rows; ++row) {
            const BYTE* bits = g.bits.data() + static_cast<size_t>(row) * static_cast<size_t>(g.pitch);
            // Bits run from the most significant: column 10 is byte 1, mask 0x20.
            for (int col = 0; col < g.width; ++col)
                if (bits[col >> 3] & (0x80 >> (col & 7)))
                    PlotDevice(dc, visible, gx + col, gy + row, ink);
        }
        int advance = dx ? dx[i] : g.advance;
        if (static_cast<int>(i) == underline)
            hline(pen, pen + advance, baseline + face.underlinePosition, face.underlineThickness);
        pen += advance;
    }
    if (tm.tmUnderlined)
        hline(x, pen, baseline + face.underlinePosition, face.underlineThickness);
    if (tm.tmStruckOut)
        hline(x, pen, baseline - face.strikePosition, face.strikeThickness);
    return width;
}

}  // namespace

namespace tkx::gdi::detail {
Font* SelectedFont(DC& dc) { return dc.s.font ? dc.s.font : StockFont(SYSTEM_FONT); }
}  // namespace tkx::gdi::detail

namespace tkx::gdi {

void SetFontFile(const std::string& path)
{
    TKX_GDI_LOCK;
    // The path is only stored; a file that cannot be opened shows up later as plain metrics and
    // blank text.
    OverrideFile() = path;
}

std::string FontFile()
{
    TKX_GDI_LOCK;
    LOGFONTA lf{};
    return FileFor(lf);
}

}  // namespace tkx::gdi

// Only the request is stored; the file is opened by FaceOf when the font is first measured or
// drawn.
HFONT CreateFontIndirectA(const LOGFONTA* font)
{
    if (!font)
        return nullptr;
    TKX_GDI_LOCK;
    auto* f = new Font;
    f->log = *font;
    f->log.lfFaceName[LF_FACESIZE - 1] = 0;
    Register(f);
    return reinterpret_cast<HFONT>(f);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face)
{
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || !metrics)
        return FALSE;
    *metrics = FaceOf(*dc).tm;
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || !size || count < 0 || (count > 0 && !text))
        return FALSE;
    FontFace& face = FaceOf(*dc);
    *size = SIZE{WidthOf(face, text, static_cast<size_t>(count)), face.tm.tmHeight};
    return TRUE;
}

int GetTextFaceA(HDC hdc, int count, LPSTR name)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc)
        return 0;
    const char* face = SelectedFont(*dc)->log.lfFaceName;
    int length = static_cast<int>(strnlen(face, LF_FACESIZE));
    // The size query includes the terminator, while the copy below does not count it: for "Courier
    // New" a null buffer returns 12, and count 5 stores "Cour" and returns 4.
    if (!name)
        return length + 1;
    if (count <= 0)
        return 0;
    int n = std::min(length, count - 1);
    std::memcpy(name, face, static_cast<size_t>(n));
    name[n] = 0;
    return n;
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || (count > 0 && !text) || count > 0x7FFFFFFF)
        return FALSE;
    FontFace& face = FaceOf(*dc);
    RECT deviceRect{};
    if (rect)
        deviceRect = dc->ToDevice(*rect);
    // The rectangle is filled before the test for empty text, so a call with count 0 can be used
    // just to paint a background.
    if ((options & ETO_OPAQUE) && rect && deviceRect.left < deviceRect.right && deviceRect.top < deviceRect.bottom) {
        Brush bk;
        bk.color = dc->s.bkColor;
        FillDevice(*dc, deviceRect, PATCOPY, &bk);
    }
    if (count == 0)
        return TRUE;
    UINT align = dc->s.textAlign;
    POINT ref = (align & TA_UPDATECP) ? dc->s.position : POINT{x, y};
    int width = 0;
    for (UINT i = 0; i < count; ++i)
        width += dx ? dx[i] : face.GlyphOf(static_cast<BYTE>(text[i])).advance;
    POINT p = dc->ToDevice(ref.x, ref.y);
    int left = p.x;
    // TA_CENTER contains the TA_RIGHT bit, so the full mask is compared first; TA_BASELINE
    // contains TA_BOTTOM in the same way below. A centred run of width 30 starts 15 pixels left of
    // the point.
    if ((align & TA_CENTER) == TA_CENTER)
        left -= width / 2;
    else if (align & TA_RIGHT)
        left -= width;
    int top = p.y;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top -= face.tm.tmAscent;
    else if (align & TA_BOTTOM)
        top -= face.tm.tmHeight;
    const RECT* clip = (options & ETO_CLIPPED) && rect ? &deviceRect : nullptr;
    DrawRun(*dc, face, left, top, text, count, dx, clip, dc->s.bkMode == OPAQUE, -1);
    if (align & TA_UPDATECP) {
        if ((align & TA_CENTER) == TA_CENTER)
            ;  // a centred run leaves the position where it was
        else if (align & TA_RIGHT)
            dc->s.position.x -= width;
        else
            dc->s.position.x += width;
    }
    return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count)
{
    if (count < 0)
        return FALSE;
    return ExtTextOutA(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

namespace {

struct Line {
    std::string text;
    int underline = -1;  // the character a prefix '&' marks
};

// Expands tabs to the next stop and measures; the width of the line.
int LayoutWidth(FontFace& face, const std::string& text, std::vector<INT>* advances, bool expandTabs, int tabWidth)
{
    int pen = 0;
    for (char ch : text) {
        int a = face.GlyphOf(static_cast<BYTE>(ch)).advance;
        // Stops are counted from the start of the line: with tabWidth 40, pen 55 advances 25 to
        // 80, and pen 40 a full 40. A tabWidth of 0 would divide by zero, so the tab gets no
        // width.
        if (ch == '\t' && expandTabs)
            a = tabWidth > 0 ? (pen / tabWidth + 1) * tabWidth - pen : 0;
        if (advances)
            advances->push_back(a);
        pen += a;
    }
    return pen;
}

}  // namespace

// Splits the text into lines, wraps them if asked, then either writes the measured size to rect or
// draws each line with DrawRun. It does not go through ExtTextOutA, so the DC's text alignment and
// current position play no part.
int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format)
{
    TKX_GDI_LOCK;
    DC* dc = FindDC(hdc);
    if (!dc || !rect || (!text && count != 0))
        return 0;
    size_t length = count < 0 ? (text ? std::strlen(text) : 0) : static_cast<size_t>(count);
    FontFace& face = FaceOf(*dc);
    const TEXTMETRICA& tm = face.tm;
    bool single = format & DT_SINGLELINE;
    bool expand = format & DT_EXPANDTABS;
    int tabChars = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
    int tabWidth = tabChars * tm.tmAveCharWidth;
    int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    int boxWidth = rect->right - rect->left;

    // Lines at the text's own line ends, prefix characters resolved.
    std::vector<Line> lines(1);
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < length && text[i + 1] == '\n')
                ++i;
            // With DT_SINGLELINE the break is dropped and no space takes its place, so a and b on
            // two lines become "ab".
            if (!single)
                lines.emplace_back();
            continue;
        }
        // "&File" becomes "File" with underline 0, and "A&&B" becomes "A&B". A lone '&' at the
        // very end is kept as text, and of several marks in a line the last wins.
        if (c == '&' && !(format & DT_NOPREFIX) && i + 1 < length) {
            c = text[++i];
            if (c != '&')
                lines.back().underline = static_cast<int>(lines.back().text.size());
        }
        lines.back().text += c;
    }
    // Word wrapping at spaces.
    if ((format & DT_WORDBREAK) && !single) {
        std::vector<Line> wrapped;
        for (const Line& line : lines) {
            std::string rest = line.text;
            int underline = line.underline;
            while (true) {
                if (LayoutWidth(face, rest, nullptr, expand, tabWidth) <= boxWidth) {
                    wrapped.push_back(Line{rest, underline});
                    break;
                }
                size_t cut = 0, lastSpace = std::string::npos;
                for (size_t k = 1; k <= rest.size(); ++k) {
                    if (k < rest.size() && rest[k] == ' ')
                        lastSpace = k;
                    // The prefix is measured as a whole, since a tab's width depends on where it
                    // starts. cut is the length just before the first overflow.
                    if (LayoutWidth(face, rest.substr(0, k), nullptr, expand, tabWidth) > boxWidth) {
                        cut = k - 1;
                        break;
                    }
                }
                size_t end = lastSpace != std::string::npos && lastSpace <= cut ? lastSpace : 0;
                if (end == 0) {
                    // A word wider than the box stays whole on its own line.
                    end = rest.find(' ');
                    if (end == std::string::npos) {
                        wrapped.push_back(Line{rest, underline});
                        break;
                    }
                }
                // The mark goes with the part that holds it. With end 5 and next 6, underline 7
                // leaves the head without one and becomes 1 in the rest; a mark on a skipped space
                // is lost.
                Line head{rest.substr(0, end), underline < static_cast<int>(end) ? underline : -1};
                wrapped.push_back(head);
                size_t next = end;
                // rest[end] is a space on either path here, so next moves at least one character
                // and the outer loop comes to an end.
                while (next < rest.size() && rest[next] == ' ')
                    ++next;
                underline = underline >= static_cast<int>(next) ? underline - static_cast<int>(next) : -1;
                rest = rest.substr(next);
                if (rest.empty())
                    break;
            }
        }
        lines.swap(wrapped);
    }

    int total = lineHeight * static_cast<int>(lines.size());
    int y = rect->top;
    // Vertical placement applies to single lines only: a box 40 high and a line of 16 give an
    // offset of 12 when centred.
    if (single) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    // Measuring keeps left and top, sets right and bottom from the text, and returns before
    // anything is drawn. The wrapping above has already used the old width.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, LayoutWidth(face, line.text, nullptr, expand, tabWidth));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    RECT deviceRect = dc->ToDevice(*rect);
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : &deviceRect;
    for (const Line& line : lines) {
        std::vector<INT> advances;
        int w = LayoutWidth(face, line.text, &advances, expand, tabWidth);
        int x = rect->left;
        // A line wider than the box gets a negative offset and sticks out on both sides: box 100
        // and width 130 start 15 pixels left of the box.
        if (format & DT_CENTER)
            x = rect->left + (boxWidth - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        POINT p = dc->ToDevice(x, y);
        // An expanded tab is blank space up to its stop, never the font's missing-glyph box.
        std::string shown = line.text;
        // The advances were measured with the tabs still in place, and the replacement keeps the
        // length, so each space is as wide as its tab.
        if (expand)
            std::replace(shown.begin(), shown.end(), '\t', ' ');
        DrawRun(*dc, face, p.x, p.y, shown.data(), shown.size(), advances.data(), clip, dc->s.bkMode == OPAQUE,
                line.underline);
        y += lineHeight;
    }
    // y has moved one line on, so this is the distance from the top of rect to the bottom of the
    // line: 28 for a line of 16 centred in a box 40 high.
    if (single && (format & (DT_VCENTER | DT_BOTTOM)))
        return y - rect->top;
    return total;
}
