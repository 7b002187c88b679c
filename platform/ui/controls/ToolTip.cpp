// Tool tips ("tooltips_class32"): tools with texts given or asked for (TTN_NEEDTEXT), shown after
// a delay on the platform clock over the relayed mouse, hidden when it leaves or clicks.
#include <algorithm>
#include <cstring>

#include "platform/ui/controls/ControlsInternal.h"
#include "platform/ui/resources/WinResources.h"

namespace tkx::ui::detail {

namespace {

// Holds a list of tools, each an area of a window or a whole window, and shows one small popup for
// the tool under the mouse. Owners relay their mouse messages; entering a tool starts the show
// timer, whose end fetches the text, sizes and places the popup and starts the timer that hides it
// again. The index of the hot tool ties these steps together, and it must still name the old tool
// while the popup is being hidden. Owners are called back for texts and told of showing and hiding
// through WM_NOTIFY, so their code can run in the middle of these steps.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;

struct Tool {
    UINT flags = 0;
    HWND window = nullptr;
    // Together with window this is the tool's key. With TTF_IDISHWND it is itself a window handle,
    // and that window's client area is the tool.
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE instance = nullptr;
    bool callback = false;
    std::string text;
    LPARAM param = 0;
};

struct TipState : ControlState {
    std::vector<Tool> tools;
    bool active = true;
    int hot = -1;       // the tool under the mouse
    bool shown = false;
    UINT initial = 500;
    UINT autopop = 5000;
    // Screen position of the mouse when it entered the hot tool; later moves inside the tool do
    // not update it.
    POINT at{};
};

int FindTool(TipState* s, HWND window, UINT_PTR id)
{
    for (size_t i = 0; i < s->tools.size(); ++i)
        if (s->tools[i].window == window && s->tools[i].id == id)
            return static_cast<int>(i);
    return -1;
}

void Fill(Tool& t, const TOOLINFOA* info)
{
    t.flags = info->uFlags;
    t.window = info->hwnd;
    t.id = info->uId;
    t.rect = info->rect;
    t.instance = info->hinst;
    // A caller may pass a shorter structure that ends before lParam, and cbSize tells whether the
    // field may be read.
    t.param = info->cbSize >= sizeof(TOOLINFOA) ? info->lParam : 0;
    // The callback marker is a special pointer value, not a string, so it has to be recognised
    // before the pointer is read as text. Other texts are either a string resource id or a string,
    // and both are copied, so the caller's buffer need not outlive the call.
    t.callback = info->lpszText == LPSTR_TEXTCALLBACKA;
    t.text.clear();
    if (!t.callback && info->lpszText) {
        if (IS_INTRESOURCE(info->lpszText)) {
            char buffer[512] = {};
            LoadStringA(info->hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(info->lpszText)), buffer, sizeof buffer);
            t.text = buffer;
        } else {
            t.text = info->lpszText;
        }
    }
}

// The tool's text now: its own, or the one its window gives for TTN_NEEDTEXT.
std::string TextOf(HWND tip, const Tool& t)
{
    if (!t.callback)
        return t.text;
    NMTTDISPINFOA info{};
    info.hdr.hwndFrom = tip;
    info.hdr.idFrom = t.id;
    info.hdr.code = TTN_NEEDTEXTA;
    info.uFlags = t.flags;
    info.lParam = t.param;
    if (IsWindow(t.window))
        SendMessageA(t.window, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&info));
    // The owner may have filled szText to its last byte, so an end is forced before it is read as
    // a string.
    info.szText[sizeof info.szText - 1] = 0;
    // A pointer set by the owner wins over szText, and it may be a resource id to load from the
    // instance the owner gave. If the owner answers nothing, the zeroed structure yields an empty
    // text and no tip is shown.
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKA) {
        if (IS_INTRESOURCE(info.lpszText)) {
            char buffer[512] = {};
            LoadStringA(info.hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(info.lpszText)), buffer, sizeof buffer);
            return buffer;
        }
        return info.lpszText;
    }
    return info.szText;
}

// Returns the first tool that holds the point, so where tools overlap the one added earlier wins;
// -1 means none. The point is in client coordinates of the window that got the mouse message.
int ToolAt(TipState* s, HWND window, POINT client)
{
    for (size_t i = 0; i < s->tools.size(); ++i) {
        const Tool& t = s->tools[i];
        if (t.flags & TTF_IDISHWND) {
            HWND tool = reinterpret_cast<HWND>(t.id);
            // The mouse may be over a child of the tool's window, so children count too, and the
            // point is converted to the tool's own coordinates before the test.
            if (tool != window && !IsChild(tool, window))
                continue;
            POINT p = client;
            MapWindowPoints(window, tool, &p, 1);
            RECT r;
            GetClientRect(tool, &r);
            if (PtInRect(&r, p))
                return static_cast<int>(i);
        } else if (t.window == window && PtInRect(&t.rect, client)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Stops both timers even when nothing is shown, which cancels a tip still waiting for its delay.
// It leaves hot alone, so after the tip times out a mouse resting on the same tool does not bring
// it back.
void Hide(HWND tip, TipState* s)
{
    KillTimer(tip, kShowTimer);
    KillTimer(tip, kPopTimer);
    if (s->shown) {
        s->shown = false;
        ShowWindow(tip, SW_HIDE);
        // TTN_POP goes to the owner of the hot tool, so callers must change hot only after this
        // call.
        if (s->hot >= 0 && s->hot < static_cast<int>(s->tools.size())) {
            NMHDR h{tip, s->tools[static_cast<size_t>(s->hot)].id, TTN_POP};
            if (IsWindow(s->tools[static_cast<size_t>(s->hot)].window))
                SendMessageA(s->tools[static_cast<size_t>(s->hot)].window, WM_NOTIFY, h.idFrom, reinterpret_cast<LPARAM>(&h));
        }
    }
}

void Show(HWND tip, TipState* s)
{
    // Timers repeat until killed, and the show timer is wanted only once.
    KillTimer(tip, kShowTimer);
    if (s->hot < 0 || s->hot >= static_cast<int>(s->tools.size()) || !s->active)
        return;
    // A copy, because asking for the text runs the owner's code, which may add or delete tools and
    // leave a reference into the list dangling.
    const Tool t = s->tools[static_cast<size_t>(s->hot)];
    std::string text = TextOf(tip, t);
    // The owner's code may also have destroyed the tip window while answering.
    if (!IsWindow(tip) || text.empty())
        return;
    SetWindowTextA(tip, text.c_str());
    HDC dc = CreateCompatibleDC(nullptr);
    // Measures with the same font that Paint draws with, including the swap of the system font for
    // the GUI font; otherwise the text would not fit its box.
    HGDIOBJ old = SelectObject(dc, FontOf(tip) == GetStockObject(SYSTEM_FONT) ? GetStockObject(DEFAULT_GUI_FONT) : FontOf(tip));
    SIZE ext{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &ext);
    SelectObject(dc, old);
    DeleteDC(dc);
    SIZE screen = Backend().ScreenSize();
    int w = ext.cx + 8, h = ext.cy + 4;
    // Keeps the tip on the screen: at x 750 on an 800-pixel screen, a tip 120 wide is moved to
    // 680. The inner max keeps the upper limit from falling below 0 for a tip wider than the
    // screen, which std::clamp does not allow.
    int x = std::clamp<int>(s->at.x, 0, std::max(0, static_cast<int>(screen.cx) - w));
    int y = s->at.y + 20;
    // Flips the tip above the mouse when it would pass the lower edge. With the mouse at 590, a
    // height of 17 and a 600-pixel screen, 610 + 17 is too low, so it goes to 590 - 17 - 4 = 569.
    if (y + h > screen.cy)
        y = s->at.y - h - 4;
    SetWindowPos(tip, HWND_TOPMOST, x, y, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    s->shown = true;
    NMHDR n{tip, t.id, TTN_SHOW};
    if (IsWindow(t.window))
        SendMessageA(t.window, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&n));
    SetTimer(tip, kPopTimer, s->autopop, nullptr);
}

void Relay(HWND tip, TipState* s, const MSG* m)
{
    if (!m)
        return;
    switch (m->message) {
    case WM_MOUSEMOVE: {
        POINT p{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
        int tool = ToolAt(s, m->hwnd, p);
        POINT screen = p;
        ClientToScreen(m->hwnd, &screen);
        // Only a change of tool matters, so moving about inside one neither restarts the delay nor
        // moves the tip. While inactive the hot tool is still tracked, but no timer is started.
        if (tool != s->hot) {
            Hide(tip, s);
            s->hot = tool;
            s->at = screen;
            if (tool >= 0 && s->active)
                SetTimer(tip, kShowTimer, s->initial, nullptr);
        }
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        Hide(tip, s);
        // Forgetting the tool makes the next move over it count as a fresh entry, so the tip can
        // return after the usual delay.
        s->hot = -1;
        return;
    default:
        return;
    }
}

void Paint(HWND handle)
{
    HFONT font = FontOf(handle);
    ControlPaint paint(handle, font == GetStockObject(SYSTEM_FONT) ? static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)) : font);
    if (!paint)
        return;
    HDC dc = paint.dc;
    RECT rc = paint.client;
    FillRect(dc, &rc, GetSysColorBrush(COLOR_INFOBK));
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_INFOTEXT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    // The text is the window text that Show set, so painting never has to ask the owner.
    std::string text = tkx::ui::detail::Find(handle) ? tkx::ui::detail::Find(handle)->text : std::string();
    DrawTextA(dc, text.c_str(), -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
}

LRESULT TipProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleFontMessage(handle, message, wParam, lParam, &result))
        return result;
    auto* s = StateOf<TipState>(handle);
    switch (message) {
    case WM_NCCREATE:
        MakeState<TipState>(handle);
        if (Window* w = Find(handle)) {
            // Whatever styles the creator passed, the window becomes a captionless topmost popup,
            // so it can reach beyond its owner's bounds.
            w->exStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
            w->style = (w->style & ~(WS_CHILD | WS_CAPTION | WS_BORDER | WS_THICKFRAME)) | WS_POPUP;
        }
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_PAINT:
        Paint(handle);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCHITTEST:
        // Lets the mouse through to the window below, so a tip lying over its tool does not cut
        // off the moves that keep it alive.
        return HTTRANSPARENT;
    case WM_TIMER:
        if (s) {
            if (wParam == kShowTimer)
                Show(handle, s);
            else if (wParam == kPopTimer)
                Hide(handle, s);
        }
        return 0;
    case TTM_ACTIVATE:
        if (s) {
            s->active = wParam != 0;
            if (!s->active)
                Hide(handle, s);
        }
        return 0;
    case TTM_SETDELAYTIME:
        if (s) {
            UINT ms = static_cast<UINT>(static_cast<SHORT>(LOWORD(lParam)));
            if (wParam == TTDT_INITIAL)
                s->initial = ms;
            else if (wParam == TTDT_AUTOPOP)
                s->autopop = ms;
            else if (wParam == TTDT_AUTOMATIC) {
                // The automatic setting derives both delays from one value: 300 gives 300 ms
                // before showing and 3000 ms on screen, and 0 restores 500 and 5000.
                s->initial = ms ? ms : 500;
                s->autopop = (ms ? ms : 500) * 10;
            }
        }
        return 0;
    case TTM_ADDTOOLA: {
        auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
        if (!s || !info || s->tools.size() >= 4096)
            return FALSE;
        Tool t;
        Fill(t, info);
        // Adding a tool whose window and id are already listed replaces that entry in place, so
        // keys stay unique and the count does not grow.
        int i = FindTool(s, t.window, t.id);
        if (i >= 0)
            s->tools[static_cast<size_t>(i)] = t;
        else
            s->tools.push_back(t);
        return TRUE;
    }
    case TTM_DELTOOLA: {
        auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
        if (!s || !info)
            return 0;
        int i = FindTool(s, info->hwnd, info->uId);
        if (i >= 0) {
            if (i == s->hot)
                Hide(handle, s);
            s->tools.erase(s->tools.begin() + i);
            s->hot = -1;
        }
        return 0;
    }
    case TTM_NEWTOOLRECTA:
    case TTM_SETTOOLINFOA:
    case TTM_UPDATETIPTEXTA: {
        auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
        if (!s || !info)
            return 0;
        int i = FindTool(s, info->hwnd, info->uId);
        if (i < 0)
            return 0;
        Tool& t = s->tools[static_cast<size_t>(i)];
        if (message == TTM_NEWTOOLRECTA) {
            t.rect = info->rect;
        } else if (message == TTM_SETTOOLINFOA) {
            Fill(t, info);
        } else {
            t.callback = info->lpszText == LPSTR_TEXTCALLBACKA;
            t.text = (!t.callback && info->lpszText && !IS_INTRESOURCE(info->lpszText)) ? info->lpszText : "";
            // Showing again fetches the new text, fits the box to it and restarts the time on
            // screen.
            if (s->shown && i == s->hot)
                Show(handle, s);
        }
        return 0;
    }
    case TTM_GETTOOLINFOA:
    case TTM_GETTEXTA: {
        auto* info = reinterpret_cast<TOOLINFOA*>(lParam);
        if (!s || !info)
            return FALSE;
        int i = FindTool(s, info->hwnd, info->uId);
        if (i < 0)
            return FALSE;
        const Tool& t = s->tools[static_cast<size_t>(i)];
        if (message == TTM_GETTOOLINFOA) {
            info->uFlags = t.flags;
            info->rect = t.rect;
            info->hinst = t.instance;
        }
        if (info->lpszText && info->lpszText != LPSTR_TEXTCALLBACKA && !IS_INTRESOURCE(info->lpszText)) {
            // A callback tool has no stored text, so the caller gets an empty string and the owner
            // is not asked.
            std::string text = t.callback ? std::string() : t.text;
            // The caller's buffer must have room for 80 bytes: at most 79 characters and the
            // terminator. A text of 100 characters is cut to its first 79, and the next line puts
            // the end in place.
            std::memcpy(info->lpszText, text.c_str(), std::min<size_t>(text.size(), 79) + 1);
            info->lpszText[std::min<size_t>(text.size(), 79)] = 0;
        }
        return TRUE;
    }
    case TTM_GETTOOLCOUNT:
        return s ? static_cast<LRESULT>(s->tools.size()) : 0;
    case TTM_RELAYEVENT:
        if (s)
            Relay(handle, s, reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_POP:
        if (s) {
            Hide(handle, s);
            s->hot = -1;
        }
        return 0;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

}  // namespace

void RegisterToolTipClass()
{
    RegisterPredefinedClass(TOOLTIPS_CLASSA, TipProc, CS_SAVEBITS, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

}  // namespace tkx::ui::detail
