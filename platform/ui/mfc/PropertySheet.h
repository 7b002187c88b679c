// Property sheets: CPropertyPage, a dialog of the resources shown as one tab of a sheet, and
// CPropertySheet, our own dialog made in memory with a tab control sized to the largest page
// and the OK, Cancel and Apply buttons; the pages are child dialogs, one shown at a time.
#pragma once

#include <vector>

#include "platform/afx/CString.h"
#include "platform/ui/mfc/AfxCtrls.h"
#include "platform/ui/mfc/Dialog.h"

// Sheet flags (m_psh.dwFlags).
#define PSH_DEFAULT 0x00000000u
#define PSH_NOAPPLYNOW 0x00000080u  // no Apply button
#define PSH_MODELESS 0x00000400u    // set by Create

// Messages a sheet answers.
#define PSM_SETCURSEL (WM_USER + 101)           // wParam: the page's index
#define PSM_CHANGED (WM_USER + 104)             // wParam: the page window that changed
#define PSM_QUERYSIBLINGS (WM_USER + 108)       // handed to each page until one answers non-zero
#define PSM_UNCHANGED (WM_USER + 109)           // wParam: the page window back to unchanged
#define PSM_GETTABCONTROL (WM_USER + 116)       // the sheet's tab control
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)  // the window of the page shown
#define PropSheet_GetCurrentPageHwnd(sheet) \
    reinterpret_cast<HWND>(::SendMessageA((sheet), PSM_GETCURRENTPAGEHWND, 0, 0))
#define PropSheet_GetTabControl(sheet) reinterpret_cast<HWND>(::SendMessageA((sheet), PSM_GETTABCONTROL, 0, 0))

// The ids of the sheet's own controls.
#define AFX_IDC_TAB_CONTROL 0x3020
#define ID_APPLY_NOW 0x3021

struct PROPSHEETHEADERA {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    LPCSTR pszCaption;
    UINT nPages;
    UINT nStartPage;
};
typedef PROPSHEETHEADERA PROPSHEETHEADER;

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    // The tab's text is string `captionId`, or the template's caption when that is 0.
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    explicit CPropertyPage(LPCSTR templateName, UINT captionId = 0);
    // A page that goes before its sheet leaves the sheet.
    ~CPropertyPage() override;

    // The page is shown: TRUE lets it be; after the first time its controls are set again
    // from the members.
    virtual BOOL OnSetActive();
    // The page is left (another page, OK or Apply): the controls' data into the members; FALSE
    // (a failed validation) keeps the page.
    virtual BOOL OnKillActive();
    // OK or Apply, for each page made: OnOK, TRUE. FALSE keeps the sheet on this page.
    virtual BOOL OnApply();
    void OnOK() override;      // nothing of its own
    void OnCancel() override;  // nothing of its own
    virtual void OnReset();        // Cancel, for each page made: OnCancel
    virtual BOOL OnQueryCancel();  // Cancel is asked first: TRUE lets it go on

    // Marks the page changed (the sheet's Apply button then works) or unchanged.
    void SetModified(BOOL changed = TRUE);
    BOOL IsModified() const { return m_bModified; }
    // Hands PSM_QUERYSIBLINGS to the sheet's pages until one answers non-zero; that answer.
    LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);

    CPropertySheet* GetSheet() const { return m_pSheet; }

    CString m_strCaption;  // the tab's text, filled when the sheet is made

protected:
    UINT m_nIDCaption = 0;
    BOOL m_bFirstSetActive = TRUE;
    BOOL m_bModified = FALSE;

private:
    friend class CPropertySheet;
    // Loads the template and settles the caption; false without a template.
    bool PrepareTemplate();
    // Makes the page's window as a child of the sheet.
    bool CreatePage(HWND sheet);

    CPropertySheet* m_pSheet = nullptr;
    tkx::ui::DialogTemplate m_pageTemplate;
};

class CPropertySheet : public CDialog {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(LPCSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;
    void Construct(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    void Construct(LPCSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);

    // The pages belong to the caller; the sheet only shows them.
    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Shows that page (after the page shown now agreed to be left); before the sheet exists,
    // the page it starts with.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    void SetTitle(LPCSTR title);
    CTabCtrl* GetTabControl() { return m_tab.m_hWnd ? &m_tab : nullptr; }

    // IDOK or IDCANCEL; -1 without pages or when a page's template is missing.
    INT_PTR DoModal() override;
    // Modeless: `style` (DWORD)-1 for the sheet's own style; OK and Cancel destroy it.
    using CDialog::Create;
    BOOL Create(CWnd* parent = nullptr, DWORD style = static_cast<DWORD>(-1), DWORD exStyle = 0);

    BOOL OnInitDialog() override;

    PROPSHEETHEADER m_psh{};

protected:
    void OnOK() override;
    void OnCancel() override;
    void OnApplyNow();
    void OnTabChanging(NMHDR* header, LRESULT* result);
    void OnTabChange(NMHDR* header, LRESULT* result);
    LRESULT OnPageChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnPageUnchanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnQuerySiblings(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetCurrentPage(WPARAM wParam, LPARAM lParam);
    LRESULT OnGetTabControl(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCurSel(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;

    DECLARE_MESSAGE_MAP()

private:
    friend class CPropertyPage;
    // The sheet's template around the pages; false when a page has no template.
    bool BuildTemplate(DWORD style, DWORD exStyle);
    // Shows page `index`, making it the first time; false when it cannot be made or refuses.
    bool ActivatePage(int index);
    // Leaving the page shown: false when it keeps the focus (validation failed).
    bool LeaveActivePage();
    // OK and Apply: every page made applies; false (and that page shown) when one refuses.
    bool ApplyPages();
    void UpdateApplyButton();
    void Ended();

    std::vector<CPropertyPage*> m_pages;
    int m_nActive = -1;
    CString m_strCaption;
    CTabCtrl m_tab;
    tkx::ui::DialogTemplate m_sheetTemplate;
};
