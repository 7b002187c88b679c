// With TKX_WRITE_FUZZ_SEEDS set to a folder, writes the animated-mesh records made by the
// fixture writer there as form_records seeds: a frame animation with its keys as an automaton
// object (selector 0), an animated mesh with its three behaviours and a mesh button as a
// world's linked child "C" (selector 4).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ZFormFixture.h"
#include "ZTestMaster.h"
#include "framework/d3d/ZAnimatedD3DMesh.h"
#include "framework/d3d/ZD3DBehaviors.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

namespace {

void Save(const char* name, BYTE selector, const tkx::test::FixtureBytes& bytes)
{
    ASSERT_FALSE(bytes.empty());
    const char* folder = std::getenv("TKX_WRITE_FUZZ_SEEDS");
    if (!folder)
        return;
    std::FILE* f = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputc(selector, f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The id lives in the behaviour's own record: set it through one.
template <class B>
B* WithID(B* b, LONG id)
{
    CMemFile file;
    {
        CArchive out(&file, CArchive::store);
        ZBehavior tmp(id);
        tmp.Serialize(out);
    }
    file.SeekToBegin();
    CArchive in(&file, CArchive::load);
    b->ZBehavior::Serialize(in);
    return b;
}

// Closed, two passes of 1000 ms, one key of each kind and one of an ignored kind.
ZBhvD3DFrameAnim* FrameAnim(LONG id)
{
    auto* a = WithID(new ZBhvD3DFrameAnim, id);
    a->m_nLoopCount = 2;
    a->m_fDuration = 1000;
    a->AddKey(new ZD3DFrameAnimKey(1, 500, 0, 1, 2, 3));
    a->AddKey(new ZD3DFrameAnimKey(2, 500, 1, 0, 1, 0));
    a->AddKey(new ZD3DFrameAnimKey(3, 1000, 0, 2, 2, 2));
    a->AddKey(new ZD3DFrameAnimKey(7, 250, 0, 9, 9, 9));
    return a;
}

template <class M>
M* Mesh(M* mesh)
{
    tkx::test::Named(mesh, "C");
    const RECT bounds = {0, 0, 4, 3};
    mesh->SetBounds(&bounds);
    mesh->m_bUseWorldSurface = 1;
    mesh->m_meshSpec = tkx::test::StreamSpec("Meshes", "Cube");
    return mesh;
}

TEST(D3DFuzzSeeds, ComeFromTheFixtureWriter)
{
    tkx::test::ZTestMaster master;
    tkx::test::FormFixtureWriter writer(master.GetFixtureStarFile());

    std::unique_ptr<ZBhvD3DFrameAnim> anim(FrameAnim(1));
    writer.WriteObject("Objects", "A", anim.get());
    Save("seed_d3d_frame_anim", 0, writer.ReadStream("Objects", "A"));

    std::unique_ptr<ZAnimatedD3DMesh> mesh(Mesh(new ZAnimatedD3DMesh));
    mesh->AddBehavior(WithID(new ZBhvMeshRotate, 0));
    mesh->AddBehavior(WithID(new ZBhvMeshLights, 1));
    mesh->AddBehavior(FrameAnim(2));
    writer.WriteForm(mesh.get());
    Save("seed_animated_d3dmesh", 4, writer.ReadStream("Forms", "C"));

    std::unique_ptr<ZAnimatedD3DMeshButton> button(Mesh(new ZAnimatedD3DMeshButton));
    button->m_nCommandID = 0x4242;
    button->AddBehavior(WithID(new ZBhvMeshRotate, 0));
    button->AddBehavior(WithID(new ZBhvMeshLights, 2));
    button->AddBehavior(FrameAnim(3));
    writer.WriteForm(button.get());
    Save("seed_d3dmesh_button", 4, writer.ReadStream("Forms", "C"));
}

}  // namespace
