// The modal loop shared by dialogs, message boxes, file dialogs and popup menus, scripted
// answers for a run without a user, and pumping what is waiting.
#include <cstdio>
#include <vector>

#include "platform/ui/core/ModalLoop.h"
#include "platform/ui/core/WindowInternal.h"
#include "platform/ui/dialogs/WinDialogs.h"

namespace tkx::ui {

namespace {
ModalAnswerer& Answerer()
{
    static ModalAnswerer* answerer = new ModalAnswerer;
    return *answerer;
}
}  // namespace

void SetModalAnswerer(ModalAnswerer answerer) { Answerer() = std::move(answerer); }

bool AskModalAnswerer(HWND window)
{
    ModalAnswerer a = Answerer();
    return a && a(window);
}

void ReportUnanswered(HWND window, const std::string& description, bool print)
{
    if (print)
        std::fprintf(stderr, "%s\n", description.c_str());
    TraceEvent e{TraceKind::Unanswered, window, description};
    EmitTrace(e);
}

int ModalDepth() { return detail::State().modalDepth; }

bool RunModalLoop(const ModalLoop& loop)
{
    using namespace detail;
    UiState& s = State();
    Window* ownerWindow = Find(loop.owner);
    HWND owner = ownerWindow ? TopLevelOf(ownerWindow)->handle : nullptr;
    bool reenable = owner && IsWindowEnabled(owner);
    if (reenable)
        EnableWindow(owner, FALSE);
    ++s.modalDepth;
    s.modalWindows.push_back(loop.window);
    int answers = 0;
    bool idleSent = false;
    while (!loop.ended || !loop.ended()) {
        MSG m;
        if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            idleSent = false;
            if (m.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(m.wParam));
                break;
            }
            if (!loop.window || !IsWindow(loop.window) || !IsDialogMessageA(loop.window, &m)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
            continue;
        }
        if (loop.ended && loop.ended())
            break;
        if (loop.sendIdle && owner && !idleSent) {
            idleSent = true;
            SendMessageA(owner, WM_ENTERIDLE, loop.idleSource, reinterpret_cast<LPARAM>(loop.window));
            continue;
        }
        UiBackend& b = Backend();
        if (b.HasUser()) {
            b.WaitForInput(0xFFFFFFFFu);
            continue;
        }
        // Without a user: an answer (asked again at most twice, when one did not end the loop);
        // after that, or without an answer, the loop ends anyway so that nothing hangs.
        if (!loop.answerWithoutUser || answers >= 3)
            break;
        ++answers;
        if (!loop.answerWithoutUser())
            break;
    }
    --s.modalDepth;
    s.modalWindows.pop_back();
    if (reenable && IsWindow(owner))
        EnableWindow(owner, TRUE);
    return loop.ended && loop.ended();
}

void PumpUntilIdle(const std::function<bool(MSG&)>& filter)
{
    MSG m;
    // A bound on the work so that a window that keeps posting to itself cannot hang a test.
    for (int guard = 0; guard < 1000000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            return;
        }
        if (filter && filter(m))
            continue;
        // Inside a modal loop its window's dialog keys are handled as the loop would.
        const std::vector<HWND>& modal = detail::State().modalWindows;
        if (!modal.empty() && modal.back() && IsWindow(modal.back()) && IsDialogMessageA(modal.back(), &m))
            continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

}  // namespace tkx::ui
