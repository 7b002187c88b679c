// Property pages and sheets: the sheet's template laid out around the largest page, pages made
// as child dialogs when first shown, tab changes that ask the page left, OK, Cancel and Apply
// over every page made, and the messages pages and scripts send the sheet.
#include "platform/ui/mfc/PropertySheet.h"

#include <algorithm>

#include "platform/ui/mfc/DataExchange.h"

// Runs a tabbed dialog from templates it builds or loads at run time. The sheet holds pointers to
// its pages without owning them, and each page points back through m_pSheet, so both destructors
// cut the link. BuildTemplate measures the pages before the window exists, OnInitDialog fills the
// tabs, and ActivatePage makes a page's window the first time it is needed. A switch made by the
// user or by SetActivePage first asks LeaveActivePage, then calls ActivatePage. A page whose
// window was not made is skipped when the sheet applies, resets or queries pages.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

BEGIN_MESSAGE_MAP(CPropertySheet, CDialog)
    ON_COMMAND(ID_APPLY_NOW, OnApplyNow)
    ON_NOTIFY(TCN_SELCHANGING, AFX_IDC_TAB_CONTROL, OnTabChanging)
    ON_NOTIFY(TCN_SELCHANGE, AFX_IDC_TAB_CONTROL, OnTabChange)
    ON_MESSAGE(PSM_CHANGED, OnPageChanged)
    ON_MESSAGE(PSM_UNCHANGED, OnPageUnchanged)
    ON_MESSAGE(PSM_QUERYSIBLINGS, OnQuerySiblings)
    ON_MESSAGE(PSM_GETCURRENTPAGEHWND, OnGetCurrentPage)
    ON_MESSAGE(PSM_GETTABCONTROL, OnGetTabControl)
    ON_MESSAGE(PSM_SETCURSEL, OnSetCurSel)
END_MESSAGE_MAP()

namespace {

// The sheet's layout in dialog units: margins, buttons and the gap between them.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;

// The sheet's font when its first page names none.
constexpr WORD kDefaultPoints = 8;
constexpr const char* kDefaultFace = "MS Sans Serif";

// Each page is measured with the base units of its own font, so sizes of pages with different
// fonts compare in pixels. With base units of 6 by 13, a page of 200 by 100 units gives 300 by 163
// pixels, as MulDiv rounds 162.5 up.
SIZE PagePixels(const tkx::ui::DialogTemplate& page)
{
    SIZE base = tkx::ui::DialogBaseUnits(page);
    return SIZE{MulDiv(page.cx, base.cx, 4), MulDiv(page.cy, base.cy, 8)};
}

// Pixels to dialog units of `base`, rounded up so that the pixels fit; at most what a template
// can hold beside the margins.
short Units(long long pixels, long long perUnits, long long base)
{
    // Adding base - 1 before the division rounds up: 308 pixels at base 6 give (1232 + 5) / 6 =
    // 206 units, which span 309 pixels. The limit of 30000 leaves room in a short for the margins
    // and buttons added later.
    long long units = (std::max(0LL, pixels) * perUnits + base - 1) / std::max(1LL, base);
    return static_cast<short>(std::min(units, 30000LL));
}
short UnitsX(long long pixels, SIZE base) { return Units(pixels, 4, base.cx); }
short UnitsY(long long pixels, SIZE base) { return Units(pixels, 8, base.cy); }

// Appends one visible child control. The order of t.items is the order of creation, and so the tab
// order.
void AddItem(tkx::ui::DialogTemplate& t, const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy,
             int id)
{
    tkx::ui::DialogItemTemplate item;
    item.className = cls;
    item.text = text;
    item.style = WS_CHILD | WS_VISIBLE | style;
    item.x = static_cast<short>(x);
    item.y = static_cast<short>(y);
    item.cx = static_cast<short>(cx);
    item.cy = static_cast<short>(cy);
    item.id = id;
    t.items.push_back(std::move(item));
}

}  // namespace

// ---- CPropertyPage ---------------------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), m_nIDCaption(captionId) {}

CPropertyPage::CPropertyPage(LPCSTR templateName, UINT captionId) : CDialog(templateName), m_nIDCaption(captionId) {}

CPropertyPage::~CPropertyPage()
{
    // A page may go before its sheet. Taking itself off the list keeps the sheet's loops and
    // destructor from reaching a destroyed object.
    if (m_pSheet) {
        auto& pages = m_pSheet->m_pages;
        pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
        m_pSheet->m_psh.nPages = static_cast<UINT>(pages.size());
        m_pSheet = nullptr;
    }
}

bool CPropertyPage::PrepareTemplate()
{
    // Starts from an empty template, as this runs again each time a sheet is built with the page.
    m_pageTemplate = tkx::ui::DialogTemplate();
    if (!LoadTemplate(m_pageTemplate))
        return false;
    // A caption string that loads from resources wins, then a caption already set, then the
    // template's own. A caption taken from the template counts as already set on the next call.
    CString caption;
    if (m_nIDCaption && caption.LoadString(m_nIDCaption))
        m_strCaption = caption;
    else if (m_strCaption.IsEmpty())
        m_strCaption = m_pageTemplate.caption.c_str();
    return true;
}

bool CPropertyPage::CreatePage(HWND sheet)
{
    // A page keeps its window while hidden, so later activations reuse it with what the user has
    // typed.
    if (m_hWnd)
        return true;
    // A child of the sheet without a caption bar, hidden until shown, reached by Tab from the
    // sheet's controls.
    tkx::ui::DialogTemplate t = m_pageTemplate;
    t.style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_BORDER | WS_VISIBLE | WS_DISABLED |
                 DS_MODALFRAME | DS_CENTER);
    t.style |= WS_CHILD | DS_CONTROL;
    t.exStyle |= WS_EX_CONTROLPARENT;
    t.x = t.y = 0;
    // Set before creation so that the first OnSetActive skips its UpdateData(FALSE); in MFC,
    // CDialog::OnInitDialog has already filled the controls by then.
    m_bFirstSetActive = TRUE;
    m_bModified = FALSE;
    m_bModal = FALSE;
    m_pParentWnd = CWnd::FromHandle(sheet);
    HWND window = CreateFromTemplate(&t, sheet);
    if (!window) {
        // A handle to a window that no longer exists must not stay in m_hWnd, or the test at the
        // top would take the page as made.
        if (m_hWnd && !::IsWindow(m_hWnd))
            Detach();
        return false;
    }
    return m_hWnd == window;
}

BOOL CPropertyPage::OnSetActive()
{
    // On a return to the page the controls are filled again from the members, which other pages
    // may have changed meanwhile.
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;
    else
        UpdateData(FALSE);
    return TRUE;
}

// Moves the controls' values into the members; a failed validation returns FALSE, which keeps the
// page active. Since this runs on leaving, OnApply finds the members of pages left earlier already
// up to date.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

// Empty in place of CDialog::OnOK, which would end the dialog: a page is a child window, and only
// the sheet closes. OnCancel is empty for the same reason.
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

void CPropertyPage::SetModified(BOOL changed)
{
    // The flag is stored before the message goes out, because the sheet works out its Apply button
    // from the flags of its pages.
    m_bModified = changed;
    if (m_pSheet && m_pSheet->m_hWnd && m_hWnd)
        m_pSheet->SendMessage(changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd));
}

// Goes through the sheet, which offers the query to each page that has a window, the asking page
// included. Gives 0 when there is no sheet window.
LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam)
{
    if (!m_pSheet || !m_pSheet->m_hWnd)
        return 0;
    return m_pSheet->SendMessage(PSM_QUERYSIBLINGS, wParam, lParam);
}

// ---- CPropertySheet: pages -------------------------------------------------------------------

CPropertySheet::CPropertySheet() { Construct(static_cast<LPCSTR>(nullptr)); }

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage) { Construct(captionId, parent, selectPage); }

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT selectPage) { Construct(caption, parent, selectPage); }

CPropertySheet::~CPropertySheet()
{
    // Pages may outlive the sheet. One added to another sheet since then points there, and that
    // link is left alone.
    for (CPropertyPage* page : m_pages)
        if (page->m_pSheet == this)
            page->m_pSheet = nullptr;
}

void CPropertySheet::Construct(UINT captionId, CWnd* parent, UINT selectPage)
{
    CString caption;
    caption.LoadString(captionId);
    Construct(static_cast<LPCSTR>(caption), parent, selectPage);
}

void CPropertySheet::Construct(LPCSTR caption, CWnd* parent, UINT selectPage)
{
    m_strCaption = caption ? caption : "";
    m_pParentWnd = parent;
    m_psh.dwSize = sizeof m_psh;
    // pszCaption points into the buffer of m_strCaption, so it has to be set again whenever that
    // string changes, as SetTitle does.
    m_psh.pszCaption = m_strCaption;
    m_psh.nStartPage = selectPage;
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    // A null page or one already in the sheet is ignored, so a page has a single index.
    if (!page || GetPageIndex(page) >= 0)
        return;
    m_pages.push_back(page);
    page->m_pSheet = this;
    m_psh.nPages = static_cast<UINT>(m_pages.size());
    // Before the window exists, listing the page is enough, as OnInitDialog inserts the tabs. In a
    // running sheet the tab goes in here, and the caption it shows comes from PrepareTemplate.
    if (m_hWnd && m_tab.m_hWnd && page->PrepareTemplate())
        m_tab.InsertItem(static_cast<int>(m_pages.size()) - 1, page->m_strCaption);
}

// A page not in the sheet has index -1, which the other overload ignores.
void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

void CPropertySheet::RemovePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return;
    CPropertyPage* page = m_pages[static_cast<size_t>(index)];
    if (m_hWnd && index == m_nActive) {
        // Another page takes its place (without asking the one removed).
        m_nActive = -1;
        // The page after it is preferred, else the one before. This runs while the old indexes
        // still hold; removing the only page gives -1 and leaves no page active.
        int next = index + 1 < GetPageCount() ? index + 1 : index - 1;
        if (next >= 0)
            ActivatePage(next);
    }
    if (page->m_hWnd)
        page->DestroyWindow();
    if (m_tab.m_hWnd)
        m_tab.DeleteItem(index);
    m_pages.erase(m_pages.begin() + index);
    page->m_pSheet = nullptr;
    // Pages behind the removed one move down. With three pages and page 1 active and removed, page
    // 2 is activated, then m_nActive drops from 2 to 1 and still means the same page.
    if (m_nActive > index)
        --m_nActive;
    // Deleting a tab can disturb the control's own selection, so it is set again from m_nActive.
    if (m_nActive >= 0 && m_tab.m_hWnd)
        m_tab.SetCurSel(m_nActive);
    m_psh.nPages = static_cast<UINT>(m_pages.size());
    UpdateApplyButton();
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const
{
    auto at = std::find(m_pages.begin(), m_pages.end(), page);
    return at == m_pages.end() ? -1 : static_cast<int>(at - m_pages.begin());
}

int CPropertySheet::GetActiveIndex() const
{
    // Without a window this is the page the sheet would open on; a start index out of range counts
    // as 0. With no pages it still returns 0, for which GetPage gives null.
    if (m_hWnd)
        return m_nActive;
    return static_cast<int>(m_psh.nStartPage) < GetPageCount() ? static_cast<int>(m_psh.nStartPage) : 0;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

BOOL CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return FALSE;
    // Before the window exists the index is only remembered as the start page, and no page is
    // asked.
    if (!m_hWnd) {
        m_psh.nStartPage = static_cast<UINT>(index);
        return TRUE;
    }
    if (index == m_nActive)
        return TRUE;
    // The page shown may refuse to be left. If the new page then fails to activate, the old one
    // stays active, since ActivatePage changes m_nActive only after its checks.
    if (!LeaveActivePage())
        return FALSE;
    return ActivatePage(index) ? TRUE : FALSE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

void CPropertySheet::SetTitle(LPCSTR title)
{
    m_strCaption = title ? title : "";
    m_psh.pszCaption = m_strCaption;
    if (m_hWnd)
        SetWindowText(m_strCaption);
}

// ---- CPropertySheet: the window ----------------------------------------------------------------

bool CPropertySheet::BuildTemplate(DWORD style, DWORD exStyle)
{
    // Every page's template is loaded here, even of pages that are not shown later, for its size
    // and caption. One that fails to load fails the whole sheet.
    if (m_pages.empty())
        return false;
    SIZE largest{0, 0};
    for (CPropertyPage* page : m_pages) {
        if (!page->PrepareTemplate())
            return false;
        SIZE s = PagePixels(page->m_pageTemplate);
        largest.cx = std::max(largest.cx, s.cx);
        largest.cy = std::max(largest.cy, s.cy);
    }
    tkx::ui::DialogTemplate& t = m_sheetTemplate;
    t = tkx::ui::DialogTemplate();
    const tkx::ui::DialogTemplate& first = m_pages.front()->m_pageTemplate;
    t.style = style | DS_SETFONT;
    t.exStyle = exStyle;
    t.caption = static_cast<LPCSTR>(m_strCaption);
    // The first page's font becomes the sheet's, provided its template really names one with a
    // positive size.
    bool ownFont = (first.style & DS_SETFONT) && first.pointSize > 0;
    t.pointSize = ownFont ? first.pointSize : kDefaultPoints;
    t.weight = ownFont ? first.weight : 0;
    t.italic = ownFont && first.italic;
    t.faceName = ownFont ? first.faceName : kDefaultFace;
    SIZE base = tkx::ui::DialogBaseUnits(t);

    // The tab control's window around a display area of the largest page (its font is the
    // sheet's): 4 pixels at the sides and below, the row of tabs above.
    long long tabWidth = static_cast<long long>(largest.cx) + 8;
    // A largest page 163 pixels high at base height 13 gives 163 + 13 + 12 + 4 = 192 pixels, or
    // 119 units.
    long long tabHeight = static_cast<long long>(largest.cy) + base.cy + 12 + 4;
    int tabCx = UnitsX(tabWidth, base), tabCy = UnitsY(tabHeight, base);
    AddItem(t, WC_TABCONTROLA, "", WS_TABSTOP | WS_GROUP | WS_CLIPSIBLINGS, kMargin, kMargin, tabCx, tabCy,
            AFX_IDC_TAB_CONTROL);
    int right = kMargin + tabCx;
    int buttonY = kMargin + tabCy + kMargin;
    bool apply = !(m_psh.dwFlags & PSH_NOAPPLYNOW);
    // Buttons are placed from right to left. With a tab control 206 units wide, right is 213, so
    // Apply starts at 163, Cancel at 109 and OK at 55; without Apply the other two each move one
    // place to the right.
    int x = right - kButtonWidth;
    if (apply) {
        // Disabled at first, as no page has been changed; UpdateApplyButton enables it.
        AddItem(t, "BUTTON", "&Apply", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, x, buttonY, kButtonWidth, kButtonHeight,
                ID_APPLY_NOW);
        x -= kButtonWidth + kButtonGap;
    }
    AddItem(t, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, x, buttonY, kButtonWidth, kButtonHeight, IDCANCEL);
    x -= kButtonWidth + kButtonGap;
    AddItem(t, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, x, buttonY, kButtonWidth, kButtonHeight, IDOK);
    // The buttons in the tab order OK, Cancel, Apply after the tab control.
    std::reverse(t.items.begin() + 1, t.items.end());
    t.cx = static_cast<short>(right + kMargin);
    t.cy = static_cast<short>(buttonY + kButtonHeight + kMargin);
    return true;
}

INT_PTR CPropertySheet::DoModal()
{
    // One sheet object has one window at a time. -1 also reports a template that could not be
    // built.
    if (m_hWnd)
        return -1;
    m_psh.dwFlags &= ~PSH_MODELESS;
    if (!BuildTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0))
        return -1;
    // The base class runs the dialog from this pointer, which is cleared afterwards so that it is
    // set only while the modal call lasts.
    m_lpDialogTemplate = &m_sheetTemplate;
    INT_PTR result = CDialog::DoModal();
    m_lpDialogTemplate = nullptr;
    if (result == -1)
        return -1;
    // Any way of closing other than OK is reported as IDCANCEL.
    return result == IDOK ? IDOK : IDCANCEL;
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle)
{
    if (m_hWnd)
        return FALSE;
    // The value -1 asks for the default style. Unlike the modal one it includes WS_VISIBLE.
    if (style == static_cast<DWORD>(-1))
        style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    m_psh.dwFlags |= PSH_MODELESS;
    if (!BuildTemplate(style, exStyle))
        return FALSE;
    return CreateIndirect(&m_sheetTemplate, parent);
}

BOOL CPropertySheet::OnInitDialog()
{
    // No page is active yet, so the first ActivatePage finds no old page to hide.
    m_nActive = -1;
    m_tab.SubclassDlgItem(AFX_IDC_TAB_CONTROL, this);
    for (int i = 0; i < GetPageCount(); ++i)
        m_tab.InsertItem(i, m_pages[static_cast<size_t>(i)]->m_strCaption);
    CDialog::OnInitDialog();
    int start = static_cast<int>(m_psh.nStartPage) < GetPageCount() ? static_cast<int>(m_psh.nStartPage) : 0;
    // If the start page cannot be made or refuses activation, the first page is tried instead.
    if (!ActivatePage(start) && start != 0)
        ActivatePage(0);
    // The focus goes to the page's first control, else to the tabs.
    CPropertyPage* page = GetActivePage();
    HWND first = page && page->m_hWnd ? ::GetNextDlgTabItem(page->m_hWnd, nullptr, FALSE) : nullptr;
    // FALSE tells the dialog manager that the focus has been set here. The IsChild test makes sure
    // that the control found lies inside the page.
    if (first && ::IsChild(page->m_hWnd, first)) {
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), 1);
        return FALSE;
    }
    return TRUE;
}

// Makes, asks and shows the page at index without asking the one being left, which is up to the
// caller. A page that cannot be made or refuses in OnSetActive leaves m_nActive and the visible
// page as they were.
bool CPropertySheet::ActivatePage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page || !m_hWnd)
        return false;
    if (!page->m_hWnd) {
        if (!page->CreatePage(m_hWnd))
            return false;
        // The page lies in the tab control's display area, above the tab control, which clips
        // it out of its own painting; its controls come first in the tab order.
        CRect area;
        // The rectangle comes in screen coordinates and is turned into the sheet's client
        // coordinates, which a child's position needs. AdjustRect then shrinks it from the tab
        // control's window to its display area.
        m_tab.GetWindowRect(&area);
        ScreenToClient(&area);
        m_tab.AdjustRect(FALSE, &area);
        ::SetWindowPos(page->m_hWnd, HWND_TOP, area.left, area.top, area.Width(), area.Height(), SWP_NOACTIVATE);
    }
    if (!page->OnSetActive())
        return false;
    CPropertyPage* old = GetPage(m_nActive);
    m_nActive = index;
    // Selecting a tab from code sends no TCN_SELCHANGE, so this does not come back through
    // OnTabChange.
    m_tab.SetCurSel(index);
    page->ShowWindow(SW_SHOWNA);  // shown where it stands in the tab order
    // The old page is hidden after the new one is shown, so there is no moment without a page. The
    // test for the same page keeps a repeated activation from hiding it.
    if (old && old != page && old->m_hWnd)
        old->ShowWindow(SW_HIDE);
    return true;
}

bool CPropertySheet::LeaveActivePage()
{
    CPropertyPage* page = GetPage(m_nActive);
    // With no active page, or one without a window, there is nothing to ask and leaving is
    // allowed.
    return !page || !page->m_hWnd || page->OnKillActive();
}

bool CPropertySheet::ApplyPages()
{
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = m_pages[static_cast<size_t>(i)];
        // A page without a window has no controls the user could have changed.
        if (!page->m_hWnd)
            continue;
        if (!page->OnApply()) {
            // Brings the refusing page to the front and stops. Pages before it have already
            // applied and are not undone, and the modified flags stay set.
            if (i != m_nActive)
                ActivatePage(i);
            return false;
        }
    }
    for (CPropertyPage* page : m_pages)
        page->m_bModified = FALSE;
    UpdateApplyButton();
    return true;
}

void CPropertySheet::UpdateApplyButton()
{
    if (!m_hWnd)
        return;
    HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW);
    // A sheet built with PSH_NOAPPLYNOW has no such button.
    if (!apply)
        return;
    bool modified = std::any_of(m_pages.begin(), m_pages.end(), [](const CPropertyPage* p) { return p->m_hWnd && p->m_bModified; });
    ::EnableWindow(apply, modified);
}

void CPropertySheet::OnOK()
{
    // The active page's controls are stored and validated first, then each page made is applied; a
    // refusal at either step leaves the sheet open.
    if (!LeaveActivePage() || !ApplyPages())
        return;
    Ended();
    // A modal sheet must end through EndDialog so that DoModal returns with the result; a modeless
    // one has no such loop and is destroyed directly.
    if (m_bModal)
        EndDialog(IDOK);
    else
        DestroyWindow();
}

void CPropertySheet::OnCancel()
{
    CPropertyPage* active = GetPage(m_nActive);
    // Only the active page can stop the cancel. After that each page with a window is told through
    // OnReset, which by default calls its OnCancel.
    if (active && active->m_hWnd && !active->OnQueryCancel())
        return;
    for (CPropertyPage* page : m_pages)
        if (page->m_hWnd)
            page->OnReset();
    Ended();
    if (m_bModal)
        EndDialog(IDCANCEL);
    else
        DestroyWindow();
}

void CPropertySheet::OnApplyNow()
{
    // Same checks as OnOK, but the sheet stays open.
    if (LeaveActivePage())
        ApplyPages();
}

void CPropertySheet::Ended()
{
    // Needed above all after Cancel, where ApplyPages has not cleared the flags; they would
    // otherwise outlast the window, as the page objects do.
    for (CPropertyPage* page : m_pages)
        page->m_bModified = FALSE;
}

void CPropertySheet::PostNcDestroy()
{
    // The page objects remain, but with the window gone none of them is active.
    m_nActive = -1;
    CDialog::PostNcDestroy();
}

// ---- CPropertySheet: messages ------------------------------------------------------------------

void CPropertySheet::OnTabChanging(NMHDR*, LRESULT* result)
{
    // A non-zero answer keeps the tab: the page shown did not let itself be left.
    *result = LeaveActivePage() ? 0 : 1;
}

void CPropertySheet::OnTabChange(NMHDR*, LRESULT* result)
{
    // The control has already moved its selection, and OnTabChanging has asked the old page. If
    // the new page fails to activate, the selection goes back to the page still shown.
    int wanted = m_tab.GetCurSel();
    if (wanted != m_nActive && !ActivatePage(wanted))
        m_tab.SetCurSel(m_nActive);
    *result = 0;
}

LRESULT CPropertySheet::OnPageChanged(WPARAM, LPARAM)
{
    // The parameters are not used: the button follows the flags of all pages, so one page becoming
    // unmodified does not disable it while another is still changed.
    UpdateApplyButton();
    return 0;
}

LRESULT CPropertySheet::OnPageUnchanged(WPARAM, LPARAM)
{
    UpdateApplyButton();
    return 0;
}

LRESULT CPropertySheet::OnQuerySiblings(WPARAM wParam, LPARAM lParam)
{
    for (CPropertyPage* page : m_pages) {
        if (!page->m_hWnd)
            continue;
        // The first non-zero answer ends the search, so pages are asked in tab order and later
        // ones may not see the query.
        if (LRESULT answer = page->SendMessage(PSM_QUERYSIBLINGS, wParam, lParam))
            return answer;
    }
    return 0;
}

LRESULT CPropertySheet::OnGetCurrentPage(WPARAM, LPARAM)
{
    CPropertyPage* page = GetPage(m_nActive);
    return reinterpret_cast<LRESULT>(page ? page->m_hWnd : nullptr);
}

LRESULT CPropertySheet::OnGetTabControl(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_tab.m_hWnd); }

// Takes the same path as a call from code, so the page shown can refuse; the result is TRUE or
// FALSE.
LRESULT CPropertySheet::OnSetCurSel(WPARAM wParam, LPARAM) { return SetActivePage(static_cast<int>(wParam)); }
