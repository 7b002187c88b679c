// ZAnimatedD3DMesh: a mesh form that owns, attaches and ticks a list of behaviours;
// ZAnimatedD3DMeshButton: such a mesh acting as a push button, one behaviour per visual state.
#pragma once

#include <vector>

#include "foundation/log/ZOrderedArray.h"
#include "foundation/storage/ZStarSpec.h"
#include "framework/d3d/ZD3DMesh.h"

class ZBehavior;

class ZAnimatedD3DMesh : public ZD3DMesh {
    DECLARE_SERIAL(ZAnimatedD3DMesh)
public:
    ZAnimatedD3DMesh() = default;
    // Every behaviour deleted without being stopped, then the mesh.
    ~ZAnimatedD3DMesh() override;

    virtual void AttachBehaviors();
    virtual void AttachBehavior(LONG id);
    // The list operations act on every behaviour whatever its state; those with an id on the
    // first behaviour with that id.
    virtual void PlayBehaviors();
    virtual void PlayBehavior(LONG id);
    virtual void StopBehaviors();
    virtual void StopBehavior(LONG id);
    virtual void PauseBehaviors();
    virtual void PauseBehavior(LONG id);
    virtual void ResumeBehaviors();
    virtual void ResumeBehavior(LONG id);
    // The behaviour exists and is not stopped (a paused one counts as playing).
    virtual BOOL IsBehaviorPlaying(LONG id);
    // Appended whatever its id; the mesh owns it from then on.
    virtual void AddBehavior(ZBehavior* behavior);
    virtual void RemoveAllBehaviors();
    virtual void RemoveBehavior(LONG id);
    virtual ZBehavior* FindBehavior(LONG id);
    virtual int IndexOfBehavior(LONG id);

    // Every behaviour's tick, then the scene's.
    void Tick() override;
    // Behaviours stopped, then the scene released.
    void Stop() override;
    // The 3-D start, every behaviour attached, then the first one played.
    void Start() override;
    // Hidden: the playing behaviours pause; shown: those the hide paused go on.
    void ToggleVisible() override;
    // The mesh record, the version word and the behaviours.
    void Serialize(CArchive& ar) override;

    int GetBehaviorCount() const { return m_behaviors.GetSize(); }
    ZBehavior* GetBehavior(int index) const;

protected:
    ZOrderedArray m_behaviors;               // owned
    std::vector<ZBehavior*> m_hiddenPaused;  // paused by the last hide
};

class ZAnimatedD3DMeshButton : public ZAnimatedD3DMesh {
    DECLARE_SERIAL(ZAnimatedD3DMeshButton)
public:
    ZAnimatedD3DMeshButton() = default;
    ~ZAnimatedD3DMeshButton() override = default;

    // A click made by code, when running and the master allows it; flash shows the press first.
    virtual void Click(BOOL flash);
    // Fire, finishing or flash.
    virtual BOOL IsBusy();
    // Every behaviour stopped, then the one with the id attached and played.
    virtual void PlayOnly(LONG id);
    // 2 the hover sound, 3 the click sound.
    virtual void SetSound(int which, const ZStarSpec& spec);

    void Tick() override;
    void OnEnterState(LONG state) override;
    // The button's mesh never spins: rotate off, the mesh's start, then up.
    void Start() override;
    void Stop() override;
    void OnMouseEnter(const POINT* point) override;
    void OnMouseLeave(const POINT* point) override;
    BOOL OnLButtonDown(UINT keyFlags, const POINT* point) override;
    void Serialize(CArchive& ar) override;

    LONG m_nCommandID = 0;
    LONG m_bActOnPress = 0;
    LONG m_nOption1 = 1;
    LONG m_nOption2 = 1;
    LONG m_nReserved[4] = {0, 0, 0, 0};
    ZStarSpec m_hoverSound;
    ZStarSpec m_clickSound;

protected:
    DWORD m_nFlashStart = 0;
};
