// ZPicPCX: PCX files held whole, their header, and the bounded run-length decoder.
#include "imaging/pictures/ZPicPCX.h"

#include <memory>
#include <new>

#include "foundation/core/TKXRuntime.h"
#include "foundation/core/ZByteBuffer.h"
#include "imaging/dib/TKXImageFiles.h"
#include "imaging/dib/TKXLittleEndian.h"
#include "imaging/dib/ZDIB.h"

// Holds a whole PCX file and decodes it on request. Successful loads end in Hold, which replaces
// the owned buffer and lets ReadHeader derive the sizes. ToDIB checks the layout, then runs
// DecodeLines twice: once without a bitmap to prove that the data lasts, and once to write the
// pixels. The cursor is scratch state that each pass resets.
IMPLEMENT_SERIAL(ZPicPCX, ZPic, VERSIONABLE_SCHEMA | 1)

namespace {

const DWORD kHeaderSize = 128;
const BYTE kManufacturer = 10;
// The colour map: a marker byte, then 256 red, green, blue triples at the end of the file.
const DWORD kColorMapSize = 768;
const BYTE kColorMapMarker = 0x0C;

// The length is tested before the first byte is read, and it also covers the fixed header offsets
// that ReadHeader uses.
bool IsPCXFile(const BYTE* data, DWORD size) { return data && size >= kHeaderSize && data[0] == kManufacturer; }

}  // namespace

ZPicPCX::ZPicPCX() : ZPic(1) {}

ZPicPCX::~ZPicPCX() { Free(); }

void ZPicPCX::Free()
{
    delete m_pFile;
    m_pFile = nullptr;
}

void ZPicPCX::Hold(ZByteBuffer* file)
{
    // The old buffer is deleted first, so the argument must not be the one already held. Ownership
    // passes to the picture.
    Free();
    m_pFile = file;
    ReadHeader();
}

int ZPicPCX::FromDIB(ZDIB& dib)
{
    Free();
    TakeSizes(dib);
    return 0;
}

DWORD ZPicPCX::GetDataSize() { return m_pFile ? m_pFile->GetSize() : 0; }

BOOL ZPicPCX::ReadHeader()
{
    if (!m_pFile || m_pFile->GetSize() < kHeaderSize)
        return FALSE;
    const BYTE* h = m_pFile->GetData();
    // The bounds are signed and inclusive, hence the added 1 below: 0 to 319 gives a width of 320.
    // Reversed bounds give zero or a negative size, which ToDIB rejects.
    const int xMin = static_cast<SHORT>(TKX_GetLE16(h + 4)), yMin = static_cast<SHORT>(TKX_GetLE16(h + 6));
    const int xMax = static_cast<SHORT>(TKX_GetLE16(h + 8)), yMax = static_cast<SHORT>(TKX_GetLE16(h + 10));
    m_nWidth = xMax - xMin + 1;
    m_nHeight = yMax - yMin + 1;
    // Bits per plane times planes, so 8 bits in 3 planes give 24.
    m_nBitCount = static_cast<SHORT>(h[3] * h[65]);
    // Rounded up to even, in 32 bits so that 0xFFFF does not wrap to 0.
    m_dwBytesPerLine = (static_cast<DWORD>(TKX_GetLE16(h + 66)) + 1) & ~1u;
    return TRUE;
}

// The file must have at least 897 bytes, or the end computed below would wrap round to a huge
// value. ToDIB ensures this before calling.
bool ZPicPCX::DecodeLines(ZDIB* dib)
{
    const BYTE* data = m_pFile->GetData();
    // The run-length data lies between the header and the colour map.
    const DWORD end = m_pFile->GetSize() - kColorMapSize - 1;
    m_dwCursor = kHeaderSize;
    for (LONG y = 0; y < m_nHeight; ++y) {
        // Null in the checking pass: nothing is stored, but the cursor and count advance exactly
        // as in the writing pass.
        BYTE* row = dib ? dib->GetPixi()->GetPixelAddress(0, y) : nullptr;
        DWORD count = 0;
        while (count < m_dwBytesPerLine) {
            if (m_dwCursor >= end)
                return false;
            BYTE c = data[m_dwCursor++];
            DWORD n = 1;
            BYTE v = c;
            // Two set top bits mark a run whose length is the low six bits: 0xC5 0x07 yields five
            // bytes of 7. A pixel value of 0xC0 or more must therefore be coded as a run, even
            // when single. A zero-length run adds nothing but still consumes two bytes, so the
            // loop cannot stall.
            if (c >= 0xC0) {
                if (m_dwCursor >= end)
                    return false;
                n = c & 0x3F;
                v = data[m_dwCursor++];
            }
            // A run never continues into the next line; bytes past the row are not stored.
            for (DWORD k = 0; row && k < n && count + k < static_cast<DWORD>(m_nWidth); ++k)
                row[count + k] = v;
            // The full run is counted even where pixels were not stored, so padding beyond the
            // width is consumed along with the line.
            count += n;
        }
    }
    return true;
}

int ZPicPCX::ToDIB(ZDIB& dib)
{
    if (!m_pFile || !m_pFile->GetData())
        return -1;
    const BYTE* data = m_pFile->GetData();
    const DWORD size = m_pFile->GetSize();
    // The minimum is 128 + 768 + 1 = 897 bytes. Testing it first keeps the marker's index from
    // going below the start of the file.
    if (size < kHeaderSize + kColorMapSize + 1 || data[3] != 8 || data[65] != 1 ||
        data[size - kColorMapSize - 1] != kColorMapMarker)
        return 1;
    // Every line covers its row, and the bitmap can be made at all.
    if (m_nWidth <= 0 || m_nHeight <= 0 || m_dwBytesPerLine < static_cast<DWORD>(m_nWidth) ||
        !ZPixiDIB(8, m_nWidth, m_nHeight).GetInfo())
        return 1;
    // The data is checked to last for every line before the bitmap is touched.
    if (!DecodeLines(nullptr) || !dib.Create(8, m_nWidth, m_nHeight))
        return 1;
    RGBQUAD* table = dib.GetColorTable();
    const BYTE* map = data + size - kColorMapSize;
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{map[3 * i + 2], map[3 * i + 1], map[3 * i], 0};
    // The result can be ignored because the first pass succeeded over the same bytes and sizes.
    DecodeLines(&dib);
    return 0;
}

ZPic* ZPicPCX::Clone() { return TKX_ClonePicture(*this); }

ZPicPCX& ZPicPCX::operator=(const ZPicPCX& other)
{
    if (&other == this)
        return *this;
    Free();
    ZPic::operator=(other);
    if (other.m_pFile) {
        m_pFile = new ZByteBuffer(*other.m_pFile);
        if (other.m_pFile->GetSize() && !m_pFile->GetData()) {
            Free();
            AfxThrowMemoryException();
        }
    }
    // Copied by hand because it belongs to this class and not to ZPic. The cursor needs no copy,
    // since DecodeLines sets it before use.
    m_dwBytesPerLine = other.m_dwBytesPerLine;
    return *this;
}

BOOL ZPicPCX::LoadFromMemory(const BYTE* data, DWORD size)
{
    if (!IsPCXFile(data, size))
        return FALSE;
    // The new buffer is complete before Hold frees the old one, so a failure keeps the held file.
    auto file = std::make_unique<ZByteBuffer>();
    if (!file->Set(data, size))
        return FALSE;
    Hold(file.release());
    return TRUE;
}

BOOL ZPicPCX::Load(CFile& file)
{
    // The whole file is wanted, wherever the caller left the position.
    file.SeekToBegin();
    DWORD length = file.GetLength();
    if (length == 0)
        return FALSE;
    auto buffer = std::make_unique<ZByteBuffer>(length);
    if (!buffer->GetData() || file.Read(buffer->GetData(), length) != length ||
        !IsPCXFile(buffer->GetData(), length))
        return FALSE;
    Hold(buffer.release());
    return TRUE;
}

BOOL ZPicPCX::Load(const char* path)
{
    return TKX_LoadImagePath(path, "Image files (*.PCX)|*.PCX|All files (*.*)|*.*||",
                             [this](CFile& file) { return Load(file); });
}

// A caller's pointer comes without a length, so it must address at least one byte. Only that byte
// is tested, which is weaker than the check made when loading.
BOOL ZPicPCX::IsPCX(const BYTE* data) const
{
    if (!data) {
        if (!m_pFile || !m_pFile->GetData())
            return FALSE;
        data = m_pFile->GetData();
    }
    return data[0] == kManufacturer;
}

void ZPicPCX::Serialize(CArchive& ar)
{
    ZPic::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    // The record carries no file bytes, so a file kept from before would not belong to the picture
    // fields just read.
    if (ar.IsLoading())
        Free();
    ar.Flush();
}
