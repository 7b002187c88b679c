// ZRectMapper: destination clipping and the matching, scaled source rectangle.
#include "foundation/gdi/ZRectMapper.h"

#include <cmath>

#include "platform/afx/Rect.h"

namespace {
// A scaled coordinate truncated towards zero, held within the 32-bit range.
LONG Scaled(LONG v, double factor)
{
    double d = std::trunc(v * factor);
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
    LONG dw = destination->right - destination->left, dh = destination->bottom - destination->top;
    LONG sw = source->right - source->left, sh = source->bottom - source->top;
    m_sameSize = (sw == dw && sh == dh) ? 1 : 0;
    if (m_sameSize) {
        *outSource = *outDestination;
        OffsetRect(outSource, source->left - destination->left, source->top - destination->top);
        return TRUE;
    }
    double sx = static_cast<double>(sw) / dw, sy = static_cast<double>(sh) / dh;
    RECT r = *outDestination;
    OffsetRect(&r, -destination->left, -destination->top);
    r.left = Scaled(r.left, sx);
    r.right = Scaled(r.right, sx);
    r.top = Scaled(r.top, sy);
    r.bottom = Scaled(r.bottom, sy);
    OffsetRect(&r, source->left, source->top);
    if (IsRectEmpty(&r))
        return FALSE;
    IntersectRect(outSource, &r, source);
    return TRUE;
}
