// The font pieces shared by the caption and label forms: the default LOGFONT, its record, and
// a font made from it for one drawing.
#pragma once

#include "platform/gdi/WinGdi.h"

class CArchive;

// All zero except height 14 and face "Arial".
LOGFONTA TKX_DefaultWidgetFont();
// The LOGFONT as it lies in memory: five 32-bit integers, eight bytes, the 32-byte face name
// (read back zero-terminated).
void TKX_SerializeWidgetFont(CArchive& ar, LOGFONTA& font);
