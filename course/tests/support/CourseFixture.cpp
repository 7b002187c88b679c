// Test fixture writer of whole older-edition courses.
#include "CourseFixture.h"

#include <cstdio>
#include <filesystem>

namespace tkx::test {

// Builds a whole course in memory and writes it as a folder of files. SampleCourse fills a
// FixtureCourse from the smaller builders, which derive their values from the hole number so that
// holes can be told apart. CourseFileTree and HoleFileTree turn these descriptions into chunk
// trees and run the edit callbacks last, and WriteFixtureCourse saves the trees, then any custom
// data. Tests adjust the description before writing, because the files are made from it in one
// pass.
std::vector<uint16_t> FixtureTerrain(int hole)
{
    // One value per grid point, row after row, so sample (x, y) lies at y * 960 + x.
    std::vector<uint16_t> samples(kTerrainSamples);
    for (int y = 0; y < kTerrainHeight; ++y)
        for (int x = 0; x < kTerrainWidth; ++x) {
            // Gentle slopes with a ridge that moves from hole to hole.
            const int ridge = (x + 37 * hole) % 240;
            // The ridge rises from 0 to 120 and falls back over 240 columns. For hole 1 at x =
            // 200, y = 0, ridge is 237, which gives 3 and a height of 1200 + 0 + 3 + 11 = 1214.
            // Hole 18 peaks at 2156, well inside 16 bits.
            const int h = 1200 + 2 * y + (ridge < 120 ? ridge : 240 - ridge) + hole * 11;
            samples[size_t(y) * kTerrainWidth + x] = static_cast<uint16_t>(h);
        }
    return samples;
}

ChunkPicture FixturePicture(int16_t width, int16_t height, int seed)
{
    ChunkBytes pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = static_cast<uint8_t>((x / 8 + y / 8 + seed) % 15 + 1);
    // With no zero pixels, each row of such a picture keeps its full width when stored as a span
    // picture.
    return MakePicture(width, height, std::move(pixels));
}

// The hole number counts from 1, as SampleCourse passes it.
FixtureHole FixtureHoleOf(int hole)
{
    FixtureHole h;
    KelmHole& k = h.part;
    char name[32];
    std::snprintf(name, sizeof name, "Hole %d", hole);
    k.name = name;
    k.header.firstByte = static_cast<uint8_t>(hole);
    k.header.firstPoint = {20.0 + hole, 90.0};
    k.header.firstDouble = 350.0 + 10 * hole;
    k.header.pairString1 = "Clear";
    k.header.pairString2 = "Hills";
    for (int i = 0; i < 4; ++i) {
        // Hole 1 gets the words 301, 321, 341 and 361, and the bytes alternate 3, 4, 3, 4, so a
        // swapped or shifted entry shows up.
        k.header.setWords[i] = static_cast<uint16_t>(300 + 20 * i + hole);
        k.header.setBytes[i] = static_cast<uint8_t>(3 + i % 2);
        k.header.setPoints[i] = {40.0 + 10 * i, 95.0};
    }
    // The first four numbers of a part are its smallest x and y, then its largest x and y. For a
    // single point both corners coincide.
    KelmPointPart tee{{20, 90, 20, 90}, "Tee", {20, 90}};
    KelmPointPart pin{{500, 100, 500, 100}, "Pin", {500, 100}};
    // The box must enclose the outline: these six points span x 60 to 460 and y 70 to 130. Move a
    // point and the box has to follow.
    KelmAreaPart fairway{{60, 70, 460, 130}, "Fairway", {{60, 80}, {250, 70}, {460, 85}, {450, 125}, {240, 130}, {70, 120}}, 2, 0, ""};
    KelmAreaPart green{{470, 80, 530, 120}, "Green", {{470, 100}, {500, 80}, {530, 100}, {500, 120}}, 3, 1, ""};
    KelmObjectPart tree{{300, 150, 310, 160}, "Oak", {305, 155}, 5.0, 12.0, 0, 0, 0};
    KelmSoundPart birds{{100, 40, 140, 80}, "Birds", {120, 60}, 20.0, 7, "", 0};
    k.parts = {tee, pin, fairway, green, tree, birds};
    h.overhead = FixturePicture(160, 56, hole);
    h.samples = FixtureTerrain(hole);
    return h;
}

FixtureCustomData FixtureCustom()
{
    FixtureCustomData c;
    // This reference leads into the vector of sections, which the next Section call may
    // reallocate, so both entries are added before another section is opened.
    IniSection& objects = c.ini.Section("OBJECTS");
    objects.Entry("Oak1.pcx", "10,4,1,30,0,-1,0");
    objects.Entry("Rock1.pcx", "1.5,2,3,0,16,-1");
    c.ini.Section("TEXTURES").Entry("Moss.pcx", "Moss");
    c.ini.Section("SOUNDS").Entry("Birds.wav", "Birds");
    c.ini.Section("SKIES").Entry("Dusk0.pcx", "Dusk");
    c.ini.Section("HORIZONS").Entry("Hills00.pcx", "Hills");
    // The INI names only Oak1.pcx, yet three numbered pictures are written for it.
    for (int v = 1; v <= 3; ++v)
        c.pictures.push_back({"Oak" + std::to_string(v) + ".pcx", PcxPattern(24, 40)});
    c.pictures.push_back({"Rock1.pcx", PcxPattern(32, 16)});
    c.pictures.push_back({"Moss.pcx", PcxPattern(256, 256)});
    // The INI entry is Dusk0.pcx, while the files are Dusk1 to Dusk3; no picture called Dusk0 is
    // made.
    for (int n = 1; n <= 3; ++n)
        c.pictures.push_back({"Dusk" + std::to_string(n) + ".pcx", PcxPattern(64, 32)});
    // Gives 21 pictures, Hills11 to Hills73, row digit first; the INI entry Hills00.pcx has no
    // picture of its own.
    for (int row = 1; row <= 7; ++row)
        for (int column = 1; column <= 3; ++column)
            c.pictures.push_back({"Hills" + std::to_string(row) + std::to_string(column) + ".pcx", PcxPattern(32, 16)});
    c.sounds.push_back({"Birds.wav", 2000});
    return c;
}

FixtureCourse SampleCourse(int holes, bool withCustomData)
{
    FixtureCourse c;
    c.info = SampleKelmCourseInfo();
    c.info.numHoles = static_cast<uint8_t>(holes);
    c.courseInfoPicture = FixturePicture(120, 90, 1);
    c.designerPicture = FixturePicture(100, 60, 2);
    c.overheadPicture = FixturePicture(160, 120, 3);
    for (int hole = 0; hole < 18; ++hole)
        for (int p = 0; p < 4; ++p) {
            // All 18 holes get four points, zeros beyond the course's own holes, so the list keeps
            // its 144 values. The third hole (index 2) has its second point at (40, 17).
            c.holePoints.push_back(static_cast<int16_t>(hole < holes ? 10 + 30 * p : 0));
            c.holePoints.push_back(static_cast<int16_t>(hole < holes ? 5 + 6 * hole : 0));
        }
    // The entries marked 1 carry the same names as keys in FixtureCustom, and they are listed even
    // when no custom data is added.
    c.objects = {{0, "Oak"}, {0, "Pine"}, {1, "Oak1.pcx"}};
    c.textures = {{0, "Grass"}, {1, "Moss.pcx"}};
    for (int hole = 1; hole <= holes; ++hole)
        c.holes.push_back(FixtureHoleOf(hole));
    if (withCustomData)
        c.custom = FixtureCustom();
    return c;
}

Chunk CourseFileTree(const FixtureCourse& course)
{
    Chunk root = Group("Root");
    if (course.fileVersion)
        root.Add(U16("FileVersion", *course.fileVersion));
    Chunk info = Group("Course");
    AddCourseInfoValues(info, course.info);
    info.Add(Picture("CrsInfoBitmap", course.courseInfoPicture));
    info.Add(Picture("DsgnInfoBitmap", course.designerPicture));
    info.Add(Picture("Overhead_640", course.overheadPicture));
    if (!course.holePoints.empty()) {
        ChunkBytes points;
        for (int16_t v : course.holePoints)
            PutU16(points, static_cast<uint16_t>(v));
        info.Add(Value("HolePoints_640", points));
    }
    // The braces copy info into the group, so everything it should hold has to be added before
    // this line.
    root.Add(Group("CourseTree", {info}));
    auto catalog = [&](const char* name, const std::vector<KelmCatalogEntry>& entries) {
        return course.codeCatalogs ? Coded(name, KelmCatalogBytes(entries)) : Value(name, KelmCatalogBytes(entries));
    };
    root.Add(catalog("ObjectLookup", course.objects));
    root.Add(catalog("TextureLookup", course.textures));
    if (course.fileNames) {
        // Two zero bytes lead, each name ends in a NUL and one more NUL closes the list. The two
        // default names make 2 + 8 + 12 + 1 = 23 bytes.
        ChunkBytes names = {0, 0};
        for (const std::string& n : *course.fileNames) {
            names.insert(names.end(), n.begin(), n.end());
            names.push_back(0);
        }
        names.push_back(0);
        root.Add(Value("FilenameLookup", names));
    }
    // Runs on the finished tree, so the callback can find, change or remove any chunk. Sizes and
    // counts are worked out later and follow its changes unless overridden.
    if (course.edit)
        course.edit(root);
    return root;
}

Chunk HoleFileTree(const FixtureHole& hole)
{
    const KelmBytes data = KelmHoleData(hole.part);
    Chunk h = Group("Hole");
    h.Add(hole.codeHoleData ? Coded("HoleData", data) : Value("HoleData", data));
    h.Add(Picture("Overhead_640", hole.overhead));
    if (!hole.samples.empty()) {
        ChunkBytes samples;
        samples.reserve(hole.samples.size() * 2);
        for (uint16_t s : hole.samples)
            PutU16(samples, s);
        h.Add(hole.codeSamples ? Coded("Samples", samples) : Value("Samples", samples));
    }
    // The length of the root's name fixes where "Hole" starts: 193 bytes before the root, 8 of
    // chunk header and 5 for "Root" with its NUL make 206.
    Chunk root = Group("Root", {h});
    if (hole.edit)
        hole.edit(root);
    return root;
}

std::string WriteFixtureCourse(const std::string& folder, const FixtureCourse& course)
{
    const std::filesystem::path dir(folder);
    const std::string coursePath = (dir / (course.title + ".kmx")).string();
    // Any failed write returns an empty path, and files written before it stay in the folder.
    if (!WriteChunkBytes(coursePath, ChunkFileBytes(CourseFileTree(course), 1000, course.headerWord)))
        return {};
    for (size_t i = 0; i < course.holes.size(); ++i) {
        // A skipped hole still uses up its number: if the second is not written, the third is
        // still Hole03.hol.
        if (!course.holes[i].write)
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "Hole%02d.hol", static_cast<int>(i + 1));
        if (!WriteChunkFile((dir / name).string(), HoleFileTree(course.holes[i])))
            return {};
    }
    if (course.custom) {
        if (!WriteIniFile((dir / (course.title + ".INI")).string(), course.custom->ini))
            return {};
        for (const auto& [name, image] : course.custom->pictures)
            if (!WritePcxFile((dir / name).string(), image))
                return {};
        for (const auto& [name, samples] : course.custom->sounds)
            if (!WriteWavFile((dir / name).string(), samples))
                return {};
    }
    return coursePath;
}

bool WriteTxtrObj(const std::string& path, const std::vector<uint32_t>& sky, const std::vector<uint32_t>& horizon)
{
    auto table = [](const std::vector<uint32_t>& entries) {
        ChunkBytes b;
        // The entry count comes first, so the default sky table is 4 + 16 = 20 bytes and an empty
        // table is a zero count alone.
        PutU32(b, static_cast<uint32_t>(entries.size()));
        for (uint32_t e : entries)
            PutU32(b, e);
        return b;
    };
    return WriteChunkFile(path, Group("Root", {Group("Sky", {Value("Table", table(sky))}),
                                               Group("Horizon", {Value("Table", table(horizon))})}));
}

}  // namespace tkx::test
