// Test fixture writers of a course's custom data: PCX pictures, WAV sounds and the INI text.
#include "CustomDataFiles.h"

#include <algorithm>
#include <fstream>

namespace tkx::test {

namespace {

// Produces the custom-data files of a test course as byte strings: run-length coded PCX pictures,
// 8-bit mono WAV sounds and INI text. PcxBytes, WavBytes and IniText build a complete file in
// memory, and the matching Write functions pass it to WriteBytes, which saves it in binary mode.
// An INI is described first as sections with their lines and turned into text only when written.
// Optional fields in the descriptions replace single values, so that malformed files can be made
// as well.
void Put16(CustomBytes& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(CustomBytes& out, uint32_t v)
{
    // Low half first, which together with Put16 gives little-endian order: 0x12345678 becomes 78
    // 56 34 12.
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutText(CustomBytes& out, const char* text)
{
    while (*text)
        out.push_back(static_cast<uint8_t>(*text++));
}

bool WriteBytes(const std::string& path, const CustomBytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

PcxImage PcxPattern(int width, int height)
{
    PcxImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels.push_back(static_cast<uint8_t>((x + 3 * y) % 256));
    return image;
}

CustomBytes PcxTestPalette()
{
    CustomBytes palette;
    for (int i = 0; i < 256; ++i) {
        palette.push_back(static_cast<uint8_t>(i));
        palette.push_back(static_cast<uint8_t>(255 - i));
        palette.push_back(static_cast<uint8_t>(i / 2));
    }
    return palette;
}

CustomBytes PcxBytes(const PcxImage& image)
{
    // Sizes below zero count as zero, so no lines are coded, but the header below is still filled
    // from the given sizes.
    const int width = std::max(image.width, 0), height = std::max(image.height, 0);
    // Lines are padded to an even length unless the image sets its own: a width of 5 gives 6.
    const uint16_t bytesPerLine =
        image.bytesPerLine ? *image.bytesPerLine : static_cast<uint16_t>((width + 1) & ~1);
    CustomBytes out(128, 0);
    out[0] = image.manufacturer;
    out[1] = 5;  // version 3.0 with a colour map
    out[2] = 1;  // run-length coding
    out[3] = image.bitsPerPixel;
    auto set16 = [&out](size_t at, uint32_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    set16(4, 0);
    set16(6, 0);
    // The header stores the last column and row, not the size: a width of 24 is written as 23.
    set16(8, static_cast<uint32_t>(image.width - 1));
    set16(10, static_cast<uint32_t>(image.height - 1));
    set16(12, 72);
    set16(14, 72);
    out[65] = image.planes;
    set16(66, bytesPerLine);
    set16(68, 1);  // colour palette

    // Each line is coded on its own: runs of up to 63 equal bytes, and any byte of 0xC0 or
    // more as a run of one.
    CustomBytes coded;
    for (int y = 0; y < height; ++y) {
        // Padding and missing pixels stay zero, and a line shorter than the width cuts the pixels
        // off. One plane is coded whatever image.planes says.
        CustomBytes line(bytesPerLine, 0);
        for (int x = 0; x < width && x < bytesPerLine; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            line[static_cast<size_t>(x)] = at < image.pixels.size() ? image.pixels[at] : 0;
        }
        for (size_t x = 0; x < line.size();) {
            size_t run = 1;
            // Six bits hold the count, so a run stops at 63 and longer ones continue in a new
            // pair.
            while (x + run < line.size() && run < 63 && line[x + run] == line[x])
                ++run;
            // Three bytes of 05 become C3 05, a single 05 stays 05, and a single C5 becomes C1 C5,
            // since C5 alone would read as a count of 5.
            if (run > 1 || line[x] >= 0xC0)
                coded.push_back(static_cast<uint8_t>(0xC0 | run));
            coded.push_back(line[x]);
            x += run;
        }
    }
    // Only ever shortens. The colour map is still appended after the cut, so the file ends as
    // usual while its lines are incomplete.
    if (image.truncateCodedData && *image.truncateCodedData < coded.size())
        coded.resize(*image.truncateCodedData);
    out.insert(out.end(), coded.begin(), coded.end());

    if (image.colourMap) {
        out.push_back(0x0C);
        CustomBytes palette = image.palette.empty() ? PcxTestPalette() : image.palette;
        // A given palette is cut or zero-filled to 256 entries of 3 bytes, which with the marker
        // byte makes the last 769 bytes of the file.
        palette.resize(768, 0);
        out.insert(out.end(), palette.begin(), palette.end());
    }
    return out;
}

bool WritePcxFile(const std::string& path, const PcxImage& image) { return WriteBytes(path, PcxBytes(image)); }

bool WritePcxFile(const std::string& path, int width, int height)
{
    return WritePcxFile(path, PcxPattern(width, height));
}

CustomBytes WavBytes(uint32_t sampleCount, uint32_t rate)
{
    CustomBytes out;
    PutText(out, "RIFF");
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36. With 2000 samples it is 2036 in a file of 2044 bytes.
    Put32(out, 36 + sampleCount);
    PutText(out, "WAVE");
    PutText(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);     // PCM
    Put16(out, 1);     // mono
    Put32(out, rate);  // samples per second
    Put32(out, rate);  // bytes per second
    Put16(out, 1);     // block alignment
    Put16(out, 8);     // bits per sample
    PutText(out, "data");
    Put32(out, sampleCount);
    // A sawtooth in steps of 7 that wraps within a byte: sample 36 is 252 and sample 37 is 3.
    for (uint32_t i = 0; i < sampleCount; ++i)
        out.push_back(static_cast<uint8_t>(i * 7));
    return out;
}

bool WriteWavFile(const std::string& path, uint32_t sampleCount, uint32_t rate)
{
    return WriteBytes(path, WavBytes(sampleCount, rate));
}

IniSection& IniSection::Entry(const std::string& key, const std::string& value)
{
    lines.push_back(key + " = " + value);
    return *this;
}

IniSection& IniSection::Line(const std::string& text)
{
    // The text is stored as given, with no key or equals sign added, so comments, blank lines and
    // malformed entries can be written.
    lines.push_back(text);
    return *this;
}

IniSection& IniDescription::Section(const std::string& name)
{
    // Each call appends a section, even when the name is already present, and may move the earlier
    // ones, so a reference from a previous call should not be used afterwards.
    sections.push_back(IniSection{name, {}, std::nullopt});
    return sections.back();
}

std::string IniText(const IniDescription& ini)
{
    std::vector<std::string> lines = ini.leadingLines;
    for (const IniSection& s : ini.sections) {
        // A header override replaces the whole line, brackets included.
        lines.push_back(s.header ? *s.header : "[" + s.name + "]");
        lines.insert(lines.end(), s.lines.begin(), s.lines.end());
    }
    const std::string end = ini.crlf ? "\r\n" : "\n";
    std::string text = ini.utf8Bom ? "\xEF\xBB\xBF" : "";
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        // Line ends go between lines, and after the last one only when trailingLineEnd is set.
        if (i + 1 < lines.size() || ini.trailingLineEnd)
            text += end;
    }
    return text;
}

bool WriteIniFile(const std::string& path, const IniDescription& ini)
{
    const std::string text = IniText(ini);
    return WriteBytes(path, CustomBytes(text.begin(), text.end()));
}

}  // namespace tkx::test
