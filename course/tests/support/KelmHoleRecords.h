// Test fixture encoders of the older edition's hole records: the bytes of a hole part with its
// parts (sounds, points, placed objects, areas with their polygons), built from a description.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tkx::test {

using KelmBytes = std::vector<uint8_t>;

struct KelmPoint {
    double x = 0.0;
    double y = 0.0;
};

// Least x, least y, greatest x, greatest y.
struct KelmRect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// Every part record starts with its bounding box and its name (NUL-terminated, so without NULs).
struct KelmSoundPart {
    KelmRect bounds;
    std::string name;
    KelmPoint centre;
    double radius = 0.0;  // stored, then replaced by the reader
    uint32_t soundId = 0xFFFFFFFF;
    std::string fileName;
    uint32_t extra = 0;
};

struct KelmPointPart {
    KelmRect bounds;
    std::string name;
    KelmPoint point;
};

struct KelmObjectPart {
    KelmRect bounds;
    std::string name;
    KelmPoint centre;
    double radius = 0.0;
    double second = 0.0;
    uint16_t objectId = 0xFFFF;
    uint8_t firstByte = 255;
    uint8_t secondByte = 0;
};

struct KelmAreaPart {
    KelmRect bounds;
    std::string name;
    std::vector<KelmPoint> polygon;  // the control polygon, in stored order
    uint16_t value = 0;
    int8_t layer = 0;
    std::string text;
};

// Any type word followed by any bytes: damaged or unknown parts, or a record cut short.
struct KelmRawPart {
    uint16_t type = 0;
    KelmBytes record;
};

using KelmPart = std::variant<KelmSoundPart, KelmPointPart, KelmObjectPart, KelmAreaPart, KelmRawPart>;

// The header of a hole, in the defaults of a new hole; the pair strings are stored with one
// length byte (at most 255 bytes).
struct KelmHoleHeader {
    uint8_t firstByte = 0;
    KelmPoint firstPoint;
    double firstDouble = 0.0;
    uint16_t setWords[4] = {0, 0, 0, 0};
    uint8_t setBytes[4] = {0, 0, 0, 0};
    KelmPoint setPoints[4];
    uint8_t secondByte = 0;
    uint8_t pairByte1 = 255;
    uint8_t pairByte2 = 255;
    double pairDouble = 0.0;
    KelmPoint threePoints[3];
    uint32_t firstWord = 0;
    uint8_t byteMap[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    uint8_t fiveBytes[5] = {0, 0, 0, 0, 0};
    std::string pairString1;
    std::string pairString2;
    uint8_t threeBytes[3] = {98, 60, 26};
    uint8_t loneByte = 0;
    uint8_t lastByte1 = 255;
    uint8_t lastByte2 = 0;
    uint8_t skipped[4] = {0, 0, 0, 0};  // read past by the reader
    KelmPoint lastPoint;
    double lastDouble = -1.0;
    uint32_t lastWords[5] = {0, 0, 0, 0, 0};
};

struct KelmHole {
    // A new hole's box: 640 yards less 1.0 by 212 yards less 1.0, in metres.
    KelmRect bounds{0.0, 0.0, (620.0 * 0.9144 + 20.0 * 0.9144) - 1.0, (2.0 * (106.0 * 0.9144)) - 1.0};
    std::string name;
    KelmHoleHeader header;
    std::vector<KelmPart> parts;  // in stored order
    KelmBytes trailing;           // bytes after the last part
};

// The older polygon record: u32 count, then f64 x, f64 y per point.
KelmBytes KelmPolygonRecord(const std::vector<KelmPoint>& points);
// One part's older record, without its type word.
KelmBytes KelmPartRecord(const KelmPart& part);
// The part type word a part is stored under.
uint16_t KelmPartType(const KelmPart& part);
// The older hole record: box, name, header, then each part as type word and record.
KelmBytes KelmHoleRecord(const KelmHole& hole);
// The "HoleData" value of a hole file: the u16 part type 16, then the older hole record.
KelmBytes KelmHoleData(const KelmHole& hole);

}  // namespace tkx::test
