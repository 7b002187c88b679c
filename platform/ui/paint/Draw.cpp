// The window system's drawing helpers: 3-D edges, frame controls (push buttons, check boxes,
// radio buttons, caption buttons, scroll arrows, menu marks) and focus rectangles.
#include <algorithm>
#include <cstdlib>

#include "platform/afx/Rect.h"
#include "platform/ui/core/WinUserApi.h"

namespace {

// Paints classic 3-D controls from solid rectangles and single pixels in system colours. DrawEdge
// lays rings one pixel wide from the outside in, and each ring shrinks the rectangle so that the
// next one, or the middle, fits inside it. DrawFrameControl picks a control by kind and state
// bits, draws its face or box through those rings and centres a small text picture in what is
// left. Empty rectangles are skipped here, so callers may pass ones that have shrunk to nothing.
// DrawFocusRect stands apart: it inverts pixels instead of painting them.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF c)
{
    if (l >= r || t >= b)
        return;
    HBRUSH brush = CreateSolidBrush(c);
    RECT rc{l, t, r, b};
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

COLORREF Sys(int index) { return GetSysColor(index); }

// One ring of an edge: top and left in one colour, bottom and right in the other.
void Ring(HDC dc, RECT& r, UINT sides, COLORREF topLeft, COLORREF bottomRight)
{
    // The top strip gives up its last pixel when a right side is drawn, and the left strip its
    // lowest when a bottom is drawn, so those two corners take the bottom-right colour. In a 10 x
    // 10 ring at 0,0 the top covers x 0 to 8 and the bottom x 0 to 9.
    if (sides & BF_TOP)
        Fill(dc, r.left, r.top, r.right - ((sides & BF_RIGHT) ? 1 : 0), r.top + 1, topLeft);
    if (sides & BF_LEFT)
        Fill(dc, r.left, r.top, r.left + 1, r.bottom - ((sides & BF_BOTTOM) ? 1 : 0), topLeft);
    if (sides & BF_BOTTOM)
        Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
    if (sides & BF_RIGHT)
        Fill(dc, r.right - 1, r.top, r.right, r.bottom, bottomRight);
    // Shrinks the caller's rectangle only on the sides that were drawn, so a following ring still
    // reaches the border where a side was left out.
    if (sides & BF_LEFT)
        ++r.left;
    if (sides & BF_TOP)
        ++r.top;
    if (sides & BF_RIGHT)
        --r.right;
    if (sides & BF_BOTTOM)
        --r.bottom;
}

// A glyph from rows of text ('#' a pixel), centred in the rectangle.
void Glyph(HDC dc, const RECT& r, const char* const* rows, int count, COLORREF c, int dx = 0, int dy = 0)
{
    // The widest row sets the width for centring, and shorter rows start at the same left edge. A
    // 7-pixel mark in a 9-pixel box starts at (9 - 7) / 2 = 1.
    int width = 0;
    for (int i = 0; i < count; ++i)
        width = std::max<int>(width, static_cast<int>(std::char_traits<char>::length(rows[i])));
    int x0 = r.left + (r.right - r.left - width) / 2 + dx;
    int y0 = r.top + (r.bottom - r.top - count) / 2 + dy;
    for (int y = 0; y < count; ++y)
        for (int x = 0; rows[y][x]; ++x)
            if (rows[y][x] == '#')
                SetPixelV(dc, x0 + x, y0 + y, c);
}

// A pushed control moves its picture one pixel right and down, so that it seems to sink with the
// face.
void GlyphWithState(HDC dc, const RECT& r, const char* const* rows, int count, bool inactive, bool pushed)
{
    int d = pushed ? 1 : 0;
    if (inactive) {
        // The light copy goes first, offset by one pixel, and the dark copy then covers most of
        // it. What remains visible gives the engraved look; the reverse order would put the light
        // copy on top.
        Glyph(dc, r, rows, count, Sys(COLOR_3DHILIGHT), 1 + d, 1 + d);
        Glyph(dc, r, rows, count, Sys(COLOR_3DSHADOW), d, d);
    } else {
        Glyph(dc, r, rows, count, Sys(COLOR_BTNTEXT), d, d);
    }
}

// The number of rows is passed by hand wherever these pictures are drawn, so adding or removing a
// row means changing the count at each call too.
const char* const kClose[] = {"##    ##", " ##  ## ", "  ####  ", "   ##   ", "  ####  ", " ##  ## ", "##    ##"};
// The blank rows count in the centring, which keeps the bar low in the button instead of in its
// middle.
const char* const kMinimize[] = {"      ", "      ", "      ", "      ", "      ", "######", "######"};
const char* const kMaximize[] = {"#########", "#########", "#       #", "#       #", "#       #",
                                 "#       #", "#       #", "#       #", "#########"};
const char* const kRestore[] = {"  ######", "  ######", "  #    #", "######  #", "######  #",
                                "#    ###", "#    #  ", "#    #  ", "######  "};
const char* const kHelp[] = {" #### ", "##  ##", "    ##", "   ## ", "  ##  ", "  ##  ", "      ", "  ##  "};
const char* const kUp[] = {"   #   ", "  ###  ", " ##### ", "#######"};
const char* const kDown[] = {"#######", " ##### ", "  ###  ", "   #   "};
const char* const kLeft[] = {"   #", "  ##", " ###", "####", " ###", "  ##", "   #"};
const char* const kRight[] = {"#   ", "##  ", "### ", "####", "### ", "##  ", "#   "};
const char* const kCheck[] = {"      #", "     ##", "#   ###", "## ### ", "#####  ", " ###   ", "  #    "};
const char* const kBullet[] = {" ## ", "####", "####", " ## "};

// A radio button: rings of a 12 x 12 circle, from the outside in ('a' to 'd'), and its inside.
const char* const kRadio[] = {"    aaaa    ", "  aabbbbaa  ", " abb    bbc ", " ab      dc ", "ab        dc",
                              "ab        dc", "ab        dc", "ab        dc", " ab      dc ", " addddddddc ",
                              "  ccddddcc  ", "    cccc    "};

void DrawRadio(HDC dc, const RECT& r, UINT state)
{
    int x0 = r.left + (r.right - r.left - 12) / 2, y0 = r.top + (r.bottom - r.top - 12) / 2;
    // Only the inside turns to the face colour for an inactive or pressed button; the rings keep
    // their colours.
    bool gray = (state & (DFCS_INACTIVE | DFCS_PUSHED)) != 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            char c = kRadio[y][x];
            COLORREF col;
            switch (c) {
            case 'a': col = Sys(COLOR_3DSHADOW); break;
            case 'b': col = Sys(COLOR_3DDKSHADOW); break;
            case 'c': col = Sys(COLOR_3DHILIGHT); break;
            case 'd': col = Sys(COLOR_3DLIGHT); break;
            // This continue belongs to the x loop, so a blank leaves the background as it was and
            // skips the SetPixelV below.
            default: continue;
            }
            SetPixelV(dc, x0 + x, y0 + y, col);
        }
    // The inside: the blanks between each row's rings.
    for (int y = 0; y < 12; ++y) {
        const char* row = kRadio[y];
        // The first and last ring pixels of the row bound the inside, so blanks outside the circle
        // are left alone. In row 4, "ab        dc", they are 0 and 11, and columns 2 to 9 get
        // filled; row 0 has no blank between them and fills nothing.
        int first = -1, last = -1;
        for (int x = 0; x < 12; ++x)
            if (row[x] != ' ') {
                if (first < 0)
                    first = x;
                last = x;
            }
        for (int x = first + 1; x < last; ++x)
            if (row[x] == ' ')
                SetPixelV(dc, x0 + x, y0 + y, gray ? Sys(COLOR_3DFACE) : Sys(COLOR_WINDOW));
    }
    if (state & DFCS_CHECKED) {
        COLORREF dot = (state & DFCS_INACTIVE) ? Sys(COLOR_3DSHADOW) : Sys(COLOR_WINDOWTEXT);
        // Two crossing rectangles, 2 x 4 and 4 x 2, make a 4 x 4 dot without its corners.
        Fill(dc, x0 + 5, y0 + 4, x0 + 7, y0 + 8, dot);
        Fill(dc, x0 + 4, y0 + 5, x0 + 8, y0 + 7, dot);
    }
}

}  // namespace

// Works on a copy, and the caller's rectangle changes only when BF_ADJUST is given. BF_MONO takes
// precedence over BF_FLAT, and both over the 3-D colours.
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags)
{
    if (!dc || !rect)
        return FALSE;
    RECT r = *rect;
    UINT sides = flags & BF_RECT;
    if (flags & BF_MONO) {
        Ring(dc, r, sides, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME));
    } else if (flags & BF_FLAT) {
        if (edge & BDR_OUTER)
            Ring(dc, r, sides, Sys(COLOR_3DSHADOW), Sys(COLOR_3DSHADOW));
        if (edge & BDR_INNER)
            Ring(dc, r, sides, Sys(COLOR_3DFACE), Sys(COLOR_3DFACE));
    } else {
        // Soft edges exchange the two light colours between the outer and the inner ring on the
        // top and left; the bottom and right stay the same.
        bool soft = (flags & BF_SOFT) != 0;
        // The outer ring has to come before the inner one, because it shrinks r for it. If both
        // the raised and the sunken bit are set, raised wins.
        if (edge & BDR_RAISEDOUTER)
            Ring(dc, r, sides, soft ? Sys(COLOR_3DHILIGHT) : Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW));
        else if (edge & BDR_SUNKENOUTER)
            Ring(dc, r, sides, Sys(COLOR_3DSHADOW), Sys(COLOR_3DHILIGHT));
        if (edge & BDR_RAISEDINNER)
            Ring(dc, r, sides, soft ? Sys(COLOR_3DLIGHT) : Sys(COLOR_3DHILIGHT), Sys(COLOR_3DSHADOW));
        else if (edge & BDR_SUNKENINNER)
            Ring(dc, r, sides, Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT));
    }
    // By now r lies inside the rings, so the fill cannot cover them.
    if (flags & BF_MIDDLE)
        Fill(dc, r.left, r.top, r.right, r.bottom, Sys(COLOR_3DFACE));
    // Hands back the space left inside. Two rings on all four sides turn 13 x 13 into 9 x 9.
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT kind, UINT state)
{
    if (!dc || !rect)
        return FALSE;
    RECT r = *rect;
    bool inactive = (state & DFCS_INACTIVE) != 0, pushed = (state & DFCS_PUSHED) != 0;
    // Draws a push-button face and shrinks f by two pixels on each side whether pushed or not, so
    // a glyph is centred in the same space and moves only by its own pushed offset.
    auto face = [&](RECT& f) {
        if (pushed) {
            Ring(dc, f, BF_RECT, Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DDKSHADOW));
            Ring(dc, f, BF_RECT, Sys(COLOR_3DSHADOW), Sys(COLOR_3DSHADOW));
            Fill(dc, f.left, f.top, f.right, f.bottom, Sys(COLOR_3DFACE));
        } else {
            DrawEdge(dc, &f, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE | BF_ADJUST);
        }
    };
    switch (kind) {
    case DFC_BUTTON: {
        // The low five bits choose the button type. Push is tested before radio, and whatever
        // matches neither is drawn as a check box.
        UINT type = state & 0x1F;
        if (type & DFCS_BUTTONPUSH) {
            face(r);
            return TRUE;
        }
        if (type & DFCS_BUTTONRADIO) {
            DrawRadio(dc, r, state);
            return TRUE;
        }
        // A check box: 13 x 13, sunken, white inside.
        int x0 = r.left + (r.right - r.left - 13) / 2, y0 = r.top + (r.bottom - r.top - 13) / 2;
        RECT box{x0, y0, x0 + 13, y0 + 13};
        // BF_ADJUST leaves box as the 9 x 9 inside, which both the fill and the check mark below
        // rely on.
        DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        Fill(dc, box.left, box.top, box.right, box.bottom, (inactive || pushed) ? Sys(COLOR_3DFACE) : Sys(COLOR_WINDOW));
        if (state & DFCS_CHECKED)
            Glyph(dc, box, kCheck, 7, inactive ? Sys(COLOR_3DSHADOW) : Sys(COLOR_WINDOWTEXT));
        return TRUE;
    }
    case DFC_CAPTION: {
        face(r);
        // An unknown caption code still gets the face, just without a picture, and the call
        // succeeds.
        switch (state & 0xF) {
        case DFCS_CAPTIONCLOSE: GlyphWithState(dc, r, kClose, 7, inactive, pushed); break;
        case DFCS_CAPTIONMIN: GlyphWithState(dc, r, kMinimize, 7, inactive, pushed); break;
        case DFCS_CAPTIONMAX: GlyphWithState(dc, r, kMaximize, 9, inactive, pushed); break;
        case DFCS_CAPTIONRESTORE: GlyphWithState(dc, r, kRestore, 9, inactive, pushed); break;
        case DFCS_CAPTIONHELP: GlyphWithState(dc, r, kHelp, 8, inactive, pushed); break;
        default: break;
        }
        return TRUE;
    }
    case DFC_SCROLL: {
        UINT what = state & 0xF;
        if (what == DFCS_SCROLLSIZEGRIP) {
            Fill(dc, r.left, r.top, r.right, r.bottom, Sys(COLOR_3DFACE));
            for (int i = 0; i < 3; ++i) {
                // The three diagonals are 3, 7 and 11 pixels long, each running from the right
                // edge down to the bottom edge.
                int o = 4 * i + 3;
                for (int k = 0; k < o && k < r.right - r.left; ++k) {
                    SetPixelV(dc, r.right - 1 - k, r.bottom - o + k, Sys(COLOR_3DHILIGHT));
                    SetPixelV(dc, r.right - k, r.bottom - o + k, Sys(COLOR_3DSHADOW));
                }
            }
            return TRUE;
        }
        face(r);
        switch (what) {
        case DFCS_SCROLLUP: GlyphWithState(dc, r, kUp, 4, inactive, pushed); break;
        case DFCS_SCROLLDOWN:
        case DFCS_SCROLLCOMBOBOX: GlyphWithState(dc, r, kDown, 4, inactive, pushed); break;
        case DFCS_SCROLLLEFT: GlyphWithState(dc, r, kLeft, 7, inactive, pushed); break;
        case DFCS_SCROLLRIGHT: GlyphWithState(dc, r, kRight, 7, inactive, pushed); break;
        default: break;
        }
        return TRUE;
    }
    case DFC_MENU: {
        // Menu marks take the text colour already set in the device context and paint no
        // background, so the caller has to prepare both.
        COLORREF c = GetTextColor(dc);
        switch (state & 0xF) {
        case DFCS_MENUARROW: Glyph(dc, r, kRight, 7, c); break;
        case DFCS_MENUCHECK: Glyph(dc, r, kCheck, 7, c); break;
        case DFCS_MENUBULLET: Glyph(dc, r, kBullet, 4, c); break;
        default: break;
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    if (!dc || !rect || rect->left >= rect->right || rect->top >= rect->bottom)
        return FALSE;
    // Every other pixel of the border inverted: drawing it twice takes it away.
    const RECT& r = *rect;
    for (int x = r.left; x < r.right; x += 2) {
        RECT a{x, r.top, x + 1, r.top + 1};
        InvertRect(dc, &a);
        // With a height of one pixel the bottom row is the top row, and inverting it again would
        // wipe out the dots just drawn.
        if (r.bottom - 1 > r.top) {
            // The shift continues the alternating pattern from the top row. With a height of 6 the
            // rows are 5 apart, an odd number, so the bottom dots start one pixel further right.
            RECT b{x + ((r.bottom - 1 - r.top) & 1), r.bottom - 1, x + ((r.bottom - 1 - r.top) & 1) + 1, r.bottom};
            if (b.left < r.right)
                InvertRect(dc, &b);
        }
    }
    // Starts two below the top and ends before the bottom row, since the corners belong to the
    // horizontal loops and a second inversion would cancel them.
    for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
        RECT a{r.left, y, r.left + 1, y + 1};
        InvertRect(dc, &a);
        if (r.right - 1 > r.left) {
            int yy = y + ((r.right - 1 - r.left) & 1);
            if (yy < r.bottom - 1) {
                RECT b{r.right - 1, yy, r.right, yy + 1};
                InvertRect(dc, &b);
            }
        }
    }
    return TRUE;
}
