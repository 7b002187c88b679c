// The software blitter: TKX_Blit draws a rectangle of one pixel-format descriptor into a
// rectangle of another with blit effects, and the row walking its routines share.
#pragma once

#include "imaging/pixels/ZPixi.h"

class ZBlitFX;

// A blit routine: destination, clipped destination rectangle, source, matching source
// rectangle, effects or null.
typedef void (*TKX_BlitRoutine)(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);

// Clips the rectangles, picks the routine for the two formats and the effects, and runs it.
// True when a routine drew or there was nothing to draw (nothing left after clipping, a source
// rectangle outside the source, a descriptor without pixels); false when no routine exists for
// the combination, and then nothing has been drawn.
bool TKX_Blit(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);

// Row walking. Row r of a walk is the same image row in every descriptor: starts at the
// rectangles' top rows, advancing by each row step, except when both descriptors are bottom-up,
// where the walk starts at the bottom rows and rises through memory by each pitch.
void TKX_BlitSetup(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, BYTE** dstStart,
                   BYTE** srcStart, LONG* dstAdvance, LONG* srcAdvance);
// The same, with a third descriptor addressed at the source rectangle (alpha surfaces).
void TKX_BlitSetupSourceMask(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZPixi* mask,
                             BYTE** dstStart, BYTE** srcStart, BYTE** maskStart, LONG* dstAdvance,
                             LONG* srcAdvance, LONG* maskAdvance);
// The same, with a third descriptor addressed at the destination rectangle (z-buffers).
void TKX_BlitSetupDestMask(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZPixi* mask,
                           BYTE** dstStart, BYTE** srcStart, BYTE** maskStart, LONG* dstAdvance,
                           LONG* srcAdvance, LONG* maskAdvance);
