// ZIFloatingForm: a host form whose face is one of a set of cels from the cel factory, and which
// the user can drag by a handle within the world.
#pragma once

#include "framework/worlds/ZIHostForm.h"
#include "platform/afx/Collections.h"

class ZCel;
class ZCelSpec;

// The blit-effect flags that make a face see-through: colour key, constant alpha, alpha surface.
#define ZFLOATING_SEE_THROUGH_FX (0x18000u | 0x40u | 0x100u)

class ZIFloatingForm : public ZIHostForm {
    DECLARE_SERIAL(ZIFloatingForm)
public:
    ZIFloatingForm() = default;
    // Gives every cel back to the cel factory.
    ~ZIFloatingForm() override;

    virtual BOOL IsDraggable();
    virtual void SetDraggable(BOOL flag);
    virtual void GetDragHandleRect(RECT* out);
    // Relative to the form's origin; empty: the whole form starts a drag.
    virtual void SetDragHandleRect(const RECT* rect);
    virtual void SetSecondaryRect(const RECT* rect);
    // The world's bounds 5 pixels smaller on each side; empty without a master or world, and a
    // drag then runs without limits.
    virtual void GetDragLimits(RECT* out);
    virtual void OnDragBegin() {}
    virtual void OnDragEnd() {}
    // Selects the cel of the picture spec, when it is valid.
    virtual void LoadFace();
    // The slot of the cel: one already holding it, else the first empty one, else a new one at
    // the end. The scan stops at the first empty slot, so a cel held after it is stored there
    // again WITHOUT a new reference: release only one of the two slots.
    virtual int AddCel(ZCel* cel);
    // The cel spec named by `spec` through the form's source, made cached and added; -1 when
    // nothing was added.
    virtual int LoadCelFromSpec(const ZStarSpec& spec);
    // The cel made cached by the cel factory, added; -1 when none could be made.
    virtual int AddCelFromCelSpec(ZCelSpec* celSpec);
    // Releases the slot and puts the caller's cel there. The form hands that cel to the cel
    // factory (ZCelFactory::Release) when the slot is released: an uncached cel is deleted then.
    virtual void SetCelAt(int index, ZCel* cel);
    virtual void ReplaceCelFromSpec(int index, const ZStarSpec& spec);
    virtual void ReplaceCelFromCelSpec(int index, ZCelSpec* celSpec);
    // Gives the slot's cel back; the current index stays so that a replacement shows again.
    virtual void ReleaseCel(int index);
    virtual void ReleaseAllCels();
    virtual ZCel* GetCel(int index);
    virtual ZCel* GetCurrentCel();
    virtual void SelectCel(int index);
    virtual int GetCurrentCelIndex();

    int GetCelCount() const { return m_cels.GetSize(); }

    // The host record, then a version word, the drag handle and the draggable word.
    void Serialize(CArchive& ar) override;
    void GetOpaqueRect(RECT* out) override;
    ZIForm* FormFromPoint(const POINT* point) override;
    ZIForm* HitTest(const POINT* point) override;
    BOOL OnLButtonDown(UINT keyFlags, const POINT* point) override;
    void DrawSelf(ZSurface* surface, const RECT* clip) override;
    void MoveTo(LONG x, LONG y) override { ZIForm::MoveTo(x, y); }
    void Offset(LONG dx, LONG dy) override { DrawingFormOffset(dx, dy); }

protected:
    RECT m_rcDragHandle = {0, 0, 0, 0};
    RECT m_rcSecondary = {0, 0, 0, 0};
    LONG m_bDraggable = 0;
    ZCel* m_pCurrentCel = nullptr;
    int m_nCurrentCel = -1;
    CPtrArray m_cels;  // ZCel*, given back to the cel factory; slots may be empty
};
