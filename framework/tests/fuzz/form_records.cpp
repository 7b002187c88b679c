// Fuzzes the framework's stored records. After a selector byte the bytes are: (0) one object
// record that must be an automaton, (1) the plain record of a form, (2) of an automaton, or,
// in a fresh star file under the test master, (3) the stream of the world "W" or (4) the stream
// of "Forms/C", which W links to; the world is then loaded by name, realised, started, drawn,
// ticked, clicked and stopped. Each input loads or is refused with a framework exception.
#include <cstdint>
#include <vector>

#include "ZFormFixture.h"
#include "ZTestMaster.h"
#include "framework/automata/ZAutomaton.h"
#include "framework/forms/ZFormLoader.h"
#include "framework/forms/ZIForm.h"
#include "framework/widgets/ZIFrameForm.h"
#include "framework/widgets/ZIMenuForm.h"
#include "framework/widgets/ZITabPageForm.h"
#include "framework/widgets/ZITextForm.h"
#include "framework/wndforms/ZWndCtrlForm.h"
#include "framework/worlds/ZArrangeWorld.h"
#include "framework/worlds/ZIWorld.h"
#include "imaging/cels/ZCelFactory.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

namespace {

void RunWorld(int mode, const std::vector<BYTE>& bytes)
{
    tkx::test::ZTestMaster master;
    if (!master.GetFixtureStarFile())
        return;
    tkx::test::FormFixtureWriter writer(master.GetFixtureStarFile());
    if (mode == 3) {
        writer.WriteStream("Worlds", "W", bytes);
    } else {
        ZIWorld world;
        tkx::test::Named(&world, "W", "Worlds");
        world.SetPictureSpec(writer.WritePicture("P", 4, 3, RGB(1, 2, 3)));
        world.InsertChild(tkx::test::Named(new ZIForm, "C"), -1);
        writer.WriteWorld(&world);
        writer.WriteStream("Forms", "C", bytes);
    }
    try {
        if (master.LoadWorld("W")) {
            master.StartWorld();
            master.drawAll();
            master.tick(2, 10);
            master.mouse(kFormLButtonDown, 5, 5);
            master.mouse(kFormLButtonUp, 5, 5);
            master.StopWorld();
        }
    } catch (CException* e) {
        e->Delete();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Keeps the arrange world linked, so that an override can name it.
    static const CRuntimeClass* const arrange = RUNTIME_CLASS(ZArrangeWorld);
    (void)arrange;
    // And the window forms, which the seeds hold.
    static const CRuntimeClass* const windowForms[] = {RUNTIME_CLASS(ZWndForm), RUNTIME_CLASS(ZEditForm),
                                                       RUNTIME_CLASS(ZWndListForm), RUNTIME_CLASS(ZWndCtrlForm)};
    (void)windowForms;
    // And the drawn widgets.
    static const CRuntimeClass* const widgets[] = {RUNTIME_CLASS(ZIFloatingForm), RUNTIME_CLASS(ZIMenuForm),
                                                   RUNTIME_CLASS(ZITabPageForm), RUNTIME_CLASS(ZIFrameForm),
                                                   RUNTIME_CLASS(ZITextForm)};
    (void)widgets;
    const int mode = data[0] % 5;
    std::vector<BYTE> bytes(data + 1, data + size);
    if (mode >= 3) {
        RunWorld(mode, bytes);
        // Nothing of one input stays for the next.
        ZFormLoader::Release();
        ZCelFactory::ReleaseInstance();
        tkx::test::ZStoredTestForm::Events().clear();
        return 0;
    }
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        if (mode == 0) {
            delete ar.ReadObject(RUNTIME_CLASS(ZAutomaton));
        } else if (mode == 1) {
            ZIForm form;
            form.Serialize(ar);
        } else {
            ZAutomaton automaton;
            automaton.Serialize(ar);
        }
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
