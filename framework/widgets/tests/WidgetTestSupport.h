// Shared pieces of the widget tests: cels with settable effects that paint their area white,
// placing forms, and record bytes.
#pragma once

#include <string>
#include <vector>

#include "framework/widgets/ZIFloatingForm.h"
#include "imaging/cels/ZCel.h"
#include "imaging/surfaces/ZSurface.h"

namespace widget_test {

// A cel with bounds 0,0,w,h that draws its destination white, remembers what it was asked to
// draw, and misses its column `keyed`. The factory deletes it when a form gives it back.
class PaintCel : public ZCel {
public:
    PaintCel(LONG w, LONG h, DWORD fxFlags = 0, LONG keyed = -1, int* deleted = nullptr)
        : m_nKeyed(keyed), m_pDeleted(deleted)
    {
        m_rcBounds = {0, 0, w, h};
        m_fx.m_flags = fxFlags;
    }
    ~PaintCel() override
    {
        if (m_pDeleted)
            ++*m_pDeleted;
    }
    DWORD GetMemorySize() override { return 0; }
    BOOL HitTest(int x, int y) override { return x != m_nKeyed && ZCel::HitTest(x, y); }
    void Draw(ZSurface* surface, const RECT* destination, const RECT* source, ZBlitFX*) override
    {
        m_draws.push_back({*destination, *source});
        surface->FillRect(destination, WHITENESS);
    }

    LONG m_nKeyed;
    int* m_pDeleted;
    std::vector<std::pair<RECT, RECT>> m_draws;
};

// Puts a form at the rectangle: bounds, origin and size.
template <class Form>
class Placed : public Form {
public:
    void Place(RECT r)
    {
        this->m_rcBounds = r;
        this->m_ptOrigin = {r.left, r.top};
        this->m_size = {r.right - r.left, r.bottom - r.top};
    }
    using Form::m_bInputWhileHidden;
};

inline std::string Str(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

}  // namespace widget_test
