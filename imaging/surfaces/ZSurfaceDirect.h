// ZSurfaceDirect: a surface whose pixel memory can be reached directly through a pixel-format
// descriptor while it is locked; ZSurfaceLockGuard keeps it locked for a scope.
#pragma once

#include "imaging/surfaces/ZSurfaceDC.h"

class ZPixi;

class ZSurfaceDirect : public ZSurfaceDC {
    DECLARE_DYNAMIC(ZSurfaceDirect)
public:
    ~ZSurfaceDirect() override = default;

    // The pixel memory; non-null means locked.
    virtual void* LockPixels() = 0;
    virtual void UnlockPixels() = 0;
    virtual ZPixi* GetPixi() = 0;

protected:
    ZSurfaceDirect() = default;
};

class ZSurfaceLockGuard {
public:
    explicit ZSurfaceLockGuard(ZSurfaceDirect* surface);
    ~ZSurfaceLockGuard();
    ZSurfaceLockGuard(const ZSurfaceLockGuard&) = delete;
    ZSurfaceLockGuard& operator=(const ZSurfaceLockGuard&) = delete;

    BOOL IsLocked() const { return m_bLocked; }
    // The surface's descriptor while locked, else null.
    ZPixi* GetPixi() const;

private:
    ZSurfaceDirect* m_pSurface;
    BOOL m_bLocked = FALSE;
    void* m_pResult = nullptr;
};
