// ZCelSpec: the stored description a cel is made from: its own star-file location (whose
// stream name is the cel's name), the picture and mask, hot spot, cel kind, key and alpha.
#pragma once

#include "foundation/storage/ZStarSpec.h"
#include "platform/afx/Object.h"

class ZPic;

class ZCelSpec : public CObject {
    DECLARE_SERIAL(ZCelSpec)
public:
    // Cel kinds.
    enum { kindDIB = 0, kindPic = 1, kindDIB2 = 2, kindDD = 3 };
    // Alpha modes.
    enum { alphaNone = 0, alphaConstant = 1, alphaMask = 2 };
    // Change-mask bits: which settings a merge takes from the spec.
    enum : DWORD {
        changeKind = 0x001,
        changeMemory = 0x002,
        changeReserved1 = 0x004,
        changeReserved2 = 0x008,
        changeTransparency = 0x010,
        changeAlphaMode = 0x020,
        changeReserved3 = 0x040,
        changeTransparentColor = 0x080,
        changeAlphaValue = 0x100,
        changeAll = 0xFFFF,
    };

    // Stream location in "Cels" with no name, no picture, no key, every setting 0.
    ZCelSpec();
    ~ZCelSpec() override;
    ZCelSpec(const ZCelSpec&) = delete;

    // Settings, pictures and change mask to their defaults, deleting nothing.
    void Reset();
    // Deletes image and mask.
    void DeleteObjects();
    // A deep copy: clones of the other's pictures, its location, rectangles, points, bit
    // count and every setting. The change mask stays.
    ZCelSpec& operator=(const ZCelSpec& other);
    // Copies the settings the other's change mask selects (all of them with `all` or a mask
    // of exactly 0xFFFF). Pictures, location and geometry stay.
    void Merge(const ZCelSpec& other, bool all);
    // Takes the picture (deleting the old one) and its bit count and size.
    void SetImage(ZPic* picture);

    // The record; loading replaces the pictures held before and takes pictures of ZPic kinds
    // only, each an object of its own (CArchiveException otherwise). A loaded spec has the
    // change mask 0xFFFF.
    void Serialize(CArchive& ar) override;

    ZStarSpec m_spec;
    RECT m_rcSource;
    POINT m_ptHotSpot;
    POINT m_ptSecond;
    SHORT m_nBitCount;
    DWORD m_dwKind;
    DWORD m_dwMemory;  // kind 3: 0 system memory, 2 video memory
    DWORD m_dwReserved1;
    DWORD m_dwReserved2;
    DWORD m_dwTransparencyMode;  // non-zero: drawn with a source colour key
    DWORD m_dwAlphaMode;
    DWORD m_dwReserved3;
    DWORD m_dwTransparentColor;  // in the image's pixel format; 0xFFFFFFFF none
    DWORD m_dwAlphaValue;
    ZPic* m_pImage;  // owned
    ZPic* m_pMask;   // owned; 8-bit alpha of the image's size
    DWORD m_dwChangeMask;
};
