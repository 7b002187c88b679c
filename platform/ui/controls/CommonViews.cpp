// The common controls drawn only as their frame (tree view, header, hot key, track bar, up-down,
// animation), and the list view with its colours (background, text, text background).
#include "platform/ui/controls/ControlsInternal.h"

namespace tkx::ui::detail {

namespace {

// A control of a class without behaviour of its own: it keeps what every window keeps (class,
// style, text, place, parent, id, font) and paints its background and a frame.
void PaintFramed(HWND handle, COLORREF background, bool fill)
{
    ControlPaint paint(handle);
    if (!paint)
        return;
    if (fill) {
        HBRUSH b = CreateSolidBrush(background);
        FillRect(paint.dc, &paint.client, b);
        DeleteObject(b);
    }
    FrameRect(paint.dc, &paint.client, GetSysColorBrush(COLOR_3DSHADOW));
}

LRESULT FramedProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, int colorIndex)
{
    LRESULT result = 0;
    if (HandleFontMessage(handle, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_NCCREATE:
        MakeState<ControlState>(handle);
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_PAINT:
        PaintFramed(handle, GetSysColor(colorIndex), true);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

LRESULT ViewProc(HWND h, UINT m, WPARAM w, LPARAM l) { return FramedProc(h, m, w, l, COLOR_WINDOW); }
LRESULT FaceProc(HWND h, UINT m, WPARAM w, LPARAM l) { return FramedProc(h, m, w, l, COLOR_3DFACE); }

struct ListViewState : ControlState {
    COLORREF background = GetSysColor(COLOR_WINDOW);
    COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    COLORREF textBackground = GetSysColor(COLOR_WINDOW);
};

LRESULT ListViewProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleFontMessage(handle, message, wParam, lParam, &result))
        return result;
    auto* s = StateOf<ListViewState>(handle);
    switch (message) {
    case WM_NCCREATE:
        MakeState<ListViewState>(handle);
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_PAINT:
        // CLR_NONE: no background of its own, what lies beneath shows.
        PaintFramed(handle, s ? s->background : 0, s && s->background != CLR_NONE);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case LVM_GETBKCOLOR:
        return s ? static_cast<LRESULT>(s->background) : 0;
    case LVM_GETTEXTCOLOR:
        return s ? static_cast<LRESULT>(s->text) : 0;
    case LVM_GETTEXTBKCOLOR:
        return s ? static_cast<LRESULT>(s->textBackground) : 0;
    case LVM_SETBKCOLOR:
    case LVM_SETTEXTCOLOR:
    case LVM_SETTEXTBKCOLOR:
        if (!s)
            return FALSE;
        (message == LVM_SETBKCOLOR ? s->background : message == LVM_SETTEXTCOLOR ? s->text : s->textBackground) =
            static_cast<COLORREF>(lParam);
        InvalidateRect(handle, nullptr, TRUE);
        return TRUE;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

}  // namespace

void RegisterCommonViewClasses()
{
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    RegisterPredefinedClass(WC_LISTVIEWA, ListViewProc, CS_DBLCLKS, arrow, nullptr);
    RegisterPredefinedClass(WC_TREEVIEWA, ViewProc, CS_DBLCLKS, arrow, nullptr);
    RegisterPredefinedClass(WC_HEADERA, FaceProc, CS_DBLCLKS, arrow, nullptr);
    RegisterPredefinedClass(HOTKEY_CLASSA, ViewProc, 0, arrow, nullptr);
    RegisterPredefinedClass(TRACKBAR_CLASSA, FaceProc, 0, arrow, nullptr);
    RegisterPredefinedClass(UPDOWN_CLASSA, FaceProc, 0, arrow, nullptr);
    RegisterPredefinedClass(ANIMATE_CLASSA, FaceProc, 0, arrow, nullptr);
}

}  // namespace tkx::ui::detail
