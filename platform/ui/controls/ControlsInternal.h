// Inside the controls: their shared state (font), colours asked of the parent, notifications,
// synchronous repainting, text drawing and the class registrations.
#pragma once

#include <string>

#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/core/WindowInternal.h"

namespace tkx::ui::detail {

// Every control keeps its font; without WM_SETFONT it draws with the system font.
struct ControlState : WindowState {
    HFONT font = nullptr;
};

template <class T>
T* StateOf(HWND handle)
{
    Window* w = Find(handle);
    return w ? dynamic_cast<T*>(w->state.get()) : nullptr;
}

// Makes the state of a control at WM_NCCREATE (a state already there is kept).
template <class T>
T* MakeState(HWND handle)
{
    Window* w = Find(handle);
    if (!w)
        return nullptr;
    if (!dynamic_cast<T*>(w->state.get()))
        w->state = std::make_unique<T>();
    return static_cast<T*>(w->state.get());
}

HFONT FontOf(HWND handle);
// The control's font, or the dialog font for the bars and tabs that default to it.
HFONT GuiFontOf(HWND handle);
// The character height (tmHeight) of a font.
int FontHeight(HFONT font);
// Handles WM_SETFONT and WM_GETFONT for any control; true when the message was one of them.
bool HandleFontMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// The brush (and text colours set on `dc`) the parent gives for a control (WM_CTLCOLORxxx).
HBRUSH ControlColor(HWND handle, HDC dc, UINT message);
// WM_COMMAND with a notification code to the parent.
void NotifyParent(HWND handle, WORD code);
LRESULT NotifyParentNM(HWND handle, UINT code, NMHDR* header);
// Paints the control at once and presents it, when it is visible.
void RedrawNow(HWND handle);
// Text as a disabled control draws it: embossed in the highlight and grey-text colours.
void DrawTextState(HDC dc, const std::string& text, RECT r, UINT format, bool enabled, COLORREF color);
std::string TextWithoutPrefix(const std::string& text);
int TextWidth(HDC dc, const std::string& text);

// A control's WM_PAINT: BeginPaint with the control's font selected (or the font given, none
// when null) and the client rectangle; the old font back and EndPaint when it goes.
class ControlPaint {
public:
    explicit ControlPaint(HWND handle) : ControlPaint(handle, FontOf(handle)) {}
    ControlPaint(HWND handle, HFONT font);
    ~ControlPaint();
    ControlPaint(const ControlPaint&) = delete;
    ControlPaint& operator=(const ControlPaint&) = delete;
    explicit operator bool() const { return dc != nullptr; }

    HDC dc = nullptr;
    RECT client{};

private:
    HWND handle_;
    PAINTSTRUCT ps_{};
    HGDIOBJ oldFont_ = nullptr;
};

// One row of a list (a list box item, a combo box's selection field): the highlight when
// selected, the text in `color` two pixels in, the focus rectangle; no text when `text` is null.
void DrawListRow(HDC dc, const RECT& row, const char* text, bool selected, bool focus, COLORREF color, UINT format);

// Item text matching as list and combo boxes search: without regard to case, the whole text
// when `exact`, else its beginning.
bool ItemTextMatches(const std::string& item, const char* text, bool exact);

// The first of `count` items after `after` (circling round; from the start when `after` is out
// of range) for which `matches(i)` holds; -1 when none does.
template <class Matches>
int FindItemAfter(int count, int after, Matches matches)
{
    int start = (after < -1 || after >= count) ? -1 : after;
    for (int k = 1; k <= count; ++k) {
        int i = (start + k) % count;
        if (matches(i))
            return i;
    }
    return -1;
}

// Where a sorted list takes a new item: after every item whose text sorts before or with it.
template <class TextOf>
int SortedIndex(int count, const std::string& text, TextOf textOf)
{
    int i = 0;
    while (i < count && lstrcmpiA(textOf(i).c_str(), text.c_str()) <= 0)
        ++i;
    return i;
}

// Copies an item's text with its zero into a caller's buffer; the length without the zero.
LRESULT CopyItemText(const std::string& text, LPARAM buffer);

// Sends an owner-draw message (WM_DRAWITEM, WM_MEASUREITEM, WM_DELETEITEM) to the parent.
void SendOwnerMessage(HWND handle, UINT message, WPARAM id, void* data);

// The edit control's procedure and the parts of its state a rich edit sets.
enum class EditWrap { ByStyle, Window, None };
LRESULT EditWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
// Own false: the parent's colours again. Answers the colour before.
COLORREF SetEditBackground(HWND handle, bool own, COLORREF color);
void SetEditWrap(HWND handle, EditWrap wrap);
size_t EditLimit(HWND handle);
// The whole text replaced (as WM_SETTEXT does), or only the selection.
void SetEditContent(HWND handle, const std::string& text, bool selectionOnly);

void RegisterStaticClass();
void RegisterButtonClass();
void RegisterProgressClass();
void RegisterScrollBarClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterTabClass();
void RegisterToolBarClass();
void RegisterStatusBarClass();
void RegisterToolTipClass();
void RegisterMdiClientClass();
void RegisterCommonViewClasses();
void RegisterRichEditClasses();

}  // namespace tkx::ui::detail
