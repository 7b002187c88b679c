// Actors: cels from their links, the current cel, drawing, hits and movement; animated
// actors: the behaviour list, its transport and its ticks.
#include "framework/actors/ZActor.h"

#include <algorithm>

#include "foundation/core/TKXRuntime.h"
#include "foundation/log/TKXLog.h"
#include "foundation/storage/ZStarFileManager.h"
#include "framework/actors/ZBehavior.h"
#include "imaging/cels/ZCel.h"
#include "imaging/cels/ZCelFactory.h"
#include "platform/afx/Archive.h"
#include "platform/storage/OleStorage.h"

// Turns saved links into cels through the cel factory, keeps one cel current, and uses it for
// bounds, drawing and hit tests. Starting an actor loads its cels and stopping gives them back,
// with m_bCelsLoaded keeping a second load from doubling them. The animated actor adds an owned
// list of behaviours, attached once the cels are in and then played, paused or ticked through the
// list. m_hiddenPaused only borrows pointers from that list, so code that removes a behaviour has
// to drop it there too. For saving, PrepareSave rebuilds the links that Serialize then writes.
IMPLEMENT_SERIAL(ZActor, ZIForm, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZAnimatedActor, ZActor, VERSIONABLE_SCHEMA | 0)

// ---- ZActor ----

ZActor::ZActor() { m_bVisible = 0; }

// The links are owned and deleted, while the cels came from the factory and go back to it through
// UnloadCels.
ZActor::~ZActor()
{
    m_celLinks.DeleteAll();
    UnloadCels();
}

ZObjectLink* ZActor::GetCelLink(int index) const { return static_cast<ZObjectLink*>(m_celLinks.GetAt(index)); }

// An index equal to the count also lands in Add, with the same result as an insert at the end.
// LoadCels passes -1 to append.
void ZActor::InsertCel(ZCel* cel, int index)
{
    if (index >= 0 && index < m_cels.GetSize())
        m_cels.InsertAt(index, cel);
    else
        m_cels.Add(cel);
}

// Once out of the array the cel is no longer reached by UnloadCels, so releasing it is up to the
// caller. The bounds keep their last value.
void ZActor::RemoveCel(ZCel* cel)
{
    m_cels.Remove(cel);
    if (cel == m_pCurrentCel)
        m_pCurrentCel = nullptr;
}

void ZActor::SetCurrentCel(int index)
{
    if (index < 0 || index >= m_cels.GetSize())
        return;
    auto* cel = static_cast<ZCel*>(m_cels.GetAt(index));
    if (cel == m_pCurrentCel)
        return;
    // Visibility is read once, so both invalidations agree. The old bounds must be invalidated
    // before GetDrawRect overwrites them, or the area the previous cel covered would not be
    // repainted.
    const BOOL visible = IsVisibleInTree();
    if (visible)
        Invalidate(&m_rcBounds);
    m_pCurrentCel = cel;
    if (cel)
        cel->GetDrawRect(&m_rcBounds, m_ptOrigin.x, m_ptOrigin.y, 1.0);
    if (visible)
        Invalidate(&m_rcBounds);
}

ZCel* ZActor::GetCurrentCel() { return m_pCurrentCel; }
ZOrderedArray& ZActor::GetCels() { return m_cels; }
int ZActor::GetCelCount() { return m_cels.GetSize(); }
int ZActor::GetCelSpecCount() { return m_celLinks.GetSize(); }

void ZActor::LoadCels()
{
    if (m_bCelsLoaded)
        return;
    TKX_LogMsg(3, &TKX_LOG_TKX, "ZActor::LoadCels: Actor '%s' loading %d cels...\n", static_cast<const char*>(GetName()),
               m_celLinks.GetSize());
    ZStarFileManager* source = GetSource();
    for (int i = 0; i < m_celLinks.GetSize(); ++i) {
        // A link names its cel in the actor's own star file (else the source's default one).
        const ZStarSpec spec = GetCelLink(i)->MakeSpec(&m_spec);
        // Without a source no link finds a file, and the actor ends up loaded with no new cels.
        ZStarFile* file = source ? source->FindStarFile(spec, STGM_SHARE_EXCLUSIVE) : nullptr;
        if (!file)
            continue;
        if (ZCel* cel = ZCelFactory::GetInstance()->Manufacture(&spec, file, TRUE))
            InsertCel(cel, -1);
    }
    if (m_cels.GetSize() > 0)
        SetCurrentCel(0);
    // Set even when some links gave no cel, so these are not tried again until UnloadCels clears
    // the flag. LoadChildren and Start both call LoadCels, and the later call returns at once.
    m_bCelsLoaded = 1;
}

void ZActor::UnloadCels()
{
    for (int i = 0; i < m_cels.GetSize(); ++i)
        ZCelFactory::Release(static_cast<ZCel*>(m_cels.GetAt(i)));
    m_cels.RemoveAll();
    // The current cel is a borrowed pointer into the array just released, so it must not outlive
    // it.
    m_pCurrentCel = nullptr;
    m_bCelsLoaded = 0;
}

void ZActor::Start()
{
    ZIForm::Start();
    LoadCels();
}

void ZActor::Stop()
{
    ZIForm::Stop();
    UnloadCels();
}

ZIForm* ZActor::HitTest(const POINT* point)
{
    // PtInRect leaves out the right and bottom edges, so a point at x == right misses.
    if (!::PtInRect(&m_rcBounds, *point))
        return nullptr;
    if (!m_pCurrentCel)
        return this;
    // The cel is asked in its own coordinates: with bounds starting at (100, 50), the point (110,
    // 55) becomes (10, 5).
    return m_pCurrentCel->HitTest(point->x - m_rcBounds.left, point->y - m_rcBounds.top) ? this : nullptr;
}

void ZActor::DrawSelf(ZSurface* surface, const RECT* clip)
{
    if (!m_pCurrentCel || !clip)
        return;
    RECT area;
    if (!::IntersectRect(&area, clip, &m_rcBounds))
        return;
    // The same area seen from the cel's top left corner. With bounds (100, 50)-(200, 150) and clip
    // (150, 0)-(300, 100), area is (150, 50)-(200, 100) and source (50, 0)-(100, 50); both have
    // the same size.
    RECT source = area;
    ::OffsetRect(&source, -m_rcBounds.left, -m_rcBounds.top);
    m_pCurrentCel->Draw(surface, &area, &source, nullptr);
}

// Turns a target into a distance: from origin (10, 10) to (25, 5) is Offset(15, -5). Going through
// the virtual Offset lets an override see both kinds of move.
void ZActor::MoveTo(LONG x, LONG y) { Offset(x - m_ptOrigin.x, y - m_ptOrigin.y); }
void ZActor::Offset(LONG dx, LONG dy) { DrawingFormOffset(dx, dy); }

void ZActor::LoadChildren()
{
    ZIForm::LoadChildren();
    LoadCels();
}

void ZActor::LoadGrandChildren() { ZIForm::LoadGrandChildren(); }

// The links are rebuilt from the array, so cels inserted or removed since loading are reflected in
// the record, in array order. This has to run before Serialize stores.
void ZActor::PrepareSave()
{
    ZIForm::PrepareSave();
    m_celLinks.DeleteAll();
    for (int i = 0; i < m_cels.GetSize(); ++i)
        m_celLinks.Add(new ZObjectLink(static_cast<ZCel*>(m_cels.GetAt(i))->GetName(), "Cels"));
}

void ZActor::Serialize(CArchive& ar)
{
    ZIForm::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_celLinks.GetSize()));
        for (int i = 0; i < m_celLinks.GetSize(); ++i)
            ar.WriteObject(m_celLinks.GetAt(i));
        return;
    }
    m_celLinks.DeleteAll();
    const DWORD count = ar.ReadCount();
    // An object in the archive takes at least a two-byte tag, so a count above half the remaining
    // bytes cannot be true: 9 bytes left allow at most 4 links. Checking first keeps a damaged
    // count from driving the loop.
    if (count > ar.GetBytesLeft() / 2)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    for (DWORD i = 0; i < count; ++i)
        if (ZObjectLink* link = ZObjectLink::ReadOwned(ar, RUNTIME_CLASS(ZObjectLink)))
            m_celLinks.Add(link);
}

// ---- ZAnimatedActor ----

ZAnimatedActor::ZAnimatedActor() { ZAnimatedActor::InitDefaults(); }

ZAnimatedActor::~ZAnimatedActor() { m_behaviors.DeleteAll(); }

void ZAnimatedActor::InitDefaults() {}

ZBehavior* ZAnimatedActor::GetBehavior(int index) const { return static_cast<ZBehavior*>(m_behaviors.GetAt(index)); }

void ZAnimatedActor::AttachBehaviors()
{
    for (int i = 0; i < m_behaviors.GetSize(); ++i)
        GetBehavior(i)->Attach(this);
}

void ZAnimatedActor::AttachBehavior(LONG id)
{
    if (ZBehavior* b = FindBehavior(id))
        b->Attach(this);
}

void ZAnimatedActor::PlayBehaviors()
{
    for (int i = 0; i < m_behaviors.GetSize(); ++i)
        GetBehavior(i)->Play();
}

// Without exclusive only the first behaviour with the id plays and the others are left alone. With
// it the whole list is walked, so each one sharing the id plays; a list read by Serialize is not
// checked for repeated ids.
void ZAnimatedActor::PlayBehavior(LONG id, BOOL exclusive)
{
    if (!exclusive) {
        if (ZBehavior* b = FindBehavior(id))
            b->Play();
        return;
    }
    for (int i = 0; i < m_behaviors.GetSize(); ++i) {
        ZBehavior* b = GetBehavior(i);
        if (b->GetID() == id)
            b->Play();
        else if (b->IsPlaying())
            b->Stop();
    }
}

void ZAnimatedActor::StopBehaviors()
{
    for (int i = 0; i < m_behaviors.GetSize(); ++i)
        GetBehavior(i)->Stop();
}

void ZAnimatedActor::StopBehavior(LONG id)
{
    if (ZBehavior* b = FindBehavior(id))
        b->Stop();
}

void ZAnimatedActor::PauseBehaviors()
{
    for (int i = 0; i < m_behaviors.GetSize(); ++i)
        if (!GetBehavior(i)->IsPaused())
            GetBehavior(i)->Pause();
}

void ZAnimatedActor::PauseBehavior(LONG id)
{
    ZBehavior* b = FindBehavior(id);
    if (b && !b->IsPaused())
        b->Pause();
}

void ZAnimatedActor::ResumeBehaviors()
{
    for (int i = 0; i < m_behaviors.GetSize(); ++i)
        if (GetBehavior(i)->IsPaused())
            GetBehavior(i)->Resume();
}

void ZAnimatedActor::ResumeBehavior(LONG id)
{
    ZBehavior* b = FindBehavior(id);
    if (b && b->IsPaused())
        b->Resume();
}

// An unknown id gives FALSE, the same answer as a behaviour that has ended, which lets
// ZAnimatedActorButton::Tick finish a click that has no animation.
BOOL ZAnimatedActor::IsBehaviorPlaying(LONG id)
{
    ZBehavior* b = FindBehavior(id);
    return b && !b->IsStopped() && !b->IsPaused();
}

// The replacement goes to the end and does not take the old place. With ids 0, 1 in the list,
// adding a new 0 gives 1, 0, and Start then plays behaviour 1 because it picks by position.
void ZAnimatedActor::AddBehavior(ZBehavior* behavior)
{
    if (!behavior)
        return;
    RemoveBehavior(behavior->GetID());
    m_behaviors.Add(behavior);
}

void ZAnimatedActor::RemoveAllBehaviors()
{
    // Walking from the end means RemoveAt does not shift entries still to be visited.
    for (int i = m_behaviors.GetSize() - 1; i >= 0; --i) {
        ZBehavior* b = GetBehavior(i);
        b->Stop();
        m_behaviors.RemoveAt(i);
        delete b;
    }
    m_hiddenPaused.clear();
}

void ZAnimatedActor::RemoveBehavior(LONG id)
{
    const int index = IndexOfBehavior(id);
    if (index < 0)
        return;
    ZBehavior* b = GetBehavior(index);
    b->Stop();
    m_behaviors.RemoveAt(index);
    // The pointer must leave the hide list before the delete, or the next show would call into a
    // destroyed behaviour.
    m_hiddenPaused.erase(std::remove(m_hiddenPaused.begin(), m_hiddenPaused.end(), b), m_hiddenPaused.end());
    delete b;
}

ZBehavior* ZAnimatedActor::FindBehavior(LONG id)
{
    const int index = IndexOfBehavior(id);
    return index < 0 ? nullptr : GetBehavior(index);
}

int ZAnimatedActor::IndexOfBehavior(LONG id)
{
    for (int i = 0; i < m_behaviors.GetSize(); ++i)
        if (GetBehavior(i)->GetID() == id)
            return i;
    return -1;
}

int ZAnimatedActor::GetPlayingBehaviorIds(LONG* ids, int max)
{
    int n = 0;
    for (int i = 0; i < m_behaviors.GetSize() && n < max; ++i)
        if (GetBehavior(i)->IsPlaying())
            ids[n++] = GetBehavior(i)->GetID();
    return n;
}

void ZAnimatedActor::Tick()
{
    for (int i = 0; i < m_behaviors.GetSize(); ++i)
        GetBehavior(i)->Tick();
}

// The order matters: cels are loaded first, then behaviours are attached, and only then does one
// play. The one played is first in the list, whatever its id.
void ZAnimatedActor::Start()
{
    ZActor::Start();
    AttachBehaviors();
    if (m_behaviors.GetSize() > 0)
        GetBehavior(0)->Play();
}

void ZAnimatedActor::Stop()
{
    ZActor::Stop();
    StopBehaviors();
    // Otherwise a show after a restart could resume a behaviour that somebody else had paused in
    // the meantime.
    m_hiddenPaused.clear();
}

// The base flips visibility first, so the test below sees the new state. It covers the whole tree:
// showing an actor under a hidden parent still takes the pausing path.
void ZAnimatedActor::ToggleVisible()
{
    ZIForm::ToggleVisible();
    if (IsVisibleInTree()) {
        // Only what the hide paused goes on: a behaviour stopped or paused before it stays so.
        for (ZBehavior* b : m_hiddenPaused)
            if (b->IsPaused())
                b->Resume();
        m_hiddenPaused.clear();
        return;
    }
    for (int i = 0; i < m_behaviors.GetSize(); ++i) {
        ZBehavior* b = GetBehavior(i);
        if (b->IsStopped() || b->IsPaused())
            continue;
        b->Pause();
        // The hide path can run again before any show, and a behaviour resumed by hand in between
        // would be paused a second time; it is listed once all the same.
        if (std::find(m_hiddenPaused.begin(), m_hiddenPaused.end(), b) == m_hiddenPaused.end())
            m_hiddenPaused.push_back(b);
    }
}

void ZAnimatedActor::Serialize(CArchive& ar)
{
    ZActor::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_behaviors.GetSize()));
        for (int i = 0; i < m_behaviors.GetSize(); ++i)
            ar.WriteObject(m_behaviors.GetAt(i));
        return;
    }
    // The hide list points at the behaviours DeleteAll is about to destroy, so both are emptied
    // together.
    m_hiddenPaused.clear();
    m_behaviors.DeleteAll();
    const DWORD count = ar.ReadCount();
    // Same bound as for the cel links: two bytes at least per object.
    if (count > ar.GetBytesLeft() / 2)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    for (DWORD i = 0; i < count; ++i) {
        auto* b = static_cast<ZBehavior*>(ar.ReadObject(RUNTIME_CLASS(ZBehavior)));
        if (!b)
            continue;
        // One owner per behaviour: a back-reference to one already in the list is refused.
        if (b->m_bOwned)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        b->m_bOwned = true;
        m_behaviors.Add(b);
    }
}
