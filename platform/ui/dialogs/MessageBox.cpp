// Message boxes: a dialog of icon, text and buttons run modally; without a user the scripted answer
// (harness, UiHooks.h) or the default button, with caption, text and answer on standard error.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/ui/WinUser.h"
#include "platform/ui/app/WinAppServices.h"
#include "platform/ui/controls/ControlsInternal.h"
#include "platform/ui/core/ModalLoop.h"
#include "platform/ui/dialogs/DialogsInternal.h"

namespace tkx::ui::detail {

namespace {

// Shows a message box as a dialog window and returns the id of the chosen button. MessageBoxA puts
// type, buttons and texts in a BoxData on its stack, makes an empty hidden dialog, measures with
// that dialog's font, then sizes the window and adds the controls. BoxProc reaches the same
// BoxData through DWLP_USER and turns button commands into the result. The window must come first
// because the font is asked from it, and the data must live until the modal run is over.
struct BoxButton {
    int id;
    const char* text;
};

// The order is left to right on screen and is also what DefaultIndex counts; an unknown type gets
// a single OK.
std::vector<BoxButton> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

int DefaultIndex(UINT type, size_t count)
{
    // The default button is stored in bits 8 to 11: MB_DEFBUTTON2 (0x100) gives index 1.
    // MB_DEFBUTTON3 on a Yes/No box gives 2, which is past its two buttons, so the first is used.
    UINT index = (type & MB_DEFMASK) >> 8;
    return index < count ? static_cast<int>(index) : 0;
}

struct BoxData {
    UINT type = 0;
    std::vector<BoxButton> buttons;
    int defaultIndex = 0;
    std::string caption;
    std::string text;
};

bool HasButton(const BoxData& d, int id)
{
    return std::any_of(d.buttons.begin(), d.buttons.end(), [id](const BoxButton& b) { return b.id == id; });
}

INT_PTR BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM)
{
    // Null while the dialog is being made, since MessageBoxA stores the pointer only afterwards.
    auto* d = reinterpret_cast<BoxData*>(GetWindowLongPtrA(box, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        // There are no controls yet to take the focus; MessageBoxA sets it once the buttons exist.
        return FALSE;
    case WM_COMMAND: {
        if (!d)
            return FALSE;
        int id = LOWORD(wParam);
        // Only ids of buttons the box has can end it, so Escape does nothing in a Yes/No box.
        if (HasButton(*d, id))
            EndDialog(box, id);
        else if (id == IDCANCEL && (d->type & MB_TYPEMASK) == MB_OK)
            EndDialog(box, IDOK);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

LPCSTR IconName(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
    }
}

}  // namespace

}  // namespace tkx::ui::detail

using namespace tkx::ui::detail;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    EnsureStarted();
    BoxData data;
    data.type = type;
    data.buttons = ButtonsOf(type);
    data.defaultIndex = DefaultIndex(type, data.buttons.size());
    data.caption = caption ? caption : "Error";
    data.text = text ? text : "";
    MessageBeep(type & MB_ICONMASK);

    // The box: a dialog of the message font, laid out in pixels from that font's base units.
    tkx::ui::DialogTemplate t;
    // Yes/No and Abort/Retry/Ignore have no cancelling answer, so they get no system menu to close
    // them with.
    bool closable = (type & MB_TYPEMASK) != MB_YESNO && (type & MB_TYPEMASK) != MB_ABORTRETRYIGNORE;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | (closable ? WS_SYSMENU : 0u);
    t.exStyle = (type & MB_SYSTEMMODAL) ? WS_EX_TOPMOST : 0u;
    t.caption = data.caption;
    t.pointSize = 8;
    t.faceName = "MS Sans Serif";
    Window* ownerWindow = Find(owner);
    HWND ownerTop = ownerWindow ? TopLevelOf(ownerWindow)->handle : nullptr;
    HWND box = CreateDialogIndirectParamA(nullptr, &t, ownerTop, BoxProc, 0);
    // 0 is no button's id, so callers can tell this failure from an answer.
    if (!box)
        return 0;
    SetWindowLongPtrA(box, DWLP_USER, reinterpret_cast<LONG_PTR>(&data));
    SetPropA(box, "tkx.MessageBox", reinterpret_cast<HANDLE>(static_cast<uintptr_t>(1)));
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0));
    SIZE base = BaseUnitsOf(font);
    // Dialog units to pixels: a horizontal unit is a quarter of the base width, a vertical one an
    // eighth of the base height. With a base of 6 by 13, the margin is 11, a button 75 by 23 and
    // the gap 6 (MulDiv rounds).
    int margin = MulDiv(7, base.cx, 4);
    int buttonWidth = MulDiv(50, base.cx, 4), buttonHeight = MulDiv(14, base.cy, 8), gap = MulDiv(4, base.cx, 4);
    LPCSTR iconName = IconName(type);
    int iconSize = iconName ? GetSystemMetrics(SM_CXICON) : 0;

    HDC measure = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(measure, font);
    // All buttons share one width, that of the longest label plus two average characters if this
    // exceeds the usual size. The '&' marks are removed first as they take no room on screen.
    for (const BoxButton& b : data.buttons) {
        std::string plain = TextWithoutPrefix(b.text);
        buttonWidth = std::max(buttonWidth, TextWidth(measure, plain) + 2 * base.cx);
    }
    SIZE screen = tkx::ui::Backend().ScreenSize();
    // The text's own lines when they fit, else broken into lines of the widest box.
    LONG maxWidth = std::max<LONG>(100, screen.cx * 5 / 8);
    RECT textRect{0, 0, maxWidth, 0};
    DrawTextA(measure, data.text.c_str(), -1, &textRect, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX);
    if (textRect.right - textRect.left > maxWidth) {
        // The first measuring changed the rectangle, so the width limit has to be set again before
        // wrapping.
        textRect = RECT{0, 0, maxWidth, 0};
        DrawTextA(measure, data.text.c_str(), -1, &textRect, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    }
    // The dialog's font is taken out of the context before the context is deleted, as the controls
    // still use it.
    SelectObject(measure, oldFont);
    DeleteDC(measure);

    int count = static_cast<int>(data.buttons.size());
    // There is one gap less than there are buttons: three of 75 with gaps of 6 make 237.
    int rowWidth = count * buttonWidth + (count - 1) * gap;
    int textLeft = margin + (iconSize ? iconSize + margin : 0);
    // At least one line high, so an empty text still gets a normal row.
    int textWidth = textRect.right - textRect.left, textHeight = std::max<int>(textRect.bottom - textRect.top, base.cy);
    int top = std::max(textHeight, iconSize);
    // Whichever is wider decides, the icon and text or the row of buttons.
    int clientWidth = std::max(textLeft + textWidth + margin, rowWidth + 2 * margin);
    int clientHeight = margin + top + margin + buttonHeight + margin;
    RECT wr{0, 0, clientWidth, clientHeight};
    // Converts the wanted client size to a window size by adding caption and borders for the box's
    // actual styles.
    AdjustWindowRectEx(&wr, static_cast<DWORD>(GetWindowLongA(box, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(box, GWL_EXSTYLE)));
    int width = wr.right - wr.left, height = wr.bottom - wr.top;
    // Centred on the screen, not over the owner.
    SetWindowPos(box, nullptr, (screen.cx - width) / 2, (screen.cy - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);

    auto make = [&](LPCSTR cls, const char* caption, DWORD style, int x, int y, int cx, int cy, int id) {
        HWND h = CreateWindowExA(0, cls, caption, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, box,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
        if (h)
            SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return h;
    };
    if (iconName) {
        char iconText[16];
        // The icon name is a number in pointer form, so it is passed to the static control as
        // text, '#' and the number.
        std::snprintf(iconText, sizeof iconText, "#%u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(iconName)));
        make("STATIC", iconText, SS_ICON, margin, margin, iconSize, iconSize, 20);
    }
    // Text lower than the icon is centred beside it: a 13 pixel line next to a 32 pixel icon
    // starts 9 pixels further down.
    int textTop = margin + (textHeight < iconSize ? (iconSize - textHeight) / 2 : 0);
    make("STATIC", data.text.c_str(), SS_LEFT | SS_NOPREFIX, textLeft, textTop, textWidth, textHeight, 0xFFFF);
    int x = (clientWidth - rowWidth) / 2, y = clientHeight - margin - buttonHeight;
    HWND defaultButton = nullptr;
    for (int i = 0; i < count; ++i) {
        const BoxButton& b = data.buttons[static_cast<size_t>(i)];
        bool isDefault = i == data.defaultIndex;
        // WS_GROUP on the first button alone makes the whole row one group.
        HWND h = make("BUTTON", b.text, WS_TABSTOP | (i == 0 ? WS_GROUP : 0u) | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                      x + i * (buttonWidth + gap), y, buttonWidth, buttonHeight, b.id);
        if (isDefault)
            defaultButton = h;
    }
    // Sets the button Enter presses; the message after it moves the focus there, TRUE meaning that
    // a window handle is passed.
    SendMessageA(box, DM_SETDEFID, static_cast<WPARAM>(data.buttons[static_cast<size_t>(data.defaultIndex)].id), 0);
    if (defaultButton)
        SendMessageA(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(defaultButton), TRUE);

    EmitTrace(tkx::ui::TraceEvent{tkx::ui::TraceKind::MessageBox, box, data.caption + ": " + data.text, 0});
    // Without a user the modal answerer goes first, then the configured answer, then the default
    // button. The dialog is ended directly, so a configured id is not compared with the buttons
    // shown.
    INT_PTR answer = RunDialogModally(box, ownerTop, [box, &data] {
        if (tkx::ui::AskModalAnswerer(box))
            return true;
        int configured = ConfiguredMessageBoxAnswer();
        int chosen = configured != 0 ? configured : data.buttons[static_cast<size_t>(data.defaultIndex)].id;
        std::fprintf(stderr, "[message box] %s: %s -> %d\n", data.caption.c_str(), data.text.c_str(), chosen);
        // Only a box that fell back to its default button is reported as unanswered.
        if (configured == 0)
            tkx::ui::ReportUnanswered(box, "[message box] " + data.caption + ": " + data.text, false);
        EndDialog(box, chosen);
        return true;
    });
    // The second event for the same box carries the answer, where the one before the run had 0.
    // The window is gone by now, so its handle only identifies the box.
    EmitTrace(tkx::ui::TraceEvent{tkx::ui::TraceKind::MessageBox, box, data.caption + ": " + data.text,
                                  static_cast<long long>(answer)});
    return static_cast<int>(answer);
}

int AfxMessageBox(LPCSTR text, UINT type, UINT)
{
    // Captioned with the application's name once it has one.
    CWinAppServices* app = CWinAppServices::Current();
    LPCSTR caption = (app && app->m_pszAppName && *app->m_pszAppName) ? app->m_pszAppName : "KelmCourseConverter";
    // The active window becomes the owner; the unnamed third argument is ignored.
    return MessageBoxA(GetActiveWindow(), text, caption, type);
}
