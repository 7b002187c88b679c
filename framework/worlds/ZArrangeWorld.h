// ZArrangeWorld: a world whose forms the user drags about with the mouse. It is never read
// from a stream as such: a world record names it as its class override.
#pragma once

#include "framework/worlds/ZIWorld.h"

class ZArrangeWorld : public ZIWorld {
    DECLARE_DYNCREATE(ZArrangeWorld)
public:
    ZArrangeWorld() = default;
    ~ZArrangeWorld() override = default;

    // Shows every child and every child's child; nothing is started or marked running.
    void Start() override;
    // The world itself, for every message and point.
    ZIForm* MouseTargetFromPoint(UINT message, UINT keyFlags, const POINT* point) override;
    // Drags the form under the point, without limits, whatever its own drag settings.
    BOOL OnLButtonDown(UINT keyFlags, const POINT* point) override;
};
