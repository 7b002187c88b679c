// ZBitmapInfo: a small owner of a BITMAPINFO block (header and colour table), from which the
// GIF and JPEG decoders build their bitmaps.
#pragma once

#include "platform/gdi/WinGdi.h"

class ZBitmapInfo {
public:
    // An owned header of the format with a ramp colour table (see Create).
    ZBitmapInfo(WORD bitCount, int width, int height);
    // The block taken with Set.
    ZBitmapInfo(BITMAPINFO* info, BOOL copy);
    virtual ~ZBitmapInfo();
    ZBitmapInfo(const ZBitmapInfo&) = delete;
    ZBitmapInfo& operator=(const ZBitmapInfo&) = delete;

    // A new owned block for 1, 4, 8, 16 or 24 bits: the header (biSize 40, BI_RGB) and, for
    // indexed depths, entry i = (i, i, i, 0). FALSE, holding nothing, for another depth.
    BOOL Create(WORD bitCount, int width, int height);
    // A copy of `info` (owned) or the pointer itself (not owned).
    BOOL Set(BITMAPINFO* info, BOOL copy);
    // 40 + 4 x colour entries; 0 without a block.
    DWORD GetSize() const;
    int GetNumColors() const;

    BITMAPINFO* GetInfo() const { return m_pInfo; }
    operator BITMAPINFO*() const { return m_pInfo; }
    BOOL OwnsInfo() const { return m_bOwns; }

protected:
    void Free();

    BITMAPINFO* m_pInfo = nullptr;
    BOOL m_bOwns = TRUE;
};
