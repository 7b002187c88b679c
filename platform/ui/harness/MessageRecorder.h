// A window class for tests that writes down every message its windows receive (in order, with
// their parameters) and hands each to a handler of the test, else to DefWindowProc.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/core/WinUserDefs.h"

namespace tkx::ui {

class MessageRecorder {
public:
    struct Entry {
        HWND window;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // A handler answers a message itself (true, with *result) or lets DefWindowProc have it.
    using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT* result)>;

    // Registers the class `className` (once per name) for this recorder.
    explicit MessageRecorder(const std::string& className = "TkxRecorder");
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const char* ClassName() const { return className_.c_str(); }
    void SetHandler(Handler handler) { handler_ = std::move(handler); }
    const std::vector<Entry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }
    // The messages received, in order, optionally only by one window and only those in `only`.
    std::vector<UINT> Messages(HWND window = nullptr, const std::vector<UINT>& only = {}) const;
    size_t Count(UINT message, HWND window = nullptr) const;

private:
    static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    std::string className_;
    Handler handler_;
    std::vector<Entry> entries_;
};

}  // namespace tkx::ui
