// Fuzzes the reader of the registry's hive file: any bytes are read or refused; a hive that
// reads writes a text that reads back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ui/registry/RegistryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tkx::registry::Key root;
    std::string error;
    if (!tkx::registry::ParseHive(reinterpret_cast<const char*>(data), size, "HKEY_CURRENT_USER", root, error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    const std::string text = tkx::registry::WriteHive(root, "HKEY_CURRENT_USER");
    tkx::registry::Key again;
    if (!tkx::registry::ParseHive(text.data(), text.size(), "HKEY_CURRENT_USER", again, error) ||
        tkx::registry::WriteHive(again, "HKEY_CURRENT_USER") != text)
        std::abort();
    return 0;
}
