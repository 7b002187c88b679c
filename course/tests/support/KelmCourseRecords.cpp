// Test fixture writers of the older course file's catalog value and course information values.
#include "KelmCourseRecords.h"

#include <cstring>

namespace tkx::test {

// storedCount changes only the count field; all entries are still written, which lets a test make
// a count that disagrees with the data. A stored count of -1 becomes the bytes FF FF.
ChunkBytes KelmCatalogBytes(const std::vector<KelmCatalogEntry>& entries, std::optional<int16_t> storedCount)
{
    ChunkBytes out;
    PutU16(out, static_cast<uint16_t>(storedCount.value_or(static_cast<int16_t>(entries.size()))));
    for (const KelmCatalogEntry& e : entries) {
        PutU16(out, static_cast<uint16_t>(e.type));
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.push_back(0);
    }
    return out;
}

KelmCourseInfo SampleKelmCourseInfo()
{
    KelmCourseInfo info;
    // These four values are exact in binary floating point, so widening them to double for a
    // comparison loses nothing.
    info.boundingBox = std::array<float, 4>{-12.5f, 3.25f, 2200.0f, 2301.75f};
    info.thingName = "Pine Valley Thing";
    info.numHoles = 18;
    info.baseAltitude = 1234;
    info.slope = 131;
    info.rating = 722;
    // Four different bytes, so a swapped or dropped byte shows up; version 259 (0x0103) does the
    // same for 16 bits.
    info.fileID = 0x12345678;
    info.version = 259;
    info.flag = 3;
    info.sky = 2;
    info.horizon = 5;
    info.horizonRotation = 1.5707963267948966;
    info.description = "A links course by the sea.";
    info.skyN = "Clouds";
    info.name = "Pine Valley";
    info.horizonN = "Hills";
    info.designerN = "A. Designer";
    info.designerD = "Designed in one summer.";
    // Each index has its own distance and par, so values read into the wrong slot are noticed.
    info.distance = {6800, 6400, 6000, 5200};
    info.par = {72, 71, 70, 69};
    return info;
}

namespace {

// The width of T decides how many bytes are stored, so changing a field's type in KelmCourseInfo
// changes the record. A uint16_t 259 gives 03 01, low byte first. An empty optional adds no chunk
// at all, unlike a present 0.
template <class T>
void AddUnsigned(Chunk& course, const char* name, const std::optional<T>& v)
{
    if (!v)
        return;
    ChunkBytes b;
    for (size_t i = 0; i < sizeof(T); ++i)
        b.push_back(static_cast<uint8_t>(static_cast<uint64_t>(*v) >> (8 * i)));
    course.Add(Value(name, b));
}

// A present but empty text is still added as a chunk; only a missing one is left out.
void AddText(Chunk& course, const char* name, const std::optional<std::string>& v)
{
    if (v)
        course.Add(Text(name, *v));
}

}  // namespace

void AddCourseInfoValues(Chunk& course, const KelmCourseInfo& info)
{
    if (info.boundingBox) {
        const std::array<float, 4>& r = *info.boundingBox;
        course.Add(Rect("BoundingBox", r[0], r[1], r[2], r[3]));
    }
    AddText(course, "ThingName", info.thingName);
    AddUnsigned(course, "NumHoles", info.numHoles);
    AddUnsigned(course, "BaseAltitude", info.baseAltitude);
    AddUnsigned(course, "Slope", info.slope);
    AddUnsigned(course, "Rating", info.rating);
    AddUnsigned(course, "FileID", info.fileID);
    AddUnsigned(course, "Version", info.version);
    AddUnsigned(course, "Flag", info.flag);
    AddUnsigned(course, "Sky", info.sky);
    AddUnsigned(course, "Horizon", info.horizon);
    if (info.horizonRotation) {
        uint64_t bits;
        // Copies the bit pattern, not the numeric value, so the double can go through the integer
        // writer: 1.5707963267948966 is stored as 18 2D 44 54 FB 21 F9 3F.
        std::memcpy(&bits, &*info.horizonRotation, 8);
        AddUnsigned(course, "HorizonRotation", std::optional<uint64_t>(bits));
    }
    AddText(course, "Description", info.description);
    AddText(course, "SkyN", info.skyN);
    AddText(course, "name", info.name);
    AddText(course, "HorizonN", info.horizonN);
    AddText(course, "DesignerN", info.designerN);
    AddText(course, "DesignerD", info.designerD);
    for (int i = 0; i < 4; ++i) {
        // Distances and pars alternate in the output: Distance0, Par0, Distance1, Par1 and so on,
        // each skipped on its own when empty.
        AddUnsigned(course, ("Distance" + std::to_string(i)).c_str(), info.distance[i]);
        AddUnsigned(course, ("Par" + std::to_string(i)).c_str(), info.par[i]);
    }
}

}  // namespace tkx::test
