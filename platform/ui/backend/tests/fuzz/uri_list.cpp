// Fuzzes the reader of dropped-file lists: every path it gives is absolute and free of zero bytes.
#include <cstdint>
#include <cstdlib>

#include "platform/ui/backend/UriList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto paths = tkx::ui::ParseUriList(reinterpret_cast<const char*>(data), size, 64);
    if (paths.size() > 64)
        std::abort();
    for (const auto& path : paths)
        if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos || path.size() > 4096)
            std::abort();
    return 0;
}
