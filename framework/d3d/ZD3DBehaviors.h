// The 3-D behaviours of an animated mesh: a key-frame animation of its model frame
// (ZBhvD3DFrameAnim with its keys ZD3DFrameAnimKey), a slowly changing light colour
// (ZBhvMeshLights) and a random spin (ZBhvMeshRotate).
#pragma once

#include "foundation/log/ZOrderedArray.h"
#include "framework/actors/ZBehavior.h"
#include "platform/directx/D3DRM.h"

class ZD3DDevice;
class ZD3DMesh;

// One key: 1 position (x, y, z), 2 rotation (quaternion s, (x, y, z)), 3 scale; others ignored.
class ZD3DFrameAnimKey : public CObject {
    DECLARE_SERIAL(ZD3DFrameAnimKey)
public:
    ZD3DFrameAnimKey() = default;
    ZD3DFrameAnimKey(LONG type, float time, float s, float x, float y, float z)
        : m_nType(type), m_fTime(time), m_fS(s), m_fX(x), m_fY(y), m_fZ(z) {}
    ~ZD3DFrameAnimKey() override = default;
    // The version word, type, time, s, then x, y, z twice (the second copy is the one kept).
    void Serialize(CArchive& ar) override;

    LONG m_nType = -1;
    float m_fTime = 0;
    float m_fS = 0, m_fX = 0, m_fY = 0, m_fZ = 0;
    bool m_bOwned = false;  // an animation's list took it while loading
};

class ZBhvD3DFrameAnim : public ZBehavior {
    DECLARE_SERIAL(ZBhvD3DFrameAnim)
public:
    ZBhvD3DFrameAnim();
    // The keys deleted and the animation released.
    ~ZBhvD3DFrameAnim() override;

    // The behaviour's attach, then, on a 3-D form with a model frame, the animation built
    // from the keys.
    void Attach(ZIForm* target) override;
    // Paused at the start, the pass clock and loop count cleared, the frame put back.
    void Rewind() override;
    void Reset() override;
    // Moves the animation on by the clock; stops after the last pass.
    void Tick() override;
    // Playing: the frame's position saved; stopped: the animation released.
    void OnEnterState(LONG state) override;
    virtual void SaveFrameState();
    virtual void RestoreFrameState();
    // The behaviour record, the version word, loop count, duration and the keys.
    void Serialize(CArchive& ar) override;

    void AddKey(ZD3DFrameAnimKey* key) { if (key) m_keys.Add(key); }
    int GetKeyCount() const { return m_keys.GetSize(); }
    ZD3DFrameAnimKey* GetKey(int index) const { return static_cast<ZD3DFrameAnimKey*>(m_keys.GetAt(index)); }
    IDirect3DRMAnimation* GetAnimation() const { return m_pAnimation; }
    LONG GetLoopsDone() const { return m_nLoopsDone; }
    // A duration that is negative or not finite counts as 0.
    float GetDuration() const;

    LONG m_nLoopCount = 0;   // 1 once (open), -1 for ever, otherwise that many passes (closed)
    float m_fDuration = 0;   // ms of one pass

protected:
    ZD3DDevice* Device() const;
    void ReleaseAnimation();

    ZOrderedArray m_keys;  // owned ZD3DFrameAnimKey
    LONG m_nLoopsDone = 0;
    DWORD m_nPassStart = 0;  // 0: not started
    IDirect3DRMAnimation* m_pAnimation = nullptr;
    D3DVECTOR m_savedPosition = {0, 0, 0};
    BOOL m_bSaved = FALSE;
};

class ZBhvMeshLights : public ZBehavior {
    DECLARE_SERIAL(ZBhvMeshLights)
public:
    ZBhvMeshLights();
    ~ZBhvMeshLights() override = default;

    void Attach(ZIForm* target) override;
    // Paused at the start, the light's colour put back, no fade under way.
    void Rewind() override;
    void Reset() override;
    // Fades towards the colour picked; a new one once a period is over.
    void Tick() override;
    // Playing: the light's colour saved.
    void OnEnterState(LONG state) override;
    // From the light's present colour, a step per channel and ms: above 0.5 it falls, else it
    // rises, by up to 99 % over a period.
    virtual void PickNextColor();
    // The record of the behaviour, the version word and the period.
    void Serialize(CArchive& ar) override;

    // The target mesh's directional light now (none off a mesh or while it is stopped).
    IDirect3DRMLight* Light() const;
    const float* GetColour() const { return m_colour; }
    const float* GetStep() const { return m_step; }

    DWORD m_nPeriod = 5000;  // ms of one fade; 0 counts as 1

protected:
    DWORD Period() const { return m_nPeriod ? m_nPeriod : 1; }

    DWORD m_nFadeStart = 0;  // 0: no fade yet
    DWORD m_nLastTick = 0;
    BOOL m_bSaved = FALSE;
    D3DCOLOR m_savedColour = 0;
    float m_colour[3] = {0, 0, 0};
    float m_step[3] = {0, 0, 0};  // per ms
};

class ZBhvMeshRotate : public ZBehavior {
    DECLARE_SERIAL(ZBhvMeshRotate)
public:
    ZBhvMeshRotate();
    ~ZBhvMeshRotate() override = default;

    void Attach(ZIForm* target) override;
    // Paused at the start; the saved orientation put back and the spin ended.
    void Rewind() override;
    void Reset() override;
    // A new spin once a period is over.
    void Tick() override;
    // Playing: the frame's orientation saved.
    void OnEnterState(LONG state) override;
    // A random axis and an angle per scene step of 0.125 to 0.495 in steps of 0.005.
    virtual void PickNextRotation();
    void Serialize(CArchive& ar) override;

    DWORD m_nPeriod = 5000;  // ms between spins

protected:
    ZD3DDevice* Device() const;

    DWORD m_nPeriodStart = 0;  // 0: no spin yet
    D3DVECTOR m_savedDirection = {0, 0, 1};
    D3DVECTOR m_savedUp = {0, 1, 0};
    BOOL m_bSaved = FALSE;
};
