// Fuzz target: dialog and menu templates of any content (as a damaged resource could give them)
// are built, shown, painted, driven by keys and destroyed without a crash, hang or huge allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/WinUser.h"
#include "platform/ui/controls/CommCtrl.h"
#include "platform/ui/core/UiInput.h"
#include "platform/ui/harness/UiHarness.h"

namespace {

// Turns a byte string into one dialog template and one menu template, then runs both through the
// window system. A single reader is passed along and consumed front to back, so the order of the
// reads defines the input layout, and moving one changes the meaning of stored inputs. Once the
// bytes run out, reads give zero, so input of any length decodes. One mode byte after the dialog
// data chooses a modal run or a modeless one driven by keys; what remains describes the menu.
struct Bytes {
    const uint8_t* p;
    size_t n;
    uint8_t U8() { return n ? (--n, *p++) : 0; }
    uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
    uint32_t U32() { return static_cast<uint32_t>(U16()) | (static_cast<uint32_t>(U16()) << 16); }
    std::string Text()
    {
        // One length byte, reduced to 0 to 39, comes before the characters: 83 gives 3. The text
        // is shorter if the input ends first.
        size_t len = U8() % 40;
        std::string s;
        for (size_t i = 0; i < len && n; ++i)
            s += static_cast<char>(U8());
        return s;
    }
};

const char* const kClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR",
                                PROGRESS_CLASSA, WC_TABCONTROLA, TOOLBARCLASSNAMEA, STATUSCLASSNAMEA, "MDICLIENT"};

void Items(Bytes& b, std::vector<tkx::ui::MenuItemTemplate>& out, int depth)
{
    int count = b.U8() % 6;
    for (int i = 0; i < count && b.n; ++i) {
        tkx::ui::MenuItemTemplate m;
        uint8_t flags = b.U8();
        m.text = b.Text();
        m.id = b.U16();
        m.separator = flags & 1;
        m.grayed = flags & 2;
        m.checked = flags & 4;
        m.help = flags & 8;
        m.menuBreak = flags & 16;
        // Popups stop at depth 3, which bounds the recursion: with at most 5 items a level there
        // are no more than 5 + 25 + 125 + 625 = 780 items.
        m.popup = (flags & 32) && depth < 3;
        if (m.popup)
            Items(b, m.items, depth + 1);
        out.push_back(m);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes b{data, size};
    tkx::ui::UiHarness ui;
    HWND owner = CreateWindowExA(0, "#32770", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                 nullptr, nullptr);

    // The first byte: sizes as they come (any 16-bit value), or small ones, which keep most runs
    // quick.
    bool raw = b.U8() & 1;
    // Raw values of 32768 and above turn negative as short, so 65535 becomes -1; in small mode it
    // becomes 65535 % 400 = 335.
    auto dim = [&](uint16_t v) { return static_cast<short>(raw ? v : v % 400); };
    tkx::ui::DialogTemplate t;
    t.style = b.U32();
    t.exStyle = b.U32();
    t.x = dim(b.U16());
    t.y = dim(b.U16());
    t.cx = dim(b.U16());
    t.cy = dim(b.U16());
    t.caption = b.Text();
    t.pointSize = b.U8();
    t.faceName = b.Text();
    int items = b.U8() % 12;
    for (int i = 0; i < items && b.n; ++i) {
        tkx::ui::DialogItemTemplate it;
        uint8_t cls = b.U8();
        // A byte below 11 picks a known class; a larger one reads a class name from the input,
        // which also tries unregistered names.
        it.className = cls < sizeof kClasses / sizeof kClasses[0] ? kClasses[cls] : b.Text();
        it.style = b.U32();
        it.exStyle = b.U32();
        it.x = dim(b.U16());
        it.y = dim(b.U16());
        it.cx = dim(b.U16());
        it.cy = dim(b.U16());
        it.id = static_cast<short>(b.U16());
        it.text = b.Text();
        if (b.U8() & 1)
            it.textOrdinal = b.U16();
        t.items.push_back(it);
    }
    int inits = b.U8() % 4;
    for (int i = 0; i < inits; ++i)
        t.initData.push_back(tkx::ui::DialogInitEntry{static_cast<short>(b.U16()), static_cast<UINT>((b.U8() & 1) ? CB_ADDSTRING : LB_ADDSTRING), b.Text()});
    uint8_t mode = b.U8();

    if (mode & 1) {
        DialogBoxIndirectParamA(nullptr, &t, owner, nullptr, 0);  // answered with its default
    } else if (HWND d = CreateDialogIndirectParamA(nullptr, &t, (mode & 2) ? owner : nullptr, nullptr, 0)) {
        ShowWindow(d, SW_SHOW);
        UpdateWindow(d);
        for (int vk : {VK_TAB, VK_DOWN, VK_SPACE, VK_RETURN, VK_ESCAPE}) {
            tkx::ui::DeliverKey(WM_KEYDOWN, vk, vk == VK_SPACE ? ' ' : 0);
            tkx::ui::DeliverKey(WM_KEYUP, vk);
        }
        // Must be set before Pump, which hands it to the message loop. A key may destroy the
        // dialog halfway, so each message checks the window first.
        ui.SetMessageFilter([d](MSG& m) { return IsWindow(d) && IsDialogMessageA(d, &m); });
        ui.Pump();
        if (IsWindow(d))
            DestroyWindow(d);
    }

    tkx::ui::MenuTemplate menu;
    Items(b, menu.items, 0);
    if (HMENU m = tkx::ui::CreateMenuFromTemplate(menu)) {
        SetMenu(owner, m);
        UpdateWindow(owner);
        ui.Screenshot();
        // Detached before it is destroyed, so that the owner never holds a dead menu handle.
        SetMenu(owner, nullptr);
        DestroyMenu(m);
    }
    return 0;
}
