// ZSurfaceDDFlip: the class record of the page-flipping DirectDraw surface, a named kind with
// no operations of its own that is never created.
#pragma once

#include "imaging/surfaces/ZSurfaceDD.h"

class ZSurfaceDDFlip : public ZSurfaceDD {
    DECLARE_DYNAMIC(ZSurfaceDDFlip)
protected:
    ZSurfaceDDFlip() = default;
};
