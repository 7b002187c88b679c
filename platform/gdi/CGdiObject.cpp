// The GDI object wrappers: handle maps of attached and temporary wrappers, and the calls each
// wrapper forwards to our GDI.
#include "platform/gdi/CGdiObject.h"

#include <map>
#include <memory>
#include <cstring>
#include <mutex>

#include "platform/base/WinBase.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/HandleMap.h"

// Links each wrapper to a GDI handle and back. The creation calls pass the new handle to Attach,
// which stores it and enters the wrapper in one map shared by all the classes; a failed creation
// arrives there as null and comes out as FALSE. FromHandle searches the same map, so a handle
// leads back to its wrapper. DeleteObject and the destructor go through Detach, so the map entry
// is gone before the handle is freed. The remaining methods pass m_hObject to the GDI function of
// the same name.
IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {

// A wrapper of the class that fits the handle's kind.
std::unique_ptr<CGdiObject> NewWrapper(HGDIOBJ handle)
{
    // The class chosen here is what makes the static_cast in the typed FromHandle methods valid. A
    // kind without a class of its own gets a plain CGdiObject.
    switch (::GetObjectType(handle)) {
    case OBJ_BITMAP:
        return std::make_unique<CBitmap>();
    case OBJ_PAL:
        return std::make_unique<CPalette>();
    case OBJ_BRUSH:
        return std::make_unique<CBrush>();
    case OBJ_PEN:
        return std::make_unique<CPen>();
    case OBJ_FONT:
        return std::make_unique<CFont>();
    case OBJ_REGION:
        return std::make_unique<CRgn>();
    default:
        return std::make_unique<CGdiObject>();
    }
}

using Map = tkx::gdi::HandleMap<HGDIOBJ, CGdiObject>;
Map& TheMap()
{
    // The map is allocated and never freed because static wrappers still call Detach from their
    // destructors at exit. The first callback compares runtime classes for an exact match, so a
    // subclass with a runtime class of its own does not pass. The last one sets m_hObject directly
    // and not through Attach, so it makes no map entry itself.
    static Map* map = new Map(  // outlives every static wrapper
        [](const CGdiObject& w, HGDIOBJ h) { return w.GetRuntimeClass() == NewWrapper(h)->GetRuntimeClass(); },
        NewWrapper, [](CGdiObject& w, HGDIOBJ h) { w.m_hObject = h; });
    return *map;
}

}  // namespace

// Deletes whatever handle is still held. To let a handle outlive its wrapper, call Detach first;
// an empty wrapper does nothing here.
CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) { return TheMap().FromHandle(handle); }
void CGdiObject::DeleteTempMap() { TheMap().DeleteTemporaries(); }

// Expects an empty wrapper, since m_hObject is overwritten without releasing what it held. A null
// handle is refused and leaves the wrapper as it was.
BOOL CGdiObject::Attach(HGDIOBJ handle)
{
    if (!handle)
        return FALSE;
    m_hObject = handle;
    TheMap().Attach(handle, this);
    return TRUE;
}

// Ownership passes to the caller. The map entry is removed while the handle is still known, and
// only then is the field cleared, so the destructor has nothing left to delete. An empty wrapper
// returns null.
HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ handle = m_hObject;
    if (handle)
        TheMap().Detach(handle, this);
    m_hObject = nullptr;
    return handle;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach runs before the GDI call, so the map never ties this wrapper to a freed handle. The
    // wrapper ends up empty even when the GDI call fails.
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int size, LPVOID buffer) const { return ::GetObjectA(m_hObject, size, buffer); }
UINT CGdiObject::GetObjectType() const { return static_cast<UINT>(::GetObjectType(m_hObject)); }
// Nothing is made here: the wrapper is attached to the GDI's shared stock object.
BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }
BOOL CGdiObject::UnrealizeObject() { return ::UnrealizeObject(m_hObject); }

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits)
{
    return Attach(::CreateBitmap(width, height, planes, bitCount, bits));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    // A null dc is passed on as a null HDC and not dereferenced.
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

BOOL CPalette::CreatePalette(const LOGPALETTE* palette) { return Attach(::CreatePalette(palette)); }

int CPalette::GetEntryCount() const
{
    // For a palette GetObject writes its entry count as one WORD, hence the two-byte buffer. A
    // failed call gives 0, just as an empty palette does.
    WORD n = 0;
    return ::GetObjectA(m_hObject, sizeof n, &n) ? n : 0;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const
{
    return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, entries);
}

UINT CPalette::SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries)
{
    return ::SetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, entries);
}

void CPalette::AnimatePalette(UINT start, UINT count, const PALETTEENTRY* entries)
{
    ::AnimatePalette(static_cast<HPALETTE>(m_hObject), start, count, entries);
}

UINT CPalette::GetNearestPaletteIndex(COLORREF colour) const
{
    return ::GetNearestPaletteIndex(static_cast<HPALETTE>(m_hObject), colour);
}

BOOL CPalette::ResizePalette(UINT count) { return ::ResizePalette(static_cast<HPALETTE>(m_hObject), count); }

BOOL CBrush::CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) { return Attach(::CreateBrushIndirect(brush)); }
BOOL CBrush::CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }

BOOL CPen::CreatePen(int style, int width, COLORREF colour) { return Attach(::CreatePen(style, width, colour)); }
BOOL CPen::CreatePenIndirect(const LOGPEN* pen) { return Attach(::CreatePenIndirect(pen)); }

BOOL CFont::CreateFontIndirect(const LOGFONTA* font) { return Attach(::CreateFontIndirectA(font)); }

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, LPCSTR face)
{
    return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                                outPrecision, clipPrecision, quality, pitchAndFamily, face));
}

// The DC goes unused because the scale is fixed, so the font has the same height for every device.
// A size of 120 is 12 points: MulDiv(120, 96, 720) is 16 and lfHeight becomes -16, where the minus
// sign asks for character height and not cell height.
BOOL CFont::CreatePointFont(int pointSize, LPCSTR face, CDC*)
{
    // The zeroed structure also supplies the terminator of the face name: strncpy below copies at
    // most LF_FACESIZE - 1 characters and adds none to a longer name.
    LOGFONTA lf{};
    // Tenths of a point to a character height in pixels at 96 per inch.
    lf.lfHeight = -MulDiv(pointSize, 96, 720);
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    return Attach(::CreateRectRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) { return Attach(::CreateRectRgnIndirect(rect)); }

void CRgn::SetRectRgn(int left, int top, int right, int bottom)
{
    ::SetRectRgn(static_cast<HRGN>(m_hObject), left, top, right, bottom);
}

// The result replaces the contents of this region, which must have been created before. A null
// operand is passed on as null, which is how CopyRgn leaves out the second source.
int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode)
{
    return ::CombineRgn(static_cast<HRGN>(m_hObject), a ? static_cast<HRGN>(a->m_hObject) : nullptr,
                        b ? static_cast<HRGN>(b->m_hObject) : nullptr, mode);
}

int CRgn::CopyRgn(CRgn* source) { return CombineRgn(source, nullptr, RGN_COPY); }
int CRgn::OffsetRgn(int dx, int dy) { return ::OffsetRgn(static_cast<HRGN>(m_hObject), dx, dy); }
int CRgn::GetRgnBox(LPRECT box) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), box); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
BOOL CRgn::RectInRegion(LPCRECT rect) const { return ::RectInRegion(static_cast<HRGN>(m_hObject), rect); }

BOOL CRgn::EqualRgn(CRgn* other) const
{
    // No region at all counts as unequal, so callers need not test for null.
    return other ? ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(other->m_hObject)) : FALSE;
}
