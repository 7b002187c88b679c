// EPartHole: defaults, golden newer records, older records read field by field with their parts
// put in order, and damaged older and newer records.
#include "course/parts/EPartHole.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KelmHoleRecords.h"
#include "RecordBytes.h"
#include "course/parts/EPartArea.h"
#include "course/parts/EPartFactory.h"
#include "course/parts/EPartObject2D.h"
#include "course/parts/EPartPoint.h"
#include "course/parts/EPartSound.h"
#include "foundation/log/tests/support/TKXLogCapture.h"

using namespace tkx::test;

namespace {

// Checks EPartHole against plain descriptions of a hole. A KelmHole is turned into bytes by
// NewerHole or KelmHoleRecord, loaded into a model and compared field by field by ExpectHole; Fill
// goes the other way, for storing. Damaged records run from tables through RunDamaged, which
// checks the exception passed on, the surviving part types and the logged lines. The nesting test
// builds holes inside holes and measures how deep the loaded chain goes. The text here has to
// match the message LoadPartsHMO logs.
const char kBadData[] = "EPartHole::SerializeHMO: Reading bad course data";

RecordImage Image(const KelmBytes& b) { return RecordImage(b.begin(), b.end()); }

// The newer header rows, written from the record table.
void NewerHeader(RecordBytes& r, const KelmHoleHeader& h)
{
    // Written apart from SerializeHeaderFields, so a row moved or widened there shows up as a byte
    // difference. The four skipped bytes of the older form are left out.
    r.U8(h.firstByte).Point(h.firstPoint.x, h.firstPoint.y).F64(h.firstDouble);
    for (int i = 0; i < 4; ++i)
        r.U16(h.setWords[i]).U8(h.setBytes[i]).Point(h.setPoints[i].x, h.setPoints[i].y);
    r.U8(h.secondByte).U8(h.pairByte1).U8(h.pairByte2).F64(h.pairDouble);
    for (const KelmPoint& p : h.threePoints)
        r.Point(p.x, p.y);
    r.U32(h.firstWord);
    for (uint8_t b : h.byteMap)
        r.U8(b);
    for (uint8_t b : h.fiveBytes)
        r.U8(b);
    // An empty string takes one byte, so the default header comes to 237 bytes: 25 up to the first
    // double, 76 for the sets, 59 up to the three points, 33 from the first word to the last
    // single byte and 44 for the rest.
    r.Str(h.pairString1).Str(h.pairString2);
    for (uint8_t b : h.threeBytes)
        r.U8(b);
    r.U8(h.loneByte).U8(h.lastByte1).U8(h.lastByte2);
    r.Point(h.lastPoint.x, h.lastPoint.y).F64(h.lastDouble);
    for (uint32_t w : h.lastWords)
        r.U32(w);
}

// The newer hole record: version, EPart part, header, count, then the given part bytes.
RecordImage NewerHole(const KelmHole& h, uint32_t count, const RecordImage& parts = {})
{
    RecordBytes r;
    // The first 8 is the hole's own version word, the second that of the EPart part, which writes
    // its version again.
    r.U32(8).U32(8).Rect(h.bounds.left, h.bounds.top, h.bounds.right, h.bounds.bottom).Str(h.name);
    NewerHeader(r, h.header);
    // The count is a parameter of its own and need not match the parts, which lets the damaged
    // cases claim too many.
    r.U32(count).Raw(parts);
    return r.bytes;
}

// A hole whose every header field differs from its default (set bytes all alike).
KelmHole Filled()
{
    KelmHole hole;
    hole.bounds = {1, 2, 3, 4};
    hole.name = "Hole 7";
    KelmHoleHeader& x = hole.header;
    x.firstByte = 1;
    x.firstPoint = {2.5, 3.5};
    x.firstDouble = 4.25;
    for (int i = 0; i < 4; ++i) {
        x.setWords[i] = static_cast<uint16_t>(0x100 + i);
        // Loading overwrites bytes 1 to 3 with byte 0, so unequal values here would make a record
        // that is loaded and stored again differ from the first one.
        x.setBytes[i] = 9;
        x.setPoints[i] = {10.0 + i, 20.0 + i};
    }
    x.secondByte = 5;
    x.pairByte1 = 6;
    x.pairByte2 = 7;
    x.pairDouble = 8.5;
    for (int i = 0; i < 3; ++i)
        x.threePoints[i] = {30.0 + 2 * i, 31.0 + 2 * i};
    x.firstWord = 0x01020304;
    for (int i = 0; i < 16; ++i)
        x.byteMap[i] = static_cast<uint8_t>(15 - i);
    for (int i = 0; i < 5; ++i)
        x.fiveBytes[i] = static_cast<uint8_t>(11 + i);
    x.pairString1 = "Sky A";
    x.pairString2 = "Horizon B";
    x.threeBytes[0] = 1;
    x.threeBytes[1] = 2;
    x.threeBytes[2] = 3;
    x.loneByte = 16;
    x.lastByte1 = 17;
    x.lastByte2 = 18;
    // Nonzero filler for the four bytes that only the older header has. If the reader did not step
    // over exactly four, the last point and the fields after it would come out shifted.
    const uint8_t skipped[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    std::copy(skipped, skipped + 4, x.skipped);
    x.lastPoint = {40, 41};
    x.lastDouble = 42.5;
    for (int i = 0; i < 5; ++i)
        x.lastWords[i] = 50u + i;
    return hole;
}

// Sets the model's EPart part and header from a description.
void Fill(EPartHole& hole, const KelmHole& d)
{
    hole.m_rcBounds = {d.bounds.left, d.bounds.top, d.bounds.right, d.bounds.bottom};
    hole.m_strName = d.name.c_str();
    const KelmHoleHeader& x = d.header;
    hole.m_nFirstByte = x.firstByte;
    hole.m_ptFirst = {x.firstPoint.x, x.firstPoint.y};
    hole.m_dFirst = x.firstDouble;
    for (int i = 0; i < 4; ++i) {
        hole.m_nSetWords[i] = x.setWords[i];
        hole.m_nSetBytes[i] = x.setBytes[i];
        hole.m_ptSets[i] = {x.setPoints[i].x, x.setPoints[i].y};
    }
    hole.m_nSecondByte = x.secondByte;
    hole.m_nPairByte1 = x.pairByte1;
    hole.m_nPairByte2 = x.pairByte2;
    hole.m_dPairDouble = x.pairDouble;
    for (int i = 0; i < 3; ++i)
        hole.m_ptThree[i] = {x.threePoints[i].x, x.threePoints[i].y};
    hole.m_nFirstWord = x.firstWord;
    std::copy(x.byteMap, x.byteMap + 16, hole.m_nByteMap);
    std::copy(x.fiveBytes, x.fiveBytes + 5, hole.m_nFiveBytes);
    hole.m_strPair1 = x.pairString1.c_str();
    hole.m_strPair2 = x.pairString2.c_str();
    std::copy(x.threeBytes, x.threeBytes + 3, hole.m_nThreeBytes);
    hole.m_nLoneByte = x.loneByte;
    hole.m_nLastByte1 = x.lastByte1;
    hole.m_nLastByte2 = x.lastByte2;
    hole.m_ptLast = {x.lastPoint.x, x.lastPoint.y};
    hole.m_dLast = x.lastDouble;
    std::copy(x.lastWords, x.lastWords + 5, hole.m_nLastWords);
}

// Every field of the model against the description; set bytes all take set byte 0.
void ExpectHole(const EPartHole& hole, const KelmHole& d)
{
    EXPECT_EQ(hole.m_rcBounds.left, d.bounds.left);
    EXPECT_EQ(hole.m_rcBounds.top, d.bounds.top);
    EXPECT_EQ(hole.m_rcBounds.right, d.bounds.right);
    EXPECT_EQ(hole.m_rcBounds.bottom, d.bounds.bottom);
    EXPECT_EQ(std::string(hole.m_strName), d.name);
    const KelmHoleHeader& x = d.header;
    EXPECT_EQ(hole.m_nFirstByte, x.firstByte);
    EXPECT_EQ(hole.m_ptFirst.x, x.firstPoint.x);
    EXPECT_EQ(hole.m_ptFirst.y, x.firstPoint.y);
    EXPECT_EQ(hole.m_dFirst, x.firstDouble);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hole.m_nSetWords[i], x.setWords[i]) << i;
        EXPECT_EQ(hole.m_nSetBytes[i], x.setBytes[0]) << i;
        EXPECT_EQ(hole.m_ptSets[i].x, x.setPoints[i].x) << i;
        EXPECT_EQ(hole.m_ptSets[i].y, x.setPoints[i].y) << i;
    }
    EXPECT_EQ(hole.m_nSecondByte, x.secondByte);
    EXPECT_EQ(hole.m_nPairByte1, x.pairByte1);
    EXPECT_EQ(hole.m_nPairByte2, x.pairByte2);
    EXPECT_EQ(hole.m_dPairDouble, x.pairDouble);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hole.m_ptThree[i].x, x.threePoints[i].x) << i;
        EXPECT_EQ(hole.m_ptThree[i].y, x.threePoints[i].y) << i;
    }
    EXPECT_EQ(hole.m_nFirstWord, x.firstWord);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(hole.m_nByteMap[i], x.byteMap[i]) << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(hole.m_nFiveBytes[i], x.fiveBytes[i]) << i;
    EXPECT_EQ(std::string(hole.m_strPair1), x.pairString1);
    EXPECT_EQ(std::string(hole.m_strPair2), x.pairString2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(hole.m_nThreeBytes[i], x.threeBytes[i]) << i;
    EXPECT_EQ(hole.m_nLoneByte, x.loneByte);
    EXPECT_EQ(hole.m_nLastByte1, x.lastByte1);
    EXPECT_EQ(hole.m_nLastByte2, x.lastByte2);
    EXPECT_EQ(hole.m_ptLast.x, x.lastPoint.x);
    EXPECT_EQ(hole.m_ptLast.y, x.lastPoint.y);
    EXPECT_EQ(hole.m_dLast, x.lastDouble);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(hole.m_nLastWords[i], x.lastWords[i]) << i;
}

std::vector<WORD> Types(const EPartHole& hole)
{
    std::vector<WORD> out;
    for (POSITION pos = hole.GetParts().GetHeadPosition(); pos;)
        out.push_back(hole.GetParts().GetNextPart(pos)->GetType());
    return out;
}

RecordImage PartBytes(EPart& part)
{
    // The type word comes first because StoreParts writes it outside the part's own record.
    RecordImage out = RecordBytes().U16(part.GetType()).bytes;
    const RecordImage record = StoreRecord([&](CArchive& ar) { part.SerializeHMO(ar); });
    out.insert(out.end(), record.begin(), record.end());
    return out;
}

RecordImage Join(std::initializer_list<RecordImage> pieces)
{
    RecordImage out;
    for (const RecordImage& p : pieces)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(EPartHole, Defaults)
{
    const EPartHole hole;
    EXPECT_EQ(hole.GetType(), 16);
    // 640 yards of 0.9144 are 585.216, less 1.0; 212 yards are 193.8528, less 1.0.
    EXPECT_NEAR(hole.m_rcBounds.right, 584.216, 1e-9);
    EXPECT_NEAR(hole.m_rcBounds.bottom, 192.8528, 1e-9);
    EXPECT_EQ(hole.m_rcBounds.left, 0);
    EXPECT_EQ(hole.m_rcBounds.top, 0);
    // Compares the box exactly, unlike the two checks above with their 1e-9, so the way the
    // constructor adds up the yards matters down to the last bit.
    ExpectHole(hole, KelmHole{});
    EXPECT_EQ(hole.m_nPartCount, 0u);
    EXPECT_TRUE(hole.GetParts().IsEmpty());
    EXPECT_EQ(hole.GetBorder().GetRect().right, 592);
    EXPECT_EQ(hole.GetBorder().GetPolygon(3).GetSize(), 4);
}

TEST(EPartHole, DefaultNewerRecordGoldenBytesAndRoundTrip)
{
    EPartHole hole;
    const RecordImage stored = StoreRecord([&](CArchive& ar) { hole.SerializeHMO(ar); });
    // 4 version + (4 + 32 + 1) EPart part + 237 header + 4 count.
    EXPECT_EQ(stored.size(), 282u);
    EXPECT_EQ(stored, NewerHole(KelmHole{}, 0));
    // Serialize forwards to the newer form, so the bytes are the same; SerializeKelm writes
    // nothing when storing.
    EXPECT_EQ(StoreRecord([&](CArchive& ar) { hole.Serialize(ar); }), stored);
    EXPECT_TRUE(StoreRecord([&](CArchive& ar) { hole.SerializeKelm(ar); }).empty());

    EPartHole back;
    EXPECT_EQ(LoadRecord(stored, [&](CArchive& ar) { back.SerializeHMO(ar); }), 0u);
    ExpectHole(back, KelmHole{});
    EXPECT_EQ(back.m_nPartCount, 0u);
    EXPECT_TRUE(back.GetParts().IsEmpty());
    // Valid even with no parts: CachePositions sets the flag after its walk, so the flag does not
    // say that an area or object was found.
    EXPECT_TRUE(back.GetParts().IsCacheValid());

    // The header alone: the record without its count and parts.
    const RecordImage header = StoreRecord([&](CArchive& ar) { hole.SerializeHeader(ar); });
    EXPECT_EQ(header, RecordImage(stored.begin(), stored.end() - 4));
    EXPECT_EQ(StoreRecord([&](CArchive& ar) { hole.SerializeHeaderHMO(ar); }), header);
}

TEST(EPartHole, NewerRecordWithPartsGoldenBytesAndRoundTrip)
{
    const KelmHole d = Filled();
    EPartHole hole;
    Fill(hole, d);
    // Not deleted here: AddTail hands the four parts to the hole, whose destructor deletes them.
    // The pointers stay good for the PartBytes calls below.
    auto* area = new EPartArea;
    area->m_polyControl.SetSize(3);
    area->m_polyControl[0] = {0, 0};
    area->m_polyControl[1] = {2, 0};
    area->m_polyControl[2] = {0, 2};
    // The polygon's box is worked out first, since EPartArea::ComputeBounds takes it from there.
    area->m_polyControl.ComputeBounds();
    area->ComputeBounds();
    area->m_nLayer = 4;
    auto* object = new EPartObject2D;
    object->m_strName = "Elm";
    auto* point = new EPartPoint;
    point->m_ptPoint = {7, 8};
    auto* sound = new EPartSound;
    sound->m_strFileName = "crowd.wav";
    // Appended in descending type order, 8, 4, 2, 1, because AddTail does not sort.
    for (EPart* p : std::initializer_list<EPart*>{area, object, point, sound})
        hole.GetParts().AddTail(p);

    const RecordImage stored = StoreRecord([&](CArchive& ar) { hole.SerializeHMO(ar); });
    EXPECT_EQ(stored, NewerHole(d, 4, Join({PartBytes(*area), PartBytes(*object), PartBytes(*point), PartBytes(*sound)})));

    EPartHole back;
    EXPECT_EQ(LoadRecord(stored, [&](CArchive& ar) { back.SerializeHMO(ar); }), 0u);
    ExpectHole(back, d);
    EXPECT_EQ(back.m_nPartCount, 4u);
    EXPECT_EQ(Types(back), (std::vector<WORD>{8, 4, 2, 1}));
    EXPECT_EQ(back.GetParts().GetObjectCount(), 1u);
    EXPECT_EQ(back.GetParts().GetAreaCount(), 1u);
    EXPECT_TRUE(back.GetParts().IsCacheValid());
    EXPECT_EQ(back.GetParts().GetFirstArea(), back.GetParts().GetHeadPosition());
    EXPECT_EQ(back.GetParts().GetFirstObject(), back.GetParts().FindIndex(1));
    // A second store has to give the same bytes, so the outline rebuilt on loading must not reach
    // the record and no stored field may change.
    EXPECT_EQ(StoreRecord([&](CArchive& ar) { back.SerializeHMO(ar); }), stored);
}

TEST(EPartHole, SetBytesTakeSetByteZeroInBothForms)
{
    KelmHole d = Filled();
    // Byte 0 is 4 and byte 3 is 4 already, so only the 5 and the 3 between them can show that the
    // copy happened.
    const uint8_t bytes[4] = {4, 5, 3, 4};
    std::copy(bytes, bytes + 4, d.header.setBytes);
    EPartHole newer, older, header;
    LoadRecord(NewerHole(d, 0), [&](CArchive& ar) { newer.SerializeHMO(ar); });
    LoadRecord(Image(KelmHoleRecord(d)), [&](CArchive& ar) { older.SerializeKelm(ar); });
    LoadRecord(Image(KelmHoleRecord(d)), [&](CArchive& ar) { header.SerializeHeaderKelm(ar); });
    for (const EPartHole* h : {&newer, &older, &header})
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(h->m_nSetBytes[i], 4) << i;
    ExpectHole(older, d);
    ExpectHole(header, d);
}

TEST(EPartHole, OlderRecordReadsEveryFieldAndOrdersItsParts)
{
    KelmHole d = Filled();
    // The record has them as sound, point, area (1, 2, 8), the reverse of the list order, so
    // InsertOrdered puts each new part at the head.
    d.parts = {
        KelmSoundPart{{}, "Birds", {10, 10}, 1.0, 3, "", 0},
        KelmPointPart{{}, "Pin", {50, 60}},
        KelmAreaPart{{}, "Green", {{0, 0}, {0, 5}, {5, 5}, {5, 0}}, 2, 1, "g"},
    };
    // The "HoleData" value: the part type 16, then the record.
    EPartHole hole;
    WORD type = 0;
    EXPECT_EQ(LoadRecord(Image(KelmHoleData(d)), [&](CArchive& ar) {
                  // The type word is read here because SerializeKelm expects the archive to stand
                  // just after it, as NewPart leaves it.
                  ar >> type;
                  hole.SerializeKelm(ar);
              }),
              0u);
    EXPECT_EQ(type, 16);
    ExpectHole(hole, d);
    EXPECT_EQ(Types(hole), (std::vector<WORD>{8, 2, 1}));
    EXPECT_TRUE(hole.GetParts().IsCacheValid());
    EXPECT_EQ(hole.GetParts().GetAreaCount(), 1u);
    EXPECT_EQ(hole.m_nPartCount, 0u);  // the older record has no count

    const auto* area = static_cast<const EPartArea*>(hole.GetParts().GetPart(hole.GetParts().GetHeadPosition()));
    EXPECT_STREQ(area->m_strName, "Green");
    EXPECT_EQ(area->m_polyControl[0].x, 5);  // normalised
    EXPECT_EQ(area->m_rcBounds.right, 5);
    const auto* sound = static_cast<const EPartSound*>(hole.GetParts().GetPart(hole.GetParts().GetTailPosition()));
    EXPECT_EQ(sound->m_nSoundID, 3u);
    // The record says 1.0; loading replaces it with 50 yards, 50 x 0.9144.
    EXPECT_DOUBLE_EQ(sound->m_dRadius, 45.72);

    // Written with its parts as area, point, sound, each preceded by its type.
    EPartList& parts = hole.GetParts();
    const RecordImage stored = StoreRecord([&](CArchive& ar) { hole.SerializeHMO(ar); });
    EXPECT_EQ(stored, NewerHole(d, 3, Join({PartBytes(*parts.GetPart(parts.FindIndex(0))), PartBytes(*parts.GetPart(parts.FindIndex(1))),
                                            PartBytes(*parts.GetPart(parts.FindIndex(2)))})));
    // The size of a record with no part bytes is the offset of the first part; its type word 8 is
    // stored low byte first, as 8, 0.
    const size_t firstPart = NewerHole(d, 3).size();
    EXPECT_EQ(stored[firstPart], 8);
    EXPECT_EQ(stored[firstPart + 1], 0);
}

// A row of the damage tables. The older flag picks the loader, and the two treat damage in the
// part list differently: SerializeKelm ends the list silently, SerializeHMO logs and may go on.
struct Damaged {
    const char* what;
    bool older;
    RecordImage bytes;
    int throws;             // the cause of the exception passed on, -1 for none
    std::vector<WORD> types; // the parts loaded
    int logged;             // "Reading bad course data" lines
};

void RunDamaged(const std::vector<Damaged>& cases)
{
    LogCapture log({.showTag = false, .categories = {{&GUID_LogCourse, "Course", 3}}});
    for (const Damaged& c : cases) {
        // The rows share one capture, so it is emptied to count one row's lines.
        log.Clear();
        EPartHole hole;
        const int cause = LoadFailure(c.bytes, [&](CArchive& ar) { c.older ? hole.SerializeKelm(ar) : hole.SerializeHMO(ar); });
        EXPECT_EQ(cause, c.throws) << c.what;
        EXPECT_EQ(Types(hole), c.types) << c.what;
        EXPECT_EQ(log.Count(kBadData), c.logged) << c.what;
    }
}

TEST(EPartHole, DamagedOlderRecords)
{
    KelmHole base = Filled();
    // Made without parts, so cutting its last byte damages the header itself; that failure leaves
    // SerializeKelm because only the part list catches archive exceptions.
    const KelmBytes header = KelmHoleRecord(base);
    auto with = [&](std::vector<KelmPart> parts, KelmBytes trailing = {}) {
        KelmHole h = base;
        h.parts = std::move(parts);
        h.trailing = std::move(trailing);
        return Image(KelmHoleRecord(h));
    };
    const KelmPointPart point{{}, "p", {1, 1}};
    const KelmSoundPart sound{{}, "s", {1, 1}, 1, 5, "", 0};
    // The point's record without its type word, since KelmRawPart is given the type separately.
    const KelmBytes pointRecord = KelmPartRecord(point);
    // A failure in the part list, be it a bad type or missing bytes, ends it without a message, so
    // logged is 0 throughout. With the unknown type 32 the sound before it stays and the point
    // after it is not reached. The list is sorted, so sound then point loads as 2, 1.
    std::vector<Damaged> cases = {
        {"header cut short", true, Image(KelmBytes(header.begin(), header.end() - 1)), CArchiveException::endOfFile, {}, 0},
        {"no parts", true, with({}), -1, {}, 0},
        {"last part cut after its type word", true, with({sound, point}, {2, 0}), -1, {2, 1}, 0},
        {"last part cut inside its record", true, with({sound, KelmRawPart{2, KelmBytes(pointRecord.begin(), pointRecord.end() - 3)}}), -1, {1}, 0},
        {"one byte after the last part", true, with({point}, {2}), -1, {2}, 0},
        {"unknown type ends the list", true, with({sound, KelmRawPart{32, pointRecord}, point}), -1, {1}, 0},
        {"type 0 ends the list", true, with({point, KelmRawPart{0, pointRecord}, sound}), -1, {2}, 0},
        {"negative polygon count ends the list", true,
         with({point, KelmRawPart{8, RecordBytes().Rect(0, 0, 0, 0).U8(0).U32(0xFFFFFFFF).bytes}, sound}), -1, {2}, 0},
        {"polygon count beyond the data ends the list", true,
         with({point, KelmRawPart{8, RecordBytes().Rect(0, 0, 0, 0).U8(0).U32(1000).Point(1, 1).bytes}}), -1, {2}, 0},
    };
    RunDamaged(cases);
}

TEST(EPartHole, DamagedNewerRecords)
{
    const KelmHole d = Filled();
    EPartPoint pointPart;
    EPartSound soundPart;
    const RecordImage point = PartBytes(pointPart), sound = PartBytes(soundPart);
    // Ends with its 4-byte count, so cutting 4 bytes removes the count and cutting 5 also takes
    // the last header byte.
    const RecordImage noCount = NewerHole(d, 0);
    // Here a bad part costs itself and one log line, and reading goes on where the archive stands.
    // The types 32 and 0 have no record behind them, so the next two bytes are the sound's type
    // word and it loads. Running out of data ends the list after one line, even with a count of
    // 2^31 - 1.
    std::vector<Damaged> cases = {
        {"header cut short", false, RecordImage(noCount.begin(), noCount.end() - 5), CArchiveException::endOfFile, {}, 0},
        {"no count", false, RecordImage(noCount.begin(), noCount.end() - 4), CArchiveException::endOfFile, {}, 0},
        {"count 5, two parts", false, NewerHole(d, 5, Join({point, sound})), -1, {2, 1}, 1},
        {"count 2^31 - 1, one part: stops at the end of the data", false, NewerHole(d, 0x7FFFFFFF, point), -1, {2}, 1},
        {"count 2^32 - 1 reads as negative: no parts", false, NewerHole(d, 0xFFFFFFFF, point), -1, {}, 0},
        {"one byte after the last part", false, NewerHole(d, 3, Join({point, {2}})), -1, {2}, 1},
        {"unknown type is skipped", false, NewerHole(d, 3, Join({point, RecordBytes().U16(32).bytes, sound})), -1, {2, 1}, 1},
        {"type 0 is skipped", false, NewerHole(d, 2, Join({RecordBytes().U16(0).bytes, sound})), -1, {1}, 1},
        {"negative polygon count costs its part", false,
         NewerHole(d, 2, Join({RecordBytes().U16(8).U32(8).U32(8).Rect(0, 0, 0, 0).U8(0).U32(8).U32(0x80000000).bytes, sound})), -1, {1}, 1},
        {"polygon count beyond the data ends the list", false,
         NewerHole(d, 3, Join({sound, RecordBytes().U16(8).U32(8).U32(8).Rect(0, 0, 0, 0).U8(0).U32(8).U32(100).bytes, sound})), -1, {1}, 1},
        {"part cut inside its record", false, NewerHole(d, 2, Join({sound, RecordImage(point.begin(), point.end() - 1)})), -1, {1}, 1},
    };
    RunDamaged(cases);

    // The part count keeps the stored count when parts fail.
    EPartHole hole;
    // The third read hits the end of the data. By then the header is complete and the count is
    // set, so both checks below still hold.
    LoadRecord(NewerHole(d, 5, Join({point, sound})), [&](CArchive& ar) { hole.SerializeHMO(ar); });
    EXPECT_EQ(hole.m_nPartCount, 5u);
    ExpectHole(hole, d);
}

// A hole record holding a hole holding a hole ... `depth` holes in all.
RecordImage NestedNewer(int depth)
{
    // The innermost hole has no parts. It counts as one, so the loop starts at 1 and depth 2 wraps
    // once.
    RecordImage inner = NewerHole(KelmHole{}, 0);
    for (int i = 1; i < depth; ++i)
        inner = NewerHole(KelmHole{}, 1, Join({RecordBytes().U16(16).bytes, inner}));
    return inner;
}

// The same nesting in the older form, where no count is stored: the innermost list runs to the end
// of the data, and the outer lists find the end there too.
KelmBytes NestedOlder(int depth)
{
    KelmBytes inner = KelmHoleRecord(KelmHole{});
    for (int i = 1; i < depth; ++i) {
        KelmHole h;
        h.parts = {KelmRawPart{16, inner}};
        inner = KelmHoleRecord(h);
    }
    return inner;
}

// Follows the first part of each hole downwards and counts the holes passed, the outermost as 1.
// An empty list or a first part that is no hole ends the walk.
int Depth(const EPartHole& hole)
{
    int depth = 1;
    const EPartHole* at = &hole;
    while (!at->GetParts().IsEmpty()) {
        at = dynamic_cast<const EPartHole*>(at->GetParts().GetPart(at->GetParts().GetHeadPosition()));
        if (!at)
            break;
        ++depth;
    }
    return depth;
}

TEST(EPartHole, HolesInsideHolesAreReadToABoundedDepth)
{
    LogCapture log({.showTag = false, .categories = {{&GUID_LogCourse, "Course", 3}}});
    for (int depth : {2, EPartHole::kMaxNesting}) {
        EPartHole newer, older;
        EXPECT_EQ(LoadRecord(NestedNewer(depth), [&](CArchive& ar) { newer.SerializeHMO(ar); }), 0u);
        EXPECT_EQ(LoadRecord(Image(NestedOlder(depth)), [&](CArchive& ar) { older.SerializeKelm(ar); }), 0u);
        EXPECT_EQ(Depth(newer), depth);
        EXPECT_EQ(Depth(older), depth);
    }
    EXPECT_EQ(log.Count(kBadData), 0);
    // Deeper: the innermost holes are refused as damaged parts, without a crash.
    for (int depth : {EPartHole::kMaxNesting + 1, 100}) {
        EPartHole newer, older;
        // The eighth hole's list gets badSchema for the ninth, drops it and logs once. Its count
        // of 1 is then used up, and the holes around it finish normally.
        LoadRecord(NestedNewer(depth), [&](CArchive& ar) { newer.SerializeHMO(ar); });
        // Nothing is logged here. The eighth hole's list ends at the refusal, and the seven outer
        // lists go on reading inside the refused record. Its box starts with left and top 0.0, 16
        // zero bytes, so each meets type word 0 and ends as well.
        LoadRecord(Image(NestedOlder(depth)), [&](CArchive& ar) { older.SerializeKelm(ar); });
        EXPECT_EQ(Depth(newer), EPartHole::kMaxNesting);
        EXPECT_EQ(Depth(older), EPartHole::kMaxNesting);
    }
    EXPECT_GE(log.Count(kBadData), 2);
    // After a refused hole, loading starts again at depth 1.
    EPartHole again;
    // If a refusal had left the depth one too high, this load would stop at 7.
    LoadRecord(NestedNewer(EPartHole::kMaxNesting), [&](CArchive& ar) { again.SerializeHMO(ar); });
    EXPECT_EQ(Depth(again), EPartHole::kMaxNesting);
}

}  // namespace
