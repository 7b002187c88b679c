// ZRectMapper: destination clipping and the matching, scaled source rectangle.
#include "foundation/gdi/ZRectMapper.h"

#include <cmath>
#include <cstdint>

#include "platform/afx/Rect.h"

namespace {
// A scaled coordinate truncated towards zero, held within the 32-bit range.
LONG Scaled(int64_t v, double factor)
{
    double d = std::trunc(static_cast<double>(v) * factor);
    if (d > 2147483647.0)
        return 2147483647;
    if (d < -2147483648.0)
        return -2147483647 - 1;
    return static_cast<LONG>(d);
}
}  // namespace

ZRectMapper::ZRectMapper(const RECT* destinationBounds, const RECT* sourceBounds)
    : m_destinationBounds(*destinationBounds), m_sourceBounds(*sourceBounds), m_sameSize(1)
{
}

BOOL ZRectMapper::Map(const RECT* destination, const RECT* source, RECT* outDestination, RECT* outSource)
{
    const RECT& sb = m_sourceBounds;
    if (source->left < sb.left || source->top < sb.top || source->right > sb.right || source->bottom > sb.bottom)
        return FALSE;
    if (!IntersectRect(outDestination, destination, &m_destinationBounds))
        return FALSE;
    // Extents and offsets in 64 bits: rectangles reaching far outside the bounds never wrap.
    int64_t dw = int64_t(destination->right) - destination->left, dh = int64_t(destination->bottom) - destination->top;
    int64_t sw = int64_t(source->right) - source->left, sh = int64_t(source->bottom) - source->top;
    m_sameSize = (sw == dw && sh == dh) ? 1 : 0;
    if (m_sameSize) {
        // The source lies inside its bounds, so the moved rectangle fits in 32 bits.
        int64_t dx = int64_t(source->left) - destination->left, dy = int64_t(source->top) - destination->top;
        *outSource = RECT{static_cast<LONG>(outDestination->left + dx), static_cast<LONG>(outDestination->top + dy),
                          static_cast<LONG>(outDestination->right + dx), static_cast<LONG>(outDestination->bottom + dy)};
        return TRUE;
    }
    double sx = static_cast<double>(sw) / static_cast<double>(dw), sy = static_cast<double>(sh) / static_cast<double>(dh);
    RECT r{Scaled(outDestination->left - int64_t(destination->left), sx),
           Scaled(outDestination->top - int64_t(destination->top), sy),
           Scaled(outDestination->right - int64_t(destination->left), sx),
           Scaled(outDestination->bottom - int64_t(destination->top), sy)};
    if (IsRectEmpty(&r))
        return FALSE;
    // Scaled offsets lie within the source's extent, so moving them stays in range.
    OffsetRect(&r, source->left, source->top);
    IntersectRect(outSource, &r, source);
    return TRUE;
}
