// ZIFrameForm: one picture (a cel made from a stored cel spec), optionally on white, with an
// optional caption and 1-pixel border in one colour; it takes the picture's size on start.
#pragma once

#include "foundation/storage/ZStarSpec.h"
#include "framework/forms/ZIForm.h"
#include "platform/afx/CString.h"
#include "platform/gdi/CGdiObject.h"

class ZCel;

class ZIFrameForm : public ZIForm {
    DECLARE_SERIAL(ZIFrameForm)
public:
    ZIFrameForm();
    // Deletes a cel that Start made.
    ~ZIFrameForm() override;

    virtual void DrawCel(ZSurface* surface, const RECT* clip);
    virtual void DrawCaption(ZSurface* surface, const RECT* clip);
    virtual void DrawBorder(ZSurface* surface, const RECT* clip);
    // The picture's cel, made uncached; the caller owns it. None when there is no picture.
    virtual ZCel* LoadFrameCel();

    // Copies the font; a face name remakes the font object. Nothing is invalidated.
    void SetFont(const LOGFONTA& font);
    const LOGFONTA& GetLogFont() const { return m_captionFont; }
    void SetPictureSpec(const ZStarSpec& spec) { m_pictureSpec = spec; }
    void SetCaption(const CString& caption) { m_strCaption = caption; }
    const CString& GetCaption() const { return m_strCaption; }
    void SetColour(COLORREF colour) { m_colour = colour; }
    void SetBorder(LONG flag) { m_bBorder = flag; }
    void SetWhiteBackground(LONG flag) { m_bWhiteBackground = flag; }
    void SetTransparent(LONG flag) { m_bTransparent = flag; }
    ZCel* GetCel() const { return m_pCel; }

    // The form's record, then a version word, picture spec, white background, border, option
    // word, caption font, caption, transparent and colour.
    void Serialize(CArchive& ar) override;
    void Start() override;
    void Stop() override;
    void DrawSelf(ZSurface* surface, const RECT* clip) override;
    // Moves there and takes the rectangle's size.
    void MoveToRect(const RECT* rect) override;
    void MoveTo(LONG x, LONG y) override { ZIForm::MoveTo(x, y); }
    void Offset(LONG dx, LONG dy) override { DrawingFormOffset(dx, dy); }
    void DrawDebugInfo(ZSurface* surface, const RECT* clip) override { ZIForm::DrawDebugInfo(surface, clip); }
    void DrawBackgroundSelf(ZSurface* surface, const RECT* clip) override { ZIForm::DrawBackgroundSelf(surface, clip); }
    ZCustomizeForm* CreateCustomization() override;
    void SaveCustomization(ZCustomizeForm* customization) override;
    void ApplyCustomization(ZCustomizeForm* customization) override;

protected:
    ZStarSpec m_pictureSpec;
    LONG m_bWhiteBackground = 0;
    LONG m_bBorder = 0;
    DWORD m_dwOptions = 0;
    CString m_strCaption;
    LOGFONTA m_captionFont;
    COLORREF m_colour = 0;
    CFont m_font;
    LONG m_bTransparent = 1;
    ZCel* m_pCel = nullptr;
    LONG m_bCelMade = 0;
};
