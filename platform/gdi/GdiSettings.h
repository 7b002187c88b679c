// Settings of our GDI that have no Win32 call: the virtual screen, the font file, and the
// hooks through which the window system takes part (window DCs, system colour changes).
#pragma once

#include <functional>
#include <string>

#include "platform/gdi/WinGdi.h"

namespace tkx::gdi {

// The virtual screen: size and depth (8 = a palette device with the 20 static colours; 16 =
// 5-6-5; 24; 32, the default, 1024 x 768). Changing it clears the screen, resets the system
// palette to its static colours and its use to SYSPAL_STATIC. False for a bad size or depth.
bool SetScreen(int width, int height, int bitsPerPixel);
int ScreenBitsPerPixel();

// The font file used for every face (empty: Liberation Sans, whose bold and italic files sit
// beside the regular one). Fonts made afterwards use it; the measurements are the file's.
void SetFontFile(const std::string& path);
std::string FontFile();

// Window DCs: GetDC/ReleaseDC with a window go to these (the window system sets them); without
// them a window has no DC. GetDC(NULL) is always the screen.
using WindowDCGetter = std::function<HDC(HWND)>;
using WindowDCReleaser = std::function<int(HWND, HDC)>;
void SetWindowDCProvider(WindowDCGetter get, WindowDCReleaser release);

// Called after SetSysColors changed the colours (the window system tells its windows).
void SetSysColorChangeListener(std::function<void()> listener);
// Tells every top-level window that the system colours changed (nothing without a window
// system); the count of such broadcasts so far.
void BroadcastSysColorChange();
unsigned SysColorChangeBroadcasts();

// A DC that draws onto the given bitmap for as long as both live (a window's backing buffer);
// its bitmap cannot be replaced with SelectObject. Deleted with DeleteDC.
HDC CreateDCOnBitmap(HBITMAP bitmap);
// Makes a DC on a bitmap a window's DC: its device coordinates start at `origin` of the bitmap
// (the window's client area), and it draws only on the `count` rectangles of `visible` (bitmap
// coordinates; null: anywhere), which its own clip region narrows but never widens. Clip
// regions it is given count from the origin. FALSE for another kind of DC.
BOOL SetWindowDCGeometry(HDC dc, POINT origin, const RECT* visible, size_t count);

}  // namespace tkx::gdi
