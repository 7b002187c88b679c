// ZDIB: the in-memory device-independent bitmap: a DIB descriptor and its pixel rows, made
// blank, attached, loaded from Windows and OS/2 bitmap files, saved, stored, drawn and remapped.
#pragma once

#include <cstdint>

#include "imaging/pixels/ZPixiDIB.h"
#include "platform/afx/Afx.h"

class CDC;
class CPalette;
class ZPalette;
class ZPicLZ;

class ZDIB : public CObject {
    DECLARE_SERIAL(ZDIB)
public:
    // How Serialize stores the image.
    enum { kStoreInline = 0, kStoreLZ = 1 };

    // An 8 x 8 8-bit bitmap without a colour key, stored inline.
    ZDIB();
    ~ZDIB() override;

    // Bytes of the inline record: pixels, BITMAPINFO and the 18 bytes around them.
    virtual DWORD GetStoreSize();
    // A whole bitmap file held as the resource "DIB" with that id.
    virtual BOOL Load(UINT resourceId);
    // One Windows or OS/2 bitmap file from the file's current position. On success the file
    // stands after the pixel data; on failure the bitmap is unchanged.
    virtual BOOL Load(CFile* file);
    // A file by name; an empty name asks with the open-file dialog.
    virtual BOOL Load(const char* path);
    // A Windows bitmap file of the header, colour table and rows as held.
    virtual BOOL Save(CFile* file);
    // Through the save dialog, proposing `path`.
    virtual BOOL Save(const char* path);
    virtual BOOL Draw(ZPixi* dst, const RECT* dstRect);
    virtual BOOL Draw(ZPixi* dst, const RECT* dstRect, const RECT* srcRect);
    // Through StretchDIBits; the scan lines drawn.
    virtual int Draw(HDC dc, const RECT* dstRect);
    virtual int Draw(HDC dc, const RECT* dstRect, const RECT* srcRect);
    virtual int DrawAt(HDC dc, int x, int y);
    virtual int DrawAt(CDC* dc, int x, int y);
    // Remaps 4-, 8- and 24-bit pixels to the palette's nearest colours and takes its colours.
    virtual BOOL MapToPalette(HPALETTE palette);
    virtual BOOL MapToPalette(CPalette* palette);
    virtual void MirrorHorizontal();
    virtual void FlipVertical();

    void Serialize(CArchive& ar) override;

    // A new zeroed bitmap; with a palette, its colours fill the colour table. FALSE, holding
    // nothing, when the format cannot be made or the pixels cannot be allocated.
    BOOL Create(WORD bitCount, int width, int height, ZPalette* palette);
    BOOL Create(WORD bitCount, int width, int height, HPALETTE palette = nullptr);
    // Takes a copy of the header and colour table, and the pixels themselves; owned pixels
    // must come from malloc (they are freed with free, also when refused). FALSE, holding
    // nothing, for a header the descriptor refuses.
    BOOL Attach(BITMAPINFO* info, BYTE* bits, BOOL owns);
    // The colour key for an RGB colour in the bitmap's own pixel format.
    void SetTransparentColor(COLORREF colour);
    // The colour key as a pixel value of the bitmap's own format (0xFFFFFFFF: none).
    void SetTransparentValue(DWORD key) { m_dwTransparentColor = key; }

    ZPixiDIB* GetPixi() const { return m_pPixi; }
    BITMAPINFO* GetInfo() const { return m_pPixi ? m_pPixi->GetInfo() : nullptr; }
    BITMAPINFOHEADER* GetHeader() const { return m_pPixi && m_pPixi->GetInfo() ? &m_pPixi->GetInfo()->bmiHeader : nullptr; }
    // Header, masks and colour table as saved.
    DWORD GetInfoSize() const { return m_pPixi ? m_pPixi->GetInfoSize() : 0; }
    BYTE* GetBits() const { return m_pBits; }
    BOOL OwnsBits() const { return m_bOwnsBits; }
    LONG GetWidth() const { return m_pPixi ? m_pPixi->GetWidth() : 0; }
    // Always positive.
    LONG GetHeight() const { return m_pPixi ? m_pPixi->GetHeight() : 0; }
    WORD GetBitCount() const { return m_pPixi ? static_cast<WORD>(m_pPixi->GetBitCount()) : 0; }
    LONG GetPitch() const { return m_pPixi ? m_pPixi->GetPitch() : 0; }
    // Pitch x height.
    uint64_t GetImageSize() const { return m_pPixi ? m_pPixi->GetImageSize() : 0; }
    RGBQUAD* GetColorTable() const { return m_pPixi ? m_pPixi->GetColorTable() : nullptr; }
    int GetNumColors() const { return m_pPixi ? m_pPixi->GetNumColorsInTable() : 0; }
    DWORD GetTransparentColor() const { return m_dwTransparentColor; }

    // How Serialize stores the image (kStoreInline or kStoreLZ); the owner sets it.
    DWORD m_dwStorageMode = kStoreInline;

protected:
    // Frees the descriptor and the owned pixels.
    void Release();
    // Takes a checked descriptor and its new owned pixels in place of the old ones.
    void Replace(ZPixiDIB* pixi, BYTE* bits);

    ZPixiDIB* m_pPixi = nullptr;
    BYTE* m_pBits = nullptr;
    BOOL m_bOwnsBits = TRUE;
    DWORD m_dwTransparentColor = 0xFFFFFFFFu;
    // The LZ picture written by the last store, kept (without its block) for the bitmap's
    // life: an archive knows objects by address and must not take a later one for it.
    ZPicLZ* m_pStoredPicture = nullptr;
};
