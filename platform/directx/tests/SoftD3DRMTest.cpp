// The software retained mode through "D3DRM.DLL": rendering checked pixel by pixel against a
// model of the documented view and fill rule, frames' relative transforms, animations, lights,
// the text mesh format, drivers, devices and the module's exports.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/base/Modules.h"
#include "platform/directx/DirectX.h"

namespace {

// Builds small scenes through the COM interfaces, renders them into memory surfaces and compares
// the pixels read back with colours worked out here in double precision. The fixture installs the
// modules and creates the two root objects; its helpers then make surfaces, frames and meshes and
// pass their references to one list. Project, Inside and Expected form the independent side of the
// comparison: where a vertex lands, whether a pixel centre is covered and which value it must
// hold. The remaining tests read frame, animation, light, mesh and driver state back through the
// interfaces. TearDown releases the list and requires both live-object counts to be zero, so a
// reference left over fails the test.
struct V3 {
    double x, y, z;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Crossing two successive edges of a face listed clockwise from outside gives its outward normal
// in these left-handed axes. The cube's z = -1 face has edges (0,2,0) and (2,2,0), whose product
// (0,0,-4) points away from the cube.
V3 CrossP(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double DotP(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The vector must not be zero, since its length is the divisor.
V3 Unit(V3 a)
{
    double l = std::sqrt(DotP(a, a));
    return {a.x / l, a.y / l, a.z / l};
}

// After the header come the vertex and face counts, the vertices, then one line per face: corner
// count, indices and an optional colour, white if left out. Bits 0, 1 and 2 of a vertex index
// choose the sign of x, y and z, so index 5 is (1, -1, 1). ALitCubeMatchesThePerPixelModel repeats
// these tables in the same order, so a change here has to be made there too.
const char kCube[] =
    "TKXMESH 1\n"
    "; a cube of side 2 about the origin\n"
    "8 6\n"
    "-1 -1 -1\n1 -1 -1\n-1 1 -1\n1 1 -1\n-1 -1 1\n1 -1 1\n-1 1 1\n1 1 1\n"
    "4 0 2 3 1 0xC08040\n"   // z = -1
    "4 4 5 7 6 0x20A0E0\n"   // z = +1
    "4 4 6 2 0 0x40FF40\n"   // x = -1
    "4 1 3 7 5 0xFF2020\n"   // x = +1
    "4 0 1 5 4 0x8080FF\n"   // y = -1
    "4 2 6 7 3\n";           // y = +1, white

struct Fixture : ::testing::Test {
    // Install has to come first, because the two LoadLibraryA calls find the modules it provides.
    // A failed ASSERT here skips the test body, yet TearDown still runs, which is why the root
    // pointers start as null and are tested there.
    void SetUp() override
    {
        ASSERT_TRUE(tkx::directx::Install());
        ddraw = LoadLibraryA("DDRAW.DLL");
        rmModule = LoadLibraryA("D3DRM.DLL");
        ASSERT_NE(rmModule, nullptr);
        auto create = tkx::modules::ProcAs<TKX_DirectDrawCreateProc>(GetProcAddress(ddraw, "DirectDrawCreate"));
        ASSERT_EQ(create(nullptr, &dd, nullptr), DD_OK);
        ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
        auto rmCreate = tkx::modules::ProcAs<TKX_Direct3DRMCreateProc>(GetProcAddress(rmModule, "Direct3DRMCreate"));
        ASSERT_NE(rmCreate, nullptr);
        ASSERT_EQ(rmCreate(&rm), D3DRM_OK);
    }
    // Kept interfaces go first, then the two root objects, then the modules whose code they were
    // created through. The leak counts are read at the very end, when nothing may be alive any
    // more.
    void TearDown() override
    {
        for (IUnknown* u : held)
            u->Release();
        if (rm)
            rm->Release();
        if (dd)
            dd->Release();
        FreeLibrary(rmModule);
        FreeLibrary(ddraw);
        // The driver table and the export mask are shared by the whole process, so a test that
        // changed them would otherwise affect the next one.
        tkx::directx::ResetDrivers();
        tkx::directx::SetRetainedModeExports(tkx::directx::kAllRetainedModeExports);
        tkx::directx::Uninstall();
        EXPECT_EQ(tkx::directx::LiveObjects(), 0);
        EXPECT_EQ(tkx::directx::LiveRetainedObjects(), 0);
    }
    // Takes over the caller's one reference and hands the pointer back for use without ownership.
    // TearDown calls Release through it, so the caller must not release it as well.
    template <class T>
    T* Keep(T* p)
    {
        held.push_back(p);
        return p;
    }
    // Makes a system-memory render target: 5-6-5 masks for 16 bits, 8-8-8 masks for other depths.
    // With zbits at 0 no Z-buffer is attached, which is how tests choose between depth testing and
    // drawing by depth order.
    IDirectDrawSurface* Surface(int w, int h, int bits, int zbits)
    {
        DDSURFACEDESC d{};
        d.dwSize = TKX_DDSURFACEDESC_SIZE;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = DWORD(w);
        d.dwHeight = DWORD(h);
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_SYSTEMMEMORY;
        // The leading 32 is the size in bytes of the pixel format structure; the bit count comes
        // fourth, followed by the red, green, blue and alpha masks.
        d.ddpfPixelFormat = {32, DDPF_RGB, 0, DWORD(bits), bits == 16 ? 0xF800u : 0xFF0000u,
                             bits == 16 ? 0x07E0u : 0xFF00u, bits == 16 ? 0x001Fu : 0xFFu, 0};
        IDirectDrawSurface* s = nullptr;
        EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
        if (zbits && s) {
            DDSURFACEDESC z{};
            z.dwSize = TKX_DDSURFACEDESC_SIZE;
            z.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
            z.dwWidth = DWORD(w);
            z.dwHeight = DWORD(h);
            z.dwZBufferBitDepth = DWORD(zbits);
            z.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY;
            IDirectDrawSurface* zs = nullptr;
            EXPECT_EQ(dd->CreateSurface(&z, &zs, nullptr), DD_OK);
            EXPECT_EQ(s->AddAttachedSurface(zs), DD_OK);
            // The attachment keeps its own reference to the Z-buffer, so it lives on with the
            // target surface and needs no place in the list.
            zs->Release();
        }
        return Keep(s);
    }
    // Returns the raw pixel as 0xRRGGBB or as a 5-6-5 word. Bytes are joined low byte first and
    // the fourth byte of a 32-bit pixel is ignored, so the result never exceeds 24 bits and the
    // failure value 0xDEADBEEF cannot pass for a colour.
    static DWORD Pixel(IDirectDrawSurface* s, int x, int y)
    {
        DDSURFACEDESC d{};
        d.dwSize = TKX_DDSURFACEDESC_SIZE;
        if (s->Lock(nullptr, &d, 0, nullptr) != DD_OK)
            return 0xDEADBEEF;
        // Rows are stepped by the pitch, which may be larger than the width times the pixel size.
        const BYTE* p = static_cast<const BYTE*>(d.lpSurface) + y * d.lPitch;
        DWORD v = d.ddpfPixelFormat.dwRGBBitCount == 16 ? DWORD(p[2 * x] | (p[2 * x + 1] << 8))
                                                        : DWORD(p[4 * x] | (p[4 * x + 1] << 8) | (p[4 * x + 2] << 16));
        s->Unlock(d.lpSurface);
        return v;
    }
    IDirect3DRMFrame* NewFrame(IDirect3DRMFrame* parent)
    {
        IDirect3DRMFrame* f = nullptr;
        EXPECT_EQ(rm->CreateFrame(parent, &f), D3DRM_OK);
        return Keep(f);
    }
    // Loads the text from memory by its length, without relying on a terminator. The string has to
    // outlive only the Load call, so tests can pass literals. The builder becomes the last entry
    // of the list.
    IDirect3DRMMeshBuilder* Mesh(const std::string& text)
    {
        IDirect3DRMMeshBuilder* m = nullptr;
        EXPECT_EQ(rm->CreateMeshBuilder(&m), D3DRM_OK);
        D3DRMLOADMEMORY memory = {const_cast<char*>(text.data()), DWORD(text.size())};
        EXPECT_EQ(m->Load(&memory, nullptr, D3DRMLOAD_FROMMEMORY | D3DRMLOAD_FIRST, nullptr, nullptr), D3DRM_OK);
        return Keep(m);
    }
    // The scene the 3-D forms build: a model frame at the origin, the camera at z = -20 looking
    // along +z, a directional light of 0.9 shining along +z and an ambient light of 0.1.
    void Scene(IDirectDrawSurface* surface, int w, int h)
    {
        scene = NewFrame(nullptr);
        model = NewFrame(scene);
        camera = NewFrame(scene);
        // With the camera here, a world z becomes a view depth of z + 20, the same offset Project
        // adds.
        ASSERT_EQ(camera->SetPosition(scene, 0, 0, -20), D3DRM_OK);
        ASSERT_EQ(camera->SetOrientation(scene, 0, 0, 1, 0, 1, 0), D3DRM_OK);
        IDirect3DRMFrame* lightFrame = NewFrame(scene);
        // The light's frame keeps its parent's orientation, so it shines along +z. Its position
        // does not enter the expected shading, since a directional light has the same direction
        // everywhere.
        lightFrame->SetPosition(scene, 2, 0, 22);
        IDirect3DRMLight *directional = nullptr, *ambient = nullptr;
        ASSERT_EQ(rm->CreateLightRGB(D3DRMLIGHT_DIRECTIONAL, 0.9f, 0.9f, 0.9f, &directional), D3DRM_OK);
        ASSERT_EQ(rm->CreateLightRGB(D3DRMLIGHT_AMBIENT, 0.1f, 0.1f, 0.1f, &ambient), D3DRM_OK);
        lightFrame->AddLight(Keep(directional));
        scene->AddLight(Keep(ambient));
        // Any Z-buffer must already be attached to the surface at this point, which Surface takes
        // care of. The null driver identifier asks for no particular driver.
        ASSERT_EQ(rm->CreateDeviceFromSurface(nullptr, dd, surface, &device), D3DRM_OK);
        Keep(device);
        ASSERT_EQ(rm->CreateViewport(device, camera, 0, 0, DWORD(w), DWORD(h), &viewport), D3DRM_OK);
        Keep(viewport);
    }

    HMODULE ddraw = nullptr, rmModule = nullptr;
    IDirectDraw* dd = nullptr;
    IDirect3DRM* rm = nullptr;
    // One reference per entry, given up in TearDown in the order they were kept.
    std::vector<IUnknown*> held;
    // These and the device and viewport below are plain copies of pointers kept in the list, so
    // they are not released by themselves.
    IDirect3DRMFrame *scene = nullptr, *model = nullptr, *camera = nullptr;
    IDirect3DRMDevice* device = nullptr;
    IDirect3DRMViewport* viewport = nullptr;
};

// ---- the model of the view: vertices seen from the camera at (0, 0, -20)

struct Projected {
    // x and y are in pixels with y growing downwards; z is the view depth and stays undivided.
    double x, y, z;
};
// The shorter side sets the scale for both axes, so squares stay square on an oblong surface. On
// 96 by 80 the point (2, 2, 0) has depth 20 and lands at 48 + 0.1 * 80 = 56 and 40 - 0.1 * 80 =
// 32. Points must lie in front of the camera, with z above -20.
Projected Project(V3 p, int w, int h)
{
    double z = p.z + 20, f = std::min(w, h);
    return {w / 2.0 + p.x / z * f, h / 2.0 - p.y / z * f, z};
}
// Signed distance, in pixels, of a point inside the triangle from its nearest edge (negative
// outside), whatever the triangle's winding.
double Inside(const Projected t[3], double px, double py)
{
    // Twice the signed area; its sign tells the winding and so which sign of the edge distances
    // means inside.
    double area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x);
    double best = 1e9;
    for (int k = 0; k < 3; ++k) {
        const Projected &a = t[(k + 1) % 3], &b = t[(k + 2) % 3];
        double ex = b.x - a.x, ey = b.y - a.y;
        // The cross product of the edge with the vector to the point, divided by the edge's
        // length, is the perpendicular distance. For corners (0,0), (10,0), (0,10) and the point
        // (2,3) the three values are about 3.54, 2 and 3, so the result is 2.
        double e = (ex * (py - a.y) - ey * (px - a.x)) / std::sqrt(ex * ex + ey * ey);
        best = std::min(best, area > 0 ? e : -e);
    }
    return best;
}
// Rounds each channel to the nearest step of its width. A half in all three gives 0x808080 at 32
// bits and 16, 32, 16, that is 0x8410, at 16 bits. Channels must lie in 0 to 1, or they spill into
// their neighbours.
DWORD Expected(int bits, double r, double g, double b)
{
    if (bits == 16)
        return (DWORD(std::lround(r * 31)) << 11) | (DWORD(std::lround(g * 63)) << 5) | DWORD(std::lround(b * 31));
    return (DWORD(std::lround(r * 255)) << 16) | (DWORD(std::lround(g * 255)) << 8) | DWORD(std::lround(b * 255));
}

// The parameter is the surface depth in bits, supplied by the instantiation after the test.
class Render : public Fixture, public ::testing::WithParamInterface<int> {};

// Renders a turned cube, then rebuilds the picture from the same corners: turn them, drop the
// faces that look away, shade the rest, project them and test each pixel centre against their
// triangles.
TEST_P(Render, ALitCubeMatchesThePerPixelModel)
{
    // Width and height differ so that a mix-up of the two, or a scale taken from the longer side,
    // shows up.
    const int bits = GetParam(), w = 96, h = 80;
    IDirectDrawSurface* surface = Surface(w, h, bits, 16);
    Scene(surface, w, h);
    ASSERT_TRUE(device->HasZBuffer());
    IDirect3DRMMeshBuilder* cube = Mesh(kCube);
    // The factor 2 appears again where the model scales its corners.
    ASSERT_EQ(cube->Scale(2, 2, 2), D3DRM_OK);
    ASSERT_EQ(model->AddVisual(cube), D3DRM_OK);
    // Turned so that three faces show: direction and up as the frame's z and y axes.
    V3 dir = Unit({0.5, -0.4, 1}), up0 = {0, 1, 0};
    ASSERT_EQ(model->SetOrientation(scene, float(dir.x), float(dir.y), float(dir.z), 0, 1, 0), D3DRM_OK);
    D3DVECTOR gotDir, gotUp;
    model->GetOrientation(scene, &gotDir, &gotUp);
    // Up is not at right angles to the direction, so the frame has to straighten it. The expected
    // axes are x = up cross direction and y = direction cross x; a dot product of 1 between unit
    // vectors means they coincide.
    V3 z = {gotDir.x, gotDir.y, gotDir.z}, y = {gotUp.x, gotUp.y, gotUp.z}, x = Unit(CrossP(up0, dir));
    EXPECT_NEAR(DotP(z, dir), 1, 1e-6);
    EXPECT_NEAR(DotP(y, Unit(CrossP(dir, x))), 1, 1e-6);

    ASSERT_EQ(viewport->Clear(), D3DRM_OK);
    ASSERT_EQ(viewport->Render(scene), D3DRM_OK);
    // Update must succeed on a surface device too, though other tests read the pixels straight
    // after Render.
    ASSERT_EQ(device->Update(), D3DRM_OK);

    // The model: the visible faces of a convex solid never overlap on the screen.
    const double corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
    // Row f must describe the same face as the f-th face line of kCube, and colours[f] its colour.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {4, 6, 2, 0}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}};
    const DWORD colours[6] = {0xC08040, 0x20A0E0, 0x40FF40, 0xFF2020, 0x8080FF, 0xFFFFFF};
    V3 world[8];
    for (int i = 0; i < 8; ++i) {
        V3 c = {corners[i][0] * 2, corners[i][1] * 2, corners[i][2] * 2};
        // The corner is a weighted sum of the frame's axes; no offset is added because the model
        // frame sits at the origin.
        world[i] = {x.x * c.x + y.x * c.y + z.x * c.z, x.y * c.x + y.y * c.y + z.y * c.z,
                    x.z * c.x + y.z * c.y + z.z * c.z};
    }
    struct Face {
        Projected tri[2][3];
        DWORD pixel;
    };
    std::vector<Face> shown;
    for (int f = 0; f < 6; ++f) {
        V3 a = world[faces[f][0]], b = world[faces[f][1]], c = world[faces[f][2]];
        V3 n = Unit(CrossP(Sub(b, a), Sub(c, a)));
        // For a convex solid about the origin an outward normal has a positive product with any
        // corner of its face, so this catches a wrongly wound row before it can upset the culling
        // below.
        ASSERT_GT(DotP(n, a), 0) << "face " << f << " is not wound clockwise from outside";
        // The face is hidden when its normal points along the line from the camera to it. That
        // line, not the view axis, decides under perspective.
        if (DotP(n, Sub(a, V3{0, 0, -20})) >= 0)
            continue;
        // For a unit normal, -n.z is the cosine towards the light, and faces turned from it get
        // the ambient tenth alone. The cube's front has n.z of about -0.842, so its light is 0.1 +
        // 0.758 = 0.858 and its red 192 becomes 165 at 32 bits.
        double light = std::min(1.0, 0.1 + 0.9 * std::max(0.0, -n.z));  // the light shines along +z
        DWORD col = colours[f];
        Face face;
        face.pixel = Expected(bits, ((col >> 16) & 0xFF) / 255.0 * light, ((col >> 8) & 0xFF) / 255.0 * light,
                              (col & 0xFF) / 255.0 * light);
        // Splits the quad as a fan from its first corner: corners 0, 1, 2 and then 0, 2, 3.
        for (int t = 0; t < 2; ++t) {
            face.tri[t][0] = Project(world[faces[f][0]], w, h);
            face.tri[t][1] = Project(world[faces[f][t + 1]], w, h);
            face.tri[t][2] = Project(world[faces[f][t + 2]], w, h);
        }
        shown.push_back(face);
    }
    ASSERT_EQ(shown.size(), 3u);
    int checked = 0, lit = 0;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            // Zero is the cleared background, expected wherever no triangle covers the centre.
            DWORD want = 0;
            bool sure = true;
            for (const Face& face : shown)
                for (const auto& tri : face.tri) {
                    double e = Inside(tri, px + 0.5, py + 0.5);
                    // Centres on or next to an outer edge, or on the diagonal between a face's
                    // two triangles, are left to the fill rule.
                    if (std::fabs(e) < 1e-3)
                        sure = false;
                    if (e > 0)
                        want = face.pixel;
                }
            if (!sure)
                continue;
            ++checked;
            lit += want != 0;
            ASSERT_EQ(Pixel(surface, px, py), want) << "at " << px << "," << py;
        }
    // Keeps the skipped pixels from hollowing out the test: at least 6913 of the 7680 must have
    // been compared, and the next line makes sure the cube was on screen.
    EXPECT_GT(checked, w * h * 9 / 10);
    EXPECT_GT(lit, 300);
}

INSTANTIATE_TEST_SUITE_P(Depths, Render, ::testing::Values(16, 32));

// The square's normal points straight at the light, so 0.1 + 0.9 = 1 and the colour comes out
// unchanged.
TEST_F(Fixture, AFaceTowardTheCameraShowsNineTenthsPlusATenthOfItsColour)
{
    IDirectDrawSurface* surface = Surface(40, 40, 32, 0);
    Scene(surface, 40, 40);
    // DeleteVisual below finds this mesh as the last entry of the list, so nothing else may be
    // kept in between. The square spans pixels 10 to 30, with the sampled one well inside.
    model->AddVisual(Mesh("TKXMESH 1\n4 1\n-5 -5 0\n-5 5 0\n5 5 0\n5 -5 0\n4 0 1 2 3 0x804020\n"));
    viewport->Clear();
    viewport->Render(scene);
    EXPECT_EQ(Pixel(surface, 20, 20), Expected(32, 0x80 / 255.0, 0x40 / 255.0, 0x20 / 255.0));
    // Wound the other way round, the same square shows its back and is culled.
    model->DeleteVisual(held.back());
    model->AddVisual(Mesh("TKXMESH 1\n4 1\n-5 -5 0\n5 -5 0\n5 5 0\n-5 5 0\n4 0 1 2 3 0x804020\n"));
    viewport->Clear();
    viewport->Render(scene);
    EXPECT_EQ(Pixel(surface, 20, 20), 0u);
}

// Two triangles crossing in depth: with a Z-buffer every pixel shows the nearer one.
TEST_F(Fixture, CrossingTrianglesShowTheNearerOnePerPixel)
{
    const int w = 64, h = 64;
    IDirectDrawSurface* surface = Surface(w, h, 32, 16);
    Scene(surface, w, h);
    // Both span x in [-4, 4]: A nears the camera to the left, B to the right.
    const V3 a[3] = {{-4, -4, -3}, {0, 4, 0}, {4, -4, 3}};
    // At x = -4 A has z = -3 and B z = 3, and the other way round at x = 4, so neither can be
    // drawn wholly before the other. B also sits one unit higher, which leaves strips covered by
    // one triangle alone.
    const V3 b[3] = {{-4, -3, 3}, {0, 5, 0}, {4, -3, -3}};
    char text[512];
    std::snprintf(text, sizeof text,
                  "TKXMESH 1\n6 2\n%g %g %g\n%g %g %g\n%g %g %g\n%g %g %g\n%g %g %g\n%g %g %g\n"
                  "3 0 1 2 0xFF0000\n3 3 4 5 0x0000FF\n",
                  a[0].x, a[0].y, a[0].z, a[1].x, a[1].y, a[1].z, a[2].x, a[2].y, a[2].z, b[0].x, b[0].y, b[0].z,
                  b[1].x, b[1].y, b[1].z, b[2].x, b[2].y, b[2].z);
    model->AddVisual(Mesh(text));
    viewport->Clear();
    viewport->Render(scene);
    // The model: the view depth of each plane under the pixel's ray.
    auto depthUnder = [&](const V3 t[3], double px, double py, Projected* p) {
        // The corners are projected into p as well, for the caller's coverage test.
        for (int k = 0; k < 3; ++k)
            p[k] = Project(t[k], w, h);
        V3 n = CrossP(Sub(t[1], t[0]), Sub(t[2], t[0]));
        double f = std::min(w, h);
        // The inverse of Project: pixel offsets divided by the scale, with y turned upwards again.
        // As the ray's z is 1, the factor that reaches the plane is itself the view depth.
        V3 ray = {(px - w / 2.0) / f, -(py - h / 2.0) / f, 1};  // camera space, z = 1
        V3 origin = {0, 0, -20};
        // Solves n . (origin + s * ray - t[0]) = 0 for s.
        double s = DotP(n, Sub(t[0], origin)) / DotP(n, ray);
        return s;  // the view z of the hit
    };
    int nearerA = 0, nearerB = 0;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            Projected pa[3], pb[3];
            double za = depthUnder(a, px + 0.5, py + 0.5, pa), zb = depthUnder(b, px + 0.5, py + 0.5, pb);
            double ea = Inside(pa, px + 0.5, py + 0.5), eb = Inside(pb, px + 0.5, py + 0.5);
            // Pixels near an edge or where the depths nearly tie are skipped, because rounding may
            // decide them either way.
            if (std::fabs(ea) < 1e-3 || std::fabs(eb) < 1e-3 || std::fabs(za - zb) < 0.05)
                continue;
            // Both triangles face the camera, so the absolute value equals -n.z. A's normal (48,
            // 0, -64) has length 80, giving 0.1 + 0.9 * 0.8 = 0.82 and a red of 209; B mirrors it
            // and gets the same brightness.
            DWORD red = Expected(32, 0.1 + 0.9 * std::fabs(Unit(CrossP(Sub(a[1], a[0]), Sub(a[2], a[0]))).z), 0, 0);
            DWORD blue = Expected(32, 0, 0, 0.1 + 0.9 * std::fabs(Unit(CrossP(Sub(b[1], b[0]), Sub(b[2], b[0]))).z));
            DWORD want = 0;
            if (ea > 0 && (eb <= 0 || za < zb))
                want = red;
            else if (eb > 0)
                want = blue;
            if (ea > 0 && eb > 0)
                ++(za < zb ? nearerA : nearerB);
            ASSERT_EQ(Pixel(surface, px, py), want) << "at " << px << "," << py;
        }
    // Both orders must really occur in the overlap, otherwise a fixed drawing order could pass.
    EXPECT_GT(nearerA, 50);
    EXPECT_GT(nearerB, 50);
}

// The near square covers about pixels 11.7 to 20.3 and the far one 8.3 to 23.7. Drawn in mesh
// order, green would end on top at pixel 16, so red there shows sorting by depth; pixel 10 lies in
// the far square alone.
TEST_F(Fixture, WithoutAZBufferTheNearerFaceIsDrawnLast)
{
    IDirectDrawSurface* surface = Surface(32, 32, 32, 0);
    Scene(surface, 32, 32);
    EXPECT_FALSE(device->HasZBuffer());
    // The nearer square comes first in the mesh.
    model->AddVisual(Mesh("TKXMESH 1\n8 2\n-2 -2 -5\n-2 2 -5\n2 2 -5\n2 -2 -5\n"
                          "-6 -6 5\n-6 6 5\n6 6 5\n6 -6 5\n4 0 1 2 3 0xFF0000\n4 4 5 6 7 0x00FF00\n"));
    viewport->Clear();
    viewport->Render(scene);
    EXPECT_EQ(Pixel(surface, 16, 16), Expected(32, 1, 0, 0));
    EXPECT_EQ(Pixel(surface, 10, 16), Expected(32, 0, 1, 0));
}

TEST_F(Fixture, ViewportsClipToTheirRectangleAndClearBlack)
{
    IDirectDrawSurface* surface = Surface(32, 32, 16, 16);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    // A marker other than black, so that pixels untouched by Clear and Render can be told from
    // cleared ones.
    fx.dwFillColor = 0x1234;
    ASSERT_EQ(surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    scene = NewFrame(nullptr);
    camera = NewFrame(scene);
    camera->SetPosition(scene, 0, 0, -20);
    ASSERT_EQ(rm->CreateDeviceFromSurface(nullptr, dd, surface, &device), D3DRM_OK);
    Keep(device);
    IDirect3DRMViewport* bad = nullptr;
    // 20 + 16 passes the surface's width of 32, so the viewport is refused and the output stays
    // null.
    EXPECT_EQ(rm->CreateViewport(device, camera, 20, 0, 16, 8, &bad), D3DRMERR_BADVALUE);
    EXPECT_EQ(bad, nullptr);
    // Covers pixels 8 to 23 both ways; the checks below sample the first and last inside and their
    // neighbours outside.
    ASSERT_EQ(rm->CreateViewport(device, camera, 8, 8, 16, 16, &viewport), D3DRM_OK);
    Keep(viewport);
    // Large enough to fill the whole viewport, and lit by full ambient light it comes out pure
    // white.
    scene->AddVisual(Mesh("TKXMESH 1\n3 1\n-50 -50 0\n0 50 0\n50 -50 0\n3 0 1 2 0xFFFFFF\n"));
    IDirect3DRMLight* ambient = nullptr;
    rm->CreateLightRGB(D3DRMLIGHT_AMBIENT, 1, 1, 1, &ambient);
    scene->AddLight(Keep(ambient));
    viewport->Clear();
    EXPECT_EQ(Pixel(surface, 8, 8), 0u);
    EXPECT_EQ(Pixel(surface, 7, 8), 0x1234u);
    viewport->Render(scene);
    EXPECT_EQ(Pixel(surface, 8, 8), 0xFFFFu);
    EXPECT_EQ(Pixel(surface, 23, 23), 0xFFFFu);
    EXPECT_EQ(Pixel(surface, 24, 23), 0x1234u);
    EXPECT_EQ(Pixel(surface, 7, 16), 0x1234u);
}

TEST_F(Fixture, AClipperDeviceHasAPictureOfItsOwnForTheWindow)
{
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
    Keep(clipper);
    EXPECT_EQ(rm->CreateDeviceFromClipper(clipper, nullptr, 32, 24, &device), D3DRMERR_BADOBJECT);  // no window
    // An invented handle is enough to create the device; the window is needed later, when Update
    // has to show the picture.
    clipper->SetHWnd(0, reinterpret_cast<HWND>(static_cast<intptr_t>(0x4545)));
    EXPECT_EQ(rm->CreateDeviceFromClipper(clipper, nullptr, 0, 24, &device), D3DRMERR_BADVALUE);
    ASSERT_EQ(rm->CreateDeviceFromClipper(clipper, nullptr, 32, 24, &device), D3DRM_OK);
    Keep(device);
    EXPECT_EQ(device->GetWidth(), 32u);
    EXPECT_TRUE(device->HasZBuffer());
    scene = NewFrame(nullptr);
    camera = NewFrame(scene);
    ASSERT_EQ(rm->CreateViewport(device, camera, 0, 0, 32, 24, &viewport), D3DRM_OK);
    Keep(viewport);
    // Clear and Render work on the device's own picture, so they succeed even though the window
    // cannot be drawn to.
    EXPECT_EQ(viewport->Clear(), D3DRM_OK);
    EXPECT_EQ(viewport->Render(scene), D3DRM_OK);
    EXPECT_EQ(device->Update(), DDERR_GENERIC);  // a window without a DC here
}

// ---- frames

TEST_F(Fixture, FramesComposeTheirTransformsRelativeToAnyReference)
{
    IDirect3DRMFrame* root = NewFrame(nullptr);
    IDirect3DRMFrame* parent = NewFrame(root);
    IDirect3DRMFrame* child = NewFrame(parent);
    IDirect3DRMFrame* other = NewFrame(root);
    // The parent sits at (1, 2, 3), turned to look along +x, twice as large.
    ASSERT_EQ(parent->SetPosition(root, 1, 2, 3), D3DRM_OK);
    // Looking along +x with y up, the parent's x axis is up cross direction, which is the world's
    // -z.
    ASSERT_EQ(parent->SetOrientation(root, 1, 0, 0, 0, 1, 0), D3DRM_OK);
    ASSERT_EQ(parent->SetScale(root, 2, 2, 2), D3DRM_OK);
    ASSERT_EQ(child->SetPosition(parent, 0, 0, 1), D3DRM_OK);
    other->SetPosition(nullptr, 10, 0, 0);
    struct Case {
        IDirect3DRMFrame* frame;
        IDirect3DRMFrame* reference;
        std::array<float, 3> position;
    };
    const Case cases[] = {
        {child, parent, {0, 0, 1}},
        {child, root, {3, 2, 3}},     // the parent's z axis is the world's x, doubled
        {child, nullptr, {3, 2, 3}},  // null is the world
        {child, other, {-7, 2, 3}},
        {parent, child, {0, 0, -1}},  // in the child's units (the scale is the parent's)
    };
    for (const Case& c : cases) {
        D3DVECTOR p;
        ASSERT_EQ(c.frame->GetPosition(c.reference, &p), D3DRM_OK);
        EXPECT_NEAR(p.x, c.position[0], 1e-5);
        EXPECT_NEAR(p.y, c.position[1], 1e-5);
        EXPECT_NEAR(p.z, c.position[2], 1e-5);
    }
    // Set relative to a sibling, read back relative to the parent.
    ASSERT_EQ(child->SetPosition(other, 0, 0, 0), D3DRM_OK);
    D3DVECTOR p;
    // From the parent at (1, 2, 3) to (10, 0, 0) is (9, -2, -3). Along the parent's axes that is
    // 3, -2 and 9, and halving for the scale gives 1.5, -1 and 4.5.
    child->GetPosition(parent, &p);
    EXPECT_NEAR(p.x, 1.5, 1e-5);  // the parent's x axis is the world's -z
    EXPECT_NEAR(p.y, -1, 1e-5);
    EXPECT_NEAR(p.z, 4.5, 1e-5);  // (10 - 1) / 2 along the parent's z
    D3DVECTOR dir, up;
    // SetPosition leaves the child's turn alone, so it still looks along the world's +x like its
    // parent.
    child->GetOrientation(nullptr, &dir, &up);
    EXPECT_NEAR(dir.x, 1, 1e-6);
    EXPECT_NEAR(up.y, 1, 1e-6);
    // Scale only relative to the parent; a degenerate orientation is refused.
    EXPECT_EQ(child->SetScale(root, 1, 1, 1), D3DRMERR_BADVALUE);
    EXPECT_EQ(child->SetScale(parent, 0, 1, 1), D3DRMERR_BADVALUE);
    // Direction and up are parallel here, so their cross product is zero and yields no x axis.
    EXPECT_EQ(child->SetOrientation(parent, 0, 1, 0, 0, 2, 0), D3DRMERR_BADVALUE);
    // A frame cannot be put below itself; moving it takes it from its former parent.
    EXPECT_EQ(child->AddChild(parent), D3DRMERR_BADVALUE);
    ASSERT_EQ(other->AddChild(child), D3DRM_OK);
    EXPECT_EQ(parent->GetChildCount(), 0);
    EXPECT_EQ(other->GetChildCount(), 1);
}

// The axis is given with length 0.5 and read back as a unit vector. Ten steps of 1.0 at 0.1 radian
// each, started at the root, turn the middle frame by one radian, and the rider is carried along
// without a rotation of its own.
TEST_F(Fixture, MoveSpinsEveryFrameOfTheTree)
{
    IDirect3DRMFrame* root = NewFrame(nullptr);
    IDirect3DRMFrame* spinning = NewFrame(root);
    IDirect3DRMFrame* rider = NewFrame(spinning);
    rider->SetPosition(spinning, 0, 0, 1);
    ASSERT_EQ(spinning->SetRotation(root, 0, 0.5f, 0, 0.1f), D3DRM_OK);
    D3DVECTOR axis;
    D3DVALUE theta;
    spinning->GetRotation(nullptr, &axis, &theta);
    EXPECT_NEAR(axis.y, 1, 1e-6);
    EXPECT_FLOAT_EQ(theta, 0.1f);
    for (int i = 0; i < 10; ++i)
        root->Move(1.0f);
    D3DVECTOR p;
    rider->GetPosition(root, &p);
    // One radian about +y takes +z towards +x.
    EXPECT_NEAR(p.x, std::sin(1.0), 1e-5);
    EXPECT_NEAR(p.z, std::cos(1.0), 1e-5);
}

// ---- animations

TEST_F(Fixture, AnimationsInterpolateClampWhenOpenAndWrapWhenClosed)
{
    IDirect3DRMFrame* root = NewFrame(nullptr);
    IDirect3DRMFrame* frame = NewFrame(root);
    IDirect3DRMAnimation* anim = nullptr;
    ASSERT_EQ(rm->CreateAnimation(&anim), D3DRM_OK);
    Keep(anim);
    EXPECT_EQ(anim->SetTime(0), D3DRMERR_BADOBJECT);  // no frame yet
    EXPECT_EQ(anim->SetOptions(D3DRMANIMATION_OPEN | D3DRMANIMATION_CLOSED), D3DRMERR_BADVALUE);
    ASSERT_EQ(anim->SetOptions(0x34 | D3DRMANIMATION_OPEN), D3DRM_OK);
    ASSERT_EQ(anim->SetFrame(frame), D3DRM_OK);
    // The later key is added first on purpose, to check the sorting by time.
    anim->AddPositionKey(1000, 10, 0, 0);
    anim->AddPositionKey(0, 0, 0, 0);
    anim->AddScaleKey(0, 1, 1, 1);
    anim->AddScaleKey(1000, 3, 1, 1);
    D3DRMQUATERNION q0 = {1, {0, 0, 0}}, q1 = {0, {0, 2, 0}};  // 180 degrees about y, unnormalised
    anim->AddRotateKey(0, &q0);
    anim->AddRotateKey(1000, &q1);
    ASSERT_EQ(anim->GetKeyCount(D3DRMANIMATION_POSITIONKEY), 2);
    D3DVALUE t;
    D3DRMQUATERNION k;
    ASSERT_EQ(anim->GetKey(D3DRMANIMATION_POSITIONKEY, 0, &t, &k), D3DRM_OK);
    EXPECT_EQ(t, 0);  // kept in time order
    anim->GetKey(D3DRMANIMATION_ROTATEKEY, 1, &t, &k);
    EXPECT_FLOAT_EQ(k.v.y, 1);  // stored normalised

    struct Case {
        DWORD ends;
        float time;
        float x, scale, angle;  // angle of the frame's direction about y
    };
    const double half = std::acos(-1.0) / 2;
    const Case cases[] = {
        {D3DRMANIMATION_OPEN, 500, 5, 2, float(half)},  // the midpoint of the normalised quaternion
        {D3DRMANIMATION_OPEN, 2500, 10, 3, float(2 * half)},
        {D3DRMANIMATION_OPEN, -100, 0, 1, 0},
        {D3DRMANIMATION_CLOSED, 2500, 5, 2, float(half)},
        {D3DRMANIMATION_CLOSED, 250, 2.5f, 1.5f, 0},  // angle checked through the quaternion below
    };
    // With keys at 0 and 1000, an open animation holds time 2500 at 1000 and -100 at 0, while a
    // closed one wraps 2500 to 500. At 250 the position is 2.5 and the scale 1 + 2 * 0.25 = 1.5.
    for (const Case& c : cases) {
        ASSERT_EQ(anim->SetOptions(0x34 | c.ends), D3DRM_OK);
        ASSERT_EQ(anim->SetTime(c.time), D3DRM_OK);
        D3DVECTOR p, s, dir, up;
        frame->GetPosition(root, &p);
        frame->GetScale(root, &s);
        frame->GetOrientation(root, &dir, &up);
        EXPECT_NEAR(p.x, c.x, 1e-4) << c.time;
        EXPECT_NEAR(s.x, c.scale, 1e-4) << c.time;
        // A quarter of the way, the normalised mean turns by about 36.9 degrees, not the 45 of
        // constant angular speed, so this row is compared with its own formula and its angle field
        // goes unused.
        if (c.time != 250) {
            EXPECT_NEAR(std::atan2(dir.x, dir.z), c.angle, 1e-4) << c.time;
        } else {
            // Normalised interpolation at a quarter: the angle of the normalised mean of (1, 0)
            // and (0, 1) weighted 3:1, doubled.
            EXPECT_NEAR(std::atan2(dir.x, dir.z), 2 * std::atan2(0.25, 0.75), 1e-4);
        }
        EXPECT_NEAR(up.y, 1, 1e-4);
    }
}

// ---- lights, meshes, drivers, devices, the module

TEST_F(Fixture, LightColoursRoundTripToEightBits)
{
    IDirect3DRMLight* light = nullptr;
    ASSERT_EQ(rm->CreateLightRGB(D3DRMLIGHT_DIRECTIONAL, 0.8f, 0.5f, 1.2f, &light), D3DRM_OK);
    Keep(light);
    EXPECT_EQ(light->GetColor(), 0xFFCC80FFu);  // 0.8 -> 204, 0.5 -> 128, above 1 -> 255
    // Setting the packed colour just read must not shift a channel, which would happen if the
    // conversion truncated in one direction.
    light->SetColor(light->GetColor());
    EXPECT_EQ(light->GetColor(), 0xFFCC80FFu);
    light->SetColorRGB(0, 0.2f, 0.0039f);
    // 0.2 * 255 is 51, or 0x33, and 0.0039 * 255 is about 0.99, which rounds up to 1.
    EXPECT_EQ(light->GetColor(), 0xFF003301u);
    IDirect3DRMLight* point = nullptr;
    EXPECT_EQ(rm->CreateLightRGB(D3DRMLIGHT_POINT, 1, 1, 1, &point), D3DRMERR_BADTYPE);
    EXPECT_EQ(point, nullptr);
}

TEST_F(Fixture, TheTextMeshFormatIsReadWholeOrNotAtAll)
{
    IDirect3DRMMeshBuilder* m = Mesh(kCube);
    EXPECT_EQ(m->GetVertexCount(), 8);
    EXPECT_EQ(m->GetFaceCount(), 6);
    EXPECT_EQ(m->GetTriangleCount(), 12);
    D3DCOLOR c;
    // The index counts triangles: 11 is the second half of the last quad, the one without a
    // colour.
    m->GetFaceColor(11, &c);
    EXPECT_EQ(c, 0xFFFFFFFFu);
    ASSERT_EQ(m->Scale(2, 3, 4), D3DRM_OK);
    D3DVECTOR v;
    m->GetVertex(7, &v);
    EXPECT_EQ(v.x, 2);
    EXPECT_EQ(v.y, 3);
    EXPECT_EQ(v.z, 4);

    const char* bad[] = {
        "",
        "TKXMESH 2\n1 1\n0 0 0\n3 0 0 0\n",
        "MESH 1\n3 1\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
        "TKXMESH 1\n3 1\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n",        // index past the vertices
        "TKXMESH 1\n3 1\n0 0 0\n1 0 0\n0 1 0\n2 0 1\n",          // two corners
        "TKXMESH 1\n3 1\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 0xFFF\n",  // short colour
        "TKXMESH 1\n3 1\n0 0 0\n1 0 0\n0 1\n3 0 1 2\n",          // a vertex short
        "TKXMESH 1\n3 1\n0 0 0\n1 0 0\n0 1 nan\n3 0 1 2\n",
        "TKXMESH 1\n3 2\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",        // a face missing
        "TKXMESH 1\n3 1\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n3 0 1 2\n",  // one too many
        "TKXMESH 1\n999999 1\n0 0 0\n",
        "TKXMESH 1\n3 1\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 0x-12345\n",
    };
    // The same builder takes each bad text in turn, so its 8 vertices would be gone if a load
    // changed the mesh before the whole text had been accepted.
    for (const char* text : bad) {
        D3DRMLOADMEMORY memory = {const_cast<char*>(text), DWORD(std::strlen(text))};
        EXPECT_EQ(m->Load(&memory, nullptr, D3DRMLOAD_FROMMEMORY, nullptr, nullptr), D3DRMERR_BADFILE) << text;
        EXPECT_EQ(m->GetVertexCount(), 8) << "a failed load keeps the mesh";
    }
    // From a file, with comments, blank lines and CR LF; other sources are refused.
    tkx::test::TempDir dir;
    std::string path = dir / "tri.mesh";
    // The temporary stream closes at the end of the statement, so the file is complete before Load
    // opens it. Binary mode keeps the CR LF pairs as written.
    std::ofstream(path, std::ios::binary) << "; one triangle\r\nTKXMESH 1\r\n\r\n3 1\r\n0 0 0\r\n0 1 0\r\n1 0 0\r\n"
                                             "\t3  0 1 2 \r\n";
    ASSERT_EQ(m->Load(const_cast<char*>(path.c_str()), nullptr, D3DRMLOAD_FROMFILE | D3DRMLOAD_FIRST, nullptr, nullptr),
              D3DRM_OK);
    EXPECT_EQ(m->GetTriangleCount(), 1);
    std::string missing = dir / "none.mesh";
    EXPECT_EQ(m->Load(const_cast<char*>(missing.c_str()), nullptr, D3DRMLOAD_FROMFILE, nullptr, nullptr),
              D3DRMERR_FILENOTFOUND);
    // The path is that of the valid file, so the refusal comes from the kind of source.
    EXPECT_EQ(m->Load(const_cast<char*>(path.c_str()), nullptr, D3DRMLOAD_FROMRESOURCE, nullptr, nullptr),
              D3DRMERR_BADVALUE);
}

// Notes one line per driver: its name, hw or sw by whether the hardware description has a colour
// model, and the depth mask from that description. It stops the enumeration at the second entry.
HRESULT Record(GUID* guid, LPSTR, LPSTR name, D3DDEVICEDESC* hw, D3DDEVICEDESC* sw, LPVOID context)
{
    auto* seen = static_cast<std::vector<std::string>*>(context);
    seen->push_back(std::string(name) + (hw->dcmColorModel ? " hw" : " sw") + " " +
                    std::to_string((hw->dcmColorModel ? hw : sw)->dwDeviceRenderBitDepth));
    (void)guid;
    return seen->size() < 2 ? D3DENUMRET_OK : D3DENUMRET_CANCEL;
}

TEST_F(Fixture, DriversAreEnumeratedFromTheTableAndDevicesHonourThem)
{
    IDirect3D* d3d = nullptr;
    ASSERT_EQ(dd->QueryInterface(IID_IDirect3D, reinterpret_cast<void**>(&d3d)), S_OK);
    Keep(d3d);
    std::vector<std::string> seen;
    ASSERT_EQ(d3d->EnumDevices(&Record, &seen), DD_OK);
    EXPECT_EQ(seen, std::vector<std::string>{"RGB Emulation sw 32512"});  // every depth
    const GUID hal = TKX_MakeGuid(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
    // Replaces the driver table. The third row exists to prove that Cancel ends the enumeration;
    // DDBD_16 and DDBD_8 appear below as 1024 and 2048.
    tkx::directx::SetDrivers({{hal, "HAL", "Hardware", true, D3DCOLOR_RGB, DDBD_16},
                              {IID_D3DSoftwareRGBDriver, "Mono", "Ramp", false, D3DCOLOR_MONO, DDBD_8},
                              {hal, "never", "reached", false, D3DCOLOR_RGB, DDBD_8}});
    seen.clear();
    d3d->EnumDevices(&Record, &seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"Hardware hw 1024", "Ramp sw 2048"}));  // the callback stopped

    IDirectDrawSurface* s32 = Surface(8, 8, 32, 0);
    IDirect3DRMDevice* dev = nullptr;
    GUID guid = hal;
    // The chosen driver lists 16 bits as its one depth, so the 32-bit surface is refused and the
    // 16-bit one further down accepted.
    EXPECT_EQ(rm->CreateDeviceFromSurface(&guid, dd, s32, &dev), D3DRMERR_BADDEVICE);  // not at 32 bits
    EXPECT_EQ(rm->CreateDeviceFromSurface(nullptr, dd, nullptr, &dev), D3DRMERR_BADOBJECT);
    ASSERT_EQ(rm->CreateDeviceFromSurface(&guid, dd, Surface(8, 4, 16, 0), &dev), D3DRM_OK);
    Keep(dev);
    EXPECT_EQ(dev->GetWidth(), 8u);
    EXPECT_EQ(dev->GetHeight(), 4u);
    // The render options are kept and answered.
    dev->SetBufferCount(2);
    dev->SetQuality(D3DRMRENDER_GOURAUD);
    dev->SetShades(32);
    dev->SetDither(FALSE);
    EXPECT_EQ(dev->GetBufferCount(), 2u);
    EXPECT_EQ(dev->GetQuality(), 0x89u);
    EXPECT_EQ(dev->GetShades(), 32u);
    EXPECT_FALSE(dev->GetDither());
    EXPECT_EQ(dev->SetShades(33), D3DRMERR_BADVALUE);
    rm->SetDefaultTextureColors(64);
    rm->SetDefaultTextureShades(32);
    EXPECT_EQ(rm->GetDefaultTextureColors(), 64u);
    EXPECT_EQ(rm->GetDefaultTextureShades(), 32u);
    // From here on enumeration itself fails, without a call to Record; TearDown puts the usual
    // table back.
    tkx::directx::SetDrivers({}, true);
    EXPECT_EQ(d3d->EnumDevices(&Record, &seen), E_FAIL);
}

TEST_F(Fixture, TheModuleExportsAreSwitchable)
{
    EXPECT_NE(GetProcAddress(rmModule, "D3DRMVectorRandom"), nullptr);
    auto fromRotation = tkx::modules::ProcAs<TKX_D3DRMQuaternionFromRotationProc>(
        GetProcAddress(rmModule, "D3DRMQuaternionFromRotation"));
    ASSERT_NE(fromRotation, nullptr);
    D3DRMQUATERNION q;
    D3DVECTOR axis = {0, 2, 0};
    // Half of the angle goes into the quaternion: s = cos(pi / 2) = 0 and v = sin(pi / 2) times
    // the axis brought to unit length, so (0, 1, 0).
    fromRotation(&q, &axis, float(std::acos(-1.0)));
    EXPECT_NEAR(q.s, 0, 1e-6);
    EXPECT_NEAR(q.v.y, 1, 1e-6);
    auto random = tkx::modules::ProcAs<TKX_D3DRMVectorRandomProc>(GetProcAddress(rmModule, "D3DRMVectorRandom"));
    for (int i = 0; i < 50; ++i) {
        D3DVECTOR v;
        ASSERT_EQ(random(&v), &v);
        EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1, 1e-5);
    }
    tkx::directx::SetRetainedModeExports(tkx::directx::kDirect3DRMCreate | tkx::directx::kD3DRMVectorRandom);
    // Loaded anew after the mask changed, so the lookups below go through a fresh handle; it is
    // freed again to keep the loads balanced.
    HMODULE again = LoadLibraryA("D3DRM.DLL");
    EXPECT_EQ(GetProcAddress(again, "D3DRMQuaternionFromRotation"), nullptr);
    EXPECT_NE(GetProcAddress(again, "Direct3DRMCreate"), nullptr);
    FreeLibrary(again);
    // The fixture's objects and handles are still open at this point, and TearDown releases them
    // and calls Uninstall once more.
    tkx::directx::Uninstall();
    EXPECT_EQ(LoadLibraryA("D3DRM.DLL"), nullptr);
    setenv(tkx::directx::kDisableVariable, "1", 1);
    EXPECT_FALSE(tkx::directx::Install());
    EXPECT_EQ(LoadLibraryA("D3DRM.DLL"), nullptr);
    // The variable belongs to the process, and while it is set Install fails, so the next
    // fixture's SetUp would stop.
    unsetenv(tkx::directx::kDisableVariable);
}

}  // namespace
