// ZIForm: the base of everything shown on a screen of the framework: a rectangle with an
// origin, visibility, id and group, a parent, ordered children, the master that hosts the tree
// and a dirty region; with message routing through the tree, input, drawing passes and phases.
#pragma once

#include <type_traits>

#include "foundation/core/ZByteBuffer.h"
#include "foundation/log/ZOrderedArray.h"
#include "foundation/storage/ZStarSpec.h"
#include "framework/automata/ZAutomaton.h"
#include "framework/forms/ZRectRegion.h"

class ZCustomizeForm;
class ZFormLink;
class ZIMaster;
class ZStarFileManager;
class ZSurface;

// Mouse and key messages the forms take (the platform's numbers).
enum : UINT {
    kFormMouseMove = 0x200,
    kFormLButtonDown = 0x201,
    kFormLButtonUp = 0x202,
    kFormLButtonDblClk = 0x203,
    kFormRButtonDown = 0x204,
    kFormRButtonUp = 0x205,
    kFormRButtonDblClk = 0x206,
    kFormKeyDown = 0x100,
    kFormChar = 0x102,
};

class ZIForm : public ZAutomaton {
    DECLARE_SERIAL(ZIForm)
public:
    ZIForm();
    // Releases the children (deleting those no one else holds) and deletes the form links.
    ~ZIForm() override;

    // Copies the stored part of `other` (spec, enabled, mouse over, input, takes size, id,
    // visible, bounds, origin, size, override name, blob); children are released and the
    // links replaced by copies of the other's (sharing their customizations). TRUE.
    virtual BOOL Assign(ZIForm* other);
    // The master of this form and its whole subtree.
    virtual void SetMaster(ZIMaster* master);
    // The master's object source; none without a master.
    virtual ZStarFileManager* GetSource();
    virtual LONG IsRunning();
    virtual LONG IsMouseOver();
    // Input is off, or on while the form is visible in the tree (or takes input while hidden).
    virtual BOOL IsInputEnabled();
    virtual LONG SetInputEnabled(LONG flag);
    // The bounds with the total bounds of every child.
    virtual void GetTotalBounds(RECT* out);
    // The part that hides what lies below completely; empty here.
    virtual void GetOpaqueRect(RECT* out);
    virtual void SetBounds(const RECT* rect);
    virtual void SetSize(LONG cx, LONG cy);
    // Adds the rectangle (the bounds for none) to the dirty region.
    virtual void Invalidate(const RECT* rect);
    // At `index` when 0 <= index < count, else appended; one reference more and this form's
    // master. The child's parent is not set here (SetParentTree does that).
    virtual void InsertChild(ZIForm* form, int index);
    // Drops the first occurrence and its reference; deleted at 0 when its auto-delete flag is set.
    virtual void RemoveChild(ZIForm* form);
    virtual ZIForm* GetParent();
    virtual ZIForm* SetParent(ZIForm* form);
    // The parent of this form, and this form as the parent of its subtree.
    virtual void SetParentTree(ZIForm* form);
    // The first direct child with that spec name (case-sensitive); none for an empty name.
    virtual ZIForm* FindChildByName(const CString& name);
    // The first direct child with that id; none for 0.
    virtual ZIForm* FindChildByID(LONG id);
    // Loads the form named by the spec through the form loader, realises it with this form's
    // master, appends it as a child with this form as parent and, when this form is running,
    // starts it. The new child, or none: a failure on the way leaves no child behind.
    virtual ZIForm* AddChildFromSpec(const ZStarSpec& spec);
    // Invalidates the child's total bounds, hides and stops it and removes it from the
    // children. It does not delete the child (unless its auto-delete flag is set and this was
    // its last reference): the caller still owns it.
    virtual void DestroyChild(ZIForm* form);
    // The master of the tree, the children made from the links all the way down, and the
    // master again for the new descendants.
    virtual void Realize(ZIMaster* master);
    // The phases, each over this form and then its subtree in child order.
    virtual void PreStop();
    virtual void Stop();
    virtual void PostStop();
    virtual void PreStart();
    virtual void Start();
    virtual void PostStart();
    // Stores the enabled word; the old one.
    virtual LONG Enable(LONG flag);

    // Hit tests: children from the topmost (last) down.
    virtual ZIForm* FormFromPoint(const POINT* point);
    // This form when the point hits it; none here.
    virtual ZIForm* HitTest(const POINT* point);
    virtual ZIForm* ChildFromPoint(const POINT* point);
    // Children first, then this form's own enter or leave when its hit state changed.
    virtual void TrackMouseOver(UINT keyFlags, const POINT* point);
    virtual void OnMouseEnter(const POINT* point);
    virtual void OnMouseLeave(const POINT* point);
    // None when this form takes no input (its children are not asked); else the topmost child
    // target, else this form when hit.
    virtual ZIForm* MouseTargetFromPoint(UINT message, UINT keyFlags, const POINT* point);
    // Messages 0x200 to 0x206 to their hook when input is enabled; the hook's result.
    virtual BOOL DispatchMouse(UINT message, UINT keyFlags, const POINT* point);
    virtual BOOL OnCapturedMouse(UINT message, UINT keyFlags, const POINT* point);
    virtual BOOL OnMouseMove(UINT keyFlags, const POINT* point);
    virtual BOOL OnLButtonDown(UINT keyFlags, const POINT* point);
    virtual BOOL OnLButtonUp(UINT keyFlags, const POINT* point);
    virtual BOOL OnLButtonDblClk(UINT keyFlags, const POINT* point);
    virtual BOOL OnRButtonDown(UINT keyFlags, const POINT* point);
    virtual BOOL OnRButtonUp(UINT keyFlags, const POINT* point);
    virtual BOOL OnRButtonDblClk(UINT keyFlags, const POINT* point);
    // Registers once with the master; the registration word (0 without a master).
    virtual DWORD RegisterWithMaster();
    virtual void UnregisterFromMaster();
    // Through the master; TRUE without one.
    virtual BOOL CaptureMouse();
    virtual BOOL ReleaseMouse();
    // This form when focusable, else none.
    virtual ZIForm* FindFocusForm();
    // Key-down of Page Down, End, Home, the arrows and F1-F24 to OnKeyDown; characters to OnChar.
    virtual void DispatchKey(UINT message, DWORD keyData, UINT key);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnKeyDown(UINT key, UINT flags);

    // Dirty areas: the own region's bounds are handed on and the region is reset; the collect
    // forms do the same over the whole subtree, hidden forms included.
    virtual void CollectDirtyRegion(ZBoundsRegion* region);
    virtual void CollectDirtyRect(RECT* rect);
    virtual void TakeDirtyRegion(ZBoundsRegion* region);
    virtual void TakeDirtyRect(RECT* rect);
    virtual void CollectChildrenDirtyRegion(ZBoundsRegion* region);
    virtual void CollectChildrenDirtyRect(RECT* rect);
    // Content pass: DrawSelf when visible in the tree, then the children, later ones on top.
    virtual void Draw(ZSurface* surface, const RECT* clip);
    virtual void DrawSelf(ZSurface* surface, const RECT* clip);
    virtual void DrawChildren(ZSurface* surface, const RECT* clip);
    // A red frame around the bounds with the form's name and class written inside.
    virtual void DrawDebugInfo(ZSurface* surface, const RECT* clip);
    // The part of the clipped bounds that no opaque later sibling hides; FALSE when none.
    virtual BOOL GetVisibleRegion(const RECT* clip, ZRectRegion* region);
    // Background pass: only for forms visible in the tree, self first, then the children.
    virtual void DrawBackground(ZSurface* surface, const RECT* clip);
    virtual void DrawBackgroundSelf(ZSurface* surface, const RECT* clip);
    virtual void DrawChildrenBackground(ZSurface* surface, const RECT* clip);

    virtual LONG GetID();
    virtual LONG SetID(LONG id);
    virtual LONG GetGroup();
    virtual LONG SetGroup(LONG group);
    // The master's Request58 answer; 0 without a master.
    virtual DWORD ForwardToMaster(DWORD word);
    // Movement in tree coordinates: to a new origin, by a difference (this base moves only
    // its children; drawing forms use DrawingFormOffset).
    virtual void MoveTo(LONG x, LONG y);
    virtual void MoveToRect(const RECT* rect);
    virtual void Offset(LONG dx, LONG dy);
    virtual void ParentMoved(LONG dx, LONG dy);
    // Parked forms are hidden; parking again, or unparking an unparked form, does nothing.
    virtual void SetParked(LONG flag);
    virtual BOOL IsParked();
    // To the end of the parent's children: drawn last, hit first.
    virtual void BringToFront();
    // TRUE when the visibility changed.
    virtual BOOL Show();
    virtual BOOL Hide();
    virtual void ToggleVisible();
    virtual void ParentVisibilityChanged(BOOL shown);
    // LoadChildren, then LoadGrandChildren.
    virtual void LoadAllChildren();
    // The children made anew from the links, in order (a link that gives none is skipped). A
    // running form first runs the three stop phases over the old children; the new ones are
    // not started. The children's parents are not set here.
    virtual void LoadChildren();
    // Every child's LoadChildren and LoadGrandChildren: the whole tree below is built.
    virtual void LoadGrandChildren();
    // UpdateFormLinks: to be called before the form is written.
    virtual void PrepareSave();
    // A new customization of this form's kind, none when it cannot be made.
    virtual ZCustomizeForm* CreateCustomization();
    // The common properties (enabled, input, visible, origin, id, bounds, group) to and from
    // the customization; nothing is invalidated or reloaded.
    virtual void SaveCustomization(ZCustomizeForm* customization);
    virtual void ApplyCustomization(ZCustomizeForm* customization);
    // Both invalidate the whole bounds.
    virtual void OnShown();
    virtual void OnHidden();
    // The links rebuilt from the children: one new form link per child, in child order.
    virtual void UpdateFormLinks();
    // Running := (flag == 0).
    virtual void Suspend(LONG flag);

    // Messages: the own handlers, then up to the parent (the master at the top) or down to
    // every child as the route word says once the handlers ran.
    BOOL Route(ZAutomatonMessage* message) override;
    // Commands: the own map, then each child until one takes it.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    // Ticks every running child.
    void Tick() override;
    // The form's record: version word, spec, override name, blob, id, group, visible, bounds,
    // origin, size, input enabled and the form links.
    void Serialize(CArchive& ar) override;

    // Visible, and the parent (when there is one) visible in the tree.
    BOOL IsVisibleInTree();
    ZIMaster* GetMaster() const { return m_pMaster; }
    // The master's answer to `call(master)`, or `none` when the form has no master: every
    // call of a form to its master goes through here.
    template <class R, class F>
    R AskMaster(R none, F&& call) const
    {
        return m_pMaster ? static_cast<R>(call(m_pMaster)) : none;
    }
    template <class F>
    void TellMaster(F&& call) const
    {
        if (m_pMaster)
            call(m_pMaster);
    }

    const CString& GetName() const { return m_spec.m_strName; }
    const RECT& GetBounds() const { return m_rcBounds; }
    POINT GetOrigin() const { return m_ptOrigin; }
    SIZE GetSize() const { return m_size; }
    LONG IsVisible() const { return m_bVisible; }
    LONG IsEnabled() const { return m_bEnabled; }
    LONG GetRegistration() const { return m_nRegistration; }
    int GetChildCount() const { return m_children.GetSize(); }
    ZIForm* GetChild(int index) const { return static_cast<ZIForm*>(m_children.GetAt(index)); }
    int GetLinkCount() const { return m_links.GetSize(); }
    ZFormLink* GetLink(int index) const;
    // Appends a link, which the form then owns.
    void AddLink(ZFormLink* link);
    // A copy of the class-override name.
    CString GetClassOverride() const { return m_strClassOverride; }
    ZRectRegion& GetDirtyRegion() { return m_dirty; }

    ZStarSpec m_spec;               // the stored object this form came from; its name is the form's
    LONG m_bFocusable = 0;          // FindFocusForm may choose this form
    BYTE m_bInputWhileHidden = 0;   // a hidden form still takes input
    LONG m_bTakesSizeOnMove = 0;
    POINT m_ptOrigin = {0, 0};
    CString m_strClassOverride;     // a form class to load this form as
    ZByteBuffer m_blob;             // stored and copied, never read

protected:
    // Construction values of every field.
    void Init();
    // The copy of Assign.
    void CopyFrom(ZIForm* other);
    void ReleaseChildren();
    void ReleaseChildrenAndLinks();
    // The three stop phases over the children, each over all of them in turn.
    void StopChildren();
    // The offset of forms that draw themselves: the base offset, then the bounds and origin
    // move, the old and new bounds invalidated while visible in the tree.
    void DrawingFormOffset(LONG dx, LONG dy);

    ZIMaster* m_pMaster = nullptr;
    LONG m_bEnabled = 1;
    LONG m_bMouseOver = 0;
    LONG m_nRegistration = 0;
    LONG m_bInputEnabled = 1;
    LONG m_bRunning = 0;
    LONG m_bParked = 0;
    LONG m_nID = 0;
    LONG m_nGroup = 0;
    RECT m_rcBounds = {0, 0, 0, 0};
    LONG m_bVisible = 1;
    SIZE m_size = {0, 0};
    ZRectRegion m_dirty;
    ZIForm* m_pParent = nullptr;
    ZOrderedArray m_children;  // one reference each
    ZOrderedArray m_links;     // owned form links
};
