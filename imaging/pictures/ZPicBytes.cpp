// ZPicBytes: the sized byte block of BMP, run-length and LZ pictures, its checked record, and
// the bitmap written to memory as a bitmap file.
#include "imaging/pictures/ZPicBytes.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/core/TKXRuntime.h"
#include "imaging/dib/ZDIB.h"

// Manages one new[] block and its size for the pictures built on it, and moves such blocks through
// archives. Free, Take and CopyFrom keep the pointer and size in step, with null going with size
// 0. The sized-block functions take the pointer and size as arguments, so classes outside this
// hierarchy use them too.
void ZPicBytes::Free()
{
    delete[] m_pBytes;
    m_pBytes = nullptr;
    m_dwSize = 0;
}

// The block must not be the one already held, since that is freed first.
void ZPicBytes::Take(BYTE* bytes, DWORD size)
{
    Free();
    m_pBytes = bytes;
    m_dwSize = bytes ? size : 0;
}

void ZPicBytes::CopyFrom(const ZPicBytes& other)
{
    if (&other == this)
        return;
    Free();
    ZPic::operator=(other);
    if (other.m_pBytes && other.m_dwSize) {
        BYTE* copy = new (std::nothrow) BYTE[other.m_dwSize];
        // By now the old bytes are gone and the other picture's sizes are copied, so the exception
        // leaves an empty picture with those sizes.
        if (!copy)
            AfxThrowMemoryException();
        std::memcpy(copy, other.m_pBytes, other.m_dwSize);
        Take(copy, other.m_dwSize);
    }
}

void ZPicBytes::Serialize(CArchive& ar)
{
    // The base record carries its own version word, so a second one follows it; loading depends on
    // this order.
    ZPic::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring())
        TKX_StoreSizedBlock(ar, m_pBytes, m_dwSize);
    else
        TKX_LoadSizedBlock(ar, m_pBytes, m_dwSize);
    ar.Flush();
}

void TKX_StoreSizedBlock(CArchive& ar, const BYTE* bytes, DWORD size)
{
    ar << size;
    if (size)
        ar.Write(bytes, size);
}

void TKX_LoadSizedBlock(CArchive& ar, BYTE*& bytes, DWORD& size)
{
    delete[] bytes;
    bytes = nullptr;
    size = 0;
    DWORD stored = 0;
    ar >> stored;
    // Checked before allocating: a stored size of 0xFFFFFFFF with 100 bytes left throws here
    // instead of asking for 4 GB.
    if (stored > ar.GetBytesLeft())
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    if (!stored)
        return;
    BYTE* block = new (std::nothrow) BYTE[stored];
    if (!block)
        AfxThrowMemoryException();
    if (ar.Read(block, stored) != stored) {
        delete[] block;
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    }
    bytes = block;
    size = stored;
}

BYTE* TKX_SaveDIBToMemory(ZDIB& dib, DWORD* size)
{
    *size = 0;
    if (!dib.GetPixi())
        return nullptr;
    // The growth step is sized to the expected file: 10000 image bytes and 1064 of info give
    // 11334, so the buffer rarely has to grow again.
    CMemFile file(static_cast<UINT>(dib.GetImageSize() + dib.GetInfoSize() + 270));
    if (!dib.Save(&file))
        return nullptr;
    DWORD length = file.GetLength();
    BYTE* bytes = new (std::nothrow) BYTE[length ? length : 1];
    // Detached even when the allocation failed, because the buffer is then ours to release.
    // CMemFile allocates with malloc, hence free here and a new[] copy for the caller.
    BYTE* written = file.Detach();
    if (bytes && length)
        std::memcpy(bytes, written, length);
    std::free(written);
    if (bytes)
        *size = length;
    return bytes;
}
