// Test helper: the diagnostics log pointed at a file in a fresh temporary program folder for as
// long as a LogCapture lives, with readers for what was written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "foundation/log/TKXLog.h"
#include "foundation/log/ZLogCategory.h"
#include "platform/base/Hooks.h"

namespace tkx::test {

// A category registered while the capture lives; without a level it keeps the log's own.
struct LogCategory {
    const GUID* id;
    const char* name;
    std::optional<int> maxLevel = std::nullopt;
};

struct LogCaptureOptions {
    std::string file = "test.log";    // the log file, in the program folder
    std::string program = "program";  // the program's file name in the temporary folder
    bool showTag = true;
    bool useAsTempFolder = false;  // the folder is also the system's temporary folder
    std::vector<LogCategory> categories = {};
};

// Writes the log to `dir / file` (plain, not scrambled) from construction until destruction,
// then puts the log back as a fresh process has it: no output, "debug.log", tags on, no
// categories, no indentation. Usable alone or as a base of a gtest fixture.
class LogCapture {
public:
    explicit LogCapture(LogCaptureOptions options = {}) : file_(std::move(options.file))
    {
        tkx::hooks::SetProgramPath(dir / options.program);
        if (options.useAsTempFolder)
            tkx::hooks::SetTempFolder(dir.path());
        // Added directly: the built-in registration happens once a process.
        for (const LogCategory& c : options.categories) {
            TKX_AddLogCategory(*c.id, c.name);
            if (c.maxLevel)
                TKX_FindLogCategory(*c.id)->m_nMaxLevel = *c.maxLevel;
        }
        TKX_SetLogFile(file_.c_str());
        TKX_SetLogOutput(TKX_LOG_OUTPUT_FILE, FALSE);
        TKX_ShowLogTag(options.showTag ? TRUE : FALSE);
    }
    ~LogCapture()
    {
        TKX_RemoveLogCategories();
        TKX_SetLogOutput(TKX_LOG_OUTPUT_NONE, FALSE);
        TKX_SetLogFile("debug.log");
        TKX_ShowLogTag(TRUE);
        TKX_LogIndent(-1000000);
        tkx::hooks::SetTempFolder("");
        tkx::hooks::SetProgramPath("");
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The text of the log file, or of another file in the folder.
    std::string Logged() const { return Logged(file_); }
    std::string Logged(const std::string& name) const
    {
        std::vector<unsigned char> bytes = ReadFile(dir / name);
        return std::string(bytes.begin(), bytes.end());
    }
    bool Exists() const { return Exists(file_); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
    // How often the text occurs in the log.
    int Count(const std::string& text) const
    {
        const std::string logged = Logged();
        int n = 0;
        for (size_t at = logged.find(text); at != std::string::npos; at = logged.find(text, at + text.size()))
            ++n;
        return n;
    }
    // Removes the log file, so that the next line starts it afresh.
    void Clear() const
    {
        std::error_code ec;
        std::filesystem::remove(dir / file_, ec);
    }

    TempDir dir;

private:
    std::string file_;
};

}  // namespace tkx::test
