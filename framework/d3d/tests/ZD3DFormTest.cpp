// The 3-D device and mesh forms under the test master: the surfaces they take or make, a lit
// cube drawn pixel for pixel against a model of the projection and fill rule, a missing
// retained mode, and their records and customizations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ZFormFixture.h"
#include "ZTestMaster.h"
#include "foundation/dll/ZLoadDLL.h"
#include "foundation/log/tests/support/TKXLogCapture.h"
#include "framework/d3d/ZD3D.h"
#include "framework/d3d/ZD3DMesh.h"
#include "framework/forms/ZCustomizeForm.h"
#include "framework/forms/ZFormLoader.h"
#include "framework/worlds/ZIWorld.h"
#include "imaging/cels/ZCelFactory.h"
#include "imaging/directx/ZDDraw.h"
#include "imaging/surfaces/ZSurfaceDD.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"
#include "platform/base/Modules.h"
#include "platform/directx/DirectX.h"

namespace {

using tkx::test::DrawSurfaceOptions;
using tkx::test::FormFixtureWriter;
using tkx::test::Named;
using tkx::test::StreamSpec;
using tkx::test::ZStoredTestForm;
using tkx::test::ZTestMaster;

// Drives the 3-D device and mesh forms through load, start, draw, tick and stop on an installed
// DirectDraw and retained mode, and checks surfaces, pixels, log lines and stored bytes. A test
// that needs a scene first calls Master for a host of the wanted kind, then LoadScene, which
// stores a small world in that host and returns the loaded mesh form, and then starts the world.
// Form fields that matter at start are set between those steps. Log counts show how far a start
// got, and live-object counts show that nothing was left behind.
const HWND kFakeWindow = reinterpret_cast<HWND>(static_cast<intptr_t>(0x4D44));
// A COLORREF keeps red in its low byte, while raw 32-bit pixels are 0xRRGGBB. This blue is
// therefore compared as 0x0000FF on a raw surface; the magenta of the front face reads the same
// both ways.
constexpr COLORREF kBackdrop = RGB(0, 0, 255);
constexpr DWORD kFaceColour = 0xFF00FF;  // the face toward the camera, 0xRRGGBB

// A cube of side 2 about the origin; every face listed clockwise from its front; the face at
// z = -1 (toward the camera) magenta, the others green.
const char kCube[] =
    "TKXMESH 1\n"
    "8 6\n"
    "-1 -1 -1\n1 -1 -1\n1 1 -1\n-1 1 -1\n"
    "-1 -1 1\n1 -1 1\n1 1 1\n-1 1 1\n"
    "4 3 2 1 0 0xFF00FF\n"
    "4 6 7 4 5 0x00FF00\n"
    "4 2 6 5 1 0x00FF00\n"
    "4 7 3 0 4 0x00FF00\n"
    "4 7 6 2 3 0x00FF00\n"
    "4 5 4 0 1 0x00FF00\n";

// A device form whose scene is whatever the test puts in it.
class TestDevice : public ZD3DDevice {
public:
    // Supplies the scene step, so that a device with no mesh can be built. The record and
    // customization tests use it for its fields and never start it.
    BOOL InitScene() override { return m_bSceneAnswer; }
    BOOL m_bSceneAnswer = TRUE;
};

// The renderer's model for the cube's front face, scaled by `s`, seen through a viewport of
// w x h: the face's square projected with f = min(w, h) at view depth 20 - s; a pixel is the
// face's when its centre lies inside (no centre falls on an edge in these cases).
bool OnFrontFace(int x, int y, int w, int h, double s)
{
    // For 200 x 160 and s = 3, f is 160 and z is 17, so the half side is 3 / 17 * 160 = 28.24
    // pixels. The face covers the columns 72 to 127 and the rows 52 to 107, which is 56 by 56.
    const double f = std::min(w, h), z = 20.0 - s;
    const double left = w / 2.0 - s / z * f, right = w / 2.0 + s / z * f;
    const double top = h / 2.0 - s / z * f, bottom = h / 2.0 + s / z * f;
    const double px = x + 0.5, py = y + 0.5;
    EXPECT_TRUE(px != left && px != right && py != top && py != bottom);
    return px > left && px < right && py > top && py < bottom;
}

DWORD RawPixel(IDirectDrawSurface* s, int x, int y)
{
    DDSURFACEDESC d{};
    d.dwSize = TKX_DDSURFACEDESC_SIZE;
    if (s->Lock(nullptr, &d, 0, nullptr) != DD_OK)
        return 0xDEADBEEF;
    const BYTE* p = static_cast<const BYTE*>(d.lpSurface) + y * d.lPitch;
    // A 16-bit pixel is returned whole in the surface's own layout, a 32-bit one without its
    // fourth byte. Neither can equal the failure value 0xDEADBEEF.
    const DWORD v = d.ddpfPixelFormat.dwRGBBitCount == 16 ? DWORD(p[2 * x] | (p[2 * x + 1] << 8))
                                                          : DWORD(p[4 * x] | (p[4 * x + 1] << 8) | (p[4 * x + 2] << 16));
    s->Unlock(nullptr);
    return v;
}

class D3DForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log capture is opened before anything else and closed after the singletons are gone,
        // so lines written while they are made or released are caught too.
        log = std::make_unique<tkx::test::LogCapture>(tkx::test::LogCaptureOptions{
            .categories = {{&TKX_LOG_DEF, "DEF", 4}, {&TKX_LOG_TKX, "TKX", 4}}});
        ASSERT_TRUE(tkx::directx::Install());
    }
    void TearDown() override
    {
        // Forms hold devices and surfaces made through the singletons, so the master has to go
        // before them. The leak counts come last, when every owner has been released.
        master.reset();
        ZFormLoader::Release();
        ZCelFactory::ReleaseInstance();
        ZD3D::Release();
        ZDDraw::ReleaseInstance();
        ZLoadD3DRM::ReleaseInstance();
        tkx::directx::SetRetainedModeExports(tkx::directx::kAllRetainedModeExports);
        tkx::directx::Uninstall();
        log.reset();
        EXPECT_EQ(tkx::directx::LiveRetainedObjects(), 0) << "retained-mode objects were leaked";
        EXPECT_EQ(tkx::directx::LiveObjects(), 0) << "DirectDraw objects were leaked";
    }
    // A DIB master (with a DirectDraw object as a program without a DirectDraw draw surface
    // has it) or a DirectDraw master of that depth.
    ZTestMaster* Master(SIZE size, bool directDraw, int bits = 32)
    {
        // The new master is built before the old one is destroyed, so a test that loops over cases
        // must reset the master and the singletons before it calls this again.
        master = std::make_unique<ZTestMaster>(size, 1000, DrawSurfaceOptions{directDraw, bits});
        if (!directDraw) {
            ZDDraw* ddraw = ZDDraw::GetInstance(kFakeWindow);
            // A non-fatal check followed by an if, because the fatal kind of check can't be used
            // in a function that returns a value.
            EXPECT_NE(ddraw, nullptr);
            if (ddraw)
                ddraw->InitDisplay();
        } else {
            EXPECT_NE(master->GetDDSurface(), nullptr);
        }
        return master.get();
    }
    // The world "Scene": a backdrop form over `backdrop`, then the cube form "Cube" of that
    // place, scale and surface choice, its mesh in the stream "Meshes/Cube".
    ZD3DMesh* LoadScene(RECT backdrop, RECT bounds, float scale, bool worldSurface, bool zbuffer = false)
    {
        // Needs a master, because the world is written to its fixture file and loaded from it
        // again. The form returned is the loaded copy and belongs to the loaded world.
        FormFixtureWriter writer{master->GetFixtureStarFile()};
        writer.WriteStream("Meshes", "Cube", tkx::test::FixtureBytes(kCube, kCube + sizeof kCube - 1));
        ZIWorld world;
        Named(&world, "Scene", "Worlds");
        // Inserted first, so it is drawn below the cube and the mesh is child 1.
        world.InsertChild(new ZStoredTestForm("Backdrop", backdrop, kBackdrop), -1);
        auto* mesh = Named(new ZD3DMesh, "Cube");
        mesh->SetBounds(&bounds);
        mesh->m_ptOrigin = {bounds.left, bounds.top};
        mesh->m_fScaleX = mesh->m_fScaleY = mesh->m_fScaleZ = scale;
        // Rotation is off, so the front face stays square to the camera and the pixel model holds.
        // A test that wants it to spin turns it on before the start.
        mesh->m_bRotate = 0;
        mesh->m_bUseWorldSurface = worldSurface;
        mesh->m_bZBuffer = zbuffer;
        mesh->m_meshSpec = StreamSpec("Meshes", "Cube");
        world.InsertChild(mesh, -1);
        writer.WriteWorld(&world);
        ZIWorld* loaded = master->LoadWorld("Scene");
        EXPECT_NE(loaded, nullptr);
        // Null is returned if the world didn't come back with both forms, or if the second one
        // isn't a mesh, so callers check before they start anything.
        if (!loaded || loaded->GetChildCount() != 2)
            return nullptr;
        return dynamic_cast<ZD3DMesh*>(loaded->GetChild(1));
    }

    std::unique_ptr<tkx::test::LogCapture> log;
    std::unique_ptr<ZTestMaster> master;
};

TEST_F(D3DForms, AWorldDirectDrawSurfaceIsTakenWholeAndDrawnIntoWithoutCopies)
{
    Master({200, 160}, true);
    // The bounds asked for are a small square, so the check below shows that they are replaced by
    // the whole surface.
    ZD3DMesh* mesh = LoadScene({0, 0, 200, 160}, {10, 10, 50, 50}, 3, true);
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(master->StartWorld());
    EXPECT_EQ(mesh->GetSurface(), master->GetDDSurface());
    EXPECT_FALSE(mesh->OwnsSurface());
    const RECT whole = {0, 0, 200, 160};
    EXPECT_TRUE(::EqualRect(&mesh->GetBounds(), &whole));
    EXPECT_EQ(log->Count("InitDirect3D succeeded."), 1);
    EXPECT_EQ(log->Count("InitBaseScene succeeded.\n"), 1);
    EXPECT_EQ(log->Count("InitScene succeeded.\n"), 1);

    IDirectDrawSurface* s = master->GetDDSurface()->GetSurface();
    master->drawAll();
    // The counts are taken after a full draw, which may use these calls for the other forms. What
    // is measured is the second draw of the mesh alone: if it copied through Blt or a DC, the
    // counts would go up.
    const int blts = tkx::directx::CallCount(s, tkx::directx::Call::Blt);
    const int dcs = tkx::directx::CallCount(s, tkx::directx::Call::GetDC);
    mesh->DrawSelf(master->GetDDSurface(), nullptr);
    EXPECT_EQ(tkx::directx::CallCount(s, tkx::directx::Call::Blt), blts);
    EXPECT_EQ(tkx::directx::CallCount(s, tkx::directx::Call::GetDC), dcs);
    master->StopWorld();
    // The form forgets the borrowed surface when it stops, while the surface itself must outlive
    // it.
    EXPECT_EQ(mesh->GetSurface(), nullptr);
    EXPECT_NE(master->GetDDSurface()->GetSurface(), nullptr);  // the world's, not deleted
}

TEST_F(D3DForms, TheLitCubeShowsItsFrontFaceAtFullColourAndLeavesTheRestUntouched)
{
    struct Case {
        int bits;
        DWORD face, backdrop;  // raw pixel values
    };
    // In 16 bits, 0xF81F has all 5 red and all 5 blue bits set with no green, and 0x001F is full
    // blue.
    const Case cases[] = {{16, 0xF81F, 0x001F}, {32, kFaceColour, 0x0000FF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Master({200, 160}, true, c.bits);
        ZD3DMesh* mesh = LoadScene({0, 0, 200, 160}, {0, 0, 200, 160}, 3, true);
        ASSERT_NE(mesh, nullptr);
        ASSERT_TRUE(master->StartWorld());
        EXPECT_EQ(mesh->GetDisplayBits(), c.bits);
        // The form's two lights: directional 0.9 from its frame, ambient 0.1 in the scene.
        ASSERT_NE(mesh->GetLight(), nullptr);
        // 0.9 * 255 is 229.5, stored as 229 or 0xE5. Together with the ambient 0.1 the light adds
        // up to 1, which is why the front face shows its full colour.
        EXPECT_EQ(mesh->GetLight()->GetColor() & 0xFFFFFF, 0xE5E5E5u);
        EXPECT_EQ(mesh->GetScene()->GetLightCount(), 1);
        master->drawAll();
        IDirectDrawSurface* s = master->GetDDSurface()->GetSurface();
        int face = 0, wrong = 0;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 200; ++x) {
                const bool on = OnFrontFace(x, y, 200, 160, 3);
                face += on;
                // Exact equality on both sides works because the cube is centred: its far side is
                // smaller than the front face, and no green side shows.
                wrong += RawPixel(s, x, y) != (on ? c.face : c.backdrop);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(face, 56 * 56);
        master->StopWorld();
        master.reset();
        // The next case uses another colour depth, so the shared objects made for this one have to
        // go, and the master before them.
        ZD3D::Release();
        ZDDraw::ReleaseInstance();
    }
}

TEST_F(D3DForms, ADIBMasterGivesAPrivateSurfaceComposedOverTheWorldsPicture)
{
    Master({320, 240}, false);
    // Use world surface asked for, but the draw surface is a DIB: a private one of its size.
    ZD3DMesh* mesh = LoadScene({0, 0, 320, 240}, {20, 10, 180, 130}, 3, true, true);
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(master->StartWorld());
    ASSERT_NE(mesh->GetSurface(), nullptr);
    EXPECT_TRUE(mesh->OwnsSurface());
    const RECT whole = {0, 0, 320, 240};
    EXPECT_TRUE(::EqualRect(&mesh->GetBounds(), &whole));
    EXPECT_TRUE(::EqualRect(&mesh->GetSurface()->GetBounds(), &whole));
    EXPECT_FALSE(mesh->GetDevice()->HasZBuffer());  // a private surface gets none
    master->drawAll();
    int wrong = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            wrong += master->pixel(x, y) != (OnFrontFace(x, y, 320, 240, 3) ? RGB(255, 0, 255) : kBackdrop);
    EXPECT_EQ(wrong, 0);
    master->StopWorld();
    EXPECT_EQ(mesh->GetSurface(), nullptr);
}

TEST_F(D3DForms, APrivateSurfaceOfTheFormsSizeComposesAtItsPlace)
{
    Master({320, 240}, false);
    ZD3DMesh* mesh = LoadScene({0, 0, 320, 240}, {20, 10, 180, 130}, 3, false);
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(master->StartWorld());
    EXPECT_TRUE(mesh->OwnsSurface());
    // The size comes from the bounds: 180 - 20 wide and 130 - 10 high.
    EXPECT_EQ(mesh->GetDevice()->GetWidth(), 160u);
    EXPECT_EQ(mesh->GetDevice()->GetHeight(), 120u);
    master->drawAll();
    int wrong = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool inside = x >= 20 && x < 180 && y >= 10 && y < 130;
            // The device has its own origin at the form's corner, so world coordinates are shifted
            // by 20 and 10. The face is 42 pixels wide here, in the device columns 59 to 100,
            // which are the world columns 79 to 120.
            const bool on = inside && OnFrontFace(x - 20, y - 10, 160, 120, 3);
            wrong += master->pixel(x, y) != (on ? RGB(255, 0, 255) : kBackdrop);
        }
    EXPECT_EQ(wrong, 0);
    master->StopWorld();
}

TEST_F(D3DForms, AZBufferIsAttachedOnlyToABorrowedSurface)
{
    struct Case {
        bool world, zbuffer, expect;
    };
    // The third case asks for a Z-buffer on a private surface and must get none, neither on the
    // device nor on the world's surface.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.world) + std::to_string(c.zbuffer));
        Master({100, 100}, true);
        ZD3DMesh* mesh = LoadScene({0, 0, 100, 100}, {0, 0, 100, 100}, 3, c.world, c.zbuffer);
        ASSERT_NE(mesh, nullptr);
        ASSERT_TRUE(master->StartWorld());
        EXPECT_EQ(mesh->GetDevice()->HasZBuffer() != FALSE, c.expect);
        DDSCAPS caps = {DDSCAPS_ZBUFFER};
        IDirectDrawSurface* z = nullptr;
        const bool attached = master->GetDDSurface()->GetSurface()->GetAttachedSurface(&caps, &z) == DD_OK;
        EXPECT_EQ(attached, c.expect);
        if (z)
            z->Release();
        master->StopWorld();
        master.reset();
        ZD3D::Release();
        ZDDraw::ReleaseInstance();
    }
}

TEST_F(D3DForms, ARestartFromAPrivateToTheWorldsSurfaceNeverDeletesTheWorlds)
{
    Master({120, 90}, true);
    ZD3DMesh* mesh = LoadScene({0, 0, 120, 90}, {0, 0, 60, 60}, 3, false);
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(master->StartWorld());
    EXPECT_TRUE(mesh->OwnsSurface());
    master->StopWorld();
    // The surface is chosen at each start, so the change takes effect on the next one. The form
    // must also drop its earlier ownership, or the following stop would delete the world's
    // surface.
    mesh->m_bUseWorldSurface = 1;
    ASSERT_TRUE(master->StartWorld());
    EXPECT_EQ(mesh->GetSurface(), master->GetDDSurface());
    EXPECT_FALSE(mesh->OwnsSurface());
    master->StopWorld();
    ASSERT_TRUE(master->StartWorld());  // and once more on it
    master->drawAll();
    master->StopWorld();
    ASSERT_NE(master->GetDDSurface()->GetSurface(), nullptr);
    // The pixel lies within the 120 x 90 surface; 0xDEADBEEF would mean that the lock failed.
    EXPECT_NE(RawPixel(master->GetDDSurface()->GetSurface(), 100, 80), 0xDEADBEEFu);  // still lockable
}

TEST_F(D3DForms, TicksSpinTheModelClearTheViewAndDirtyTheForm)
{
    Master({100, 100}, true);
    ZD3DMesh* mesh = LoadScene({0, 0, 100, 100}, {0, 0, 100, 100}, 3, true);
    ASSERT_NE(mesh, nullptr);
    // Set before the start, which is when the model frame is given its spin.
    mesh->m_bRotate = 1;
    ASSERT_TRUE(master->StartWorld());
    D3DVECTOR axis{};
    D3DVALUE theta = 0;
    ASSERT_EQ(mesh->GetModelFrame()->GetRotation(mesh->GetScene(), &axis, &theta), S_OK);
    EXPECT_NEAR(theta, 0.1f, 1e-6);
    D3DVECTOR direction{}, up{};
    mesh->GetModelFrame()->GetOrientation(mesh->GetScene(), &direction, &up);
    // Drawn before the tick, so that pixel (1,1) holds the blue backdrop and the black found there
    // later must come from the tick's clear.
    master->drawAll();
    master->tick(1, 40);
    D3DVECTOR turned{};
    mesh->GetModelFrame()->GetOrientation(mesh->GetScene(), &turned, &up);
    // A turn of 0.1 radian moves a direction at right angles to the axis by about sin 0.1 =
    // 0.0998; half of that is asked for.
    EXPECT_GT(std::fabs(turned.x - direction.x), 0.05f);
    // The viewport was cleared to black and the whole form is dirty.
    EXPECT_EQ(RawPixel(master->GetDDSurface()->GetSurface(), 1, 1), 0u);
    RECT dirty = {0, 0, 0, 0};
    mesh->CollectDirtyRect(&dirty);
    const RECT whole = {0, 0, 100, 100};
    EXPECT_TRUE(::EqualRect(&dirty, &whole));
    master->StopWorld();
}

TEST_F(D3DForms, WithoutRetainedModeStartThrowsAfterItsLineAndNothingIsLeft)
{
    struct Case {
        const char* what;
        bool module;
        unsigned exports;
    };
    const Case cases[] = {
        {"no D3DRM.DLL", false, tkx::directx::kAllRetainedModeExports},
        {"no Direct3DRMCreate", true, tkx::directx::kD3DRMVectorRandom | tkx::directx::kD3DRMQuaternionFromRotation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tkx::directx::SetRetainedModeExports(c.exports);
        if (!c.module)
            tkx::modules::UnregisterModule("D3DRM.DLL");
        Master({100, 100}, false);
        ZD3DMesh* mesh = LoadScene({0, 0, 100, 100}, {0, 0, 100, 100}, 3, false);
        ASSERT_NE(mesh, nullptr);
        // Cleared after loading, so that the counts below cover the start alone.
        log->Clear();
        EXPECT_FALSE(master->StartWorld());
        ASSERT_EQ(master->startFailures.size(), 1u);
        EXPECT_EQ(master->startFailures[0], "CMemoryException");
        EXPECT_EQ(log->Count("Creation of Direct3DRM interface failed.\n"), 1);
        EXPECT_EQ(log->Count("InitDirect3D failed\n"), 1);
        EXPECT_EQ(log->Count("succeeded"), 0);
        // The steps run in order and stop at the first failure, so the base scene is never tried.
        EXPECT_EQ(log->Count("InitBaseScene"), 0);
        IDirect3DRMDevice* device = nullptr;
        // The shared object still exists without its interface, and later requests have to get a
        // failure code back from it.
        EXPECT_EQ(ZD3D::Instance()->CreateDeviceFromSurface(&device, nullptr),
                  E_FAIL);
        EXPECT_EQ(mesh->GetDevice(), nullptr);
        EXPECT_EQ(mesh->GetSurface(), nullptr);  // the stop phases released the private surface
        master->drawAll();                        // the form draws its debug frame
        master.reset();
        ZD3D::Release();
        ZDDraw::ReleaseInstance();
        // Counted here as well as in TearDown, because the reinstall below begins afresh and would
        // hide what this case left.
        EXPECT_EQ(tkx::directx::LiveRetainedObjects(), 0);
        EXPECT_EQ(tkx::directx::LiveObjects(), 0);
        tkx::directx::Uninstall();
        // Installing again brings back D3DRM.DLL, which the first case took out, for the case that
        // follows.
        ASSERT_TRUE(tkx::directx::Install());
    }
}

TEST_F(D3DForms, ASetupStepThatFailsLeavesItsLineAndIsUndoneByStop)
{
    Master({100, 100}, true);
    ZD3DMesh* mesh = LoadScene({0, 0, 100, 100}, {0, 0, 100, 100}, 3, false);
    ASSERT_NE(mesh, nullptr);
    // Names a stream that was never written, so the device and the base scene are made first and
    // the start then fails at the mesh.
    mesh->m_meshSpec = StreamSpec("Meshes", "Missing");
    log->Clear();
    EXPECT_FALSE(master->StartWorld());
    EXPECT_EQ(master->startFailures, std::vector<std::string>{"CMemoryException"});
    EXPECT_EQ(log->Count("InitBaseScene succeeded.\n"), 1);
    EXPECT_EQ(log->Count("InitScene failed\n"), 1);
    EXPECT_EQ(log->Count("InitScene succeeded"), 0);
    // The stop phases released what the steps before had made.
    EXPECT_EQ(mesh->GetScene(), nullptr);
    EXPECT_EQ(mesh->GetDevice(), nullptr);
    EXPECT_EQ(mesh->GetLight(), nullptr);
    EXPECT_EQ(mesh->GetSurface(), nullptr);
    EXPECT_EQ(tkx::directx::LiveRetainedObjects(), 1);  // the retained mode itself
}

TEST_F(D3DForms, TheMeshComesFromItsFileWhenNamedElseFromItsSpec)
{
    Master({100, 100}, false);
    ZD3DMesh* mesh = LoadScene({0, 0, 100, 100}, {0, 0, 100, 100}, 2, false);
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(master->StartWorld());
    ASSERT_NE(mesh->GetMeshBuilder(), nullptr);
    EXPECT_EQ(mesh->GetMeshBuilder()->GetVertexCount(), 8);
    D3DVECTOR v{};
    mesh->GetMeshBuilder()->GetVertex(6, &v);
    // Vertex 6 is (1, 1, 1) in the cube's text. With the scale 2 its x is 2, so the scale is
    // applied to the builder's vertices and not to the frame.
    EXPECT_FLOAT_EQ(v.x, 2.0f);  // scaled
    master->StopWorld();

    // A file name wins over the spec: a triangle file loads although the spec names a cube.
    tkx::test::TempDir dir;
    const std::string path = (dir / "tri.mesh");
    {
        // The file is closed at the end of this block, before the start that reads it.
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        const char tri[] = "TKXMESH 1\n3 1\n0 0 0\n1 0 0\n0 1 0\n3 0 2 1\n";
        f.Write(tri, sizeof tri - 1);
    }
    mesh->m_strFileName = path.c_str();
    ASSERT_TRUE(master->StartWorld());
    // Three vertices instead of eight show that the triangle was loaded, and that the builder was
    // made anew for the second start.
    EXPECT_EQ(mesh->GetMeshBuilder()->GetVertexCount(), 3);
    master->StopWorld();

    // A file that is not there, and a spec with no data: the scene cannot be made.
    mesh->m_strFileName = (dir / "missing.mesh").c_str();
    EXPECT_FALSE(master->StartWorld());
    // The name has to be emptied, or the missing file would be tried again and the spec never
    // reached.
    mesh->m_strFileName.Empty();
    mesh->m_meshSpec = StreamSpec("Meshes", "Missing");
    EXPECT_FALSE(master->StartWorld());
    // The log hasn't been cleared in this test, so the two counts take in the whole run: one
    // failure for the file, one for the spec.
    EXPECT_EQ(log->Count("InitScene failed\n"), 2);
    EXPECT_EQ(master->startFailures.size(), 2u);
}

TEST_F(D3DForms, RecordsRoundTripWithTheirFieldsInOrder)
{
    ZD3DMesh mesh;
    mesh.m_bZBuffer = 1;
    mesh.m_bUseWorldSurface = 0;
    mesh.m_strFileName = "cube.mesh";
    mesh.m_fScaleX = 0.5f;
    mesh.m_fScaleY = 2.0f;
    mesh.m_fScaleZ = 3.0f;
    mesh.m_bRotate = 0;
    mesh.m_meshSpec = StreamSpec("Meshes", "Cube");
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        mesh.Serialize(ar);
    }
    const ULONGLONG size = file.GetLength();
    std::vector<BYTE> bytes(size);
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(size));
    // Offsets are counted from the end, because the parts before, with their strings, vary in
    // length. The last 16 bytes are the three scales and then the rotate flag.
    auto word = [&](size_t fromEnd) {
        DWORD v;
        std::memcpy(&v, bytes.data() + size - fromEnd, 4);
        return v;
    };
    float f;
    // The scales differ from one another, so a swapped order would be noticed: X lies 16 bytes
    // from the end and Z 8.
    std::memcpy(&f, bytes.data() + size - 16, 4);
    EXPECT_EQ(f, 0.5f);
    std::memcpy(&f, bytes.data() + size - 8, 4);
    EXPECT_EQ(f, 3.0f);
    EXPECT_EQ(word(4), 0u);  // rotate last

    file.SeekToBegin();
    ZD3DMesh loaded;
    {
        CArchive ar(&file, CArchive::load);
        loaded.Serialize(ar);
    }
    EXPECT_EQ(loaded.m_bZBuffer, 1);
    EXPECT_EQ(loaded.m_bUseWorldSurface, 0);
    EXPECT_EQ(loaded.m_strFileName, "cube.mesh");
    EXPECT_EQ(loaded.m_fScaleY, 2.0f);
    EXPECT_EQ(loaded.m_bRotate, 0);
    EXPECT_EQ(loaded.m_meshSpec.m_strName, "Cube");
    EXPECT_EQ(loaded.m_meshSpec.m_strStorage, "Meshes");
    EXPECT_EQ(loaded.m_bTakesSizeOnMove, 1);

    // A device record: the Z-buffer flag before the world-surface flag.
    TestDevice device;
    // Unlike values other than 0 and 1 tell the two flags apart in the bytes, and show that they
    // are stored as they are and not reduced to true or false.
    device.m_bZBuffer = 7;
    device.m_bUseWorldSurface = 9;
    CMemFile deviceFile;
    {
        CArchive ar(&deviceFile, CArchive::store);
        device.Serialize(ar);
    }
    const ULONGLONG n = deviceFile.GetLength();
    std::vector<BYTE> d(n);
    deviceFile.SeekToBegin();
    deviceFile.Read(d.data(), static_cast<UINT>(n));
    DWORD tail[3];
    std::memcpy(tail, d.data() + n - 12, 12);
    EXPECT_EQ(tail[0], 277u);
    EXPECT_EQ(tail[1], 7u);
    EXPECT_EQ(tail[2], 9u);
    // No create function means that the class can't be made from an archive by itself; records
    // need a derived class.
    EXPECT_EQ(RUNTIME_CLASS(ZD3DDevice)->m_pfnCreateObject, nullptr);
    EXPECT_EQ(RUNTIME_CLASS(ZD3DDevice)->m_wSchema, static_cast<UINT>(VERSIONABLE_SCHEMA | 1));
}

TEST_F(D3DForms, CustomizationsCarryTheWordsOfTheirKindOnly)
{
    ZD3DMesh mesh;
    mesh.m_bUseWorldSurface = 1;
    mesh.m_bZBuffer = 0;
    mesh.m_fScaleX = 4.0f;
    mesh.m_fScaleY = 5.0f;
    mesh.m_fScaleZ = 6.0f;
    mesh.m_bRotate = 0;
    mesh.SetID(12);
    std::unique_ptr<ZCustomizeForm> saved(mesh.CreateCustomization());
    // The class is checked before the static_cast below, which relies on it.
    ASSERT_TRUE(saved && saved->IsKindOf(RUNTIME_CLASS(ZCustomizeD3DMesh)));
    mesh.SaveCustomization(saved.get());
    auto* m = static_cast<ZCustomizeD3DMesh*>(saved.get());
    EXPECT_EQ(m->m_dwWord1, 1u);  // use world surface first
    EXPECT_EQ(m->m_dwWord2, 0u);
    EXPECT_EQ(m->m_fValue1, 4.0f);
    EXPECT_EQ(m->m_fValue3, 6.0f);
    // The rotate flag, which has its own word apart from the two that every device carries.
    EXPECT_EQ(m->m_dwWord, 0u);

    ZD3DMesh other;
    // The target starts with its default values, so what matches afterwards was carried by the
    // customization.
    other.ApplyCustomization(saved.get());
    EXPECT_EQ(other.GetID(), 12);
    EXPECT_EQ(other.m_bUseWorldSurface, 1);
    EXPECT_EQ(other.m_fScaleY, 5.0f);
    EXPECT_EQ(other.m_bRotate, 0);

    // A mesh customization on a plain device: the base part and the two words only.
    TestDevice device;
    std::unique_ptr<ZCustomizeForm> deviceKind(device.CreateCustomization());
    // The kind is chosen by the form's class, so a device without a mesh makes the smaller one,
    // which has no scales and no rotate word.
    EXPECT_STREQ(deviceKind->GetRuntimeClass()->m_lpszClassName, "ZCustomizeD3DDevice");
    device.ApplyCustomization(saved.get());
    EXPECT_EQ(device.GetID(), 12);
    EXPECT_EQ(device.m_bUseWorldSurface, 1);

    // A device customization or a plain one on a mesh leaves what they do not carry.
    ZD3DMesh third;
    m->m_dwWord2 = 1;
    device.SaveCustomization(deviceKind.get());
    third.ApplyCustomization(deviceKind.get());
    EXPECT_EQ(third.m_bUseWorldSurface, 1);
    // Scale 1 and rotate 1 are the values a new mesh starts with. The device kind carries neither,
    // so they must not be overwritten with zeros.
    EXPECT_EQ(third.m_fScaleX, 1.0f);
    EXPECT_EQ(third.m_bRotate, 1);
    ZCustomizeForm plain;
    plain.m_nID = 3;
    third.ApplyCustomization(&plain);
    EXPECT_EQ(third.GetID(), 3);
    // Still 1 from the device customization above: the plain one changes the id and leaves the
    // rest.
    EXPECT_EQ(third.m_bUseWorldSurface, 1);
}

}  // namespace
