// What the controls share: fonts, colours from the parent, notifications, synchronous repaint,
// state-dependent text, and the registration of every control class.
#include <algorithm>
#include <cstring>

#include "platform/ui/controls/ControlsInternal.h"

namespace tkx::ui::detail {

// The font is borrowed, either from whoever sent WM_SETFONT or from the stock, so callers must not
// delete it.
HFONT FontOf(HWND handle)
{
    auto* s = StateOf<ControlState>(handle);
    if (s && s->font)
        return s->font;
    return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// Differs from FontOf only in the fallback used while no font has been set.
HFONT GuiFontOf(HWND handle)
{
    auto* s = StateOf<ControlState>(handle);
    return (s && s->font) ? s->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int FontHeight(HFONT font)
{
    // A memory DC is enough to measure, so no window is needed. The old font goes back in before
    // DeleteDC, leaving the caller's font unselected.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return tm.tmHeight;
}

// Window procedures call this ahead of their own switch; *result is written only when the answer
// is true.
bool HandleFontMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_SETFONT) {
        if (auto* s = StateOf<ControlState>(handle))
            s->font = reinterpret_cast<HFONT>(wParam);
        // The low word of WM_SETFONT's lParam is the sender's redraw flag.
        if (LOWORD(lParam))
            InvalidateRect(handle, nullptr, TRUE);
        *result = 0;
        return true;
    }
    if (message == WM_GETFONT) {
        // Answers null while no font was set, not the fallback that FontOf would draw with.
        auto* s = StateOf<ControlState>(handle);
        *result = reinterpret_cast<LRESULT>(s ? s->font : nullptr);
        return true;
    }
    return false;
}

// The parent may set colours in dc and return a brush; a zero answer, or no parent, leaves the
// choice to DefWindowProcA. The brush is not the caller's to delete.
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

// The send is synchronous: the parent's handler runs before this returns and may even destroy the
// control. The id shares wParam with the code and is cut to 16 bits.
void NotifyParent(HWND handle, WORD code)
{
    HWND parent = GetParent(handle);
    if (parent)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(handle)), code),
                     reinterpret_cast<LPARAM>(handle));
}

// Pass the NMHDR at the head of a larger record to send extra data; null sends a bare header. The
// parent's answer is returned, and 0 stands in when there is no parent.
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
    // RDW_UPDATENOW paints before the call returns, without waiting for the message loop; a hidden
    // window is skipped.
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
        // Disabled text is embossed: a highlight copy one pixel right and down, then the grey
        // copy. The grey one must come last to lie on top.
        RECT shadow = r;
        OffsetRect(&shadow, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &shadow, format);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    }
    SetBkMode(dc, oldMode);
}

// "&File" gives "File" and "A && B" gives "A & B": the character after an ampersand is copied
// unexamined. A single ampersand at the end is dropped.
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

// Ampersands are measured as ordinary characters, so strip prefixes first where they are not
// drawn.
int TextWidth(HDC dc, const std::string& text)
{
    SIZE s{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &s);
    return s.cx;
}

// If BeginPaint fails, dc stays null and client unset; callers test the object before drawing, and
// the destructor then does nothing.
ControlPaint::ControlPaint(HWND handle, HFONT font) : handle_(handle)
{
    dc = BeginPaint(handle, &ps_);
    if (!dc)
        return;
    GetClientRect(handle, &client);
    if (font)
        oldFont_ = SelectObject(dc, font);
}

ControlPaint::~ControlPaint()
{
    if (!dc)
        return;
    if (oldFont_)
        SelectObject(dc, oldFont_);
    EndPaint(handle_, &ps_);
}

// The caller picks a colour that suits the selected state. Null text still draws the bar and the
// focus frame.
void DrawListRow(HDC dc, const RECT& row, const char* text, bool selected, bool focus, COLORREF color, UINT format)
{
    if (selected)
        FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, color);
    if (text) {
        RECT tr = row;
        tr.left += 2;
        DrawTextA(dc, text, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | format);
    }
    if (focus)
        DrawFocusRect(dc, &row);
}

bool ItemTextMatches(const std::string& item, const char* text, bool exact)
{
    if (exact)
        return lstrcmpiA(item.c_str(), text) == 0;
    // Prefix match without regard to case: "ab" finds "Abc" here but not with exact. Empty text
    // matches every item.
    const size_t n = std::strlen(text);
    return item.size() >= n && lstrcmpiA(item.substr(0, n).c_str(), text) == 0;
}

// The buffer must have room for size() + 1 bytes, as no length is passed: "abc" writes 4 and
// returns 3.
LRESULT CopyItemText(const std::string& text, LPARAM buffer)
{
    std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
    return static_cast<LRESULT>(text.size());
}

// The parent's answer is dropped, so results can come back only through data, which needs to live
// just until the call returns.
void SendOwnerMessage(HWND handle, UINT message, WPARAM id, void* data)
{
    if (HWND parent = GetParent(handle))
        SendMessageA(parent, message, id, reinterpret_cast<LPARAM>(data));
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
    RegisterCommonViewClasses();
    RegisterRichEditClasses();
}

}  // namespace tkx::ui::detail

// Both entry points only make sure that the start-up has run; no class is chosen here.
void InitCommonControls() { tkx::ui::detail::EnsureStarted(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*)
{
    tkx::ui::detail::EnsureStarted();
    return TRUE;
}
