// Test helpers for surfaces and cels: the log written to a file in a temporary program folder,
// small 8-bit bitmaps with their colour tables, and pixel reads of 16-bit surfaces.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "TempDir.h"
#include "foundation/log/TKXLog.h"
#include "foundation/log/ZLogCategory.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pixels/tests/support/PixelTestSupport.h"
#include "platform/base/Hooks.h"

namespace tkx::test {

// The "TKX" category up to level 4 into "test.log", untagged, for as long as it lives.
class LogCapture {
public:
    LogCapture()
    {
        tkx::hooks::SetProgramPath(dir / "program");
        TKX_SetLogFile("test.log");
        TKX_SetLogOutput(TKX_LOG_OUTPUT_FILE, FALSE);
        TKX_ShowLogTag(FALSE);
        TKX_AddLogCategory(TKX_LOG_TKX, "TKX");
        TKX_FindLogCategory(TKX_LOG_TKX)->m_nMaxLevel = 4;
    }
    ~LogCapture()
    {
        TKX_RemoveLogCategories();
        TKX_SetLogOutput(TKX_LOG_OUTPUT_NONE, FALSE);
        TKX_SetLogFile("debug.log");
        TKX_ShowLogTag(TRUE);
        tkx::hooks::SetProgramPath("");
    }
    std::string Text() const
    {
        std::vector<unsigned char> bytes = ReadFile(dir / "test.log");
        return std::string(bytes.begin(), bytes.end());
    }
    // How often the line occurs in the log.
    int Count(const std::string& line) const
    {
        std::string text = Text();
        int n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
            ++n;
        return n;
    }

    TempDir dir;
};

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
