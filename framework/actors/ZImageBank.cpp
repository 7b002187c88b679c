// Image banks: the GIF block scanner over the held file, frame cutting, the loop timing as an
// animation sequence, and the byte-for-byte record. The scanner never reads at or past the end.
#include "framework/actors/ZImageBank.h"

#include <cstring>
#include <new>

#include "foundation/core/TKXRuntime.h"
#include "foundation/resource/ZResourceBlock.h"
#include "framework/actors/ZActor.h"
#include "framework/actors/ZAnimationSeq.h"
#include "imaging/dib/TKXImageFiles.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"

// Keeps an entire GIF in memory and finds its frames by scanning the bytes from the header. A load
// hands its buffer to TakeData, which scans once to check the header and count the images;
// GetFrame and MakeAnimation repeat the walk with ReadHeader, then NextImage and ReadImage in
// turn. The scan methods share one cursor, the frame info and the local table offset, so these
// describe the latest scan only, and one walk must not start inside another.
IMPLEMENT_SERIAL(ZImageBank, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(ZImageBankGIF, ZImageBank, VERSIONABLE_SCHEMA | 1)

namespace {
const char kBankFilter[] = "Image files (*.JPG, *.GIF)|*.JPG;*.GIF|All files (*.*)|*.*||";
}

BOOL ZImageBank::LoadFromResource(const char*) { return FALSE; }
BOOL ZImageBank::LoadFromFile(CFile&) { return FALSE; }
BOOL ZImageBank::LoadFromPath(const char*) { return FALSE; }
int ZImageBank::GetFrameCount() { return 0; }
ZPic* ZImageBank::GetFrame(int) { return nullptr; }
void ZImageBank::Serialize(CArchive&) {}

ZImageBankGIF::~ZImageBankGIF() { FreeData(); }

void ZImageBankGIF::FreeData()
{
    delete[] m_pData;
    m_pData = nullptr;
    m_nSize = 0;
    m_nOffset = 0;
    m_nFrameCount = 0;
    m_nGlobalTable = m_nLocalTable = -1;
    m_nGlobalEntries = m_nLocalEntries = 0;
    m_bLooping = 0;
    m_nLoopCount = 0;
}

BOOL ZImageBankGIF::TakeData(BYTE* data, DWORD size)
{
    m_pData = data;
    m_nSize = size;
    // The bank owns the buffer by now, so a failed count frees it through FreeData. Only a bad
    // header fails: a GIF with no images is accepted with a count of 0.
    if (!CountFrames()) {
        FreeData();
        return FALSE;
    }
    Rewind();
    return TRUE;
}

BOOL ZImageBankGIF::LoadFromFile(CFile& file)
{
    if (m_pData)
        return FALSE;
    file.Seek(0, CFile::begin);
    const ULONGLONG length = file.GetLength();
    if (length == 0 || length > 0xFFFFFFFFull)
        return FALSE;
    const auto size = static_cast<DWORD>(length);
    BYTE* data = new (std::nothrow) BYTE[size];
    if (!data)
        return FALSE;
    if (file.Read(data, size) != size) {
        delete[] data;
        return FALSE;
    }
    return TakeData(data, size);
}

BOOL ZImageBankGIF::LoadFromPath(const char* path)
{
    if (m_pData)
        return FALSE;
    return TKX_LoadImagePath(path, kBankFilter, [this](CFile& file) { return LoadFromFile(file); });
}

BOOL ZImageBankGIF::LoadFromResource(const char* name)
{
    if (m_pData || !name)
        return FALSE;
    ZResourceBlock resource(name, "GIF");
    const BYTE* bytes = static_cast<const BYTE*>(resource.GetData());
    const DWORD size = resource.GetSize();
    if (!bytes || !size)
        return FALSE;
    BYTE* data = new (std::nothrow) BYTE[size];
    if (!data)
        return FALSE;
    // The bank frees its data with delete[], so it needs a copy of its own rather than the
    // resource's bytes.
    std::memcpy(data, bytes, size);
    return TakeData(data, size);
}

int ZImageBankGIF::GetFrameCount()
{
    if (m_nFrameCount == 0 && m_pData)
        CountFrames();
    return m_nFrameCount;
}

int ZImageBankGIF::GetWidth() { return m_nScreenWidth; }
int ZImageBankGIF::GetHeight() { return m_nScreenHeight; }
BOOL ZImageBankGIF::IsLooping() { return m_bLooping ? TRUE : FALSE; }

// ---- The scanner.

void ZImageBankGIF::Rewind() { m_nOffset = 0; }

int ZImageBankGIF::ReadByte()
{
    if (!m_pData || m_nOffset >= m_nSize)
        return -1;
    return m_pData[m_nOffset++];
}

int ZImageBankGIF::Read16()
{
    const int lo = ReadByte();
    const int hi = ReadByte();
    // Low byte first: 0x40 then 0x01 is 0x140, or 320. No real pair can give -1.
    return lo < 0 || hi < 0 ? -1 : lo | (hi << 8);
}

// Compares n with the bytes left instead of adding first, so a large n cannot overflow: with size
// 100 and the cursor at 90, Skip(20) stops at 100. The subtraction relies on the cursor never
// passing m_nSize.
void ZImageBankGIF::Skip(DWORD n) { m_nOffset = n < m_nSize - m_nOffset ? m_nOffset + n : m_nSize; }

void ZImageBankGIF::SkipSubBlocks()
{
    for (;;) {
        const int n = ReadByte();
        if (n <= 0)
            return;
        Skip(static_cast<DWORD>(n));
    }
}

LONG ZImageBankGIF::ReadColourTable(int flags)
{
    // Low bits of 1 give 3 << 2, or 12 bytes for 4 colours; 7 gives 768 bytes for 256. A table cut
    // short leaves the cursor at the end, which the distance check below detects.
    const DWORD bytes = 3u << ((flags & 7) + 1);
    const DWORD at = m_nOffset;
    Skip(bytes);
    return m_nOffset - at == bytes ? static_cast<LONG>(at) : -1;
}

BOOL ZImageBankGIF::ReadHeader()
{
    Rewind();
    // The 13 bytes are the signature and version (6) and the screen descriptor (7), so the fixed
    // reads below cannot run out of data.
    if (!m_pData || m_nSize < 13 || std::memcmp(m_pData, "GIF", 3) != 0)
        return FALSE;
    Skip(6);
    m_nScreenWidth = Read16();
    m_nScreenHeight = Read16();
    const int flags = ReadByte();
    Skip(2);  // background colour index, pixel aspect
    m_nGlobalTable = -1;
    m_nGlobalEntries = 0;
    if (flags & 0x80) {
        m_nGlobalTable = ReadColourTable(flags);
        if (m_nGlobalTable >= 0)
            m_nGlobalEntries = 2u << (flags & 7);
    }
    return TRUE;
}

BOOL ZImageBankGIF::NextImage()
{
    // A control extension applies to the image after it; without this clearing, an image that has
    // none would inherit the previous delay and transparency.
    std::memset(m_frameInfo, 0, sizeof m_frameInfo);
    for (;;) {
        switch (ReadByte()) {
        case 0x00:
            continue;
        case 0x21:
            ReadExtension();
            continue;
        case 0x2C:
            return TRUE;
        default:  // the trailer, anything else, or the end
            return FALSE;
        }
    }
}

void ZImageBankGIF::ReadExtension()
{
    const int label = ReadByte();
    if (label == 0xF9) {
        ReadByte();  // block size
        const int flags = ReadByte();
        const int delay = Read16();
        const int index = ReadByte();
        // Reads at the end keep answering -1, so a good last byte proves the earlier ones good
        // too.
        if (index < 0)
            return;  // cut short: the next search meets the end
        // Flags of 0x09 give disposal 2, no user input and transparency on. The file's delay is in
        // hundredths of a second, so 5 becomes 50 ms.
        m_frameInfo[kDisposal] = (flags >> 2) & 7;
        m_frameInfo[kUserInput] = (flags >> 1) & 1;
        m_frameInfo[kTransparent] = flags & 1;
        m_frameInfo[kDelay] = static_cast<DWORD>(delay) * 10;
        m_frameInfo[kTransparentIndex] = static_cast<DWORD>(index);
        ReadByte();  // terminator
        return;
    }
    if (label == 0xFF) {
        const int n = ReadByte();
        if (n < 0)
            return;
        if (n == 11 && m_nSize - m_nOffset >= 11 && std::memcmp(m_pData + m_nOffset, "NETSCAPE2.0", 11) == 0) {
            Skip(11);
            const int size = ReadByte();
            if (size <= 0)
                return;
            // The bytes 03 01 05 00 are size 3, id 1 and count 5. The end is worked out before the
            // contents are read, so that a longer sub-block is passed over exactly: a size of 5
            // leaves 2 bytes to skip.
            const DWORD subEnd = m_nOffset + static_cast<DWORD>(size);
            const int id = ReadByte();
            if (id == 1 && size >= 3) {
                const int count = Read16();
                if (count < 0)
                    return;
                m_nLoopCount = count;
                m_bLooping = 1;
            }
            // The rest of the sub-block, then any further sub-blocks up to the terminator.
            if (subEnd > m_nOffset)
                Skip(subEnd - m_nOffset);
            SkipSubBlocks();
            return;
        }
        Skip(static_cast<DWORD>(n));  // another application's identifier
        SkipSubBlocks();
        return;
    }
    if (label >= 0)
        SkipSubBlocks();  // plain text, comment, or any other label
}

DWORD ZImageBankGIF::ReadImage()
{
    const DWORD start = m_nOffset;
    m_nLocalTable = -1;
    m_nLocalEntries = 0;
    // Nine bytes of position, size and flags follow the 0x2C. With fewer left the cursor goes to
    // the end, so the next search finds no image.
    if (m_nSize - m_nOffset < 9) {
        m_nOffset = m_nSize;
        return m_nOffset - start;
    }
    const int flags = m_pData[m_nOffset + 8];
    Skip(9);
    if (flags & 0x80) {
        m_nLocalTable = ReadColourTable(flags);
        if (m_nLocalTable >= 0)
            m_nLocalEntries = 2u << (flags & 7);
    }
    ReadByte();  // LZW minimum code size
    SkipSubBlocks();
    return m_nOffset - start;
}

void ZImageBankGIF::ResolveTransparentColour()
{
    if (!m_frameInfo[kTransparent])
        return;
    // A local table takes the place of the global one. Colour 5 of a table at offset 13 lies at
    // bytes 28 to 30.
    const LONG table = m_nLocalTable >= 0 ? m_nLocalTable : m_nGlobalTable;
    const DWORD entries = m_nLocalTable >= 0 ? m_nLocalEntries : m_nGlobalEntries;
    const DWORD index = m_frameInfo[kTransparentIndex];
    if (table < 0 || index >= entries)
        return;  // no colour there: the colour stays 0
    const BYTE* rgb = m_pData + table + 3 * index;
    m_frameInfo[kTransparentRGB] = RGB(rgb[0], rgb[1], rgb[2]);
}

BOOL ZImageBankGIF::CountFrames()
{
    m_nFrameCount = 0;
    if (!ReadHeader())
        return FALSE;
    int count = 0;
    while (NextImage()) {
        ReadImage();
        ++count;
    }
    m_nFrameCount = count;
    return TRUE;
}

// ---- Frames and timing.

ZPicGIF* ZImageBankGIF::GetFrame(int index)
{
    if (index < 0 || !ReadHeader())
        return nullptr;
    DWORD prefixEnd = 0, bodyStart = 0, bodyLength = 0;
    // Nothing records where a frame begins, so the walk starts at the first image each time. It
    // ends with the frame info and local table of the wanted image, which the steps below use.
    for (int i = 0; i <= index; ++i) {
        if (!NextImage())
            return nullptr;
        if (i == 0)
            prefixEnd = m_nOffset;  // up to and including the first image's 0x2C
        bodyStart = m_nOffset;
        bodyLength = ReadImage();
    }
    ResolveTransparentColour();
    // Prefix, image body and trailer byte. A 13-byte header, a 768-byte global table, an 8-byte
    // control extension and the 0x2C make a prefix of 790; with a body of 500 the block is 1291
    // bytes.
    const DWORD size = prefixEnd + bodyLength + 1;
    BYTE* block = new (std::nothrow) BYTE[size];
    if (!block)
        return nullptr;
    std::memcpy(block, m_pData, prefixEnd);
    std::memcpy(block + prefixEnd, m_pData + bodyStart, bodyLength);
    block[size - 1] = 0x3B;
    auto* picture = new (std::nothrow) ZPicGIF(8, nullptr);
    // A cut GIF the picture cannot read is no frame.
    if (picture && !picture->LoadFromMemory(block, size)) {
        delete picture;
        picture = nullptr;
    }
    delete[] block;
    // The copied prefix can hold the first image's control extension, so the wanted frame's own
    // values are handed over separately.
    if (picture)
        picture->SetFrameControl(m_frameInfo);
    return picture;
}

BOOL ZImageBankGIF::MakeAnimation(ZAnimatedActor* actor)
{
    if (!actor || !m_pData)
        return FALSE;
    // Counting also sets m_bLooping. A bank just read from an archive has not been scanned, and
    // would fail the next test without this.
    if (!m_nFrameCount)
        CountFrames();
    if (!m_bLooping || !ReadHeader())
        return FALSE;
    auto* seq = new ZAnimationSeq(0);
    for (LONG frame = 0; NextImage(); ++frame) {
        ReadImage();
        seq->AddAtom(frame, m_frameInfo[kDelay] ? m_frameInfo[kDelay] : m_nDefaultDelay);
    }
    // A count of 0 in the file means endless, which the sequence writes as -1; its own 0 would
    // play a single pass.
    seq->SetLoopCount(m_nLoopCount ? m_nLoopCount : -1);
    actor->AddBehavior(seq);
    return TRUE;
}

void ZImageBankGIF::Serialize(CArchive& ar)
{
    ZImageBank::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring()) {
        ar << m_nSize;
        if (m_nSize)
            ar.Write(m_pData, m_nSize);
        return;
    }
    FreeData();
    DWORD size = 0;
    ar >> size;
    // The stored size must be there before anything is allocated for it.
    if (size > ar.GetBytesLeft())
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    if (!size)
        return;
    BYTE* data = new BYTE[size];
    if (ar.Read(data, size) != size) {
        delete[] data;
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    }
    // The bytes are kept without a header check, and the frame count stays 0 until GetFrameCount
    // or MakeAnimation scans them; ReadHeader refuses a bad header at that point.
    m_pData = data;
    m_nSize = size;
    Rewind();
}
