// ZGIF: a stand-alone stored GIF file that decodes its first image into a bitmap of its own
// (8-bit results carry the index ramp as their colour table).
#pragma once

#include <memory>

#include "platform/afx/Afx.h"

struct gif_source_struct;
class ZDIB;

class ZGIF : public CObject {
    DECLARE_SERIAL(ZGIF)
public:
    explicit ZGIF(WORD outputBits = 16);
    ~ZGIF() override;
    ZGIF(const ZGIF&) = delete;
    ZGIF& operator=(const ZGIF&) = delete;

    // Holds a copy of the bytes and reads the header (unless deferred). FALSE, keeping the
    // bytes and size held, when bytes are already held; FALSE when no copy can be made.
    BOOL SetData(const BYTE* data, DWORD size);
    // An empty path asks with the save dialog; failures are shown in a message box.
    BOOL Save(const char* path);
    // Writes the held bytes; FALSE without bytes or when the write fails.
    BOOL Save(CFile* file);
    // Header read and decode of the first image into a new held bitmap; TRUE when it is made.
    BOOL Decode();
    // The held bitmap, decoded first when none is held; the caller owns it (null on failure).
    ZDIB* DetachDIB();
    // DWORD 277, the settings, the sized file with the frame-control block between size and
    // bytes. Ends with CArchive::Flush.
    void Serialize(CArchive& ar) override;

    BOOL Open();
    BOOL ReadHeader();
    BOOL DecodeToNewDIB();
    void Close();

    DWORD GetWidth() const { return m_width; }
    DWORD GetHeight() const { return m_height; }
    DWORD GetSize() const { return m_size; }
    const BYTE* GetBytes() const { return m_bytes; }
    WORD GetOutputBits() const { return m_outputBits; }
    void SetRGB16Format(DWORD format) { m_rgb16Format = format; }
    void SetDeferHeader(DWORD defer) { m_deferHeader = defer; }
    const DWORD* GetFrameControl() const { return m_frameControl; }
    void SetFrameControl(const DWORD block[6]);
    int GetHighestImage() const { return m_highestImage; }

protected:
    int m_highestImage = -1;
    DWORD m_width = 0, m_height = 0;
    ZDIB* m_dib = nullptr;
    DWORD m_rgb16Format = 1;
    BYTE* m_bytes = nullptr;
    DWORD m_size = 0;
    DWORD m_desiredColours = 256;
    DWORD m_dither = 1;
    WORD m_outputBits;
    DWORD m_deferHeader = 0;
    DWORD m_frameControl[6] = {};
    std::unique_ptr<gif_source_struct> m_source;
};
