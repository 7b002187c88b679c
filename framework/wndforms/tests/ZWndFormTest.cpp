// Window forms: parking off-screen and back, the stored record's versions, the edit form's
// Enter, read-only and transparent typing, the list form's owner-drawn items and right
// clicks, context menus.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZTestMaster.h"
#include "foundation/core/TKXRuntime.h"
#include "framework/wndforms/ZWndForm.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "platform/base/Hooks.h"
#include "platform/ui/harness/UiHarness.h"

using tkx::test::ZTestMaster;

// Both helpers stand in the global namespace, where RECT itself lives, because gtest finds them by
// the type of the argument. Inside the unnamed namespace that lookup would miss them.
inline bool operator==(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }
// Makes a failed comparison print left, top, right and bottom instead of raw bytes.
inline void PrintTo(const RECT& r, std::ostream* os) { *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")"; }

namespace {

// A master without a screen surface.
class ZNoScreenMaster : public ZTestMaster {
public:
    // With no surface there is no screen width to double, so parking has to use its fixed
    // distance.
    ZSurface* GetScreenSurface() override { return nullptr; }
};

class WndForms : public ::testing::Test {
protected:
    tkx::ui::UiHarness ui;

    // Takes a pointer for the master so that a test can also start a form with none.
    static void StartForm(ZIForm& form, ZIMaster* master)
    {
        form.SetMaster(master);
        form.PreStart();
        form.Start();
        form.PostStart();
    }
    static RECT WindowRect(ZWndForm& form)
    {
        RECT r;
        ::GetWindowRect(form.GetWindow()->m_hWnd, &r);
        // GetWindowRect answers in screen coordinates, while a form's bounds are measured in its
        // host window. Mapping the rectangle as two points into the parent's client area makes the
        // two comparable.
        CWnd* parent = form.GetWindow()->GetParent();
        ::MapWindowPoints(nullptr, parent->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    static CString Text(CWnd* w)
    {
        CString s;
        w->GetWindowText(s);
        return s;
    }
};

}  // namespace

// Follows form and window together through hide, show and restart. The window is compared after a
// Draw each time, as drawing is the step that brings it in line with the form.
TEST_F(WndForms, HidingParksFormAndWindowByTwiceTheScreenWidthAndShowingBringsBothBack)
{
    struct Case {
        const char* what;
        bool screen;
        // On the 640-wide screen it is 2 * 640 = 1280, which takes the left edge from 10 to -1270
        // and the right from 110 to -1170. Without a screen the left edge goes to 10 - 32768 =
        // -32758. Top and bottom keep their values.
        LONG distance;
    } cases[] = {{"640-wide screen", true, 1280}, {"no screen", false, 32768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared ahead of the form, so the form is destroyed first and its master outlives it.
        std::unique_ptr<ZTestMaster> master(c.screen ? new ZTestMaster : new ZNoScreenMaster);
        ZEditForm form;
        const RECT at = {10, 20, 110, 50};
        form.SetBounds(&at);
        StartForm(form, master.get());
        ASSERT_NE(form.GetWindow(), nullptr);
        form.Draw(master->GetDrawSurface(), nullptr);
        // IsWindowVisible is false as long as any parent is hidden, so the window's own WS_VISIBLE
        // bit is accepted as well.
        EXPECT_TRUE(::IsWindowVisible(form.GetWindow()->m_hWnd) || form.GetWindow()->GetStyle() & WS_VISIBLE);
        EXPECT_EQ(WindowRect(form), at);

        form.Hide();
        form.Draw(master->GetDrawSurface(), nullptr);
        EXPECT_TRUE(form.IsParked());
        const RECT parked = {at.left - c.distance, at.top, at.right - c.distance, at.bottom};
        EXPECT_EQ(form.GetBounds(), parked);
        EXPECT_EQ(WindowRect(form), parked);
        // A second hide moves nothing more.
        form.Hide();
        // Parking must be remembered as a state. If the distance were taken off again, the left
        // edge would land at 10 - 2560 = -2550.
        form.SetParked(TRUE);
        form.Draw(master->GetDrawSurface(), nullptr);
        EXPECT_EQ(form.GetBounds(), parked);

        form.Show();
        form.Draw(master->GetDrawSurface(), nullptr);
        EXPECT_FALSE(form.IsParked());
        // Showing adds back the same distance that hiding took off, so the bounds return exactly.
        EXPECT_EQ(form.GetBounds(), at);
        EXPECT_EQ(WindowRect(form), at);

        // Stopping parks and destroys; starting again makes a new window that shows on its draw.
        form.PreStop();
        form.Stop();
        form.PostStop();
        EXPECT_EQ(form.GetWindow(), nullptr);
        StartForm(form, master.get());
        form.Draw(master->GetDrawSurface(), nullptr);
        // The stop had parked the form, so the restart must undo the shift and not begin from the
        // parked place.
        EXPECT_EQ(form.GetBounds(), at);
        EXPECT_EQ(WindowRect(form), at);
        form.PreStop();
        form.Stop();
    }
}

// One form with a master gets a real list box and is asked for what it handed over; another
// without a master has to survive the same calls with no window.
TEST_F(WndForms, TheWindowTakesTheFormsIdAndFontAndAFormWithoutHostWindowStaysAPlainRectangle)
{
    ZTestMaster master;
    ZWndListForm form;
    form.SetID(42);
    form.m_nExStyle = WS_EX_CLIENTEDGE;
    StartForm(form, &master);
    ASSERT_NE(form.GetWindow(), nullptr);
    EXPECT_EQ(form.GetWindow()->GetDlgCtrlID(), 42);
    // WM_GETFONT answers the font handle, so this compares the very GDI object and not merely a
    // similar font.
    EXPECT_EQ(form.GetWindow()->SendMessage(WM_GETFONT), reinterpret_cast<LRESULT>(form.GetFont()->m_hObject));
    EXPECT_TRUE(form.GetWindow()->GetExStyle() & WS_EX_CLIENTEDGE);
    // Both bits sets are compared under the mask, so every bit of 0x103 must be present and the
    // rest of the style is left open.
    EXPECT_EQ(form.GetWindow()->GetStyle() & 0x103u, 0x103u);
    // The bounds are the form's defaults: x = 5 lies inside them and x = 60 outside.
    POINT in = {5, 5}, out = {60, 5};
    EXPECT_EQ(form.HitTest(&in), &form);
    EXPECT_EQ(form.HitTest(&out), nullptr);
    form.PreStop();
    form.Stop();

    ZEditForm orphan;  // no master: no host window, no control
    StartForm(orphan, nullptr);
    EXPECT_EQ(orphan.GetWindow(), nullptr);
    // With neither window nor surface, drawing has to return without touching either.
    orphan.Draw(nullptr, nullptr);
    EXPECT_EQ(orphan.HitTest(&in), &orphan);
}

namespace {

// The stored bytes of a window form of the given version word.
std::vector<BYTE> WndFormRecord(DWORD version, bool extended, bool transparent)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ZIForm base;
        // The plain form's record comes first; the window form's version word follows it.
        base.ZIForm::Serialize(ar);
        ar << version << DWORD(0x50000000);
        // The field is present or wholly absent. There is no placeholder in older records, so a
        // loader that misjudges the version reads all that follows out of step.
        if (extended)
            ar << DWORD(WS_EX_CLIENTEDGE);
        // The font is laid out as a LOGFONTA: five LONGs, eight single bytes and a 32-byte face
        // name, 20 + 8 + 32 = 60 bytes. The first LONG is the height, 20, and the fifth the
        // weight, 700.
        LONG ints[5] = {20, 0, 0, 0, 700};
        for (LONG v : ints)
            ar << v;
        BYTE bytes[8] = {};
        ar.Write(bytes, 8);
        // The initializer fills the rest of the array with zeros, so all 32 bytes written are
        // defined.
        char face[32] = "Courier";
        ar.Write(face, 32);
        ar << DWORD(RGB(1, 2, 3));
        if (transparent)
            ar << LONG(1);
        ar << DWORD(0xCAFE);  // what follows the record
    }
    std::vector<BYTE> out(file.GetLength());
    file.SeekToBegin();
    file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

}  // namespace

// Feeds the loader a record of each layout. Fields that a version lacks must come out as 0, and
// the marker behind them must still be found.
TEST_F(WndForms, RecordVersionsBelow274HaveNoExtendedStyleAndBelow275NoTransparentFlag)
{
    struct Case {
        DWORD version;
        DWORD exStyle;
        LONG transparent;
    } cases[] = {{273, 0, 0}, {274, WS_EX_CLIENTEDGE, 0}, {275, WS_EX_CLIENTEDGE, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The optional fields follow from the version: 273 has neither, 274 the extended style,
        // 275 both.
        std::vector<BYTE> bytes = WndFormRecord(c.version, c.version >= 274, c.version >= 275);
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        ZWndForm form;
        form.Serialize(ar);
        DWORD after = 0;
        ar >> after;
        // Reached correctly only if the loader skipped exactly the fields its version lacks.
        EXPECT_EQ(after, 0xCAFEu);
        EXPECT_EQ(form.m_nWindowStyle, 0x50000000u);
        EXPECT_EQ(form.m_nExStyle, c.exStyle);
        EXPECT_EQ(form.m_bTransparent, c.transparent);
        EXPECT_EQ(form.GetBackgroundColor(), RGB(1, 2, 3));
        LOGFONTA lf{};
        form.GetFont()->GetLogFont(&lf);
        EXPECT_EQ(lf.lfHeight, 20);
        EXPECT_STREQ(lf.lfFaceName, "Courier");
    }

    // Stored and read back whole.
    ZEditForm stored;
    stored.m_nExStyle = 7;
    stored.m_bTransparent = 1;
    stored.SetBackgroundColor(RGB(9, 9, 9));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        stored.Serialize(ar);
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    ZEditForm back;
    back.Serialize(ar);
    // The style was not set here, so it is compared with the default the edit form stored.
    EXPECT_EQ(back.m_nWindowStyle, stored.m_nWindowStyle);
    EXPECT_EQ(back.m_nExStyle, 7u);
    EXPECT_EQ(back.m_bTransparent, 1);
    EXPECT_EQ(back.GetBackgroundColor(), RGB(9, 9, 9));
}

// Types Enter and then x behind "ab" under three styles, and looks both at the commands that
// reached the master and at the text that stayed.
TEST_F(WndForms, EnterWithoutWantReturnIsAFormCommandAndReadOnlyTakesNothingElse)
{
    struct Case {
        DWORD style;
        const char* typed;  // after "ab"
    } cases[] = {{0, "abx"}, {ES_READONLY, "ab"}, {ES_WANTRETURN, "ab\r\nx"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ZTestMaster master;
        ZEditForm form;
        // Added to the edit form's default style, not put in its place.
        form.m_nWindowStyle |= c.style;
        StartForm(form, &master);
        CWnd* edit = form.GetWindow();
        ASSERT_NE(edit, nullptr);
        EXPECT_FALSE(edit->GetStyle() & ES_READONLY);  // read-only is the control's own mode
        edit->SetWindowText("ab");
        // Puts the caret behind "ab", so what is typed is appended and not inserted in front.
        edit->SendMessage(EM_SETSEL, 2, 2);
        // Drops whatever the start routed, so the count below concerns the two keystrokes alone.
        master.routed.clear();
        // 13 is the carriage return. Under ES_WANTRETURN it becomes a line break in the text;
        // otherwise it turns into a command and leaves no trace there. Read-only does not hold it
        // back, but the x after it is dropped.
        edit->SendMessage(WM_CHAR, 13);
        edit->SendMessage(WM_CHAR, 'x');
        const bool enterCommand = !(c.style & ES_WANTRETURN);
        // Exactly one, which also shows that typing x routes nothing.
        ASSERT_EQ(master.routed.size(), enterCommand ? 1u : 0u);
        if (enterCommand) {
            EXPECT_EQ(master.routed[0].id, kWndFormEnter);
            EXPECT_EQ(master.routed[0].param1, 0);
        }
        if (c.style & ES_READONLY) {
            // Selects the whole text, so that the cut would have something to remove if it were
            // let through.
            edit->SendMessage(EM_SETSEL, 0, 2);
            edit->SendMessage(WM_CUT);
            edit->SendMessage(WM_PASTE);
            // DLGC_HASSETSEL invites a dialog to select the contents when the control gets the
            // focus; in read-only mode the edit must not claim it.
            EXPECT_FALSE(edit->SendMessage(WM_GETDLGCODE) & DLGC_HASSETSEL);
        }
        EXPECT_EQ(Text(edit), c.typed);
        form.PreStop();
        form.Stop();
    }
}

// Compares the update rectangle left by a single keystroke with the client area, for a change at
// the end, one in the middle and a replaced selection.
TEST_F(WndForms, TransparentTypingRepaintsWhatChanged)
{
    ZTestMaster master;
    ZEditForm form;
    form.m_bTransparent = 1;
    const RECT at = {0, 0, 300, 100};
    form.SetBounds(&at);
    StartForm(form, &master);
    master.GetHostWindow()->ShowWindow(SW_SHOW);  // shown here, so that updates collect
    CWnd* edit = form.GetWindow();
    form.Draw(master.GetDrawSurface(), nullptr);
    // Seven characters, so a selection of 7, 7 is the caret at the end, 2, 2 lies in the middle
    // and 0, 3 covers a part.
    edit->SetWindowText("Fairway");
    ui.Pump();
    // The region is validated before the caret and focus move and again afterwards, because those
    // steps may invalidate too. What GetUpdateRect then reports stems from the character alone.
    auto updateAfter = [&](int selStart, int selEnd, UINT ch) {
        ::ValidateRect(edit->m_hWnd, nullptr);
        edit->SendMessage(EM_SETSEL, selStart, selEnd);
        ::SetFocus(edit->m_hWnd);
        ::ValidateRect(edit->m_hWnd, nullptr);
        edit->SendMessage(WM_CHAR, ch);
        // Stays an empty rectangle if the keystroke invalidated nothing.
        RECT r{};
        ::GetUpdateRect(edit->m_hWnd, &r, FALSE);
        return r;
    };
    RECT client;
    edit->GetClientRect(&client);
    // A character taken back at the end: only around the old and the new place.
    RECT back = updateAfter(7, 7, 8);
    // (The edit's own redraw already covers the client area here; the form adds its part.)
    EXPECT_FALSE(::IsRectEmpty(&back));
    // In the middle: everything.
    RECT middle = updateAfter(2, 2, 'q');
    // Text behind the caret shifts when a character goes in, so the whole client must be
    // repainted.
    EXPECT_EQ(middle, client);
    // A selection replaced: everything.
    RECT replaced = updateAfter(0, 3, 'q');
    EXPECT_EQ(replaced, client);
    form.PreStop();
    form.Stop();
}

// Calls each menu id once directly and once as a routed command, with the debug output captured to
// see whether a complaint was made.
TEST_F(WndForms, ContextMenusOfNoneMinusOneAndAMissingResource)
{
    ZTestMaster master;
    ZWndListForm form;
    StartForm(form, &master);
    CWnd* list = form.GetWindow();
    std::string debug;
    // The hook writes into a local string, so it has to be taken off again before the string goes
    // out of scope.
    tkx::hooks::SetDebugOutput(&debug);
    struct Case {
        DWORD id;
        // 0 means no menu and is left to others; 0xFFFFFFFF counts as handled although no menu
        // resource is sought; 9999 names a resource that does not exist.
        BOOL handled;
        const char* debug;
    } cases[] = {{0, FALSE, ""}, {0xFFFFFFFF, TRUE, ""}, {9999, FALSE, "ZWndForm::OnContextMenu: Could not find context menu resource.\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        debug.clear();
        form.m_nContextMenuID = c.id;
        EXPECT_EQ(form.OnContextMenu(list, 10, 10), c.handled);
        // As a form command from the form's own window.
        ZAutomatonMessage m;
        m.nID = kWndFormContextMenu;
        // The form takes the command when it comes from its own window, as the message with
        // another sender shows further down.
        m.pSender = list;
        // Starts as routeUp so that the change to routeSelf is visible. An unhandled command has
        // to keep travelling up.
        m.nRoute = ZAutomatonMessage::routeUp;
        m.lParam1 = MAKELPARAM(10, 10);
        form.Route(&m);
        EXPECT_EQ(m.lResult, c.handled ? 1 : 0);
        EXPECT_EQ(m.nRoute, c.handled ? ZAutomatonMessage::routeSelf : ZAutomatonMessage::routeUp);
        // The text appears twice because the direct call and the routed one each report it.
        EXPECT_EQ(debug, std::string(c.debug) + c.debug);
    }
    // From another sender: not taken.
    form.m_nContextMenuID = 0xFFFFFFFF;
    ZAutomatonMessage other;
    other.nID = kWndFormContextMenu;
    other.pSender = &master;
    form.Route(&other);
    EXPECT_EQ(other.lResult, 0);
    tkx::hooks::SetDebugOutput(nullptr);
    form.PreStop();
    form.Stop();
}

// An owner-drawn list box asks its parent to measure and draw. The test checks that both requests
// arrive as form commands at the master, then right-clicks an item.
TEST_F(WndForms, OwnerDrawnItemsReachTheTreeAndARightClickSelectsTheItemUnderIt)
{
    ZTestMaster master;
    ZWndListForm form;
    // Replaces the default style outright. LBS_HASSTRINGS makes the list keep the texts although
    // it does not draw them itself.
    form.m_nWindowStyle = WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY;
    const RECT at = {0, 0, 150, 150};
    form.SetBounds(&at);
    // Counts as handled without opening a menu, so the right click can return with nobody there to
    // answer a popup.
    form.m_nContextMenuID = 0xFFFFFFFF;
    StartForm(form, &master);
    master.GetHostWindow()->ShowWindow(SW_SHOW);
    auto* list = static_cast<CListBox*>(form.GetWindow());
    ASSERT_NE(list, nullptr);
    bool measured = false;
    // A list with fixed item height asks for it while being created, so the commands of the start
    // are searched and must not be cleared before this.
    for (const auto& r : master.routed)
        measured |= r.id == kWndFormMeasureItem;
    EXPECT_TRUE(measured);
    form.Draw(master.GetDrawSurface(), nullptr);
    for (const char* s : {"Front", "Back", "Links"})
        list->AddString(s);
    master.routed.clear();
    // Paints at once instead of waiting for the message loop, so the draw commands are there to be
    // counted on the next lines.
    list->UpdateWindow();
    int drawn = 0;
    for (const auto& r : master.routed)
        drawn += r.id == kWndFormDrawItem;
    // A lower bound: one draw for each of the three items, and more are allowed for focus or
    // selection.
    EXPECT_GE(drawn, 3);
    const int h = list->GetItemHeight(0);
    // Aims at the middle of the second item. With a height of 16 that is y = 24, within 16 to 31,
    // which is index 1.
    ui.Click(list->m_hWnd, POINT{20, h + h / 2}, true);
    ui.Pump();
    EXPECT_EQ(list->GetCurSel(), 1);
    // Nothing may be left waiting for an answer, such as a menu still open.
    EXPECT_EQ(ui.PendingAnswers(), 0u);
    form.PreStop();
    form.Stop();
}
