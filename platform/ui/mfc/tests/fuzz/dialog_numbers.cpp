// Fuzz target: any text typed into a dialog's number field is read as an integer or a real, or
// refused; what is taken lies within its bounds and reads back the same from its own text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/ui/mfc/DataExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();  // a control's text ends at its first zero

    struct Bounds {
        long long lowest, highest;
    };
    const Bounds bounds[] = {{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()},
                             {0, std::numeric_limits<unsigned>::max()},
                             {std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()},
                             {1, 99}};
    for (const Bounds& b : bounds) {
        long long value = 12345;
        if (!tkx::mfc::ParseDialogInteger(text.c_str(), b.lowest, b.highest, value)) {
            if (value != 12345)
                std::abort();
            continue;
        }
        if (value < b.lowest || value > b.highest)
            std::abort();
        char again[32];
        std::snprintf(again, sizeof again, "%lld", value);
        long long back = 0;
        if (!tkx::mfc::ParseDialogInteger(again, b.lowest, b.highest, back) || back != value)
            std::abort();
    }
    for (double largest : {static_cast<double>(std::numeric_limits<float>::max()), std::numeric_limits<double>::max()}) {
        double value = 0;
        if (!tkx::mfc::ParseDialogReal(text.c_str(), largest, value))
            continue;
        if (!std::isfinite(value) || std::fabs(value) > largest)
            std::abort();
        char again[64];
        std::snprintf(again, sizeof again, "%.17g", value);
        double back = 0;
        if (!tkx::mfc::ParseDialogReal(again, largest, back) || back != value)
            std::abort();
    }
    return 0;
}
