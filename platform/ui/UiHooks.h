// Scripted answers for the dialogs of a run without a user: a file dialog and a message box
// take the configured answer (after the harness's own script) instead of waiting for one.
#pragma once

#include <string>

namespace tkx::hooks {

// Every later file dialog ends with `result` (IDOK or IDCANCEL) and, on IDOK, with `path`
// as the chosen file. Without an answer a file dialog is cancelled.
void SetFileDialogAnswer(int result, const std::string& path = std::string());
// Every later message box returns `answer` (IDYES, IDNO, IDOK ...). 0, the start state,
// means none: a message box then takes its default button.
void SetMessageBoxAnswer(int answer);
// Back to no answers for either.
void ClearUiAnswers();

}  // namespace tkx::hooks
