// The frame of a window, drawn by us: borders, the caption with its icon, title and buttons,
// the menu bar, client edges and scroll bars; the client area they leave, and hit testing.
#include <algorithm>

#include "platform/afx/Rect.h"
#include "platform/ui/core/WindowInternal.h"

namespace tkx::ui::detail {

namespace {

// Works out from a window's styles where the parts of its frame lie, then uses that to find the
// client area, to name the part under a point and to paint. LayoutFrame gives rectangles relative
// to the window's top-left corner, and both DefaultHitTest and PaintFrame call it, so what is
// drawn and what is hit agree. DefaultCalcClient repeats the same arithmetic on a rectangle of the
// caller's, so a change to a size or to the order of steps must be made in both. Hit testing and
// painting also read the stored `w->client`, which has to match the current size and styles by
// then.
int BorderOf(DWORD style, DWORD exStyle)
{
    if (style & WS_THICKFRAME)
        return GetSystemMetrics(SM_CXFRAME);
    // Must come before the WS_BORDER test: WS_CAPTION contains both bits, and a captioned window
    // without a sizing frame needs the 3 pixel border, not the 1 pixel one.
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        return GetSystemMetrics(SM_CXDLGFRAME);
    if (style & WS_BORDER)
        return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; a plain non-zero
// test would give a caption to a window with just a border.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// Right and bottom are exclusive, so adjoining parts never share a point and an empty rectangle
// holds none.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

// Peels the parts off a shrinking rectangle `r` from the outside in: border, caption, menu bar,
// client edge, scroll bars. A 200x100 window with a sizing frame and caption starts at
// (4,4,196,96); its caption is (4,4,196,22) and `r` goes on from 23. Callers judge the menu bar,
// scroll bars and grip by their rectangles alone, so those must start out empty in FrameLayout.
FrameLayout LayoutFrame(Window* w)
{
    FrameLayout f;
    SIZE s = WindowSize(w);
    RECT r{0, 0, s.cx, s.cy};
    bool tool = (w->exStyle & WS_EX_TOOLWINDOW) != 0;
    f.border = BorderOf(w->style, w->exStyle);
    InflateRect(&r, -f.border, -f.border);
    if (HasCaption(w->style)) {
        f.hasCaption = true;
        int h = GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION);
        // One pixel less than the caption's height; PaintFrame fills the row left over with the
        // face colour.
        f.caption = RECT{r.left, r.top, r.right, r.top + h - 1};
        r.top += h;
        int bw = GetSystemMetrics(tool ? SM_CXSMSIZE : SM_CXSIZE) - 2;
        int bh = GetSystemMetrics(tool ? SM_CYSMSIZE : SM_CYSIZE) - 4;
        // Centres the button in the caption: with h 19 and bh 14 it starts 2 below the caption's
        // top.
        int by = f.caption.top + (h - 1 - bh) / 2;
        int x = f.caption.right - 2;
        // Buttons are placed from right to left, `x` being the right edge of the next one. In the
        // 200 wide example close spans 178 to 194, maximize 160 to 176 and minimize 144 to 160.
        // Without WS_SYSMENU there are neither buttons nor an icon.
        if (w->style & WS_SYSMENU) {
            f.hasClose = true;
            f.close = RECT{x - bw, by, x, by + bh};
            x -= bw + 2;
            // Either style brings both buttons, and PaintFrame greys the one whose style is
            // missing. The help button is considered only when this pair is absent.
            if (!tool && (w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
                f.hasMinMax = true;
                f.maximize = RECT{x - bw, by, x, by + bh};
                x -= bw;
                f.minimize = RECT{x - bw, by, x, by + bh};
            } else if (w->exStyle & WS_EX_CONTEXTHELP) {
                f.hasHelp = true;
                f.help = RECT{x - bw, by, x, by + bh};
            }
            if (!tool && !(w->exStyle & WS_EX_DLGMODALFRAME)) {
                int is = GetSystemMetrics(SM_CXSMICON);
                f.hasIcon = true;
                f.icon = RECT{f.caption.left + 2, f.caption.top + (h - 1 - is) / 2, f.caption.left + 2 + is,
                              f.caption.top + (h - 1 - is) / 2 + is};
            }
        }
    }
    // A minimized window keeps its border and caption, but no height is left below them.
    if (w->iconic) {
        r.bottom = std::max(r.top, r.bottom);
        r.top = r.bottom;
    }
    if (!w->IsChild() && w->menu && !w->iconic) {
        int mh = MenuBarHeight(w, r.right - r.left);
        f.menuBar = RECT{r.left, r.top, r.right, r.top + mh};
        r.top += mh;
    }
    int edge = (w->exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : (w->exStyle & WS_EX_STATICEDGE) ? 1 : 0;
    InflateRect(&r, -edge, -edge);
    bool v = (w->style & WS_VSCROLL) != 0, h = (w->style & WS_HSCROLL) != 0;
    int sv = GetSystemMetrics(SM_CXVSCROLL), sh = GetSystemMetrics(SM_CYHSCROLL);
    // A bar is left out when the space is narrower than the bar itself. With both bars each stops
    // short of the corner: in (4,23,196,96) the vertical one is (180,23,196,80) and the grip
    // (180,80,196,96).
    if (v && r.right - r.left >= sv)
        f.vscroll = RECT{r.right - sv, r.top, r.right, r.bottom - (h ? sh : 0)};
    if (h && r.bottom - r.top >= sh)
        f.hscroll = RECT{r.left, r.bottom - sh, r.right - (v ? sv : 0), r.bottom};
    if (v && h)
        f.grip = RECT{r.right - sv, r.bottom - sh, r.right, r.bottom};
    return f;
}

// Turns a window rectangle into its client rectangle in place. With a sizing frame and caption,
// (100,50,300,150) becomes (104,73,296,146).
void DefaultCalcClient(Window* w, RECT& rect)
{
    // The same steps as LayoutFrame, on a rectangle of any origin.
    int width = rect.right - rect.left;
    RECT r = rect;
    bool tool = (w->exStyle & WS_EX_TOOLWINDOW) != 0;
    int b = BorderOf(w->style, w->exStyle);
    InflateRect(&r, -b, -b);
    if (HasCaption(w->style))
        r.top += GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION);
    if (w->iconic)
        r.top = std::max(r.top, r.bottom);
    if (!w->IsChild() && w->menu && !w->iconic)
        r.top += MenuBarHeight(w, width - 2 * b);
    int edge = (w->exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : (w->exStyle & WS_EX_STATICEDGE) ? 1 : 0;
    InflateRect(&r, -edge, -edge);
    if ((w->style & WS_VSCROLL) && r.right - r.left >= GetSystemMetrics(SM_CXVSCROLL))
        r.right -= GetSystemMetrics(SM_CXVSCROLL);
    if ((w->style & WS_HSCROLL) && r.bottom - r.top >= GetSystemMetrics(SM_CYHSCROLL))
        r.bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // In a window too small for its frame the steps above can cross the edges over; this makes the
    // result empty instead of negative.
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    rect = r;
}

// Takes a screen point and tests the parts in order, the first match winning, so the buttons and
// icon must come before the caption they lie in.
LRESULT DefaultHitTest(Window* w, POINT screen)
{
    POINT o = WindowScreenOrigin(w);
    POINT p{screen.x - o.x, screen.y - o.y};
    SIZE s = WindowSize(w);
    if (p.x < 0 || p.y < 0 || p.x >= s.cx || p.y >= s.cy)
        return HTNOWHERE;
    if (Inside(w->client, p))
        return HTCLIENT;
    FrameLayout f = LayoutFrame(w);
    if (Inside(f.vscroll, p))
        return HTVSCROLL;
    if (Inside(f.hscroll, p))
        return HTHSCROLL;
    if (Inside(f.grip, p))
        return HTSIZE;
    if (Inside(f.menuBar, p))
        return HTMENU;
    if (f.hasCaption) {
        if (f.hasClose && Inside(f.close, p))
            return HTCLOSE;
        if (f.hasMinMax && Inside(f.maximize, p))
            return HTMAXBUTTON;
        if (f.hasMinMax && Inside(f.minimize, p))
            return HTMINBUTTON;
        if (f.hasHelp && Inside(f.help, p))
            return HTHELP;
        if (f.hasIcon && Inside(f.icon, p))
            return HTSYSMENU;
        if (Inside(f.caption, p))
            return HTCAPTION;
    }
    // Only a sizing frame that is neither maximized nor minimized gives the sizing codes.
    if ((w->style & WS_THICKFRAME) && !w->zoomed && !w->iconic) {
        int b = f.border, corner = GetSystemMetrics(SM_CXSIZE);
        bool left = p.x < b, right = p.x >= s.cx - b, top = p.y < b, bottom = p.y >= s.cy - b;
        bool nearLeft = p.x < corner, nearRight = p.x >= s.cx - corner;
        bool nearTop = p.y < corner, nearBottom = p.y >= s.cy - corner;
        // A corner reaches 18 pixels along each side but is only as thick as the border: in a
        // 200x100 window (10,2) is the top left corner, while (50,2) is the top edge. Corners go
        // first because their points also lie on a plain side.
        if ((top && nearLeft) || (left && nearTop))
            return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop))
            return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom))
            return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom))
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    // What remains: a frame that cannot be sized, the client edge and the row under the caption.
    return HTBORDER;
}

void PaintFrame(Window* w)
{
    // Cleared before the early returns, so a hidden or empty window loses the mark without being
    // drawn.
    w->frameDirty = false;
    if (!IsVisibleInTree(w))
        return;
    SIZE s = WindowSize(w);
    if (s.cx <= 0 || s.cy <= 0)
        return;
    HWND self = w->handle;
    HDC dc = WindowDC(self, true);
    if (!dc)
        return;
    // Keeps the frame's drawing out of the client area, whose contents are not repainted here.
    ExcludeClipRect(dc, w->client.left, w->client.top, w->client.right, w->client.bottom);
    FrameLayout f = LayoutFrame(w);
    RECT outer{0, 0, s.cx, s.cy};
    if (w->style & WS_THICKFRAME) {
        // BF_ADJUST shrinks `outer` by the edge's 2 pixels and the loop draws the rest, so a
        // border of 4 gets two rings. `outer` must end up just inside the border, as the inner
        // edge is placed from it.
        DrawEdge(dc, &outer, EDGE_RAISED, BF_RECT | BF_ADJUST);
        int inner = f.border - 2;
        for (int i = 0; i < inner; ++i) {
            FrameRect(dc, &outer, SysBrush(w->frameActive ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
            InflateRect(&outer, -1, -1);
        }
    } else if ((w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) {
        DrawEdge(dc, &outer, EDGE_RAISED, BF_RECT | BF_ADJUST);
        for (int i = 0; i < f.border - 2; ++i) {
            FrameRect(dc, &outer, SysBrush(COLOR_3DFACE));
            InflateRect(&outer, -1, -1);
        }
    } else if (w->style & WS_BORDER) {
        FrameRect(dc, &outer, SysBrush(COLOR_WINDOWFRAME));
        InflateRect(&outer, -1, -1);
    }
    if (f.hasCaption) {
        bool active = w->frameActive;
        FillRect(dc, &f.caption, SysBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        RECT line{f.caption.left, f.caption.bottom, f.caption.right, f.caption.bottom + 1};
        FillRect(dc, &line, SysBrush(COLOR_3DFACE));
        int textLeft = f.caption.left + 2;
        if (f.hasIcon) {
            // The window's own icons come before those of its class. The icon's space stays
            // reserved even when none is found.
            HICON icon = w->smallIcon ? w->smallIcon : w->bigIcon ? w->bigIcon : w->cls->smallIcon ? w->cls->smallIcon : w->cls->icon;
            if (icon)
                DrawIconEx(dc, f.icon.left, f.icon.top, icon, f.icon.right - f.icon.left, f.icon.bottom - f.icon.top, 0,
                           nullptr, DI_NORMAL);
            textLeft = f.icon.right + 2;
        }
        int textRight = f.caption.right - 2;
        if (f.hasClose)
            textRight = (f.hasMinMax ? f.minimize.left : f.hasHelp ? f.help.left : f.close.left) - 2;
        RECT tr{textLeft, f.caption.top, textRight, f.caption.bottom};
        HGDIOBJ oldFont = SelectObject(dc, UiBoldFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        // The buttons can leave no room for the title in a narrow window.
        if (tr.right > tr.left)
            DrawTextA(dc, w->text.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
        SelectObject(dc, oldFont);
        if (f.hasClose)
            DrawFrameControl(dc, &f.close, DFC_CAPTION, DFCS_CAPTIONCLOSE | ((w->cls->style & CS_NOCLOSE) ? DFCS_INACTIVE : 0));
        if (f.hasMinMax) {
            DrawFrameControl(dc, &f.maximize, DFC_CAPTION,
                             (w->zoomed ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX) |
                                 ((w->style & WS_MAXIMIZEBOX) ? 0 : DFCS_INACTIVE));
            DrawFrameControl(dc, &f.minimize, DFC_CAPTION,
                             (w->iconic ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN) |
                                 ((w->style & WS_MINIMIZEBOX) ? 0 : DFCS_INACTIVE));
        }
        if (f.hasHelp)
            DrawFrameControl(dc, &f.help, DFC_CAPTION, DFCS_CAPTIONHELP);
    }
    if (f.menuBar.bottom > f.menuBar.top)
        DrawMenuBarInto(dc, w, f.menuBar);
    // The edge around the client area and its scroll bars.
    RECT inner{outer.left, f.menuBar.bottom > f.menuBar.top ? f.menuBar.bottom
                                                            : (f.hasCaption ? f.caption.bottom + 1 : outer.top),
               outer.right, outer.bottom};
    // The drawn edges are as thick as LayoutFrame's: 2 pixels for the client edge, 1 for the
    // static one.
    if (w->exStyle & WS_EX_CLIENTEDGE)
        DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT);
    else if (w->exStyle & WS_EX_STATICEDGE)
        DrawEdge(dc, &inner, BDR_SUNKENOUTER, BF_RECT);
    bool enabled = IsEnabledInTree(w);
    if (f.vscroll.right > f.vscroll.left)
        DrawScrollBar(dc, f.vscroll, true, w->vscroll, enabled);
    if (f.hscroll.right > f.hscroll.left)
        DrawScrollBar(dc, f.hscroll, false, w->hscroll, enabled);
    if (f.grip.right > f.grip.left)
        FillRect(dc, &f.grip, SysBrush(COLOR_3DFACE));
    // The window is looked up again by handle rather than trusting the old pointer; if it is gone,
    // the DC is deleted directly.
    if ((w = Find(self)) != nullptr)
        ReleaseWindowDC(self, dc);
    else
        DeleteDC(dc);
}

}  // namespace tkx::ui::detail
