// What the window system tells a back end about its top-level windows (places, pixels,
// titles, visibility, iconic state), and what the headless back end composes of them.
#include <gtest/gtest.h>

#include <map>

#include "platform/ui/WinUser.h"
#include "platform/ui/backend/HeadlessBackend.h"
#include "platform/ui/harness/MessageRecorder.h"
#include "platform/ui/harness/UiHarness.h"

namespace {

// A back end that writes down what it is told, over a headless one for the rest.
class RecordingBackend : public tkx::ui::HeadlessBackend {
public:
    std::vector<std::string>* log;
    explicit RecordingBackend(std::vector<std::string>* l) : log(l) {}
    void Place(HWND w, const RECT& r) override
    {
        log->push_back("place " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                       std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
        HeadlessBackend::Place(w, r);
    }
    void Present(HWND w, const tkx::ui::PixelView& p, const RECT& d) override
    {
        if (log->empty() || log->back() != "present")
            log->push_back("present");
        HeadlessBackend::Present(w, p, d);
    }
    void SetTitle(HWND w, const std::string& t) override
    {
        log->push_back("title " + t);
        HeadlessBackend::SetTitle(w, t);
    }
    void SetVisible(HWND w, bool v) override
    {
        log->push_back(v ? "visible" : "hidden");
        HeadlessBackend::SetVisible(w, v);
    }
    void SetIconic(HWND w, bool i) override
    {
        log->push_back(i ? "iconic" : "restored");
        HeadlessBackend::SetIconic(w, i);
    }
};

}  // namespace

TEST(Backend, TopLevelWindowsAreToldToTheBackEndAndIconicOnesAreNotOnTheScreen)
{
    tkx::ui::UiHarness ui;
    tkx::ui::MessageRecorder rec("TkxBackendTest");
    std::vector<std::string> log;
    tkx::ui::SetBackend(std::make_unique<RecordingBackend>(&log));
    HWND w = CreateWindowExA(0, rec.ClassName(), "First", WS_OVERLAPPEDWINDOW, 30, 40, 200, 100, nullptr, nullptr, nullptr,
                             nullptr);
    ShowWindow(w, SW_SHOW);
    ui.Pump();
    SetWindowTextA(w, "Second");
    MoveWindow(w, 50, 60, 200, 100, TRUE);
    ShowWindow(w, SW_MINIMIZE);
    ShowWindow(w, SW_RESTORE);
    ShowWindow(w, SW_HIDE);
    std::vector<std::string> wanted{"place 30,40 200x100", "title First", "visible", "present", "title Second",
                                    "present", "place 50,60 200x100", "iconic", "restored", "hidden"};
    std::vector<std::string> got;
    for (const std::string& e : log) {
        // Only the kinds of calls in order; repeated places and presents between them do not matter.
        if (!got.empty() && got.back() == e)
            continue;
        if (e.rfind("place -32000", 0) == 0 || (e.rfind("place", 0) == 0 && !got.empty() && got.back().rfind("place", 0) == 0))
            continue;
        got.push_back(e);
    }
    for (const std::string& e : wanted)
        EXPECT_NE(std::find(got.begin(), got.end(), e), got.end()) << e;
    // In that order.
    size_t at = 0;
    for (const std::string& e : got)
        if (at < wanted.size() && e == wanted[at])
            ++at;
    EXPECT_EQ(at, wanted.size());

    ShowWindow(w, SW_SHOWMINIMIZED);
    tkx::ui::ScreenImage s = ui.Screenshot();
    COLORREF desk = GetSysColor(COLOR_DESKTOP);
    DWORD desktop = (GetRValue(desk) << 16) | (GetGValue(desk) << 8) | GetBValue(desk);
    for (int y = 0; y < s.height; y += 7)
        for (int x = 0; x < s.width; x += 7)
            ASSERT_EQ(s.At(x, y), desktop);
    tkx::ui::SetBackend(nullptr);
}
