// Frame forms: the picture, caption and border, the move that resizes, the record and the
// customization.
#include "framework/widgets/ZIFrameForm.h"

#include <new>

#include "foundation/core/TKXRuntime.h"
#include "foundation/gdi/TKXDrawText.h"
#include "foundation/log/TKXLog.h"
#include "foundation/storage/ZStarFileManager.h"
#include "framework/forms/ZCustomizeForm.h"
#include "framework/widgets/ZWidgetText.h"
#include "imaging/cels/ZCel.h"
#include "imaging/cels/ZCelFactory.h"
#include "imaging/cels/ZCelSpec.h"
#include "imaging/surfaces/ZSurface.h"
#include "platform/afx/Archive.h"

// Paints a picture, a caption and a border inside the form's bounds, and carries their settings
// through the archive and the customization form. Start makes the cel, fits the bounds to it and
// keeps it until Stop; a paint without a kept cel makes a temporary one from the picture spec.
// These cels are uncached and owned here, so they are deleted directly instead of going back to
// the factory. m_bCelMade records that m_pCel is the form's to delete.
IMPLEMENT_SERIAL(ZIFrameForm, ZIForm, VERSIONABLE_SCHEMA | 0)

ZIFrameForm::ZIFrameForm() : m_captionFont(TKX_DefaultWidgetFont())
{
    m_bTakesSizeOnMove = 1;
    m_font.CreateFontIndirect(&m_captionFont);
}

ZIFrameForm::~ZIFrameForm()
{
    if (m_bCelMade)
        delete m_pCel;
}

void ZIFrameForm::SetFont(const LOGFONTA& font)
{
    // The description is copied even without a face name, and DrawCaption builds its font from it,
    // so only m_font keeps its earlier state in that case.
    m_captionFont = font;
    if (m_captionFont.lfFaceName[0]) {
        // The old GDI font has to go first, because a CFont holds one handle and cannot create a
        // second over it.
        m_font.DeleteObject();
        m_font.CreateFontIndirect(&m_captionFont);
    }
}

ZCel* ZIFrameForm::LoadFrameCel()
{
    ZStarFileManager* source = GetSource();
    if (!m_pictureSpec.IsValid() || !source)
        return nullptr;
    try {
        auto* spec = static_cast<ZCelSpec*>(source->LoadObject(m_pictureSpec, RUNTIME_CLASS(ZCelSpec)));
        if (!spec)
            return nullptr;
        ZCel* cel = ZCelFactory::GetInstance()->Manufacture(spec, FALSE);
        delete spec;
        return cel;
    } catch (CException* e) {
        // A failed load is logged and turned into null, so callers see it just like a form without
        // a picture. MFC exceptions caught by pointer are freed with Delete, after which `e` must
        // not be used.
        TKX_LogException(1, &TKX_LOG_TKX, e, "ZIFrameForm::LoadFrameCel");
        e->Delete();
        return nullptr;
    }
}

void ZIFrameForm::Start()
{
    ZIForm::Start();
    // A second Start without a Stop would otherwise lose the earlier cel when m_pCel is
    // overwritten.
    if (m_bCelMade) {
        delete m_pCel;
        m_pCel = nullptr;
        m_bCelMade = 0;
    }
    m_pCel = LoadFrameCel();
    if (m_pCel) {
        // Rewrites m_rcBounds from the picture at the current origin; with no cel the old bounds
        // stay and the flag remains 0.
        m_pCel->GetDrawRect(&m_rcBounds, m_ptOrigin.x, m_ptOrigin.y, 1.0);
        m_bCelMade = 1;
    }
}

void ZIFrameForm::Stop()
{
    ZIForm::Stop();
    if (m_bCelMade && m_pCel) {
        delete m_pCel;
        // With the pointer cleared, a paint after Stop falls back to a temporary cel in DrawCel.
        m_pCel = nullptr;
    }
    m_bCelMade = 0;
}

void ZIFrameForm::DrawSelf(ZSurface* surface, const RECT* clip)
{
    RECT area;
    if (!surface || !::IntersectRect(&area, clip, &GetBounds()))
        return;
    // The order is back to front: white, picture, caption, then the border, so that nothing covers
    // the frame.
    if (m_bWhiteBackground)
        surface->FillRect(&area, WHITENESS);
    DrawCel(surface, clip);
    DrawCaption(surface, clip);
    DrawBorder(surface, clip);
}

void ZIFrameForm::DrawCel(ZSurface* surface, const RECT* clip)
{
    RECT area;
    if ((!m_pCel && !m_pictureSpec.IsValid()) || !::IntersectRect(&area, clip, &GetBounds()))
        return;
    ZCel* cel = m_pCel;
    ZCel* temporary = nullptr;
    if (!cel) {
        // Owned by this paint alone and deleted at the end; when the kept cel is used, `temporary`
        // is null and the delete does nothing.
        cel = temporary = LoadFrameCel();
        if (!cel)
            return;
        cel->GetDrawRect(&m_rcBounds, m_ptOrigin.x, m_ptOrigin.y, 1.0);
    }
    // Read only now, because making the temporary cel may just have changed m_rcBounds.
    const RECT bounds = GetBounds();
    RECT face = cel->GetBounds();
    ::OffsetRect(&face, bounds.left, bounds.top);
    // The clip decides only whether to draw at all. An 80 by 60 picture in a larger form at 10,20
    // is drawn whole to 10,20-90,80 from source 0,0-80,60.
    RECT dest;
    if (::IntersectRect(&dest, &bounds, &face)) {
        RECT src = dest;
        ::OffsetRect(&src, -bounds.left, -bounds.top);
        cel->Draw(surface, &dest, &src, nullptr);
    }
    delete temporary;
}

void ZIFrameForm::DrawCaption(ZSurface* surface, const RECT* clip)
{
    RECT area;
    if (m_strCaption.IsEmpty() || !surface || !::IntersectRect(&area, clip, &GetBounds()))
        return;
    ZSurfaceDrawGuard guard(surface);
    HDC dc = guard.GetDC();
    if (!dc)
        return;
    if (m_bTransparent)
        ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, m_colour);
    CFont font;
    font.CreateFontIndirect(&m_captionFont);
    TEXTMETRICA metrics;
    TKX_GetFontMetrics(&font, &metrics);
    // The previous font is kept so that it can be selected again before `font` is destroyed; a GDI
    // object should not be deleted while a DC still holds it.
    HGDIOBJ old = ::SelectObject(dc, static_cast<HFONT>(font));
    RECT bounds = GetBounds();
    // An empty string with ETO_OPAQUE fills the whole rectangle with the DC's background colour,
    // so an opaque caption covers the picture painted before it.
    if (!m_bTransparent)
        ::ExtTextOut(dc, 0, 0, ETO_OPAQUE, &bounds, "", 0, nullptr);
    ::DrawText(dc, m_strCaption, -1, &bounds, DT_VCENTER);
    ::SelectObject(dc, old);
}

void ZIFrameForm::DrawBorder(ZSurface* surface, const RECT* clip)
{
    RECT area;
    if (!m_bBorder || !surface || !::IntersectRect(&area, clip, &GetBounds()))
        return;
    ZSurfaceDrawGuard guard(surface);
    HDC dc = guard.GetDC();
    if (!dc)
        return;
    // Made anew for each paint, so a colour set through SetColour shows at the next one without
    // further work.
    HBRUSH brush = ::CreateSolidBrush(m_colour);
    ::FrameRect(dc, &GetBounds(), brush);
    ::DeleteObject(brush);
}

void ZIFrameForm::MoveToRect(const RECT* rect)
{
    // Copied first because `rect` may point at the form's own bounds, which the move changes.
    const RECT target = *rect;
    MoveTo(target.left, target.top);
    // Invalidated before and after the size changes: when a form shrinks from 100 to 60 wide, only
    // this first call covers the 40 pixels given up.
    if (IsVisibleInTree())
        Invalidate(&m_rcBounds);
    m_rcBounds = target;
    m_ptOrigin = {target.left, target.top};
    if (IsVisibleInTree())
        Invalidate(&m_rcBounds);
}

void ZIFrameForm::Serialize(CArchive& ar)
{
    ZIForm::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    m_pictureSpec.Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_bWhiteBackground << m_bBorder << m_dwOptions;
        TKX_SerializeWidgetFont(ar, m_captionFont);
        ar << m_strCaption << m_bTransparent << m_colour;
    } else {
        ar >> m_bWhiteBackground >> m_bBorder >> m_dwOptions;
        LOGFONTA font;
        TKX_SerializeWidgetFont(ar, font);
        ar >> m_strCaption >> m_bTransparent >> m_colour;
        // Goes through SetFont so that m_font is remade to match the loaded description.
        SetFont(font);
    }
}

// A failed allocation gives null here instead of throwing, and the save and apply methods below
// check for null before using their own part.
ZCustomizeForm* ZIFrameForm::CreateCustomization() { return new (std::nothrow) ZCustomizeFrameForm; }

void ZIFrameForm::SaveCustomization(ZCustomizeForm* c)
{
    ZIForm::SaveCustomization(c);
    // A customization of another kind gets only the base form's values, which keeps the cast below
    // valid.
    if (c && c->IsKindOf(RUNTIME_CLASS(ZCustomizeFrameForm))) {
        auto* f = static_cast<ZCustomizeFrameForm*>(c);
        f->m_pictureSpec = m_pictureSpec;
        f->m_bWhiteBackground = m_bWhiteBackground;
        f->m_bBorder = m_bBorder;
        f->m_dwOptions = m_dwOptions;
        f->m_strCaption = m_strCaption;
        f->m_captionFont = m_captionFont;
        f->m_bTransparentCaption = m_bTransparent;
        f->m_colour = m_colour;
    }
}

void ZIFrameForm::ApplyCustomization(ZCustomizeForm* c)
{
    ZIForm::ApplyCustomization(c);
    if (c && c->IsKindOf(RUNTIME_CLASS(ZCustomizeFrameForm))) {
        auto* f = static_cast<ZCustomizeFrameForm*>(c);
        // A cel already made by Start stays in use, so a running form shows the new picture only
        // after Stop or another Start.
        m_pictureSpec = f->m_pictureSpec;
        m_bWhiteBackground = f->m_bWhiteBackground;
        m_bBorder = f->m_bBorder;
        m_dwOptions = f->m_dwOptions;
        m_strCaption = f->m_strCaption;
        SetFont(f->m_captionFont);
        m_bTransparent = f->m_bTransparentCaption;
        m_colour = f->m_colour;
    }
}
