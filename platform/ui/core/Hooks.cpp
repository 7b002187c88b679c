// Window hooks of this thread: the computer-based-training hook's window-creation call, which the
// framework uses to attach its window objects before the first message arrives.
#include <algorithm>

#include "platform/base/WinError.h"
#include "platform/ui/core/WindowInternal.h"

using namespace tkx::ui::detail;

HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE, DWORD)
{
    if (kind != WH_CBT || !proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    UiState& s = State();
    HHOOK hook = reinterpret_cast<HHOOK>(s.nextHook);
    s.nextHook += 0x10;
    s.cbtHooks.insert(s.cbtHooks.begin(), UiState::Hook{hook, proc});
    return hook;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    auto& hooks = State().cbtHooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [hook](const UiState::Hook& h) { return h.handle == hook; });
    if (it == hooks.end())
        return FALSE;
    hooks.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    // The hooks are asked in order; the next one after `hook` takes the call.
    const auto hooks = State().cbtHooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [hook](const UiState::Hook& h) { return h.handle == hook; });
    if (it == hooks.end() || ++it == hooks.end())
        return 0;
    return it->proc(code, wParam, lParam);
}

namespace tkx::ui::detail {

LRESULT CallCreationHooks(HWND window, CREATESTRUCTA* cs)
{
    if (State().cbtHooks.empty())
        return 0;
    CBT_CREATEWNDA info{cs, HWND_TOP};
    HOOKPROC first = State().cbtHooks.front().proc;
    return first(HCBT_CREATEWND, reinterpret_cast<WPARAM>(window), reinterpret_cast<LPARAM>(&info));
}

}  // namespace tkx::ui::detail
