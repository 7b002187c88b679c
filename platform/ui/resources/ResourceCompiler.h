// The resource source format of user-interface resources and its compiler, which turns a
// source into module resources (ResourceFormat.h) and the C++ table that registers them.
//
// A source is read line by line; ';' starts a comment outside texts. Texts are quoted, with
// \t \n \r \\ \" and \xHH. Numbers are decimal or 0x hexadecimal, or names made with DEFINE.
//
//   DEFINE ID_FILE_OPEN 57601
//   STRINGTABLE                         ; one "<id> <text>" a line
//       128 "Converter"
//   END
//   MENU 128                            ; POPUP "<text>" ... END, ITEM "<text>" <id> [flags],
//       POPUP "&File"                   ; SEPARATOR; flags GRAYED INACTIVE CHECKED MENUBREAK
//           ITEM "&Open...\tCtrl+O" 57601   ; MENUBARBREAK HELP
//           SEPARATOR
//       END
//   END
//   ACCELERATORS 128                    ; "<keys>" <id>: Ctrl+, Shift+, Alt+ and a key: a letter,
//       "Ctrl+O" 57601                  ; a digit, F1..F24, Insert, Delete, Backspace, Tab, Enter,
//   END                                 ; Escape, Space, Home, End, PageUp, PageDown, Left, Right,
//                                       ; Up, Down
//   DIALOG 404 0 0 282 47 "Working..."  ; position, size (dialog units), caption
//       STYLE DS_MODALFRAME WS_POPUP WS_CAPTION      ; style names or numbers; NOT removes one
//       FONT 8 "MS Sans Serif"          ; points, face [, weight [ITALIC]]; sets DS_SETFONT
//       CONTROL STATIC "Prompt" 1165 7 8 268 10 SS_LEFT   ; class text id x y cx cy [styles]
//       CONTROL "msctls_progress32" "" 1166 7 26 268 14 WS_BORDER  [EXSTYLE ...]
//       CONTROL STATIC #128 -1 11 17 20 20 SS_ICON    ; #n: a resource id as the text
//       INIT 1014 CB_ADDSTRING "None"   ; initial content of a control
//   END                                 ; (also MENU <id>, CLASS "<name>", EXSTYLE ...)
//   TOOLBAR 128 16 15                   ; image width and height; BUTTON <id> or SEPARATOR
//       BUTTON 57600
//   END
//   ICON 128 "Converter.bmp"            ; pictures from BMP files beside the source; an icon's
//   BITMAP 128 "Toolbar.bmp"            ; magenta (255, 0, 255) pixels are transparent
//   VERSION 1                           ; FILEVERSION a b c d, PRODUCTVERSION a b c d,
//       VALUE "ProductName" "Converter" ; VALUE "<name>" "<text>"
//   END
// Controls get WS_CHILD and WS_VISIBLE unless NOT removes them.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

namespace tkx::resources {

// One compiled resource: type and name in the "#<id>" form of a resource table.
struct CompiledResource {
    std::string type;
    std::string name;
    std::vector<BYTE> bytes;
};

// Compiles a source whose files are named relative to `folder`. False with the reason and
// "<source>:<line>" in `error` at the first fault.
bool CompileResources(const std::string& text, const std::string& folder, const std::string& sourceName,
                      std::vector<CompiledResource>& out, std::string& error);
// Reads a BMP file (1, 4, 8, 24 or 32 bits, uncompressed) into 0x00RRGGBB pixels, rows top
// down; false with the reason for anything else.
bool ReadBmpFile(const std::vector<BYTE>& file, int& width, int& height, std::vector<DWORD>& pixels,
                 std::string& error);
// The C++ source that registers the resources for the program's own module.
std::string ResourceTableSource(const std::vector<CompiledResource>& resources, const std::string& origin);

}  // namespace tkx::resources
