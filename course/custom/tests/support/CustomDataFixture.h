// Test fixture of the custom-data tests: a course folder with its INI and picture and sound files,
// the log captured with the "INI" category, and the logged lines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CustomDataFiles.h"
#include "foundation/log/tests/support/TKXLogCapture.h"
#include "course/custom/ECourseCustomData.h"

namespace tkx::test {

class CustomDataFixture : public ::testing::Test {
protected:
    CustomDataFixture() { std::filesystem::create_directories(folder); }

    static LogCaptureOptions IniLog()
    {
        LogCaptureOptions options;
        options.showTag = false;
        options.categories = {{&TKX_LOG_INI, "INI"}};
        return options;
    }

    // A fresh course folder for the next INI, so that cases of a table do not share files.
    void NewFolder()
    {
        folder = log.dir / ("Courses" + std::to_string(++folders_));
        iniPath = folder + "/Pine.INI";
        std::filesystem::create_directories(folder);
    }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    void Pcx(const std::string& name, int width = 4, int height = 4) const
    {
        ASSERT_TRUE(WritePcxFile(Path(name), width, height)) << name;
    }
    void Pcx(const std::string& name, const PcxImage& image) const { ASSERT_TRUE(WritePcxFile(Path(name), image)); }
    void Wav(const std::string& name, uint32_t samples = 16) const { ASSERT_TRUE(WriteWavFile(Path(name), samples)); }
    void Text(const std::string& name, const std::string& text) const { WriteFile(Path(name), text); }

    // Writes the INI and reads it; the log is emptied first.
    std::unique_ptr<ECourseCustomData> Read(const IniDescription& ini)
    {
        EXPECT_TRUE(WriteIniFile(iniPath, ini));
        return ReadWritten();
    }
    std::unique_ptr<ECourseCustomData> ReadWritten()
    {
        log.Clear();
        return std::make_unique<ECourseCustomData>(iniPath.c_str());
    }

    // Every logged line, without its line end.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(log.Logged());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The lines between the validation's heading and its end (the object table's lines and
    // later ones are not indented).
    std::vector<std::string> ValidationLines() const
    {
        std::vector<std::string> out;
        bool in = false;
        for (const std::string& line : Lines()) {
            if (line == "Validating Course Custom Data INI entries...") {
                in = true;
                continue;
            }
            if (in && (line.empty() || line[0] != '\t'))
                break;
            if (in)
                out.push_back(line.substr(1));
        }
        return out;
    }
    // The lines that follow the validation.
    std::vector<std::string> LinesAfterValidation() const
    {
        std::vector<std::string> out;
        bool in = false, after = false;
        for (const std::string& line : Lines()) {
            if (line == "Validating Course Custom Data INI entries...") {
                in = true;
                continue;
            }
            if (in && !line.empty() && line[0] != '\t')
                after = true;
            if (after)
                out.push_back(line);
        }
        return out;
    }

    static std::vector<std::string> Keys(const ECourseCustomData& data, int section)
    {
        std::vector<std::string> keys;
        const CStringArray& k = data.GetKeys(section);
        for (int i = 0; i < k.GetSize(); ++i)
            keys.push_back(k[i].str());
        return keys;
    }

    LogCapture log{IniLog()};
    std::string folder = log.dir / "Courses";
    std::string iniPath = folder + "/Pine.INI";

private:
    int folders_ = 0;
};

}  // namespace tkx::test
