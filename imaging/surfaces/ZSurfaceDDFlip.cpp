// ZSurfaceDDFlip's class record.
#include "imaging/surfaces/ZSurfaceDDFlip.h"

IMPLEMENT_DYNAMIC(ZSurfaceDDFlip, ZSurfaceDD)
