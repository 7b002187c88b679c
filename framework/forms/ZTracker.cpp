// Trackers: the base flags, the empty gesture hooks and the drag tracker's moves.
#include "framework/forms/ZTracker.h"

#include "framework/forms/ZIForm.h"
#include "framework/forms/ZIMaster.h"

// Answers the trackers' plain queries and turns gesture points into moves of the owner form.
// OnBegin has to run before OnTrack, because both move through MoveOwner, which subtracts the grab
// offset that OnBegin takes.
LONG ZTrackerBase::GetId() { return m_nId; }
void ZTrackerBase::ReservedHook() {}

LONG ZTrackerBase::Toggle()
{
    m_bActive = !m_bActive;
    return m_bActive;
}

LONG ZTrackerBase::DoToggle() { return Toggle(); }
LONG ZTrackerBase::IsActive() { return m_bActive; }

void ZTracker::OnBegin(const POINT*) {}
void ZTracker::OnTrack(const POINT*, DWORD, DWORD) {}
void ZTracker::OnEnd(const POINT*, DWORD, DWORD, BOOL) {}
BYTE ZTracker::GetFlag() { return m_bFlag; }

ZDragTracker::ZDragTracker(ZIForm* owner) : m_pOwner(owner) {}

void ZDragTracker::OnBegin(const POINT* point)
{
    const POINT origin = m_pOwner->GetOrigin();
    // With the owner at (10, 20) and a press at (15, 28) the offset is (5, 8), so the first
    // MoveOwner leaves the owner in place.
    m_ptGrab = {point->x - origin.x, point->y - origin.y};
    m_ptStart = *point;
    MoveOwner(point);
}

void ZDragTracker::OnTrack(const POINT* point, DWORD, DWORD) { MoveOwner(point); }

void ZDragTracker::TrackAndRecord(const POINT* point, DWORD a, DWORD b)
{
    OnTrack(point, a, b);
    m_ptLast = *point;
}

void ZDragTracker::MoveOwner(const POINT* point)
{
    m_pOwner->MoveTo(point->x - m_ptGrab.x, point->y - m_ptGrab.y);
    m_pOwner->TellMaster([](ZIMaster* m) { m->UpdateNow(0); });
}

LONG ZDragTracker::Toggle()
{
    // The move comes before the flip, which would change the point chosen here.
    MoveOwner(m_bActive ? &m_ptLast : &m_ptStart);
    return ZTracker::Toggle();
}
