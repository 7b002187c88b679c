// The combo box ("COMBOBOX"): drop-down list, drop-down with an edit, or simple; items,
// selection, the dropped list, the keyboard and the CB_ messages.
#include <algorithm>
#include <cstring>

#include "platform/ui/controls/ControlsInternal.h"

namespace tkx::ui::detail {

namespace {

// Implements the "COMBOBOX" class around ComboState, whose item vector is the master copy. A list
// window holds a second copy of the strings: a permanent child in a simple combo, otherwise a
// popup that DropDown creates and CloseUp destroys. Changes to the items are therefore made in
// both. Choices by the user go through Select, or through WM_COMMAND from the simple combo's list,
// and notify the parent; CB_SETCURSEL and CB_SELECTSTRING change the selection without
// CBN_SELCHANGE.
constexpr UINT kComboListChose = WM_USER + 0x200;  // from the dropped list: wParam index, lParam how
// Sent to the new popup with the combo's handle in lParam, so that its choices can come back as
// kComboListChose.
constexpr UINT kAttachCombo = WM_USER + 0x201;
// The ids the two children are created with. WM_COMMAND tells the children apart by window handle,
// not by these.
constexpr int kEditId = 1001;
constexpr int kListId = 1000;

struct ComboItem {
    std::string text;
    ULONG_PTR data = 0;
};

struct ComboState : ControlState {
    // Kept in the order of the CB_ indexes, also with CBS_SORT, where Add looks for the right
    // place on insertion.
    std::vector<ComboItem> items;
    // The index of the selected item, or -1 for none. Inserting or deleting before it moves it
    // along with its item.
    int cur = -1;
    // True only while the popup exists. A simple combo has a list but is never dropped, so "list
    // and not dropped" means its permanent list.
    bool dropped = false;
    HWND list = nullptr;  // the dropped list, or the list of a simple combo
    HWND edit = nullptr;
    // The height given at creation. It includes the closed field, which DropDown subtracts again.
    int droppedHeight = 100;
    // 0 means that the height comes from the font.
    int itemHeight = 0;
    bool focused = false;
    bool extendedUI = false;
    // A minimum for the popup; it is never narrower than the combo itself.
    int droppedWidth = 0;
};

// The two low bits form a number from 1 to 3, not flags, so the kinds must be compared whole.
DWORD Kind(Window* w) { return w->style & 3u; }
bool List(Window* w) { return Kind(w) == CBS_DROPDOWNLIST; }
bool Simple(Window* w) { return Kind(w) == CBS_SIMPLE; }

int ItemHeight(HWND handle, ComboState* s)
{
    // With a font height of 16 a row is 18 pixels and the closed field 24. The lower bound of 1
    // keeps the row height positive if the font gives 0.
    return s->itemHeight > 0 ? s->itemHeight : std::max(1, FontHeight(FontOf(handle))) + 2;
}

// The height of the closed combo box: the selection field inside its sunken edge.
int FieldHeight(HWND handle, ComboState* s) { return ItemHeight(handle, s) + 6; }

// The drop button in client coordinates: as wide as a vertical scroll bar, at the right edge and
// over the full height.
RECT ButtonRect(HWND handle)
{
    RECT rc;
    GetClientRect(handle, &rc);
    return RECT{rc.right - GetSystemMetrics(SM_CXVSCROLL), rc.top, rc.right, rc.bottom};
}

// Places the children. In a simple combo the edit is on top and the list takes the rest: with rows
// of 18 and a client height of 120, the edit gets 22 and the list 98. Otherwise the edit fills the
// field up to the button. The popup is not placed here.
void Layout(HWND handle, ComboState* s)
{
    Window* w = Find(handle);
    if (!w)
        return;
    RECT rc;
    GetClientRect(handle, &rc);
    if (s->edit) {
        int right = Simple(w) ? rc.right : ButtonRect(handle).left;
        int height = Simple(w) ? ItemHeight(handle, s) + 4 : rc.bottom;
        SetWindowPos(s->edit, nullptr, 0, 0, right, height, SWP_NOZORDER | SWP_NOACTIVATE);
        if (Simple(w) && s->list)
            SetWindowPos(s->list, nullptr, 0, height, rc.right, std::max(0, static_cast<int>(rc.bottom) - height),
                         SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Brings everything that shows the selection in line with cur: the edit, the permanent list and
// the painted field. It does not notify the parent, so callers decide about that.
void ShowSelectionText(HWND handle, ComboState* s)
{
    const char* shown = (s->cur >= 0 && s->cur < static_cast<int>(s->items.size())) ? s->items[static_cast<size_t>(s->cur)].text.c_str() : "";
    if (!s->edit)
        EmitTrace(TraceEvent(TraceKind::Text, handle, shown));
    if (s->edit) {
        const char* text = shown;
        SetWindowTextA(s->edit, text);
        SendMessageA(s->edit, EM_SETSEL, 0, -1);
    }
    // Only for the permanent list; Select updates the popup itself.
    if (s->list && !s->dropped)
        SendMessageA(s->list, LB_SETCURSEL, static_cast<WPARAM>(s->cur), 0);
    InvalidateRect(handle, nullptr, FALSE);
}

void FillList(ComboState* s, HWND list)
{
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    // Index -1 appends without sorting, so the row numbers in the list equal the indexes in items.
    // LB_ADDSTRING could sort and break that match.
    for (const ComboItem& it : s->items)
        SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(it.text.c_str()));
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(s->cur), 0);
}

// The path for a choice by the user. An index outside the items or equal to the current one is
// ignored, so CBN_SELCHANGE goes out only for a real change.
void Select(HWND handle, int index, bool notify)
{
    auto* s = StateOf<ComboState>(handle);
    if (!s || index < 0 || index >= static_cast<int>(s->items.size()) || index == s->cur)
        return;
    s->cur = index;
    ShowSelectionText(handle, s);
    if (s->dropped && s->list)
        SendMessageA(s->list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (notify)
        NotifyParent(handle, CBN_SELCHANGE);
}

// Closes the popup. The flag only picks the notification: the selection is neither made nor undone
// here, so Select has to run before it.
void CloseUp(HWND handle, bool ok)
{
    auto* s = StateOf<ComboState>(handle);
    if (!s || !s->dropped)
        return;
    HWND list = s->list;
    // The state is cleared before the capture is released and the window destroyed. Messages that
    // arrive meanwhile find the combo closed, and a nested call returns at once.
    s->dropped = false;
    s->list = nullptr;
    if (GetCapture() == list)
        ReleaseCapture();
    if (IsWindow(list))
        DestroyWindow(list);
    // The parent first learns how the choice ended and then that the list is closed.
    NotifyParent(handle, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    NotifyParent(handle, CBN_CLOSEUP);
    InvalidateRect(handle, nullptr, FALSE);
}

void DropDown(HWND handle)
{
    Window* w = Find(handle);
    auto* s = StateOf<ComboState>(handle);
    if (!w || !s || s->dropped || Simple(w) || !IsEnabledInTree(w))
        return;
    // Told before the list is built, so a parent can fill the items at this moment. Its handler
    // may also destroy the combo, hence the state is fetched again; the items are counted only
    // after that.
    NotifyParent(handle, CBN_DROPDOWN);
    if (!(s = StateOf<ComboState>(handle)))
        return;
    RECT wr;
    GetWindowRect(handle, &wr);
    int itemHeight = ItemHeight(handle, s);
    // Room for at least one row, and no taller than the items need. With a dropped height of 200,
    // a closed height of 24 and rows of 18, up to 176 pixels are available; 5 items shrink that to
    // 92, where the 2 is for the borders. An empty list keeps the full height.
    int height = std::max(itemHeight + 2, s->droppedHeight - static_cast<int>(wr.bottom - wr.top));
    int count = static_cast<int>(s->items.size());
    if (count > 0)
        height = std::min(height, count * itemHeight + 2);
    int width = std::max<int>(s->droppedWidth, wr.right - wr.left);
    // In the same example 12 items need 218 pixels against 176, so a scroll bar is added.
    bool scroll = count * itemHeight + 2 > height;
    HWND top = GetAncestor(handle, GA_ROOT);
    // A popup owned by the top-level window, placed in screen coordinates right below the combo;
    // as a child it would be cut off at its parent's edge.
    HWND list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", "",
                                WS_POPUP | WS_BORDER | (scroll ? WS_VSCROLL : 0u), wr.left, wr.bottom, width, height, top,
                                nullptr, nullptr, nullptr);
    if (!list)
        return;
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(handle)), FALSE);
    // The rows must have the height that the popup's size was worked out from.
    SendMessageA(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(itemHeight, 0));
    SendMessageA(list, kAttachCombo, 0, reinterpret_cast<LPARAM>(handle));
    s->list = list;
    s->dropped = true;
    FillList(s, list);
    // Shown without being activated, so the keyboard focus stays with the combo, which passes the
    // movement keys on.
    SetWindowPos(list, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // With the capture the list also gets clicks outside itself, which it needs in order to close
    // on them.
    SetCapture(list);
    InvalidateRect(handle, nullptr, FALSE);
}

// Draws only what no child window covers: the button, and the field of a drop-down list. The edit
// and the permanent list paint themselves.
void Paint(HWND handle)
{
    Window* w = Find(handle);
    auto* s = StateOf<ComboState>(handle);
    if (!w || !s)
        return;
    ControlPaint paint(handle);
    if (!paint)
        return;
    HDC dc = paint.dc;
    const RECT rc = paint.client;
    bool enabled = IsEnabledInTree(w);
    if (!Simple(w)) {
        RECT button = ButtonRect(handle);
        DrawFrameControl(dc, &button, DFC_SCROLL,
                         DFCS_SCROLLCOMBOBOX | (s->dropped ? DFCS_PUSHED : 0u) | (enabled ? 0u : DFCS_INACTIVE));
        if (List(w)) {
            RECT field{rc.left, rc.top, button.left, rc.bottom};
            HBRUSH bg = ControlColor(handle, dc, WM_CTLCOLORLISTBOX);
            COLORREF text = GetTextColor(dc);
            FillRect(dc, &field, enabled ? bg : GetSysColorBrush(COLOR_3DFACE));
            RECT inner = field;
            InflateRect(&inner, -1, -1);
            // The field is highlighted only while the combo has the focus and is closed; once
            // open, the highlight belongs to the list.
            bool hot = s->focused && !s->dropped;
            if (hot)
                text = GetSysColor(COLOR_HIGHLIGHTTEXT);
            SetBkMode(dc, TRANSPARENT);
            const bool chosen = s->cur >= 0 && s->cur < static_cast<int>(s->items.size());
            // With no selection the row is still drawn, but with a null text.
            DrawListRow(dc, inner, chosen ? s->items[static_cast<size_t>(s->cur)].text.c_str() : nullptr, hot, hot,
                        enabled ? text : GetSysColor(COLOR_GRAYTEXT), 0);
        }
    } else {
        FillRect(dc, &rc, GetSysColorBrush(COLOR_3DFACE));
    }
}

int FindItem(ComboState* s, int after, const char* text, bool exact)
{
    // A null text finds nothing; it does not count as an empty string that could match.
    if (!text)
        return CB_ERR;
    return FindItemAfter(static_cast<int>(s->items.size()), after,
                         [&](int i) { return ItemTextMatches(s->items[static_cast<size_t>(i)].text, text, exact); });
}

// Inserts into both copies and returns the index used. A negative position means "sorted" with
// CBS_SORT and "at the end" otherwise; a given position is used as it is, even in a sorted combo.
int Add(HWND handle, ComboState* s, int at, const char* text)
{
    Window* w = Find(handle);
    if (!w || s->items.size() >= 32767)
        return CB_ERRSPACE;
    std::string t = text ? text : "";
    int n = static_cast<int>(s->items.size());
    if (at < 0 && (w->style & CBS_SORT))
        at = SortedIndex(n, t, [s](int i) -> const std::string& { return s->items[static_cast<size_t>(i)].text; });
    if (at < 0 || at > n)
        at = n;
    s->items.insert(s->items.begin() + at, ComboItem{t, 0});
    // Keeps the selection on its item: with item 2 selected, an insertion at 1 makes it 3. -1
    // stays -1, since the position is never negative here.
    if (s->cur >= at)
        ++s->cur;
    if (s->list)
        SendMessageA(s->list, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(t.c_str()));
    return at;
}

LRESULT ComboProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(handle);
    auto* s = StateOf<ComboState>(handle);
    // Handled ahead of the other font messages, because the children need the font too and the
    // closed height depends on it. The font is stored first, as FieldHeight measures it.
    if (message == WM_SETFONT) {
        LRESULT r = 0;
        HandleFontMessage(handle, message, wParam, lParam, &r);
        if (s && w) {
            if (s->edit)
                SendMessageA(s->edit, WM_SETFONT, wParam, lParam);
            if (s->list)
                SendMessageA(s->list, WM_SETFONT, wParam, lParam);
            // The width stays and the height follows the new font. A simple combo keeps its size,
            // since its list is part of it.
            if (!Simple(w))
                SetWindowPos(handle, nullptr, 0, 0, w->rect.right - w->rect.left, FieldHeight(handle, s),
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            Layout(handle, s);
        }
        return r;
    }
    LRESULT result = 0;
    if (HandleFontMessage(handle, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_NCCREATE:
        MakeState<ComboState>(handle);
        if (w) {
            w->style &= ~WS_BORDER;
            // The sunken edge goes round the closed field. In a simple combo the edit and the list
            // have borders of their own.
            if ((w->style & 3u) != CBS_SIMPLE)
                w->exStyle |= WS_EX_CLIENTEDGE;
            w->style &= ~(WS_VSCROLL | WS_HSCROLL);  // scroll bars belong to the list
        }
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        if (!s || !w || !cs)
            return 0;
        // The height at creation is meant for the open combo. It is kept for the popup, while the
        // window itself shrinks to the field further down.
        s->droppedHeight = cs->cy;
        if (!List(w)) {
            DWORD editStyle = WS_CHILD | WS_VISIBLE | ((w->style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0u) |
                              (Simple(w) ? WS_BORDER : 0u);
            // The edit starts with the combo's own text. The size of 10 by 10 is provisional;
            // Layout sets the real one.
            s->edit = CreateWindowExA(0, "EDIT", cs->lpszName, editStyle, 0, 0, 10, 10, handle,
                                      reinterpret_cast<HMENU>(static_cast<intptr_t>(kEditId)), nullptr, nullptr);
        }
        if (Simple(w))
            s->list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY |
                                                            LBS_NOINTEGRALHEIGHT,
                                      0, 0, 10, 10, handle, reinterpret_cast<HMENU>(static_cast<intptr_t>(kListId)), nullptr,
                                      nullptr);
        if (!Simple(w))
            SetWindowPos(handle, nullptr, 0, 0, cs->cx, FieldHeight(handle, s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Resizing sends messages, so the state is fetched again before it is used.
        if ((s = StateOf<ComboState>(handle)) != nullptr)
            Layout(handle, s);
        return 0;
    }
    case WM_SIZE:
        if (s)
            Layout(handle, s);
        return 0;
    case WM_PAINT:
        Paint(handle);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_ENABLE:
        if (s && s->edit)
            EnableWindow(s->edit, static_cast<BOOL>(wParam));
        // Only the permanent list follows along; the popup is left out.
        if (s && s->list && !s->dropped)
            EnableWindow(s->list, static_cast<BOOL>(wParam));
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        // While the list is open, Enter and Escape must reach the combo and not the dialog's
        // default and cancel buttons.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | ((s && s->dropped) ? DLGC_WANTALLKEYS : 0u);
    case WM_SETFOCUS:
        if (s) {
            // Set before the focus moves on to the edit. The WM_KILLFOCUS this causes names the
            // edit as receiver and is ignored below, so the combo as a whole keeps the focus.
            s->focused = true;
            if (s->edit) {
                SetFocus(s->edit);
                SendMessageA(s->edit, EM_SETSEL, 0, -1);
            }
            InvalidateRect(handle, nullptr, FALSE);
        }
        NotifyParent(handle, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (s) {
            HWND to = reinterpret_cast<HWND>(wParam);
            if (s->edit && to == s->edit)
                return 0;
            s->focused = false;
            // Leaving the combo closes the list as cancelled, before the parent hears of the lost
            // focus.
            CloseUp(handle, false);
            InvalidateRect(handle, nullptr, FALSE);
        }
        NotifyParent(handle, CBN_KILLFOCUS);
        return 0;
    case WM_COMMAND:
        if (s && reinterpret_cast<HWND>(lParam) == s->edit) {
            WORD code = HIWORD(wParam);
            if (code == EN_CHANGE)
                NotifyParent(handle, CBN_EDITCHANGE);
            else if (code == EN_UPDATE)
                NotifyParent(handle, CBN_EDITUPDATE);
            else if (code == EN_KILLFOCUS && s->focused && GetFocus() != handle) {
                s->focused = false;
                NotifyParent(handle, CBN_KILLFOCUS);
            }
        } else if (s && reinterpret_cast<HWND>(lParam) == s->list && HIWORD(wParam) == LBN_SELCHANGE) {
            // A choice in the list child: cur and the edit follow it. The index is compared first,
            // so that a click on the selected row does not notify.
            int i = static_cast<int>(SendMessageA(s->list, LB_GETCURSEL, 0, 0));
            if (i != s->cur) {
                s->cur = i;
                if (s->edit)
                    SetWindowTextA(s->edit, i >= 0 ? s->items[static_cast<size_t>(i)].text.c_str() : "");
                NotifyParent(handle, CBN_SELCHANGE);
            }
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!s || !w)
            return 0;
        SetFocus(handle);
        // Moving the focus may have run code that destroyed the combo.
        if (!(s = StateOf<ComboState>(handle)))
            return 0;
        {
            RECT button = ButtonRect(handle);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // A drop-down list opens on a click anywhere in it; with an edit, only the button
            // opens it.
            if (List(w) || PtInRect(&button, p)) {
                if (s->dropped)
                    CloseUp(handle, true);
                else
                    DropDown(handle);
            }
        }
        return 0;
    case WM_KEYDOWN: {
        if (!s || !w)
            return 0;
        // The high bit of the result means that the key is down, which makes the value negative.
        bool alt = GetKeyState(VK_MENU) < 0;
        if (wParam == VK_F4 || (alt && (wParam == VK_DOWN || wParam == VK_UP))) {
            if (s->dropped)
                CloseUp(handle, true);
            else
                DropDown(handle);
            return 0;
        }
        if (s->dropped) {
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
                // Enter takes the row highlighted in the list, Escape leaves the selection alone.
                // Select comes first, so the parent gets CBN_SELCHANGE before CBN_SELENDOK.
                if (wParam == VK_RETURN) {
                    int i = static_cast<int>(SendMessageA(s->list, LB_GETCURSEL, 0, 0));
                    if (i >= 0)
                        Select(handle, i, true);
                }
                CloseUp(handle, wParam == VK_RETURN);
                return 0;
            }
            // Movement keys go on to the list; the remaining keys are swallowed while it is open.
            if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_HOME || wParam == VK_END || wParam == VK_PRIOR ||
                wParam == VK_NEXT)
                SendMessageA(s->list, WM_KEYDOWN, wParam, lParam);
            return 0;
        }
        int n = static_cast<int>(s->items.size());
        if (n == 0)
            return 0;
        // Without a selection cur is -1, so Down gives 0 and Up gives max(0, -2), also 0. At
        // either end the index stays the same, and Select then does nothing.
        int to = s->cur;
        switch (wParam) {
        case VK_UP: to = std::max(0, s->cur - 1); break;
        case VK_DOWN: to = std::min(n - 1, s->cur + 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = n - 1; break;
        default: return 0;
        }
        Select(handle, to, true);
        return 0;
    }
    // With Alt held, the arrow keys arrive as this message instead of WM_KEYDOWN.
    case WM_SYSKEYDOWN:
        if (s && (wParam == VK_DOWN || wParam == VK_UP)) {
            if (s->dropped)
                CloseUp(handle, true);
            else
                DropDown(handle);
            return 0;
        }
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_CHAR:
        // A typed character selects an item beginning with it. The search is given the current
        // index to start after, so typing the same letter again moves on. Space and control
        // characters are left out.
        if (s && w && List(w) && wParam > ' ') {
            char text[2] = {static_cast<char>(wParam), 0};
            int i = FindItem(s, s->cur, text, false);
            if (i >= 0)
                Select(handle, i, true);
        }
        return 0;
    case kComboListChose:
        if (s) {
            // The cast through LONG turns a -1 sent as wParam back into a negative number, which
            // then selects nothing.
            int index = static_cast<int>(static_cast<LONG>(wParam));
            // 1 and 2 take the row and close the list, 3 closes it as cancelled; other values are
            // ignored.
            if (lParam == 1 || lParam == 2) {
                if (index >= 0)
                    Select(handle, index, true);
                CloseUp(handle, true);
            } else if (lParam == 3) {
                CloseUp(handle, false);
            }
        }
        return 0;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (s && s->edit)
            return SendMessageA(s->edit, message, wParam, lParam);
        if (s && w && List(w)) {
            std::string t = (s->cur >= 0 && s->cur < static_cast<int>(s->items.size())) ? s->items[static_cast<size_t>(s->cur)].text : "";
            if (message == WM_GETTEXTLENGTH)
                return static_cast<LRESULT>(t.size());
            char* buffer = reinterpret_cast<char*>(lParam);
            if (!buffer || wParam == 0)
                return 0;
            // wParam counts the terminating zero: a buffer of 5 gets "Hell" and the zero for
            // "Hello", and 4 is returned.
            size_t n = std::min<size_t>(wParam - 1, t.size());
            std::memcpy(buffer, t.data(), n);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_SETTEXT:
        if (s && s->edit)
            return SendMessageA(s->edit, WM_SETTEXT, wParam, lParam);
        if (s && w && List(w)) {
            // A drop-down list cannot show free text, so setting its text selects the item that
            // matches exactly. If none does, the selection stays.
            int i = FindItem(s, -1, reinterpret_cast<const char*>(lParam), true);
            if (i < 0)
                return CB_ERR;
            s->cur = i;
            ShowSelectionText(handle, s);
            return TRUE;
        }
        return DefWindowProcA(handle, message, wParam, lParam);
    case CB_ADDSTRING:
        return s ? Add(handle, s, -1, reinterpret_cast<const char*>(lParam)) : CB_ERR;
    case CB_INSERTSTRING:
        if (!s || (static_cast<int>(wParam) > static_cast<int>(s->items.size())))
            return CB_ERR;
        // A negative index becomes the item count before the call; passed on as it is, it would
        // make Add sort.
        return Add(handle, s, static_cast<int>(wParam) < 0 ? static_cast<int>(s->items.size()) : static_cast<int>(wParam),
                   reinterpret_cast<const char*>(lParam));
    case CB_DELETESTRING: {
        if (!s || wParam >= s->items.size())
            return CB_ERR;
        int i = static_cast<int>(wParam);
        s->items.erase(s->items.begin() + i);
        // Deleting the selected item leaves no selection; deleting one before it moves the index
        // down, so 3 becomes 2 when item 1 goes.
        if (s->cur == i)
            s->cur = -1;
        else if (s->cur > i)
            --s->cur;
        if (s->list)
            SendMessageA(s->list, LB_DELETESTRING, wParam, 0);
        InvalidateRect(handle, nullptr, FALSE);
        return static_cast<LRESULT>(s->items.size());
    }
    case CB_RESETCONTENT:
        if (s) {
            s->items.clear();
            s->cur = -1;
            if (s->list)
                SendMessageA(s->list, LB_RESETCONTENT, 0, 0);
            ShowSelectionText(handle, s);
        }
        return CB_OKAY;
    case CB_GETCOUNT:
        return s ? static_cast<LRESULT>(s->items.size()) : 0;
    case CB_GETCURSEL:
        return s ? s->cur : CB_ERR;
    case CB_SETCURSEL:
        if (!s)
            return CB_ERR;
        // An index outside the list leaves no selection.
        if (static_cast<int>(wParam) < 0 || wParam >= s->items.size()) {
            s->cur = -1;
            ShowSelectionText(handle, s);
            return CB_ERR;
        }
        // A selection made by the program does not send CBN_SELCHANGE.
        s->cur = static_cast<int>(wParam);
        ShowSelectionText(handle, s);
        return s->cur;
    case CB_GETLBTEXT:
        if (!s || wParam >= s->items.size() || !lParam)
            return CB_ERR;
        return CopyItemText(s->items[wParam].text, lParam);
    case CB_GETLBTEXTLEN:
        if (!s || wParam >= s->items.size())
            return CB_ERR;
        // The length without the terminating zero; a buffer for CB_GETLBTEXT needs one byte more.
        return static_cast<LRESULT>(s->items[wParam].text.size());
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return s ? FindItem(s, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam), message == CB_FINDSTRINGEXACT)
                 : CB_ERR;
    case CB_SELECTSTRING: {
        if (!s)
            return CB_ERR;
        int i = FindItem(s, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam), false);
        if (i >= 0) {
            s->cur = i;
            ShowSelectionText(handle, s);
        }
        return i;
    }
    case CB_GETITEMDATA:
        if (!s || wParam >= s->items.size())
            return CB_ERR;
        return static_cast<LRESULT>(s->items[wParam].data);
    case CB_SETITEMDATA:
        if (!s || wParam >= s->items.size())
            return CB_ERR;
        s->items[wParam].data = static_cast<ULONG_PTR>(lParam);
        return CB_OKAY;
    case CB_SHOWDROPDOWN:
        if (wParam)
            DropDown(handle);
        else
            CloseUp(handle, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s && s->dropped;
    case CB_GETDROPPEDCONTROLRECT:
        if (s && lParam) {
            RECT r;
            GetWindowRect(handle, &r);
            // Reaches from the top of the closed combo down by the dropped height, whether or not
            // the list is open.
            r.bottom = r.top + std::max<LONG>(r.bottom - r.top, s->droppedHeight);
            *reinterpret_cast<RECT*>(lParam) = r;
        }
        return CB_OKAY;
    case CB_SETITEMHEIGHT:
        if (!s || LOWORD(lParam) == 0 || LOWORD(lParam) > 255)
            return CB_ERR;
        if (static_cast<int>(wParam) >= 0)
            s->itemHeight = LOWORD(lParam);
        return CB_OKAY;
    case CB_GETITEMHEIGHT:
        // Index -1 asks for the closed field, any other for a row: 24 and 18 with a font height of
        // 16.
        return s ? (static_cast<int>(wParam) == -1 ? FieldHeight(handle, s) : ItemHeight(handle, s)) : CB_ERR;
    case CB_LIMITTEXT:
        if (s && s->edit)
            SendMessageA(s->edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        return (s && s->edit) ? SendMessageA(s->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
        if (s && s->edit) {
            // The casts through SHORT keep -1 as -1 instead of 65535, because EM_SETSEL gives -1 a
            // meaning of its own.
            SendMessageA(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
                         static_cast<LPARAM>(static_cast<SHORT>(HIWORD(lParam))));
            return TRUE;
        }
        return CB_ERR;
    case CB_SETEXTENDEDUI:
        if (s)
            s->extendedUI = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return s && s->extendedUI;
    case CB_SETDROPPEDWIDTH:
        if (s)
            s->droppedWidth = static_cast<int>(wParam);
        return s ? s->droppedWidth : CB_ERR;
    case CB_GETDROPPEDWIDTH:
        if (!s)
            return CB_ERR;
        {
            RECT r;
            GetWindowRect(handle, &r);
            // The width that the popup really gets, which may be more than the stored minimum.
            return std::max<LONG>(s->droppedWidth, r.right - r.left);
        }
    case WM_NCDESTROY:
        // The popup belongs to the top-level window, so it would outlive the combo if it were not
        // closed here.
        if (s)
            CloseUp(handle, false);
        return DefWindowProcA(handle, message, wParam, lParam);
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

}  // namespace

void RegisterComboBoxClass()
{
    RegisterPredefinedClass("COMBOBOX", ComboProc, CS_DBLCLKS | CS_PARENTDC, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

}  // namespace tkx::ui::detail
