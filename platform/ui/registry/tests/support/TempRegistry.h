// Test helper: the registry pointed at a fresh temporary folder for as long as it lives.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>
#include <string>

#include "TempDir.h"

namespace tkx::test {

class TempRegistry {
public:
    TempRegistry()
    {
        if (const char* before = std::getenv("TKX_REGISTRY_DIR"))
            before_ = before;
        ::setenv("TKX_REGISTRY_DIR", dir.path().c_str(), 1);
    }
    ~TempRegistry()
    {
        if (before_)
            ::setenv("TKX_REGISTRY_DIR", before_->c_str(), 1);
        else
            ::unsetenv("TKX_REGISTRY_DIR");
    }
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    // The hive file of HKEY_CURRENT_USER and its text.
    std::string File() const { return dir / "HKEY_CURRENT_USER.reg"; }
    std::string Text() const
    {
        std::vector<unsigned char> bytes = ReadFile(File());
        return std::string(bytes.begin(), bytes.end());
    }

    TempDir dir;

private:
    std::optional<std::string> before_;
};

}  // namespace tkx::test
