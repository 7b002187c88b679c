// ZPicBMP: a picture holding a whole Windows bitmap file, the image of every stored cel.
#pragma once

#include "imaging/pictures/ZPicBytes.h"

class ZPicBMP : public ZPicBytes {
    DECLARE_SERIAL(ZPicBMP)
public:
    ZPicBMP();
    // The bitmap's file image (see FromDIB).
    explicit ZPicBMP(ZDIB& dib);

    // Holds the bitmap's file image as Save writes it. 0, or 1 (empty) when it cannot be saved.
    int FromDIB(ZDIB& dib) override;
    // Loads the held file into the bitmap: -1 without bytes, 1 when it does not load.
    int ToDIB(ZDIB& dib) override;
    ZPic* Clone() override;
    ZPicBMP& operator=(const ZPicBMP& other);

    // The resource "DIB" with that id, through LoadFromMemory.
    BOOL LoadResource(UINT id);
    // The whole file from its start; FALSE (the picture unchanged) for an empty file, a short
    // read or bytes that are not a readable bitmap file.
    BOOL Load(CFile& file);
    // A file by name; an empty name asks with the open-file dialog.
    BOOL Load(const char* path);
    // A copy of the bytes; FALSE (unchanged) when they are not a readable bitmap file.
    BOOL LoadFromMemory(const BYTE* data, DWORD size);
    // Through the save dialog; a failed write is shown in a message box.
    BOOL Save(const char* path);
    // Writes the held bytes; FALSE without bytes or when the write fails.
    BOOL Save(CFile& file);
    // The first two bytes are "BM"; a null pointer tests the held bytes.
    BOOL IsBMP(const BYTE* data = nullptr) const;
    // Width, height (positive) and bit count from the held file's Windows or OS/2 header;
    // FALSE when the held bytes are too short for it.
    BOOL ReadHeader();
};
