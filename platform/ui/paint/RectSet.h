// A set of disjoint rectangles: update regions and visible regions of windows.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/base/WinTypes.h"

namespace tkx::ui::detail {

// Holds a region as rectangles that never overlap and are never empty, with right and bottom edges
// exclusive. Add and Subtract keep to this by splitting rectangles with Cut; the intersections
// only shrink pieces and drop empty ones. The order and shape of the pieces depend on the order of
// calls, so two sets covering the same area can hold different rectangles.
class RectSet {
public:
    RectSet() = default;
    // Goes through Add, so overlapping or empty input rectangles are fine.
    explicit RectSet(const std::vector<RECT>& rects)
    {
        for (const RECT& r : rects)
            Add(r);
    }

    bool Empty() const { return rects_.empty(); }
    const std::vector<RECT>& Rects() const { return rects_; }

    RECT Bounds() const
    {
        if (rects_.empty())
            return RECT{0, 0, 0, 0};
        RECT b = rects_.front();
        for (const RECT& r : rects_) {
            b.left = std::min(b.left, r.left);
            b.top = std::min(b.top, r.top);
            b.right = std::max(b.right, r.right);
            b.bottom = std::max(b.bottom, r.bottom);
        }
        return b;
    }

    void Add(const RECT& r)
    {
        if (IsEmpty(r))
            return;
        // Only the parts of the new rectangle not yet covered are stored; existing pieces stay as
        // they are. Adding {5, 0, 15, 10} to {0, 0, 10, 10} stores {10, 0, 15, 10}, and a
        // rectangle already covered adds nothing.
        std::vector<RECT> pieces{r};
        for (const RECT& e : rects_) {
            std::vector<RECT> next;
            for (const RECT& p : pieces)
                Cut(p, e, next);
            pieces.swap(next);
            if (pieces.empty())
                return;
        }
        rects_.insert(rects_.end(), pieces.begin(), pieces.end());
    }

    void Subtract(const RECT& r)
    {
        if (IsEmpty(r))
            return;
        std::vector<RECT> next;
        for (const RECT& p : rects_)
            Cut(p, r, next);
        rects_.swap(next);
    }

    void Intersect(const RECT& r)
    {
        std::vector<RECT> next;
        for (const RECT& p : rects_) {
            RECT c{std::max(p.left, r.left), std::max(p.top, r.top), std::min(p.right, r.right), std::min(p.bottom, r.bottom)};
            if (!IsEmpty(c))
                next.push_back(c);
        }
        rects_.swap(next);
    }

    void IntersectSet(const RectSet& other)
    {
        // Pairwise overlaps of two disjoint sets are disjoint themselves, so no cutting is needed.
        std::vector<RECT> next;
        for (const RECT& p : rects_)
            for (const RECT& r : other.rects_) {
                RECT c{std::max(p.left, r.left), std::max(p.top, r.top), std::min(p.right, r.right),
                       std::min(p.bottom, r.bottom)};
                if (!IsEmpty(c))
                    next.push_back(c);
            }
        rects_.swap(next);
    }

    // A set of more than `max` pieces becomes its bounds (a region only grows by this).
    void Simplify(size_t max)
    {
        if (rects_.size() > max) {
            RECT b = Bounds();
            rects_.assign(1, b);
        }
    }

private:
    static bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

    // The parts of `p` outside `cut`.
    static void Cut(const RECT& p, const RECT& cut, std::vector<RECT>& out)
    {
        // Rectangles that merely share an edge do not overlap, so `p` is kept whole.
        if (cut.left >= p.right || cut.right <= p.left || cut.top >= p.bottom || cut.bottom <= p.top) {
            out.push_back(p);
            return;
        }
        // Full-width strips above and below come first, then the sides between them. Cutting {3,
        // 3, 6, 6} from {0, 0, 10, 10} gives {0, 0, 10, 3}, {0, 6, 10, 10}, {0, 3, 3, 6} and {6,
        // 3, 10, 6}.
        if (cut.top > p.top)
            out.push_back(RECT{p.left, p.top, p.right, cut.top});
        if (cut.bottom < p.bottom)
            out.push_back(RECT{p.left, cut.bottom, p.right, p.bottom});
        LONG top = std::max(p.top, cut.top), bottom = std::min(p.bottom, cut.bottom);
        if (cut.left > p.left)
            out.push_back(RECT{p.left, top, cut.left, bottom});
        if (cut.right < p.right)
            out.push_back(RECT{cut.right, top, p.right, bottom});
    }

    std::vector<RECT> rects_;
};

}  // namespace tkx::ui::detail
