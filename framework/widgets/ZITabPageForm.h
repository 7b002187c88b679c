// ZITabPageForm: floating forms stacked as siblings; the topmost of a group shows its front face
// whole and takes input, the others show only the tab of their back face.
#pragma once

#include "foundation/storage/ZStarSpec.h"
#include "framework/widgets/ZIFloatingForm.h"

class ZITabPageForm : public ZIFloatingForm {
    DECLARE_SERIAL(ZITabPageForm)
public:
    ZITabPageForm() = default;
    ~ZITabPageForm() override = default;

    virtual BOOL IsFrontPage();
    virtual LONG GetActivateID();
    virtual void SetActivateID(LONG id);
    // Bringing this page to the front hides the other pages of its group.
    virtual void SetExclusive(BOOL flag);
    // TRUE when this page is the last tab page of its group among its parent's children (or has
    // no parent); selects the matching face when both are loaded.
    virtual BOOL UpdateFrontState();
    virtual void LoadFrontFace(const ZStarSpec& spec);
    virtual void LoadBackFace(const ZStarSpec& spec);

    void SetBackFaceSpec(const ZStarSpec& spec) { m_backFaceSpec = spec; }

    // The floating record, then a version word, the back face spec and (from version 265) the
    // activation message id.
    void Serialize(CArchive& ar) override;
    void PreStart() override { ZIForm::PreStart(); }
    void PostStart() override { ZIForm::PostStart(); }
    void Start() override;
    ZIForm* HitTest(const POINT* point) override;
    void TrackMouseOver(UINT keyFlags, const POINT* point) override;
    BOOL OnLButtonDown(UINT keyFlags, const POINT* point) override;
    // The page and its children, visible or not.
    void Draw(ZSurface* surface, const RECT* clip) override;
    void DrawSelf(ZSurface* surface, const RECT* clip) override;
    void BringToFront() override;
    BOOL IsDraggable() override { return FALSE; }

protected:
    ZStarSpec m_backFaceSpec;
    BYTE m_bFront = 0;
    int m_nFrontFace = -1;
    int m_nBackFace = -1;
    LONG m_nActivateID = 0;
    BYTE m_bExclusive = 0;
};
