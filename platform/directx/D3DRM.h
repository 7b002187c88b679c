// Direct3D and Direct3D retained mode as the library sees them: values, vectors, quaternions,
// the constants and result codes, the driver enumeration of the DirectDraw object, and the
// retained-mode interfaces (frames, lights, mesh builders, devices, viewports, animations).
#pragma once

#include "platform/directx/DDraw.h"

typedef float D3DVALUE;
typedef DWORD D3DCOLOR;  // 0xAARRGGBB

typedef struct _D3DVECTOR {
    D3DVALUE x, y, z;
} D3DVECTOR;

// A rotation as a quaternion: scalar part s, vector part v.
typedef struct _D3DRMQUATERNION {
    D3DVALUE s;
    D3DVECTOR v;
} D3DRMQUATERNION;

// Retained-mode result codes (our own numbers in DirectDraw's facility).
#define D3DRM_OK DD_OK
#define D3DRMERR_BADOBJECT TKX_DDHRESULT(781)
#define D3DRMERR_BADTYPE TKX_DDHRESULT(782)
#define D3DRMERR_BADALLOC TKX_DDHRESULT(783)
#define D3DRMERR_NOTFOUND TKX_DDHRESULT(785)
#define D3DRMERR_BADFILE TKX_DDHRESULT(787)
#define D3DRMERR_BADVALUE TKX_DDHRESULT(789)
#define D3DRMERR_BADDEVICE TKX_DDHRESULT(791)
#define D3DRMERR_FILENOTFOUND TKX_DDHRESULT(797)
#define D3DRMERR_NOTCREATEDFROMDDS TKX_DDHRESULT(801)

// Colour models and the render depths a driver offers.
#define D3DCOLOR_MONO 1u
#define D3DCOLOR_RGB 2u
#define DDBD_1 0x4000u
#define DDBD_2 0x2000u
#define DDBD_4 0x1000u
#define DDBD_8 0x0800u
#define DDBD_16 0x0400u
#define DDBD_24 0x0200u
#define DDBD_32 0x0100u

// What a driver describes of itself; a description whose colour model is 0 is not the one
// that applies (hardware drivers fill the hardware one, software drivers the software one).
struct D3DDEVICEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dcmColorModel;
    DWORD dwDevCaps;
    DWORD dwDeviceRenderBitDepth;   // DDBD_ flags
    DWORD dwDeviceZBufferBitDepth;  // DDBD_ flags
};

#define D3DENUMRET_CANCEL 0
#define D3DENUMRET_OK 1
typedef HRESULT (*LPD3DENUMDEVICESCALLBACK)(GUID* guid, LPSTR description, LPSTR name, D3DDEVICEDESC* hardware,
                                            D3DDEVICEDESC* software, LPVOID context);

// Light kinds; this retained mode lights with ambient and directional lights only.
enum D3DRMLIGHTTYPE {
    D3DRMLIGHT_AMBIENT = 0,
    D3DRMLIGHT_POINT = 1,
    D3DRMLIGHT_SPOT = 2,
    D3DRMLIGHT_DIRECTIONAL = 3,
    D3DRMLIGHT_PARALLELPOINT = 4
};

// Render quality: shade mode | lighting | fill mode. Faces are always drawn flat and solid;
// the quality is kept for the caller.
typedef DWORD D3DRMRENDERQUALITY;
#define D3DRMSHADE_FLAT 0x00u
#define D3DRMSHADE_GOURAUD 0x01u
#define D3DRMLIGHT_OFF 0x00u
#define D3DRMLIGHT_ON 0x08u
#define D3DRMFILL_SOLID 0x80u
#define D3DRMRENDER_FLAT (D3DRMSHADE_FLAT | D3DRMLIGHT_ON | D3DRMFILL_SOLID)
#define D3DRMRENDER_GOURAUD (D3DRMSHADE_GOURAUD | D3DRMLIGHT_ON | D3DRMFILL_SOLID)

// Where a mesh builder loads from (one of the first four) and which object it takes.
#define D3DRMLOAD_FROMFILE 0x00u
#define D3DRMLOAD_FROMRESOURCE 0x01u
#define D3DRMLOAD_FROMMEMORY 0x02u
#define D3DRMLOAD_FROMSTREAM 0x04u
#define D3DRMLOAD_FROMURL 0x08u
#define D3DRMLOAD_BYNAME 0x10u
#define D3DRMLOAD_BYPOSITION 0x20u
#define D3DRMLOAD_BYGUID 0x40u
#define D3DRMLOAD_FIRST 0x80u

struct D3DRMLOADMEMORY {
    LPVOID lpMemory;
    DWORD dSize;
};
typedef HRESULT (*D3DRMLOADTEXTURECALLBACK)(char* name, void* arg, void** texture);

// Animation options and key channels.
#define D3DRMANIMATION_OPEN 0x01u
#define D3DRMANIMATION_CLOSED 0x02u
#define D3DRMANIMATION_LINEARPOSITION 0x04u
#define D3DRMANIMATION_SPLINEPOSITION 0x08u
#define D3DRMANIMATION_SCALEANDROTATION 0x10u
#define D3DRMANIMATION_POSITION 0x20u
#define D3DRMANIMATION_ROTATEKEY 0u
#define D3DRMANIMATION_SCALEKEY 1u
#define D3DRMANIMATION_POSITIONKEY 2u

extern const IID IID_IDirect3D;
extern const IID IID_IDirect3DRM;
extern const IID IID_IDirect3DRMFrame;
extern const IID IID_IDirect3DRMLight;
extern const IID IID_IDirect3DRMMeshBuilder;
extern const IID IID_IDirect3DRMDevice;
extern const IID IID_IDirect3DRMViewport;
extern const IID IID_IDirect3DRMAnimation;
// The software driver every depth renders with.
extern const GUID IID_D3DSoftwareRGBDriver;

// Asked of the DirectDraw object (QueryInterface): the drivers that can render on its surfaces.
struct IDirect3D : IUnknown {
    virtual HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, LPVOID context) = 0;
};

struct IDirect3DRMLight : IUnknown {
    virtual HRESULT SetColorRGB(D3DVALUE red, D3DVALUE green, D3DVALUE blue) = 0;
    virtual HRESULT SetColor(D3DCOLOR colour) = 0;
    // 0xFFRRGGBB, each channel rounded to 8 bits.
    virtual D3DCOLOR GetColor() = 0;
    virtual D3DRMLIGHTTYPE GetType() = 0;
};

struct IDirect3DRMMeshBuilder : IUnknown {
    // `source` is a file name (FROMFILE) or a D3DRMLOADMEMORY (FROMMEMORY); the mesh read
    // replaces the builder's. Other sources: D3DRMERR_BADVALUE.
    virtual HRESULT Load(LPVOID source, LPVOID objectName, DWORD flags, D3DRMLOADTEXTURECALLBACK callback,
                         LPVOID arg) = 0;
    virtual HRESULT Scale(D3DVALUE sx, D3DVALUE sy, D3DVALUE sz) = 0;
    virtual int GetVertexCount() = 0;
    virtual int GetFaceCount() = 0;      // faces as loaded
    virtual int GetTriangleCount() = 0;  // after fanning
    virtual HRESULT GetVertex(DWORD index, D3DVECTOR* out) = 0;
    // The colour of a face (0xFFRRGGBB).
    virtual HRESULT GetFaceColor(DWORD index, D3DCOLOR* out) = 0;
};

// Every position, orientation, rotation and scale call names a reference frame: the parent,
// null for the world (the root of the frame's tree), or any other frame, through which the
// values are composed. Scale is relative to the parent only (others: D3DRMERR_BADVALUE).
struct IDirect3DRMFrame : IUnknown {
    // Children, lights and visuals are held by reference; a child moved here leaves its
    // former parent. A frame cannot become a child of itself or of one of its children.
    virtual HRESULT AddChild(IDirect3DRMFrame* child) = 0;
    virtual HRESULT DeleteChild(IDirect3DRMFrame* child) = 0;
    virtual HRESULT GetParent(IDirect3DRMFrame** out) = 0;
    virtual HRESULT AddLight(IDirect3DRMLight* light) = 0;
    virtual HRESULT DeleteLight(IDirect3DRMLight* light) = 0;
    // Mesh builders only.
    virtual HRESULT AddVisual(IUnknown* visual) = 0;
    virtual HRESULT DeleteVisual(IUnknown* visual) = 0;
    virtual HRESULT SetPosition(IDirect3DRMFrame* reference, D3DVALUE x, D3DVALUE y, D3DVALUE z) = 0;
    virtual HRESULT GetPosition(IDirect3DRMFrame* reference, D3DVECTOR* out) = 0;
    // The frame's z axis looks along `direction`, its y axis as near `up` as it can.
    virtual HRESULT SetOrientation(IDirect3DRMFrame* reference, D3DVALUE dx, D3DVALUE dy, D3DVALUE dz, D3DVALUE ux,
                                   D3DVALUE uy, D3DVALUE uz) = 0;
    virtual HRESULT GetOrientation(IDirect3DRMFrame* reference, D3DVECTOR* direction, D3DVECTOR* up) = 0;
    // A spin of `theta` radians about the axis on every Move(1.0).
    virtual HRESULT SetRotation(IDirect3DRMFrame* reference, D3DVALUE x, D3DVALUE y, D3DVALUE z, D3DVALUE theta) = 0;
    virtual HRESULT GetRotation(IDirect3DRMFrame* reference, D3DVECTOR* axis, D3DVALUE* theta) = 0;
    virtual HRESULT SetScale(IDirect3DRMFrame* reference, D3DVALUE sx, D3DVALUE sy, D3DVALUE sz) = 0;
    virtual HRESULT GetScale(IDirect3DRMFrame* reference, D3DVECTOR* out) = 0;
    // Applies each frame's spin, times delta, to this frame and everything below it.
    virtual HRESULT Move(D3DVALUE delta) = 0;
    virtual int GetChildCount() = 0;
    virtual int GetLightCount() = 0;
    virtual int GetVisualCount() = 0;
};

// Renders into a DirectDraw surface (locked while rendering; an attached Z-buffer is used).
// Buffer count, quality, shades and dither are kept and answered, not used.
struct IDirect3DRMDevice : IUnknown {
    virtual HRESULT SetBufferCount(DWORD count) = 0;
    virtual DWORD GetBufferCount() = 0;
    virtual HRESULT SetQuality(D3DRMRENDERQUALITY quality) = 0;
    virtual D3DRMRENDERQUALITY GetQuality() = 0;
    virtual HRESULT SetShades(DWORD shades) = 0;
    virtual DWORD GetShades() = 0;
    virtual HRESULT SetDither(BOOL dither) = 0;
    virtual BOOL GetDither() = 0;
    virtual DWORD GetWidth() = 0;
    virtual DWORD GetHeight() = 0;
    // Shows what was rendered: nothing to do on a surface; a clipper's device copies its
    // picture into the clipper's window.
    virtual HRESULT Update() = 0;
    virtual BOOL HasZBuffer() = 0;
};

// A camera's view into a rectangle of a device.
struct IDirect3DRMViewport : IUnknown {
    // Black pixels and the farthest depth in the rectangle.
    virtual HRESULT Clear() = 0;
    // Draws the meshes of the frame's tree, lit by the lights of that tree.
    virtual HRESULT Render(IDirect3DRMFrame* scene) = 0;
};

struct IDirect3DRMAnimation : IUnknown {
    virtual HRESULT SetOptions(DWORD options) = 0;
    virtual DWORD GetOptions() = 0;
    virtual HRESULT SetFrame(IDirect3DRMFrame* frame) = 0;
    virtual HRESULT AddPositionKey(D3DVALUE time, D3DVALUE x, D3DVALUE y, D3DVALUE z) = 0;
    virtual HRESULT AddScaleKey(D3DVALUE time, D3DVALUE x, D3DVALUE y, D3DVALUE z) = 0;
    virtual HRESULT AddRotateKey(D3DVALUE time, D3DRMQUATERNION* rotation) = 0;
    // Puts the bound frame where the keys say at that time, relative to its parent.
    virtual HRESULT SetTime(D3DVALUE time) = 0;
    // Keys of one channel (D3DRMANIMATION_ROTATEKEY, SCALEKEY, POSITIONKEY), in time order;
    // position and scale keys are given in the vector part.
    virtual int GetKeyCount(DWORD channel) = 0;
    virtual HRESULT GetKey(DWORD channel, DWORD index, D3DVALUE* time, D3DRMQUATERNION* value) = 0;
};

struct IDirect3DRM : IUnknown {
    virtual HRESULT CreateFrame(IDirect3DRMFrame* parent, IDirect3DRMFrame** out) = 0;
    virtual HRESULT CreateMeshBuilder(IDirect3DRMMeshBuilder** out) = 0;
    virtual HRESULT CreateLightRGB(D3DRMLIGHTTYPE type, D3DVALUE red, D3DVALUE green, D3DVALUE blue,
                                   IDirect3DRMLight** out) = 0;
    virtual HRESULT CreateAnimation(IDirect3DRMAnimation** out) = 0;
    // `driver`: null or one that the DirectDraw object enumerates. Surfaces of 16, 24 and 32
    // bits; an attached Z-buffer is used.
    virtual HRESULT CreateDeviceFromSurface(GUID* driver, IDirectDraw* directDraw, IDirectDrawSurface* surface,
                                            IDirect3DRMDevice** out) = 0;
    // A device with a picture of its own (and a 16-bit Z-buffer) shown in the clipper's window.
    virtual HRESULT CreateDeviceFromClipper(IDirectDrawClipper* clipper, GUID* driver, int width, int height,
                                            IDirect3DRMDevice** out) = 0;
    virtual HRESULT CreateViewport(IDirect3DRMDevice* device, IDirect3DRMFrame* camera, DWORD x, DWORD y, DWORD width,
                                   DWORD height, IDirect3DRMViewport** out) = 0;
    virtual HRESULT SetDefaultTextureColors(DWORD colours) = 0;
    virtual HRESULT SetDefaultTextureShades(DWORD shades) = 0;
    virtual DWORD GetDefaultTextureColors() = 0;
    virtual DWORD GetDefaultTextureShades() = 0;
};

// The module's entry points; the types the loader names.
typedef HRESULT (*TKX_Direct3DRMCreateProc)(IDirect3DRM** out);
typedef D3DVECTOR* (*TKX_D3DRMVectorRandomProc)(D3DVECTOR* out);
typedef D3DRMQUATERNION* (*TKX_D3DRMQuaternionFromRotationProc)(D3DRMQUATERNION* out, D3DVECTOR* axis,
                                                                 D3DVALUE theta);
