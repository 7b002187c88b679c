// The window system's trace: every change a person could see, every paint and present, commands,
// boxes, menus and caught exceptions, handed to whoever listens (harness, status echo).
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/base/WinTypes.h"

namespace tkx::ui {

enum class TraceKind {
    Create,      // a window exists (after WM_CREATE)
    Destroy,     // a window is gone
    Show,
    Hide,
    Move,        // new rectangle (screen coordinates)
    Text,        // new window text (titles, statics, buttons, edits)
    Enable,
    Disable,
    Focus,
    Activate,
    Paint,       // a window painted (rect: the painted part, client coordinates)
    Present,     // a top-level window's pixels went to the screen (rect: window coordinates)
    Progress,    // a progress bar's position (value), range in `text` ("1..21")
    Command,     // WM_COMMAND dispatched to a window (value: the id)
    Menu,        // a menu opened, an item chosen or refused
    MessageBox,  // a message box shown (text) and answered (value)
    Dialog,      // a dialog shown and answered (value)
    Unanswered,  // a modal window with no scripted answer took its default
    Exception,   // an exception escaped a window procedure (text: its message)
    Status,      // a status-bar pane's text (value: the pane)
    Drop,        // files dropped (value: the count), or refused (text "refused")
};

struct TraceEvent {
    TraceKind kind;
    HWND window = nullptr;
    std::string text;
    long long value = 0;
    RECT rect{0, 0, 0, 0};

    explicit TraceEvent(TraceKind k, HWND w = nullptr, std::string t = std::string(), long long v = 0)
        : kind(k), window(w), text(std::move(t)), value(v)
    {
    }
};

// One line for an event: "text STATIC#1165 'Writing...Hole 3'", "progress #1166 5 (1..21)".
std::string FormatTraceEvent(const TraceEvent& event);
// "CLASS#id" for a child, "CLASS 'title'" for a top-level window.
std::string DescribeWindow(HWND window);

using TraceSink = std::function<void(const TraceEvent&)>;
// Listeners in the order added; the id removes one.
int AddTraceSink(TraceSink sink);
void RemoveTraceSink(int id);
// Hands an event to every listener.
void EmitTrace(const TraceEvent& event);

}  // namespace tkx::ui
