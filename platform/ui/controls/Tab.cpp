// The tab control ("SysTabControl32"): tabs over a raised body, changed by mouse or arrow keys
// with TCN_SELCHANGING (which may refuse) and TCN_SELCHANGE, and the TCM_ messages.
#include <algorithm>
#include <cstring>

#include "platform/ui/controls/ControlsInternal.h"

namespace tkx::ui::detail {

namespace {

// Paint uses the text alone; param, image and state are kept for the caller and returned by
// TCM_GETITEMA.
struct TabItem {
    std::string text;
    LPARAM param = 0;
    int image = -1;
    DWORD state = 0;
};

struct TabState : ControlState {
    std::vector<TabItem> items;
    // Index of the selected tab, or -1 while there are no tabs. Code that adds or removes items
    // must keep it within range.
    int cur = -1;
    bool focused = false;
    // Size set by TCM_SETITEMSIZE. Zero in either direction means that direction is worked out
    // from the font or text.
    SIZE fixed{0, 0};
};

// Paint, Layout and TCM_ADJUSTRECT all take the height from here, which keeps the tabs, the body
// below them and the reported display area in line. A font 13 pixels high gives 19.
int TabHeight(HWND handle)
{
    auto* s = StateOf<TabState>(handle);
    if (s && s->fixed.cy > 0)
        return s->fixed.cy;
    return FontHeight(GuiFontOf(handle)) + 6;
}

// The tabs lie in one row at the top, the selected one two pixels larger on each side.
std::vector<RECT> Layout(HWND handle, TabState* s)
{
    std::vector<RECT> out;
    // A memory DC is enough for measuring, so the layout can be had outside WM_PAINT, for instance
    // for a mouse click.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GuiFontOf(handle));
    int x = 2, h = TabHeight(handle);
    for (const TabItem& it : s->items) {
        // Texts 50 and 20 pixels wide give tabs of 62 and 40, thus x ranges 2-64 and 64-104. The
        // '&' marks are removed before measuring because they take no space when drawn.
        int w = s->fixed.cx > 0 ? s->fixed.cx : std::max(40, TextWidth(dc, TextWithoutPrefix(it.text)) + 12);
        // This is the size of an unselected tab; Paint does the enlarging. The rectangles touch
        // but don't overlap, so a point hits at most one tab.
        out.push_back(RECT{x, 2, x + w, 2 + h});
        x += w;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return out;
}

// Changes the selection as a person does: the owner may refuse it.
void Pick(HWND handle, int index)
{
    auto* s = StateOf<TabState>(handle);
    if (!s || index < 0 || index >= static_cast<int>(s->items.size()) || index == s->cur)
        return;
    NMHDR h{};
    // A nonzero answer is a refusal. During this call cur still holds the old tab, so the owner
    // can save the page it is leaving.
    if (NotifyParentNM(handle, TCN_SELCHANGING, &h))
        return;
    // The owner's handler runs arbitrary code and may destroy the control, so the state is looked
    // up again before it is written.
    if (!(s = StateOf<TabState>(handle)))
        return;
    // Set before TCN_SELCHANGE goes out, so an owner that asks with TCM_GETCURSEL gets the new
    // tab.
    s->cur = index;
    InvalidateRect(handle, nullptr, TRUE);
    NMHDR h2{};
    NotifyParentNM(handle, TCN_SELCHANGE, &h2);
}

void Paint(HWND handle)
{
    Window* w = Find(handle);
    auto* s = StateOf<TabState>(handle);
    if (!w || !s)
        return;
    ControlPaint paint(handle, GuiFontOf(handle));
    if (!paint)
        return;
    HDC dc = paint.dc;
    const RECT rc = paint.client;
    FillRect(dc, &rc, GetSysColorBrush(COLOR_3DFACE));
    int h = TabHeight(handle);
    // The body's top edge lies exactly at the bottom of the unselected tabs, since both are 2 plus
    // the tab height.
    RECT body{rc.left, rc.top + 2 + h, rc.right, rc.bottom};
    DrawEdge(dc, &body, EDGE_RAISED, BF_RECT | BF_SOFT);
    std::vector<RECT> tabs = Layout(handle, s);
    SetBkMode(dc, TRANSPARENT);
    bool enabled = IsEnabledInTree(w);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < tabs.size(); ++i) {
            bool selected = static_cast<int>(i) == s->cur;
            // Pass 0 skips the selected tab and pass 1 skips the others.
            if ((pass == 0) == selected)
                continue;  // the selected tab last, over its neighbours
            RECT t = tabs[i];
            if (selected)
                t = RECT{t.left - 2, t.top - 2, t.right + 2, t.bottom + 1};
            RECT fill{t.left + 1, t.top + 1, t.right - 1, t.bottom};
            FillRect(dc, &fill, GetSysColorBrush(COLOR_3DFACE));
            RECT edge = t;
            // BF_BOTTOM is left out so that no line separates a tab from the body.
            DrawEdge(dc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
            RECT text = t;
            DrawTextState(dc, s->items[i].text, text, DT_SINGLELINE | DT_VCENTER | DT_CENTER, enabled,
                          GetSysColor(COLOR_BTNTEXT));
            if (selected && s->focused) {
                RECT f = t;
                InflateRect(&f, -3, -3);
                DrawFocusRect(dc, &f);
            }
        }
}

// Takes over just the fields named in the mask. A new item therefore keeps its defaults for the
// rest, and TCM_SETITEMA leaves the other fields as they were.
void FillItem(TabItem& it, const TCITEMA* in)
{
    if ((in->mask & TCIF_TEXT) && in->pszText && !IS_INTRESOURCE(in->pszText))
        it.text = in->pszText;
    if (in->mask & TCIF_PARAM)
        it.param = in->lParam;
    if (in->mask & TCIF_IMAGE)
        it.image = in->iImage;
    if (in->mask & TCIF_STATE)
        it.state = (it.state & ~in->dwStateMask) | (in->dwState & in->dwStateMask);
}

LRESULT TabProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleFontMessage(handle, message, wParam, lParam, &result))
        return result;
    auto* s = StateOf<TabState>(handle);
    switch (message) {
    case WM_NCCREATE:
        MakeState<TabState>(handle);
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_PAINT:
        Paint(handle);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        // Asks the dialog code to leave the arrow keys to the control; otherwise they would move
        // the focus and never reach WM_KEYDOWN.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (s) {
            s->focused = message == WM_SETFOCUS;
            InvalidateRect(handle, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS a quick second press arrives as a double click, so it is handled like a
    // plain one; otherwise fast clicks on different tabs would be lost.
    case WM_LBUTTONDBLCLK: {
        if (!s)
            return 0;
        Window* w = Find(handle);
        if (w && !(w->style & TCS_FOCUSNEVER))
            SetFocus(handle);
        // SetFocus sends messages to this and other windows, whose handlers may destroy the
        // control, so the earlier pointer can't be relied on.
        if (!(s = StateOf<TabState>(handle)))
            return 0;
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        std::vector<RECT> tabs = Layout(handle, s);
        for (size_t i = 0; i < tabs.size(); ++i)
            if (PtInRect(&tabs[i], p)) {
                Pick(handle, static_cast<int>(i));
                break;
            }
        return 0;
    }
    case WM_KEYDOWN:
        if (s && (wParam == VK_LEFT || wParam == VK_RIGHT) && !s->items.empty())
            Pick(handle, std::clamp(s->cur + (wParam == VK_LEFT ? -1 : 1), 0, static_cast<int>(s->items.size()) - 1));
        return 0;
    case TCM_INSERTITEMA: {
        auto* in = reinterpret_cast<const TCITEMA*>(lParam);
        if (!s || !in || s->items.size() >= 1024)
            return -1;
        // A position beyond the end appends, and the position really used is returned.
        int at = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(s->items.size()));
        TabItem it;
        FillItem(it, in);
        s->items.insert(s->items.begin() + at, it);
        // Keeps the same tab selected when one is inserted at or before it: with tab 1 selected,
        // an insert at 0 moves cur to 2.
        if (s->cur >= at)
            ++s->cur;
        // The first tab added becomes the selected one, without any notification.
        if (s->cur < 0)
            s->cur = 0;
        InvalidateRect(handle, nullptr, TRUE);
        return at;
    }
    case TCM_DELETEITEM:
        if (!s || wParam >= s->items.size())
            return FALSE;
        s->items.erase(s->items.begin() + static_cast<long>(wParam));
        if (s->cur >= static_cast<int>(s->items.size()) || s->cur == static_cast<int>(wParam))
            s->cur = s->items.empty() ? -1 : std::min(s->cur, static_cast<int>(s->items.size()) - 1);
        InvalidateRect(handle, nullptr, TRUE);
        return TRUE;
    case TCM_DELETEALLITEMS:
        if (s) {
            s->items.clear();
            s->cur = -1;
            InvalidateRect(handle, nullptr, TRUE);
        }
        return TRUE;
    case TCM_GETITEMCOUNT:
        return s ? static_cast<LRESULT>(s->items.size()) : 0;
    case TCM_GETITEMA: {
        auto* out = reinterpret_cast<TCITEMA*>(lParam);
        if (!s || !out || wParam >= s->items.size())
            return FALSE;
        const TabItem& it = s->items[wParam];
        if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0) {
            // Cuts the text to the caller's buffer, terminator included: with cchTextMax 4,
            // "General" comes back as "Gen".
            size_t n = std::min<size_t>(static_cast<size_t>(out->cchTextMax) - 1, it.text.size());
            std::memcpy(out->pszText, it.text.data(), n);
            out->pszText[n] = 0;
        }
        if (out->mask & TCIF_PARAM)
            out->lParam = it.param;
        if (out->mask & TCIF_IMAGE)
            out->iImage = it.image;
        if (out->mask & TCIF_STATE)
            out->dwState = it.state & out->dwStateMask;
        return TRUE;
    }
    case TCM_SETITEMA: {
        auto* in = reinterpret_cast<const TCITEMA*>(lParam);
        if (!s || !in || wParam >= s->items.size())
            return FALSE;
        FillItem(s->items[wParam], in);
        InvalidateRect(handle, nullptr, TRUE);
        return TRUE;
    }
    case TCM_GETCURSEL:
        return s ? s->cur : -1;
    // Unlike Pick, this changes the selection without TCN_SELCHANGING or TCN_SELCHANGE, so the
    // caller has to switch the page itself. It returns the previous index, or -1 if the new one is
    // out of range.
    case TCM_SETCURSEL: {
        if (!s || wParam >= s->items.size())
            return -1;
        int old = s->cur;
        s->cur = static_cast<int>(wParam);
        InvalidateRect(handle, nullptr, TRUE);
        return old;
    }
    case TCM_GETCURFOCUS:
        // The control keeps no focused tab apart from the selected one, so both queries give the
        // same answer.
        return s ? s->cur : -1;
    case TCM_SETCURFOCUS:
        if (s)
            Pick(handle, static_cast<int>(wParam));
        return 0;
    case TCM_GETITEMRECT: {
        if (!s || wParam >= s->items.size() || !lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = Layout(handle, s)[wParam];
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* hit = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!s || !hit)
            return -1;
        std::vector<RECT> tabs = Layout(handle, s);
        for (size_t i = 0; i < tabs.size(); ++i)
            if (PtInRect(&tabs[i], hit->pt)) {
                // The flags are filled in on a hit and on a miss, so the caller can read them
                // either way.
                hit->flags = TCHT_ONITEM;
                return static_cast<LRESULT>(i);
            }
        hit->flags = TCHT_NOWHERE;
        return -1;
    }
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return 0;
        // With a tab height of 19, top is 23 and the display area begins 25 pixels below the
        // window's top, with a margin of 4 on the other sides. Both directions use the same
        // amounts, so converting there and back returns the original rectangle.
        int top = 2 + TabHeight(handle) + 2;
        if (wParam) {
            // Display area to window rectangle.
            r->left -= 4;
            r->right += 4;
            r->top -= top + 2;
            r->bottom += 4;
        } else {
            r->left += 4;
            r->right -= 4;
            r->top += top + 2;
            r->bottom -= 4;
        }
        return 0;
    }
    case TCM_SETITEMSIZE: {
        if (!s)
            return 0;
        // The previous size is returned packed, width in the low word and height in the high word,
        // the same form in which lParam brings the new one.
        LRESULT old = MAKELONG(static_cast<WORD>(s->fixed.cx), static_cast<WORD>(s->fixed.cy));
        s->fixed = SIZE{LOWORD(lParam), HIWORD(lParam)};
        InvalidateRect(handle, nullptr, TRUE);
        return old;
    }
    case TCM_GETROWCOUNT:
        // Layout places the tabs in a single row and never wraps.
        return 1;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

}  // namespace

void RegisterTabClass()
{
    // The body's frame follows the window's edges, so a change in width or height repaints
    // everything.
    RegisterPredefinedClass(WC_TABCONTROLA, TabProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, LoadCursorA(nullptr, IDC_ARROW),
                            nullptr);
}

}  // namespace tkx::ui::detail
