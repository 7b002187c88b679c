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

}  // namespace tkx::ui::detail
