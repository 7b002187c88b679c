// Tab pages: the front state, faces, tabs, activation by a click and the record.
#include "framework/widgets/ZITabPageForm.h"

#include "foundation/core/TKXRuntime.h"
#include "platform/afx/Archive.h"

// Pages that share a parent and a group are stacked, and the one that comes last in the parent's
// child list is the front page. UpdateFrontState works this out afresh before hit tests, hover,
// clicks and drawing, so m_bFront is just the latest result and a changed child order is noticed
// at the next use. A press on a back page raises it and sends its activation message, while a
// press on the front page goes on to the parent. Start loads both faces before the first update,
// since a face is selected only when both indices are set.
IMPLEMENT_SERIAL(ZITabPageForm, ZIFloatingForm, VERSIONABLE_SCHEMA | 0)

BOOL ZITabPageForm::IsFrontPage() { return m_bFront; }
LONG ZITabPageForm::GetActivateID() { return m_nActivateID; }
void ZITabPageForm::SetActivateID(LONG id) { m_nActivateID = id; }
void ZITabPageForm::SetExclusive(BOOL flag) { m_bExclusive = flag ? 1 : 0; }
void ZITabPageForm::LoadFrontFace(const ZStarSpec& spec) { m_nFrontFace = LoadCelFromSpec(spec); }
void ZITabPageForm::LoadBackFace(const ZStarSpec& spec) { m_nBackFace = LoadCelFromSpec(spec); }

BOOL ZITabPageForm::UpdateFrontState()
{
    ZIForm* parent = GetParent();
    if (!parent)
        return TRUE;
    ZIForm* front = nullptr;
    // Searches from the end, so with pages A, B and C of one group in that order, C is found first
    // and A and B are back pages.
    for (int i = parent->GetChildCount() - 1; i >= 0 && !front; --i) {
        ZIForm* child = parent->GetChild(i);
        if (child->IsKindOf(RUNTIME_CLASS(ZITabPageForm)) && child->GetGroup() == GetGroup())
            front = child;
    }
    m_bFront = front == this ? 1 : 0;
    if (m_nFrontFace != -1 && m_nBackFace != -1)
        SelectCel(m_bFront ? m_nFrontFace : m_nBackFace);
    return m_bFront;
}

void ZITabPageForm::Start()
{
    ZIForm::Start();
    LoadFrontFace(m_pictureSpec);
    // Without a back face spec the picture serves for both states.
    LoadBackFace(m_backFaceSpec.IsValid() ? m_backFaceSpec : m_pictureSpec);
    // Start hides back pages, yet a click on their tab must still reach them.
    m_bInputWhileHidden = 1;
    if (!UpdateFrontState())
        Hide();
}

ZIForm* ZITabPageForm::HitTest(const POINT* point)
{
    // The inherited test goes through the selected cel, so the face must match the state first.
    UpdateFrontState();
    return ZIFloatingForm::HitTest(point);
}

void ZITabPageForm::TrackMouseOver(UINT keyFlags, const POINT* point)
{
    if (UpdateFrontState())
        ZIForm::TrackMouseOver(keyFlags, point);
}

BOOL ZITabPageForm::OnLButtonDown(UINT keyFlags, const POINT* point)
{
    BOOL handled = ZIFloatingForm::OnLButtonDown(keyFlags, point);
    if (HitTest(point) != this)
        return handled;
    // The press that raises a page ends here; the parent does not see it.
    if (!UpdateFrontState()) {
        BringToFront();
        Invalidate(nullptr);
        if (m_nActivateID != 0)
            Send(static_cast<UINT>(m_nActivateID), 0, 1);
        return TRUE;
    }
    if (ZIForm* parent = GetParent())
        return parent->OnLButtonDown(keyFlags, point);
    return handled;
}

void ZITabPageForm::Draw(ZSurface* surface, const RECT* clip)
{
    DrawSelf(surface, clip);
    DrawChildren(surface, clip);
}

void ZITabPageForm::DrawSelf(ZSurface* surface, const RECT* clip)
{
    RECT area;
    if (!::IntersectRect(&area, clip, &GetBounds()))
        return;
    if (UpdateFrontState() || ::IsRectEmpty(&m_rcDragHandle)) {
        ZIFloatingForm::DrawSelf(surface, clip);
        return;
    }
    // The handle is relative to the form: 0,0,100,20 in a page at 100,100 becomes 100,100,200,120.
    RECT tab = m_rcDragHandle;
    ::OffsetRect(&tab, GetBounds().left, GetBounds().top);
    if (::IntersectRect(&tab, &tab, clip))
        ZIFloatingForm::DrawSelf(surface, &tab);
}

void ZITabPageForm::BringToFront()
{
    ZIForm* parent = GetParent();
    if (!parent)
        return ZIForm::BringToFront();
    // Hiding covers just the same group, so pages of other groups stay as they are.
    if (m_bExclusive) {
        for (int i = 0; i < parent->GetChildCount(); ++i) {
            ZIForm* child = parent->GetChild(i);
            if (child != this && child->IsKindOf(RUNTIME_CLASS(ZITabPageForm)) && child->GetGroup() == GetGroup())
                child->Hide();
        }
    }
    ZIForm::BringToFront();
    Show();
}

void ZITabPageForm::Serialize(CArchive& ar)
{
    ZIFloatingForm::Serialize(ar);
    const DWORD version = TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    m_backFaceSpec.Serialize(ar);
    // Older records hold no id; 0 makes a click send no message.
    if (ar.IsStoring())
        ar << m_nActivateID;
    else if (version >= 265)
        ar >> m_nActivateID;
    else
        m_nActivateID = 0;
}
