// Fuzzes the loaders of the hole records: the first byte picks the record (newer or older hole
// with its part list, newer or older polygon, terrain, overhead hole points, one part of the
// type in the next two bytes); the rest is the record. Loaded objects are stored again, and a
// hole's list must agree with its counts.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "course/parts/EPartFactory.h"
#include "course/parts/EPartHole.h"
#include "course/shapes/EPolygon2D.h"
#include "course/terrain/EHoleTerrain.h"
#include "course/terrain/EOverheadHolePoints.h"
#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

namespace {

// Runs one record loader per input on bytes held in memory and swallows the AFX exceptions it
// throws, so only a crash, another kind of exception or a failed check stops the run. The entry
// point picks the loader and Load feeds it the record; except for terrain, Store then writes the
// object out. That store also happens after a load that failed, so storing has to cope with a
// half-filled object.
template <class F>
void Load(std::vector<BYTE>& bytes, F&& load)
{
    // The data() of an empty vector may be null, so an empty record points at this byte and passes
    // length 0.
    static BYTE none = 0;
    CMemFile file(bytes.empty() ? &none : bytes.data(), static_cast<UINT>(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        load(ar);
    } catch (CException* e) {
        e->Delete();
    }
}

template <class F>
void Store(F&& store)
{
    CMemFile file;
    try {
        CArchive ar(&file, CArchive::store);
        store(ar);
        // Flushes the buffered bytes while still inside the try, so a failure here is caught and
        // does not come out of the destructor.
        ar.Close();
    } catch (CException* e) {
        e->Delete();
    }
}

// Recounts the direct children by type and compares with the list's own counters. A nested hole is
// checked against its own list, so its children do not count towards the outer hole.
void CheckList(const EPartHole& hole)
{
    DWORD objects = 0, areas = 0;
    for (POSITION pos = hole.GetParts().GetHeadPosition(); pos;) {
        const EPart* part = hole.GetParts().GetNextPart(pos);
        objects += part->GetType() == EPart::kTypeObject2D;
        areas += part->GetType() == EPart::kTypeArea;
        if (const auto* inner = dynamic_cast<const EPartHole*>(part))
            CheckList(*inner);
    }
    if (objects != hole.GetParts().GetObjectCount() || areas != hole.GetParts().GetAreaCount())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Every byte value reaches a case: 0 to 5 have their own, 6 and 7 share the default. A first
    // byte of 14 gives 6, the newer form of a single part.
    const uint8_t which = data[0] % 8;
    std::vector<BYTE> bytes(data + 1, data + size);
    switch (which) {
    case 0:
    case 1: {
        EPartHole hole;
        Load(bytes, [&](CArchive& ar) { which == 0 ? hole.SerializeHMO(ar) : hole.SerializeKelm(ar); });
        CheckList(hole);
        Store([&](CArchive& ar) { hole.SerializeHMO(ar); });
        break;
    }
    case 2:
    case 3: {
        EPolygon2D polygon;
        Load(bytes, [&](CArchive& ar) { which == 2 ? polygon.SerializeHMO(ar) : polygon.SerializeKelm(ar); });
        // Each point takes 16 bytes of the record, so more points than that means the count check
        // was passed wrongly. A refused count leaves the polygon empty, and 0 passes.
        if (static_cast<size_t>(polygon.GetSize()) * 16 > bytes.size())
            std::abort();
        Store([&](CArchive& ar) { polygon.SerializeHMO(ar); });
        break;
    }
    case 4: {
        EHoleTerrain terrain;
        Load(bytes, [&](CArchive& ar) { terrain.Serialize(ar); });
        break;
    }
    case 5: {
        EOverheadHolePoints points;
        Load(bytes, [&](CArchive& ar) { points.Serialize(ar); });
        Store([&](CArchive& ar) { points.Serialize(ar); });
        break;
    }
    default: {
        if (bytes.size() < 2)
            break;
        // Low byte first: the bytes 0x34 0x12 give type 0x1234.
        const WORD type = static_cast<WORD>(bytes[0] | (bytes[1] << 8));
        std::unique_ptr<EPart> part(EPartFactory::GetInstance()->CreatePart(type));
        if (!part)
            break;
        std::vector<BYTE> record(bytes.begin() + 2, bytes.end());
        Load(record, [&](CArchive& ar) { which == 6 ? part->SerializeHMO(ar) : part->SerializeKelm(ar); });
        Store([&](CArchive& ar) { part->SerializeHMO(ar); });
        break;
    }
    }
    // The objects live inside the case blocks, so they are already destroyed when the factory
    // instance is released.
    EPartFactory::ReleaseInstance();
    return 0;
}
