// Input as a back end (or the harness) delivers it: mouse, keys, characters, closing, moving, sizing,
// dropped files; queued, it becomes window messages when taken, and never reaches a disabled window.
#pragma once

#include "platform/base/WinTypes.h"

namespace tkx::ui {

// A mouse message (WM_MOUSEMOVE, WM_LBUTTONDOWN, ...) at a screen point; `keys` holds the MK_
// flags of the buttons and keys held. False when no enabled window takes it.
bool DeliverMouse(UINT message, POINT screenPoint, WPARAM keys = 0);
// A key going down or up (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP); `character` is what
// it types (0 for none), turned into WM_CHAR by TranslateMessage.
bool DeliverKey(UINT message, int virtualKey, char character = 0);
// A typed character without a key (WM_CHAR to the focus window).
bool DeliverChar(char character);
// The close box of a top-level window (WM_SYSCOMMAND SC_CLOSE), its new place or size.
bool DeliverClose(HWND window);
bool DeliverMove(HWND window, POINT screenTopLeft);
bool DeliverSize(HWND window, SIZE size);
// Files dropped at a screen point: the window under it that accepts files (WS_EX_ACCEPTFILES,
// itself or its nearest such ancestor) gets WM_DROPFILES with the handle. False, and the
// handle stays the caller's, when no enabled window takes it.
bool DeliverDrop(POINT screenPoint, HDROP drop);

// The physical key state (GetAsyncKeyState), set without a key message.
void SetAsyncKeyState(int virtualKey, bool down);
// Both key states at once, as if the key had been pressed or released before the messages now
// queued (GetKeyState and GetAsyncKeyState).
void SetKeyState(int virtualKey, bool down);
// The mouse position the window system believes in.
void SetCursorPosition(POINT screenPoint);

}  // namespace tkx::ui
