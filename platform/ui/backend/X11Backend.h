// The X11 back end: one undecorated X window per top-level window, placed exactly where the
// window system puts it, with X input delivered as our input and files dropped through XDND.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/backend/UiBackend.h"

struct _XDisplay;

namespace tkx::ui {

class X11Backend : public UiBackend {
public:
    // A connection to the display (null: $DISPLAY). Null, with the reason in `why`, when it
    // cannot be opened or its screen has no 24-bit true-colour visual. `interactive`: a person
    // answers modal windows (a program); without it (tests) they take scripted answers and
    // input is taken only when WaitForInput is called.
    static std::unique_ptr<X11Backend> Open(const char* displayName, bool interactive, std::string* why = nullptr);
    ~X11Backend() override;
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

    SIZE ScreenSize() override;
    void WindowCreated(HWND window) override;
    void WindowDestroyed(HWND window) override;
    void Place(HWND window, const RECT& screenRect) override;
    void Present(HWND window, const PixelView& pixels, const RECT& dirty) override;
    void SetTitle(HWND window, const std::string& title) override;
    void SetVisible(HWND window, bool visible) override;
    void SetIconic(HWND window, bool iconic) override;
    void SetStacking(const std::vector<HWND>& topToBottom) override;
    void SetCursor(HCURSOR cursor) override;
    bool HasUser() const override;
    bool WaitForInput(DWORD timeout) override;
    bool QueryKeyDown(int virtualKey, bool* down) override;
    bool Screenshot(ScreenImage& out) override;

    // False once the connection to the server was lost; nothing reaches the display then.
    bool Connected() const;
    // The X window that shows a top-level window (0 for none), and the connection, for tests
    // that play another X client.
    unsigned long XWindowOf(HWND window) const;
    _XDisplay* XDisplay() const;
    // Waits for the server to have handled every request sent so far.
    void Sync();

    struct Impl;  // the connection and the X windows (X11Backend.cpp)

private:
    explicit X11Backend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tkx::ui
