// ZD3DMesh: the lights, spin and mesh of the scene, the mesh loading, record and customization.
#include "framework/d3d/ZD3DMesh.h"

#include <new>

#include "foundation/core/TKXRuntime.h"
#include "framework/d3d/ZD3D.h"
#include "framework/forms/ZCustomizeForm.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"

// Fills the scene prepared by the device base with two lights and one scaled mesh, and can set it
// spinning. The base's start calls InitScene once the scene and model frame exist; that adds the
// lights, sets the spin and has LoadMesh build what the model frame then shows. LoadMesh reads a
// named file or, when the name is empty, data found through the star spec. The light and mesh
// builder are held in members until ReleaseScene, which drops them before the base releases the
// rest. Scales and the rotate flag are used only during this set-up, so later changes wait for the
// next one.
IMPLEMENT_SERIAL(ZD3DMesh, ZD3DDevice, VERSIONABLE_SCHEMA | 0)

namespace {

template <class T>
void ReleaseHeld(T*& pointer)
{
    if (pointer)
        pointer->Release();
    pointer = nullptr;
}

}  // namespace

ZD3DMesh::ZD3DMesh() = default;

// Drops the light and mesh builder; the base destructor then calls its own ReleaseScene, which
// finds its pointers already null.
ZD3DMesh::~ZD3DMesh() { ZD3DMesh::ReleaseScene(); }

BOOL ZD3DMesh::InitScene()
{
    ZD3D* d3d = ZD3D::Instance();
    IDirect3DRM* rm = d3d ? d3d->GetRetainedMode() : nullptr;
    if (!rm || !m_pScene || !m_pModelFrame)
        return FALSE;
    IDirect3DRMFrame* lightFrame = nullptr;
    IDirect3DRMLight* directional = nullptr;
    IDirect3DRMLight* ambient = nullptr;
    // Releases whichever of the three locals were made so far; those still null are passed over.
    auto fail = [&] {
        ReleaseHeld(lightFrame);
        ReleaseHeld(directional);
        ReleaseHeld(ambient);
        return FALSE;
    };
    if (rm->CreateFrame(m_pScene, &lightFrame) != 0 || lightFrame->SetPosition(m_pScene, 2, 0, 22) != 0)
        return fail();
    // Directional 0.9 and ambient 0.1 add up to 1.0 per channel on a surface facing the light.
    if (rm->CreateLightRGB(D3DRMLIGHT_DIRECTIONAL, 0.9f, 0.9f, 0.9f, &directional) != 0 ||
        lightFrame->AddLight(directional) != 0)
        return fail();
    if (rm->CreateLightRGB(D3DRMLIGHT_AMBIENT, 0.1f, 0.1f, 0.1f, &ambient) != 0 || m_pScene->AddLight(ambient) != 0)
        return fail();
    ReleaseHeld(m_pLight);
    m_pLight = directional;
    // The member takes a reference of its own, because the local one is released just below. The
    // frames keep the lights and the light frame alive in the scene.
    m_pLight->AddRef();
    ReleaseHeld(lightFrame);
    ReleaseHeld(directional);
    ReleaseHeld(ambient);
    // Spins about the y axis by 0.1 radian per scene step; with one step a tick, a full turn takes
    // about 63 ticks.
    if (m_bRotate && m_pModelFrame->SetRotation(m_pScene, 0, 0.5f, 0, 0.1f) != 0)
        return FALSE;
    if (!LoadMesh())
        return FALSE;
    return m_pModelFrame->AddVisual(m_pMeshBuilder) == 0;
}

// Starts by dropping the earlier builder, so it can be called again. On failure an unloaded
// builder may stay in the member until the next call or ReleaseScene.
BOOL ZD3DMesh::LoadMesh()
{
    ZD3D* d3d = ZD3D::Instance();
    IDirect3DRM* rm = d3d ? d3d->GetRetainedMode() : nullptr;
    ReleaseHeld(m_pMeshBuilder);
    if (!rm || rm->CreateMeshBuilder(&m_pMeshBuilder) != 0 || !m_pMeshBuilder) {
        m_pMeshBuilder = nullptr;
        return FALSE;
    }
    HRESULT hr = E_FAIL;
    if (!m_strFileName.IsEmpty()) {
        // The file name wins over the spec whenever it is not empty, and a failed load does not
        // fall back to the spec.
        hr = m_pMeshBuilder->Load(const_cast<char*>(static_cast<LPCSTR>(m_strFileName)), nullptr,
                                  D3DRMLOAD_FROMFILE | D3DRMLOAD_FIRST, nullptr, nullptr);
    } else {
        DWORD size = 0;
        BYTE* data = nullptr;
        // The spec's star file is looked for among the form's sources unless it names a registry.
        ZStarSpec spec(m_meshSpec);
        // Set on the local copy, so the stored spec keeps its empty registry and is saved that
        // way.
        if (!spec.m_pRegistry)
            spec.m_pRegistry = GetSource();
        // A spec that names nothing loadable is a mesh that is not there.
        try {
            data = spec.Load(&size);
        } catch (CException* e) {
            // The exception ends here and becomes a plain FALSE through the null data below.
            e->Delete();
            data = nullptr;
        }
        if (!data)
            return FALSE;
        D3DRMLOADMEMORY memory = {data, size};
        hr = m_pMeshBuilder->Load(&memory, nullptr, D3DRMLOAD_FROMMEMORY | D3DRMLOAD_FIRST, nullptr, nullptr);
        // Load has finished reading the buffer by now, and freeing it before the result is checked
        // covers success and failure alike.
        delete[] data;
    }
    if (hr != 0)
        return FALSE;
    // Scaling changes the loaded vertices, so it has to follow the load; factors of 1 leave the
    // mesh as it was.
    return m_pMeshBuilder->Scale(m_fScaleX, m_fScaleY, m_fScaleZ) == 0;
}

void ZD3DMesh::ReleaseScene()
{
    ReleaseHeld(m_pLight);
    ReleaseHeld(m_pMeshBuilder);
    ZD3DDevice::ReleaseScene();
}

ZCustomizeForm* ZD3DMesh::CreateCustomization() { return new (std::nothrow) ZCustomizeD3DMesh; }

void ZD3DMesh::SaveCustomization(ZCustomizeForm* c)
{
    ZD3DDevice::SaveCustomization(c);
    // The base has stored its two flags by now; the scales and rotate flag are added only for a
    // mesh customization.
    if (c && c->IsKindOf(RUNTIME_CLASS(ZCustomizeD3DMesh))) {
        auto* m = static_cast<ZCustomizeD3DMesh*>(c);
        m->m_fValue1 = m_fScaleX;
        m->m_fValue2 = m_fScaleY;
        m->m_fValue3 = m_fScaleZ;
        m->m_dwWord = static_cast<DWORD>(m_bRotate);
    }
}

void ZD3DMesh::ApplyCustomization(ZCustomizeForm* c)
{
    ZD3DDevice::ApplyCustomization(c);
    if (c && c->IsKindOf(RUNTIME_CLASS(ZCustomizeD3DMesh))) {
        auto* m = static_cast<ZCustomizeD3DMesh*>(c);
        m_fScaleX = m->m_fValue1;
        m_fScaleY = m->m_fValue2;
        m_fScaleZ = m->m_fValue3;
        m_bRotate = static_cast<LONG>(m->m_dwWord);
    }
}

void ZD3DMesh::Serialize(CArchive& ar)
{
    ZD3DDevice::Serialize(ar);
    TKX_ArchiveVersion(ar, TKX_CURRENT_VERSION);
    ar.Flush();
    // The spec is stored even when a file name is set, and it comes before that name in the
    // record.
    m_meshSpec.Serialize(ar);
    if (ar.IsStoring())
        ar << m_strFileName << m_fScaleX << m_fScaleY << m_fScaleZ << m_bRotate;
    else
        ar >> m_strFileName >> m_fScaleX >> m_fScaleY >> m_fScaleZ >> m_bRotate;
}
