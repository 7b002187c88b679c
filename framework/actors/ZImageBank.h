// ZImageBank and ZImageBankGIF: stores of a numbered series of images; the GIF bank keeps a
// whole (animated) GIF file, cuts any frame out as a one-frame GIF and times a looping file.
#pragma once

#include "imaging/pictures/ZPicGIF.h"
#include "platform/afx/File.h"

class ZAnimatedActor;

// The interface; every operation answers FALSE, 0 or none here.
class ZImageBank : public CObject {
    DECLARE_SERIAL(ZImageBank)
public:
    ZImageBank() = default;
    ~ZImageBank() override = default;

    virtual BOOL LoadFromResource(const char* name);
    virtual BOOL LoadFromFile(CFile& file);
    virtual BOOL LoadFromPath(const char* path);
    virtual int GetFrameCount();
    // A new picture of the frame (the caller deletes it), or none.
    virtual ZPic* GetFrame(int index);
    // Writes nothing.
    void Serialize(CArchive& ar) override;
};

class ZImageBankGIF : public ZImageBank {
    DECLARE_SERIAL(ZImageBankGIF)
public:
    // Frame-info words, in the order of the picture's frame-control block.
    enum { kDisposal = 0, kUserInput = 1, kTransparent = 2, kDelay = 3, kTransparentIndex = 4, kTransparentRGB = 5 };

    ZImageBankGIF() = default;
    ~ZImageBankGIF() override;
    ZImageBankGIF(const ZImageBankGIF&) = delete;
    ZImageBankGIF& operator=(const ZImageBankGIF&) = delete;

    // Each load refuses a loaded bank, and data that do not start with a GIF header.
    // The resource of type "GIF" in the program's resources.
    BOOL LoadFromResource(const char* name) override;
    // The whole file from its start.
    BOOL LoadFromFile(CFile& file) override;
    // An empty or no path asks for the file with the open-file dialog.
    BOOL LoadFromPath(const char* path) override;
    int GetFrameCount() override;
    // The frame (0-based) as a standalone one-frame GIF with its frame info; none for a bad
    // header, a missing frame, a cut GIF the picture refuses, or lack of memory.
    ZPicGIF* GetFrame(int index) override;
    // Version word, the data size and the data bytes.
    void Serialize(CArchive& ar) override;

    virtual int GetWidth();
    virtual int GetHeight();
    // FALSE without the loop extension; else a sequence with id 0 of one atom per image (cel
    // i for the image's delay, 100 ms for a delay of 0) replaces the actor's behaviour 0.
    virtual BOOL MakeAnimation(ZAnimatedActor* actor);
    virtual BOOL IsLooping();

    LONG GetLoopCount() const { return m_nLoopCount; }
    DWORD GetSize() const { return m_nSize; }
    const DWORD* GetFrameInfo() const { return m_frameInfo; }

protected:
    // Takes the bytes (new[]) when they count; frees them and answers FALSE otherwise.
    BOOL TakeData(BYTE* data, DWORD size);
    void FreeData();
    void Rewind();
    // -1 at the end of the data.
    int ReadByte();
    int Read16();
    void Skip(DWORD n);
    // Size byte, that many bytes, until a size of 0 (or the end).
    void SkipSubBlocks();
    // A colour table of 3 * 2^((flags & 7) + 1) bytes at the cursor, passed over; its offset,
    // or -1 when it does not lie wholly within the data.
    LONG ReadColourTable(int flags);
    BOOL ReadHeader();
    // Clears the frame info and reads up to the next image's 0x2C; FALSE when there is none.
    BOOL NextImage();
    void ReadExtension();
    // Passes over the image at the cursor; its length (counted up to the end of the data).
    DWORD ReadImage();
    // The transparent colour of the image read last, when its transparency flag is set.
    void ResolveTransparentColour();
    BOOL CountFrames();

    BYTE* m_pData = nullptr;  // owned
    DWORD m_nOffset = 0;      // the scanner's cursor
    DWORD m_nSize = 0;
    int m_nFrameCount = 0;
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
    LONG m_nGlobalTable = -1;  // offsets into the data; -1: none
    DWORD m_nGlobalEntries = 0;
    LONG m_nLocalTable = -1;
    DWORD m_nLocalEntries = 0;
    DWORD m_nDefaultDelay = 100;
    LONG m_bLooping = 0;
    LONG m_nLoopCount = 0;
    DWORD m_frameInfo[6] = {};
};
