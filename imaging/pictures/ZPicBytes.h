// ZPicBytes: the part shared by the pictures that hold one block of bytes (a bitmap file, a
// run-length block, an LZ77 block) and store it as a sized block after the picture record.
#pragma once

#include "imaging/pictures/ZPic.h"

class ZPicBytes : public ZPic {
public:
    ~ZPicBytes() override { Free(); }

    // Frees the bytes; size 0.
    void Free();
    DWORD GetDataSize() override { return m_dwSize; }
    DWORD GetStoreSize() override { return m_dwSize + 4; }
    // The picture record, the version word, DWORD size and the bytes. Loading checks the
    // size against the archive's data: CArchiveException (end of file) when it is not all
    // there, CMemoryException when it cannot be allocated. Ends with CArchive::Flush.
    void Serialize(CArchive& ar) override;

    const BYTE* GetBytes() const { return m_pBytes; }
    DWORD GetSize() const { return m_dwSize; }

protected:
    explicit ZPicBytes(DWORD flag) : ZPic(flag) {}
    // Frees, then holds a copy of the other picture's fields and bytes (CMemoryException
    // when they cannot be allocated).
    void CopyFrom(const ZPicBytes& other);
    // Frees, then takes a block made with new[].
    void Take(BYTE* bytes, DWORD size);

    BYTE* m_pBytes = nullptr;
    DWORD m_dwSize = 0;
};

// A sized block in a record: DWORD size and the bytes. Loading replaces `bytes` (made with
// new[]); CArchiveException (end of file) when the data ends first, CMemoryException when the
// block cannot be allocated.
void TKX_StoreSizedBlock(CArchive& ar, const BYTE* bytes, DWORD size);
void TKX_LoadSizedBlock(CArchive& ar, BYTE*& bytes, DWORD& size);

// The bitmap as a whole bitmap file in a new block (free it with delete[]) of exactly the
// written length; null when the bitmap cannot be saved.
BYTE* TKX_SaveDIBToMemory(ZDIB& dib, DWORD* size);
