// ZJPEGDecompress: a stand-alone stored JPEG file that decodes into a bitmap of its own, with
// the same settings and decoding as ZPicJPEG.
#pragma once

#include "platform/afx/Afx.h"

class ZDIB;
class ZPalette;

class ZJPEGDecompress : public CObject {
    DECLARE_SERIAL(ZJPEGDecompress)
public:
    explicit ZJPEGDecompress(WORD outputBits = 16, ZPalette* palette = nullptr);
    ~ZJPEGDecompress() override;
    ZJPEGDecompress(const ZJPEGDecompress&) = delete;
    ZJPEGDecompress& operator=(const ZJPEGDecompress&) = delete;

    // As ZPicJPEG's loads: FALSE when bytes are held (they stay), or the data is missing.
    virtual BOOL LoadResource(UINT id);
    virtual BOOL Load(CFile& file);
    virtual BOOL Load(const char* path);
    virtual BOOL Save(CFile& file);
    // An empty path asks with the save dialog; failures are shown in a message box.
    virtual BOOL Save(const char* path);
    // TRUE at once when a bitmap is held; else decodes into a new held bitmap.
    virtual BOOL Decode();
    // The held bitmap, decoded first when none is held; the caller owns it (null on failure).
    virtual ZDIB* DetachDIB();
    virtual ZDIB* MakeDIBFromResource(UINT id);
    virtual ZDIB* MakeDIBFromFile(const char* path);
    virtual void SetDither(DWORD dither) { m_dither = dither; }
    virtual void SetDesiredColours(DWORD colours) { m_desiredColours = colours; }
    // DWORD 277, the settings and the sized file. Ends with CArchive::Flush.
    void Serialize(CArchive& ar) override;

    // The output size without decoding; FALSE for a file that does not decode.
    BOOL ReadHeader();
    void SetRGB16Format(DWORD format) { m_rgb16Format = format; }
    DWORD GetWidth() const { return m_width; }
    DWORD GetHeight() const { return m_height; }
    DWORD GetSize() const { return m_size; }
    const BYTE* GetBytes() const { return m_bytes; }

protected:
    BOOL TakeLoaded(BYTE* bytes, DWORD size);

    BYTE* m_bytes = nullptr;
    DWORD m_size = 0;
    ZDIB* m_dib = nullptr;
    DWORD m_desiredColours = 256;
    DWORD m_dither = 1;
    DWORD m_width = 0, m_height = 0;
    WORD m_outputBits;
    BOOL m_deferHeader = FALSE;
    ZPalette* m_pPalette;
    DWORD m_rgb16Format = 1;
};
