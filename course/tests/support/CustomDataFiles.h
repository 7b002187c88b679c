// Test fixture writers of a course's custom data: 8-bit PCX pictures with their 256-colour map,
// small WAV sounds, and the custom-data INI from a description of its sections.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tkx::test {

using CustomBytes = std::vector<uint8_t>;

// An 8-bit one-plane PCX picture, run-length coded line by line, with the colour map (marker
// 0x0C and 256 red, green, blue triples) at the end. The fields after the pixels write other
// or damaged files.
struct PcxImage {
    int width = 0;
    int height = 0;
    // Rows top first, `width` bytes each; missing bytes are 0.
    CustomBytes pixels;
    // 768 bytes, red, green, blue per entry; empty gives PcxTestPalette().
    CustomBytes palette;

    uint8_t bitsPerPixel = 8;
    uint8_t planes = 1;
    bool colourMap = true;                     // write the marker and the map
    std::optional<uint16_t> bytesPerLine;      // the header's value (default: width rounded up to even)
    std::optional<size_t> truncateCodedData;   // keep only this many bytes of the run-length data
    uint8_t manufacturer = 10;                 // the first byte (10 for a PCX file)
};

// A picture of that size whose pixel (x, y) is (x + 3 * y) mod 256.
PcxImage PcxPattern(int width, int height);
// Entry i is (i, 255 - i, i / 2) in red, green, blue.
CustomBytes PcxTestPalette();
CustomBytes PcxBytes(const PcxImage& image);
bool WritePcxFile(const std::string& path, const PcxImage& image);
// PcxPattern(width, height) written to the path.
bool WritePcxFile(const std::string& path, int width, int height);

// A RIFF WAVE file of 8-bit mono PCM at that rate; sample i is (i * 7) mod 256.
CustomBytes WavBytes(uint32_t sampleCount, uint32_t rate = 11025);
bool WriteWavFile(const std::string& path, uint32_t sampleCount, uint32_t rate = 11025);

// One section of the INI: its header line "[name]" (or `header` as written), then its lines.
struct IniSection {
    std::string name;
    std::vector<std::string> lines;
    std::optional<std::string> header;  // the header line as written, in place of "[name]"

    // Appends the line "key = value".
    IniSection& Entry(const std::string& key, const std::string& value);
    // Appends a line as written (comments, blank lines, lines without '=').
    IniSection& Line(const std::string& text);
};

struct IniDescription {
    std::vector<std::string> leadingLines;  // lines before the first section
    std::vector<IniSection> sections;
    bool crlf = true;             // CR LF line ends, else LF
    bool trailingLineEnd = true;  // the last line ends with a line end
    bool utf8Bom = false;         // EF BB BF before the first line

    IniSection& Section(const std::string& name);
};

std::string IniText(const IniDescription& ini);
bool WriteIniFile(const std::string& path, const IniDescription& ini);

}  // namespace tkx::test
