// The test harness: a fresh window system on a headless screen, scripted answers given to the
// modal loop, input through the same path a back end uses, and readings of what is shown.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/gdi/GdiSettings.h"
#include "platform/ui/UiHooks.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/backend/HeadlessBackend.h"
#include "platform/ui/backend/ImageFiles.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/core/MenuTracking.h"
#include "platform/ui/core/ModalLoop.h"
#include "platform/ui/core/UiInput.h"
#include "platform/ui/core/WindowInternal.h"
#include "platform/ui/harness/UiHarness.h"
#include "platform/ui/shell/ShellApi.h"

namespace tkx::ui {

namespace {

// Stands in for the user in tests. The constructor hooks the harness into the window system twice:
// a trace sink records events, and a modal answerer is called when a dialog, box or menu waits for
// input. Answers are queued beforehand and matched by kind and text. Input methods deliver events
// and then pump until idle, so their effects have happened when they return. Menu commands first
// send the messages that let a program update its menu, because a command's state counts only
// after that.
bool Contains(const std::string& text, const std::string& part) { return part.empty() || text.find(part) != std::string::npos; }

// The chain of popups from a menu down to the one holding the command: (popup, position).
bool PathTo(HMENU menu, UINT id, std::vector<std::pair<HMENU, int>>& path, int depth = 0)
{
    int n = GetMenuItemCount(menu);
    // GetMenuItemCount gives -1 for a handle that is no menu; the depth limit ends the search in a
    // menu nested too deeply or within itself.
    if (n < 0 || depth > 16)
        return false;
    for (int i = 0; i < n; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            // Pushed before the descent and popped when it fails, so on success the path holds
            // just the popups that lead to the command. A command directly on the bar succeeds
            // with an empty path.
            path.emplace_back(sub, i);
            if (PathTo(sub, id, path, depth + 1))
                return true;
            path.pop_back();
        } else if (GetMenuItemID(menu, i) == id) {
            return true;
        }
    }
    return false;
}

void PrepareMenu(HWND top, HMENU menu, const std::vector<std::pair<HMENU, int>>& path)
{
    // Repeats what the system sends before a menu opens, which is when programs grey or check
    // their items. A handler may destroy the window, hence the check at each level.
    SendMessageA(top, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    for (const auto& level : path)
        if (IsWindow(top))
            SendMessageA(top, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(level.first),
                         MAKELPARAM(static_cast<WORD>(level.second), FALSE));
}

char CharFor(int vk, bool control, bool shift)
{
    if (vk >= 'A' && vk <= 'Z') {
        if (control)
            return static_cast<char>(vk - 'A' + 1);
        return static_cast<char>(shift ? vk : std::tolower(vk));
    }
    if (vk >= '0' && vk <= '9')
        return control ? 0 : static_cast<char>(vk);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return control ? 0 : '\t';
    case VK_ESCAPE: return 27;
    default: return 0;
    }
}

POINT ToScreen(HWND window, POINT client)
{
    ClientToScreen(window, &client);
    return client;
}

void QueueKey(int vk, bool control, bool shift, bool alt, char character)
{
    // Modifiers go down before the key and come up after it in reverse order, so the key state is
    // right while the key itself is handled.
    if (alt)
        DeliverKey(WM_SYSKEYDOWN, VK_MENU);
    if (control)
        DeliverKey(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, VK_CONTROL);
    if (shift)
        DeliverKey(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, VK_SHIFT);
    // Alt alone makes a system key; with Control held as well the key is sent as an ordinary one.
    bool sys = alt && !control;
    DeliverKey(sys ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, character);
    DeliverKey(sys ? WM_SYSKEYUP : WM_KEYUP, vk);
    if (shift)
        DeliverKey(alt ? WM_SYSKEYUP : WM_KEYUP, VK_SHIFT);
    if (control)
        DeliverKey(alt ? WM_SYSKEYUP : WM_KEYUP, VK_CONTROL);
    if (alt)
        DeliverKey(WM_SYSKEYUP, VK_MENU);
}

}  // namespace

UiHarness::UiHarness()
{
    ResetWindowSystem();
    tkx::gdi::SetScreen(1024, 768, 32);
    SetBackend(nullptr);
    tkx::hooks::ClearUiAnswers();
    // Sink and answerer both capture this, so the destructor must remove them before the members
    // go away.
    sink_ = AddTraceSink([this](const TraceEvent& e) {
        events_.push_back(e);
        lines_.push_back(FormatTraceEvent(e));
        if (e.kind == TraceKind::Unanswered) {
            unanswered_.push_back(e.text);
            if (onUnanswered_)
                onUnanswered_(e.text);
        }
    });
    SetModalAnswerer([this](HWND window) { return AnswerModal(window); });
}

UiHarness::~UiHarness()
{
    // Unhooked before the reset, so that destroying the leftover windows neither asks this harness
    // for answers nor adds to its trace.
    SetModalAnswerer(nullptr);
    RemoveTraceSink(sink_);
    ResetWindowSystem();
    tkx::hooks::ClearUiAnswers();
}

void UiHarness::ResetWindowSystem()
{
    using namespace detail;
    EnsureStarted();
    UiState& s = State();
    // Handlers may open new windows while old ones are destroyed, so the sweep repeats, at most 8
    // times to stay finite.
    for (int round = 0; round < 8 && !s.topLevels.empty(); ++round) {
        // Handles are copied first because DestroyWindow changes the list being walked.
        std::vector<HWND> tops;
        for (Window* t : s.topLevels)
            tops.push_back(t->handle);
        for (HWND h : tops)
            DestroyWindow(h);
    }
    // A drop still in the queue owns its handle, which would leak if the queue were just cleared.
    for (const InputEvent& ev : s.input)
        if (ev.kind == InputEvent::Kind::Drop && ev.drop)
            DragFinish(ev.drop);
    // Cleared after the windows are gone, since their destruction may itself post messages or a
    // quit.
    s.posted.clear();
    s.defaultPlacements = 0;  // a fresh screen places its first window at the origin
    s.input.clear();
    s.quitPosted = false;
    s.quitCode = 0;
    s.timers.clear();
    std::fill(std::begin(s.keyState), std::end(s.keyState), 0);
    std::fill(std::begin(s.asyncState), std::end(s.asyncState), 0);
    s.focus = s.active = s.capture = nullptr;
    s.appActive = false;
    s.lastDown = {};
    s.beeps = 0;
    CollectGarbage();
}

void UiHarness::AnswerMessageBox(int button, const std::string& match)
{
    answers_.push_back(Answer{Answer::Kind::Box, match, button, std::string(), nullptr});
}

void UiHarness::AnswerDialog(std::function<void(HWND)> action, const std::string& match)
{
    answers_.push_back(Answer{Answer::Kind::Dialog, match, 0, std::string(), std::move(action)});
}

void UiHarness::AnswerDialogWith(int buttonId, const std::string& match)
{
    answers_.push_back(Answer{Answer::Kind::Dialog, match, buttonId, std::string(), nullptr});
}

void UiHarness::AnswerFileDialog(int result, const std::string& path)
{
    answers_.push_back(Answer{Answer::Kind::File, std::string(), result, path, nullptr});
}

void UiHarness::AnswerMenu(UINT id)
{
    answers_.push_back(Answer{Answer::Kind::Menu, std::string(), static_cast<int>(id), std::string(), nullptr});
}

// Takes the first queued answer that fits both the kind and the text and leaves the others in
// place. So the answer to a nested message box can be queued ahead of the dialog that opens it.
// False tells the modal loop that nothing fitted.
bool UiHarness::AnswerModal(HWND window)
{
    ModalKind kind = KindOfModal(window);
    if (kind == ModalKind::None && IsMenuTracking())
        kind = ModalKind::Menu;
    // Boxes are matched by their message, other windows by their title.
    std::string text = kind == ModalKind::Box ? MessageBoxText(window) : Text(window);
    for (auto it = answers_.begin(); it != answers_.end(); ++it) {
        Answer::Kind wanted;
        switch (kind) {
        case ModalKind::Box: wanted = Answer::Kind::Box; break;
        case ModalKind::File: wanted = Answer::Kind::File; break;
        case ModalKind::Dialog: wanted = Answer::Kind::Dialog; break;
        case ModalKind::Menu: wanted = Answer::Kind::Menu; break;
        default: return false;
        }
        if (it->kind != wanted || !Contains(text, it->match))
            continue;
        // Copied and erased before it is carried out: the action may open another dialog, which
        // re-enters this method and changes the queue, leaving the iterator invalid.
        Answer a = *it;
        answers_.erase(it);
        switch (a.kind) {
        case Answer::Kind::Box:
        case Answer::Kind::Dialog:
            if (a.action) {
                a.action(window);
            } else if (HWND button = GetDlgItem(window, a.value)) {
                // Sent as a click, so the dialog's own procedure decides what happens. EndDialog
                // is used only when no control has that id.
                SendMessageA(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(a.value), BN_CLICKED),
                             reinterpret_cast<LPARAM>(button));
            } else {
                EndDialog(window, a.value);
            }
            return true;
        case Answer::Kind::File:
            if (a.value == IDOK) {
                // The path is typed into the name field before OK. If the dialog refuses it and
                // stays open, its next round takes the next file answer.
                SetDlgItemTextA(window, 1152, a.path.c_str());
                SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
            } else {
                SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
            }
            return true;
        case Answer::Kind::Menu:
            // An id of 0, or one the open menu cannot choose, closes the menu so that tracking
            // ends.
            if (a.value == 0 || !ChooseTrackedMenuItem(static_cast<UINT>(a.value)))
                EndMenu();
            return true;
        }
    }
    return false;
}

void UiHarness::Pump() { PumpUntilIdle(filter_); }

bool UiHarness::Command(HWND window, UINT id)
{
    HWND top = GetAncestor(window, GA_ROOT);
    // A disabled root usually means that a modal dialog is up, and a user could not reach the menu
    // then either.
    if (!top || !IsWindowEnabled(top)) {
        EmitTrace(TraceEvent(TraceKind::Menu, window, "refused", id));
        return false;
    }
    if (HMENU menu = GetMenu(top)) {
        std::vector<std::pair<HMENU, int>> path;
        if (PathTo(menu, id, path)) {
            PrepareMenu(top, menu, path);
            // Read again through GetMenu, because the handlers just called may have replaced the
            // menu or removed the item. A result of 0xFFFFFFFF means the item is gone, and that
            // does not count as refused.
            UINT state = GetMenuState(GetMenu(top), id, MF_BYCOMMAND);
            if (IsWindow(top) && !path.empty())
                SendMessageA(top, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(state == 0xFFFFFFFFu ? 0 : state)),
                             reinterpret_cast<LPARAM>(path.back().first));
            // Flags of 0xFFFF with no menu handle are the Win32 sign that the menu has closed.
            if (IsWindow(top))
                SendMessageA(top, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
            if (state != 0xFFFFFFFFu && (state & (MF_GRAYED | MF_DISABLED))) {
                EmitTrace(TraceEvent(TraceKind::Menu, window, "refused", id));
                Pump();
                return false;
            }
        }
    }
    if (!IsWindow(window))
        return false;
    EmitTrace(TraceEvent(TraceKind::Menu, window, "choose", id));
    // Posted as a real menu choice would be, so the command runs inside Pump. An id found in no
    // menu is posted too.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
    Pump();
    return true;
}

void UiHarness::Click(HWND window, POINT client, bool right)
{
    POINT p = ToScreen(window, client);
    DeliverMouse(WM_MOUSEMOVE, p, 0);
    // The button flag is set while the button is down and absent on release, as in real mouse
    // messages.
    DeliverMouse(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, p, right ? MK_RBUTTON : MK_LBUTTON);
    DeliverMouse(right ? WM_RBUTTONUP : WM_LBUTTONUP, p, 0);
    Pump();
}

void UiHarness::DoubleClick(HWND window, POINT client)
{
    POINT p = ToScreen(window, client);
    DeliverMouse(WM_MOUSEMOVE, p, 0);
    // Two plain presses at the same point; no double-click message is delivered from here.
    for (int i = 0; i < 2; ++i) {
        DeliverMouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
        DeliverMouse(WM_LBUTTONUP, p, 0);
    }
    Pump();
}

void UiHarness::MoveMouse(HWND window, POINT client)
{
    DeliverMouse(WM_MOUSEMOVE, ToScreen(window, client), 0);
    Pump();
}

void UiHarness::Key(int virtualKey, bool control, bool shift, bool alt)
{
    QueueKey(virtualKey, control, shift, alt, CharFor(virtualKey, control, shift));
    Pump();
}

void UiHarness::Type(const std::string& text)
{
    for (char c : text) {
        // The ctype functions are undefined for negative values, which a plain char above 127 can
        // have.
        unsigned char u = static_cast<unsigned char>(c);
        int vk = 0;
        bool shift = false;
        if (std::isalpha(u)) {
            vk = std::toupper(u);
            shift = std::isupper(u) != 0;
        } else if (std::isdigit(u)) {
            vk = u;
        } else if (c == ' ') {
            vk = VK_SPACE;
        }
        // Characters without a key code here, such as punctuation, arrive as bare characters with
        // no key down or up.
        if (vk)
            QueueKey(vk, false, shift, false, c);
        else
            DeliverChar(c);
    }
    Pump();
}

bool UiHarness::Drop(HWND window, const std::vector<std::string>& paths, bool control, POINT client)
{
    HDROP drop = tkx::shell::CreateDrop(paths);
    // Control stays held until the pump is over, because the target may read the key only when it
    // handles the drop.
    SetAsyncKeyState(VK_CONTROL, control);
    size_t before = events_.size();
    bool taken = DeliverDrop(ToScreen(window, client), drop);
    // A drop that was not taken still belongs to this method and is freed here.
    if (!taken)
        DragFinish(drop);
    Pump();
    SetAsyncKeyState(VK_CONTROL, false);
    // The target can also refuse during the pump, which shows only in the trace; the search starts
    // at the count taken before delivery, so earlier drops do not matter.
    for (size_t i = before; i < events_.size(); ++i)
        if (events_[i].kind == TraceKind::Drop && events_[i].text == "refused")
            return false;
    return taken;
}

void UiHarness::HoldKey(int virtualKey, bool down) { SetKeyState(virtualKey, down); }

std::string UiHarness::Text(HWND window)
{
    int n = GetWindowTextLengthA(window);
    // One extra character for the terminator; the string is then cut to the length really copied,
    // which can be less than announced.
    std::string s(static_cast<size_t>(std::max(0, n)) + 1, '\0');
    int got = GetWindowTextA(window, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(0, got)));
    return s;
}

std::string UiHarness::Title(HWND window) const
{
    // A child window (an MDI child) draws its own caption from its text.
    if (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)
        return Text(window);
    if (auto* headless = dynamic_cast<HeadlessBackend*>(&Backend()))
        return headless->Title(window);
    return Text(window);
}

UINT UiHarness::MenuState(HWND window, UINT id)
{
    HWND top = GetAncestor(window, GA_ROOT);
    HMENU menu = top ? GetMenu(top) : nullptr;
    if (!menu)
        return 0xFFFFFFFFu;
    std::vector<std::pair<HMENU, int>> path;
    if (!PathTo(menu, id, path))
        return 0xFFFFFFFFu;
    // Lets the program update its items first, so the flags are those a user would see on opening
    // the menu.
    PrepareMenu(top, menu, path);
    return IsWindow(top) ? GetMenuState(GetMenu(top), id, MF_BYCOMMAND) : 0xFFFFFFFFu;
}

std::string UiHarness::StatusText(HWND statusBar, int pane)
{
    LRESULT len = SendMessageA(statusBar, SB_GETTEXTLENGTH, static_cast<WPARAM>(pane), 0);
    // The low word of the reply is the text length; the high word holds drawing flags and must be
    // left out.
    std::string s(static_cast<size_t>(LOWORD(len)) + 1, '\0');
    SendMessageA(statusBar, SB_GETTEXT, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(s.data()));
    s.resize(std::strlen(s.c_str()));
    return s;
}

std::vector<std::string> UiHarness::Trace(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& line : lines_)
        if (prefix.empty() || line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line);
    return out;
}

unsigned UiHarness::Beeps() const { return detail::State().beeps; }

ScreenImage UiHarness::Screenshot() const
{
    ScreenImage image;
    Backend().Screenshot(image);
    return image;
}

bool UiHarness::SaveScreenshot(const std::string& path) const
{
    ScreenImage image = Screenshot();
    std::string lower = path;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The size test comes first, since size() - 4 would wrap around for a shorter path.
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".bmp") == 0)
        return WriteBmp(path, image);
    return WritePng(path, image);
}

std::string UiHarness::CompareScreen(const std::string& storedPng, const std::string& scratchFolder) const
{
    // The comparison is between encoded files, not pixels, so a change in the PNG encoder also
    // calls for new stored images.
    const std::vector<BYTE> png = EncodePng(Screenshot());
    auto write = [&png](const std::string& path) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return static_cast<bool>(out);
    };
    // If the variable is set, whatever its value, the stored image is replaced and the comparison
    // passes.
    if (std::getenv("TKX_UPDATE_EXPECTATIONS"))
        return write(storedPng) ? std::string() : "cannot store " + storedPng;
    std::ifstream in(storedPng, std::ios::binary);
    const std::vector<BYTE> expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing stored file reads as empty; the check for an empty screenshot keeps two empty
    // results from counting as equal.
    if (!png.empty() && expected == png)
        return std::string();
    const size_t slash = storedPng.find_last_of('/');
    // Only the file name is kept: "shots/main.png" with the scratch folder "out" gives
    // "out/main.png".
    const std::string actual = scratchFolder + "/" + (slash == std::string::npos ? storedPng : storedPng.substr(slash + 1));
    write(actual);
    return "the screen differs from " + storedPng + "; it is in " + actual;
}

}  // namespace tkx::ui
