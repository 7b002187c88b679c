// The static control ("STATIC"): text, icons, rectangles, frames and etched lines. A visible
// static whose text changes paints and presents at once.
#include <cstdlib>

#include "platform/ui/controls/ControlsInternal.h"
#include "platform/ui/resources/WinResources.h"

namespace tkx::ui::detail {

namespace {

// Both handles are borrowed: the control draws them and hands them back through the STM_ messages,
// but doesn't destroy them here. Whoever supplied an image must keep it alive while it is shown.
struct StaticState : ControlState {
    HICON icon = nullptr;
    HBITMAP bitmap = nullptr;
};

// Returns null for text that names no icon, and the caller then stores null and draws no icon.
// "#128" gives id 128, "#12ab" gives 12 because atoi stops at the first non-digit, while "#",
// "#abc" and "#70000" give null.
HICON IconFromText(HWND handle, const std::string& text)
{
    // "#128" names an icon resource of the window's module; a standard icon first.
    if (text.size() < 2 || text[0] != '#')
        return nullptr;
    int id = std::atoi(text.c_str() + 1);
    // A resource id has to fit in 16 bits for MAKEINTRESOURCE, and atoi yields 0 when no digits
    // follow the '#'.
    if (id <= 0 || id > 0xFFFF)
        return nullptr;
    LPCSTR name = MAKEINTRESOURCE(id);
    if (HICON std = tkx::ui::StandardIcon(name))
        return std;
    return LoadIconA(reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(handle, GWLP_HINSTANCE)), name);
}

// Splits the work by the type bits of the style. Owner-drawn statics are left wholly to the owner,
// rectangles, frames and etched lines use system colours, and icon, bitmap and text types first
// fill the client area with the brush from ControlColor.
void Paint(HWND handle)
{
    Window* w = Find(handle);
    auto* s = StateOf<StaticState>(handle);
    if (!w || !s)
        return;
    ControlPaint paint(handle, nullptr);
    if (!paint)
        return;
    HDC dc = paint.dc;
    RECT rc = paint.client;
    // The type is a number in the low style bits, not a set of flags, so it is masked out and
    // compared as a whole. SS_CENTERIMAGE, SS_NOPREFIX and SS_NOTIFY lie outside the mask and are
    // tested separately.
    DWORD type = w->style & SS_TYPEMASK;
    bool enabled = IsEnabledInTree(w);
    if (type == SS_OWNERDRAW) {
        DRAWITEMSTRUCT dis{ODT_STATIC, static_cast<UINT>(w->id), 0, ODA_DRAWENTIRE,
                           enabled ? 0u : ODS_DISABLED, handle, dc, rc, 0};
        SendOwnerMessage(handle, WM_DRAWITEM, w->id, &dis);
        return;
    }
    // This must come before the text colour is read: handling WM_CTLCOLORSTATIC may set a text
    // colour in the DC, and GetTextColor then picks it up for DrawTextState.
    HBRUSH background = ControlColor(handle, dc, WM_CTLCOLORSTATIC);
    COLORREF textColor = GetTextColor(dc);
    switch (type) {
    case SS_BLACKRECT:
        FillRect(dc, &rc, GetSysColorBrush(COLOR_3DDKSHADOW));
        break;
    case SS_GRAYRECT:
        FillRect(dc, &rc, GetSysColorBrush(COLOR_3DSHADOW));
        break;
    case SS_WHITERECT:
        FillRect(dc, &rc, GetSysColorBrush(COLOR_3DHILIGHT));
        break;
    case SS_BLACKFRAME:
        FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DDKSHADOW));
        break;
    case SS_GRAYFRAME:
        FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DSHADOW));
        break;
    case SS_WHITEFRAME:
        FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DHILIGHT));
        break;
    case SS_ETCHEDHORZ: {
        // An etched edge is two pixels thick, one dark and one light, so the strip is two pixels
        // high however tall the control is.
        RECT line{rc.left, rc.top, rc.right, rc.top + 2};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        break;
    }
    case SS_ETCHEDVERT: {
        RECT line{rc.left, rc.top, rc.left + 2, rc.bottom};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
        break;
    }
    case SS_ETCHEDFRAME:
        DrawEdge(dc, &rc, EDGE_ETCHED, BF_RECT);
        break;
    case SS_ICON:
        if (background)
            FillRect(dc, &rc, background);
        if (s->icon) {
            int x = 0, y = 0;
            if (w->style & SS_CENTERIMAGE) {
                // Centres on the system icon size, not on the size of the icon held. A client 100
                // pixels wide with 32-pixel icons gives x = (100 - 32) / 2 = 34.
                x = (rc.right - GetSystemMetrics(SM_CXICON)) / 2;
                y = (rc.bottom - GetSystemMetrics(SM_CYICON)) / 2;
            }
            DrawIcon(dc, x, y, s->icon);
        }
        break;
    case SS_BITMAP:
        if (background)
            FillRect(dc, &rc, background);
        if (s->bitmap) {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, s->bitmap);
            BITMAP bm{};
            GetObjectA(s->bitmap, sizeof bm, &bm);
            // Copies the bitmap at its own size to the top left corner, with no scaling or
            // centring.
            BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            // The bitmap has to be deselected before the DC goes, since a bitmap can be selected
            // into just one memory DC at a time and the next paint selects it again.
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        break;
    default: {
        if (background)
            FillRect(dc, &rc, background);
        UINT format = DT_EXPANDTABS;
        switch (type) {
        case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
        case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP: format |= DT_LEFT | DT_SINGLELINE; break;
        // Types without a case of their own, SS_LEFT among them, are drawn as left-aligned text
        // that wraps at words.
        default: format |= DT_LEFT | DT_WORDBREAK; break;
        }
        if (w->style & SS_NOPREFIX)
            format |= DT_NOPREFIX;
        if (w->style & SS_CENTERIMAGE)
            format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
        HGDIOBJ oldFont = SelectObject(dc, FontOf(handle));
        DrawTextState(dc, w->text, rc, format, enabled, textColor);
        SelectObject(dc, oldFont);
        break;
    }
    }
}

LRESULT StaticProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleFontMessage(handle, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_NCCREATE: {
        // The state is made at the first creation message so that WM_CREATE, which follows, can
        // already store the icon in it.
        MakeState<StaticState>(handle);
        if (Window* w = Find(handle))
            if (w->style & SS_SUNKEN)
                w->exStyle |= WS_EX_STATICEDGE;
        return DefWindowProcA(handle, message, wParam, lParam);
    }
    case WM_CREATE: {
        Window* w = Find(handle);
        if (w && (w->style & SS_TYPEMASK) == SS_ICON) {
            auto* s = StateOf<StaticState>(handle);
            s->icon = IconFromText(handle, w->text);
            // The control takes the system icon size whatever size it was created with, unless
            // SS_CENTERIMAGE or SS_REALSIZEIMAGE is set. This happens at creation only; a later
            // icon leaves the size alone.
            if (s->icon && !(w->style & (SS_CENTERIMAGE | SS_REALSIZEIMAGE)))
                SetWindowPos(handle, nullptr, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    }
    case WM_SETTEXT: {
        // The default handling comes first because the icon below is looked up from w->text, which
        // must already hold the new string.
        DefWindowProcA(handle, message, wParam, lParam);
        Window* w = Find(handle);
        if (w && (w->style & SS_TYPEMASK) == SS_ICON)
            if (auto* s = StateOf<StaticState>(handle))
                s->icon = IconFromText(handle, w->text);
        RedrawNow(handle);
        return TRUE;
    }
    case WM_PAINT:
        Paint(handle);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, since Paint covers it itself; erasing here as well
        // would make the control flicker.
        return 1;
    case WM_ENABLE:
        // Paint draws disabled text differently, so a change of the enabled state needs a full
        // repaint.
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case WM_NCHITTEST: {
        Window* w = Find(handle);
        // Without SS_NOTIFY the mouse passes through to the window beneath, so clicks on a label
        // reach the parent and the button cases below get no mouse input.
        if (w && !(w->style & SS_NOTIFY))
            return HTTRANSPARENT;
        return DefWindowProcA(handle, message, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
        NotifyParent(handle, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        NotifyParent(handle, STN_DBLCLK);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETICON:
    case STM_SETIMAGE: {
        auto* s = StateOf<StaticState>(handle);
        if (!s)
            return 0;
        LRESULT old;
        // Any image type other than IMAGE_BITMAP is taken as an icon. STM_SETICON carries its
        // handle in wParam, STM_SETIMAGE in lParam.
        if (message == STM_SETIMAGE && wParam == IMAGE_BITMAP) {
            old = reinterpret_cast<LRESULT>(s->bitmap);
            s->bitmap = reinterpret_cast<HBITMAP>(lParam);
        } else {
            HICON icon = reinterpret_cast<HICON>(message == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
            old = reinterpret_cast<LRESULT>(s->icon);
            s->icon = icon;
        }
        InvalidateRect(handle, nullptr, TRUE);
        // The previous handle goes back to the caller, who can then free it if it is theirs; null
        // means there was none.
        return old;
    }
    case STM_GETICON:
        if (auto* s = StateOf<StaticState>(handle))
            return reinterpret_cast<LRESULT>(s->icon);
        return 0;
    case STM_GETIMAGE:
        if (auto* s = StateOf<StaticState>(handle))
            return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(s->bitmap) : reinterpret_cast<LRESULT>(s->icon);
        return 0;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

}  // namespace

void RegisterStaticClass()
{
    // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive, and so STN_DBLCLK possible.
    RegisterPredefinedClass("STATIC", StaticProc, CS_DBLCLKS | CS_PARENTDC, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

}  // namespace tkx::ui::detail
