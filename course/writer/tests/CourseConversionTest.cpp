// Whole conversions of fixture courses through the test driver: the destination read by
// independent tools (olefile with its defect checks, gsf, Pillow), every record parsed back by
// the model's newer-format readers for each coding, two conversions compared stream by stream,
// and every damaged course refused with its error and no destination.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "CourseConversion.h"
#include "CourseFixture.h"
#include "FixtureExpect.h"
#include "course/codec/ZCodecLzh.h"
#include "course/info/ECourseCatalog.h"
#include "course/info/ECustomObject2D.h"
#include "course/info/EPartCourseInfo.h"
#include "course/parts/EPartHole.h"
#include "course/store/ECourseStoreManagerKelm.h"
#include "course/terrain/EHoleTerrain.h"
#include "course/terrain/EOverheadHolePoints.h"
#include "course/writer/EFileCourse.h"
#include "foundation/codec/ZCodecLZ77.h"
#include "foundation/core/ZByteBuffer.h"
#include "foundation/log/tests/support/TKXLogCapture.h"
#include "foundation/storage/ZVersionInfo.h"
#include "imaging/cels/ZCelSpec.h"
#include "imaging/pictures/ZPicBMP.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

using namespace tkx::test;

namespace {

using Bytes = std::vector<uint8_t>;
// Element path ("Cels/__Preview"; storages end with '/') to its bytes.
using Tree = std::map<std::string, Bytes>;

// The script writes an index, list.txt, with "D path/" for a storage and "S number path" for a
// stream, whose bytes go into "number.bin". Numbered files avoid turning element names into file
// names. With DEFECT_INCORRECT olefile raises on a malformed file, so the script ends with an
// error status.
const char kOlefileDump[] = R"PY(
import olefile, os, sys
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
out = sys.argv[2]
with open(os.path.join(out, 'list.txt'), 'w') as f:
    for i, entry in enumerate(ole.listdir(streams=True, storages=True)):
        path = '/'.join(entry)
        if ole.get_type(entry) == olefile.STGTY_STORAGE:
            f.write('D %s/\n' % path)
        else:
            with open(os.path.join(out, '%d.bin' % i), 'wb') as b:
                b.write(ole.openstream(entry).read())
            f.write('S %d %s\n' % (i, path))
ole.close()
)PY";

// Each cel's embedded bitmap file decoded by Pillow: name, width, height, mode, pixels in hex.
const char kPillowCels[] = R"PY(
import io, olefile, struct, sys
from PIL import Image
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
for entry in ole.listdir(streams=True, storages=False):
    if len(entry) != 2 or entry[0] != 'Cels':
        continue
    data = ole.openstream(entry).read()
    at = data.index(b'BM', data.index(b'ZPicBMP') + 7)
    size = struct.unpack('<I', data[at + 2:at + 6])[0]
    im = Image.open(io.BytesIO(data[at:at + size]))
    im.load()
    print(entry[1], im.size[0], im.size[1], im.mode, im.tobytes().hex())
ole.close()
)PY";

// Runs the dump script on the file and reads its output folder back into a tree. A failed script
// is reported with its output, and the tree then holds only what was written before the failure.
Tree ReadWithOlefile(const TempDir& dir, const std::string& file)
{
    const std::string out = dir / "olefile-out";
    // The folder is cleared first, so that files from an earlier dump cannot be taken for this
    // one's.
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    WriteFile(dir / "dump.py", std::string(kOlefileDump));
    int status = -1;
    // The error output is joined to the normal output, so a Python traceback appears in the test's
    // failure message.
    const std::string log =
        RunCommand(std::string(DebianPython()) + " '" + (dir / "dump.py") + "' '" + file + "' '" + out + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << log;
    Tree tree;
    std::ifstream list(out + "/list.txt");
    std::string line;
    while (std::getline(list, line)) {
        // Only the second space separates the fields, so paths may contain spaces: in "S 4 Golf
        // Hole01/Parts" it is at index 3, the number is "4" and the path "Golf Hole01/Parts".
        if (line.rfind("S ", 0) == 0) {
            const size_t space = line.find(' ', 2);
            const std::vector<unsigned char> data = ReadFile(out + "/" + line.substr(2, space - 2) + ".bin");
            tree[line.substr(space + 1)] = Bytes(data.begin(), data.end());
        } else {
            // A storage keeps its final '/' and has no bytes, so "D Cels/" becomes the key
            // "Cels/".
            tree[line.substr(2)] = {};
        }
    }
    // The output folder lies in the test's own folder, where Leftovers would count it.
    std::filesystem::remove_all(out);
    return tree;
}

// The element names that `gsf list` shows, storages ending with '/'.
std::vector<std::string> ListWithGsf(const std::string& file)
{
    int status = -1;
    const std::string text = RunCommand("gsf list '" + file + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << text;
    std::vector<std::string> names;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Element lines start with 'f' or 'd' and a space and carry the name from column 35 on.
        // Headings and shorter lines fail one of these tests and are passed over.
        if (line.size() < 36 || (line[0] != 'f' && line[0] != 'd') || line[1] != ' ')
            continue;
        const std::string name = line.substr(35);
        // The root entry is dropped because the olefile listing does not have it either.
        if (name != "*root*")
            names.push_back(name + (line[0] == 'd' ? "/" : ""));
    }
    // Sorting gives the order in which the map of ReadWithOlefile lists its paths, so both can be
    // compared with one sorted list.
    std::sort(names.begin(), names.end());
    return names;
}

// Loads a record from bytes with `load(ar)`; the bytes must be used up exactly.
template <class F>
void LoadBytes(const Bytes& bytes, const std::string& what, F&& load)
{
    // The memory file wants a pointer it could write to, so it works on a copy. For an empty
    // record a single static byte supplies an address that is not null, with size 0.
    Bytes copy(bytes);
    static BYTE none = 0;
    CMemFile file(copy.empty() ? &none : copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    load(ar);
    // Bytes left over mean that the writer stored more than the reader knows of, which comparing
    // field values alone would not show.
    EXPECT_EQ(ar.GetBytesLeft(), 0u) << what;
}

// The plain record inside a coded record, checking its schema word and coding.
Bytes Decode(const Bytes& stream, const std::string& coding, const std::string& what)
{
    // An EXPECT does not stop the function, so the short stream is tested again below and left
    // before its header is read.
    EXPECT_GE(stream.size(), 8u) << what;
    if (stream.size() < 8)
        return {};
    EXPECT_EQ(TKX_ReadBlockWord(stream.data()), 8u) << what;
    EXPECT_EQ(std::string(stream.begin() + 4, stream.begin() + 8), coding) << what;
    if (coding == "NONE")
        return Bytes(stream.begin() + 8, stream.end());
    // The length word and the block must fill the rest of the stream exactly: 12 bytes of header
    // plus n.
    const DWORD n = TKX_ReadBlockWord(stream.data() + 8);
    EXPECT_EQ(stream.size(), 12u + n) << what;
    std::unique_ptr<ZCodec> codec;
    // Any coding other than "NONE" and "QDLg" is taken for the LZ77 one, which holds as the
    // callers pass just the three names of the test.
    if (coding == "QDLg")
        codec = std::make_unique<ZCodecLzh>();
    else
        codec = std::make_unique<ZCodecLZ77>();
    // The size of the plain record comes from the block itself, so the output buffer is made to
    // fit before unpacking.
    Bytes plain(codec->UnpackedSize(stream.data() + 12));
    EXPECT_EQ(codec->Decompress(stream.data() + 12, n, plain.data()), 0) << what;
    return plain;
}

// The pictures a fixture course carries, by cel name.
std::map<std::string, std::pair<int, std::vector<uint8_t>>> ExpectedCels(const FixtureCourse& course)
{
    // Each value is the width and the pixels; the height follows as the pixel count divided by the
    // width.
    std::map<std::string, std::pair<int, std::vector<uint8_t>>> cels;
    auto add = [&](const std::string& name, const ChunkPicture& p) { cels[name] = {p.width, p.pixels}; };
    add("__Preview", course.courseInfoPicture);
    add("__Designer", course.designerPicture);
    add("__CourseOverhead", course.overheadPicture);
    for (size_t h = 0; h < course.holes.size(); ++h) {
        char name[32];
        // The vector counts from 0 and the cel names from 1, so holes[0] belongs to
        // "__HoleOverhead01".
        std::snprintf(name, sizeof name, "__HoleOverhead%02d", static_cast<int>(h + 1));
        add(name, course.holes[h].overhead);
    }
    if (course.custom)
        for (const auto& [name, pcx] : course.custom->pictures) {
            // The copy is cut, or filled up with zeros, to width times height, as the cel's
            // decoded picture has exactly that many pixels.
            std::vector<uint8_t> pixels(pcx.pixels);
            pixels.resize(size_t(pcx.width) * size_t(pcx.height));
            cels[name] = {pcx.width, pixels};
        }
    return cels;
}

// Holds a log capture whose temporary folder is also the working folder. The INI log category is
// captured as well, as one test counts a line written to it.
class CourseConversion : public ::testing::Test, protected LogCapture {
protected:
    CourseConversion()
        : LogCapture({.showTag = false, .useAsTempFolder = true, .categories = {{&GUID_LogINI, "INI", 3}}})
    {
        // The source courses get a folder of their own, so that Leftovers can tell them from what
        // a conversion leaves behind.
        std::filesystem::create_directory(dir / "src");
    }
    // Writes the course and gives the path of its course file.
    std::string Source(const FixtureCourse& course) { return WriteFixtureCourse(dir / "src", course); }
    // What the folder holds beside the source courses and the log: the destinations and any
    // temporary file left behind.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            const std::string n = e.path().filename().string();
            // The two scripts are written by the tests themselves and are not traces of a
            // conversion.
            if (n != "src" && n != "test.log" && n != "dump.py" && n != "cels.py")
                names.push_back(n);
        }
        // A directory iterator promises no order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Converts one fixture with each coding and reads the results back three ways: element names by
// two outside tools, records by the model's own readers, and values against the fixture. The
// coding concerns only the hole streams, so the other checks are the same in each round.
TEST_F(CourseConversion, EveryStreamIsThereAndParsesBackToTheFixtureForEachCoding)
{
    const FixtureCourse course = SampleCourse(3, true);
    const std::string source = Source(course);
    ZFilePath sourcePath;
    sourcePath.SetPath(source.c_str());
    // One store serves all three conversions, so this also checks that reading a course leaves the
    // store fit for another pass.
    ECourseStoreManagerKelm store(sourcePath);
    const auto cels = ExpectedCels(course);

    const char* codings[] = {"NONE", "QDLg", "QDL1"};
    for (int index = 0; index < 3; ++index) {
        const std::string coding = codings[index];
        SCOPED_TRACE(coding);
        const std::string destination = dir / ("Pine-" + coding + ".course");
        // The loop index is the coding index of the converter, so the order of the names above has
        // to follow it.
        const ConversionResult r = ConvertCourse(store, destination, index);
        ASSERT_TRUE(r.ok) << r.step << ": " << r.message;

        const Tree tree = ReadWithOlefile(dir, destination);
        // The list names storages as well as streams. Together with the cels and the holes added
        // below it is complete, so an unexpected element fails the test as surely as a missing
        // one.
        std::vector<std::string> expected = {"Golf Info", "VersionInfo", "Golf Catalog Object2D", "Golf Catalog Terrain",
                                             "Overhead Hole Points", "Cels/", "Golf 2D Objects/", "Golf 2D Objects/Oak1.pcx",
                                             "Golf 2D Objects/Rock1.pcx", "Waves/", "Waves/Birds.wav"};
        for (const auto& [name, cel] : cels)
            expected.push_back("Cels/" + name);
        for (int h = 1; h <= 3; ++h) {
            const std::string storage = static_cast<const char*>(EFileCourse::GetHoleStorageName(h));
            for (const char* s : {"/", "/Parts", "/Terrain"})
                expected.push_back(storage + s);
        }
        // Plain string order is what the map and the sorted gsf list have too.
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> seen;
        for (const auto& [path, bytes] : tree)
            seen.push_back(path);
        // The two tools read the file independently, so a directory that only one of them
        // understands shows up here.
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(ListWithGsf(destination), expected);

        EPartCourseInfo info;
        LoadBytes(tree.at("Golf Info"), "Golf Info", [&](CArchive& ar) { info.SerializeHMO(ar); });
        ExpectCourseInfo(info, course.info);

        std::unique_ptr<CObject> version;
        // This stream was stored as an object with its class, so it is loaded through ReadObject.
        // The new object belongs to the caller, and the unique_ptr deletes it.
        LoadBytes(tree.at("VersionInfo"), "VersionInfo", [&](CArchive& ar) { version.reset(ar.ReadObject(RUNTIME_CLASS(ZVersionInfo))); });
        auto* v = static_cast<ZVersionInfo*>(version.get());
        ASSERT_TRUE(v);
        EXPECT_EQ(v->m_nFirstNumber, 277u);
        EXPECT_EQ(v->m_nSecondNumber, 8u);
        EXPECT_STREQ(v->m_strDescription, "Corvane Heronmoor Open Course Star Format");
        EXPECT_FALSE(v->m_strNotice.IsEmpty());
        EXPECT_EQ(v->m_formatId.Data1, 0x39137544u);
        EXPECT_EQ(v->m_formatId.Data4[7], 0xC5);
        // The file ID repeats every four bytes, low byte first: for i = 5 the shift is 8, which
        // gives the ID's second byte again.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(v->m_extra[i], BYTE(*course.info.fileID >> (8 * (i % 4)))) << i;

        // The object catalog changes its type numbers on the way, the fixture's 1 becoming 0 and
        // any other type 1. The texture catalog keeps its types, hence the flag.
        for (const auto& [stream, entries, remapped] :
             {std::tuple{"Golf Catalog Object2D", course.objects, true}, std::tuple{"Golf Catalog Terrain", course.textures, false}}) {
            ECourseCatalog catalog;
            LoadBytes(tree.at(stream), stream, [&](CArchive& ar) { catalog.SerializeHMO(ar); });
            // The size is asserted, not just expected, because the loop indexes the fixture's
            // entries by the catalog's size.
            ASSERT_EQ(catalog.GetSize(), static_cast<int>(entries.size()));
            for (int i = 0; i < catalog.GetSize(); ++i) {
                const int t = entries[size_t(i)].type;
                EXPECT_EQ(catalog.GetAt(i).type, remapped ? (t == 1 ? 0 : 1) : t) << stream << i;
                EXPECT_STREQ(catalog.GetAt(i).name, entries[size_t(i)].name.c_str());
            }
        }

        EOverheadHolePoints points;
        LoadBytes(tree.at("Overhead Hole Points"), "points", [&](CArchive& ar) { points.SerializeHMO(ar); });
        // Hole index 2 is the third hole. Each hole has four points of two values, so its values
        // start at 2 * 8 = 16, and the point p = 3 is at 22 and 23.
        for (int p = 0; p < 4; ++p) {
            EXPECT_DOUBLE_EQ(points.GetHole(2)[p].x, course.holePoints[size_t(2 * 8 + p * 2)]);
            EXPECT_DOUBLE_EQ(points.GetHole(2)[p].y, course.holePoints[size_t(2 * 8 + p * 2 + 1)]);
        }

        // The map also holds the custom pictures, so course, hole and custom cels all go through
        // the same checks.
        for (const auto& [name, cel] : cels) {
            SCOPED_TRACE(name);
            std::unique_ptr<CObject> loaded;
            LoadBytes(tree.at("Cels/" + name), name, [&](CArchive& ar) { loaded.reset(ar.ReadObject(RUNTIME_CLASS(ZCelSpec))); });
            auto* spec = static_cast<ZCelSpec*>(loaded.get());
            // Everything below uses the description and its image, so the test stops here when
            // either is missing.
            ASSERT_TRUE(spec && spec->m_pImage);
            EXPECT_STREQ(spec->m_spec.m_strName, name.c_str());
            EXPECT_STREQ(spec->m_spec.m_strStorage, "Cels");
            // The right edge of the source rectangle equals the picture's width, so the cel shows
            // the picture to its last column.
            EXPECT_EQ(spec->m_rcSource.right, cel.first);
            EXPECT_EQ(spec->m_nBitCount, 8);
            ZDIB dib;
            // ToDIB gives 0 on success. The picture is taken back out of the stored bitmap file,
            // so this checks the whole way from the fixture's pixels and back.
            ASSERT_EQ(spec->m_pImage->ToDIB(dib), 0);
            EXPECT_EQ(dib.GetWidth(), cel.first);
            // EXPECT_TRUE on the comparison keeps a failure from printing whole pictures.
            EXPECT_TRUE(DibPixels(dib) == cel.second);
        }

        for (int h = 1; h <= 3; ++h) {
            SCOPED_TRACE(h);
            const std::string storage = static_cast<const char*>(EFileCourse::GetHoleStorageName(h));
            // Decode has already checked the record's version word, coding name and length, so
            // only the plain record is left to read.
            const Bytes parts = Decode(tree.at(storage + "/Parts"), coding, "Parts");
            EPartHole hole;
            LoadBytes(parts, "Parts", [&](CArchive& ar) { hole.SerializeHMO(ar); });
            ExpectHole(hole, course.holes[size_t(h - 1)].part);
            // The record is the one the store's hole stores.
            EPartHole read;
            // The hole is read from the source once more and put into memory. Comparing all bytes
            // also covers fields that ExpectHole may not look at.
            store.GetHolePart(h, read);
            ZByteBuffer image;
            EFileCourse::SerializeToMemory(image, read);
            EXPECT_TRUE(parts == Bytes(image.GetData(), image.GetData() + image.GetSize()));

            const Bytes samples = Decode(tree.at(storage + "/Terrain"), coding, "Terrain");
            EHoleTerrain terrain;
            LoadBytes(samples, "Terrain", [&](CArchive& ar) { terrain.Serialize(ar); });
            // The comparison runs over the fixture's sample count, while LoadBytes has already
            // made sure that the terrain used up its whole record.
            const std::vector<uint16_t> want = FixtureTerrain(h);
            EXPECT_TRUE(std::equal(want.begin(), want.end(), terrain.GetData()));
        }

        // Each entry is the object's stream name, its number of views and its type; the name
        // inside the record must be the same as the stream's.
        for (const auto& [name, views, type] : {std::tuple{"Oak1.pcx", 3, 1}, std::tuple{"Rock1.pcx", 1, 3}}) {
            ECustomObject2D object;
            LoadBytes(tree.at(std::string("Golf 2D Objects/") + name), name, [&](CArchive& ar) { object.SerializeHMO(ar); });
            EXPECT_STREQ(object.m_strName, name);
            EXPECT_EQ(object.m_nViewCount, views);
            EXPECT_EQ(object.m_nType, type);
            EXPECT_EQ(object.m_nLastWord, 1u);
        }
        // A sound is stored as it is, without header or coding, so the stream must equal the wave
        // file byte for byte.
        EXPECT_TRUE(tree.at("Waves/Birds.wav") == WavBytes(2000));
    }
    // Nothing but the three destinations is left in the temporary folder.
    EXPECT_EQ(Leftovers(), (std::vector<std::string>{"Pine-NONE.course", "Pine-QDL1.course", "Pine-QDLg.course"}));
}

// Checks the pictures with a decoder that shares no code with the writer. The model's own reader
// could undo a mistake that its writer made in the same way.
TEST_F(CourseConversion, CelPicturesDecodeInPillowToTheFixturePixels)
{
    const FixtureCourse course = SampleCourse(3, true);
    const std::string destination = dir / "Pine.course";
    // Index 1 codes the holes only; the cels are written the same way for every coding.
    const ConversionResult r = ConvertCourseFile(Source(course), destination, 1);
    ASSERT_TRUE(r.ok) << r.message;
    WriteFile(dir / "cels.py", std::string(kPillowCels));
    int status = -1;
    const std::string out = RunCommand(std::string(DebianPython()) + " '" + (dir / "cels.py") + "' '" + destination + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    auto cels = ExpectedCels(course);
    std::istringstream lines(out);
    std::string name, mode, hex;
    int width = 0, height = 0, seen = 0;
    // The script prints five fields separated by spaces, so this reading works only while no cel
    // name of the fixture contains a space.
    while (lines >> name >> width >> height >> mode >> hex) {
        SCOPED_TRACE(name);
        // The name must be known before at() is used on it, and a cel that the fixture does not
        // have fails here.
        ASSERT_EQ(cels.count(name), 1u);
        const auto& [w, pixels] = cels.at(name);
        EXPECT_EQ(width, w);
        EXPECT_EQ(size_t(width) * size_t(height), pixels.size());
        // "P" is Pillow's mode for palette pictures, where each pixel is one byte, an index into
        // the palette.
        EXPECT_EQ(mode, "P");
        std::string want;
        char byte[3];
        // Builds the text that Python's hex() gives, two lower-case digits for each byte: the
        // pixel 10 becomes "0a".
        for (uint8_t p : pixels) {
            std::snprintf(byte, sizeof byte, "%02x", p);
            want += byte;
        }
        EXPECT_EQ(hex, want);
        ++seen;
    }
    // The loop also ends early on a line it cannot read; the count catches that as well as cels
    // that are missing.
    EXPECT_EQ(seen, static_cast<int>(cels.size()));
}

// Shows that a conversion depends on nothing but its source, apart from the identifier that is
// made anew. A field left unset or a time stamp in a stream would show up here.
TEST_F(CourseConversion, ConvertingTwiceDiffersOnlyInTheNewFileIdentifier)
{
    const std::string source = Source(SampleCourse(3, true));
    ASSERT_TRUE(ConvertCourseFile(source, dir / "a.course", 1).ok);
    ASSERT_TRUE(ConvertCourseFile(source, dir / "b.course", 1).ok);
    const Tree a = ReadWithOlefile(dir, dir / "a.course"), b = ReadWithOlefile(dir, dir / "b.course");
    // Equal sizes, together with finding each path of the first tree in the second, mean that both
    // files have the same elements.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [path, bytes] : a) {
        SCOPED_TRACE(path);
        ASSERT_EQ(b.count(path), 1u);
        const Bytes& other = b.at(path);
        // The sizes must agree before the ranges below are compared, as those reads of the other
        // stream go by this one's length.
        ASSERT_EQ(bytes.size(), other.size());
        if (path != "VersionInfo") {
            EXPECT_TRUE(bytes == other);
            continue;
        }
        // The file identifier is the 16 bytes before the extra block that ends the record.
        const size_t id = bytes.size() - 32;
        // In a record of 200 bytes the identifier is at 168 to 183 and the extra block at 184 to
        // 199. The parts before and after the identifier must agree, and the identifier itself
        // must not.
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + long(id), other.begin()));
        EXPECT_FALSE(std::equal(bytes.begin() + long(id), bytes.begin() + long(id + 16), other.begin() + long(id)));
        EXPECT_TRUE(std::equal(bytes.begin() + long(id + 16), bytes.end(), other.begin() + long(id + 16)));
    }
    // Converting again onto an existing destination replaces it.
    std::filesystem::resize_file(dir / "b.course", 100);
    // What is left of the old file is shorter than the 512-byte header of a compound file, so the
    // conversion succeeds only if it does not need to read it.
    ASSERT_TRUE(ConvertCourseFile(source, dir / "b.course", 1).ok);
    EXPECT_EQ(ReadWithOlefile(dir, dir / "b.course").size(), a.size());
}

// Index 5 lies outside the three codings. The conversion still succeeds, so the log line and the
// coding name in the streams are what show the fallback.
TEST_F(CourseConversion, AnUnknownCodingIndexWritesUncodedHoleDataAndSaysSo)
{
    const std::string destination = dir / "Pine.course";
    ASSERT_TRUE(ConvertCourseFile(Source(SampleCourse(1, false)), destination, 5).ok);
    // The line has to come exactly once in a conversion, not once for each hole or stream.
    EXPECT_EQ(Count("ERROR: An unknown compression format was specified. Disabling compression.\n"), 1);
    const Tree tree = ReadWithOlefile(dir, destination);
    // The coding name is in bytes 4 to 7 of the stream, behind the version word.
    for (const char* stream : {"Golf Hole01/Parts", "Golf Hole01/Terrain"})
        EXPECT_EQ(std::string(tree.at(stream).begin() + 4, tree.at(stream).begin() + 8), "NONE") << stream;
}

// A custom picture is optional, unlike a course picture: its loss costs one cel and one log line,
// and the conversion goes on.
TEST_F(CourseConversion, ACustomPictureThatHasGoneIsLeftOut)
{
    const FixtureCourse course = SampleCourse(1, true);
    ZFilePath path;
    path.SetPath(Source(course).c_str());
    ECourseStoreManagerKelm store(path);
    // The file is removed after the store has been constructed, so the picture disappears between
    // opening the course and writing it.
    std::filesystem::remove(dir / "src/Oak2.pcx");
    const std::string destination = dir / "Pine.course";
    ASSERT_TRUE(ConvertCourse(store, destination, 1).ok);
    const Tree tree = ReadWithOlefile(dir, destination);
    EXPECT_EQ(tree.count("Cels/Oak2.pcx"), 0u);
    // The next picture of the same object must still be there, which shows that a failed image
    // does not end the loop over the images.
    EXPECT_EQ(tree.count("Cels/Oak3.pcx"), 1u);
    EXPECT_EQ(Count("LoadImageFileAsDIB: Image file 'Oak2.pcx' was not found.\n"), 1);
}

// The source is sound here; the missing parent folder "absent" is what stops the conversion.
TEST_F(CourseConversion, ADestinationThatCannotBeMadeIsReportedAndLeavesNoTemporaryFile)
{
    const ConversionResult r = ConvertCourseFile(Source(SampleCourse(1, false)), dir / "absent/Pine.course", 1);
    EXPECT_FALSE(r.ok);
    // The step tells where the conversion stopped, so a failure while opening or reading the
    // source would not pass for this one.
    EXPECT_EQ(r.step, "destination");
    EXPECT_EQ(r.exceptionClass, "COleException");
    EXPECT_TRUE(Leftovers().empty());
}

// Runs one conversion for each kind of damage and checks the step, the exception's class and a
// part of its message. The destination folder must then hold neither a finished nor a temporary
// file.
TEST_F(CourseConversion, ADamagedCourseGivesItsErrorAndNoDestination)
{
    // Makes an editor that cuts the named value of a hole file in half. It returns a function
    // because the fixture applies the edit later, while it writes the file.
    auto cutValue = [](const char* name) {
        return [name](Chunk& r) {
            Chunk& value = *r.Find("Hole")->Find(name);
            // The value is coded first and cut afterwards, so the block starts correctly and ends
            // too soon.
            ChunkBytes block = QdlgBlock(value.value);
            block.resize(block.size() / 2);
            value = Value(name, block, 0x80);
        };
    };
    struct Case {
        // The name only labels the case in failure messages; the function changes the fixture
        // before any file is written.
        const char* name;
        std::function<void(FixtureCourse&)> damage;
        const char* step;
        const char* className;
        const char* message;  // a part of the message
    } cases[] = {
        {"bad header", [](FixtureCourse& c) { c.headerWord = 7; }, "open", "ECourseFileException", "is not a course file"},
        {"wrong version", [](FixtureCourse& c) { c.fileVersion = 260; }, "open", "ECourseFileException", "is of format version 260"},
        {"missing hole file", [](FixtureCourse& c) { c.holes[1].write = false; }, "write", "ECourseFileException",
         "Hole 2 cannot be read: the hole file '"},
        {"truncated coded hole data", [&](FixtureCourse& c) { c.holes[2].edit = cutValue("HoleData"); }, "write",
         "ECourseFileException", "has hole data (\"HoleData\") that is empty or cannot be decoded."},
        {"truncated coded terrain", [&](FixtureCourse& c) { c.holes[0].edit = cutValue("Samples"); }, "write",
         "ECourseFileException", "has a terrain (\"Samples\") that is empty or cannot be decoded."},
        {"corrupt coded terrain",
         [](FixtureCourse& c) {
             // The block keeps its length and its first four bytes, so this case tests damaged
             // content and not a short block.
             c.holes[1].edit = [](Chunk& r) {
                 Chunk& s = *r.Find("Hole")->Find("Samples");
                 ChunkBytes block = QdlgBlock(s.value);
                 // Every second byte from index 4 on is changed, for example 10 to 71. No byte
                 // value is left as it was by times 7 plus 1 in eight bits, so each byte touched
                 // really differs.
                 for (size_t i = 4; i < block.size(); i += 2)
                     block[i] = static_cast<uint8_t>(block[i] * 7 + 1);
                 s = Value("Samples", block, 0x80);
             };
         },
         "write", "ECourseFileException", "has a terrain (\"Samples\") that is empty or cannot be decoded."},
        {"missing catalog", [](FixtureCourse& c) { c.fileNames.reset(); }, "write", "ECourseFileException",
         "has no file-name table (\"FilenameLookup\"), so its object catalog cannot be read."},
        {"missing hole overhead",
         [](FixtureCourse& c) { c.holes[0].edit = [](Chunk& r) { r.Find("Hole")->Find("Overhead_640")->name = "x"; }; }, "write",
         "ECourseFileException", "has no overhead picture (\"Overhead_640\")."},
        {"missing designer picture",
         [](FixtureCourse& c) {
             // Renaming the chunk to "x" hides it from a search by name while the rest of the file
             // stays as it was.
             c.edit = [](Chunk& r) { r.Find("CourseTree")->Find("Course")->Find("DsgnInfoBitmap")->name = "x"; };
         },
         "write", "ECourseFileException", "has no readable designer picture (\"DsgnInfoBitmap\")."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source folder is emptied for each case. Otherwise the hole file of an earlier case
        // would still be there when "missing hole file" leaves it out.
        std::filesystem::remove_all(dir / "src");
        std::filesystem::create_directory(dir / "src");
        // Each case starts from a new fixture, so no damage carries over to the next. Three holes
        // are needed, as the cases damage the holes at indexes 0 to 2.
        FixtureCourse course = SampleCourse(3, false);
        c.damage(course);
        const std::string destination = dir / "Pine.course";
        const ConversionResult r = ConvertCourseFile(Source(course), destination, 1);
        EXPECT_FALSE(r.ok);
        // A bad header or version is found on opening; the other kinds of damage come to light
        // only during writing, when part of the destination may already exist.
        EXPECT_EQ(r.step, c.step);
        EXPECT_EQ(r.exceptionClass, c.className);
        // Only a part is compared, because the full message also contains paths of the temporary
        // folder.
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
    }
}

}  // namespace
