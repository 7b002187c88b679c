// ZByteBuffer: an owned block of bytes, archived as a 32-bit size followed by the bytes.
#pragma once

#include "platform/base/WinTypes.h"

class CArchive;

class ZByteBuffer {
public:
    // `size` bytes, not initialised; empty when they cannot be allocated.
    explicit ZByteBuffer(DWORD size = 0);
    ZByteBuffer(const BYTE* data, DWORD size);
    ZByteBuffer(const ZByteBuffer& other);
    ZByteBuffer& operator=(const ZByteBuffer& other);
    virtual ~ZByteBuffer();

    void Free();
    // Frees, then allocates `size` bytes (not initialised); the new bytes, or null (and size
    // 0) for a size of 0 or when they cannot be allocated.
    BYTE* Alloc(DWORD size);
    // A copy of `size` bytes; TRUE, or FALSE (buffer empty) when they cannot be allocated.
    BOOL Set(const BYTE* data, DWORD size);

    BYTE* GetData() const { return m_pData; }
    DWORD GetSize() const { return m_nSize; }

protected:
    BYTE* m_pData = nullptr;
    DWORD m_nSize = 0;
};

CArchive& operator<<(CArchive& ar, const ZByteBuffer& buffer);
// Reads the size and the bytes. A size larger than what is left of the archive's data, or
// data that ends early, gives CArchiveException (end of file) and leaves the buffer empty.
CArchive& operator>>(CArchive& ar, ZByteBuffer& buffer);
