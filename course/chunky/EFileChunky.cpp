// EFileChunky and EFileChunkyPlus: the older edition's chunk files. Every read is one read at an
// absolute offset; every chunk header is checked against the file and its parent
// before anything it says is followed, so a damaged file reads as missing chunks.
#include "course/chunky/EFileChunky.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "course/codec/ZCodecLzh.h"
#include "foundation/core/ZByteBuffer.h"
#include "foundation/log/TKXLog.h"
#include "imaging/blit/ZBlitFX.h"
#include "imaging/cels/ZCelDIB.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/ZPicTSpan.h"
#include "imaging/pixels/ZPixiDIB.h"
#include "platform/base/WinBase.h"

namespace {

// Turns a tree of chunks on disk into typed values and pictures without keeping the tree in
// memory: callers hold file offsets, and 0 means no chunk. FindChild turns a parent offset and a
// name into a child offset, and the named readers start from it, reading headers again as they
// need them. ReadNamed copies or expands according to the type byte, and the picture readers fetch
// header, palette and pixels through it. All bytes come through ReadAt, so Open must succeed
// first. Failures are told by the return value; m_nLastError holds the status of the latest header
// or read check.
DWORD GetLE32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD GetLE16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// Bytes 0 to 192, so the root chunk at offset 193 follows directly. The two words that Open
// checks, at 185 and 189, are the last eight of these bytes.
constexpr DWORD kFileHeaderSize = 193;
constexpr DWORD kPictureHeaderSize = 14;
constexpr DWORD kPaletteSize = 256 * 4;

}  // namespace

EFileChunky::~EFileChunky() { Close(); }

int EFileChunky::Open(const char* path)
{
    // Opening again on the same object must first give up the old stream, since m_file is
    // overwritten below.
    Close();
    m_nFileSize = 0;
    std::string native = TKX_NativePath(path ? path : "");
    // Opened without blocking and kept only when it is a regular file, so that a FIFO or a
    // folder of that name cannot hang or fool the reader.
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st{};
    // The order matters: fstat needs a valid descriptor, and fdopen comes last because on success
    // the stream takes over the descriptor. Whichever test fails, the descriptor is therefore
    // still owned here and can be closed directly.
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || !(m_file = ::fdopen(fd, "rb"))) {
        if (fd >= 0)
            ::close(fd);
        return m_nLastError = kCannotOpen;
    }
    // A failed or zero ftell leaves the size at 0, which the header check then reports as
    // kShortRead.
    if (std::fseek(m_file, 0, SEEK_END) == 0) {
        long end = std::ftell(m_file);
        m_nFileSize = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    BYTE header[kFileHeaderSize];
    int status = kOK;
    if (m_nFileSize < kFileHeaderSize || !ReadAt(0, header, kFileHeaderSize))
        status = kShortRead;
    else if (GetLE32(header + 185) != 1000 || GetLE32(header + 189) != 1000)
        status = kBadHeader;
    // The status is stored after the stream is closed and replaces whatever ReadAt left, so the
    // return value and GetLastError agree and IsOpen is false.
    if (status != kOK) {
        Close();
        return m_nLastError = status;
    }
    m_strPath = path;
    return m_nLastError = kOK;
}

void EFileChunky::Close()
{
    // Clearing the pointer makes a second Close, such as the destructor's after an explicit one,
    // do nothing.
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool EFileChunky::ReadAt(uint64_t offset, void* buffer, DWORD size)
{
    // The bound is tested before the offset is cast to the signed off_t, where a larger value
    // could turn negative.
    if (!m_file || offset > static_cast<uint64_t>(LONG_MAX)) {
        m_nLastError = kSeekFailed;
        return false;
    }
    // One positioned read: no seek of its own, and the stream's position is never used.
    const int fd = ::fileno(m_file);
    BYTE* to = static_cast<BYTE*>(buffer);
    // pread may deliver fewer bytes than asked, so the loop continues from what has arrived. A
    // size of 0 reads nothing and succeeds, which is how empty values pass.
    for (DWORD done = 0; done < size;) {
        const ssize_t n = ::pread(fd, to + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means end of file. Bytes already placed stay in the buffer, so callers must go by
        // the result and not by the contents.
        if (n <= 0) {
            m_nLastError = kShortRead;
            return false;
        }
        done += static_cast<DWORD>(n);
    }
    return true;
}

bool EFileChunky::ReadChunkHeader(DWORD offset, EChunkHeader& header)
{
    BYTE raw[8];
    if (!ReadAt(offset, raw, 8))
        return false;
    // Once the checks below pass, size is at least 8 plus the name length, so StoredValueSize
    // cannot wrap below zero. The end is summed in 64 bits: offset 206 with size 0xFFFFFFF0 would
    // wrap to 190 in 32 bits and seem to fit.
    header.size = GetLE32(raw);
    header.count = static_cast<SHORT>(GetLE16(raw + 4));
    // Read as signed, a byte of 0x80 or more turns negative and is refused. An accepted length is
    // thus 1 to 127, which FindChild's name buffer relies on.
    header.nameLength = static_cast<signed char>(raw[6]);
    header.type = raw[7];
    // A header whose name or extent does not fit is read as no chunk at all.
    if (header.nameLength < 1 || header.size < 8u + static_cast<DWORD>(header.nameLength) ||
        uint64_t(offset) + header.size > m_nFileSize) {
        m_nLastError = kShortRead;
        return false;
    }
    m_nLastError = kOK;
    return true;
}

DWORD EFileChunky::FindChild(DWORD parent, const char* name)
{
    EChunkHeader ph;
    // A parent of 0 gives 0 straight away, so lookups can be nested without testing each step.
    if (parent == 0 || !ReadChunkHeader(parent, ph))
        return 0;
    // The length counts the NUL, as stored names do. A null name gives 0, which matches no child.
    const size_t wanted = name ? std::strlen(name) + 1 : 0;
    const uint64_t end = uint64_t(parent) + ph.size;
    uint64_t child = ValueOffset(parent, ph);
    // The stored count only limits the walk. A negative one gives no steps, and one that is too
    // large stops when no 8-byte header fits before the parent's end.
    for (int i = 0; i < ph.count; ++i) {
        EChunkHeader ch;
        if (child + 8 > end || !ReadChunkHeader(static_cast<DWORD>(child), ch))
            return 0;
        // ReadChunkHeader checked the child against the file; this checks it against its parent,
        // so the walk cannot stray into a sibling's bytes.
        if (child + ch.size > end) {
            m_nLastError = kShortRead;
            return 0;
        }
        // Comparing lengths first avoids reading most names. The comparison then includes the NUL,
        // so "Ab" does not match a stored "Abc", nor a three-byte name stored without its NUL.
        if (wanted != 0 && static_cast<size_t>(ch.nameLength) == wanted) {
            char stored[128];
            if (!ReadAt(child + 8, stored, ch.nameLength))
                return 0;
            if (std::strncmp(stored, name, wanted) == 0)
                return static_cast<DWORD>(child);
        }
        // An accepted size is at least 9, so the walk moves forward on each step.
        child += ch.size;
    }
    return 0;
}

int64_t EFileChunky::GetDataSize(DWORD offset)
{
    EChunkHeader h;
    if (offset == 0 || !ReadChunkHeader(offset, h))
        return -1;
    // For a coded value this is the packed length with its size word; GetValueSize gives the
    // unpacked one.
    return h.count != 0 ? 0 : StoredValueSize(h);
}

BYTE EFileChunky::GetType(DWORD offset)
{
    EChunkHeader h;
    if (offset == 0 || !ReadChunkHeader(offset, h))
        return 0;
    return h.type;
}

DWORD EFileChunky::ReadRawValue(DWORD offset, void* buffer, DWORD size)
{
    EChunkHeader h;
    if (offset == 0 || !buffer || !ReadChunkHeader(offset, h))
        return 0;
    // A raw value is cut to the buffer: 20 stored bytes read into 16 give 16. The type is not
    // looked at, so a coded value comes out still packed.
    const DWORD n = std::min(StoredValueSize(h), size);
    if (!ReadAt(ValueOffset(offset, h), buffer, n))
        return 0;
    return n;
}

DWORD EFileChunky::ReadCodedValue(DWORD offset, void* buffer, DWORD size)
{
    EChunkHeader h;
    if (offset == 0 || !buffer || !ReadChunkHeader(offset, h))
        return 0;
    const DWORD stored = StoredValueSize(h);
    // A coded value is at least its size word.
    if (stored < ZCodecLzh::kSizeWord) {
        m_nLastError = kShortRead;
        return 0;
    }
    BYTE word[4];
    if (!ReadAt(ValueOffset(offset, h), word, 4))
        return 0;
    // The size word is read alone so that a value too large for the buffer is refused before a
    // block is allocated. Unlike raw values, coded ones are not cut: 20 bytes into a buffer of 16
    // give 0.
    const DWORD unpacked = GetLE32(word);
    if (unpacked > size || unpacked > kMaxCodedSize)
        return 0;
    ZByteBuffer block(stored);
    if (!block.GetData()) {
        m_nLastError = kShortRead;
        return 0;
    }
    if (!ReadAt(ValueOffset(offset, h), block.GetData(), stored))
        return 0;
    DWORD produced = 0;
    // The stream starts after the four-byte size word, and both the expansion and the exact length
    // must hold.
    if (!LzhExpandBuffer(block.GetData() + 4, stored - 4, static_cast<BYTE*>(buffer), unpacked, &produced) ||
        produced != unpacked)
        return 0;
    return unpacked;
}

DWORD EFileChunky::ReadNamed(DWORD parent, const char* name, void* buffer, DWORD size)
{
    DWORD child = FindChild(parent, name);
    if (child == 0)
        return 0;
    return (GetType(child) & kTypeCoded) ? ReadCodedValue(child, buffer, size) : ReadRawValue(child, buffer, size);
}

WORD EFileChunky::ReadWord(DWORD parent, const char* name, WORD defaultValue)
{
    BYTE v[2];
    // A one-byte value gives the default, while a longer raw value supplies its first two bytes:
    // 7, 8, 9 reads as 0x0807.
    return ReadNamed(parent, name, v, 2) == 2 ? GetLE16(v) : defaultValue;
}

bool EFileChunky::ReadString(DWORD parent, const char* name, CString& text)
{
    DWORD child = FindChild(parent, name);
    if (child == 0)
        return false;
    int64_t size = GetDataSize(child);
    // Missing headers (-1), groups and empty values (0) all leave the caller's text as it was.
    if (size < 1)
        return false;
    ZByteBuffer bytes(static_cast<DWORD>(size));
    if (!bytes.GetData())
        return false;
    DWORD n = ReadRawValue(child, bytes.GetData(), bytes.GetSize());
    const char* p = reinterpret_cast<const char*>(bytes.GetData());
    // The value need not hold a NUL, so the search is bounded by the bytes read and the whole
    // value is taken when none is found.
    const void* nul = std::memchr(p, 0, n);
    text = CString(p, nul ? static_cast<int>(static_cast<const char*>(nul) - p) : static_cast<int>(n));
    return true;
}

DWORD EFileChunky::GetValueSize(DWORD parent, const char* name)
{
    DWORD child = FindChild(parent, name);
    EChunkHeader h;
    if (child == 0 || !ReadChunkHeader(child, h))
        return 0;
    if (!(h.type & kTypeCoded))
        return StoredValueSize(h);
    BYTE word[4];
    if (StoredValueSize(h) < 4) {
        m_nLastError = kShortRead;
        return 0;
    }
    if (!ReadAt(ValueOffset(child, h), word, 4))
        return 0;
    // A size word above the cap cannot be read, so it is not offered for allocation.
    const DWORD unpacked = GetLE32(word);
    return unpacked > kMaxCodedSize ? 0 : unpacked;
}

ZByteBuffer* EFileChunky::ReadValueBlock(DWORD parent, const char* name)
{
    DWORD size = GetValueSize(parent, name);
    if (size == 0)
        return nullptr;
    auto block = std::make_unique<ZByteBuffer>(size);
    // The size is known to be above 0 here, so a result of 0 can only mean failure. On success the
    // caller owns the released buffer.
    if (!block->GetData() || ReadNamed(parent, name, block->GetData(), size) == 0)
        return nullptr;
    return block.release();
}

bool EFileChunkyPlus::ReadRect(DWORD parent, const char* name, double (&rect)[4])
{
    // The count read is ignored because the zero bytes already stand for 0.0: an eight-byte value
    // fills two numbers and leaves two at zero.
    BYTE raw[16] = {};
    ReadNamed(parent, name, raw, sizeof raw);
    for (int i = 0; i < 4; ++i) {
        DWORD bits = GetLE32(raw + 4 * i);
        float f;
        std::memcpy(&f, &bits, 4);
        rect[i] = f;
    }
    return true;
}

bool EFileChunkyPlus::ReadPictureHeader(DWORD picture, PictureHeader& header)
{
    // A short "Header" leaves the rest of its 14 bytes zero.
    BYTE raw[kPictureHeaderSize] = {};
    if (ReadNamed(picture, "Header", raw, kPictureHeaderSize) == 0)
        return false;
    // Fields sit at odd offsets (1, 3, 9 and 13), so they are assembled from bytes instead of read
    // through a struct.
    header.width = static_cast<SHORT>(GetLE16(raw + 1));
    header.height = static_cast<SHORT>(GetLE16(raw + 3));
    header.byteCount = GetLE32(raw + 9);
    header.flags = raw[13];
    return true;
}

bool EFileChunkyPlus::AcceptSize(const PictureHeader& header)
{
    // A negative height is valid and means rows stored top first. The SHORT is widened to int
    // before negation, so -32768 becomes 32768 and is refused by the cap.
    const int height = header.height < 0 ? -header.height : header.height;
    return header.width > 0 && header.width <= kMaxPictureSide && height > 0 && height <= kMaxPictureSide;
}

bool EFileChunkyPlus::ReadBitmap(DWORD picture, ZDIB& dib)
{
    PictureHeader header;
    if (!ReadPictureHeader(picture, header))
        return false;
    if (!AcceptSize(header)) {
        TKX_LogError(1, &GUID_LogCourse, "EFileChunkyPlus::ReadBitmap: Invalid picture size [%d,%d].\n", header.width,
                     header.height);
        return false;
    }
    ZPixiDIB pixi(8, header.width, header.height);
    RGBQUAD* table = pixi.GetColorTable();
    if (!pixi.GetInfo() || !table) {
        TKX_LogError(1, &GUID_LogCourse, "EFileChunkyPlus::ReadBitmap: Unable to allocate enough memory for pixels.\n");
        return false;
    }
    // A picture without the palette flag keeps this zeroed table, so its colours are defined.
    std::memset(table, 0, kPaletteSize);
    if ((header.flags & 0x02) && ReadNamed(picture, "Palette", table, kPaletteSize) != kPaletteSize) {
        TKX_LogError(1, &GUID_LogCourse, "EFileChunkyPlus::ReadBitmap: Unable to read all the palette data.\n");
        return false;
    }
    // The pixels must cover every row, and "Bits" must hold them, before they are allocated.
    if (header.byteCount < pixi.GetImageSize() || GetValueSize(picture, "Bits") < header.byteCount) {
        TKX_LogError(1, &GUID_LogCourse, "EFileChunkyPlus::ReadBitmap: Unable to read all the pixel data.\n");
        return false;
    }
    // byteCount is now no larger than what "Bits" offers, so a header claiming 0xFFFFFFF0 bytes
    // does not reach this allocation.
    BYTE* bits = static_cast<BYTE*>(std::malloc(header.byteCount));
    if (!bits) {
        TKX_LogError(1, &GUID_LogCourse, "EFileChunkyPlus::ReadBitmap: Unable to allocate enough memory for pixels.\n");
        return false;
    }
    if (ReadNamed(picture, "Bits", bits, header.byteCount) != header.byteCount) {
        TKX_LogError(1, &GUID_LogCourse, "EFileChunkyPlus::ReadBitmap: Unable to read all the pixel data.\n");
        std::free(bits);
        return false;
    }
    // The bitmap is first touched here, so the failures above leave it as it was.
    return dib.Attach(pixi.GetInfo(), bits, TRUE) != FALSE;
}

bool EFileChunkyPlus::ReadBitmap(DWORD parent, const char* name, ZDIB& dib)
{
    DWORD picture = FindChild(parent, name);
    return picture != 0 && ReadBitmap(picture, dib);
}

bool EFileChunkyPlus::ReadBitmapTSpan(DWORD picture, ZPicTSpan& span)
{
    PictureHeader header;
    if (!ReadPictureHeader(picture, header))
        return false;
    if (!AcceptSize(header)) {
        TKX_LogError(1, &GUID_LogCourse, "EFileChunkyPlus::ReadBitmapTSpan: Invalid picture size [%d,%d].\n",
                     header.width, header.height);
        return false;
    }
    auto pixi = std::make_unique<ZPixiDIB>(8, header.width, header.height);
    RGBQUAD* table = pixi->GetInfo() ? pixi->GetRGBQuads() : nullptr;
    if (!table) {
        TKX_LogError(1, &GUID_LogCourse, "EFileChunkyPlus::ReadBitmapTSpan: Not enough memory for header pixi.\n");
        return false;
    }
    std::memset(table, 0, kPaletteSize);
    if ((header.flags & 0x02) && ReadNamed(picture, "Palette", table, kPaletteSize) != kPaletteSize) {
        TKX_LogError(1, &GUID_LogCourse, "EFileChunkyPlus::ReadBitmapTSpan: Unable to read all the palette data.\n");
        return false;
    }
    std::unique_ptr<ZByteBuffer> spans(ReadValueBlock(picture, "SpanData"));
    if (!spans) {
        TKX_LogError(1, &GUID_LogCourse, "EFileChunkyPlus::ReadBitmapTSpan: Unable to read span data.\n");
        return false;
    }
    // One 8-byte record a row.
    const int rows = header.height < 0 ? -header.height : header.height;
    if (spans->GetSize() < 8u * static_cast<DWORD>(rows)) {
        TKX_LogError(1, &GUID_LogCourse, "EFileChunkyPlus::ReadBitmapTSpan: Unable to read span data.\n");
        return false;
    }
    // Both objects are released after the last check, so an earlier return frees them and leaves
    // the span picture untouched.
    span.Set(pixi.release(), TRUE, spans.release(), TRUE);
    return true;
}

ZCelDIB* EFileChunkyPlus::ReadCel(DWORD picture)
{
    PictureHeader header;
    if (!ReadPictureHeader(picture, header))
        return nullptr;
    // Palette index 0 is transparent.
    ZBlitFX fx;
    fx.m_flags |= DDBLT_KEYSRCOVERRIDE;
    fx.m_fx.ddckSrcColorkey.dwColorSpaceLowValue = 0;
    fx.m_fx.ddckSrcColorkey.dwColorSpaceHighValue = 0;
    auto dib = std::make_unique<ZDIB>();
    // Flag 0x08 selects the span form. It is converted to a plain bitmap, so both kinds reach the
    // cel in the same shape; ToDIB reports success as 0.
    if (header.flags & 0x08) {
        ZPicTSpan span;
        if (!ReadBitmapTSpan(picture, span) || span.ToDIB(*dib) != 0)
            return nullptr;
    } else if (!ReadBitmap(picture, *dib)) {
        return nullptr;
    }
    return new ZCelDIB(0, 0, dib.release(), nullptr, &fx);
}

ZCelDIB* EFileChunkyPlus::ReadCel(DWORD parent, const char* name)
{
    DWORD picture = FindChild(parent, name);
    return picture == 0 ? nullptr : ReadCel(picture);
}
