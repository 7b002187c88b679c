// TKX_Blit: clipping, routine choice, drawing a descriptor onto itself, and row walking.
#include "imaging/blit/TKXBlit.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/gdi/ZRectMapper.h"
#include "imaging/blit/ZBlitTable.h"

namespace {

// The right and bottom edges are exclusive, so a rectangle may end exactly at the bounds. An empty
// or inverted rectangle counts as not inside, which keeps zero and negative widths away from the
// routines.
bool Inside(const RECT& r, const RECT& bounds)
{
    return r.left >= bounds.left && r.top >= bounds.top && r.right <= bounds.right && r.bottom <= bounds.bottom &&
           r.left < r.right && r.top < r.bottom;
}

// The pixel memory of a descriptor as a byte range.
void MemoryRange(const ZPixi* p, uintptr_t* first, uintptr_t* end)
{
    *first = reinterpret_cast<uintptr_t>(p->GetBits());
    *end = *first + static_cast<uintptr_t>(p->GetPitch()) * static_cast<uintptr_t>(p->GetHeight());
}

// The ranges are half open, so descriptors that merely adjoin in memory do not share it. Whole
// descriptors are compared, not rectangles: two separate rectangles of one surface still go
// through the snapshot.
bool SharesMemory(const ZPixi* a, const ZPixi* b)
{
    uintptr_t a0, a1, b0, b1;
    MemoryRange(a, &a0, &a1);
    MemoryRange(b, &b0, &b1);
    return a0 < b1 && b0 < a1;
}

// A source whose pixels are a private copy of another descriptor's, so that drawing a
// descriptor onto itself (or onto memory it shares) reads every source pixel before it is
// overwritten, as memmove does.
class ZPixiSnapshot : public ZPixi {
public:
    explicit ZPixiSnapshot(ZPixi* original) : m_original(original)
    {
        // Whole rows are copied, padding included, because GetPixelOffset is forwarded and its
        // offsets must hold in the copy as well.
        size_t bytes = static_cast<size_t>(original->GetPitch()) * static_cast<size_t>(original->GetHeight());
        // A failed allocation leaves m_copy null; GetBits then returns null, and TKX_Blit tests
        // for that before it calls the routine.
        m_copy.reset(new (std::nothrow) BYTE[bytes]);
        if (m_copy)
            std::memcpy(m_copy.get(), original->GetBits(), bytes);
    }
    DDSURFACEDESC2* GetDescription() override { return m_original->GetDescription(); }
    BYTE* GetBits() const override { return m_copy.get(); }
    SHORT GetBitCount() const override { return m_original->GetBitCount(); }
    LONG GetPitch() const override { return m_original->GetPitch(); }
    LONG GetRowStep() const override { return m_original->GetRowStep(); }
    LONG GetWidth() const override { return m_original->GetWidth(); }
    LONG GetHeight() const override { return m_original->GetHeight(); }
    BOOL IsTopDown() const override { return m_original->IsTopDown(); }
    LONG GetPixelOffset(int x, int y) const override { return m_original->GetPixelOffset(x, y); }
    RGBQUAD* GetColorTable() const override { return m_original->GetColorTable(); }
    int GetNumColorsInTable() const override { return m_original->GetNumColorsInTable(); }

private:
    // Not owned, and still asked for everything but the pixels, so it has to outlive the snapshot.
    ZPixi* m_original;
    std::unique_ptr<BYTE[]> m_copy;
};

bool BothBottomUp(const ZPixi* dst, const ZPixi* src) { return !dst->IsTopDown() && !src->IsTopDown(); }

// Start and advance of one descriptor: the rectangle's top row walking down, or its bottom row
// walking up when `upwards`.
void RowStart(const ZPixi* p, const RECT* r, bool upwards, BYTE** start, LONG* advance)
{
    // The bottom edge is exclusive, so the last row is bottom - 1: for rows 10 to 20 the upward
    // walk starts at row 19.
    if (upwards) {
        *start = p->GetPixelAddress(r->left, r->bottom - 1);
        *advance = -p->GetRowStep();
    } else {
        *start = p->GetPixelAddress(r->left, r->top);
        *advance = p->GetRowStep();
    }
}

}  // namespace

void TKX_BlitSetup(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, BYTE** dstStart,
                   BYTE** srcStart, LONG* dstAdvance, LONG* srcAdvance)
{
    // Both bottom-up: the bottom rows first, so the walk runs forwards through memory.
    bool upwards = BothBottomUp(dst, src);
    // Both descriptors get the same direction. If each chose its own, row r of one would meet a
    // different image row of the other and the picture would come out flipped.
    RowStart(dst, dstRect, upwards, dstStart, dstAdvance);
    RowStart(src, srcRect, upwards, srcStart, srcAdvance);
}

void TKX_BlitSetupSourceMask(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZPixi* mask,
                             BYTE** dstStart, BYTE** srcStart, BYTE** maskStart, LONG* dstAdvance,
                             LONG* srcAdvance, LONG* maskAdvance)
{
    TKX_BlitSetup(dst, dstRect, src, srcRect, dstStart, srcStart, dstAdvance, srcAdvance);
    // The mask follows the direction chosen for the two images, whatever its own orientation, so
    // that its rows stay paired with the source rows.
    RowStart(mask, srcRect, BothBottomUp(dst, src), maskStart, maskAdvance);
}

void TKX_BlitSetupDestMask(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZPixi* mask,
                           BYTE** dstStart, BYTE** srcStart, BYTE** maskStart, LONG* dstAdvance,
                           LONG* srcAdvance, LONG* maskAdvance)
{
    TKX_BlitSetup(dst, dstRect, src, srcRect, dstStart, srcStart, dstAdvance, srcAdvance);
    RowStart(mask, dstRect, BothBottomUp(dst, src), maskStart, maskAdvance);
}

bool TKX_Blit(ZPixi* dst, const RECT* dstRect, ZPixi* src, const RECT* srcRect, ZBlitFX* fx)
{
    if (!dst || !src || !dstRect || !srcRect)
        return true;
    RECT dstBounds, srcBounds;
    dst->GetRect(&dstBounds);
    src->GetRect(&srcBounds);
    ZRectMapper mapper(&dstBounds, &srcBounds);
    RECT d, s;
    if (!mapper.Map(dstRect, srcRect, &d, &s))
        return true;
    // The routines do no bounds checks on the two images, so a mapped rectangle that reaches
    // outside either one has to stop here.
    if (!Inside(d, dstBounds) || !Inside(s, srcBounds))
        return true;
    // This comes before the lookup, so a descriptor without pixels counts as nothing to draw even
    // if the formats have no routine.
    if (!dst->GetBits() || !src->GetBits())
        return true;
    TKX_BlitRoutine routine = ZBlitTable::GetInstance()->Lookup(dst, &d, src, &s, fx);
    if (!routine)
        return false;
    if (SharesMemory(dst, src)) {
        // Only the source is replaced; the routine still writes to the real destination, and the
        // copy lives until it returns.
        ZPixiSnapshot copy(src);
        if (copy.GetBits())
            routine(dst, &d, &copy, &s, fx);
        return true;
    }
    routine(dst, &d, src, &s, fx);
    return true;
}
