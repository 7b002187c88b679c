// Loading the user-interface resources of a module: strings, menus, accelerator tables, dialog
// templates, tool bars, icons, bitmaps and the version resource. A null module is the program's
// own, except for LoadIcon, where it names the window system's standard icons (IDI_xxx). Every
// loader checks the resource's bytes and fails (0, null, false) for a missing or damaged
// resource.
#pragma once

#include <vector>

#include "platform/base/Resources.h"
#include "platform/base/WinTypes.h"
#include "platform/gdi/WinGdi.h"
#include "platform/ui/core/UiTemplates.h"
#include "platform/ui/resources/ResourceFormat.h"

// Copies string `id` into the buffer (at most size - 1 characters and a zero); the number
// copied, 0 when there is no such string.
int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size);
// The window system's objects built from the resources; the caller frees them (DestroyMenu,
// DestroyAcceleratorTable, DestroyIcon, DeleteObject).
HMENU LoadMenuA(HINSTANCE module, LPCSTR name);
HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name);
HICON LoadIconA(HINSTANCE module, LPCSTR name);
// A 32-bit DIB section of the bitmap resource.
HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name);

inline int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int size) { return LoadStringA(module, id, buffer, size); }
inline HMENU LoadMenu(HINSTANCE module, LPCSTR name) { return LoadMenuA(module, name); }
inline HACCEL LoadAccelerators(HINSTANCE module, LPCSTR name) { return LoadAcceleratorsA(module, name); }
inline HICON LoadIcon(HINSTANCE module, LPCSTR name) { return LoadIconA(module, name); }
inline HBITMAP LoadBitmap(HINSTANCE module, LPCSTR name) { return LoadBitmapA(module, name); }

namespace tkx::resources {

// The templates of resources, for the window system's own builders (dialogs from a template
// id, tool bars, icons drawn by controls).
bool LoadMenuTemplate(HINSTANCE module, LPCSTR name, tkx::ui::MenuTemplate& menu);
bool LoadAcceleratorTable(HINSTANCE module, LPCSTR name, std::vector<ACCEL>& table);
bool LoadDialogTemplate(HINSTANCE module, LPCSTR name, tkx::ui::DialogTemplate& dialog);
bool LoadToolBarTemplate(HINSTANCE module, LPCSTR name, tkx::ui::ToolBarTemplate& toolBar);
bool LoadIconImage(HINSTANCE module, LPCSTR name, tkx::ui::IconImage& icon);
bool LoadBitmapImage(HINSTANCE module, LPCSTR name, BitmapImage& bitmap);
bool LoadVersionInfo(HINSTANCE module, LPCSTR name, VersionInfo& version);

}  // namespace tkx::resources
