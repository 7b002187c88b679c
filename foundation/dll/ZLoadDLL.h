// Run-time loading of DirectX modules: ZLoadDLL loads a named module quietly and lets derived
// loaders bind their entry points; ZLoadDDraw and ZLoadD3DRM are the process-wide loaders.
#pragma once

#include "platform/afx/CString.h"
#include "platform/base/Modules.h"
#include "platform/base/WinTypes.h"
#include "platform/directx/DDraw.h"

// The Direct3D retained-mode types its entry points name.
struct IDirect3DRM;
struct _D3DVECTOR;
struct _D3DRMQUATERNION;

typedef HRESULT (*TKX_Direct3DRMCreateProc)(IDirect3DRM** out);
typedef _D3DVECTOR* (*TKX_D3DRMVectorRandomProc)(_D3DVECTOR* out);
typedef _D3DRMQUATERNION* (*TKX_D3DRMQuaternionFromRotationProc)(_D3DRMQUATERNION* out, _D3DVECTOR* axis, float theta);

class ZLoadDLL {
public:
    // An empty name is logged and still makes the object.
    explicit ZLoadDLL(const char* name);
    virtual ~ZLoadDLL();
    ZLoadDLL(const ZLoadDLL&) = delete;
    ZLoadDLL& operator=(const ZLoadDLL&) = delete;

    // 1 when the module is held and its entry points bound; a failed bind frees it again.
    int LoadLibrary();
    void ReleaseLibrary();
    HMODULE GetModule() const { return m_hModule; }
    const CString& GetName() const { return m_name; }

protected:
    // Resolves the derived loader's entry points in the held module; non-zero when usable.
    virtual int BindEntryPoints() = 0;
    template <class F>
    F Proc(const char* name) const
    {
        return tkx::modules::ProcAs<F>(::GetProcAddress(m_hModule, name));
    }

    CString m_name;
    HMODULE m_hModule = nullptr;
};

class ZLoadDDraw : public ZLoadDLL {
public:
    ZLoadDDraw() : ZLoadDLL("DDRAW.DLL") {}
    // Made and loaded on first use; the caller checks LoadLibrary itself.
    static ZLoadDDraw* GetInstance();
    static void ReleaseInstance();

    TKX_DirectDrawCreateProc DirectDrawCreate = nullptr;
    TKX_DirectDrawEnumerateAProc DirectDrawEnumerateA = nullptr;
    TKX_DirectDrawEnumerateExAProc DirectDrawEnumerateExA = nullptr;  // optional

protected:
    int BindEntryPoints() override;
};

class ZLoadD3DRM : public ZLoadDLL {
public:
    ZLoadD3DRM() : ZLoadDLL("D3DRM.DLL") {}
    // Made on first use, not loaded: the Direct3D driver loads it when it starts.
    static ZLoadD3DRM* GetInstance();
    static void ReleaseInstance();

    TKX_Direct3DRMCreateProc Direct3DRMCreate = nullptr;
    TKX_D3DRMVectorRandomProc D3DRMVectorRandom = nullptr;
    TKX_D3DRMQuaternionFromRotationProc D3DRMQuaternionFromRotation = nullptr;  // optional

protected:
    int BindEntryPoints() override;
};
