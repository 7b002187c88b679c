// The software retained mode's objects: the retained-mode interface, frames with their
// transforms and spins, lights, mesh builders, animations, the driver enumeration of the
// DirectDraw object, and the module "D3DRM.DLL" with its exports.
#include "platform/directx/SoftD3DRM.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/base/Modules.h"
#include "platform/base/WinBase.h"

// Builds and ties together the scene objects behind the "D3DRM.DLL" exports. Direct3DRMCreate
// hands out the object that makes frames, lights, mesh builders and animations. Frames form a tree
// in which a parent holds references to its children, lights and visuals, while the link back up
// is a bare pointer cleared on removal. Placement comes either from the frame setters, from Move,
// which advances spins down the tree, or from an animation, which writes straight into its frame.
// One driver table serves both the enumeration and the depth check, and can be swapped at run
// time.
const IID IID_IDirect3D = TKX_MakeGuid(0x7A1D3D00, 0x5C2B, 0x4E71, 0x9A, 0x10, 0x54, 0x4B, 0x58, 0x33, 0x44, 0x01);
const IID IID_IDirect3DRM = TKX_MakeGuid(0x7A1D3D01, 0x5C2B, 0x4E71, 0x9A, 0x10, 0x54, 0x4B, 0x58, 0x33, 0x44, 0x01);
const IID IID_IDirect3DRMFrame =
    TKX_MakeGuid(0x7A1D3D02, 0x5C2B, 0x4E71, 0x9A, 0x10, 0x54, 0x4B, 0x58, 0x33, 0x44, 0x01);
const IID IID_IDirect3DRMLight =
    TKX_MakeGuid(0x7A1D3D03, 0x5C2B, 0x4E71, 0x9A, 0x10, 0x54, 0x4B, 0x58, 0x33, 0x44, 0x01);
const IID IID_IDirect3DRMMeshBuilder =
    TKX_MakeGuid(0x7A1D3D04, 0x5C2B, 0x4E71, 0x9A, 0x10, 0x54, 0x4B, 0x58, 0x33, 0x44, 0x01);
const IID IID_IDirect3DRMDevice =
    TKX_MakeGuid(0x7A1D3D05, 0x5C2B, 0x4E71, 0x9A, 0x10, 0x54, 0x4B, 0x58, 0x33, 0x44, 0x01);
const IID IID_IDirect3DRMViewport =
    TKX_MakeGuid(0x7A1D3D06, 0x5C2B, 0x4E71, 0x9A, 0x10, 0x54, 0x4B, 0x58, 0x33, 0x44, 0x01);
const IID IID_IDirect3DRMAnimation =
    TKX_MakeGuid(0x7A1D3D07, 0x5C2B, 0x4E71, 0x9A, 0x10, 0x54, 0x4B, 0x58, 0x33, 0x44, 0x01);
const GUID IID_D3DSoftwareRGBDriver =
    TKX_MakeGuid(0x7A1D3D80, 0x5C2B, 0x4E71, 0x9A, 0x10, 0x54, 0x4B, 0x58, 0x33, 0x44, 0x01);

namespace tkx::directx::detail {

namespace {

// Counted's constructor adds one and its destructor takes one away, so this falls back to zero
// once the last retained-mode object is destroyed.
std::atomic<int> g_retained{0};
// Read only when the module is registered; a change while registered therefore needs another
// registration, which SetRetainedModeExports does.
unsigned g_exports = kAllRetainedModeExports;
bool g_registered = false;

std::vector<Driver> DefaultDrivers()
{
    return {Driver{IID_D3DSoftwareRGBDriver, "Software RGB rasteriser", "RGB Emulation", false, D3DCOLOR_RGB,
                   DDBD_1 | DDBD_2 | DDBD_4 | DDBD_8 | DDBD_16 | DDBD_24 | DDBD_32}};
}
// Must stay below the definition of IID_D3DSoftwareRGBDriver: DefaultDrivers copies that GUID, and
// initialisation within one source file runs from top to bottom.
std::vector<Driver> g_drivers = DefaultDrivers();
// When set, EnumDevices fails before it calls back even once. The depth check in DriverRenders
// takes no notice of it.
bool g_enumFails = false;

// Turns bits per pixel into the flag used in Driver::renderDepths. A depth without a flag, such as
// 12, gives 0, which matches no driver in DriverRenders.
DWORD DepthFlag(int bits)
{
    switch (bits) {
    case 1: return DDBD_1;
    case 2: return DDBD_2;
    case 4: return DDBD_4;
    case 8: return DDBD_8;
    case 16: return DDBD_16;
    case 24: return DDBD_24;
    case 32: return DDBD_32;
    default: return 0;
    }
}

// Clamps, then rounds to nearest: 0.5 gives 127.5 and so 128, and 1.5 gives 255. A colour set from
// a byte comes back as the same byte, since c / 255 * 255 rounds to c.
BYTE ToByte(double v) { return static_cast<BYTE>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }
// The unused arguments default to 0, which is finite, so one helper checks from one to four
// values.
bool Finite(double a, double b = 0, double c = 0, double d = 0)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// ---- animation

class Animation : public Counted<IDirect3DRMAnimation> {
public:
    HRESULT QueryInterface(REFIID riid, void** out) override { return Answer(riid, IID_IDirect3DRMAnimation, out); }
    // Exactly one of open and closed must be given, so both together and neither are refused.
    // Linear and spline exclude each other but may both be absent. A refused value leaves the
    // earlier options in force.
    HRESULT SetOptions(DWORD options) override
    {
        const DWORD known = D3DRMANIMATION_OPEN | D3DRMANIMATION_CLOSED | D3DRMANIMATION_LINEARPOSITION |
                            D3DRMANIMATION_SPLINEPOSITION | D3DRMANIMATION_SCALEANDROTATION |
                            D3DRMANIMATION_POSITION;
        bool open = options & D3DRMANIMATION_OPEN, closed = options & D3DRMANIMATION_CLOSED;
        bool linear = options & D3DRMANIMATION_LINEARPOSITION, spline = options & D3DRMANIMATION_SPLINEPOSITION;
        if ((options & ~known) || open == closed || (linear && spline))
            return D3DRMERR_BADVALUE;
        m_options = options;
        return D3DRM_OK;
    }
    DWORD GetOptions() override { return m_options; }
    HRESULT SetFrame(IDirect3DRMFrame* frame) override
    {
        // A null frame detaches the animation; an object that is not one of this module's Frames
        // is refused, with the old frame kept.
        Frame* f = Frame::From(frame);
        if (frame && !f)
            return D3DRMERR_BADOBJECT;
        // The new frame is held before the old one is released. Setting the same frame again could
        // otherwise drop its last reference and leave m_frame pointing at a destroyed object.
        if (f)
            f->AddRef();
        if (m_frame)
            m_frame->Release();
        m_frame = f;
        return D3DRM_OK;
    }
    HRESULT AddPositionKey(D3DVALUE time, D3DVALUE x, D3DVALUE y, D3DVALUE z) override
    {
        // Positions and scales travel in the vector part with s at 0, so all three channels share
        // one key type and one interpolation.
        return Add(D3DRMANIMATION_POSITIONKEY, time, {0, {x, y, z}});
    }
    HRESULT AddScaleKey(D3DVALUE time, D3DVALUE x, D3DVALUE y, D3DVALUE z) override
    {
        return Add(D3DRMANIMATION_SCALEKEY, time, {0, {x, y, z}});
    }
    HRESULT AddRotateKey(D3DVALUE time, D3DRMQUATERNION* q) override
    {
        if (!q)
            return D3DRMERR_BADVALUE;
        // Rotation keys are stored at unit length, which QuaternionRotation relies on. The sum is
        // done in double so that large float components do not overflow when squared. A key given
        // as s = 2 with a zero vector is stored, and returned by GetKey, as s = 1.
        double l = std::sqrt(double(q->s) * q->s + double(q->v.x) * q->v.x + double(q->v.y) * q->v.y +
                             double(q->v.z) * q->v.z);
        if (!(l > 1e-12) || !std::isfinite(l))
            return D3DRMERR_BADVALUE;
        D3DRMQUATERNION n = {float(q->s / l), {float(q->v.x / l), float(q->v.y / l), float(q->v.z / l)}};
        return Add(D3DRMANIMATION_ROTATEKEY, time, n);
    }
    HRESULT SetTime(D3DVALUE time) override;
    int GetKeyCount(DWORD channel) override
    {
        // The channel constants index m_keys directly, so they must stay below 3. An unknown
        // channel counts as empty instead of failing.
        return channel < 3 ? static_cast<int>(m_keys[channel].size()) : 0;
    }
    HRESULT GetKey(DWORD channel, DWORD index, D3DVALUE* time, D3DRMQUATERNION* value) override
    {
        if (channel >= 3 || index >= m_keys[channel].size() || !time || !value)
            return D3DRMERR_BADVALUE;
        *time = m_keys[channel][index].time;
        *value = m_keys[channel][index].value;
        return D3DRM_OK;
    }

protected:
    ~Animation() override
    {
        if (m_frame)
            m_frame->Release();
    }

private:
    struct Key {
        float time;
        D3DRMQUATERNION value;
    };
    // Keys stay in time order; a key at a time already keyed replaces it.
    HRESULT Add(DWORD channel, float time, const D3DRMQUATERNION& value)
    {
        // Non-finite times must be kept out because a NaN would break the ordering that the binary
        // searches here and in At depend on. Finite takes four values, so the fifth is tested
        // alone.
        if (!Finite(time, value.s, value.v.x, value.v.y) || !std::isfinite(value.v.z))
            return D3DRMERR_BADVALUE;
        auto& keys = m_keys[channel];
        // Finds the first key not earlier than the new time, which is either the key to overwrite
        // or the place to insert before. With keys at 0 and 10, a key at 5 goes in front of 10 and
        // moves that one from index 1 to 2.
        auto at = std::lower_bound(keys.begin(), keys.end(), time, [](const Key& k, float t) { return k.time < t; });
        if (at != keys.end() && at->time == time)
            at->value = value;
        else
            keys.insert(at, Key{time, value});
        return D3DRM_OK;
    }
    // The channel's value at the time (clamped to its keys): linear, or normalised quaternion
    // interpolation along the shorter arc for rotations.
    D3DRMQUATERNION At(DWORD channel, double t) const
    {
        // The channel must have at least one key, as front and back are read unchecked; SetTime
        // tests for that before each call.
        const auto& keys = m_keys[channel];
        if (t <= keys.front().time)
            return keys.front().value;
        if (t >= keys.back().time)
            return keys.back().value;
        // Here t lies strictly between the first and last key, so the search can return neither
        // the beginning nor the end, and both neighbours exist. Key times are distinct, so the
        // division below cannot be by zero.
        auto next = std::upper_bound(keys.begin(), keys.end(), t, [](double v, const Key& k) { return v < k.time; });
        const Key& b = *next;
        const Key& a = *(next - 1);
        double u = (t - a.time) / (double(b.time) - a.time);
        double sign = 1;
        if (channel == D3DRMANIMATION_ROTATEKEY) {
            // A quaternion and its negative stand for the same rotation. A negative dot product
            // means the stored pair would go the long way round, so the later key is negated while
            // mixing.
            double dot = double(a.value.s) * b.value.s + double(a.value.v.x) * b.value.v.x +
                         double(a.value.v.y) * b.value.v.y + double(a.value.v.z) * b.value.v.z;
            if (dot < 0)
                sign = -1;
        }
        // A straight blend: from 0 at time 0 to 10 at time 4, time 1 gives u = 0.25 and the value
        // 2.5.
        auto mix = [&](float p, float q) { return p + (sign * q - p) * u; };
        double s = mix(a.value.s, b.value.s), x = mix(a.value.v.x, b.value.v.x), y = mix(a.value.v.y, b.value.v.y),
               z = mix(a.value.v.z, b.value.v.z);
        if (channel == D3DRMANIMATION_ROTATEKEY) {
            // Blending two unit quaternions gives one shorter than 1, so it is brought back to
            // unit length. If almost nothing is left to divide by, the earlier key stands in.
            double l = std::sqrt(s * s + x * x + y * y + z * z);
            if (l > 1e-12) {
                s /= l;
                x /= l;
                y /= l;
                z /= l;
            } else {
                return a.value;
            }
        }
        return {float(s), {float(x), float(y), float(z)}};
    }

    // Scale and rotation are off by default: their keys can be added, but SetTime ignores them
    // until SetOptions turns D3DRMANIMATION_SCALEANDROTATION on.
    DWORD m_options = D3DRMANIMATION_CLOSED | D3DRMANIMATION_LINEARPOSITION | D3DRMANIMATION_POSITION;
    Frame* m_frame = nullptr;
    std::vector<Key> m_keys[3];
};

// Takes the frame's present local transform apart, replaces the parts that are both enabled and
// keyed, and writes the whole back. Parts without keys so keep what the frame had.
HRESULT Animation::SetTime(D3DVALUE time)
{
    if (!m_frame)
        return D3DRMERR_BADOBJECT;
    if (!std::isfinite(time))
        return D3DRMERR_BADVALUE;
    double t = time;
    if (m_options & D3DRMANIMATION_CLOSED) {
        // A closed animation runs round: the time wraps at the last key of any channel.
        double last = 0;
        for (const auto& keys : m_keys)
            if (!keys.empty())
                last = std::max(last, double(keys.back().time));
        if (last > 0) {
            // With the last key at 10, time 12 plays as 2 and 10 itself as 0. fmod keeps the sign
            // of its first argument, so -3 stays -3 and needs the addition below to become 7.
            t = std::fmod(t, last);
            if (t < 0)
                t += last;
        }
    }
    Xform local = m_frame->Local();
    Vec position = local.t, scale;
    Mat rotation;
    // Local multiplies each rotation column by one scale factor, so the column's length gives the
    // scale and the column divided by it the axis. A column (0, 3, 0) splits into scale 3 and axis
    // (0, 1, 0).
    for (int j = 0; j < 3; ++j) {
        Vec c = local.a.Column(j);
        double l = Length(c);
        (j == 0 ? scale.x : j == 1 ? scale.y : scale.z) = l;
        rotation.SetColumn(j, l > 0 ? c * (1.0 / l) : c);
    }
    if ((m_options & D3DRMANIMATION_POSITION) && !m_keys[D3DRMANIMATION_POSITIONKEY].empty())
        position = Vec::From(At(D3DRMANIMATION_POSITIONKEY, t).v);
    if (m_options & D3DRMANIMATION_SCALEANDROTATION) {
        if (!m_keys[D3DRMANIMATION_ROTATEKEY].empty()) {
            D3DRMQUATERNION q = At(D3DRMANIMATION_ROTATEKEY, t);
            rotation = QuaternionRotation(q.s, q.v.x, q.v.y, q.v.z);
        }
        if (!m_keys[D3DRMANIMATION_SCALEKEY].empty()) {
            scale = Vec::From(At(D3DRMANIMATION_SCALEKEY, t).v);
            // Keys of opposite sign can pass through zero: halfway between -1 and 1 the scale is
            // 0, which would flatten the frame and leave its transform without an inverse.
            // Returning before SetLocal leaves the frame as it was.
            if (scale.x == 0 || scale.y == 0 || scale.z == 0)
                return D3DRMERR_BADVALUE;
        }
    }
    m_frame->SetLocal(position, rotation, scale);
    return D3DRM_OK;
}

// ---- the retained mode

class RetainedMode : public Counted<IDirect3DRM> {
public:
    HRESULT QueryInterface(REFIID riid, void** out) override { return Answer(riid, IID_IDirect3DRM, out); }
    HRESULT CreateFrame(IDirect3DRMFrame* parent, IDirect3DRMFrame** out) override
    {
        if (!out)
            return D3DRMERR_BADVALUE;
        *out = nullptr;
        Frame* p = Frame::From(parent);
        if (parent && !p)
            return D3DRMERR_BADOBJECT;
        // A new frame starts with one reference, which goes to the caller. With a parent, AddChild
        // takes a second, so the frame stays in the tree after the caller releases its own.
        // AddChild cannot refuse here, as a fresh frame has no descendants.
        Frame* f = new Frame;
        if (p)
            p->AddChild(f);
        *out = f;
        return D3DRM_OK;
    }
    HRESULT CreateMeshBuilder(IDirect3DRMMeshBuilder** out) override
    {
        if (!out)
            return D3DRMERR_BADVALUE;
        *out = new MeshBuilder;
        return D3DRM_OK;
    }
    HRESULT CreateLightRGB(D3DRMLIGHTTYPE type, D3DVALUE r, D3DVALUE g, D3DVALUE b, IDirect3DRMLight** out) override
    {
        if (!out)
            return D3DRMERR_BADVALUE;
        *out = nullptr;
        // Other light types are turned away here, before the colour is checked, so a Light made
        // through this interface is either ambient or directional.
        if (type != D3DRMLIGHT_AMBIENT && type != D3DRMLIGHT_DIRECTIONAL)
            return D3DRMERR_BADTYPE;
        if (!Finite(r, g, b))
            return D3DRMERR_BADVALUE;
        *out = new Light(type, r, g, b);
        return D3DRM_OK;
    }
    HRESULT CreateAnimation(IDirect3DRMAnimation** out) override
    {
        if (!out)
            return D3DRMERR_BADVALUE;
        *out = new Animation;
        return D3DRM_OK;
    }
    HRESULT CreateDeviceFromSurface(GUID* driver, IDirectDraw* dd, IDirectDrawSurface* surface,
                                    IDirect3DRMDevice** out) override
    {
        return MakeSurfaceDevice(driver, dd, surface, out);
    }
    HRESULT CreateDeviceFromClipper(IDirectDrawClipper* clipper, GUID* driver, int width, int height,
                                    IDirect3DRMDevice** out) override
    {
        return MakeClipperDevice(clipper, driver, width, height, out);
    }
    HRESULT CreateViewport(IDirect3DRMDevice* device, IDirect3DRMFrame* camera, DWORD x, DWORD y, DWORD width,
                           DWORD height, IDirect3DRMViewport** out) override
    {
        return MakeViewport(device, camera, x, y, width, height, out);
    }
    HRESULT SetDefaultTextureColors(DWORD colours) override
    {
        m_textureColours = colours;
        return D3DRM_OK;
    }
    HRESULT SetDefaultTextureShades(DWORD shades) override
    {
        m_textureShades = shades;
        return D3DRM_OK;
    }
    DWORD GetDefaultTextureColors() override { return m_textureColours; }
    DWORD GetDefaultTextureShades() override { return m_textureShades; }

private:
    DWORD m_textureColours = 8, m_textureShades = 16;
};

// ---- the DirectDraw object's Direct3D interface

class Direct3D : public IDirect3D {
public:
    explicit Direct3D(IUnknown* owner) : m_owner(owner)
    {
        // Counted among the DirectDraw objects rather than the retained ones, because it belongs
        // to a DirectDraw object. The reference taken on the owner keeps that alive until this
        // interface is destroyed, so the owner must not be null.
        CountObject(1);
        m_owner->AddRef();
    }
    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (IsEqualGUID(riid, IID_IDirect3D)) {
            AddRef();
            *out = static_cast<IDirect3D*>(this);
            return S_OK;
        }
        // Everything but IID_IDirect3D, IUnknown included, is answered by the owner, so a caller
        // can get from here to the owner's other interfaces.
        return m_owner->QueryInterface(riid, out);
    }
    // Counted apart from the owner, which sees a single reference however many are held here.
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, LPVOID context) override
    {
        if (!callback)
            return DDERR_INVALIDPARAMS;
        if (g_enumFails)
            return E_FAIL;
        const std::vector<Driver> drivers = g_drivers;  // a callback may change the table
        for (const Driver& d : drivers) {
            D3DDEVICEDESC used{sizeof(D3DDEVICEDESC), 0, d.colorModel, 0, d.renderDepths, DDBD_16 | DDBD_24 | DDBD_32};
            D3DDEVICEDESC unused{sizeof(D3DDEVICEDESC), 0, 0, 0, 0, 0};
            // The callback takes pointers it could write through, so each driver gets fresh
            // copies. They last only until the next turn of the loop; a callback that wants to
            // keep a GUID or name must copy it.
            GUID guid = d.guid;
            std::string description = d.description, name = d.name;
            // The first description slot is for hardware and the second for software. The driver's
            // details go into its own slot, and the other gets a description with only its size
            // filled in.
            HRESULT go = callback(&guid, description.data(), name.data(), d.hardware ? &used : &unused,
                                  d.hardware ? &unused : &used, context);
            // Stopping early is still a success, so the caller sees DD_OK either way.
            if (go == D3DENUMRET_CANCEL)
                break;
        }
        return DD_OK;
    }

private:
    ~Direct3D()
    {
        m_owner->Release();
        CountObject(-1);
    }
    ULONG m_refs = 1;
    IUnknown* m_owner;
};

// ---- exports

HRESULT SoftDirect3DRMCreate(IDirect3DRM** out)
{
    if (!out)
        return D3DRMERR_BADVALUE;
    *out = new RetainedMode;
    return D3DRM_OK;
}

// A direction drawn uniformly from the unit sphere (through rand, so a seeded run repeats).
D3DVECTOR* SoftD3DRMVectorRandom(D3DVECTOR* out)
{
    if (!out)
        return nullptr;
    for (;;) {
        // The braces fix the order of the three rand calls as x, y, z, which a seeded run needs in
        // order to repeat.
        Vec v{std::rand() * 2.0 / RAND_MAX - 1, std::rand() * 2.0 / RAND_MAX - 1, std::rand() * 2.0 / RAND_MAX - 1};
        double l = Length(v);
        // Points outside the unit ball are drawn again; otherwise the cube's corners, such as (1,
        // 1, 1) at length 1.73, would make diagonal directions more likely. Points almost at the
        // centre are dropped too, as dividing by their length would be inaccurate.
        if (l > 1e-3 && l <= 1) {
            *out = (v * (1 / l)).ToD3D();
            return out;
        }
    }
}

// Uses the half angle: a quarter turn about y gives s = 0.707 and v = (0, 0.707, 0), which
// QuaternionRotation turns back into the same quarter turn. The axis may have any usable length.
// With a null axis the output is returned unwritten.
D3DRMQUATERNION* SoftD3DRMQuaternionFromRotation(D3DRMQUATERNION* out, D3DVECTOR* axis, D3DVALUE theta)
{
    if (!out || !axis)
        return out;
    Vec a = Vec::From(*axis);
    if (!Normalize(a))
        a = {};
    double half = theta / 2.0;
    out->s = float(std::cos(half));
    out->v = (a * std::sin(half)).ToD3D();
    return out;
}

}  // namespace

void CountRetained(int delta) { g_retained += delta; }

// ---- lights

HRESULT Light::SetColorRGB(D3DVALUE red, D3DVALUE green, D3DVALUE blue)
{
    if (!Finite(red, green, blue))
        return D3DRMERR_BADVALUE;
    // Stored as given, without clamping; GetColor limits each channel when it packs the bytes.
    m_colour = {red, green, blue};
    return D3DRM_OK;
}

HRESULT Light::SetColor(D3DCOLOR c)
{
    // The top byte is ignored: 0x00FF8000 becomes about (1, 0.502, 0), and GetColor returns it as
    // 0xFFFF8000.
    m_colour = {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0};
    return D3DRM_OK;
}

D3DCOLOR Light::GetColor()
{
    return 0xFF000000u | (DWORD(ToByte(m_colour.x)) << 16) | (DWORD(ToByte(m_colour.y)) << 8) | ToByte(m_colour.z);
}

// ---- mesh builders

MeshBuilder* MeshBuilder::From(IUnknown* any) { return any ? dynamic_cast<MeshBuilder*>(any) : nullptr; }

HRESULT MeshBuilder::Load(LPVOID source, LPVOID, DWORD flags, D3DRMLOADTEXTURECALLBACK, LPVOID)
{
    if (!source)
        return D3DRMERR_BADVALUE;
    std::string text;
    // Only the low four bits choose the source; the other flag bits have no effect here.
    switch (flags & 0x0F) {
    case D3DRMLOAD_FROMFILE: {
        std::ifstream in(TKX_NativePath(static_cast<const char*>(source)), std::ios::binary);
        if (!in)
            return D3DRMERR_FILENOTFOUND;
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
            return D3DRMERR_BADFILE;
        break;
    }
    case D3DRMLOAD_FROMMEMORY: {
        auto* memory = static_cast<D3DRMLOADMEMORY*>(source);
        if (!memory->lpMemory && memory->dSize)
            return D3DRMERR_BADVALUE;
        text.assign(static_cast<const char*>(memory->lpMemory), memory->dSize);
        break;
    }
    default: return D3DRMERR_BADVALUE;
    }
    // Parsed into a local first, so a failed load leaves the builder's earlier mesh whole. A
    // successful one replaces it instead of adding to it.
    MeshData mesh;
    if (!ParseTextMesh(text.data(), text.size(), &mesh))
        return D3DRMERR_BADFILE;
    m_mesh = std::move(mesh);
    return D3DRM_OK;
}

HRESULT MeshBuilder::Scale(D3DVALUE sx, D3DVALUE sy, D3DVALUE sz)
{
    if (!Finite(sx, sy, sz))
        return D3DRMERR_BADVALUE;
    // Changes the stored vertices themselves, so calls build up: scaling by 2 twice gives 4. Every
    // frame showing this builder sees the change, unlike Frame::SetScale, which affects one frame
    // and what hangs below it.
    for (Vec& v : m_mesh.vertices)
        v = {v.x * sx, v.y * sy, v.z * sz};
    return D3DRM_OK;
}

HRESULT MeshBuilder::GetVertex(DWORD index, D3DVECTOR* out)
{
    if (!out || index >= m_mesh.vertices.size())
        return D3DRMERR_BADVALUE;
    *out = m_mesh.vertices[index].ToD3D();
    return D3DRM_OK;
}

HRESULT MeshBuilder::GetFaceColor(DWORD index, D3DCOLOR* out)
{
    // The index counts triangles, not the faces of the text: a four-cornered face takes two
    // entries, both within GetTriangleCount.
    if (!out || index >= m_mesh.triangles.size())
        return D3DRMERR_BADVALUE;
    *out = 0xFF000000u | m_mesh.triangles[index].colour;
    return D3DRM_OK;
}

// ---- frames

Frame::Frame() = default;

Frame::~Frame()
{
    // A child held elsewhere outlives this frame, so its parent pointer is cleared before the
    // release; it then becomes a root instead of pointing at freed memory.
    for (Frame* c : m_children) {
        c->m_parent = nullptr;
        c->Release();
    }
    for (Light* l : m_lights)
        l->Release();
    for (MeshBuilder* m : m_visuals)
        m->Release();
}

Frame* Frame::From(IUnknown* any) { return any ? dynamic_cast<Frame*>(any) : nullptr; }

// Scale acts first, along the frame's own axes, then rotation, then position. With scale (2, 1,
// 1), no rotation and position (5, 0, 0), the point (1, 0, 0) lands at (7, 0, 0).
Xform Frame::Local() const
{
    Xform x;
    x.a = m_rotation;
    for (int i = 0; i < 3; ++i) {
        x.a.m[i][0] *= m_scale.x;
        x.a.m[i][1] *= m_scale.y;
        x.a.m[i][2] *= m_scale.z;
    }
    x.t = m_position;
    return x;
}

// Worked out afresh up to the root on each call, so there is no cached value to refresh after a
// change. The recursion ends because AddChild refuses cycles.
Xform Frame::World() const { return m_parent ? m_parent->World() * Local() : Local(); }

void Frame::SetLocal(const Vec& position, const Mat& rotation, const Vec& scale)
{
    m_position = position;
    m_rotation = rotation;
    m_scale = scale;
}

// A frame counts as its own ancestor, which is how AddChild also refuses to add a frame to itself.
bool Frame::IsAncestorOf(const Frame* other) const
{
    for (const Frame* f = other; f; f = f->m_parent)
        if (f == this)
            return true;
    return false;
}

// Null means the world and gives the identity. Callers test the result as a truth value, so this
// relies on D3DRM_OK being zero.
HRESULT Frame::Reference(IDirect3DRMFrame* reference, Xform* out) const
{
    Frame* r = Frame::From(reference);
    if (reference && !r)
        return D3DRMERR_BADOBJECT;
    *out = Of(r);
    return D3DRM_OK;
}

HRESULT Frame::AddChild(IDirect3DRMFrame* child)
{
    Frame* c = Frame::From(child);
    if (!c)
        return D3DRMERR_BADOBJECT;
    if (c->IsAncestorOf(this))
        return D3DRMERR_BADVALUE;
    if (c->m_parent == this)
        return D3DRM_OK;
    // The new reference comes first because DeleteChild drops the old parent's, which may be the
    // last one. The local transform is not adjusted, so a child moved between parents generally
    // shifts in the world.
    c->AddRef();
    if (c->m_parent)
        c->m_parent->DeleteChild(c);
    c->m_parent = this;
    m_children.push_back(c);
    return D3DRM_OK;
}

HRESULT Frame::DeleteChild(IDirect3DRMFrame* child)
{
    auto at = std::find(m_children.begin(), m_children.end(), Frame::From(child));
    if (!child || at == m_children.end())
        return D3DRMERR_NOTFOUND;
    Frame* c = *at;
    m_children.erase(at);
    c->m_parent = nullptr;
    // Released last, since this may destroy the child.
    c->Release();
    return D3DRM_OK;
}

HRESULT Frame::GetParent(IDirect3DRMFrame** out)
{
    if (!out)
        return D3DRMERR_BADVALUE;
    *out = m_parent;
    if (m_parent)
        m_parent->AddRef();
    return D3DRM_OK;
}

HRESULT Frame::AddLight(IDirect3DRMLight* light)
{
    auto* l = light ? dynamic_cast<Light*>(light) : nullptr;
    if (!l)
        return D3DRMERR_BADOBJECT;
    // The same light may be added more than once, each entry with its own reference, and
    // DeleteLight removes one entry per call. Visuals work the same way.
    l->AddRef();
    m_lights.push_back(l);
    return D3DRM_OK;
}

HRESULT Frame::DeleteLight(IDirect3DRMLight* light)
{
    auto at = std::find(m_lights.begin(), m_lights.end(), light ? dynamic_cast<Light*>(light) : nullptr);
    if (!light || at == m_lights.end())
        return D3DRMERR_NOTFOUND;
    (*at)->Release();
    m_lights.erase(at);
    return D3DRM_OK;
}

HRESULT Frame::AddVisual(IUnknown* visual)
{
    MeshBuilder* m = MeshBuilder::From(visual);
    if (!m)
        return D3DRMERR_BADOBJECT;
    m->AddRef();
    m_visuals.push_back(m);
    return D3DRM_OK;
}

HRESULT Frame::DeleteVisual(IUnknown* visual)
{
    auto at = std::find(m_visuals.begin(), m_visuals.end(), MeshBuilder::From(visual));
    if (!visual || at == m_visuals.end())
        return D3DRMERR_NOTFOUND;
    (*at)->Release();
    m_visuals.erase(at);
    return D3DRM_OK;
}

HRESULT Frame::SetPosition(IDirect3DRMFrame* reference, D3DVALUE x, D3DVALUE y, D3DVALUE z)
{
    Xform ref, parentInverse;
    if (HRESULT hr = Reference(reference, &ref))
        return hr;
    if (!Finite(x, y, z) || !Of(m_parent).Inverse(&parentInverse))
        return D3DRMERR_BADVALUE;
    // Goes from the reference to the world and from there into the parent's space. With the parent
    // moved to (10, 0, 0) and the world as reference, x = 12 is stored as 2. A parent flattened to
    // no inverse is refused above.
    m_position = parentInverse(ref(Vec{x, y, z}));
    return D3DRM_OK;
}

HRESULT Frame::GetPosition(IDirect3DRMFrame* reference, D3DVECTOR* out)
{
    Xform ref, refInverse;
    if (!out)
        return D3DRMERR_BADVALUE;
    if (HRESULT hr = Reference(reference, &ref))
        return hr;
    if (!ref.Inverse(&refInverse))
        return D3DRMERR_BADVALUE;
    *out = refInverse(World().t).ToD3D();
    return D3DRM_OK;
}

HRESULT Frame::SetOrientation(IDirect3DRMFrame* reference, D3DVALUE dx, D3DVALUE dy, D3DVALUE dz, D3DVALUE ux,
                              D3DVALUE uy, D3DVALUE uz)
{
    Xform ref, parentInverse;
    if (HRESULT hr = Reference(reference, &ref))
        return hr;
    if (!Finite(dx, dy, dz, ux) || !Finite(uy, uz) || !Of(m_parent).Inverse(&parentInverse))
        return D3DRMERR_BADVALUE;
    // Only the matrix parts are used, because a direction is not affected by where a frame stands.
    Mat toParent = parentInverse.a * ref.a;
    Vec z = toParent * Vec{dx, dy, dz}, up = toParent * Vec{ux, uy, uz};
    // Direction is kept exactly and up is only a hint: x is perpendicular to both, and the y axis
    // set below is up straightened against z. Up (0, 1, 0) with direction (0, 0, 1) gives x = (1,
    // 0, 0). An up parallel to the direction leaves no x and fails before m_rotation is touched.
    Vec x = Cross(up, z);
    if (!Normalize(z) || !Normalize(x))
        return D3DRMERR_BADVALUE;
    m_rotation.SetColumn(0, x);
    m_rotation.SetColumn(1, Cross(z, x));
    m_rotation.SetColumn(2, z);
    return D3DRM_OK;
}

HRESULT Frame::GetOrientation(IDirect3DRMFrame* reference, D3DVECTOR* direction, D3DVECTOR* up)
{
    Xform ref, refInverse;
    if (!direction || !up)
        return D3DRMERR_BADVALUE;
    if (HRESULT hr = Reference(reference, &ref))
        return hr;
    if (!ref.Inverse(&refInverse))
        return D3DRMERR_BADVALUE;
    Mat toRef = refInverse.a * World().a;
    Vec z = toRef.Column(2), y = toRef.Column(1);
    // Takes out the scale that the frames on the way have put into the columns.
    Normalize(z);
    Normalize(y);
    *direction = z.ToD3D();
    *up = y.ToD3D();
    return D3DRM_OK;
}

HRESULT Frame::SetRotation(IDirect3DRMFrame* reference, D3DVALUE x, D3DVALUE y, D3DVALUE z, D3DVALUE theta)
{
    Xform ref, parentInverse;
    if (HRESULT hr = Reference(reference, &ref))
        return hr;
    if (!Finite(x, y, z, theta) || !Of(m_parent).Inverse(&parentInverse))
        return D3DRMERR_BADVALUE;
    // Only stores the spin; the frame first turns when Move is called. The axis is kept in the
    // parent's space at unit length, as AxisRotation requires.
    Vec axis = parentInverse.a * (ref.a * Vec{x, y, z});
    if (!Normalize(axis)) {
        // No axis, no spin.
        axis = {0, 1, 0};
        theta = 0;
    }
    m_axis = axis;
    m_theta = theta;
    return D3DRM_OK;
}

HRESULT Frame::GetRotation(IDirect3DRMFrame* reference, D3DVECTOR* axis, D3DVALUE* theta)
{
    Xform ref, refInverse;
    if (!axis || !theta)
        return D3DRMERR_BADVALUE;
    if (HRESULT hr = Reference(reference, &ref))
        return hr;
    if (!ref.Inverse(&refInverse))
        return D3DRMERR_BADVALUE;
    // The reverse of SetRotation's path: parent to world, then world to reference. The angle is
    // the same in either space and is returned as stored.
    Vec a = refInverse.a * (Of(m_parent).a * m_axis);
    Normalize(a);
    *axis = a.ToD3D();
    *theta = float(m_theta);
    return D3DRM_OK;
}

HRESULT Frame::SetScale(IDirect3DRMFrame* reference, D3DVALUE sx, D3DVALUE sy, D3DVALUE sz)
{
    // Scale is kept relative to the parent only, so no other reference is accepted; a root frame
    // takes null. Zero is refused because it would leave the frame's transform without an inverse,
    // which placing its children needs.
    if (Frame::From(reference) != m_parent || !Finite(sx, sy, sz) || sx == 0 || sy == 0 || sz == 0)
        return D3DRMERR_BADVALUE;
    m_scale = {sx, sy, sz};
    return D3DRM_OK;
}

HRESULT Frame::GetScale(IDirect3DRMFrame* reference, D3DVECTOR* out)
{
    if (!out || Frame::From(reference) != m_parent)
        return D3DRMERR_BADVALUE;
    *out = m_scale.ToD3D();
    return D3DRM_OK;
}

HRESULT Frame::Move(D3DVALUE delta)
{
    if (!std::isfinite(delta))
        return D3DRMERR_BADVALUE;
    if (m_theta != 0) {
        // Multiplying on the left turns about an axis fixed in the parent's space; the position
        // stays, so the frame spins about its own origin. An angle of 0.1 with a delta of 2 turns
        // it by 0.2 radians.
        Mat r = AxisRotation(m_axis, m_theta * delta) * m_rotation;
        // Keep the axes orthonormal over many steps.
        Vec z = r.Column(2), x = Cross(r.Column(1), z);
        if (Normalize(z) && Normalize(x)) {
            m_rotation.SetColumn(0, x);
            m_rotation.SetColumn(1, Cross(z, x));
            m_rotation.SetColumn(2, z);
        }
    }
    // Children are advanced even when this frame has no spin. The step was checked above, so their
    // calls cannot fail and their results are not needed.
    for (Frame* c : m_children)
        c->Move(delta);
    return D3DRM_OK;
}

// ---- drivers, Direct3D and the module

bool DriverRenders(const GUID* driver, int bits)
{
    // No driver named means no restriction on depth. A GUID not in the table is refused, and the
    // first row with a matching GUID decides.
    if (!driver)
        return true;
    for (const Driver& d : g_drivers)
        if (IsEqualGUID(d.guid, *driver))
            return (d.renderDepths & DepthFlag(bits)) != 0;
    return false;
}

HRESULT MakeDirect3D(IUnknown* directDraw, void** out)
{
    *out = static_cast<IDirect3D*>(new Direct3D(directDraw));
    return S_OK;
}

void RegisterRetainedMode()
{
    using tkx::modules::Export;
    // An export left out of the mask is absent from the module's list, instead of being present
    // and failing.
    tkx::modules::Exports exports;
    if (g_exports & kDirect3DRMCreate)
        exports.emplace_back("Direct3DRMCreate", Export(&SoftDirect3DRMCreate));
    if (g_exports & kD3DRMVectorRandom)
        exports.emplace_back("D3DRMVectorRandom", Export(&SoftD3DRMVectorRandom));
    if (g_exports & kD3DRMQuaternionFromRotation)
        exports.emplace_back("D3DRMQuaternionFromRotation", Export(&SoftD3DRMQuaternionFromRotation));
    tkx::modules::RegisterModule("D3DRM.DLL", std::move(exports));
    g_registered = true;
}

void UnregisterRetainedMode()
{
    tkx::modules::UnregisterModule("D3DRM.DLL");
    g_registered = false;
}

}  // namespace tkx::directx::detail

namespace tkx::directx {

int LiveRetainedObjects() { return detail::g_retained; }

void SetRetainedModeExports(unsigned exports)
{
    detail::g_exports = exports & kAllRetainedModeExports;
    // Registers again only if the module is registered now; otherwise the mask waits for the next
    // RegisterRetainedMode.
    if (detail::g_registered)
        detail::RegisterRetainedMode();
}

void SetDrivers(std::vector<Driver> drivers, bool fail)
{
    // Affects later enumerations and depth checks; an enumeration already running goes on with its
    // own copy of the old table.
    detail::g_drivers = std::move(drivers);
    detail::g_enumFails = fail;
}

void ResetDrivers()
{
    detail::g_drivers = detail::DefaultDrivers();
    detail::g_enumFails = false;
}

}  // namespace tkx::directx
