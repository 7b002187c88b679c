// Test fixture writer of the older edition's chunk files: a chunk tree built in memory (named
// groups, raw and "QDLg"-coded values, picture groups) laid out as the readers expect it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tkx::test {

using ChunkBytes = std::vector<uint8_t>;

// One chunk: a group of children or a value. Coded values are stored as "QDLg" blocks of their
// plain bytes, with bit 7 set in the type. The override fields write damaged headers.
struct Chunk {
    std::string name;
    uint8_t type = 0;
    bool coded = false;
    ChunkBytes value;
    std::vector<Chunk> children;

    std::optional<uint32_t> sizeOverride;     // the stored size field
    std::optional<int16_t> countOverride;     // the stored child count
    std::optional<int8_t> nameLengthOverride; // the stored name length (counting the NUL)
    bool omitNul = false;                     // store the name without its NUL

    Chunk& Add(Chunk child);
    // The first direct child of that name (nullptr when there is none).
    Chunk* Find(const std::string& childName);
};

Chunk Group(const std::string& name, std::vector<Chunk> children = {});
Chunk Value(const std::string& name, ChunkBytes bytes, uint8_t type = 0);
Chunk Coded(const std::string& name, ChunkBytes bytes, uint8_t type = 0);
Chunk U8(const std::string& name, uint8_t v);
Chunk U16(const std::string& name, uint16_t v);
Chunk U32(const std::string& name, uint32_t v);
// A text value with its terminating NUL.
Chunk Text(const std::string& name, const std::string& text);
// Four 32-bit floats, as rectangles are stored.
Chunk Rect(const std::string& name, float a, float b, float c, float d);

// An 8-bit picture stored as a chunk group ("Header", optional "Palette", "Bits" or "SpanData").
struct ChunkPicture {
    int16_t width = 0;
    int16_t height = 0;
    // Rows top first, `width` bytes each (unpadded); laid out bottom-up and padded to 4 bytes.
    ChunkBytes pixels;
    // 256 entries of blue, green, red, reserved; written when hasPalette.
    ChunkBytes palette;
    bool hasPalette = true;
    bool span = false;             // a span picture: "SpanData" from the non-zero run of each row
    bool codeBits = false;         // store "Bits" or "SpanData" coded
    std::optional<uint32_t> byteCountOverride;  // the header's pixel byte count
};
inline ChunkPicture MakePicture(int16_t width, int16_t height, ChunkBytes pixels)
{
    ChunkPicture p;
    p.width = width;
    p.height = height;
    p.pixels = std::move(pixels);
    return p;
}
Chunk Picture(const std::string& name, const ChunkPicture& picture);
// The DIB-layout pixel block of a picture (bottom row first, rows padded to 4 bytes).
ChunkBytes PictureBits(const ChunkPicture& picture);
// A palette whose entry i is (i, 255 - i, i / 2).
ChunkBytes TestPalette();

// Little-endian appenders.
void PutU16(ChunkBytes& out, uint16_t v);
void PutU32(ChunkBytes& out, uint32_t v);
void PutFloat(ChunkBytes& out, float v);

// The whole file: 185 header bytes, the two words 1000 and 1000 (or the given ones), the root.
ChunkBytes ChunkFileBytes(const Chunk& root, uint32_t word1 = 1000, uint32_t word2 = 1000);
// The bytes of one chunk as stored (header, name, value or children).
ChunkBytes ChunkBytesOf(const Chunk& chunk);
// A "QDLg" block of the bytes (unpacked size, stream, zero filler).
ChunkBytes QdlgBlock(const ChunkBytes& plain);
// Writes ChunkFileBytes(root), or any bytes, to the path; false when it cannot be written.
bool WriteChunkFile(const std::string& path, const Chunk& root);
bool WriteChunkBytes(const std::string& path, const ChunkBytes& bytes);

}  // namespace tkx::test
