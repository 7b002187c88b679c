// Test helpers for surfaces and cels: the log written to a file in a temporary program folder,
// small 8-bit bitmaps with their colour tables, and pixel reads of 16-bit surfaces.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "TempDir.h"
#include "foundation/log/TKXLog.h"
#include "foundation/log/ZLogCategory.h"
#include "foundation/log/tests/support/TKXLogCapture.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pixels/tests/support/PixelTestSupport.h"
#include "platform/base/Hooks.h"

namespace tkx::test {

// The "TKX" category up to level 4 into "test.log", untagged: where surfaces and cels say what
// they skip. Used as `LogCapture log(SurfaceLog());`.
inline LogCaptureOptions SurfaceLog()
{
    return {.showTag = false, .categories = {{&TKX_LOG_TKX, "TKX", 4}}};
}

// 5-5-5 value of an RGB colour by truncation.
inline WORD To555(BYTE r, BYTE g, BYTE b) { return static_cast<WORD>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)); }

// The colour of table entry i of the test bitmaps: distinct in every 5-bit channel.
inline RGBQUAD TestColour(int i)
{
    return RGBQUAD{static_cast<BYTE>(255 - 8 * (i % 32)), static_cast<BYTE>(12 + 8 * (i % 29)),
                   static_cast<BYTE>(40 + 7 * (i % 30)), 0};
}

// An 8-bit bitmap whose colour table holds TestColour and whose pixel (x, y), counted from the
// top, is pixel(x, y).
template <class Pixel>
ZDIB* MakeDIB8(int width, int height, Pixel pixel)
{
    ZDIB* dib = new ZDIB;
    dib->Create(8, width, height, static_cast<HPALETTE>(nullptr));
    for (int i = 0; i < dib->GetNumColors(); ++i)
        dib->GetColorTable()[i] = TestColour(i);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixel(*dib->GetPixi(), x, y, pixel(x, y));
    return dib;
}

}  // namespace tkx::test
