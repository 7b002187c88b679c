// TKX_DIBMirror: the in-place horizontal mirror of every row of a DIB.
#pragma once

#include "platform/gdi/WinGdi.h"

// Mirrors the rows of the bitmap (either row order) left to right: 1, 2, 4, 8, 16, 24 and
// 32 bits per pixel; other depths are left unchanged. `bits` holds pitch x |height| bytes.
void TKX_DIBMirror(const BITMAPINFOHEADER* header, BYTE* bits);
