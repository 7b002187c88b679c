// Fuzz target: archive records from outside read as a bitmap or as any picture, and the
// picture rendered into a bitmap.
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/ZCodedImage.h"
#include "imaging/pictures/ZPicBMP.h"
#include "imaging/pictures/ZPicGFX.h"
#include "imaging/pictures/ZPicLZ.h"
#include "imaging/pictures/ZPicPCX.h"
#include "imaging/pictures/ZPicTRLE.h"
#include "imaging/pictures/ZPicTSpan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Every class the records can name, linked in.
    CRuntimeClass* const expected[] = {RUNTIME_CLASS(ZDIB), RUNTIME_CLASS(ZPic), RUNTIME_CLASS(ZCodedImage)};
    static CRuntimeClass* const linked[] = {RUNTIME_CLASS(ZPicBMP), RUNTIME_CLASS(ZPicGFX), RUNTIME_CLASS(ZPicLZ),
                                            RUNTIME_CLASS(ZPicPCX), RUNTIME_CLASS(ZPicTRLE), RUNTIME_CLASS(ZPicTSpan),
                                            RUNTIME_CLASS(ZCodedImageLZ)};
    (void)linked;
    std::vector<BYTE> bytes(data + 1, data + size);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        std::unique_ptr<CObject> object(ar.ReadObject(expected[data[0] % 3]));
        ZDIB dib;
        if (auto* picture = dynamic_cast<ZPic*>(object.get()))
            picture->ToDIB(dib);
        else if (auto* coded = dynamic_cast<ZCodedImage*>(object.get()))
            coded->Decode(dib);
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
