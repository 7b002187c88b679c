// TKX_ReadOwnedObject: the next object tag looked at in the file before the archive reads it.
#include "imaging/dib/TKXReadOwned.h"

#include "imaging/dib/TKXLittleEndian.h"
#include "platform/afx/File.h"

namespace {

const WORD kBigObjectTag = 0x7FFF;  // followed by a 32-bit tag
const WORD kClassTag = 0x8000;
const DWORD kBigClassTag = 0x80000000u;

// A tag that names an object read before: neither a class (a new object follows) nor null.
bool IsBackReference(const BYTE* tag, UINT got)
{
    const WORD first = TKX_GetLE16(tag);
    if (first != kBigObjectTag)
        return got >= 2 && !(first & kClassTag) && first != 0;
    const DWORD big = TKX_GetLE32(tag + 2);
    return got >= 6 && !(big & kBigClassTag) && big != 0;
}

}  // namespace

CObject* TKX_ReadOwnedObject(CArchive& ar, const CRuntimeClass* required)
{
    // The archive's read-ahead goes back to the file, so the tag is read there and left in place;
    // a tag cut short is left to the archive, which reports the end of its data.
    ar.Flush();
    CFile* file = ar.GetFile();
    BYTE tag[6] = {};
    const UINT got = file->Read(tag, sizeof tag);
    file->Seek(-static_cast<LONG>(got), CFile::current);
    if (IsBackReference(tag, got))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    return ar.ReadObject(required);
}
