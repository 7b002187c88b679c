// ZPicGIF: a picture holding a whole GIF file, decoding its first image into an 8-, 16- or
// 24-bit bitmap; the GIF image bank makes one for each frame.
#pragma once

#include <memory>

#include "imaging/pictures/ZPicBytes.h"

struct gif_source_struct;
class ZPalette;

class ZPicGIF : public ZPicBytes {
    DECLARE_SERIAL(ZPicGIF)
public:
    // Words of the frame-control block.
    enum { kDisposal = 0, kUserInput = 1, kTransparent = 2, kDelay = 3, kTransparentIndex = 4, kTransparentRGB = 5 };

    // Depth 8, 16 or 24 of the decoded bitmap; the palette is not used.
    explicit ZPicGIF(WORD outputBits = 8, ZPalette* palette = nullptr);
    ~ZPicGIF() override;

    // GIF pictures are not made from bitmaps: 1.
    int FromDIB(ZDIB& dib) override;
    // -1 without bytes; 0 when the image was decoded into the bitmap, else -1 (unchanged).
    int ToDIB(ZDIB& dib) override;
    ZPic* Clone() override;
    ZPicGIF& operator=(const ZPicGIF& other);
    // The picture record, the version word, the settings, the frame-control block (read
    // from version 262 on) and the sized file. Ends with CArchive::Flush.
    void Serialize(CArchive& ar) override;

    // Holds a copy of the bytes (FALSE when it cannot be made) and reads the header: TRUE
    // when the first image was found, its size then the picture's.
    BOOL LoadFromMemory(const BYTE* data, DWORD size);
    // Through the save dialog; a failed write is shown in a message box.
    BOOL Save(const char* path);
    // Writes the held bytes; FALSE without bytes or when the write fails.
    BOOL Save(CFile& file);

    // Header read and decode of the first image; TRUE only when the bitmap was made.
    BOOL Decode(ZDIB& dib);
    // Starts a reader over the held bytes; FALSE for a bad depth or without bytes.
    BOOL Open();
    // Walks to the first image; TRUE when it is there, its size then the picture's.
    BOOL ReadHeader();
    // The image into the bitmap after a header read (see TKX_DecodeGIFImage).
    BOOL DecodeInto(ZDIB& dib);
    void Close();

    WORD GetOutputBits() const { return m_outputBits; }
    DWORD GetRGB16Format() const { return m_rgb16Format; }
    void SetRGB16Format(DWORD format) { m_rgb16Format = format; }
    int GetHighestImage() const { return m_highestImage; }
    const DWORD* GetFrameControl() const { return m_frameControl; }
    void SetFrameControl(const DWORD block[6]);
    DWORD GetDesiredColours() const { return m_desiredColours; }
    DWORD GetDither() const { return m_dither; }

protected:
    DWORD m_desiredColours = 256;
    DWORD m_dither = 1;
    WORD m_outputBits;
    DWORD m_rgb16Format = 1;
    int m_highestImage = -1;
    DWORD m_frameControl[6] = {};
    std::unique_ptr<gif_source_struct> m_source;
};
