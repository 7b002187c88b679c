// Software retained-mode throughput at 640 x 480, 32 bits: large lit triangles with a 16-bit
// Z-buffer in pixels per second beside a DirectDraw colour fill of the same pixels, and a mesh
// of 10,000 small triangles in triangles per second. Each scene is first checked to draw.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/Modules.h"
#include "platform/directx/DirectX.h"

namespace {

const int kWidth = 640, kHeight = 480, kLayers = 4;

struct Scene {
    HMODULE ddModule = nullptr, rmModule = nullptr;
    IDirectDraw* dd = nullptr;
    IDirect3DRM* rm = nullptr;
    IDirectDrawSurface* surface = nullptr;
    IDirect3DRMFrame *scene = nullptr, *camera = nullptr;
    IDirect3DRMDevice* device = nullptr;
    IDirect3DRMViewport* viewport = nullptr;
    IDirect3DRMMeshBuilder* mesh = nullptr;

    explicit Scene(const std::string& text)
    {
        tkx::directx::Install();
        ddModule = LoadLibraryA("DDRAW.DLL");
        rmModule = LoadLibraryA("D3DRM.DLL");
        tkx::modules::ProcAs<TKX_DirectDrawCreateProc>(GetProcAddress(ddModule, "DirectDrawCreate"))(nullptr, &dd,
                                                                                                      nullptr);
        dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
        tkx::modules::ProcAs<TKX_Direct3DRMCreateProc>(GetProcAddress(rmModule, "Direct3DRMCreate"))(&rm);
        DDSURFACEDESC d{};
        d.dwSize = TKX_DDSURFACEDESC_SIZE;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = kWidth;
        d.dwHeight = kHeight;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY | DDSCAPS_3DDEVICE;
        d.ddpfPixelFormat = {32, DDPF_RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
        dd->CreateSurface(&d, &surface, nullptr);
        DDSURFACEDESC z{};
        z.dwSize = TKX_DDSURFACEDESC_SIZE;
        z.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
        z.dwWidth = kWidth;
        z.dwHeight = kHeight;
        z.dwZBufferBitDepth = 16;
        z.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY;
        IDirectDrawSurface* zs = nullptr;
        dd->CreateSurface(&z, &zs, nullptr);
        surface->AddAttachedSurface(zs);
        zs->Release();

        rm->CreateFrame(nullptr, &scene);
        rm->CreateFrame(scene, &camera);
        camera->SetPosition(scene, 0, 0, -20);
        IDirect3DRMFrame* lightFrame = nullptr;
        rm->CreateFrame(scene, &lightFrame);
        lightFrame->SetOrientation(scene, 0.3f, -0.2f, 1, 0, 1, 0);
        IDirect3DRMLight *directional = nullptr, *ambient = nullptr;
        rm->CreateLightRGB(D3DRMLIGHT_DIRECTIONAL, 0.9f, 0.9f, 0.9f, &directional);
        rm->CreateLightRGB(D3DRMLIGHT_AMBIENT, 0.1f, 0.1f, 0.1f, &ambient);
        lightFrame->AddLight(directional);
        scene->AddLight(ambient);
        directional->Release();
        ambient->Release();
        lightFrame->Release();
        rm->CreateMeshBuilder(&mesh);
        D3DRMLOADMEMORY memory = {const_cast<char*>(text.data()), DWORD(text.size())};
        if (mesh->Load(&memory, nullptr, D3DRMLOAD_FROMMEMORY, nullptr, nullptr) != D3DRM_OK) {
            std::fprintf(stderr, "the benchmark mesh does not load\n");
            std::exit(1);
        }
        scene->AddVisual(mesh);
        rm->CreateDeviceFromSurface(nullptr, dd, surface, &device);
        rm->CreateViewport(device, camera, 0, 0, kWidth, kHeight, &viewport);
        viewport->Clear();
        viewport->Render(scene);
        if (Lit(kWidth / 2, kHeight / 2) == 0) {
            std::fprintf(stderr, "the benchmark scene draws nothing\n");
            std::exit(1);
        }
    }
    ~Scene()
    {
        viewport->Release();
        device->Release();
        mesh->Release();
        camera->Release();
        scene->Release();
        surface->Release();
        rm->Release();
        dd->Release();
        FreeLibrary(rmModule);
        FreeLibrary(ddModule);
        tkx::directx::Uninstall();
    }
    DWORD Lit(int x, int y)
    {
        DDSURFACEDESC d{};
        d.dwSize = TKX_DDSURFACEDESC_SIZE;
        surface->Lock(nullptr, &d, 0, nullptr);
        DWORD v = static_cast<const DWORD*>(d.lpSurface)[y * (d.lPitch / 4) + x];
        surface->Unlock(d.lpSurface);
        return v & 0xFFFFFF;
    }
};

// Squares over the whole view, drawn from the farthest to the nearest so that every pixel of
// every layer passes the depth test.
std::string Layers()
{
    std::string t = "TKXMESH 1\n" + std::to_string(4 * kLayers) + " " + std::to_string(kLayers) + "\n";
    for (int l = 0; l < kLayers; ++l) {
        int z = -2 * l;
        for (const char* c : {"-30 -30", "-30 30", "30 30", "30 -30"})
            t += std::string(c) + " " + std::to_string(z) + "\n";
    }
    for (int l = 0; l < kLayers; ++l)
        t += "4 " + std::to_string(4 * l) + " " + std::to_string(4 * l + 1) + " " + std::to_string(4 * l + 2) + " " +
             std::to_string(4 * l + 3) + " 0x" + (l % 2 ? "40C080" : "C08040") + "\n";
    return t;
}

// A 100 x 50 grid of quads (10,000 triangles) across the view, gently curved in depth.
std::string Grid()
{
    const int nx = 100, ny = 50;
    std::string t = "TKXMESH 1\n" + std::to_string((nx + 1) * (ny + 1)) + " " + std::to_string(nx * ny) + "\n";
    char line[96];
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            double x = -12 + 24.0 * i / nx, y = -8 + 16.0 * j / ny, z = 0.01 * (x * x + y * y);
            std::snprintf(line, sizeof line, "%.4f %.4f %.4f\n", x, y, z);
            t += line;
        }
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            int a = j * (nx + 1) + i, b = a + nx + 1;
            std::snprintf(line, sizeof line, "4 %d %d %d %d\n", a, b, b + 1, a + 1);
            t += line;
        }
    return t;
}

void BM_ColourFill(benchmark::State& state)
{
    Scene s(Layers());
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    for (auto _ : state) {
        fx.dwFillColor = fx.dwFillColor + 1;
        s.surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.counters["Mpix/s"] = benchmark::Counter(double(state.iterations()) * kWidth * kHeight / 1e6,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ColourFill)->Unit(benchmark::kMillisecond);

// Every layer covers every pixel: 4 x 640 x 480 lit, depth-tested pixels a frame (clear included).
void BM_LargeLitTrianglesZBuffered(benchmark::State& state)
{
    Scene s(Layers());
    for (auto _ : state) {
        s.viewport->Clear();
        s.viewport->Render(s.scene);
    }
    const double pixels = double(kLayers) * kWidth * kHeight;
    state.SetItemsProcessed(int64_t(state.iterations() * pixels));
    state.counters["Mpix/s"] = benchmark::Counter(state.iterations() * pixels / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LargeLitTrianglesZBuffered)->Unit(benchmark::kMillisecond);

void BM_Mesh10000Triangles(benchmark::State& state)
{
    Scene s(Grid());
    if (s.mesh->GetTriangleCount() != 10000) {
        state.SkipWithError("the grid is not 10,000 triangles");
        return;
    }
    for (auto _ : state) {
        s.viewport->Clear();
        s.viewport->Render(s.scene);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    state.counters["Mtri/s"] = benchmark::Counter(state.iterations() * 10000.0 / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mesh10000Triangles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
