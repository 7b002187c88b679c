// ZPixiDD and ZPixiDD4: the pixel-format descriptors of a DirectDraw surface, read from its
// 124-byte description; the pixel pointer is there only while the owning surface holds a lock.
#pragma once

#include "imaging/pixels/ZPixi.h"

class ZPixiDD : public ZPixi {
public:
    // Reads the description through the surface's version-4 interface; a failed query throws
    // CDirectXException, a failed read is logged and leaves a zero description.
    explicit ZPixiDD(IDirectDrawSurface* surface);
    ~ZPixiDD() override = default;

    // The owning surface sets the pixel pointer while it holds the surface locked.
    void SetBits(void* bits) { m_description.lpSurface = bits; }

    DDSURFACEDESC2* GetDescription() override { return &m_description; }
    BYTE* GetBits() const override { return static_cast<BYTE*>(m_description.lpSurface); }
    SHORT GetBitCount() const override { return m_nBitCount; }
    LONG GetPitch() const override { return m_description.lPitch; }
    LONG GetRowStep() const override { return m_description.lPitch; }
    LONG GetWidth() const override { return static_cast<LONG>(m_description.dwWidth); }
    LONG GetHeight() const override { return static_cast<LONG>(m_description.dwHeight); }
    BOOL IsTopDown() const override { return TRUE; }
    RGBQUAD* GetColorTable() const override { return nullptr; }

protected:
    ZPixiDD() = default;
    void Read(IDirectDrawSurface4* surface, const char* context);

    DDSURFACEDESC2 m_description{};
    SHORT m_nBitCount = 0;
};

// The same descriptor on a version-4 interface; a pixel asked for outside is logged.
class ZPixiDD4 : public ZPixiDD {
public:
    explicit ZPixiDD4(IDirectDrawSurface4* surface);
    LONG GetPixelOffset(int x, int y) const override;
    DWORD GetPixel(int x, int y) const override;
};
