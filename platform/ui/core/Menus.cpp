// Menus: menu objects, menus from templates, the menu bar in a frame, popup-menu windows, and the
// menu loop that chooses a command by keyboard or mouse (WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>

#include "platform/ui/core/MenuTracking.h"
#include "platform/ui/core/ModalLoop.h"
#include "platform/ui/core/WindowInternal.h"

namespace tkx::ui::detail {

namespace {

// Menus are kept in a map from handle to item list, and the same layout functions serve painting,
// hit testing and placing of bars and popups. TrackMenuBar and TrackPopupMenu set up a Tracker on
// their stack and hand it to RunTracker, which routes input to HandleKey, HandleChar and
// HandleMouse. These move the selection, open popups as levels, and end in Choose, which stores
// the command and stops the loop; the starting function then posts or returns it. The owner is
// notified by sent messages throughout, so its code can change or destroy menus and windows
// between steps, and menus are looked up by handle again.
struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    HMENU sub = nullptr;
    std::string text;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
    int defaultItem = -1;
};

// Allocated once and not deleted, so menus stay usable while other static objects are destroyed at
// exit.
std::map<HMENU, std::unique_ptr<Menu>>& Menus()
{
    static auto* menus = new std::map<HMENU, std::unique_ptr<Menu>>;
    return *menus;
}

// Handles go 0x5100, 0x5110 and so on and are not reused, so the handle of a destroyed menu finds
// nothing rather than a newer menu.
uintptr_t nextMenu = 0x5100;

// Null for a null, unknown or destroyed handle; callers use this as their validity test.
Menu* Get(HMENU h)
{
    auto it = Menus().find(h);
    return it == Menus().end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup)
{
    HMENU h = reinterpret_cast<HMENU>(nextMenu);
    nextMenu += 0x10;
    auto m = std::make_unique<Menu>();
    m->popup = popup;
    Menus()[h] = std::move(m);
    return h;
}

// The bits an item stores. How it was addressed, such as MF_BYPOSITION, is left out.
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBREAK |
                             MF_MENUBARBREAK | MF_HELP | MF_HILITE | MF_DEFAULT | MF_OWNERDRAW | MF_BITMAP;

// The menu and index of an item, by position or (searching popups too) by command.
bool Locate(HMENU handle, UINT item, UINT flags, HMENU* where, int* index, int depth = 0)
{
    // The depth limit ends the search when menus contain each other in a circle.
    Menu* m = Get(handle);
    if (!m || depth > 32)
        return false;
    // A position counts in the given menu alone; popups are not entered.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return false;
        *where = handle;
        *index = static_cast<int>(item);
        return true;
    }
    // The menu's own commands are checked before any popup is entered, so a direct item wins over
    // one with the same id in a submenu.
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
            *where = handle;
            *index = static_cast<int>(i);
            return true;
        }
    }
    for (size_t i = 0; i < m->items.size(); ++i)
        if ((m->items[i].flags & MF_POPUP) && Locate(m->items[i].sub, item, flags, where, index, depth + 1))
            return true;
    return false;
}

MenuItem* ItemAt(HMENU handle, UINT item, UINT flags)
{
    HMENU where = nullptr;
    int index = -1;
    if (!Locate(handle, item, flags, &where, &index))
        return nullptr;
    // The pointer leads into the menu's vector and is good only until items are inserted or
    // removed.
    return &Get(where)->items[static_cast<size_t>(index)];
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuItem it;
    it.flags = flags & kStateFlags;
    if (flags & MF_POPUP) {
        it.sub = reinterpret_cast<HMENU>(idOrPopup);
        // A popup item stores its handle in sub and leaves id at 0.
        if (Menu* sub = Get(it.sub))
            sub->popup = true;
    } else if (!(flags & MF_SEPARATOR)) {
        it.id = idOrPopup;
    }
    // For bitmap and owner-drawn items the text argument need not be a string, so it is not read.
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text)
        it.text = text;
    return it;
}

void DestroyTreeOf(HMENU handle, int depth)
{
    auto it = Menus().find(handle);
    if (it == Menus().end() || depth > 32)
        return;
    // Taken out of the map before its submenus are visited, so a circle of menus meets a missing
    // handle and stops.
    std::unique_ptr<Menu> m = std::move(it->second);
    Menus().erase(it);
    for (MenuItem& item : m->items)
        if (item.flags & MF_POPUP)
            DestroyTreeOf(item.sub, depth + 1);
}

// A text's two halves: before the tab (with its '&' mnemonic) and the accelerator text.
std::string LabelOf(const std::string& text)
{
    size_t tab = text.find('\t');
    return tab == std::string::npos ? text : text.substr(0, tab);
}
// For a text of "&Open", a tab and "Ctrl+O" this gives "Ctrl+O" and LabelOf gives "&Open". Without
// a tab it is empty.
std::string AccelOf(const std::string& text)
{
    size_t tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}
// The letter after the first single '&', in lower case, or 0 if there is none: "Save &As" gives
// 'a'. A doubled '&' is a literal one and is stepped over.
char MnemonicOf(const std::string& text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&') {
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
        }
    return 0;
}
// The text as it appears on screen: "&File" becomes "File" and "R&&D" becomes "R&D". A lone '&' at
// the very end stays.
std::string Plain(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

HDC MeasureDC()
{
    // One memory DC with the UI font is made on first use and kept, so text can be measured
    // without a window.
    static HDC dc = [] {
        HDC d = CreateCompatibleDC(nullptr);
        SelectObject(d, UiFont());
        return d;
    }();
    return dc;
}

int Width(const std::string& text)
{
    SIZE s{0, 0};
    // Measured without the mnemonic marks, which take no room when drawn.
    std::string p = Plain(text);
    GetTextExtentPoint32A(MeasureDC(), p.c_str(), static_cast<int>(p.size()), &s);
    return s.cx;
}

// ---- Menu bar layout ------------------------------------------------------------------------

constexpr int kBarPadding = 7;

// Item rectangles of a menu bar of the given width, relative to the bar's top-left corner.
std::vector<RECT> LayoutBar(HMENU menu, int width)
{
    std::vector<RECT> out;
    Menu* m = Get(menu);
    if (!m)
        return out;
    // Items run left to right and wrap. With width 100, row height 19 and three items of 40, the
    // third would end at 120 and so starts at (0,19).
    int row = GetSystemMetrics(SM_CYMENU);
    int x = 0, y = 0;
    int helpIndex = -1;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        int w = (it.flags & MF_SEPARATOR) ? 6 : Width(LabelOf(it.text)) + 2 * kBarPadding;
        if ((x > 0 && x + w > width) || (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK))) {
            // A break moves down only if the row already holds something, so no empty row arises
            // and an item wider than the bar gets a row of its own.
            if (x > 0) {
                x = 0;
                y += row;
            }
        }
        if (it.flags & MF_HELP)
            helpIndex = static_cast<int>(i);
        // The rectangle stops one pixel above the end of the row.
        out.push_back(RECT{x, y, x + w, y + row - 1});
        x += w;
    }
    // The help item and those after it stand at the right end of their row.
    if (helpIndex >= 0) {
        // The shift is measured from the last item and applied to its row alone: with width 300
        // and the last item ending at 220, the group moves 80 to the right.
        int shift = width - out.back().right;
        if (shift > 0)
            for (size_t i = static_cast<size_t>(helpIndex); i < out.size(); ++i)
                if (out[i].top == out.back().top)
                    OffsetRect(&out[i], shift, 0);
    }
    return out;
}

// ---- The menu loop ---------------------------------------------------------------------------

struct Level {
    HMENU menu = nullptr;
    HWND window = nullptr;
    // The index of the highlighted item, -1 for none.
    int selected = -1;
};

// The state of one run of the menu loop. Popup windows hold a pointer to it, so they must be
// destroyed before it goes out of scope; RunTracker does this at its end.
struct Tracker {
    HWND owner = nullptr;
    HMENU bar = nullptr;   // the menu bar, or null for a popup menu
    // The highlighted item of the bar; it stays set while no popup is open.
    int barItem = -1;
    // The open popups, outermost first; the last is the one the keyboard works on.
    std::vector<Level> levels;
    // The chosen command. 0 means none, so an item with id 0 ends the loop without a command.
    UINT result = 0;
    bool done = false;
    // False for TPM_NONOTIFY; Notify then sends nothing.
    bool notify = true;
};

// Set while RunTracker runs. A second menu loop is refused as long as it is not null, and code
// outside the loop reaches the open menu through it.
Tracker* current = nullptr;

// What a popup window knows of its menu. It is created empty in WM_NCCREATE and filled by
// OpenPopup once the window exists, so menu is null during creation.
struct PopupState : WindowState {
    HMENU menu = nullptr;
    Tracker* tracker = nullptr;
    int level = 0;
};

constexpr int kEdge = 3;          // the popup's raised border
constexpr int kCheckColumn = 18;  // check marks on the left
constexpr int kArrowColumn = 18;  // submenu arrows on the right

int ItemHeight(const MenuItem& it) { return (it.flags & MF_SEPARATOR) ? 9 : GetSystemMetrics(SM_CYMENU) - 1; }

// Item rectangles inside a popup window (client coordinates) and its size.
std::vector<RECT> LayoutPopup(HMENU menu, SIZE* size)
{
    std::vector<RECT> out;
    Menu* m = Get(menu);
    int textWidth = 0, accelWidth = 0, height = 0;
    if (m)
        for (const MenuItem& it : m->items) {
            textWidth = std::max(textWidth, Width(LabelOf(it.text)));
            accelWidth = std::max(accelWidth, Width(AccelOf(it.text)));
            height += ItemHeight(it);
        }
    // With labels up to 60 wide and accelerators up to 40, the width is 18 + 60 + 16 + 40 + 18 =
    // 152; the gap of 16 falls away when no item has an accelerator.
    int width = kCheckColumn + textWidth + (accelWidth ? 16 + accelWidth : 0) + kArrowColumn;
    int y = kEdge;
    if (m)
        for (const MenuItem& it : m->items) {
            out.push_back(RECT{kEdge, y, kEdge + width, y + ItemHeight(it)});
            y += ItemHeight(it);
        }
    // The edge is added on both sides, so 152 becomes 158. An empty or missing menu still gets a
    // height of 4 + 6 = 10.
    if (size)
        *size = SIZE{width + 2 * kEdge, std::max(height, 4) + 2 * kEdge};
    return out;
}

int AccelColumn(HMENU menu)
{
    Menu* m = Get(menu);
    int textWidth = 0;
    if (m)
        for (const MenuItem& it : m->items)
            textWidth = std::max(textWidth, Width(LabelOf(it.text)));
    // Must agree with the width computed in LayoutPopup: with labels up to 60 the accelerators
    // start at 3 + 18 + 60 + 16 = 97.
    return kEdge + kCheckColumn + textWidth + 16;
}

void PaintPopup(HWND handle)
{
    auto* st = dynamic_cast<PopupState*>(Find(handle) ? Find(handle)->state.get() : nullptr);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(handle, &ps);
    if (!dc)
        return;
    RECT rc;
    GetClientRect(handle, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_MENU));
    RECT edge = rc;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    Menu* m = st ? Get(st->menu) : nullptr;
    if (!m) {
        // Each successful BeginPaint needs its EndPaint, also when there is no menu to draw.
        EndPaint(handle, &ps);
        return;
    }
    int selected = -1;
    // The selection is kept in the tracker, not in the window. The level may not be in the list
    // yet while the popup is being created, hence the bound.
    if (st->tracker && st->level < static_cast<int>(st->tracker->levels.size()))
        selected = st->tracker->levels[static_cast<size_t>(st->level)].selected;
    std::vector<RECT> rects = LayoutPopup(st->menu, nullptr);
    int accelX = AccelColumn(st->menu);
    HGDIOBJ oldFont = SelectObject(dc, UiFont());
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < m->items.size() && i < rects.size(); ++i) {
        const MenuItem& it = m->items[i];
        RECT r = rects[i];
        if (it.flags & MF_SEPARATOR) {
            RECT line{r.left + 1, r.top + 4, r.right - 1, r.top + 6};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
            continue;
        }
        bool grayed = (it.flags & MF_GRAYED) != 0;
        bool hot = static_cast<int>(i) == selected;
        if (hot)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        COLORREF text = hot ? GetSysColor(grayed ? COLOR_GRAYTEXT : COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_MENUTEXT);
        RECT label{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
        RECT accel{accelX, r.top, r.right - kArrowColumn, r.bottom};
        // Draws label and accelerator moved by d pixels. The accelerator is drawn with
        // DT_NOPREFIX, so an '&' in it shows as it is.
        auto draw = [&](COLORREF c, int d) {
            SetTextColor(dc, c);
            RECT a = label, b = accel;
            OffsetRect(&a, d, d);
            OffsetRect(&b, d, d);
            std::string l = LabelOf(it.text), k = AccelOf(it.text);
            DrawTextA(dc, l.c_str(), -1, &a, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            if (!k.empty())
                DrawTextA(dc, k.c_str(), -1, &b, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        };
        // The embossed look of a grayed item: a light copy one pixel down and right, then the gray
        // text over it. On the highlight color a single copy is drawn.
        if (grayed && !hot) {
            draw(GetSysColor(COLOR_3DHILIGHT), 1);
            draw(GetSysColor(COLOR_GRAYTEXT), 0);
        } else {
            draw(text, 0);
        }
        SetTextColor(dc, text);
        if (it.flags & MF_CHECKED) {
            RECT c{r.left, r.top, r.left + kCheckColumn, r.bottom};
            DrawFrameControl(dc, &c, DFC_MENU, DFCS_MENUCHECK);
        }
        if (it.flags & MF_POPUP) {
            RECT a{r.right - kArrowColumn, r.top, r.right, r.bottom};
            DrawFrameControl(dc, &a, DFC_MENU, DFCS_MENUARROW);
        }
    }
    SelectObject(dc, oldFont);
    EndPaint(handle, &ps);
}

LRESULT PopupProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        // The state has to be attached here, because OpenPopup casts it as soon as CreateWindowExA
        // returns.
        if (Window* w = Find(handle))
            w->state = std::make_unique<PopupState>();
        return DefWindowProcA(handle, message, wParam, lParam);
    case WM_PAINT:
        PaintPopup(handle);
        return 0;
    case WM_ERASEBKGND:
        // Reported as erased because PaintPopup fills the whole client area itself, which avoids
        // flicker.
        return 1;
    case WM_MOUSEACTIVATE:
        // Keeps the owner active when a popup is clicked.
        return MA_NOACTIVATE;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

// Sent, not posted: the owner has finished with the message when this returns, and may have
// altered menus, ended the loop or destroyed its window.
void Notify(Tracker& t, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (t.notify && IsWindow(t.owner))
        SendMessageA(t.owner, message, wParam, lParam);
}

void SendSelect(Tracker& t, HMENU menu, int index, bool mouse)
{
    Menu* m = Get(menu);
    if (!m || index < 0 || index >= static_cast<int>(m->items.size()))
        return;
    const MenuItem& it = m->items[static_cast<size_t>(index)];
    UINT flags = (it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR)) | MF_HILITE |
                 (mouse ? MF_MOUSESELECT : 0u);
    // A popup item has no command id and is reported by its position; a command is reported by its
    // id, cut to 16 bits.
    WORD id = (it.flags & MF_POPUP) ? static_cast<WORD>(index) : static_cast<WORD>(it.id);
    Notify(t, WM_MENUSELECT, MAKEWPARAM(id, static_cast<WORD>(flags)), reinterpret_cast<LPARAM>(menu));
}

void RedrawBar(Tracker& t)
{
    if (t.bar)
        if (Window* w = Find(t.owner))
            PaintFrame(w);
}

void CloseLevelsFrom(Tracker& t, size_t from)
{
    while (t.levels.size() > from) {
        HWND win = t.levels.back().window;
        // The level leaves the list before its window is destroyed, so code that runs during
        // destruction does not find it among the open ones.
        t.levels.pop_back();
        if (IsWindow(win))
            DestroyWindow(win);
    }
}

// Grayed and disabled items can be highlighted; acting on them is refused later, in Choose.
bool Selectable(const MenuItem& it) { return !(it.flags & MF_SEPARATOR); }

void SelectInLevel(Tracker& t, size_t level, int index, bool mouse)
{
    if (level >= t.levels.size())
        return;
    Level& l = t.levels[level];
    // Without this check each mouse move inside one item would repaint the popup and send
    // WM_MENUSELECT again.
    if (l.selected == index)
        return;
    // Stored before the redraw, since PaintPopup reads the selection from the tracker.
    l.selected = index;
    if (IsWindow(l.window))
        RedrawWindow(l.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Clearing the selection with -1 repaints but does not notify the owner.
    if (index >= 0)
        SendSelect(t, l.menu, index, mouse);
}

// Opens a popup as a new level, its top-left corner at a screen point (kept on the screen).
void OpenPopup(Tracker& t, HMENU menu, int indexInParent, POINT at, const RECT* avoid)
{
    // Sent before the popup is measured, so the owner can still add, gray or check items and the
    // size will fit.
    Notify(t, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(static_cast<WORD>(indexInParent), FALSE));
    // The handler may have ended the loop or destroyed this very menu.
    if (t.done || !Get(menu))
        return;
    SIZE size{};
    LayoutPopup(menu, &size);
    SIZE screen = Backend().ScreenSize();
    int x = at.x, y = at.y;
    // Past the right edge, a submenu flips to the left of its parent; other popups are pushed
    // back. On a screen 800 wide, a popup of 158 at x = 700 moves to 642.
    if (x + size.cx > screen.cx)
        x = avoid ? avoid->left - size.cx : screen.cx - size.cx;
    if (y + size.cy > screen.cy)
        y = avoid ? std::max<int>(0, avoid->top - size.cy) : screen.cy - size.cy;
    // Done last, so that a popup larger than the screen still shows its top-left corner.
    x = std::max(0, x);
    y = std::max(0, y);
    // Created without WS_VISIBLE: menu, tracker and level are filled in first and the window is
    // shown afterwards, so its first paint has something to draw.
    HWND win = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "#32768", "", WS_POPUP, x, y, size.cx, size.cy,
                               t.owner, nullptr, nullptr, nullptr);
    if (!win)
        return;
    if (auto* st = dynamic_cast<PopupState*>(Find(win)->state.get())) {
        st->menu = menu;
        st->tracker = &t;
        // Read before the push below, so it equals the index the new level is about to get.
        st->level = static_cast<int>(t.levels.size());
    }
    t.levels.push_back(Level{menu, win, -1});
    SetWindowPos(win, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    EmitTrace(TraceEvent{TraceKind::Menu, t.owner, "open", static_cast<long long>(indexInParent)});
}

RECT BarItemScreen(Tracker& t, int index)
{
    Window* w = Find(t.owner);
    // An owner that is gone, or an index out of range, gives an empty rectangle, in which PtInRect
    // finds no point.
    if (!w)
        return RECT{};
    FrameLayout f = LayoutFrame(w);
    std::vector<RECT> rects = LayoutBar(t.bar, f.menuBar.right - f.menuBar.left);
    if (index < 0 || index >= static_cast<int>(rects.size()))
        return RECT{};
    POINT o = WindowScreenOrigin(w);
    RECT r = rects[static_cast<size_t>(index)];
    OffsetRect(&r, o.x + f.menuBar.left, o.y + f.menuBar.top);
    return r;
}

void SelectBar(Tracker& t, int index, bool open)
{
    Menu* bar = Get(t.bar);
    if (!bar || index < 0 || index >= static_cast<int>(bar->items.size()))
        return;
    // Popups of the previous bar item go before the highlight moves, so two bar items are not open
    // together.
    CloseLevelsFrom(t, 0);
    if (t.barItem >= 0 && t.barItem < static_cast<int>(bar->items.size()))
        bar->items[static_cast<size_t>(t.barItem)].flags &= ~MF_HILITE;
    t.barItem = index;
    bar->items[static_cast<size_t>(index)].flags |= MF_HILITE;
    // The bar is painted from the MF_HILITE flags, so both flags have to be changed before this.
    RedrawBar(t);
    SendSelect(t, t.bar, index, false);
    const MenuItem& it = bar->items[static_cast<size_t>(index)];
    // A grayed or disabled popup item is highlighted and reported, but does not open.
    if (open && (it.flags & MF_POPUP) && !(it.flags & (MF_GRAYED | MF_DISABLED))) {
        RECT r = BarItemScreen(t, index);
        // The item's rectangle ends one pixel short of its row, so adding 1 puts the popup right
        // at the start of the next row.
        OpenPopup(t, it.sub, index, POINT{r.left, r.bottom + 1}, nullptr);
    }
}

// Steps around the menu past separators; -1 if there is nothing else. From -1 with step 1 it
// starts at item 0, and with five items, from 0 with step -1, it reaches item 4.
int NextSelectable(HMENU menu, int from, int step)
{
    Menu* m = Get(menu);
    if (!m || m->items.empty())
        return -1;
    int n = static_cast<int>(m->items.size());
    int i = from;
    for (int k = 0; k < n; ++k) {
        // The second addition of n keeps the index in range when the remainder of a negative
        // number is negative.
        i = ((i + step) % n + n) % n;
        if (Selectable(m->items[static_cast<size_t>(i)]))
            return i;
    }
    return -1;
}

// Acting on an item: a popup opens; an enabled command ends the loop with it.
void Choose(Tracker& t, size_t level, int index, bool byMouse)
{
    if (level >= t.levels.size())
        return;
    Menu* m = Get(t.levels[level].menu);
    if (!m || index < 0 || index >= static_cast<int>(m->items.size()))
        return;
    const MenuItem& it = m->items[static_cast<size_t>(index)];
    if (it.flags & MF_SEPARATOR)
        return;
    if (it.flags & (MF_GRAYED | MF_DISABLED)) {
        EmitTrace(TraceEvent{TraceKind::Menu, t.owner, "refused", static_cast<long long>(it.id)});
        // From the keyboard, a disabled item closes the menu without a command; a mouse click on
        // it leaves the menu open.
        if (!byMouse)
            t.done = true;
        return;
    }
    if (it.flags & MF_POPUP) {
        // A sibling's submenu may still be open at the next level and must make room first.
        CloseLevelsFrom(t, level + 1);
        RECT wr;
        GetWindowRect(t.levels[level].window, &wr);
        std::vector<RECT> rects = LayoutPopup(t.levels[level].menu, nullptr);
        RECT ir = rects[static_cast<size_t>(index)];
        OffsetRect(&ir, wr.left, wr.top);
        // Overlaps the parent by its border and starts one border higher, so the submenu's first
        // item lines up with the item that opened it. The parent's rectangle is what a flip to the
        // left avoids.
        OpenPopup(t, it.sub, index, POINT{wr.right - kEdge, ir.top - kEdge}, &wr);
        // Opened by keyboard, the submenu starts with its first item selected; by mouse, the
        // pointer will select. The size is checked because OpenPopup may have opened nothing.
        if (!byMouse && t.levels.size() > level + 1)
            SelectInLevel(t, level + 1, NextSelectable(it.sub, -1, 1), false);
        return;
    }
    // Nothing is sent yet: the command is passed on by whoever started the loop, after all popups
    // are closed.
    t.result = static_cast<UINT>(it.id);
    t.done = true;
    EmitTrace(TraceEvent{TraceKind::Menu, t.owner, "choose", static_cast<long long>(it.id)});
}

// The first item with this mnemonic, compared in lower case, or -1. Items sharing a letter with an
// earlier one are not reached.
int MnemonicIndex(HMENU menu, char c)
{
    Menu* m = Get(menu);
    if (!m)
        return -1;
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < m->items.size(); ++i)
        if (MnemonicOf(m->items[i].text) == c)
            return static_cast<int>(i);
    return -1;
}

// Where a screen point lies: a popup level and item, or a menu-bar item.
bool PopupItemAt(Tracker& t, POINT p, size_t* level, int* index)
{
    // Deepest level first, since a submenu overlaps the edge of its parent and lies above it.
    for (size_t l = t.levels.size(); l-- > 0;) {
        RECT wr;
        if (!GetWindowRect(t.levels[l].window, &wr) || !PtInRect(&wr, p))
            continue;
        *level = l;
        *index = -1;
        std::vector<RECT> rects = LayoutPopup(t.levels[l].menu, nullptr);
        POINT c{p.x - wr.left, p.y - wr.top};
        for (size_t i = 0; i < rects.size(); ++i)
            if (PtInRect(&rects[i], c))
                *index = static_cast<int>(i);
        // True with index -1 means the point is on the popup's border: inside the menu, but on no
        // item.
        return true;
    }
    return false;
}

int BarItemAtScreen(Tracker& t, POINT p)
{
    Menu* bar = Get(t.bar);
    // A popup menu has no bar, so there is no bar item to find.
    if (!bar)
        return -1;
    for (int i = 0; i < static_cast<int>(bar->items.size()); ++i) {
        RECT r = BarItemScreen(t, i);
        if (PtInRect(&r, p))
            return i;
    }
    return -1;
}

void HandleKey(Tracker& t, WPARAM vk)
{
    Menu* bar = Get(t.bar);
    size_t last = t.levels.empty() ? 0 : t.levels.size() - 1;
    switch (vk) {
    case VK_ESCAPE:
        // Escape closes one level. With a bar, closing the last popup leaves the bar active and a
        // further Escape ends the loop; a lone popup menu ends at once.
        if (!t.levels.empty() && (t.bar ? true : t.levels.size() > 1)) {
            CloseLevelsFrom(t, t.levels.size() - 1);
            if (t.bar && t.levels.empty())
                SendSelect(t, t.bar, t.barItem, false);
        } else {
            t.done = true;
        }
        return;
    case VK_MENU:
    case VK_F10:
        t.done = true;
        return;
    case VK_LEFT:
    case VK_RIGHT: {
        bool right = vk == VK_RIGHT;
        if (right && !t.levels.empty()) {
            Level& l = t.levels[last];
            Menu* m = Get(l.menu);
            // Right enters the submenu of the selected item; on a plain command it falls through
            // and moves along the bar.
            if (m && l.selected >= 0 && (m->items[static_cast<size_t>(l.selected)].flags & MF_POPUP)) {
                Choose(t, last, l.selected, false);
                return;
            }
        }
        // Left steps out of a submenu first; from the first level it moves along the bar.
        if (!right && t.levels.size() > 1) {
            CloseLevelsFrom(t, t.levels.size() - 1);
            return;
        }
        if (bar && !bar->items.empty()) {
            int n = static_cast<int>(bar->items.size());
            // Wraps at both ends: with four items, right from 3 gives 0 and left from 0 gives 3.
            // If a popup was open, the neighbour's opens too.
            int next = ((t.barItem + (right ? 1 : -1)) % n + n) % n;
            bool open = !t.levels.empty();
            SelectBar(t, next, open);
            if (open && !t.levels.empty())
                SelectInLevel(t, 0, NextSelectable(t.levels[0].menu, -1, 1), false);
        }
        return;
    }
    case VK_UP:
    case VK_DOWN: {
        if (t.levels.empty()) {
            // With just the bar highlighted, up and down open its popup and select the first item.
            if (bar && t.barItem >= 0) {
                SelectBar(t, t.barItem, true);
                if (!t.levels.empty())
                    SelectInLevel(t, 0, NextSelectable(t.levels[0].menu, -1, 1), false);
            }
            return;
        }
        Level& l = t.levels[last];
        // With nothing selected, up starts from 0 and wraps to the last item, while down starts
        // from -1 and reaches the first.
        SelectInLevel(t, last, NextSelectable(l.menu, l.selected < 0 && vk == VK_UP ? 0 : l.selected, vk == VK_UP ? -1 : 1),
                      false);
        return;
    }
    case VK_RETURN:
        if (t.levels.empty()) {
            if (bar && t.barItem >= 0) {
                SelectBar(t, t.barItem, true);
                if (!t.levels.empty())
                    SelectInLevel(t, 0, NextSelectable(t.levels[0].menu, -1, 1), false);
            }
            return;
        }
        if (t.levels[last].selected >= 0)
            Choose(t, last, t.levels[last].selected, false);
        else
            t.done = true;
        return;
    default:
        return;
    }
}

void HandleChar(Tracker& t, char c)
{
    if (t.levels.empty()) {
        // While no popup is open, letters pick from the bar; otherwise only the deepest popup is
        // searched.
        int i = MnemonicIndex(t.bar, c);
        if (i < 0) {
            MessageBeep(0);
            return;
        }
        SelectBar(t, i, true);
        if (!t.levels.empty())
            SelectInLevel(t, 0, NextSelectable(t.levels[0].menu, -1, 1), false);
        return;
    }
    size_t last = t.levels.size() - 1;
    int i = MnemonicIndex(t.levels[last].menu, c);
    if (i < 0) {
        MessageBeep(0);
        return;
    }
    // Selected before it is chosen, so the owner gets WM_MENUSELECT for the item as it would when
    // using the arrows.
    SelectInLevel(t, last, i, false);
    Choose(t, last, i, false);
}

void HandleMouse(Tracker& t, UINT message, POINT p)
{
    size_t level = 0;
    int index = -1;
    bool inPopup = PopupItemAt(t, p, &level, &index);
    // Popups are tested first, because one may cover part of the bar.
    int barIndex = inPopup ? -1 : BarItemAtScreen(t, p);
    bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
    bool up = message == WM_LBUTTONUP || message == WM_RBUTTONUP;
    if (message == WM_MOUSEMOVE) {
        if (inPopup) {
            // Moving to another item of an outer level closes the deeper ones; staying on the item
            // that opened them keeps them. With three levels open, a new item in level 0 closes
            // levels 1 and 2. Passing the full size closes nothing.
            CloseLevelsFrom(t, level + 1 < t.levels.size() && index != t.levels[level].selected ? level + 1 : t.levels.size());
            SelectInLevel(t, level, index, true);
        } else if (barIndex >= 0 && barIndex != t.barItem && !t.levels.empty()) {
            SelectBar(t, barIndex, true);
        }
        return;
    }
    if (down) {
        if (inPopup) {
            if (index >= 0) {
                SelectInLevel(t, level, index, true);
                Menu* m = Get(t.levels[level].menu);
                // A press opens a submenu at once, but merely selects a command; the command is
                // chosen when the button is released.
                if (m && (m->items[static_cast<size_t>(index)].flags & MF_POPUP))
                    Choose(t, level, index, true);
            }
        } else if (barIndex >= 0) {
            // A second click on the open bar item closes the menu.
            if (barIndex == t.barItem && !t.levels.empty())
                t.done = true;
            else
                SelectBar(t, barIndex, true);
        } else {
            t.done = true;  // a click elsewhere dismisses the menu
        }
        return;
    }
    // Releasing away from an item does nothing, so a menu opened by a press on the bar stays open
    // when the button comes up there.
    if (up && inPopup && index >= 0) {
        Menu* m = Get(t.levels[level].menu);
        if (m && !(m->items[static_cast<size_t>(index)].flags & MF_POPUP))
            Choose(t, level, index, true);
    }
}

// The loop itself: takes keyboard and mouse input for the menu, dispatches everything else.
UINT RunTracker(Tracker& t)
{
    Tracker* outer = current;
    current = &t;
    ++State().modalDepth;
    // With capture, mouse input anywhere goes to the owner as plain client messages, without hit
    // testing or activation. Clicks outside the menu thus reach this loop, which works with the
    // screen point.
    SetCapture(t.owner);
    while (!t.done) {
        MSG m;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            UiBackend& b = Backend();
            // With a user present the loop sleeps until input comes. Without one, the answerer is
            // asked about the innermost popup, or about the owner if none is open.
            if (b.HasUser()) {
                b.WaitForInput(0xFFFFFFFFu);
                continue;
            }
            HWND asked = t.levels.empty() ? t.owner : t.levels.back().window;
            if (AskModalAnswerer(asked) && !t.done)
                continue;
            // A popup menu nobody answers is dismissed; a menu bar simply runs out of input.
            if (!t.done && !t.bar)
                ReportUnanswered(t.owner, "[menu] no answer, the popup menu is dismissed");
            break;
        }
        if (m.message == WM_QUIT) {
            // Posted again so that the loop around this one sees it and ends as well.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        switch (m.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            HandleKey(t, m.wParam);
            continue;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // Releases are swallowed: the window that had the focus should not see the end of a
            // key press the menu used.
            continue;
        case WM_CHAR:
        case WM_SYSCHAR:
            HandleChar(t, static_cast<char>(m.wParam));
            continue;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
            // A double click counts as another press, so quick clicks work like slow ones.
            HandleMouse(t, m.message == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : m.message == WM_RBUTTONDBLCLK ? WM_RBUTTONDOWN : m.message,
                        m.pt);
            continue;
        default:
            break;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
        // A dispatched message may have destroyed the owner, and the menu has nobody to report to
        // then.
        if (!IsWindow(t.owner))
            break;
    }
    // Clean-up runs the same way for each way out of the loop. Popups go first because they point
    // to the tracker.
    CloseLevelsFrom(t, 0);
    if (Menu* bar = Get(t.bar))
        for (MenuItem& it : bar->items)
            it.flags &= ~MF_HILITE;
    // Painted after the highlights are cleared, so the bar returns to its normal look.
    RedrawBar(t);
    // Capture is released only if the owner still has it; another window may have taken it during
    // the loop.
    if (GetCapture() == t.owner)
        ReleaseCapture();
    // Flags of 0xFFFF with a null menu are the standard sign that the menu has closed, telling the
    // owner to clear its help text.
    Notify(t, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    Notify(t, WM_EXITMENULOOP, t.bar ? FALSE : TRUE, 0);
    --State().modalDepth;
    current = outer;
    return t.result;
}

}  // namespace

void RegisterMenuClasses()
{
    // Has to run before the first popup opens, since OpenPopup creates its windows by this class
    // name.
    RegisterPredefinedClass("#32768", PopupProc, CS_SAVEBITS, LoadCursorA(nullptr, IDC_ARROW), nullptr);
}

int MenuBarHeight(Window* w, int width)
{
    // At least 1, so a very narrow window still gets a layout, with one item per row.
    std::vector<RECT> rects = LayoutBar(w->menu, std::max(1, width));
    int row = GetSystemMetrics(SM_CYMENU);
    if (rects.empty())
        return row;
    // The last item is in the lowest row: two rows of 19 give 19 + 19 = 38. A menu without items
    // still takes one row.
    return rects.back().top + row;
}

void DrawMenuBarInto(HDC dc, Window* w, const RECT& bar)
{
    FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
    Menu* m = Get(w->menu);
    if (!m)
        return;
    std::vector<RECT> rects = LayoutBar(w->menu, bar.right - bar.left);
    HGDIOBJ oldFont = SelectObject(dc, UiFont());
    SetBkMode(dc, TRANSPARENT);
    // In a disabled window the whole bar is drawn gray, whatever the items' own flags say.
    bool windowEnabled = IsEnabledInTree(w);
    for (size_t i = 0; i < m->items.size() && i < rects.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (it.flags & MF_SEPARATOR)
            continue;
        RECT r = rects[i];
        OffsetRect(&r, bar.left, bar.top);
        // The highlight comes from the item's flag, so one set by HiliteMenuItem shows without a
        // menu loop.
        bool hot = (it.flags & MF_HILITE) != 0;
        bool grayed = (it.flags & MF_GRAYED) != 0 || !windowEnabled;
        if (hot)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        std::string label = LabelOf(it.text);
        if (grayed && !hot) {
            RECT s = r;
            OffsetRect(&s, 1, 1);
            SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
            DrawTextA(dc, label.c_str(), -1, &s, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        } else {
            SetTextColor(dc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        }
        DrawTextA(dc, label.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    SelectObject(dc, oldFont);
}

int MenuBarItemAt(Window* w, POINT screen)
{
    FrameLayout f = LayoutFrame(w);
    POINT o = WindowScreenOrigin(w);
    // From screen to bar coordinates, the system LayoutBar works in.
    POINT p{screen.x - o.x - f.menuBar.left, screen.y - o.y - f.menuBar.top};
    std::vector<RECT> rects = LayoutBar(w->menu, f.menuBar.right - f.menuBar.left);
    for (size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], p))
            return static_cast<int>(i);
    return -1;
}

void TrackMenuBar(Window* w, int item, bool byKeyboard, bool open)
{
    if (!w || !w->menu || current || !IsEnabledInTree(w) || item < 0)
        return;
    Menu* bar = Get(w->menu);
    if (!bar || bar->items.empty())
        return;
    Tracker t;
    t.owner = w->handle;
    t.bar = w->menu;
    HWND self = w->handle;
    SendMessageA(self, WM_ENTERMENULOOP, FALSE, 0);
    SendMessageA(self, WM_INITMENU, reinterpret_cast<WPARAM>(t.bar), 0);
    // The two messages above may have destroyed the window, replaced the menu's contents or
    // emptied it, so all is checked again before the loop starts.
    if (!IsWindow(self) || !(bar = Get(t.bar)) || bar->items.empty())
        return;
    // An index past the end is taken as the last item: 5 in a bar of three becomes 2.
    SelectBar(t, std::min<int>(item, static_cast<int>(bar->items.size()) - 1), open);
    if (open && byKeyboard && !t.levels.empty())
        SelectInLevel(t, 0, NextSelectable(t.levels[0].menu, -1, 1), false);
    UINT result = RunTracker(t);
    // Posted, so the owner handles the command after the loop has ended and the popups are gone.
    if (result && IsWindow(self))
        PostMessageA(self, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(result), 0), 0);
}

bool MenuCommandState(HMENU menu, UINT id, HMENU* popup, int* popupPos, UINT* state)
{
    HMENU where = nullptr;
    int index = -1;
    if (!Locate(menu, id, MF_BYCOMMAND, &where, &index))
        return false;
    if (state)
        *state = Get(where)->items[static_cast<size_t>(index)].flags;
    if (popup)
        *popup = where;
    if (popupPos) {
        // The position of `where` within its parent menu (searching from the top).
        *popupPos = -1;
        // Walks the popups from the top, looking for the one that holds the command. It stays at
        // -1 when the command sits directly in the given menu.
        std::vector<HMENU> stack{menu};
        while (!stack.empty()) {
            HMENU h = stack.back();
            stack.pop_back();
            Menu* m = Get(h);
            if (!m)
                continue;
            for (size_t i = 0; i < m->items.size(); ++i)
                if (m->items[i].flags & MF_POPUP) {
                    if (m->items[i].sub == where)
                        *popupPos = static_cast<int>(i);
                    stack.push_back(m->items[i].sub);
                }
        }
    }
    return true;
}

}  // namespace tkx::ui::detail

using namespace tkx::ui::detail;

namespace tkx::ui {

namespace {
HMENU BuildItems(HMENU menu, const std::vector<MenuItemTemplate>& items, int depth)
{
    // Templates nested too deeply fail as a whole: null passes up through each level, and the top
    // function destroys what was built.
    if (depth > 16)
        return nullptr;
    for (const MenuItemTemplate& t : items) {
        UINT flags = (t.grayed ? MF_GRAYED : 0u) | (t.inactive ? MF_DISABLED : 0u) | (t.checked ? MF_CHECKED : 0u) |
                     (t.menuBreak ? MF_MENUBREAK : 0u) | (t.menuBarBreak ? MF_MENUBARBREAK : 0u) |
                     (t.help ? MF_HELP : 0u);
        if (t.separator) {
            AppendMenuA(menu, MF_SEPARATOR | flags, 0, nullptr);
        } else if (t.popup) {
            HMENU sub = CreatePopupMenu();
            if (!BuildItems(sub, t.items, depth + 1)) {
                // Not attached to its parent yet, so destroying the parent would not free it.
                DestroyMenu(sub);
                return nullptr;
            }
            AppendMenuA(menu, MF_POPUP | MF_STRING | flags, reinterpret_cast<UINT_PTR>(sub), t.text.c_str());
        } else {
            AppendMenuA(menu, MF_STRING | flags, t.id, t.text.c_str());
        }
    }
    return menu;
}
}  // namespace

HMENU CreateMenuFromTemplate(const MenuTemplate& menu)
{
    HMENU m = CreateMenu();
    // Popups already attached are destroyed along with the menu.
    if (!BuildItems(m, menu.items, 0)) {
        DestroyMenu(m);
        return nullptr;
    }
    return m;
}

HMENU CreatePopupMenuFromTemplate(const MenuTemplate& menu)
{
    HMENU m = CreatePopupMenu();
    if (!BuildItems(m, menu.items, 0)) {
        DestroyMenu(m);
        return nullptr;
    }
    return m;
}

HMENU MenuOfPopupWindow(HWND window)
{
    Window* w = Find(window);
    // Null for windows of other kinds, whose state is not a PopupState, and for handles that no
    // longer exist.
    auto* st = w ? dynamic_cast<PopupState*>(w->state.get()) : nullptr;
    return st ? st->menu : nullptr;
}

bool ChooseTrackedMenuItem(UINT id)
{
    if (!current)
        return false;
    for (size_t l = 0; l < current->levels.size(); ++l) {
        Menu* m = Get(current->levels[l].menu);
        if (!m)
            continue;
        for (size_t i = 0; i < m->items.size(); ++i) {
            const MenuItem& it = m->items[i];
            // All open levels are searched, outermost first, but not submenus that are still
            // closed.
            if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == id) {
                if (it.flags & (MF_GRAYED | MF_DISABLED))
                    return false;
                // Goes through the same selection and choice as a click, so the owner sees the
                // usual messages. The result is true only if the loop was told to end.
                SelectInLevel(*current, l, static_cast<int>(i), true);
                Choose(*current, l, static_cast<int>(i), true);
                return current->done;
            }
        }
    }
    return false;
}

bool IsMenuTracking() { return current != nullptr; }

HWND MenuTrackingOwner() { return current ? current->owner : nullptr; }

}  // namespace tkx::ui

HMENU CreateMenu() { return NewMenu(false); }

HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu)
{
    if (!Get(menu))
        return FALSE;
    // Windows that use this menu as their bar let go of it first, so none keeps the handle of a
    // destroyed menu.
    for (auto& entry : State().windows)
        if (entry.second->menu == menu)
            entry.second->menu = nullptr;
    DestroyTreeOf(menu, 0);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return Get(menu) != nullptr; }

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    Menu* m = Get(menu);
    // A popup must exist and must not be the menu itself. Circles through several menus are left
    // to the depth limits.
    if (!m || ((flags & MF_POPUP) && (!Get(reinterpret_cast<HMENU>(idOrPopup)) || reinterpret_cast<HMENU>(idOrPopup) == menu)))
        return FALSE;
    if (m->items.size() >= 4096)
        return FALSE;
    m->items.push_back(MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    if (!Get(menu) || ((flags & MF_POPUP) && !Get(reinterpret_cast<HMENU>(idOrPopup))))
        return FALSE;
    HMENU where = menu;
    int index = -1;
    // Position 0xFFFFFFFF appends, and so does any position past the end. A command id that is not
    // found fails instead.
    if ((flags & MF_BYPOSITION) && position == 0xFFFFFFFFu) {
        index = static_cast<int>(Get(menu)->items.size());
    } else if (!Locate(menu, position, flags & MF_BYPOSITION, &where, &index)) {
        if (!(flags & MF_BYPOSITION))
            return FALSE;
        index = static_cast<int>(Get(menu)->items.size());
        where = menu;
    }
    Menu* m = Get(where);
    // Goes before the item found, in the menu where it was found, which for a command id may be a
    // submenu.
    m->items.insert(m->items.begin() + index, MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text));
    return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuItem* it = ItemAt(menu, position, flags & MF_BYPOSITION);
    if (!it)
        return FALSE;
    *it = MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    HMENU where = nullptr;
    int index = -1;
    if (!Locate(menu, position, flags & MF_BYPOSITION, &where, &index))
        return FALSE;
    Menu* m = Get(where);
    // The submenu of a removed item is not destroyed, so it can be attached elsewhere; DeleteMenu
    // destroys it.
    m->items.erase(m->items.begin() + index);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    HMENU where = nullptr;
    int index = -1;
    if (!Locate(menu, position, flags & MF_BYPOSITION, &where, &index))
        return FALSE;
    Menu* m = Get(where);
    // Copied before the erase, because the submenu handle is still needed afterwards.
    MenuItem item = m->items[static_cast<size_t>(index)];
    m->items.erase(m->items.begin() + index);
    if (item.flags & MF_POPUP)
        DestroyTreeOf(item.sub, 0);
    return TRUE;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = ItemAt(menu, item, flags & MF_BYPOSITION);
    if (!it)
        return 0xFFFFFFFFu;
    // The former state is returned, so a caller can restore it; 0xFFFFFFFF means no such item.
    // Flags of 0 enable the item.
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = ItemAt(menu, item, flags & MF_BYPOSITION);
    if (!it)
        return 0xFFFFFFFFu;
    DWORD old = it->flags & MF_CHECKED;
    // Only the check bit changes, and MF_UNCHECKED, being 0, clears it.
    it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    bool any = false;
    for (UINT i = first; i <= last; ++i) {
        MenuItem* it = ItemAt(menu, i, flags & MF_BYPOSITION);
        // Gaps in the range are allowed; the call fails only if no item of it exists.
        if (!it)
            continue;
        any = true;
        it->flags = (it->flags & ~MF_CHECKED) | (i == check ? MF_CHECKED : 0u);
        // At the largest value ++i would wrap to 0 and the loop condition would never become
        // false.
        if (i == 0xFFFFFFFFu)
            break;
    }
    return any ? TRUE : FALSE;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = ItemAt(menu, item, flags & MF_BYPOSITION);
    if (!it)
        return 0xFFFFFFFFu;
    UINT state = it->flags & (kStateFlags & ~MF_POPUP);
    if (it->flags & MF_POPUP) {
        Menu* sub = Get(it->sub);
        UINT count = sub ? static_cast<UINT>(std::min<size_t>(sub->items.size(), 255)) : 0u;
        // For a popup the state shrinks to the low byte and the next byte holds the item count: a
        // popup of three plain items gives 0x0310. Counts above 255 are reported as 255.
        state = (state & 0xFF) | MF_POPUP | (count << 8);
    }
    return state;
}

int GetMenuItemCount(HMENU menu)
{
    Menu* m = Get(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    Menu* m = Get(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()))
        return 0xFFFFFFFFu;
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    // A popup item has no command id, so it answers like a bad position. A separator gives 0.
    if (it.flags & MF_POPUP)
        return 0xFFFFFFFFu;
    return static_cast<UINT>(it.id);
}

HMENU GetSubMenu(HMENU menu, int position)
{
    Menu* m = Get(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()))
        return nullptr;
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    return (it.flags & MF_POPUP) ? it.sub : nullptr;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags)
{
    MenuItem* it = ItemAt(menu, item, flags & MF_BYPOSITION);
    if (!it) {
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    // Without a buffer the full length is returned, not counting the final zero.
    if (!buffer || size <= 0)
        return static_cast<int>(it->text.size());
    // One byte is kept for the final zero: "Open" into a buffer of 3 gives "Op" and returns 2.
    int n = std::min<int>(size - 1, static_cast<int>(it->text.size()));
    std::memcpy(buffer, it->text.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition)
{
    Menu* m = Get(menu);
    if (!m)
        return FALSE;
    for (MenuItem& it : m->items)
        it.flags &= ~MF_DEFAULT;
    // 0xFFFFFFFF just clears the default mark.
    if (item == 0xFFFFFFFFu)
        return TRUE;
    MenuItem* it = ItemAt(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it)
        return FALSE;
    it->flags |= MF_DEFAULT;
    return TRUE;
}

BOOL SetMenu(HWND handle, HMENU menu)
{
    Window* w = Find(handle);
    // Null is allowed and takes the bar away. The former menu is not destroyed, so it remains the
    // caller's.
    if (!w || w->IsChild() || (menu && !Get(menu)))
        return FALSE;
    w->menu = menu;
    // The bar takes room from the client area, so the frame has to be laid out again even though
    // the window keeps its size and place.
    SetWindowPos(handle, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

HMENU GetMenu(HWND handle)
{
    Window* w = Find(handle);
    return (w && !w->IsChild()) ? w->menu : nullptr;
}

BOOL DrawMenuBar(HWND handle)
{
    Window* w = Find(handle);
    if (!w || w->IsChild())
        return FALSE;
    // The bar may need another height: the frame is laid out again and repainted.
    SetWindowPos(handle, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // Found again because the layout above may run window code that destroys the window.
    if ((w = Find(handle)) != nullptr && IsVisibleInTree(w))
        PaintFrame(w);
    return TRUE;
}

HMENU GetSystemMenu(HWND handle, BOOL revert)
{
    static std::map<HWND, HMENU>* menus = new std::map<HWND, HMENU>;
    if (!Find(handle))
        return nullptr;
    auto it = menus->find(handle);
    // Reverting drops the window's copy and returns null; the next plain call builds a fresh menu.
    if (revert) {
        if (it != menus->end()) {
            DestroyMenu(it->second);
            menus->erase(it);
        }
        return nullptr;
    }
    // The cached menu may have been destroyed through DestroyMenu, in which case a new one is
    // built and stored in its place.
    if (it != menus->end() && IsMenu(it->second))
        return it->second;
    HMENU m = CreatePopupMenu();
    AppendMenuA(m, MF_STRING, SC_RESTORE, "&Restore");
    AppendMenuA(m, MF_STRING, SC_MOVE, "&Move");
    AppendMenuA(m, MF_STRING, SC_SIZE, "&Size");
    AppendMenuA(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
    AppendMenuA(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    (*menus)[handle] = m;
    return m;
}

BOOL HiliteMenuItem(HWND handle, HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = ItemAt(menu, item, flags & MF_BYPOSITION);
    if (!it)
        return FALSE;
    it->flags = (it->flags & ~MF_HILITE) | (flags & MF_HILITE);
    if (Window* w = Find(handle))
        if (w->menu == menu && IsVisibleInTree(w))
            PaintFrame(w);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    // Refused while another menu loop runs, for instance when called from a handler of the open
    // menu.
    if (!Get(menu) || !IsWindow(owner) || current)
        return FALSE;
    Tracker t;
    t.owner = owner;
    t.notify = !(flags & TPM_NONOTIFY);
    Notify(t, WM_ENTERMENULOOP, TRUE, 0);
    Notify(t, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    // Measured after WM_INITMENU, so the alignment uses the size of the menu as the owner left it.
    // Centered at x = 400, a popup 158 wide starts at 321.
    SIZE size{};
    LayoutPopup(menu, &size);
    if (flags & TPM_CENTERALIGN)
        x -= size.cx / 2;
    else if (flags & TPM_RIGHTALIGN)
        x -= size.cx;
    if (flags & TPM_VCENTERALIGN)
        y -= size.cy / 2;
    else if (flags & TPM_BOTTOMALIGN)
        y -= size.cy;
    OpenPopup(t, menu, 0, POINT{x, y}, nullptr);
    UINT result = RunTracker(t);
    // The caller gets the command itself, 0 if none was chosen, and no WM_COMMAND is posted.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(result);
    if (result && IsWindow(owner))
        PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(result), 0), 0);
    return TRUE;
}

BOOL EndMenu()
{
    if (!current)
        return FALSE;
    // Just raises the flag: the loop closes the popups when it next checks it, and a command
    // already chosen is kept.
    current->done = true;
    return TRUE;
}
