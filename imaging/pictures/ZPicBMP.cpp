// ZPicBMP: bitmap files held whole, made from bitmaps, loaded from files, memory and
// resources, written back and rendered through the bitmap reader.
#include "imaging/pictures/ZPicBMP.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/resource/ZResourceBlock.h"
#include "imaging/dib/TKXImageFiles.h"
#include "imaging/dib/TKXLittleEndian.h"
#include "imaging/dib/ZDIB.h"
#include "platform/ui/WinUser.h"

// Holds a complete bitmap file in memory as a picture, so rendering is simply loading that file
// from memory. FromDIB writes a bitmap into such a block, while the load methods accept outside
// bytes only after ParseHeader has recognised them. Take then adopts the block and ReadHeader
// copies its sizes into the picture fields. Freeing, copying and archiving the block are left to
// ZPicBytes.
IMPLEMENT_SERIAL(ZPicBMP, ZPic, VERSIONABLE_SCHEMA | 1)

namespace {

const char kImageFilter[] = "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||";

struct BitmapSizes {
    LONG width = 0;
    LONG height = 0;
    SHORT bitCount = 0;
};

// The sizes in a bitmap file's Windows (40-byte) or OS/2 (12-byte) header; false when the
// bytes are not a bitmap file or too short for its header.
bool ParseHeader(const BYTE* data, DWORD size, BitmapSizes& out)
{
    // The 14-byte file header and the 4-byte header size after it must be present before the size
    // at offset 14 can be read: 14 + 4 = 18.
    if (!data || size < 18 || data[0] != 'B' || data[1] != 'M')
        return false;
    DWORD headerSize = TKX_GetLE32(data + 14);
    if (headerSize == 40 && size >= 14 + 40) {
        LONG height = static_cast<LONG>(TKX_GetLE32(data + 22));
        // This value has no positive counterpart in 32 bits, so the negation below would overflow.
        if (height == INT32_MIN)
            return false;
        out.width = static_cast<LONG>(TKX_GetLE32(data + 18));
        // A negative height marks a top-down bitmap; the picture keeps the plain size, so -200
        // becomes 200.
        out.height = height < 0 ? -height : height;
        out.bitCount = static_cast<SHORT>(TKX_GetLE16(data + 28));
        return true;
    }
    // The OS/2 header has 16-bit sizes, so the bit count sits at offset 24 instead of 28, and 14 +
    // 12 = 26 bytes are enough.
    if (headerSize == 12 && size >= 14 + 12) {
        out.width = TKX_GetLE16(data + 18);
        out.height = TKX_GetLE16(data + 20);
        out.bitCount = static_cast<SHORT>(TKX_GetLE16(data + 24));
        return true;
    }
    return false;
}

}  // namespace

ZPicBMP::ZPicBMP() : ZPicBytes(1) {}

// The result of FromDIB is dropped here; a failed save shows only as a null GetBytes and size 0.
ZPicBMP::ZPicBMP(ZDIB& dib) : ZPicBytes(0) { FromDIB(dib); }

int ZPicBMP::FromDIB(ZDIB& dib)
{
    Free();
    // The sizes are taken before saving, so after a return of 1 they describe the bitmap although
    // no bytes are held.
    TakeSizes(dib);
    DWORD size = 0;
    BYTE* bytes = TKX_SaveDIBToMemory(dib, &size);
    if (!bytes)
        return 1;
    Take(bytes, size);
    return 0;
}

int ZPicBMP::ToDIB(ZDIB& dib)
{
    if (!m_pBytes || !m_dwSize)
        return -1;
    // The memory file reads straight from the held block without a copy; the block still belongs
    // to the picture.
    CMemFile file(m_pBytes, m_dwSize);
    BOOL ok = dib.Load(&file);
    file.Close();
    return ok ? 0 : 1;
}

ZPic* ZPicBMP::Clone() { return TKX_ClonePicture(*this); }

ZPicBMP& ZPicBMP::operator=(const ZPicBMP& other)
{
    CopyFrom(other);
    return *this;
}

BOOL ZPicBMP::ReadHeader()
{
    BitmapSizes sizes;
    if (!ParseHeader(m_pBytes, m_dwSize, sizes))
        return FALSE;
    m_nWidth = sizes.width;
    m_nHeight = sizes.height;
    m_nBitCount = sizes.bitCount;
    return TRUE;
}

BOOL ZPicBMP::LoadFromMemory(const BYTE* data, DWORD size)
{
    BitmapSizes sizes;
    if (!ParseHeader(data, size, sizes))
        return FALSE;
    Free();
    BYTE* copy = new (std::nothrow) BYTE[size];
    if (!copy)
        return FALSE;
    std::memcpy(copy, data, size);
    Take(copy, size);
    ReadHeader();
    return TRUE;
}

BOOL ZPicBMP::LoadResource(UINT id)
{
    ZResourceBlock resource(id, "DIB");
    const BYTE* data = static_cast<const BYTE*>(resource.GetData());
    return data ? LoadFromMemory(data, resource.GetSize()) : FALSE;
}

BOOL ZPicBMP::Load(CFile& file)
{
    file.SeekToBegin();
    DWORD length = file.GetLength();
    if (length == 0)
        return FALSE;
    BYTE* bytes = new (std::nothrow) BYTE[length];
    if (!bytes)
        return FALSE;
    BitmapSizes sizes;
    // Checked in a separate buffer, so a short read or a wrong header leaves the current picture
    // untouched.
    if (file.Read(bytes, length) != length || !ParseHeader(bytes, length, sizes)) {
        delete[] bytes;
        return FALSE;
    }
    Take(bytes, length);
    // The same bytes have just passed ParseHeader, so this cannot fail and only fills in the
    // picture fields.
    ReadHeader();
    return TRUE;
}

BOOL ZPicBMP::Load(const char* path)
{
    return TKX_LoadImagePath(path, kImageFilter, [this](CFile& file) { return Load(file); });
}

BOOL ZPicBMP::Save(CFile& file)
{
    return TKX_WriteImageBytes(file, m_pBytes, m_dwSize);
}

BOOL ZPicBMP::Save(const char* path)
{
    return TKX_SaveImagePath(path, kImageFilter, "ZPicBMP::Save: Failed to save file.\n",
                             [this](CFile& file) { return Save(file); });
}

BOOL ZPicBMP::IsBMP(const BYTE* data) const
{
    // Only the held bytes have a known length to test; a caller passing a pointer must supply at
    // least two readable bytes.
    if (!data) {
        if (!m_pBytes || m_dwSize < 2)
            return FALSE;
        data = m_pBytes;
    }
    return data[0] == 'B' && data[1] == 'M';
}
