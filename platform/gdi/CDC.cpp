// CDC: its handle maps and the device-context calls it forwards to our GDI.
#include "platform/gdi/CDC.h"

#include <memory>

#include "platform/gdi/HandleMap.h"

// Wraps device context handles in CDC objects and forwards drawing, selection and mapping calls to
// the global GDI functions. One handle map, shared by the whole class, links an HDC to its
// wrapper: Attach enters it, Detach removes it, and FromHandle looks it up. Creation goes through
// Attach and deletion through Detach, which keeps the map and the two handle members in step.
// Selection calls turn the handle GDI returns back into a wrapper, so callers can select the
// previous object again.
IMPLEMENT_DYNCREATE(CDC, CObject)

namespace {

using Map = tkx::gdi::HandleMap<HDC, CDC>;
Map& TheMap()
{
    static Map* map = new Map(  // outlives every static wrapper
        [](const CDC&, HDC) { return true; }, [](HDC) { return std::make_unique<CDC>(); },
        [](CDC& w, HDC h) { w.m_hDC = w.m_hAttribDC = h; });
    return *map;
}

// The cast is unchecked, so T must match the kind of object asked for. It relies on GDI returning
// the previous object of the same kind: selecting a pen returns a pen.
template <class T>
T* Wrapped(HGDIOBJ previous)
{
    return static_cast<T*>(CGdiObject::FromHandle(previous));
}

}  // namespace

// A wrapper deletes the DC it still holds, so code that does not own the DC must call Detach
// before the wrapper goes away.
CDC::~CDC()
{
    if (m_hDC)
        DeleteDC();
}

CDC* CDC::FromHandle(HDC dc) { return TheMap().FromHandle(dc); }
// A pointer from FromHandle may be to a temporary wrapper, so do not keep it beyond this call.
void CDC::DeleteTempMap() { TheMap().DeleteTemporaries(); }

BOOL CDC::Attach(HDC dc)
{
    // Refusing null here lets the creation methods pass their result straight in: a failed
    // creation becomes FALSE and the object is left as it was.
    if (!dc)
        return FALSE;
    m_hDC = m_hAttribDC = dc;
    TheMap().Attach(dc, this);
    return TRUE;
}

// Hands ownership of the DC to the caller. With nothing attached it returns null and leaves the
// map alone.
HDC CDC::Detach()
{
    HDC dc = m_hDC;
    if (dc)
        TheMap().Detach(dc, this);
    m_hDC = m_hAttribDC = nullptr;
    return dc;
}

// A null argument passes a null handle, which asks GDI for a memory DC compatible with the screen.
BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

BOOL CDC::CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData)
{
    return Attach(::CreateDCA(driver, device, output, initData));
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Detach runs first, so the handle has left the map before GDI destroys it and may reuse its
    // value. It also clears m_hDC, so the destructor will not delete the DC again.
    return ::DeleteDC(Detach());
}

CPen* CDC::SelectObject(CPen* pen) { return Wrapped<CPen>(::SelectObject(m_hDC, pen ? pen->m_hObject : nullptr)); }
CBrush* CDC::SelectObject(CBrush* brush)
{
    return Wrapped<CBrush>(::SelectObject(m_hDC, brush ? brush->m_hObject : nullptr));
}
CFont* CDC::SelectObject(CFont* font) { return Wrapped<CFont>(::SelectObject(m_hDC, font ? font->m_hObject : nullptr)); }
CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return Wrapped<CBitmap>(::SelectObject(m_hDC, bitmap ? bitmap->m_hObject : nullptr));
}
// Returns the region type code from clipping, not a previous object as the other overloads do.
int CDC::SelectObject(CRgn* region) { return SelectClipRgn(region); }
CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    // A region becomes the clip region, and the integer result is carried in the pointer:
    // SIMPLEREGION comes back as the pointer value 2. Such a result must not be dereferenced.
    if (object && ::GetObjectType(object->m_hObject) == OBJ_REGION)
        return reinterpret_cast<CGdiObject*>(static_cast<intptr_t>(SelectClipRgn(static_cast<CRgn*>(object))));
    return CGdiObject::FromHandle(::SelectObject(m_hDC, object ? object->m_hObject : nullptr));
}
CGdiObject* CDC::SelectStockObject(int index)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

// Palettes have their own GDI call because SelectObject does not accept them.
CPalette* CDC::SelectPalette(CPalette* palette, BOOL forceBackground)
{
    HPALETTE h = palette ? static_cast<HPALETTE>(palette->m_hObject) : nullptr;
    return CPalette::FromHandle(::SelectPalette(m_hDC, h, forceBackground));
}

CBitmap* CDC::GetCurrentBitmap() const { return Wrapped<CBitmap>(::GetCurrentObject(m_hDC, OBJ_BITMAP)); }
CFont* CDC::GetCurrentFont() const { return Wrapped<CFont>(::GetCurrentObject(m_hDC, OBJ_FONT)); }
CPalette* CDC::GetCurrentPalette() const { return Wrapped<CPalette>(::GetCurrentObject(m_hDC, OBJ_PAL)); }

CPoint CDC::SetViewportOrg(int x, int y)
{
    // Starting from zero gives a defined (0, 0) if the call fails without writing; the other
    // origin and extent methods do the same.
    POINT old{0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    POINT old{0, 0};
    ::OffsetViewportOrgEx(m_hDC, dx, dy, &old);
    return CPoint(old);
}

CPoint CDC::GetViewportOrg() const
{
    POINT p{0, 0};
    ::GetViewportOrgEx(m_hDC, &p);
    return CPoint(p);
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old{0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::GetWindowOrg() const
{
    POINT p{0, 0};
    ::GetWindowOrgEx(m_hDC, &p);
    return CPoint(p);
}

CSize CDC::GetWindowExt() const
{
    SIZE s{0, 0};
    ::GetWindowExtEx(m_hDC, &s);
    return CSize(s);
}

CSize CDC::GetViewportExt() const
{
    SIZE s{0, 0};
    ::GetViewportExtEx(m_hDC, &s);
    return CSize(s);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop)
{
    // The source may be null for raster operations that read no source, such as PATCOPY or
    // BLACKNESS.
    return ::BitBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xSrc, ySrc, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, width, height, src ? src->m_hDC : nullptr, xSrc, ySrc, wSrc, hSrc, rop);
}

void CDC::FillRect(LPCRECT rect, CBrush* brush)
{
    ::FillRect(m_hDC, rect, brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}

// Needs no brush. The background colour is changed for one call and then put back, so later text
// output keeps its own.
void CDC::FillSolidRect(LPCRECT rect, COLORREF colour)
{
    // The background colour fills the rectangle, as an opaque text output of nothing.
    COLORREF old = ::SetBkColor(m_hDC, colour);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour)
{
    // Turns a size into exclusive edges: x 10 with cx 5 gives right 15 and fills columns 10 to 14.
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, colour);
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush)
{
    ::FrameRect(m_hDC, rect, brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight)
{
    // Reads the rectangle directly, so rect must not be null.
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

// Draws four strips one pixel thick. For a 10 by 5 box at (0, 0) the top covers columns 0 to 8,
// the left rows 0 to 3, the right column 9 in full and the bottom row 4 in full. The top-right and
// bottom-left corners therefore take the bottomRight colour.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush)
{
    return ::FillRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr,
                     brush ? static_cast<HBRUSH>(brush->m_hObject) : nullptr);
}

// A null region passes a null handle, which in GDI removes the clipping.
int CDC::SelectClipRgn(CRgn* region)
{
    return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr);
}

CSize CDC::GetTextExtent(LPCSTR text, int count) const
{
    SIZE s{0, 0};
    ::GetTextExtentPoint32A(m_hDC, text, count, &s);
    return CSize(s);
}

// Measures by the string's stored length, so the text is not cut at an embedded null character.
CSize CDC::GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }

BOOL CDC::TextOut(int x, int y, LPCSTR text, int count) { return ::TextOutA(m_hDC, x, y, text, count); }
BOOL CDC::TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count, const INT* dx)
{
    return ::ExtTextOutA(m_hDC, x, y, options, rect, text, count, dx);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, const CString& text, const INT* dx)
{
    return ExtTextOut(x, y, options, rect, text, static_cast<UINT>(text.GetLength()), dx);
}

// A count of -1 means null-terminated text. The rectangle is not const because DT_CALCRECT writes
// the measured size into it.
int CDC::DrawText(LPCSTR text, int count, LPRECT rect, UINT format)
{
    return ::DrawTextA(m_hDC, text, count, rect, format);
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format)
{
    return DrawText(text, text.GetLength(), rect, format);
}
