// The one interface between the window system and a screen: top-level windows' pixels, titles,
// cursor, visibility and stacking go out; the screen size, key state and input come in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

namespace tkx::ui {

// Pixels of a top-level window as the window system keeps them: rows top to bottom, each pixel
// 0x00RRGGBB; `stride` counts pixels from one row to the next.
struct PixelView {
    const DWORD* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// A picture of the whole screen, rows top to bottom, pixels 0x00RRGGBB.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;
    DWORD At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

class UiBackend {
public:
    virtual ~UiBackend() = default;

    virtual SIZE ScreenSize() = 0;

    // Top-level windows, by handle. `Place` gives the window's rectangle on the screen; the
    // window's pixels follow through `Present` (the whole window after a change of size).
    virtual void WindowCreated(HWND window) = 0;
    virtual void WindowDestroyed(HWND window) = 0;
    virtual void Place(HWND window, const RECT& screenRect) = 0;
    virtual void Present(HWND window, const PixelView& pixels, const RECT& dirty) = 0;
    virtual void SetTitle(HWND window, const std::string& title) = 0;
    virtual void SetVisible(HWND window, bool visible) = 0;
    virtual void SetIconic(HWND window, bool iconic) = 0;
    // The visible top-level windows, topmost first.
    virtual void SetStacking(const std::vector<HWND>& topToBottom) = 0;
    virtual void SetCursor(HCURSOR cursor) = 0;

    // Whether a person can answer: without one, modal loops take scripted or default answers
    // and a message loop with nothing to wait for ends.
    virtual bool HasUser() const = 0;
    // Waits at most `timeout` ms (0xFFFFFFFF: no limit) for input and delivers it through
    // UiInput.h; false when no input can come.
    virtual bool WaitForInput(DWORD timeout) = 0;
    // The key state as the display knows it now; false when it knows nothing more than the
    // input it delivered.
    virtual bool QueryKeyDown(int virtualKey, bool* down) = 0;

    // The screen as a person would see it: the visible top-level windows over the desktop.
    virtual bool Screenshot(ScreenImage& out) = 0;
};

// Replaces the back end (null: a fresh headless one). The window system must have no windows.
void SetBackend(std::unique_ptr<UiBackend> backend);
UiBackend& Backend();

}  // namespace tkx::ui
