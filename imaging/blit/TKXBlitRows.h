// Row kernels of the blit routines that carry the throughput: keyed copies, 8-bit indexes
// expanded to 16-bit pixels, and 16-bit alpha blends, each over a whole rectangle of rows.
// Portable kernels run everywhere; wider ones run where the processor has AVX2 or AVX-512.
#pragma once

#include "platform/base/WinTypes.h"

// The rows a kernel walks: the first row of each side and the byte step from one row to the
// next (negative when the walk rises through memory). `alpha` is read by the alpha blend only.
struct TKX_BlitArea {
    BYTE* dst = nullptr;
    const BYTE* src = nullptr;
    const BYTE* alpha = nullptr;
    LONG dstAdvance = 0;
    LONG srcAdvance = 0;
    LONG alphaAdvance = 0;
    LONG width = 0;
    LONG height = 0;
};

// The kernel sets, narrowest first. Every set gives the same pixels.
enum class TKX_BlitKernels { Portable, AVX2, AVX512 };

// Whether this processor can run a kernel set (AVX-512 needs its F, BW, VL and VBMI parts).
bool TKX_BlitKernelsSupported(TKX_BlitKernels kernels);
// The set in use: the widest supported one unless TKX_BlitSetKernels chose another.
TKX_BlitKernels TKX_BlitGetKernels();
// Chooses the set the blit routines use (tests run each one); false, and no change, when the
// processor cannot run it.
bool TKX_BlitSetKernels(TKX_BlitKernels kernels);

// Copies the pixels except those equal to `key` (a key beyond the pixel values matches nothing).
void TKX_BlitKeyed8(const TKX_BlitArea& area, DWORD key);
void TKX_BlitKeyed16(const TKX_BlitArea& area, DWORD key);
// 8-bit indexes through a 256-entry table of 16-bit pixels, skipping the key.
void TKX_BlitIndex16(const TKX_BlitArea& area, const WORD* table, DWORD key);
// 16-bit pixels blended over the destination, channel by channel as the 32-level alpha table
// gives (`levels`, 1,024 bytes a level), 5-5-5 or 5-6-5; pixels equal to the key are skipped.
// At a constant level of 0 to 31:
void TKX_BlitBlend16(const TKX_BlitArea& area, DWORD level, DWORD key, bool is555, const BYTE* levels);
// At a level of alpha >> 3 from one alpha byte a pixel: alpha 0 skips, 255 copies.
void TKX_BlitBlendAlpha16(const TKX_BlitArea& area, DWORD key, bool is555, const BYTE* levels);
// One 16-bit blend through a level of the table.
WORD TKX_Blend16(const BYTE* level, WORD src, WORD dst, bool is555);
