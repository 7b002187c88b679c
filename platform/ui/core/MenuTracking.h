// Menus while they are open: what a script of a run without a user (the harness) needs to
// answer a popup menu, or to end a menu loop.
#pragma once

#include "platform/base/WinTypes.h"

namespace tkx::ui {

// The menu shown by an open popup-menu window (class "#32768"), or null.
HMENU MenuOfPopupWindow(HWND window);
// Chooses a command of the menus open now, as a click on it would: false when no menu is open,
// or the command is not an enabled command item of one of them.
bool ChooseTrackedMenuItem(UINT id);
// Whether a menu loop is running, and its owner window.
bool IsMenuTracking();
HWND MenuTrackingOwner();

}  // namespace tkx::ui
