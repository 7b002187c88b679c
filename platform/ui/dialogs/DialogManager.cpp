// The dialog manager: dialogs from templates in dialog units, the dialog class and its procedure,
// modal runs, keyboard navigation (tabs, groups, default button, Enter, Escape) and item helpers.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ui/controls/ControlsInternal.h"
#include "platform/ui/core/ModalLoop.h"
#include "platform/ui/dialogs/DialogsInternal.h"
#include "platform/ui/resources/WinResources.h"

namespace tkx::ui::detail {

namespace {

// The procedure of the dialog being made, for its first messages.
struct Pending {
    DLGPROC proc = nullptr;
    // DefDlgProcA copies the font, its ownership flag and the base units into the DialogState when
    // the window starts to exist.
    HFONT font = nullptr;
    // True only for a font created from the template; the stock system font stays false and is
    // never deleted by the dialog.
    bool ownsFont = false;
    // Average character size in pixels: 4 horizontal dialog units make one cx, 8 vertical units
    // one cy.
    SIZE base{0, 0};
};
// Points at a Pending on the stack of CreateDialogIndirectParamA, and only while its
// CreateWindowExA call runs. That call saves and restores the previous value, so a dialog made
// during another one's creation does not disturb the outer one.
Pending* pending = nullptr;

std::string ClassOfControl(HWND h)
{
    char name[64] = {};
    GetClassNameA(h, name, sizeof name);
    return name;
}

// With a message, the control can answer for that particular key; with null it describes itself in
// general.
UINT DlgCode(HWND control, const MSG* msg)
{
    return static_cast<UINT>(SendMessageA(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

// Goes by the control's own WM_GETDLGCODE answer instead of its class name, so a control of
// another class that reports either flag is treated as a push button too.
bool IsPushButton(HWND h)
{
    UINT code = DlgCode(h, nullptr);
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// A control the keyboard can reach: shown and enabled itself (the dialog may still be hidden).
bool Usable(HWND h)
{
    // Reads the style bits directly because IsWindowVisible also demands visible ancestors and
    // would reject every control while the dialog is still hidden.
    DWORD style = h ? static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) : 0;
    return h && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The controls of a dialog in tab order, looking into child dialogs that hold controls.
void Controls(HWND parent, std::vector<HWND>& out, int depth = 0)
{
    // Bounds the recursion: containers nested more than eight levels below the starting window
    // contribute nothing.
    if (depth > 8)
        return;
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        LONG ex = GetWindowLongA(h, GWL_EXSTYLE);
        // A usable container is replaced by its children and is not listed itself. A hidden or
        // disabled one is listed as a plain entry, so its children stay out of reach and the tab
        // and group searches pass over it.
        if ((ex & WS_EX_CONTROLPARENT) && Usable(h))
            Controls(h, out, depth + 1);
        else
            out.push_back(h);
    }
}

// Makes the focused push button the default one, or gives the default back to the dialog's.
void UpdateDefaultButton(HWND dialog, HWND focus)
{
    DialogState* s = DialogOf(dialog);
    if (!s)
        return;
    int defId = s->defaultId ? s->defaultId : IDOK;
    std::vector<HWND> all;
    Controls(dialog, all);
    // While a push button has the focus it is the default one, whatever the dialog's id says. With
    // focus on Cancel and default id 1, Cancel gets the default style and OK loses it; moving to
    // an edit field gives it back to OK. The stored defaultId is not changed by this.
    bool focusIsButton = focus && IsPushButton(focus);
    for (HWND h : all) {
        if (!IsPushButton(h))
            continue;
        bool shouldBeDefault = focusIsButton ? h == focus : GetDlgCtrlID(h) == defId;
        bool isDefault = (DlgCode(h, nullptr) & DLGC_DEFPUSHBUTTON) != 0;
        // Only buttons whose state differs get the message, which avoids needless redraws, since
        // TRUE asks for a repaint.
        if (shouldBeDefault != isDefault)
            SendMessageA(h, BM_SETSTYLE, shouldBeDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

// Common path for moving the focus by keyboard, activation or WM_NEXTDLGCTL. A null control is
// ignored, so callers can pass on the result of a search that found nothing.
void FocusControl(HWND dialog, HWND control)
{
    if (!control)
        return;
    SetFocus(control);
    // Controls that report DLGC_HASSETSEL get their whole text selected, so typing replaces it.
    if (DlgCode(control, nullptr) & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
    UpdateDefaultButton(dialog, control);
    // Looked up only now, because the messages sent above can run code that destroys the dialog.
    if (DialogState* s = DialogOf(dialog))
        s->lastFocus = control;
}

// A null control makes the search begin just before the first entry, so this yields the first
// usable tab stop.
HWND FirstTabStop(HWND dialog) { return GetNextDlgTabItem(dialog, nullptr, FALSE); }

// The control whose text has the mnemonic `c`; a static gives the control after it.
HWND MnemonicControl(HWND dialog, char c)
{
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<HWND> all;
    Controls(dialog, all);
    for (size_t i = 0; i < all.size(); ++i) {
        HWND h = all[i];
        if (!(GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE))
            continue;
        // Such a static shows its ampersands literally and so has no mnemonic. The class has to be
        // checked as well, because the low style bits mean different things in other classes.
        if (GetWindowLongA(h, GWL_STYLE) & SS_NOPREFIX)
            if (lstrcmpiA(ClassOfControl(h).c_str(), "STATIC") == 0)
                continue;
        char text[256] = {};
        GetWindowTextA(h, text, sizeof text);
        char m = 0;
        // Requiring a character after the ampersand keeps a trailing '&' from counting. A doubled
        // '&&' stands for a literal ampersand and is stepped over whole: "Save && E&xit" gives
        // 'x'.
        for (const char* p = text; *p && p[1]; ++p)
            if (*p == '&') {
                if (p[1] == '&') {
                    ++p;
                    continue;
                }
                m = static_cast<char>(std::tolower(static_cast<unsigned char>(p[1])));
                break;
            }
        if (m != c)
            continue;
        // A label cannot take the focus, so its mnemonic goes to the next usable control that is
        // not a static, in tab order. If none follows, the search ends here without trying later
        // controls with the same letter.
        if (DlgCode(h, nullptr) & DLGC_STATIC) {
            for (size_t k = i + 1; k < all.size(); ++k)
                if (Usable(all[k]) && !(DlgCode(all[k], nullptr) & DLGC_STATIC))
                    return all[k];
            return nullptr;
        }
        // A disabled match does not end the search; a later enabled control with the same letter
        // can still win.
        if (IsWindowEnabled(h))
            return h;
    }
    return nullptr;
}

void ActivateMnemonic(HWND dialog, HWND control)
{
    UINT code = DlgCode(control, nullptr);
    if (code & DLGC_BUTTON) {
        // Check boxes and radio buttons take the focus before the click, while a push button is
        // clicked without FocusControl being called. Controls that are not buttons only get the
        // focus.
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            FocusControl(dialog, control);
        SendMessageA(control, BM_CLICK, 0, 0);
    } else {
        FocusControl(dialog, control);
    }
}

std::string CaptionOf(HWND h)
{
    char text[512] = {};
    GetWindowTextA(h, text, sizeof text);
    return text;
}

// What a run without a user does with a dialog: the script, else its default button, else
// Cancel, else the dialog is ended.
bool AnswerDialog(HWND dialog)
{
    DialogState* s = DialogOf(dialog);
    if (!s)
        return false;
    if (tkx::ui::AskModalAnswerer(dialog))
        return true;
    // The answerer can run code that ends or destroys the dialog, so the state is fetched again
    // before it is used.
    if (!(s = DialogOf(dialog)) || s->ended)
        return true;
    // Unscripted: the default button first, then Cancel, then the dialog is ended.
    int round = s->answers++;
    // The counter survives between calls: call 0 presses the default button, call 1 presses
    // Cancel, and from call 2 on the dialog is ended directly. A dialog whose procedure ignores
    // both commands therefore cannot keep the run going.
    if (round <= 1) {
        int id = IDOK;
        LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
        // The reply carries the id in its low word and is valid only with DC_HASDEFID in the high
        // word; otherwise IDOK stands.
        if (HIWORD(def) == DC_HASDEFID)
            id = LOWORD(def);
        if (round == 1)
            id = IDCANCEL;
        HWND button = GetDlgItem(dialog, id);
        char text[128] = {};
        if (button)
            GetWindowTextA(button, text, sizeof text);
        char line[900];
        std::snprintf(line, sizeof line, "[dialog] %s: no answer, pressing '%s' (%d)", CaptionOf(dialog).c_str(), text, id);
        tkx::ui::ReportUnanswered(dialog, line);
        // Sent as a click notification straight to the dialog, so the command arrives even when no
        // control has this id; lParam is then null.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return true;
    }
    EndDialog(dialog, IDCANCEL);
    return true;
}

}  // namespace

// Null both for an unknown handle and for a window whose state is not a DialogState, so callers
// must test it. The window owns the object: fetch it again after anything that may destroy the
// dialog.
DialogState* DialogOf(HWND dialog)
{
    Window* w = Find(dialog);
    return w ? dynamic_cast<DialogState*>(w->state.get()) : nullptr;
}

SIZE BaseUnitsOf(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE ext{0, 0};
    GetTextExtentPoint32A(dc, letters, 52, &ext);
    // The font must be out of the device context before the caller deletes it.
    SelectObject(dc, old);
    DeleteDC(dc);
    // Averages the 52 letters with rounding: an extent of 364 pixels gives 364 / 26 = 14, then (14
    // + 1) / 2 = 7. The lower limit of 1 keeps a failed measurement from collapsing all mapped
    // sizes to zero.
    return SIZE{std::max<LONG>(1, (ext.cx / 26 + 1) / 2), std::max<LONG>(1, tm.tmHeight)};
}

// Shows the dialog, runs the loop until it is ended or gone, then destroys it and returns its
// result. Returns -1 if the window has no dialog state.
INT_PTR RunDialogModally(HWND dialog, HWND owner, const std::function<bool()>& answerWithoutUser)
{
    DialogState* s = DialogOf(dialog);
    if (!s)
        return -1;
    // Tells EndDialog to leave the window alone, since hiding and destroying it happens here after
    // the loop.
    s->modal = true;
    if (Window* w = Find(dialog))
        w->modelessDialog = false;
    // The dialog may already have been ended while it handled WM_INITDIALOG; it is then never
    // shown.
    if (!s->ended) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
    }
    tkx::ui::ModalLoop loop;
    loop.window = dialog;
    loop.owner = owner;
    loop.idleSource = MSGF_DIALOGBOX;
    if (Window* w = Find(dialog))
        loop.sendIdle = !(w->style & DS_NOIDLEMSG);
    // Captures the handle and not the state pointer, because the dialog can be destroyed inside
    // the loop. A vanished dialog counts as ended.
    loop.ended = [dialog] {
        DialogState* d = DialogOf(dialog);
        return !d || d->ended;
    };
    loop.answerWithoutUser = answerWithoutUser;
    tkx::ui::RunModalLoop(loop);
    // Stays the result when the dialog was destroyed without a call to EndDialog.
    INT_PTR result = IDCANCEL;
    if ((s = DialogOf(dialog)) != nullptr && s->ended)
        result = s->result;
    // Read before the window is destroyed, because the trace event below still needs it.
    std::string caption = IsWindow(dialog) ? CaptionOf(dialog) : std::string();
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    EmitTrace(TraceEvent{TraceKind::Dialog, dialog, caption, static_cast<long long>(result)});
    return result;
}

void RegisterDialogClasses()
{
    // DLGWINDOWEXTRA reserves the window bytes for the DWLP_ slots, where DefDlgProcA finds the
    // dialog procedure and its message result. The brush is a system colour index plus one, as
    // window classes expect.
    RegisterPredefinedClass("#32770", DefDlgProcA, CS_SAVEBITS | CS_DBLCLKS, LoadCursorA(nullptr, IDC_ARROW),
                            reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_3DFACE + 1)), DLGWINDOWEXTRA);
}

}  // namespace tkx::ui::detail

using namespace tkx::ui::detail;

namespace tkx::ui {

SIZE DialogBaseUnits(const DialogTemplate& t)
{
    if ((t.style & DS_SETFONT) && t.pointSize > 0) {
        // Points become pixels at 96 per inch: 9 points give 9 * 96 / 72 = 12. The negative height
        // asks for character height instead of cell height. The font serves only for measuring and
        // is deleted again.
        HFONT f = CreateFontA(-MulDiv(t.pointSize, 96, 72), 0, 0, 0, t.weight ? t.weight : FW_NORMAL, t.italic ? 1 : 0, 0,
                              0, DEFAULT_CHARSET, 0, 0, 0, DEFAULT_PITCH | FF_DONTCARE, t.faceName.c_str());
        SIZE s = BaseUnitsOf(f);
        DeleteObject(f);
        return s;
    }
    return BaseUnitsOf(nullptr);
}

// The flag is set for every dialog at creation and cleared by RunDialogModally, so a modal dialog
// still being created also counts as modeless.
bool IsModelessDialog(HWND window)
{
    Window* w = Find(window);
    return w && w->dialog && w->modelessDialog;
}

ModalKind KindOfModal(HWND window)
{
    Window* w = Find(window);
    if (!w)
        return ModalKind::None;
    // The marker properties are tested before the dialog flag, so a marked window that is also a
    // dialog is reported as a box or file dialog.
    if (GetPropA(window, "tkx.MessageBox"))
        return ModalKind::Box;
    if (GetPropA(window, "tkx.FileDialog"))
        return ModalKind::File;
    if (w->dialog)
        return ModalKind::Dialog;
    if (lstrcmpiA(w->cls->name.c_str(), "#32768") == 0)
        return ModalKind::Menu;
    return ModalKind::None;
}

std::string MessageBoxText(HWND window)
{
    if (!GetPropA(window, "tkx.MessageBox"))
        return std::string();
    HWND text = GetDlgItem(window, 0xFFFF);
    return text ? CaptionOf(text) : std::string();
}

}  // namespace tkx::ui

// Builds the window hidden, then its controls, then sends the initial data, records the default
// button, sends WM_INITDIALOG and only then shows the dialog if the template asks for it. Code run
// by these messages may destroy the dialog, so the handle is checked again along the way.
HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA t, HWND owner, DLGPROC proc, LPARAM param)
{
    EnsureStarted();
    if (!t)
        return nullptr;
    Pending p;
    p.proc = proc;
    if ((t->style & DS_SETFONT) && t->pointSize > 0) {
        p.font = CreateFontA(-MulDiv(t->pointSize, 96, 72), 0, 0, 0, t->weight ? t->weight : FW_NORMAL, t->italic ? 1 : 0, 0,
                             0, DEFAULT_CHARSET, 0, 0, 0, DEFAULT_PITCH | FF_DONTCARE, t->faceName.c_str());
        p.ownsFont = true;
    } else {
        p.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    }
    p.base = BaseUnitsOf(p.font);
    // With base units of 7 by 16, a width of 50 units gives 50 * 7 / 4 = 87.5, rounded to 88
    // pixels, and a height of 14 units gives 28.
    auto mapX = [&](int v) { return MulDiv(v, p.base.cx, 4); };
    auto mapY = [&](int v) { return MulDiv(v, p.base.cy, 8); };

    // The window is created hidden so that it does not appear half built; the template's own style
    // is consulted again at the end.
    DWORD style = t->style & ~WS_VISIBLE;
    DWORD exStyle = t->exStyle;
    if (t->style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    // Such a dialog is a page inside another one. As a control parent it lets Controls list its
    // children in the outer dialog's tab order.
    if (t->style & DS_CONTROL) {
        style = (style & ~(WS_CAPTION | WS_SYSMENU | WS_POPUP)) | WS_CHILD;
        exStyle |= WS_EX_CONTROLPARENT;
    }
    bool child = (style & WS_CHILD) != 0;
    Window* ownerWindow = Find(owner);
    // A child cannot exist without a parent window. No dialog owns the font yet, so it has to be
    // freed here.
    if (child && !ownerWindow) {
        if (p.ownsFont)
            DeleteObject(p.font);
        return nullptr;
    }
    // Position and size are mapped separately and then added, so items of equal size in the
    // template stay equal in pixels wherever they lie.
    RECT r{mapX(t->x), mapY(t->y), mapX(t->x) + mapX(t->cx), mapY(t->y) + mapY(t->cy)};
    HMENU menu = nullptr;
    if (t->menuId && !child)
        menu = LoadMenuA(instance, MAKEINTRESOURCE(t->menuId));
    // The template gives the client area; this grows the rectangle by frame, caption and menu,
    // which also moves its left and top edges outward.
    AdjustWindowRectEx(&r, style, menu != nullptr, exStyle);
    int x = r.left, y = r.top, width = r.right - r.left, height = r.bottom - r.top;
    if (!child) {
        // Centring is on the screen, not on the owner. Otherwise the position counts from the
        // owner's client area, unless DS_ABSALIGN makes it a screen position.
        if (t->style & DS_CENTER) {
            SIZE screen = tkx::ui::Backend().ScreenSize();
            x = (screen.cx - width) / 2;
            y = (screen.cy - height) / 2;
        } else if (ownerWindow && !(t->style & DS_ABSALIGN)) {
            POINT o = ClientScreenOrigin(ownerWindow);
            x += o.x;
            y += o.y;
        }
    }
    std::string className = t->className.empty() ? "#32770" : t->className;
    Pending* outer = pending;
    pending = &p;
    // A popup is owned by the top-level window above the given owner, so a caller may pass a
    // control or child window. A child dialog keeps the given window as its parent.
    HWND dialog = CreateWindowExA(exStyle, className.c_str(), t->caption.c_str(), style, x, y, width, height,
                                  child ? owner : (ownerWindow ? TopLevelOf(ownerWindow)->handle : nullptr),
                                  child ? reinterpret_cast<HMENU>(static_cast<uintptr_t>(0)) : menu, instance, nullptr);
    pending = outer;
    Window* w = Find(dialog);
    if (!w) {
        if (p.ownsFont)
            DeleteObject(p.font);
        if (menu)
            DestroyMenu(menu);
        return nullptr;
    }
    // A dialog class that never let DefDlgProc see its creation still gets its state here.
    if (!dynamic_cast<DialogState*>(w->state.get())) {
        auto s = std::make_unique<DialogState>();
        s->font = p.font;
        s->ownsFont = p.ownsFont;
        s->baseUnits = p.base;
        w->state = std::move(s);
        if (w->extra.size() >= DWLP_DLGPROC + sizeof(LONG_PTR))
            SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    }
    w->dialog = true;
    w->modelessDialog = true;

    for (const tkx::ui::DialogItemTemplate& item : t->items) {
        std::string cls = item.className;
        if (cls.empty())
            continue;
        // A text given as an ordinal is passed on in the "#number" form, so 12 becomes "#12".
        std::string text = item.textOrdinal ? "#" + std::to_string(item.textOrdinal) : item.text;
        RECT ir{mapX(item.x), mapY(item.y), mapX(item.x) + mapX(item.cx), mapY(item.y) + mapY(item.cy)};
        // The id is narrowed to 16 bits and widened with its sign, so an item id of 0xFFFF is
        // created as -1.
        HWND control = CreateWindowExA(item.exStyle, cls.c_str(), text.c_str(), item.style | WS_CHILD, ir.left, ir.top,
                                       ir.right - ir.left, ir.bottom - ir.top, dialog,
                                       reinterpret_cast<HMENU>(static_cast<intptr_t>(static_cast<SHORT>(item.id))), instance,
                                       item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data()));
        // Messages sent while a control is created can destroy the dialog, and the control handle
        // would then be useless too.
        if (!IsWindow(dialog))
            return nullptr;
        if (!control) {
            // This style tolerates a control that cannot be created; without it one failure
            // discards the whole dialog.
            if (t->style & DS_NOFAILCREATE)
                continue;
            DestroyWindow(dialog);
            return nullptr;
        }
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(p.font), FALSE);
    }
    // Runs once all controls exist and before WM_INITDIALOG, so the dialog procedure finds the
    // initial entries already in place.
    for (const tkx::ui::DialogInitEntry& e : t->initData)
        SendDlgItemMessageA(dialog, e.controlId, e.message, 0, reinterpret_cast<LPARAM>(e.text.c_str()));
    if (DialogState* s = DialogOf(dialog)) {
        // Takes the first direct child that reports itself as the default; controls inside nested
        // containers are not considered here.
        for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            if (DlgCode(h, nullptr) & DLGC_DEFPUSHBUTTON) {
                s->defaultId = GetDlgCtrlID(h);
                break;
            }
    }
    HWND first = FirstTabStop(dialog);
    if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dialog)) {
        // Searched again, because handling WM_INITDIALOG may have hidden, disabled or added
        // controls.
        first = FirstTabStop(dialog);
        if (first)
            FocusControl(dialog, first);
    }
    if (!IsWindow(dialog))
        return nullptr;
    // A dialog ended during its own initialisation stays hidden even if the template asks for it
    // to be visible.
    if ((t->style & WS_VISIBLE) && !(DialogOf(dialog) && DialogOf(dialog)->ended)) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
    }
    return dialog;
}

// Returns the value given to EndDialog, or -1 when the template is null or the dialog could not be
// created.
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA t, HWND owner, DLGPROC proc, LPARAM param)
{
    Window* o = Find(owner);
    HWND top = o ? TopLevelOf(o)->handle : nullptr;
    tkx::ui::DialogTemplate copy;
    if (!t)
        return -1;
    // The modal dialog is shown by the loop, not at creation.
    copy = *t;
    copy.style &= ~WS_VISIBLE;
    // A child dialog needs its actual parent, while a popup is owned by the top-level window.
    HWND dialog = CreateDialogIndirectParamA(instance, &copy, (copy.style & (WS_CHILD | DS_CONTROL)) ? owner : top, proc, param);
    if (!dialog)
        return -1;
    if (DialogState* s = DialogOf(dialog))
        s->modal = true;
    return RunDialogModally(dialog, top, [dialog] { return AnswerDialog(dialog); });
}

// Only records the end and the result. A modal dialog is taken down by RunDialogModally once its
// loop sees the flag; a modeless one is hidden here but remains a window until someone destroys
// it.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    DialogState* s = DialogOf(dialog);
    if (!s)
        return FALSE;
    s->ended = true;
    s->result = result;
    if (!s->modal)
        ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

// The dialog procedure sees each message first, and the default handling below runs only when it
// returns zero. A window of this class made outside CreateDialogIndirectParamA may have no state,
// so the cases that use it test for that.
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* w = Find(dialog);
    if (!w)
        return 0;
    // Attaching the state at WM_NCCREATE lets the dialog procedure receive this message and the
    // later creation messages, before CreateWindowExA has returned a handle.
    if (message == WM_NCCREATE && pending && !dynamic_cast<DialogState*>(w->state.get())) {
        auto s = std::make_unique<DialogState>();
        s->font = pending->font;
        s->ownsFont = pending->ownsFont;
        s->baseUnits = pending->base;
        w->state = std::move(s);
        if (w->extra.size() >= DWLP_DLGPROC + sizeof(LONG_PTR))
            SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(pending->proc));
    }
    DLGPROC proc = w->extra.size() >= DWLP_DLGPROC + sizeof(LONG_PTR)
                       ? reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC))
                       : nullptr;
    // Cleared before each call so that a result left by an earlier message is not returned for
    // this one.
    if (w->extra.size() >= sizeof(LONG_PTR))
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
    if (proc) {
        INT_PTR handled = proc(dialog, message, wParam, lParam);
        if (handled) {
            switch (message) {
            // For these messages the procedure's return value is itself the answer, such as a
            // brush for the colour messages. For others a nonzero return only means handled, and
            // the answer is read from DWLP_MSGRESULT.
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
            case WM_COMPAREITEM:
            case WM_VKEYTOITEM:
            case WM_CHARTOITEM:
            case WM_QUERYDRAGICON:
            case WM_INITDIALOG:
                return handled;
            default:
                // The procedure may have destroyed the dialog, in which case the slot can no
                // longer be read and zero is returned.
                return IsWindow(dialog) && Find(dialog)->extra.size() >= sizeof(LONG_PTR)
                           ? GetWindowLongPtrA(dialog, DWLP_MSGRESULT)
                           : 0;
            }
        }
        if (!(w = Find(dialog)))
            return 0;
    }
    DialogState* s = DialogOf(dialog);
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_ACTIVATE:
        if (s) {
            // On losing activation the focused control is remembered, so that the next activation
            // can return to it.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND f = GetFocus();
                if (f && IsChild(dialog, f))
                    s->lastFocus = f;
            } else {
                // The remembered control may have been destroyed, moved elsewhere or disabled in
                // the meantime; the first tab stop then takes its place.
                HWND f = (s->lastFocus && IsChild(dialog, s->lastFocus) && IsWindowEnabled(s->lastFocus))
                             ? s->lastFocus
                             : FirstTabStop(dialog);
                if (f)
                    FocusControl(dialog, f);
                else
                    SetFocus(dialog);
            }
        }
        return 0;
    case WM_SETFOCUS:
        if (s) {
            // The dialog passes focus on to a control when it receives it itself.
            HWND f = (s->lastFocus && IsChild(dialog, s->lastFocus)) ? s->lastFocus : FirstTabStop(dialog);
            if (f && IsWindowEnabled(f))
                FocusControl(dialog, f);
        }
        return 0;
    case WM_SHOWWINDOW:
        // Only notes where the focus should go and does not move it; the WM_ACTIVATE and
        // WM_SETFOCUS cases use the note. Child dialogs are left out.
        if (wParam && s && !(GetFocus() && IsChild(dialog, GetFocus())) && !w->IsChild()) {
            HWND f = s->lastFocus && IsChild(dialog, s->lastFocus) ? s->lastFocus : FirstTabStop(dialog);
            if (f)
                s->lastFocus = f;
        }
        return DefWindowProcA(dialog, message, wParam, lParam);
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        // A disabled Cancel button blocks closing, but a dialog without one still gets the
        // command. Posting lets the close message finish before the command is handled.
        if (!cancel || IsWindowEnabled(cancel))
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_NEXTDLGCTL: {
        HWND target = nullptr;
        // The low word of lParam selects the meaning of wParam: nonzero makes it the handle of the
        // control to focus, zero makes it a direction, where nonzero means backwards.
        if (LOWORD(lParam))
            target = reinterpret_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        if (target)
            FocusControl(dialog, target);
        return 0;
    }
    case DM_GETDEFID:
        if (s) {
            int id = s->defaultId;
            if (id)
                return MAKELONG(static_cast<WORD>(id), DC_HASDEFID);
        }
        return 0;
    case DM_SETDEFID:
        if (s) {
            s->defaultId = static_cast<int>(wParam);
            // Applies the new id to the buttons at once, unless a focused push button currently
            // holds the default style.
            UpdateDefaultButton(dialog, GetFocus());
        }
        return TRUE;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s ? s->font : nullptr);
    case WM_SETFONT:
        if (s)
            s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_NCDESTROY:
        // Frees only a font the dialog created, and clears the fields so that it cannot be freed a
        // second time.
        if (s && s->ownsFont && s->font) {
            DeleteObject(s->font);
            s->font = nullptr;
            s->ownsFont = false;
        }
        return DefWindowProcA(dialog, message, wParam, lParam);
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(dialog, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_3DFACE));
        return 1;
    }
    default:
        return DefWindowProcA(dialog, message, wParam, lParam);
    }
}

// FALSE means the message does not belong to this dialog and is still the caller's to dispatch.
// TRUE means it was used up or already dispatched here, so dispatching it again would deliver it
// twice.
BOOL IsDialogMessageA(HWND dialog, LPMSG msg)
{
    if (!msg || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    HWND focus = GetFocus();
    switch (msg->message) {
    case WM_KEYDOWN: {
        UINT code = DlgCode(msg->hwnd, msg);
        // A control that wants the key gets it through the normal dispatch at the end, as does
        // every other break in this switch.
        if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
            break;
        bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                break;
            FocusControl(dialog, GetNextDlgTabItem(dialog, focus, shift));
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS)
                break;
            bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dialog, focus, back);
            if (next && next != focus) {
                FocusControl(dialog, next);
                UINT nextCode = DlgCode(next, nullptr);
                // Moving onto an automatic radio button with an arrow key also clicks it, so the
                // selection follows the focus. Other controls only receive the focus.
                if ((nextCode & DLGC_RADIOBUTTON) &&
                    (static_cast<DWORD>(GetWindowLongA(next, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                    SendMessageA(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        case VK_RETURN: {
            int id = IDOK;
            HWND button = nullptr;
            // A focused push button wins over the dialog's default id, so Enter presses the button
            // the user is on.
            if (focus && IsChild(dialog, focus) && (DlgCode(focus, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                button = focus;
                id = GetDlgCtrlID(focus);
            } else {
                LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
                if (HIWORD(def) == DC_HASDEFID)
                    id = LOWORD(def);
                button = GetDlgItem(dialog, id);
            }
            // A disabled button swallows the key with a beep; a missing one does not, and the
            // command is sent with a null handle.
            if (button && !IsWindowEnabled(button)) {
                MessageBeep(0);
                return TRUE;
            }
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
            return TRUE;
        }
        case VK_ESCAPE: {
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) {
                MessageBeep(0);
                return TRUE;
            }
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
            return TRUE;
        }
        default:
            break;
        }
        break;
    }
    case WM_CHAR: {
        UINT code = DlgCode(msg->hwnd, msg);
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
            break;
        // Tab, Enter and Escape act at WM_KEYDOWN, so their characters are dropped here instead of
        // reaching the control or the mnemonic search.
        if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27)
            return TRUE;
        // A plain letter works as a mnemonic only when the target control does not ask for
        // characters, for example while a button has the focus.
        if (HWND target = MnemonicControl(dialog, static_cast<char>(msg->wParam))) {
            ActivateMnemonic(dialog, target);
            return TRUE;
        }
        break;
    }
    case WM_SYSCHAR:
        // With Alt held, the mnemonic is tried without asking whether the control wants
        // characters, so it also works from an edit field.
        if (HWND target = MnemonicControl(dialog, static_cast<char>(msg->wParam))) {
            ActivateMnemonic(dialog, target);
            return TRUE;
        }
        break;
    default:
        break;
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

// Converts dialog units in place with the dialog's own base units. At 7 by 16, a right edge of 40
// becomes 70 and a bottom of 10 becomes 20. A null rectangle or a window without dialog state
// gives FALSE and changes nothing.
BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    DialogState* s = DialogOf(dialog);
    if (!s || !rect)
        return FALSE;
    rect->left = MulDiv(rect->left, s->baseUnits.cx, 4);
    rect->right = MulDiv(rect->right, s->baseUnits.cx, 4);
    rect->top = MulDiv(rect->top, s->baseUnits.cy, 8);
    rect->bottom = MulDiv(rect->bottom, s->baseUnits.cy, 8);
    return TRUE;
}

// Uses the system font, so the values need not match a dialog that has its own font; MapDialogRect
// handles that case.
LONG GetDialogBaseUnits()
{
    SIZE s = BaseUnitsOf(nullptr);
    return MAKELONG(static_cast<WORD>(s.cx), static_cast<WORD>(s.cy));
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> all;
    Controls(dialog, all);
    if (all.empty())
        return nullptr;
    int n = static_cast<int>(all.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (all[static_cast<size_t>(i)] == control)
            at = i;
    int step = previous ? -1 : 1;
    // For an unknown or null control the start is chosen so that the first step lands on the first
    // entry going forward or the last going back.
    int start = at < 0 ? (previous ? 0 : n - 1) : at;
    for (int k = 1; k <= n; ++k) {
        // Adding n before the second remainder keeps the index from going negative: with 5
        // controls, one step back from 0 gives -1, then 4. The loop runs to n, so the starting
        // control itself is tried last.
        HWND h = all[static_cast<size_t>(((start + step * k) % n + n) % n)];
        if (Usable(h) && (GetWindowLongA(h, GWL_STYLE) & WS_TABSTOP))
            return h;
    }
    // Nothing qualifies as a tab stop: a listed control keeps its place, anything else gives null.
    return at >= 0 ? control : nullptr;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> all;
    Controls(dialog, all);
    int n = static_cast<int>(all.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (all[static_cast<size_t>(i)] == control)
            at = i;
    if (at < 0)
        return n ? GetNextDlgTabItem(dialog, nullptr, previous) : nullptr;
    // The group: from the last WS_GROUP control at or before it to the next one.
    int first = at;
    // Without any WS_GROUP control before it, the group reaches back to the first control of the
    // dialog.
    while (first > 0 && !(GetWindowLongA(all[static_cast<size_t>(first)], GWL_STYLE) & WS_GROUP))
        --first;
    int last = at;
    while (last + 1 < n && !(GetWindowLongA(all[static_cast<size_t>(last + 1)], GWL_STYLE) & WS_GROUP))
        ++last;
    int size = last - first + 1;
    int step = previous ? -1 : 1;
    for (int k = 1; k <= size; ++k) {
        // Wraps inside the group: for entries 3 to 5, going forward from 5 gives offset (2 + 1) %
        // 3 = 0, so 3; going back from 3 gives offset 2, so 5.
        int i = first + (((at - first) + step * k) % size + size) % size;
        HWND h = all[static_cast<size_t>(i)];
        if (Usable(h))
            return h;
    }
    return control;
}

// A missing control gives 0, which cannot be told apart from a control that answered 0.
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextA(control, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size)
{
    // Emptied first, so the caller gets an empty string and not stale text when the control does
    // not exist.
    if (buffer && size > 0)
        buffer[0] = 0;
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(GetWindowTextA(control, buffer, size)) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    char text[32];
    // The same bits print differently: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when
    // not.
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemTextA(dialog, id, text);
}

// Accepts blanks, an optional minus if signed, digits and trailing blanks, and nothing else. Every
// failure returns 0, so only the translated flag separates a failure from a real zero.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE;
    char text[64] = {};
    if (!GetDlgItemTextA(dialog, id, text, sizeof text) && !GetDlgItem(dialog, id))
        return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (isSigned && *p == '-') {
        negative = true;
        ++p;
    }
    if (*p < '0' || *p > '9')
        return 0;
    unsigned long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + static_cast<unsigned>(*p++ - '0');
        // Checked after each digit, so the value never exceeds 32 bits before the next
        // multiplication and the 64-bit accumulator cannot overflow, however long the text is.
        if (v > 0xFFFFFFFFull)
            return 0;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    // Anything left after the number rejects the whole text, so "12a" does not pass as 12.
    if (*p)
        return 0;
    // The negative range reaches one further: -2147483648 is accepted, 2147483648 is not.
    if (isSigned && (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull))
        return 0;
    if (translated)
        *translated = TRUE;
    // Negated in 64 bits, where even the lowest value fits, then cut to 32: -5 is returned as
    // 0xFFFFFFFB.
    return negative ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return FALSE;
    SendMessageA(control, BM_SETCHECK, check, 0);
    return TRUE;
}

// A missing control reads as 0, the same as an unchecked button.
UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(SendMessageA(control, BM_GETCHECK, 0, 0)) : 0;
}

// Walks the ids from first to last inclusive and skips gaps. If check lies outside that range, all
// the buttons end up unchecked.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    for (int id = first; id <= last; ++id)
        if (HWND control = GetDlgItem(dialog, id))
            SendMessageA(control, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
