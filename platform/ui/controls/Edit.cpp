// The edit control ("EDIT"): single- and multi-line text with caret and selection, editing keys,
// mouse selection, cut, copy and paste, undo, limits, read-only and password modes, EM_ messages.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/ui/controls/ControlsInternal.h"

namespace tkx::ui::detail {

namespace {

// One text buffer shared by the edits of this process, which cut, copy and paste go through; the
// code here does not touch the system clipboard.
std::string& Clipboard()
{
    // Allocated and not deleted, so the string outlives static destruction and an edit that copies
    // or pastes during shutdown still finds it.
    static auto* text = new std::string;
    return *text;
}

// What an edit keeps besides its text, which stays in Window::text. Positions are byte offsets
// into that text. The selection runs between `anchor` and `caret` in either order, and equal
// values mean there is none.
struct EditState : ControlState {
    size_t anchor = 0;  // selection: from anchor to caret
    size_t caret = 0;
    size_t firstChar = 0;  // single line: the first character shown
    int firstLine = 0;     // multi-line: the first line shown
    // In bytes. Replace enforces it; WM_SETTEXT and a whole-text SetEditContent do not. A
    // multi-line edit gets a far higher value at WM_NCCREATE.
    size_t limit = 30000;
    bool modified = false;
    bool focused = false;
    // True from a single press of the left button until its release or the loss of capture;
    // meanwhile mouse moves extend the selection.
    bool tracking = false;
    char password = 0;
    // The whole text as it was before the last Replace, so there is one level of undo. It counts
    // only while `canUndo` is set.
    std::string undo;
    bool canUndo = false;
    int leftMargin = 1, rightMargin = 1;
    EditWrap wrap = EditWrap::ByStyle;
    // Owned by this state: deleted here and whenever SetEditBackground puts another in its place.
    HBRUSH ownBackground = nullptr;  // a rich edit's own background, else the parent's colours
    COLORREF background = 0;
    ~EditState() override
    {
        if (ownBackground)
            DeleteObject(ownBackground);
    }
};

// One displayed line as a range of the text. A wrapped line counts the space it was broken after
// in its length, while "\r\n" belongs to no line.
struct Line {
    size_t start;
    size_t length;  // without the line end
};

Window* W(HWND h) { return Find(h); }
bool Multi(Window* w) { return (w->style & ES_MULTILINE) != 0; }
std::string& TextOf(Window* w) { return w->text; }

// One memory DC serves the measuring of every edit, so the control's font is selected again on
// each call; otherwise the widths would come from the font of whichever edit measured last.
HDC MeasureDC(HWND handle)
{
    static HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, FontOf(handle));
    return dc;
}

// The text as drawn: a single-line edit with a password character shows that character once per
// byte, so "abc" becomes "***". Multi-line edits ignore the password character.
std::string Shown(Window* w, EditState* s, const std::string& part)
{
    if (s->password && !Multi(w))
        return std::string(part.size(), s->password);
    return part;
}

// Takes the real text and measures what Shown makes of it, so caret, hit testing and scrolling
// agree with the password characters on screen.
int Width(HWND handle, Window* w, EditState* s, const std::string& text)
{
    SIZE e{0, 0};
    std::string shown = Shown(w, s, text);
    GetTextExtentPoint32A(MeasureDC(handle), shown.c_str(), static_cast<int>(shown.size()), &e);
    return e.cx;
}

// At least 1, because CharAt and KeepCaretVisible divide by it.
int LineHeight(HWND handle)
{
    TEXTMETRICA tm{};
    GetTextMetricsA(MeasureDC(handle), &tm);
    return std::max<int>(1, tm.tmHeight);
}

// The client rectangle less the left and right margins; top and bottom stay as they are.
RECT TextArea(HWND handle, EditState* s)
{
    RECT r;
    GetClientRect(handle, &r);
    r.left += s->leftMargin;
    r.right -= s->rightMargin;
    return r;
}

// The lines of a multi-line edit: its own line ends, and words wrapped at the width unless it
// scrolls sideways.
std::vector<Line> Lines(HWND handle, Window* w, EditState* s)
{
    // The result is computed anew on each call, so it follows text, font, size and margins without
    // any cache to invalidate. It holds at least one line even for an empty text, which callers
    // rely on when they index it.
    const std::string& t = TextOf(w);
    std::vector<Line> out;
    if (!Multi(w)) {
        out.push_back(Line{0, t.size()});
        return out;
    }
    RECT area = TextArea(handle, s);
    int width = area.right - area.left;
    // A wrap mode set through SetEditWrap wins over the styles; with ByStyle, either horizontal
    // scrolling style turns wrapping off.
    bool wrap = s->wrap == EditWrap::Window ? true
                : s->wrap == EditWrap::None  ? false
                                             : !(w->style & ES_AUTOHSCROLL) && !(w->style & WS_HSCROLL);
    size_t start = 0;
    while (true) {
        size_t end = t.find('\n', start);
        size_t stop = end == std::string::npos ? t.size() : end;
        // Drops the '\r' of a "\r\n" pair, and also one that stands at the very end of the text.
        size_t textEnd = (stop > start && t[stop - 1] == '\r') ? stop - 1 : stop;
        size_t lineStart = start;
        if (wrap && width > 0) {
            while (lineStart < textEnd && Width(handle, w, s, t.substr(lineStart, textEnd - lineStart)) > width) {
                // `fit` is the end of the longest piece that still fits, `lastSpace` the position
                // just after the last space in it.
                size_t fit = lineStart;
                size_t lastSpace = std::string::npos;
                for (size_t i = lineStart + 1; i <= textEnd; ++i) {
                    if (Width(handle, w, s, t.substr(lineStart, i - lineStart)) > width)
                        break;
                    fit = i;
                    if (t[i - 1] == ' ')
                        lastSpace = i;
                }
                // Breaks after the last space that fits, else in the middle of the word. With room
                // for 8 equal characters, "hello world" fits up to 8, the last space ends at 6,
                // and the lines are {0,6} and {6,5}. Taking at least one character keeps the loop
                // moving when the width is less than a single character.
                size_t cut = lastSpace != std::string::npos && lastSpace > lineStart ? lastSpace : std::max(fit, lineStart + 1);
                out.push_back(Line{lineStart, cut - lineStart});
                lineStart = cut;
            }
        }
        // The rest of the paragraph, or an empty line. A text ending in a line end therefore has
        // one more line: "ab\r\n" gives {0,2} and {4,0}, where the caret can stand after Enter.
        out.push_back(Line{lineStart, textEnd - lineStart});
        if (end == std::string::npos)
            break;
        start = end + 1;
        if (out.size() > 100000)
            break;
    }
    return out;
}

int LineOf(const std::vector<Line>& lines, size_t pos)
{
    for (size_t i = lines.size(); i-- > 0;)
        if (pos >= lines[i].start)
            return static_cast<int>(i);
    return 0;
}

// The client point of a character position (top-left of its cell).
POINT PosOf(HWND handle, Window* w, EditState* s, size_t pos)
{
    RECT area = TextArea(handle, s);
    const std::string& t = TextOf(w);
    pos = std::min(pos, t.size());
    if (!Multi(w)) {
        // Measured from the first character shown, so x lies left of the text area when `pos` has
        // been scrolled out.
        int x = Width(handle, w, s, t.substr(0, pos)) - Width(handle, w, s, t.substr(0, std::min(s->firstChar, t.size())));
        // The one pixel down matches where Paint draws a single line.
        return POINT{area.left + x, area.top + 1};
    }
    std::vector<Line> lines = Lines(handle, w, s);
    int li = LineOf(lines, pos);
    const Line& l = lines[static_cast<size_t>(li)];
    // A position between '\r' and '\n' is held to the end of the line's text.
    size_t within = std::min(pos - l.start, l.length);
    int x = Width(handle, w, s, t.substr(l.start, within));
    return POINT{area.left + x, area.top + (li - s->firstLine) * LineHeight(handle)};
}

// The reverse of PosOf: the insertion position nearest to a client point. Points outside the text
// are brought to the nearest line and to that line's start or end, so a drag beyond the control
// still gets a valid position.
size_t CharAt(HWND handle, Window* w, EditState* s, POINT p)
{
    RECT area = TextArea(handle, s);
    const std::string& t = TextOf(w);
    size_t start = 0, length = t.size();
    int x0 = area.left;
    if (Multi(w)) {
        std::vector<Line> lines = Lines(handle, w, s);
        int li = s->firstLine + (p.y - area.top) / LineHeight(handle);
        li = std::clamp(li, 0, static_cast<int>(lines.size()) - 1);
        start = lines[static_cast<size_t>(li)].start;
        length = lines[static_cast<size_t>(li)].length;
    } else {
        // Moves the origin left by the width of the characters scrolled out, so the search can
        // measure from the start of the text.
        x0 -= Width(handle, w, s, t.substr(0, std::min(s->firstChar, t.size())));
    }
    // Stops at the first character whose middle lies right of the point. If a character spans x 10
    // to 18, its middle is 14: a click at 13 lands before it, a click at 14 goes on to the next.
    // At the line's end the bound is INT32_MAX, which ends the search there.
    size_t best = start;
    for (size_t i = 0; i <= length; ++i) {
        int x = x0 + Width(handle, w, s, t.substr(start, i));
        int nextMid = i < length ? x0 + (Width(handle, w, s, t.substr(start, i)) + Width(handle, w, s, t.substr(start, i + 1))) / 2 : INT32_MAX;
        best = start + i;
        if (p.x < nextMid)
            break;
        (void)x;
    }
    return best;
}

// The caret of the focused edit follows its insertion point (GetCaretPos tells where it is).
void PlaceCaret(HWND handle, Window* w, EditState* s)
{
    if (!s->focused)
        return;
    POINT p = PosOf(handle, w, s, s->caret);
    SetCaretPos(p.x, p.y);
}

// Scrolls just far enough to bring the caret into view, then places the system caret. It does not
// invalidate; callers do that, since the scroll position may have changed.
void KeepCaretVisible(HWND handle, Window* w, EditState* s)
{
    RECT area = TextArea(handle, s);
    const std::string& t = TextOf(w);
    if (!Multi(w)) {
        if (s->caret < s->firstChar)
            s->firstChar = s->caret;
        // Drops characters on the left until the text up to the caret fits, with one pixel kept
        // free for the caret itself.
        while (s->firstChar < s->caret &&
               Width(handle, w, s, t.substr(s->firstChar, s->caret - s->firstChar)) > area.right - area.left - 1)
            ++s->firstChar;
        PlaceCaret(handle, w, s);
        return;
    }
    std::vector<Line> lines = Lines(handle, w, s);
    int li = LineOf(lines, s->caret);
    // Counts whole lines only, but at least one, so a control lower than a line still scrolls to
    // the caret's line.
    int visible = std::max(1, static_cast<int>((area.bottom - area.top) / LineHeight(handle)));
    if (li < s->firstLine)
        s->firstLine = li;
    else if (li >= s->firstLine + visible)
        s->firstLine = li - visible + 1;
    PlaceCaret(handle, w, s);
}

// The common end of each text change: scrolls to the caret, traces, invalidates, and only then
// tells the parent. The notifications come last because the parent's handler may query or change
// the edit and must find text, caret and scroll position in agreement.
void Changed(HWND handle, bool notify)
{
    if (Window* w = W(handle))
        if (auto* s = StateOf<EditState>(handle)) {
            KeepCaretVisible(handle, w, s);
            if (notify)  // the trace has the text as the edit shows it
                EmitTrace(TraceEvent(TraceKind::Text, handle, Shown(w, s, w->text)));
        }
    InvalidateRect(handle, nullptr, TRUE);
    if (notify) {
        NotifyParent(handle, EN_UPDATE);
        NotifyParent(handle, EN_CHANGE);
    }
}

// The selection as (start, end) with start <= end, whichever way it was made.
std::pair<size_t, size_t> Selection(EditState* s) { return {std::min(s->anchor, s->caret), std::max(s->anchor, s->caret)}; }

// Replaces the selection with `text` (cut to the limit); false when nothing could change.
bool Replace(HWND handle, const std::string& text, bool user)
{
    Window* w = W(handle);
    auto* s = StateOf<EditState>(handle);
    if (!w || !s)
        return false;
    // Typing, deleting, pasting and EM_REPLACESEL all come through here, so line-end cutting,
    // letter case, limit and undo are handled in one place. Read-only is not checked; callers do
    // that for user input.
    std::string& t = TextOf(w);
    auto [a, b] = Selection(s);
    // Guards the offsets against a text that has become shorter than the selection.
    a = std::min(a, t.size());
    b = std::min(b, t.size());
    std::string insert = text;
    if (!Multi(w)) {
        // A single line keeps no line ends.
        size_t cut = insert.find_first_of("\r\n");
        if (cut != std::string::npos)
            insert.resize(cut);
    }
    if (w->style & ES_UPPERCASE)
        for (char& c : insert)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (w->style & ES_LOWERCASE)
        for (char& c : insert)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The selected bytes are about to go, so they count as free. With limit 10, 8 bytes of text
    // and 3 selected, 10 - (8 - 3) leaves room for 5. A text already over the limit leaves 0,
    // which also avoids an unsigned underflow.
    size_t room = s->limit > t.size() - (b - a) ? s->limit - (t.size() - (b - a)) : 0;
    bool full = insert.size() > room;
    if (full) {
        insert.resize(room);
        // The parent hears of the limit before the shortened text goes in. Its handler may destroy
        // the edit, hence the new lookup of window and state.
        NotifyParent(handle, EN_MAXTEXT);
        if (!(w = W(handle)) || !(s = StateOf<EditState>(handle)))
            return false;
    }
    // An empty insert over a selection is a deletion and goes on. Without a selection there is
    // nothing to do, and returning here keeps the earlier undo text.
    if (insert.empty() && a == b)
        return false;
    // Must be saved before the text is replaced.
    s->undo = t;
    s->canUndo = true;
    t.replace(a, b - a, insert);
    s->caret = s->anchor = a + insert.size();
    if (user)
        s->modified = true;
    Changed(handle, true);
    return true;
}

// Carries out caret moves by keys and mouse. With `extend` the anchor stays, so the selection
// grows or shrinks; without it the anchor follows and the selection is gone. Targets past the end
// are clamped to it.
void Move(HWND handle, size_t to, bool extend)
{
    auto* s = StateOf<EditState>(handle);
    Window* w = W(handle);
    if (!s || !w)
        return;
    s->caret = std::min(to, TextOf(w).size());
    if (!extend)
        s->anchor = s->caret;
    KeepCaretVisible(handle, w, s);
    InvalidateRect(handle, nullptr, FALSE);
}

bool ReadOnly(Window* w) { return (w->style & ES_READONLY) != 0; }

// Copies nothing from a password edit, so its text does not reach the shared buffer. An empty
// selection leaves the buffer's content as it is.
void Copy(HWND handle)
{
    Window* w = W(handle);
    auto* s = StateOf<EditState>(handle);
    if (!w || !s || (s->password && !Multi(w)))
        return;
    auto [a, b] = Selection(s);
    if (a < b)
        Clipboard() = TextOf(w).substr(a, b - a);
}

// Handles the keys that produce no character, and Delete; Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z arrive
// as control characters in Char.
void KeyDown(HWND handle, WPARAM vk)
{
    Window* w = W(handle);
    auto* s = StateOf<EditState>(handle);
    if (!w || !s)
        return;
    // GetKeyState sets the high bit for a pressed key, which makes the result negative.
    bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    const std::string& t = TextOf(w);
    switch (vk) {
    case VK_LEFT:
        // Without Shift, an existing selection collapses to its left end instead of the caret
        // moving one further.
        if (!shift && s->anchor != s->caret)
            Move(handle, Selection(s).first, false);
        else if (s->caret > 0) {
            size_t p = s->caret - 1;
            // Steps over "\r\n" as one character, so the caret does not stop inside the pair.
            if (Multi(w) && p > 0 && t[p] == '\n' && t[p - 1] == '\r')
                --p;
            if (control) {
                // To the start of the word before the caret.
                p = s->caret;
                // Skips the white space before the caret, then the word before that. In "one two
                // " with the caret at 9, the first loop stops at 7 and the second at 4.
                while (p > 0 && std::isspace(static_cast<unsigned char>(t[p - 1])))
                    --p;
                while (p > 0 && !std::isspace(static_cast<unsigned char>(t[p - 1])))
                    --p;
            }
            Move(handle, p, shift);
        }
        return;
    case VK_RIGHT:
        if (!shift && s->anchor != s->caret)
            Move(handle, Selection(s).second, false);
        else if (s->caret < t.size()) {
            size_t p = s->caret + 1;
            if (Multi(w) && t[s->caret] == '\r' && p < t.size() && t[p] == '\n')
                ++p;
            Move(handle, p, shift);
        }
        return;
    case VK_HOME:
    case VK_END: {
        // In a single line, or with Ctrl, Home and End go to the ends of the whole text.
        if (control || !Multi(w)) {
            Move(handle, vk == VK_HOME ? 0 : t.size(), shift);
            return;
        }
        std::vector<Line> lines = Lines(handle, w, s);
        const Line& l = lines[static_cast<size_t>(LineOf(lines, s->caret))];
        Move(handle, vk == VK_HOME ? l.start : l.start + l.length, shift);
        return;
    }
    case VK_UP:
    case VK_DOWN: {
        if (!Multi(w)) {
            Move(handle, vk == VK_UP ? 0 : t.size(), shift);
            return;
        }
        std::vector<Line> lines = Lines(handle, w, s);
        int li = LineOf(lines, s->caret) + (vk == VK_UP ? -1 : 1);
        // Up on the first line and Down on the last leave caret and selection unchanged.
        if (li < 0 || li >= static_cast<int>(lines.size()))
            return;
        // Finds the target by geometry: the caret's point moved by one line height and turned back
        // into a position. No column is remembered, so passing through a short line leaves the
        // caret at that line's end for the next step.
        POINT p = PosOf(handle, w, s, s->caret);
        p.y += (vk == VK_UP ? -1 : 1) * LineHeight(handle);
        Move(handle, CharAt(handle, w, s, p), shift);
        return;
    }
    case VK_DELETE:
        if (ReadOnly(w))
            return;
        // Shift+Delete is the older key for cutting.
        if (shift) {
            Copy(handle);
            Replace(handle, "", true);
            return;
        }
        // With no selection, the character after the caret (both bytes of a "\r\n") is selected
        // first, so Replace has one way to delete.
        if (s->anchor == s->caret) {
            if (s->caret >= t.size())
                return;
            size_t n = (Multi(w) && t[s->caret] == '\r' && s->caret + 1 < t.size() && t[s->caret + 1] == '\n') ? 2 : 1;
            s->anchor = s->caret + n;
        }
        Replace(handle, "", true);
        return;
    // Ctrl+Insert copies and Shift+Insert pastes, the older keys for the same actions.
    case VK_INSERT:
        if (control)
            Copy(handle);
        else if (shift && !ReadOnly(w))
            Replace(handle, Clipboard(), true);
        return;
    default:
        return;
    }
}

// Takes WM_CHAR input. Ctrl with a letter comes as that letter's place in the alphabet, so Ctrl+C
// is 3.
void Char(HWND handle, char c)
{
    Window* w = W(handle);
    auto* s = StateOf<EditState>(handle);
    if (!w || !s)
        return;
    unsigned char u = static_cast<unsigned char>(c);
    switch (u) {
    case 3:  // Ctrl+C
        Copy(handle);
        return;
    case 22:  // Ctrl+V
        if (!ReadOnly(w))
            Replace(handle, Clipboard(), true);
        return;
    case 24:  // Ctrl+X
        if (!ReadOnly(w)) {
            Copy(handle);
            Replace(handle, "", true);
        }
        return;
    case 26:  // Ctrl+Z
        // Sent as a message so that the checks for read-only and for something to undo stay in the
        // EM_UNDO case.
        SendMessageA(handle, EM_UNDO, 0, 0);
        return;
    case 8:  // backspace
        if (ReadOnly(w))
            return;
        if (s->anchor == s->caret) {
            if (s->caret == 0)
                return;
            const std::string& t = TextOf(w);
            // Removes a "\r\n" in one step, as Delete does in the other direction.
            size_t n = (Multi(w) && s->caret >= 2 && t[s->caret - 1] == '\n' && t[s->caret - 2] == '\r') ? 2 : 1;
            s->anchor = s->caret - n;
        }
        Replace(handle, "", true);
        return;
    case '\r':
        // ES_WANTRETURN is not looked at here; it decides in WM_GETDLGCODE whether a dialog passes
        // the key on.
        if (Multi(w) && !ReadOnly(w))
            Replace(handle, "\r\n", true);
        return;
    case '\t':
        if (Multi(w) && !ReadOnly(w))
            Replace(handle, "\t", true);
        return;
    default:
        // Other control characters are dropped instead of being put into the text.
        if (u < 32 || ReadOnly(w))
            return;
        // Checks typed characters only; pasted text does not pass here.
        if ((w->style & ES_NUMBER) && !std::isdigit(u)) {
            MessageBeep(0);
            return;
        }
        Replace(handle, std::string(1, c), true);
        return;
    }
}

// The brush the edit's background takes, the DC's colours set with it: a rich edit's own
// colour, else what the parent answers to WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC when read-only or
// disabled).
HBRUSH Background(HWND handle, HDC dc, Window* w, EditState* s)
{
    if (s->ownBackground) {
        SetBkColor(dc, s->background);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        return s->ownBackground;
    }
    return ControlColor(handle, dc, (ReadOnly(w) || !IsEnabledInTree(w)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
}

void Paint(HWND handle)
{
    Window* w = W(handle);
    auto* s = StateOf<EditState>(handle);
    if (!w || !s)
        return;
    ControlPaint paint(handle);
    if (!paint)
        return;
    HDC dc = paint.dc;
    const RECT rc = paint.client;
    bool enabled = IsEnabledInTree(w);
    // Set before the parent is asked for its colours, so that finding TRANSPARENT afterwards means
    // the parent chose it.
    SetBkMode(dc, OPAQUE);
    HBRUSH bg = Background(handle, dc, w, s);
    // Read after Background, which is where the text colour is set on the DC; a disabled edit
    // shows grey whatever was set there.
    COLORREF text = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    // A parent that asks for transparent text (TRANSPARENT background mode) has the background
    // left as the erase made it, so what it drew there shows around the text.
    if (bg && GetBkMode(dc) != TRANSPARENT)
        FillRect(dc, &rc, bg);
    RECT area = TextArea(handle, s);
    // Keeps long or scrolled text out of the left and right margins.
    IntersectClipRect(dc, area.left, rc.top, area.right, rc.bottom);
    SetBkMode(dc, TRANSPARENT);
    const std::string& t = TextOf(w);
    auto [a, b] = Selection(s);
    // Without focus the selection is drawn as ordinary text unless the edit has ES_NOHIDESEL; the
    // selection itself is kept.
    bool showSel = a < b && (s->focused || (w->style & ES_NOHIDESEL));
    std::vector<Line> lines = Lines(handle, w, s);
    int lh = LineHeight(handle);
    for (size_t li = 0; li < lines.size(); ++li) {
        int row = static_cast<int>(li) - (Multi(w) ? s->firstLine : 0);
        int y = area.top + (Multi(w) ? row * lh : 1);
        // Leaves out rows entirely above or below the client area; partly visible ones are drawn
        // and clipped.
        if (y >= rc.bottom || y + lh <= rc.top)
            continue;
        const Line& l = lines[li];
        size_t from = Multi(w) ? l.start : std::min(s->firstChar, t.size());
        size_t end = l.start + l.length;
        int x = area.left;
        if (!Multi(w))
            x = area.left;
        // Three runs: before, inside and after the selection.
        size_t cuts[4] = {from, std::clamp(a, from, end), std::clamp(b, from, end), end};
        for (int k = 0; k < 3; ++k) {
            if (cuts[k + 1] <= cuts[k])
                continue;
            std::string part = Shown(w, s, t.substr(cuts[k], cuts[k + 1] - cuts[k]));
            int pw = Width(handle, w, s, t.substr(cuts[k], cuts[k + 1] - cuts[k]));
            bool selected = showSel && k == 1;
            if (selected) {
                RECT sel{x, y, x + pw, y + lh};
                FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                SetTextColor(dc, text);
            }
            TextOutA(dc, x, y, part.c_str(), static_cast<int>(part.size()));
            x += pw;
        }
    }
    // The visible caret is this one-pixel bar, painted with the text; a selection or a disabled
    // edit shows none.
    if (s->focused && enabled && a == b) {
        POINT p = PosOf(handle, w, s, s->caret);
        RECT caret{p.x, p.y, p.x + 1, p.y + lh};
        FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
}

// The window procedure. Window and state are looked up once before the switch and may be null, for
// instance before WM_NCCREATE has made the state, so the cases test them before use.
LRESULT EditProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // A new font changes character widths, line breaks and line height, so the scroll position and
    // caret are worked out again.
    if (message == WM_SETFONT) {
        HandleFontMessage(handle, message, wParam, lParam, &result);
        if (auto* s = StateOf<EditState>(handle))
            if (Window* w = W(handle))
                KeepCaretVisible(handle, w, s);
        return 0;
    }
    if (HandleFontMessage(handle, message, wParam, lParam, &result))
        return result;
    Window* w = W(handle);
    auto* s = StateOf<EditState>(handle);
    switch (message) {
    case WM_NCCREATE: {
        s = MakeState<EditState>(handle);
        if (w) {
            // A bordered edit is drawn with the sunken edge of the 3-D look.
            if (w->style & WS_BORDER) {
                // Done before DefWindowProcA sees the message, so the default handling already
                // meets the changed styles.
                w->style &= ~WS_BORDER;
                w->exStyle |= WS_EX_CLIENTEDGE;
            }
            if (w->style & ES_PASSWORD)
                s->password = '*';
            if (w->style & ES_MULTILINE)
                s->limit = 0x7FFFFFFE;
        }
        LRESULT r = DefWindowProcA(handle, message, wParam, lParam);
        if (w && s && !Multi(w)) {
            // Runs after DefWindowProcA so that it applies to the text the window has by then; a
            // single line keeps only what precedes the first line end.
            size_t cut = w->text.find_first_of("\r\n");
            if (cut != std::string::npos)
                w->text.resize(cut);
        }
        return r;
    }
    case WM_PAINT:
        Paint(handle);
        return 0;
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        if (!w || !s || !dc)
            return 1;
        RECT r;
        GetClipBox(dc, &r);
        // Fills only the clip box. The answer is 1 in every case, which tells the system that the
        // background needs no further erasing.
        if (HBRUSH bg = Background(handle, dc, w, s))
            FillRect(dc, &r, bg);
        return 1;
    }
    case WM_SETTEXT: {
        // Kept here rather than by DefWindowProc: the trace shows what the edit shows.
        if (w)
            w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // The old offsets may lie beyond the new text, so selection and scroll position go back to
        // the start. A text set by the program counts as unmodified and cannot be undone.
        if (w && s) {
            if (!Multi(w)) {
                size_t cut = w->text.find_first_of("\r\n");
                if (cut != std::string::npos)
                    w->text.resize(cut);
            }
            // The limit bounds what the user types, not the text a program sets.
            s->anchor = s->caret = 0;
            s->firstChar = 0;
            s->firstLine = 0;
            s->modified = false;
            s->canUndo = false;
        }
        Changed(handle, true);
        return TRUE;
    }
    case WM_GETDLGCODE: {
        // Tells a dialog that the edit wants characters and arrow keys and that its text may be
        // selected when it gets the focus by Tab.
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (w && Multi(w)) {
            code |= DLGC_WANTALLKEYS;
            if (auto* m = reinterpret_cast<MSG*>(lParam)) {
                // Leaves these keys to the dialog: Enter unless the edit has ES_WANTRETURN,
                // Escape, and Tab without Ctrl. Ctrl+Tab thus still reaches the edit. lParam is
                // null when the question is not about a particular key.
                if ((m->wParam == VK_RETURN && !(w->style & ES_WANTRETURN)) || m->wParam == VK_ESCAPE ||
                    (m->wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0))
                    code &= ~DLGC_WANTALLKEYS;
            }
        }
        return code;
    }
    case WM_SETFOCUS:
        if (s) {
            // Must come before PlaceCaret, which does nothing for an edit without focus.
            s->focused = true;
            CreateCaret(handle, nullptr, 1, LineHeight(handle));
            if (w)
                PlaceCaret(handle, w, s);
            InvalidateRect(handle, nullptr, FALSE);
        }
        NotifyParent(handle, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (s) {
            // The repaint that follows takes away the caret bar and, without ES_NOHIDESEL, the
            // highlight.
            s->focused = false;
            DestroyCaret();
            InvalidateRect(handle, nullptr, FALSE);
        }
        NotifyParent(handle, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(handle, nullptr, TRUE);
        return 0;
    case WM_KEYDOWN:
        KeyDown(handle, wParam);
        return 0;
    case WM_CHAR:
        Char(handle, static_cast<char>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!w || !s)
            return 0;
        // Changing the focus runs handlers of this edit, its parent and the window losing focus
        // before it returns. One of them may destroy the edit, so the state is looked up again.
        SetFocus(handle);
        if ((s = StateOf<EditState>(handle)) == nullptr)
            return 0;
        {
            size_t at = CharAt(handle, w, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (message == WM_LBUTTONDBLCLK) {
                const std::string& t = TextOf(w);
                // Selects the word around the click by going out to the nearest white space on
                // both sides: in "one two", position 5 gives 4 to 7.
                size_t a = at, b = at;
                while (a > 0 && !std::isspace(static_cast<unsigned char>(t[a - 1])))
                    --a;
                while (b < t.size() && !std::isspace(static_cast<unsigned char>(t[b])))
                    ++b;
                s->anchor = a;
                Move(handle, b, true);
            } else {
                // With Shift held, the click extends the existing selection from its anchor.
                Move(handle, at, (wParam & MK_SHIFT) != 0);
                s->tracking = true;
                // With the mouse captured, the drag goes on when the pointer leaves the control.
                SetCapture(handle);
            }
        }
        return 0;
    case WM_MOUSEMOVE:
        if (s && w && s->tracking)
            Move(handle, CharAt(handle, w, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), true);
        return 0;
    case WM_LBUTTONUP:
        if (s && s->tracking) {
            // Cleared before the capture is released, since ReleaseCapture itself brings a
            // WM_CAPTURECHANGED.
            s->tracking = false;
            if (GetCapture() == handle)
                ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        if (s)
            s->tracking = false;
        return 0;
    case WM_CUT:
        if (w && !ReadOnly(w)) {
            Copy(handle);
            Replace(handle, "", true);
        }
        return 0;
    case WM_COPY:
        Copy(handle);
        return 0;
    case WM_PASTE:
        if (w && !ReadOnly(w))
            Replace(handle, Clipboard(), true);
        return 0;
    case WM_CLEAR:
        if (w && !ReadOnly(w))
            Replace(handle, "", true);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        if (w && s && s->canUndo && !ReadOnly(w)) {
            // Swapping makes a second undo bring the change back: after typing "d" behind "abc",
            // undo gives "abc" and another undo "abcd". The caret is clamped because the text put
            // back may be shorter.
            std::swap(w->text, s->undo);
            s->anchor = s->caret = std::min(s->caret, w->text.size());
            s->modified = true;
            Changed(handle, true);
            return TRUE;
        }
        return FALSE;
    case EM_CANUNDO:
        return s && s->canUndo;
    case EM_EMPTYUNDOBUFFER:
        if (s)
            s->canUndo = false;
        return 0;
    case EM_GETSEL: {
        if (!s)
            return 0;
        auto [a, b] = Selection(s);
        // The pointers receive full 32-bit offsets. The packed return value has 16 bits for each
        // end, so larger offsets are reported there as 65535.
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(a);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(b);
        return MAKELONG(static_cast<WORD>(std::min<size_t>(a, 0xFFFF)), static_cast<WORD>(std::min<size_t>(b, 0xFFFF)));
    }
    case EM_SETSEL: {
        if (!s || !w)
            return 0;
        size_t size = w->text.size();
        // Narrowed to int first so that -1 is recognised even where WPARAM is wider than 32 bits.
        long long start = static_cast<long long>(static_cast<int>(wParam));
        long long end = static_cast<long long>(static_cast<int>(lParam));
        if (start < 0) {
            s->anchor = s->caret;  // -1: no selection
        } else {
            // A negative end means the end of the text, so (0, -1) on 5 bytes selects 0 to 5. A
            // start beyond the end is kept as given: the anchor then lies after the caret, and
            // Selection puts them in order.
            if (end < 0)
                end = static_cast<long long>(size);
            s->anchor = static_cast<size_t>(std::min<long long>(start, static_cast<long long>(size)));
            s->caret = static_cast<size_t>(std::min<long long>(end, static_cast<long long>(size)));
        }
        KeepCaretVisible(handle, w, s);
        InvalidateRect(handle, nullptr, FALSE);
        return 0;
    }
    // A replacement by the program: it works in a read-only edit and leaves the modified flag
    // alone, but the limit still applies and the previous text is saved for undo.
    case EM_REPLACESEL:
        Replace(handle, lParam ? reinterpret_cast<const char*>(lParam) : "", false);
        return 0;
    case EM_LIMITTEXT:
        if (s)
            s->limit = wParam ? static_cast<size_t>(wParam) : (w && Multi(w) ? 0x7FFFFFFEu : 0x7FFFFFFEu);
        return 0;
    case EM_GETLIMITTEXT:
        return s ? static_cast<LRESULT>(s->limit) : 0;
    case EM_GETMODIFY:
        return s && s->modified;
    case EM_SETMODIFY:
        if (s)
            s->modified = wParam != 0;
        return 0;
    case EM_SETREADONLY:
        if (w) {
            // The style bit is itself the state that ReadOnly tests. The repaint is needed because
            // the parent is asked for different colours when the edit is read-only.
            w->style = wParam ? (w->style | ES_READONLY) : (w->style & ~ES_READONLY);
            InvalidateRect(handle, nullptr, TRUE);
        }
        return TRUE;
    case EM_SETPASSWORDCHAR:
        if (s) {
            // Zero turns the masking off, as Shown then returns the text itself.
            s->password = static_cast<char>(wParam);
            InvalidateRect(handle, nullptr, TRUE);
        }
        return 0;
    case EM_GETPASSWORDCHAR:
        return s ? static_cast<unsigned char>(s->password) : 0;
    // Counts displayed lines, wrapped ones included, and is at least 1.
    case EM_GETLINECOUNT:
        return (w && s) ? static_cast<LRESULT>(Lines(handle, w, s).size()) : 0;
    case EM_LINEINDEX: {
        if (!w || !s)
            return -1;
        std::vector<Line> lines = Lines(handle, w, s);
        // An index of -1 asks for the line holding the caret; the answer is the byte offset where
        // the line starts, or -1 for a line that does not exist.
        int li = static_cast<int>(wParam) == -1 ? LineOf(lines, s->caret) : static_cast<int>(wParam);
        if (li < 0 || li >= static_cast<int>(lines.size()))
            return -1;
        return static_cast<LRESULT>(lines[static_cast<size_t>(li)].start);
    }
    case EM_LINEFROMCHAR: {
        if (!w || !s)
            return 0;
        std::vector<Line> lines = Lines(handle, w, s);
        size_t pos = static_cast<int>(wParam) == -1 ? s->caret : static_cast<size_t>(wParam);
        return LineOf(lines, pos);
    }
    case EM_LINELENGTH: {
        if (!w || !s)
            return 0;
        std::vector<Line> lines = Lines(handle, w, s);
        // The parameter is a character position, not a line index; -1 stands for the caret.
        size_t pos = static_cast<int>(wParam) == -1 ? s->caret : static_cast<size_t>(wParam);
        return static_cast<LRESULT>(lines[static_cast<size_t>(LineOf(lines, pos))].length);
    }
    case EM_GETLINE: {
        if (!w || !s || !lParam)
            return 0;
        std::vector<Line> lines = Lines(handle, w, s);
        if (wParam >= lines.size())
            return 0;
        char* buffer = reinterpret_cast<char*>(lParam);
        WORD room;
        // Read before the copy below overwrites it, and through memcpy because a char buffer need
        // not be aligned for a WORD.
        std::memcpy(&room, buffer, sizeof room);  // the first word holds the buffer's size
        const Line& l = lines[wParam];
        // No closing zero is written; the caller must go by the returned count.
        size_t n = std::min<size_t>(room, l.length);
        std::memcpy(buffer, w->text.data() + l.start, n);
        return static_cast<LRESULT>(n);
    }
    // The first line shown for a multi-line edit, the first character shown for a single-line one.
    case EM_GETFIRSTVISIBLELINE:
        return s ? (w && Multi(w) ? s->firstLine : static_cast<LRESULT>(s->firstChar)) : 0;
    case EM_LINESCROLL:
        if (w && s && Multi(w)) {
            int lines = static_cast<int>(Lines(handle, w, s).size());
            // Scrolls by lParam lines without moving the insertion point, which may leave the
            // view. The last line can come to the top, but no further.
            s->firstLine = std::clamp(s->firstLine + static_cast<int>(lParam), 0, std::max(0, lines - 1));
            PlaceCaret(handle, w, s);
            InvalidateRect(handle, nullptr, TRUE);
        }
        return TRUE;
    case EM_SCROLLCARET:
        if (w && s) {
            KeepCaretVisible(handle, w, s);
            InvalidateRect(handle, nullptr, TRUE);
        }
        return TRUE;
    case EM_POSFROMCHAR: {
        // A position equal to the text's length is accepted and gives the point after the last
        // character.
        if (!w || !s || wParam > w->text.size())
            return -1;
        POINT p = PosOf(handle, w, s, static_cast<size_t>(wParam));
        return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    case EM_CHARFROMPOS: {
        if (!w || !s)
            return -1;
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        size_t at = CharAt(handle, w, s, p);
        int line = Multi(w) ? LineOf(Lines(handle, w, s), at) : 0;
        // Character position in the low word and line in the high word, so only 16 bits of each
        // are returned.
        return MAKELONG(static_cast<WORD>(at), static_cast<WORD>(line));
    }
    case EM_SETMARGINS:
        if (s) {
            // The bits of wParam choose which margin changes, and the other keeps its value: bit 1
            // takes the left one from the low word, bit 2 the right one from the high word.
            if (wParam & 1)
                s->leftMargin = LOWORD(lParam);
            if (wParam & 2)
                s->rightMargin = HIWORD(lParam);
            InvalidateRect(handle, nullptr, TRUE);
        }
        return 0;
    case EM_GETMARGINS:
        return s ? MAKELONG(static_cast<WORD>(s->leftMargin), static_cast<WORD>(s->rightMargin)) : 0;
    case EM_GETRECT:
        if (s && lParam)
            *reinterpret_cast<RECT*>(lParam) = TextArea(handle, s);
        return 0;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

}  // namespace

// Makes the procedure, which is local to this file, available to the other controls.
LRESULT EditWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    return EditProc(handle, message, wParam, lParam);
}

COLORREF SetEditBackground(HWND handle, bool own, COLORREF color)
{
    auto* s = StateOf<EditState>(handle);
    if (!s)
        return 0;
    // Without its own colour the edit reports the system window colour as the one before.
    COLORREF old = s->ownBackground ? s->background : GetSysColor(COLOR_WINDOW);
    if (s->ownBackground)
        DeleteObject(s->ownBackground);
    // The edit owns the new brush. A null brush makes Background ask the parent again.
    s->ownBackground = own ? CreateSolidBrush(color) : nullptr;
    s->background = color;
    InvalidateRect(handle, nullptr, TRUE);
    return old;
}

void SetEditWrap(HWND handle, EditWrap wrap)
{
    auto* s = StateOf<EditState>(handle);
    Window* w = W(handle);
    if (!s || !w)
        return;
    s->wrap = wrap;
    // Another wrap mode breaks the lines elsewhere, so the caret may now be on a different line
    // and the view has to follow it.
    KeepCaretVisible(handle, w, s);
    InvalidateRect(handle, nullptr, TRUE);
}

// The limit in bytes, or 0 when the handle has no edit state.
size_t EditLimit(HWND handle)
{
    auto* s = StateOf<EditState>(handle);
    return s ? s->limit : 0;
}

void SetEditContent(HWND handle, const std::string& text, bool selectionOnly)
{
    Window* w = W(handle);
    auto* s = StateOf<EditState>(handle);
    if (!w || !s)
        return;
    if (selectionOnly) {
        // Goes the way of EM_REPLACESEL: the limit applies, undo is possible and the modified flag
        // stays as it is.
        Replace(handle, text, false);
        return;
    }
    // The whole text goes in without regard to the limit. The offsets are reset before Changed,
    // which measures up to the caret.
    w->text = text;
    s->anchor = s->caret = 0;
    s->firstChar = 0;
    s->firstLine = 0;
    s->modified = false;
    s->canUndo = false;
    Changed(handle, true);
}

void RegisterEditClass()
{
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive; without it a double click would not
    // select a word.
    RegisterPredefinedClass("EDIT", EditProc, CS_DBLCLKS | CS_PARENTDC, LoadCursorA(nullptr, IDC_IBEAM), nullptr);
}

}  // namespace tkx::ui::detail
