// ZBoundsRegion and ZRectRegion: the dirty regions of forms. The first keeps only the rectangle
// that bounds everything added; the second a list of rectangles with merging and subtraction.
#pragma once

#include "platform/afx/Rect.h"

class ZBoundsRegion {
public:
    ZBoundsRegion() = default;
    virtual ~ZBoundsRegion() = default;
    ZBoundsRegion(const ZBoundsRegion&) = default;
    ZBoundsRegion& operator=(const ZBoundsRegion&) = default;

    // Clear, then AddRect of the rectangle.
    virtual void SetRect(int left, int top, int right, int bottom);
    virtual void Reset();
    // 1, also when empty.
    virtual int GetCount() const;
    // The bounds; Next gives none.
    virtual const RECT* First();
    virtual const RECT* Next();
    virtual BOOL IsEmpty() const;
    // The bounds cut to the rectangle (cleared when nothing is left).
    virtual void Clip(const RECT& rect);
    virtual void AddRect(const RECT& rect);
    virtual void Clear();

    const RECT& GetBounds() const { return m_rcBounds; }

protected:
    RECT m_rcBounds = {0, 0, 0, 0};
};

class ZRectRegion : public ZBoundsRegion {
public:
    ZRectRegion() = default;
    ~ZRectRegion() override;
    ZRectRegion(const ZRectRegion& other);
    ZRectRegion& operator=(const ZRectRegion& other);

    // The number of rectangles in the list.
    int GetCount() const override;
    // Walks the list; none past its end.
    const RECT* First() override;
    const RECT* Next() override;
    // Every rectangle cut to the rectangle (one that misses it becomes empty and stays).
    void Clip(const RECT& rect) override;
    // Merged into the first rectangle it meets, else appended; an empty one changes nothing.
    void AddRect(const RECT& rect) override;
    void Clear() override;

    // Takes the rectangle out of the region: exactly its pixels are removed.
    virtual void Subtract(const RECT& rect);
    // Fills the list (only) with the pieces of a that lie outside b; TRUE when there is one.
    virtual BOOL SplitAround(const RECT& a, const RECT& b);
    // Drops rectangles lying inside others and merges those of the same column or row, even
    // across a gap (the merged one covers the gap: harmless for areas to redraw).
    virtual void Compact();

    const RECT* GetRect(int index) const { return index >= 0 && index < m_nCount ? &m_pRects[index] : nullptr; }

private:
    void Append(const RECT& rect);
    // The pairwise merge; with `gapMerge` off, same-column or same-row pairs merge only when
    // they overlap or touch, so the region covers exactly what it did.
    void CompactPieces(bool gapMerge);
    void RemoveEmpty();
    void UpdateBounds();

    RECT* m_pRects = nullptr;
    int m_nCount = 0;
    int m_nCapacity = 0;
    int m_nGrowBy = 0;  // 0: automatic
    int m_nCursor = -1;
};
