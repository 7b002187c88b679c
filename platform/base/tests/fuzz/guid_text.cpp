// Fuzzes the GUID text parser: any bytes either parse to a GUID that prints back to the same
// value, or are refused.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/base/WinTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    GUID g{};
    if (TKX_GuidFromString(text.c_str(), g)) {
        GUID again{};
        if (!TKX_GuidFromString(TKX_GuidToString(g).c_str(), again) || again != g)
            std::abort();
    }
    return 0;
}
