// EFileChunky and EFileChunkyPlus: readers of the older edition's chunk files (a fixed header,
// then a tree of named chunks holding children or one raw or "QDLg"-coded value), with typed
// reads, rectangles, 8-bit pictures, span pictures and cels stored as chunk groups.
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/afx/CString.h"

class ZByteBuffer;
class ZCelDIB;
class ZDIB;
class ZPicTSpan;

// The 8-byte header at a chunk's offset.
struct EChunkHeader {
    DWORD size = 0;       // the whole chunk: header, name, value or children
    SHORT count = 0;      // child count
    signed char nameLength = 0;  // counting the terminating NUL
    BYTE type = 0;        // bit 7: the value is a "QDLg" block
};

class EFileChunky {
public:
    // Status codes: the last error and the result of Open.
    enum {
        kOK = 0,
        kSeekFailed = 6,
        kShortRead = 7,  // also: a chunk header that does not fit the file or its parent
        kCannotOpen = 8,
        kBadHeader = 9,
    };
    static constexpr DWORD kRootChunk = 193;
    static constexpr DWORD kTypeCoded = 0x80;
    // The largest unpacked size a coded value may claim (the largest real one is 614,400 bytes).
    static constexpr DWORD kMaxCodedSize = 64u << 20;

    EFileChunky() = default;
    EFileChunky(const EFileChunky&) = delete;
    EFileChunky& operator=(const EFileChunky&) = delete;
    virtual ~EFileChunky();

    // Opens the file for reading bytes and checks its header: 0, 8 (cannot open), 7 (shorter
    // than the header) or 9 (not a chunk file). Also the last error.
    int Open(const char* path);
    void Close();
    BOOL IsOpen() const { return m_file != nullptr; }
    const CString& GetPath() const { return m_strPath; }
    int GetLastError() const { return m_nLastError; }

    DWORD GetRootChunk() const { return kRootChunk; }
    // Reads and checks the header at `offset`: a name length of at least 1 and a size that
    // holds header and name and ends inside the file. Status 0, 6 or 7.
    bool ReadChunkHeader(DWORD offset, EChunkHeader& header);
    // The direct child of `parent` named `name` (case-sensitive; first match), or 0. Children
    // that do not lie inside their parent end the search.
    DWORD FindChild(DWORD parent, const char* name);
    // The value size: 0 for a chunk with children, -1 for offset 0 or an unreadable header.
    int64_t GetDataSize(DWORD offset);
    BYTE GetType(DWORD offset);
    // The stored bytes, at most `size`; the count placed.
    DWORD ReadRawValue(DWORD offset, void* buffer, DWORD size);
    // The unpacked bytes of a coded value: 0 unless it expands to exactly its size word and
    // that fits the buffer.
    DWORD ReadCodedValue(DWORD offset, void* buffer, DWORD size);
    // The named child's value, coded or raw by its type; 0 when it is missing.
    DWORD ReadNamed(DWORD parent, const char* name, void* buffer, DWORD size);
    WORD ReadWord(DWORD parent, const char* name, WORD defaultValue);
    bool ReadString(DWORD parent, const char* name, CString& text);
    // The size ReadNamed would place (a coded value's size word; 0 above kMaxCodedSize).
    DWORD GetValueSize(DWORD parent, const char* name);
    // A new buffer with the value, decoded when coded; null when missing, empty or unreadable.
    ZByteBuffer* ReadValueBlock(DWORD parent, const char* name);

protected:
    // The file's byte count, learnt at Open.
    uint64_t GetFileSize() const { return m_nFileSize; }
    // Seeks and reads exactly `size` bytes; status 6 or 7 on failure.
    bool ReadAt(uint64_t offset, void* buffer, DWORD size);
    // Where a chunk's value or first child starts, and the value's stored length.
    static uint64_t ValueOffset(DWORD offset, const EChunkHeader& h) { return uint64_t(offset) + 8 + h.nameLength; }
    static DWORD StoredValueSize(const EChunkHeader& h) { return h.size - 8 - static_cast<DWORD>(h.nameLength); }

    CString m_strPath;
    FILE* m_file = nullptr;
    int m_nLastError = kOK;
    uint64_t m_nFileSize = 0;
};

class EFileChunkyPlus : public EFileChunky {
public:
    // The largest picture side read (far above any course picture).
    static constexpr int kMaxPictureSide = 4096;

    ~EFileChunkyPlus() override = default;

    // Four 32-bit floats widened to doubles; a missing or short value leaves the rest 0. true.
    bool ReadRect(DWORD parent, const char* name, double (&rect)[4]);
    // An 8-bit plain picture group into the bitmap (unchanged on failure).
    bool ReadBitmap(DWORD picture, ZDIB& dib);
    bool ReadBitmap(DWORD parent, const char* name, ZDIB& dib);
    // A span picture group into the span picture.
    bool ReadBitmapTSpan(DWORD picture, ZPicTSpan& span);
    // A picture of either kind as a new cel whose palette index 0 is transparent, or null.
    ZCelDIB* ReadCel(DWORD picture);
    ZCelDIB* ReadCel(DWORD parent, const char* name);

private:
    struct PictureHeader {
        SHORT width = 0;
        SHORT height = 0;
        DWORD byteCount = 0;
        BYTE flags = 0;
    };
    // "Header" of a picture group: false when it is missing.
    bool ReadPictureHeader(DWORD picture, PictureHeader& header);
    // A picture size this reader accepts (logs nothing).
    static bool AcceptSize(const PictureHeader& header);
};
