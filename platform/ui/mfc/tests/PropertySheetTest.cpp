// Property sheets driven without a user: the preferences form (one page with a drop-down list
// exchanged by index), OK keeping and Cancel dropping the page's value, pages switched by their
// tabs, validation that keeps the sheet on its page, Apply, siblings, layout and screenshots.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/harness/UiHarness.h"
#include "platform/ui/mfc/DataExchange.h"
#include "platform/ui/mfc/PropertySheet.h"
#include "platform/ui/mfc/WndClasses.h"
#include "platform/ui/mfc/tests/DialogTestResources.h"
#include "platform/ui/resources/WinResources.h"

namespace {

using namespace dialog_test;

// Opens property sheets made of two test pages and checks the pages' values, their windows and the
// order of their calls. DoModal returns only after the sheet has closed, so a test first queues a
// callback with AnswerDialog; it receives the sheet's handle, works the controls and presses the
// button that ends the sheet. The test then compares DoModal's result with the page members, which
// outlive the page windows. Pages log their OK, Cancel and activation hooks in this shared list,
// which SetUp clears.
std::vector<std::string> calls;

class CGeneralPage : public CPropertyPage {
public:
    CGeneralPage() : CPropertyPage(kPageGeneral) {}
    int m_codec = 0;
    // One call serves both directions: it selects entry m_codec when the page is shown and reads
    // the selection back when the page is left or accepted. No selection is -1, so an index
    // outside the list comes back from OK as -1.
    void DoDataExchange(CDataExchange* dx) override { DDX_CBIndex(dx, kPageCodec, m_codec); }
    // The member already holds the new value when this runs, so the override needs to do nothing
    // but log.
    void OnOK() override { calls.push_back("general ok"); }
    void OnCancel() override { calls.push_back("general cancel"); }
};

class CLimitsPage : public CPropertyPage {
public:
    CLimitsPage() : CPropertyPage(kPageLimits, kLimitsCaption) {}
    int m_limit = 3;
    // Zero means that this page does not reply to its siblings' queries.
    LRESULT answer = 0;
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, kLimit, m_limit);
        // The range check follows the exchange of the same field directly, because a failure puts
        // the focus on the control exchanged last.
        DDV_MinMaxInt(dx, m_limit, 0, 10);
    }
    BOOL OnSetActive() override
    {
        calls.push_back("limits active");
        return CPropertyPage::OnSetActive();
    }
    void OnOK() override { calls.push_back("limits ok"); }
    // Adds the query's first parameter so a test can tell which query was answered: 40 asked with
    // 2 gives 42.
    LRESULT OnQuery(WPARAM w, LPARAM) { return answer ? answer + static_cast<LRESULT>(w) : 0; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLimitsPage, CPropertyPage)
    ON_MESSAGE(PSM_QUERYSIBLINGS, OnQuery)
END_MESSAGE_MAP()

HWND Page(HWND sheet) { return PropSheet_GetCurrentPageHwnd(sheet); }

// BM_CLICK is sent, not posted, so the click has been dealt with on return. After OK or Cancel the
// sheet may be gone and its handle must not be used.
void Press(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// A person clicking the tab of page `index`.
void ClickTab(tkx::ui::UiHarness& ui, HWND sheet, int index)
{
    // The tab's rectangle is in the tab control's own coordinates, and its middle is clicked
    // there. A failed ASSERT leaves this helper only, not the calling test.
    HWND tab = PropSheet_GetTabControl(sheet);
    RECT r{};
    ASSERT_TRUE(SendMessageA(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
    ui.Click(tab, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        ui.OnUnanswered([](const std::string& what) { ADD_FAILURE() << "unanswered: " << what; });
        ASSERT_TRUE(main.CreateEx(0, AFX_WNDFRAMEORVIEW, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr));
    }
    // Declared before `main`, so the window is destroyed while the harness still exists.
    tkx::ui::UiHarness ui;
    CWnd main;
};

TEST_F(PropertySheetTest, ThePreferencesSheetKeepsTheChoiceOnOkAndDropsItOnCancel)
{
    struct Case {
        const char* name;
        int stored;      // the page's value before the sheet runs
        int shown;       // the selection the list shows
        std::function<void(tkx::ui::UiHarness&, HWND)> act;
        INT_PTR result;
        int after;       // the page's value after the sheet
    };
    auto choose = [](int index, int button) {
        // Captures by value, because the returned action runs long after `choose` has returned.
        return [index, button](tkx::ui::UiHarness&, HWND sheet) {
            // Setting the selection this way sends no change notice, so the page learns of it only
            // when the fields are exchanged.
            SendMessageA(GetDlgItem(Page(sheet), kPageCodec), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            Press(sheet, button);
        };
    };
    // The list has two entries, so a stored 2 or 7 shows as -1. OK then writes that -1 into the
    // member, while Cancel leaves the 7 untouched.
    const Case cases[] = {
        {"Compact, OK", 0, 0, choose(1, IDOK), IDOK, 1},
        {"None, OK", 1, 1, choose(0, IDOK), IDOK, 0},
        {"None, Cancel", 1, 1, choose(0, IDCANCEL), IDCANCEL, 1},
        {"outside the list, OK without a choice", 2, -1, [](tkx::ui::UiHarness&, HWND s) { Press(s, IDOK); }, IDOK, -1},
        {"outside the list, Cancel", 7, -1, [](tkx::ui::UiHarness&, HWND s) { Press(s, IDCANCEL); }, IDCANCEL, 7},
        {"Enter", 0, 0, [](tkx::ui::UiHarness& h, HWND) { h.Key(VK_RETURN); }, IDOK, 0},
        {"Escape", 1, 1, [](tkx::ui::UiHarness& h, HWND) { h.Key(VK_ESCAPE); }, IDCANCEL, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        CPropertySheet sheet("Preferences", &main);
        CGeneralPage page;
        page.m_codec = c.stored;
        sheet.AddPage(&page);
        // The callback captures this loop's locals by reference, which holds because it runs
        // inside DoModal below.
        ui.AnswerDialog(
            [&](HWND s) {
                EXPECT_EQ(s, sheet.m_hWnd);
                EXPECT_EQ(tkx::ui::UiHarness::Text(s), "Preferences");
                EXPECT_EQ(sheet.GetActivePage(), &page);
                HWND p = Page(s);
                ASSERT_EQ(p, page.m_hWnd);
                EXPECT_TRUE(IsWindowVisible(p));
                EXPECT_EQ(GetParent(p), s);
                EXPECT_EQ(GetWindowLongA(p, GWL_STYLE) & WS_CAPTION, 0);  // no caption bar of its own
                // The owner is disabled while the modal sheet runs and must be enabled again
                // afterwards, as checked after DoModal.
                EXPECT_FALSE(IsWindowEnabled(main.m_hWnd));
                HWND list = GetDlgItem(p, kPageCodec);
                EXPECT_EQ(GetFocus(), list);
                ASSERT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 2);
                char item[32] = {};
                SendMessageA(list, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item));
                EXPECT_STREQ(item, "Compact");
                EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), c.shown);
                // The mask asks for the text alone, and the control copies it into the buffer
                // supplied here.
                TCITEMA tab{};
                char text[32] = {};
                tab.mask = TCIF_TEXT;
                tab.pszText = text;
                tab.cchTextMax = sizeof text;
                SendMessageA(PropSheet_GetTabControl(s), TCM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tab));
                EXPECT_STREQ(text, "General");
                c.act(ui, s);
            },
            "Preferences");
        EXPECT_EQ(sheet.DoModal(), c.result);
        EXPECT_EQ(ui.PendingAnswers(), 0u);
        EXPECT_EQ(page.m_codec, c.after);
        EXPECT_EQ(page.m_hWnd, nullptr);
        // Exactly one entry is expected, so OK must not also report a cancel, nor the other way
        // round.
        EXPECT_EQ(calls, std::vector<std::string>{c.result == IDOK ? "general ok" : "general cancel"});
        EXPECT_TRUE(IsWindowEnabled(main.m_hWnd));
    }
}

TEST_F(PropertySheetTest, PagesChangeByTheirTabsAndAFailedValidationKeepsThePage)
{
    CPropertySheet sheet(kSheetCaption, &main);
    CGeneralPage general;
    CLimitsPage limits;
    sheet.AddPage(&general);
    sheet.AddPage(&limits);
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetPage(1), &limits);
    ui.AnswerDialog(
        [&](HWND s) {
            // Only the page shown has been made.
            EXPECT_EQ(limits.m_hWnd, nullptr);
            ClickTab(ui, s, 1);
            ASSERT_EQ(Page(s), limits.m_hWnd);
            EXPECT_STREQ(limits.m_strCaption, "Bounds");  // the caption's string, not the template's
            EXPECT_FALSE(IsWindowVisible(general.m_hWnd));
            EXPECT_EQ(tkx::ui::UiHarness::Text(GetDlgItem(limits.m_hWnd, kLimit)), "3");

            // A bad value keeps the page whether another tab or OK is chosen.
            SetDlgItemTextA(limits.m_hWnd, kLimit, "11");
            // 11 is one above the limit of 10. The answer is queued before the click because the
            // message box opens during it.
            ui.AnswerMessageBox(IDOK, "Please enter an integer between 0 and 10.");
            ClickTab(ui, s, 0);
            EXPECT_EQ(Page(s), limits.m_hWnd);
            // The tab control has to stay on the old tab too, or it would no longer match the page
            // shown.
            EXPECT_EQ(SendMessageA(PropSheet_GetTabControl(s), TCM_GETCURSEL, 0, 0), 1);
            ui.AnswerMessageBox(IDOK, "Please enter an integer between 0 and 10.");
            Press(s, IDOK);
            EXPECT_TRUE(IsWindow(s));
            // The focus returns to the field that failed, ready to be corrected.
            EXPECT_EQ(GetFocus(), GetDlgItem(limits.m_hWnd, kLimit));
            EXPECT_EQ(ui.PendingAnswers(), 0u);
            EXPECT_TRUE(calls.empty() || calls.back() == "limits active");

            // Back and forth: the page shows its member again when shown again.
            SetDlgItemTextA(limits.m_hWnd, kLimit, "4");
            EXPECT_TRUE(sheet.SetActivePage(0));
            EXPECT_EQ(limits.m_limit, 4);
            // Changed after the page has been left, since leaving it copies the field into the
            // member and would overwrite the 6 with 4.
            limits.m_limit = 6;
            SendMessageA(GetDlgItem(general.m_hWnd, kPageCodec), CB_SETCURSEL, 1, 0);
            EXPECT_TRUE(sheet.SetActivePage(&limits));  // the general page's choice taken as it is left
            EXPECT_EQ(general.m_codec, 1);
            EXPECT_EQ(tkx::ui::UiHarness::Text(GetDlgItem(limits.m_hWnd, kLimit)), "6");
            Press(s, IDOK);
        },
        "Settings");
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(limits.m_limit, 6);
    EXPECT_EQ(general.m_codec, 1);
    // Every page made applies, in the sheet's order.
    EXPECT_EQ(calls, (std::vector<std::string>{"limits active", "limits active", "general ok", "limits ok"}));
}

TEST_F(PropertySheetTest, ApplyFollowsChangedPagesAndSiblingsAnswerQueries)
{
    // The last argument is the index of the page shown first, so the limits page opens and the
    // general page has no window yet.
    CPropertySheet sheet("Preferences", &main, 1);
    CGeneralPage general;
    CLimitsPage limits;
    sheet.AddPage(&general);
    sheet.AddPage(&limits);
    EXPECT_EQ(sheet.GetActivePage(), &limits);  // the page to start with, before the sheet exists
    ui.AnswerDialog([&](HWND s) {
        EXPECT_EQ(Page(s), limits.m_hWnd);
        // Tab goes from the page shown to the tabs, then to the buttons.
        SetFocus(GetDlgItem(limits.m_hWnd, kLimit));
        ui.Key(VK_TAB);
        EXPECT_EQ(GetFocus(), PropSheet_GetTabControl(s));
        ui.Key(VK_TAB);
        EXPECT_EQ(GetFocus(), GetDlgItem(s, IDOK));
        HWND apply = GetDlgItem(s, ID_APPLY_NOW);
        ASSERT_TRUE(apply);
        EXPECT_FALSE(IsWindowEnabled(apply));
        limits.SetModified();
        EXPECT_TRUE(IsWindowEnabled(apply));
        SetDlgItemTextA(limits.m_hWnd, kLimit, "9");
        // Drops the activation logged when the sheet opened, so that what follows comes from Apply
        // alone.
        calls.clear();
        Press(s, ID_APPLY_NOW);
        EXPECT_EQ(limits.m_limit, 9);
        EXPECT_EQ(calls, std::vector<std::string>{"limits ok"});  // the general page was never made
        // A successful Apply clears the modified state, and the button goes grey until a page
        // reports another change.
        EXPECT_FALSE(IsWindowEnabled(apply));
        EXPECT_TRUE(IsWindow(s));

        EXPECT_EQ(general.QuerySiblings(1, 0), 0);  // nobody answers
        limits.answer = 40;
        EXPECT_EQ(general.QuerySiblings(2, 0), 42);  // asked of the pages made
        sheet.SetActivePage(0);
        // The general page has no handler for the query, so 40 + 3 comes from the limits page
        // itself: the page that asks is asked as well.
        EXPECT_EQ(limits.QuerySiblings(3, 0), 43);
        Press(s, IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(limits.m_limit, 9);  // applied before the cancel

    // Without the Apply button.
    CPropertySheet plain("Plain", &main);
    CGeneralPage only;
    // Set before DoModal, because the flag decides whether the button is made at all.
    plain.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    plain.AddPage(&only);
    ui.AnswerDialog([&](HWND s) {
        EXPECT_EQ(GetDlgItem(s, ID_APPLY_NOW), nullptr);
        Press(s, IDOK);
    });
    EXPECT_EQ(plain.DoModal(), IDOK);

    // Without pages, or with a page whose template is missing, there is no sheet.
    CPropertySheet empty("Empty");
    EXPECT_EQ(empty.DoModal(), -1);
    CPropertyPage missing(4711u);
    empty.AddPage(&missing);
    EXPECT_EQ(empty.DoModal(), -1);
}

TEST_F(PropertySheetTest, PagesComeAndGoAndAPageThatGoesFirstLeavesTheSheet)
{
    CPropertySheet sheet("Preferences", &main);
    CGeneralPage general;
    CLimitsPage limits;
    sheet.AddPage(&general);
    sheet.AddPage(&limits);
    sheet.AddPage(&limits);  // once only
    EXPECT_EQ(sheet.GetPageCount(), 2);
    sheet.RemovePage(0);
    EXPECT_EQ(sheet.GetPage(0), &limits);
    // Adding appends, so the order is now limits, general, and the limits page is the one shown
    // first.
    sheet.AddPage(&general);
    EXPECT_EQ(sheet.GetPageIndex(&general), 1);
    ui.AnswerDialog([&](HWND s) {
        EXPECT_EQ(Page(s), limits.m_hWnd);
        // The page shown goes: the next one takes its place, tab and all.
        sheet.RemovePage(&limits);
        // Removal destroys the page's window but not the page object, which belongs to the test.
        EXPECT_EQ(limits.m_hWnd, nullptr);
        EXPECT_EQ(sheet.GetPageCount(), 1);
        EXPECT_EQ(Page(s), general.m_hWnd);
        EXPECT_TRUE(IsWindowVisible(general.m_hWnd));
        EXPECT_EQ(SendMessageA(PropSheet_GetTabControl(s), TCM_GETITEMCOUNT, 0, 0), 1);
        EXPECT_EQ(SendMessageA(PropSheet_GetTabControl(s), TCM_GETCURSEL, 0, 0), 0);
        Press(s, IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);

    {
        // The page's destructor takes it off the sheet at the end of this block, so the sheet
        // keeps no pointer to a dead page.
        CLimitsPage brief;
        sheet.AddPage(&brief);
        EXPECT_EQ(sheet.GetPageCount(), 2);
    }
    EXPECT_EQ(sheet.GetPageCount(), 1);
    EXPECT_EQ(sheet.GetPage(0), &general);
}

TEST_F(PropertySheetTest, TheSheetFitsTheLargestPageAndLooksTheSameEachTime)
{
    std::vector<tkx::ui::ScreenImage> shots;
    // Both runs build the sheet and its pages afresh, so anything carried over from one to the
    // next would show as a difference between the pictures.
    for (int run = 0; run < 2; ++run) {
        CPropertySheet sheet("Preferences", &main);
        CGeneralPage general;  // the widest page
        CLimitsPage limits;    // the tallest page
        sheet.AddPage(&general);
        sheet.AddPage(&limits);
        ui.AnswerDialog([&](HWND s) {
            HWND tab = PropSheet_GetTabControl(s);
            RECT tabRect{}, okRect{}, cancelRect{}, applyRect{}, sheetRect{};
            GetWindowRect(tab, &tabRect);
            GetWindowRect(GetDlgItem(s, IDOK), &okRect);
            GetWindowRect(GetDlgItem(s, IDCANCEL), &cancelRect);
            GetWindowRect(GetDlgItem(s, ID_APPLY_NOW), &applyRect);
            GetWindowRect(s, &sheetRect);
            // The buttons in a row below the tabs, ending at their right edge.
            EXPECT_GT(okRect.top, tabRect.bottom);
            EXPECT_LT(okRect.right, cancelRect.left);
            EXPECT_LT(cancelRect.right, applyRect.left);
            EXPECT_LE(applyRect.right, tabRect.right);
            EXPECT_LT(applyRect.bottom, sheetRect.bottom);
            for (CPropertyPage* page : {static_cast<CPropertyPage*>(&general), static_cast<CPropertyPage*>(&limits)}) {
                // The page must be shown first: its window is made on demand, and both
                // MapDialogRect and the measured area need it.
                sheet.SetActivePage(page);
                tkx::ui::DialogTemplate t;
                ASSERT_TRUE(tkx::resources::LoadDialogTemplate(nullptr, page->m_lpszTemplateName, t));
                CRect needed(0, 0, t.cx, t.cy);
                // The template's size is in dialog units, which depend on the font, and this turns
                // it into pixels. The area may be larger than that, because it has to fit the
                // largest page.
                page->MapDialogRect(&needed);
                RECT area{};
                GetWindowRect(page->m_hWnd, &area);
                EXPECT_GE(area.right - area.left, needed.Width());
                EXPECT_GE(area.bottom - area.top, needed.Height());
                EXPECT_GE(area.left, tabRect.left);
                EXPECT_LE(area.right, tabRect.right);
                EXPECT_GT(area.top, tabRect.top);
                EXPECT_LE(area.bottom, tabRect.bottom);
            }
            // Both pictures must show the same page, and the pump lets it finish painting before
            // the screenshot.
            sheet.SetActivePage(0);
            ui.Pump();
            shots.push_back(ui.Screenshot());
            Press(s, IDCANCEL);
        });
        EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    }
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].width, shots[1].width);
    // Compared inside EXPECT_TRUE so that a difference does not print every pixel.
    EXPECT_TRUE(shots[0].pixels == shots[1].pixels);
}

TEST_F(PropertySheetTest, AModelessSheetEndsByDestroyingItself)
{
    CPropertySheet sheet("Preferences");
    CGeneralPage page;
    page.m_codec = 1;
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create(&main));
    EXPECT_TRUE(sheet.IsWindowVisible());
    // A modeless sheet leaves its owner usable, unlike the modal ones above.
    EXPECT_TRUE(IsWindowEnabled(main.m_hWnd));
    EXPECT_EQ(SendMessageA(GetDlgItem(Page(sheet.m_hWnd), kPageCodec), CB_GETCURSEL, 0, 0), 1);
    SendMessageA(GetDlgItem(Page(sheet.m_hWnd), kPageCodec), CB_SETCURSEL, 0, 0);
    Press(sheet.m_hWnd, IDOK);
    // The window is gone but the sheet object lives on the stack, so its cleared handle and the
    // page's value can still be read.
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    EXPECT_EQ(page.m_codec, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"general ok"});
}

}  // namespace
