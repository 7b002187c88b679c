// The headless back end: a virtual screen keeping each top-level window's pixels and place, with
// screenshots of the visible windows and the status echo of visible modeless dialogs.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/backend/UiBackend.h"

namespace tkx::ui {

class StatusEcho;

class HeadlessBackend : public UiBackend {
public:
    HeadlessBackend();
    ~HeadlessBackend() override;
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    SIZE ScreenSize() override;  // the size of our GDI's virtual screen
    void WindowCreated(HWND window) override;
    void WindowDestroyed(HWND window) override;
    void Place(HWND window, const RECT& screenRect) override;
    void Present(HWND window, const PixelView& pixels, const RECT& dirty) override;
    void SetTitle(HWND window, const std::string& title) override;
    void SetVisible(HWND window, bool visible) override;
    void SetIconic(HWND window, bool iconic) override;
    void SetStacking(const std::vector<HWND>& topToBottom) override;
    void SetCursor(HCURSOR cursor) override;
    bool HasUser() const override { return false; }
    bool WaitForInput(DWORD) override { return false; }
    bool QueryKeyDown(int, bool*) override { return false; }
    bool Screenshot(ScreenImage& out) override;

    // What a screen would show of one window.
    std::string Title(HWND window) const;
    HCURSOR Cursor() const { return cursor_; }
    // The status echo (on by default).
    void SetStatusEcho(bool on);

private:
    struct Surface {
        RECT rect{};
        bool visible = false;
        bool iconic = false;
        std::string title;
        int width = 0, height = 0;
        std::vector<DWORD> pixels;
    };
    std::map<HWND, Surface> surfaces_;
    std::vector<HWND> stacking_;
    HCURSOR cursor_ = nullptr;
    std::unique_ptr<StatusEcho> echo_;
};

}  // namespace tkx::ui
