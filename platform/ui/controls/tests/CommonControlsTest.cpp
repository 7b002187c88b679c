// The rich edit's stream-in, colour and wrapping; list-view colours; the framed common controls;
// variable owner-drawn lists; edits over a parent's drawing; the caret; right clicks asking for a
// context menu; immediate redraws and WM_SETREDRAW.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/WinUser.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/harness/MessageRecorder.h"
#include "platform/ui/harness/UiHarness.h"

using tkx::ui::MessageRecorder;

namespace {

// Gives each test a plain popup as parent and one font for its controls. Make builds the controls,
// and rec sees what they send to the parent and can answer for it.
class CommonControls : public ::testing::Test {
protected:
    tkx::ui::UiHarness ui;
    MessageRecorder rec{"TkxCommonParent"};
    HWND parent = nullptr;
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");

    void SetUp() override
    {
        // A popup without border or caption, so its client area starts at its own corner.
        parent = CreateWindowExA(0, rec.ClassName(), "Parent", WS_POPUP | WS_VISIBLE, 50, 50, 500, 300, nullptr, nullptr,
                                 nullptr, nullptr);
        ui.Pump();
    }
    void TearDown() override { DeleteObject(font); }

    // r holds edges in the parent's client coordinates, not a width and height: {10, 10, 110, 110}
    // makes a control of 100 x 100. The caller may destroy the control; otherwise it stays with
    // the parent.
    HWND Make(const char* cls, DWORD style, RECT r, int id, const char* text = "")
    {
        HWND h = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr,
                                 nullptr);
        SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return h;
    }
    // The screen pixel at a client point of a window, as a COLORREF.
    COLORREF PixelAt(HWND h, POINT client)
    {
        // Pumps first, so that painting still pending is on the screen before the pixel is read.
        ui.Pump();
        ClientToScreen(h, &client);
        tkx::ui::ScreenImage shot = ui.Screenshot();
        DWORD p = shot.At(client.x, client.y);
        // The screen image keeps red in the high byte and blue in the low one, while a COLORREF
        // has them the other way round.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

// A memory source handing out its bytes in the pieces the control asks for.
struct Source {
    std::string data;
    // The next byte to hand out; it never passes the end of data.
    size_t at = 0;
    int calls = 0;
    DWORD failAfter = 0;  // non-zero: this call answers an error
};

// The stream callback. Returning 0 with *got at 0 says the data has ended, while a non-zero return
// breaks the stream off with that error.
DWORD Feed(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* got)
{
    auto* s = reinterpret_cast<Source*>(cookie);
    ++s->calls;
    // calls has already been raised, so failAfter 2 lets the first call deliver and fails the
    // second. With 0 no call fails.
    if (s->failAfter && static_cast<DWORD>(s->calls) == s->failAfter) {
        *got = 0;
        return 7;
    }
    // Since at never exceeds the size, the subtraction cannot wrap. At the end n is 0, which tells
    // the control to stop.
    size_t n = std::min(static_cast<size_t>(count), s->data.size() - s->at);
    std::copy_n(s->data.data() + s->at, n, buffer);
    s->at += n;
    *got = static_cast<LONG>(n);
    return 0;
}

// The message runs the whole stream before it returns, so a Source on the caller's stack is
// enough. out gets the structure back afterwards, for its dwError.
LRESULT StreamIn(HWND rich, Source& source, UINT format = SF_RTF, EDITSTREAM* out = nullptr)
{
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&source), 0, &Feed};
    LRESULT n = SendMessageA(rich, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&es));
    if (out)
        *out = es;
    return n;
}

}  // namespace

TEST_F(CommonControls, ARichEditTakesWhatTheStreamGivesUntilItGivesNothing)
{
    std::string big;
    // Seven fixed characters a line and 4890 digits in all make 15390 bytes.
    for (int i = 0; i < 1500; ++i)
        big += "line " + std::to_string(i) + "\r\n";  // well over one buffer of the control
    ASSERT_GT(big.size(), 8192u);
    // The control asks for 4096 bytes at a time. For big that is three full pieces, one of 3102
    // and an empty one: 15390 / 4096 + 2 = 5 calls. The formula fits only because the size is not
    // a multiple of 4096.
    struct Case {
        std::string block;
        int calls;  // the stream is asked until it gives nothing
    } cases[] = {
        {"", 1},
        {"{\\rtf1\\ansi Pine Valley\\par}", 2},
        {big, static_cast<int>(big.size() / 4096) + 2},
    };
    for (const Case& c : cases) {
        // A new control for each case, so no text is left over from the one before.
        HWND rich = Make(RICHEDIT_CLASSA, 0x3081C4, RECT{10, 10, 300, 200}, 40);
        Source source{c.block};
        EXPECT_EQ(StreamIn(rich, source), static_cast<LRESULT>(c.block.size()));
        // The text is compared with the block exactly as it was streamed, RTF control words
        // included.
        EXPECT_EQ(tkx::ui::UiHarness::Text(rich), c.block);
        EXPECT_EQ(source.calls, c.calls) << c.block.size();
        DestroyWindow(rich);
    }

    // A failing callback ends the stream with its error; what came before is kept.
    HWND rich = Make(RICHEDIT_CLASS10A, 0, RECT{10, 10, 300, 200}, 41);
    // Starts at byte 0 with no calls made, and fails on the second call. So one full piece of 4096
    // bytes arrives before the error.
    Source failing{big, 0, 0, 2};
    EDITSTREAM es{};
    EXPECT_EQ(StreamIn(rich, failing, SF_TEXT, &es), 4096);
    // The 7 is what Feed returned, passed on unchanged.
    EXPECT_EQ(es.dwError, 7u);
    EXPECT_EQ(tkx::ui::UiHarness::Text(rich), big.substr(0, 4096));

    // SFF_SELECTION replaces only the selection; no format, or no callback, takes nothing.
    SetWindowTextA(rich, "Pine Valley");
    // "Pine " is five characters, so 5 to 11 selects exactly "Valley".
    SendMessageA(rich, EM_SETSEL, 5, 11);
    Source hill{"Hill"};
    StreamIn(rich, hill, SF_TEXT | SFF_SELECTION);
    EXPECT_EQ(tkx::ui::UiHarness::Text(rich), "Pine Hill");
    Source none{"x"};
    EXPECT_EQ(StreamIn(rich, none, 0), 0);
    EDITSTREAM empty{0, 0, nullptr};
    EXPECT_EQ(SendMessageA(rich, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&empty)), 0);
    EXPECT_EQ(SendMessageA(rich, EM_STREAMIN, SF_RTF, 0), 0);
    // None of the three refused streams may have touched the text.
    EXPECT_EQ(tkx::ui::UiHarness::Text(rich), "Pine Hill");
}

TEST_F(CommonControls, ARichEditPaintsItsBackgroundColourAndWrapsAsItsTargetDeviceSays)
{
    HWND rich = Make(RICHEDIT_CLASSA, 0x3081C4, RECT{10, 10, 110, 110}, 40);
    // Each call answers with the colour it replaces, so the chain of results also proves that the
    // colour before was stored. With wParam 0 the colour comes from lParam; with 1, as further
    // down, the system colour is used.
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(rich, EM_SETBKGNDCOLOR, 0, RGB(0, 128, 0))), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(rich, EM_SETBKGNDCOLOR, 0, RGB(0, 0, 200))), RGB(0, 128, 0));
    EXPECT_EQ(PixelAt(rich, POINT{60, 60}), RGB(0, 0, 200));

    SetWindowTextA(rich, "the quick brown fox jumps over the lazy dog again and again");
    SendMessageA(rich, EM_SETTARGETDEVICE, 0, 1);  // no wrapping
    // Without wrapping, a text that has no line breaks is one line however narrow the control is.
    EXPECT_EQ(SendMessageA(rich, EM_GETLINECOUNT, 0, 0), 1);
    SendMessageA(rich, EM_SETTARGETDEVICE, 0, 0);  // wrapped at the window edge
    EXPECT_GT(SendMessageA(rich, EM_GETLINECOUNT, 0, 0), 2);
    // Back to the system colour.
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(rich, EM_SETBKGNDCOLOR, 1, 0)), RGB(0, 0, 200));
    // Emptied so that no letter can cover the pixel that is read.
    SetWindowTextA(rich, "");
    EXPECT_EQ(PixelAt(rich, POINT{60, 60}), GetSysColor(COLOR_WINDOW));
}

TEST_F(CommonControls, AListViewKeepsItsColoursAndPaintsItsBackground)
{
    HWND list = Make(WC_LISTVIEWA, LVS_REPORT, RECT{10, 10, 210, 110}, 50);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(list, LVM_GETBKCOLOR, 0, 0)), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(list, LVM_GETTEXTBKCOLOR, 0, 0)), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(list, LVM_GETTEXTCOLOR, 0, 0)), GetSysColor(COLOR_WINDOWTEXT));
    // Pairs each setter with its getter. The text background is set twice, because CLR_NONE must
    // come back as it is and not be turned into a real colour.
    const struct {
        UINT set, get;
        COLORREF color;
    } cases[] = {
        {LVM_SETBKCOLOR, LVM_GETBKCOLOR, RGB(10, 20, 30)},
        {LVM_SETTEXTBKCOLOR, LVM_GETTEXTBKCOLOR, RGB(40, 50, 60)},
        {LVM_SETTEXTCOLOR, LVM_GETTEXTCOLOR, RGB(70, 80, 90)},
        {LVM_SETTEXTBKCOLOR, LVM_GETTEXTBKCOLOR, CLR_NONE},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(SendMessageA(list, c.set, 0, static_cast<LPARAM>(c.color)));
        EXPECT_EQ(static_cast<COLORREF>(SendMessageA(list, c.get, 0, 0)), c.color);
    }
    // The list has no items, so this point shows the list's own background. The text background
    // set after it must not affect it.
    EXPECT_EQ(PixelAt(list, POINT{100, 50}), RGB(10, 20, 30));
}

TEST_F(CommonControls, TheFramedCommonControlsKeepWhatTheyWereMadeWith)
{
    const char* classes[] = {WC_TREEVIEWA, WC_HEADERA, HOTKEY_CLASSA, TRACKBAR_CLASSA, UPDOWN_CLASSA, ANIMATE_CLASSA};
    int id = 60;
    for (const char* cls : classes) {
        // 0x0007 stands in the low 16 bits, which belong to the control's class. The check further
        // down masks out the window styles that Make adds above them.
        HWND h = Make(cls, 0x0007, RECT{20, 30, 120, 80}, id, "caption");
        ASSERT_TRUE(h) << cls;
        char name[64] = {};
        GetClassNameA(h, name, sizeof name);
        EXPECT_STREQ(name, cls);
        EXPECT_EQ(GetDlgCtrlID(h), id);
        EXPECT_EQ(GetParent(h), parent);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & 0xFFFFu, 0x0007u) << cls;
        EXPECT_EQ(tkx::ui::UiHarness::Text(h), "caption");
        RECT r;
        GetWindowRect(h, &r);
        // Converts both corners back to the parent's coordinates, so they can be compared with the
        // rectangle given to Make.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, 20);
        EXPECT_EQ(r.bottom, 80);
        // The frame is drawn inside the client area, so its colour is found at client point 0, 0.
        EXPECT_EQ(PixelAt(h, POINT{0, 0}), GetSysColor(COLOR_3DSHADOW)) << cls;
        // Compared as strings, since comparing the pointers would not compare the names. The tree
        // view and the hot key have a window-coloured inside, the others the face colour.
        bool view = std::string(cls) == WC_TREEVIEWA || std::string(cls) == HOTKEY_CLASSA;
        EXPECT_EQ(PixelAt(h, POINT{50, 25}), GetSysColor(view ? COLOR_WINDOW : COLOR_3DFACE)) << cls;
        // Every control uses the same rectangle, so the old one has to go before the next one's
        // pixels are read.
        DestroyWindow(h);
        ++id;
    }
}

TEST_F(CommonControls, AVariableOwnerDrawnListMeasuresEachItemAndPlacesItByItsHeight)
{
    std::vector<std::pair<UINT, RECT>> drawn;
    // Has to be in place before the list is filled, because the heights are asked for while items
    // are being added.
    rec.SetHandler([&](HWND, UINT m, WPARAM, LPARAM l, LRESULT* result) {
        if (m == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
            // Items 0 to 4 are 10, 20, 30, 40 and 50 high, so their tops lie at 0, 10, 30, 60 and
            // 100.
            mis->itemHeight = 10 * (mis->itemID + 1);
            *result = TRUE;
            return true;
        }
        if (m == WM_DRAWITEM) {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
            drawn.emplace_back(dis->itemID, dis->rcItem);
            *result = TRUE;
            return true;
        }
        return false;
    });
    HWND list = Make("LISTBOX", LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, RECT{10, 10, 110, 110}, 70);
    for (const char* s : {"a", "b", "c", "d", "e"})
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // One question for each string, and none asked twice.
    EXPECT_EQ(rec.Count(WM_MEASUREITEM), 5u);
    RECT r{};
    ASSERT_EQ(SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r)), 1);
    // Items 0 and 1 take 10 + 20 pixels, and item 2 is 30 high.
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.bottom, 60);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMHEIGHT, 3, 0), 40);
    // y 35 lies between 30 and 60, so it is item 2. A high word of 0 says that the point is inside
    // the list.
    EXPECT_EQ(LOWORD(SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 35))), 2);
    EXPECT_EQ(HIWORD(SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 35))), 0);
    // Paints within the call. The list is 100 high and item 4 starts at 100, so the first four
    // items are the ones that must be drawn.
    UpdateWindow(list);
    // Items are drawn down to the list's bottom, each in its own height.
    ASSERT_GE(drawn.size(), 4u);
    EXPECT_EQ(drawn[1].first, 1u);
    EXPECT_EQ(drawn[1].second.top, 10);
    EXPECT_EQ(drawn[3].second.top, 60);
    EXPECT_EQ(drawn[3].second.bottom, 100);
    // One item's height set anew moves those after it.
    EXPECT_EQ(SendMessageA(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(25, 0)), 0);
    SendMessageA(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    // Item 0 is now 25 high and item 1 still 20, so item 2 starts at 45.
    EXPECT_EQ(r.top, 45);
    // There is no item 9, so the call must report an error.
    EXPECT_EQ(SendMessageA(list, LB_SETITEMHEIGHT, 9, MAKELPARAM(25, 0)), LB_ERR);
}

TEST_F(CommonControls, AnEditOverItsParentsDrawingShowsItAroundTheText)
{
    // The parent paints stripes and asks for transparent text on a null brush.
    rec.SetHandler([&](HWND h, UINT m, WPARAM w, LPARAM, LRESULT* result) {
        // The parent fills its whole area red when it is erased; the edit's own erasing is not
        // answered here.
        if (m == WM_ERASEBKGND && h == parent) {
            RECT all{0, 0, 500, 300};
            HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
            FillRect(reinterpret_cast<HDC>(w), &all, red);
            DeleteObject(red);
            *result = 1;
            return true;
        }
        // The edit asks its parent before painting and passes its own DC, so the mode and colours
        // set here apply to the edit's text.
        if (m == WM_CTLCOLOREDIT) {
            SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
            SetTextColor(reinterpret_cast<HDC>(w), RGB(0, 0, 0));
            *result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
            return true;
        }
        return false;
    });
    HWND edit = Make("EDIT", ES_MULTILINE, RECT{20, 20, 220, 80}, 80, "Pine Valley");
    // The parent's background has to be erased again for the red to appear, as it was first
    // painted before this handler was set.
    InvalidateRect(parent, nullptr, TRUE);
    ui.Pump();
    EXPECT_EQ(PixelAt(edit, POINT{150, 40}), RGB(200, 0, 0));
    // The text is there, on the parent's colour.
    tkx::ui::ScreenImage shot = ui.Screenshot();
    POINT o{0, 0};
    ClientToScreen(edit, &o);
    // Counts black pixels in the 60 x 16 corner where the text starts. More than 20 shows that
    // letters were drawn, without tying the test to their exact shapes.
    int dark = 0;
    for (int y = o.y; y < o.y + 16; ++y)
        for (int x = o.x; x < o.x + 60; ++x)
            dark += (shot.At(x, y) & 0xFFFFFF) == 0;
    EXPECT_GT(dark, 20);

    // Without TRANSPARENT the edit fills its background with the brush it was given.
    rec.SetHandler([&](HWND, UINT m, WPARAM, LPARAM, LRESULT* result) {
        if (m == WM_CTLCOLOREDIT) {
            *result = reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
            return true;
        }
        return false;
    });
    InvalidateRect(edit, nullptr, TRUE);
    EXPECT_EQ(PixelAt(edit, POINT{150, 40}), RGB(255, 255, 255));
}

TEST_F(CommonControls, TheCaretFollowsTheFocusedEditsInsertionPoint)
{
    HWND edit = Make("EDIT", ES_MULTILINE, RECT{10, 10, 210, 110}, 90);
    HWND other = Make("EDIT", 0, RECT{10, 120, 210, 140}, 91);
    ui.Click(edit, POINT{5, 5});
    ui.Type("ab");
    ui.Key(VK_RETURN);
    ui.Type("cde");
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    // Enter puts in two characters, CR and LF, so "ab", the break and "cde" make 7, and index 7 is
    // the place after the last letter.
    LRESULT at = SendMessageA(edit, EM_POSFROMCHAR, 7, 0);
    // Coordinates are signed 16-bit halves, hence the cast to short before comparing.
    EXPECT_EQ(caret.x, static_cast<short>(LOWORD(at)));
    EXPECT_EQ(caret.y, static_cast<short>(HIWORD(at)));
    EXPECT_GT(caret.y, 0);
    // The way back: the caret's point must lead to the same index 7.
    EXPECT_EQ(LOWORD(SendMessageA(edit, EM_CHARFROMPOS, 0, MAKELPARAM(caret.x, caret.y))), 7);
    ui.Key(VK_HOME);
    GetCaretPos(&caret);
    // Home goes to the start of the second line, index 4, just after "ab" and the two break
    // characters.
    EXPECT_EQ(caret.x, static_cast<short>(LOWORD(SendMessageA(edit, EM_POSFROMCHAR, 4, 0))));
    // The caret goes with the focus; the other edit starts at its beginning.
    ui.Click(other, POINT{1, 5});
    GetCaretPos(&caret);
    EXPECT_LE(caret.x, 2);
    EXPECT_EQ(GetFocus(), other);
    // Its owner gone, there is no caret to move.
    DestroyWindow(other);
    // The caret belonged to the destroyed edit, so the call must fail.
    EXPECT_FALSE(SetCaretPos(5, 5));
}

TEST_F(CommonControls, ARightClickAsksTheWindowAndThenItsParentForAContextMenu)
{
    HWND list = Make("LISTBOX", LBS_NOTIFY, RECT{10, 10, 110, 110}, 95);
    // The last argument asks for the right button.
    ui.Click(list, POINT{30, 40}, true);
    // The list box has no menu of its own, so the question goes on to the parent. It must arrive
    // once, still naming the list in wParam.
    ASSERT_EQ(rec.Count(WM_CONTEXTMENU), 1u);
    for (const auto& e : rec.Entries())
        if (e.message == WM_CONTEXTMENU) {
            EXPECT_EQ(reinterpret_cast<HWND>(e.wParam), list);
            POINT p{30, 40};
            ClientToScreen(list, &p);
            // The point comes in screen coordinates, unlike those of the click, and is read as
            // signed for positions left of or above the origin.
            EXPECT_EQ(static_cast<short>(LOWORD(e.lParam)), p.x);
            EXPECT_EQ(static_cast<short>(HIWORD(e.lParam)), p.y);
        }
}

TEST_F(CommonControls, RedrawWithEraseAndUpdateNowPaintsAtOnceUnlessRedrawingIsOff)
{
    // A recorder of its own keeps the parent's messages out of the lists compared below.
    MessageRecorder childRec{"TkxRedrawChild"};
    HWND child = CreateWindowExA(0, childRec.ClassName(), "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 60, parent,
                                 nullptr, nullptr, nullptr);
    ui.Pump();
    // Drops the messages of creation and first painting, so only those of the redraw are left.
    childRec.Clear();
    // 0x001 + 0x004 + 0x100 + 0x400 = 0x505, the number passed as it stands in the call below.
    EXPECT_EQ(RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME, 0x505u);
    RECT part{5, 5, 20, 20};
    RedrawWindow(child, &part, nullptr, 0x505);  // no pumping: painted within the call, erased within BeginPaint
    // The order matters: the frame is painted first, then WM_PAINT arrives, and the erase comes
    // inside it when BeginPaint is called.
    EXPECT_EQ(childRec.Messages(child, {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}),
              (std::vector<UINT>{WM_NCPAINT, WM_PAINT, WM_ERASEBKGND}));

    childRec.Clear();
    SendMessageA(child, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(child, nullptr, TRUE);
    UpdateWindow(child);
    // With redrawing off, even UpdateWindow on an invalidated window must send no WM_PAINT.
    EXPECT_EQ(childRec.Count(WM_PAINT), 0u);
    SendMessageA(child, WM_SETREDRAW, TRUE, 0);
    // Invalidated again after redrawing is switched on, so the check does not rest on what became
    // of the request made while it was off.
    InvalidateRect(child, nullptr, TRUE);
    UpdateWindow(child);
    EXPECT_EQ(childRec.Messages(child, {WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
}
