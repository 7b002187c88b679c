// The progress bar ("msctls_progress32"): range, position and step; a visible bar whose position
// changes paints and presents at once, and every position goes to the trace.
#include <algorithm>

#include "platform/ui/controls/ControlsInternal.h"

namespace tkx::ui::detail {

namespace {

// Holds a progress bar's range, position, step and colours and draws it. ProgressProc turns the
// PBM messages into new values, runs each new position through Clamp and, when something has
// changed, calls Changed, which traces it and repaints at once. Paint derives the filled length
// afresh from the state each time, so the state has to be complete before Changed is called. The
// position stays between the two limits, whichever of them is larger.
struct ProgressState : ControlState {
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
    // CLR_INVALID stands for "not set"; Paint then takes the system colour at the time of drawing.
    COLORREF bar = CLR_INVALID;
    COLORREF back = CLR_INVALID;
};

// Call this after the state is updated, since both the trace and the repaint read it.
void Changed(HWND handle, ProgressState* s)
{
    TraceEvent e{TraceKind::Progress, handle, std::to_string(s->low) + ".." + std::to_string(s->high), s->pos};
    EmitTrace(e);
    RedrawNow(handle);
}

// Takes a 64-bit value so that callers can add without overflow. The limits are sorted because a
// caller may set them reversed, and std::clamp requires the lower one first.
int Clamp(const ProgressState* s, long long v)
{
    return static_cast<int>(std::clamp<long long>(v, std::min(s->low, s->high), std::max(s->low, s->high)));
}

void Paint(HWND handle)
{
    Window* w = Find(handle);
    auto* s = StateOf<ProgressState>(handle);
    if (!w || !s)
        return;
    ControlPaint paint(handle, nullptr);
    if (!paint)
        return;
    HDC dc = paint.dc;
    const RECT rc = paint.client;
    COLORREF back = s->back == CLR_INVALID ? GetSysColor(COLOR_3DFACE) : s->back;
    COLORREF bar = s->bar == CLR_INVALID ? GetSysColor(COLOR_HIGHLIGHT) : s->bar;
    HBRUSH backBrush = CreateSolidBrush(back);
    FillRect(dc, &rc, backBrush);
    DeleteObject(backBrush);
    RECT inner = rc;
    InflateRect(&inner, -1, -1);
    bool vertical = (w->style & PBS_VERTICAL) != 0;
    int length = vertical ? inner.bottom - inner.top : inner.right - inner.left;
    long long span = static_cast<long long>(s->high) - s->low;
    // In a range of 0 to 100, position 50 fills 99 of 198 pixels. The product is 64 bits wide to
    // avoid overflow, and an empty or reversed range fills nothing.
    int filled = (span > 0 && length > 0) ? static_cast<int>((static_cast<long long>(s->pos) - s->low) * length / span) : 0;
    filled = std::clamp(filled, 0, std::max(0, length));
    HBRUSH barBrush = CreateSolidBrush(bar);
    if (w->style & PBS_SMOOTH) {
        RECT f = inner;
        if (vertical)
            f.top = f.bottom - filled;
        else
            f.right = f.left + filled;
        FillRect(dc, &f, barBrush);
    } else {
        // Blocks two thirds of the bar's thickness wide, two pixels apart; the last one shows as
        // soon as the position reaches into it.
        int thick = vertical ? inner.right - inner.left : inner.bottom - inner.top;
        int block = std::max(1, thick * 2 / 3);
        // With a thickness of 15 the blocks are 10 wide and start at 0, 12 and 24. A filled length
        // of 25 draws all three, the last one to 34 or to the end of the bar if that comes sooner.
        for (int at = 0; at < filled; at += block + 2) {
            int end = std::min(at + block, length);
            RECT f = inner;
            // A vertical bar grows from the bottom upwards.
            if (vertical) {
                f.bottom = inner.bottom - at;
                f.top = inner.bottom - end;
            } else {
                f.left = inner.left + at;
                f.right = inner.left + end;
            }
            FillRect(dc, &f, barBrush);
        }
    }
    DeleteObject(barBrush);
}

LRESULT ProgressProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleFontMessage(handle, message, wParam, lParam, &result))
        return result;
    auto* s = StateOf<ProgressState>(handle);
    switch (message) {
    case WM_NCCREATE:
        MakeState<ProgressState>(handle);
        // The bar draws in a static edge of its own.
        if (Window* w = Find(handle))
            w->exStyle = (w->exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_WINDOWEDGE)) | WS_EX_STATICEDGE;
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_PAINT:
        Paint(handle);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is erased, since Paint fills the whole client area itself and a
        // separate erase would flicker.
        return 1;
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        if (!s)
            return 0;
        // The answer packs both old limits into 16 bits each, so larger limits keep only their low
        // word.
        LRESULT old = MAKELONG(static_cast<WORD>(s->low), static_cast<WORD>(s->high));
        int low, high;
        if (message == PBM_SETRANGE) {
            low = LOWORD(lParam);
            high = HIWORD(lParam);
        } else {
            low = static_cast<int>(static_cast<LONG>(wParam));
            high = static_cast<int>(static_cast<LONG>(lParam));
        }
        // Setting the same range again causes neither a trace nor a repaint.
        if (low == s->low && high == s->high)
            return old;
        s->low = low;
        s->high = high;
        // Both limits must be in place first, as Clamp reads them.
        s->pos = Clamp(s, s->pos);
        Changed(handle, s);
        return old;
    }
    case PBM_GETRANGE:
        if (!s)
            return 0;
        if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) {
            r->iLow = s->low;
            r->iHigh = s->high;
        }
        // The structure is optional; the return value gives one limit, the low one when wParam is
        // non-zero.
        return wParam ? s->low : s->high;
    case PBM_SETPOS:
    case PBM_DELTAPOS: {
        if (!s)
            return 0;
        int old = s->pos;
        // The cast to int brings back the sign of a negative position or step that arrives in the
        // unsigned wParam.
        long long target = message == PBM_SETPOS ? static_cast<long long>(static_cast<int>(wParam))
                                                  : static_cast<long long>(old) + static_cast<int>(wParam);
        s->pos = Clamp(s, target);
        if (s->pos != old)
            Changed(handle, s);
        return old;
    }
    case PBM_SETSTEP: {
        if (!s)
            return 0;
        int old = s->step;
        s->step = static_cast<int>(wParam);
        return old;
    }
    case PBM_STEPIT: {
        if (!s)
            return 0;
        int old = s->pos;
        long long next = static_cast<long long>(old) + s->step;
        // Past either end it starts over from the other.
        if (next > s->high)
            next = s->low + (next - s->high);
        else if (next < s->low)
            next = s->high - (s->low - next);
        // Catches steps longer than the range: from 0 with step 250, wrapping once gives 150,
        // which ends at 100.
        s->pos = Clamp(s, next);
        if (s->pos != old)
            Changed(handle, s);
        return old;
    }
    case PBM_GETPOS:
        return s ? s->pos : 0;
    case PBM_SETBARCOLOR:
    case PBM_SETBKCOLOR: {
        if (!s)
            return static_cast<LRESULT>(CLR_INVALID);
        // One reference serves both messages; sending CLR_INVALID brings the system colour back.
        COLORREF& slot = message == PBM_SETBARCOLOR ? s->bar : s->back;
        COLORREF old = slot;
        slot = static_cast<COLORREF>(lParam);
        RedrawNow(handle);
        return static_cast<LRESULT>(old);
    }
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

}  // namespace

void RegisterProgressClass()
{
    // The redraw styles repaint the whole bar when its size changes, because the filled length
    // depends on it.
    RegisterPredefinedClass(PROGRESS_CLASSA, ProgressProc, CS_HREDRAW | CS_VREDRAW, LoadCursorA(nullptr, IDC_ARROW),
                            nullptr);
}

}  // namespace tkx::ui::detail
