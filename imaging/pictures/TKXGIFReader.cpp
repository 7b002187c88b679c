// The memory GIF reader: block walking, colour maps, the LZW decoder and interlaced ordering.
// Every read is bounded by the held length; a failure unwinds to the entry point as a code.
#include "imaging/pictures/TKXGIFReader.h"

#include <cstring>

#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/TKXDecodeBitmap.h"
#include "imaging/pictures/TKXPixelConverters.h"

namespace {

// Decodes one image of a GIF held in memory, from its block structure down to finished bitmap
// rows. Starting the reader walks the blocks to the wanted image, loads its colour map and leaves
// the position at its first data sub-block; only then can rows be pulled. Each row request draws
// bytes from the LZW decoder, whose bit position, table and string stack persist in the source
// between calls. Failures in the helpers are thrown as this struct and caught at the public
// functions, which store the code, and a stored code blocks further rows.
struct GIFFailure {
    int code;
};

[[noreturn]] void Fail(int code) { throw GIFFailure{code}; }

// Copies what is there, even when that is less than n, and returns false for a short read; the
// callers choose the error code.
bool ReadMem(gif_source_struct& s, BYTE* out, DWORD n)
{
    DWORD left = s.length - s.position;
    if (left == 0)
        s.out_of_blocks = TRUE;
    DWORD take = n < left ? n : left;
    if (take > 0)  // an empty input has no bytes to copy from
        std::memcpy(out, s.data + s.position, take);
    s.position += take;
    return take == n;
}

int ReadByte(gif_source_struct& s)
{
    if (s.position >= s.length)
        Fail(kGIFErrorTooShort);
    return s.data[s.position++];
}

// The count comes from one byte, so buf needs room for 255 bytes. A count of 0 is the terminator
// that closes a chain of sub-blocks, and then buf is untouched.
int GetDataBlock(gif_source_struct& s, BYTE* buf)
{
    int count = ReadByte(s);
    if (count > 0 && !ReadMem(s, buf, static_cast<DWORD>(count)))
        Fail(kGIFErrorTooShort);
    return count;
}

void SkipDataBlocks(gif_source_struct& s)
{
    for (;;) {
        int count = ReadByte(s);
        if (count == 0)
            return;
        if (s.length - s.position < static_cast<DWORD>(count))
            Fail(kGIFErrorTooShort);
        s.position += static_cast<DWORD>(count);
    }
}

// The file stores red, green, blue triples, while the map keeps one array per channel. Clearing
// all 256 entries first makes an index beyond a short map come out black instead of keeping an
// older colour.
void ReadColorMap(gif_source_struct& s, int entries, BYTE (*map)[256])
{
    if (s.length - s.position < static_cast<DWORD>(3 * entries))
        Fail(kGIFErrorTooShort);
    std::memset(map, 0, 3 * 256);
    const BYTE* p = s.data + s.position;
    for (int i = 0; i < entries; ++i) {
        map[0][i] = p[3 * i];
        map[1][i] = p[3 * i + 1];
        map[2][i] = p[3 * i + 2];
    }
    s.position += static_cast<DWORD>(3 * entries);
}

// Back to an empty table: codes below clear_code stand for themselves, the next two are clear and
// end, and new strings start at max_code. With an input size of 8 this gives 9-bit codes, clear
// 256, end 257, first free code 258 and limit 512.
void ReInitLZW(gif_source_struct& s)
{
    s.code_size = s.input_code_size + 1;
    s.limit_code = s.clear_code << 1;
    s.max_code = s.clear_code + 2;
    s.sp = s.symbol_stack;
}

void InitLZWCode(gif_source_struct& s)
{
    // Pretends that two bytes were already loaded and used up. The first NextCodeBlock then
    // carries over two unused bytes and puts cur_bit at 0 - 0 + 16, the first bit of real data.
    s.last_byte = 2;
    s.last_bit = 0;
    s.cur_bit = 0;
    s.out_of_blocks = FALSE;
    s.clear_code = 1 << s.input_code_size;
    s.end_code = s.clear_code + 1;
    s.first_time = TRUE;
    s.ended = FALSE;
    ReInitLZW(s);
}

// Loads the next data sub-block behind the two bytes carried over; false at the end of data.
[[gnu::noinline]] bool NextCodeBlock(gif_source_struct& s)
{
    if (s.out_of_blocks)
        return false;
    // The last two bytes carry over, so a code may straddle two sub-blocks.
    s.code_buf[0] = s.code_buf[s.last_byte - 2];
    s.code_buf[1] = s.code_buf[s.last_byte - 1];
    int count = GetDataBlock(s, s.code_buf + 2);
    if (count == 0) {
        s.out_of_blocks = TRUE;
        return false;
    }
    // Moves the read position along with the carried bytes. After a full block last_bit is 257 * 8
    // = 2056; with cur_bit at 2050, six bits are unread and the new position is 10, inside the
    // second carried byte.
    s.cur_bit = s.cur_bit - s.last_bit + 16;
    s.last_byte = 2 + count;
    s.last_bit = s.last_byte * 8;
    return true;
}

inline int GetCode(gif_source_struct& s)
{
    // A loop, because a sub-block may hold a single byte and one code may need several. At most 11
    // bits are unread when a load is needed, so the two carried bytes hold them. Running out of
    // data counts as the end code.
    while (s.cur_bit + s.code_size > s.last_bit) {
        if (!NextCodeBlock(s))
            return s.end_code;
    }
    const int offs = s.cur_bit >> 3;
    // Bytes past last_byte are never part of the code (the loop above made room).
    const unsigned accum = s.code_buf[offs] | s.code_buf[offs + 1] << 8 | s.code_buf[offs + 2] << 16;
    // Codes are packed from the lowest bit up. A code starts at most 7 bits into its byte and is
    // at most 12 bits long, so 19 bits, and therefore three bytes, are enough.
    const int code = static_cast<int>(accum >> (s.cur_bit & 7)) & ((1 << s.code_size) - 1);
    s.cur_bit += s.code_size;
    return code;
}

// Returns one index and leaves the rest of the decoded string on the stack for later calls. Codes
// are read only when that stack is empty, so a string may run across row boundaries.
inline int LZWReadByte(gif_source_struct& s)
{
    if (s.sp > s.symbol_stack)
        return *--s.sp;
    int code;
    // The first call acts as if a clear code had been read, so a stream that omits the leading
    // clear still starts with a fresh table.
    if (s.first_time) {
        s.first_time = FALSE;
        code = s.clear_code;
    } else {
        code = GetCode(s);
    }
    if (code == s.clear_code) {
        ReInitLZW(s);
        do {
            code = GetCode(s);
        } while (code == s.clear_code);
        // With an empty table only the plain colour codes are valid; a larger one is replaced by
        // 0. No table entry is made here, since there is no previous string to extend.
        if (code > s.clear_code)
            code = 0;
        s.firstcode = s.oldcode = code;
        return code;
    }
    if (code == s.end_code) {
        // When the data ran out, the terminator has already been consumed; only an explicit end
        // code leaves sub-blocks to skip.
        if (!s.out_of_blocks) {
            SkipDataBlocks(s);
            s.out_of_blocks = TRUE;
        }
        s.ended = TRUE;
        return 0;
    }
    int incode = code;
    // A local stack pointer: byte stores could otherwise alias the one in the state.
    BYTE* sp = s.sp;
    // For example, with input size 2 the codes 4, 1, 6 arrive while max_code is 6. Code 6 pushes
    // firstcode 1 and continues from oldcode 1, giving the string 1 1, and entry 6 is then stored
    // as prefix 1, tail 1.
    if (code >= s.max_code) {
        // The string not yet in the table: the previous one plus its own first byte.
        if (code > s.max_code)
            incode = 0;
        *sp++ = static_cast<BYTE>(s.firstcode);
        code = s.oldcode;
    }
    // Every entry's prefix is a lower code, so a chain pushes fewer than 4096 bytes.
    const int clear = s.clear_code;
    while (code >= clear) {
        *sp++ = s.symbol_tail[code];
        code = s.symbol_head[code];
    }
    s.sp = sp;
    s.firstcode = code;
    // At 4096 entries the table stays frozen until the next clear. Below that, the new entry is
    // the previous string plus the first byte of this one, so it must be stored before oldcode is
    // replaced.
    if (s.max_code < 4096) {
        s.symbol_head[s.max_code] = static_cast<uint16_t>(s.oldcode);
        s.symbol_tail[s.max_code] = static_cast<BYTE>(s.firstcode);
        ++s.max_code;
        // Codes widen as soon as the next free code no longer fits: with 9-bit codes, when
        // max_code reaches 512. The width stops at 12 bits.
        if (s.max_code >= s.limit_code && s.code_size < 12) {
            ++s.code_size;
            s.limit_code <<= 1;
        }
    }
    s.oldcode = incode;
    return s.firstcode;
}

void ReadIndexes(gif_source_struct& s, BYTE* row, unsigned width)
{
    unsigned x = 0;
    while (x < width) {
        if (s.sp == s.symbol_stack && s.out_of_blocks && s.ended) {
            // After the end code every pixel is 0.
            std::memset(row + x, 0, width - x);
            return;
        }
        row[x++] = static_cast<BYTE>(LZWReadByte(s));
        // The rest of the string lies on the stack, last byte first.
        BYTE* sp = s.sp;
        while (x < width && sp > s.symbol_stack)
            row[x++] = *--sp;
        s.sp = sp;
    }
}

const BYTE* GiveRow(gif_source_struct& s, const BYTE* indexes)
{
    if (!s.expandRGB)
        return indexes;
    BYTE* out = s.buffer.data();
    for (unsigned x = 0; x < s.image_width; ++x) {
        // Taken before the writes, because the two buffers may overlap. At width 4 the indexes lie
        // in bytes 8 to 11, and the last pixel writes bytes 9 to 11, over its own index.
        BYTE c = indexes[x];
        out[3 * x] = s.colormap[0][c];
        out[3 * x + 1] = s.colormap[1][c];
        out[3 * x + 2] = s.colormap[2][c];
    }
    return out;
}

void StartInput(gif_source_struct& s)
{
    BYTE hdr[10];
    if (!ReadMem(s, hdr, 6) || hdr[0] != 'G' || hdr[1] != 'I' || hdr[2] != 'F')
        Fail(kGIFErrorNotGIF);
    if (!ReadMem(s, hdr, 7))
        Fail(kGIFErrorTooShort);
    s.screenWidth = hdr[0] | hdr[1] << 8;
    s.screenHeight = hdr[2] | hdr[3] << 8;
    // The low three bits give the map size as a power of two: 0 means 2 entries, 7 means 256.
    s.screenColormapLength = 2 << (hdr[4] & 7);
    s.screenAspect = hdr[6];
    s.hasGlobalColormap = hdr[4] & 0x80;
    s.image_width = s.screenWidth;
    s.image_height = s.screenHeight;
    if (s.hasGlobalColormap)
        ReadColorMap(s, s.screenColormapLength, s.globalColormap);

    int count = 0;
    for (;;) {
        int c = ReadByte(s);
        if (c == 0x3B) {
            s.endSeen = TRUE;
            return;
        }
        if (c == 0x21) {
            ReadByte(s);
            SkipDataBlocks(s);
            continue;
        }
        if (c != 0x2C) {
            s.endSeen = TRUE;
            return;
        }
        if (!ReadMem(s, hdr, 9))
            Fail(kGIFErrorTooShort);
        unsigned width = hdr[4] | hdr[5] << 8, height = hdr[6] | hdr[7] << 8;
        BOOL interlaced = (hdr[8] & 0x40) != 0;
        bool local = (hdr[8] & 0x80) != 0;
        // The local map sits between the image header and the code size byte, so it has to be read
        // even for an image that is passed over.
        if (local) {
            ReadColorMap(s, 2 << (hdr[8] & 7), s.colormap);
            s.colormapLength = 2 << (hdr[8] & 7);
        } else {
            std::memcpy(s.colormap, s.globalColormap, sizeof s.colormap);
            s.colormapLength = s.hasGlobalColormap ? s.screenColormapLength : 0;
        }
        int codeSize = ReadByte(s);
        if (codeSize < 2 || codeSize > 8)
            Fail(kGIFErrorBadCodeSize);
        // In counting mode no image matches -1, so the walk goes on until the trailer or an
        // unknown block ends it with endSeen set.
        if (s.wantedImage == -1)
            s.imageCount = count + 1;
        if (count == s.wantedImage) {
            s.image_width = width;
            s.image_height = height;
            s.is_interlaced = interlaced;
            s.input_code_size = codeSize;
            break;
        }
        SkipDataBlocks(s);
        ++count;
    }

    const uint64_t pixels = uint64_t(s.image_width) * s.image_height;
    if (pixels == 0 || pixels > gif_source_struct::kMaxPixels)
        Fail(kGIFErrorBadSize);
    InitLZWCode(s);
    // Room for RGB whatever the output, since expandRGB may be set after this. A filled buffer
    // also tells get_pixel_rows that the start succeeded.
    s.buffer.assign(size_t(s.image_width) * 3, 0);
    if (s.is_interlaced) {
        s.interlaced_image.assign(static_cast<size_t>(pixels), 0);
        s.interlacedLoaded = FALSE;
    }
}

}  // namespace

// Null data is given length 0, so the later start fails as not being a GIF instead of reading
// through the pointer.
std::unique_ptr<gif_source_struct> jinit_read_gif_mem(const BYTE* data, DWORD length, int wantedImage)
{
    auto source = std::make_unique<gif_source_struct>();
    source->data = data;
    source->length = data ? length : 0;
    source->wantedImage = wantedImage;
    return source;
}

BOOL start_input_gif(gif_source_struct& source)
{
    if (source.endSeen || source.error)
        return FALSE;
    try {
        StartInput(source);
    } catch (const GIFFailure& failure) {
        source.error = failure.code;
        return FALSE;
    }
    return !source.endSeen;
}

// Maps a display row to its place in the four stored passes. At height 10 the offsets are 2, 3 and
// 5: row 8 is stored at 1, row 4 at 2, row 6 at 1 + 3 = 4 and row 9 at 4 + 5 = 9. The offsets
// exist only once get_pixel_rows has loaded the image.
unsigned TKX_InterlacedRow(const gif_source_struct& s, unsigned r)
{
    switch (r & 7) {
    case 0: return r >> 3;
    case 4: return (r >> 3) + s.pass2_offset;
    case 2:
    case 6: return (r >> 2) + s.pass3_offset;
    default: return (r >> 1) + s.pass4_offset;
    }
}

// The returned row belongs to the source and may be overwritten by the next call, so use it first.
// An interlaced image is decoded completely on the first call, because display row 1 is stored in
// the last pass.
const BYTE* get_pixel_rows(gif_source_struct& s)
{
    if (s.error || s.buffer.empty())
        return nullptr;
    try {
        if (!s.is_interlaced) {
            // Indexes go to the row's tail so that expanding to RGB in place reads ahead of
            // where it writes.
            BYTE* indexes = s.buffer.data() + (s.expandRGB ? 2 * size_t(s.image_width) : 0);
            ReadIndexes(s, indexes, s.image_width);
            return GiveRow(s, indexes);
        }
        if (!s.interlacedLoaded) {
            for (unsigned y = 0; y < s.image_height; ++y)
                ReadIndexes(s, s.interlaced_image.data() + size_t(y) * s.image_width, s.image_width);
            s.interlacedLoaded = TRUE;
            s.cur_row_number = 0;
            s.pass2_offset = (s.image_height + 7) / 8;
            s.pass3_offset = s.pass2_offset + (s.image_height + 3) / 8;
            s.pass4_offset = s.pass3_offset + (s.image_height + 1) / 4;
        }
        unsigned stored = TKX_InterlacedRow(s, s.cur_row_number++);
        if (stored >= s.image_height)
            return nullptr;
        return GiveRow(s, s.interlaced_image.data() + size_t(stored) * s.image_width);
    } catch (const GIFFailure& failure) {
        s.error = failure.code;
        return nullptr;
    }
}

void finish_input_gif(gif_source_struct&) {}

BOOL TKX_DecodeGIFImage(gif_source_struct& s, WORD outputBits, DWORD rgb16Format, BOOL rampTable,
                        const DWORD frameControl[6], ZDIB& dib)
{
    TKX_PixelConverter convert = TKX_ChooseConverter(outputBits, rgb16Format, false);
    if (!convert || s.error || s.endSeen)
        return FALSE;
    // Must be set before the first row is requested, as it decides both where the indexes are
    // placed and what a row contains.
    s.expandRGB = outputBits > 8;
    TKX_DecodeTarget target;
    if (!target.Create(outputBits, rgb16Format, s.image_width, s.image_height))
        return FALSE;
    if (RGBQUAD* table = target.ColorTable()) {
        for (int i = 0; i < 256; ++i) {
            const BYTE r = rampTable ? BYTE(i) : s.colormap[0][i], g = rampTable ? BYTE(i) : s.colormap[1][i],
                       b = rampTable ? BYTE(i) : s.colormap[2][i];
            table[i] = RGBQUAD{b, g, r, 0};
        }
    }
    for (unsigned y = 0; y < s.image_height; ++y) {
        const BYTE* row = get_pixel_rows(s);
        if (!row)
            return FALSE;
        TKX_ConvertPixels(convert, row, target.Row(y), s.image_width);
    }
    // The bitmap is touched only here, after all rows have decoded, so an earlier failure leaves
    // it as it was.
    if (!target.AttachTo(dib))
        return FALSE;
    if (frameControl && frameControl[2]) {
        const BYTE index = static_cast<BYTE>(frameControl[4]);
        if (outputBits == 8) {
            dib.SetTransparentValue(index);
        } else {
            const BYTE rgb[3] = {s.colormap[0][index], s.colormap[1][index], s.colormap[2][index]};
            BYTE pixel[3] = {};
            const BYTE* from = rgb;
            BYTE* to = pixel;
            // The key goes through the same converter as the pixels, so it equals the stored value
            // of that colour exactly. The bytes are then joined low byte first: 0x34, 0x12 becomes
            // 0x1234.
            convert(from, to);
            dib.SetTransparentValue(pixel[0] | pixel[1] << 8 | (outputBits == 24 ? pixel[2] << 16 : 0));
        }
    }
    return TRUE;
}
