// Scripted answers of a run without a user for message boxes and file dialogs (UiHooks.h),
// as the dialogs read them when nobody can answer.
#include <string>

#include "platform/ui/UiHooks.h"
#include "platform/ui/dialogs/DialogsInternal.h"

namespace {

struct UiAnswers {
    int fileDialogResult = 0;  // 0: none configured
    std::string fileDialogPath;
    int messageBoxAnswer = 0;
};

UiAnswers& Answers()
{
    static UiAnswers answers;
    return answers;
}

}  // namespace

namespace tkx::hooks {

void SetFileDialogAnswer(int result, const std::string& path)
{
    Answers().fileDialogResult = result;
    Answers().fileDialogPath = path;
}

void SetMessageBoxAnswer(int answer) { Answers().messageBoxAnswer = answer; }

void ClearUiAnswers() { Answers() = UiAnswers(); }

}  // namespace tkx::hooks

namespace tkx::ui::detail {

int ConfiguredMessageBoxAnswer() { return Answers().messageBoxAnswer; }

bool ConfiguredFileDialogAnswer(int* result, std::string* path)
{
    if (Answers().fileDialogResult == 0)
        return false;
    *result = Answers().fileDialogResult;
    *path = Answers().fileDialogPath;
    return true;
}

}  // namespace tkx::ui::detail
