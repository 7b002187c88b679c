// Trackers: the small objects a form hands to its master when a mouse gesture begins. The
// master's modal loop calls their hooks; they turn mouse positions into changes of their owner.
#pragma once

#include "platform/afx/Object.h"

class ZIForm;

// Identity and an active flag.
class ZTrackerBase : public CObject {
public:
    ZTrackerBase() = default;
    ~ZTrackerBase() override = default;

    virtual LONG GetId();
    // Does nothing in every tracker here.
    virtual void ReservedHook();
    // active := not active; the new value.
    virtual LONG Toggle();
    // Toggle, called virtually so that an override runs.
    virtual LONG DoToggle();
    virtual LONG IsActive();

protected:
    LONG m_nId = -1;
    LONG m_bActive = 0;
};

// The gesture hooks, all empty here; points are form-tree coordinates, the two words are the
// master's own.
class ZTracker : public ZTrackerBase {
public:
    ZTracker() = default;

    virtual void OnBegin(const POINT* point);
    virtual void OnTrack(const POINT* point, DWORD a, DWORD b);
    virtual void OnEnd(const POINT* point, DWORD a, DWORD b, BOOL aborted);
    virtual BYTE GetFlag();

protected:
    BYTE m_bFlag = 1;
};

// Moves its owner with the mouse, keeping the grabbed point under it.
class ZDragTracker : public ZTracker {
public:
    explicit ZDragTracker(ZIForm* owner);

    // OnTrack, then the point is remembered as the last one.
    virtual void TrackAndRecord(const POINT* point, DWORD a, DWORD b);
    // The owner moves to point - grab offset; its master draws the change at once.
    virtual void MoveOwner(const POINT* point);

    // Shows the owner at the last tracked point when active, at the start when not; then flips.
    LONG Toggle() override;
    void OnBegin(const POINT* point) override;
    void OnTrack(const POINT* point, DWORD a, DWORD b) override;

    POINT GetGrabOffset() const { return m_ptGrab; }
    POINT GetStartPoint() const { return m_ptStart; }
    POINT GetLastPoint() const { return m_ptLast; }

protected:
    ZIForm* m_pOwner;  // not owned
    POINT m_ptGrab = {0, 0};
    POINT m_ptStart = {0, 0};
    POINT m_ptLast = {0, 0};
};
