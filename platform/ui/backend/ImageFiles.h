// Screenshots as files: PNG (compressed with zlib) and 24-bit BMP.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/backend/UiBackend.h"

namespace tkx::ui {

// The picture as an 8-bit RGB PNG; empty for an empty picture.
std::vector<BYTE> EncodePng(const ScreenImage& image);
bool WritePng(const std::string& path, const ScreenImage& image);
bool WriteBmp(const std::string& path, const ScreenImage& image);

}  // namespace tkx::ui
