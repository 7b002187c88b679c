// ZSurfaceDDFlip: the class record of the page-flipping DirectDraw surface, a named kind with
// no operations of its own that is never created.
#pragma once

#include "imaging/surfaces/ZSurfaceDirect.h"

// Derives from the direct surface until the DirectDraw surface it specialises exists.
class ZSurfaceDDFlip : public ZSurfaceDirect {
    DECLARE_DYNAMIC(ZSurfaceDDFlip)
protected:
    ZSurfaceDDFlip() = default;
};
