// ZBoundsRegion and ZRectRegion: rectangle lists, their merge rules and subtraction.
#include "framework/forms/ZRectRegion.h"

#include <algorithm>
#include <cstring>

#include "platform/afx/Exceptions.h"

// Collects rectangles either as a single bounding box or as a list with a cached bounding box. In
// the list, AddRect widens the box at once, while Clip, Subtract and Compact change the rectangles
// first and then rebuild it with UpdateBounds; Append leaves it alone. Subtract cuts each
// rectangle with SplitAround in a scratch region and joins the pieces with CompactPieces. The
// region owns its array, so pointers from First and Next hold only until the list changes, and
// both share one cursor, so walks of the same region cannot be nested.
void ZBoundsRegion::SetRect(int left, int top, int right, int bottom)
{
    Clear();
    RECT r = {left, top, right, bottom};
    AddRect(r);
}

void ZBoundsRegion::Reset() { Clear(); }
int ZBoundsRegion::GetCount() const { return 1; }
const RECT* ZBoundsRegion::First() { return &m_rcBounds; }
const RECT* ZBoundsRegion::Next() { return nullptr; }
BOOL ZBoundsRegion::IsEmpty() const { return ::IsRectEmpty(&m_rcBounds); }

void ZBoundsRegion::Clip(const RECT& rect)
{
    RECT cut;
    ::IntersectRect(&cut, &m_rcBounds, &rect);
    m_rcBounds = cut;
    if (::IsRectEmpty(&m_rcBounds))
        Clear();
}

void ZBoundsRegion::AddRect(const RECT& rect)
{
    // UnionRect ignores an empty operand, so the first rectangle added to empty bounds becomes the
    // bounds exactly, without stretching them to 0,0.
    RECT u;
    ::UnionRect(&u, &m_rcBounds, &rect);
    m_rcBounds = u;
}

void ZBoundsRegion::Clear() { ::SetRectEmpty(&m_rcBounds); }

ZRectRegion::~ZRectRegion() { delete[] m_pRects; }

ZRectRegion::ZRectRegion(const ZRectRegion& other) : ZBoundsRegion(other) { *this = other; }

ZRectRegion& ZRectRegion::operator=(const ZRectRegion& other)
{
    if (this == &other)
        return *this;
    Clear();
    for (int i = 0; i < other.m_nCount; ++i)
        Append(other.m_pRects[i]);
    // Append does not maintain the bounds, so they are copied separately.
    m_rcBounds = other.m_rcBounds;
    m_nGrowBy = other.m_nGrowBy;
    return *this;
}

int ZRectRegion::GetCount() const { return m_nCount; }

const RECT* ZRectRegion::First()
{
    m_nCursor = -1;
    return Next();
}

const RECT* ZRectRegion::Next()
{
    // The cursor stops at the count, so further calls past the end keep giving null.
    if (m_nCursor < m_nCount)
        ++m_nCursor;
    return m_nCursor < m_nCount ? &m_pRects[m_nCursor] : nullptr;
}

void ZRectRegion::Clip(const RECT& rect)
{
    for (int i = 0; i < m_nCount; ++i) {
        RECT cut;
        ::IntersectRect(&cut, &m_pRects[i], &rect);
        m_pRects[i] = cut;
    }
    UpdateBounds();
}

void ZRectRegion::AddRect(const RECT& rect)
{
    if (::IsRectEmpty(&rect))
        return;
    RECT u;
    ::UnionRect(&u, &m_rcBounds, &rect);
    m_rcBounds = u;
    // Only the first rectangle met grows. It may then overlap later entries, which stay separate
    // until Compact.
    for (int i = 0; i < m_nCount; ++i) {
        RECT meet;
        if (::IntersectRect(&meet, &m_pRects[i], &rect)) {
            ::UnionRect(&u, &m_pRects[i], &rect);
            m_pRects[i] = u;
            return;
        }
    }
    Append(rect);
}

void ZRectRegion::Clear()
{
    ::SetRectEmpty(&m_rcBounds);
    delete[] m_pRects;
    m_pRects = nullptr;
    m_nCount = m_nCapacity = 0;
    m_nCursor = -1;
}

BOOL ZRectRegion::SplitAround(const RECT& a, const RECT& b)
{
    // The list is freed before a and b are read, so neither may refer to a rectangle of this same
    // region; Subtract uses a separate scratch region for this reason.
    Clear();
    RECT meet;
    if (!::IntersectRect(&meet, &a, &b)) {
        Append(a);
        return TRUE;
    }
    // cur is what remains of a after each strip is cut off, which keeps the pieces from
    // overlapping. With a = (0,0,10,10) and b = (3,3,6,6) the strips are left (0,0,3,10), top
    // (3,0,10,3), right (6,3,10,10) and bottom (3,6,6,10): 91 pixels, which is 100 less the 9 of
    // b.
    RECT cur = a;
    if (b.left > cur.left) {
        Append(RECT{cur.left, cur.top, b.left, cur.bottom});
        cur.left = b.left;
    }
    if (b.top > cur.top) {
        Append(RECT{cur.left, cur.top, cur.right, b.top});
        cur.top = b.top;
    }
    if (b.right < cur.right) {
        Append(RECT{b.right, cur.top, cur.right, cur.bottom});
        cur.right = b.right;
    }
    if (b.bottom < cur.bottom)
        Append(RECT{cur.left, b.bottom, cur.right, cur.bottom});
    return m_nCount > 0;
}

void ZRectRegion::Subtract(const RECT& rect)
{
    ZRectRegion result;
    ZRectRegion scratch;
    for (int i = 0; i < m_nCount; ++i) {
        if (scratch.SplitAround(m_pRects[i], rect)) {
            for (int k = 0; k < scratch.m_nCount; ++k)
                result.Append(scratch.m_pRects[k]);
        }
    }
    Clear();
    // Gaps must stay open here: taking (0,3,10,6) out of (0,0,10,10) leaves two pieces of the same
    // column, and merging across the gap would put the removed band back.
    result.CompactPieces(false);
    // Clear has left this region with a null array and zero counts, so after the swaps result
    // destroys nothing that is still in use.
    std::swap(m_pRects, result.m_pRects);
    std::swap(m_nCount, result.m_nCount);
    std::swap(m_nCapacity, result.m_nCapacity);
    UpdateBounds();
}

void ZRectRegion::Compact()
{
    CompactPieces(true);
    UpdateBounds();
}

void ZRectRegion::CompactPieces(bool gapMerge)
{
    for (int i = 0; i < m_nCount; ++i) {
        if (::IsRectEmpty(&m_pRects[i]))
            continue;
        for (int j = i + 1; j < m_nCount; ++j) {
            RECT& a = m_pRects[i];
            RECT& b = m_pRects[j];
            RECT u;
            ::UnionRect(&u, &a, &b);
            // Only pairs with equal left and right, or equal top and bottom, have a union without
            // extra corners. (0,0,10,5) and (0,8,10,12) form a column with a gap from 5 to 8, so
            // they become (0,0,10,12) only with gapMerge.
            const bool column = a.left == b.left && a.right == b.right;
            const bool row = a.top == b.top && a.bottom == b.bottom;
            if (::EqualRect(&u, &a)) {
                ::SetRectEmpty(&b);
            } else if (::EqualRect(&u, &b)) {
                a = b;
                ::SetRectEmpty(&b);
            } else if (column || row) {
                // Pieces that lie apart keep their gap unless gaps may be covered.
                const bool meet = column ? (a.top <= b.bottom && b.top <= a.bottom)
                                         : (a.left <= b.right && b.left <= a.right);
                if (gapMerge || meet) {
                    a = u;
                    ::SetRectEmpty(&b);
                }
            }
        }
    }
    RemoveEmpty();
}

void ZRectRegion::RemoveEmpty()
{
    int kept = 0;
    for (int i = 0; i < m_nCount; ++i) {
        if (!::IsRectEmpty(&m_pRects[i]))
            m_pRects[kept++] = m_pRects[i];
    }
    m_nCount = kept;
}

void ZRectRegion::UpdateBounds()
{
    ::SetRectEmpty(&m_rcBounds);
    for (int i = 0; i < m_nCount; ++i) {
        RECT u;
        ::UnionRect(&u, &m_rcBounds, &m_pRects[i]);
        m_rcBounds = u;
    }
}

void ZRectRegion::Append(const RECT& rect)
{
    // With automatic growth a full list of 40 gets 5 more places, and an empty one gets 4.
    if (m_nCount == m_nCapacity) {
        // Grows by an eighth of the count, at least 4 and at most 1,024 rectangles at a time.
        int grow = m_nGrowBy > 0 ? m_nGrowBy : std::clamp(m_nCount / 8, 4, 1024);
        auto* block = new RECT[static_cast<size_t>(m_nCapacity) + static_cast<size_t>(grow)];
        if (m_nCount)
            std::memcpy(block, m_pRects, sizeof(RECT) * static_cast<size_t>(m_nCount));
        delete[] m_pRects;
        m_pRects = block;
        m_nCapacity += grow;
    }
    m_pRects[m_nCount++] = rect;
}
