// The control objects' run-time classes, the few calls that are more than one message, and the
// owner-drawn controls' side of reflection.
#include "platform/ui/mfc/AfxCtrls.h"

#include <vector>

// Gives the control classes their run-time type data and holds the calls that take more than a
// single plain message. Item text is fetched by one helper that asks for the length first and the
// text second, shared by list and combo boxes. Owner-draw messages handed back by the parent enter
// OnChildNotify and end in virtual calls such as DrawItem, whose defaults do nothing until a
// derived class overrides them. Messages not claimed there go on to CWnd.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CAnimateCtrl, CWnd)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CHotKeyCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {

// The text of item `index` of a list (LB_ or CB_ messages), empty for an index outside it.
CString ItemText(const CWnd& list, UINT lengthMessage, UINT textMessage, int index)
{
    LRESULT length = list.SendMessage(lengthMessage, static_cast<WPARAM>(index));
    // LB_ERR and CB_ERR are negative, so a bad index stops here before the length is used as a
    // buffer size.
    if (length < 0)
        return CString();
    // The reported length leaves out the terminating zero, so a text of 5 characters needs 6
    // bytes.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, 0);
    if (list.SendMessage(textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data())) < 0)
        return CString();
    buffer.back() = 0;
    return CString(buffer.data());
}

}  // namespace

void CListBox::GetText(int index, CString& text) const { text = ItemText(*this, LB_GETTEXTLEN, LB_GETTEXT, index); }

void CComboBox::GetLBText(int index, CString& text) const { text = ItemText(*this, CB_GETLBTEXTLEN, CB_GETLBTEXT, index); }

int CScrollBar::GetScrollLimit() const
{
    SCROLLINFO info{};
    int low = 0, high = 0;
    GetScrollRange(&low, &high);
    // The thumb covers nPage units, so with a range of 0 to 100 and a page of 10 the limit is 100
    // - 9 = 91. A page of 0 or 1, or a failed query, leaves the range's top as it is.
    if (GetScrollInfo(&info, SIF_PAGE) && info.nPage > 1)
        high -= static_cast<int>(info.nPage) - 1;
    // A page longer than the range would push the limit below the minimum, so the minimum is
    // answered instead.
    return high < low ? low : high;
}

int CTabCtrl::InsertItem(int index, LPCSTR text)
{
    TCITEM item{};
    item.mask = TCIF_TEXT;
    // TCITEM wants a writable pointer although inserting only reads the text; null becomes an
    // empty label.
    item.pszText = const_cast<LPSTR>(text ? text : "");
    return InsertItem(index, &item);
}

namespace {

// An owner-drawn list's or combo box's messages from its parent, to its own calls.
template <class Control>
BOOL OwnerItemNotify(Control& control, UINT message, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_DRAWITEM:
        control.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    case WM_MEASUREITEM:
        control.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        return TRUE;
    case WM_COMPAREITEM: {
        int order = control.CompareItem(reinterpret_cast<COMPAREITEMSTRUCT*>(lParam));
        // The order travels back to the sorting control through `result`, while the return value
        // only says that the message was handled.
        if (result)
            *result = order;
        return TRUE;
    }
    case WM_DELETEITEM:
        control.DeleteItem(reinterpret_cast<DELETEITEMSTRUCT*>(lParam));
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CListBox::CompareItem(COMPAREITEMSTRUCT*) { return 0; }
void CListBox::DeleteItem(DELETEITEMSTRUCT*) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The helper runs first and short-circuits, so CWnd sees just the messages it declined.
    return OwnerItemNotify(*this, message, lParam, result) || CWnd::OnChildNotify(message, wParam, lParam, result);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CComboBox::CompareItem(COMPAREITEMSTRUCT*) { return 0; }
void CComboBox::DeleteItem(DELETEITEMSTRUCT*) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return OwnerItemNotify(*this, message, lParam, result) || CWnd::OnChildNotify(message, wParam, lParam, result);
}
