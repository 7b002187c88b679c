// ZSurfaceDirect's class record and the scoped pixel lock.
#include "imaging/surfaces/ZSurfaceDirect.h"

// The guard locks in its constructor and unlocks in its destructor only if the lock gave memory,
// so failed locks are not unlocked and early returns stay balanced.
IMPLEMENT_DYNAMIC(ZSurfaceDirect, ZSurfaceDC)

ZSurfaceLockGuard::ZSurfaceLockGuard(ZSurfaceDirect* surface) : m_pSurface(surface)
{
    if (m_pSurface) {
        m_pResult = m_pSurface->LockPixels();
        m_bLocked = m_pResult != nullptr;
    }
}

ZSurfaceLockGuard::~ZSurfaceLockGuard()
{
    if (m_bLocked)
        m_pSurface->UnlockPixels();
}

ZPixi* ZSurfaceLockGuard::GetPixi() const { return m_bLocked ? m_pSurface->GetPixi() : nullptr; }
