// Inside the software retained mode: the COM base, frames, lights, mesh builders and the text
// mesh reader, shared by the objects and the renderer. Only platform/directx includes this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/directx/D3DRM.h"
#include "platform/directx/DirectX.h"
#include "platform/directx/SoftD3DMath.h"

namespace tkx::directx::detail {

void CountRetained(int delta);
// DirectDraw objects alive, for the DirectDraw leak count.
void CountObject(int delta);

// Reference counting and the live count for one retained-mode interface.
template <class I>
class Counted : public I {
public:
    Counted() { CountRetained(1); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~Counted() { CountRetained(-1); }
    HRESULT Answer(REFIID riid, const IID& own, void** out)
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, own))
            return E_NOINTERFACE;
        AddRef();
        *out = static_cast<I*>(this);
        return S_OK;
    }

private:
    ULONG m_refs = 1;
};

// ---- the text mesh format
//
// A mesh is plain text, read line by line; blank lines and lines beginning with ';' are skipped,
// fields are separated by spaces or tabs, numbers are decimal (floats in C form):
//
//   TKXMESH 1                     header: the word and the format version, 1
//   <vertex count> <face count>   each 1 to 1,000,000
//   x y z                         one line per vertex
//   n i1 i2 ... in [0xRRGGBB]     one line per face: n (3 to 256) vertex indices (from 0)
//                                 listed clockwise as seen from the face's front, and an
//                                 optional colour (white when absent)
//
// Nothing may follow the last face. Faces are fanned into triangles (i1 i2 i3, i1 i3 i4, ...).
struct Triangle {
    uint32_t a, b, c;
    DWORD colour;  // 0xRRGGBB
};
struct MeshData {
    std::vector<Vec> vertices;
    std::vector<Triangle> triangles;
    int faces = 0;
};
// False for anything that is not a whole mesh of the format; `out` is then left as it was.
bool ParseTextMesh(const char* data, size_t size, MeshData* out);

class Light : public Counted<IDirect3DRMLight> {
public:
    Light(D3DRMLIGHTTYPE type, double r, double g, double b) : m_type(type), m_colour{r, g, b} {}
    HRESULT QueryInterface(REFIID riid, void** out) override { return Answer(riid, IID_IDirect3DRMLight, out); }
    HRESULT SetColorRGB(D3DVALUE red, D3DVALUE green, D3DVALUE blue) override;
    HRESULT SetColor(D3DCOLOR colour) override;
    D3DCOLOR GetColor() override;
    D3DRMLIGHTTYPE GetType() override { return m_type; }
    const Vec& Colour() const { return m_colour; }

private:
    D3DRMLIGHTTYPE m_type;
    Vec m_colour;  // red, green, blue, 0 to 1
};

class MeshBuilder : public Counted<IDirect3DRMMeshBuilder> {
public:
    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        return Answer(riid, IID_IDirect3DRMMeshBuilder, out);
    }
    HRESULT Load(LPVOID source, LPVOID objectName, DWORD flags, D3DRMLOADTEXTURECALLBACK callback,
                 LPVOID arg) override;
    HRESULT Scale(D3DVALUE sx, D3DVALUE sy, D3DVALUE sz) override;
    int GetVertexCount() override { return static_cast<int>(m_mesh.vertices.size()); }
    int GetFaceCount() override { return m_mesh.faces; }
    int GetTriangleCount() override { return static_cast<int>(m_mesh.triangles.size()); }
    HRESULT GetVertex(DWORD index, D3DVECTOR* out) override;
    HRESULT GetFaceColor(DWORD index, D3DCOLOR* out) override;
    const MeshData& Mesh() const { return m_mesh; }
    static MeshBuilder* From(IUnknown* any);

private:
    MeshData m_mesh;
    std::vector<DWORD> m_faceColours;
};

class Frame : public Counted<IDirect3DRMFrame> {
public:
    Frame();
    HRESULT QueryInterface(REFIID riid, void** out) override { return Answer(riid, IID_IDirect3DRMFrame, out); }
    HRESULT AddChild(IDirect3DRMFrame* child) override;
    HRESULT DeleteChild(IDirect3DRMFrame* child) override;
    HRESULT GetParent(IDirect3DRMFrame** out) override;
    HRESULT AddLight(IDirect3DRMLight* light) override;
    HRESULT DeleteLight(IDirect3DRMLight* light) override;
    HRESULT AddVisual(IUnknown* visual) override;
    HRESULT DeleteVisual(IUnknown* visual) override;
    HRESULT SetPosition(IDirect3DRMFrame* reference, D3DVALUE x, D3DVALUE y, D3DVALUE z) override;
    HRESULT GetPosition(IDirect3DRMFrame* reference, D3DVECTOR* out) override;
    HRESULT SetOrientation(IDirect3DRMFrame* reference, D3DVALUE dx, D3DVALUE dy, D3DVALUE dz, D3DVALUE ux,
                           D3DVALUE uy, D3DVALUE uz) override;
    HRESULT GetOrientation(IDirect3DRMFrame* reference, D3DVECTOR* direction, D3DVECTOR* up) override;
    HRESULT SetRotation(IDirect3DRMFrame* reference, D3DVALUE x, D3DVALUE y, D3DVALUE z, D3DVALUE theta) override;
    HRESULT GetRotation(IDirect3DRMFrame* reference, D3DVECTOR* axis, D3DVALUE* theta) override;
    HRESULT SetScale(IDirect3DRMFrame* reference, D3DVALUE sx, D3DVALUE sy, D3DVALUE sz) override;
    HRESULT GetScale(IDirect3DRMFrame* reference, D3DVECTOR* out) override;
    HRESULT Move(D3DVALUE delta) override;
    int GetChildCount() override { return static_cast<int>(m_children.size()); }
    int GetLightCount() override { return static_cast<int>(m_lights.size()); }
    int GetVisualCount() override { return static_cast<int>(m_visuals.size()); }

    static Frame* From(IUnknown* any);
    // To the parent's space, and to the world's.
    Xform Local() const;
    Xform World() const;
    // Sets the transform relative to the parent straight from an animation.
    void SetLocal(const Vec& position, const Mat& rotation, const Vec& scale);
    const std::vector<Frame*>& Children() const { return m_children; }
    const std::vector<Light*>& Lights() const { return m_lights; }
    const std::vector<MeshBuilder*>& Visuals() const { return m_visuals; }

protected:
    ~Frame() override;

private:
    // The transform of the reference frame (identity for the world), and of the parent.
    static Xform Of(Frame* frame) { return frame ? frame->World() : Xform{}; }
    HRESULT Reference(IDirect3DRMFrame* reference, Xform* out) const;
    bool IsAncestorOf(const Frame* other) const;

    Frame* m_parent = nullptr;  // not held
    std::vector<Frame*> m_children;
    std::vector<Light*> m_lights;
    std::vector<MeshBuilder*> m_visuals;
    Vec m_position;
    Mat m_rotation;  // columns: the frame's x, y (up) and z (direction) axes in the parent
    Vec m_scale{1, 1, 1};
    Vec m_axis{0, 1, 0};  // spin axis, in the parent's space
    double m_theta = 0;
};

// Device and viewport construction (the renderer's file).
HRESULT MakeSurfaceDevice(GUID* driver, IDirectDraw* directDraw, IDirectDrawSurface* surface,
                          IDirect3DRMDevice** out);
HRESULT MakeClipperDevice(IDirectDrawClipper* clipper, GUID* driver, int width, int height, IDirect3DRMDevice** out);
HRESULT MakeViewport(IDirect3DRMDevice* device, IDirect3DRMFrame* camera, DWORD x, DWORD y, DWORD width,
                     DWORD height, IDirect3DRMViewport** out);
// The driver table: whether a driver may be used for a device of that depth.
bool DriverRenders(const GUID* driver, int bits);
// The IDirect3D interface of a DirectDraw object (which it holds).
HRESULT MakeDirect3D(IUnknown* directDraw, void** out);
// Registers "D3DRM.DLL" with the exports chosen; Install and Uninstall call these.
void RegisterRetainedMode();
void UnregisterRetainedMode();

}  // namespace tkx::directx::detail
