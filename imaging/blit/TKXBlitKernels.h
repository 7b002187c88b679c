// The kernels of each processor extension behind the row kernels of TKXBlitRows.h, chosen by
// the kernel set in use. The AVX2 and AVX-512 ones are built for those extensions only.
#pragma once

#include "imaging/blit/TKXBlitRows.h"

// The wider kernels exist on x86 processors only.
#if defined(__x86_64__) || defined(__i386__)
#define TKX_BLIT_X86 1
#define TKX_TARGET_AVX2 __attribute__((target("avx2")))
#define TKX_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))
#else
#define TKX_BLIT_X86 0
#endif

// The portable kernels of one row, for any width; the AVX2 kernels finish their rows with them.
void TKX_BlitRowIndex16_Portable(BYTE* dst, const BYTE* src, LONG width, const WORD* table, DWORD key);
void TKX_BlitRowBlend16_Portable(BYTE* dst, const BYTE* src, LONG width, DWORD level, DWORD key, bool is555,
                                 const BYTE* levels);
void TKX_BlitRowBlendAlpha16_Portable(BYTE* dst, const BYTE* src, const BYTE* alpha, LONG width, DWORD key,
                                      bool is555, const BYTE* levels);

void TKX_BlitIndex16_AVX2(const TKX_BlitArea& area, const WORD* table, DWORD key);
void TKX_BlitBlend16_AVX2(const TKX_BlitArea& area, DWORD level, DWORD key, bool is555, const BYTE* levels);
void TKX_BlitBlendAlpha16_AVX2(const TKX_BlitArea& area, DWORD key, bool is555, const BYTE* levels);

void TKX_BlitIndex16_AVX512(const TKX_BlitArea& area, const WORD* table, DWORD key);
void TKX_BlitBlend16_AVX512(const TKX_BlitArea& area, DWORD level, DWORD key, bool is555, const BYTE* levels);
void TKX_BlitBlendAlpha16_AVX512(const TKX_BlitArea& area, DWORD key, bool is555, const BYTE* levels);

// The row at `index` of a walk that starts at `first` and steps `advance` bytes a row.
template <class T>
T* TKX_BlitRow(T* first, LONG advance, LONG index)
{
    return first + static_cast<ptrdiff_t>(index) * advance;
}
