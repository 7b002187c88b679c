// Plain in-memory descriptions of menus, accelerator tables, dialog templates, tool bars and
// icons: the resource loader fills them, the window system builds its objects from them.

// For the resource loader (platform/ui/resources/): fill these structures from the compiled
// resource bytes and hand them to the builders: CreateMenuFromTemplate, CreateAcceleratorTableA
// and CreateIconFromImage at the end of this file, CreateDialogIndirectParamA and
// DialogBoxIndirectParamA in platform/ui/dialogs/WinDialogs.h (they take a DialogTemplate*).
// Nothing here points into resource bytes: the structures own copies, so a template may be
// dropped as soon as its object is built. The window system's own pictures: LoadIconA with a
// null module and an IDI_xxx name should answer tkx::ui::StandardIcon(name) (WinUserApi.h);
// dropped files reach a window that has WS_EX_ACCEPTFILES or tkx::shell::AcceptsDroppedFiles.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/ui/core/WinKeys.h"

TKX_DECLARE_HANDLE(HACCEL);

namespace tkx::ui {

// ---- Menus --------------------------------------------------------------------------------
// One item of a menu: a command, a separator, or a popup with items of its own. `text` keeps
// the resource's form: '&' before the mnemonic, a tab before the accelerator text
// ("&Open...\tCtrl+O").
struct MenuItemTemplate {
    std::string text;
    UINT id = 0;             // command id; 0 for separators and popups
    bool separator = false;
    bool popup = false;      // `items` are the popup's items
    bool grayed = false;     // shown grey and not chosen (MF_GRAYED)
    bool inactive = false;   // not chosen, drawn normally (MF_DISABLED)
    bool checked = false;
    bool menuBreak = false;     // starts a new column (MF_MENUBREAK)
    bool menuBarBreak = false;  // a new column with a dividing line (MF_MENUBARBREAK)
    bool help = false;          // a menu-bar item placed at the right end (MF_HELP)
    std::vector<MenuItemTemplate> items;
};

// A menu resource: the items of its top level (for a menu bar, the popups "&File", "&View" ...).
struct MenuTemplate {
    std::vector<MenuItemTemplate> items;
};

// ---- Tool bars ----------------------------------------------------------------------------
// A tool-bar resource: the size of one button image and the command of each button in order
// (0 for a separator). The images are the bitmap resource of the same id, side by side, one per
// non-separator button.
struct ToolBarTemplate {
    int imageWidth = 16;
    int imageHeight = 15;
    std::vector<UINT> buttons;
};

// ---- Dialogs ------------------------------------------------------------------------------
// One control of a dialog template. Positions and sizes are in dialog units.
struct DialogItemTemplate {
    DWORD style = 0;          // WS_CHILD is added when the dialog creates the control
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    int id = 0;               // control id; -1 (IDC_STATIC) for controls nobody addresses
    // "BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX" (the six predefined
    // classes) or any registered class name ("msctls_progress32").
    std::string className;
    std::string text;         // caption
    WORD textOrdinal = 0;     // non-zero: the caption is this resource id (the icon of an SS_ICON static)
    std::vector<BYTE> creationData;  // handed to WM_CREATE
};

// Initial content of a control, sent once the controls exist and before WM_INITDIALOG: one
// message with a text, e.g. CB_ADDSTRING "None" to a combo box.
struct DialogInitEntry {
    int controlId = 0;
    UINT message = 0;        // CB_ADDSTRING or LB_ADDSTRING
    std::string text;
};

// A dialog template. Position and size are those of the client area in dialog units; the
// base units come from the template's font (DS_SETFONT), else the system font.
struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    UINT menuId = 0;          // a menu resource for the dialog's own menu bar (0: none)
    std::string className;    // empty: the dialog class
    std::string caption;
    WORD pointSize = 0;       // with DS_SETFONT: the font's size in points and its face
    WORD weight = 0;
    bool italic = false;
    std::string faceName;
    std::vector<DialogItemTemplate> items;
    std::vector<DialogInitEntry> initData;
};

// ---- Icons --------------------------------------------------------------------------------
// An icon picture: rows top to bottom, pixels 0xAARRGGBB; alpha 0 is transparent, anything
// else is drawn opaque.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;
};

}  // namespace tkx::ui

// ---- Accelerator tables (Win32 layout) ----------------------------------------------------
#define FVIRTKEY 0x01   // `key` is a virtual-key code, else a character code
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
typedef ACCEL* LPACCEL;

// ---- Builders -----------------------------------------------------------------------------
namespace tkx::ui {
// A menu built from a template: a menu bar whose top-level items are popups (or commands).
// Null when an item cannot be built. The caller owns it (DestroyMenu), as with LoadMenu.
HMENU CreateMenuFromTemplate(const MenuTemplate& menu);
// A popup menu built from the items of a template (the form TrackPopupMenu takes).
HMENU CreatePopupMenuFromTemplate(const MenuTemplate& menu);
// An icon from a picture; null for an empty or inconsistent picture. Freed with DestroyIcon.
HICON CreateIconFromImage(const IconImage& image);
}  // namespace tkx::ui

// Accelerator table from entries; null for none. Freed with DestroyAcceleratorTable.
HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count);
#define CreateAcceleratorTable CreateAcceleratorTableA
BOOL DestroyAcceleratorTable(HACCEL table);
// The entries of a table (all when `entries` is null: the count).
int CopyAcceleratorTableA(HACCEL table, ACCEL* entries, int count);
#define CopyAcceleratorTable CopyAcceleratorTableA
