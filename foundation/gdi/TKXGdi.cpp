// GDI utilities shared by the imaging code: mask arithmetic, DIB header arithmetic, palette
// copying and colour tables, static system colours, memory DCs, centring and busy waits.
#include "foundation/gdi/TKXGdi.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/log/TKXLog.h"
#include "platform/afx/Exceptions.h"
#include "platform/base/WinBase.h"
#include "platform/gdi/GdiSettings.h"

namespace {

// The system colours while the static colours are off: black and white only.
const COLORREF kBlackAndWhite[21] = {
    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0x000000, 0xFFFFFF,
    0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0x000000, 0xFFFFFF};

struct SavedColors {
    bool saved = false;
    COLORREF colours[21] = {};
};
SavedColors& Saved()
{
    static SavedColors s;
    return s;
}

void SetColors(const COLORREF* colours)
{
    INT indexes[21];
    for (int i = 0; i < 21; ++i)
        indexes[i] = i;
    SetSysColors(21, indexes, colours);
}

WORD EntryCount(HPALETTE palette, bool* ok)
{
    WORD n = 0;
    *ok = GetObject(palette, sizeof n, &n) == 2;
    return n;
}

}  // namespace

int TKX_MaskShift(DWORD mask)
{
    if (mask == 0)
        return -1;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    return shift;
}

DWORD TKX_MaskBitCount(DWORD mask)
{
    DWORD n = 0;
    for (; mask; mask &= mask - 1)
        ++n;
    return n;
}

HDC TKX_CreateWindowCompatibleDC(HWND window)
{
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    if (dc)
        ReleaseDC(window, dc);
    return memory;
}

HPALETTE TKX_CopyPalette(HPALETTE palette, BYTE flags)
{
    if (!palette)
        return nullptr;
    bool ok = false;
    WORD n = EntryCount(palette, &ok);
    if (!ok) {
        TKX_LogError(0, &TKX_LOG_TKX, "TKX_CopyPalette: Failed to get number of palette entries\n");
        return nullptr;
    }
    if (n == 0 || n > 256) {
        TKX_LogError(0, &TKX_LOG_TKX, "TKX_CopyPalette: Palette has an invalid number of entries\n");
        return nullptr;
    }
    std::vector<BYTE> block(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = n;
    GetPaletteEntries(palette, 0, n, lp->palPalEntry);
    if (flags)
        for (WORD i = 0; i < n; ++i)
            lp->palPalEntry[i].peFlags = flags;
    return CreatePalette(lp);
}

void TKX_SetStaticColors(HDC dc, BOOL noStatic, BOOL setColors, BOOL broadcast)
{
    SavedColors& s = Saved();
    if (!s.saved) {
        for (int i = 0; i < 21; ++i)
            s.colours[i] = GetSysColor(i);
        s.saved = true;
    }
    // Leaving the static colours: the colours change first; returning: the palette use first.
    if (noStatic) {
        if (setColors)
            SetColors(kBlackAndWhite);
        if (broadcast)
            tkx::gdi::BroadcastSysColorChange();
    }
    SetSystemPaletteUse(dc, noStatic ? SYSPAL_NOSTATIC : SYSPAL_STATIC);
    if (!noStatic) {
        if (setColors)
            SetColors(s.colours);
        if (broadcast)
            tkx::gdi::BroadcastSysColorChange();
    }
}

void TKX_CheckAlloc(const void* pointer)
{
    if (!pointer)
        AfxThrowMemoryException();
}

int TKX_DIBRowBytes(const BITMAPINFOHEADER* header)
{
    int64_t width = header->biWidth, bits = header->biBitCount;
    if (width < 0)
        return 0;
    int64_t row = ((width * bits + 31) >> 3) & ~int64_t(3);
    return row > 0x7FFFFFFF ? 0 : static_cast<int>(row);
}

BOOL TKX_DIBIsInfoHeader(const BITMAPINFOHEADER* header)
{
    DWORD size;
    std::memcpy(&size, header, sizeof size);
    return size != 12;
}

int TKX_DIBGetNumColorsInTable(const BITMAPINFOHEADER* header)
{
    WORD bits;
    if (TKX_DIBIsInfoHeader(header))
        bits = header->biBitCount;
    else
        std::memcpy(&bits, reinterpret_cast<const BYTE*>(header) + offsetof(BITMAPCOREHEADER, bcBitCount), sizeof bits);
    DWORD max = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    DWORD count = max;
    if (TKX_DIBIsInfoHeader(header) && header->biClrUsed != 0)
        count = header->biClrUsed;
    // No table holds more than 256 entries, deep bitmaps' optional tables included.
    DWORD bound = max ? max : 256;
    if (count > bound) {
        TKX_LogError(1, &TKX_LOG_TKX, "TKX_DIBGetNumColorsInTable: Invalid color count. Bounding...\n");
        return static_cast<int>(bound);
    }
    return static_cast<int>(count);
}

int TKX_DIBSetColorTable(BITMAPINFO* info, HPALETTE palette)
{
    bool ok = false;
    int n = palette ? EntryCount(palette, &ok) : 0;
    if (!ok || n == 0)
        return 0;
    n = std::min(n, TKX_DIBGetNumColorsInTable(&info->bmiHeader));
    n = std::min(n, 256);
    if (n <= 0)
        return 0;
    std::vector<PALETTEENTRY> entries(static_cast<size_t>(n));
    GetPaletteEntries(palette, 0, static_cast<UINT>(n), entries.data());
    BYTE* table = reinterpret_cast<BYTE*>(info) + 40;
    for (int i = 0; i < n; ++i) {
        const PALETTEENTRY& e = entries[static_cast<size_t>(i)];
        BYTE q[4] = {e.peBlue, e.peGreen, e.peRed, 0};
        std::memcpy(table + 4 * i, q, 4);
    }
    return n;
}

void TKX_CenterRect(RECT* out, const RECT* inner, const RECT* outer)
{
    LONG w = inner->right - inner->left, h = inner->bottom - inner->top;
    out->left = (outer->right - w - outer->left) / 2 + outer->left;
    out->top = (outer->bottom - outer->top - h) / 2 + outer->top;
    out->right = out->left + w;
    out->bottom = out->top + h;
}

DWORD TKX_Delay(DWORD milliseconds)
{
    DWORD end = timeGetTime() + milliseconds;
    DWORD now;
    // Compared as a signed difference, so the wrap of the clock does not end the wait early.
    // A clock that stands still between two readings is slept on for what is left, so a
    // clock that moves only when slept on (the tests' manual one) is moved by the wait at once.
    DWORD previous = timeGetTime() - 1;
    while (static_cast<int32_t>((now = timeGetTime()) - end) < 0) {
        if (now == previous)
            Sleep(end - now);
        previous = now;
    }
    return now;
}
