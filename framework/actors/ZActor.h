// ZActor and ZAnimatedActor: sprite forms that show one of their cels at their origin; the
// animated actor adds a list of behaviours (normally animation sequences) that it ticks.
#pragma once

#include <vector>

#include "foundation/log/ZOrderedArray.h"
#include "framework/forms/ZIForm.h"
#include "framework/forms/ZObjectLink.h"

class ZBehavior;
class ZCel;

class ZActor : public ZIForm {
    DECLARE_SERIAL(ZActor)
public:
    // Hidden, no cels.
    ZActor();
    // Deletes the cel links and gives the cels back.
    ~ZActor() override;

    // At index when 0 <= index < count, else appended; the current cel and bounds stay.
    virtual void InsertCel(ZCel* cel, int index);
    // Out of the array, not given back; the current cel becomes none when it was this one.
    virtual void RemoveCel(ZCel* cel);
    // The cel at the index becomes current, the bounds its draw rectangle at the origin; the
    // old and new bounds are invalidated while visible in the tree. Nothing for a bad index
    // or the current cel.
    virtual void SetCurrentCel(int index);
    virtual ZCel* GetCurrentCel();
    virtual ZOrderedArray& GetCels();
    virtual int GetCelCount();
    virtual int GetCelSpecCount();
    // One cel per link through the cel factory (a link that gives none is passed over), then
    // the first cel shown. Nothing when loaded.
    virtual void LoadCels();
    // Every cel given back; no current cel.
    virtual void UnloadCels();

    void Start() override;
    void Stop() override;
    // None outside the bounds; the actor without a current cel; else as the cel says.
    ZIForm* HitTest(const POINT* point) override;
    void DrawSelf(ZSurface* surface, const RECT* clip) override;
    void MoveTo(LONG x, LONG y) override;
    void Offset(LONG dx, LONG dy) override;
    void LoadChildren() override;
    void LoadGrandChildren() override;
    // The form links, then one cel link {cel name, "Cels"} per cel.
    void PrepareSave() override;
    // The form's record, a version word and the cel links.
    void Serialize(CArchive& ar) override;

    BOOL AreCelsLoaded() const { return m_bCelsLoaded; }
    ZObjectLink* GetCelLink(int index) const;
    // Appends a cel link, which the actor then owns.
    void AddCelLink(ZObjectLink* link) { m_celLinks.Add(link); }

protected:
    ZCel* m_pCurrentCel = nullptr;  // not owned
    LONG m_bCelsLoaded = 0;
    ZOrderedArray m_cels;      // from the cel factory
    ZOrderedArray m_celLinks;  // owned ZObjectLink
};

class ZAnimatedActor : public ZActor {
    DECLARE_SERIAL(ZAnimatedActor)
public:
    ZAnimatedActor();
    // Deletes every behaviour (without stopping them).
    ~ZAnimatedActor() override;

    virtual void AttachBehaviors();
    virtual void AttachBehavior(LONG id);
    virtual void PlayBehaviors();
    // Exclusive: the ones with the id play, every other playing one stops.
    virtual void PlayBehavior(LONG id, BOOL exclusive);
    virtual void StopBehaviors();
    virtual void StopBehavior(LONG id);
    // Each one not paused is paused.
    virtual void PauseBehaviors();
    virtual void PauseBehavior(LONG id);
    // Each paused one is resumed.
    virtual void ResumeBehaviors();
    virtual void ResumeBehavior(LONG id);
    // Exists and is neither stopped nor paused.
    virtual BOOL IsBehaviorPlaying(LONG id);
    // Replaces any behaviour with its id; the actor owns it.
    virtual void AddBehavior(ZBehavior* behavior);
    virtual void RemoveAllBehaviors();
    // The first with the id is stopped, taken out and deleted.
    virtual void RemoveBehavior(LONG id);
    virtual ZBehavior* FindBehavior(LONG id);
    virtual int IndexOfBehavior(LONG id);
    // The ids of the playing behaviours in list order, at most max; how many were written.
    virtual int GetPlayingBehaviorIds(LONG* ids, int max);
    virtual void InitDefaults();

    // Every behaviour's tick (the actor's children are not ticked here).
    void Tick() override;
    // Cels loaded, behaviours attached, the first one played.
    void Start() override;
    void Stop() override;
    // Hiding pauses the behaviours that are playing; showing resumes those, and only those.
    void ToggleVisible() override;
    // The actor's record, a version word and the behaviours.
    void Serialize(CArchive& ar) override;

    int GetBehaviorCount() const { return m_behaviors.GetSize(); }
    ZBehavior* GetBehavior(int index) const;

protected:
    ZOrderedArray m_behaviors;             // owned
    std::vector<ZBehavior*> m_hiddenPaused;  // paused by the last hide
};
