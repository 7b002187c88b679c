// Test fixture writers of the older course file's course-wide records: the catalog value
// ("ObjectLookup", "TextureLookup") and the course information values of the "Course" group.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ChunkWriter.h"

namespace tkx::test {

struct KelmCatalogEntry {
    int16_t type = 0;
    std::string name;
};

// The older catalog value: i16 count (the entries' own, or `storedCount`), then per entry an
// i16 type and the name with its terminating NUL.
ChunkBytes KelmCatalogBytes(const std::vector<KelmCatalogEntry>& entries,
                            std::optional<int16_t> storedCount = std::nullopt);

// The course information values of a "Course" group; a value left empty is not written.
struct KelmCourseInfo {
    std::optional<std::array<float, 4>> boundingBox;  // "BoundingBox": four floats
    std::optional<std::string> thingName;             // "ThingName"
    std::optional<uint8_t> numHoles;                  // "NumHoles"
    std::optional<uint16_t> baseAltitude;             // "BaseAltitude"
    std::optional<uint16_t> slope;                    // "Slope"
    std::optional<uint16_t> rating;                   // "Rating"
    std::optional<uint32_t> fileID;                   // "FileID"
    std::optional<uint16_t> version;                  // "Version"
    std::optional<uint8_t> flag;                      // "Flag"
    std::optional<uint8_t> sky;                       // "Sky"
    std::optional<uint8_t> horizon;                   // "Horizon"
    std::optional<double> horizonRotation;            // "HorizonRotation": 8 bytes
    std::optional<std::string> description;           // "Description"
    std::optional<std::string> skyN;                  // "SkyN"
    std::optional<std::string> name;                  // "name": replaces ThingName when read
    std::optional<std::string> horizonN;              // "HorizonN"
    std::optional<std::string> designerN;             // "DesignerN"
    std::optional<std::string> designerD;             // "DesignerD"
    std::array<std::optional<uint16_t>, 4> distance;  // "Distance0" to "Distance3"
    std::array<std::optional<uint8_t>, 4> par;        // "Par0" to "Par3"
};

// Every value present, each different, as an 18-hole course would carry them.
KelmCourseInfo SampleKelmCourseInfo();

// Adds the values that are present to `course` (a "Course" group) as raw value chunks, in the
// order listed above; texts carry their terminating NUL, numbers are little-endian.
void AddCourseInfoValues(Chunk& course, const KelmCourseInfo& info);

}  // namespace tkx::test
