// The list box ("LISTBOX", and "ComboLBox", a combo box's dropped list): items, sorting,
// single and multiple selection, owner drawing, keyboard, mouse, scrolling, LB_ messages.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/ui/controls/ControlsInternal.h"

namespace tkx::ui::detail {

namespace {

// The list keeps its items and view state per window and changes them in one window procedure that
// serves both window classes. User input goes through Choose, which updates the selection and then
// reports to the parent or, for a dropped list, to the combo box, while messages such as
// LB_SETCURSEL change the state without a report. Changes to items, selection or scroll position
// usually end in Refresh, which clamps the first shown row, updates the scroll bar and queues the
// repaint that Paint later serves from the same state. Code that sends a message to the owner may
// find the state gone afterwards, so several paths fetch it again by handle.
struct Item {
    std::string text;
    // For a list without strings this holds the value that came in place of the text pointer.
    ULONG_PTR data = 0;
    // Used by multiple-selection lists; a single-selection list keeps its choice in cur instead.
    bool selected = false;
    int height = 0;  // an item of a variable owner-drawn list: its measured height
};

struct ListState : ControlState {
    std::vector<Item> items;
    int cur = -1;     // the selection of a single-selection list
    // In a multiple-selection list this is also what LB_GETCURSEL returns and where keyboard
    // movement starts.
    int caret = -1;   // the focused item
    int anchor = -1;
    // Index of the first shown item. Code may set it out of range for a moment, as long as
    // ClampTop or Refresh follows.
    int top = 0;
    int itemHeight = 0;  // 0: from the font
    bool focused = false;
    // Set from a button press to its release in a standalone list, so that dragging moves the
    // selection.
    bool tracking = false;
    HWND combo = nullptr;  // for the dropped list of a combo box
    int extent = 0;
    bool scrolls = false;  // made with WS_VSCROLL: the bar shows when the items need it
};

// wParam carries the item index, or -1 for none. lParam tells the cause: 0 for a changed
// selection, 1 for a double click, 2 for Enter or a button release on an item, 3 for Escape or a
// press outside the list.
constexpr UINT kComboListChose = WM_USER + 0x200;  // a dropped list tells its combo box

bool Multiple(Window* w) { return (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool OwnerDraw(Window* w) { return (w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// Decides how pointer arguments are treated: with strings they are read as text, without strings
// they are kept and compared as plain values and must not be dereferenced.
bool HasStrings(Window* w) { return !OwnerDraw(w) || (w->style & LBS_HASSTRINGS); }
bool Sorted(Window* w) { return (w->style & LBS_SORT) != 0; }

// The result is at least 1, which matters because Visible and IndexAt divide by it.
int ItemHeight(HWND handle, ListState* s)
{
    if (s->itemHeight > 0)
        return s->itemHeight;
    return std::max(1, FontHeight(FontOf(handle)));
}

bool Variable(HWND handle)
{
    Window* w = Find(handle);
    return w && (w->style & LBS_OWNERDRAWVARIABLE);
}

// The height of item i: its own in a variable owner-drawn list, else the list's.
int HeightOf(HWND handle, ListState* s, int i)
{
    // An index outside the list falls through to the common height. IndexAt relies on this when
    // its walk steps one past the last item, and LB_GETITEMRECT when the list is empty.
    if (i >= 0 && i < static_cast<int>(s->items.size()) && s->items[static_cast<size_t>(i)].height > 0 && Variable(handle))
        return s->items[static_cast<size_t>(i)].height;
    return ItemHeight(handle, s);
}

// The top of item i in client coordinates (items above the first shown lie above 0).
int TopOf(HWND handle, ListState* s, int i)
{
    // With equal rows the distance is a product: for top 3 and height 16, item 5 lies at 32 and
    // item 1 at -32.
    if (!Variable(handle))
        return (i - s->top) * ItemHeight(handle, s);
    int y = 0;
    // At most one of the two loops runs: this one for items below the first shown, the next for
    // items above it. With top 2 and heights 10 and 20 for items 0 and 1, item 0 ends up at -30.
    for (int k = s->top; k < i; ++k)
        y += HeightOf(handle, s, k);
    for (int k = i; k < s->top; ++k)
        y -= HeightOf(handle, s, k);
    return y;
}

// Counts the rows that fit completely, but reports at least 1 even when none does. A client height
// of 100 with rows of 16 gives 6.
int Visible(HWND handle, ListState* s)
{
    RECT rc;
    GetClientRect(handle, &rc);
    if (!Variable(handle))
        return std::max(1, static_cast<int>((rc.bottom - rc.top) / ItemHeight(handle, s)));
    int n = 0;
    // Rows of differing height are added up from the current top, so the answer changes as the
    // list scrolls and never exceeds the number of items left.
    for (int i = s->top, y = 0; i < static_cast<int>(s->items.size()); ++i) {
        y += HeightOf(handle, s, i);
        if (y > rc.bottom - rc.top)
            break;
        ++n;
    }
    return std::max(1, n);
}

void UpdateScroll(HWND handle, ListState* s)
{
    Window* w = Find(handle);
    if (!w || !s->scrolls)
        return;
    // The range ends at the last index and the page is the visible count, so the furthest position
    // the bar can reach equals the limit in ClampTop. With 20 items and 6 visible, the range is 0
    // to 19 and the last position 14.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, static_cast<int>(s->items.size()) - 1),
                  static_cast<UINT>(Visible(handle, s)), s->top, 0};
    // With this flag the bar is greyed instead of hidden when all items fit.
    if (w->style & LBS_DISABLENOSCROLL)
        si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(handle, SB_VERT, &si, TRUE);
}

// Keeps the last page full where rows are equal in height: top may not pass the count less the
// visible rows, and it is 0 when everything fits.
void ClampTop(HWND handle, ListState* s)
{
    int maxTop = std::max(0, static_cast<int>(s->items.size()) - Visible(handle, s));
    s->top = std::clamp(s->top, 0, maxTop);
}

// Scrolls by the least amount that brings the item into view. With top 0 and 6 visible rows, item
// 8 moves top to 3, so rows 3 to 8 show. It does not repaint; callers follow it with Refresh.
void ShowItem(HWND handle, ListState* s, int index)
{
    if (index < 0)
        return;
    int visible = Visible(handle, s);
    if (index < s->top)
        s->top = index;
    else if (index >= s->top + visible)
        s->top = index - visible + 1;
    ClampTop(handle, s);
}

void Refresh(HWND handle, ListState* s)
{
    // Clamping comes first because the scroll bar takes its position from top.
    ClampTop(handle, s);
    UpdateScroll(handle, s);
    Window* w = Find(handle);
    // While redraw is off only the painting is skipped; the scroll position and the bar are still
    // brought up to date.
    if (w && (w->redraw))
        InvalidateRect(handle, nullptr, TRUE);
}

// Returns the index the item received, or a negative LB_ code. A negative position, which
// SortedPosition gives for unsorted lists, means append.
int Insert(HWND handle, ListState* s, int at, const char* text, ULONG_PTR data)
{
    Window* w = Find(handle);
    if (!w || s->items.size() >= 32767)
        return LB_ERRSPACE;
    Item item;
    if (HasStrings(w)) {
        item.text = text ? text : "";
        item.data = data;
    } else {
        item.data = reinterpret_cast<ULONG_PTR>(text);  // an owner-drawn item without text: its data
    }
    int n = static_cast<int>(s->items.size());
    if (at < 0 || at > n)
        at = n;
    s->items.insert(s->items.begin() + at, item);
    // Indexes at or behind the new item move up by one to stay on the same item: with cur 2, an
    // insertion at 2 makes it 3. The value -1 is left alone because the position is never negative
    // here.
    if (s->cur >= at)
        ++s->cur;
    if (s->caret >= at)
        ++s->caret;
    // The item is already stored when the owner is asked for its height, so the handler can query
    // the list about it.
    if (OwnerDraw(w) && (w->style & LBS_OWNERDRAWVARIABLE)) {
        MEASUREITEMSTRUCT mis{ODT_LISTBOX, static_cast<UINT>(w->id), static_cast<UINT>(at), 0,
                              static_cast<UINT>(ItemHeight(handle, s)), s->items[static_cast<size_t>(at)].data};
        SendOwnerMessage(handle, WM_MEASUREITEM, w->id, &mis);
        // The owner's handler may have destroyed the list or removed items, so the state is
        // fetched again and the index checked before the height is written.
        if ((s = StateOf<ListState>(handle)) == nullptr || at >= static_cast<int>(s->items.size()))
            return LB_ERR;
        // The lower bound of 1 matters: HeightOf takes a height of 0 as not measured and would use
        // the common height.
        s->items[static_cast<size_t>(at)].height = static_cast<int>(std::clamp<UINT>(mis.itemHeight, 1, 255));
    }
    Refresh(handle, s);
    return at;
}

// Gives -1 when order does not apply, either because the list is unsorted or because it has no
// text to compare.
int SortedPosition(Window* w, ListState* s, const char* text)
{
    if (!Sorted(w) || !HasStrings(w))
        return -1;
    return SortedIndex(static_cast<int>(s->items.size()), text ? text : "",
                       [s](int i) -> const std::string& { return s->items[static_cast<size_t>(i)].text; });
}

// An item by its text; an owner-drawn list without strings compares the item data instead.
int FindItem(Window* w, ListState* s, int after, const char* text, bool exact)
{
    if (!text)
        return LB_ERR;
    const bool strings = HasStrings(w);
    return FindItemAfter(static_cast<int>(s->items.size()), after, [&](int i) {
        const Item& it = s->items[static_cast<size_t>(i)];
        return strings ? ItemTextMatches(it.text, text, exact) : it.data == reinterpret_cast<ULONG_PTR>(text);
    });
}

void Notify(HWND handle, WORD code)
{
    Window* w = Find(handle);
    auto* s = StateOf<ListState>(handle);
    if (!w || !s)
        return;
    // A dropped list reports to its combo box alone, and only selection changes and double clicks;
    // focus codes are dropped. LBS_NOTIFY matters only for a standalone list.
    if (s->combo) {
        if (code == LBN_SELCHANGE || code == LBN_DBLCLK)
            SendMessageA(s->combo, kComboListChose, static_cast<WPARAM>(s->cur), code == LBN_DBLCLK);
        return;
    }
    if (w->style & LBS_NOTIFY)
        NotifyParent(handle, code);
}

// Selects an item as the user does: the selection, the caret and, for notifying lists, a note.
void Choose(HWND handle, int index, bool toggle, bool notify)
{
    Window* w = Find(handle);
    auto* s = StateOf<ListState>(handle);
    if (!w || !s || (w->style & LBS_NOSEL))
        return;
    int n = static_cast<int>(s->items.size());
    if (index < 0 || index >= n)
        return;
    bool changed = false;
    if (Multiple(w)) {
        Item& it = s->items[static_cast<size_t>(index)];
        // A multiple-selection list flips the item on every choice, an extended one only when
        // asked to toggle. Otherwise the extended list makes this item the sole selection.
        if (toggle || (w->style & LBS_MULTIPLESEL)) {
            it.selected = !it.selected;
            changed = true;
        } else {
            for (int i = 0; i < n; ++i) {
                bool want = i == index;
                // The old flag must be compared before it is overwritten. If items 1 and 3 were
                // selected, choosing 3 clears 1 and counts as a change; choosing 3 again does not,
                // so no second notification goes out.
                changed = changed || s->items[static_cast<size_t>(i)].selected != want;
                s->items[static_cast<size_t>(i)].selected = want;
            }
        }
    } else {
        changed = s->cur != index;
        s->cur = index;
    }
    s->caret = index;
    ShowItem(handle, s, index);
    Refresh(handle, s);
    // Reporting comes last because the receiver may destroy the list; the state is not touched
    // after it.
    if (changed && notify)
        Notify(handle, LBN_SELCHANGE);
}

// Finds the item under a point, or the nearest one with outside set when the point misses the
// items or the client area. An empty list gives -1 and outside.
int IndexAt(HWND handle, ListState* s, POINT p, bool* outside)
{
    RECT rc;
    GetClientRect(handle, &rc);
    int h = ItemHeight(handle, s);
    int n = static_cast<int>(s->items.size());
    // With top 4 and height 16, y 40 gives item 6. A point above the client area gives the item
    // before top, the one that would scroll in next.
    int index = s->top + (p.y >= 0 ? p.y / h : -1);
    if (Variable(handle) && p.y >= 0) {
        index = s->top;
        // Here y is the bottom edge of the row at index. For heights 10, 20 and 30 from top 0, y
        // 15 passes the first bottom at 10 and stops at the second, 30, giving item 1.
        for (int y = HeightOf(handle, s, index); index < n && y <= p.y; y += HeightOf(handle, s, index))
            ++index;
    }
    bool out = p.x < rc.left || p.x >= rc.right || p.y < rc.top || p.y >= rc.bottom;
    if (index >= n) {
        index = n - 1;
        out = true;
    }
    if (index < 0) {
        // Reached when the list is empty or the point lies above a list already at its start; the
        // latter settles on item 0.
        index = n ? std::max(0, s->top - 1) : -1;
        out = true;
    }
    if (outside)
        *outside = out;
    return index;
}

void Paint(HWND handle)
{
    Window* w = Find(handle);
    auto* s = StateOf<ListState>(handle);
    if (!w || !s)
        return;
    ControlPaint paint(handle);
    if (!paint)
        return;
    HDC dc = paint.dc;
    const RECT rc = paint.client;
    HBRUSH bg = ControlColor(handle, dc, WM_CTLCOLORLISTBOX);
    // Read after ControlColor, since a handler of the colour message may set the text colour in
    // the device context.
    COLORREF text = GetTextColor(dc);
    bool enabled = IsEnabledInTree(w);
    if (bg)
        FillRect(dc, &rc, bg);
    int h = ItemHeight(handle, s);
    SetBkMode(dc, TRANSPARENT);
    int n = static_cast<int>(s->items.size());
    // The step adds the height of the row just drawn, because the body sets h before y advances.
    for (int i = s->top, y = 0; i < n; y += h, ++i) {
        h = HeightOf(handle, s, i);
        // Only rows that start below the client area are skipped, so a partly visible last row is
        // still drawn.
        if (y >= rc.bottom)
            break;
        RECT r{rc.left, y, rc.right, y + h};
        const Item& it = s->items[static_cast<size_t>(i)];
        bool selected = Multiple(w) ? it.selected : i == s->cur;
        bool focus = s->focused && i == s->caret;
        // The owner draws the whole row, selection and focus included, guided by the state flags.
        if (OwnerDraw(w)) {
            DRAWITEMSTRUCT dis{ODT_LISTBOX, static_cast<UINT>(w->id), static_cast<UINT>(i), ODA_DRAWENTIRE,
                               (selected ? ODS_SELECTED : 0u) | (focus ? ODS_FOCUS : 0u) | (enabled ? 0u : ODS_DISABLED),
                               handle, dc, r, it.data};
            SendOwnerMessage(handle, WM_DRAWITEM, w->id, &dis);
            continue;
        }
        // Selection wins over the disabled state: a selected row in a disabled list keeps the
        // highlight text colour.
        COLORREF color = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : enabled ? text : GetSysColor(COLOR_GRAYTEXT);
        DrawListRow(dc, r, it.text.c_str(), selected, focus, color, (w->style & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0u);
    }
}

void Key(HWND handle, WPARAM vk)
{
    Window* w = Find(handle);
    auto* s = StateOf<ListState>(handle);
    if (!w || !s || s->items.empty())
        return;
    int n = static_cast<int>(s->items.size());
    // This is -1 when nothing is selected or focused yet; the cases below then move to the first
    // item or count from it.
    int from = Multiple(w) ? s->caret : s->cur;
    int page = Visible(handle, s);
    int to = from;
    switch (vk) {
    case VK_UP: to = from <= 0 ? 0 : from - 1; break;
    case VK_DOWN: to = from < 0 ? 0 : std::min(n - 1, from + 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    // Paging moves one row less than a page so that a row of context remains. With a page of 6,
    // item 10 goes to 5 here and to 15 with VK_NEXT.
    case VK_PRIOR: to = std::max(0, from - page + 1); break;
    case VK_NEXT: to = std::min(n - 1, std::max(0, from) + page - 1); break;
    case VK_SPACE:
        if (Multiple(w) && s->caret >= 0)
            Choose(handle, s->caret, true, true);
        return;
    case VK_RETURN:
        if (s->combo)
            SendMessageA(s->combo, kComboListChose, static_cast<WPARAM>(s->cur), 2);
        return;
    case VK_ESCAPE:
        if (s->combo)
            SendMessageA(s->combo, kComboListChose, static_cast<WPARAM>(-1), 3);
        return;
    default:
        return;
    }
    // In this style movement must not alter the selection, so only the caret moves and Space flips
    // the item under it. An extended list goes on to Choose and selects the target alone.
    if (Multiple(w) && (w->style & LBS_MULTIPLESEL)) {
        s->caret = to;
        ShowItem(handle, s, to);
        Refresh(handle, s);
        return;
    }
    Choose(handle, to, false, true);
}

LRESULT ListBoxProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleFontMessage(handle, message, wParam, lParam, &result)) {
        // The row height may come from the font, so the clamp, the bar and the picture all have to
        // be renewed.
        if (message == WM_SETFONT)
            if (auto* s = StateOf<ListState>(handle))
                Refresh(handle, s);
        return result;
    }
    Window* w = Find(handle);
    auto* s = StateOf<ListState>(handle);
    switch (message) {
    // The state is created here, ahead of WM_CREATE and the messages that depend on it.
    case WM_NCCREATE:
        s = MakeState<ListState>(handle);
        if (w && s)
            s->scrolls = (w->style & WS_VSCROLL) != 0;
        // A bordered child gets the sunken client edge in place of the thin border.
        if (w && (w->style & WS_BORDER) && (w->style & WS_CHILD)) {
            w->style &= ~WS_BORDER;
            w->exStyle |= WS_EX_CLIENTEDGE;
        }
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_CREATE:
        // Rows of fixed height are measured once, at creation, whereas Insert asks for each item
        // of a variable list. An answer outside 1 to 255 is ignored and the font height stays in
        // use.
        if (w && s && OwnerDraw(w) && (w->style & LBS_OWNERDRAWFIXED)) {
            MEASUREITEMSTRUCT mis{ODT_LISTBOX, static_cast<UINT>(w->id), 0, 0, static_cast<UINT>(ItemHeight(handle, s)), 0};
            SendOwnerMessage(handle, WM_MEASUREITEM, w->id, &mis);
            if (mis.itemHeight > 0 && mis.itemHeight < 256)
                s->itemHeight = static_cast<int>(mis.itemHeight);
        }
        if (s)
            UpdateScroll(handle, s);
        return 0;
    case WM_SIZE:
        if (s)
            Refresh(handle, s);
        return 0;
    case WM_PAINT:
        Paint(handle);
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the background itself, so claiming the erase is done avoids flicker.
        return 1;
    case WM_ENABLE:
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        // Without these flags a dialog would use the arrow keys to move between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        if (s) {
            s->focused = true;
            // Gives the focus rectangle a place to appear: the selected item, or the first one if
            // none is selected.
            if (s->caret < 0 && !s->items.empty())
                s->caret = std::max(0, s->cur);
            InvalidateRect(handle, nullptr, FALSE);
        }
        Notify(handle, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (s) {
            s->focused = false;
            InvalidateRect(handle, nullptr, FALSE);
        }
        Notify(handle, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!s)
            return 0;
        // A dropped list does not take the focus when clicked.
        if (!s->combo)
            SetFocus(handle);
        // Changing the focus runs other handlers, which may destroy this window.
        if (!(s = StateOf<ListState>(handle)))
            return 0;
        bool outside = false;
        int i = IndexAt(handle, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
        if (s->combo && outside) {
            SendMessageA(s->combo, kComboListChose, static_cast<WPARAM>(-1), 3);
            return 0;
        }
        if (i >= 0 && !outside)
            Choose(handle, i, (wParam & MK_CONTROL) != 0, true);
        if (!(s = StateOf<ListState>(handle)))
            return 0;
        s->tracking = !s->combo;
        // The double click is reported after Choose, so the receiver already sees the clicked item
        // as selected.
        if (message == WM_LBUTTONDBLCLK && i >= 0 && !outside)
            Notify(handle, LBN_DBLCLK);
        else if (!s->combo)
            SetCapture(handle);
        return 0;
    }
    case WM_MOUSEMOVE:
        // A dropped list follows the pointer with no button held; a standalone list does so only
        // during a drag.
        if (s && (s->tracking || s->combo) && w && !Multiple(w)) {
            bool outside = false;
            int i = IndexAt(handle, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
            // Hovering in a dropped list moves the highlight silently; the combo box hears of it
            // when the button is released.
            if (!outside && i >= 0 && i != s->cur)
                Choose(handle, i, false, !s->combo);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s && s->combo) {
            bool outside = false;
            int i = IndexAt(handle, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
            if (!outside && i >= 0)
                SendMessageA(s->combo, kComboListChose, static_cast<WPARAM>(i), 2);
            return 0;
        }
        if (s && s->tracking) {
            s->tracking = false;
            // The capture may have passed to another window meanwhile, and that one must keep it.
            if (GetCapture() == handle)
                ReleaseCapture();
        }
        return 0;
    case WM_KEYDOWN:
        Key(handle, wParam);
        return 0;
    case WM_CHAR:
        // Typing a character selects an item whose text starts with it; control characters and the
        // space are left out, as Space has its own meaning in Key.
        if (s && w && HasStrings(w) && wParam > ' ') {
            char text[2] = {static_cast<char>(wParam), 0};
            int from = Multiple(w) ? s->caret : s->cur;
            int i = FindItem(w, s, from, text, false);
            if (i >= 0)
                Choose(handle, i, false, true);
        }
        return 0;
    case WM_VSCROLL: {
        if (!s)
            return 0;
        int page = Visible(handle, s);
        switch (LOWORD(wParam)) {
        // The steps may push top below 0 or past the end; Refresh brings it back into range, which
        // is also how SB_BOTTOM lands on the last page.
        case SB_LINEUP: --s->top; break;
        case SB_LINEDOWN: ++s->top; break;
        case SB_PAGEUP: s->top -= page; break;
        case SB_PAGEDOWN: s->top += page; break;
        case SB_THUMBTRACK:
        // The position comes in 16 bits, which is enough because Insert stops at 32767 items.
        case SB_THUMBPOSITION: s->top = HIWORD(wParam); break;
        case SB_TOP: s->top = 0; break;
        case SB_BOTTOM: s->top = static_cast<int>(s->items.size()); break;
        default: return 0;
        }
        Refresh(handle, s);
        return 0;
    }
    case LB_ADDSTRING:
        if (!s || !w)
            return LB_ERR;
        return Insert(handle, s, SortedPosition(w, s, reinterpret_cast<const char*>(lParam)),
                      reinterpret_cast<const char*>(lParam), 0);
    case LB_INSERTSTRING:
        if (!s)
            return LB_ERR;
        // The comparison is signed so that -1 passes and means append, as does an index equal to
        // the count. The sort order is not applied here.
        if (static_cast<int>(wParam) > static_cast<int>(s->items.size()))
            return LB_ERR;
        return Insert(handle, s, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam), 0);
    case LB_DELETESTRING: {
        if (!s || wParam >= s->items.size())
            return LB_ERR;
        int i = static_cast<int>(wParam);
        // Copied before the erase because WM_DELETEITEM still has to carry its data.
        Item item = s->items[static_cast<size_t>(i)];
        s->items.erase(s->items.begin() + i);
        // Deleting the selected item leaves no selection rather than passing it to a neighbour; a
        // selection further down moves up with its item.
        if (s->cur == i)
            s->cur = -1;
        else if (s->cur > i)
            --s->cur;
        if (s->caret >= static_cast<int>(s->items.size()))
            s->caret = static_cast<int>(s->items.size()) - 1;
        if (w && OwnerDraw(w) && !HasStrings(w)) {
            DELETEITEMSTRUCT dis{ODT_LISTBOX, static_cast<UINT>(w->id), static_cast<UINT>(i), handle, item.data};
            SendOwnerMessage(handle, WM_DELETEITEM, w->id, &dis);
        }
        Refresh(handle, s);
        return static_cast<LRESULT>(s->items.size());
    }
    case LB_RESETCONTENT:
        if (s) {
            s->items.clear();
            s->cur = s->caret = s->anchor = -1;
            s->top = 0;
            Refresh(handle, s);
        }
        return 0;
    case LB_GETCOUNT:
        return s ? static_cast<LRESULT>(s->items.size()) : 0;
    case LB_GETCURSEL:
        if (!s || !w)
            return LB_ERR;
        return Multiple(w) ? s->caret : s->cur;
    case LB_SETCURSEL:
        if (!s || !w || Multiple(w))
            return LB_ERR;
        // An index of -1 is the way to clear the selection, and it returns LB_ERR even though the
        // clearing succeeded.
        if (static_cast<int>(wParam) < 0 || wParam >= s->items.size()) {
            s->cur = -1;
            Refresh(handle, s);
            return LB_ERR;
        }
        s->cur = s->caret = static_cast<int>(wParam);
        ShowItem(handle, s, s->cur);
        Refresh(handle, s);
        return s->cur;
    case LB_GETSEL:
        if (!s || !w || wParam >= s->items.size())
            return LB_ERR;
        return Multiple(w) ? s->items[wParam].selected : static_cast<int>(wParam) == s->cur;
    case LB_SETSEL: {
        if (!s || !w || !Multiple(w))
            return LB_ERR;
        // Narrowing to 32 bits lets -1, which addresses all items, be recognised even if the upper
        // half of a 64-bit lParam is not sign-extended.
        int i = static_cast<int>(static_cast<LONG>(lParam));
        if (i == -1) {
            for (Item& it : s->items)
                it.selected = wParam != 0;
        } else if (i >= 0 && i < static_cast<int>(s->items.size())) {
            s->items[static_cast<size_t>(i)].selected = wParam != 0;
            s->caret = i;
        } else {
            return LB_ERR;
        }
        Refresh(handle, s);
        return 0;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
        if (!s || !w || !Multiple(w))
            return LB_ERR;
        // LB_SELITEMRANGE packs both ends into lParam and uses wParam as the on or off switch; the
        // other message passes one end in each parameter.
        int a = message == LB_SELITEMRANGE ? LOWORD(lParam) : static_cast<int>(wParam);
        int b = message == LB_SELITEMRANGE ? HIWORD(lParam) : static_cast<int>(lParam);
        bool on = message == LB_SELITEMRANGE ? wParam != 0 : true;
        for (int i = std::min(a, b); i <= std::max(a, b) && i < static_cast<int>(s->items.size()); ++i)
            if (i >= 0)
                s->items[static_cast<size_t>(i)].selected = on;
        Refresh(handle, s);
        return 0;
    }
    case LB_GETSELCOUNT: {
        if (!s || !w || !Multiple(w))
            return LB_ERR;
        return std::count_if(s->items.begin(), s->items.end(), [](const Item& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
        if (!s || !w || !Multiple(w) || !lParam)
            return LB_ERR;
        int* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // wParam is the capacity of the caller's array, so the copy stops there even if more items
        // are selected. Indexes come out in ascending order.
        for (size_t i = 0; i < s->items.size() && n < static_cast<int>(wParam); ++i)
            if (s->items[i].selected)
                out[n++] = static_cast<int>(i);
        return n;
    }
    case LB_GETTEXT:
        if (!s || !w || wParam >= s->items.size() || !lParam)
            return LB_ERR;
        // Without strings the caller's buffer receives the item data, so it must hold a ULONG_PTR.
        if (!HasStrings(w)) {
            *reinterpret_cast<ULONG_PTR*>(lParam) = s->items[wParam].data;
            return sizeof(ULONG_PTR);
        }
        return CopyItemText(s->items[wParam].text, lParam);
    case LB_GETTEXTLEN:
        if (!s || !w || wParam >= s->items.size())
            return LB_ERR;
        return HasStrings(w) ? static_cast<LRESULT>(s->items[wParam].text.size()) : sizeof(ULONG_PTR);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        if (!s || !w)
            return LB_ERR;
        return FindItem(w, s, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam), message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        if (!s || !w)
            return LB_ERR;
        int i = FindItem(w, s, static_cast<int>(wParam), reinterpret_cast<const char*>(lParam), false);
        // The selection and caret move as for a user's choice, but no notification is sent.
        if (i >= 0)
            Choose(handle, i, false, false);
        return i;
    }
    case LB_GETITEMDATA:
        if (!s || wParam >= s->items.size())
            return LB_ERR;
        return static_cast<LRESULT>(s->items[wParam].data);
    case LB_SETITEMDATA:
        if (!s || wParam >= s->items.size())
            return LB_ERR;
        s->items[wParam].data = static_cast<ULONG_PTR>(lParam);
        return 0;
    case LB_GETTOPINDEX:
        return s ? s->top : 0;
    case LB_SETTOPINDEX:
        // Index 0 is accepted even for an empty list.
        if (!s || wParam >= std::max<size_t>(s->items.size(), 1))
            return LB_ERR;
        // The clamp may settle on less than was asked: with 20 items of equal height and 6
        // visible, a request for 18 ends at 14.
        s->top = static_cast<int>(wParam);
        Refresh(handle, s);
        return 0;
    case LB_GETITEMHEIGHT:
        if (!s)
            return LB_ERR;
        if (Variable(handle) && !s->items.empty())
            return wParam < s->items.size() ? HeightOf(handle, s, static_cast<int>(wParam)) : LB_ERR;
        return ItemHeight(handle, s);
    case LB_SETITEMHEIGHT:
        if (!s || LOWORD(lParam) == 0 || LOWORD(lParam) > 255)
            return LB_ERR;
        if (Variable(handle)) {
            // A variable list sets the height of one item.
            if (wParam >= s->items.size())
                return LB_ERR;
            s->items[wParam].height = LOWORD(lParam);
        } else {
            s->itemHeight = LOWORD(lParam);
        }
        Refresh(handle, s);
        return 0;
    case LB_GETITEMRECT: {
        if (!s || !lParam || wParam >= std::max<size_t>(s->items.size(), 1))
            return LB_ERR;
        RECT rc;
        GetClientRect(handle, &rc);
        int i = static_cast<int>(wParam);
        // The rectangle is given even for items scrolled out of view, with y negative above the
        // first shown row.
        int y = TopOf(handle, s, i);
        *reinterpret_cast<RECT*>(lParam) = RECT{rc.left, y, rc.right, y + HeightOf(handle, s, i)};
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        if (!s)
            return MAKELONG(0, 1);
        bool outside = false;
        int i = IndexAt(handle, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
        // The low word is the index and the high word is 1 for a point outside. An empty list
        // answers index 0 with outside set.
        return MAKELONG(static_cast<WORD>(std::max(0, i)), outside ? 1 : 0);
    }
    case LB_SETCARETINDEX:
        if (!s || wParam >= s->items.size())
            return LB_ERR;
        s->caret = static_cast<int>(wParam);
        ShowItem(handle, s, s->caret);
        Refresh(handle, s);
        return 0;
    case LB_GETCARETINDEX:
        return s ? s->caret : LB_ERR;
    case LB_SETANCHORINDEX:
        if (s)
            s->anchor = static_cast<int>(wParam);
        return 0;
    case LB_GETANCHORINDEX:
        return s ? s->anchor : LB_ERR;
    case LB_SETHORIZONTALEXTENT:
        if (s)
            s->extent = static_cast<int>(wParam);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return s ? s->extent : 0;
    case LB_INITSTORAGE:
        return s ? static_cast<LRESULT>(s->items.size() + wParam) : LB_ERR;
    case LB_SETTABSTOPS:
        return TRUE;
    case WM_USER + 0x201:  // attaches a dropped list to its combo box
        if (s)
            s->combo = reinterpret_cast<HWND>(lParam);
        return 0;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

}  // namespace

void RegisterListBoxClass()
{
    // Both classes share one procedure; a list acts as a dropped one once a combo box is attached
    // by message, not because of its class name. CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to
    // arrive.
    RegisterPredefinedClass("LISTBOX", ListBoxProc, CS_DBLCLKS | CS_PARENTDC, LoadCursorA(nullptr, IDC_ARROW), nullptr);
    RegisterPredefinedClass("ComboLBox", ListBoxProc, CS_DBLCLKS | CS_SAVEBITS, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

}  // namespace tkx::ui::detail
