// ZPalette: a GDI logical palette for 8-bit displays and images: the grey ramp and colour
// cube framed by the static colours, realization, animated ranges, brightness and fades,
// swatches, and its stored record.
#pragma once

#include "platform/afx/CString.h"
#include "platform/afx/File.h"
#include "platform/afx/Object.h"
#include "platform/gdi/WinGdi.h"

class ZSurface;

// The drawing section ZPalette opens on a surface while it animates the palette. The surface
// classes install their BeginDraw/EndDraw here; until they do, no section is opened.
struct ZPaletteDrawSection {
    static void (*begin)(ZSurface* surface);
    static void (*end)(ZSurface* surface);
};

class ZPalette : public CObject {
    DECLARE_SERIAL(ZPalette)
public:
    ZPalette();
    ~ZPalette() override;

    void Serialize(CArchive& ar) override;

    virtual void DeleteObjects();
    virtual void SetSystemPaletteUse(BOOL staticColors, BOOL setSystemColors, BOOL broadcast);
    // 0 ok, 1 no palette made, 2 out of memory or the copy failed.
    virtual int ReserveAnimatedRange(SHORT first, SHORT last, ZSurface* surface);
    virtual void Fade(BOOL out, SHORT step, ZSurface* surface, SHORT delay);
    virtual void SetBrightness(SHORT level, ZSurface* surface);
    virtual SHORT AnimationHook(ZSurface* surface);
    virtual SHORT Realize(HDC dc, BOOL background);
    virtual HPALETTE GetHandle() const { return m_hPalette; }
    virtual SHORT GetEntryCount() const;
    virtual void DrawSwatches(HDC dc, const RECT* rect, BOOL background);

    // Takes ownership of the palette and makes its reference copy: 0, 1 for a null handle
    // (nothing changes), 2 when the copy cannot be made.
    int SetPalette(HPALETTE palette);
    BOOL CreateGray(BOOL full);
    BOOL CreateCube(BOOL grey);
    // The palette block of the record on the archive's file: size, version 0x300, count,
    // entries. A block that does not hold what it says is skipped and the palette kept.
    void ReadEntries(CFile* file);
    void WriteEntries(CFile* file);

    SHORT GetFirstAnimated() const { return m_firstAnimated; }
    SHORT GetLastAnimated() const { return m_lastAnimated; }
    BOOL IsPaletteDevice() const { return m_paletteDevice; }
    CString m_name;

protected:
    HPALETTE m_hPalette = nullptr;
    HPALETTE m_hReference = nullptr;
    SHORT m_firstAnimated = 1;
    SHORT m_lastAnimated = 254;
    BOOL m_paletteDevice = FALSE;

private:
    BOOL Create(int kind);
};
