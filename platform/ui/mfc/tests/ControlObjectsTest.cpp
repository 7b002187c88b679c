// Control objects: every control class made by its own Create and known by its run-time class;
// colours and owner-drawn items reflected to the control's object; a transparent edit over
// its own erase; a list box that selects on a right click and shows a resource's context menu;
// extended styles changed with the frame recomputed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/harness/UiHarness.h"
#include "platform/ui/mfc/AfxCtrls.h"
#include "platform/ui/mfc/WinApp.h"
#include "platform/ui/mfc/WndClasses.h"
#include "platform/ui/resources/WinResources.h"

namespace {

// The list loads menu resource 7701 unless a test changes its contextMenu. 7702 is the command
// that the host's map turns into "pick", and the choice the harness is told to make.
constexpr UINT kContextMenu = 7701, kPick = 7702;

// Log of handler calls in the order they ran. It is global to the file, so SetUp empties it before
// each test.
std::vector<std::string> heard;

// The host of the controls: a plain window object, with commands from the context menu.
class CHostWnd : public CWnd {
public:
    void OnPick() { heard.push_back("pick"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHostWnd, CWnd)
    ON_COMMAND(kPick, OnPick)
END_MESSAGE_MAP()

// An edit that paints its own background (the drawing behind it) and asks for transparent text.
class CTransparentEdit : public CEdit {
public:
    // Fill colour of the erase. It differs from the white of the brush, so one pixel tells which
    // of the two was painted last.
    COLORREF behind = RGB(0, 160, 0);
    // Kept as a member because CtlColor returns its raw handle. A brush local to that handler
    // would be deleted on return and leave the caller a dead handle.
    CBrush brush;
    CTransparentEdit() { brush.CreateSolidBrush(RGB(255, 255, 255)); }

    // Returning TRUE says that the background is done, so no default erase follows and covers the
    // fill.
    BOOL OnEraseBkgnd(CDC* dc)
    {
        CRect r;
        GetClientRect(&r);
        CBrush b;
        b.CreateSolidBrush(behind);
        dc->FillRect(&r, &b);
        return TRUE;
    }
    // Reached through the reflected colour message, so the control answers for itself instead of
    // its parent. A non-null brush settles the answer, and the transparent mode keeps the text
    // from painting boxes over the erased background.
    HBRUSH CtlColor(CDC* dc, UINT ctlType)
    {
        heard.push_back("edit colour " + std::to_string(ctlType));
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(0, 0, 0));
        return static_cast<HBRUSH>(brush.m_hObject);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTransparentEdit, CEdit)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// An owner-drawn list whose items an ancestor draws, that selects the item under a right click
// and shows a context menu from the resources.
class COwnerList : public CListBox {
public:
    // Must be set before Create: the list asks for its item height while it is being made, and
    // calling an empty std::function throws.
    std::function<void(const char*, UINT)> ancestor;
    UINT contextMenu = kContextMenu;

    // Records the item and paints nothing, so tests can count draws but not look at the items'
    // pixels.
    void DrawItem(LPDRAWITEMSTRUCT item) override { ancestor("draw", item->itemID); }
    void MeasureItem(LPMEASUREITEMSTRUCT item) override
    {
        // Each row is 18 pixels high, so item 0 covers y 0 to 17 and item 1 covers y 18 to 35. The
        // right-click test aims by this.
        item->itemHeight = 18;
        ancestor("measure", item->itemID);
    }
    // Selects first and calls the base class last. The default handling of the button release is
    // what sends WM_CONTEXTMENU, so the menu opens with the new selection already in place.
    void OnRButtonUp(UINT flags, CPoint point)
    {
        BOOL outside = TRUE;
        UINT index = ItemFromPoint(point, outside);
        CRect r;
        // The outside flag speaks of the client area, not of the items: a point in the blank space
        // below the last item still yields the nearest index. The rectangle test turns such a
        // point away. SetCurSel is for single-selection lists, hence the style check.
        if (!outside && GetItemRect(static_cast<int>(index), &r) != LB_ERR && r.PtInRect(point) &&
            !(GetStyle() & (LBS_MULTIPLESEL | LBS_NOSEL)))
            SetCurSel(static_cast<int>(index));
        CListBox::OnRButtonUp(flags, point);
    }
    void OnContextMenu(CWnd* window, CPoint point)
    {
        heard.push_back(window == this ? "context menu of the list" : "context menu of another");
        CMenu menu;
        // A resource that is not found gives a null handle, Attach fails and the handler leaves
        // without a menu. Once attached, the menu belongs to the local CMenu and is destroyed with
        // it.
        if (!menu.Attach(::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(contextMenu)))) {
            heard.push_back("no menu");
            return;
        }
        // A menu resource loads as a bar, so the popup to show is its first submenu. The point is
        // already in screen coordinates, as WM_CONTEXTMENU delivers it. The chosen command goes to
        // the parent, which is where kPick is mapped.
        menu.GetSubMenu(0)->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, GetParent());
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnerList, CListBox)
    ON_WM_RBUTTONUP()
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

class ControlObjects : public ::testing::Test {
protected:
    // Declared before the host, so the harness is built first and torn down after the host's
    // window is gone.
    tkx::ui::UiHarness ui;
    CHostWnd host;

    void SetUp() override
    {
        heard.clear();
        // The host stands at (40, 40) and not at the screen's origin, so a mix-up of client and
        // screen coordinates shows as an error of 40.
        ASSERT_TRUE(host.CreateEx(0, AFX_WND, "Host", WS_POPUP | WS_VISIBLE, 40, 40, 400, 300, nullptr, nullptr));
        ui.Pump();
    }
    // Pumps first so that pending painting is done, then maps the point to the screen because the
    // screenshot covers the screen. Its pixels are 0xRRGGBB while a COLORREF keeps red in the low
    // byte, so the channels are repacked: 0x00A000 becomes RGB(0, 160, 0).
    COLORREF PixelAt(CWnd& w, CPoint client)
    {
        ui.Pump();
        w.ClientToScreen(&client);
        DWORD p = ui.Screenshot().At(client.x, client.y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

}  // namespace

TEST_F(ControlObjects, EveryControlClassIsMadeByItsOwnCreateAndKnownByItsClass)
{
    const CRect rect(10, 20, 110, 60);
    const DWORD style = WS_CHILD | WS_VISIBLE;
    // One row per control class. Create is not a virtual of CWnd with one common signature, so
    // each row brings a function that casts to the real type and calls that type's own Create.
    struct Case {
        const char* name;
        const char* windowClass;
        std::function<CWnd*()> make;
        std::function<BOOL(CWnd*, CWnd* parent, UINT id)> create;
        CRuntimeClass* kind;
    };
    // The argument is a typed null pointer that serves for its type alone: decltype picks the cast
    // and nothing dereferences it. The inner lambda copies style and rect, so the stored function
    // does not depend on references.
    auto plain = [&](auto* typed) {
        return [=](CWnd* w, CWnd* parent, UINT id) {
            return static_cast<decltype(typed)>(w)->Create(style, rect, parent, id);
        };
    };
    // Same device for the two classes whose Create takes a caption first. The caption is read back
    // near the end of the loop.
    auto captioned = [&](auto* typed) {
        return [=](CWnd* w, CWnd* parent, UINT id) {
            return static_cast<decltype(typed)>(w)->Create("Caption", style, rect, parent, id);
        };
    };
    const Case cases[] = {
        {"CAnimateCtrl", ANIMATE_CLASSA, [] { return new CAnimateCtrl; }, plain((CAnimateCtrl*)nullptr), RUNTIME_CLASS(CAnimateCtrl)},
        {"CButton", "BUTTON", [] { return new CButton; }, captioned((CButton*)nullptr), RUNTIME_CLASS(CButton)},
        {"CComboBox", "COMBOBOX", [] { return new CComboBox; }, plain((CComboBox*)nullptr), RUNTIME_CLASS(CComboBox)},
        {"CEdit", "EDIT", [] { return new CEdit; }, plain((CEdit*)nullptr), RUNTIME_CLASS(CEdit)},
        {"CListBox", "LISTBOX", [] { return new CListBox; }, plain((CListBox*)nullptr), RUNTIME_CLASS(CListBox)},
        {"CHeaderCtrl", WC_HEADERA, [] { return new CHeaderCtrl; }, plain((CHeaderCtrl*)nullptr), RUNTIME_CLASS(CHeaderCtrl)},
        {"CHotKeyCtrl", HOTKEY_CLASSA, [] { return new CHotKeyCtrl; }, plain((CHotKeyCtrl*)nullptr), RUNTIME_CLASS(CHotKeyCtrl)},
        {"CListCtrl", WC_LISTVIEWA, [] { return new CListCtrl; }, plain((CListCtrl*)nullptr), RUNTIME_CLASS(CListCtrl)},
        {"CProgressCtrl", PROGRESS_CLASSA, [] { return new CProgressCtrl; }, plain((CProgressCtrl*)nullptr), RUNTIME_CLASS(CProgressCtrl)},
        {"CRichEditCtrl", RICHEDIT_CLASSA, [] { return new CRichEditCtrl; },
         [&](CWnd* w, CWnd* parent, UINT id) { return static_cast<CRichEditCtrl*>(w)->Create(style | 0x3081C4, rect, parent, id); },
         RUNTIME_CLASS(CRichEditCtrl)},
        {"CScrollBar", "SCROLLBAR", [] { return new CScrollBar; }, plain((CScrollBar*)nullptr), RUNTIME_CLASS(CScrollBar)},
        {"CSliderCtrl", TRACKBAR_CLASSA, [] { return new CSliderCtrl; }, plain((CSliderCtrl*)nullptr), RUNTIME_CLASS(CSliderCtrl)},
        {"CSpinButtonCtrl", UPDOWN_CLASSA, [] { return new CSpinButtonCtrl; }, plain((CSpinButtonCtrl*)nullptr),
         RUNTIME_CLASS(CSpinButtonCtrl)},
        {"CStatic", "STATIC", [] { return new CStatic; }, captioned((CStatic*)nullptr), RUNTIME_CLASS(CStatic)},
        {"CStatusBarCtrl", STATUSCLASSNAMEA, [] { return new CStatusBarCtrl; }, plain((CStatusBarCtrl*)nullptr),
         RUNTIME_CLASS(CStatusBarCtrl)},
        {"CTabCtrl", WC_TABCONTROLA, [] { return new CTabCtrl; }, plain((CTabCtrl*)nullptr), RUNTIME_CLASS(CTabCtrl)},
        {"CToolBarCtrl", TOOLBARCLASSNAMEA, [] { return new CToolBarCtrl; }, plain((CToolBarCtrl*)nullptr),
         RUNTIME_CLASS(CToolBarCtrl)},
        {"CToolTipCtrl", TOOLTIPS_CLASSA, [] { return new CToolTipCtrl; },
         [](CWnd* w, CWnd* parent, UINT) { return static_cast<CToolTipCtrl*>(w)->Create(parent, TTS_ALWAYSTIP); },
         RUNTIME_CLASS(CToolTipCtrl)},
        {"CTreeCtrl", WC_TREEVIEWA, [] { return new CTreeCtrl; }, plain((CTreeCtrl*)nullptr), RUNTIME_CLASS(CTreeCtrl)},
    };
    UINT id = 300;
    for (const Case& c : cases) {
        // The run-time class is checked before any window exists, so it comes from the object
        // alone. The control dies at the end of its turn, taking its window along before the next
        // one is made.
        std::unique_ptr<CWnd> control(c.make());
        EXPECT_STREQ(control->GetRuntimeClass()->m_lpszClassName, c.name);
        EXPECT_TRUE(control->IsKindOf(c.kind));
        EXPECT_TRUE(control->IsKindOf(RUNTIME_CLASS(CWnd)));
        // The kinds are told apart: no control is another's kind.
        for (const Case& other : cases) {
            if (&other != &c) {
                EXPECT_FALSE(control->IsKindOf(other.kind)) << c.name << " is not a " << other.name;
            }
        }
        // Stops the test on failure, because the checks below need a live window handle.
        ASSERT_TRUE(c.create(control.get(), &host, id)) << c.name;
        char cls[64] = {};
        ::GetClassNameA(control->m_hWnd, cls, sizeof cls);
        EXPECT_STREQ(cls, c.windowClass);
        // The permanent map must give back this very object, not a temporary wrapper made for the
        // handle.
        EXPECT_EQ(CWnd::FromHandlePermanent(control->m_hWnd), control.get());
        if (std::string(c.name) == "CToolTipCtrl") {
            // A tooltip is an owned popup and not a child, and its Create takes neither rectangle
            // nor id. It is therefore checked for its owner, while the others are checked for
            // parent, id and position.
            EXPECT_EQ(control->GetStyle() & (WS_POPUP | TTS_ALWAYSTIP), WS_POPUP | TTS_ALWAYSTIP);
            EXPECT_EQ(::GetWindow(control->m_hWnd, GW_OWNER), host.m_hWnd);
        } else {
            EXPECT_EQ(control->GetParent(), &host) << c.name;
            EXPECT_EQ(control->GetDlgCtrlID(), static_cast<int>(id)) << c.name;
            EXPECT_TRUE(control->GetStyle() & WS_CHILD);
            CRect r;
            control->GetWindowRect(&r);
            // GetWindowRect answers in screen coordinates and rect is in the host's client
            // coordinates, so the two compare only after this.
            host.ScreenToClient(&r);
            // The bars place themselves, a combo box sizes its list.
            if (std::string(c.name) != "CStatusBarCtrl" && std::string(c.name) != "CToolBarCtrl" &&
                std::string(c.name) != "CComboBox") {
                EXPECT_EQ(r, rect) << c.name;
            }
        }
        if (std::string(c.name) == "CButton" || std::string(c.name) == "CStatic") {
            CString text;
            control->GetWindowText(text);
            EXPECT_EQ(text, "Caption");
        }
        // A fresh id for each control, so an id left over from the previous one would not match.
        ++id;
    }
}

TEST_F(ControlObjects, TheRichEditAndListControlObjectsSpeakTheirControlsMessages)
{
    CRichEditCtrl rich;
    ASSERT_TRUE(rich.Create(WS_VISIBLE | 0x3081C4, CRect(10, 10, 200, 100), &host, 5));
    // FALSE means that the given colour is used rather than the system's. The call returns the
    // colour before it, which for a new control is the window colour.
    EXPECT_EQ(rich.SetBackgroundColor(FALSE, RGB(1, 2, 3)), GetSysColor(COLOR_WINDOW));
    EXPECT_TRUE(rich.SetTargetDevice(nullptr, 0));
    // Read position of the stream, handed to the callback as its cookie. The literal has 13
    // characters but left is 12, so the closing brace is never delivered: the count ends the
    // stream, not the string's terminator.
    struct Memory {
        const char* data;
        LONG left;
    } memory{"{\\rtf1 Links}", 12};
    // The callback is a plain function pointer, so the lambda captures nothing and finds its state
    // through the cookie. Each call copies the smaller of what is asked for and what is left. A
    // call that yields 0 bytes ends the stream, and the return value 0 means no error.
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&memory), 0, [](DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* got) -> DWORD {
                      auto* m = reinterpret_cast<Memory*>(cookie);
                      *got = std::min(count, m->left);
                      std::copy_n(m->data, *got, buffer);
                      m->data += *got;
                      m->left -= *got;
                      return 0;
                  }};
    EXPECT_EQ(rich.StreamIn(SF_RTF, es), 12);
    CString text;
    rich.GetWindowText(text);
    // The control holds the 12 bytes as they were streamed, marks included, which is also why the
    // length below is 12.
    EXPECT_EQ(text, "{\\rtf1 Links");
    EXPECT_EQ(rich.GetTextLength(), 12);

    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(10, 110, 200, 200), &host, 6));
    // The two colours differ so that a mix-up between background and text background is caught.
    // The list has no items, so the pixel checked below must show the first.
    EXPECT_TRUE(list.SetBkColor(RGB(9, 8, 7)));
    EXPECT_TRUE(list.SetTextBkColor(RGB(6, 5, 4)));
    EXPECT_EQ(list.GetBkColor(), RGB(9, 8, 7));
    EXPECT_EQ(list.GetTextBkColor(), RGB(6, 5, 4));
    EXPECT_EQ(PixelAt(list, CPoint(50, 40)), RGB(9, 8, 7));
}

TEST_F(ControlObjects, ATransparentEditShowsWhatItsEraseDrewAroundItsText)
{
    CTransparentEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_MULTILINE, CRect(20, 20, 220, 80), &host, 10));
    edit.SetWindowText("Pine Valley");
    // RDW_UPDATENOW makes the erase and the paint happen inside this call, so the log can be read
    // at once without pumping.
    edit.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
    // The colour came to the edit's own object, as an edit's.
    ASSERT_FALSE(heard.empty());
    // The last entry is compared rather than the whole log, since the colour may be asked for more
    // than once.
    EXPECT_EQ(heard.back(), "edit colour " + std::to_string(CTLCOLOR_EDIT));
    // This point lies to the right of the text and below its first line. Green there means that
    // the white brush was not painted over the erase.
    EXPECT_EQ(PixelAt(edit, CPoint(150, 40)), RGB(0, 160, 0));
    tkx::ui::ScreenImage shot = ui.Screenshot();
    CPoint o(0, 0);
    edit.ClientToScreen(&o);
    // Counts the pure black pixels in the first 60 by 16 pixels of the client area, with the top
    // byte masked off. A lower bound of 20 proves that text was drawn without depending on exact
    // glyph shapes.
    int dark = 0;
    for (int y = o.y; y < o.y + 16; ++y)
        for (int x = o.x; x < o.x + 60; ++x)
            dark += (shot.At(x, y) & 0xFFFFFF) == 0;
    EXPECT_GT(dark, 20);

    // An edit object without a colour of its own keeps the parent's default colours.
    CEdit plainEdit;
    ASSERT_TRUE(plainEdit.Create(WS_VISIBLE, CRect(20, 100, 220, 130), &host, 11));
    EXPECT_EQ(PixelAt(plainEdit, CPoint(150, 10)), GetSysColor(COLOR_WINDOW));
}

TEST_F(ControlObjects, OwnerDrawnItemsReachTheListsObjectAndThroughItAnAncestor)
{
    std::vector<std::string> ancestor;
    COwnerList list;
    list.ancestor = [&](const char* what, UINT item) { ancestor.push_back(std::string(what) + " " + std::to_string(item)); };
    // Made with id 0, as a form's list is: its measure comes while it is being made.
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY, CRect(10, 10, 160, 160), &host, 0));
    EXPECT_EQ(ancestor, (std::vector<std::string>{"measure 0"}));
    EXPECT_EQ(list.GetItemHeight(0), 18);
    list.AddString("Front");
    list.AddString("Back");
    // Drops the entry for the measuring. The comparison below then demands one draw per item, in
    // order, and no second measure.
    ancestor.clear();
    list.UpdateWindow();
    EXPECT_EQ(ancestor, (std::vector<std::string>{"draw 0", "draw 1"}));
}

TEST_F(ControlObjects, ARightClickSelectsTheItemUnderItAndItsContextMenuCommandsTheHost)
{
    COwnerList list;
    list.ancestor = [](const char*, UINT) {};
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, CRect(10, 10, 160, 160), &host, 20));
    for (const char* s : {"Front", "Back", "Links"})
        list.AddString(s);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    // Queued before the click, because the popup menu runs inside the click's handling and needs
    // its answer there.
    ui.AnswerMenu(kPick);
    // y is 23, which falls in the second row (18 to 35), so index 1 must end up selected. The last
    // argument makes it a right click.
    ui.Click(list.m_hWnd, POINT{30, 18 + 5}, true);
    ui.Pump();
    EXPECT_EQ(list.GetCurSel(), 1);
    // The list's handler comes first and the host's command second, which shows that the choice
    // was sent to the parent.
    EXPECT_EQ(heard, (std::vector<std::string>{"context menu of the list", "pick"}));
    EXPECT_EQ(ui.PendingAnswers(), 0u);

    // Below the items: nothing selected anew; a menu that is not there shows nothing.
    heard.clear();
    list.contextMenu = 9999;
    // Three rows of 18 end at y 54, so y 140 is inside the list but below its items. The selection
    // made earlier must stay.
    ui.Click(list.m_hWnd, POINT{30, 140}, true);
    ui.Pump();
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"context menu of the list", "no menu"}));
}

TEST_F(ControlObjects, AnExtendedStyleAddedWithTheFrameChangedShrinksTheClientArea)
{
    CListBox list;
    // LBS_NOINTEGRALHEIGHT keeps the list from shrinking to whole rows, so its client area is
    // exactly the 100 by 100 asked for.
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_NOINTEGRALHEIGHT, CRect(10, 10, 110, 110), &host, 30));
    CRect before;
    list.GetClientRect(&before);
    EXPECT_EQ(before, CRect(0, 0, 100, 100));
    // The frame flag makes the window compute its client area anew; without it the style bit would
    // change and the client area keep its size. The edge takes 2 pixels on each side: 100 - 4 =
    // 96.
    EXPECT_TRUE(list.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED));
    EXPECT_TRUE(list.GetExStyle() & WS_EX_CLIENTEDGE);
    CRect after;
    list.GetClientRect(&after);
    EXPECT_EQ(after, CRect(0, 0, 96, 96));
    EXPECT_FALSE(list.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED));  // nothing to change
}

namespace {

// An edit that answers its dialog code without the select-all-on-focus bit, as a read-only
// view of text does.
class CNoSelectEdit : public CEdit {
public:
    // Clears one bit of the base class's answer and leaves the others, so the edit still asks for
    // characters.
    UINT OnGetDlgCode() { return CEdit::OnGetDlgCode() & ~DLGC_HASSETSEL; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNoSelectEdit, CEdit)
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

}  // namespace

TEST_F(ControlObjects, AnEditsDialogCodeTellsOfEnterOnlyWithWantReturnAndCanBeAnsweredByItsObject)
{
    // WM_GETDLGCODE can carry the message in question. With this one the edit is asked about Enter
    // in particular, not about keys in general.
    MSG enter{};
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    for (DWORD wantReturn : {0u, static_cast<DWORD>(ES_WANTRETURN)}) {
        CEdit edit;
        ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_MULTILINE | wantReturn, CRect(10, 10, 110, 60), &host, 40));
        LRESULT code = edit.SendMessage(WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter));
        // Both sides are reduced to bool before they are compared. Without ES_WANTRETURN even a
        // multi-line edit leaves Enter to the dialog's default button.
        EXPECT_EQ((code & DLGC_WANTALLKEYS) != 0, wantReturn != 0);
        EXPECT_TRUE(code & DLGC_HASSETSEL);
    }
    CNoSelectEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_MULTILINE | ES_READONLY, CRect(10, 10, 110, 60), &host, 41));
    LRESULT code = edit.SendMessage(WM_GETDLGCODE);
    EXPECT_FALSE(code & DLGC_HASSETSEL);
    EXPECT_TRUE(code & DLGC_WANTCHARS);
    // Read-only: typed characters change nothing.
    edit.SetWindowText("kept");
    // Sent straight to the edit, past any keyboard handling. The read-only style stops typing but
    // not SetWindowText, which is how the text got there.
    edit.SendMessage(WM_CHAR, 'x');
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, "kept");
}
