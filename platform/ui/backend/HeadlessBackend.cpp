// The headless back end: top-level windows' presented pixels and places on a virtual screen,
// screenshots composed from them, and the status echo.
#include <algorithm>

#include "platform/ui/backend/HeadlessBackend.h"
#include "platform/ui/backend/StatusEcho.h"
#include "platform/ui/core/WinUserApi.h"

namespace tkx::ui {

// Keeps one surface per window handle in a map, plus a separate topmost-first list of handles.
// Place sizes a surface, Present copies pixels into it, and the small setters record title,
// visibility and minimised state beside them; Screenshot later combines all of this with the
// stacking list. A surface whose handle is not in that list is never drawn, even when marked
// visible. Setters and Place create a missing surface, whereas Present and Title leave the map
// unchanged.
HeadlessBackend::HeadlessBackend() : echo_(std::make_unique<StatusEcho>()) {}

HeadlessBackend::~HeadlessBackend() = default;

SIZE HeadlessBackend::ScreenSize()
{
    HDC screen = GetDC(nullptr);
    SIZE s{GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
    ReleaseDC(nullptr, screen);
    // Either dimension being zero or negative replaces both, so Screenshot always gets a positive
    // size to allocate.
    if (s.cx <= 0 || s.cy <= 0)
        s = SIZE{1024, 768};
    return s;
}

// Indexing the map inserts a hidden 0x0 surface; a handle already present keeps its state.
void HeadlessBackend::WindowCreated(HWND window) { surfaces_[window]; }

void HeadlessBackend::WindowDestroyed(HWND window)
{
    surfaces_.erase(window);
    // The handle leaves the stacking list too, so a later window given the same handle value does
    // not inherit its position.
    stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), window), stacking_.end());
}

void HeadlessBackend::Place(HWND window, const RECT& r)
{
    Surface& s = surfaces_[window];
    s.rect = r;
    // An inverted rectangle becomes size 0, and each side is capped at 4096 pixels; `rect` itself
    // keeps the unclamped values.
    int w = std::clamp<int>(r.right - r.left, 0, 4096), h = std::clamp<int>(r.bottom - r.top, 0, 4096);
    if (w != s.width || h != s.height) {
        std::vector<DWORD> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        // Rows are copied singly because their offsets depend on the width. Going from 100x50 to
        // 120x40 keeps 40 rows of 100 pixels; the 20 new columns stay 0 until Present fills them.
        for (int y = 0; y < std::min(h, s.height); ++y)
            std::copy_n(s.pixels.begin() + static_cast<ptrdiff_t>(y) * s.width, std::min(w, s.width),
                        pixels.begin() + static_cast<ptrdiff_t>(y) * w);
        s.pixels.swap(pixels);
        s.width = w;
        s.height = h;
    }
}

void HeadlessBackend::Present(HWND window, const PixelView& view, const RECT& dirty)
{
    auto it = surfaces_.find(window);
    if (it == surfaces_.end() || !view.pixels)
        return;
    Surface& s = it->second;
    // The copied area is the overlap of `dirty`, the surface and the view, so a view still at an
    // older size stays within both buffers.
    int right = std::min<int>({static_cast<int>(dirty.right), s.width, view.width});
    int bottom = std::min<int>({static_cast<int>(dirty.bottom), s.height, view.height});
    int left = std::max<int>(0, dirty.left), top = std::max<int>(0, dirty.top);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)] =
                view.pixels[static_cast<size_t>(y) * static_cast<size_t>(view.stride) + static_cast<size_t>(x)] & 0xFFFFFF;
}

void HeadlessBackend::SetTitle(HWND window, const std::string& title) { surfaces_[window].title = title; }

void HeadlessBackend::SetVisible(HWND window, bool visible) { surfaces_[window].visible = visible; }

void HeadlessBackend::SetIconic(HWND window, bool iconic) { surfaces_[window].iconic = iconic; }

void HeadlessBackend::SetStacking(const std::vector<HWND>& order) { stacking_ = order; }

void HeadlessBackend::SetCursor(HCURSOR cursor) { cursor_ = cursor; }

bool HeadlessBackend::Screenshot(ScreenImage& out)
{
    SIZE screen = ScreenSize();
    out.width = screen.cx;
    out.height = screen.cy;
    COLORREF desktop = GetSysColor(COLOR_DESKTOP);
    // COLORREF holds red in its low byte, while screen pixels hold blue there, so the channels are
    // reassembled.
    DWORD background = (GetRValue(desktop) << 16) | (GetGValue(desktop) << 8) | GetBValue(desktop);
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), background);
    // Walks from bottommost to topmost, letting upper windows overwrite lower ones.
    for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
        auto found = surfaces_.find(*it);
        if (found == surfaces_.end())
            continue;
        const Surface& s = found->second;
        if (!s.visible || s.iconic)
            continue;
        for (int y = 0; y < s.height; ++y) {
            int sy = s.rect.top + y;
            if (sy < 0 || sy >= out.height)
                continue;
            for (int x = 0; x < s.width; ++x) {
                int sx = s.rect.left + x;
                if (sx < 0 || sx >= out.width)
                    continue;
                out.pixels[static_cast<size_t>(sy) * static_cast<size_t>(out.width) + static_cast<size_t>(sx)] =
                    s.pixels[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)];
            }
        }
    }
    return true;
}

std::string HeadlessBackend::Title(HWND window) const
{
    auto it = surfaces_.find(window);
    return it == surfaces_.end() ? std::string() : it->second.title;
}

void HeadlessBackend::SetStatusEcho(bool on) { echo_->SetEnabled(on); }

}  // namespace tkx::ui
