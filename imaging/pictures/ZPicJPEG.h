// ZPicJPEG: a picture holding a whole JPEG file, decoded with libjpeg into an 8-bit
// (quantised, optionally to a given palette), 16-bit or 24-bit bitmap.
#pragma once

#include "imaging/pictures/ZPicBytes.h"

class ZPalette;
struct TKX_JPEGSettings;

class ZPicJPEG : public ZPicBytes {
    DECLARE_SERIAL(ZPicJPEG)
public:
    // Depth 8, 16 or 24; the palette (not owned) fixes the colours of 8-bit output.
    explicit ZPicJPEG(WORD outputBits = 24, ZPalette* palette = nullptr);
    ~ZPicJPEG() override;

    // JPEG pictures are not made from bitmaps: 1.
    int FromDIB(ZDIB& dib) override;
    // -1 without bytes; 0 when the file was decoded into the bitmap, else -1 (unchanged).
    int ToDIB(ZDIB& dib) override;
    ZPic* Clone() override;
    ZPicJPEG& operator=(const ZPicJPEG& other);
    // The picture record, the version word, the settings and the sized file. Ends with
    // CArchive::Flush.
    void Serialize(CArchive& ar) override;

    // The resource "JPEG" with that id. FALSE when bytes are held already, the resource is
    // missing or empty; then, unless the header read is deferred, that read's result.
    BOOL LoadResource(UINT id);
    // The whole file from its start (FALSE when bytes are held, the file is empty or reads
    // short), then as LoadResource.
    BOOL Load(CFile& file);
    // A file by name; an empty name asks with the open-file dialog.
    BOOL Load(const char* path);
    // Through the save dialog; a failed write is shown in a message box.
    BOOL Save(const char* path);
    // Writes the held bytes; FALSE without bytes or when the write fails.
    BOOL Save(CFile& file);
    // A new bitmap decoded from the resource or file; null when it does not load or decode.
    ZDIB* MakeDIBFromResource(UINT id);
    ZDIB* MakeDIBFromFile(const char* path);

    // The whole decode into the bitmap; FALSE (unchanged) on any failure. Width and height
    // are then the output size.
    BOOL Decode(ZDIB& dib);
    // The output size without decoding; FALSE for a file that does not decode.
    BOOL ReadHeader();

    void SetDither(DWORD dither) { m_dither = dither; }
    void SetDesiredColours(DWORD colours) { m_desiredColours = colours; }
    void SetRGB16Format(DWORD format) { m_rgb16Format = format; }
    void SetPalette(ZPalette* palette) { m_pPalette = palette; }
    WORD GetOutputBits() const { return m_outputBits; }

protected:
    BOOL TakeLoaded(BYTE* bytes, DWORD size);
    TKX_JPEGSettings Settings() const;

    DWORD m_desiredColours = 256;
    DWORD m_dither = 1;
    WORD m_outputBits;
    ZPalette* m_pPalette;
    DWORD m_rgb16Format = 1;
    BOOL m_deferHeader = FALSE;
};
