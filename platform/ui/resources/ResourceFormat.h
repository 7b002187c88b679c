// The bytes of compiled user-interface resources: one little-endian layout per resource type,
// each starting with a four-character tag and a format version, written by the resource
// compiler and read back, every size and count checked, by the loaders.
//
//   text        WORD length, then the characters (no zero)
//   menu        "TKMN" WORD 1, WORD count, items: BYTE kind (0 command, 1 separator, 2 popup),
//               WORD flags, WORD command, text; a popup then WORD count and its items
//   accelerator "TKAC" WORD 1, WORD count (at least 1), entries: BYTE fVirt, WORD key, WORD cmd
//   dialog      "TKDG" WORD 1, DWORD style, exStyle, SHORT x, y, cx, cy, WORD menu, text class,
//               caption, WORD points, weight, BYTE italic, text face, WORD count, items: DWORD
//               style, exStyle, SHORT x, y, cx, cy, LONG id, text class, text, WORD ordinal,
//               WORD size and creation bytes; WORD count, initial contents: LONG control,
//               DWORD message, text
//   tool bar    "TKTB" WORD 1, WORD image width, height, WORD count, WORD commands (0 separator)
//   icon        "TKIC" WORD 1, WORD width, height (1..256), DWORD pixels 0xAARRGGBB, rows top down
//   bitmap      "TKBM" WORD 1, WORD width, height (1..4096), DWORD pixels 0x00RRGGBB, rows top down
//   version     "TKVR" WORD 1, WORD file version[4], product version[4], WORD count, pairs of
//               texts (name, value)
//   string      the text itself, one resource per string id
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/ui/core/UiTemplates.h"

// The tool-bar resource type.
#define RT_TOOLBAR MAKEINTRESOURCE(241)

namespace tkx::resources {

constexpr int kMaxMenuDepth = 8;
constexpr int kMaxIconSide = 256;
constexpr int kMaxBitmapSide = 4096;

// A bitmap resource's picture.
struct BitmapImage {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;  // 0x00RRGGBB, rows top down
};

// The version resource: four parts of each version and named texts.
struct VersionInfo {
    WORD fileVersion[4] = {0, 0, 0, 0};
    WORD productVersion[4] = {0, 0, 0, 0};
    std::vector<std::pair<std::string, std::string>> values;
};

// Each writer fails (false) only for content its layout cannot hold (a text over 65535
// characters, too many items, a menu nested too deeply, a picture of a wrong size).
bool WriteMenu(const tkx::ui::MenuTemplate& menu, std::vector<BYTE>& out);
bool WriteAccelerators(const std::vector<ACCEL>& table, std::vector<BYTE>& out);
bool WriteDialog(const tkx::ui::DialogTemplate& dialog, std::vector<BYTE>& out);
bool WriteToolBar(const tkx::ui::ToolBarTemplate& toolBar, std::vector<BYTE>& out);
bool WriteIcon(const tkx::ui::IconImage& icon, std::vector<BYTE>& out);
bool WriteBitmap(const BitmapImage& bitmap, std::vector<BYTE>& out);
bool WriteVersion(const VersionInfo& version, std::vector<BYTE>& out);

// Each reader takes exactly the bytes of one resource: false for a wrong tag or version, a
// count or size beyond the bytes there, a value outside its range, or bytes left over.
bool ReadMenu(const BYTE* data, size_t size, tkx::ui::MenuTemplate& menu);
bool ReadAccelerators(const BYTE* data, size_t size, std::vector<ACCEL>& table);
bool ReadDialog(const BYTE* data, size_t size, tkx::ui::DialogTemplate& dialog);
bool ReadToolBar(const BYTE* data, size_t size, tkx::ui::ToolBarTemplate& toolBar);
bool ReadIcon(const BYTE* data, size_t size, tkx::ui::IconImage& icon);
bool ReadBitmap(const BYTE* data, size_t size, BitmapImage& bitmap);
bool ReadVersion(const BYTE* data, size_t size, VersionInfo& version);

}  // namespace tkx::resources
