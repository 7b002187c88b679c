// Text drawing for the forms: a string written into a filled rectangle with a given font, and
// the metrics of a font.
#pragma once

#include "platform/gdi/CDC.h"

// Fills the rectangle with the DC's background colour and draws the text in it from the top
// left (DT_VCENTER alone: its own line ends only); the DC keeps its font.
void TKX_DrawTextInRect(LPCSTR text, CDC* dc, LPCRECT rect, CFont* font);
// The font's text metrics, read on a memory DC compatible with the screen.
void TKX_GetFontMetrics(CFont* font, TEXTMETRICA* metrics);
