// The blit routines of the blit table: TKX_Blit_<source bits>_<destination bits> with the
// suffixes S (stretched), T (source colour key), Z (z-buffer) and A (alpha).
#pragma once

#include "imaging/blit/TKXBlit.h"

void TKX_Blit_8_8(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_8_8_T(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_8_16_T(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_8_24(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_8_24_T(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_8_24_T_Z(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_8_24_S(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_8_24_S_T(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_8_24_S_T_Z(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_8_32(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_8_32_T(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_8_32_T_Z(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_8_32_S_T(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_8_32_S_T_Z(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_16_16(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_16_16_T(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_16_16_T_Z(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_16_16_T_A(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
void TKX_Blit_16_24(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);

// The 16-bit pixel of each of 256 colour-table entries for the given channel masks: each
// channel's top bits moved under its mask (a zero mask contributes nothing); entries beyond
// `count` are black.
void TKX_BuildPixelTable16(WORD* out, const RGBQUAD* colours, int count, DWORD redMask, DWORD greenMask,
                           DWORD blueMask);
