// The window system's test harness: a fresh headless screen, scripted answers, commands, keys, clicks
// and drops through the real input path, and what the screen shows (titles, menus, status, trace).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/backend/UiBackend.h"
#include "platform/ui/core/UiTrace.h"
#include "platform/ui/core/WinUserDefs.h"

namespace tkx::ui {

class UiHarness {
public:
    // Every window left over is destroyed, the queues emptied, the key state cleared; a new
    // headless back end on a 1024 x 768, 32-bit screen.
    UiHarness();
    ~UiHarness();
    UiHarness(const UiHarness&) = delete;
    UiHarness& operator=(const UiHarness&) = delete;

    // ---- Scripted answers: each is taken once, in order, by the first modal window it fits.
    // `match` is a text the box's message (or the dialog's caption) must contain; empty fits any.
    void AnswerMessageBox(int button, const std::string& match = std::string());
    // The action gets the dialog; it ends the dialog itself (EndDialog, a button's BM_CLICK...).
    void AnswerDialog(std::function<void(HWND dialog)> action, const std::string& match = std::string());
    // Presses the dialog's button with this id.
    void AnswerDialogWith(int buttonId, const std::string& match = std::string());
    // A file dialog: IDOK with the path typed into its name box and OK pressed, or IDCANCEL.
    void AnswerFileDialog(int result, const std::string& path = std::string());
    // A popup menu (TrackPopupMenu): the command chosen, 0 to dismiss it.
    void AnswerMenu(UINT id);
    size_t PendingAnswers() const { return answers_.size(); }
    // Modal windows that found no scripted answer and took their default; the callback (a test
    // failure, typically) hears of each at once.
    const std::vector<std::string>& Unanswered() const { return unanswered_; }
    void OnUnanswered(std::function<void(const std::string&)> callback) { onUnanswered_ = std::move(callback); }

    // ---- Driving.
    // Dispatches everything waiting; the filter (an application's accelerator translation)
    // sees every message first.
    void Pump();
    void SetMessageFilter(std::function<bool(MSG&)> filter) { filter_ = std::move(filter); }
    // A menu command as a person chooses it: the window's menu bar gets WM_INITMENU and the
    // command's popup WM_INITMENUPOPUP, then, only when the item is enabled, WM_COMMAND is
    // posted and pumped. True when the command went out. A disabled window takes no command.
    bool Command(HWND window, UINT id);
    // Mouse clicks at a point of a window's client area (screen input; a disabled window under
    // the point takes nothing).
    void Click(HWND window, POINT client, bool right = false);
    void DoubleClick(HWND window, POINT client);
    void MoveMouse(HWND window, POINT client);
    // A key pressed and released with the given modifiers held, through the input path.
    void Key(int virtualKey, bool control = false, bool shift = false, bool alt = false);
    void Type(const std::string& text);
    // Files dropped on a point of a window's client area, Ctrl held or not. False when no
    // window took them (the drop is freed).
    bool Drop(HWND window, const std::vector<std::string>& paths, bool control = false, POINT client = POINT{8, 8});
    // A key held down (or released) without a key message (GetKeyState and GetAsyncKeyState).
    void HoldKey(int virtualKey, bool down);

    // ---- Reading.
    static std::string Text(HWND window);
    // The title as the screen shows it.
    std::string Title(HWND window) const;
    // The state of a command in the window's menu after its popup was prepared (WM_INITMENU,
    // WM_INITMENUPOPUP): MF_GRAYED, MF_CHECKED ...; 0xFFFFFFFF without the command.
    UINT MenuState(HWND window, UINT id);
    static std::string StatusText(HWND statusBar, int pane = 0);
    const std::vector<TraceEvent>& Events() const { return events_; }
    // The trace as lines (FormatTraceEvent), only those starting with `prefix` when given.
    std::vector<std::string> Trace(const std::string& prefix = std::string()) const;
    void ClearTrace() { events_.clear(); lines_.clear(); }
    unsigned Beeps() const;

    // ---- Screenshots.
    ScreenImage Screenshot() const;
    // PNG or BMP, by the file's extension.
    bool SaveScreenshot(const std::string& path) const;
    // The screen compared with a stored PNG: empty when they are the same, else what differs,
    // the picture taken being left in `scratchFolder` for a look. With TKX_UPDATE_EXPECTATIONS
    // set, the picture is stored instead.
    std::string CompareScreen(const std::string& storedPng, const std::string& scratchFolder) const;

private:
    struct Answer {
        enum class Kind { Box, Dialog, File, Menu } kind;  // message box, dialog, file dialog, popup menu
        std::string match;
        int value = 0;
        std::string path;
        std::function<void(HWND)> action;
    };
    bool AnswerModal(HWND window);
    void ResetWindowSystem();

    std::deque<Answer> answers_;
    std::vector<std::string> unanswered_;
    std::function<void(const std::string&)> onUnanswered_;
    std::function<bool(MSG&)> filter_;
    std::vector<TraceEvent> events_;
    std::vector<std::string> lines_;
    int sink_ = 0;
};

}  // namespace tkx::ui
