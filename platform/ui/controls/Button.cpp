// The button control ("BUTTON"): push buttons (default or not), check boxes, radio buttons,
// three-state boxes, group boxes and owner-drawn buttons; mouse and space-bar clicking.
#include "platform/ui/controls/ControlsInternal.h"

namespace tkx::ui::detail {

namespace {

// Implements the "BUTTON" class: ButtonProc keeps a ButtonState for each window from WM_NCCREATE
// on, and Paint draws from that state and the style bits. The mouse and the space bar share one
// path, SetPushed for the pressed look and Click for the outcome. For the auto types Click sends
// BM_SETCHECK to the button instead of writing the state, so checking the value, repainting and
// moving the tab stop happen in one place. The parent hears of it last, through BN_CLICKED.
struct ButtonState : ControlState {
    // Click relies on the values 0, 1 and 2 (unchecked, checked, indeterminate) to step through
    // the three states.
    UINT check = BST_UNCHECKED;
    bool pushed = false;    // drawn pressed
    bool focused = false;
    bool tracking = false;  // the mouse went down on it
    // Set from the first space key-down to its key-up, so that auto-repeat does not press again.
    bool spaceDown = false;
    HANDLE image = nullptr;
};

// The type is a number in the low style bits, not a set of flags, so it is compared with == after
// masking.
DWORD TypeOf(Window* w) { return w->style & BS_TYPEMASK; }

// A check box or radio button with BS_PUSHLIKE is not counted here; callers that care test that
// style themselves.
bool IsPush(DWORD type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_USERBUTTON; }
bool IsCheck(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// Draws one of four looks, tested in this order: owner-drawn, push button, group box, then check
// box or radio button. BS_PUSHLIKE is tested before the last two, so it overrides their own look.
void Paint(HWND handle)
{
    Window* w = Find(handle);
    auto* s = StateOf<ButtonState>(handle);
    if (!w || !s)
        return;
    ControlPaint paint(handle);
    if (!paint)
        return;
    HDC dc = paint.dc;
    const RECT rc = paint.client;
    DWORD type = TypeOf(w);
    bool enabled = IsEnabledInTree(w);
    if (type == BS_OWNERDRAW) {
        UINT state = (s->pushed ? ODS_SELECTED : 0u) | (s->focused ? ODS_FOCUS : 0u) | (enabled ? 0u : ODS_DISABLED);
        DRAWITEMSTRUCT dis{ODT_BUTTON, static_cast<UINT>(w->id), 0, ODA_DRAWENTIRE, state, handle, dc, rc, 0};
        // The owner does the whole drawing; nothing is painted before or after it here.
        SendOwnerMessage(handle, WM_DRAWITEM, w->id, &dis);
    } else if (IsPush(type) || (w->style & BS_PUSHLIKE)) {
        ControlColor(handle, dc, WM_CTLCOLORBTN);
        RECT face = rc;
        // A push-like button stays down while it is checked, even when nobody is pressing it.
        bool pressed = s->pushed || ((w->style & BS_PUSHLIKE) && s->check == BST_CHECKED);
        // The default button gives its outermost pixel to a dark frame, so the face shrinks by one
        // on each side.
        if (type == BS_DEFPUSHBUTTON) {
            FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&face, -1, -1);
        }
        DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0u));
        RECT text = rc;
        if (pressed)
            OffsetRect(&text, 1, 1);
        UINT format = DT_CENTER | ((w->style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
        // BS_CENTER is BS_LEFT and BS_RIGHT together, so the two bits are compared as a pair; both
        // or neither leaves the text centred.
        if ((w->style & BS_CENTER) == BS_LEFT)
            format = (format & ~DT_CENTER) | DT_LEFT;
        else if ((w->style & BS_CENTER) == BS_RIGHT)
            format = (format & ~DT_CENTER) | DT_RIGHT;
        if (format & DT_WORDBREAK) {
            // DT_VCENTER works for single lines only, so wrapped text is measured and moved by
            // hand. DT_CALCRECT changes its rectangle, hence the copy. In a 60 pixel high button,
            // 26 pixels of text start 17 down.
            RECT measure = text;
            int h = DrawTextA(dc, w->text.c_str(), -1, &measure, format | DT_CALCRECT);
            text.top += (text.bottom - text.top - h) / 2;
        }
        DrawTextState(dc, w->text, text, format, enabled, GetSysColor(COLOR_BTNTEXT));
        if (s->focused) {
            RECT f = rc;
            InflateRect(&f, -4, -4);
            DrawFocusRect(dc, &f);
        }
    } else if (type == BS_GROUPBOX) {
        HBRUSH bg = ControlColor(handle, dc, WM_CTLCOLORSTATIC);
        COLORREF textColor = GetTextColor(dc);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        // The top edge runs through the middle of the title line: with a text height of 16 it lies
        // 8 pixels down.
        RECT frame{rc.left, rc.top + tm.tmHeight / 2, rc.right, rc.bottom};
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        std::string text = w->text;
        if (!text.empty()) {
            int width = TextWidth(dc, TextWithoutPrefix(text));
            // The strip interrupts the etched edge behind the title, with 2 pixels to spare on
            // either side of the text. Without a title the edge stays whole.
            RECT tr{rc.left + 8, rc.top, rc.left + 8 + width + 4, rc.top + tm.tmHeight};
            if (bg)
                FillRect(dc, &tr, bg);
            tr.left += 2;
            DrawTextState(dc, text, tr, DT_LEFT | DT_SINGLELINE, enabled, textColor);
        }
    } else {
        // Check boxes and radio buttons: the mark, then the text beside it.
        HBRUSH bg = ControlColor(handle, dc, WM_CTLCOLORSTATIC);
        // Read after ControlColor has run on this DC, so that a text colour set there is the one
        // used.
        COLORREF textColor = GetTextColor(dc);
        if (bg)
            FillRect(dc, &rc, bg);
        bool leftText = (w->style & BS_LEFTTEXT) != 0;
        int box = IsRadio(type) ? 12 : 13;
        // The mark is centred vertically: a 13 pixel box in a 21 pixel high control starts 4 down.
        // BS_LEFTTEXT moves it to the right edge.
        RECT mark{leftText ? rc.right - box : rc.left, rc.top + (rc.bottom - rc.top - box) / 2, 0, 0};
        mark.right = mark.left + box;
        mark.bottom = mark.top + box;
        UINT state = (IsRadio(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) |
                     (s->check == BST_CHECKED ? DFCS_CHECKED : 0u) | (s->pushed ? DFCS_PUSHED : 0u) |
                     (enabled ? 0u : DFCS_INACTIVE);
        // The third state is shown as a greyed check mark, also when the button is enabled.
        if (s->check == BST_INDETERMINATE)
            state |= DFCS_CHECKED | DFCS_INACTIVE;
        DrawFrameControl(dc, &mark, DFC_BUTTON, state);
        RECT text = rc;
        if (leftText)
            text.right = mark.left - 4;
        else
            text.left = mark.right + 4;
        UINT format = (w->style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER;
        DrawTextState(dc, w->text, text, format | DT_LEFT, enabled, textColor);
        // The focus rectangle fits the text, not the control, so a button without text shows none.
        if (s->focused && !w->text.empty()) {
            SIZE ext{0, 0};
            std::string plain = TextWithoutPrefix(w->text);
            GetTextExtentPoint32A(dc, plain.c_str(), static_cast<int>(plain.size()), &ext);
            int top = text.top + (text.bottom - text.top - ext.cy) / 2;
            RECT f{text.left - 1, top - 1, text.left + ext.cx + 1, top + ext.cy + 1};
            DrawFocusRect(dc, &f);
        }
    }
}

// The auto radio buttons of the same group: from the group's first control to the next group.
void UncheckGroup(HWND handle)
{
    HWND parent = GetParent(handle);
    if (!parent)
        return;
    HWND first = handle;
    // Goes back to the nearest control with WS_GROUP, which may be the button itself, or else to
    // the first sibling. With A (group), B, C, D (group), a click on C goes back to A, then clears
    // A and B and stops at D.
    for (HWND h = handle; h; h = GetWindow(h, GW_HWNDPREV)) {
        first = h;
        if (GetWindowLongA(h, GWL_STYLE) & WS_GROUP)
            break;
    }
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (h != first && (GetWindowLongA(h, GWL_STYLE) & WS_GROUP))
            break;
        char cls[32];
        GetClassNameA(h, cls, sizeof cls);
        // Other kinds of control in the group are passed over. Sending the message, not changing
        // the state directly, also takes the tab stop from each button.
        if (h != handle && lstrcmpiA(cls, "BUTTON") == 0 &&
            (static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            SendMessageA(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// The outcome of a completed click, whether by mouse, space bar or BM_CLICK. A disabled button
// does nothing and does not notify.
void Click(HWND handle)
{
    Window* w = Find(handle);
    auto* s = StateOf<ButtonState>(handle);
    if (!w || !s || !IsEnabledInTree(w))
        return;
    switch (TypeOf(w)) {
    case BS_AUTOCHECKBOX:
        SendMessageA(handle, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        // Cycles 0, 1, 2 and back to 0.
        SendMessageA(handle, BM_SETCHECK, (s->check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        // The others are cleared after this one is set, and the parent is told after both, so it
        // finds one checked auto radio button in the group.
        SendMessageA(handle, BM_SETCHECK, BST_CHECKED, 0);
        UncheckGroup(handle);
        break;
    default:
        // The types that are not automatic keep their check; changing it is up to the parent when
        // it gets BN_CLICKED.
        break;
    }
    // The messages sent above run other code, which may have destroyed the window.
    if (IsWindow(handle))
        NotifyParent(handle, BN_CLICKED);
}

// Repaints only on a real change, and at once through UpdateWindow, so that a quick press is still
// visible.
void SetPushed(HWND handle, bool pushed)
{
    auto* s = StateOf<ButtonState>(handle);
    if (s && s->pushed != pushed) {
        s->pushed = pushed;
        InvalidateRect(handle, nullptr, FALSE);
        UpdateWindow(handle);
    }
}

LRESULT ButtonProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleFontMessage(handle, message, wParam, lParam, &result))
        return result;
    auto* s = StateOf<ButtonState>(handle);
    Window* w = Find(handle);
    switch (message) {
    case WM_NCCREATE:
        MakeState<ButtonState>(handle);
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_PAINT:
        Paint(handle);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, since Paint fills what it needs; a separate erase would
        // flicker.
        return 1;
    case WM_SETTEXT:
        DefWindowProcA(handle, message, wParam, lParam);
        InvalidateRect(handle, nullptr, TRUE);
        return TRUE;
    case WM_ENABLE:
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case WM_NCHITTEST:
        // Lets the mouse through to the controls that the group box surrounds.
        if (w && TypeOf(w) == BS_GROUPBOX)
            return HTTRANSPARENT;
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_GETDLGCODE: {
        if (!w)
            return 0;
        DWORD type = TypeOf(w);
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (IsPush(type) || type == BS_OWNERDRAW)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadio(type))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    }
    case WM_SETFOCUS:
        if (s) {
            s->focused = true;
            InvalidateRect(handle, nullptr, FALSE);
        }
        if (w && (w->style & BS_NOTIFY))
            NotifyParent(handle, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (s) {
            s->focused = false;
            // Losing the focus cancels a press: with these flags cleared, a later key-up or
            // button-up does not click. Tracking is cleared before the capture is released, so
            // WM_CAPTURECHANGED finds nothing left to do.
            s->spaceDown = false;
            if (s->tracking) {
                s->tracking = false;
                if (GetCapture() == handle)
                    ReleaseCapture();
            }
            s->pushed = false;
            InvalidateRect(handle, nullptr, FALSE);
        }
        if (w && (w->style & BS_NOTIFY))
            NotifyParent(handle, BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    // The second press of a double click arrives as this message, so it has to press the button
    // too, or fast clicking would lose every other click.
    case WM_LBUTTONDBLCLK:
        if (!s || !w || TypeOf(w) == BS_GROUPBOX)
            return 0;
        SetFocus(handle);
        SetCapture(handle);
        // Changing focus and capture sends messages, and their handlers may destroy the window;
        // the state is therefore fetched again.
        if ((s = StateOf<ButtonState>(handle)) != nullptr) {
            s->tracking = true;
            SetPushed(handle, true);
        }
        if (message == WM_LBUTTONDBLCLK && w && (w->style & BS_NOTIFY))
            NotifyParent(handle, BN_DOUBLECLICKED);
        return 0;
    case WM_MOUSEMOVE:
        if (s && s->tracking) {
            RECT rc;
            // The capture also delivers moves outside the window. Dragging off releases the look,
            // dragging back presses it again.
            GetClientRect(handle, &rc);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            SetPushed(handle, PtInRect(&rc, p) != 0);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s && s->tracking) {
            // While tracking, the pressed look says whether the pointer is inside. It must be read
            // before SetPushed clears it; a release outside does not click.
            bool inside = s->pushed;
            s->tracking = false;
            SetPushed(handle, false);
            if (GetCapture() == handle)
                ReleaseCapture();
            if (inside)
                Click(handle);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture, so the press ends without a click.
        if (s && s->tracking && reinterpret_cast<HWND>(lParam) != handle) {
            s->tracking = false;
            SetPushed(handle, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && s && !s->spaceDown) {
            s->spaceDown = true;
            SetPushed(handle, true);
        }
        return 0;
    case WM_KEYUP:
        // Counts only if the key also went down here; a space pressed in another window and
        // released in this one does nothing.
        if (wParam == VK_SPACE && s && s->spaceDown) {
            s->spaceDown = false;
            SetPushed(handle, false);
            Click(handle);
        }
        return 0;
    case WM_CHAR:
        return 0;
    case BM_GETCHECK:
        return s ? static_cast<LRESULT>(s->check) : 0;
    case BM_SETCHECK:
        if (s && w) {
            DWORD type = TypeOf(w);
            UINT check = static_cast<UINT>(wParam);
            // Brings the value into the range of the type: 2 on a two-state button becomes
            // checked, and anything above 2 becomes unchecked.
            if (check > BST_INDETERMINATE || (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE))
                check = check == BST_INDETERMINATE ? BST_CHECKED : BST_UNCHECKED;
            if ((IsCheck(type) || IsRadio(type) || (w->style & BS_PUSHLIKE)) && check != s->check) {
                s->check = check;
                InvalidateRect(handle, nullptr, FALSE);
            }
            // Done even when the check did not change, so the style always follows the state.
            if (IsRadio(type)) {
                // A checked radio button is the group's tab stop.
                DWORD style = w->style;
                SetWindowLongA(handle, GWL_STYLE, static_cast<LONG>(check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP)));
            }
        }
        return 0;
    case BM_GETSTATE:
        return s ? static_cast<LRESULT>(s->check | (s->pushed ? BST_PUSHED : 0u) | (s->focused ? BST_FOCUS : 0u)) : 0;
    case BM_SETSTATE:
        // Changes the look only; no click follows.
        SetPushed(handle, wParam != 0);
        return 0;
    case BM_SETSTYLE:
        if (w) {
            // Only the low word, which holds the button's own styles, is replaced; the WS_ bits in
            // the high word stay.
            DWORD style = (w->style & ~0xFFFFu) | static_cast<DWORD>(wParam & 0xFFFF);
            SetWindowLongA(handle, GWL_STYLE, static_cast<LONG>(style));
            if (LOWORD(lParam))
                RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
        return 0;
    case BM_CLICK:
        if (w && IsEnabledInTree(w))
            Click(handle);
        return 0;
    case BM_SETIMAGE: {
        if (!s)
            return 0;
        // The caller gets the earlier handle back; neither handle is freed here.
        HANDLE old = s->image;
        s->image = reinterpret_cast<HANDLE>(lParam);
        InvalidateRect(handle, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
        return s ? reinterpret_cast<LRESULT>(s->image) : 0;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

}  // namespace

void RegisterButtonClass()
{
    // Without CS_DBLCLKS the class would get no WM_LBUTTONDBLCLK, and BN_DOUBLECLICKED could not
    // be sent.
    RegisterPredefinedClass("BUTTON", ButtonProc, CS_DBLCLKS | CS_PARENTDC, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

}  // namespace tkx::ui::detail
