// Inside the dialogs: the dialog state kept with a dialog window, and the scripted answers of
// UiHooks.h as the message boxes and file dialogs read them.
#pragma once

#include <string>

#include "platform/ui/core/WindowInternal.h"
#include "platform/ui/dialogs/WinDialogs.h"

namespace tkx::ui::detail {

struct DialogState : WindowState {
    HFONT font = nullptr;
    bool ownsFont = false;
    SIZE baseUnits{0, 0};
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    HWND lastFocus = nullptr;
    int defaultId = 0;  // 0: none chosen (IDOK then)
    int answers = 0;    // headless answers given so far
};

DialogState* DialogOf(HWND dialog);

// The base units of a font: average character width and height, as dialogs use them.
SIZE BaseUnitsOf(HFONT font);

// Runs a dialog window already made (hidden) modally for its owner: shown, the loop run with
// the headless answer, destroyed; the EndDialog result (IDCANCEL when it ended otherwise).
INT_PTR RunDialogModally(HWND dialog, HWND owner, const std::function<bool()>& answerWithoutUser);

// The answers configured through UiHooks.h.
int ConfiguredMessageBoxAnswer();
bool ConfiguredFileDialogAnswer(int* result, std::string* path);

}  // namespace tkx::ui::detail
