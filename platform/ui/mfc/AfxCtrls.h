// The framework's thin window objects over the standard and common controls (CStatic, CButton,
// CEdit, CListBox, CComboBox, CScrollBar, CProgressCtrl, CTabCtrl, CRichEditCtrl, CListCtrl ...).
// Each call is the control's message; owner-drawn buttons, list and combo boxes take their
// WM_DRAWITEM and WM_MEASUREITEM back from the parent (DrawItem, MeasureItem).
#pragma once

#include <cstring>

#include "platform/afx/CString.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/mfc/Wnd.h"

// ---- CStatic ------------------------------------------------------------------------------
class CStatic : public CWnd {
    // Needs the matching IMPLEMENT_DYNAMIC in the source file; the two together give the class its
    // run-time type data.
    DECLARE_DYNAMIC(CStatic)
public:
    using CWnd::Create;
    // The using-declaration above keeps CWnd's own Create overloads callable, which this one would
    // otherwise hide. Statics left at the default id share it, so pass a distinct id to one that
    // must be found later.
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF)
    {
        return CWnd::Create("STATIC", text, style, rect, parent, id);
    }
    // Answers the icon shown before. The control does not destroy the old one, so its owner still
    // has to.
    HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
};

// ---- CButton ------------------------------------------------------------------------------
class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    using CWnd::Create;
    BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create("BUTTON", caption, style, rect, parent, id);
    }
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    // 0 is unchecked, 1 checked and 2 indeterminate; the last has meaning only for three-state
    // buttons.
    void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    // A set of flags that mixes the check state with the pushed and focus bits, so mask it before
    // comparing; GetCheck gives the check state alone.
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    // Changes only the pressed look; no click is sent to the parent.
    void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight ? 1 : 0); }
    // The low 16 bits of a window style belong to the window class (the BS_ values here); the high
    // 16 are the general WS_ bits and are cut off.
    UINT GetButtonStyle() const { return GetStyle() & 0xFFFFu; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }

    // An owner-drawn button (BS_OWNERDRAW) draws itself here.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    // Where a WM_DRAWITEM handed back by the parent arrives and is turned into a DrawItem call.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// ---- CEdit --------------------------------------------------------------------------------
class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create("EDIT", nullptr, style, rect, parent, id); }

    // The selection: start in the low word, end in the high word.
    DWORD GetSel() const { return static_cast<DWORD>(SendMessage(EM_GETSEL)); }
    // Passes two pointers because the packed answer of the other overload has only 16 bits for
    // each position; a selection starting at character 70000 comes back whole only this way.
    void GetSel(int& start, int& end) const
    {
        DWORD s = 0, e = 0;
        SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
        start = static_cast<int>(s);
        end = static_cast<int>(e);
    }
    // The high word is sign-extended so that an end of 0xFFFF becomes -1, meaning the end of the
    // text: 0xFFFF0000 turns into SetSel(0, -1), which selects everything.
    void SetSel(DWORD selection, BOOL noScroll = FALSE) { SetSel(LOWORD(selection), static_cast<short>(HIWORD(selection)), noScroll); }
    void SetSel(int start, int end, BOOL noScroll = FALSE)
    {
        // Setting the selection does not scroll by itself, so the caret is brought into view by a
        // second message, which must follow this one to use the new caret position.
        SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
        if (!noScroll)
            SendMessage(EM_SCROLLCARET);
    }
    // With nothing selected the text goes in at the caret. The default leaves the user no way to
    // undo the change, so pass TRUE for edits that should be undoable.
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
    // 0 asks for the control's own maximum, not for an empty field. The limit holds back what the
    // user types, not text set by the program.
    void LimitText(int maximum = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(maximum)); }
    void SetLimitText(UINT maximum) { SendMessage(EM_SETLIMITTEXT, maximum); }
    UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
    int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
    // Answers the index of the line's first character; -1 stands for the line with the caret, and
    // a line past the last one gives -1 back.
    int LineIndex(int line = -1) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(line))); }
    int LineLength(int charIndex = -1) const { return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(charIndex))); }
    // The reverse of LineIndex: from a character to the line that holds it, with -1 meaning the
    // line of the caret or of the selection's start.
    int LineFromChar(int charIndex = -1) const { return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(charIndex))); }
    // Copies line `line` into the buffer (no terminating zero, as the control gives it).
    int GetLine(int line, LPSTR buffer, int maximum) const
    {
        // The size word written below takes two bytes, so a smaller buffer is turned away before
        // anything is stored in it.
        if (!buffer || maximum < static_cast<int>(sizeof(WORD)))
            return 0;
        // Clamped rather than simply cast: 100000 cut to 16 bits would tell the control 34464.
        WORD room = static_cast<WORD>(maximum > 0xFFFF ? 0xFFFF : maximum);
        std::memcpy(buffer, &room, sizeof room);  // the control reads the buffer's size from its first word
        // Answers the number of characters copied. The caller must use this count to end the text,
        // and leave room if it wants to add a zero.
        return static_cast<int>(SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer)));
    }
    int GetFirstVisibleLine() const { return static_cast<int>(SendMessage(EM_GETFIRSTVISIBLELINE)); }
    // The message takes the columns first and the lines second, the other way round from this
    // call. Both are relative amounts, and negative ones scroll back.
    void LineScroll(int lines, int chars = 0) { SendMessage(EM_LINESCROLL, static_cast<WPARAM>(chars), lines); }
    BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
    void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, modified); }
    BOOL CanUndo() const { return static_cast<BOOL>(SendMessage(EM_CANUNDO)); }
    BOOL Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
    void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
    // The cast through unsigned char keeps a character above 127 from being sign-extended: 0xB7 is
    // sent as 183, not as a negative number widened to WPARAM. A character of 0 shows the text as
    // typed.
    void SetPasswordChar(char c) { SendMessage(EM_SETPASSWORDCHAR, static_cast<unsigned char>(c)); }
    char GetPasswordChar() const { return static_cast<char>(SendMessage(EM_GETPASSWORDCHAR)); }
    // The character nearest a client point (low word) and its line (high word).
    int CharFromPos(CPoint point) const { return static_cast<int>(SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(point.x, point.y))); }
    // The client point of a character; (-1, -1) past the text.
    CPoint PosFromChar(UINT index) const
    {
        LRESULT p = SendMessage(EM_POSFROMCHAR, index);
        // Each half is sign-extended because a character scrolled out above or to the left has
        // negative coordinates: 0xFFF0 has to read as -16, not 65520.
        return CPoint(static_cast<short>(LOWORD(p)), static_cast<short>(HIWORD(p)));
    }
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
};

// ---- CListBox -----------------------------------------------------------------------------
class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create("LISTBOX", nullptr, style, rect, parent, id); }

    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    // For single-selection lists. -1 removes the selection, and the LB_ERR that comes back in that
    // case is no failure. The parent gets no selection notification for a change made here.
    int SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetSel(int index) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(index))); }
    // For multiple-selection lists, where SetCurSel does not apply. The flag goes first in the
    // message and the index second; an index of -1 selects or clears all the items.
    int SetSel(int index, BOOL select = TRUE) { return static_cast<int>(SendMessage(LB_SETSEL, select, index)); }
    // Works on multiple-selection lists; a single-selection one answers LB_ERR, so check for a
    // negative count before sizing an array with it.
    int GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
    // `maximum` counts array elements, not bytes, and `items` must have room for that many ints.
    // The answer is the number of indices stored.
    int GetSelItems(int maximum, int* items) const
    {
        return static_cast<int>(SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(maximum), reinterpret_cast<LPARAM>(items)));
    }
    int GetTextLen(int index) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index))); }
    // The control is not told the buffer's size, so the buffer must hold GetTextLen(index) + 1
    // characters. The CString overload does this sizing itself.
    int GetText(int index, LPSTR buffer) const
    {
        return static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
    }
    void GetText(int index, CString& text) const;
    // In a sorted list the item lands at its sorted place, so use the answered index, not the old
    // count, for a following SetItemData. Negative answers are errors.
    int AddString(LPCSTR text) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    // Puts the item exactly where asked, even in a sorted list, whose order it can therefore
    // break. An index of -1 appends.
    int InsertString(int index, LPCSTR text)
    {
        return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
    // Answers how many items are left. The items behind the deleted one move down by one, so a
    // loop that deletes several should run from the highest index to the lowest.
    int DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    // Matches the start of an item without regard to case. The search begins after `startAfter`
    // and wraps round to the top; -1 searches from the first item.
    int FindString(int startAfter, LPCSTR text) const
    {
        return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
    }
    // Like FindString, but the whole item has to match, so "Red" does not find "Reddish".
    int FindStringExact(int startAfter, LPCSTR text) const
    {
        return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
    }
    // Finds by prefix as FindString does and also selects the match; when nothing matches, the
    // selection stays as it was.
    int SelectString(int startAfter, LPCSTR text)
    {
        return static_cast<int>(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
    }
    // An error comes back as LB_ERR, which cannot be told from stored data of -1, so check the
    // index first if that value can occur.
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index))); }
    int SetItemData(int index, DWORD_PTR data)
    {
        return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
    }
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    // Only the pointer's value is stored with the item. The list does not own what it points to,
    // so the caller must keep that alive and release it.
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int index) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index))); }
    int GetItemRect(int index, LPRECT rect) const
    {
        return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
    }
    // The index matters for LBS_OWNERDRAWVARIABLE lists only; in others the items share one height
    // and the index should be 0.
    int GetItemHeight(int index) const { return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
    int SetItemHeight(int index, UINT height)
    {
        return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(index), MAKELPARAM(height, 0)));
    }
    // The item nearest a client point; `outside` tells whether the point lies outside the items.
    UINT ItemFromPoint(CPoint point, BOOL& outside) const
    {
        LRESULT r = SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
        // The answer packs the index in the low word and the outside flag in the high word, so
        // indices above 65535 do not fit.
        outside = HIWORD(r) != 0;
        return LOWORD(r);
    }

    // An owner-drawn list (LBS_OWNERDRAWFIXED, LBS_OWNERDRAWVARIABLE) draws and measures its
    // items here; a sorted one without strings compares them here.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
    // Answers a negative number, 0 or a positive number as the first item sorts before, equal to
    // or after the second.
    virtual int CompareItem(COMPAREITEMSTRUCT* item);
    // Called as items go away; the place for a derived class to free what an item's data points
    // to.
    virtual void DeleteItem(DELETEITEMSTRUCT* item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// ---- CComboBox ----------------------------------------------------------------------------
class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create("COMBOBOX", nullptr, style, rect, parent, id); }

    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // An index outside the list selects nothing (CB_ERR).
    int SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetLBTextLen(int index) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index))); }
    // As with the list box, the buffer needs GetLBTextLen(index) + 1 characters, since no size is
    // passed along.
    int GetLBText(int index, LPSTR buffer) const
    {
        return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
    }
    void GetLBText(int index, CString& text) const;
    // With CBS_SORT the position is the control's choice, so take the index from the answer.
    int AddString(LPCSTR text) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    int InsertString(int index, LPCSTR text)
    {
        return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
    // Answers the number of items left; the indices after the deleted one shift down by one.
    int DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int FindString(int startAfter, LPCSTR text) const
    {
        return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
    }
    int FindStringExact(int startAfter, LPCSTR text) const
    {
        return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
    }
    // Selects the first item starting with the text, searching on from `startAfter` and wrapping.
    // A match also changes the text in the edit field.
    int SelectString(int startAfter, LPCSTR text)
    {
        return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(startAfter), reinterpret_cast<LPARAM>(text)));
    }
    DWORD_PTR GetItemData(int index) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index))); }
    int SetItemData(int index, DWORD_PTR data)
    {
        return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
    }
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    // As in the list box, the combo box keeps the bare pointer and never frees the object behind
    // it.
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
    void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, show); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
    // Fills in screen coordinates, so convert them before use with client-area positions.
    void GetDroppedControlRect(LPRECT rect) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(rect)); }
    BOOL LimitText(int maximum) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(maximum))); }
    // Packs start in the low word and end in the high word, as CEdit's one-value GetSel does.
    DWORD GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
    // Both positions travel in one LPARAM with 16 bits each. An end of -1 reaches to the end of
    // the text; a start of -1 removes the selection.
    BOOL SetEditSel(int start, int end) { return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end))); }
    int SetExtendedUI(BOOL extended = TRUE) { return static_cast<int>(SendMessage(CB_SETEXTENDEDUI, extended)); }
    BOOL GetExtendedUI() const { return static_cast<BOOL>(SendMessage(CB_GETEXTENDEDUI)); }
    int SetDroppedWidth(UINT width) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, width)); }
    int GetDroppedWidth() const { return static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH)); }
    // An index of -1 sets the height of the selection field; 0 or more concerns the items in the
    // list. The height is passed whole, not packed into a word as in the list box.
    int SetItemHeight(int index, UINT height) { return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), height)); }
    int GetItemHeight(int index) const { return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(index))); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(CB_GETTOPINDEX)); }
    int SetTopIndex(int index) { return static_cast<int>(SendMessage(CB_SETTOPINDEX, static_cast<WPARAM>(index))); }

    // An owner-drawn combo box draws and measures its items here.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
    // Same contract as the list box's call: the sign of the answer gives the order of the two
    // items.
    virtual int CompareItem(COMPAREITEMSTRUCT* item);
    virtual void DeleteItem(DELETEITEMSTRUCT* item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// ---- CScrollBar ---------------------------------------------------------------------------
class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create("SCROLLBAR", nullptr, style, rect, parent, id); }

    int GetScrollPos() const { return static_cast<int>(SendMessage(SBM_GETPOS)); }
    // Answers the previous position. Pass FALSE for `redraw` when another change follows at once,
    // to save a repaint.
    int SetScrollPos(int pos, BOOL redraw = TRUE) { return static_cast<int>(SendMessage(SBM_SETPOS, static_cast<WPARAM>(pos), redraw)); }
    void GetScrollRange(int* minimum, int* maximum) const
    {
        SendMessage(SBM_GETRANGE, reinterpret_cast<WPARAM>(minimum), reinterpret_cast<LPARAM>(maximum));
    }
    void SetScrollRange(int minimum, int maximum, BOOL redraw = TRUE)
    {
        // Redrawing is chosen by the message itself, since its two parameters are already taken by
        // the limits.
        SendMessage(redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minimum), maximum);
    }
    // The scroll bar is a window of its own here, so showing it means showing that window.
    void ShowScrollBar(BOOL show = TRUE) { ShowWindow(show ? SW_SHOW : SW_HIDE); }
    BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH) { return static_cast<BOOL>(SendMessage(SBM_ENABLE_ARROWS, arrows)); }
    // The caller fills in cbSize and fMask; unlike GetScrollInfo, nothing is set here, and the
    // fields not named in the mask are left unchanged in the control.
    BOOL SetScrollInfo(LPCSCROLLINFO info, BOOL redraw = TRUE)
    {
        return static_cast<BOOL>(SendMessage(SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    }
    // Overwrites the structure's size and mask before sending, so the caller need not prepare
    // them, but `info` must not be null.
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL) const
    {
        info->cbSize = sizeof *info;
        info->fMask = mask;
        return static_cast<BOOL>(SendMessage(SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
    }
    // The largest position the thumb can reach: the range's top less the page, plus one.
    int GetScrollLimit() const;
};

// ---- CProgressCtrl ------------------------------------------------------------------------
class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(PROGRESS_CLASSA, nullptr, style, rect, parent, id); }

    // Limits are packed as 16-bit halves, so a range beyond 32767 needs SetRange32.
    void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
    void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    void GetRange(int& lower, int& upper) const
    {
        PBRANGE range{};
        // The message's own answer holds just one limit (TRUE picks the lower), so both are read
        // from the structure.
        SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
        lower = range.iLow;
        upper = range.iHigh;
    }
    int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
    // Each answers the position before the change.
    int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
    int OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta))); }
    int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
    // Moves by the amount given to SetStep. A step past the upper limit starts again from the
    // lower one instead of stopping there.
    int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};

// ---- CTabCtrl -----------------------------------------------------------------------------
class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_TABCONTROLA, nullptr, style, rect, parent, id); }

    int GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
    // The item's mask must name the wanted fields beforehand; for text the caller also supplies
    // the buffer and its size in pszText and cchTextMax.
    BOOL GetItem(int index, TCITEM* item) const
    {
        return static_cast<BOOL>(SendMessage(TCM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    BOOL SetItem(int index, TCITEM* item)
    {
        return static_cast<BOOL>(SendMessage(TCM_SETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    // Answers the new tab's index, or -1 on failure. An index past the end appends the tab.
    int InsertItem(int index, TCITEM* item)
    {
        return static_cast<int>(SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
    }
    int InsertItem(int index, LPCSTR text);
    BOOL DeleteItem(int index) { return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(index))); }
    BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
    // Answers the tab selected before, or -1. The parent is not notified of the change, so the
    // caller has to switch the page itself.
    int SetCurSel(int index) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index))); }
    int GetCurFocus() const { return static_cast<int>(SendMessage(TCM_GETCURFOCUS)); }
    // Differs from SetCurSel: without the TCS_BUTTONS style, moving the focus also selects the tab
    // and notifies the parent.
    void SetCurFocus(int index) { SendMessage(TCM_SETCURFOCUS, static_cast<WPARAM>(index)); }
    BOOL GetItemRect(int index, LPRECT rect) const
    {
        return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
    }
    // larger TRUE: the window rectangle around a display area; FALSE: the display area inside.
    void AdjustRect(BOOL larger, LPRECT rect) { SendMessage(TCM_ADJUSTRECT, larger, reinterpret_cast<LPARAM>(rect)); }
    // Reads the client point from info->pt and writes what was hit to info->flags; -1 means no tab
    // is there.
    int HitTest(TCHITTESTINFO* info) const { return static_cast<int>(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
    int GetRowCount() const { return static_cast<int>(SendMessage(TCM_GETROWCOUNT)); }
    CSize SetItemSize(CSize size)
    {
        // Width and height go out in one packed value, and the previous size comes back in the
        // same form.
        LRESULT old = SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy));
        return CSize(LOWORD(old), HIWORD(old));
    }
};

// ---- CRichEditCtrl ------------------------------------------------------------------------
class CRichEditCtrl : public CWnd {
    DECLARE_DYNAMIC(CRichEditCtrl)
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(RICHEDIT_CLASSA, nullptr, style, rect, parent, id); }

    // sysColor TRUE: the window colour of the system. Answers the colour before.
    COLORREF SetBackgroundColor(BOOL sysColor, COLORREF color)
    {
        // With sysColor nonzero the `color` argument is ignored.
        return static_cast<COLORREF>(SendMessage(EM_SETBKGNDCOLOR, sysColor, static_cast<LPARAM>(color)));
    }
    // No device and a width of 0: lines wrap at the window edge; 1: they do not wrap.
    BOOL SetTargetDevice(HDC dc, long lineWidth)
    {
        return static_cast<BOOL>(SendMessage(EM_SETTARGETDEVICE, reinterpret_cast<WPARAM>(dc), lineWidth));
    }
    // The content from the stream's callback (SF_TEXT or SF_RTF, SFF_SELECTION for the selection
    // only); the number of characters read.
    long StreamIn(int format, EDITSTREAM& stream)
    {
        // The callback is called repeatedly for pieces until the data ends or it reports an error.
        // Look at stream.dwError afterwards, because a count alone does not show that the whole
        // text arrived.
        return static_cast<long>(SendMessage(EM_STREAMIN, static_cast<WPARAM>(format), reinterpret_cast<LPARAM>(&stream)));
    }
    // This message takes the limit in its second parameter, unlike the plain edit control's, which
    // has it in the first.
    void LimitText(long maximum = 0) { SendMessage(EM_EXLIMITTEXT, 0, maximum); }
    long GetTextLength() const { return static_cast<long>(SendMessage(WM_GETTEXTLENGTH)); }
    // Sends the selection alone; CEdit's version also scrolls the caret into view, this one does
    // not.
    void SetSel(long start, long end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
};

// ---- CListCtrl ----------------------------------------------------------------------------
class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_LISTVIEWA, nullptr, style, rect, parent, id); }

    COLORREF GetBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETBKCOLOR)); }
    // Colours the control's area only. The background directly behind item text is a separate
    // colour, set by SetTextBkColor, and usually has to be changed with it.
    BOOL SetBkColor(COLORREF color) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color))); }
    COLORREF GetTextColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTCOLOR)); }
    BOOL SetTextColor(COLORREF color) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color))); }
    COLORREF GetTextBkColor() const { return static_cast<COLORREF>(SendMessage(LVM_GETTEXTBKCOLOR)); }
    BOOL SetTextBkColor(COLORREF color) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(color))); }
};

// ---- Bars and tips over their controls ---------------------------------------------------
class CStatusBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CStatusBarCtrl)
public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(STATUSCLASSNAMEA, nullptr, style, rect, parent, id); }
    BOOL SetText(LPCSTR text, int pane, int type)
    {
        // One parameter carries both: the pane in the low byte and the SBT_ drawing type above it,
        // so pane 2 with SBT_POPOUT (0x0200) is sent as 0x0202.
        return static_cast<BOOL>(SendMessage(SB_SETTEXTA, static_cast<WPARAM>(pane | type), reinterpret_cast<LPARAM>(text)));
    }
};

class CToolBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolBarCtrl)
public:
    using CWnd::Create;
    // Creates the bare control. TB_BUTTONSTRUCTSIZE is not sent here, so the caller must send it
    // before adding buttons; CToolBar does so in its CreateEx.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(TOOLBARCLASSNAMEA, nullptr, style, rect, parent, id); }
    // Separators are counted as buttons too.
    int GetButtonCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }
};

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    using CWnd::Create;
    // A pop-up window owned by `parent`.
    BOOL Create(CWnd* parent, DWORD style = 0)
    {
        // Created with no position or size, as the tip control places and sizes itself when it
        // shows. WS_POPUP is added to whatever style the caller gives.
        return CreateEx(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, 0, 0, 0, 0, SafeHwnd(parent), nullptr);
    }
};

// ---- The common controls kept as framed windows of their class -------------------------------
#define TKX_FRAMED_CONTROL(theClass, windowClass)                                                 \
    class theClass : public CWnd {                                                                \
        DECLARE_DYNAMIC(theClass)                                                                 \
    public:                                                                                       \
        using CWnd::Create;                                                                       \
        BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)                         \
        {                                                                                         \
            return CWnd::Create(windowClass, nullptr, style, rect, parent, id);                   \
        }                                                                                         \
    };
// Each line makes a complete class with a single Create for its window class; other messages are
// sent through CWnd. A class added here also needs its IMPLEMENT_DYNAMIC in the source file.
TKX_FRAMED_CONTROL(CAnimateCtrl, ANIMATE_CLASSA)
TKX_FRAMED_CONTROL(CHeaderCtrl, WC_HEADERA)
TKX_FRAMED_CONTROL(CHotKeyCtrl, HOTKEY_CLASSA)
TKX_FRAMED_CONTROL(CSliderCtrl, TRACKBAR_CLASSA)
TKX_FRAMED_CONTROL(CSpinButtonCtrl, UPDOWN_CLASSA)
TKX_FRAMED_CONTROL(CTreeCtrl, WC_TREEVIEWA)
#undef TKX_FRAMED_CONTROL
