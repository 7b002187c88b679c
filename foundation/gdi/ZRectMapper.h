// ZRectMapper: clips a destination rectangle to its bounds and maps the clipped part back into
// the source rectangle, scaling when the two differ in size.
#pragma once

#include "platform/base/WinTypes.h"

class ZRectMapper {
public:
    ZRectMapper(const RECT* destinationBounds, const RECT* sourceBounds);
    virtual ~ZRectMapper() = default;

    // FALSE when the source leaves the source bounds or nothing of the destination is left.
    BOOL Map(const RECT* destination, const RECT* source, RECT* outDestination, RECT* outSource);
    // 1 when the last mapping had equal source and destination sizes (1 before any mapping).
    BYTE IsSameSize() const { return m_sameSize; }

private:
    RECT m_destinationBounds;
    RECT m_sourceBounds;
    BYTE m_sameSize;
};
