// Accelerator tables and TranslateAccelerator: a matching key becomes WM_COMMAND, after the
// menu holding the command had its chance to update it; a disabled menu command does not run.
#include <algorithm>
#include <map>
#include <vector>

#include "platform/ui/core/WindowInternal.h"

namespace {

// Keeps accelerator tables by handle and turns matching key messages into WM_COMMAND. Creating a
// table stores a copy of the entries in this map, and the other functions look the handle up here.
// TranslateAcceleratorA is meant for a message loop, before the message is translated and
// dispatched. Its nonzero result means the key is used up, even when a disabled window or menu
// item kept the command from being sent.
std::map<HACCEL, std::vector<ACCEL>>& Tables()
{
    // Never deleted, so the map stays usable while static objects are destroyed at exit.
    static auto* tables = new std::map<HACCEL, std::vector<ACCEL>>;
    return *tables;
}

// Handles are plain numbers, 0x6100, then 0x6110 and so on. They are not handed out again, so a
// destroyed handle fails the lookup instead of finding a newer table.
uintptr_t nextTable = 0x6100;

}  // namespace

using namespace tkx::ui::detail;

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count)
{
    if (!entries || count <= 0 || count > 32767)
        return nullptr;
    HACCEL h = reinterpret_cast<HACCEL>(nextTable);
    nextTable += 0x10;
    Tables()[h] = std::vector<ACCEL>(entries, entries + count);
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL table) { return Tables().erase(table) ? TRUE : FALSE; }

int CopyAcceleratorTableA(HACCEL table, ACCEL* entries, int count)
{
    auto it = Tables().find(table);
    if (it == Tables().end())
        return 0;
    int n = static_cast<int>(it->second.size());
    // A null buffer asks for the table's size; otherwise at most count entries are copied, so 5
    // entries with a count of 3 give 3.
    if (!entries)
        return n;
    int copied = std::min(n, count);
    for (int i = 0; i < copied; ++i)
        entries[i] = it->second[static_cast<size_t>(i)];
    return copied;
}

int TranslateAcceleratorA(HWND handle, HACCEL table, LPMSG msg)
{
    auto it = Tables().find(table);
    if (!msg || it == Tables().end() || !IsWindow(handle))
        return 0;
    UINT m = msg->message;
    bool keyDown = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    bool character = m == WM_CHAR || m == WM_SYSCHAR;
    if (!keyDown && !character)
        return 0;
    // GetKeyState sets the high bit of a SHORT while a key is down, which makes it negative.
    bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    bool alt = GetKeyState(VK_MENU) < 0 || (m == WM_SYSKEYDOWN || m == WM_SYSCHAR);
    const ACCEL* match = nullptr;
    for (const ACCEL& a : it->second) {
        if (a.fVirt & FVIRTKEY) {
            if (!keyDown || a.key != msg->wParam)
                continue;
            // Modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S.
            if (shift != ((a.fVirt & FSHIFT) != 0) || control != ((a.fVirt & FCONTROL) != 0) || alt != ((a.fVirt & FALT) != 0))
                continue;
        } else {
            // Character entries ignore Shift and Ctrl because the character already reflects them,
            // as 'A' differs from 'a'.
            if (!character || a.key != msg->wParam || alt != ((a.fVirt & FALT) != 0))
                continue;
        }
        // The first match wins, so the order of entries decides between duplicates.
        match = &a;
        break;
    }
    if (!match)
        return 0;
    // The command is copied out before any message is sent, since match points into the table and
    // a handler could destroy it.
    WORD command = match->cmd;
    Window* w = Find(handle);
    Window* top = w ? TopLevelOf(w) : nullptr;
    if (!top || !IsEnabledInTree(top))
        return 1;
    // A command of the window's menu: its popup is prepared as if it were opened, and a
    // disabled item sends nothing.
    HMENU menu = top->menu;
    HMENU popup = nullptr;
    int popupPos = -1;
    UINT state = 0;
    if (menu && !top->iconic && MenuCommandState(menu, command, &popup, &popupPos, &state)) {
        HWND self = handle;
        SendMessageA(self, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        // When the command sits directly on the menu bar, popup is the bar itself and there is no
        // popup to prepare.
        if (popup != menu && popupPos >= 0)
            SendMessageA(self, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(static_cast<WORD>(popupPos), FALSE));
        // The handlers just called may have destroyed the window.
        if (!IsWindow(self))
            return 1;
        // The state is read again, from the menu the window has now, because those handlers may
        // have enabled, disabled or replaced it.
        if (Find(self) && MenuCommandState(GetMenu(TopLevelOf(Find(self))->handle), command, nullptr, nullptr, &state) &&
            (state & (MF_GRAYED | MF_DISABLED))) {
            EmitTrace(tkx::ui::TraceEvent{tkx::ui::TraceKind::Menu, self, "refused", static_cast<long long>(command)});
            return 1;
        }
    }
    EmitTrace(tkx::ui::TraceEvent{tkx::ui::TraceKind::Menu, handle, "accelerator", static_cast<long long>(command)});
    // The high word 1 marks the command as coming from an accelerator; a menu choice has 0 there.
    SendMessageA(handle, WM_COMMAND, MAKEWPARAM(command, 1), 0);
    return 1;
}
