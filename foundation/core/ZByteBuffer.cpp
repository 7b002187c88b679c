// ZByteBuffer: allocation, copying and the archive form (size word, then the bytes).
#include "foundation/core/ZByteBuffer.h"

#include <cstring>
#include <new>

#include "platform/afx/Archive.h"

ZByteBuffer::ZByteBuffer(DWORD size) { Alloc(size); }

ZByteBuffer::ZByteBuffer(const BYTE* data, DWORD size) { Set(data, size); }

ZByteBuffer::ZByteBuffer(const ZByteBuffer& other) { Set(other.m_pData, other.m_nSize); }

ZByteBuffer& ZByteBuffer::operator=(const ZByteBuffer& other)
{
    if (this != &other)
        Set(other.m_pData, other.m_nSize);
    return *this;
}

ZByteBuffer::~ZByteBuffer() { Free(); }

void ZByteBuffer::Free()
{
    delete[] m_pData;
    m_pData = nullptr;
    m_nSize = 0;
}

BYTE* ZByteBuffer::Alloc(DWORD size)
{
    Free();
    if (size == 0)
        return nullptr;
    m_pData = new (std::nothrow) BYTE[size];
    if (m_pData)
        m_nSize = size;
    return m_pData;
}

BOOL ZByteBuffer::Set(const BYTE* data, DWORD size)
{
    Free();
    if (size == 0)
        return TRUE;
    if (!data || !Alloc(size))
        return FALSE;
    std::memcpy(m_pData, data, size);
    return TRUE;
}

CArchive& operator<<(CArchive& ar, const ZByteBuffer& buffer)
{
    ar << buffer.GetSize();
    if (buffer.GetSize() != 0)
        ar.Write(buffer.GetData(), buffer.GetSize());
    return ar;
}

namespace {

// What is left of a loading archive's data: flushing moves the file back by the bytes the
// archive read ahead, so the file's remainder is exactly what the archive has not handed out.
ULONGLONG BytesLeft(CArchive& ar)
{
    CFile* file = ar.GetFile();
    ar.Flush();
    const ULONGLONG length = file->GetLength();
    const ULONGLONG position = file->GetPosition();
    return length > position ? length - position : 0;
}

}  // namespace

CArchive& operator>>(CArchive& ar, ZByteBuffer& buffer)
{
    buffer.Free();
    DWORD size = 0;
    ar >> size;
    if (size == 0)
        return ar;
    if (ar.GetFile() && size > BytesLeft(ar))
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    BYTE* data = buffer.Alloc(size);
    if (!data)
        return ar;  // no room: the stored bytes stay unread
    if (ar.Read(data, size) != size) {
        buffer.Free();
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    }
    return ar;
}
