// The one modal loop of dialogs, message boxes, file dialogs and popup menus: the owner disabled,
// messages pumped until the modal window is done; without a user, the scripted or default answer.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/core/WinUserDefs.h"

namespace tkx::ui {

struct ModalLoop {
    HWND window = nullptr;  // the modal window: its dialog keys are handled (IsDialogMessage)
    HWND owner = nullptr;   // its top-level window is disabled for the loop (null: none)
    UINT idleSource = 0;    // WM_ENTERIDLE's wParam to the owner (MSGF_DIALOGBOX, ...)
    bool sendIdle = true;
    std::function<bool()> ended;
    // Without a user, when nothing is left to do: applies an answer; false when it had none
    // to give, which ends the loop with `ended` still false.
    std::function<bool()> answerWithoutUser;
};

// Runs the loop. A WM_QUIT taken meanwhile ends it and is posted again for the outer loop.
// False when it ended without `ended` becoming true.
bool RunModalLoop(const ModalLoop& loop);

// How many modal loops are running now.
int ModalDepth();

// Scripted answers of a run without a user: asked first, with the modal window (a message
// box, a dialog, a file dialog or a popup menu); true when it answered (for example by pressing
// a button). The harness installs one; null removes it.
using ModalAnswerer = std::function<bool(HWND window)>;
void SetModalAnswerer(ModalAnswerer answerer);
bool AskModalAnswerer(HWND window);

// Tells the listeners that a modal window took its default answer for want of a script, and
// (unless `print` is false) writes `description` to standard error.
void ReportUnanswered(HWND window, const std::string& description, bool print = true);

// Takes every message now waiting (and every paint and due timer), dispatching each, until
// none is left. `filter` sees each message first and may take it (true: not dispatched).
void PumpUntilIdle(const std::function<bool(MSG&)>& filter = nullptr);

}  // namespace tkx::ui
