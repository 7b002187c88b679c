// ZBlitTable: the process-wide table of blit routines, indexed by the two depths, stretching,
// source colour key, alpha kind and z test.
#pragma once

#include "imaging/blit/TKXBlit.h"

class ZBlitTable {
public:
    static constexpr int kEntries = 384;

    // Fills the 28 entries that have a routine; all others stay null.
    ZBlitTable();

    // The routine for the combination, or null.
    TKX_BlitRoutine Lookup(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx) const;
    // The index of the combination, or -1 for a depth other than 8, 16, 24 and 32.
    static int Index(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx);
    TKX_BlitRoutine GetEntry(int index) const;

    // The table, created on first use; ReleaseInstance deletes it (library shutdown).
    static ZBlitTable* GetInstance();
    static void ReleaseInstance();

private:
    TKX_BlitRoutine m_routines[kEntries];
};
