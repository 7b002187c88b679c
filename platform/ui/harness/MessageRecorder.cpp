// The recording window class of tests: one procedure for every recorder, each window's
// recorder found through its class name.
#include <algorithm>
#include <map>

#include "platform/ui/core/WinUserApi.h"
#include "platform/ui/harness/MessageRecorder.h"

namespace tkx::ui {

namespace {
// Routes window messages to the recorder that registered the window's class. The constructor
// enters the recorder in a shared map and registers the class; the static procedure looks the
// class name up there, logs the message and offers it to the test's handler.
std::map<std::string, MessageRecorder*>& Recorders()
{
    // Allocated once and not freed, so recorders destroyed during program exit still find the map.
    static auto* recorders = new std::map<std::string, MessageRecorder*>;
    return *recorders;
}
}  // namespace

MessageRecorder::MessageRecorder(const std::string& className) : className_(className)
{
    Recorders()[className_] = this;
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &MessageRecorder::Proc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = className_.c_str();
    RegisterClassA(&wc);
}

MessageRecorder::~MessageRecorder()
{
    auto it = Recorders().find(className_);
    // A later recorder of the same name may have taken over the entry, which then has to stay.
    if (it != Recorders().end() && it->second == this)
        Recorders().erase(it);
}

LRESULT MessageRecorder::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    char name[128] = {};
    GetClassNameA(window, name, sizeof name);
    auto it = Recorders().find(name);
    // Windows can outlive their recorder; they then get default handling only.
    if (it == Recorders().end())
        return DefWindowProcA(window, message, wParam, lParam);
    MessageRecorder* r = it->second;
    // Logged before the handler runs, so messages that the handler sends come after the one that
    // caused them.
    r->entries_.push_back(Entry{window, message, wParam, lParam});
    LRESULT result = 0;
    if (r->handler_ && r->handler_(window, message, wParam, lParam, &result))
        return result;
    return DefWindowProcA(window, message, wParam, lParam);
}

std::vector<UINT> MessageRecorder::Messages(HWND window, const std::vector<UINT>& only) const
{
    std::vector<UINT> out;
    for (const Entry& e : entries_) {
        if (window && e.window != window)
            continue;
        if (!only.empty() && std::find(only.begin(), only.end(), e.message) == only.end())
            continue;
        out.push_back(e.message);
    }
    return out;
}

size_t MessageRecorder::Count(UINT message, HWND window) const
{
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.message == message && (!window || e.window == window);
    }));
}

}  // namespace tkx::ui
