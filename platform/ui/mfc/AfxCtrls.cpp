// The control objects' run-time classes and the few calls that are more than one message.
#include "platform/ui/mfc/AfxCtrls.h"

#include <vector>

IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

namespace {

// The text of item `index` of a list (LB_ or CB_ messages), empty for an index outside it.
CString ItemText(const CWnd& list, UINT lengthMessage, UINT textMessage, int index)
{
    LRESULT length = list.SendMessage(lengthMessage, static_cast<WPARAM>(index));
    if (length < 0)
        return CString();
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
    if (GetScrollInfo(&info, SIF_PAGE) && info.nPage > 1)
        high -= static_cast<int>(info.nPage) - 1;
    return high < low ? low : high;
}

int CTabCtrl::InsertItem(int index, LPCSTR text)
{
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPSTR>(text ? text : "");
    return InsertItem(index, &item);
}
