// ZD3DMesh: a 3-D form showing one mesh, loaded from a file or from star-file data, lit by a
// directional and an ambient light and optionally spinning.
#pragma once

#include "foundation/storage/ZStarSpec.h"
#include "framework/d3d/ZD3DDevice.h"

class ZD3DMesh : public ZD3DDevice {
    DECLARE_SERIAL(ZD3DMesh)
public:
    ZD3DMesh();
    ~ZD3DMesh() override;

    // The two lights, the spin, the mesh, and the model frame showing it.
    BOOL InitScene() override;
    // The light and the mesh builder, then the device's scene.
    void ReleaseScene() override;
    // A new mesh builder loaded from the file name, or from the spec's data when there is
    // none, then scaled.
    virtual BOOL LoadMesh();

    ZCustomizeForm* CreateCustomization() override;
    void SaveCustomization(ZCustomizeForm* customization) override;
    void ApplyCustomization(ZCustomizeForm* customization) override;
    // The device's record, the version word, the mesh spec in place, the file name, the three
    // scales and the rotate word.
    void Serialize(CArchive& ar) override;

    IDirect3DRMMeshBuilder* GetMeshBuilder() const { return m_pMeshBuilder; }
    IDirect3DRMLight* GetLight() const { return m_pLight; }

    CString m_strFileName;  // mesh file; empty: the mesh spec
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    float m_fScaleZ = 1.0f;
    LONG m_bRotate = 1;
    ZStarSpec m_meshSpec;  // where the mesh data lies when there is no file name

protected:
    IDirect3DRMMeshBuilder* m_pMeshBuilder = nullptr;
    IDirect3DRMLight* m_pLight = nullptr;  // the directional light
};
