// Fuzzes the GIF image bank. After a selector byte the bytes are the file (modes 0 to 2) or a
// record (3): (0) loaded and counted, (1) every frame cut and decoded, (2) the loop timing made
// into an actor's sequence and played on the manual clock, (3) a bank read from an archive.
#include <cstdint>
#include <memory>

#include "framework/actors/ZActor.h"
#include "framework/actors/ZImageBank.h"
#include "imaging/dib/ZDIB.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/File.h"
#include "platform/base/Hooks.h"

namespace {

void CutEveryFrame(ZImageBankGIF& bank)
{
    const int count = bank.GetFrameCount();
    for (int n = 0; n <= count && n < 64; ++n) {
        std::unique_ptr<ZPicGIF> frame(bank.GetFrame(n));
        if (!frame)
            continue;
        ZDIB dib;
        frame->ToDIB(dib);
    }
}

void Animate(ZImageBankGIF& bank)
{
    ZAnimatedActor actor;
    if (!bank.MakeAnimation(&actor))
        return;
    tkx::hooks::SetManualClock(0xFFFFFF00u, 0);
    actor.PlayBehaviors();
    for (DWORD t = 0; t < 8; ++t) {
        tkx::hooks::SetManualClock(0xFFFFFF00u + t * 97u, 0);
        actor.Tick();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const int mode = data[0] & 3;
    auto* bytes = const_cast<BYTE*>(data + 1);
    CMemFile file(bytes, static_cast<UINT>(size - 1));
    if (mode == 3) {
        try {
            CArchive ar(&file, CArchive::load);
            std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(ZImageBank)));
            if (auto* bank = dynamic_cast<ZImageBankGIF*>(object.get()))
                CutEveryFrame(*bank);
        } catch (CException* e) {
            e->Delete();
        }
        return 0;
    }
    ZImageBankGIF bank;
    if (!bank.LoadFromFile(file))
        return 0;
    bank.GetFrameCount();
    if (mode == 1)
        CutEveryFrame(bank);
    else if (mode == 2)
        Animate(bank);
    return 0;
}
