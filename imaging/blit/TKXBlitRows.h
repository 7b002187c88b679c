// Row kernels of the blit routines that carry the throughput: keyed copies, 8-bit indexes
// expanded to 16-bit pixels, and 16-bit alpha blends, eight pixels at a time where the
// processor has SSE2 and one at a time for the rest of a row.
#pragma once

#include "platform/base/WinTypes.h"

// Copies `width` pixels except those equal to `key` (a key beyond the pixel values matches
// nothing).
void TKX_BlitRowKeyed8(BYTE* dst, const BYTE* src, LONG width, DWORD key);
void TKX_BlitRowKeyed16(BYTE* dst, const BYTE* src, LONG width, DWORD key);
// 8-bit indexes through a 256-entry table of 16-bit pixels, skipping the key.
void TKX_BlitRowIndex16(BYTE* dst, const BYTE* src, LONG width, const WORD* table, DWORD key);
// 16-bit pixels blended over the destination, channel by channel as the 32-level alpha table
// gives (`levels`, 1,024 bytes a level), 5-5-5 or 5-6-5; pixels equal to the key are skipped.
// At a constant level of 0 to 31:
void TKX_BlitRowBlend16(BYTE* dst, const BYTE* src, LONG width, DWORD level, DWORD key, bool is555,
                        const BYTE* levels);
// At a level of alpha >> 3 from one alpha byte a pixel: alpha 0 skips, 255 copies.
void TKX_BlitRowBlendAlpha16(BYTE* dst, const BYTE* src, const BYTE* alpha, LONG width, DWORD key, bool is555,
                             const BYTE* levels);
// One 16-bit blend through a level of the table.
WORD TKX_Blend16(const BYTE* level, WORD src, WORD dst, bool is555);
