// The system caret: its owner, size, place and hide count. Controls draw their own caret, so
// this is the record GetCaretPos reads; it goes with its owner window.
#include "platform/ui/core/WindowInternal.h"

namespace {

struct CaretState {
    HWND owner = nullptr;
    POINT pos{0, 0};
    int width = 0;
    int height = 0;
    int hidden = 1;  // a new caret is hidden until ShowCaret
};

CaretState& Caret()
{
    static auto* caret = new CaretState;
    if (caret->owner && !IsWindow(caret->owner))
        *caret = CaretState{};
    return *caret;
}

}  // namespace

BOOL CreateCaret(HWND window, HBITMAP, int width, int height)
{
    if (!IsWindow(window))
        return FALSE;
    Caret() = CaretState{window, POINT{0, 0}, width, height, 1};
    return TRUE;
}

BOOL DestroyCaret()
{
    CaretState& c = Caret();
    if (!c.owner)
        return FALSE;
    c = CaretState{};
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    CaretState& c = Caret();
    if (!c.owner)
        return FALSE;
    c.pos = POINT{x, y};
    return TRUE;
}

BOOL GetCaretPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    *point = Caret().pos;
    return TRUE;
}

BOOL ShowCaret(HWND window)
{
    CaretState& c = Caret();
    if (!c.owner || (window && window != c.owner) || c.hidden == 0)
        return FALSE;
    --c.hidden;
    return TRUE;
}

BOOL HideCaret(HWND window)
{
    CaretState& c = Caret();
    if (!c.owner || (window && window != c.owner))
        return FALSE;
    ++c.hidden;
    return TRUE;
}
