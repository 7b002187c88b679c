// Control forms: the factory's nineteen names and styles, run-time classes by name (only window
// classes are ever constructed), the fill by kind (combo items, list-view colours, rich text),
// the record's versions and data-block check, the customization's window text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZTestMaster.h"
#include "framework/forms/ZCustomizeForm.h"
#include "framework/wndforms/ZWndCtrlForm.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/File.h"
#include "platform/ui/harness/UiHarness.h"

using tkx::test::ZTestMaster;

// A button class known only by its run-time name.
class ZTestNamedButton : public CButton {
    // The pair of serial macros gives the class a run-time class record, through which the names
    // test can have it made from the bare string "ZTestNamedButton".
    DECLARE_SERIAL(ZTestNamedButton)
};
IMPLEMENT_SERIAL(ZTestNamedButton, CButton, 1)

// A serialisable class that is no window; counts its constructions.
class ZTestNotAWindow : public CObject {
    DECLARE_SERIAL(ZTestNotAWindow)
public:
    // Making an object by its run-time class passes through here too, so a count that stays at
    // zero shows the factory looked at the base class before constructing, not after.
    ZTestNotAWindow() { ++s_nMade; }
    // Static, so it outlives a single test; whoever reads it has to reset it first.
    static inline int s_nMade = 0;
};
IMPLEMENT_SERIAL(ZTestNotAWindow, CObject, 1)

namespace {

class CtrlForms : public ::testing::Test {
protected:
    // Declared before the master, so it is constructed first and destroyed last: the window system
    // is up for the master's whole life.
    tkx::ui::UiHarness ui;
    ZTestMaster master;

    // The master has to be set before the start, because the control is created as a child of the
    // master's host window. The three start calls then run in the order a world would use.
    void Start(ZWndCtrlForm& form)
    {
        form.SetMaster(&master);
        form.PreStart();
        form.Start();
        form.PostStart();
    }
    // Mirrors Start. Once it has run the control is gone and GetWindow answers null, which the
    // factory test checks.
    static void Stop(ZWndCtrlForm& form)
    {
        form.PreStop();
        form.Stop();
        form.PostStop();
    }
    // Asks the window itself and not the form's m_strWindowText, so a comparison shows what really
    // reached the control.
    static std::string Text(CWnd* w)
    {
        CString s;
        w->GetWindowText(s);
        return static_cast<LPCSTR>(s);
    }
};

std::vector<BYTE> Bytes(CMemFile& file)
{
    std::vector<BYTE> out(static_cast<size_t>(file.GetLength()));
    // Writing leaves the position at the end, and a read from there would deliver nothing. The
    // archive that wrote the file must be closed by now, or its last buffered bytes are absent.
    file.SeekToBegin();
    file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

}  // namespace

// Runs each name through a whole form life: the class name goes into the form, the start makes the
// control, and the stop has to take it away again.
TEST_F(CtrlForms, TheFactoryMakesTheNineteenClassesByExactNameWithTheirStyles)
{
    struct Case {
        const char* name;
        CRuntimeClass* kind;
        DWORD added;  // styles the class always adds
    } cases[] = {
        {"CAnimateCtrl", RUNTIME_CLASS(CAnimateCtrl), 0},     {"CButton", RUNTIME_CLASS(CButton), 0},
        {"CComboBox", RUNTIME_CLASS(CComboBox), 0},           {"CEdit", RUNTIME_CLASS(CEdit), 0},
        {"CListBox", RUNTIME_CLASS(CListBox), 0},             {"CHeaderCtrl", RUNTIME_CLASS(CHeaderCtrl), 0},
        {"CHotKeyCtrl", RUNTIME_CLASS(CHotKeyCtrl), 0},       {"CListCtrl", RUNTIME_CLASS(CListCtrl), 0},
        {"CProgressCtrl", RUNTIME_CLASS(CProgressCtrl), 0},   {"CRichEditCtrl", RUNTIME_CLASS(CRichEditCtrl), 0x3081C4},
        {"CScrollBar", RUNTIME_CLASS(CScrollBar), 0},         {"CSliderCtrl", RUNTIME_CLASS(CSliderCtrl), 0},
        {"CSpinButtonCtrl", RUNTIME_CLASS(CSpinButtonCtrl), 0}, {"CStatic", RUNTIME_CLASS(CStatic), 0},
        {"CStatusBarCtrl", RUNTIME_CLASS(CStatusBarCtrl), 0}, {"CTabCtrl", RUNTIME_CLASS(CTabCtrl), 0},
        {"CToolBarCtrl", RUNTIME_CLASS(CToolBarCtrl), 0},     {"CToolTipCtrl", RUNTIME_CLASS(CToolTipCtrl), 0},
        {"CTreeCtrl", RUNTIME_CLASS(CTreeCtrl), 0},
    };
    const DWORD style = WS_CHILD | WS_VISIBLE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZWndCtrlForm form;
        form.m_strControlClass = c.name;
        // A tooltip is a popup and no child, so it gets no style here. Its mask in the style check
        // is then 0 and asks nothing of it.
        form.m_nWindowStyle = c.name == std::string("CToolTipCtrl") ? 0 : style;
        // Set before the start, since a child window receives its control id when it is created.
        form.SetID(31);
        Start(form);
        CWnd* w = form.GetWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->m_hWnd, nullptr);
        // Compares the run-time class of the C++ object. The window class registered with the
        // system may have quite another name.
        EXPECT_STREQ(w->GetRuntimeClass()->m_lpszClassName, c.name);
        // Masked on both sides, so the wanted bits must be present while extra ones are allowed.
        // For CRichEditCtrl the mask is the form's style together with 0x3081C4; for the others it
        // is the form's style alone.
        EXPECT_EQ(w->GetStyle() & (form.m_nWindowStyle | c.added), form.m_nWindowStyle | c.added);
        if (c.name != std::string("CToolTipCtrl")) {
            EXPECT_EQ(w->GetDlgCtrlID(), 31);
        }
        Stop(form);
        EXPECT_EQ(form.GetWindow(), nullptr);
    }
}

// Takes the choice of class through its branches: the form's own name, the fallback for an empty
// name, a run-time class by name, and the refusals, which leave a started form without a window.
TEST_F(CtrlForms, NamesTheFactoryDoesNotKnowAndTheFallback)
{
    ZTestNotAWindow::s_nMade = 0;
    struct Case {
        const char* control;
        const char* fallback;
        // Null here sends the row to the branch that expects no window at all, and its text is
        // then not looked at.
        const char* made;  // run-time class of the control, or none
        const char* text;
    } cases[] = {
        {"CTreectrl", "", nullptr, ""},                 // letter case counts
        {"", "CStatic", "CStatic", "Tee"},              // the fallback, captioned
        {"CTreectrl", "CStatic", nullptr, ""},          // the fallback only stands in for an empty name
        {"ZTestNamedButton", "", "ZTestNamedButton", "Tee"},  // a window class by run-time name
        {"ZTestNotAWindow", "", nullptr, ""},           // never constructed
        {"ZNoSuchClass", "", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        ZWndCtrlForm form;
        form.m_strControlClass = c.control;
        form.m_strFallbackClass = c.fallback;
        form.m_strWindowText = "Tee";
        form.m_nWindowStyle = WS_CHILD | WS_VISIBLE;
        Start(form);
        if (!c.made) {
            EXPECT_EQ(form.GetWindow(), nullptr);
            // No bounds were set, so this point has to lie inside the form's default rectangle.
            // The form must answer for itself, there being no control to ask.
            POINT in = {5, 5};
            EXPECT_EQ(form.HitTest(&in), &form);  // a plain rectangle
        } else {
            ASSERT_NE(form.GetWindow(), nullptr);
            EXPECT_STREQ(form.GetWindow()->GetRuntimeClass()->m_lpszClassName, c.made);
            EXPECT_EQ(Text(form.GetWindow()), c.text);
        }
        Stop(form);
    }
    // Checked after the loop, so it covers the row that names the class as well as the rows that
    // do not.
    EXPECT_EQ(ZTestNotAWindow::s_nMade, 0);
    // The free functions directly, without a form around them: a name in the wrong letter case
    // gives null.
    EXPECT_EQ(TKX_CreateControlByName("CTreectrl"), nullptr);
    // A bare CWnd is a window but none of the known control classes, so creating a window for it
    // is refused just like a null control.
    CWnd plain;
    EXPECT_FALSE(TKX_CreateControlWindow(&plain, "", WS_CHILD, RECT{0, 0, 5, 5}, master.GetHostWindow(), 1));
    EXPECT_FALSE(TKX_CreateControlWindow(nullptr, "", WS_CHILD, RECT{0, 0, 5, 5}, master.GetHostWindow(), 1));
}

TEST_F(CtrlForms, ControlsAreFilledByKind)
{
    // Combo items: empty pieces are dropped, the first item is selected.
    struct ComboCase {
        const char* items;
        // Worked through: "a\r\n\r\nb" splits into "a", "" and "b", and the empty middle goes.
        // "a\r\nb\r\n" ends in an empty piece that goes too, so both rows give two items.
        std::vector<std::string> expected;
    } combos[] = {{"a\r\n\r\nb", {"a", "b"}}, {"a\r\nb\r\n", {"a", "b"}}, {"\r\nonly", {"only"}}, {"", {}}};
    for (const ComboCase& c : combos) {
        SCOPED_TRACE(c.items);
        ZWndCtrlForm form;
        form.m_strControlClass = "CComboBox";
        form.m_nWindowStyle = WS_CHILD | CBS_DROPDOWNLIST;
        form.m_strItemList = c.items;
        Start(form);
        auto* combo = static_cast<CComboBox*>(form.GetWindow());
        ASSERT_NE(combo, nullptr);
        // Asserted, not just expected, because the loop below uses the expected size to index the
        // combo's own items.
        ASSERT_EQ(combo->GetCount(), static_cast<int>(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            CString s;
            combo->GetLBText(static_cast<int>(i), s);
            EXPECT_EQ(std::string(s), c.expected[i]);
        }
        // With no items there is nothing to select, and the combo answers CB_ERR instead of index
        // 0.
        EXPECT_EQ(combo->GetCurSel(), c.expected.empty() ? CB_ERR : 0);
        Stop(form);
    }

    // List view: both background colours are the form's.
    {
        ZWndCtrlForm form;
        form.m_strControlClass = "CListCtrl";
        form.m_nWindowStyle = WS_CHILD | LVS_REPORT;
        // Set before the start, because the control is filled while the form starts.
        form.SetBackgroundColor(RGB(10, 120, 30));
        Start(form);
        auto* list = static_cast<CListCtrl*>(form.GetWindow());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetBkColor(), RGB(10, 120, 30));
        // A list view keeps the colour behind its rows and the colour behind its text apart. Were
        // only the first set, the texts would stand on boxes of another colour.
        EXPECT_EQ(list->GetTextBkColor(), RGB(10, 120, 30));
        Stop(form);
    }

    // Rich edit: its colour, and what arrived of the block, however many buffers it takes.
    std::string big = "{\\rtf1 ";
    // The opening takes 7 characters and each sentence 45, so the loop stops at 7 + 276 * 45 =
    // 12427, and the brace makes 12428. That is 140 more than three blocks of 4096, so a copy in
    // such blocks needs a fourth, partly filled one.
    while (big.size() < 3 * 4096 + 100)
        big += "The seventh green slopes from back to front. ";
    big += "}";
    struct RichCase {
        const char* what;
        std::string block;
    } riches[] = {{"no block", ""}, {"short", "{\\rtf1 Fore!}"}, {"three buffers and more", big}};
    for (const RichCase& c : riches) {
        SCOPED_TRACE(c.what);
        ZWndCtrlForm form;
        form.m_strControlClass = "CRichEditCtrl";
        form.m_nWindowStyle = WS_CHILD;
        form.SetBackgroundColor(RGB(200, 220, 240));
        // The size is passed explicitly. The first row passes 0, which stands for a form without a
        // block.
        form.SetData(reinterpret_cast<const BYTE*>(c.block.data()), static_cast<DWORD>(c.block.size()));
        Start(form);
        CWnd* rich = form.GetWindow();
        ASSERT_NE(rich, nullptr);
        // The control's text here is the RTF source with its markup, so equality shows that the
        // whole block arrived, in order and without a gap between buffers.
        EXPECT_EQ(Text(rich), c.block);
        // Setting a colour again answers the one set before.
        EXPECT_EQ(static_cast<COLORREF>(rich->SendMessage(EM_SETBKGNDCOLOR, 0, RGB(1, 1, 1))), RGB(200, 220, 240));
        Stop(form);
    }

    // The loader alone: nothing without control or data.
    ZRichTextLoader none(nullptr);
    // A real byte is offered, so the absent control is the sole reason for the refusal.
    const BYTE one = 'x';
    EXPECT_FALSE(none.StreamInRTF(&one, 1));
}

namespace {

// A control form's record: the window form's, a version word, four strings, (from 264) a
// data-block size and bytes as given, then a marker.
std::vector<BYTE> CtrlRecord(DWORD version, DWORD storedSize, const std::string& bytes, bool marker = true)
{
    CMemFile file;
    {
        // The archive has a block of its own because its destructor flushes the buffer into the
        // file. The bytes are collected after that.
        CArchive ar(&file, CArchive::store);
        ZWndForm base;
        // The qualified call writes the window form's part alone, with that form's own version
        // word inside. The version written next belongs to the control form.
        base.ZWndForm::Serialize(ar);
        ar << version << CString("CButton") << CString("CStatic") << CString("a\r\nb") << CString("Tee");
        if (version >= 264) {
            // Written as given and not taken from bytes.size(), so a record can claim more than it
            // holds.
            ar << storedSize;
            ar.Write(bytes.data(), static_cast<UINT>(bytes.size()));
        }
        if (marker)
            ar << DWORD(0xCAFE);
    }
    return Bytes(file);
}

}  // namespace

// Loads hand-made records of two versions, then a form's own output. The marker behind the record
// tells whether the loader consumed exactly the bytes that belong to it.
TEST_F(CtrlForms, RecordVersionsAndTheDataBlockSize)
{
    struct Case {
        DWORD version;
        DWORD storedSize;
        std::string bytes;
        bool refused;
        std::string data;
    } cases[] = {
        {263, 0, "", false, ""},
        {264, 0, "", false, ""},
        {264, 3, "rtf", false, "rtf"},
        {264, 4, "rtf", true, ""},            // one byte more than is there (the marker is left off)
        {264, 0xFFFFFFF0u, "rtf", true, ""},  // refused before anything is allocated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.version << " " << c.storedSize);
        // Refused rows go without the marker. With it, a size of 4 would be met by the three bytes
        // of "rtf" and the first byte of the marker, and the load would succeed.
        std::vector<BYTE> bytes = CtrlRecord(c.version, c.storedSize, c.bytes, !c.refused);
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        ZWndCtrlForm form;
        form.SetData(reinterpret_cast<const BYTE*>("old"), 3);  // the old block is dropped on load
        bool refused = false;
        try {
            CArchive ar(&file, CArchive::load);
            form.Serialize(ar);
            DWORD after = 0;
            ar >> after;
            // A loader that read a byte too many or too few would find something else here.
            EXPECT_EQ(after, 0xCAFEu);
        } catch (CArchiveException* e) {
            refused = true;
            // MFC exceptions are thrown by pointer, and the catcher releases them with Delete.
            e->Delete();
        }
        EXPECT_EQ(refused, c.refused);
        // The strings precede the block in the record, so they are already loaded when the size is
        // refused. These checks therefore hold for the refused rows too.
        EXPECT_EQ(form.m_strControlClass, CString("CButton"));
        EXPECT_EQ(form.m_strFallbackClass, CString("CStatic"));
        EXPECT_EQ(form.m_strItemList, CString("a\r\nb"));
        EXPECT_EQ(form.m_strWindowText, CString("Tee"));
        // Built with an explicit length, since the block is raw bytes without a terminating zero.
        const std::string data(reinterpret_cast<const char*>(form.GetData().GetData()), form.GetData().GetSize());
        // A 263 record has no block and leaves "old" in place. From 264 on the old block goes even
        // when the new one is refused, and the form is left with an empty one.
        EXPECT_EQ(data, c.version >= 264 ? c.data : "old");
    }

    // Stored and read back whole.
    ZWndCtrlForm stored;
    stored.m_strControlClass = "CListCtrl";
    stored.m_strWindowText = "Card";
    stored.SetData(reinterpret_cast<const BYTE*>("{\\rtf1}"), 7);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        stored.Serialize(ar);
    }
    // The file still stands at its end after the store, so it is rewound before the loading
    // archive is attached.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    ZWndCtrlForm back;
    back.Serialize(ar);
    EXPECT_EQ(back.m_strControlClass, CString("CListCtrl"));
    EXPECT_EQ(back.m_strWindowText, CString("Card"));
    EXPECT_EQ(back.GetData().GetSize(), 7u);
}

// First a form gives its data to a customization, then that customization is laid over other forms
// before they start, with and without a text.
TEST_F(CtrlForms, ACustomizationCarriesTheBlockAndAWindowTextOnlyWhenItHasOne)
{
    ZWndCtrlForm source;
    source.m_strWindowText = "Green";
    source.SetData(reinterpret_cast<const BYTE*>("abc"), 3);
    // The caller owns what CreateCustomization returns. The object is made first and filled
    // afterwards by SaveCustomization.
    std::unique_ptr<ZCustomizeForm> made(source.CreateCustomization());
    ASSERT_NE(made.get(), nullptr);
    // Guards the static_cast below, which checks nothing by itself.
    ASSERT_TRUE(made->IsKindOf(RUNTIME_CLASS(ZCustomizeWndCtrlForm)));
    source.SaveCustomization(made.get());
    auto* custom = static_cast<ZCustomizeWndCtrlForm*>(made.get());
    EXPECT_EQ(custom->m_strWindowText, CString("Green"));
    EXPECT_EQ(custom->m_data.GetSize(), 3u);

    struct Case {
        const char* text;
        // An empty text means that the customization has none, so the second form keeps its own
        // "Tee".
        const char* expected;
    } cases[] = {{"Green", "Green"}, {"", "Tee"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same customization serves both rows with only its text changed. Its three bytes
        // stay, so both forms must end up with a block of size 3.
        custom->m_strWindowText = c.text;
        ZWndCtrlForm form;
        form.m_strControlClass = "CButton";
        form.m_nWindowStyle = WS_CHILD;
        form.m_strWindowText = "Tee";
        // Applied before the start, so the control is created with the text already settled; the
        // caption read back from the window confirms it.
        form.ApplyCustomization(custom);
        EXPECT_EQ(form.m_strWindowText, CString(c.expected));
        EXPECT_EQ(form.GetData().GetSize(), 3u);
        Start(form);
        ASSERT_NE(form.GetWindow(), nullptr);
        EXPECT_EQ(Text(form.GetWindow()), c.expected);
        Stop(form);
    }
    // A customization of another kind leaves the block and the text alone.
    ZCustomizeWndForm plain;
    ZWndCtrlForm form;
    form.m_strWindowText = "Tee";
    form.ApplyCustomization(&plain);
    EXPECT_EQ(form.m_strWindowText, CString("Tee"));
    EXPECT_EQ(form.GetData().GetSize(), 0u);
}
