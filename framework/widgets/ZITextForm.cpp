// Text forms: line breaking, drawing, the record and the customization.
#include "framework/widgets/ZITextForm.h"

#include <new>

#include "foundation/core/TKXRuntime.h"
#include "foundation/gdi/TKXDrawText.h"
#include "framework/forms/ZCustomizeForm.h"
#include "framework/widgets/ZWidgetText.h"
#include "imaging/surfaces/ZSurface.h"
#include "platform/afx/Archive.h"

// Draws a string inside the form's bounds, one wrapped line at a time. DrawSelf sets up the device
// context, font and metrics and hands them to DrawTextLines, which calls NextLine until the text
// or the height runs out. NextLine shortens the string it is given, so DrawTextLines works on a
// copy and the stored text stays whole. Loading a record and applying a customization both pass
// their font through SetFont.
IMPLEMENT_SERIAL(ZITextForm, ZIForm, VERSIONABLE_SCHEMA | 0)

namespace {

bool IsTrailingSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Also removes the '\r' left when a CR LF pair is cut at the line feed: "one\r" becomes "one".
CString TrimTrailing(const CString& s)
{
    int n = s.GetLength();
    while (n > 0 && IsTrailingSpace(s[n - 1]))
        --n;
    return s.Left(n);
}

}  // namespace

ZITextForm::ZITextForm() : m_strText("<unknown>"), m_font(TKX_DefaultWidgetFont())
{
    m_bTakesSizeOnMove = 1;
    m_fontObject.CreateFontIndirect(&m_font);
}

void ZITextForm::SetFont(const LOGFONTA& font)
{
    m_font = font;
    if (m_font.lfFaceName[0]) {
        m_fontObject.DeleteObject();
        m_fontObject.CreateFontIndirect(&m_font);
    }
    Invalidate(nullptr);
}

CString ZITextForm::NextLine(HDC dc, CString& remaining, const TEXTMETRICA& metrics)
{
    const LONG width = GetBounds().right - GetBounds().left;
    LONG perChar = metrics.tmAveCharWidth + metrics.tmOverhang;
    if (perChar <= 0)
        perChar = 1;
    // A first guess from the average width: 100 pixels at 6 per character give 16. The loop below
    // can lower the guess but not raise it.
    int n = static_cast<int>(width / perChar);
    n = std::max(0, std::min(n, remaining.GetLength()));
    SIZE extent;
    while (n > 0 && ::GetTextExtentPoint32(dc, remaining, n, &extent) && extent.cx > width)
        --n;
    CString line;
    const int p = remaining.Find('\n');
    // A line feed directly after the last fitting character still ends this line, as it needs no
    // width: "one two\nthree" with n = 7 gives "one two" and leaves "three".
    if (p >= 0 && p <= n) {
        line = TrimTrailing(remaining.Left(p));
        remaining = remaining.Mid(p + 1);
    } else if (remaining.GetLength() <= n) {
        line = TrimTrailing(remaining);
        remaining.Empty();
    } else {
        // Looks back for a space: "one two three" with n = 9 stops at index 7, giving "one two"
        // and leaving "three".
        int i = n - 1;
        while (i >= 0 && remaining[i] != ' ')
            --i;
        // A word wider than the line is split at n. With n = 0 nothing is taken and the text stays
        // unchanged, which DrawTextLines uses to stop.
        if (i < 0) {
            line = remaining.Left(n);
            remaining = remaining.Mid(n);
        } else {
            line = TrimTrailing(remaining.Left(i));
            remaining = remaining.Mid(i + 1);
        }
    }
    return line;
}

void ZITextForm::DrawTextLines(HDC dc, RECT rect, const TEXTMETRICA& metrics)
{
    const RECT& bounds = GetBounds();
    // Partly fitting lines are dropped: a height of 50 with 16-pixel lines gives 3. A form lower
    // than one line still draws one.
    LONG lines = metrics.tmHeight > 0 ? (bounds.bottom - bounds.top) / metrics.tmHeight : 1;
    if (lines <= 0)
        lines = 1;
    CString remaining = m_strText;
    for (LONG i = 0; i < lines && !remaining.IsEmpty(); ++i) {
        const CString before = remaining;
        CString line = NextLine(dc, remaining, metrics);
        ::DrawText(dc, line, -1, &rect, 0);
        rect.top += metrics.tmHeight;
        if (remaining == before)
            break;  // nothing fits: no further line would either
    }
}

void ZITextForm::Serialize(CArchive& ar)
{
    ZIForm::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring()) {
        TKX_SerializeWidgetFont(ar, m_font);
        ar << m_strText << m_bTransparent << m_colour;
    } else {
        // Reads into a local, so a read that throws leaves m_font as it was.
        LOGFONTA font;
        TKX_SerializeWidgetFont(ar, font);
        ar >> m_strText >> m_bTransparent >> m_colour;
        SetFont(font);
    }
}

void ZITextForm::Start()
{
    ZIForm::Start();
    SetInputEnabled(FALSE);
}

ZIForm* ZITextForm::HitTest(const POINT* point) { return ::PtInRect(&GetBounds(), *point) ? this : nullptr; }

void ZITextForm::DrawSelf(ZSurface* surface, const RECT* clip)
{
    RECT area;
    if (!surface || !::IntersectRect(&area, clip, &GetBounds()))
        return;
    ZSurfaceDrawGuard guard(surface);
    HDC dc = guard.GetDC();
    if (!dc)
        return;
    if (m_bTransparent)
        ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, m_colour);
    CFont font;
    font.CreateFontIndirect(&m_font);
    TEXTMETRICA metrics;
    TKX_GetFontMetrics(&font, &metrics);
    // The old font is selected back before the local one is destroyed, since GDI should not delete
    // a font that is still selected.
    HGDIOBJ old = ::SelectObject(dc, static_cast<HFONT>(font));
    const RECT bounds = GetBounds();
    // Drawing no characters with ETO_OPAQUE fills the bounds with the context's background colour.
    if (!m_bTransparent)
        ::ExtTextOut(dc, 0, 0, ETO_OPAQUE, &bounds, "", 0, nullptr);
    DrawTextLines(dc, bounds, metrics);
    ::SelectObject(dc, old);
}

ZCustomizeForm* ZITextForm::CreateCustomization() { return new (std::nothrow) ZCustomizeTextForm; }

void ZITextForm::SaveCustomization(ZCustomizeForm* c)
{
    ZIForm::SaveCustomization(c);
    // The cast needs this class check; a customization of another class gets just the base part.
    if (c && c->IsKindOf(RUNTIME_CLASS(ZCustomizeTextForm))) {
        auto* t = static_cast<ZCustomizeTextForm*>(c);
        t->m_strText = m_strText;
        t->m_font = m_font;
        t->m_bTransparent = m_bTransparent;
        t->m_textColour = m_colour;
    }
}

void ZITextForm::ApplyCustomization(ZCustomizeForm* c)
{
    ZIForm::ApplyCustomization(c);
    if (c && c->IsKindOf(RUNTIME_CLASS(ZCustomizeTextForm))) {
        auto* t = static_cast<ZCustomizeTextForm*>(c);
        m_strText = t->m_strText;
        // Goes through SetFont so that the font object is remade and the form invalidated.
        SetFont(t->m_font);
        m_bTransparent = t->m_bTransparent;
        m_colour = t->m_textColour;
    }
}
