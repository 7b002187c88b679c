// ZITextForm: a label drawing its text in its bounds with a font and colour, broken into lines
// at spaces and line feeds; a started label takes no input.
#pragma once

#include "framework/forms/ZIForm.h"
#include "platform/afx/CString.h"
#include "platform/gdi/CGdiObject.h"

class ZITextForm : public ZIForm {
    DECLARE_SERIAL(ZITextForm)
public:
    ZITextForm();
    ~ZITextForm() override = default;

    // Copies the font; a face name remakes the font object. Invalidates the form.
    void SetFont(const LOGFONTA& font);
    const LOGFONTA& GetLogFont() const { return m_font; }
    void SetText(const CString& text) { m_strText = text; }
    const CString& GetText() const { return m_strText; }
    void SetColour(COLORREF colour) { m_colour = colour; }
    void SetTransparent(LONG flag) { m_bTransparent = flag; }

    // The next line of `remaining` that fits the bounds' width in the DC's font, cut at a line
    // feed or the last space that fits, else at the most characters that fit; `remaining`
    // keeps the rest. A character width of 0 (average width plus overhang) counts as 1.
    CString NextLine(HDC dc, CString& remaining, const TEXTMETRICA& metrics);
    // Up to as many lines as the rectangle's height holds (at least one), from its top.
    void DrawTextLines(HDC dc, RECT rect, const TEXTMETRICA& metrics);

    // The form's record, then a version word, the font, text, transparent and colour.
    void Serialize(CArchive& ar) override;
    void Start() override;
    ZIForm* HitTest(const POINT* point) override;
    void DrawSelf(ZSurface* surface, const RECT* clip) override;
    void DrawDebugInfo(ZSurface* surface, const RECT* clip) override { DrawSelf(surface, clip); }
    void DrawBackgroundSelf(ZSurface* surface, const RECT* clip) override { ZIForm::DrawBackgroundSelf(surface, clip); }
    void MoveTo(LONG x, LONG y) override { ZIForm::MoveTo(x, y); }
    void MoveToRect(const RECT* rect) override { ZIForm::MoveToRect(rect); }
    void Offset(LONG dx, LONG dy) override { DrawingFormOffset(dx, dy); }
    ZCustomizeForm* CreateCustomization() override;
    void SaveCustomization(ZCustomizeForm* customization) override;
    void ApplyCustomization(ZCustomizeForm* customization) override;

protected:
    CString m_strText;
    LOGFONTA m_font;
    COLORREF m_colour = 0;
    CFont m_fontObject;
    LONG m_bTransparent = 1;
};
