// The tool bar ("ToolbarWindow32"): buttons with images from bitmap strips, separators, states,
// clicks into WM_COMMAND, tool tips, keeping to the top of its parent.
#include <algorithm>

#include "platform/ui/controls/ControlsInternal.h"

namespace tkx::ui::detail {

namespace {

// Keeps a row of buttons as plain data and works out their places afresh on each use, so painting,
// hit testing and the tool tips share one layout routine. Messages to the window procedure edit
// the button list or its sizes; edits that can move or rename buttons then refresh the tips and
// repaint. A click is a press, a capture and a release over the same button; it updates the check
// state and is then sent as WM_COMMAND to the notify window or, without one, the parent. Buttons
// are addressed by command id in the state messages and by position in the others. The per-window
// state is made in WM_NCCREATE, so handlers test for it before use.
struct Button {
    // Index into the images of all strips taken together. For a separator it is the width in
    // pixels instead, with 8 used when it is zero or negative.
    int image = 0;
    int id = 0;
    BYTE state = TBSTATE_ENABLED;
    BYTE style = TBSTYLE_BUTTON;
    DWORD_PTR data = 0;
    INT_PTR text = 0;
};

// A bitmap holding count images side by side, each as wide as the bar's current bitmap size. The
// handle is only stored and drawn from here; nothing in the bar deletes it.
struct Strip {
    HBITMAP bitmap = nullptr;
    int count = 0;
    int first = 0;  // the index of its first image
};

struct ToolBarState : ControlState {
    std::vector<Button> buttons;
    std::vector<Strip> strips;
    // Sum of the counts of all strips, and so the index the next added strip starts at.
    int images = 0;
    SIZE bitmap{16, 15};
    SIZE button{23, 22};
    int pressed = -1;  // the button the mouse went down on
    // True while the mouse is over the pressed button. The button is drawn down only then, so
    // dragging off it lifts it without ending the press.
    bool inside = false;
    HWND tips = nullptr;
    // Receiver of WM_COMMAND and of the tips' notifications, set by TB_SETPARENT. Null means the
    // parent window.
    HWND notify = nullptr;
};

constexpr int kTop = 2;  // the divider line and the gap above the buttons

HWND Target(HWND handle, ToolBarState* s) { return s->notify ? s->notify : GetParent(handle); }

// Walks the list from the left and adds up widths until it reaches the index. With the default
// sizes, a button, a default separator and a button lie at x 0 to 23, 23 to 31 and 31 to 54, and
// with the divider the buttons span y 2 to 24. An index outside the list gives an all-zero
// rectangle.
RECT ItemRect(HWND handle, ToolBarState* s, int index)
{
    Window* w = Find(handle);
    int x = 0;
    int top = (w && (w->style & CCS_NODIVIDER)) ? 0 : kTop;
    for (int i = 0; i < static_cast<int>(s->buttons.size()); ++i) {
        const Button& b = s->buttons[static_cast<size_t>(i)];
        // A hidden button takes no room, so the ones after it close up. Its own rectangle is
        // empty, which PtInRect never matches, so it can be neither clicked nor hovered.
        if (b.state & TBSTATE_HIDDEN) {
            if (i == index)
                return RECT{x, top, x, top};
            continue;
        }
        int width = (b.style & TBSTYLE_SEP) ? (b.image > 0 ? b.image : 8) : s->button.cx;
        if (i == index)
            return RECT{x, top, x + width, top + s->button.cy};
        x += width;
    }
    return RECT{0, 0, 0, 0};
}

// Button height, the divider's room if there is one, and 2 pixels below. The default is 22 + 2 + 2
// = 26, or 24 with CCS_NODIVIDER.
int BarHeight(HWND handle, ToolBarState* s)
{
    Window* w = Find(handle);
    return s->button.cy + ((w && (w->style & CCS_NODIVIDER)) ? 0 : kTop) + 2;
}

// Stretches the bar over the parent's client width at its top or bottom edge. Bars that are not
// children, or that carry CCS_NOPARENTALIGN or CCS_NORESIZE, keep the place their owner gave them.
void Place(HWND handle)
{
    Window* w = Find(handle);
    auto* s = StateOf<ToolBarState>(handle);
    if (!w || !s || !w->IsChild() || (w->style & (CCS_NOPARENTALIGN | CCS_NORESIZE)))
        return;
    RECT pc;
    GetClientRect(w->parent->handle, &pc);
    int h = BarHeight(handle, s);
    // CCS_BOTTOM is made of more than one bit, shared with CCS_TOP and CCS_NOMOVEY, so the whole
    // value has to be compared; a plain bit test would also match those styles.
    bool bottom = (w->style & CCS_BOTTOM) == CCS_BOTTOM;
    SetWindowPos(handle, nullptr, 0, bottom ? pc.bottom - h : 0, pc.right, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Gives the position of the first button with this command id, or -1. With duplicate ids only the
// first can be reached through the messages that take an id.
int IndexOf(ToolBarState* s, int id)
{
    for (size_t i = 0; i < s->buttons.size(); ++i)
        if (s->buttons[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Hit test in client coordinates. Separators are never hit, but disabled buttons are, so callers
// check TBSTATE_ENABLED themselves.
int ButtonAt(HWND handle, ToolBarState* s, POINT p)
{
    for (int i = 0; i < static_cast<int>(s->buttons.size()); ++i) {
        RECT r = ItemRect(handle, s, i);
        if (PtInRect(&r, p) && !(s->buttons[static_cast<size_t>(i)].style & TBSTYLE_SEP))
            return i;
    }
    return -1;
}

// Registers a tool for each button that is not a separator, with its present rectangle. The tip
// window keeps its own copy of the rectangles, so this has to run after whatever moves buttons.
void SyncTips(HWND handle, ToolBarState* s)
{
    if (!s->tips)
        return;
    for (int i = 0; i < static_cast<int>(s->buttons.size()); ++i) {
        const Button& b = s->buttons[static_cast<size_t>(i)];
        if (b.style & TBSTYLE_SEP)
            continue;
        // The command id serves as the tool id, so it comes back as idFrom when the tip asks for a
        // text. The callback text means no string is stored and the bar's owner is asked each time
        // a tip is to show.
        TOOLINFOA ti{sizeof ti, 0, handle, static_cast<UINT_PTR>(b.id), ItemRect(handle, s, i), nullptr, LPSTR_TEXTCALLBACKA, 0};
        SendMessageA(s->tips, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
        SendMessageA(s->tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

// For changes that may shift buttons or alter their ids: the whole bar is repainted and the tips
// get the new rectangles.
void Changed(HWND handle, ToolBarState* s)
{
    SyncTips(handle, s);
    InvalidateRect(handle, nullptr, TRUE);
}

// One image: from its strip, or embossed for a disabled button.
void DrawImage(HDC dc, ToolBarState* s, int image, int x, int y, bool enabled)
{
    // Finds the strip whose index range holds the image. If a first strip has 15 images and a
    // second has 10, image 17 is in the second, at (17 - 15) * 16 = 32 pixels from its left with
    // 16-pixel images. An index in no strip, such as a negative one, draws nothing.
    for (const Strip& strip : s->strips) {
        if (image < strip.first || image >= strip.first + strip.count)
            continue;
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, strip.bitmap);
        int sx = (image - strip.first) * s->bitmap.cx;
        if (enabled) {
            BitBlt(dc, x, y, s->bitmap.cx, s->bitmap.cy, mem, sx, 0, SRCCOPY);
        } else {
            // The image's ink (anything but the face and highlight colours), embossed.
            COLORREF face = GetSysColor(COLOR_3DFACE), light = GetSysColor(COLOR_3DHILIGHT);
            // The first pass lays the highlight one pixel down and to the right, the second puts
            // the shadow colour at the true place. Where the two meet the shadow wins, leaving a
            // light rim at the lower right.
            for (int pass = 0; pass < 2; ++pass)
                for (int py = 0; py < s->bitmap.cy; ++py)
                    for (int px = 0; px < s->bitmap.cx; ++px) {
                        COLORREF c = GetPixel(mem, sx + px, py);
                        if (c == CLR_INVALID || c == face || c == light)
                            continue;
                        if (pass == 0)
                            SetPixelV(dc, x + px + 1, y + py + 1, light);
                        else
                            SetPixelV(dc, x + px, y + py, GetSysColor(COLOR_3DSHADOW));
                    }
        }
        // The strip's bitmap has to leave the memory DC before the DC goes, since a bitmap can be
        // selected into only one DC at a time and the next call selects it again.
        SelectObject(mem, old);
        DeleteDC(mem);
        return;
    }
}

// Fills the whole client area before drawing, which is why WM_ERASEBKGND can claim to have done
// the erasing. Hidden buttons are passed over, and separators show a line only on a flat bar.
void Paint(HWND handle)
{
    Window* w = Find(handle);
    auto* s = StateOf<ToolBarState>(handle);
    if (!w || !s)
        return;
    ControlPaint paint(handle, nullptr);
    if (!paint)
        return;
    HDC dc = paint.dc;
    const RECT rc = paint.client;
    FillRect(dc, &rc, GetSysColorBrush(COLOR_3DFACE));
    if (!(w->style & CCS_NODIVIDER)) {
        RECT line{rc.left, rc.top, rc.right, rc.top + 2};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    }
    bool flat = (w->style & TBSTYLE_FLAT) != 0;
    for (int i = 0; i < static_cast<int>(s->buttons.size()); ++i) {
        const Button& b = s->buttons[static_cast<size_t>(i)];
        if (b.state & TBSTATE_HIDDEN)
            continue;
        RECT r = ItemRect(handle, s, i);
        if (b.style & TBSTYLE_SEP) {
            if (flat) {
                RECT sep{(r.left + r.right) / 2 - 1, r.top + 2, (r.left + r.right) / 2 + 1, r.bottom - 2};
                DrawEdge(dc, &sep, EDGE_ETCHED, BF_LEFT);
            }
            continue;
        }
        // The bar's own state counts, not its frame's: a frame disabled by a modal dialog keeps
        // its buttons as they were.
        bool enabled = (b.state & TBSTATE_ENABLED) && !(w->style & WS_DISABLED);
        // A button looks down when its state says so or while the mouse holds it. The second case
        // is kept in the bar and not in the button's state byte, so TB_GETSTATE does not report a
        // mouse press as TBSTATE_PRESSED.
        bool down = (b.state & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0 || (s->pressed == i && s->inside);
        RECT face = r;
        if (!flat || down)
            DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0u));
        // The dithering gives way while the mouse holds the button, so pressing one that is
        // already checked still shows a visible change.
        if ((b.state & TBSTATE_CHECKED) && !(s->pressed == i && s->inside)) {
            // A checked button shows a lighter, dithered face.
            for (int y = r.top + 2; y < r.bottom - 2; ++y)
                for (int x = r.left + 2; x < r.right - 2; ++x)
                    if ((x + y) & 1)
                        SetPixelV(dc, x, y, GetSysColor(COLOR_3DHILIGHT));
        }
        // Centres the image and moves it one pixel right and down with a pressed face. A 16 by 15
        // image in a 23 by 22 button starts 3 pixels in from the left and top, or 4 when down.
        int ix = r.left + (r.right - r.left - s->bitmap.cx) / 2 + (down ? 1 : 0);
        int iy = r.top + (r.bottom - r.top - s->bitmap.cy) / 2 + (down ? 1 : 0);
        DrawImage(dc, s, b.image, ix, iy, enabled);
    }
}

// Carries out a finished click: check state first, then the command, so a receiver that queries
// the bar while handling WM_COMMAND sees the new state. The index must be valid; the caller has
// checked it.
void Click(HWND handle, ToolBarState* s, int index)
{
    Button& b = s->buttons[static_cast<size_t>(index)];
    if (b.style & TBSTYLE_CHECK) {
        // A group is the unbroken run of check-group buttons around this one; a separator or any
        // button of another style ends it. With buttons G G | G G, a click on the third entry
        // after the separator leaves the first two alone. Clicking the checked member keeps it
        // checked, so a click never empties a group.
        if ((b.style & TBSTYLE_GROUP) == TBSTYLE_GROUP) {
            // A check group: this one checked, the group's others not.
            int first = index, last = index;
            while (first > 0 && (s->buttons[static_cast<size_t>(first - 1)].style & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP)
                --first;
            while (last + 1 < static_cast<int>(s->buttons.size()) &&
                   (s->buttons[static_cast<size_t>(last + 1)].style & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP)
                ++last;
            for (int i = first; i <= last; ++i)
                s->buttons[static_cast<size_t>(i)].state &= static_cast<BYTE>(~TBSTATE_CHECKED);
            b.state |= TBSTATE_CHECKED;
        } else {
            b.state ^= TBSTATE_CHECKED;
        }
    }
    int id = b.id;
    InvalidateRect(handle, nullptr, FALSE);
    if (HWND target = Target(handle, s))
        SendMessageA(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(handle));
}

// Sets or clears one state bit of the button with this id. False means no such button; true is
// returned even if the bit already had the wanted value, in which case nothing is repainted.
bool SetState(HWND handle, ToolBarState* s, WPARAM id, BYTE bit, bool on)
{
    int i = IndexOf(s, static_cast<int>(id));
    if (i < 0)
        return false;
    Button& b = s->buttons[static_cast<size_t>(i)];
    BYTE before = b.state;
    b.state = on ? static_cast<BYTE>(b.state | bit) : static_cast<BYTE>(b.state & ~bit);
    if (b.state != before) {
        // Hiding or showing moves every later button, so the tips and the whole bar must follow.
        // The other bits change only the look of this one button, and its own rectangle is enough.
        if (bit == TBSTATE_HIDDEN)
            Changed(handle, s);
        else {
            RECT r = ItemRect(handle, s, i);
            InvalidateRect(handle, &r, TRUE);
        }
    }
    return true;
}

// Copies the caller's record into the list. A position that is negative or past the end appends,
// which TB_ADDBUTTONS uses by passing -1. It fails on a null record or once the bar holds 1024
// buttons.
bool Insert(ToolBarState* s, int at, const TBBUTTON* b)
{
    if (!b || s->buttons.size() >= 1024)
        return false;
    Button n{b->iBitmap, b->idCommand, b->fsState, b->fsStyle, b->dwData, b->iString};
    if (at < 0 || at > static_cast<int>(s->buttons.size()))
        at = static_cast<int>(s->buttons.size());
    s->buttons.insert(s->buttons.begin() + at, n);
    return true;
}

LRESULT ToolBarProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleFontMessage(handle, message, wParam, lParam, &result))
        return result;
    Window* w = Find(handle);
    auto* s = StateOf<ToolBarState>(handle);
    switch (message) {
    case WM_NCCREATE:
        MakeState<ToolBarState>(handle);
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_CREATE:
        // The tip window is made only for TBSTYLE_TOOLTIPS, and before Place, so that a WM_SIZE
        // caused by the placing already finds it and registers the buttons.
        if (w && s && (w->style & TBSTYLE_TOOLTIPS)) {
            s->tips = CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP, 0, 0, 0, 0, GetAncestor(handle, GA_ROOT), nullptr,
                                      nullptr, nullptr);
        }
        Place(handle);
        return 0;
    case WM_DESTROY:
        // The bar takes its tip window down with it, including one handed over by TB_SETTOOLTIPS.
        // The IsWindow test covers a tip window that was destroyed earlier.
        if (s && s->tips && IsWindow(s->tips))
            DestroyWindow(s->tips);
        return 0;
    case WM_SIZE:
        if (s && w && w->IsChild() && !(w->style & (CCS_NOPARENTALIGN | CCS_NORESIZE))) {
            RECT pc;
            GetClientRect(w->parent->handle, &pc);
            // Place resizes the bar and so leads back here. Calling it only when the size differs
            // from the wanted one ends that loop after the first correction.
            if (w->rect.right - w->rect.left != pc.right || w->rect.bottom - w->rect.top != BarHeight(handle, s))
                Place(handle);
        }
        if (s)
            SyncTips(handle, s);
        return 0;
    case WM_PAINT:
        Paint(handle);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_NOTIFY: {
        // The tips ask for their texts: the owner of the bar answers.
        auto* h = reinterpret_cast<NMHDR*>(lParam);
        if (s && h && h->hwndFrom == s->tips)
            if (HWND target = Target(handle, s))
                return SendMessageA(target, WM_NOTIFY, wParam, lParam);
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
        if (!s)
            return 0;
        if (message == WM_LBUTTONDBLCLK)
            message = WM_LBUTTONDOWN;  // a quick second click is a click
        // The tip window gets no mouse input of its own from the bar, so each mouse message is
        // passed on to it before the bar acts. A double click arrives there as a plain button
        // press, because message was changed above.
        if (s->tips) {
            MSG m{handle, message, wParam, lParam, GetMessageTime(), {}};
            SendMessageA(s->tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
        }
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        int i = ButtonAt(handle, s, p);
        if (message == WM_LBUTTONDOWN) {
            if (i >= 0 && (s->buttons[static_cast<size_t>(i)].state & TBSTATE_ENABLED)) {
                s->pressed = i;
                s->inside = true;
                // Capture keeps moves and the release coming to the bar when the mouse leaves it;
                // without it a release outside would go unseen and the button would stay pressed.
                SetCapture(handle);
                InvalidateRect(handle, nullptr, FALSE);
            }
        } else if (message == WM_MOUSEMOVE && s->pressed >= 0) {
            bool inside = i == s->pressed;
            if (inside != s->inside) {
                s->inside = inside;
                InvalidateRect(handle, nullptr, FALSE);
            }
        } else if (message == WM_LBUTTONUP && s->pressed >= 0) {
            int was = s->pressed;
            bool inside = i == was;
            // The press is cleared before the capture is released, because ReleaseCapture sends
            // WM_CAPTURECHANGED and its handler must find no press left to cancel.
            s->pressed = -1;
            s->inside = false;
            if (GetCapture() == handle)
                ReleaseCapture();
            InvalidateRect(handle, nullptr, FALSE);
            // Buttons may have been deleted or disabled while the mouse was held down, so the
            // remembered index and the enabled bit are checked again.
            if (inside && was < static_cast<int>(s->buttons.size()) && (s->buttons[static_cast<size_t>(was)].state & TBSTATE_ENABLED))
                Click(handle, s, was);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture, so the press is dropped without a command.
        if (s && s->pressed >= 0 && reinterpret_cast<HWND>(lParam) != handle) {
            s->pressed = -1;
            s->inside = false;
            InvalidateRect(handle, nullptr, FALSE);
        }
        return 0;
    case TB_BUTTONSTRUCTSIZE:
        return 0;
    case TB_ADDBITMAP: {
        auto* add = reinterpret_cast<const TBADDBITMAP*>(lParam);
        // Takes only bitmap handles, which TBADDBITMAP carries in nID when hInst is null; resource
        // bitmaps are refused with -1. wParam is the number of images, from 1 to 4096, and the
        // result is the index of the first new one.
        if (!s || !add || add->hInst || wParam == 0 || wParam > 4096)
            return -1;
        int first = s->images;
        s->strips.push_back(Strip{reinterpret_cast<HBITMAP>(add->nID), static_cast<int>(wParam), first});
        s->images += static_cast<int>(wParam);
        InvalidateRect(handle, nullptr, FALSE);
        return first;
    }
    case TB_ADDBUTTONSA:
    case TB_INSERTBUTTONA: {
        if (!s || !lParam)
            return FALSE;
        if (message == TB_ADDBUTTONSA) {
            auto* b = reinterpret_cast<const TBBUTTON*>(lParam);
            for (WPARAM i = 0; i < wParam && i < 1024; ++i)
                if (!Insert(s, -1, &b[i]))
                    return FALSE;
        } else if (!Insert(s, static_cast<int>(wParam), reinterpret_cast<const TBBUTTON*>(lParam))) {
            return FALSE;
        }
        Changed(handle, s);
        return TRUE;
    }
    case TB_DELETEBUTTON:
        if (!s || wParam >= s->buttons.size())
            return FALSE;
        s->buttons.erase(s->buttons.begin() + static_cast<long>(wParam));
        Changed(handle, s);
        return TRUE;
    case TB_BUTTONCOUNT:
        return s ? static_cast<LRESULT>(s->buttons.size()) : 0;
    case TB_GETBUTTON: {
        if (!s || wParam >= s->buttons.size() || !lParam)
            return FALSE;
        const Button& b = s->buttons[wParam];
        auto* out = reinterpret_cast<TBBUTTON*>(lParam);
        *out = TBBUTTON{b.image, b.id, b.state, b.style, {}, b.data, b.text};
        return TRUE;
    }
    case TB_COMMANDTOINDEX:
        return s ? IndexOf(s, static_cast<int>(wParam)) : -1;
    case TB_SETCMDID:
        if (!s || wParam >= s->buttons.size())
            return FALSE;
        s->buttons[wParam].id = static_cast<int>(lParam);
        Changed(handle, s);
        return TRUE;
    case TB_ENABLEBUTTON:
        return s && SetState(handle, s, wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON:
        return s && SetState(handle, s, wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON:
        return s && SetState(handle, s, wParam, TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON:
        return s && SetState(handle, s, wParam, TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_INDETERMINATE:
        return s && SetState(handle, s, wParam, TBSTATE_INDETERMINATE, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED:
    case TB_ISBUTTONHIDDEN: {
        int i = s ? IndexOf(s, static_cast<int>(wParam)) : -1;
        if (i < 0)
            return -1;
        // Maps the query to its state bit. The answer is 1 or 0, and -1 for an unknown id, so
        // callers must not read any non-zero value as yes.
        BYTE bit = message == TB_ISBUTTONENABLED ? TBSTATE_ENABLED
                   : message == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED
                   : message == TB_ISBUTTONPRESSED ? TBSTATE_PRESSED
                                                    : TBSTATE_HIDDEN;
        return (s->buttons[static_cast<size_t>(i)].state & bit) ? 1 : 0;
    }
    case TB_SETSTATE: {
        int i = s ? IndexOf(s, static_cast<int>(wParam)) : -1;
        if (i < 0)
            return FALSE;
        // Replaces the whole state byte, unlike the single-bit messages, so hiding may be among
        // the changes and the full refresh is needed.
        s->buttons[static_cast<size_t>(i)].state = static_cast<BYTE>(LOWORD(lParam));
        Changed(handle, s);
        return TRUE;
    }
    case TB_GETSTATE: {
        int i = s ? IndexOf(s, static_cast<int>(wParam)) : -1;
        return i < 0 ? -1 : s->buttons[static_cast<size_t>(i)].state;
    }
    case TB_GETITEMRECT:
        if (!s || wParam >= s->buttons.size() || !lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(handle, s, static_cast<int>(wParam));
        return TRUE;
    case TB_SETBUTTONSIZE:
        if (!s || LOWORD(lParam) == 0 || HIWORD(lParam) == 0)
            return FALSE;
        s->button = SIZE{LOWORD(lParam), HIWORD(lParam)};
        Place(handle);
        Changed(handle, s);
        return TRUE;
    case TB_GETBUTTONSIZE:
        return s ? MAKELONG(static_cast<WORD>(s->button.cx), static_cast<WORD>(s->button.cy)) : 0;
    case TB_SETBITMAPSIZE:
        if (!s || LOWORD(lParam) == 0 || HIWORD(lParam) == 0)
            return FALSE;
        s->bitmap = SIZE{LOWORD(lParam), HIWORD(lParam)};
        // Keeps the button at least 7 pixels larger than its image each way; the defaults fit
        // this, 16 + 7 = 23 and 15 + 7 = 22. A 24 by 24 image raises the button to 31 by 31, while
        // a smaller image leaves the size as it was.
        s->button.cx = std::max<LONG>(s->button.cx, s->bitmap.cx + 7);
        s->button.cy = std::max<LONG>(s->button.cy, s->bitmap.cy + 7);
        Changed(handle, s);
        return TRUE;
    case TB_AUTOSIZE:
        Place(handle);
        return 0;
    case TB_SETTOOLTIPS:
        if (s) {
            s->tips = reinterpret_cast<HWND>(wParam);
            SyncTips(handle, s);
        }
        return 0;
    case TB_GETTOOLTIPS:
        return s ? reinterpret_cast<LRESULT>(s->tips) : 0;
    case TB_SETPARENT: {
        if (!s)
            return 0;
        // Read before the change, because the caller gets the previous receiver back; that is the
        // parent if none had been set.
        HWND old = Target(handle, s);
        s->notify = reinterpret_cast<HWND>(wParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TB_SETSTYLE:
        if (w)
            SetWindowLongA(handle, GWL_STYLE, static_cast<LONG>(lParam));
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case TB_GETSTYLE:
        return w ? static_cast<LRESULT>(w->style) : 0;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

}  // namespace

void RegisterToolBarClass()
{
    RegisterPredefinedClass(TOOLBARCLASSNAMEA, ToolBarProc, CS_DBLCLKS, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

}  // namespace tkx::ui::detail
