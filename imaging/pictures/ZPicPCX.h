// ZPicPCX: a picture holding a whole PCX file, decoding 8-bit one-plane run-length images with
// the 256-colour map at the end; the custom images a course's data file names.
#pragma once

#include "imaging/pictures/ZPic.h"

class ZByteBuffer;

class ZPicPCX : public ZPic {
    DECLARE_SERIAL(ZPicPCX)
public:
    ZPicPCX();
    ~ZPicPCX() override;

    // Takes the bitmap's sizes; the picture holds no data afterwards (PCX is never written). 0.
    int FromDIB(ZDIB& dib) override;
    // Decodes into an 8-bit bitmap: -1 without a file, 1 (the bitmap unchanged) for a file
    // that is not 8-bit one-plane with the colour-map marker, has unusable sizes or whose
    // run-length data ends before the last line.
    int ToDIB(ZDIB& dib) override;
    ZPic* Clone() override;
    DWORD GetDataSize() override;
    DWORD GetStoreSize() override { return GetDataSize() + 4; }
    // The picture record and the version word; loading drops the held file. Ends with
    // CArchive::Flush.
    void Serialize(CArchive& ar) override;
    ZPicPCX& operator=(const ZPicPCX& other);

    void Free();
    // The whole file from its start; FALSE (unchanged) for an empty file, a short read, or
    // bytes that are not a PCX file with its 128-byte header.
    BOOL Load(CFile& file);
    // A file by name; an empty name asks with the open-file dialog.
    BOOL Load(const char* path);
    // A copy of the bytes; FALSE (unchanged) when they are not a PCX file with its header.
    BOOL LoadFromMemory(const BYTE* data, DWORD size);
    // The first byte is 10; a null pointer tests the held file.
    BOOL IsPCX(const BYTE* data = nullptr) const;
    // Width, height, bit count and bytes per line from the held file's header; FALSE when
    // there is no complete header.
    BOOL ReadHeader();

    const ZByteBuffer* GetFile() const { return m_pFile; }
    DWORD GetBytesPerLine() const { return m_dwBytesPerLine; }

protected:
    // Runs the run-length data over every line; with a bitmap, writes the rows. False when
    // the data ends first.
    bool DecodeLines(ZDIB* dib);
    // Holds the buffer in place of the old file and reads its header.
    void Hold(ZByteBuffer* file);

    ZByteBuffer* m_pFile = nullptr;
    DWORD m_dwBytesPerLine = 0xFFFF;
    DWORD m_dwCursor = 0;
};
