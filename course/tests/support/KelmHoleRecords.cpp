// Test fixture encoders of the older hole records, written from the record layouts alone.
#include "KelmHoleRecords.h"

#include <cstring>
#include <stdexcept>

namespace tkx::test {

namespace {

// Appends little-endian fields to a vector it only refers to, so that vector must outlive it. Each
// call returns the writer, and the order of a chain is the byte order of the record.
class Out {
public:
    explicit Out(KelmBytes& b) : b_(b) {}
    Out& U8(uint8_t v) { b_.push_back(v); return *this; }
    // The low byte goes first: 0x1234 is stored as 34 12. U32 and F64 build on this, low half
    // first.
    Out& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
    Out& U32(uint32_t v) { return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16)); }
    Out& F64(double v)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        return U32(static_cast<uint32_t>(bits)).U32(static_cast<uint32_t>(bits >> 32));
    }
    Out& Point(const KelmPoint& p) { return F64(p.x).F64(p.y); }
    Out& Rect(const KelmRect& r) { return F64(r.left).F64(r.top).F64(r.right).F64(r.bottom); }
    Out& Bytes(const KelmBytes& bytes) { b_.insert(b_.end(), bytes.begin(), bytes.end()); return *this; }
    // Text up to a terminating 0.
    Out& NulString(const std::string& s)
    {
        // A NUL inside the text would end it early for a reader and shift every field after it, so
        // it is refused here.
        if (s.find('\0') != std::string::npos)
            throw std::invalid_argument("a NUL-terminated string cannot hold a NUL");
        b_.insert(b_.end(), s.begin(), s.end());
        return U8(0);
    }
    // One length byte, then the text.
    Out& PString(const std::string& s)
    {
        // A length of 256 would wrap to 0 in the one-byte prefix. NULs are allowed in this form,
        // since the length marks the end.
        if (s.size() > 255)
            throw std::invalid_argument("a one-byte-length string holds at most 255 bytes");
        U8(static_cast<uint8_t>(s.size()));
        b_.insert(b_.end(), s.begin(), s.end());
        return *this;
    }

private:
    KelmBytes& b_;
};

// Visitor with one overload per KelmPart alternative; a new alternative needs one here and in
// TypeOf, or std::visit does not compile.
struct PartWriter {
    Out& out;
    void operator()(const KelmSoundPart& p) const
    {
        out.Rect(p.bounds).NulString(p.name).Point(p.centre).F64(p.radius).U32(p.soundId).NulString(p.fileName).U32(p.extra);
    }
    void operator()(const KelmPointPart& p) const { out.Rect(p.bounds).NulString(p.name).Point(p.point); }
    void operator()(const KelmObjectPart& p) const
    {
        out.Rect(p.bounds).NulString(p.name).Point(p.centre).F64(p.radius).F64(p.second).U16(p.objectId);
        out.U8(p.firstByte).U8(p.secondByte);
    }
    void operator()(const KelmAreaPart& p) const
    {
        out.Rect(p.bounds).NulString(p.name).Bytes(KelmPolygonRecord(p.polygon));
        // A negative layer keeps its bit pattern, so -1 is stored as FF.
        out.U16(p.value).U8(static_cast<uint8_t>(p.layer)).NulString(p.text);
    }
    // Written as given, without the bounds and name that the other parts start with.
    void operator()(const KelmRawPart& p) const { out.Bytes(p.record); }
};

struct TypeOf {
    uint16_t operator()(const KelmSoundPart&) const { return 1; }
    uint16_t operator()(const KelmPointPart&) const { return 2; }
    uint16_t operator()(const KelmObjectPart&) const { return 4; }
    uint16_t operator()(const KelmAreaPart&) const { return 8; }
    // A raw part may claim a known type, such as 8, with bytes that do not fit an area.
    uint16_t operator()(const KelmRawPart& p) const { return p.type; }
};

// The fields carry no tags, so their order and widths alone define the layout. With both pair
// strings empty the header takes 241 bytes.
void WriteHeader(Out& out, const KelmHoleHeader& h)
{
    out.U8(h.firstByte).Point(h.firstPoint).F64(h.firstDouble);
    // The four sets are interleaved as word, byte and point, 19 bytes each, not stored as three
    // separate arrays.
    for (int i = 0; i < 4; ++i)
        out.U16(h.setWords[i]).U8(h.setBytes[i]).Point(h.setPoints[i]);
    out.U8(h.secondByte).U8(h.pairByte1).U8(h.pairByte2).F64(h.pairDouble);
    for (const KelmPoint& p : h.threePoints)
        out.Point(p);
    out.U32(h.firstWord);
    for (uint8_t b : h.byteMap)
        out.U8(b);
    for (uint8_t b : h.fiveBytes)
        out.U8(b);
    out.PString(h.pairString1).PString(h.pairString2);
    for (uint8_t b : h.threeBytes)
        out.U8(b);
    out.U8(h.loneByte).U8(h.lastByte1).U8(h.lastByte2);
    // These bytes must be written even though their values are ignored, because they hold
    // lastPoint at its place.
    for (uint8_t b : h.skipped)
        out.U8(b);
    out.Point(h.lastPoint).F64(h.lastDouble);
    for (uint32_t w : h.lastWords)
        out.U32(w);
}

}  // namespace

// Takes 4 + 16 * n bytes: 3 points give 52, and an empty polygon is just a zero count.
KelmBytes KelmPolygonRecord(const std::vector<KelmPoint>& points)
{
    KelmBytes b;
    Out out(b);
    out.U32(static_cast<uint32_t>(points.size()));
    for (const KelmPoint& p : points)
        out.Point(p);
    return b;
}

KelmBytes KelmPartRecord(const KelmPart& part)
{
    KelmBytes b;
    Out out(b);
    std::visit(PartWriter{out}, part);
    return b;
}

uint16_t KelmPartType(const KelmPart& part) { return std::visit(TypeOf{}, part); }

KelmBytes KelmHoleRecord(const KelmHole& hole)
{
    KelmBytes b;
    Out out(b);
    out.Rect(hole.bounds).NulString(hole.name);
    WriteHeader(out, hole.header);
    // No part count is written; each part follows the previous one directly, and `trailing` lands
    // where a next type word would be.
    for (const KelmPart& part : hole.parts)
        out.U16(KelmPartType(part)).Bytes(KelmPartRecord(part));
    out.Bytes(hole.trailing);
    return b;
}

KelmBytes KelmHoleData(const KelmHole& hole)
{
    KelmBytes b;
    Out out(b);
    out.U16(16).Bytes(KelmHoleRecord(hole));
    return b;
}

}  // namespace tkx::test
