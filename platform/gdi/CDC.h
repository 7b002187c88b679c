// CDC: the framework's device context wrapper. A CDC made by one of its create calls deletes
// its DC when destroyed; one attached to a borrowed DC is detached first by its owner.
#pragma once

#include "platform/afx/CString.h"
#include "platform/afx/Object.h"
#include "platform/afx/Rect.h"
#include "platform/gdi/CGdiObject.h"
#include "platform/gdi/WinGdi.h"

// Puts a GDI device context behind member calls that take wrappers such as CPen and CBrush. The
// inline members hand m_hDC to the global GDI function of the same name, and several POINT and
// RECT overloads unpack their argument and go on to the coordinate version. Colours, modes,
// clipping and the current position live in the DC and not in this object, so a caller that
// borrows a DC has to put back what it changes. A DC must be created or attached before the
// drawing calls have anything to work on.
class CDC : public CObject {
    DECLARE_DYNCREATE(CDC)
public:
    CDC() = default;
    ~CDC() override;

    // Null means that no DC is held. The field is public, but Attach and Detach are the way to
    // change it, because FromHandle has to find the wrapper again.
    HDC m_hDC = nullptr;
    // The inline members use m_hDC for queries as well as for drawing, so setting this field alone
    // does not redirect them.
    HDC m_hAttribDC = nullptr;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }

    // The attached CDC of a DC, else a temporary wrapper kept until DeleteTempMap.
    static CDC* FromHandle(HDC dc);
    // Pointers that FromHandle returned for unattached DCs are dead after this call, so they must
    // not be kept in fields.
    static void DeleteTempMap();
    BOOL Attach(HDC dc);
    HDC Detach();

    BOOL CreateCompatibleDC(CDC* dc);
    BOOL CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
    BOOL DeleteDC();

    // The leading :: is needed here and in the calls below: inside the class the plain name finds
    // the member, which takes no HDC, and the call would not compile.
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    virtual int SaveDC() { return ::SaveDC(m_hDC); }
    // Takes the number that SaveDC returned. Both are virtual, so a derived class can keep state
    // of its own in step with the DC's.
    virtual BOOL RestoreDC(int savedDC) { return ::RestoreDC(m_hDC, savedDC); }

    // Selection: the previously selected object, wrapped.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    // The one virtual overload of the set. A derived class that overrides it hides the other
    // SelectObject overloads unless it brings them in with a using declaration.
    virtual CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // Returns an int and no previous object, so there is no old region to select back afterwards.
    int SelectObject(CRgn* region);
    CGdiObject* SelectObject(CGdiObject* object);
    CGdiObject* SelectStockObject(int index);
    CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
    // Acts on the palette now selected, so SelectPalette comes first.
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    CBitmap* GetCurrentBitmap() const;
    CFont* GetCurrentFont() const;
    CPalette* GetCurrentPalette() const;

    // The setters return the previous value, which is what a caller passes back in to restore the
    // DC.
    COLORREF SetTextColor(COLORREF colour) { return ::SetTextColor(m_hDC, colour); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF colour) { return ::SetBkColor(m_hDC, colour); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    int SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
    UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
    UINT GetTextAlign() const { return ::GetTextAlign(m_hDC); }
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    int GetMapMode() const { return ::GetMapMode(m_hDC); }

    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint GetWindowOrg() const;
    CSize GetWindowExt() const;
    CSize GetViewportExt() const;
    void LPtoDP(LPPOINT points, int count = 1) const { ::LPtoDP(m_hDC, points, count); }
    // A RECT is four LONGs in the order left, top, right, bottom, so it reads as two POINTs:
    // (left, top) and (right, bottom). The corners are converted separately and not sorted, so a
    // mapping that flips an axis can leave top greater than bottom.
    void LPtoDP(LPRECT rect) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2); }
    void DPtoLP(LPPOINT points, int count = 1) const { ::DPtoLP(m_hDC, points, count); }
    void DPtoLP(LPRECT rect) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(rect), 2); }

    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop);
    // Fails for a raster operation that needs a source, since there is no source DC to read.
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop) { return ::PatBlt(m_hDC, x, y, width, height, rop); }
    // Returns the colour really stored, which can differ from the one asked for when the bitmap
    // has fewer colours, or CLR_INVALID when the point is clipped away.
    COLORREF SetPixel(int x, int y, COLORREF colour) { return ::SetPixel(m_hDC, x, y, colour); }
    COLORREF SetPixel(POINT p, COLORREF colour) { return SetPixel(p.x, p.y, colour); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }

    void FillRect(LPCRECT rect, CBrush* brush);
    void FillSolidRect(LPCRECT rect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    void FrameRect(LPCRECT rect, CBrush* brush);
    void InvertRect(LPCRECT rect) { ::InvertRect(m_hDC, rect); }
    // A 3-D frame: top and left in one colour, bottom and right in the other.
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    BOOL Rectangle(int left, int top, int right, int bottom) { return ::Rectangle(m_hDC, left, top, right, bottom); }
    BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    // Starts at the current position, so a MoveTo or an earlier LineTo decides where the line
    // begins.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL FillRgn(CRgn* region, CBrush* brush);

    int SelectClipRgn(CRgn* region);
    int IntersectClipRect(int left, int top, int right, int bottom)
    {
        return ::IntersectClipRect(m_hDC, left, top, right, bottom);
    }
    int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int left, int top, int right, int bottom)
    {
        return ::ExcludeClipRect(m_hDC, left, top, right, bottom);
    }
    int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    virtual int GetClipBox(LPRECT box) const { return ::GetClipBox(m_hDC, box); }

    BOOL GetTextMetrics(LPTEXTMETRICA metrics) const { return ::GetTextMetricsA(m_hDC, metrics); }
    CSize GetTextExtent(LPCSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const;
    virtual BOOL TextOut(int x, int y, LPCSTR text, int count);
    BOOL TextOut(int x, int y, const CString& text);
    virtual BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count, const INT* dx);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, const INT* dx);
    virtual int DrawText(LPCSTR text, int count, LPRECT rect, UINT format);
    int DrawText(const CString& text, LPRECT rect, UINT format);
};
