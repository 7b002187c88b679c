// The software retained mode's devices, viewports and renderer: faces transformed into the
// camera's view, lit flat, culled, projected and filled into the device's pixels.
//
// The view: the camera looks along its z axis with its y axis up (x to the right). Faces are
// drawn only when every vertex lies between the front plane (z = 1) and the back plane
// (z = 100) of the view. A view point (x, y, z) lands on the pixel grid at
//   sx = left + width / 2 + (x / z) * f,   sy = top + height / 2 - (y / z) * f,
// with f = min(width, height) of the viewport, and depth d = (1 - 1/z) / (1 - 1/100), stored as
// floor(d * (2^bits - 2)) in the Z-buffer (the cleared value is 2^bits - 1; nearer is smaller,
// a pixel is written when strictly nearer). A pixel belongs to a triangle when its centre
// (x + 0.5, y + 0.5) lies inside, or on a top edge (horizontal, the rest below it) or a left
// edge; pixels outside the viewport are never touched. Without a Z-buffer faces are drawn
// from the farthest to the nearest (by the mean depth of their vertices).
// A face's front is the side from which its vertices run clockwise; only fronts are drawn. Its
// colour is the face colour times (ambient light + the sum over directional lights of
// max(0, -normal . light direction) times the light's colour), each channel at most 1, packed
// by the target's masks with rounding.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/directx/SoftD3DRM.h"
#include "platform/gdi/WinGdi.h"

namespace tkx::directx::detail {

namespace {

// Turns a tree of frames into flat-coloured pixels, either on a DirectDraw surface or in a bitmap
// kept for a window. Viewport::Render gathers lights and meshes from the scene, calls
// Device::Begin, builds a list of screen triangles, fills them through Draw and calls Device::End.
// A Target carries the pixel and depth pointers between these steps and is valid only from Begin
// to End. A window shows a new picture only after Update copies the bitmap to it. The Make
// functions at the end check sizes and drivers, and the drawing code relies on those checks.
const double kFront = 1.0, kBack = 100.0;

// Borrowed pointers into memory that the device owns or has locked. Pitches are in bytes, and the
// masks are in the order red, green, blue.
struct Target {
    BYTE* bits = nullptr;
    LONG pitch = 0;
    int width = 0, height = 0, bytes = 4;
    DWORD masks[3] = {0xFF0000, 0xFF00, 0xFF};
    BYTE* z = nullptr;
    LONG zpitch = 0;
    int zbytes = 0;  // 0: no Z-buffer
};

// Each channel is scaled to the width of its mask, which must be one run of bits. Mask 0x07E0 has
// shift 5 and 6 bits: 0.5 x 63 = 31.5 rounds to 32, stored as 0x0400.
DWORD Pack(const Target& t, double r, double g, double b)
{
    DWORD v = 0;
    const double c[3] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        DWORD m = t.masks[i];
        // Counting the trailing zeros of 0 is undefined, so an empty mask is skipped.
        if (!m)
            continue;
        int shift = __builtin_ctz(m), bits = __builtin_popcount(m);
        DWORD most = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        // The clamp keeps a value above 1 from spilling into the neighbouring channel.
        v |= DWORD(std::lround(std::clamp(c[i], 0.0, 1.0) * most)) << shift;
    }
    return v;
}

struct Tri {
    // Pixel positions, and depth from 0 at the front plane to 1 at the back plane.
    double x[3], y[3], d[3];
    double key;  // mean view depth
    DWORD pixel;
};

// Writes the low byte first, one byte at a time, so 3-byte pixels and odd addresses need no
// special care: 0x123456 in 3 bytes becomes 56 34 12.
inline void Put(BYTE* p, int bytes, DWORD v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
    if (bytes >= 3)
        p[2] = BYTE(v >> 16);
    if (bytes == 4)
        p[3] = BYTE(v >> 24);
}
// The reverse of Put, with the same byte order; the two must change together.
inline DWORD Get(const BYTE* p, int bytes)
{
    DWORD v = DWORD(p[0]) | (DWORD(p[1]) << 8);
    if (bytes >= 3)
        v |= DWORD(p[2]) << 16;
    if (bytes == 4)
        v |= DWORD(p[3]) << 24;
    return v;
}

// B is the bytes of a pixel and Z those of a depth, 0 for none. Both are fixed at compile time to
// spare the inner loop its tests. The triangle is passed by value because it is rounded and
// reordered here.
template <int B, int Z>
void Fill(const Target& t, const RECT& clip, Tri tri)
{
    // Vertices on a 1/256-pixel grid keep every edge value below exact, so a pixel centre on
    // an edge two triangles share is judged the same way by both and belongs to just one.
    for (int k = 0; k < 3; ++k) {
        // For example 10.3 x 256 = 2636.8 rounds to 2637, which gives 10.30078125.
        tri.x[k] = std::round(tri.x[k] * 256.0) / 256.0;
        tri.y[k] = std::round(tri.y[k] * 256.0) / 256.0;
    }
    // Twice the signed area, positive when the vertices run clockwise on a screen whose y grows
    // downwards.
    double area = (tri.x[1] - tri.x[0]) * (tri.y[2] - tri.y[0]) - (tri.y[1] - tri.y[0]) * (tri.x[2] - tri.x[0]);
    // Written as a negation so that a NaN area is dropped along with an empty one.
    if (!(std::fabs(area) > 1e-12))
        return;
    // Swapping two vertices, with their depths, turns the triangle round, so the edge tests below
    // need to handle one direction only.
    if (area < 0) {
        std::swap(tri.x[1], tri.x[2]);
        std::swap(tri.y[1], tri.y[2]);
        std::swap(tri.d[1], tri.d[2]);
        area = -area;
    }
    // Edge k runs from vertex k+1 to vertex k+2; inside is where all three are positive.
    double ex[3], ey[3], ax[3], ay[3];
    bool topLeft[3];
    for (int k = 0; k < 3; ++k) {
        int a = (k + 1) % 3, b = (k + 2) % 3;
        ax[k] = tri.x[a];
        ay[k] = tri.y[a];
        ex[k] = tri.x[b] - tri.x[a];
        ey[k] = tri.y[b] - tri.y[a];
        // Run clockwise, a left edge goes up and a top edge goes right. Two triangles sharing an
        // edge run along it in opposite directions, so only one of them owns the pixel centres on
        // it.
        topLeft[k] = ey[k] < 0 || (ey[k] == 0 && ex[k] > 0);
    }
    double minX = std::min({tri.x[0], tri.x[1], tri.x[2]}), maxX = std::max({tri.x[0], tri.x[1], tri.x[2]});
    double minY = std::min({tri.y[0], tri.y[1], tri.y[2]}), maxY = std::max({tri.y[0], tri.y[1], tri.y[2]});
    // The box is cut to the viewport, whose right and bottom are exclusive. This is the only
    // bounds check before pixels are written.
    int x0 = std::max<int>(clip.left, int(std::floor(minX))), x1 = std::min<int>(clip.right - 1, int(std::ceil(maxX)));
    int y0 = std::max<int>(clip.top, int(std::floor(minY))), y1 = std::min<int>(clip.bottom - 1, int(std::ceil(maxY)));
    if (x0 > x1 || y0 > y1)
        return;
    // Depth is linear in 1/z and so changes evenly across the screen; these are its steps per
    // pixel. With corners (0,0), (10,0), (0,10) and depths 0, 0.5, 0 the area is 100 and ddx is
    // 0.5 x 10 / 100 = 0.05.
    double ddx = ((tri.d[1] - tri.d[0]) * (tri.y[2] - tri.y[0]) - (tri.d[2] - tri.d[0]) * (tri.y[1] - tri.y[0])) / area;
    double ddy = ((tri.d[2] - tri.d[0]) * (tri.x[1] - tri.x[0]) - (tri.d[1] - tri.d[0]) * (tri.x[2] - tri.x[0])) / area;
    // One below the cleared value: 65534 for 16 bits. Even a pixel on the back plane is thus
    // nearer than an empty Z-buffer and gets drawn.
    const double zscale = Z ? double((Z == 4 ? 0xFFFFFFFFu : (1u << (8 * Z)) - 1) - 1) : 0;
    for (int y = y0; y <= y1; ++y) {
        double py = y + 0.5, px = x0 + 0.5;
        double w[3];
        // Worked out afresh for each row's first pixel centre, then only stepped along the row, so
        // no error builds up from row to row.
        for (int k = 0; k < 3; ++k)
            w[k] = ex[k] * (py - ay[k]) - ey[k] * (px - ax[k]);
        double d = tri.d[0] + (px - tri.x[0]) * ddx + (py - tri.y[0]) * ddy;
        BYTE* p = t.bits + ptrdiff_t(y) * t.pitch + ptrdiff_t(x0) * B;
        BYTE* zp = Z ? t.z + ptrdiff_t(y) * t.zpitch + ptrdiff_t(x0) * Z : nullptr;
        bool entered = false;
        for (int x = x0; x <= x1; ++x) {
            bool in = (w[0] > 0 || (w[0] == 0 && topLeft[0])) && (w[1] > 0 || (w[1] == 0 && topLeft[1])) &&
                      (w[2] > 0 || (w[2] == 0 && topLeft[2]));
            if (in) {
                entered = true;
                if constexpr (Z != 0) {
                    // Rounding can carry d slightly out of range, and converting a negative number
                    // to an unsigned type is undefined.
                    DWORD z = DWORD(std::clamp(d, 0.0, 1.0) * zscale);
                    // At equal depth the pixel drawn first stays.
                    if (z < Get(zp, Z)) {
                        Put(zp, Z, z);
                        Put(p, B, tri.pixel);
                    }
                } else {
                    Put(p, B, tri.pixel);
                }
            } else if (entered) {
                break;  // a triangle's row is one run
            }
            // One pixel to the right lowers each edge value by that edge's ey. These steps must
            // also run for pixels that were not written.
            w[0] -= ey[0];
            w[1] -= ey[1];
            w[2] -= ey[2];
            d += ddx;
            p += B;
            if constexpr (Z != 0)
                zp += Z;
        }
    }
}

// Picks the depth half of the Fill version after Draw has picked the pixel half: three pixel sizes
// by four depth cases.
template <int B>
void FillAt(const Target& t, const RECT& clip, const Tri& tri)
{
    switch (t.zbytes) {
    case 2: Fill<B, 2>(t, clip, tri); break;
    case 3: Fill<B, 3>(t, clip, tri); break;
    case 4: Fill<B, 4>(t, clip, tri); break;
    default: Fill<B, 0>(t, clip, tri); break;
    }
}

void Draw(const Target& t, const RECT& clip, const Tri& tri)
{
    switch (t.bytes) {
    case 2: FillAt<2>(t, clip, tri); break;
    case 3: FillAt<3>(t, clip, tri); break;
    default: FillAt<4>(t, clip, tri); break;
    }
}

// Draws either on a surface or for a window, and m_window tells which. InitSurface or InitWindow
// must succeed before the device is used; the Make functions see to that.
class Device : public Counted<IDirect3DRMDevice> {
public:
    HRESULT QueryInterface(REFIID riid, void** out) override { return Answer(riid, IID_IDirect3DRMDevice, out); }
    HRESULT SetBufferCount(DWORD count) override
    {
        if (count < 1)
            return D3DRMERR_BADVALUE;
        m_buffers = count;
        return D3DRM_OK;
    }
    DWORD GetBufferCount() override { return m_buffers; }
    // The setting is stored for GetQuality; Render shades flat whatever it is.
    HRESULT SetQuality(D3DRMRENDERQUALITY quality) override
    {
        m_quality = quality;
        return D3DRM_OK;
    }
    D3DRMRENDERQUALITY GetQuality() override { return m_quality; }
    // The test clears the lowest set bit: 32 & 31 is 0 and passes, 48 & 47 is 32 and is refused.
    HRESULT SetShades(DWORD shades) override
    {
        // A power of two.
        if (shades == 0 || (shades & (shades - 1)))
            return D3DRMERR_BADVALUE;
        m_shades = shades;
        return D3DRM_OK;
    }
    DWORD GetShades() override { return m_shades; }
    HRESULT SetDither(BOOL dither) override
    {
        m_dither = dither ? TRUE : FALSE;
        return D3DRM_OK;
    }
    BOOL GetDither() override { return m_dither; }
    DWORD GetWidth() override { return DWORD(m_width); }
    DWORD GetHeight() override { return DWORD(m_height); }
    BOOL HasZBuffer() override { return m_zbuffer || !m_ownZ.empty(); }
    int Bits() const { return m_bits; }
    HRESULT Update() override
    {
        // A surface device has already drawn in place and has nothing to copy.
        if (!m_window)
            return D3DRM_OK;
        HDC window = ::GetDC(m_window);
        if (!window)
            return DDERR_GENERIC;
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ previous = SelectObject(memory, m_section);
        BitBlt(window, 0, 0, m_width, m_height, memory, 0, 0, SRCCOPY);
        // The bitmap has to leave the memory context before that is deleted, as the destructor
        // deletes the bitmap later.
        SelectObject(memory, previous);
        DeleteDC(memory);
        ::ReleaseDC(m_window, window);
        return D3DRM_OK;
    }

    // On a surface: the surface and its Z-buffer, held.
    HRESULT InitSurface(IDirectDrawSurface* surface)
    {
        DDSURFACEDESC d{};
        d.dwSize = TKX_DDSURFACEDESC_SIZE;
        if (HRESULT hr = surface->GetSurfaceDesc(&d))
            return hr;
        const DDPIXELFORMAT& f = d.ddpfPixelFormat;
        int bits = int(f.dwRGBBitCount);
        if (!(f.dwFlags & DDPF_RGB) || (bits != 16 && bits != 24 && bits != 32))
            return DDERR_INVALIDPIXELFORMAT;
        m_bits = bits;
        m_masks[0] = f.dwRBitMask;
        m_masks[1] = f.dwGBitMask;
        m_masks[2] = f.dwBBitMask;
        m_width = int(d.dwWidth);
        m_height = int(d.dwHeight);
        // Taken only after the format is accepted, so an early return leaves nothing for the
        // destructor to release.
        surface->AddRef();
        m_surface = surface;
        DDSCAPS caps = {DDSCAPS_ZBUFFER};
        IDirectDrawSurface* z = nullptr;
        // The attached surface arrives with a reference of its own, which the destructor gives
        // back. Having none is no error: Render then sorts the faces instead.
        if (surface->GetAttachedSurface(&caps, &z) == DD_OK && z) {
            DDSURFACEDESC zd{};
            zd.dwSize = TKX_DDSURFACEDESC_SIZE;
            z->GetSurfaceDesc(&zd);
            m_zbits = int(zd.dwZBufferBitDepth);
            m_zbuffer = z;
        }
        return D3DRM_OK;
    }
    // For a window: a 32-bit picture and a 16-bit Z-buffer of its own.
    HRESULT InitWindow(HWND window, int width, int height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height puts the top row first in memory, so that rows are addressed as on a
        // surface.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The destructor frees a section that was made, so the caller just releases the device.
        if (!m_section || !bits)
            return D3DRMERR_BADALLOC;
        m_memory = static_cast<BYTE*>(bits);
        m_window = window;
        m_width = width;
        m_height = height;
        // The masks keep their defaults, which match the layout of a 32-bit BI_RGB bitmap.
        m_bits = 32;
        m_zbits = 16;
        // Two bytes a pixel, all 0xFF: the Z-buffer starts out cleared.
        m_ownZ.assign(size_t(width) * size_t(height) * 2, 0xFF);
        return D3DRM_OK;
    }

    // The pixels (and depths) to draw on, locked until End.
    HRESULT Begin(Target* t)
    {
        // Once this succeeds, End must follow; after an error nothing is left locked.
        t->width = m_width;
        t->height = m_height;
        t->bytes = m_bits / 8;
        std::copy(m_masks, m_masks + 3, t->masks);
        if (m_window) {
            t->bits = m_memory;
            // Pixels of 4 bytes fill whole words, so the rows of the bitmap have no padding.
            t->pitch = m_width * 4;
            t->z = m_ownZ.data();
            t->zpitch = m_width * 2;
            t->zbytes = 2;
            return D3DRM_OK;
        }
        DDSURFACEDESC d{};
        d.dwSize = TKX_DDSURFACEDESC_SIZE;
        if (HRESULT hr = m_surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr))
            return hr;
        t->bits = static_cast<BYTE*>(d.lpSurface);
        t->pitch = d.lPitch;
        if (m_zbuffer) {
            DDSURFACEDESC zd{};
            zd.dwSize = TKX_DDSURFACEDESC_SIZE;
            if (HRESULT hr = m_zbuffer->Lock(nullptr, &zd, DDLOCK_WAIT, nullptr)) {
                // The colours are already locked at this point and must be unlocked before the
                // error goes back.
                m_surface->Unlock(d.lpSurface);
                return hr;
            }
            t->z = static_cast<BYTE*>(zd.lpSurface);
            t->zpitch = zd.lPitch;
            t->zbytes = m_zbits / 8;
        }
        return D3DRM_OK;
    }
    // Unlocks with the pointers that Begin put into the Target, so these must not have been
    // changed; a window's memory was never locked.
    void End(const Target& t)
    {
        if (m_window)
            return;
        if (m_zbuffer)
            m_zbuffer->Unlock(t.z);
        m_surface->Unlock(t.bits);
    }

protected:
    // Each member is tested because a failed Init leaves only some of them set.
    ~Device() override
    {
        if (m_zbuffer)
            m_zbuffer->Release();
        if (m_surface)
            m_surface->Release();
        if (m_section)
            DeleteObject(m_section);
    }

private:
    IDirectDrawSurface* m_surface = nullptr;
    IDirectDrawSurface* m_zbuffer = nullptr;
    HWND m_window = nullptr;
    HBITMAP m_section = nullptr;
    BYTE* m_memory = nullptr;
    std::vector<BYTE> m_ownZ;
    int m_width = 0, m_height = 0, m_bits = 32, m_zbits = 0;
    DWORD m_masks[3] = {0xFF0000, 0xFF00, 0xFF};
    DWORD m_buffers = 1, m_shades = 32;
    D3DRMRENDERQUALITY m_quality = D3DRMRENDER_FLAT;
    BOOL m_dither = TRUE;
};

class Viewport : public Counted<IDirect3DRMViewport> {
public:
    // Holds a reference to the device and the camera until it is destroyed. The area is in device
    // pixels and must lie inside the device, since neither Clear nor Fill compares it with the
    // device's size.
    Viewport(Device* device, Frame* camera, const RECT& area) : m_device(device), m_camera(camera), m_area(area)
    {
        m_device->AddRef();
        m_camera->AddRef();
    }
    HRESULT QueryInterface(REFIID riid, void** out) override { return Answer(riid, IID_IDirect3DRMViewport, out); }
    HRESULT Clear() override
    {
        Target t;
        if (HRESULT hr = m_device->Begin(&t))
            return hr;
        size_t span = size_t(m_area.right - m_area.left);
        for (LONG y = m_area.top; y < m_area.bottom; ++y) {
            // Zero is black under any masks, and bytes of 0xFF make the largest depth at 2, 3 and
            // 4 bytes alike. Only the viewport's part of each row is touched.
            std::memset(t.bits + ptrdiff_t(y) * t.pitch + ptrdiff_t(m_area.left) * t.bytes, 0, span * t.bytes);
            if (t.zbytes)
                std::memset(t.z + ptrdiff_t(y) * t.zpitch + ptrdiff_t(m_area.left) * t.zbytes, 0xFF, span * t.zbytes);
        }
        m_device->End(t);
        return D3DRM_OK;
    }
    HRESULT Render(IDirect3DRMFrame* scene) override;

protected:
    ~Viewport() override
    {
        m_camera->Release();
        m_device->Release();
    }

private:
    // The direction is a unit vector in world space.
    struct DirectionalLight {
        Vec direction, colour;
    };
    struct Visual {
        MeshBuilder* mesh;
        Xform world;
    };
    // Walks the frames depth first. The transform passed in already includes the frame's own.
    // Lights are gathered before anything is drawn, so a light anywhere in the tree reaches every
    // mesh.
    static void Collect(Frame* frame, const Xform& world, Vec* ambient, std::vector<DirectionalLight>* lights,
                        std::vector<Visual>* visuals, int depth)
    {
        // Bounds the recursion and so the stack; frames deeper than this are left out without an
        // error.
        if (depth > 10000)
            return;
        for (Light* l : frame->Lights()) {
            if (l->GetType() == D3DRMLIGHT_AMBIENT) {
                *ambient = *ambient + l->Colour();
            } else {
                // A light shines along its frame's z axis, the third column of the matrix. Scaling
                // can stretch it, so it is normalized, and a light whose axis cannot be is
                // dropped. Every type but ambient is handled this way.
                Vec d = world.a.Column(2);
                if (Normalize(d))
                    lights->push_back({d, l->Colour()});
            }
        }
        for (MeshBuilder* m : frame->Visuals())
            visuals->push_back({m, world});
        for (Frame* c : frame->Children())
            Collect(c, world * c->Local(), ambient, lights, visuals, depth + 1);
    }

    Device* m_device;
    Frame* m_camera;
    RECT m_area;
};

// Draws over what is already there: without a Clear first, old pixels and old depths still count.
HRESULT Viewport::Render(IDirect3DRMFrame* scene)
{
    Frame* root = Frame::From(scene);
    if (!root)
        return D3DRMERR_BADOBJECT;
    Xform camera = m_camera->World(), view;
    // The view is the inverse of the camera's placement; a camera scaled flat, for one, has none.
    if (!camera.Inverse(&view))
        return D3DRMERR_BADVALUE;
    Vec ambient;
    std::vector<DirectionalLight> lights;
    std::vector<Visual> visuals;
    // Starts from the scene's own world transform, so a frame inside a larger tree can be drawn in
    // its right place.
    Collect(root, root->World(), &ambient, &lights, &visuals, 0);

    Target t;
    // The steps that can fail come before this, and no return lies between here and End, so the
    // surface cannot stay locked.
    if (HRESULT hr = m_device->Begin(&t))
        return hr;
    const double w = m_area.right - m_area.left, h = m_area.bottom - m_area.top;
    // In a 640 x 480 viewport at the origin, cx = 320, cy = 240 and f = 480; the view point (1, 1,
    // 4) lands at x = 320 + 120 = 440 and y = 240 - 120 = 120.
    const double cx = m_area.left + w / 2, cy = m_area.top + h / 2, f = std::min(w, h);
    // Stretches the range of 1 - 1/z to end at 1: z = 2 gives about 0.505, so half the depth steps
    // serve the nearest unit.
    const double depthScale = 1.0 / (1.0 / kFront - 1.0 / kBack);
    std::vector<Tri> tris;
    std::vector<Vec> world, seen;
    for (const Visual& v : visuals) {
        const MeshData& mesh = v.mesh->Mesh();
        world.resize(mesh.vertices.size());
        seen.resize(mesh.vertices.size());
        // Vertices are transformed once each, however many faces share them: world positions serve
        // culling and light, view positions the projection.
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            world[i] = v.world(mesh.vertices[i]);
            seen[i] = view(world[i]);
        }
        for (const Triangle& tr : mesh.triangles) {
            const uint32_t idx[3] = {tr.a, tr.b, tr.c};
            Vec n = Cross(world[tr.b] - world[tr.a], world[tr.c] - world[tr.a]);
            // A face is skipped when it has no usable normal, or when its normal points away from
            // the camera or is square to the line of sight.
            if (!Normalize(n) || Dot(n, world[tr.a] - camera.t) >= 0)
                continue;
            Tri out;
            bool inside = true;
            double key = 0;
            for (int k = 0; k < 3; ++k) {
                const Vec& p = seen[idx[k]];
                // The form of the test also refuses NaN, and it keeps z at 1 or more for the
                // divisions below.
                if (!(p.z >= kFront && p.z <= kBack)) {
                    inside = false;
                    break;
                }
                out.x[k] = cx + p.x / p.z * f;
                out.y[k] = cy - p.y / p.z * f;
                out.d[k] = (1.0 / kFront - 1.0 / p.z) * depthScale;
                key += p.z;
            }
            if (!inside)
                continue;
            Vec light = ambient;
            // A light shining straight against the normal counts in full; one from behind gives a
            // negative product and adds nothing.
            for (const DirectionalLight& l : lights)
                light = light + l.colour * std::max(0.0, -Dot(n, l.direction));
            // Light is capped at 1 before it is multiplied, so a face never gets brighter than its
            // own colour: 0x80 under a light of 2 stays 0x80.
            out.pixel = Pack(t, ((tr.colour >> 16) & 0xFF) / 255.0 * std::min(light.x, 1.0),
                             ((tr.colour >> 8) & 0xFF) / 255.0 * std::min(light.y, 1.0),
                             (tr.colour & 0xFF) / 255.0 * std::min(light.z, 1.0));
            // The sum of three depths, left undivided because it sorts just as the mean would.
            out.key = key;
            tris.push_back(out);
        }
    }
    // The sort is stable, so faces at equal depth keep the order of the scene.
    if (!t.zbytes)
        std::stable_sort(tris.begin(), tris.end(), [](const Tri& a, const Tri& b) { return a.key > b.key; });
    for (const Tri& tri : tris)
        Draw(t, m_area, tri);
    m_device->End(t);
    return D3DRM_OK;
}

}  // namespace

// The DirectDraw object need only be present; the picture's size and format come from the surface.
HRESULT MakeSurfaceDevice(GUID* driver, IDirectDraw* directDraw, IDirectDrawSurface* surface, IDirect3DRMDevice** out)
{
    if (!out)
        return D3DRMERR_BADVALUE;
    *out = nullptr;
    if (!directDraw || !surface)
        return D3DRMERR_BADOBJECT;
    Device* d = new Device;
    HRESULT hr = d->InitSurface(surface);
    // Asked after InitSurface, because the pixel depth is known only then.
    if (hr == D3DRM_OK && !DriverRenders(driver, d->Bits()))
        hr = D3DRMERR_BADDEVICE;
    if (hr != D3DRM_OK) {
        // Releasing the device also gives back the surfaces InitSurface had taken hold of.
        d->Release();
        return hr;
    }
    *out = d;
    return D3DRM_OK;
}

HRESULT MakeClipperDevice(IDirectDrawClipper* clipper, GUID* driver, int width, int height, IDirect3DRMDevice** out)
{
    if (!out)
        return D3DRMERR_BADVALUE;
    *out = nullptr;
    HWND window = nullptr;
    if (!clipper || clipper->GetHWnd(&window) != DD_OK || !window)
        return D3DRMERR_BADOBJECT;
    // The area is limited to 2^26 pixels, 256 MB at 4 bytes each, and is multiplied in 64 bits;
    // 8192 x 8192 just fits.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || int64_t(width) * height > (int64_t(1) << 26))
        return D3DRMERR_BADVALUE;
    // A window's picture is always 32 bits deep, so the driver can be checked before any memory is
    // taken.
    if (!DriverRenders(driver, 32))
        return D3DRMERR_BADDEVICE;
    Device* d = new Device;
    if (HRESULT hr = d->InitWindow(window, width, height)) {
        d->Release();
        return hr;
    }
    *out = d;
    return D3DRM_OK;
}

HRESULT MakeViewport(IDirect3DRMDevice* device, IDirect3DRMFrame* camera, DWORD x, DWORD y, DWORD width, DWORD height,
                     IDirect3DRMViewport** out)
{
    if (!out)
        return D3DRMERR_BADVALUE;
    *out = nullptr;
    // The viewport needs Begin and End, which the public interface lacks, so a device of another
    // class is refused.
    Device* d = device ? dynamic_cast<Device*>(device) : nullptr;
    Frame* c = Frame::From(camera);
    if (!d || !c)
        return D3DRMERR_BADOBJECT;
    // The sums are 64-bit so that they cannot wrap: x = 0xFFFFFFFF with width 2 would come out as
    // 1 in 32 bits and pass.
    if (width == 0 || height == 0 || uint64_t(x) + width > d->GetWidth() || uint64_t(y) + height > d->GetHeight())
        return D3DRMERR_BADVALUE;
    *out = new Viewport(d, c, RECT{LONG(x), LONG(y), LONG(x + width), LONG(y + height)});
    return D3DRM_OK;
}

}  // namespace tkx::directx::detail
