// ZIForm: the form tree, its phases, visibility and movement, message routing and input, the
// drawing passes and dirty areas, and the form's record.
#include "framework/forms/ZIForm.h"

#include <cstring>
#include <new>
#include <set>

#include "foundation/core/TKXRuntime.h"
#include "foundation/gdi/TKXDrawText.h"
#include "framework/forms/ZCustomizeForm.h"
#include "framework/forms/ZFormLoader.h"
#include "framework/forms/ZIMaster.h"
#include "framework/forms/ZObjectLink.h"
#include "imaging/surfaces/ZSurface.h"
#include "platform/afx/Archive.h"
#include "platform/gdi/CDC.h"

// Keeps a tree of forms that is built from stored links, then started, ticked, drawn, asked for
// input and stopped from the top down. Realize hands down the master and resolves links into
// children level by level; SetParentTree sets the parent pointers that visibility, upward routing
// and sibling clipping walk. The order of m_children is the stacking order: later children draw
// later and are hit first. Changes mark dirty areas on single forms, and the collect passes gather
// and empty them over the tree. The record stores links, not children; UpdateFormLinks turns live
// children back into links.
IMPLEMENT_SERIAL(ZIForm, ZAutomaton, VERSIONABLE_SCHEMA | 0)

namespace {

// The clip of a pass; none means the whole rectangle.
RECT ClipTo(const RECT* clip, const RECT& bounds)
{
    // Bounds 0..100 with a clip of 50..150 give 50..100. Without overlap IntersectRect leaves an
    // empty rectangle, which is why the callers test for one.
    RECT r;
    if (!clip)
        return bounds;
    ::IntersectRect(&r, clip, &bounds);
    return r;
}

}  // namespace

// ---- construction, copies, destruction ----

ZIForm::ZIForm() { Init(); }

// The stop phases are not run here, so an owner runs them before letting a running form go, as
// DestroyChild does.
ZIForm::~ZIForm() { ReleaseChildrenAndLinks(); }

// Sets plain fields only and releases nothing, so it suits a form that is just being built and has
// no children or links yet.
void ZIForm::Init()
{
    m_bEnabled = m_bInputEnabled = m_bVisible = 1;
    m_pMaster = nullptr;
    m_pParent = nullptr;
    m_bMouseOver = m_nRegistration = m_bFocusable = m_bRunning = m_bParked = 0;
    m_bTakesSizeOnMove = 0;
    m_bInputWhileHidden = 0;
    m_nID = m_nGroup = 0;
    m_ptOrigin = {0, 0};
    m_size = {0, 0};
    ::SetRectEmpty(&m_rcBounds);
    m_dirty.Clear();
}

BOOL ZIForm::Assign(ZIForm* other)
{
    // Copying a form onto itself must be skipped: CopyFrom deletes this form's links before it
    // reads the other's, so they would be lost.
    if (other && other != this)
        CopyFrom(other);
    return TRUE;
}

// Master, parent, running flag and registration stay this form's own. The other's children are not
// copied either; LoadChildren makes new ones from the copied links.
void ZIForm::CopyFrom(ZIForm* other)
{
    m_spec = other->m_spec;
    m_bEnabled = other->m_bEnabled;
    m_bMouseOver = other->m_bMouseOver;
    m_bInputEnabled = other->m_bInputEnabled;
    m_bTakesSizeOnMove = other->m_bTakesSizeOnMove;
    m_nID = other->m_nID;
    m_bVisible = other->m_bVisible;
    m_rcBounds = other->m_rcBounds;
    m_ptOrigin = other->m_ptOrigin;
    m_size = other->m_size;
    // This form's own children and links go; copies of the other's links come in their place,
    // each sharing its customization with the original.
    ReleaseChildrenAndLinks();
    for (int i = 0; i < other->m_links.GetSize(); ++i)
        m_links.Add(new ZFormLink(*other->GetLink(i)));
    m_strClassOverride = other->m_strClassOverride;
    m_blob = other->m_blob;
}

void ZIForm::ReleaseChildren()
{
    // A child that stands twice loses both references but is deleted once.
    std::set<ZIForm*> deleted;
    for (int i = 0; i < m_children.GetSize(); ++i) {
        auto* child = static_cast<ZIForm*>(m_children.GetAt(i));
        // The set is asked before the child is touched, because a second entry for a deleted child
        // would be a dangling pointer. With two entries and a count of 2, the first pass leaves 1
        // and the second deletes.
        if (!child || deleted.count(child))
            continue;
        if (--child->m_nRefCount <= 0) {
            deleted.insert(child);
            delete child;
        }
    }
    m_children.RemoveAll();
}

// One phase finishes for all the children before the next begins, so in Stop a child can still
// count on siblings that have been through PreStop only.
void ZIForm::StopChildren()
{
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->PreStop();
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->Stop();
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->PostStop();
}

// The cast holds because both ways into m_links, AddLink and Serialize, admit form links only. The
// index is passed on as it is.
ZFormLink* ZIForm::GetLink(int index) const { return static_cast<ZFormLink*>(m_links.GetAt(index)); }

// Takes ownership: the link is deleted with the list. No child appears until LoadChildren resolves
// it.
void ZIForm::AddLink(ZFormLink* link)
{
    if (link)
        m_links.Add(link);
}

// Children are counted and may outlive this call if someone else holds them; links belong to this
// form and are deleted outright.
void ZIForm::ReleaseChildrenAndLinks()
{
    ReleaseChildren();
    m_links.DeleteAll();
}

// ---- accessors ----

void ZIForm::SetMaster(ZIMaster* master)
{
    // Reaches the live children only; those loaded later get their master from LoadChildren.
    m_pMaster = master;
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->SetMaster(master);
}

ZStarFileManager* ZIForm::GetSource()
{
    return AskMaster(static_cast<ZStarFileManager*>(nullptr), [](ZIMaster* m) { return m->GetSource(); });
}

LONG ZIForm::IsRunning() { return m_bRunning; }
LONG ZIForm::IsMouseOver() { return m_bMouseOver; }
LONG ZIForm::SetInputEnabled(LONG flag) { return m_bInputEnabled = flag; }
void ZIForm::SetBounds(const RECT* rect) { m_rcBounds = *rect; }

void ZIForm::SetSize(LONG cx, LONG cy)
{
    m_size.cx = cx;
    m_size.cy = cy;
}

ZIForm* ZIForm::GetParent() { return m_pParent; }
ZIForm* ZIForm::SetParent(ZIForm* form) { return m_pParent = form; }
// Returns the previous flag, unlike SetInputEnabled, SetID and SetGroup, which return the new
// value.
LONG ZIForm::Enable(LONG flag)
{
    LONG old = m_bEnabled;
    m_bEnabled = flag;
    return old;
}
LONG ZIForm::GetID() { return m_nID; }
LONG ZIForm::SetID(LONG id) { return m_nID = id; }
LONG ZIForm::GetGroup() { return m_nGroup; }
LONG ZIForm::SetGroup(LONG group) { return m_nGroup = group; }
// Suspend(1) clears the running flag and Suspend(0) sets it, without running any phase. The
// children keep their own flags, but Tick no longer reaches them through a parent that skips this
// form.
void ZIForm::Suspend(LONG flag) { m_bRunning = flag == 0; }

DWORD ZIForm::ForwardToMaster(DWORD word)
{
    return AskMaster(DWORD(0), [word](ZIMaster* m) { return m->Request58(word); });
}

BOOL ZIForm::IsVisibleInTree()
{
    // Walked as a loop: a deep tree must not deepen the stack.
    for (ZIForm* f = this; f; f = f->m_pParent) {
        // One hidden ancestor is enough to hide the form. The walk ends at the form without a
        // parent, whose own flag is the last one tested.
        if (!f->m_bVisible)
            return FALSE;
    }
    return TRUE;
}

// ---- the tree ----

void ZIForm::InsertChild(ZIForm* form, int index)
{
    if (!form)
        return;
    // An index outside the list appends, so -1 means on top of the others. With two children,
    // index 1 goes between them and index 2 goes to the end.
    if (index >= 0 && index < m_children.GetSize())
        m_children.InsertAt(index, form);
    else
        m_children.Add(form);
    // The reference taken here is the one that RemoveChild or ReleaseChildren gives back. Only the
    // child's own master pointer is set, not those of its descendants, and its parent pointer is
    // left to SetParentTree.
    TKX_HoldCmdTarget(form);
    form->m_pMaster = m_pMaster;
}

void ZIForm::RemoveChild(ZIForm* form)
{
    // The reference is dropped only if the form was in the list, so a stranger's count is not
    // touched. The form may be gone afterwards.
    if (m_children.Remove(form))
        TKX_ReleaseCmdTarget(form);
}

void ZIForm::SetParentTree(ZIForm* form)
{
    // Sets the given parent on this form and then makes each form below point to the one above it.
    SetParent(form);
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->SetParentTree(this);
}

ZIForm* ZIForm::FindChildByName(const CString& name)
{
    // An empty name finds nothing, since it would otherwise match the first unnamed child. Only
    // direct children are searched.
    if (name.IsEmpty())
        return nullptr;
    for (int i = 0; i < m_children.GetSize(); ++i) {
        if (GetChild(i)->m_spec.m_strName == name)
            return GetChild(i);
    }
    return nullptr;
}

ZIForm* ZIForm::FindChildByID(LONG id)
{
    // Id 0 is the default of a form without an id, so it is never looked up.
    if (id == 0)
        return nullptr;
    for (int i = 0; i < m_children.GetSize(); ++i) {
        if (GetChild(i)->GetID() == id)
            return GetChild(i);
    }
    return nullptr;
}

void ZIForm::DestroyChild(ZIForm* form)
{
    if (!form || !m_children.Contains(form))
        return;
    // The area is marked on this form and not on the child, because dirty areas are collected by
    // walking the children and this one is about to leave. Total bounds take in its descendants as
    // well.
    RECT total;
    form->GetTotalBounds(&total);
    Invalidate(&total);
    // Hidden while still running, since ToggleVisible tells the form itself only when it runs.
    // RemoveChild comes last because it may delete the form.
    form->Hide();
    form->PreStop();
    form->Stop();
    form->PostStop();
    RemoveChild(form);
}

ZIForm* ZIForm::AddChildFromSpec(const ZStarSpec& spec)
{
    ZIForm* child = nullptr;
    bool inserted = false;
    try {
        child = ZFormLoader::Instance()->LoadForm(spec, GetSource());
        if (!child)
            return nullptr;
        // The whole subtree is loaded before the child is inserted, so a failure up to here needs
        // no removal from the tree.
        child->Realize(m_pMaster);
        InsertChild(child, -1);
        inserted = true;
        child->SetParentTree(this);
        // A child added to a running form has missed the phases and catches up here; otherwise it
        // starts along with this form.
        if (IsRunning()) {
            child->PreStart();
            child->Start();
            child->PostStart();
        }
        return child;
    } catch (CException* e) {
        e->Delete();
    }
    if (!child)
        return nullptr;
    if (inserted) {
        // Out of the tree before it goes; a child that got as far as starting is stopped
        // first, so that nothing it started or registered outlives it.
        m_children.Remove(child);
        // The flag turns on in Start, so an exception from PreStart skips the stop phases, while
        // one from PostStart runs them.
        if (child->IsRunning()) {
            try {
                child->PreStop();
                child->Stop();
                child->PostStop();
            } catch (CException* e) {
                e->Delete();
            }
        }
        // A nonzero answer ends the matter here, and the child is not touched again.
        if (TKX_ReleaseCmdTarget(child))
            return nullptr;
    }
    delete child;
    return nullptr;
}

// The master comes first because LoadChildren gets the star-file source through it. The second
// call goes over the tree as it stands after loading.
void ZIForm::Realize(ZIMaster* master)
{
    SetMaster(master);
    LoadAllChildren();
    SetMaster(master);
}

void ZIForm::BringToFront()
{
    // The end of the list is the front: it is drawn last and asked first in hit tests. A form
    // without a parent has nothing to be in front of.
    if (m_pParent)
        m_pParent->m_children.MoveToBack(this);
}

// ---- phases ----

void ZIForm::PreStart()
{
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->PreStart();
}

void ZIForm::Start()
{
    // Set before the children start, so that a child can already see its parent running.
    m_bRunning = 1;
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->Start();
}

void ZIForm::PostStart()
{
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->PostStart();
}

void ZIForm::PreStop()
{
    // The registration goes first, before any child begins to stop.
    UnregisterFromMaster();
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->PreStop();
}

void ZIForm::Stop()
{
    m_bRunning = 0;
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->Stop();
}

void ZIForm::PostStop()
{
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->PostStop();
}

// ---- visibility, parking and movement ----

BOOL ZIForm::Show()
{
    if (m_bVisible)
        return FALSE;
    ToggleVisible();
    return TRUE;
}

BOOL ZIForm::Hide()
{
    if (!m_bVisible)
        return FALSE;
    ToggleVisible();
    return TRUE;
}

void ZIForm::ToggleVisible()
{
    // The form itself is told only if it runs and its ancestors are visible; otherwise nothing
    // changes on screen for it.
    const bool seen = IsRunning() == 1 && (!m_pParent || m_pParent->IsVisibleInTree());
    if (seen) {
        if (m_bVisible == 0)
            OnShown();
        else
            OnHidden();
    }
    // The flag turns over last, so OnShown, OnHidden and the children's handlers still see the old
    // value. Hiding a visible form gives appearing 0, tells the children, then sets the flag to 0.
    const BOOL appearing = m_bVisible == 0;
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->ParentVisibilityChanged(appearing);
    m_bVisible = m_bVisible == 0 ? 1 : 0;
}

void ZIForm::ParentVisibilityChanged(BOOL shown)
{
    // A form hidden by its own flag was not seen before and is not seen now, so neither it nor
    // anything below it is told.
    if (!m_bVisible)
        return;
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->ParentVisibilityChanged(shown);
    // Only the low byte is read; ToggleVisible passes 0 or 1. The children have been told by now,
    // before their parent.
    if (shown & 0xFF)
        OnShown();
    else
        OnHidden();
}

// ---- links, children from links and customization ----

void ZIForm::LoadAllChildren()
{
    LoadChildren();
    LoadGrandChildren();
}

void ZIForm::LoadChildren()
{
    // Live children are stopped before they go: they may hold windows, cels and registrations.
    if (IsRunning())
        StopChildren();
    ReleaseChildren();
    for (int i = 0; i < m_links.GetSize(); ++i) {
        // The link gives a new child or none, and one without a form is passed over, so there may
        // be fewer children than links.
        ZIForm* child = GetLink(i)->ResolveForm(GetSource(), &m_spec);
        if (!child)
            continue;
        // The master is set through the whole child first, because InsertChild sets it on the
        // child alone.
        child->SetMaster(m_pMaster);
        InsertChild(child, -1);
    }
}

void ZIForm::LoadGrandChildren()
{
    for (int i = 0; i < m_children.GetSize(); ++i) {
        // LoadChildren makes one level only; this recursion takes it down to forms without links.
        GetChild(i)->LoadChildren();
        GetChild(i)->LoadGrandChildren();
    }
}

void ZIForm::PrepareSave() { UpdateFormLinks(); }

void ZIForm::UpdateFormLinks()
{
    // Afterwards the links mirror the live children exactly, so the children must have been loaded
    // before saving, or the list ends up empty.
    m_links.DeleteAll();
    for (int i = 0; i < m_children.GetSize(); ++i)
        m_links.Add(new ZFormLink(GetChild(i)));
}

// Gives none when memory runs out, instead of throwing; SaveCustomization and ApplyCustomization
// both accept none.
ZCustomizeForm* ZIForm::CreateCustomization() { return new (std::nothrow) ZCustomizeForm; }

void ZIForm::SaveCustomization(ZCustomizeForm* c)
{
    if (!c)
        return;
    c->m_bEnabled = m_bEnabled;
    c->m_bInputEnabled = m_bInputEnabled;
    c->m_bVisible = m_bVisible;
    c->m_ptOrigin = m_ptOrigin;
    c->m_nID = m_nID;
    c->m_rcBounds = m_rcBounds;
    c->m_nGroup = m_nGroup;
}

void ZIForm::ApplyCustomization(ZCustomizeForm* c)
{
    if (!c)
        return;
    // The fields are written directly: no OnShown or OnHidden, no dirty area, and the children do
    // not move with the new origin.
    m_bEnabled = c->m_bEnabled;
    m_bInputEnabled = c->m_bInputEnabled;
    m_bVisible = c->m_bVisible;
    m_ptOrigin = c->m_ptOrigin;
    m_nID = c->m_nID;
    m_rcBounds = c->m_rcBounds;
    m_nGroup = c->m_nGroup;
}

void ZIForm::OnShown() { Invalidate(nullptr); }
void ZIForm::OnHidden() { Invalidate(nullptr); }

void ZIForm::SetParked(LONG flag)
{
    // Both sides are reduced to yes or no, so any nonzero flag counts as parked and repeating a
    // state does nothing.
    if ((flag != 0) == (IsParked() != FALSE))
        return;
    if (flag) {
        Hide();
        m_bParked = 1;
    } else {
        // Leaving the parked state shows the form, whether or not it was visible when it was
        // parked.
        Show();
        m_bParked = 0;
    }
}

BOOL ZIForm::IsParked() { return m_bParked != 0; }

// Turned into a shift: from origin (10, 20), MoveTo(15, 18) calls Offset(5, -2).
void ZIForm::MoveTo(LONG x, LONG y) { Offset(x - m_ptOrigin.x, y - m_ptOrigin.y); }
void ZIForm::MoveToRect(const RECT* rect) { MoveTo(rect->left, rect->top); }

void ZIForm::Offset(LONG dx, LONG dy)
{
    // Only the children are shifted here; this form's bounds and origin stay. DrawingFormOffset is
    // the variant that moves the form too.
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->ParentMoved(dx, dy);
}

void ZIForm::ParentMoved(LONG dx, LONG dy) { Offset(dx, dy); }

void ZIForm::DrawingFormOffset(LONG dx, LONG dy)
{
    // The qualified call goes to the base version and not to an override of Offset.
    ZIForm::Offset(dx, dy);
    // Asked once for both marks. Moving 10..50 by 5 marks 10..50, so that the old place is
    // repainted, and then 15..55.
    const BOOL visible = IsVisibleInTree();
    if (visible)
        Invalidate(&m_rcBounds);
    ::OffsetRect(&m_rcBounds, dx, dy);
    m_ptOrigin.x += dx;
    m_ptOrigin.y += dy;
    if (visible)
        Invalidate(&m_rcBounds);
}

// ---- messages, commands and ticks ----

BOOL ZIForm::Route(ZAutomatonMessage* message)
{
    BOOL result = ZAutomaton::Route(message);
    // The route word is read only now: a handler may have set it to 0.
    switch (message->nRoute) {
    case ZAutomatonMessage::routeUp:
        if (m_pParent)
            result |= m_pParent->Route(message);
        else
            result |= AskMaster(FALSE, [message](ZIMaster* m) { return m->Route(message); });
        break;
    // All children get the message, whatever the earlier ones answered. If one sets the route word
    // to 0, its later siblings still handle the message, but then read 0 and do not pass it
    // further down.
    case ZAutomatonMessage::routeDown:
        for (int i = 0; i < m_children.GetSize(); ++i)
            result |= GetChild(i)->Route(message);
        break;
    default:
        break;
    }
    return result;
}

BOOL ZIForm::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // Unlike Route, the search stops at the first handler: this form, then each child with
    // everything below it, in list order.
    if (BOOL handled = CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo))
        return handled;
    for (int i = 0; i < m_children.GetSize(); ++i) {
        if (BOOL handled = GetChild(i)->OnCmdMsg(id, code, extra, handlerInfo))
            return handled;
    }
    return FALSE;
}

void ZIForm::Tick()
{
    for (int i = 0; i < m_children.GetSize(); ++i) {
        // A child that is not running is skipped together with its whole subtree.
        if (GetChild(i)->IsRunning())
            GetChild(i)->Tick();
    }
}

// ---- input ----

BOOL ZIForm::IsInputEnabled()
{
    // The form's own flag is a condition in both cases; m_bInputWhileHidden lifts only the need to
    // be visible.
    if (!m_bInputEnabled)
        return FALSE;
    return IsVisibleInTree() || m_bInputWhileHidden ? TRUE : FALSE;
}

// The plain form is hit nowhere, so a point over it can only find one of its children.
ZIForm* ZIForm::HitTest(const POINT*) { return nullptr; }

ZIForm* ZIForm::ChildFromPoint(const POINT* point)
{
    // Backwards, because the last child is drawn on top and must win where siblings overlap.
    for (int i = m_children.GetSize() - 1; i >= 0; --i) {
        if (ZIForm* hit = GetChild(i)->FormFromPoint(point))
            return hit;
    }
    return nullptr;
}

ZIForm* ZIForm::FormFromPoint(const POINT* point)
{
    // The children are asked before this form's own input flag, so a form with input switched off
    // can still yield a child.
    if (ZIForm* hit = ChildFromPoint(point))
        return hit;
    return IsInputEnabled() ? HitTest(point) : nullptr;
}

ZIForm* ZIForm::MouseTargetFromPoint(UINT message, UINT keyFlags, const POINT* point)
{
    // Here the input check comes first and cuts off the whole subtree, in contrast to
    // FormFromPoint. The result is the form itself, not what HitTest returned.
    if (!IsInputEnabled())
        return nullptr;
    for (int i = m_children.GetSize() - 1; i >= 0; --i) {
        if (ZIForm* target = GetChild(i)->MouseTargetFromPoint(message, keyFlags, point))
            return target;
    }
    return HitTest(point) ? this : nullptr;
}

void ZIForm::TrackMouseOver(UINT keyFlags, const POINT* point)
{
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->TrackMouseOver(keyFlags, point);
    // Losing input counts as the mouse leaving, at the next call. The value is 0 or 1, so
    // comparing it with the stored flag gives one enter or leave for each change.
    const LONG hit = IsInputEnabled() && HitTest(point) != nullptr;
    if (hit != m_bMouseOver) {
        if (hit)
            OnMouseEnter(point);
        else
            OnMouseLeave(point);
        // Stored after the handler, so IsMouseOver still gives the old state inside OnMouseEnter
        // and OnMouseLeave.
        m_bMouseOver = hit;
    }
}

void ZIForm::OnMouseEnter(const POINT*) {}
void ZIForm::OnMouseLeave(const POINT*) {}

BOOL ZIForm::DispatchMouse(UINT message, UINT keyFlags, const POINT* point)
{
    // Checked at delivery, so a target found earlier that has lost input since gets nothing.
    if (!IsInputEnabled())
        return FALSE;
    switch (message) {
    case kFormMouseMove: return OnMouseMove(keyFlags, point);
    case kFormLButtonDown: return OnLButtonDown(keyFlags, point);
    case kFormLButtonUp: return OnLButtonUp(keyFlags, point);
    case kFormLButtonDblClk: return OnLButtonDblClk(keyFlags, point);
    case kFormRButtonDown: return OnRButtonDown(keyFlags, point);
    case kFormRButtonUp: return OnRButtonUp(keyFlags, point);
    case kFormRButtonDblClk: return OnRButtonDblClk(keyFlags, point);
    default: return FALSE;
    }
}

BOOL ZIForm::OnCapturedMouse(UINT, UINT, const POINT*) { return FALSE; }
BOOL ZIForm::OnMouseMove(UINT, const POINT*) { return FALSE; }
BOOL ZIForm::OnLButtonDown(UINT, const POINT*) { return FALSE; }
BOOL ZIForm::OnLButtonUp(UINT, const POINT*) { return FALSE; }
BOOL ZIForm::OnLButtonDblClk(UINT, const POINT*) { return FALSE; }
BOOL ZIForm::OnRButtonDown(UINT, const POINT*) { return FALSE; }
BOOL ZIForm::OnRButtonUp(UINT, const POINT*) { return FALSE; }
BOOL ZIForm::OnRButtonDblClk(UINT, const POINT*) { return FALSE; }

DWORD ZIForm::RegisterWithMaster()
{
    // A registered form is not registered again. An answer of 0 leaves it unregistered, and the
    // next call tries once more.
    if (m_nRegistration == 0)
        m_nRegistration = static_cast<LONG>(AskMaster(DWORD(0), [this](ZIMaster* m) { return m->RegisterForm(this); }));
    return static_cast<DWORD>(m_nRegistration);
}

void ZIForm::UnregisterFromMaster()
{
    if (m_nRegistration == 0)
        return;
    const BOOL gone = AskMaster(FALSE, [this](ZIMaster* m) { return m->UnregisterForm(this); });
    // When the master does not let go, the word becomes 1, so the form still counts as registered
    // and a later call tries again.
    m_nRegistration = gone ? 0 : 1;
}

BOOL ZIForm::CaptureMouse()
{
    return AskMaster(TRUE, [this](ZIMaster* m) { return m->CaptureMouse(this); });
}

BOOL ZIForm::ReleaseMouse()
{
    return AskMaster(TRUE, [this](ZIMaster* m) { return m->ReleaseMouse(this); });
}

ZIForm* ZIForm::FindFocusForm() { return m_bFocusable ? this : nullptr; }

void ZIForm::DispatchKey(UINT message, DWORD keyData, UINT key)
{
    if (message == kFormKeyDown) {
        // Only two ranges of key codes reach OnKeyDown: 0x22 passes, 0x21 is dropped. Input flags
        // are not consulted here, unlike in DispatchMouse.
        if ((key >= 0x22 && key <= 0x28) || (key >= 0x70 && key <= 0x87))
            OnKeyDown(key, keyData >> 16);
    } else if (message == kFormChar) {
        // The key data is split in halves: 0x001E0001 gives 1 and 0x1E.
        OnChar(key, keyData & 0xFFFF, keyData >> 16);
    }
}

void ZIForm::OnChar(UINT, UINT, UINT) {}
void ZIForm::OnKeyDown(UINT, UINT) {}

// ---- dirty areas ----

void ZIForm::Invalidate(const RECT* rect) { m_dirty.AddRect(rect ? *rect : m_rcBounds); }

void ZIForm::TakeDirtyRect(RECT* rect)
{
    // The result is added to what the caller's rectangle already holds, so the caller must start
    // with a valid one, usually empty. UnionRect ignores an empty side.
    RECT u;
    ::UnionRect(&u, rect, &m_dirty.GetBounds());
    *rect = u;
    // Taking empties the area, so a second collection returns only what was marked in between.
    m_dirty.Reset();
}

void ZIForm::TakeDirtyRegion(ZBoundsRegion* region)
{
    // One rectangle per form is handed over, the bounds of its dirty area.
    region->AddRect(m_dirty.GetBounds());
    m_dirty.Reset();
}

void ZIForm::CollectDirtyRect(RECT* rect)
{
    // Visibility is not asked: a form just hidden must still report the area it has left.
    TakeDirtyRect(rect);
    CollectChildrenDirtyRect(rect);
}

void ZIForm::CollectDirtyRegion(ZBoundsRegion* region)
{
    TakeDirtyRegion(region);
    CollectChildrenDirtyRegion(region);
}

void ZIForm::CollectChildrenDirtyRect(RECT* rect)
{
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->CollectDirtyRect(rect);
}

void ZIForm::CollectChildrenDirtyRegion(ZBoundsRegion* region)
{
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->CollectDirtyRegion(region);
}

void ZIForm::GetTotalBounds(RECT* out)
{
    *out = m_rcBounds;
    // Hidden children count too, so the result can be larger than what is on screen.
    for (int i = 0; i < m_children.GetSize(); ++i) {
        RECT child, u;
        GetChild(i)->GetTotalBounds(&child);
        ::UnionRect(&u, out, &child);
        *out = u;
    }
}

// Empty means that this form covers nothing, so GetVisibleRegion subtracts nothing for it.
void ZIForm::GetOpaqueRect(RECT* out) { ::SetRectEmpty(out); }

// ---- drawing ----

void ZIForm::Draw(ZSurface* surface, const RECT* clip)
{
    if (IsVisibleInTree())
        DrawSelf(surface, clip);
    // Called even when this form is hidden; a child then fails its own test through its parent
    // pointer. DrawBackground instead stops at the hidden form.
    DrawChildren(surface, clip);
}

void ZIForm::DrawSelf(ZSurface*, const RECT*) {}

void ZIForm::DrawChildren(ZSurface* surface, const RECT* clip)
{
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->Draw(surface, clip);
}

void ZIForm::DrawBackground(ZSurface* surface, const RECT* clip)
{
    if (!IsVisibleInTree())
        return;
    DrawBackgroundSelf(surface, clip);
    DrawChildrenBackground(surface, clip);
}

void ZIForm::DrawBackgroundSelf(ZSurface*, const RECT*) {}

void ZIForm::DrawChildrenBackground(ZSurface* surface, const RECT* clip)
{
    for (int i = 0; i < m_children.GetSize(); ++i)
        GetChild(i)->DrawBackground(surface, clip);
}

BOOL ZIForm::GetVisibleRegion(const RECT* clip, ZRectRegion* region)
{
    // Whatever the caller's region held is dropped, and it stays empty when the clip misses the
    // form.
    region->Clear();
    const RECT r = ClipTo(clip, m_rcBounds);
    if (::IsRectEmpty(&r))
        return FALSE;
    region->AddRect(r);
    if (!m_pParent)
        return TRUE;
    // Only later siblings lie above; a form missing from its parent's list counts all of them.
    const int index = m_pParent->m_children.IndexOf(this);
    // At index 1 of 4 the siblings 2 and 3 are subtracted. A missing form has index -1, so the
    // loop starts at 0.
    for (int i = index + 1; i < m_pParent->m_children.GetSize(); ++i) {
        RECT opaque;
        m_pParent->GetChild(i)->GetOpaqueRect(&opaque);
        if (!::IsRectEmpty(&opaque))
            region->Subtract(opaque);
    }
    // FALSE when opaque siblings cover everything, so there is nothing left to draw.
    return region->First() != nullptr;
}

void ZIForm::DrawDebugInfo(ZSurface* surface, const RECT* clip)
{
    const RECT meet = ClipTo(clip, m_rcBounds);
    if (::IsRectEmpty(&meet) || !surface)
        return;
    ZSurfaceDrawGuard guard(surface);
    HDC hdc = guard.GetDC();
    if (!hdc)
        return;
    CDC dc;
    dc.Attach(hdc);
    CBrush red(RGB(255, 0, 0));
    dc.FrameRect(&m_rcBounds, &red);

    LOGFONTA lf;
    std::memset(&lf, 0, sizeof lf);
    // A positive height asks for a cell of 14 units including internal leading, not for a
    // character height.
    lf.lfHeight = 14;
    std::strcpy(lf.lfFaceName, "Arial");
    CFont font;
    font.CreateFontIndirect(&lf);
    TEXTMETRICA metrics;
    std::memset(&metrics, 0, sizeof metrics);
    TKX_GetFontMetrics(&font, &metrics);

    // One unit inside the red frame on each side, so the text does not paint over the line.
    RECT rect = m_rcBounds;
    ::InflateRect(&rect, -1, -1);
    CString text;
    text.Format("Name: %s", static_cast<LPCSTR>(m_spec.m_strName));
    TKX_DrawTextInRect(text, &dc, &rect, &font);
    // The second line starts one font height below the first.
    rect.top += metrics.tmHeight;
    text.Format("Class: %s", GetRuntimeClass()->m_lpszClassName);
    TKX_DrawTextInRect(text, &dc, &rect, &font);
    // The handle came from the guard and dc only borrows it; without Detach, the CDC destructor
    // would delete it.
    dc.Detach();
}

// ---- the record ----

void ZIForm::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Storing writes the full current layout, and loading must read it in exactly this order.
        // A new field needs a higher version and a matching test on the loading side.
        TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
        m_spec.Serialize(ar);
        ar << m_strClassOverride << m_blob;
        ar << m_nID << m_nGroup << m_bVisible;
        ar << m_rcBounds.left << m_rcBounds.top << m_rcBounds.right << m_rcBounds.bottom;
        ar << m_ptOrigin.x << m_ptOrigin.y << m_size.cx << m_size.cy << m_bInputEnabled;
        ar.WriteCount(static_cast<DWORD>(m_links.GetSize()));
        for (int i = 0; i < m_links.GetSize(); ++i)
            ar.WriteObject(m_links.GetAt(i));
        return;
    }
    const DWORD version = TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    m_spec.Serialize(ar);
    // Older records lack these fields and are read past them: version 270 has the override name
    // and blob but no group, so m_nGroup keeps its value.
    if (version >= 263)
        ar >> m_strClassOverride >> m_blob;
    ar >> m_nID;
    if (version >= 272)
        ar >> m_nGroup;
    ar >> m_bVisible;
    ar >> m_rcBounds.left >> m_rcBounds.top >> m_rcBounds.right >> m_rcBounds.bottom;
    ar >> m_ptOrigin.x >> m_ptOrigin.y >> m_size.cx >> m_size.cy >> m_bInputEnabled;
    // Reading into a used form replaces its links. Live children are not touched until
    // LoadChildren runs.
    m_links.DeleteAll();
    // With 30 bytes left, a count of 15 passes and 16 is refused, before any link is read.
    const DWORD count = ar.ReadCount();
    if (count == 0)
        return;
    // Every link takes at least a two-byte object reference; only form links are accepted,
    // each owned by this form alone.
    if (count > ar.GetBytesLeft() / 2)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    for (DWORD i = 0; i < count; ++i) {
        // A null link stands for nothing and is dropped.
        if (ZObjectLink* link = ZObjectLink::ReadOwned(ar, RUNTIME_CLASS(ZFormLink)))
            m_links.Add(link);
    }
}
