// Test fixture writer of the older edition's chunk files.
#include "ChunkWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "course/codec/ZCodecLzh.h"

namespace tkx::test {

// Turns a chunk tree held in memory into the bytes of a chunk file. Small builder functions make
// value and group nodes, Picture combines them into a picture group, and ChunkBytesOf flattens a
// tree depth first, since a parent's size depends on the finished bytes of its children.
// ChunkFileBytes puts the file header in front and WriteChunkFile saves the result. Nodes keep
// plain bytes until flattening, so a tree can still be edited up to then. References and pointers
// from Add and Find lead into a vector of children, so a later Add to the same parent can
// invalidate them.
Chunk& Chunk::Add(Chunk child)
{
    children.push_back(std::move(child));
    return children.back();
}

Chunk* Chunk::Find(const std::string& childName)
{
    for (Chunk& c : children)
        if (c.name == childName)
            return &c;
    return nullptr;
}

Chunk Group(const std::string& name, std::vector<Chunk> children)
{
    Chunk c;
    c.name = name;
    c.children = std::move(children);
    return c;
}

Chunk Value(const std::string& name, ChunkBytes bytes, uint8_t type)
{
    Chunk c;
    c.name = name;
    c.type = type;
    c.value = std::move(bytes);
    return c;
}

Chunk Coded(const std::string& name, ChunkBytes bytes, uint8_t type)
{
    // Only the flag is set here; the value stays plain and is packed by ChunkBytesOf, so a test
    // can still change it in the tree.
    Chunk c = Value(name, std::move(bytes), type);
    c.coded = true;
    return c;
}

void PutU16(ChunkBytes& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(ChunkBytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutFloat(ChunkBytes& out, float v)
{
    uint32_t bits;
    // Copying the bits avoids reading a float through an integer pointer, which the language
    // leaves undefined. 1.0f is stored as 00 00 80 3F.
    std::memcpy(&bits, &v, 4);
    PutU32(out, bits);
}

Chunk U8(const std::string& name, uint8_t v) { return Value(name, {v}); }

Chunk U16(const std::string& name, uint16_t v)
{
    ChunkBytes b;
    PutU16(b, v);
    return Value(name, b);
}

Chunk U32(const std::string& name, uint32_t v)
{
    ChunkBytes b;
    PutU32(b, v);
    return Value(name, b);
}

Chunk Text(const std::string& name, const std::string& text)
{
    ChunkBytes b(text.begin(), text.end());
    // The NUL is part of the value and counts in the chunk size, so an empty text is a value of
    // one byte.
    b.push_back(0);
    return Value(name, b);
}

Chunk Rect(const std::string& name, float a, float b, float c, float d)
{
    ChunkBytes v;
    for (float f : {a, b, c, d})
        PutFloat(v, f);
    return Value(name, v);
}

ChunkBytes QdlgBlock(const ChunkBytes& plain)
{
    ZCodecLzh codec;
    BYTE* block = nullptr;
    DWORD blockLen = 0;
    static const BYTE empty = 0;
    // data() of an empty vector may be null, so the codec gets the address of a real byte together
    // with length 0.
    if (codec.Compress(plain.empty() ? &empty : plain.data(), static_cast<int>(plain.size()), &block, &blockLen) != 0)
        throw std::runtime_error("QDLg coding failed");
    // The block belongs to the codec, so its bytes are copied out before FreeBuffer releases it.
    ChunkBytes out(block, block + blockLen);
    codec.FreeBuffer(block);
    return out;
}

ChunkBytes ChunkBytesOf(const Chunk& chunk)
{
    ChunkBytes body;
    // Children take precedence: a chunk that has any ignores its own value and is not packed,
    // though its coded flag still sets bit 7 of the type. A group without children falls to the
    // other branch and stores its value, normally empty.
    if (!chunk.children.empty()) {
        for (const Chunk& c : chunk.children) {
            ChunkBytes child = ChunkBytesOf(c);
            body.insert(body.end(), child.begin(), child.end());
        }
    } else {
        body = chunk.coded ? QdlgBlock(chunk.value) : chunk.value;
    }
    ChunkBytes name(chunk.name.begin(), chunk.name.end());
    if (!chunk.omitNul)
        name.push_back(0);
    ChunkBytes out;
    // The size counts the whole chunk: 8 header bytes (size 4, child count 2, name length 1, type
    // 1), the name and the body. A U16 named "FileVersion" takes 8 + 12 + 2 = 22.
    const uint32_t size = static_cast<uint32_t>(8 + name.size() + body.size());
    // An override changes just the stored field; the name and body that follow keep their real
    // lengths, which is how a header comes to disagree with its data.
    PutU32(out, chunk.sizeOverride.value_or(size));
    PutU16(out, static_cast<uint16_t>(chunk.countOverride.value_or(static_cast<int16_t>(chunk.children.size()))));
    out.push_back(static_cast<uint8_t>(chunk.nameLengthOverride.value_or(static_cast<int8_t>(name.size()))));
    out.push_back(static_cast<uint8_t>(chunk.type | (chunk.coded ? 0x80 : 0)));
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

ChunkBytes ChunkFileBytes(const Chunk& root, uint32_t word1, uint32_t word2)
{
    ChunkBytes out(185, 0);
    const char tag[] = "Kelm chunk file";
    // sizeof includes the NUL, so 16 bytes are copied and the remaining 169 stay zero. The two
    // words follow at offsets 185 and 189, and the root starts at 193.
    std::memcpy(out.data(), tag, sizeof tag);
    PutU32(out, word1);
    PutU32(out, word2);
    ChunkBytes r = ChunkBytesOf(root);
    out.insert(out.end(), r.begin(), r.end());
    return out;
}

bool WriteChunkFile(const std::string& path, const Chunk& root) { return WriteChunkBytes(path, ChunkFileBytes(root)); }

bool WriteChunkBytes(const std::string& path, const ChunkBytes& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // When the open fails, the stream is already in a failed state and write does nothing, so one
    // test at the end covers both steps.
    return static_cast<bool>(f);
}

ChunkBytes TestPalette()
{
    ChunkBytes p;
    for (int i = 0; i < 256; ++i) {
        p.push_back(static_cast<uint8_t>(i));
        p.push_back(static_cast<uint8_t>(255 - i));
        p.push_back(static_cast<uint8_t>(i / 2));
        p.push_back(0);
    }
    return p;
}

ChunkBytes PictureBits(const ChunkPicture& picture)
{
    const size_t w = picture.width > 0 ? static_cast<size_t>(picture.width) : 0;
    const size_t h = picture.height < 0 ? static_cast<size_t>(-picture.height) : static_cast<size_t>(picture.height);
    // Rounds the row length up to a multiple of 4: a width of 5 gives 8, a width of 8 stays 8. The
    // padding bytes keep the zero they were created with, as do pixels the picture does not
    // supply.
    const size_t pitch = (w + 3) & ~size_t(3);
    ChunkBytes bits(pitch * h, 0);
    for (size_t y = 0; y < h; ++y) {
        // A positive height stores the bottom row first.
        const size_t row = picture.height < 0 ? y : h - 1 - y;
        for (size_t x = 0; x < w && y * w + x < picture.pixels.size(); ++x)
            bits[row * pitch + x] = picture.pixels[y * w + x];
    }
    return bits;
}

namespace {

// One record a row, bottom row first as in a DIB (i16 start, i16 end, u32 offset of its pixels
// in the table), then the pixels of each row's run from its first to its last non-zero pixel.
ChunkBytes SpanTable(const ChunkPicture& picture)
{
    const size_t w = static_cast<size_t>(picture.width);
    const size_t h = static_cast<size_t>(picture.height);
    ChunkBytes records, runs;
    // Offsets count from the start of the table, so the first run lies just after the h records of
    // 8 bytes each.
    const size_t base = 8 * h;
    for (size_t r = 0; r < h; ++r) {
        const size_t y = h - 1 - r;
        // These start values mark a row with no pixel found yet. The row 0 0 5 0 7 0 ends with
        // first = 2 and last = 5, one past the final non-zero pixel, and stores the run 5 0 7 with
        // its inner zero.
        size_t first = w, last = 0;
        for (size_t x = 0; x < w; ++x)
            if (y * w + x < picture.pixels.size() && picture.pixels[y * w + x] != 0) {
                first = std::min(first, x);
                last = x + 1;
            }
        // A row of zeros becomes the empty run 0 to 0; its record still holds the current offset
        // but adds no pixels.
        if (first >= last)
            first = last = 0;
        PutU16(records, static_cast<uint16_t>(first));
        PutU16(records, static_cast<uint16_t>(last));
        PutU32(records, static_cast<uint32_t>(base + runs.size()));
        for (size_t x = first; x < last; ++x)
            runs.push_back(picture.pixels[y * w + x]);
    }
    records.insert(records.end(), runs.begin(), runs.end());
    return records;
}

}  // namespace

Chunk Picture(const std::string& name, const ChunkPicture& picture)
{
    ChunkBytes data = picture.span ? SpanTable(picture) : PictureBits(picture);
    ChunkBytes header(14, 0);
    // Multi-byte header fields are written byte by byte because they start at odd offsets: width
    // at 1, height at 3, byte count at 9, with the flags at 13.
    header[1] = static_cast<uint8_t>(picture.width);
    header[2] = static_cast<uint8_t>(static_cast<uint16_t>(picture.width) >> 8);
    header[3] = static_cast<uint8_t>(picture.height);
    header[4] = static_cast<uint8_t>(static_cast<uint16_t>(picture.height) >> 8);
    // For a span picture the count is the size of the full padded pixel block, not of the shorter
    // or longer span table that is stored.
    const uint32_t count = picture.byteCountOverride.value_or(
        picture.span ? static_cast<uint32_t>(PictureBits(picture).size()) : static_cast<uint32_t>(data.size()));
    for (int i = 0; i < 4; ++i)
        header[9 + i] = static_cast<uint8_t>(count >> (8 * i));
    header[13] = static_cast<uint8_t>((picture.hasPalette ? 0x02 : 0) | (picture.span ? 0x08 : 0));
    Chunk group = Group(name);
    group.Add(Value("Header", header));
    if (picture.hasPalette)
        group.Add(Value("Palette", picture.palette.empty() ? TestPalette() : picture.palette));
    const char* dataName = picture.span ? "SpanData" : "Bits";
    group.Add(picture.codeBits ? Coded(dataName, data) : Value(dataName, data));
    return group;
}

}  // namespace tkx::test
