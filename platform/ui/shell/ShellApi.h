// The shell calls of dropped files: a drop handle (HDROP) names the list of dropped paths,
// read with DragQueryFile and freed with DragFinish; DragAcceptFiles marks a window as taking
// drops. A shell shortcut is a symbolic link here (foundation's TKX_ResolveShortcut follows it).
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

// With `index` 0xFFFFFFFF the number of dropped files. Else the index-th path: with `buffer`
// null its length; else at most size - 1 characters and a zero are copied and the count copied
// is returned. 0 for a handle that is not a live drop or an index past the last file.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
#define DragQueryFile DragQueryFileA
// Frees the drop; its handle names nothing afterwards.
void DragFinish(HDROP drop);
// Marks (or unmarks) a window as one that takes dropped files.
void DragAcceptFiles(HWND window, BOOL accept);

namespace tkx::shell {

// A new drop of these paths, in drop order, for the window system to hand to WM_DROPFILES; the
// receiver frees it with DragFinish.
HDROP CreateDrop(const std::vector<std::string>& paths);
// Whether DragAcceptFiles marked the window.
bool AcceptsDroppedFiles(HWND window);
// Forgets a window's mark, when it is destroyed.
void ForgetWindow(HWND window);

}  // namespace tkx::shell
