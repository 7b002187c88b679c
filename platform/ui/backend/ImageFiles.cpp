// PNG and BMP writers for screenshots: rows of 0x00RRGGBB pixels to file bytes.
#include <zlib.h>

#include <cstdio>
#include <memory>

#include "platform/ui/backend/ImageFiles.h"

namespace tkx::ui {

namespace {

// Builds whole image files in memory as byte vectors, then writes each with one call. The PNG path
// packs RGB rows, compresses them with zlib and wraps the result in checksummed chunks; the BMP
// path appends a fixed header and padded rows directly. PNG integers are big-endian and BMP
// integers little-endian, hence the separate append helpers. Both paths first check that the pixel
// count matches the dimensions, which makes the unchecked pixel reads valid.
void Be32(std::vector<BYTE>& out, uint32_t v)
{
    out.push_back(static_cast<BYTE>(v >> 24));
    out.push_back(static_cast<BYTE>(v >> 16));
    out.push_back(static_cast<BYTE>(v >> 8));
    out.push_back(static_cast<BYTE>(v));
}

void Le32(std::vector<BYTE>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

void Le16(std::vector<BYTE>& out, uint16_t v)
{
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}

// Appends length, four-character type, data and CRC. The length counts the data alone, so an empty
// IEND still takes 12 bytes.
void Chunk(std::vector<BYTE>& out, const char* type, const std::vector<BYTE>& data)
{
    Be32(out, static_cast<uint32_t>(data.size()));
    // Marks the type field, because the CRC covers type and data but not the length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
    Be32(out, static_cast<uint32_t>(crc));
}

bool Save(const std::string& path, const std::vector<BYTE>& bytes)
{
    // An encoder signals failure with an empty vector; returning before fopen leaves an existing
    // file at this path untouched.
    if (bytes.empty())
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f)
        return false;
    return std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
}

bool Usable(const ScreenImage& image)
{
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

}  // namespace

std::vector<BYTE> EncodePng(const ScreenImage& image)
{
    std::vector<BYTE> out;
    if (!Usable(image))
        return out;
    // Each row: filter type 0, then R, G, B.
    std::vector<BYTE> raw;
    // One filter byte plus three per pixel: a 5x2 picture needs 2 * 16 = 32 bytes.
    raw.reserve(static_cast<size_t>(image.height) * (static_cast<size_t>(image.width) * 3 + 1));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < image.width; ++x) {
            DWORD p = image.At(x, y);
            raw.push_back(static_cast<BYTE>(p >> 16));
            raw.push_back(static_cast<BYTE>(p >> 8));
            raw.push_back(static_cast<BYTE>(p));
        }
    }
    // Passed in as the buffer's capacity, `packedSize` comes back from compress2 as the actual
    // length, and the vector is then trimmed to it.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<BYTE> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return std::vector<BYTE>();
    packed.resize(packedSize);
    static const BYTE signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), signature, signature + 8);
    std::vector<BYTE> header;
    Be32(header, static_cast<uint32_t>(image.width));
    Be32(header, static_cast<uint32_t>(image.height));
    header.push_back(8);  // bit depth
    header.push_back(2);  // colour type: RGB
    header.push_back(0);  // compression
    header.push_back(0);  // filter
    header.push_back(0);  // no interlace
    // PNG requires IHDR first and IEND last.
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", std::vector<BYTE>());
    return out;
}

bool WritePng(const std::string& path, const ScreenImage& image) { return Save(path, EncodePng(image)); }

bool WriteBmp(const std::string& path, const ScreenImage& image)
{
    if (!Usable(image))
        return false;
    // BMP rows are padded to a multiple of four bytes: width 5 gives 15 data bytes and a pitch of
    // 16, width 4 gives exactly 12.
    uint32_t pitch = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
    uint32_t dataSize = pitch * static_cast<uint32_t>(image.height);
    std::vector<BYTE> out;
    out.push_back('B');
    out.push_back('M');
    // Pixel data starts after a 14-byte file header and a 40-byte info header, 54 bytes in all.
    Le32(out, 54 + dataSize);
    Le32(out, 0);
    Le32(out, 54);
    Le32(out, 40);
    Le32(out, static_cast<uint32_t>(image.width));
    Le32(out, static_cast<uint32_t>(image.height));  // bottom-up rows
    Le16(out, 1);
    Le16(out, 24);
    Le32(out, 0);
    Le32(out, dataSize);
    Le32(out, 3780);
    Le32(out, 3780);
    Le32(out, 0);
    Le32(out, 0);
    // A positive height in the header means the bottom row is stored first, so the picture is
    // walked upwards.
    for (int y = image.height - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < image.width; ++x) {
            DWORD p = image.At(x, y);
            // BMP stores blue, green, red, the reverse of the PNG order.
            out.push_back(static_cast<BYTE>(p));
            out.push_back(static_cast<BYTE>(p >> 8));
            out.push_back(static_cast<BYTE>(p >> 16));
        }
        while (out.size() - start < pitch)
            out.push_back(0);
    }
    return Save(path, out);
}

}  // namespace tkx::ui
