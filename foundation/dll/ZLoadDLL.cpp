// The quiet module loader and the DirectDraw and Direct3D retained-mode loaders.
#include "foundation/dll/ZLoadDLL.h"

#include "foundation/log/TKXLog.h"
#include "platform/base/WinBase.h"

namespace {
// Loads a named module and lets the derived loader look up its entry points, giving the module
// back when a required one is missing. Binding comes after the handle is stored, because the
// lookups go through it. The two pointers below own the shared loaders, from the first GetInstance
// until ReleaseInstance.
ZLoadDDraw* g_ddraw = nullptr;
ZLoadD3DRM* g_d3drm = nullptr;
}  // namespace

ZLoadDLL::ZLoadDLL(const char* name) : m_name(name ? name : "")
{
    if (m_name.IsEmpty())
        TKX_LogError(0, &TKX_LOG_TKX, "ZLoadDLL::ZLoadDLL(): Invalid DLL name supplied to constructor.\n");
}

ZLoadDLL::~ZLoadDLL() { ReleaseLibrary(); }

int ZLoadDLL::LoadLibrary()
{
    // Both loaders below release the module when binding fails, so a held module is already bound
    // and a repeated call does no work.
    if (m_hModule)
        return 1;
    // No system error box for a missing module.
    UINT previous = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    m_hModule = ::LoadLibraryA(m_name);
    // Put back before the result is examined, so success and failure both leave the error mode as
    // it was.
    SetErrorMode(previous);
    if (!m_hModule) {
        TKX_LogError(0, &TKX_LOG_TKX, "ZLoadDLL::LoadLibrary(): Can't load library '%s'.\n", static_cast<const char*>(m_name));
        return 0;
    }
    return BindEntryPoints() ? 1 : 0;
}

void ZLoadDLL::ReleaseLibrary()
{
    if (!m_hModule)
        return;
    FreeLibrary(m_hModule);
    m_hModule = nullptr;
    TKX_LogMsg(1, &TKX_LOG_TKX, "ZLoadDLL::ReleaseLibrary: Released '%s' DLL.\n", static_cast<const char*>(m_name));
}

int ZLoadDDraw::BindEntryPoints()
{
    DirectDrawCreate = Proc<TKX_DirectDrawCreateProc>("DirectDrawCreate");
    DirectDrawEnumerateA = Proc<TKX_DirectDrawEnumerateAProc>("DirectDrawEnumerateA");
    // Left out of the check below, so it may stay null after a successful load.
    DirectDrawEnumerateExA = Proc<TKX_DirectDrawEnumerateExAProc>("DirectDrawEnumerateExA");
    if (!DirectDrawCreate || !DirectDrawEnumerateA) {
        // Also clears the handle; otherwise the next LoadLibrary would return 1 with a required
        // entry point missing.
        ReleaseLibrary();
        return 0;
    }
    return 1;
}

ZLoadDDraw* ZLoadDDraw::GetInstance()
{
    if (!g_ddraw) {
        g_ddraw = new ZLoadDDraw;
        // The result is not passed on: the instance is kept after a failed load, and later calls
        // return it without trying again.
        g_ddraw->LoadLibrary();
    }
    return g_ddraw;
}

void ZLoadDDraw::ReleaseInstance()
{
    delete g_ddraw;
    g_ddraw = nullptr;
}

int ZLoadD3DRM::BindEntryPoints()
{
    Direct3DRMCreate = Proc<TKX_Direct3DRMCreateProc>("Direct3DRMCreate");
    D3DRMVectorRandom = Proc<TKX_D3DRMVectorRandomProc>("D3DRMVectorRandom");
    D3DRMQuaternionFromRotation = Proc<TKX_D3DRMQuaternionFromRotationProc>("D3DRMQuaternionFromRotation");
    if (!Direct3DRMCreate || !D3DRMVectorRandom) {
        ReleaseLibrary();
        return 0;
    }
    return 1;
}

ZLoadD3DRM* ZLoadD3DRM::GetInstance()
{
    if (!g_d3drm)
        g_d3drm = new ZLoadD3DRM;
    return g_d3drm;
}

void ZLoadD3DRM::ReleaseInstance()
{
    delete g_d3drm;
    g_d3drm = nullptr;
}
