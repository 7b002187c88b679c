// Fuzz target: the retained mode's text mesh reader, through a mesh builder loading from memory.
#include <cstddef>
#include <cstdint>

#include "platform/directx/DirectX.h"
#include "platform/base/Modules.h"

// Feeds the fuzzer's bytes to a mesh builder and, if they load, reads each vertex, scales the mesh
// and checks its counts. Each run creates and releases its own objects, while the creation
// function is looked up only once.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TKX_Direct3DRMCreateProc create = [] {
        tkx::directx::Install();
        HMODULE module = LoadLibraryA("D3DRM.DLL");
        return tkx::modules::ProcAs<TKX_Direct3DRMCreateProc>(GetProcAddress(module, "Direct3DRMCreate"));
    }();
    IDirect3DRM* rm = nullptr;
    if (!create || create(&rm) != D3DRM_OK)
        return 0;
    IDirect3DRMMeshBuilder* mesh = nullptr;
    rm->CreateMeshBuilder(&mesh);
    D3DRMLOADMEMORY memory = {const_cast<uint8_t*>(data), static_cast<DWORD>(size)};
    if (mesh->Load(&memory, nullptr, D3DRMLOAD_FROMMEMORY | D3DRMLOAD_FIRST, nullptr, nullptr) == D3DRM_OK) {
        // Every index the reader let through names a vertex.
        D3DVECTOR v;
        for (int i = 0; i < mesh->GetVertexCount(); ++i)
            mesh->GetVertex(static_cast<DWORD>(i), &v);
        mesh->Scale(2, 2, 2);
        // A mesh that loads must have a face, and a face must yield at least one triangle.
        if (mesh->GetFaceCount() < 1 || mesh->GetTriangleCount() < mesh->GetFaceCount())
            __builtin_trap();
    }
    mesh->Release();
    rm->Release();
    // Applies after refused loads too, so error paths must release what they built.
    if (tkx::directx::LiveRetainedObjects() != 0)
        __builtin_trap();
    return 0;
}
