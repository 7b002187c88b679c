// GDI utilities shared by the imaging code: 16-bit colour-mask arithmetic, DIB header
// arithmetic, palette copying, static system colours, memory DCs, rectangle centring, delays.
#pragma once

#include "platform/gdi/WinGdi.h"

// Index of the lowest set bit of a colour mask; -1 for 0.
int TKX_MaskShift(DWORD mask);
// Number of set bits of a colour mask.
DWORD TKX_MaskBitCount(DWORD mask);

// A memory DC compatible with the window's DC (null: the screen); the caller deletes it.
HDC TKX_CreateWindowCompatibleDC(HWND window);
// A new palette with the same entries; a non-zero flags byte replaces every entry's flags.
// Null for a null palette or one without 1 to 256 entries (logged).
HPALETTE TKX_CopyPalette(HPALETTE palette, BYTE flags);
// Switches the display between static and non-static system colours (see TKXGdi.cpp).
void TKX_SetStaticColors(HDC dc, BOOL noStatic, BOOL setColors, BOOL broadcast);
// Throws CMemoryException for a null pointer.
void TKX_CheckAlloc(const void* pointer);

// Bytes per row of a DIB: the row padded to 32 bits; 0 for a negative width or a row that
// does not fit in 31 bits.
int TKX_DIBRowBytes(const BITMAPINFOHEADER* header);
// TRUE unless the header is the 12-byte OS/2 core header.
BOOL TKX_DIBIsInfoHeader(const BITMAPINFOHEADER* header);
// Colour-table entries of a DIB header (core headers included): 2, 16 or 256 for 1, 4 and 8
// bits unless biClrUsed says otherwise, never more than those; biClrUsed for deeper DIBs.
int TKX_DIBGetNumColorsInTable(const BITMAPINFOHEADER* header);
// Copies the palette's entries into the colour table after the 40-byte header; the count.
int TKX_DIBSetColorTable(BITMAPINFO* info, HPALETTE palette);

// A rectangle of the inner one's size centred in the outer one.
void TKX_CenterRect(RECT* out, const RECT* inner, const RECT* outer);
// Busy-waits the given milliseconds on the multimedia time; the last time read.
DWORD TKX_Delay(DWORD milliseconds);
