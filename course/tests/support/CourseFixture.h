// Test fixture writer of whole older-edition courses: the ".kmx" course file with every chunk
// the course store reads, the "Hole%02d.hol" files with their hole records, overhead pictures
// and terrain samples, the custom-data INI with its pictures and sounds, and "txtrobj.dat".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ChunkWriter.h"
#include "CustomDataFiles.h"
#include "KelmCourseRecords.h"
#include "KelmHoleRecords.h"

namespace tkx::test {

// The terrain grid of a hole file: 960 x 320 samples, 614,400 bytes.
constexpr int kTerrainWidth = 960;
constexpr int kTerrainHeight = 320;
constexpr size_t kTerrainSamples = size_t(kTerrainWidth) * kTerrainHeight;

struct FixtureHole {
    KelmHole part;
    ChunkPicture overhead;
    // kTerrainSamples values in stored order; empty writes no "Samples".
    std::vector<uint16_t> samples;
    bool codeHoleData = true;
    bool codeSamples = true;
    bool write = true;  // false: the hole file is missing
    // Changes the hole file's chunk tree before it is written (damaged fixtures).
    std::function<void(Chunk& root)> edit;
};

// A custom-data INI and the files it names, written beside the course file.
struct FixtureCustomData {
    IniDescription ini;
    std::vector<std::pair<std::string, PcxImage>> pictures;
    std::vector<std::pair<std::string, uint32_t>> sounds;  // file name, sample count
};

struct FixtureCourse {
    std::string title = "Pine";  // the course file is <title>.kmx, the INI <title>.INI
    std::optional<uint16_t> fileVersion = 259;
    KelmCourseInfo info;
    ChunkPicture courseInfoPicture;
    ChunkPicture designerPicture;
    ChunkPicture overheadPicture;
    // 18 holes x 4 points x (x, y): 144 values; empty writes no "HolePoints_640".
    std::vector<int16_t> holePoints;
    std::vector<KelmCatalogEntry> objects;
    std::vector<KelmCatalogEntry> textures;
    // The names after the 2 leading bytes of "FilenameLookup"; nullopt writes no chunk.
    std::optional<std::vector<std::string>> fileNames = std::vector<std::string>{"OBJ.DAT", "TXTROBJ.DAT"};
    bool codeCatalogs = false;
    std::vector<FixtureHole> holes;  // hole n + 1 is holes[n]
    std::optional<FixtureCustomData> custom;
    uint32_t headerWord = 1000;  // the second header word: other values make a bad header
    // Changes the course file's chunk tree before it is written (damaged fixtures).
    std::function<void(Chunk& root)> edit;
};

// The samples of a smooth, hole-specific height grid.
std::vector<uint16_t> FixtureTerrain(int hole);
// A picture of that size whose pixel (x, y) is ((x / 8 + y / 8 + seed) mod 15) + 1, never 0.
ChunkPicture FixturePicture(int16_t width, int16_t height, int seed);
// A hole with a tee, a pin, a fairway and a green with their outlines, a tree and a sound.
FixtureHole FixtureHoleOf(int hole);
// Objects, textures, skies, horizons and sounds, all valid.
FixtureCustomData FixtureCustom();
// A complete course of `holes` holes, with custom data when asked.
FixtureCourse SampleCourse(int holes, bool withCustomData);

// The course file's chunk tree.
Chunk CourseFileTree(const FixtureCourse& course);
// A hole file's chunk tree (root named with four characters, so its first child, "Hole",
// lies at offset 206 and holds "Samples").
Chunk HoleFileTree(const FixtureHole& hole);

// Writes the course into `folder` (which must exist); the path of the course file.
std::string WriteFixtureCourse(const std::string& folder, const FixtureCourse& course);
// "txtrobj.dat" with the two tables.
bool WriteTxtrObj(const std::string& path, const std::vector<uint32_t>& sky = {1, 2, 3, 4},
                  const std::vector<uint32_t>& horizon = {1, 2, 3});

}  // namespace tkx::test
