// Fuzz target: cel specs and cels loaded from outside bytes, as stored objects (one, or several
// in one archive) and as records read into specs and cels that already hold pictures; loaded
// pictures are decoded.
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/cels/ZCelDIB.h"
#include "imaging/cels/ZCelPic.h"
#include "imaging/cels/ZCelSpec.h"
#include "imaging/dib/TKXReadOwned.h"
#include "imaging/dib/ZDIB.h"
#include "imaging/pictures/ZPicBMP.h"
#include "imaging/pictures/ZPicGFX.h"
#include "imaging/pictures/ZPicLZ.h"
#include "imaging/pictures/ZPicPCX.h"
#include "imaging/pictures/ZPicTRLE.h"
#include "imaging/pictures/ZPicTSpan.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exceptions.h"
#include "platform/afx/File.h"

namespace {

// Every picture kind a record may name, kept linked so that archives find them by name.
const CRuntimeClass* const kPictures[] = {RUNTIME_CLASS(ZPicBMP), RUNTIME_CLASS(ZPicPCX), RUNTIME_CLASS(ZPicLZ),
                                          RUNTIME_CLASS(ZPicTRLE), RUNTIME_CLASS(ZPicTSpan), RUNTIME_CLASS(ZPicGFX),
                                          RUNTIME_CLASS(ZCelDIB), RUNTIME_CLASS(ZCelJPEG)};

void Decode(ZPic* picture)
{
    if (!picture)
        return;
    ZDIB dib;
    picture->ToDIB(dib);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CRuntimeClass* const* volatile linked = kPictures;
    (void)linked;
    if (size < 1)
        return 0;
    std::vector<BYTE> bytes(data + 1, data + size);
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        switch (data[0] % 4) {
        case 0: {
            std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(ZCelSpec)));
            if (auto* spec = static_cast<ZCelSpec*>(object.get())) {
                Decode(spec->m_pImage);
                Decode(spec->m_pMask);
            }
            break;
        }
        case 1: {
            // A spec that holds pictures reads two records in turn.
            ZCelSpec spec;
            spec.SetImage(new ZPicBMP);
            spec.m_pMask = new ZPicPCX;
            spec.Serialize(ar);
            spec.Serialize(ar);
            break;
        }
        case 2: {
            // Objects of any kind one after another in one archive, as a form keeps its cels;
            // each one new, so that it is owned here alone.
            std::vector<std::unique_ptr<CObject>> objects;
            while (objects.size() < 8 && ar.GetBytesLeft() > 0) {
                objects.emplace_back(TKX_ReadOwnedObject(ar, nullptr));
                if (auto* cel = dynamic_cast<ZCel*>(objects.back().get())) {
                    RECT r;
                    cel->HitTest(1, 1);
                    cel->GetDrawRect(&r, 1, 1, 1.0);
                    cel->GetDrawRect(&r, 1, 1, 1.5);
                    cel->Flip(3);
                }
            }
            break;
        }
        default: {
            ZCelDIB cel(0, 0, new ZDIB, new ZDIB, nullptr);
            cel.Serialize(ar);
            cel.HitTest(0, 0);
            break;
        }
        }
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
