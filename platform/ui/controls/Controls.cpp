// What the controls share: fonts, colours from the parent, notifications, synchronous repaint,
// state-dependent text, and the registration of every control class.
#include <algorithm>

#include "platform/ui/controls/ControlsInternal.h"

namespace tkx::ui::detail {

HFONT FontOf(HWND handle)
{
    auto* s = StateOf<ControlState>(handle);
    if (s && s->font)
        return s->font;
    return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

bool HandleFontMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_SETFONT) {
        if (auto* s = StateOf<ControlState>(handle))
            s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(handle, nullptr, TRUE);
        *result = 0;
        return true;
    }
    if (message == WM_GETFONT) {
        auto* s = StateOf<ControlState>(handle);
        *result = reinterpret_cast<LRESULT>(s ? s->font : nullptr);
        return true;
    }
    return false;
}

HBRUSH ControlColor(HWND handle, HDC dc, UINT message)
{
    HWND parent = GetParent(handle);
    LRESULT r = 0;
    if (parent)
        r = SendMessageA(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(handle));
    if (!r)
        r = DefWindowProcA(handle, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(handle));
    return reinterpret_cast<HBRUSH>(r);
}

void NotifyParent(HWND handle, WORD code)
{
    HWND parent = GetParent(handle);
    if (parent)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(handle)), code),
                     reinterpret_cast<LPARAM>(handle));
}

LRESULT NotifyParentNM(HWND handle, UINT code, NMHDR* header)
{
    NMHDR local{};
    NMHDR* h = header ? header : &local;
    h->hwndFrom = handle;
    h->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(handle));
    h->code = code;
    HWND parent = GetParent(handle);
    return parent ? SendMessageA(parent, WM_NOTIFY, h->idFrom, reinterpret_cast<LPARAM>(h)) : 0;
}

void RedrawNow(HWND handle)
{
    if (IsWindowVisible(handle))
        RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void DrawTextState(HDC dc, const std::string& text, RECT r, UINT format, bool enabled, COLORREF color)
{
    int oldMode = SetBkMode(dc, TRANSPARENT);
    if (enabled) {
        SetTextColor(dc, color);
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    } else {
        RECT shadow = r;
        OffsetRect(&shadow, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &shadow, format);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    }
    SetBkMode(dc, oldMode);
}

std::string TextWithoutPrefix(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            out += text[++i];
            continue;
        }
        if (text[i] != '&')
            out += text[i];
    }
    return out;
}

int TextWidth(HDC dc, const std::string& text)
{
    SIZE s{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &s);
    return s.cx;
}

void RegisterControlClasses()
{
    RegisterStaticClass();
    RegisterButtonClass();
    RegisterProgressClass();
    RegisterScrollBarClass();
    RegisterEditClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
    RegisterTabClass();
    RegisterToolBarClass();
    RegisterStatusBarClass();
    RegisterToolTipClass();
    RegisterMdiClientClass();
}

}  // namespace tkx::ui::detail

void InitCommonControls() { tkx::ui::detail::EnsureStarted(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*)
{
    tkx::ui::detail::EnsureStarted();
    return TRUE;
}
