// Floating forms: the cel slots, the face, hits through the cel, and drags within the world.
#include "framework/widgets/ZIFloatingForm.h"

#include "foundation/core/TKXRuntime.h"
#include "framework/forms/ZIMaster.h"
#include "framework/forms/ZTracker.h"
#include "imaging/cels/ZCel.h"
#include "imaging/cels/ZCelFactory.h"
#include "imaging/cels/ZCelSpec.h"
#include "platform/afx/Archive.h"

// Keeps cels in numbered slots, shows one of them as the form's face and lets that face decide
// hits and opacity. A paint that finds no current cel runs LoadFace, which makes a cel from the
// picture spec, adds it to a slot and selects it. m_nCurrentCel names the chosen slot and
// m_pCurrentCel caches its cel, so code that empties or fills that slot has to update the pointer
// too. A press on the drag handle runs a drag whose limits are worked out from the world's bounds.
IMPLEMENT_SERIAL(ZIFloatingForm, ZIHostForm, VERSIONABLE_SCHEMA | 0)

ZIFloatingForm::~ZIFloatingForm() { ReleaseAllCels(); }

BOOL ZIFloatingForm::IsDraggable() { return m_bDraggable != 0; }
void ZIFloatingForm::SetDraggable(BOOL flag) { m_bDraggable = flag; }
void ZIFloatingForm::GetDragHandleRect(RECT* out) { *out = m_rcDragHandle; }
void ZIFloatingForm::SetDragHandleRect(const RECT* rect) { m_rcDragHandle = *rect; }
void ZIFloatingForm::SetSecondaryRect(const RECT* rect) { m_rcSecondary = *rect; }
int ZIFloatingForm::GetCurrentCelIndex() { return m_nCurrentCel; }

void ZIFloatingForm::GetDragLimits(RECT* out)
{
    ::SetRectEmpty(out);
    ZIForm* world = GetMaster() ? GetMaster()->GetWorld() : nullptr;
    if (!world)
        return;
    *out = world->GetBounds();
    ::InflateRect(out, -5, -5);
}

void ZIFloatingForm::LoadFace()
{
    // A failed load gives -1, and selecting -1 leaves no current cel, so DrawSelf tries again at
    // the next paint.
    if (m_pictureSpec.IsValid())
        SelectCel(LoadCelFromSpec(m_pictureSpec));
}

int ZIFloatingForm::AddCel(ZCel* cel)
{
    const int count = m_cels.GetSize();
    // With slots A, empty, B, adding C returns 1, and so does adding B, because the scan never
    // reaches slot 2.
    for (int i = 0; i < count; ++i) {
        void* slot = m_cels.GetAt(i);
        if (slot == cel)
            return i;
        if (!slot) {
            m_cels.SetAt(i, cel);
            return i;
        }
    }
    return static_cast<int>(m_cels.Add(cel));
}

int ZIFloatingForm::AddCelFromCelSpec(ZCelSpec* celSpec)
{
    ZCel* cel = celSpec ? ZCelFactory::GetInstance()->Manufacture(celSpec, TRUE) : nullptr;
    if (!cel)
        return -1;
    // A cached cel the scan will find already has its slot's reference: drop the new one.
    bool held = false;
    // Stops at the first empty slot exactly as AddCel does, so `held` is true only when AddCel
    // will return an existing slot. A match beyond a gap is not seen, and the new reference then
    // belongs to the newly filled slot.
    for (int i = 0; i < m_cels.GetSize() && m_cels.GetAt(i); ++i)
        held = held || m_cels.GetAt(i) == cel;
    const int index = AddCel(cel);
    if (held)
        ZCelFactory::Release(cel);
    return index;
}

int ZIFloatingForm::LoadCelFromSpec(const ZStarSpec& spec)
{
    ZCelSpec* celSpec = LoadCelSpec(spec);
    if (!celSpec)
        return -1;
    const int index = AddCelFromCelSpec(celSpec);
    // The loaded spec belongs to this method, so it is deleted whether or not a cel came of it.
    delete celSpec;
    return index;
}

void ZIFloatingForm::SetCelAt(int index, ZCel* cel)
{
    if (index < 0)
        return;
    ReleaseCel(index);
    // Setting index 4 on two slots grows the array to five and leaves slots 2 and 3 empty, which
    // is why readers of the slots check for null.
    if (index >= m_cels.GetSize())
        m_cels.SetSize(index + 1);
    m_cels.SetAt(index, cel);
    // ReleaseCel cleared the cached pointer but kept the index, so the pointer is set again here.
    if (index == m_nCurrentCel)
        m_pCurrentCel = cel;
}

void ZIFloatingForm::ReplaceCelFromSpec(int index, const ZStarSpec& spec)
{
    // Emptied before the load because AddCel fills the first empty slot. The cached pointer is
    // then read back from the slot, and stays null if the slot is still empty.
    ReleaseCel(index);
    LoadCelFromSpec(spec);
    if (index == m_nCurrentCel)
        m_pCurrentCel = GetCel(index);
}

void ZIFloatingForm::ReplaceCelFromCelSpec(int index, ZCelSpec* celSpec)
{
    ReleaseCel(index);
    AddCelFromCelSpec(celSpec);
    if (index == m_nCurrentCel)
        m_pCurrentCel = GetCel(index);
}

void ZIFloatingForm::ReleaseCel(int index)
{
    if (index < 0 || index >= m_cels.GetSize())
        return;
    auto* cel = static_cast<ZCel*>(m_cels.GetAt(index));
    if (!cel)
        return;
    // The slot and the cached pointer are cleared before the release, which may delete the cel.
    m_cels.SetAt(index, nullptr);
    if (cel == m_pCurrentCel)
        m_pCurrentCel = nullptr;
    ZCelFactory::Release(cel);
}

void ZIFloatingForm::ReleaseAllCels()
{
    for (int i = 0; i < m_cels.GetSize(); ++i) {
        if (auto* cel = static_cast<ZCel*>(m_cels.GetAt(i)))
            ZCelFactory::Release(cel);
    }
    m_cels.RemoveAll();
    m_pCurrentCel = nullptr;
    // Unlike ReleaseCel, this forgets the selection too, so a cel stored later is not shown until
    // SelectCel or LoadFace picks it.
    m_nCurrentCel = -1;
}

ZCel* ZIFloatingForm::GetCel(int index)
{
    if (index < 0 || index >= m_cels.GetSize())
        return nullptr;
    return static_cast<ZCel*>(m_cels.GetAt(index));
}

ZCel* ZIFloatingForm::GetCurrentCel() { return GetCel(m_nCurrentCel); }

void ZIFloatingForm::SelectCel(int index)
{
    // An index past the end is still remembered with a null pointer; a cel that SetCelAt later
    // puts there becomes the face at once.
    m_pCurrentCel = GetCel(index);
    m_nCurrentCel = index;
}

void ZIFloatingForm::Serialize(CArchive& ar)
{
    ZIHostForm::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring()) {
        // The order must match the reading branch below. Neither the slots nor the secondary
        // rectangle is written here.
        ar << m_rcDragHandle.left << m_rcDragHandle.top << m_rcDragHandle.right << m_rcDragHandle.bottom;
        ar << m_bDraggable;
    } else {
        ar >> m_rcDragHandle.left >> m_rcDragHandle.top >> m_rcDragHandle.right >> m_rcDragHandle.bottom;
        ar >> m_bDraggable;
    }
}

void ZIFloatingForm::GetOpaqueRect(RECT* out)
{
    // One see-through flag on the face is enough to report an empty rectangle, as what lies behind
    // may show.
    if (m_pCurrentCel && IsVisibleInTree() && !(m_pCurrentCel->GetEffects().m_flags & ZFLOATING_SEE_THROUGH_FX))
        *out = GetBounds();
    else
        ::SetRectEmpty(out);
}

ZIForm* ZIFloatingForm::FormFromPoint(const POINT* point)
{
    if (!IsVisibleInTree() && !m_bInputWhileHidden)
        return nullptr;
    return ZIForm::FormFromPoint(point);
}

ZIForm* ZIFloatingForm::HitTest(const POINT* point)
{
    const RECT& bounds = GetBounds();
    if (!::PtInRect(&bounds, *point))
        return nullptr;
    // Without a cel the whole rectangle counts as hit. Otherwise the cel is asked in form
    // coordinates: with bounds at 100,50 the point 130,70 becomes 30,20.
    if (!m_pCurrentCel || m_pCurrentCel->HitTest(point->x - bounds.left, point->y - bounds.top))
        return this;
    return nullptr;
}

BOOL ZIFloatingForm::OnLButtonDown(UINT keyFlags, const POINT* point)
{
    const POINT local = {point->x - m_ptOrigin.x, point->y - m_ptOrigin.y};
    if (!IsDraggable() || !(::IsRectEmpty(&m_rcDragHandle) || ::PtInRect(&m_rcDragHandle, local)))
        return ZIForm::OnLButtonDown(keyFlags, point);
    // The tracker lives on this stack frame and OnDragEnd follows directly, so TrackMouse has to
    // run the whole drag before it returns.
    ZDragTracker tracker(this);
    BringToFront();
    OnDragBegin();
    RECT limits;
    GetDragLimits(&limits);
    ZIMaster* master = GetMaster();
    ZIForm* world = master ? master->GetWorld() : nullptr;
    if (master && world && !::IsRectEmpty(&limits)) {
        // The range of the mouse point that keeps a strip of the form on the limits.
        const RECT& bounds = GetBounds();
        // For limits 5 to 635, a form from 100 to 200 and a press at 150, the mouse may go from
        // -45 to 685. At -45 the form's right edge is at 5; at 685 its left edge is at 635.
        limits.left += point->x - bounds.right;
        limits.right += point->x - bounds.left;
        limits.top += point->y - bounds.bottom;
        limits.bottom += point->y - bounds.top;
        const RECT worldBounds = world->GetBounds();
        master->TrackMouse(&tracker, point, &limits, &worldBounds);
    } else if (master) {
        // Also reached when the world is 10 pixels or less in either direction, since shrinking it
        // by 5 on each side leaves an empty rectangle.
        master->TrackMouse(&tracker, point, nullptr, nullptr);
    }
    OnDragEnd();
    return TRUE;
}

void ZIFloatingForm::DrawSelf(ZSurface* surface, const RECT* clip)
{
    const RECT& bounds = GetBounds();
    RECT area;
    // Tested before LoadFace so that a paint which misses the form does not load a cel.
    if (!::IntersectRect(&area, clip, &bounds))
        return;
    if (!m_pCurrentCel)
        LoadFace();
    if (!m_pCurrentCel)
        return;
    RECT face = m_pCurrentCel->GetBounds();
    ::OffsetRect(&face, bounds.left, bounds.top);
    RECT dest;
    if (!::IntersectRect(&dest, &bounds, &face) || !::IntersectRect(&dest, &dest, clip))
        return;
    // The source is the clipped destination moved back by the form's corner: with bounds.left 100
    // and a clip starting at 130, drawing starts at column 30 of the cel.
    RECT src = dest;
    ::OffsetRect(&src, -bounds.left, -bounds.top);
    m_pCurrentCel->Draw(surface, &dest, &src, nullptr);
}
