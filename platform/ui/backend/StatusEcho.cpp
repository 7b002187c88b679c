// The status echo: listens to the trace and writes what a visible modeless dialog shows.
#include <unistd.h>

#include <cstdio>

#include "platform/ui/backend/StatusEcho.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/controls/CommCtrl.h"

namespace tkx::ui {

// Registers a trace callback for the object's lifetime and turns window events into status lines
// on standard error. Each relevant event is mapped to its root window, whose line is rebuilt from
// scratch and printed only if it changed. The current dialog and its last line are remembered
// between events; EndLine forgets both. On a terminal the line stays open for rewriting, otherwise
// each change gets its own line.
StatusEcho::StatusEcho() : terminal_(::isatty(2) != 0)
{
    sink_ = AddTraceSink([this](const TraceEvent& e) { OnEvent(e); });
}

StatusEcho::~StatusEcho()
{
    // The callback captures `this`, so it is removed before the members go away.
    RemoveTraceSink(sink_);
    EndLine();
}

void StatusEcho::SetEnabled(bool on)
{
    if (!on)
        EndLine();
    enabled_ = on;
}

std::string StatusEcho::LineFor(HWND dialog)
{
    char text[512] = {};
    GetWindowTextA(dialog, text, sizeof text);
    std::string line = std::string("[status] ") + text + ":";
    bool first = true;
    for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (!IsWindowVisible(h))
            continue;
        char cls[64] = {};
        GetClassNameA(h, cls, sizeof cls);
        std::string part;
        if (lstrcmpiA(cls, "STATIC") == 0) {
            if ((static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & SS_TYPEMASK) == SS_ICON)
                continue;
            char t[512] = {};
            GetWindowTextA(h, t, sizeof t);
            part = t;
        } else if (lstrcmpiA(cls, PROGRESS_CLASSA) == 0) {
            PBRANGE range{};
            SendMessageA(h, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
            part = std::to_string(SendMessageA(h, PBM_GETPOS, 0, 0)) + "/" + std::to_string(range.iHigh);
        }
        // Skips blank texts and children of other classes, so no empty separators appear.
        if (part.empty())
            continue;
        line += first ? " " : " | ";
        line += part;
        first = false;
    }
    return line;
}

void StatusEcho::EndLine()
{
    if (open_)
        std::fputs("\n", stderr);
    open_ = false;
    current_ = nullptr;
    last_.clear();
}

void StatusEcho::OnEvent(const TraceEvent& e)
{
    if (!enabled_)
        return;
    switch (e.kind) {
    case TraceKind::Text:
    case TraceKind::Progress:
    case TraceKind::Show:
    case TraceKind::Hide:
    case TraceKind::Destroy:
        break;
    default:
        return;
    }
    if (e.kind == TraceKind::Destroy) {
        // A destroyed window is only compared by handle, never queried.
        if (e.window == current_)
            EndLine();
        return;
    }
    // A changed child control leads to the dialog containing it.
    HWND top = GetAncestor(e.window, GA_ROOT);
    if (!top)
        return;
    if (!IsModelessDialog(top) || !IsWindowVisible(top)) {
        if (top == current_)
            EndLine();
        return;
    }
    std::string line = LineFor(top);
    if (top == current_ && line == last_)
        return;
    // Switching dialogs finishes the old line first, so the new one does not overwrite it.
    if (top != current_)
        EndLine();
    if (terminal_) {
        // The carriage return goes back to the line start, and the escape sequence erases what a
        // longer previous line left behind.
        std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
        open_ = true;
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    std::fflush(stderr);
    current_ = top;
    last_ = line;
}

}  // namespace tkx::ui
