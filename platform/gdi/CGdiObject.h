// The framework's GDI object wrappers: CGdiObject and its bitmap, palette, brush, pen, font
// and region classes. A wrapper owns its handle and deletes it when destroyed.
#pragma once

#include "platform/afx/CString.h"
#include "platform/afx/Object.h"
#include "platform/afx/Rect.h"
#include "platform/gdi/WinGdi.h"

// Gives GDI handles C++ types and lifetimes. The base class holds the only state, the handle
// itself; the subclasses add no fields, just creation calls, typed queries and a conversion to
// their own handle type, so a wrapper can stand wherever the GDI expects a handle. A wrapper
// starts empty and is filled by a creation call or Attach. The typed FromHandle methods turn a raw
// handle from the GDI back into an object of the right class.
class CDC;

class CGdiObject : public CObject {
    // This form lets the runtime class also create objects. The subclasses declare only the
    // identification part, which the handle map uses to compare a wrapper's class with its
    // handle's kind.
    DECLARE_DYNCREATE(CGdiObject)
public:
    CGdiObject() = default;
    ~CGdiObject() override;

    // Null means empty. The field is public, but writing to it directly bypasses the handle map,
    // so FromHandle would not find this wrapper; use Attach and Detach.
    HGDIOBJ m_hObject = nullptr;
    operator HGDIOBJ() const { return m_hObject; }
    // Reads a field of this object, so it needs a real object and cannot be called through a null
    // pointer.
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    // The wrapper of a handle: the object it is attached to, else a temporary wrapper of the
    // handle's kind that lives until DeleteTempMap (the same one for repeated calls).
    static CGdiObject* FromHandle(HGDIOBJ handle);
    // Temporary wrappers die here, so a pointer from FromHandle is for immediate use unless its
    // handle is known to be attached.
    static void DeleteTempMap();

    BOOL Attach(HGDIOBJ handle);
    HGDIOBJ Detach();
    // Deletes the GDI object and detaches it.
    BOOL DeleteObject();
    // The size is in bytes and must cover the structure that fits the handle's kind; the typed
    // helpers such as GetBitmap and GetLogPen supply it. Zero means failure.
    int GetObject(int size, LPVOID buffer) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int index);
    BOOL UnrealizeObject();
    // Compares handles and not contents: two brushes of the same colour made separately differ,
    // while two empty wrappers are equal.
    BOOL operator==(const CGdiObject& other) const { return m_hObject == other.m_hObject; }
    BOOL operator!=(const CGdiObject& other) const { return m_hObject != other.m_hObject; }
};

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    // The cast is not checked at run time, so the handle must really be a bitmap. The same holds
    // for the matching methods of the other classes, each for its own kind.
    static CBitmap* FromHandle(HBITMAP handle) { return static_cast<CBitmap*>(CGdiObject::FromHandle(handle)); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    int GetBitmap(BITMAP* out) const { return GetObject(sizeof(BITMAP), out); }
};

class CPalette : public CGdiObject {
    DECLARE_DYNAMIC(CPalette)
public:
    static CPalette* FromHandle(HPALETTE handle) { return static_cast<CPalette*>(CGdiObject::FromHandle(handle)); }
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
    BOOL CreatePalette(const LOGPALETTE* palette);
    int GetEntryCount() const;
    UINT GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const;
    UINT SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries);
    void AnimatePalette(UINT start, UINT count, const PALETTEENTRY* entries);
    UINT GetNearestPaletteIndex(COLORREF colour) const;
    BOOL ResizePalette(UINT count);
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    // A constructor has no result to return, so a failed creation shows only as a null handle.
    // Being explicit, it keeps a bare colour number from silently turning into a brush.
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    static CBrush* FromHandle(HBRUSH handle) { return static_cast<CBrush*>(CGdiObject::FromHandle(handle)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF colour);
    BOOL CreateBrushIndirect(const LOGBRUSH* brush);
    BOOL CreateSysColorBrush(int index);
    int GetLogBrush(LOGBRUSH* out) const { return GetObject(sizeof(LOGBRUSH), out); }
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    // As with the brush, test GetSafeHandle for null to learn whether the pen was made.
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    static CPen* FromHandle(HPEN handle) { return static_cast<CPen*>(CGdiObject::FromHandle(handle)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    BOOL CreatePen(int style, int width, COLORREF colour);
    BOOL CreatePenIndirect(const LOGPEN* pen);
    int GetLogPen(LOGPEN* out) const { return GetObject(sizeof(LOGPEN), out); }
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    static CFont* FromHandle(HFONT handle) { return static_cast<CFont*>(CGdiObject::FromHandle(handle)); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    BOOL CreateFontIndirect(const LOGFONTA* font);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                    BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                    BYTE pitchAndFamily, LPCSTR face);
    // A font of the given size in tenths of a point (at the screen's 96 pixels per inch).
    BOOL CreatePointFont(int pointSize, LPCSTR face, CDC* dc = nullptr);
    int GetLogFont(LOGFONTA* out) const { return GetObject(sizeof(LOGFONTA), out); }
};

// The int results of CombineRgn, CopyRgn, OffsetRgn and GetRgnBox are region kinds and not
// booleans: ERROR is 0, while an empty region gives NULLREGION, which is 1. Testing for nonzero
// therefore tells success, not whether any area is left.
class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    static CRgn* FromHandle(HRGN handle) { return static_cast<CRgn*>(CGdiObject::FromHandle(handle)); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(LPCRECT rect);
    void SetRectRgn(int left, int top, int right, int bottom);
    // Reads all four sides at once, so rect must not be null. The region must already exist, as
    // this reshapes it and creates nothing.
    void SetRectRgn(LPCRECT rect) { SetRectRgn(rect->left, rect->top, rect->right, rect->bottom); }
    // This region may itself be one of the two sources, for example to add b to what is already
    // here.
    int CombineRgn(CRgn* a, CRgn* b, int mode);
    int CopyRgn(CRgn* source);
    int OffsetRgn(int dx, int dy);
    int OffsetRgn(POINT p) { return OffsetRgn(p.x, p.y); }
    int GetRgnBox(LPRECT box) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(LPCRECT rect) const;
    BOOL EqualRgn(CRgn* other) const;
};
