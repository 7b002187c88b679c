// The message queue and delivery: sent and posted messages, retrieval order, dispatch with the
// dispatcher's exception reports, timers on the platform clock, registered messages.
#include <algorithm>
#include <cctype>
#include <new>
#include <stdexcept>

#include "platform/afx/Exceptions.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/core/WindowInternal.h"

namespace tkx::ui::detail {

// PeekMessageA asks this only once no posted message fits, so input yields to the posted queue.
bool TakeInput(MSG* out, bool remove, HWND filter, UINT filterMin, UINT filterMax);  // Input.cpp

namespace {

// Counts paints begun. DispatchMessageA compares it before and after a WM_PAINT delivery; only the
// change matters, so wrapping round does no harm.
unsigned paintSerial = 0;

// Both bounds zero means no filter at all. Otherwise the bounds are inclusive, so 0x100 to 0x100
// passes just that one message.
bool InRange(UINT message, UINT filterMin, UINT filterMax)
{
    if (filterMin == 0 && filterMax == 0)
        return true;
    return message >= filterMin && message <= filterMax;
}

// A null filter passes everything, the handle value -1 passes only messages without a window, and
// a real handle passes that window and whatever IsChild places under it.
bool WindowMatches(HWND filter, HWND target)
{
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
        return target == nullptr;
    return target == filter || IsChild(filter, target);
}

// The message a caught exception is reported with.
void ReportDispatchException(HWND window, UINT message, const std::string& text, bool alreadyReported)
{
    // The trace goes out even for an exception the user has already been told about; only the
    // message box is held back.
    TraceEvent e{TraceKind::Exception, window, text, static_cast<long long>(message)};
    EmitTrace(e);
    if (!alreadyReported)
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// Hands out the first due timer in list order. When `remove` is false the due time stays as it
// was, so the same timer is found again by the next call.
bool TakeTimer(MSG* out, bool remove, HWND filter)
{
    UiState& s = State();
    DWORD now = timeGetTime();
    for (Timer& t : s.timers) {
        // The signed difference survives the clock wrapping to zero: with now 0xFFFFFFF0 and due
        // 0x10 it is -32, so the timer still has to wait. A plain comparison would fire it at
        // once.
        if (static_cast<LONG>(now - t.due) < 0 || !WindowMatches(filter, t.window))
            continue;
        *out = MSG{t.window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, s.cursor};
        // The next period counts from now, not from the old due time, so a late timer gives one
        // message instead of a burst for the periods it missed.
        if (remove)
            t.due = now + t.elapse;
        return true;
    }
    return false;
}

// Runs a window or timer procedure, catching what escapes it: true when something did, with
// `text` saying what and `silent` for a CUserException (the user has been told already).
template <class Call>
bool Escaped(Call call, std::string& text, bool& silent)
{
    try {
        call();
        return false;
    } catch (CException* e) {
        // Set only on this path, so callers must start `silent` as false.
        silent = e->IsKindOf(RUNTIME_CLASS(CUserException));
        char buffer[512] = {};
        // A failed or empty message falls back to the fixed text, so the report is never blank.
        // The text is copied before the exception object is deleted.
        text = e->GetErrorMessage(buffer, sizeof buffer) && buffer[0] ? buffer : "An unexpected error occurred.";
        e->Delete();
    } catch (const std::bad_alloc&) {
        text = "Out of memory.";
    } catch (const std::exception& e) {
        text = e.what();
    }
    return true;
}

}  // namespace

void NoteBeginPaint() { ++paintSerial; }

// Runs the window's procedure for sent and dispatched messages alike. Deliveries nest when a
// procedure sends further messages, and deliveryDepth counts the nesting.
LRESULT Deliver(Window* w, UINT message, WPARAM wParam, LPARAM lParam)
{
    UiState& s = State();
    // Copied before the call, so that nothing after the procedure has run needs to read through
    // `w`.
    HWND self = w->handle;
    WNDPROC proc = w->proc;
    // With a zero lParam, a high word of 0 is a menu choice and 1 an accelerator; the low word is
    // the command ID. Notifications from controls carry a window handle in lParam and are not
    // traced here.
    if (message == WM_COMMAND && lParam == 0 && HIWORD(wParam) <= 1)
        TraceWindow(TraceKind::Command, w, std::string(), LOWORD(wParam));
    ++s.deliveryDepth;
    LRESULT result = 0;
    bool silent = false;
    std::string text;
    const bool failed = Escaped(
        [&] { result = proc ? proc(self, message, wParam, lParam) : DefWindowProcA(self, message, wParam, lParam); },
        text, silent);
    --s.deliveryDepth;
    if (failed) {
        // For WM_CREATE, -1 is the answer by which a window procedure refuses creation; zero would
        // read as success.
        result = message == WM_CREATE ? -1 : 0;
        // Validated before the report, because a region left invalid would bring WM_PAINT back and
        // with it the same exception and message box.
        if (message == WM_PAINT || message == WM_NCPAINT)
            ValidateRect(self, nullptr);
        ReportDispatchException(self, message, text, silent);
    }
    // Only the outermost delivery collects, since procedures further up the stack may still be
    // using their windows.
    if (s.deliveryDepth == 0)
        CollectGarbage();
    return result;
}

// Looks the handle up at the moment of delivery; one that no longer exists gives 0 and, unlike in
// SendMessageA, sets no error.
LRESULT DeliverTo(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(handle);
    return w ? Deliver(w, message, wParam, lParam) : 0;
}

}  // namespace tkx::ui::detail

using namespace tkx::ui::detail;

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (handle == HWND_BROADCAST) {
        // The handles are copied first because a procedure may create or destroy top-level
        // windows, which would upset a loop over the live list. A window that goes away midway is
        // skipped by DeliverTo.
        std::vector<HWND> tops;
        for (Window* t : State().topLevels)
            tops.push_back(t->handle);
        for (HWND h : tops)
            DeliverTo(h, message, wParam, lParam);
        return 0;
    }
    Window* w = Find(handle);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return Deliver(w, message, wParam, lParam);
}

BOOL PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    UiState& s = State();
    if (handle == HWND_BROADCAST) {
        for (Window* t : s.topLevels)
            s.posted.push_back(MSG{t->handle, message, wParam, lParam, timeGetTime(), s.cursor});
        return TRUE;
    }
    // A null handle is accepted and queues a message that belongs to no window; PostThreadMessageA
    // relies on this.
    if (handle && !Find(handle)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    s.posted.push_back(MSG{handle, message, wParam, lParam, timeGetTime(), s.cursor});
    return TRUE;
}

// The thread ID is ignored: the message joins the same queue as every other posted message.
BOOL PostThreadMessageA(DWORD, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageA(nullptr, message, wParam, lParam);
}

// Sets a flag instead of queueing, so PeekMessageA can hand out posted messages and input first. A
// second call before WM_QUIT is taken replaces the exit code.
void PostQuitMessage(int exitCode)
{
    State().quitPosted = true;
    State().quitCode = exitCode;
}

// Sources are tried in a fixed order: posted messages, input, quit, painting, timers. Only posted
// messages, input and timers taken with PM_REMOVE update lastMessage.
BOOL PeekMessageA(LPMSG msg, HWND handle, UINT filterMin, UINT filterMax, UINT remove)
{
    EnsureStarted();
    if (!msg)
        return FALSE;
    UiState& s = State();
    bool take = (remove & PM_REMOVE) != 0;
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if (!WindowMatches(handle, it->hwnd) || !InRange(it->message, filterMin, filterMax))
            continue;
        *msg = *it;
        if (take) {
            s.posted.erase(it);
            s.lastMessage = *msg;
        }
        return TRUE;
    }
    if (TakeInput(msg, take, handle, filterMin, filterMax)) {
        if (take)
            s.lastMessage = *msg;
        return TRUE;
    }
    // The message range is not consulted, so a loop filtering on a narrow range still learns of
    // the quit. A filter on a real window holds it back.
    if (s.quitPosted && (!handle || handle == reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, timeGetTime(), s.cursor};
        if (take)
            s.quitPosted = false;
        return TRUE;
    }
    HWND paint = nullptr;
    // Nothing is removed here even with PM_REMOVE: WM_PAINT is made up on demand and returns until
    // the window is validated.
    if (InRange(WM_PAINT, filterMin, filterMax) && NextWindowToPaint(handle, &paint)) {
        *msg = MSG{paint, WM_PAINT, 0, 0, timeGetTime(), s.cursor};
        return TRUE;
    }
    if (InRange(WM_TIMER, filterMin, filterMax) && TakeTimer(msg, take, handle)) {
        if (take)
            s.lastMessage = *msg;
        return TRUE;
    }
    return FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND handle, UINT filterMin, UINT filterMax)
{
    if (!msg)
        return FALSE;
    UiState& s = State();
    for (;;) {
        if (PeekMessageA(msg, handle, filterMin, filterMax, PM_REMOVE))
            return msg->message != WM_QUIT;
        // Nothing now: wait for input or for the next timer.
        DWORD wait = 0xFFFFFFFFu;
        DWORD now = timeGetTime();
        for (const Timer& t : s.timers) {
            LONG left = static_cast<LONG>(t.due - now);
            // Keeps the shortest time left: timers due in 300 and 120 ms give 120, and an overdue
            // one gives 0. With no timers the value stays 0xFFFFFFFF, which the code below takes
            // as nothing to wait for.
            wait = std::min<DWORD>(wait, left > 0 ? static_cast<DWORD>(left) : 0);
        }
        tkx::ui::UiBackend& b = tkx::ui::Backend();
        if (b.HasUser()) {
            b.WaitForInput(wait);
            continue;
        }
        if (wait != 0xFFFFFFFFu) {
            Sleep(wait);
            continue;
        }
        // A run without a user and nothing left to wait for: the loop ends.
        *msg = MSG{nullptr, WM_QUIT, 0, 0, timeGetTime(), s.cursor};
        return FALSE;
    }
}

BOOL WaitMessage()
{
    MSG m;
    if (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE))
        return TRUE;
    tkx::ui::UiBackend& b = tkx::ui::Backend();
    return b.HasUser() ? (b.WaitForInput(0xFFFFFFFFu) ? TRUE : FALSE) : FALSE;
}

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    // The character is read from bits 16 to 23 of lParam, and zero there means the key has none.
    // An lParam of 0x00410001 gives 0x41, posted as WM_CHAR 'A'.
    char c = static_cast<char>((msg->lParam >> 16) & 0xFF);
    if (!c)
        return FALSE;
    UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    // Put at the front so the character comes before messages already waiting, with the key's own
    // time and position. The cast through unsigned char keeps 0xE9 as 0xE9 instead of
    // sign-extending it.
    State().posted.push_front(MSG{msg->hwnd, charMessage, static_cast<WPARAM>(static_cast<unsigned char>(c)),
                                  msg->lParam, msg->time, msg->pt});
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    // A non-zero lParam is the timer procedure stored by SetTimer; it is called directly,
    // bypassing the window's procedure. Without one, WM_TIMER is delivered like other messages.
    if (msg->message == WM_TIMER && msg->lParam) {
        // A timer procedure is guarded as a window procedure is.
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        UiState& s = State();
        ++s.deliveryDepth;
        bool silent = false;
        std::string text;
        const bool failed = Escaped([&] { proc(msg->hwnd, WM_TIMER, msg->wParam, timeGetTime()); }, text, silent);
        --s.deliveryDepth;
        if (failed)
            ReportDispatchException(msg->hwnd, WM_TIMER, text, silent);
        CollectGarbage();
        return 0;
    }
    Window* w = Find(msg->hwnd);
    if (!w)
        return 0;
    if (msg->message == WM_PAINT) {
        unsigned before = paintSerial;
        HWND self = w->handle;
        LRESULT r = Deliver(w, WM_PAINT, 0, 0);
        // A procedure that never paints must not make WM_PAINT come back for ever.
        if (before == paintSerial)
            ValidateRect(self, nullptr);
        return r;
    }
    return Deliver(w, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() { return State().lastMessage.time; }

DWORD GetMessagePos()
{
    POINT p = State().lastMessage.pt;
    // Packs x into the low word and y into the high word: (300, 200) gives 0x00C8012C. Each keeps
    // its low 16 bits, so negative coordinates must be read back as signed words.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

BOOL InSendMessage() { return FALSE; }

LRESULT CallWindowProcA(WNDPROC proc, HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(handle, message, wParam, lParam) : DefWindowProcA(handle, message, wParam, lParam);
}

// Names differing only in case share one number, and asking again returns the same one. A null or
// empty name gives 0.
UINT RegisterWindowMessageA(LPCSTR name)
{
    if (!name || !*name)
        return 0;
    std::string key(name);
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto& table = State().registeredMessages;
    auto it = table.find(key);
    if (it != table.end())
        return it->second;
    // The table size serves as the next number, so the third distinct name gets 0xC002. This stays
    // unique only while entries are never removed. Past 0xFFFF registration fails with 0.
    UINT id = 0xC000 + static_cast<UINT>(table.size());
    if (id > 0xFFFF)
        return 0;
    table[key] = id;
    return id;
}

// ---- Timers --------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND handle, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    UiState& s = State();
    if (handle && !Find(handle)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The lower bound turns an elapse of 0 into 10 ms. The upper bound keeps due times within the
    // signed range that TakeTimer and GetMessageA compare in.
    elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
    // Without a window, the given ID counts only if it names an existing windowless timer, which
    // is then restarted. Otherwise a new ID is issued, and the caller must keep the returned value
    // for KillTimer.
    if (!handle) {
        auto it = std::find_if(s.timers.begin(), s.timers.end(),
                               [&](const Timer& t) { return !t.window && t.id == id && id != 0; });
        if (it == s.timers.end()) {
            id = s.nextTimerId++;
            s.timers.push_back(Timer{nullptr, id, elapse, timeGetTime() + elapse, proc});
        } else {
            it->elapse = elapse;
            it->due = timeGetTime() + elapse;
            it->proc = proc;
        }
        return id;
    }
    // Window and ID together identify a timer, so setting the same pair again restarts it in place
    // and adds no second one.
    for (Timer& t : s.timers)
        if (t.window == handle && t.id == id) {
            t.elapse = elapse;
            t.due = timeGetTime() + elapse;
            t.proc = proc;
            return id ? id : 1;
        }
    s.timers.push_back(Timer{handle, id, elapse, timeGetTime() + elapse, proc});
    // Zero signals failure, so a timer with ID 0 reports 1. It is still stored under 0, and
    // KillTimer must be given 0 to find it.
    return id ? id : 1;
}

BOOL KillTimer(HWND handle, UINT_PTR id)
{
    UiState& s = State();
    auto it = std::find_if(s.timers.begin(), s.timers.end(),
                           [&](const Timer& t) { return t.window == handle && t.id == id; });
    if (it == s.timers.end())
        return FALSE;
    s.timers.erase(it);
    // A WM_TIMER already taken for it is no longer wanted.
    auto& q = s.posted;
    q.erase(std::remove_if(q.begin(), q.end(), [&](const MSG& m) {
                return m.message == WM_TIMER && m.hwnd == handle && m.wParam == id;
            }),
            q.end());
    return TRUE;
}
