// ZPicLZ: LZ-coded bitmap files through the LZ77 codec and the bounded block reader.
#include "imaging/pictures/ZPicLZ.h"

#include <memory>
#include <new>

#include "foundation/codec/ZCodecLZ77.h"
#include "foundation/codec/ZLZ77Block.h"
#include "imaging/dib/ZDIB.h"

// Packs a bitmap's file image into an LZ77 block and restores it. FromDIB saves the bitmap to
// memory, compresses that file and keeps the block; ToDIB checks the block, unpacks it and loads
// the result as a file. The work is done in two free functions that need no picture object.
IMPLEMENT_SERIAL(ZPicLZ, ZPic, VERSIONABLE_SCHEMA | 1)

int TKX_CompressDIB(ZDIB& dib, BYTE** block, DWORD* size)
{
    *block = nullptr;
    *size = 0;
    DWORD length = 0;
    std::unique_ptr<BYTE[]> file(TKX_SaveDIBToMemory(dib, &length));
    if (!file)
        return 1;
    ZCodecLZ77 codec;
    return codec.Compress(file.get(), static_cast<int>(length), block, size);
}

int TKX_DecompressDIB(const BYTE* block, DWORD size, ZDIB& dib)
{
    if (!block || size == 0)
        return -1;
    ZLZ77Block reader;
    int r = reader.Attach(block, size);
    if (r != 0)
        return r;
    // An LZ77 stream yields at most eight bytes for each of its bytes.
    const DWORD unpacked = reader.GetUnpackedSize();
    // Checked before allocating: 100 packed bytes can claim at most 800. The 64-bit factor keeps
    // the product from wrapping.
    if (unpacked == 0 || unpacked > 8ull * reader.GetPackedSize())
        return 1;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[unpacked]);
    if (!buffer)
        return 2;
    r = reader.Unpack(buffer.get());
    if (r != 0)
        return r;
    // The file reads straight from the buffer without owning it, so the buffer must outlive it.
    CMemFile file(buffer.get(), unpacked);
    BOOL ok = dib.Load(&file);
    file.Close();
    return ok ? 0 : 1;
}

ZPicLZ::ZPicLZ() : ZPicBytes(1) {}

int ZPicLZ::FromDIB(ZDIB& dib)
{
    Free();
    TakeSizes(dib);
    BYTE* block = nullptr;
    DWORD size = 0;
    int r = TKX_CompressDIB(dib, &block, &size);
    // Runs whatever the result; when the bitmap could not be saved, it receives null and 0. The
    // sizes taken above remain even then.
    Take(block, size);
    return r;
}

int ZPicLZ::ToDIB(ZDIB& dib) { return TKX_DecompressDIB(m_pBytes, m_dwSize, dib); }

void ZPicLZ::Preload()
{
    // Volatile keeps the compiler from removing the loop, whose sole effect is to touch each byte
    // of the block and so bring its pages into memory.
    volatile BYTE sink = 0;
    for (DWORD i = 0; i < m_dwSize; ++i)
        sink = static_cast<BYTE>(sink + m_pBytes[i]);
}

ZPic* ZPicLZ::Clone() { return TKX_ClonePicture(*this); }

ZPicLZ& ZPicLZ::operator=(const ZPicLZ& other)
{
    CopyFrom(other);
    return *this;
}
