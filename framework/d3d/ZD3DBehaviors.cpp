// The 3-D behaviours: the frame animation built from its keys and played on the clock, the
// light fade, the random spin, and their records.
#include "framework/d3d/ZD3DBehaviors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/core/TKXRuntime.h"
#include "foundation/dll/ZLoadDLL.h"
#include "framework/d3d/ZD3D.h"
#include "framework/d3d/ZD3DMesh.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/base/WinBase.h"

// Moves a form's frame or light over time, each behaviour working from GetTickCount in its own
// Tick. Attach binds the target, and for the frame animation also builds a retained-mode animation
// from the keys. Entering the playing state saves the position, colour or orientation, and Rewind
// pauses and puts it back once. A start time of zero means not begun, so the next tick sets the
// clock. Frames and lights are asked for again at each use, since the target's scene can go away.
IMPLEMENT_SERIAL(ZD3DFrameAnimKey, CObject, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZBhvD3DFrameAnim, ZBehavior, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZBhvMeshLights, ZBehavior, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(ZBhvMeshRotate, ZBehavior, VERSIONABLE_SCHEMA | 0)

namespace {

// The two frames a behaviour moves: the form's model frame and its scene; null when the
// target is not a 3-D form or has no scene now.
bool Frames(ZD3DDevice* device, IDirect3DRMFrame*& model, IDirect3DRMFrame*& scene)
{
    // Both outputs are assigned on every call, so callers may pass uninitialised pointers.
    model = device ? device->GetModelFrame() : nullptr;
    scene = device ? device->GetScene() : nullptr;
    return model && scene;
}

}  // namespace

// ---- ZD3DFrameAnimKey ----

void ZD3DFrameAnimKey::Serialize(CArchive& ar)
{
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar.Flush();
    if (ar.IsStoring()) {
        ar << m_nType << m_fTime << m_fS << m_fX << m_fY << m_fZ << m_fX << m_fY << m_fZ;
    } else {
        // The coordinates stand twice in the record and are read into the same fields, so the
        // second set is the one that stays. Both must be read to keep the archive in step.
        ar >> m_nType >> m_fTime >> m_fS >> m_fX >> m_fY >> m_fZ >> m_fX >> m_fY >> m_fZ;
    }
}

// ---- ZBhvD3DFrameAnim ----

ZBhvD3DFrameAnim::ZBhvD3DFrameAnim() { ZBhvD3DFrameAnim::Reset(); }

ZBhvD3DFrameAnim::~ZBhvD3DFrameAnim()
{
    ReleaseAnimation();
    m_keys.DeleteAll();
}

void ZBhvD3DFrameAnim::Reset()
{
    // The keys are left alone; only the settings and the running state are cleared.
    m_nLoopCount = 0;
    m_fDuration = 0;
    m_nLoopsDone = 0;
    m_nPassStart = 0;
    ReleaseAnimation();
    m_bSaved = FALSE;
}

ZD3DDevice* ZBhvD3DFrameAnim::Device() const { return dynamic_cast<ZD3DDevice*>(m_pTarget); }

float ZBhvD3DFrameAnim::GetDuration() const
{
    // A NaN, infinite or negative duration from a record becomes 0, which keeps the later cast to
    // DWORD within range.
    return std::isfinite(m_fDuration) && m_fDuration > 0 ? m_fDuration : 0.0f;
}

void ZBhvD3DFrameAnim::ReleaseAnimation()
{
    if (m_pAnimation)
        m_pAnimation->Release();
    m_pAnimation = nullptr;
}

void ZBhvD3DFrameAnim::Attach(ZIForm* target)
{
    ZBehavior::Attach(target);
    // The animation is rebuilt on each attach, so keys changed since the last one take effect
    // here.
    ReleaseAnimation();
    IDirect3DRMFrame *model, *scene;
    ZD3D* d3d = ZD3D::Instance();
    IDirect3DRM* rm = d3d ? d3d->GetRetainedMode() : nullptr;
    // Without a scene or retained mode no animation exists, and Tick does nothing until a later
    // Attach succeeds.
    if (!Frames(Device(), model, scene) || !rm)
        return;
    if (rm->CreateAnimation(&m_pAnimation) != 0 || !m_pAnimation) {
        m_pAnimation = nullptr;
        return;
    }
    // Any count but 1 builds a closed animation, including the default 0, although 0 also ends
    // after one pass.
    const bool closed = m_nLoopCount != 1;
    m_pAnimation->SetOptions(D3DRMANIMATION_LINEARPOSITION | D3DRMANIMATION_SCALEANDROTATION |
                             D3DRMANIMATION_POSITION | (closed ? D3DRMANIMATION_CLOSED : D3DRMANIMATION_OPEN));
    if (m_pAnimation->SetFrame(model) != 0) {
        ReleaseAnimation();
        return;
    }
    m_nLoopsDone = 0;
    const float duration = GetDuration();
    ZLoadD3DRM* loader = ZLoadD3DRM::GetInstance();
    for (int i = 0; i < m_keys.GetSize(); ++i) {
        const ZD3DFrameAnimKey* k = GetKey(i);
        // The wrap copy closes the loop: a key at 0 is repeated at the end of the pass.
        const bool wrap = closed && k->m_fTime == 0;
        switch (k->m_nType) {
        case 1:
            // The wrap copy is added only if the key itself was accepted; scale and rotation keys
            // follow the same rule.
            if (m_pAnimation->AddPositionKey(k->m_fTime, k->m_fX, k->m_fY, k->m_fZ) == 0 && wrap)
                m_pAnimation->AddPositionKey(duration, k->m_fX, k->m_fY, k->m_fZ);
            break;
        case 3:
            if (m_pAnimation->AddScaleKey(k->m_fTime, k->m_fX, k->m_fY, k->m_fZ) == 0 && wrap)
                m_pAnimation->AddScaleKey(duration, k->m_fX, k->m_fY, k->m_fZ);
            break;
        case 2: {
            // The test is on the position in the whole list, so this applies only when the
            // rotation is the very first key, not when it follows a position or scale key.
            if (i == 0 && loader && loader->D3DRMQuaternionFromRotation) {
                // The first rotation starts from the frame's present spin.
                D3DVECTOR axis = {0, 0, 0};
                D3DVALUE theta = 0;
                model->GetRotation(scene, &axis, &theta);
                D3DRMQUATERNION start;
                loader->D3DRMQuaternionFromRotation(&start, &axis, theta);
                m_pAnimation->AddRotateKey(0, &start);
                if (closed)
                    m_pAnimation->AddRotateKey(duration, &start);
            }
            // The key holds the quaternion itself, scalar part first and then the vector part, not
            // an axis and an angle.
            D3DRMQUATERNION q = {k->m_fS, {k->m_fX, k->m_fY, k->m_fZ}};
            if (m_pAnimation->AddRotateKey(k->m_fTime, &q) == 0 && wrap)
                m_pAnimation->AddRotateKey(duration, &q);
            break;
        }
        default:
            break;
        }
    }
}

void ZBhvD3DFrameAnim::OnEnterState(LONG state)
{
    ZBehavior::OnEnterState(state);
    // Stopping discards the animation, so another Attach must come before the behaviour can move
    // the frame again.
    if (state == kPlaying)
        SaveFrameState();
    else if (state == kStopped)
        ReleaseAnimation();
}

void ZBhvD3DFrameAnim::SaveFrameState()
{
    IDirect3DRMFrame *model, *scene;
    // The position is relative to the scene, and the flag rises only if it was really read, so a
    // restore never uses an unset vector.
    if (Frames(Device(), model, scene) && model->GetPosition(scene, &m_savedPosition) == 0)
        m_bSaved = TRUE;
}

void ZBhvD3DFrameAnim::RestoreFrameState()
{
    IDirect3DRMFrame *model, *scene;
    if (!m_bSaved || !Frames(Device(), model, scene))
        return;
    // Cleared so that one save is restored at most once; when the frames are missing the function
    // returns earlier and the save is kept. Only the position comes back, not rotation or scale.
    m_bSaved = FALSE;
    model->SetPosition(scene, m_savedPosition.x, m_savedPosition.y, m_savedPosition.z);
}

void ZBhvD3DFrameAnim::Rewind()
{
    SetState(kPaused, kNoNextState);
    // Zero makes the next tick start a fresh pass at time 0.
    m_nPassStart = 0;
    m_nLoopsDone = 0;
    RestoreFrameState();
}

void ZBhvD3DFrameAnim::Tick()
{
    if (IsStopped() || !Device() || !m_pAnimation)
        return;
    const DWORD now = GetTickCount();
    // The first tick shows the opening pose and only sets the clock, so time spent between Play
    // and this tick is not counted.
    if (m_nPassStart == 0) {
        m_pAnimation->SetTime(0);
        m_nPassStart = now;
        return;
    }
    const float duration = GetDuration();
    const float elapsed = static_cast<float>(now - m_nPassStart);
    if (elapsed <= duration) {
        m_pAnimation->SetTime(elapsed);
        return;
    }
    ++m_nLoopsDone;
    // -1 repeats without end; 3 stops at the end of the third pass; 0 and 1 both stop after the
    // first, since one finished pass already reaches them.
    if (m_nLoopCount != -1 && m_nLoopsDone >= m_nLoopCount) {
        // Sets the exact closing pose however late the tick came, and does so before Stop, which
        // releases the animation.
        m_pAnimation->SetTime(duration);
        Stop();
        return;
    }
    // Here duration < elapsed < 2^32, so it fits the clock.
    m_nPassStart += static_cast<DWORD>(duration);
    m_pAnimation->SetTime(static_cast<float>(now - m_nPassStart));
}

void ZBhvD3DFrameAnim::Serialize(CArchive& ar)
{
    ZBehavior::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar.Flush();
    if (ar.IsStoring()) {
        // Only settings and keys are stored; the animation itself is built again by Attach.
        ar << m_nLoopCount << m_fDuration;
        ar.WriteCount(static_cast<DWORD>(m_keys.GetSize()));
        for (int i = 0; i < m_keys.GetSize(); ++i)
            ar.WriteObject(m_keys.GetAt(i));
        return;
    }
    ar >> m_nLoopCount >> m_fDuration;
    m_keys.DeleteAll();
    const DWORD count = ar.ReadCount();
    // At two bytes or more per key, 5 bytes left allow a count of 2 and refuse 3, before any key
    // is read.
    if (count > ar.GetBytesLeft() / 2)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    for (DWORD i = 0; i < count; ++i) {
        auto* k = static_cast<ZD3DFrameAnimKey*>(ar.ReadObject(RUNTIME_CLASS(ZD3DFrameAnimKey)));
        if (!k)
            continue;
        // One owner per key: a back-reference to one already owned is refused.
        if (k->m_bOwned)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        // Marked before it joins the list, so a second reference to the same key in this record is
        // caught above and no key is deleted twice.
        k->m_bOwned = true;
        m_keys.Add(k);
    }
}

// ---- ZBhvMeshLights ----

ZBhvMeshLights::ZBhvMeshLights() { ZBhvMeshLights::Reset(); }

void ZBhvMeshLights::Reset()
{
    // In milliseconds, as GetTickCount counts, so a fade lasts five seconds by default.
    m_nPeriod = 5000;
    m_nFadeStart = 0;
    m_bSaved = FALSE;
}

IDirect3DRMLight* ZBhvMeshLights::Light() const
{
    auto* mesh = dynamic_cast<ZD3DMesh*>(m_pTarget);
    // Null for a target that is not a mesh or has no light; callers test it and then leave the
    // colour alone.
    return mesh ? mesh->GetLight() : nullptr;
}

void ZBhvMeshLights::Attach(ZIForm* target) { ZBehavior::Attach(target); }

void ZBhvMeshLights::OnEnterState(LONG state)
{
    ZBehavior::OnEnterState(state);
    if (state != kPlaying)
        return;
    if (IDirect3DRMLight* light = Light()) {
        // Taken on entering play, before this run's fades change the light, so Rewind can bring it
        // back.
        m_savedColour = light->GetColor();
        m_bSaved = TRUE;
    }
}

void ZBhvMeshLights::Rewind()
{
    SetState(kPaused, kNoNextState);
    if (IDirect3DRMLight* light = Light(); light && m_bSaved) {
        m_bSaved = FALSE;
        light->SetColor(m_savedColour);
    }
    m_nFadeStart = 0;
}

void ZBhvMeshLights::PickNextColor()
{
    IDirect3DRMLight* light = Light();
    if (!light)
        return;
    const D3DCOLOR c = light->GetColor();
    // Red is in bits 16 to 23, green in 8 to 15 and blue in the lowest eight: 0xFF8000 gives 1.0,
    // about 0.502 and 0.
    m_colour[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    m_colour[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    m_colour[2] = static_cast<float>(c & 0xFF) / 255.0f;
    const float period = static_cast<float>(Period());
    for (int i = 0; i < 3; ++i) {
        const float v = m_colour[i];
        const float r = static_cast<float>(std::rand() % 100) * 0.01f;
        // Bright channels fall and dark ones rise, by a random share of the room they have, so the
        // target stays within 0 to 1. With a period of 5000 and r 0.5, 0.8 steps by -0.00008 per
        // ms and ends at 0.4, while 0.2 climbs to 0.6.
        m_step[i] = v > 0.5f ? -r * v / period : (1.0f - v) / period * r;
    }
}

void ZBhvMeshLights::Tick()
{
    if (IsStopped() || !Light())
        return;
    const DWORD now = GetTickCount();
    if (m_nFadeStart != 0 && now - m_nFadeStart <= Period()) {
        // The step is per millisecond, so multiplying by the time since the last tick keeps the
        // fade's speed independent of the tick rate.
        const float dt = static_cast<float>(now - m_nLastTick);
        m_nLastTick = now;
        for (int i = 0; i < 3; ++i)
            m_colour[i] = std::clamp(m_colour[i] + m_step[i] * dt, 0.0f, 1.0f);
        Light()->SetColorRGB(m_colour[0], m_colour[1], m_colour[2]);
        return;
    }
    // Reached on the first tick and whenever a period has run out. This tick only picks the new
    // steps; the colour starts moving on the next one.
    PickNextColor();
    m_nFadeStart = m_nLastTick = now;
}

void ZBhvMeshLights::Serialize(CArchive& ar)
{
    ZBehavior::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar.Flush();
    if (ar.IsStoring())
        ar << m_nPeriod;
    else
        ar >> m_nPeriod;
}

// ---- ZBhvMeshRotate ----

ZBhvMeshRotate::ZBhvMeshRotate() { ZBhvMeshRotate::Reset(); }

void ZBhvMeshRotate::Reset()
{
    m_nPeriod = 5000;
    m_nPeriodStart = 0;
    m_bSaved = FALSE;
}

ZD3DDevice* ZBhvMeshRotate::Device() const { return dynamic_cast<ZD3DDevice*>(m_pTarget); }

void ZBhvMeshRotate::Attach(ZIForm* target) { ZBehavior::Attach(target); }

void ZBhvMeshRotate::OnEnterState(LONG state)
{
    ZBehavior::OnEnterState(state);
    IDirect3DRMFrame *model, *scene;
    // Direction and up vector together fix the orientation relative to the scene; the flag stays
    // down if they cannot be read.
    if (state == kPlaying && Frames(Device(), model, scene) &&
        model->GetOrientation(scene, &m_savedDirection, &m_savedUp) == 0)
        m_bSaved = TRUE;
}

void ZBhvMeshRotate::Rewind()
{
    SetState(kPaused, kNoNextState);
    // Cleared before the early return, so a new spin is picked on the next running tick even when
    // no orientation was saved.
    m_nPeriodStart = 0;
    IDirect3DRMFrame *model, *scene;
    if (!m_bSaved || !Frames(Device(), model, scene))
        return;
    m_bSaved = FALSE;
    const D3DVECTOR& d = m_savedDirection;
    const D3DVECTOR& u = m_savedUp;
    model->SetOrientation(scene, d.x, d.y, d.z, u.x, u.y, u.z);
    // Setting the orientation does not end the spin; a rotation with angle 0 does.
    model->SetRotation(scene, d.x, d.y, d.z, 0);
}

void ZBhvMeshRotate::PickNextRotation()
{
    IDirect3DRMFrame *model, *scene;
    ZLoadD3DRM* loader = ZLoadD3DRM::GetInstance();
    if (!Frames(Device(), model, scene) || !loader || !loader->D3DRMVectorRandom)
        return;
    D3DVECTOR axis = {0, 1, 0};
    loader->D3DRMVectorRandom(&axis);
    // The remainder plus 25 runs from 25 to 99, so the angle lies between 0.125 and 0.495 radians
    // and is never zero; a remainder of 30 gives 0.275.
    const float angle = static_cast<float>(std::rand() % 75 + 25) * 0.005f;
    // This sets a continuing spin, which retained mode applies as the scene moves, so nothing more
    // is needed until the next period.
    model->SetRotation(scene, axis.x, axis.y, axis.z, angle);
}

void ZBhvMeshRotate::Tick()
{
    if (IsStopped() || !Device())
        return;
    const DWORD now = GetTickCount();
    if (m_nPeriodStart == 0 || now - m_nPeriodStart > m_nPeriod) {
        PickNextRotation();
        // Set even if no rotation could be picked, so the next attempt waits a full period.
        m_nPeriodStart = now;
    }
}

void ZBhvMeshRotate::Serialize(CArchive& ar)
{
    ZBehavior::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar.Flush();
    if (ar.IsStoring())
        ar << m_nPeriod;
    else
        ar >> m_nPeriod;
}
