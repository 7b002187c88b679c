// The trace of visible changes: listeners, events made from windows, and their one-line form.
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/ui/core/WindowInternal.h"

namespace tkx::ui {

namespace {

// Keeps the list of listeners and passes each trace event to them, and turns an event into one
// line of text on request. TraceWindow builds an event from a live window and hands it to
// EmitTrace, which calls the listeners in the order they were added. Events carry a window handle,
// not a name: FormatTraceEvent looks the window up when it is called, so a line made after the
// window is gone shows only the handle. The list has no lock.
struct Sinks {
    std::vector<std::pair<int, TraceSink>> list;
    int next = 1;
};
Sinks& TheSinks()
{
    // Allocated once and never freed, so the list stays usable while other static objects are
    // being destroyed at exit.
    static Sinks* sinks = new Sinks;
    return *sinks;
}

std::string RectText(const RECT& r)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%d,%d,%d,%d)", static_cast<int>(r.left), static_cast<int>(r.top),
                  static_cast<int>(r.right), static_cast<int>(r.bottom));
    return buf;
}

}  // namespace

// Gives class and id for a child, class and title for other windows, and the handle in hex when
// the window is no longer found.
std::string DescribeWindow(HWND handle)
{
    detail::Window* w = detail::Find(handle);
    if (!w) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "window@%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
        return buf;
    }
    if (w->IsChild()) {
        char buf[32];
        // Only the low 16 bits count, and 0xFFFF is shown as -1, so an id of -1 or 65535 both read
        // "#-1".
        WORD id = static_cast<WORD>(w->id);
        std::snprintf(buf, sizeof buf, "#%d", id == 0xFFFF ? -1 : static_cast<int>(id));
        return w->cls->name + buf;
    }
    return w->cls->name + " '" + w->text + "'";
}

std::string FormatTraceEvent(const TraceEvent& e)
{
    std::string who = DescribeWindow(e.window);
    auto quoted = [](const std::string& t) { return "'" + t + "'"; };
    switch (e.kind) {
    case TraceKind::Create: return "create " + who;
    case TraceKind::Destroy: return "destroy " + who;
    case TraceKind::Show: return "show " + who;
    case TraceKind::Hide: return "hide " + who;
    case TraceKind::Move: return "move " + who + " " + RectText(e.rect);
    case TraceKind::Text: return "text " + who + " " + quoted(e.text);
    case TraceKind::Enable: return "enable " + who;
    case TraceKind::Disable: return "disable " + who;
    case TraceKind::Focus: return "focus " + who;
    case TraceKind::Activate: return "activate " + who;
    case TraceKind::Paint: return "paint " + who + " " + RectText(e.rect);
    case TraceKind::Present: return "present " + who + " " + RectText(e.rect);
    case TraceKind::Progress: return "progress " + who + " " + std::to_string(e.value) + " (" + e.text + ")";
    case TraceKind::Command: return "command " + who + " " + std::to_string(e.value);
    case TraceKind::Menu: return "menu " + who + " " + quoted(e.text) + " " + std::to_string(e.value);
    case TraceKind::MessageBox: return "messagebox " + who + " " + quoted(e.text) + " -> " + std::to_string(e.value);
    case TraceKind::Dialog: return "dialog " + who + " " + quoted(e.text) + " -> " + std::to_string(e.value);
    case TraceKind::Unanswered: return "unanswered " + who + " " + quoted(e.text);
    case TraceKind::Exception: return "exception " + who + " " + quoted(e.text);
    case TraceKind::Status: return "status " + who + " " + std::to_string(e.value) + " " + quoted(e.text);
    case TraceKind::Drop:
        return "drop " + who + " " + (e.text.empty() ? std::to_string(e.value) : e.text);
    }
    // Reached only by a kind without a case above.
    return "?";
}

// Ids start at 1 and are not reused after a removal; the caller keeps the id for RemoveTraceSink.
int AddTraceSink(TraceSink sink)
{
    Sinks& s = TheSinks();
    int id = s.next++;
    s.list.emplace_back(id, std::move(sink));
    return id;
}

// An unknown id is ignored.
void RemoveTraceSink(int id)
{
    auto& list = TheSinks().list;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->first == id) {
            list.erase(it);
            return;
        }
}

void EmitTrace(const TraceEvent& event)
{
    // A copy: a listener may add or remove listeners.
    std::vector<std::pair<int, TraceSink>> list = TheSinks().list;
    // As this walks the copy, a listener removed during the event may still be called for it, and
    // one added waits for the next.
    for (auto& entry : list)
        if (entry.second)
            entry.second(event);
}

}  // namespace tkx::ui

namespace tkx::ui::detail {

// `w` must not be null.
void TraceWindow(TraceKind kind, Window* w, const std::string& text, long long value)
{
    TraceEvent e{kind, w->handle, text, value};
    if (kind == TraceKind::Create && text.empty())
        e.text = w->text;
    // The rectangle is in screen coordinates, for children too: origin (100,50) and size 200x100
    // give (100,50,300,150).
    if (kind == TraceKind::Move) {
        POINT o = WindowScreenOrigin(w);
        SIZE s = WindowSize(w);
        e.rect = RECT{o.x, o.y, o.x + s.cx, o.y + s.cy};
    }
    EmitTrace(e);
}

}  // namespace tkx::ui::detail
