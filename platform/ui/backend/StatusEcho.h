// The status echo of the headless back end: a visible modeless dialog's static texts and
// progress positions as one line on standard error (rewritten in place on a terminal).
#pragma once

#include <string>

#include "platform/ui/core/UiTrace.h"

namespace tkx::ui {

class StatusEcho {
public:
    StatusEcho();
    ~StatusEcho();
    StatusEcho(const StatusEcho&) = delete;
    StatusEcho& operator=(const StatusEcho&) = delete;

    void SetEnabled(bool on);
    // The line a dialog shows now: "[status] caption: text | text | 5/21".
    static std::string LineFor(HWND dialog);

private:
    void OnEvent(const TraceEvent& event);
    void EndLine();

    int sink_ = 0;
    bool enabled_ = true;
    bool terminal_ = false;
    bool open_ = false;  // a line written in place, not yet ended
    HWND current_ = nullptr;
    std::string last_;
};

}  // namespace tkx::ui
